/*
 * Turns a climber's entry into the box into a new respawn point, then an arrival at the linked
 * fire, then a gold flag. _ready notes the current tick and builds the box; _on_entered compares
 * against that tick to skip bodies that were inside from the start.
 */
#include "world/checkpoint.h"

#include "core/phys_layers.h"
#include "core/toon.h"
#include "engine/physics/collision_shape.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "world/campfire.h"

namespace tez {

Checkpoint::Checkpoint(std::string name) : eng::TriggerVolume(std::move(name)) {
  set_collision_layer(PhysLayers::TRIGGERS);
  set_collision_mask(PhysLayers::PLAYER);
  // It detects bodies; queries never find it.
  set_monitorable(false);
}

eng::Vector3 Checkpoint::spawn_point() const { return global_position() + spawn_offset; }

void Checkpoint::_ready() {
  eng::TriggerVolume::_ready();
  _first_tick = tree()->physics_frames();
  auto* box = make_child<eng::CollisionShape>("Box", eng::Shape::box(size));
  // Raised by half its height to put the bottom face at the origin: a 2.5 m box is centred at 1.25
  // m.
  box->set_position(eng::Vector3(0.0f, 0.5f * size.y, 0.0f));
  body_entered.connect(this, [this](eng::CollisionObject* body) { _on_entered(body); });
}

void Checkpoint::_on_entered(eng::CollisionObject* body) {
  auto* climber = dynamic_cast<Climber*>(body);
  if (!climber) return;
  // Inside from the start: not an arrival.
  if (is_inside_tree() && tree()->physics_frames() == _first_tick) return;
  // Shows whether the checkpoint outlived the calls below before its flag is touched.
  const eng::Handle<Checkpoint> self(this);
  climber->set_checkpoint(spawn_point(), spawn_yaw, checkpoint_name);
  if (Campfire* fire = campfire.get(); fire && self) fire->on_climber_arrived(*climber);
  if (!self) return;
  if (eng::MeshInstance3D* flag = flag_mesh.get()) flag->set_material(Toon::material(C_FLAG_REACHED, FLAG_OUTLINE));
}

}  // namespace tez
