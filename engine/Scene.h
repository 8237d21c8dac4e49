// Scenes and layers: the roots of what the director shows. A scene fills the visible area; a
// layer is a full-screen node that screens derive from. Both are anchored at their lower left.
#pragma once

#include "engine/Node.h"
#include "engine/Physics.h"

namespace engine {

class World;

class Scene : public Node {
public:
    static Ptr<Scene> create();
    // A scene that owns a physics world, stepped with the frame loop.
    static Ptr<Scene> createWithWorld();
    bool init() override;
    bool initWithWorld();
    ~Scene() override;

    World* world() const { return mPhysicsWorld.get(); }

private:
    Ptr<World> mPhysicsWorld;
};

class Layer : public Node {
public:
    static Ptr<Layer> create();
    bool init() override;
};

// A full-screen (or sized) layer filled with one colour.
class ColorLayer : public Layer {
public:
    static Ptr<ColorLayer> create(Rgba color);
    static Ptr<ColorLayer> create(Rgba color, float width, float height);
    bool initColor(Rgba color, float width, float height);
    void drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color) override;
};

} // namespace engine
