/*
 * Sets up the full-screen containers of the scene graph, and a layer that fills itself with one
 * colour. The create functions build an object, run its init step and return null when a checked
 * step fails. Scenes and layers take the director's visible size, with their anchor at the
 * lower-left corner.
 */
#include "engine/Scene.h"

#include "engine/Director.h"
#include "engine/Physics.h"

namespace engine {

Ptr<Scene> Scene::create()
{
    return createWithInit<Scene>();
}

Ptr<Scene> Scene::createWithWorld()
{
    Ptr<Scene> scene = make<Scene>();
    if (!scene->initWithWorld()) return nullptr;
    return scene;
}

bool Scene::init()
{
    setAnchor({0, 0});
    setSize(Director::instance()->visibleSize());
    return true;
}

bool Scene::initWithWorld()
{
    if (!init()) return false;
    mPhysicsWorld = World::create(this);
    return mPhysicsWorld != nullptr;
}

Scene::~Scene() = default;

Ptr<Layer> Layer::create()
{
    return createWithInit<Layer>();
}

bool Layer::init()
{
    setAnchor({0, 0});
    setSize(Director::instance()->visibleSize());
    return true;
}

Ptr<ColorLayer> ColorLayer::create(Rgba color)
{
    const Size size = Director::instance()->visibleSize();
    return create(color, size.width, size.height);
}

Ptr<ColorLayer> ColorLayer::create(Rgba color, float width, float height)
{
    Ptr<ColorLayer> layer = make<ColorLayer>();
    if (!layer->initColor(color, width, height)) return nullptr;
    return layer;
}

bool ColorLayer::initColor(Rgba color, float width, float height)
{
    if (!Layer::init()) return false;
    // Must follow Layer::init(), which has just set the size to the whole visible area.
    setSize({width, height});
    setColor({color.r, color.g, color.b});
    // Alpha is kept as the node's opacity, apart from the colour; drawSelf() joins the two again
    // from the values passed to it.
    setOpacity(color.a);
    return true;
}

void ColorLayer::drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color)
{
    const Size s = size();
    // Corners are transformed one by one, so a rotated layer stays a true quad; their order is the
    // one drawQuad() expects.
    const Vec2 corners[4] = {transform.apply({0, 0}), transform.apply({s.width, 0}),
                             transform.apply({s.width, s.height}), transform.apply({0, s.height})};
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    renderer.drawQuad(nullptr, corners, uvs, Rgba(color, opacity));
}

} // namespace engine
