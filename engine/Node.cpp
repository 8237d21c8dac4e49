#include "engine/Node.h"

#include "engine/Director.h"
#include "engine/Physics.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
uint64_t nextArrival()
{
    static uint64_t counter = 0;
    return ++counter;
}
} // namespace

Node::Node() = default;

Node::~Node()
{
    Director* director = Director::getInstance();
    director->getEventDispatcher()->removeEventListenersForTarget(this);
    for (const Ptr<Node>& child : mChildren) child->mParent = nullptr;
    if (mPhysicsBody) mPhysicsBody->onDetach();
}

Ptr<Node> Node::create() { return createWithInit<Node>(); }

// --- hierarchy ---

void Node::addChild(Ptr<Node> child)
{
    const int z = child ? child->mLocalZOrder : 0;
    addChild(std::move(child), z);
}

void Node::addChild(Ptr<Node> child, int localZOrder)
{
    if (!child) return;
    addChild(child, localZOrder, child->mTag);
}

void Node::addChild(Ptr<Node> child, int localZOrder, int tag)
{
    if (!child || child->mParent) return; // a node has one parent; adding twice is a no-op
    child->mParent = this;
    child->mLocalZOrder = localZOrder;
    child->mTag = tag;
    child->mArrival = nextArrival();
    mChildren.push_back(child);
    if (mRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const
{
    for (const Ptr<Node>& c : mChildren)
        if (c->mTag == tag) return c.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (const Ptr<Node>& c : mChildren)
        if (c->mName == name) return c.get();
    return nullptr;
}

void Node::removeChild(Node* child, bool cleanup)
{
    auto it = std::find_if(mChildren.begin(), mChildren.end(), [child](const Ptr<Node>& c) { return c.get() == child; });
    if (it == mChildren.end()) return;
    Ptr<Node> keep = *it; // the child may be destroyed only after it has left cleanly
    if (keep->mRunning) {
        keep->onExitTransitionDidStart();
        keep->onExit();
    }
    if (cleanup) keep->cleanup();
    keep->mParent = nullptr;
    // Find it again: onExit may have changed the children.
    it = std::find_if(mChildren.begin(), mChildren.end(), [child](const Ptr<Node>& c) { return c.get() == child; });
    if (it != mChildren.end()) mChildren.erase(it);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup)
{
    std::vector<Ptr<Node>> children = mChildren;
    for (const Ptr<Node>& c : children) removeChild(c.get(), cleanup);
}

void Node::removeFromParent(bool cleanup)
{
    if (mParent) mParent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder)
{
    if (!child || child->mParent != this) return;
    child->mLocalZOrder = localZOrder;
    child->mArrival = nextArrival();
}

void Node::setLocalZOrder(int z)
{
    if (mParent) mParent->reorderChild(this, z);
    else mLocalZOrder = z;
}

Scene* Node::getScene() const
{
    const Node* n = this;
    while (n->mParent) n = n->mParent;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

std::vector<Node*> Node::sortedChildren() const
{
    std::vector<Node*> out;
    out.reserve(mChildren.size());
    for (const Ptr<Node>& c : mChildren) out.push_back(c.get());
    std::sort(out.begin(), out.end(), [](const Node* a, const Node* b) {
        if (a->mLocalZOrder != b->mLocalZOrder) return a->mLocalZOrder < b->mLocalZOrder;
        return a->mArrival < b->mArrival;
    });
    return out;
}

// --- transform ---

void Node::setPosition(Vec2 p)
{
    mPosition = p;
    onTransformChanged();
    if (mPhysicsBody) mPhysicsBody->onNodeTransformChanged();
}

void Node::setAnchorPoint(Vec2 anchor) { mAnchor = anchor; }

void Node::setContentSize(const Size& size) { mContentSize = size; }

void Node::setRotation(float degrees)
{
    mRotation = degrees;
    onTransformChanged();
    if (mPhysicsBody) mPhysicsBody->onNodeTransformChanged();
}

void Node::setScale(float s) { setScale(s, s); }

void Node::setScale(float sx, float sy)
{
    mScaleX = sx;
    mScaleY = sy;
    onTransformChanged();
    if (mPhysicsBody) mPhysicsBody->onNodeTransformChanged();
}

void Node::setScaleX(float sx) { setScale(sx, mScaleY); }
void Node::setScaleY(float sy) { setScale(mScaleX, sy); }

AffineTransform Node::getNodeToParentTransform() const
{
    // Rotation is clockwise-positive in a y-up space.
    const float rad = degreesToRadians(mRotation);
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    AffineTransform t;
    t.a = cs * mScaleX;
    t.b = -sn * mScaleX;
    t.c = sn * mScaleY;
    t.d = cs * mScaleY;
    const float ax = mAnchor.x * mContentSize.width;
    const float ay = mAnchor.y * mContentSize.height;
    t.tx = mPosition.x - (t.a * ax + t.c * ay);
    t.ty = mPosition.y - (t.b * ax + t.d * ay);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const
{
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = mParent; p; p = p->mParent) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Rect Node::getBoundingBox() const
{
    return getNodeToParentTransform().applyToRect({0, 0, mContentSize.width, mContentSize.height});
}

// --- colour ---

uint8_t Node::getDisplayedOpacity() const
{
    int opacity = mOpacity;
    for (const Node* p = mParent; p && p->mCascadeOpacity; p = p->mParent) opacity = opacity * p->mOpacity / 255;
    return static_cast<uint8_t>(opacity);
}

Color3B Node::getDisplayedColor() const
{
    int r = mColor.r, g = mColor.g, b = mColor.b;
    for (const Node* p = mParent; p && p->mCascadeColor; p = p->mParent) {
        r = r * p->mColor.r / 255;
        g = g * p->mColor.g / 255;
        b = b * p->mColor.b / 255;
    }
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// --- life cycle ---

void Node::onEnter()
{
    mRunning = true;
    if (mPhysicsBody) mPhysicsBody->onNodeEnter();
    std::vector<Ptr<Node>> children = mChildren;
    for (const Ptr<Node>& c : children)
        if (c->mParent == this && !c->mRunning) c->onEnter();
}

void Node::onEnterTransitionDidFinish()
{
    std::vector<Ptr<Node>> children = mChildren;
    for (const Ptr<Node>& c : children)
        if (c->mParent == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart()
{
    std::vector<Ptr<Node>> children = mChildren;
    for (const Ptr<Node>& c : children) c->onExitTransitionDidStart();
}

void Node::onExit()
{
    std::vector<Ptr<Node>> children = mChildren;
    for (const Ptr<Node>& c : children)
        if (c->mRunning) c->onExit();
    if (mPhysicsBody) mPhysicsBody->onNodeExit();
    mRunning = false;
}

void Node::cleanup()
{
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<Ptr<Node>> children = mChildren;
    for (const Ptr<Node>& c : children) c->cleanup();
}

// --- actions ---

Action* Node::runAction(Ptr<Action> action)
{
    Action* raw = action.get();
    Director::getInstance()->getActionManager()->addAction(std::move(action), this);
    return raw;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const
{
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
int Node::getNumberOfRunningActions() const
{
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- timers ---

void Node::scheduleUpdate() { Director::getInstance()->getScheduler()->scheduleUpdate(this); }
void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

void Node::schedule(std::function<void(float)> callback, float interval, int repeat, float delay,
                    const std::string& key)
{
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, interval, repeat, delay, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key)
{
    schedule(std::move(callback), interval, -1, interval, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key)
{
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const
{
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}
void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

// --- drawing ---

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
                 Color3B parentColor)
{
    if (!mVisible) return;
    const AffineTransform transform = parentTransform * getNodeToParentTransform();
    const uint8_t opacity = static_cast<uint8_t>(mOpacity * parentOpacity / 255);
    const Color3B color{static_cast<uint8_t>(mColor.r * parentColor.r / 255),
                        static_cast<uint8_t>(mColor.g * parentColor.g / 255),
                        static_cast<uint8_t>(mColor.b * parentColor.b / 255)};
    const uint8_t childOpacity = mCascadeOpacity ? opacity : 255;
    const Color3B childColor = mCascadeColor ? color : Color3B::WHITE;

    if (mChildren.empty()) {
        draw(renderer, transform, opacity, color);
        return;
    }
    // Children are usually stored in drawing order already; then no sorted copy is needed.
    const bool inOrder = std::is_sorted(mChildren.begin(), mChildren.end(), [](const Ptr<Node>& a, const Ptr<Node>& b) {
        return a->mLocalZOrder != b->mLocalZOrder ? a->mLocalZOrder < b->mLocalZOrder : a->mArrival < b->mArrival;
    });
    if (inOrder) {
        size_t i = 0;
        for (; i < mChildren.size() && mChildren[i]->mLocalZOrder < 0; ++i)
            mChildren[i]->visit(renderer, transform, childOpacity, childColor);
        draw(renderer, transform, opacity, color);
        for (; i < mChildren.size(); ++i) mChildren[i]->visit(renderer, transform, childOpacity, childColor);
        return;
    }
    const std::vector<Node*> children = sortedChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->mLocalZOrder < 0; ++i)
        children[i]->visit(renderer, transform, childOpacity, childColor);
    draw(renderer, transform, opacity, color);
    for (; i < children.size(); ++i) children[i]->visit(renderer, transform, childOpacity, childColor);
}

// --- physics ---

void Node::setPhysicsBody(Ptr<PhysicsBody> body)
{
    if (mPhysicsBody) {
        if (mRunning) mPhysicsBody->onNodeExit();
        mPhysicsBody->onDetach();
    }
    mPhysicsBody = std::move(body);
    if (mPhysicsBody) {
        mPhysicsBody->onAttach(this);
        if (mRunning) mPhysicsBody->onNodeEnter();
    }
}

} // namespace engine
