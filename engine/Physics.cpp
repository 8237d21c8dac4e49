/*
 * Wraps Box2D so that nodes can carry physics bodies, converting between scene units with
 * clockwise degrees and metres with counter-clockwise radians. World::step turns frame time into
 * fixed sub-steps; after each one, doomed bodies are destroyed, deferred calls run, and awake
 * dynamic bodies move their nodes. Non-dynamic bodies go the other way: a moved node marks its
 * body, and the next World::step sweeps the body to it. Box2D forbids structural changes inside
 * its step, so Body methods that make them go through World::runWhenUnlocked, while removal
 * detaches at once and leaves the b2Body in mDoomed until the step ends.
 */
#include "engine/Physics.h"

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace engine {

namespace {

constexpr float kPpm = kPhysicsUnitsPerMetre;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Steps one frame may take at most: a long stall is dropped rather than caught up.
constexpr int kMaxStepsPerFrame = 16;
// Box2D needs shapes larger than its contact slop; a body scaled to nothing keeps this size.
constexpr float kMinHalfSizeMetres = 0.02f;

b2Vec2 toB2(Vec2 v)
{
    return {v.x / kPpm, v.y / kPpm};
}
Vec2 fromB2(const b2Vec2& v)
{
    return {v.x * kPpm, v.y * kPpm};
}

// Reads the pointer that addToWorld stored. It is null once removeFromWorld has cleared it, which
// can happen in the middle of a step, so the callbacks check it.
Body* bodyOf(b2Body* b)
{
    return reinterpret_cast<Body*>(b->GetUserData().pointer);
}

// Physics space is the scene's own node space, so a scene that slides in during a transition
// carries its bodies without moving them. These map a node's parent space to the scene's.
Transform parentToScene(const Node* node)
{
    Transform t;
    // Works outwards, putting each ancestor's transform on the left. It stops before the topmost
    // node, so a direct child of the scene gets the identity.
    for (const Node* p = node->parent(); p && p->parent(); p = p->parent())
        t = p->toParentTransform() * t;
    return t;
}

// Clockwise degrees that the node's ancestors add, the scene's own rotation left out.
float ancestorsRotation(const Node* node)
{
    float r = 0;
    for (const Node* p = node->parent(); p && p->parent(); p = p->parent())
        r += p->rotation();
    return r;
}

// Adds up plain degrees. Callers negate the result, because nodes turn clockwise and Box2D
// counter-clockwise: 90 here becomes -pi/2 there.
float sceneRotation(const Node* node)
{
    return node->rotation() + ancestorsRotation(node);
}

// How far a scale has changed since the body was attached: 0.5 then and 1 now gives 2. A mirrored
// node has a negative scale, so the sign is dropped; a zero starting scale gives 1 rather than a
// division by zero.
float ratio(float now, float then)
{
    return then == 0 ? 1.0f : std::fabs(now / then);
}

} // namespace

// --- Box2D callbacks ---

class World::Callbacks : public b2ContactListener, public b2ContactFilter {
public:
    explicit Callbacks(World* world) : mWorld(world) {}

    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override
    {
        const Body* a = bodyOf(fa->GetBody());
        const Body* b = bodyOf(fb->GetBody());
        if (!a || !b) return false;
        // Both sides must agree. With categories 1 and 2, a body whose mask is 2 still passes
        // through one whose mask is 0.
        return (a->categoryMask() & b->collisionMask()) != 0 && (b->categoryMask() & a->collisionMask()) != 0;
    }

    void BeginContact(b2Contact* contact) override
    {
        Body* a = bodyOf(contact->GetFixtureA()->GetBody());
        Body* b = bodyOf(contact->GetFixtureB()->GetBody());
        if (!a || !b) return;
        // Unlike collision, one side's interest is enough here. An untested pair collides without
        // asking the listeners.
        const bool tested =
            (a->categoryMask() & b->contactTestMask()) != 0 || (b->categoryMask() & a->contactTestMask()) != 0;
        if (!tested) return;
        if (!mWorld->dispatchContactBegin(a, b)) {
            // Disabling the contact lasts for the current step, so it is also remembered for
            // PreSolve to refuse again while the two bodies keep touching.
            mDisabled.insert(contact);
            contact->SetEnabled(false);
        }
    }

    // The entry must go with the touch: Box2D may reuse the contact's memory, and a stale pointer
    // would refuse an unrelated pair. A new touch asks the listeners afresh.
    void EndContact(b2Contact* contact) override { mDisabled.erase(contact); }

    // Box2D enables every contact again before each step; a refused contact stays refused.
    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        if (mDisabled.count(contact)) contact->SetEnabled(false);
    }

private:
    World* mWorld;
    std::unordered_set<b2Contact*> mDisabled;
};

Node* Contact::firstNode() const
{
    return mBodyA ? mBodyA->node() : nullptr;
}
Node* Contact::secondNode() const
{
    return mBodyB ? mBodyB->node() : nullptr;
}

// --- the world ---

Ptr<World> World::create(Scene* scene)
{
    return make<World>(scene);
}

// Box2D's own gravity starts at zero, so bodies float until setGravity is called. The b2World
// keeps bare pointers to mCallbacks, which therefore has to outlive it.
World::World(Scene* scene)
    : mScene(scene), mWorld(std::make_unique<b2World>(b2Vec2(0, 0))), mCallbacks(std::make_unique<Callbacks>(this))
{
    mWorld->SetContactListener(mCallbacks.get());
    mWorld->SetContactFilter(mCallbacks.get());
}

World::~World()
{
    // Bodies can outlive the world. Cutting their links first makes a later removeFromWorld return
    // at once instead of touching freed memory, including for a body whose last reference is
    // dropped by clearing mDeferred.
    for (Body* body : mBodies) {
        body->mB2Body = nullptr;
        body->mWorld = nullptr;
        body->mSweeping = false;
    }
    mBodies.clear();
    mDeferred.clear();
    // Reset by hand so that the b2World goes while the callbacks it points to still exist.
    mWorld.reset();
}

void World::setGravity(Vec2 gravity)
{
    mWorld->SetGravity(toB2(gravity));
}

Vec2 World::gravity() const
{
    return fromB2(mWorld->GetGravity());
}

void World::step(float dt)
{
    // A paused world keeps its accumulator and its pending sweeps for the next step that runs.
    if (dt <= 0 || mSpeed <= 0) return;
    mAccumulator += dt * mSpeed;
    // The small addition lets a sum that rounding left just short of a step count as whole. Were
    // the step 0.01, a sum of 0.02995 would give 3 steps, and the remainder of -0.00005 is raised
    // to 0 below.
    int steps = static_cast<int>((mAccumulator + 1e-4f) / kPhysicsStep);
    mAccumulator = std::max(0.0f, mAccumulator - steps * kPhysicsStep);
    // Capped after the accumulator has paid for the full number, so the excess is lost: with 40
    // steps due, 16 run and 24 are never made up.
    if (steps > kMaxStepsPerFrame) steps = kMaxStepsPerFrame;

    // A copy that holds references: listeners and deferred calls may add or remove bodies during
    // the steps, which would upset a loop over mBodies itself.
    std::vector<Ptr<Body>> bodies(mBodies.begin(), mBodies.end());
    for (const Ptr<Body>& body : bodies)
        if (body->mNeedsSweep) body->startSweep(steps);
    // Sweeps are planned for exactly this number of sub-steps, so they start before the loop and
    // finish after it.
    for (int i = 0; i < steps; ++i)
        subStep();
    for (const Ptr<Body>& body : bodies)
        if (body->mSweeping) body->finishSweep();
}

void World::subStep()
{
    // While this is set, runWhenUnlocked queues its calls and removeFromWorld hands its b2Body to
    // mDoomed.
    mLocked = true;
    mWorld->Step(kPhysicsStep, kVelocityIterations, kPositionIterations);
    mLocked = false;
    for (b2Body* doomed : mDoomed)
        mWorld->DestroyBody(doomed);
    mDoomed.clear();
    // What listeners asked for first (it may move nodes), then the nodes follow their bodies.
    runDeferred();
    syncNodesFromBodies();
}

// A queued call runs after the step, when the body may have left the world, so callers capture a
// Ptr to keep the body alive and check its state again inside the call.
void World::runWhenUnlocked(std::function<void()> fn)
{
    if (mLocked)
        mDeferred.push_back(std::move(fn));
    else
        fn();
}

void World::runDeferred()
{
    // A deferred call may defer again only while locked, which it is not here; still, take turns.
    while (!mDeferred.empty()) {
        std::vector<std::function<void()>> calls;
        calls.swap(mDeferred);
        for (auto& fn : calls)
            fn();
    }
}

void World::syncNodesFromBodies()
{
    std::vector<Ptr<Body>> bodies(mBodies.begin(), mBodies.end());
    for (const Ptr<Body>& body : bodies)
        if (body->mDynamic && body->mB2Body && body->mB2Body->IsAwake()) body->moveNodeToBody();
}

void World::addBody(Body* body)
{
    mBodies.push_back(body);
}

void World::removeBody(Body* body)
{
    std::erase(mBodies, body);
}

bool World::dispatchContactBegin(Body* a, Body* b)
{
    // The references also keep the two bodies valid for the isInWorld checks after each listener.
    const Ptr<Body> keepA(a), keepB(b); // a listener may drop the nodes that own them
    bool proceed = true;
    for (const Ptr<Listener>& l : Director::instance()->events()->listenersInOrder()) {
        auto* listener = dynamic_cast<ContactListener*>(l.get());
        if (!listener || !listener->onBegin) continue;
        Node* owner = listener->node();
        if (!owner || owner->scene() != mScene) continue; // removed meanwhile, or another scene's
        Contact contact(a, b);
        // One refusal is enough to disable the contact, but later listeners are still told about
        // it.
        if (!listener->onBegin(contact)) proceed = false;
        if (!a->isInWorld() || !b->isInWorld()) break; // the contact is gone with its body
    }
    return proceed;
}

// --- bodies ---

Ptr<Body> Body::circle(float radius, const Material& material)
{
    Ptr<Body> body = make<Body>();
    body->mShape = Shape::Circle;
    body->mRadius = radius;
    body->mMaterial = material;
    return body;
}

Ptr<Body> Body::box(Size size, const Material& material)
{
    Ptr<Body> body = make<Body>();
    body->mShape = Shape::Box;
    body->mBoxSize = size;
    body->mMaterial = material;
    return body;
}

Body::~Body()
{
    removeFromWorld();
}

void Body::onAttach(Node* node)
{
    mNode = node;
    // The shape's size is taken to be right at this scale; createFixture and mass() scale it by
    // the change since then. Attaching a body to a node already at scale 2 does not double it.
    mAttachScale = currentScale();
}

void Body::onDetach()
{
    // Must come before mNode is cleared, while the body is still whole; the velocity is kept for a
    // later world.
    removeFromWorld();
    mNode = nullptr;
}

void Body::onNodeEnter()
{
    if (!mNode || mB2Body) return;
    Scene* scene = mNode->scene();
    World* world = scene ? scene->world() : nullptr;
    if (!world) return;
    Ptr<Body> self(this);
    world->runWhenUnlocked([self, world] {
        // Still wanted after the step: the node may have left again meanwhile.
        if (self->mNode && self->mNode->isInRunningScene() && !self->mB2Body && self->mNode->scene() == world->scene())
            self->addToWorld(world);
    });
}

void Body::onNodeExit()
{
    removeFromWorld();
}

void Body::onNodeTransformChanged()
{
    // moveNodeToBody sets mMovingNode, so a node placed by its own body does not send that move
    // back as a teleport.
    if (mMovingNode || !mB2Body) return;
    Ptr<Body> self(this);
    mWorld->runWhenUnlocked([self] { self->followNode(); });
}

void Body::addToWorld(World* world)
{
    if (mB2Body || !mNode) return;
    mWorld = world;
    b2BodyDef def;
    def.type = mDynamic ? b2_dynamicBody : b2_kinematicBody;
    def.position = toB2(parentToScene(mNode).apply(mNode->position()));
    def.angle = -degreesToRadians(sceneRotation(mNode));
    def.fixedRotation = !mRotationEnabled;
    // Takes up a velocity set or built up by impulses outside a world, or saved by
    // removeFromWorld, so a body that leaves and comes back carries on moving.
    if (mDynamic) def.linearVelocity = toB2(mPendingVelocity);
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    mB2Body = world->mWorld->CreateBody(&def);
    mPendingVelocity = {};
    mNeedsSweep = false;
    mSweeping = false;
    // The fixture comes first because applyMass reads its shape.
    createFixture();
    applyMass();
    world->addBody(this);
}

void Body::removeFromWorld()
{
    if (!mB2Body) return;
    // Read before the b2Body is given up, and handed on by the next addToWorld.
    if (mDynamic) mPendingVelocity = fromB2(mB2Body->GetLinearVelocity());
    // Contacts found later in this step must not reach a body that is gone.
    mB2Body->GetUserData().pointer = 0;
    if (mWorld->mLocked)
        mWorld->mDoomed.push_back(mB2Body);
    else
        mWorld->mWorld->DestroyBody(mB2Body);
    mB2Body = nullptr;
    mWorld->removeBody(this);
    mWorld = nullptr;
    mNeedsSweep = false;
    mSweeping = false;
}

Vec2 Body::currentScale() const
{
    return mNode ? Vec2(mNode->scaleX(), mNode->scaleY()) : Vec2(1, 1);
}

void Body::createFixture()
{
    // Also used to rebuild after a scale change, so the old fixture goes first. Making a fixture
    // lets Box2D recompute the mass from density, which is why callers follow with applyMass.
    while (b2Fixture* f = mB2Body->GetFixtureList())
        mB2Body->DestroyFixture(f);
    mFixtureScale = currentScale();
    const float sx = ratio(mFixtureScale.x, mAttachScale.x);
    const float sy = ratio(mFixtureScale.y, mAttachScale.y);

    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef def;
    if (mShape == Shape::Circle) {
        // A circle cannot become an ellipse, so only the horizontal scale counts.
        circle.m_radius = std::max(kMinHalfSizeMetres, mRadius * sx / kPpm);
        def.shape = &circle;
    } else {
        box.SetAsBox(std::max(kMinHalfSizeMetres, mBoxSize.width * sx / 2 / kPpm),
                     std::max(kMinHalfSizeMetres, mBoxSize.height * sy / 2 / kPpm));
        def.shape = &box;
    }
    // Box2D's mass is density times area in square metres; ours is per square scene unit.
    def.density = mMaterial.density * kPpm * kPpm;
    def.friction = mMaterial.friction;
    def.restitution = mMaterial.restitution;
    // Collision filtering is ours (32-bit masks, see the contact filter); Box2D's lets all through.
    def.filter.categoryBits = 0xFFFF;
    def.filter.maskBits = 0xFFFF;
    mB2Body->CreateFixture(&def);
}

void Body::applyMass()
{
    if (!mB2Body || !mDynamic) return;
    // Zero or less means no override: the mass comes from density and area again.
    if (mMassOverride <= 0) {
        mB2Body->ResetMassData();
        return;
    }
    const b2Shape* shape = mB2Body->GetFixtureList()->GetShape();
    b2MassData md;
    md.mass = mMassOverride;
    md.center = b2Vec2(0, 0);
    if (shape->GetType() == b2Shape::e_circle) {
        const float r = shape->m_radius;
        // The inertia of a solid disc, m r² / 2, about its centre. Setting the mass alone would
        // leave the body without a matching resistance to turning.
        md.I = mMassOverride * r * r / 2;
    } else {
        const auto* poly = static_cast<const b2PolygonShape*>(shape);
        // SetAsBox lists its corners counter-clockwise from the lower left, so 0 to 1 spans the
        // width and 1 to 2 the height. A mass of 12 on a box of 1 by 2 metres gives 12 * (1 + 4) /
        // 12 = 5.
        const float w = poly->m_vertices[1].x - poly->m_vertices[0].x;
        const float h = poly->m_vertices[2].y - poly->m_vertices[1].y;
        md.I = mMassOverride * (w * w + h * h) / 12;
    }
    mB2Body->SetMassData(&md);
}

void Body::followNode()
{
    if (!mB2Body || !mNode) return;
    // Shapes cannot be scaled in place, so a changed scale means a new fixture; a mere move keeps
    // the old one and its contacts.
    if (currentScale() != mFixtureScale) {
        createFixture();
        applyMass();
    }
    if (mDynamic) {
        const b2Vec2 p = toB2(parentToScene(mNode).apply(mNode->position()));
        mB2Body->SetTransform(p, -degreesToRadians(sceneRotation(mNode))); // keeps the velocity
        // SetTransform does not wake a sleeping body, which would otherwise hang where it was put.
        mB2Body->SetAwake(true);
    } else {
        // Several moves in one frame merge into a single sweep to the last place.
        mNeedsSweep = true;
    }
}

// Gives a non-dynamic body the velocity that brings it to its node in `steps` sub-steps, so that
// it pushes what it meets. A move of 30 units over 3 steps covers 10 in each. A move too long per
// step, or a frame without steps, jumps instead and returns false.
bool Body::startSweep(int steps)
{
    mNeedsSweep = false;
    if (!mB2Body || !mNode) return false;
    const b2Vec2 target = toB2(parentToScene(mNode).apply(mNode->position()));
    const float targetAngle = -degreesToRadians(sceneRotation(mNode));
    const b2Vec2 delta = target - mB2Body->GetPosition();
    if (steps == 0 || delta.Length() / steps > kMaxSweepPerStep / kPpm) {
        mB2Body->SetTransform(target, targetAngle);
        return false;
    }
    const float time = steps * kPhysicsStep;
    mB2Body->SetLinearVelocity(b2Vec2(delta.x / time, delta.y / time));
    mB2Body->SetAngularVelocity((targetAngle - mB2Body->GetAngle()) / time);
    mSweeping = true;
    return true;
}

void Body::finishSweep()
{
    mSweeping = false;
    if (!mB2Body || !mNode) return;
    mB2Body->SetLinearVelocity(b2Vec2(0, 0));
    mB2Body->SetAngularVelocity(0);
    // Lands exactly on the node, so rounding in the sweep does not build up. The velocity is
    // cleared first, or the body would glide on.
    mB2Body->SetTransform(toB2(parentToScene(mNode).apply(mNode->position())), -degreesToRadians(sceneRotation(mNode)));
}

void Body::moveNodeToBody()
{
    if (!mNode || !mB2Body) return;
    const Vec2 scenePos = fromB2(mB2Body->GetPosition());
    const Vec2 local = parentToScene(mNode).inverse().apply(scenePos);
    // Undoes sceneRotation: a body at -pi/2 is 90 degrees clockwise, and with ancestors adding 30
    // the node itself gets 60.
    const float rotation = -radiansToDegrees(mB2Body->GetAngle()) - ancestorsRotation(mNode);
    mMovingNode = true;
    if (local != mNode->position()) mNode->setPosition(local);
    // The tolerance spares the node a change that is only rounding from the trip through radians.
    if (std::fabs(rotation - mNode->rotation()) > 1e-4f) mNode->setRotation(rotation);
    mMovingNode = false;
}

void Body::setDynamic(bool dynamic)
{
    if (mDynamic == dynamic) return;
    mDynamic = dynamic;
    if (!mB2Body) return;
    Ptr<Body> self(this);
    mWorld->runWhenUnlocked([self] {
        if (!self->mB2Body) return;
        self->mB2Body->SetType(self->mDynamic ? b2_dynamicBody : b2_kinematicBody);
        if (!self->mDynamic) self->mB2Body->SetLinearVelocity(b2Vec2(0, 0));
        // A body that drives its node again jumps to where the node last went instead of being
        // swept there: the sweep would overwrite the velocity it is given from now on.
        if (self->mDynamic && self->mNeedsSweep) {
            self->mNeedsSweep = false;
            self->followNode();
        }
        // SetType makes Box2D recompute the mass from density, so an override has to be put back.
        self->applyMass();
    });
}

void Body::setCanRotate(bool enable)
{
    mRotationEnabled = enable;
    if (!mB2Body) return;
    Ptr<Body> self(this);
    mWorld->runWhenUnlocked([self] {
        if (!self->mB2Body) return;
        self->mB2Body->SetFixedRotation(!self->mRotationEnabled);
        // SetFixedRotation resets the mass data as well, which would lose an override.
        self->applyMass();
    });
}

void Body::setMass(float mass)
{
    mMassOverride = mass;
    if (!mB2Body) return;
    Ptr<Body> self(this);
    mWorld->runWhenUnlocked([self] { self->applyMass(); });
}

float Body::mass() const
{
    // Works without a b2Body, so impulses can be turned into velocity before the body enters a
    // world. Density is per square scene unit: a 10 by 20 box at 0.5 has mass 100, or 400 once its
    // node's scale has doubled since attaching.
    if (mMassOverride > 0) return mMassOverride;
    const Vec2 scale = currentScale();
    const float sx = ratio(scale.x, mAttachScale.x);
    const float sy = ratio(scale.y, mAttachScale.y);
    if (mShape == Shape::Circle) return mMaterial.density * kPi * mRadius * sx * mRadius * sx;
    return mMaterial.density * mBoxSize.width * sx * mBoxSize.height * sy;
}

void Body::applyFilter()
{
    if (!mB2Body) return;
    Ptr<Body> self(this);
    mWorld->runWhenUnlocked([self] {
        if (!self->mB2Body) return;
        // Box2D asks ShouldCollide when a pair first comes near, not at each step. Refiltering
        // makes it ask again for existing pairs, so a new mask also affects bodies already in
        // contact.
        for (b2Fixture* f = self->mB2Body->GetFixtureList(); f; f = f->GetNext())
            f->Refilter();
    });
}

void Body::setCategoryMask(uint32_t mask)
{
    mCategory = mask;
    applyFilter();
}

void Body::setCollisionMask(uint32_t mask)
{
    mCollision = mask;
    applyFilter();
}

void Body::applyImpulse(Vec2 impulse)
{
    if (!mDynamic) return;
    if (!mB2Body) {
        const float m = mass();
        // With no b2Body yet, the impulse becomes velocity directly: 10 on a mass of 2 adds 5. A
        // body without mass ignores it.
        if (m > 0) mPendingVelocity += impulse / m;
        return;
    }
    // Box2D lets velocities change inside its step, so an impulse is never put off: given by a
    // begin-contact listener it acts before the world resolves that contact, and the bounce is
    // worked out from the velocity the listener left.
    mB2Body->ApplyLinearImpulseToCenter(toB2(impulse), true);
}

Vec2 Body::velocity() const
{
    if (!mDynamic) return {};
    return mB2Body ? fromB2(mB2Body->GetLinearVelocity()) : mPendingVelocity;
}

void Body::setVelocity(Vec2 velocity)
{
    if (!mDynamic) return;
    if (!mB2Body) {
        mPendingVelocity = velocity;
        return;
    }
    Ptr<Body> self(this);
    // Unlike an impulse, a velocity set by a contact listener waits for the end of the sub-step.
    // It then replaces whatever the bounce produced, and velocity() reports the old value until
    // that point.
    mWorld->runWhenUnlocked([self, velocity] {
        if (self->mB2Body) self->mB2Body->SetLinearVelocity(toB2(velocity));
    });
}

// In the scene's space, not the node's parent space. Inside a world the b2Body answers, so for a
// non-dynamic body whose node has just moved this is still the old place until the sweep.
Vec2 Body::position() const
{
    if (mB2Body) return fromB2(mB2Body->GetPosition());
    return mNode ? parentToScene(mNode).apply(mNode->position()) : Vec2();
}

float Body::rotation() const
{
    if (mB2Body) return -radiansToDegrees(mB2Body->GetAngle());
    return mNode ? sceneRotation(mNode) : 0;
}

} // namespace engine
