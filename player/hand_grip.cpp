/*
 * Keeps a hand on a body by storing the anchor and normal in that body's own frame and turning
 * them back into world space at each refresh. attach fills the grip state, refresh follows the
 * body and measures the anchor's velocity, slide_along moves the local anchor, and detach ends the
 * hold. After a slide the world anchor stays where it was until the next refresh.
 */
#include "player/hand_grip.h"

#include <algorithm>

#include "engine/core/math_funcs.h"
#include "engine/physics/collision_object.h"
#include "world/hold.h"
#include "world/i_grip_surface.h"
#include "world/i_slide_surface.h"

namespace tez {

namespace {

// A vector of length 1e-6 or less has no usable direction, so the fallback is returned instead of
// dividing by almost zero.
eng::Vector3 normalized_or(const eng::Vector3& v, const eng::Vector3& fallback) {
  const float len2 = glm::dot(v, v);
  return len2 > 1e-12f ? v / std::sqrt(len2) : fallback;
}

void take_surface(HandGrip& hand, const SurfaceInfo& info) {
  hand.surface = info.surface;
  hand.surface_drain = info.drain;
  hand.surface_slide = info.slide;
  hand.surface_rest = info.rest;
}

}  // namespace

void HandGrip::attach(eng::Node3D* grip_body, const eng::Vector3& point, const eng::Vector3& normal,
                      float start_length) {
  body = eng::Handle<eng::Node3D>(grip_body);
  const eng::Transform3D& xf = grip_body->global_transform();
  local_anchor = xf.xform_inv(point);
  local_normal = normalized_or(xf.basis.xform_inv(normal), eng::Vector3(0.0f, 1.0f, 0.0f));
  // Starting prev_anchor at the grip point makes the first refresh measure only movement since the
  // grip, not the jump from an earlier hold.
  anchor_world = prev_anchor = point;
  anchor_normal = normal;
  anchor_velocity = eng::Vector3(0.0f);
  rope_length = start_length;
  grip_time = 0.0f;
  _read_surface(grip_body);
  slip = 0.0f;
  phase = GRIPPED;
}

void HandGrip::_read_surface(eng::Node3D* grip_body) {
  const auto* grip = dynamic_cast<const IGripSurface*>(grip_body);
  grip_multiplier = grip ? grip->get_grip_multiplier() : 1.0f;
  // Without a grip surface: the defaults, whose drain is the multiplier of 1.
  take_surface(*this, grip ? grip->get_surface_info() : SurfaceInfo{});
}

void HandGrip::detach() {
  wet = 0.0f;
  team_load = 0.0f;
  eng::Node3D* held = body.get();
  if (auto* object = dynamic_cast<eng::CollisionObject*>(held)) ignore_rid = object->object_id();
  body.reset();
  phase = IDLE;
  extension = 0.4f;
}

bool HandGrip::is_anchor_valid() const {
  const eng::Node3D* held = body.get();
  return held && held->is_inside_tree() && !held->is_queued_for_deletion();
}

void HandGrip::refresh(float dt) {
  if (!is_anchor_valid()) return;
  eng::Node3D* held = body.get();
  const eng::Transform3D& xf = held->global_transform();
  anchor_world = xf.xform(local_anchor);
  anchor_normal = normalized_or(xf.basis.xform(local_normal), anchor_normal);
  // Moving 0.1 m in 0.02 s gives 5 m/s; 0.5 m would give 25 and is cut to 15. The floor on dt
  // prevents division by zero.
  anchor_velocity = eng::clamp_length((anchor_world - prev_anchor) / std::max(dt, 0.0001f), MAX_ANCHOR_SPEED);
  prev_anchor = anchor_world;
  grip_time += dt;
  // Only holds marked dynamic are read again here; other bodies keep the values read in attach.
  if (const auto* hold = dynamic_cast<const Hold*>(held); hold && hold->dynamic_surface)
    take_surface(*this, hold->get_surface_info());
}

bool HandGrip::slide_along(const eng::Vector3& world_dir, float distance) {
  // True means the hand still holds, so every case in which nothing can slide returns true.
  if (!is_anchor_valid() || distance <= 0.0f) return true;
  eng::Node3D* held = body.get();
  auto* slide = dynamic_cast<ISlideSurface*>(held);
  if (!slide) return true;
  const eng::Vector3 local_dir = held->global_transform().basis.xform_inv(world_dir);
  const float len2 = glm::dot(local_dir, local_dir);
  // The negated comparison also stops a NaN length, which compares false with everything.
  if (!(len2 > 1e-12f)) return true;
  const SlideResult result = slide->slide_point(local_anchor, local_dir / std::sqrt(len2), distance);
  local_anchor = result.point;
  local_normal = result.normal;
  return !result.lost;
}

void HandGrip::reset_fatigue(float max_strength) {
  strength = max_strength;
  tired = false;
  slip = 0.0f;
  effort = 0.0f;
  chalk_timer = 0.0f;
}

}  // namespace tez
