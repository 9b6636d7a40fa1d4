// The touch assistant of a keyboard input source: on a phone there is a floating stick, six
// round buttons and a respawn button, and no mouse to aim with. In touch mode every sampled
// frame passes through `process`, which rewrites it: each hand button latches that hand's grab
// on or off, the assistant picks the hold each hand reaches for and aims the climber at it,
// and it automates what a keyboard player does by hand (auto step hand over hand, catches in
// flight, aimed dynos, pulling up, mantling, tucking the legs). It also answers what the touch
// controls ask to label and light their buttons.
//
// Target search: a sphere query around the climber's shoulders on the holds layer, each hold
// scored by its alignment with the preferred direction, its distance from a desired point and
// from the reach, with line of sight through rock and mechanisms, and penalties for holds out
// of view, already held or hot.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/physics/physics_query.h"
#include "player/input/climb_input_frame.h"

namespace tez {

class Climber;
class HandGrip;
class Hold;
class OrbitCamera;

class TouchInput : public eng::Object {
 public:
  // The on-screen buttons; LEFT and RIGHT equal the hand sides.
  enum Btn : int { LEFT = 0, RIGHT = 1, JUMP = 2, CHALK = 3, CLIP = 4, STEP = 5, RESPAWN = 6 };
  static constexpr int BUTTON_COUNT = 7;

  // Stick length above which the stick counts as active.
  static constexpr float STICK_ACTIVE = 0.3f;
  // Attempt time of a tapped grab or an auto step from no grip, s.
  static constexpr float REACH_TRY = 0.7f;
  // Attempt time of an auto step of a free hand while the other grips, s.
  static constexpr float REGRAB_TRY = 0.9f;
  // Attempt time of an automatic catch in flight, s.
  static constexpr float AIR_TRY = 0.8f;
  // A target this close to a hand's anchor is the hold it already has, m.
  static constexpr float SAME_HOLD = 0.22f;
  // The stick writer's dead zone: a shorter stick leaves the keyboard's move.
  static constexpr float STICK_DEAD = 0.12f;
  // How long a released hold is skipped by the search, s.
  static constexpr float RELEASE_MEMORY = 0.5f;

  // A hold the search picked; empty (found false) means no target.
  struct Target {
    bool found = false;
    // The closest point of the hold's shape to the desired point.
    eng::Vector3 point{0.0f};
    eng::Handle<Hold> collider;
    // Distance from the shoulder centre to the point, m.
    float dist = 0.0f;
    // dist is within the reach criterion.
    bool in_reach = false;
    float score = 0.0f;

    bool empty() const { return !found; }
  };

  // Options of one search.
  struct FindOptions {
    // Points whose neighbourhood is skipped.
    std::vector<eng::Vector3> exclude;
    // Radius of that neighbourhood, m.
    float exclude_r = SAME_HOLD;
    // Apply the camera-view penalty (needs a camera rig).
    bool view = true;
    // A candidate must lie ahead of this point along the preferred direction by min_progress.
    std::optional<eng::Vector3> progress_from;
    float min_progress = 0.0f;
  };

  // An anchor let go, skipped by the search while its time lasts.
  struct Released {
    eng::Vector3 point{0.0f};
    float time_left = 0.0f;
  };

  TouchInput();
  ~TouchInput() override;

  // Set by the input source's setup.
  eng::Handle<Climber> climber;
  // Its yaw gives the flat camera forward; the assistant writes its focus.
  eng::Handle<OrbitCamera> camera_rig;

  // The virtual stick (x right, y up, length at most 1), written by the touch controls.
  eng::Vector2 stick{0.0f};
  // Buttons held now, by Btn.
  std::array<bool, BUTTON_COUNT> held{};
  // Per hand: its grab is latched on (the touch equivalent of holding a grab button).
  std::array<bool, 2> latch{false, false};
  // This tick's best hold near the shoulders.
  Target target;
  // The hold to steer to in flight.
  Target air_target;

  // Presses since the last process, in press order.
  std::vector<Btn> _taps;
  // Per hand: time left to reach the forced target, s; 0 = no limit.
  std::array<float, 2> _try{0.0f, 0.0f};
  // Per hand: ticks left with the grab forced off, so the hand lets go before reaching again.
  std::array<int, 2> _regrab{0, 0};
  // Per hand: the target this hand is steered to.
  std::array<Target, 2> _forced;
  // Time left without automatic catches, s.
  float _catch_block = 0.0f;
  // Time since the climber was last neither AIRBORNE nor ROPE, s.
  float _air_time = 0.0f;
  // Auto-step cooldown, s.
  float _step_cd = 0.0f;
  // Anchors of holds just let go.
  std::vector<Released> _released;
  // Count of process calls.
  int _tick = 0;
  // The respawn hook is connected (to the climber in _hooked_to).
  bool _hooked = false;
  // The stick value of the latest process.
  eng::Vector2 _mv{0.0f};
  // How long the stick has been held up at a ledge that allows a mantle, s.
  float _mantle_hold = 0.0f;

  // --- the touch controls' calls ------------------------------------------------------------
  // Marks the button held and queues one tap for the next process.
  void press(int id);
  void release(int id);
  bool is_held(int id) const;

  // Rewrites the sampled frame for this tick and returns it (once per physics tick).
  ClimbInputFrame process(ClimbInputFrame base);

  // What to highlight and focus: a latched, not gripping hand's forced target (left first),
  // else target, else air_target.
  Target display_target() const;
  // The free hand's side when exactly one hand grips, else -1.
  int free_side() const;
  // The chalk button glows: a free hand could chalk and a gripping hand needs it.
  bool chalk_wanted() const;
  // The carabiner button glows: an interactable or a belay ring is in reach.
  bool clip_wanted() const;
  // Caption of the jump button.
  std::string jump_label() const;

  // --- geometric queries ----------------------------------------------------------------------
  // The best hold around the shoulders for a preferred direction and range, or empty.
  Target _find(const eng::Vector3& pref, float max_d, bool strict, const FindOptions& opts);
  // The same without options.
  Target _find(const eng::Vector3& pref, float max_d, bool strict);
  // The preferred reach direction for the stick.
  eng::Vector3 _pref_dir(const eng::Vector2& mv, bool stick_on) const;
  // The auto step's direction without stick.
  eng::Vector3 _default_step_dir() const;
  // The flat camera forward (the climber's facing without a camera rig).
  eng::Vector3 _cam_flat() const;
  // The look direction that makes the climber's dyno fly to the hold point.
  eng::Vector3 _dyno_aim(const eng::Vector3& hold_point) const;
  // The target's hold still exists, is in the scene and is on the holds layer.
  bool _valid(const Target& t) const;
  // The target is the hold the hand already has.
  bool _same_hold(const HandGrip& h, const Target& t) const;

 private:
  Climber* _live_climber() const;
  eng::Vector3 _center() const;
  void _hook(Climber& c);
  void _hand_tap(Climber& c, int side, bool stick_on);
  void _auto_step(Climber& c, const eng::Vector3& pref, bool stick_on);
  void _start_regrab(Climber& c, int side, const Target& t);
  void _drop(int side);
  void _remember_release(const Climber& c, int side);

  eng::Handle<Climber> _hooked_to;
  eng::Connection _respawn_hook;
  // Scratch lists of the search (kept to spare allocations every tick).
  std::vector<eng::ObjectId> _los_exclude;
  std::vector<eng::ObjectId> _seen;
};

}  // namespace tez
