// Touches and the back key as the player gives them, at points in scene units (one unit is one
// window pixel, y up), and the point to tap to hit a node.
#pragma once

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Node.h"

namespace testsupport {

inline engine::InputDispatcher* touchEvents()
{
    return engine::Director::instance()->events();
}

inline void press(engine::Vec2 at)
{
    touchEvents()->sendTouchBegan(at);
}
inline void moveTo(engine::Vec2 at)
{
    touchEvents()->sendTouchMoved(at);
}
inline void release(engine::Vec2 at)
{
    touchEvents()->sendTouchEnded(at);
}
inline void tap(engine::Vec2 at)
{
    press(at);
    release(at);
}
inline void backKey()
{
    touchEvents()->sendKeyPressed(engine::Key::Escape);
    touchEvents()->sendKeyReleased(engine::Key::Escape);
}

// The centre of a node's content box, in scene space.
inline engine::Vec2 centreOf(const engine::Node* node)
{
    const engine::Size s = node->size();
    return node->toWorld(engine::Vec2(s.width / 2, s.height / 2));
}
inline void tapNode(const engine::Node* node)
{
    tap(centreOf(node));
}

} // namespace testsupport
