// The node factory every screen is built from: the screen background, pictures stretched to a
// wanted size, plain coloured rectangles (optionally with a static physics box), the hero picture
// with a round physics body, two-state menu buttons, rounded rectangles and a rounded-rectangle
// clipping mask, snapshots of drawings and regular polygons.
//
// Sizes and positions are in scene units; callers convert design sizes with
// UtilitiesView::fitSize1280 first. Nothing here keeps state.
//
// A picture that cannot be loaded logs a line and gives an empty sprite of the wanted size (it
// draws nothing), so a missing asset never takes a screen down.
//
// The hero pictures of the catalogue are looked up with UtilitiesObject::getHeroBmp and its
// neighbours, declared beside the catalogue in heroes/HeroCatalogue.h.
#pragma once

#include "engine/ClippingNode.h"
#include "engine/DrawNode.h"
#include "engine/GradientLayer.h"
#include "engine/Menu.h"
#include "engine/Physics.h"
#include "engine/Sprite.h"

#include <string>
#include <vector>

namespace UtilitiesObject {

// --- backgrounds ---------------------------------------------------------------------------
// The two-tint vertical gradient behind every screen, w x h, lower-left corner at (0, 0).
engine::Ptr<engine::GradientLayer> getBackgroundSprite(float w, float h);
// The picture scaled uniformly to cover w x h, centred at (w/2, h/2); it overflows on one axis.
engine::Ptr<engine::Sprite> getBackgroundSprite(const std::string& file, float w, float h);
// A flat fill of `color`, w x h, lower-left corner at (0, 0).
engine::Ptr<engine::GradientLayer> getBackgroundSprite(engine::Rgba color, float w, float h);

// --- pictures and rectangles ---------------------------------------------------------------
// The picture stretched to w x h (aspect ratio not kept); its content size reads back w x h.
engine::Ptr<engine::Sprite> createResizeSprite(const std::string& file, float w, float h);
engine::Ptr<engine::Sprite> createResizeSprite(const std::string& file, float w, float h, float x, float y);
// A solid w x h rectangle in `color`.
engine::Ptr<engine::Sprite> createResizeSprite(engine::Rgb color, float w, float h);
// Rescales an existing picture sprite the way createResizeSprite does.
engine::Ptr<engine::Sprite> resizeSprite(engine::Sprite* sprite, float w, float h);

// The hero picture without physics.
engine::Ptr<engine::Sprite> createCharacterSprite(const std::string& file, float w, float h, float x, float y);
// The hero picture with a dynamic circle body of radius w / 2, mass 1, contact-test mask 1.
engine::Ptr<engine::Sprite> createCharacterSprite(const std::string& file, float w, float h, float x, float y,
                                                  const engine::Material& material);
// A solid rectangle at (x, y); with `withBody` it carries a static w x h box (mass 1,
// contact-test mask 1, default material) for grounds, walls and floors.
engine::Ptr<engine::Sprite> createColorRectSprite(engine::Rgb color, float w, float h, float x, float y, bool withBody);

// --- menu items ----------------------------------------------------------------------------
// An item showing the picture stretched to w x h; pressed, the same picture at opacity 128.
// The callback receives the item.
engine::Ptr<engine::PictureItem> createMenuItemSprite(const std::string& file, float w, float h,
                                                      engine::MenuItem::Callback callback);
// The same with solid rectangles of `color`.
engine::Ptr<engine::PictureItem> createMenuItemSprite(engine::Rgb color, float w, float h,
                                                      engine::MenuItem::Callback callback);

// --- rounded shapes ------------------------------------------------------------------------
// A rounded rectangle of overall size w x h and corner radius r. The node returned is the
// inner (w - 2r) x (h - 2r) rectangle; the four edge bars and four corner discs are its
// children, so the node's centre is the centre of the whole shape.
engine::Ptr<engine::Sprite> createRoundSprite(engine::Rgb color, float w, float h, float r);

// Writes n samples of the cubic Bezier p0..p3 at t = 0, 1/n, ..., (n-1)/n into
// points[start] .. points[start + n - 1]; the end point is never written. `points` must
// already hold start + n entries.
void appendCubicBezier(int start, std::vector<engine::Vec2>& points, engine::Vec2 p0, engine::Vec2 p1, engine::Vec2 p2,
                       engine::Vec2 p3, int n);
// The closed outline of a w x h rectangle with corners of radius r, n samples a corner:
// 4n + 1 points starting and ending at (0, r).
std::vector<engine::Vec2> roundedRectOutline(engine::Size size, float r, int n);
// A clipping node that shows its children only inside the rounded rectangle from (0, 0) to
// (w, h). `factor` has no effect.
engine::Ptr<engine::ClippingNode> createRoundedRectMaskNode(engine::Size size, float r, float factor, int n);
// The sprite inside a rounded mask of its own content size; the mask sits at (0, 0).
// `size` has no effect.
engine::Ptr<engine::ClippingNode> spriteToRoundedRectMaskNode(engine::Sprite* sprite, engine::Size size, float r);

// --- drawings ------------------------------------------------------------------------------
// A sprite holding a w x h snapshot of the drawing, placed at (x, y), cascading its opacity.
engine::Ptr<engine::Sprite> nodeToSprite(engine::DrawNode* drawNode, float w, float h, float x, float y);
// The corners of a regular n-gon around (cx, cy), the first pointing straight up. Angles are
// whole degrees, (i * 360) / n + 90 with integer division.
std::vector<engine::Vec2> regularPolygonVertices(float cx, float cy, float radius, int n);
// Draws that n-gon filled in `color` into the drawing node and gives the node back.
engine::Ptr<engine::DrawNode> drawPolygonSprite(engine::DrawNode* drawNode, float cx, float cy, float radius,
                                                engine::Rgb color, int n);

// Removes the node from its parent with clean-up, through an action, so it is safe to call
// from the node's own callbacks.
void removeSelf(engine::Node* node);

} // namespace UtilitiesObject
