/*
 * Draws a climber as simple shapes that follow its state. The parts are made once when the node
 * becomes ready, and refresh then places them every frame from the parent climber's position,
 * facing and hand grips. Body and hands are top-level nodes, so they take world coordinates and
 * don't inherit this node's transform.
 */
#include "player/rig/capsule_visual.h"

#include "core/toon.h"
#include "engine/core/math_funcs.h"
#include "engine/render/primitive_mesh.h"
#include "player/climber.h"

namespace tez {

namespace {

constexpr eng::Color BODY_COLOR{0.93f, 0.45f, 0.2f, 1.0f};
constexpr eng::Color NOSE_COLOR{0.25f, 0.22f, 0.3f, 1.0f};
constexpr eng::Color HAND_COLOR{0.98f, 0.82f, 0.68f, 1.0f};
constexpr float OUTLINE = 0.022f;

}  // namespace

CapsuleVisual::CapsuleVisual(std::string name) : eng::Node3D(std::move(name)) {}

// Looked up anew on each call, and null under any other kind of parent; callers handle that case.
Climber* CapsuleVisual::_climber() const { return dynamic_cast<Climber*>(parent()); }

void CapsuleVisual::_ready() {
  const Climber* c = _climber();
  const float radius = c ? c->config.capsule_radius : 0.25f;
  const float height = c ? c->config.capsule_height : 1.2f;
  auto* body = make_child<eng::Node3D>("Body");
  body->set_as_top_level(true);
  body->make_child<eng::MeshInstance3D>(eng::PrimitiveMesh::capsule(radius, height), Toon::material(BODY_COLOR, OUTLINE),
                                        "Capsule");
  auto* nose = body->make_child<eng::MeshInstance3D>(eng::PrimitiveMesh::box(eng::Vector3(0.16f, 0.1f, 0.12f)),
                                                     Toon::material(NOSE_COLOR), "Nose");
  // Forward is -z, so the nose sits on the capsule's front surface; at a height of 1.2 it is 0.36
  // above the centre.
  nose->set_position(eng::Vector3(0.0f, height * 0.3f, -radius));
  _body = body;
  for (int side = 0; side < 2; ++side) {
    auto* hand = make_child<eng::MeshInstance3D>(eng::PrimitiveMesh::sphere(HAND_RADIUS, 16, 8),
                                                 Toon::material(HAND_COLOR, OUTLINE), side == 0 ? "HandL" : "HandR");
    hand->set_as_top_level(true);
    _hands[side] = hand;
  }
  set_process(true);
  // Places the parts at once, so they don't wait at the world origin for the first process call.
  refresh();
}

void CapsuleVisual::_process(double) { refresh(); }

eng::Vector3 CapsuleVisual::get_harness_world() const {
  const Climber* c = _climber();
  return (c ? c->global_position() : global_position()) - eng::Vector3(0.0f, 0.1f, 0.0f);
}

eng::Vector3 CapsuleVisual::hand_position(int side) const {
  const Climber* c = _climber();
  if (!c) return global_position();
  const HandGrip& h = c->hands[side == 0 ? 0 : 1];
  if (h.is_gripped()) return h.anchor_world;
  const eng::Vector3 shoulder = c->get_shoulder_world(h.side);
  // The hand starts 35% of the way out, so a reach shows at once: extension 0.5 gives 0.675 of the
  // distance, and 1 lands on the reach point.
  if (h.is_reaching()) return eng::lerp(shoulder, h.reach_point, 0.35f + 0.65f * h.extension);
  return shoulder + c->get_facing_forward() * 0.12f - eng::Vector3(0.0f, 0.45f, 0.0f);
}

void CapsuleVisual::refresh() {
  const Climber* c = _climber();
  if (!c) return;
  if (eng::Node3D* body = _body.get())
    body->set_global_transform(
        eng::Transform3D(eng::Basis(eng::Vector3(0, 1, 0), c->facing_yaw), c->global_position()));
  for (int side = 0; side < 2; ++side)
    if (eng::MeshInstance3D* hand = _hands[side].get()) hand->set_global_position(hand_position(side));
}

}  // namespace tez
