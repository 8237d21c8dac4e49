// Physics on Box2D. A scene may own a PhysicsWorld; a node may carry a PhysicsBody.
// (Filled in by the physics work; the node only needs the hooks below.)
#pragma once

#include "engine/Ref.h"

namespace engine {

class Node;
class Scene;

class PhysicsWorld : public Ref {
public:
    static Ptr<PhysicsWorld> create(Scene* scene);
    virtual ~PhysicsWorld() = default;
    // Advances the world by one frame of dt seconds of real time.
    virtual void step(float dt) {}
};

class PhysicsBody : public Ref {
public:
    virtual ~PhysicsBody() = default;
    Node* getNode() const { return mNode; }

    // Hooks called by the node that carries the body.
    virtual void onAttach(Node* node) { mNode = node; }
    virtual void onDetach() { mNode = nullptr; }
    // The node entered or left a running scene.
    virtual void onNodeEnter() {}
    virtual void onNodeExit() {}
    // Code or an action moved, turned or scaled the node.
    virtual void onNodeTransformChanged() {}

protected:
    Node* mNode = nullptr;
};

} // namespace engine
