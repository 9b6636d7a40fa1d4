#include "world/belay_ring.h"

#include <cmath>
#include <memory>

#include "core/toon.h"
#include "engine/core/math_funcs.h"
#include "engine/render/primitive_mesh.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Color;
using eng::Transform3D;
using eng::Vector3;

constexpr float kOutline = 0.006f;
constexpr float kRim = 0.2f;
constexpr float kGloss = 0.4f;
constexpr float kQuarterTurn = static_cast<float>(eng::kPi / 2.0);
constexpr Color kGlowColor{1.0f, 0.9f, 0.4f, 1.0f};
constexpr float kGlowEnergy = 2.2f;
constexpr Vector3 kGlowAt{0.0f, -0.02f, 0.1f};
constexpr Color kCarabinerColor{0.98f, 0.35f, 0.3f, 1.0f};
constexpr Color kSlingColor{0.2f, 0.5f, 0.95f, 1.0f};

eng::MeshInstance3D* add_part(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh, const Color& color,
                              const Transform3D& transform, const char* name) {
  auto* mi = parent->make_child<eng::MeshInstance3D>(std::move(mesh), Toon::material(color, kOutline, kRim, kGloss),
                                                     name);
  mi->set_transform(transform);
  return mi;
}

}  // namespace

BelayRing::BelayRing(std::string name) : eng::Node3D(std::move(name)) {}

Vector3 BelayRing::get_clip_point() const { return global_transform().xform(CLIP_POINT); }

Vector3 BelayRing::get_wall_normal() const {
  const Vector3 z = global_transform().basis.z();
  const float len = glm::length(z);
  return len > 1e-6f ? z / len : Vector3(0.0f, 0.0f, 1.0f);
}

void BelayRing::set_clipped(bool on) {
  _clipped = on;
  _apply_look();
}

void BelayRing::_ready() {
  add_to_group(GROUP);
  _build();
  // A ring clipped before it was ready takes the clipped look now; a free one keeps the
  // tag it was built with.
  if (_clipped) _apply_look();
  else if (eng::Node3D* look = _clipped_look.get()) look->set_visible(false);
  set_process(true);
}

void BelayRing::_process(double dt) {
  _time += static_cast<float>(dt);
  eng::MeshInstance3D* glow = _glow.get();
  if (!glow || !glow->is_visible()) return;
  const float s = 1.0f + 0.25f * std::sin(4.0f * _time);
  glow->set_transform(Transform3D(Basis::from_scale(Vector3(s)), kGlowAt));
}

void BelayRing::_build() {
  // Plate, bolt and ring never change once the ring hangs on its wall: the renderer may
  // batch them with the wall's other still pieces.
  add_part(this, eng::PrimitiveMesh::box(Vector3(0.11f, 0.16f, 0.03f)), C_METAL * 0.75f,
           Transform3D(Vector3(0.0f, 0.0f, 0.015f)), "Plate")
      ->set_static(true);
  add_part(this, eng::PrimitiveMesh::box(Vector3(0.04f, 0.04f, 0.06f)), C_METAL * 0.65f,
           Transform3D(Vector3(0.0f, 0.04f, 0.04f)), "BoltHead")
      ->set_static(true);
  // The torus lies around its y axis; a quarter turn about x makes its hole face out.
  add_part(this, eng::PrimitiveMesh::torus(0.045f, 0.07f, 24, 8), C_METAL,
           Transform3D(Basis(Vector3(1, 0, 0), kQuarterTurn), Vector3(0.0f, -0.02f, 0.07f)), "Ring")
      ->set_static(true);
  // The tag changes colour only when a rope is clipped or unclipped.
  _tag = add_part(this, eng::PrimitiveMesh::box(Vector3(0.05f, 0.22f, 0.012f)), C_TAG_IDLE,
                  Transform3D(Basis(Vector3(0, 0, -1), 0.25f), Vector3(0.07f, -0.12f, 0.035f)), "Tag");
  _tag->set_static(true);

  auto* glow = make_child<eng::MeshInstance3D>(eng::PrimitiveMesh::sphere(0.05f, 12, 6),
                                               Toon::glow(kGlowColor, kGlowEnergy), "Glow");
  glow->set_position(kGlowAt);
  glow->set_cast_shadow(false);
  _glow = glow;

  auto* look = make_child<eng::Node3D>("Clipped");
  // The carabiner hangs through the ring: a torus turned a quarter about y, then stretched
  // 1.5 times along the ring's y axis.
  add_part(look, eng::PrimitiveMesh::torus(0.025f, 0.042f, 20, 8), kCarabinerColor,
           Transform3D(Basis::from_scale(Vector3(1.0f, 1.5f, 1.0f)) * Basis(Vector3(0, 1, 0), kQuarterTurn),
                       Vector3(0.0f, -0.1f, 0.08f)),
           "Carabiner");
  add_part(look, eng::PrimitiveMesh::box(Vector3(0.025f, 0.11f, 0.01f)), kSlingColor,
           Transform3D(Vector3(0.0f, -0.16f, 0.08f)), "Sling");
  _clipped_look = look;
}

void BelayRing::_apply_look() {
  if (eng::Node3D* look = _clipped_look.get()) look->set_visible(_clipped);
  if (eng::MeshInstance3D* glow = _glow.get()) glow->set_visible(!_clipped);
  if (eng::MeshInstance3D* tag = _tag.get())
    tag->set_material(Toon::material(_clipped ? C_TAG_ON : C_TAG_IDLE, kOutline, kRim));
}

}  // namespace tez
