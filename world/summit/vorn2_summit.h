// The top of the second mountain: a boardwalk up to a stone cairn with a tall flagpole and a
// brass plaque, a bench with a mug and snow drifts. Its camp fire is the last camp of the game;
// every time that fire is lit the summit celebrates: the ascent is counted and saved, a fanfare
// plays, confetti flies, the camera shakes, the overlay names the peak, and seven seconds of
// fireworks go up around the cairn.
//
// Frame (set by its maker): the origin on the mountain's axis just above its top face, +z the
// outward radial and +x the tangent at the route's final angle, +y up.
#pragma once

#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/pcg32.h"
#include "engine/core/signal.h"
#include "engine/render/material.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node3d.h"

namespace tez {

class Campfire;
class LevelBuilder;
class WindZone;

class Vorn2Summit : public eng::Node3D {
 public:
  static constexpr std::uint64_t SEED = 20261123;

  static constexpr eng::Vector3 CAIRN_P{0.0f, 0.0f, -0.6f};  // cairn centre, foot of the flagpole
  static constexpr float POLE_H = 6.2f;
  static constexpr eng::Vector3 FIRE_P{2.5f, 0.0f, 1.3f};    // where the camp fire goes
  static constexpr eng::Vector3 SPAWN_P{0.0f, 0.0f, 3.5f};   // the camp's spawn and checkpoint
  static constexpr float WALK_Y = 0.06f;
  static constexpr double PARTY_TIME = 7.0;                  // the firework show (s)
  static constexpr eng::Vector3 BENCH_P{-2.4f, 0.0f, 1.4f};

  static constexpr eng::Color C_STONE{0.62f, 0.64f, 0.72f};
  static constexpr eng::Color C_STONE_DARK{0.46f, 0.48f, 0.58f};
  static constexpr eng::Color C_BRASS{0.92f, 0.72f, 0.32f};
  static constexpr eng::Color FLAG_FIELD{0.22f, 0.48f, 0.92f};
  static constexpr eng::Color FLAG_STRIPE{0.98f, 0.97f, 0.94f};

  explicit Vorn2Summit(std::string name = "Vorn2Summit");
  ~Vorn2Summit() override;

  // The summit's wind (set before build; may be absent).
  eng::Handle<WindZone> wind;
  // The flag's own material (made by build).
  std::shared_ptr<eng::Material> flag_mat;
  // A celebration is running.
  bool celebrating = false;

  // Builds boardwalk, cairn, flagpole and flag, plaque, bench and drifts. The cairn's stones
  // turn by 15 draws of the caller's generator; the rest draws from the summit's own.
  void build(LevelBuilder& lb, eng::Pcg32& rng);
  // A local point in the parent's frame (the world, for the route's groups at the origin).
  eng::Vector3 world(const eng::Vector3& local) const { return transform().xform(local); }

  // The camp fire whose every ignition celebrates; a new fire replaces the old one's link.
  void set_fire(Campfire* fire);
  Campfire* fire() const { return _fire.get(); }

  // One celebration: counts and saves the ascent, fanfare, confetti, shake, the banner; starts
  // (or restarts) the fireworks.
  void celebrate();
  // The banner's lines for a saved ascent count.
  static std::string banner_title();
  static std::string banner_subtitle(long long count);
  // Seconds into the current celebration.
  double party_clock() const { return _clock; }

  eng::Node3D* flag_pivot() const { return _flag_pivot.get(); }

 protected:
  void _process(double dt) override;

 private:
  void _boardwalk(LevelBuilder& lb);
  void _cairn(LevelBuilder& lb, eng::Pcg32& rng);
  void _flagpole(LevelBuilder& lb);
  void _plaque();
  void _bench();
  void _drifts();

  eng::Pcg32 _rng{SEED};
  eng::Handle<Campfire> _fire;
  eng::Connection _fire_link;
  eng::Handle<eng::Node3D> _flag_pivot;
  float _flag_yaw = 0.0f;
  double _clock = 0.0;
  double _countdown = 0.0;
};

}  // namespace tez
