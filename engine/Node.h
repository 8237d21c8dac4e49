// The scene graph. A node has a transform (position, anchor, content size, rotation, scale),
// an opacity and colour, a tag and a name, a z-order, and children that it owns.
//
// Conventions the game relies on:
// - y-up coordinates; a child's position is relative to the lower-left corner of its parent's
//   content box, and the node's anchor (a fraction of its own content size) sits at that position;
// - rotation in degrees, clockwise-positive;
// - opacity 0-255; a node passes its opacity and colour to its children only when cascading is
//   switched on (menus switch it on);
// - children are drawn in ascending z-order, equal z in order of arrival; negative z below the parent.
#pragma once

#include "engine/Math.h"
#include "engine/RefCounted.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class Renderer;
class Scene;
class Body;

class Node : public RefCounted {
public:
    static Ptr<Node> create();
    virtual bool init() { return true; }
    ~Node() override;

    // --- hierarchy ---
    void addChild(Ptr<Node> child);
    void addChild(Ptr<Node> child, int z);
    void addChild(Ptr<Node> child, int z, int tag);
    Node* parent() const { return mParent; }
    const std::vector<Ptr<Node>>& children() const { return mChildren; }
    Node* child(int tag) const;
    Node* childNamed(const std::string& name) const;
    void removeChild(Node* child, bool halt = true);
    void removeChildWithTag(int tag, bool halt = true);
    void removeChildren(bool halt = true);
    void detach(bool halt = true);
    void setChildZ(Node* child, int z);
    // The scene this node is attached to, or null.
    Scene* scene() const;

    // --- transform ---
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setX(float x) { setPosition(Vec2(x, mPosition.y)); }
    void setY(float y) { setPosition(Vec2(mPosition.x, y)); }
    Vec2 position() const { return mPosition; }
    float x() const { return mPosition.x; }
    float y() const { return mPosition.y; }
    void setAnchor(Vec2 anchor);
    Vec2 anchor() const { return mAnchor; }
    virtual void setSize(const Size& size);
    const Size& size() const { return mContentSize; }
    void setRotation(float degrees);
    float rotation() const { return mRotation; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    // The x scale; when x and y differ the caller should ask for the axis it means.
    float scale() const { return mScaleX; }
    float scaleX() const { return mScaleX; }
    float scaleY() const { return mScaleY; }
    void setVisible(bool visible) { mVisible = visible; }
    bool isVisible() const { return mVisible; }

    // Parent space <- node space (node space has its origin at the lower left of the content box).
    Transform toParentTransform() const { return mParentTransformStale ? workOutParentTransform() : mParentTransform; }
    Transform toWorldTransform() const;
    Transform toLocalTransform() const;
    Vec2 toWorld(Vec2 nodePoint) const;
    Vec2 toLocal(Vec2 worldPoint) const;
    // The content box in the parent's space (axis-aligned bounds of the transformed box).
    Rect bounds() const;

    // --- ordering, identity ---
    void setZ(int z);
    int z() const { return mZ; }
    // When the node joined its parent or last changed its z; siblings of equal z are drawn in this
    // order. Never 0.
    uint64_t arrival() const { return mArrival; }
    void setTag(int tag) { mTag = tag; }
    int tag() const { return mTag; }
    void setName(const std::string& name) { mName = name; }
    const std::string& name() const { return mName; }

    // --- colour ---
    virtual void setOpacity(uint8_t opacity) { mOpacity = opacity; }
    uint8_t opacity() const { return mOpacity; }
    virtual void setColor(Rgb color) { mColor = color; }
    Rgb color() const { return mColor; }
    void setOpacityCascades(bool on) { mCascadeOpacity = on; }
    bool opacityCascades() const { return mCascadeOpacity; }
    void setColorCascades(bool on) { mCascadeColor = on; }
    bool colorCascades() const { return mCascadeColor; }
    // What the node is drawn with: its own value combined with every cascading ancestor's.
    uint8_t drawnOpacity() const;
    Rgb drawnColor() const;

    // --- life cycle (called by the scene graph) ---
    virtual void onEntered();
    virtual void onShown();
    virtual void onHiding();
    virtual void onLeaving();
    // Stops the node's actions and timers and those of its children.
    virtual void halt();
    bool isInRunningScene() const { return mRunning; }

    // --- actions ---
    Action* run(Ptr<Action> action);
    void stopActions();
    void cancelAction(Action* action);
    void cancelActionTagged(int tag);
    Action* actionTagged(int tag) const;
    int actionCount() const;

    // --- timers (run only while the node is running) ---
    void startUpdates();
    void stopUpdates();
    virtual void update(float dt) {}
    // Calls `callback` every `interval` seconds (0: every frame), `repeat` extra times after the
    // first (-1: forever), the first call after `delay`.
    void startTimer(std::function<void(float)> callback, float interval, int repeat, float delay,
                    const std::string& key);
    void startTimer(std::function<void(float)> callback, float interval, const std::string& key);
    void runAfter(std::function<void(float)> callback, float delay, const std::string& key);
    void stopTimer(const std::string& key);
    bool hasTimer(const std::string& key) const;
    void stopTimers();

    // --- drawing ---
    // Draws this node and its children; `parentTransform` maps the parent's space to the window.
    virtual void drawWithChildren(Renderer& renderer, const Transform& parentTransform, uint8_t parentOpacity,
                                  Rgb parentColor);
    // Draws the node itself; `transform` maps node space to the window.
    virtual void drawSelf(Renderer& renderer, const Transform& transform, uint8_t opacity, Rgb color) {}
    // Does now the work the node's next drawing would do first (a label makes the picture of its
    // text); true when there was any. The director calls it while a fade still hides a new scene.
    virtual bool prepareToDraw() { return false; }
    // Whether prepareToDraw would do any work now.
    virtual bool isDueForPreparing() const { return false; }

    // --- physics (a body, when set, follows the node and the node follows the body) ---
    void setBody(Ptr<Body> body);
    Body* body() const { return mPhysicsBody.get(); }

    // Children ordered for drawing: ascending z, equal z in order of arrival.
    std::vector<Node*> sortedChildren() const;

    // For tests and soak runs: told of every node as it is made (`made` true) and as it goes
    // (false), so that a caller can count the nodes alive and find those that stay. Null removes
    // it. Set and called on the main thread, where nodes are made.
    static void setLifeListener(std::function<void(const Node* node, bool made)> listener);

    Node();

protected:
    // Hook for subclasses that keep something in step with the transform (physics bodies).
    virtual void onTransformChanged() {}

private:
    Transform workOutParentTransform() const;

    Node* mParent = nullptr;
    std::vector<Ptr<Node>> mChildren;
    // Whether mChildren is known to be in drawing order (it nearly always is: children mostly
    // arrive in ascending z); false means "look again", after a z changed or a lower z arrived.
    bool mChildrenInOrder = true;
    uint64_t mArrival = 0;

    Vec2 mPosition;
    Vec2 mAnchor;
    Size mContentSize;
    float mRotation = 0;
    // The rotation's cosine and sine, worked out when it is set: every frame's transform needs
    // them, and most nodes turn far less often than they are drawn.
    float mRotationCos = 1;
    float mRotationSin = 0;
    float mScaleX = 1;
    float mScaleY = 1;
    // toParentTransform's result, worked out again only after one of the values above (or the
    // anchor or content size) changed: every drawing needs it, and most nodes stand still.
    mutable Transform mParentTransform;
    mutable bool mParentTransformStale = true;
    bool mVisible = true;

    int mZ = 0;
    int mTag = -1;
    std::string mName;

    uint8_t mOpacity = 255;
    Rgb mColor = Rgb::kWhite;
    bool mCascadeOpacity = false;
    bool mCascadeColor = false;

    bool mRunning = false;
    Ptr<Body> mPhysicsBody;
};

// The value every node's tag has until it is set.
inline constexpr int kNoTag = -1;

} // namespace engine
