// Scenes and layers: the roots of what the director shows. A scene fills the visible area; a
// layer is a full-screen node that screens derive from. Both are anchored at their lower left.
#pragma once

#include "engine/Node.h"
#include "engine/Physics.h"

namespace engine {

class PhysicsWorld;

class Scene : public Node {
public:
    static Ptr<Scene> create();
    // A scene that owns a physics world, stepped with the frame loop.
    static Ptr<Scene> createWithPhysics();
    bool init() override;
    bool initWithPhysics();
    ~Scene() override;

    PhysicsWorld* getPhysicsWorld() const { return mPhysicsWorld.get(); }

private:
    Ptr<PhysicsWorld> mPhysicsWorld;
};

class Layer : public Node {
public:
    static Ptr<Layer> create();
    bool init() override;
};

// A full-screen (or sized) layer filled with one colour.
class LayerColor : public Layer {
public:
    static Ptr<LayerColor> create(Color4B color);
    static Ptr<LayerColor> create(Color4B color, float width, float height);
    bool initWithColor(Color4B color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color) override;
};

} // namespace engine
