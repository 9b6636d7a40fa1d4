/*
 * Builds a tapering tube of four segments under a pivot node, then turns that pivot to show the
 * wind. _ready lays the tube along the pivot's -z; _process takes level and direction from the
 * zone, or the idle values without one, and points -z downwind, lowered by droop_at.
 */
#include "world/env/wind_sock.h"

#include <cmath>

#include "engine/core/math_funcs.h"
#include "world/world_kit.h"

namespace tez {

WindSock::WindSock(std::string name) : eng::Node3D(std::move(name)) { set_process(true); }

// The factor 1.2 lets the sock stream fully before the wind peaks: from level 0.83 up the clamp
// holds 0.05 rad, while a breeze of 0.06 gives 1.25 - 1.2 * 0.072 = 1.16.
float WindSock::droop_at(float level) { return eng::lerp(DROOP_STILL, DROOP_FULL, eng::clamp01(1.2f * level)); }

void WindSock::_ready() {
  auto* pivot = make_child<eng::Node3D>("Pivot");
  _pivot = eng::Handle<eng::Node3D>(pivot);
  // A cylinder is built along y, wide end down: a quarter turn about x lays it along -z, wide end
  // at the pivot.
  const eng::Basis along(eng::Vector3(1.0f, 0.0f, 0.0f), -static_cast<float>(eng::kPi / 2.0));
  for (int k = 0; k < SEGMENTS; ++k) {
    const float r = MOUTH_RADIUS - TAPER * static_cast<float>(k);
    const float z = -0.5f * SEGMENT_LENGTH - SEGMENT_LENGTH * static_cast<float>(k);
    WorldKit::add_mesh(pivot, WorldKit::cylinder(r, SEGMENT_LENGTH, 12, r - TAPER),
                       eng::Transform3D(along, eng::Vector3(0.0f, 0.0f, z)), k % 2 == 0 ? STRIPE_RED : STRIPE_WHITE,
                       0.01f, false);
  }
}

void WindSock::_process(double dt) {
  _clock += dt;
  eng::Node3D* pivot = _pivot.get();
  if (!pivot) return;
  float level = IDLE_LEVEL;
  eng::Vector3 dir(1.0f, 0.0f, 0.0f);
  if (const WindZone* z = zone.get()) {
    level = z->level;
    dir = z->dir_at(global_position());
  }
  eng::Vector3 flat(dir.x, 0.0f, dir.z);
  if (glm::dot(flat, flat) < 0.001f) flat = eng::Vector3(0.0f, 0.0f, -1.0f);
  // A turn by yaw about +y takes -z to (-sin yaw, 0, -cos yaw), hence both negated arguments: wind
  // along +x gives -pi/2.
  const float yaw = std::atan2(-flat.x, -flat.z) + 0.12f * level * static_cast<float>(std::sin(9.0 * _clock));
  const float pitch = -droop_at(level) + 0.08f * level * static_cast<float>(std::sin(13.0 * _clock));
  const eng::Basis turn =
      eng::Basis(eng::Vector3(0.0f, 1.0f, 0.0f), yaw) * eng::Basis(eng::Vector3(1.0f, 0.0f, 0.0f), pitch);
  pivot->set_global_transform(eng::Transform3D(turn, pivot->global_position()));
}

}  // namespace tez
