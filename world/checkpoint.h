// An invisible box on the route that a climber walks into: it moves the climber's respawn
// point there and, when it belongs to a camp, makes the climber arrive at that camp's fire.
// Its flag, when it has one, turns gold on the first arrival and stays so.
//
// The box stands on the checkpoint's origin (its bottom face at the origin's height). Only
// climber bodies count, puppets of a co-op client included. A body already inside when the
// checkpoint first looks (the climber placed at its spawn as the game starts) does not arrive
// until it has left and come back: starting the game never moves the camp it continues from.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/physics/trigger_volume.h"
#include "engine/render/mesh_instance_3d.h"

namespace tez {

class Campfire;

class Checkpoint : public eng::TriggerVolume {
 public:
  static constexpr eng::Color C_FLAG_REACHED{1.0f, 0.82f, 0.2f, 1.0f};
  static constexpr float FLAG_OUTLINE = 0.015f;

  explicit Checkpoint(std::string name = "Checkpoint");

  // --- fields its maker sets before it enters the scene ------------------------------------
  // The title handed to the climber.
  std::string checkpoint_name = "Чекпоинт";
  // Added in world axes to the checkpoint's world position: the respawn point.
  eng::Vector3 spawn_offset{0.0f, 0.7f, 0.0f};
  float spawn_yaw = 0.0f;
  // Width, height and depth of the box in the checkpoint's own axes (read when ready).
  eng::Vector3 size{3.0f, 2.5f, 3.0f};
  // The flag that turns gold, or none.
  eng::Handle<eng::MeshInstance3D> flag_mesh;
  // The camp this checkpoint leads to, or none.
  eng::Handle<Campfire> campfire;

  // The respawn point it gives.
  eng::Vector3 spawn_point() const;

 protected:
  void _ready() override;

 private:
  void _on_entered(eng::CollisionObject* body);

  // Ticks the tree had completed when the checkpoint became ready: the step of that tick is
  // its first look.
  std::uint64_t _first_tick = 0;
};

}  // namespace tez
