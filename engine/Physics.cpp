#include "engine/Physics.h"

namespace engine {

Ptr<PhysicsWorld> PhysicsWorld::create(Scene*) { return make<PhysicsWorld>(); }

} // namespace engine
