// Gusting wind in a box or in a ring around a summit. Each zone runs its own gust cycle: a
// calm with a light breeze, a warning while the wind rises, a gust at full strength and a
// fade. The cycle's durations come from a generator seeded by the zone's position, so every
// peer that builds the same world draws the same sequence; a co-op client also adopts the
// host's state. When a warning begins with the local climber inside, the overlay says so, and
// every gust that begins with it inside is counted.
//
// A ring zone's wind swirls around its axis and drifts outward; a box zone blows along dir.
// Network state: [phase, level, phase timer, phase duration].
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/pcg32.h"
#include "world/env/env_zone.h"
#include "world/mech/i_net_state.h"

namespace tez {

class Climber;

class WindZone : public EnvZone, public INetState {
 public:
  enum Shape : int { BOX = 0, RING = 1 };
  enum Phase : int { CALM = 0, WARN = 1, GUST = 2, FADE = 3 };
  static constexpr int PHASE_COUNT = 4;

  // The toast shown when a warning begins, and its seconds.
  static constexpr std::string_view WARNING = "Порыв ветра! Держись обеими руками";
  static constexpr float WARNING_TIME = 1.8f;
  // The level the warning ramps up to, the fade's length (s), and the first calm's range (s).
  static constexpr float WARN_LEVEL = 0.25f;
  static constexpr float FADE_TIME = 0.8f;
  static constexpr float FIRST_CALM_MIN = 1.5f;
  static constexpr float FIRST_CALM_MAX = 3.0f;
  // How fast the level moves toward its target (per second): in a gust, otherwise, and while
  // paused (toward 0).
  static constexpr float GUST_RATE = 3.2f;
  static constexpr float EASE_RATE = 1.4f;
  static constexpr float PAUSE_RATE = 2.0f;
  // At or below this level a zone blows no wind.
  static constexpr float STILL_LEVEL = 0.001f;

  // While set, every wind zone is held calm.
  static inline bool paused = false;
  // Gusts that began with the local climber inside a zone, for the whole run of the program.
  static inline int gusts = 0;

  explicit WindZone(std::string name = "WindZone");
  ~WindZone() override;

  // --- configuration (set before entering the scene) ------------------------------------
  Shape shape = BOX;
  // Wind speed (m/s) at level 1.
  float strength = 15.0f;
  // The level between gusts.
  float breeze = 0.06f;
  // Ranges of a calm's and of a gust's duration, and the warning's length (s).
  float calm_min = 4.0f;
  float calm_max = 6.5f;
  float warn_time = 1.3f;
  float gust_min = 2.6f;
  float gust_max = 3.4f;
  // Ring volume: the world height band (inclusive) and the horizontal radius around center.
  float y_min = 0.0f;
  float y_max = 0.0f;
  float r_max = 0.0f;
  // Wind direction of a box zone (a unit vector).
  eng::Vector3 dir{1.0f, 0.0f, 0.0f};
  // Axis point of a ring zone (world; its y is ignored).
  eng::Vector3 center{0.0f};
  // Ring: weights of the swirl around the axis and of the outward drift.
  float spin = 1.0f;
  float outward = 0.35f;

  // --- state ------------------------------------------------------------------------------
  Phase phase = CALM;
  // 0..1; the breeze once ready.
  float level = 0.0f;
  // Seconds spent in the current phase, and how long it lasts.
  float timer = 0.0f;
  float duration = 2.5f;
  // Seconds since the zone became ready (drives the flutter).
  double clock = 0.0;

  // The seed of the zone's generator at a world position: the whole part of
  // |x|·131 + |z|·17 + y·7 (see Pcg32::whole_seed).
  static std::uint64_t seed_for(const eng::Vector3& world_position);
  // The gusty ring round a summit: a ring about the mountain's axis through centre, between
  // the heights, out to r_max, strength 11 with calms of 5–8 s, no push on the ground.
  static std::unique_ptr<WindZone> summit_ring(std::string name, const eng::Vector3& centre, float y_min, float y_max,
                                               float r_max);

  // A ring: within the height band and the radius; a box: the base test.
  bool contains(const eng::Vector3& world_point) const override;
  // The unit wind direction at a world point.
  eng::Vector3 dir_at(const eng::Vector3& world_point) const;
  // dir_at × strength × level × a flutter of ±14 % that varies in time and across space; zero
  // at or below STILL_LEVEL.
  eng::Vector3 wind_at(const eng::Vector3& world_point) const override;
  // The local climber is held, still there, and inside the zone.
  bool player_inside() const;

  // Advances the gust cycle by one physics tick (the zone's fixed-rate update).
  void step(double dt);

  // --- network state (INetState) ----------------------------------------------------------
  std::string_view net_type() const override { return "wind_zone"; }
  eng::Vector3 net_home() const override { return global_position(); }
  std::vector<float> net_state() const override;
  // A new phase is entered with the received duration (warning and gust count as for any
  // entry), then the level, timer and duration are taken. Short or non-finite arrays are
  // ignored; the phase, level and times are clamped to their ranges.
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _physics_process(double dt) override;

 private:
  void _enter_phase(Phase p, float seconds);
  Climber* _local_climber() const;

  eng::Pcg32 _rng;
  eng::Handle<Climber> _climber;
};

}  // namespace tez
