// Physics on Box2D 2.4. A scene may own a World; a node may carry a Body.
//
// Everything here is in scene units (one unit is one window pixel) and seconds of world time.
// Box2D works in metres and is happiest with bodies of 0.1 to 10 m that move less than 2 m per
// step, so the world converts at kPhysicsUnitsPerMetre = 64: a hero of radius 36 to 72 units is
// 0.56 to 1.1 m, a wall a screen high is 20 m, and 2 m per 1/60 s step is 7680 units per second.
//
// Who drives whom (one owner per body, never both):
// - a dynamic body drives its node: after every step the node takes the body's position and
//   rotation; when code or an action moves, turns or scales the node, the body is teleported
//   there and keeps its velocity;
// - a static body is driven by its node. Inside the world it is a Box2D kinematic body, so a
//   static body whose node slides (a wall on a move action) is swept there with a velocity during
//   the frame's steps and pushes what it meets, then snapped exactly onto the node. A jump larger
//   than kMaxSweepPerStep per step is a plain teleport.
// Bodies follow their own node's position, rotation and scale (relative to the scale when the
// body was attached); moving one of the node's ancestors does not carry the body along.
//
// Time: the world runs `speed` times faster than real time in fixed 1/60 s steps, so at speed 2
// a frame of 1/60 s is two steps of 1/60 s (not one step of 1/30 s). Velocities and impulses are in
// world time: an impulse (0, m * v) on a body of mass m changes its velocity by v units per world
// second, which the player sees as speed * v units per real second.
//
// Masses: a body's mass is its density times its area in square scene units, unless set.
//
// Contacts: a begin-contact event goes to the contact listeners of the running
// scene, top-most node first, only when (A.category & B.contactTest) or (B.category & A.contactTest)
// is non-zero. Any listener answering false disables the contact for as long as it lasts. Whether
// two bodies collide at all is Box2D's filtering with the category and collision masks. Listeners
// run inside the Box2D step; what they do to bodies (create, remove, move, velocities, masks) is
// queued and carried out after the step. Impulses are the exception: they act at once, so an
// impulse given when a contact begins changes the velocity the world then resolves the contact
// with (a ball falling at v that is given an impulse of m * (v + u) leaves the floor at u).
#pragma once

#include "engine/Events.h"
#include "engine/Math.h"
#include "engine/RefCounted.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class b2Body;
class b2World;

namespace engine {

class Node;
class Scene;
class Body;

inline constexpr float kPhysicsUnitsPerMetre = 64;
inline constexpr float kPhysicsStep = 1.0f / 60;
inline constexpr float kMaxSweepPerStep = 96; // scene units, 1.5 m
inline constexpr uint32_t kAllBits = 0xFFFFFFFFu;

struct Material {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;
};

// The two bodies of a contact that begins.
class Contact {
public:
    Contact(Body* a, Body* b) : mBodyA(a), mBodyB(b) {}
    Body* first() const { return mBodyA; }
    Body* second() const { return mBodyB; }
    Node* firstNode() const;
    Node* secondNode() const;

private:
    Body* mBodyA;
    Body* mBodyB;
};

// Added with addListener on a node, like touch listeners.
class ContactListener : public Listener {
public:
    static Ptr<ContactListener> create() { return make<ContactListener>(); }
    // Answer false to let the two bodies pass through each other for the rest of this contact.
    std::function<bool(Contact&)> onBegin;
};

class World : public RefCounted {
public:
    static Ptr<World> create(Scene* scene);
    explicit World(Scene* scene);
    ~World() override;

    // Scene units per world second squared.
    void setGravity(Vec2 gravity);
    Vec2 gravity() const;
    // How many times faster than real time the world runs.
    void setSpeed(float speed) { mSpeed = speed; }
    float speed() const { return mSpeed; }

    // Advances the world by one frame of dt seconds of real time.
    void step(float dt);
    Scene* scene() const { return mScene; }
    // Bodies currently simulated.
    int bodyCount() const { return static_cast<int>(mBodies.size()); }
    // True while Box2D steps (and contact listeners run).
    bool isStepping() const { return mLocked; }

private:
    friend class Body;
    class Callbacks;

    // Runs fn now, or after the current step when the world is locked.
    void runWhenUnlocked(std::function<void()> fn);
    void addBody(Body* body);
    void removeBody(Body* body);
    void runDeferred();
    void subStep();
    void syncNodesFromBodies();
    bool dispatchContactBegin(Body* a, Body* b);

    Scene* mScene;
    std::unique_ptr<b2World> mWorld;
    std::unique_ptr<Callbacks> mCallbacks;
    std::vector<Body*> mBodies; // not owned: a body leaves this list when it leaves the world
    std::vector<std::function<void()>> mDeferred;
    std::vector<b2Body*> mDoomed; // Box2D bodies whose owner went away during a step
    float mSpeed = 1;
    float mAccumulator = 0;
    bool mLocked = false;
};

class Body : public RefCounted {
public:
    static Ptr<Body> circle(float radius, const Material& material = {});
    static Ptr<Body> box(Size size, const Material& material = {});
    ~Body() override;

    Node* node() const { return mNode; }
    World* world() const { return mWorld; }
    bool isInWorld() const { return mB2Body != nullptr; }

    void setDynamic(bool dynamic);
    bool isDynamic() const { return mDynamic; }
    void setCanRotate(bool enable);
    bool canRotate() const { return mRotationEnabled; }
    // Overrides the mass that density and area give (0 or less goes back to that).
    void setMass(float mass);
    float mass() const;
    const Material& material() const { return mMaterial; }

    void setCategoryMask(uint32_t mask);
    uint32_t categoryMask() const { return mCategory; }
    void setCollisionMask(uint32_t mask);
    uint32_t collisionMask() const { return mCollision; }
    void setContactTestMask(uint32_t mask) { mContactTest = mask; }
    uint32_t contactTestMask() const { return mContactTest; }

    // An impulse at the centre, in mass times scene units per world second.
    void applyImpulse(Vec2 impulse);
    // Scene units per world second. Setting it on a static body does nothing: its node drives it.
    Vec2 velocity() const;
    void setVelocity(Vec2 velocity);
    // Where the body's centre is in scene space, and its rotation (degrees, clockwise).
    Vec2 position() const;
    float rotation() const;

    // Hooks called by the node that carries the body.
    void onAttach(Node* node);
    void onDetach();
    // The node entered or left a running scene.
    void onNodeEnter();
    void onNodeExit();
    // Code or an action moved, turned or scaled the node.
    void onNodeTransformChanged();

    Body() = default;

private:
    friend class World;
    enum class Shape { Circle, Box };

    void addToWorld(World* world);
    void removeFromWorld();
    void createFixture();
    void applyMass();
    void applyFilter();
    // Brings the Box2D body to the node: a teleport for dynamic bodies, a target for static ones.
    void followNode();
    // Moves the node to the Box2D body after a step, without the node echoing it back.
    void moveNodeToBody();
    // Sweeps a static body towards its node over `steps` steps; true when it sweeps.
    bool startSweep(int steps);
    void finishSweep();
    Vec2 currentScale() const;

    Node* mNode = nullptr;
    World* mWorld = nullptr;
    b2Body* mB2Body = nullptr;

    Shape mShape = Shape::Circle;
    float mRadius = 0;
    Size mBoxSize;
    Vec2 mAttachScale{1, 1}; // the node's scale when the body was attached: sizes are for that
    Vec2 mFixtureScale{1, 1};
    Material mMaterial;
    float mMassOverride = 0;
    bool mDynamic = true;
    bool mRotationEnabled = true;
    uint32_t mCategory = kAllBits;
    uint32_t mCollision = kAllBits;
    uint32_t mContactTest = kAllBits;

    Vec2 mPendingVelocity; // velocity (and impulses) given while the body is not in a world
    bool mMovingNode = false;
    bool mNeedsSweep = false;
    bool mSweeping = false;
};

} // namespace engine
