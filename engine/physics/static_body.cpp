/*
 * Fixes the mode to STATIC and leaves the rest to CollisionObject.
 */
#include "engine/physics/static_body.h"

namespace eng {

StaticBody::StaticBody(std::string name) : CollisionObject(std::move(name), Mode::STATIC) {}

}  // namespace eng
