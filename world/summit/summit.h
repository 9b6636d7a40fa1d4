// The goal of the climb on the flat top of the main mountain: a stone observatory tower with a
// dome, telescope, lit windows and an ajar lit door under its sign, boardwalks from the arrival
// to the door and to a railed viewing platform with the binoculars, a flag mast with
// anemometer and blinking beacon, a bench, a woodpile, a barrel, snow and icicles. Flag,
// anemometer and chimney smoke follow the summit's wind zone every rendered frame.
//
// Frame (set by its maker): the origin on the mountain's axis just above the top face, +z the
// outward radial and +x the tangent at the route's final angle, +y up. Angles around the tower
// run about its axis from +z towards +x. Nothing here is a hold.
#pragma once

#include <memory>

#include "engine/core/color.h"
#include "engine/core/pcg32.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/material.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/scene/node3d.h"
#include "world/spinner.h"

namespace tez {

class Binoculars;
class Finale;
class WindZone;

class Summit : public eng::Node3D {
 public:
  static constexpr std::uint64_t SEED = 20261108;

  static constexpr eng::Vector3 TOWER_C{0.0f, 0.0f, -0.7f};  // foot of the tower's axis
  static constexpr float TOWER_R = 2.3f;                      // tower radius at the ground
  static constexpr float TOWER_H = 3.4f;                      // height of the tower wall
  static constexpr float DOME_R = 2.25f;
  static constexpr eng::Vector3 PLATFORM_C{4.05f, 0.0f, -0.9f};  // centre of the viewing platform
  static constexpr eng::Vector2 PLATFORM_SIZE{2.0f, 2.4f};       // width (x), depth (z)
  static constexpr eng::Vector3 MAST_P{-3.3f, 0.0f, 1.4f};       // foot of the flag mast
  static constexpr float MAST_H = 6.4f;
  static constexpr float WALK_Y = 0.06f;                          // boardwalk surface
  static constexpr eng::Vector3 SLIT_DIR{0.62f, 0.0f, 0.78f};     // dome slit and telescope
  // Where the binoculars stand on the deck (they look along +x over the outer rail).
  static constexpr eng::Vector3 BINOCULARS_P{4.55f, 0.09f, -0.9f};
  static constexpr float DECK_Y = 0.09f;

  static constexpr eng::Color C_STONE{0.72f, 0.7f, 0.72f};
  static constexpr eng::Color C_STONE_DARK{0.52f, 0.52f, 0.6f};
  static constexpr eng::Color C_DOME{0.42f, 0.66f, 0.64f};
  static constexpr eng::Color C_DOME_RIB{0.86f, 0.62f, 0.3f};
  static constexpr eng::Color C_IRON{0.32f, 0.32f, 0.38f};
  static constexpr eng::Color C_BRASS{0.92f, 0.72f, 0.32f};
  static constexpr eng::Color C_WARM{1.0f, 0.74f, 0.36f};
  static constexpr eng::Color C_SNOW{0.96f, 0.97f, 1.0f};
  static constexpr eng::Color C_ICE{0.74f, 0.9f, 1.0f};

  static constexpr const char* TITLE = "ОБСЕРВАТОРИЯ «ТЕЗ-0» · 162 м";
  static constexpr const char* WALK_HINT = "Деревянный настил — здесь не скользко";
  static constexpr const char* PLATFORM_HINT = "Смотровая площадка — подойди к биноклю";
  static constexpr const char* PLATFORM_SIGN = "СМОТРОВАЯ ПЛОЩАДКА\nвесь пройденный путь";
  // The flag's wind and the anemometer's rate follow the wind level by these lines.
  static constexpr float FLAG_WIND_MIN = 0.32f;
  static constexpr float FLAG_WIND_SPAN = 0.68f;
  static constexpr float CUPS_DEG_MIN = 80.0f;
  static constexpr float CUPS_DEG_SPAN = 520.0f;
  // Without a wind zone.
  static constexpr float NO_ZONE_LEVEL = 0.3f;

  explicit Summit(std::string name = "Summit");
  ~Summit() override;

  // The summit's wind (set before build; may be absent), read every frame.
  eng::Handle<WindZone> wind;
  // Made by build.
  eng::Handle<Binoculars> binoculars;
  // Set by the route's summit step.
  eng::Handle<Finale> finale;
  // The flag's own material (made by build).
  std::shared_ptr<eng::Material> flag_mat;

  // Builds everything, in order: tower, dome, door, windows, chimney, walkways, platform,
  // mast, cozy corner, snow. The node is placed and in the tree before.
  void build();
  // A local point in the parent's frame (the world, for the route's groups at the origin).
  eng::Vector3 world(const eng::Vector3& local) const { return transform().xform(local); }
  // Where a climber stands to look through the binoculars: 0.75 m on the tower side, on the deck.
  static eng::Vector3 view_spot() { return BINOCULARS_P - eng::Vector3(0.75f, 0.0f, 0.0f); }

  // The animated pieces (none before build).
  eng::Node3D* flag_pivot() const { return _flag_pivot.get(); }
  eng::MeshInstance3D* flag() const { return _flag.get(); }
  Spinner* anemometer() const { return _anemometer.get(); }
  eng::CpuParticles3D* smoke() const { return _smoke.get(); }
  eng::OmniLight3D* beacon_light() const { return _beacon_light.get(); }
  const std::shared_ptr<eng::Material>& beacon_material() const { return _beacon_mat; }

 protected:
  void _process(double dt) override;

 private:
  void _tower();
  void _dome();
  void _door();
  void _windows();
  void _chimney();
  void _walkways();
  void _walk(const char* name, const eng::Vector3& from, const eng::Vector3& to, float width);
  void _rope_posts();
  void _platform();
  void _mast();
  void _cozy_corner();
  void _snow();
  // A tower point at this angle (radians from +z towards +x), height and radius.
  static eng::Vector3 around(float angle, float height, float radius);
  // The tower wall's radius at a height.
  static float wall_radius(float height);

  eng::Pcg32 _rng;
  double _time = 0.0;
  float _flag_yaw = 0.0f;
  eng::Handle<eng::Node3D> _flag_pivot;
  eng::Handle<eng::MeshInstance3D> _flag;
  eng::Handle<Spinner> _anemometer;
  eng::Handle<eng::CpuParticles3D> _smoke;
  eng::Handle<eng::OmniLight3D> _beacon_light;
  eng::Handle<eng::MeshInstance3D> _beacon;
  std::shared_ptr<eng::Material> _beacon_mat;
};

}  // namespace tez
