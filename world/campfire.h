// A camp's fire: a ring of stones round three crossed logs. Unlit it shows glowing embers on
// charred logs; lit it burns with two flame cones, a flickering light and a crackling loop,
// and throws an occasional spark while a camera is near.
//
// The first climber to arrive lights it: the camp becomes the place "continue" returns to
// and a camp every lit fire offers travel to. Every arrival, also at a fire lit long ago, sets
// the climber's camp and saves. A lit fire is an interactable: the clip key beside it opens
// the camps menu, unless a belay ring is within clip reach.
//
// Its origin is on the ground at the fire's centre; it has no collision of its own. Fires join
// the group "campfires" (found by camp id) and "interactables".
#pragma once

#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/pcg32.h"
#include "engine/core/signal.h"
#include "engine/audio/audio_player_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node3d.h"
#include "player/i_interactable.h"
#include "world/flicker_light.h"

namespace tez {

class Campfire : public eng::Node3D, public IInteractable {
 public:
  static constexpr std::string_view GROUP = "campfires";
  static constexpr std::string_view BASE_ID = "base";
  static constexpr eng::Color C_STONE{0.66f, 0.64f, 0.66f, 1.0f};
  static constexpr eng::Color C_LOG{0.55f, 0.35f, 0.2f, 1.0f};
  static constexpr eng::Color C_CHAR{0.24f, 0.18f, 0.16f, 1.0f};
  // Every size of a big fire is this many times the plain one.
  static constexpr float BIG_SCALE = 1.15f;
  static constexpr float INTERACT_RADIUS = 1.9f;
  // Sparks rise only while the active camera is this close (m).
  static constexpr float SPARK_CAMERA_RANGE = 22.0f;
  // Growth per second of the flames after a lighting (0 to 1).
  static constexpr float GROWTH_RATE = 1.4f;
  static constexpr std::string_view LIT_TOAST = "Костёр разожжён — прогресс сохранён";
  static constexpr float LIT_TOAST_SECONDS = 3.5f;
  static constexpr std::string_view HINT = "у костра: быстрый переход между лагерями";

  explicit Campfire(std::string name = "Campfire");
  ~Campfire() override;

  // --- fields its maker sets before it enters the scene ------------------------------------
  // The camp's id in the save and on the wire: "base", "t2".."t7", "v2a".."v2c".
  std::string camp_id{BASE_ID};
  // "Базовый лагерь" or "Лагерь «name»".
  std::string title = "Базовый лагерь";
  // Tier shown for the camp (0 for the base camp).
  int tier = 0;
  // Where a climber stands after arriving, travelling or respawning here, and its yaw.
  eng::Vector3 spawn_point{0.0f};
  float spawn_yaw = 0.0f;
  // Burning; the maker sets it for the base camp, the save for camps lit before.
  bool lit = false;
  // The base camp's larger fire: louder, with a longer light.
  bool big = false;

  // A climber's arrival lit the fire or first recorded the camp in the save.
  eng::Signal<Campfire*> ignited;

  // Burning or not, without effects, sound cue, save or message; "base" stays lit. The
  // flames stand at full size at once.
  void set_lit(bool on);
  // A climber arrives at this camp (its checkpoint, or a co-op client catching up).
  void on_climber_arrived(Climber& climber);

  // IInteractable
  float interact_radius() const override { return INTERACT_RADIUS; }
  // Lit, in a real run, and no belay ring within the climber's clip reach.
  bool can_interact(const Climber& climber) const override;
  bool is_local_only() const override { return true; }
  eng::Vector3 get_interact_point() const override;
  std::string get_interact_hint() const override { return std::string(HINT); }
  // Opens the camps menu right after the current step; "campfire".
  std::string interact(Climber& climber) override;

  // --- inspection ----------------------------------------------------------------------------
  // The flame growth 0..1 (1 = full flames) and the flame clock (s).
  float growth() const { return _growth; }
  double flame_time() const { return _t; }
  // Seconds until the next spark may rise.
  float spark_timer() const { return _spark_timer; }
  // The parts built when ready (nullptr before).
  eng::Node3D* flames() const { return _flames.get(); }
  eng::MeshInstance3D* embers() const { return _embers.get(); }
  FlickerLight* light() const { return _light.get(); }
  eng::Node3D* logs() const { return _logs.get(); }
  // The crackling loop, present only while lit.
  eng::AudioPlayer3D* fire_sound() const { return _sound.get(); }
  // Flame scale (width, height, depth) at growth g and flame time t.
  static eng::Vector3 flame_scale(float g, double t);

 protected:
  void _ready() override;
  void _process(double dt) override;

 private:
  void _build();
  void _apply(bool on);
  void _ignite_effects();
  void _spark();
  float _k() const { return big ? BIG_SCALE : 1.0f; }

  bool _built = false;
  double _t = 0.0;
  float _growth = 1.0f;
  float _spark_timer = 0.0f;
  eng::Pcg32 _rng;
  eng::Handle<eng::Node3D> _flames;
  eng::Handle<eng::MeshInstance3D> _embers;
  eng::Handle<FlickerLight> _light;
  eng::Handle<eng::Node3D> _logs;
  eng::Handle<eng::AudioPlayer3D> _sound;
};

}  // namespace tez
