// Physics on Box2D 2.4. A scene may own a PhysicsWorld; a node may carry a PhysicsBody.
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
// Contacts: a begin-contact event goes to the EventListenerPhysicsContact listeners of the running
// scene, top-most node first, only when (A.category & B.contactTest) or (B.category & A.contactTest)
// is non-zero. Any listener answering false disables the contact for as long as it lasts. Whether
// two bodies collide at all is Box2D's filtering with the category and collision masks. Listeners
// run inside the Box2D step; what they do to bodies (create, remove, move, impulses, masks) is
// queued and carried out after the step.
#pragma once

#include "engine/Events.h"
#include "engine/Math.h"
#include "engine/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class b2Body;
class b2World;

namespace engine {

class Node;
class Scene;
class PhysicsBody;

inline constexpr float kPhysicsUnitsPerMetre = 64;
inline constexpr float kPhysicsStep = 1.0f / 60;
inline constexpr float kMaxSweepPerStep = 96; // scene units, 1.5 m
inline constexpr uint32_t kAllBitmask = 0xFFFFFFFFu;

struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;
};

// The two bodies of a contact that begins.
class PhysicsContact {
public:
    PhysicsContact(PhysicsBody* a, PhysicsBody* b) : mBodyA(a), mBodyB(b) {}
    PhysicsBody* getBodyA() const { return mBodyA; }
    PhysicsBody* getBodyB() const { return mBodyB; }
    Node* getNodeA() const;
    Node* getNodeB() const;

private:
    PhysicsBody* mBodyA;
    PhysicsBody* mBodyB;
};

// Added with addEventListenerWithSceneGraphPriority on a node, like touch listeners.
class EventListenerPhysicsContact : public EventListener {
public:
    static Ptr<EventListenerPhysicsContact> create() { return make<EventListenerPhysicsContact>(); }
    // Answer false to let the two bodies pass through each other for the rest of this contact.
    std::function<bool(PhysicsContact&)> onContactBegin;
};

class PhysicsWorld : public Ref {
public:
    static Ptr<PhysicsWorld> create(Scene* scene);
    explicit PhysicsWorld(Scene* scene);
    ~PhysicsWorld() override;

    // Scene units per world second squared.
    void setGravity(Vec2 gravity);
    Vec2 getGravity() const;
    // How many times faster than real time the world runs.
    void setSpeed(float speed) { mSpeed = speed; }
    float getSpeed() const { return mSpeed; }

    // Advances the world by one frame of dt seconds of real time.
    void step(float dt);
    Scene* getScene() const { return mScene; }
    // Bodies currently simulated.
    int getBodyCount() const { return static_cast<int>(mBodies.size()); }
    // True while Box2D steps (and contact listeners run).
    bool isLocked() const { return mLocked; }

private:
    friend class PhysicsBody;
    class Callbacks;

    // Runs fn now, or after the current step when the world is locked.
    void runWhenUnlocked(std::function<void()> fn);
    void addBody(PhysicsBody* body);
    void removeBody(PhysicsBody* body);
    void runDeferred();
    void subStep();
    void syncNodesFromBodies();
    bool dispatchContactBegin(PhysicsBody* a, PhysicsBody* b);

    Scene* mScene;
    std::unique_ptr<b2World> mWorld;
    std::unique_ptr<Callbacks> mCallbacks;
    std::vector<PhysicsBody*> mBodies; // not owned: a body leaves this list when it leaves the world
    std::vector<std::function<void()>> mDeferred;
    std::vector<b2Body*> mDoomed; // Box2D bodies whose owner went away during a step
    float mSpeed = 1;
    float mAccumulator = 0;
    bool mLocked = false;
};

class PhysicsBody : public Ref {
public:
    static Ptr<PhysicsBody> createCircle(float radius, const PhysicsMaterial& material = {});
    static Ptr<PhysicsBody> createBox(Size size, const PhysicsMaterial& material = {});
    ~PhysicsBody() override;

    Node* getNode() const { return mNode; }
    PhysicsWorld* getWorld() const { return mWorld; }
    bool isInWorld() const { return mB2Body != nullptr; }

    void setDynamic(bool dynamic);
    bool isDynamic() const { return mDynamic; }
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return mRotationEnabled; }
    // Overrides the mass that density and area give (0 or less goes back to that).
    void setMass(float mass);
    float getMass() const;
    const PhysicsMaterial& getMaterial() const { return mMaterial; }

    void setCategoryBitmask(uint32_t mask);
    uint32_t getCategoryBitmask() const { return mCategory; }
    void setCollisionBitmask(uint32_t mask);
    uint32_t getCollisionBitmask() const { return mCollision; }
    void setContactTestBitmask(uint32_t mask) { mContactTest = mask; }
    uint32_t getContactTestBitmask() const { return mContactTest; }

    // An impulse at the centre, in mass times scene units per world second.
    void applyImpulse(Vec2 impulse);
    // Scene units per world second. Setting it on a static body does nothing: its node drives it.
    Vec2 getVelocity() const;
    void setVelocity(Vec2 velocity);
    // Where the body's centre is in scene space, and its rotation (degrees, clockwise).
    Vec2 getPosition() const;
    float getRotation() const;

    // Hooks called by the node that carries the body.
    void onAttach(Node* node);
    void onDetach();
    // The node entered or left a running scene.
    void onNodeEnter();
    void onNodeExit();
    // Code or an action moved, turned or scaled the node.
    void onNodeTransformChanged();

    PhysicsBody() = default;

private:
    friend class PhysicsWorld;
    enum class Shape { Circle, Box };

    void addToWorld(PhysicsWorld* world);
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
    PhysicsWorld* mWorld = nullptr;
    b2Body* mB2Body = nullptr;

    Shape mShape = Shape::Circle;
    float mRadius = 0;
    Size mBoxSize;
    Vec2 mAttachScale{1, 1}; // the node's scale when the body was attached: sizes are for that
    Vec2 mFixtureScale{1, 1};
    PhysicsMaterial mMaterial;
    float mMassOverride = 0;
    bool mDynamic = true;
    bool mRotationEnabled = true;
    uint32_t mCategory = kAllBitmask;
    uint32_t mCollision = kAllBitmask;
    uint32_t mContactTest = kAllBitmask;

    Vec2 mPendingVelocity; // velocity (and impulses) given while the body is not in a world
    bool mMovingNode = false;
    bool mNeedsSweep = false;
    bool mSweeping = false;
};

} // namespace engine
