// The height-zone director ("BiomeDirector"): the climb passes through four height zones, each
// with its title and subtitle, and this node makes them felt. Every rendered frame it blends
// sky, fog, sun and ambient light by the camera's height through eight sky keyframes; it runs
// the weather (leaves, mine dust, snow, blowing ice) and the ambient loops by the height of the
// local climber; it shows wind streaks and plays the gust loop from the wind the climber feels;
// and when the climber enters another zone it shows the zone's banner on the overlay.
//
// The zone table and its bounds are read across the game (the overlay's altitude line, the
// climber's effects); the summit finale raises `cinematic` while its camera flies.
#pragma once

#include <array>
#include <string_view>

#include "engine/audio/audio_player.h"
#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/world_environment.h"
#include "engine/scene/node3d.h"

namespace tez {

class Climber;

class BiomeDirector : public eng::Node3D {
 public:
  struct Zone {
    std::string_view title;
    std::string_view subtitle;
  };
  // The zones from the ground up.
  static constexpr std::array<Zone, 4> ZONES = {{
      {"СОЛНЕЧНОЕ ПОДНОЖИЕ", "сосны, травы и тёплые скалы"},
      {"ШАХТЁРСКИЙ ПОЯС", "облака, штольни и паровые трубы"},
      {"СНЕЖНЫЕ СИНИЕ СКАЛЫ", "водопады, колёса и ветер"},
      {"ЛЕДЯНАЯ ВЕРШИНА", "порывы ветра, гигантские сосульки и обсерватория"},
  }};
  // Lower bounds (m) of zones 1 to 3, each a metre below the top of a main tier.
  static constexpr std::array<float, 3> ZONE_Y = {41.0f, 101.0f, 147.0f};

  // One sky keyframe: how the sky, fog and light look at a height.
  struct Key {
    float height;
    eng::Color sky_top;
    eng::Color sky_horizon;
    eng::Color fog;
    float fog_density;
    eng::Color sun;
    float sun_energy;
    float ambient;
    float saturation;
  };
  // By height; the first row is the sky the level builder sets up, the two equal rows at 52
  // and 70 m are the grey-white band of the cloud sea.
  static constexpr std::array<Key, 8> KEYS = {{
      {0.0f, {0.3f, 0.55f, 0.93f}, {0.74f, 0.87f, 0.99f}, {0.76f, 0.87f, 0.98f}, 0.0018f, {1.0f, 0.95f, 0.86f}, 1.4f,
       0.75f, 1.15f},
      {36.0f, {0.32f, 0.56f, 0.92f}, {0.8f, 0.88f, 0.97f}, {0.82f, 0.88f, 0.96f}, 0.0022f, {1.0f, 0.93f, 0.82f}, 1.42f,
       0.75f, 1.12f},
      {52.0f, {0.5f, 0.62f, 0.82f}, {0.86f, 0.88f, 0.92f}, {0.86f, 0.87f, 0.9f}, 0.0085f, {0.98f, 0.94f, 0.88f}, 1.0f,
       0.95f, 0.95f},
      {70.0f, {0.5f, 0.62f, 0.82f}, {0.86f, 0.88f, 0.92f}, {0.86f, 0.87f, 0.9f}, 0.0085f, {0.98f, 0.94f, 0.88f}, 1.0f,
       0.95f, 0.95f},
      {86.0f, {0.26f, 0.5f, 0.92f}, {0.86f, 0.88f, 0.94f}, {0.9f, 0.88f, 0.86f}, 0.0026f, {1.0f, 0.92f, 0.8f}, 1.45f,
       0.78f, 1.08f},
      {108.0f, {0.2f, 0.42f, 0.88f}, {0.7f, 0.82f, 0.98f}, {0.76f, 0.85f, 1.0f}, 0.0028f, {0.95f, 0.97f, 1.0f}, 1.38f,
       0.85f, 1.05f},
      {140.0f, {0.15f, 0.34f, 0.8f}, {0.74f, 0.85f, 1.0f}, {0.82f, 0.9f, 1.0f}, 0.0032f, {0.94f, 0.97f, 1.0f}, 1.42f,
       0.9f, 1.02f},
      {156.0f, {0.1f, 0.26f, 0.68f}, {0.78f, 0.88f, 1.0f}, {0.86f, 0.92f, 1.0f}, 0.0042f, {0.92f, 0.96f, 1.0f}, 1.5f,
       0.95f, 1.0f},
  }};

  // The weather emitters, in the order of `emitter`.
  enum Emitter : int { LEAVES = 0, DUST = 1, SNOW = 2, ICE = 3, STREAKS = 4 };
  static constexpr int EMITTER_COUNT = 5;
  // The ambient loops with their base volumes (dB), in the order of `ambient`.
  struct Ambient {
    std::string_view sound;
    float base_db;
  };
  static constexpr std::array<Ambient, 4> AMBIENTS = {{
      {"amb_birds", -12.0f}, {"amb_mine", -11.0f}, {"wind", -10.0f}, {"wind_high", -7.0f}}};
  static constexpr std::string_view GUST_SOUND = "gust";
  // Volume of a loop that has not been needed yet.
  static constexpr float SILENT_DB = -60.0f;
  // A zone changes only this far (m) past the bound between the two zones.
  static constexpr float HYSTERESIS = 1.5f;

  // Weights 0..1 of the four zones at a height, blended over a few metres at each bound.
  struct Weights {
    float foot = 0.0f;
    float mine = 0.0f;
    float snow = 0.0f;
    float ice = 0.0f;
  };
  static Weights weights_at(float height);
  // The zone of a height: how many bounds of ZONE_Y lie at or below it (no hysteresis).
  static int zone_at(float height);
  // The sky of a height, blended between its two keyframes (the end rows held beyond them).
  static Key sky_at(float height);

  explicit BiomeDirector(std::string name = "BiomeDirector");

  // Set by the level builder before the node enters the tree; a missing one is not updated.
  eng::Handle<eng::WorldEnvironment> world_env;
  eng::Handle<eng::DirectionalLight3D> sun;
  // 0..1: how far a cinematic view is in control (the summit finale sets it); from 0.5 on
  // weather and banners pause, and the fog thins.
  float cinematic = 0.0f;
  // The height zone after hysteresis.
  int zone = 0;

  // The zone whose banner was shown last.
  int shown_zone() const { return _shown_zone; }
  // Smoothed strength 0..1 of the climber's wind.
  float wind_level() const { return _wind_level; }
  eng::CpuParticles3D* emitter(Emitter which) const { return _emitters[which].get(); }
  eng::AudioPlayer* ambient(int i) const { return _ambient[static_cast<std::size_t>(i)].get(); }
  eng::AudioPlayer* gust() const { return _gust.get(); }
  // The climber the director follows, once found.
  Climber* climber() const;
  // How many sky updates have been written (the frames that moved enough to need one).
  int sky_updates() const { return _sky_updates; }

  // One frame of the director (the tree calls it every rendered frame; public for benchmarks).
  void update(float dt);

 protected:
  void _ready() override;
  void _process(double dt) override;

 private:
  void _build_emitters();
  void _build_sounds();
  void _update_sky(float height);
  void _update_zone(float height);

  std::array<eng::Handle<eng::CpuParticles3D>, EMITTER_COUNT> _emitters;
  std::array<eng::Handle<eng::AudioPlayer>, AMBIENTS.size()> _ambient;
  eng::Handle<eng::AudioPlayer> _gust;
  eng::Handle<eng::Node> _climber;
  bool _has_sky = false;
  float _last_sky_height = -1000.0f;
  float _last_sky_cinematic = -1.0f;
  int _sky_updates = 0;
  int _shown_zone = 0;
  float _wind_level = 0.0f;
};

}  // namespace tez
