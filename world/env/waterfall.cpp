#include "world/env/waterfall.h"

#include <cmath>

#include "core/sfx.h"
#include "core/toon.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/standard_materials.h"
#include "world/mech/mechanism.h"
#include "world/world_kit.h"

namespace tez {

namespace {

// The volume's box is the fall shifted down by half its height and out by this much.
constexpr float VOLUME_OUT = 0.55f;
constexpr int SPRAY_AMOUNT = 30;

}  // namespace

Waterfall::Waterfall(std::string name) : EnvZone(std::move(name)) {}

bool Waterfall::contains(const eng::Vector3& world_point) const {
  eng::Vector3 p = local_of(world_point);
  p.y += 0.5f * height;
  p.z -= VOLUME_OUT;
  return std::abs(p.x) <= half.x && std::abs(p.y) <= half.y && std::abs(p.z) <= half.z;
}

eng::Vector3 Waterfall::push_at(const eng::Vector3&) const {
  const eng::Vector3 out = Mechanism::unit_or(global_transform().basis.m[2], eng::Vector3(0.0f, 0.0f, 1.0f));
  return eng::Vector3(0.0f, -push, 0.0f) + out * PUSH_OUT;
}

void Waterfall::_ready() {
  half = eng::Vector3(0.5f * width + 0.1f, 0.5f * height + 0.15f, 0.8f);
  _build();
}

void Waterfall::_build() {
  using eng::Transform3D;
  using eng::Vector3;
  // The lip the water pours over, between two rock lumps under a capping slab.
  WorldKit::add_mesh(this, WorldKit::box(Vector3(width + 0.3f, 0.34f, 0.06f)), Transform3D(Vector3(0.0f, 0.12f, 0.02f)),
                     LIP_COLOR);
  const auto lump = WorldKit::faceted(*WorldKit::sphere(0.32f, 8, 5));
  for (float side : {-1.0f, 1.0f})
    WorldKit::add_mesh(this, lump,
                       Transform3D(eng::Basis::from_scale(Vector3(0.8f, 1.3f, 0.5f)),
                                   Vector3(side * (0.5f * width + 0.28f), 0.1f, 0.06f)),
                       rock_color, WorldKit::OUTLINE_PROP);
  WorldKit::add_mesh(this, WorldKit::box(Vector3(width + 0.7f, 0.16f, 0.34f)), Transform3D(Vector3(0.0f, 0.36f, 0.12f)),
                     rock_color.darkened(0.1f), WorldKit::OUTLINE_PROP);

  // The water: a short sheet tipping over the lip, the main sheet and a narrower one behind it.
  _sheet(eng::Vector2(0.9f * width, 0.3f),
         Transform3D(eng::Basis(Vector3(1.0f, 0.0f, 0.0f), -0.9f), Vector3(0.0f, 0.02f, 0.5f * sheet_z + 0.02f)),
         0.35f);
  _sheet(eng::Vector2(width, height), Transform3D(Vector3(0.0f, -0.5f * height - 0.06f, sheet_z)), 0.0f);
  _sheet(eng::Vector2(0.7f * width, height),
         Transform3D(Vector3(0.08f * width, -0.5f * height - 0.06f, 0.45f * sheet_z)), 0.5f);

  // Foam where it lands.
  for (int k = 0; k < 5; ++k) {
    const float odd = static_cast<float>(k % 2);
    WorldKit::add_mesh(
        this, WorldKit::sphere(0.16f + 0.05f * odd, 10, 5),
        Transform3D(eng::Basis::from_scale(Vector3(1.3f, 0.55f, 1.0f)),
                    Vector3(static_cast<float>(k - 2) * 0.22f * width, -height - 0.02f, sheet_z + 0.12f + 0.08f * odd)),
        FOAM_COLOR, 0.0f, false);
  }
  // Nothing of it moves: the renderer may batch the rock and foam with their neighbours (the
  // see-through sheets are never batched).
  for (const auto& child : children())
    if (auto* mesh = dynamic_cast<eng::MeshInstance3D*>(child.get())) mesh->set_static(true);

  // Spray thrown up and out from the foot.
  auto* spray = make_child<eng::CpuParticles3D>("Spray");
  spray->set_position(Vector3(0.0f, -height + 0.05f, sheet_z + 0.1f));
  auto mist = eng::StandardMaterials::unshaded(eng::Color(1.0f, 1.0f, 1.0f, 1.0f));
  mist->blend = eng::Material::Blend::ALPHA;
  mist->depth_write = false;
  spray->set_mesh(WorldKit::sphere(0.05f, 6, 3));
  spray->set_material(mist);
  spray->set_cast_shadow(false);
  spray->set_amount(SPRAY_AMOUNT);
  spray->lifetime = 0.8f;
  spray->preprocess = 0.8f;
  spray->emission_shape = eng::CpuParticles3D::EmissionShape::BOX;
  spray->emission_box_extents = Vector3(0.45f * width, 0.05f, 0.1f);
  spray->direction = Vector3(0.0f, 1.0f, 0.6f);
  spray->spread_degrees = 35.0f;
  spray->initial_velocity_min = 1.2f;
  spray->initial_velocity_max = 2.4f;
  spray->gravity = Vector3(0.0f, -6.0f, 0.0f);
  spray->scale_min = 0.5f;
  spray->scale_max = 1.0f;
  spray->color_ramp =
      eng::ColorRamp({{0.0f, eng::Color(1.0f, 1.0f, 1.0f, 0.8f)}, {1.0f, eng::Color(1.0f, 1.0f, 1.0f, 0.0f)}});
  spray->set_emitting(true);

  Sfx::loop(this, "waterfall", Vector3(0.0f, -0.5f * height, 0.3f), -3.0f, 32.0f);
}

void Waterfall::_sheet(const eng::Vector2& size, const eng::Transform3D& at, float s) {
  auto material = eng::Material::make(Toon::shader(SHADER));
  material->set_param("height_m", size.y);
  material->set_param("width_m", size.x);
  material->set_param("seed", water_seed + 7.0f * s);
  // Read by the plain shader that stands in when the packaged one is missing.
  material->set_param("albedo", eng::Color(0.7f, 0.85f, 1.0f, 0.6f));
  material->blend = eng::Material::Blend::ALPHA;
  material->depth_write = false;
  material->set_double_sided(true);
  auto* sheet = make_child<eng::MeshInstance3D>(eng::PrimitiveMesh::quad(size), std::move(material), "Sheet");
  sheet->set_transform(at);
  sheet->set_cast_shadow(false);
}

}  // namespace tez
