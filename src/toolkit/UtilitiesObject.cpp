/*
 * Builds ready-to-place scene nodes and hands them back without adding them to a scene. File
 * pictures pass through one loader that substitutes an empty sprite on failure, then through one
 * stretching step that the character and menu builders reuse. Rounded masks run from Bezier
 * samples to a closed outline, to a stencil polygon, to a clipping node. Snapshots render a
 * drawing offscreen and wrap the resulting texture in a sprite.
 */
#include "toolkit/UtilitiesObject.h"

#include "base/Constants.h"

#include "base/UtilitiesColor.h"
#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/RenderTexture.h"

#include <cmath>

using engine::Ptr;
using engine::Rgb;
using engine::Rgba;
using engine::RgbaF;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

namespace {

// Opacity of the pressed image of a two-state button.
constexpr uint8_t kPressedOpacity = 128;
// Where the corner curves of the rounded mask leave the straight edges, as a fraction of the radius.
constexpr float kCornerControl = 0.44777155f;
// Samples per corner of a rounded mask made from a sprite.
constexpr int kMaskSamplesPerCorner = 10;
// Mass and contact-test mask that every game body carries.
constexpr float kBodyMass = 1;
constexpr uint32_t kBodyContactTest = 1;

// The picture, or (after a log line) an empty sprite that draws nothing, so that callers always
// get a node to place.
Ptr<Sprite> loadPicture(const std::string& file, const char* what)
{
    Ptr<Sprite> sprite = Sprite::create(file);
    if (sprite) return sprite;
    engine::log("UtilitiesObject: %s: picture \"%s\" could not be loaded; using an empty sprite", what, file.c_str());
    return Sprite::create();
}

// Tells a loaded picture from the empty sprite of loadPicture. Callers ask this before they divide
// by the sprite's size, since an empty sprite has no picture size to scale from.
bool hasPicture(const Sprite* sprite)
{
    return sprite->texture() != nullptr;
}

} // namespace

// --- backgrounds ---------------------------------------------------------------------------------

Ptr<engine::GradientLayer> UtilitiesObject::getBackgroundSprite(float w, float h)
{
    Ptr<engine::GradientLayer> layer =
        engine::GradientLayer::create(UtilitiesColor::background01(), UtilitiesColor::background02());
    layer->setSize(Size(w, h));
    layer->setPosition(0, 0);
    return layer;
}

Ptr<Sprite> UtilitiesObject::getBackgroundSprite(const std::string& file, float w, float h)
{
    Ptr<Sprite> sprite = loadPicture(file, "background");
    if (!hasPicture(sprite)) {
        // There is no picture to scale, so the empty sprite takes the wanted size directly.
        sprite->setSize(Size(w, h));
    } else {
        const Size picture = sprite->size();
        // The larger of the two possible scales is chosen so that no gap shows. A 400 x 400
        // picture on 800 x 600 is scaled by 800 / 400 = 2 and overflows in height; on 600 x 800 it
        // is scaled by 800 / 400 and overflows in width.
        if (w / h > picture.width / picture.height) {
            engine::log("横長の端末");
            sprite->setScale(w / picture.width);
        } else {
            engine::log("縦長の端末");
            sprite->setScale(h / picture.height);
        }
    }
    sprite->setPosition(w / 2, h / 2);
    return sprite;
}

Ptr<engine::GradientLayer> UtilitiesObject::getBackgroundSprite(Rgba color, float w, float h)
{
    // The same colour at both ends turns the gradient into a flat fill.
    Ptr<engine::GradientLayer> layer = engine::GradientLayer::create(color, color);
    layer->setSize(Size(w, h));
    layer->setPosition(0, 0);
    return layer;
}

// --- pictures and rectangles ---------------------------------------------------------------------

Ptr<Sprite> UtilitiesObject::createResizeSprite(const std::string& file, float w, float h)
{
    Ptr<Sprite> sprite = loadPicture(file, "stretched picture");
    if (!hasPicture(sprite)) {
        // Returns before resizeSprite, which would divide by the size of a picture that is not
        // there.
        sprite->setSize(Size(w, h));
        return sprite;
    }
    return resizeSprite(sprite, w, h);
}

Ptr<Sprite> UtilitiesObject::createResizeSprite(const std::string& file, float w, float h, float x, float y)
{
    Ptr<Sprite> sprite = createResizeSprite(file, w, h);
    sprite->setPosition(x, y);
    return sprite;
}

Ptr<Sprite> UtilitiesObject::createResizeSprite(Rgb color, float w, float h)
{
    // No file is read here, so there is no fallback. The size comes from the rectangle itself and
    // the scale is left alone, unlike a stretched picture.
    Ptr<Sprite> sprite = Sprite::create();
    sprite->setPictureRect(engine::Rect(0, 0, w, h));
    sprite->setColor(color);
    return sprite;
}

Ptr<Sprite> UtilitiesObject::resizeSprite(Sprite* sprite, float w, float h)
{
    // Must be read before setSize below, or both factors would come out as 1. A 200 x 100 picture
    // asked to be 50 x 50 gets scales 0.25 and 0.5. The sprite passed in needs a non-zero size
    // that is still its picture's own, because the scale is worked out from it.
    const Size picture = sprite->size();
    sprite->setScale(w / picture.width, h / picture.height);
    // Callers read the wanted size back from the content size; the drawing keeps the scale.
    sprite->setSize(Size(w, h));
    return sprite;
}

Ptr<Sprite> UtilitiesObject::createCharacterSprite(const std::string& file, float w, float h, float x, float y)
{
    return createResizeSprite(file, w, h, x, y);
}

Ptr<Sprite> UtilitiesObject::createCharacterSprite(const std::string& file, float w, float h, float x, float y,
                                                   const engine::Material& material)
{
    Ptr<Sprite> sprite = createResizeSprite(file, w, h, x, y);
    // The radius comes from the width alone: a 100 x 120 picture gets a circle of radius 50, and h
    // changes only the drawing.
    Ptr<engine::Body> body = engine::Body::circle(w * 0.5f, material);
    body->setMass(kBodyMass);
    body->setContactTestMask(kBodyContactTest);
    body->setCanRotate(true);
    sprite->setBody(body);
    return sprite;
}

Ptr<Sprite> UtilitiesObject::createColorRectSprite(Rgb color, float w, float h, float x, float y, bool withBody)
{
    Ptr<Sprite> sprite = createResizeSprite(color, w, h);
    sprite->setPosition(x, y);
    if (withBody) {
        // The box takes its size from the sprite, so the collision shape and the coloured area
        // agree.
        Ptr<engine::Body> body = engine::Body::box(sprite->size());
        body->setMass(kBodyMass);
        body->setContactTestMask(kBodyContactTest);
        // A static body takes part in contacts but is not moved by forces or gravity, which keeps
        // grounds and walls in place.
        body->setDynamic(false);
        sprite->setBody(body);
    }
    return sprite;
}

// --- menu items ----------------------------------------------------------------------------------

namespace {

// A stretched picture's bounding box is its content size times its scale, not its drawn size,
// so the item's box is set to the wanted size and the images are centred in it.
Ptr<engine::PictureItem> makeTwoStateItem(Ptr<Sprite> normal, Ptr<Sprite> pressed, float w, float h,
                                          engine::MenuItem::Callback callback)
{
    // Only the pressed sprite is dimmed, so the two arguments must be separate sprites; one shared
    // sprite would be dimmed in both states.
    pressed->setOpacity(kPressedOpacity);
    Ptr<engine::PictureItem> item = engine::PictureItem::create(normal, pressed, std::move(callback));
    item->setSize(Size(w, h));
    normal->setPosition(w / 2, h / 2);
    pressed->setPosition(w / 2, h / 2);
    return item;
}

} // namespace

Ptr<engine::PictureItem> UtilitiesObject::createMenuItemSprite(const std::string& file, float w, float h,
                                                               engine::MenuItem::Callback callback)
{
    // The picture is made twice because the two states are separate nodes with their own opacity.
    // A picture that cannot be loaded therefore logs two lines, and the item still has its w x h
    // box.
    return makeTwoStateItem(createResizeSprite(file, w, h), createResizeSprite(file, w, h), w, h, std::move(callback));
}

Ptr<engine::PictureItem> UtilitiesObject::createMenuItemSprite(Rgb color, float w, float h,
                                                               engine::MenuItem::Callback callback)
{
    return makeTwoStateItem(createResizeSprite(color, w, h), createResizeSprite(color, w, h), w, h,
                            std::move(callback));
}

// --- rounded shapes ------------------------------------------------------------------------------

Ptr<Sprite> UtilitiesObject::createRoundSprite(Rgb color, float w, float h, float r)
{
    // The radius is taken off both sides, so w and h should be at least 2r. The figures below use
    // 100 x 60 with r = 10, which gives iw = 80 and ih = 40.
    const float iw = w - 2 * r;
    const float ih = h - 2 * r;
    Ptr<Sprite> inner = createResizeSprite(color, iw, ih);

    struct Bar {
        float w, h, x, y;
    };
    // Centres are measured from the inner rectangle's lower-left corner, so the bars on the left
    // and bottom have negative coordinates. In the example the top bar is 80 x 10 at (40, 45) and
    // the left bar 10 x 40 at (-5, 20).
    const Bar bars[] = {
        {iw, r, iw / 2, ih + r / 2}, // top
        {iw, r, iw / 2, -r / 2},     // bottom
        {r, ih, -r / 2, ih / 2},     // left
        {r, ih, iw + r / 2, ih / 2}, // right
    };
    for (const Bar& bar : bars) {
        Ptr<Sprite> piece = createResizeSprite(color, bar.w, bar.h);
        piece->setPosition(bar.x, bar.y);
        inner->addChild(piece);
    }

    // A disc centred on each inner corner fills the square gap between two bars with its outer
    // quarter; the other three quarters lie over parts of the same colour.
    const Vec2 corners[] = {{0, ih}, {iw, ih}, {0, 0}, {iw, 0}};
    for (const Vec2 corner : corners) {
        Ptr<engine::DrawNode> disc = engine::DrawNode::create();
        disc->addDot(Vec2(0, 0), r, RgbaF(color));
        disc->setPosition(corner);
        inner->addChild(disc);
    }
    // Its size() is that of the inner rectangle, 80 x 40 in the example, so a caller that needs
    // the overall size must add 2r to each side.
    return inner;
}

void UtilitiesObject::appendCubicBezier(int start, std::vector<Vec2>& points, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, int n)
{
    float t = 0;
    // With n of 0 or less nothing is written and the division by n below is not reached.
    for (int i = 0; i < n; ++i) {
        const float u = 1 - t;
        // The four weights add up to 1, so each sample is a weighted mean of the control points.
        // At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
        const float a = u * u * u;
        const float b = 3 * u * u * t;
        const float c = 3 * u * t * t;
        const float d = t * t * t;
        points[static_cast<size_t>(start + i)] =
            Vec2(a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y);
        t += 1.0f / static_cast<float>(n);
    }
}

std::vector<Vec2> UtilitiesObject::roundedRectOutline(Size size, float r, int n)
{
    const float w = size.width;
    const float h = size.height;
    // The two middle control points of a corner lie rk from the square corner, which leaves arms
    // of r - rk, about 0.552 r. That is the usual cubic approximation of a quarter circle; r = 10
    // gives rk of about 4.48.
    const float rk = r * kCornerControl;
    // The corners run anticlockwise, and each starts on the edge where the one before it ended.
    // Keep that order, or the outline crosses itself.
    const Vec2 control[16] = {
        {0, r},     {0, rk},     {rk, 0},     {r, 0},     // bottom left
        {w - r, 0}, {w - rk, 0}, {w, rk},     {w, r},     // bottom right
        {w, h - r}, {w, h - rk}, {w - rk, h}, {w - r, h}, // top right
        {r, h},     {rk, h},     {0, h - rk}, {0, h - r}, // top left
    };
    std::vector<Vec2> points(static_cast<size_t>(4 * n + 1));
    for (int corner = 0; corner < 4; ++corner) {
        const Vec2* c = &control[corner * 4];
        // Corner k fills entries k * n to k * n + n - 1. Its end point is not sampled; the next
        // corner's first point follows directly, and the edge between them is the straight line
        // joining the two.
        appendCubicBezier(corner * n, points, c[0], c[1], c[2], c[3], n);
    }
    // The one entry that no corner writes. It repeats the first point to close the outline: with n
    // = 10, entry 40 equals entry 0.
    points.back() = control[0];
    return points;
}

Ptr<engine::ClippingNode> UtilitiesObject::createRoundedRectMaskNode(Size size, float r, float /*factor*/, int n)
{
    const std::vector<Vec2> outline = roundedRectOutline(size, r, n);
    Ptr<engine::DrawNode> stencil = engine::DrawNode::create();
    const RgbaF white(1, 1, 1, 1);
    // Only the filled area matters here, because the stencil marks where children show; the border
    // width is 0.
    stencil->addPolygon(outline, white, 0, white);
    return engine::ClippingNode::create(stencil);
}

Ptr<engine::ClippingNode> UtilitiesObject::spriteToRoundedRectMaskNode(Sprite* sprite, Size /*size*/, float r)
{
    // Uses the content size, which for a sprite from resizeSprite is the wanted size and not the
    // picture's own, so the mask fits the stretched drawing.
    Ptr<engine::ClippingNode> mask = createRoundedRectMaskNode(sprite->size(), r, 1, kMaskSamplesPerCorner);
    // The sprite keeps the position it had, now measured from the mask's origin, so the caller
    // must place it over the area from (0, 0) to its size.
    mask->addChild(Ptr<engine::Node>(sprite));
    mask->setPosition(0, 0);
    return mask;
}

// --- drawings ------------------------------------------------------------------------------------

Ptr<Sprite> UtilitiesObject::nodeToSprite(engine::DrawNode* drawNode, float w, float h, float x, float y)
{
    engine::log("width = %f", static_cast<double>(drawNode->size().width));
    // Fractions are cut off, so 100.7 gives a target 100 pixels wide.
    Ptr<engine::RenderTexture> target = engine::RenderTexture::create(static_cast<int>(w), static_cast<int>(h));
    Ptr<Sprite> sprite;
    if (target) {
        // The drawing must be rendered between begin and end, and the texture is taken only once
        // the target is finished.
        target->beginDrawing();
        target->render(*drawNode);
        target->endDrawing();
        sprite = Sprite::createFromTexture(Ptr<engine::Texture>(target->texture()));
    }
    // Catches both failures, a target that could not be made and a texture that gave no sprite, so
    // the lines below always have a node.
    if (!sprite) {
        engine::log("UtilitiesObject: no offscreen target for a %dx%d snapshot; using an empty sprite",
                    static_cast<int>(w), static_cast<int>(h));
        sprite = Sprite::create();
        sprite->setSize(Size(w, h));
    }
    sprite->setPosition(x, y);
    sprite->setOpacityCascades(true);
    return sprite;
}

std::vector<Vec2> UtilitiesObject::regularPolygonVertices(float cx, float cy, float radius, int n)
{
    std::vector<Vec2> vertices;
    // A negative n would turn into a huge size_t, so it reserves nothing and the result is empty.
    vertices.reserve(static_cast<size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) {
        // Multiplying before dividing keeps the rounding below one degree at every corner. With n
        // = 7 the last corner (i = 6) is at 2160 / 7 = 308 plus 90, while 6 * (360 / 7) would give
        // only 306.
        const int degrees = (i * 360) / n + 90;
        const double a = degrees * kDesignPi / 180;
        vertices.emplace_back(static_cast<float>(cx + radius * std::cos(a)),
                              static_cast<float>(cy + radius * std::sin(a)));
    }
    return vertices;
}

Ptr<engine::DrawNode> UtilitiesObject::drawPolygonSprite(engine::DrawNode* drawNode, float cx, float cy, float radius,
                                                         Rgb color, int n)
{
    const std::vector<Vec2> vertices = regularPolygonVertices(cx, cy, radius, n);
    // Adds to what the node already holds, and the centre is in the node's own coordinates. The
    // pointer returned is the node passed in, not a copy.
    drawNode->addPolygon(vertices, RgbaF(color), 0, RgbaF(0, 0, 0, 1));
    return drawNode;
}

void UtilitiesObject::removeSelf(engine::Node* node)
{
    node->run(engine::Remove::create());
}
