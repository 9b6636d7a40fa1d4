/*
 * Builds binoculars on a post out of primitive meshes and turns a use of them into a deferred
 * start of the linked Finale. The cooldown, set by interact() and rest() and run down in
 * _process(), gates the next use together with the finale's active flag. The finale in turn takes
 * its first camera position from eye_transform(). The head is a node of its own so that it can
 * sway while the rest is baked as still geometry.
 */
#include "world/summit/binoculars.h"

#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/platform/os.h"
#include "engine/render/primitive_mesh.h"
#include "engine/scene/scene_tree.h"
#include "world/summit/finale.h"
#include "world/summit/prop_baker.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Transform3D;
using eng::Vector3;

constexpr float kHeadY = 1.12f;
// Negative about local z, which dips the +x viewing end by 8 degrees.
constexpr float kPitch = -8.0f * float(eng::kPi / 180.0);
constexpr eng::Color kLens{0.62f, 0.84f, 1.0f};
constexpr eng::Color kInk{0.2f, 0.12f, 0.05f};
constexpr float kOutline = WorldKit::OUTLINE_PROP * 0.6f;

}  // namespace

Binoculars::Binoculars(std::string name) : eng::Node3D(std::move(name)) { add_to_group("interactables"); }

void Binoculars::_ready() {
  // The guard keeps a repeated _ready from building the prop twice.
  if (!_head) _build();
  set_process(true);
}

void Binoculars::_build() {
  // The post (solid) on a dark foot.
  auto* post = WorldKit::static_body(this, WorldKit::xf(Vector3(0, 0.55f, 0)), eng::Shape::cylinder(0.13f, 1.1f));
  post->set_name("Post");
  WorldKit::add_mesh(post, WorldKit::cylinder(0.06f, 1.1f, 10), Transform3D(), C_DARK, kOutline);
  WorldKit::add_mesh(this, WorldKit::cylinder(0.22f, 0.05f, 14), WorldKit::xf(Vector3(0, 0.025f, 0)), C_DARK, kOutline);

  auto* head = make_child<eng::Node3D>("Head");
  head->set_transform(Transform3D(Basis(Vector3(0, 0, 1), kPitch), Vector3(0, kHeadY, 0)));
  _head = head;
  // Turns a cylinder's y axis onto +x, so the barrels, lenses and eyepieces lie along the view.
  const Basis along_x(Vector3(0, 0, 1), -float(eng::kPi) * 0.5f);
  const auto part = [head](std::shared_ptr<eng::Mesh> mesh, const Transform3D& t, const eng::Color& c) {
    WorldKit::add_mesh(head, std::move(mesh), t, c, kOutline, false);
  };
  part(WorldKit::box(Vector3(0.3f, 0.2f, 0.36f)), Transform3D(), C_BODY);
  for (float z : {-0.1f, 0.1f}) {
    part(WorldKit::cylinder(0.075f, 0.26f, 12), Transform3D(along_x, Vector3(0.24f, 0.02f, z)), C_BODY);
    part(WorldKit::cylinder(0.06f, 0.02f, 12), Transform3D(along_x, Vector3(0.375f, 0.02f, z)), kLens);
    part(WorldKit::cylinder(0.04f, 0.08f, 10), Transform3D(along_x, Vector3(-0.19f, 0.03f, z)), C_DARK);
  }
  part(WorldKit::sphere(0.035f, 8, 4), WorldKit::xf(Vector3(0.0f, 0.12f, 0.0f)), C_DARK);

  // The plate facing the viewer, below the head.
  WorldKit::add_mesh(this, WorldKit::box(Vector3(0.03f, 0.2f, 0.34f)), WorldKit::xf(Vector3(-0.08f, 0.78f, 0)), C_BODY,
                     kOutline);
  // The plate's front face is at x = -0.095; the label sits 0.005 in front of it and is turned to
  // face -x, where the viewer stands.
  WorldKit::label(this, LABEL, WorldKit::xf(Vector3(-0.1f, 0.78f, 0), Vector3(0, -90.0f, 0)), 20.0f, kInk);
  // The head sways as one piece; the rest stands still.
  PropBaker::bake(head);
  PropBaker::bake(this, {head});
}

bool Binoculars::can_interact(const Climber& /*climber*/) const {
  const Finale* f = finale.get();
  return _cooldown <= 0.0f && f && !f->active;
}

Vector3 Binoculars::get_interact_point() const { return to_global(Vector3(-0.4f, 1.0f, 0.0f)); }

std::string Binoculars::interact(Climber& /*climber*/) {
  // Set before the deferred call, so a second use is already refused while the start is still
  // waiting.
  _cooldown = COOLDOWN;
  if (is_inside_tree())
    tree()->call_deferred([h = finale] {
      if (Finale* f = h.get()) f->start();
    }, this);
  return KIND;
}

Transform3D Binoculars::eye_transform() const {
  const Transform3D& g = global_transform();
  // Taken from this node and not from the swaying head, so the eye point stays still; it lies
  // ahead of the lenses, keeping the head out of view.
  const Vector3 eye = g.xform(Vector3(0.45f, 1.16f, 0.0f));
  const Vector3 look = g.basis.xform(Vector3(1.0f, -0.42f, 0.0f));
  return Transform3D(Basis::looking_at(look), eye);
}

void Binoculars::_process(double dt) {
  // This also runs down during a finale, which is why the finale calls rest() when it finishes.
  _cooldown = std::max(0.0f, _cooldown - float(dt));
  if (eng::Node3D* head = _head.get()) {
    // About 2.9 degrees to either side, with a period near 9 seconds.
    const float sway = 0.05f * float(std::sin(0.0007 * double(eng::Os::ticks_msec())));
    // The yaw is applied outside the pitch, so the head turns about the upright post and keeps its
    // dip.
    head->set_basis(Basis(Vector3(0, 1, 0), sway) * Basis(Vector3(0, 0, 1), kPitch));
  }
}

}  // namespace tez
