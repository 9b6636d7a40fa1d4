/*
 * Turns height and wind into atmosphere: the camera's height picks sky, fog and sunlight, while
 * the followed climber's height picks weather particles, ambient loops and the current zone. The
 * static functions are pure lookups over the header's tables, and update applies their results
 * frame by frame. The emitters and loops must exist before they can be driven, so _ready builds
 * them silent and idle, and update then only moves, starts and stops them. The emitter, weather
 * and ambient tables share one index order, so a reordering has to touch them together.
 */
#include "world/biome_director.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/sfx.h"
#include "engine/core/math_funcs.h"
#include "engine/render/camera_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "ui/i_zone_banner.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Color;
using eng::Vector3;

constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);
// Weather runs where its zone weighs more than this, and below this share of a cinematic.
constexpr float WEATHER_WEIGHT = 0.35f;
constexpr float CINEMATIC_PAUSE = 0.5f;
// A loop plays while its weight (or the wind level) is above this.
constexpr float LOOP_ON = 0.02f;
// The sky is written again only past these changes of camera height and cinematic.
constexpr float SKY_STEP_M = 0.25f;
constexpr float SKY_STEP_CINEMATIC = 0.01f;
// A full cinematic view keeps this share of the fog.
constexpr float CINEMATIC_FOG = 0.22f;
// The wind level follows s / WIND_FULL, at most WIND_RATE per second.
constexpr float WIND_FULL = 15.0f;
// At this rate a swing from calm to full takes 0.4 s, which keeps the gust loop from jumping in
// volume.
constexpr float WIND_RATE = 2.5f;
// Streaks need this wind (m/s); they turn with it only above STREAK_AIM.
constexpr float STREAK_WIND = 4.0f;
constexpr float STREAK_AIM = 0.5f;
constexpr float GUST_DB = -2.0f;

// One emitter as it is built.
struct EmitterSpec {
  const char* name;
  int amount;
  float life;
  Vector3 box;
  Color color;
  Vector3 gravity;
  float speed_min;
  float speed_max;
  // Metres above the point between camera and climber (the streaks place themselves).
  float lift;
};
// Rows are looked up by the Emitter value, as are BLOW and the mesh list in _build_emitters.
constexpr std::array<EmitterSpec, BiomeDirector::EMITTER_COUNT> EMITTERS = {{
    {"Leaves", 40, 5.0f, {12.0f, 5.0f, 12.0f}, {0.85f, 0.75f, 0.3f, 0.95f}, {0.3f, -0.5f, 0.1f}, 0.2f, 0.6f, 3.0f},
    {"Dust", 70, 6.0f, {10.0f, 5.0f, 10.0f}, {1.0f, 0.88f, 0.62f, 0.8f}, {0.05f, 0.02f, 0.0f}, 0.05f, 0.2f, 1.0f},
    {"Snow", 180, 5.0f, {14.0f, 6.0f, 14.0f}, {1.0f, 1.0f, 1.0f, 0.95f}, {0.2f, -1.3f, 0.1f}, 0.1f, 0.4f, 5.0f},
    {"BlowingIce", 260, 2.2f, {10.0f, 4.0f, 10.0f}, {0.95f, 0.98f, 1.0f, 0.9f}, {0.0f, -0.6f, 0.0f}, 0.2f, 1.0f, 1.5f},
    {"WindStreaks", 70, 0.55f, {5.0f, 2.5f, 5.0f}, {1.0f, 1.0f, 1.0f, 0.42f}, {0.0f, 0.0f, 0.0f}, 16.0f, 24.0f, 0.0f},
}};
// How far the climber's wind bends each emitter's fall: gravity = base + blow * wind + drift.
constexpr std::array<float, BiomeDirector::EMITTER_COUNT> BLOW = {0.3f, 0.0f, 0.3f, 0.55f, 0.0f};
// Keeps the blowing ice sliding sideways even when the climber feels no wind.
constexpr Vector3 ICE_DRIFT(0.6f, 0.0f, 0.3f);

float db_of(float share) { return 20.0f * std::log10(std::max(share, 0.001f)); }

// Starts or stops a loop by its share and sets its volume.
void drive_loop(eng::AudioPlayer* player, float share, float db) {
  if (!player) return;
  // Set before play, so a starting loop comes in at its current volume and not at the one it had
  // when it stopped.
  player->set_volume_db(db);
  if (share > LOOP_ON && !player->is_playing()) player->play();
  if (share <= LOOP_ON && player->is_playing()) player->stop();
}

}  // namespace

BiomeDirector::BiomeDirector(std::string name) : eng::Node3D(std::move(name)) {}

// A height equal to a bound already belongs to the upper zone: 40.9 gives 0, 41 gives 1. The
// result stays within 0 to 3 and can index ZONES.
int BiomeDirector::zone_at(float height) {
  int z = 0;
  for (float bound : ZONE_Y)
    if (bound <= height) ++z;
  return z;
}

// Neighbouring ramps overlap, but the weights need not add up to 1. At 42 m foot is about 0.26 and
// mine about 0.35, so both loops sound while only the dust is heavy enough to emit.
BiomeDirector::Weights BiomeDirector::weights_at(float h) {
  using eng::smoothstep;
  Weights w;
  w.foot = 1.0f - smoothstep(34.0f, 46.0f, h);
  w.mine = smoothstep(38.0f, 48.0f, h) * (1.0f - smoothstep(96.0f, 106.0f, h));
  w.snow = smoothstep(98.0f, 108.0f, h) * (1.0f - smoothstep(146.0f, 152.0f, h));
  w.ice = smoothstep(144.0f, 150.0f, h);
  return w;
}

BiomeDirector::Key BiomeDirector::sky_at(float y) {
  if (y < KEYS.front().height) return KEYS.front();
  if (y >= KEYS.back().height) return KEYS.back();
  // The early returns leave y below the last key, so the search ends in range. It stops at a row
  // strictly above y, which also keeps the divisor below positive.
  std::size_t i = 0;
  while (KEYS[i + 1].height <= y) ++i;
  const Key& a = KEYS[i];
  const Key& b = KEYS[i + 1];
  // Easing flattens the blend at each key, so the colours don't change pace abruptly there. At 44
  // m, halfway between the 36 and 52 m rows, t is 0.5 and the fog density 0.00535.
  const float t = eng::smoothstep(0.0f, 1.0f, (y - a.height) / (b.height - a.height));
  return Key{y,
             a.sky_top.lerp(b.sky_top, t),
             a.sky_horizon.lerp(b.sky_horizon, t),
             a.fog.lerp(b.fog, t),
             eng::lerp(a.fog_density, b.fog_density, t),
             a.sun.lerp(b.sun, t),
             eng::lerp(a.sun_energy, b.sun_energy, t),
             eng::lerp(a.ambient, b.ambient, t),
             eng::lerp(a.saturation, b.saturation, t)};
}

// The handle holds a plain node, so the cast gives null when there is none or it is not a Climber;
// update then falls back to the camera and to no wind.
Climber* BiomeDirector::climber() const { return dynamic_cast<Climber*>(_climber.get()); }

// The background mode is read just once, here. Without world_env set by now, _has_sky stays false
// and _update_sky leaves the sky colours alone.
void BiomeDirector::_ready() {
  if (eng::WorldEnvironment* env = world_env.get())
    _has_sky = env->environment.background == eng::Environment::Background::SKY;
  _build_emitters();
  _build_sounds();
  set_process(true);
}

void BiomeDirector::_build_emitters() {
  // Unshaded, alpha-blended, coloured by each particle, seen from both sides.
  auto material = eng::StandardMaterials::unshaded(Color(1.0f, 1.0f, 1.0f))->duplicate();
  // These changes go to the duplicate, so other users of the unshaded material keep theirs.
  material->blend = eng::Material::Blend::ALPHA;
  material->set_double_sided(true);
  // Transparent particles that wrote depth would cut holes in those drawn behind them later.
  material->depth_write = false;
  // Particles start and end fully transparent, so none pops in or out. A snowflake living 5 s
  // fades in over 0.75 s and out over its last second.
  const eng::ColorRamp fade({{0.0f, Color(1.0f, 1.0f, 1.0f, 0.0f)},
                             {0.15f, Color(1.0f, 1.0f, 1.0f, 1.0f)},
                             {0.8f, Color(1.0f, 1.0f, 1.0f, 1.0f)},
                             {1.0f, Color(1.0f, 1.0f, 1.0f, 0.0f)}});
  const std::array<std::shared_ptr<eng::Mesh>, EMITTER_COUNT> meshes = {
      WorldKit::box(Vector3(0.09f, 0.012f, 0.06f)), WorldKit::sphere(0.018f, 5, 2), WorldKit::sphere(0.035f, 5, 2),
      WorldKit::sphere(0.028f, 5, 2), WorldKit::cylinder(0.012f, 1.1f, 3, 0.006f)};
  for (int i = 0; i < EMITTER_COUNT; ++i) {
    const EmitterSpec& spec = EMITTERS[static_cast<std::size_t>(i)];
    auto p = std::make_unique<eng::CpuParticles3D>(spec.name);
    p->set_amount(spec.amount);
    p->lifetime = spec.life;
    p->preprocess = std::min(spec.life, 2.0f);
    // The emitters are moved each frame; particles already in the air must stay where they are and
    // not be dragged along.
    p->world_space = true;
    p->emission_shape = eng::CpuParticles3D::EmissionShape::BOX;
    p->emission_box_extents = spec.box;
    p->direction = Vector3(1.0f, 0.0f, 0.0f);
    // A half-angle of 180 degrees covers all directions, so the direction above matters only to
    // the streaks, which narrow the spread below.
    p->spread_degrees = 180.0f;
    p->initial_velocity_min = spec.speed_min;
    p->initial_velocity_max = spec.speed_max;
    p->gravity = spec.gravity;
    p->color = spec.color;
    p->color_ramp = fade;
    p->set_mesh(meshes[static_cast<std::size_t>(i)]);
    p->set_material(material);
    p->set_cast_shadow(false);
    // Fixed seeds, different for each emitter, make the particle sequences repeatable without
    // being alike.
    p->set_seed(static_cast<std::uint64_t>(i) + 1u);
    p->set_emitting(false);
    if (i == LEAVES) {
      const float a = spec.color.a;
      p->initial_color_ramp = eng::ColorRamp::even(
          {Color(0.55f, 0.72f, 0.3f, a), Color(0.9f, 0.72f, 0.3f, a), Color(0.98f, 0.9f, 0.45f, a)});
      p->angular_velocity_min = -220.0f;
      p->angular_velocity_max = 220.0f;
      p->angle_min = 0.0f;
      p->angle_max = 360.0f;
    }
    if (i == STREAKS) {
      p->spread_degrees = 5.0f;
      // Lays the long axis of the thin cylinder along its flight, so it reads as a streak.
      p->align_y_to_velocity = true;
    }
    // The tree owns the emitter; the handle only refers to it.
    _emitters[static_cast<std::size_t>(i)] = eng::Handle<eng::CpuParticles3D>(add_child(std::move(p)));
  }
}

// The players are only prepared here. drive_loop starts one when its share first rises above
// LOOP_ON.
void BiomeDirector::_build_sounds() {
  auto make = [this](std::string_view sound) {
    auto* player = make_child<eng::AudioPlayer>(std::string(sound));
    player->set_stream(Sfx::looped_stream(sound));
    player->set_volume_db(SILENT_DB);
    return eng::Handle<eng::AudioPlayer>(player);
  };
  for (std::size_t i = 0; i < AMBIENTS.size(); ++i) _ambient[i] = make(AMBIENTS[i].sound);
  _gust = make(GUST_SOUND);
}

void BiomeDirector::_process(double dt) { update(static_cast<float>(dt)); }

void BiomeDirector::update(float dt) {
  if (!is_inside_tree()) return;
  // 1-2. The climber, the camera, and where the climber's body is.
  if (!_climber) {
    // Searched again on later frames until a climber joins the group, since it may appear after
    // this node.
    const std::vector<eng::Node*> locals = tree()->nodes_in_group("local_climber");
    if (!locals.empty()) _climber = eng::Handle<eng::Node>(locals.front());
  }
  Climber* c = climber();
  Vector3 camera(0.0f);
  if (auto* renderer = tree()->service<eng::Renderer>())
    if (eng::Camera3D* cam = renderer->current_camera()) camera = cam->global_position();
  // Without a climber the camera stands in for the body, so weather, loops and zone still follow
  // the view.
  const Vector3 body = c ? c->global_position() : camera;
  const float h = body.y;
  const bool weather_on = cinematic < CINEMATIC_PAUSE;

  // 3. The sky follows the camera.
  _update_sky(camera.y);

  // 4-5. The weather follows the point between camera and body.
  const Weights w = weights_at(h);
  // Same order as LEAVES to ICE and as AMBIENTS, so one index serves the emitters here and the
  // loops further down.
  const std::array<float, 4> weather = {w.foot, w.mine, w.snow, w.ice};
  const Vector3 middle = (camera + body) * 0.5f;
  for (int i = LEAVES; i <= ICE; ++i) {
    eng::CpuParticles3D* e = emitter(static_cast<Emitter>(i));
    if (!e) continue;
    e->set_position(middle + kUp * EMITTERS[static_cast<std::size_t>(i)].lift);
    e->set_emitting(weather[static_cast<std::size_t>(i)] > WEATHER_WEIGHT && weather_on);
  }

  // 6-7. The wind the climber feels blows the weather.
  const Vector3 wind = c ? c->env_wind : Vector3(0.0f);
  const float s = glm::length(wind);
  // The target is capped at 1. A 6 m/s wind aims at 0.4, reached from calm in 0.16 s.
  _wind_level = eng::move_toward(_wind_level, std::clamp(s / WIND_FULL, 0.0f, 1.0f), WIND_RATE * dt);
  for (int i = LEAVES; i <= ICE; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (BLOW[k] == 0.0f) continue;
    // Rebuilt from the table's base each frame, so wind never accumulates. A wind of 10 m/s along
    // x gives the ice (6.1, -0.6, 0.3).
    if (eng::CpuParticles3D* e = emitter(static_cast<Emitter>(i)))
      e->gravity = EMITTERS[k].gravity + BLOW[k] * wind + (i == ICE ? ICE_DRIFT : Vector3(0.0f));
  }

  // 8. Streaks along a strong wind, a little upwind of the body.
  if (eng::CpuParticles3D* streaks = emitter(STREAKS)) {
    streaks->set_emitting(s > STREAK_WIND && weather_on);
    // Guards the division by s. As this threshold is below STREAK_WIND, streaks are already aimed
    // whenever they emit; in weaker wind they keep their last direction.
    if (s > STREAK_AIM) {
      const Vector3 along = wind / s;
      streaks->direction = along;
      streaks->initial_velocity_min = 12.0f + 0.6f * s;
      streaks->initial_velocity_max = 18.0f + 0.8f * s;
      // Starting 3 m upwind lets the streaks fly past the climber.
      streaks->set_position(body - 3.0f * along + 0.6f * kUp);
    }
  }

  // 9-10. The gust loop follows the wind level, the ambient loops the zone weights.
  drive_loop(_gust.get(), _wind_level, db_of(_wind_level) + GUST_DB);
  for (std::size_t i = 0; i < AMBIENTS.size(); ++i)
    drive_loop(_ambient[i].get(), weather[i], db_of(weather[i]) + AMBIENTS[i].base_db);

  // 11-12. The zone, and its banner once no cinematic holds it back.
  _update_zone(h);
  // Comparing with the last zone shown, not the last frame's, holds a change made during a
  // cinematic until it ends; returning to the old zone meanwhile shows nothing. Both values start
  // at 0, so a start at the foot brings no banner.
  if (zone != _shown_zone && weather_on) {
    _shown_zone = zone;
    const Zone& z = ZONES[static_cast<std::size_t>(zone)];
    tree()->broadcast<IZoneBanner>("hud", [&z](IZoneBanner& hud) { hud.show_zone(z.title, z.subtitle); });
  }
}

void BiomeDirector::_update_zone(float h) {
  const int z = zone_at(h);
  if (z == zone) return;
  // The smaller index names the bound just above the lower zone. Between zones 0 and 1 that is 41
  // m: going up switches above 42.5 m, coming back below 39.5 m, so hovering at the bound does not
  // flicker. The two differ here, so the index is at most 2.
  const float bound = ZONE_Y[static_cast<std::size_t>(std::min(z, zone))];
  if (z > zone ? h > bound + HYSTERESIS : h < bound - HYSTERESIS) zone = z;
}

void BiomeDirector::_update_sky(float y) {
  if (std::abs(y - _last_sky_height) < SKY_STEP_M && std::abs(cinematic - _last_sky_cinematic) < SKY_STEP_CINEMATIC)
    return;
  // Stored only when writing, so slow movement adds up against the last written height instead of
  // being skipped for good. The header's out-of-range start values force the first write.
  _last_sky_height = y;
  _last_sky_cinematic = cinematic;
  ++_sky_updates;
  const Key k = sky_at(y);
  if (eng::WorldEnvironment* env = world_env.get()) {
    eng::Environment& e = env->environment;
    e.fog_color = k.fog;
    e.ambient_energy = k.ambient;
    e.saturation = k.saturation;
    // The factor runs from 1 with no cinematic to CINEMATIC_FOG at full: 0.0085 becomes 0.0052 at
    // 0.5 and 0.0019 at 1.
    e.fog_density = k.fog_density * (1.0f + (CINEMATIC_FOG - 1.0f) * cinematic);
    if (_has_sky) {
      e.sky.top_color = k.sky_top;
      e.sky.horizon_color = k.sky_horizon;
      e.sky.ground_horizon_color = k.sky_horizon;
    }
  }
  if (eng::DirectionalLight3D* light = sun.get()) {
    light->color = k.sun;
    light->energy = k.sun_energy;
  }
}

}  // namespace tez
