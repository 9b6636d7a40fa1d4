/*
 * Builds one static body per climber part and moves them in world space. The constructor makes the
 * bodies and their shapes, entering the tree hands them the climber and places them, and later
 * calls to place follow its movement and facing. Bodies are held by handles, so one that is gone
 * is skipped.
 */
#include "coop/team_handles.h"

#include "core/phys_layers.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/shape.h"
#include "player/climber.h"

namespace tez {

TeamHandles::TeamHandles(std::string name) : eng::Node3D(std::move(name)) {
  set_as_top_level(true);
  for (int part = 0; part < PART_COUNT; ++part) {
    auto* body = make_child<TeamHandle>("Handle" + std::to_string(part));
    body->part = static_cast<TeamHandle::Part>(part);
    auto* shape = body->make_child<eng::CollisionShape>("Shape");
    // RADIUS holds 0 for the pack, so that entry must not reach the sphere.
    shape->set_shape(part == TeamHandle::PACK ? eng::Shape::box(PACK_SIZE) : eng::Shape::sphere(RADIUS[part]));
    _bodies[part] = eng::Handle<TeamHandle>(body);
  }
}

void TeamHandles::_enter_tree() {
  set_global_transform(eng::Transform3D());
  // climber is set only after construction, so the bodies learn it here.
  for (const auto& b : _bodies)
    if (TeamHandle* body = b.get()) body->climber = eng::Handle<eng::Node>(climber.get());
  place();
}

std::vector<eng::ObjectId> TeamHandles::rids() const {
  std::vector<eng::ObjectId> out;
  for (const auto& b : _bodies)
    if (const TeamHandle* body = b.get()) out.push_back(body->object_id());
  return out;
}

void TeamHandles::place() {
  const Climber* c = climber.get();
  if (!c) return;
  const eng::Basis turn(eng::Vector3(0.0f, 1.0f, 0.0f), c->facing_yaw);
  for (int part = 0; part < PART_COUNT; ++part)
    if (TeamHandle* body = _bodies[part].get()) body->set_global_transform(eng::Transform3D(turn, c->get_part_world(part)));
}

// Only the layer changes: a disabled body still follows place.
void TeamHandles::set_enabled(bool on) {
  for (const auto& b : _bodies)
    if (TeamHandle* body = b.get()) body->set_collision_layer(on ? PhysLayers::TEAM : 0u);
}

TeamHandle* TeamHandles::handle(int part) const {
  return part >= 0 && part < PART_COUNT ? _bodies[part].get() : nullptr;
}

std::string_view TeamHandles::part_name(int part) {
  return part >= 0 && part < PART_COUNT ? NAMES[part] : std::string_view();
}

}  // namespace tez
