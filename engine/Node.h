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
#include "engine/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class Renderer;
class Scene;
class PhysicsBody;

class Node : public Ref {
public:
    static Ptr<Node> create();
    virtual bool init() { return true; }
    ~Node() override;

    // --- hierarchy ---
    void addChild(Ptr<Node> child);
    void addChild(Ptr<Node> child, int localZOrder);
    void addChild(Ptr<Node> child, int localZOrder, int tag);
    Node* getParent() const { return mParent; }
    const std::vector<Ptr<Node>>& getChildren() const { return mChildren; }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void reorderChild(Node* child, int localZOrder);
    // The scene this node is attached to, or null.
    Scene* getScene() const;

    // --- transform ---
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, mPosition.y)); }
    void setPositionY(float y) { setPosition(Vec2(mPosition.x, y)); }
    Vec2 getPosition() const { return mPosition; }
    float getPositionX() const { return mPosition.x; }
    float getPositionY() const { return mPosition.y; }
    void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return mAnchor; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return mContentSize; }
    void setRotation(float degrees);
    float getRotation() const { return mRotation; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    // The x scale; when x and y differ the caller should ask for the axis it means.
    float getScale() const { return mScaleX; }
    float getScaleX() const { return mScaleX; }
    float getScaleY() const { return mScaleY; }
    void setVisible(bool visible) { mVisible = visible; }
    bool isVisible() const { return mVisible; }

    // Parent space <- node space (node space has its origin at the lower left of the content box).
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    // The content box in the parent's space (axis-aligned bounds of the transformed box).
    Rect getBoundingBox() const;

    // --- ordering, identity ---
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return mLocalZOrder; }
    void setTag(int tag) { mTag = tag; }
    int getTag() const { return mTag; }
    void setName(const std::string& name) { mName = name; }
    const std::string& getName() const { return mName; }

    // --- colour ---
    virtual void setOpacity(uint8_t opacity) { mOpacity = opacity; }
    uint8_t getOpacity() const { return mOpacity; }
    virtual void setColor(Color3B color) { mColor = color; }
    Color3B getColor() const { return mColor; }
    void setCascadeOpacityEnabled(bool on) { mCascadeOpacity = on; }
    bool isCascadeOpacityEnabled() const { return mCascadeOpacity; }
    void setCascadeColorEnabled(bool on) { mCascadeColor = on; }
    bool isCascadeColorEnabled() const { return mCascadeColor; }
    // What the node is drawn with: its own value combined with every cascading ancestor's.
    uint8_t getDisplayedOpacity() const;
    Color3B getDisplayedColor() const;

    // --- life cycle (called by the scene graph) ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the node's actions and timers and those of its children.
    virtual void cleanup();
    bool isRunning() const { return mRunning; }

    // --- actions ---
    Action* runAction(Ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    int getNumberOfRunningActions() const;

    // --- timers (run only while the node is running) ---
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Calls `callback` every `interval` seconds (0: every frame), `repeat` extra times after the
    // first (-1: forever), the first call after `delay`.
    void schedule(std::function<void(float)> callback, float interval, int repeat, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // --- drawing ---
    // Draws this node and its children; `parentTransform` maps the parent's space to the window.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
                       Color3B parentColor);
    // Draws the node itself; `transform` maps node space to the window.
    virtual void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity, Color3B color) {}

    // --- physics (a body, when set, follows the node and the node follows the body) ---
    void setPhysicsBody(Ptr<PhysicsBody> body);
    PhysicsBody* getPhysicsBody() const { return mPhysicsBody.get(); }

    // Children ordered for drawing: ascending z, equal z in order of arrival.
    std::vector<Node*> sortedChildren() const;

    Node();

protected:
    // Hook for subclasses that keep something in step with the transform (physics bodies).
    virtual void onTransformChanged() {}

private:
    Node* mParent = nullptr;
    std::vector<Ptr<Node>> mChildren;
    uint64_t mArrival = 0;

    Vec2 mPosition;
    Vec2 mAnchor;
    Size mContentSize;
    float mRotation = 0;
    float mScaleX = 1;
    float mScaleY = 1;
    bool mVisible = true;

    int mLocalZOrder = 0;
    int mTag = -1;
    std::string mName;

    uint8_t mOpacity = 255;
    Color3B mColor = Color3B::WHITE;
    bool mCascadeOpacity = false;
    bool mCascadeColor = false;

    bool mRunning = false;
    Ptr<PhysicsBody> mPhysicsBody;
};

// The value every node's tag has until it is set.
inline constexpr int kInvalidTag = -1;

} // namespace engine
