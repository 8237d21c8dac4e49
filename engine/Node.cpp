/*
 * Keeps the scene tree and carries state down it. Adding and removing children drives the enter,
 * show, hide and leave hooks, which walk over held copies of the child list so that hooks may
 * change it. Setters only mark the cached parent transform as stale, and it is rebuilt from
 * position, anchor, scale and rotation. Drawing passes transform, opacity and colour from parent
 * to child, ordered by z and then by arrival. Actions, timers and updates are handed on to the
 * director's services with the node as their owner.
 */
#include "engine/Node.h"

#include "engine/Director.h"
#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine {

namespace {
// The children of a node as they are when a walk starts, for walks whose hooks may add or remove
// children (and for removing them all): each is held, so none goes mid-walk. Up to 16 (nearly every node) are kept on
// the stack: these walks visit every node of a scene when it changes, and copying each node's list to the heap was most
// of a screen change's tap.
class ChildrenSnapshot {
public:
    // The count is fixed here and decides for the snapshot's whole life whether the stack buffer
    // or the heap vector is in use.
    explicit ChildrenSnapshot(const std::vector<Ptr<Node>>& children) : mCount(children.size())
    {
        if (mCount > kInline) {
            mHeap = children;
            return;
        }
        // The buffer is raw bytes, so each Ptr is constructed in place; slots from mCount on never
        // hold an object.
        for (size_t i = 0; i < mCount; ++i)
            new (inlineAt(i)) Ptr<Node>(children[i]);
    }
    ~ChildrenSnapshot()
    {
        // The vector destroys its own elements; the stack slots must be destroyed by hand, exactly
        // those the constructor filled, to give the references back.
        if (mCount > kInline) return;
        for (size_t i = 0; i < mCount; ++i)
            inlineAt(i)->~Ptr<Node>();
    }
    // A copy would duplicate the raw bytes of the Ptrs without taking references, and both
    // destructors would then release them.
    ChildrenSnapshot(const ChildrenSnapshot&) = delete;
    ChildrenSnapshot& operator=(const ChildrenSnapshot&) = delete;

    const Ptr<Node>* begin() const { return mCount > kInline ? mHeap.data() : inlineAt(0); }
    const Ptr<Node>* end() const { return begin() + mCount; }

private:
    static constexpr size_t kInline = 16;
    Ptr<Node>* inlineAt(size_t i) const
    {
        // The cast is needed because begin() is const; std::launder gives access to the Ptrs that
        // were constructed in the byte array.
        return std::launder(reinterpret_cast<Ptr<Node>*>(const_cast<unsigned char*>(mInline))) + i;
    }
    size_t mCount;
    alignas(Ptr<Node>) unsigned char mInline[kInline * sizeof(Ptr<Node>)];
    std::vector<Ptr<Node>> mHeap;
};
} // namespace

namespace {
uint64_t nextArrival()
{
    // One counter serves all nodes, so arrival numbers are unique and rising, and two children
    // with equal z always have a definite order. It is not atomic: children must be added from one
    // thread at a time.
    static uint64_t counter = 0;
    return ++counter;
}

std::function<void(const Node*, bool)>& lifeListener()
{
    // A local static is built on first use, so a node created during static initialisation already
    // finds it ready.
    static std::function<void(const Node*, bool)> listener;
    return listener;
}
} // namespace

void Node::setLifeListener(std::function<void(const Node* node, bool made)> listener)
{
    lifeListener() = std::move(listener);
}

Node::Node()
{
    // Only the Node part exists at this point, so the listener must not rely on the derived type.
    // The same holds in the destructor, where the derived part is already gone.
    if (lifeListener()) lifeListener()(this, true);
}

Node::~Node()
{
    if (lifeListener()) lifeListener()(this, false);
    Director* director = Director::instance();
    director->events()->removeListenersOf(this);
    // A child can outlive its parent if someone else holds it; its parent pointer must not be left
    // pointing here.
    for (const Ptr<Node>& child : mChildren)
        child->mParent = nullptr;
    if (mPhysicsBody) mPhysicsBody->onDetach();
}

Ptr<Node> Node::create()
{
    return createWithInit<Node>();
}

// --- hierarchy ---

void Node::addChild(Ptr<Node> child)
{
    // The z is read before the move, which leaves child empty.
    const int z = child ? child->mZ : 0;
    addChild(std::move(child), z);
}

void Node::addChild(Ptr<Node> child, int z)
{
    if (!child) return;
    addChild(child, z, child->mTag);
}

void Node::addChild(Ptr<Node> child, int z, int tag)
{
    if (!child || child->mParent) return; // a node has one parent; adding twice is a no-op
    child->mParent = this;
    child->mZ = z;
    child->mTag = tag;
    // A fresh number on each add puts a child that comes back above its siblings of equal z.
    child->mArrival = nextArrival();
    // The new child has the highest arrival, so the list stays in order unless its z is below the
    // last one's. After z values 0 and 2, adding 2 keeps the order and adding 1 breaks it.
    if (!mChildren.empty() && z < mChildren.back()->mZ) mChildrenInOrder = false;
    mChildren.push_back(child);
    // Under a parent that is not running the hooks wait until the parent itself enters.
    if (mRunning) {
        child->onEntered();
        child->onShown();
    }
}

Node* Node::child(int tag) const
{
    // Looks at direct children only and returns the first match in stored order, which need not be
    // drawing order.
    for (const Ptr<Node>& c : mChildren)
        if (c->mTag == tag) return c.get();
    return nullptr;
}

Node* Node::childNamed(const std::string& name) const
{
    for (const Ptr<Node>& c : mChildren)
        if (c->mName == name) return c.get();
    return nullptr;
}

void Node::removeChild(Node* child, bool halt)
{
    auto it =
        std::find_if(mChildren.begin(), mChildren.end(), [child](const Ptr<Node>& c) { return c.get() == child; });
    if (it == mChildren.end()) return;
    Ptr<Node> keep = *it; // the child may be destroyed only after it has left cleanly
    // The hooks run while the parent pointer is still set, so they can still reach the parent and
    // the scene.
    if (keep->mRunning) {
        keep->onHiding();
        keep->onLeaving();
    }
    // Without halt the child keeps its actions and timers, for a node that is to be added again.
    if (halt) keep->halt();
    keep->mParent = nullptr;
    // Find it again: onLeaving may have changed the children.
    it = std::find_if(mChildren.begin(), mChildren.end(), [child](const Ptr<Node>& c) { return c.get() == child; });
    // A hook may already have removed the child, and then there is nothing left to erase.
    if (it != mChildren.end()) mChildren.erase(it);
}

void Node::removeChildWithTag(int tag, bool halt)
{
    if (Node* c = child(tag)) removeChild(c, halt);
}

void Node::removeChildren(bool halt)
{
    // removeChild() erases from mChildren, so the loop needs its own list. A child that a hook has
    // already taken out is simply not found.
    for (const Ptr<Node>& c : ChildrenSnapshot(mChildren))
        removeChild(c.get(), halt);
}

void Node::detach(bool halt)
{
    // The parent may hold the last reference, so this node can be gone when the call returns.
    if (mParent) mParent->removeChild(this, halt);
}

void Node::setChildZ(Node* child, int z)
{
    if (!child || child->mParent != this) return;
    child->mZ = z;
    // Setting z, even to the value it already has, moves the child above its siblings of equal z.
    child->mArrival = nextArrival();
    // The list is not sorted here; the next draw checks whether the order still holds.
    mChildrenInOrder = false;
}

void Node::setZ(int z)
{
    if (mParent)
        mParent->setChildZ(this, z);
    else
        mZ = z;
}

Scene* Node::scene() const
{
    const Node* n = this;
    while (n->mParent)
        n = n->mParent;
    // Null when the topmost ancestor is not a Scene, as in a tree that has not been placed in one.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

std::vector<Node*> Node::sortedChildren() const
{
    std::vector<Node*> out;
    out.reserve(mChildren.size());
    for (const Ptr<Node>& c : mChildren)
        out.push_back(c.get());
    // std::sort is not stable, but unique arrival numbers leave no ties. The result holds plain
    // pointers and keeps no child alive.
    std::sort(out.begin(), out.end(), [](const Node* a, const Node* b) {
        if (a->mZ != b->mZ) return a->mZ < b->mZ;
        return a->mArrival < b->mArrival;
    });
    return out;
}

// --- transform ---

void Node::setPosition(Vec2 p)
{
    mPosition = p;
    mParentTransformStale = true;
    onTransformChanged();
    if (mPhysicsBody) mPhysicsBody->onNodeTransformChanged();
}

void Node::setAnchor(Vec2 anchor)
{
    mAnchor = anchor;
    mParentTransformStale = true;
}

void Node::setSize(const Size& size)
{
    mContentSize = size;
    mParentTransformStale = true;
}

void Node::setRotation(float degrees)
{
    mRotation = degrees;
    const float rad = degreesToRadians(degrees);
    // Kept so that a change of position or scale rebuilds the transform without new trigonometry.
    mRotationCos = std::cos(rad);
    mRotationSin = std::sin(rad);
    mParentTransformStale = true;
    onTransformChanged();
    if (mPhysicsBody) mPhysicsBody->onNodeTransformChanged();
}

void Node::setScale(float s)
{
    setScale(s, s);
}

void Node::setScale(float sx, float sy)
{
    mScaleX = sx;
    mScaleY = sy;
    mParentTransformStale = true;
    onTransformChanged();
    if (mPhysicsBody) mPhysicsBody->onNodeTransformChanged();
}

void Node::setScaleX(float sx)
{
    setScale(sx, mScaleY);
}
void Node::setScaleY(float sy)
{
    setScale(mScaleX, sy);
}

Transform Node::workOutParentTransform() const
{
    // Rotation is clockwise-positive in a y-up space.
    const float cs = mRotationCos;
    const float sn = mRotationSin;
    Transform t;
    // Scale comes first, then rotation. At 90 degrees cs is 0 and sn is 1, so with scale 1 the
    // local x axis goes to (0, -1): what pointed right points down.
    t.a = cs * mScaleX;
    t.b = -sn * mScaleX;
    t.c = sn * mScaleY;
    t.d = cs * mScaleY;
    const float ax = mAnchor.x * mContentSize.width;
    const float ay = mAnchor.y * mContentSize.height;
    // The translation is chosen so that the anchor point lands on mPosition. For a 40 by 20 node
    // with a centre anchor, scale 2 and position (100, 50), tx is 100 - 40 = 60 and ty is 50 - 20
    // = 30, and the centre (20, 10) maps back to (100, 50).
    t.tx = mPosition.x - (t.a * ax + t.c * ay);
    t.ty = mPosition.y - (t.b * ax + t.d * ay);
    mParentTransform = t;
    mParentTransformStale = false;
    return t;
}

Transform Node::toWorldTransform() const
{
    Transform t = toParentTransform();
    // Each parent goes on the left because the right-hand transform is applied first.
    for (const Node* p = mParent; p; p = p->mParent)
        t = p->toParentTransform() * t;
    return t;
}

Transform Node::toLocalTransform() const
{
    // If a scale of zero on the way up leaves no inverse, this is the identity and toLocal()
    // returns the world point as it is.
    return toWorldTransform().inverse();
}

Vec2 Node::toWorld(Vec2 nodePoint) const
{
    return toWorldTransform().apply(nodePoint);
}

Vec2 Node::toLocal(Vec2 worldPoint) const
{
    return toLocalTransform().apply(worldPoint);
}

Rect Node::bounds() const
{
    // The box is in the parent's space and covers this node's own content size only, not its
    // children.
    return toParentTransform().boundsOf({0, 0, mContentSize.width, mContentSize.height});
}

// --- colour ---

uint8_t Node::drawnOpacity() const
{
    int opacity = mOpacity;
    // Stops at the first ancestor that does not cascade, even if others above it do. Each step
    // rounds down: 128 under a parent of 128 gives 16384 / 255 = 64.
    for (const Node* p = mParent; p && p->mCascadeOpacity; p = p->mParent)
        opacity = opacity * p->mOpacity / 255;
    return static_cast<uint8_t>(opacity);
}

Rgb Node::drawnColor() const
{
    int r = mColor.r, g = mColor.g, b = mColor.b;
    // White leaves a colour as it is and darker parents darken it: a channel of 200 under 128
    // becomes 25600 / 255 = 100.
    for (const Node* p = mParent; p && p->mCascadeColor; p = p->mParent) {
        r = r * p->mColor.r / 255;
        g = g * p->mColor.g / 255;
        b = b * p->mColor.b / 255;
    }
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// --- life cycle ---

void Node::onEntered()
{
    // Set before the walk, so a child added by a hook is entered at once by addChild().
    mRunning = true;
    if (mPhysicsBody) mPhysicsBody->onNodeEnter();
    // Skips a child that a hook has removed during the walk and one that is already running, so
    // none is entered twice in a row.
    for (const Ptr<Node>& c : ChildrenSnapshot(mChildren))
        if (c->mParent == this && !c->mRunning) c->onEntered();
}

void Node::onShown()
{
    for (const Ptr<Node>& c : ChildrenSnapshot(mChildren))
        if (c->mParent == this) c->onShown();
}

void Node::onHiding()
{
    for (const Ptr<Node>& c : ChildrenSnapshot(mChildren))
        c->onHiding();
}

void Node::onLeaving()
{
    // Children leave before this node's body does, the reverse of onEntered().
    for (const Ptr<Node>& c : ChildrenSnapshot(mChildren))
        if (c->mRunning) c->onLeaving();
    if (mPhysicsBody) mPhysicsBody->onNodeExit();
    mRunning = false;
}

void Node::halt()
{
    stopActions();
    stopTimers();
    for (const Ptr<Node>& c : ChildrenSnapshot(mChildren))
        c->halt();
}

// --- actions ---

Action* Node::run(Ptr<Action> action)
{
    // Taken before the move empties action. The returned pointer holds no reference, so it is good
    // only while something else keeps the action.
    Action* raw = action.get();
    Director::instance()->actionRunner()->add(std::move(action), this);
    return raw;
}

void Node::stopActions()
{
    Director::instance()->actionRunner()->removeAllFor(this);
}
void Node::cancelAction(Action* action)
{
    // Only the action is passed on, not this node, unlike the calls by tag.
    Director::instance()->actionRunner()->remove(action);
}
void Node::cancelActionTagged(int tag)
{
    Director::instance()->actionRunner()->removeTagged(tag, this);
}
Action* Node::actionTagged(int tag) const
{
    return Director::instance()->actionRunner()->actionTagged(tag, this);
}
int Node::actionCount() const
{
    return Director::instance()->actionRunner()->countFor(this);
}

// --- timers ---

void Node::startUpdates()
{
    Director::instance()->scheduler()->startUpdates(this);
}
void Node::stopUpdates()
{
    Director::instance()->scheduler()->stopUpdates(this);
}

void Node::startTimer(std::function<void(float)> callback, float interval, int repeat, float delay,
                      const std::string& key)
{
    Director::instance()->scheduler()->startTimer(std::move(callback), this, interval, repeat, delay, key);
}

void Node::startTimer(std::function<void(float)> callback, float interval, const std::string& key)
{
    // The interval also serves as the delay, so the first call does not come at once.
    startTimer(std::move(callback), interval, -1, interval, key);
}

void Node::runAfter(std::function<void(float)> callback, float delay, const std::string& key)
{
    startTimer(std::move(callback), 0, 0, delay, key);
}

void Node::stopTimer(const std::string& key)
{
    Director::instance()->scheduler()->stopTimer(key, this);
}
bool Node::hasTimer(const std::string& key) const
{
    return Director::instance()->scheduler()->hasTimer(key, this);
}
void Node::stopTimers()
{
    Director::instance()->scheduler()->stopAllFor(this);
}

// --- drawing ---

namespace {
// `color` as drawn under a parent that passes `parentColor` on. Nearly every parent passes white
// (only cascading nodes pass a colour): the colour is then drawn as it is, with no arithmetic.
Rgb tinted(Rgb color, Rgb parentColor)
{
    // Gives the same result as the arithmetic, since c * 255 / 255 is c.
    if (parentColor == Rgb::kWhite) return color;
    return {static_cast<uint8_t>(color.r * parentColor.r / 255), static_cast<uint8_t>(color.g * parentColor.g / 255),
            static_cast<uint8_t>(color.b * parentColor.b / 255)};
}
} // namespace

void Node::drawWithChildren(Renderer& renderer, const Transform& parentTransform, uint8_t parentOpacity,
                            Rgb parentColor)
{
    // A hidden node hides its whole subtree, whatever the children's own flags say.
    if (!mVisible) return;
    const Transform transform = parentTransform * toParentTransform();
    const uint8_t opacity = static_cast<uint8_t>(mOpacity * parentOpacity / 255);
    const Rgb color = tinted(mColor, parentColor);
    if (mChildren.empty()) {
        // A leaf, as most nodes are: nothing to pass on.
        drawSelf(renderer, transform, opacity, color);
        return;
    }
    // A node that does not cascade passes on full opacity and white, so its children are drawn
    // with their own values; this matches where drawnOpacity() and drawnColor() stop.
    const uint8_t childOpacity = mCascadeOpacity ? opacity : 255;
    const Rgb childColor = mCascadeColor ? color : Rgb::kWhite;
    // Children are usually stored in drawing order already; then no sorted copy is needed.
    if (!mChildrenInOrder)
        mChildrenInOrder =
            std::is_sorted(mChildren.begin(), mChildren.end(), [](const Ptr<Node>& a, const Ptr<Node>& b) {
                // Must stay the same rule as in sortedChildren(), or the two paths would draw in
                // different orders.
                return a->mZ != b->mZ ? a->mZ < b->mZ : a->mArrival < b->mArrival;
            });
    if (mChildrenInOrder) {
        // Children with negative z are drawn behind this node and the rest over it: with z values
        // -1, 0 and 3 the order is -1, the node itself, 0, 3.
        size_t i = 0;
        for (; i < mChildren.size() && mChildren[i]->mZ < 0; ++i)
            mChildren[i]->drawWithChildren(renderer, transform, childOpacity, childColor);
        drawSelf(renderer, transform, opacity, color);
        for (; i < mChildren.size(); ++i)
            mChildren[i]->drawWithChildren(renderer, transform, childOpacity, childColor);
        return;
    }
    // mChildren itself is not reordered, so a node whose list is out of order makes this copy on
    // each draw.
    const std::vector<Node*> children = sortedChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->mZ < 0; ++i)
        children[i]->drawWithChildren(renderer, transform, childOpacity, childColor);
    drawSelf(renderer, transform, opacity, color);
    for (; i < children.size(); ++i)
        children[i]->drawWithChildren(renderer, transform, childOpacity, childColor);
}

// --- physics ---

void Node::setBody(Ptr<Body> body)
{
    // The old body exits before it is detached and the new one is attached before it enters, the
    // latter only if the node is running. Passing null just removes the body.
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
