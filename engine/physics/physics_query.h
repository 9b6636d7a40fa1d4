// Parameters and results of the physics queries (PhysicsWorld::intersect_ray, rest_contact,
// overlap_shape, cast_sphere). Result pointers are valid until the tree changes: use them in
// the same tick, keep body_id or a Handle beyond that.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/object.h"
#include "engine/core/transform3d.h"

namespace eng {

class CollisionObject;

constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

struct QueryParams {
  // Layers the query sees: a body counts when mask & its layer (its own mask plays no part).
  std::uint32_t mask = kAllLayers;
  // Bodies (object ids) the query ignores.
  std::span<const ObjectId> exclude = {};
  // Whether trigger volumes count (only monitorable ones).
  bool include_triggers = false;
  // Whether solid bodies count.
  bool include_bodies = true;
};

struct RayHit {
  Vector3 position{0.0f};
  // Outward normal of the hit surface.
  Vector3 normal{0.0f};
  CollisionObject* body = nullptr;
  // The body's object id: stable for the whole run, never reused.
  ObjectId body_id = 0;
  // Fraction of the ray where it hit (0 at the start, 1 at the end).
  float fraction = 1.0f;
};

struct RestContact {
  // On the hit body's surface.
  Vector3 point{0.0f};
  // Out of the hit body, towards the query shape.
  Vector3 normal{0.0f};
  // How far the query shape reaches into the body.
  float depth = 0.0f;
  CollisionObject* body = nullptr;
  ObjectId body_id = 0;
};

struct OverlapHit {
  CollisionObject* body = nullptr;
  ObjectId body_id = 0;
};

struct SphereCastHit {
  // Fraction of the motion at which the sphere first touches (0..1).
  float fraction = 1.0f;
  // Contact point on the hit body and its outward normal.
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  CollisionObject* body = nullptr;
  ObjectId body_id = 0;
};

}  // namespace eng
