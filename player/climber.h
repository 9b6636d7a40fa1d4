// The player character: one physically simulated body with two hands, feet that find footing,
// a state, jumps, per-hand fatigue and chalk, and a belay rope. Every climber in the game is
// one of these: the local player's, each split-screen player's, each remote player's on the
// co-op host, and on a co-op client every climber as a puppet that follows the host.
//
// The body is a rigid body with rotation locked that never sleeps; the engine applies gravity
// and damping and resolves contacts, and once per physics tick the climber's own integration
// step reads the body's state and writes its new velocity (and position where it moved it).
// Input arrives by push_input; the step consumes the frame pushed last.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/i_save_listener.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/physics/rigid_body.h"
#include "player/climber_config.h"
#include "player/hand_grip.h"
#include "player/input/climb_input_frame.h"
#include "world/i_camera_zone_receiver.h"

namespace tez {

class IBelayRope;
class IInteractable;

class Climber : public eng::RigidBody, public ISaveListener, public ICameraZoneReceiver {
 public:
  // Side indices of the hands (the left hand at -x of the facing frame).
  static constexpr int LEFT = 0;
  static constexpr int RIGHT = 1;

  // Values travel over the network.
  enum State : int { GROUNDED = 0, AIRBORNE = 1, WALL = 2, HANGING = 3, MANTLING = 4, ROPE = 5 };
  enum JumpKind : int { GROUND = 0, WALL_KICK = 1, DYNO = 2, MANTLE = 3 };

  // A place the grip search found: world point, world surface normal and the body.
  struct Grip {
    eng::Vector3 point{0.0f};
    eng::Vector3 normal{0.0f, 1.0f, 0.0f};
    eng::CollisionObject* body = nullptr;
  };

  // The fixed weight constant of load reports (m/s²), whatever the engine's gravity.
  static constexpr float WEIGHT_GRAVITY = 9.8f;

  explicit Climber(std::string name = "Climber");
  ~Climber() override;

  // --- public fields ------------------------------------------------------------------------
  // This climber's own tuning record (gear modifiers are written into it).
  ClimberConfig config;
  // Index = side.
  std::array<HandGrip, 2> hands{HandGrip(LEFT), HandGrip(RIGHT)};
  State state = AIRBORNE;
  // Mean strength of the two hands.
  float stamina = 100.0f;
  // Both hands tired.
  bool exhausted = false;
  // The belay rope (an IBelayRope node), set by the player rig; none is allowed.
  eng::Handle<eng::Node> tether;
  // Body facing in radians; forward is (-sin yaw, 0, -cos yaw).
  float facing_yaw = 0.0f;

  // Ground probe results.
  bool grounded = false;
  eng::Vector3 ground_point{0.0f};
  eng::Vector3 ground_normal{0.0f, 1.0f, 0.0f};
  eng::Handle<eng::CollisionObject> ground_body;
  // Velocity of the moving floor under the feet (m/s).
  eng::Vector3 ground_velocity{0.0f};
  // Feet probe results: the feet stand on a wall at wall_point.
  bool feet_planted = false;
  eng::Vector3 wall_point{0.0f};
  eng::Vector3 wall_normal{0.0f, 0.0f, 1.0f};
  // Mantle probe results: a ledge top the climber can climb onto.
  bool can_mantle = false;
  eng::Vector3 mantle_top{0.0f};
  eng::Vector3 mantle_normal{0.0f, 0.0f, 1.0f};
  // Legs tucked this tick.
  bool legs_tucked = false;
  // The ground body is icy.
  bool on_ice = false;

  // Aim results: where the aim ray ended or hit, whether it hit a grabbable body (then
  // aim_collider), and whether a hand could grip near the aim now.
  eng::Vector3 aim_point{0.0f};
  bool aim_hit_hold = false;
  bool aim_hold_in_reach = false;
  eng::Handle<eng::CollisionObject> aim_collider;
  eng::Vector3 aim_normal{0.0f, 0.0f, 1.0f};

  // The last frame pushed (after freezing).
  ClimbInputFrame last_input;
  // Largest extra camera distance (m) of the camera zones the body is in.
  float camera_extra_distance = 0.0f;
  // Title of the last checkpoint.
  std::string checkpoint_name;
  // Where a respawn goes.
  eng::Vector3 respawn_position{0.0f};
  float respawn_yaw = 0.0f;
  // The last camp set.
  std::string camp_title;
  eng::Vector3 camp_position{0.0f};
  float camp_yaw = 0.0f;
  // Environment sampled this tick: wind (m/s), push (m/s²), wetness 0..1, the wind pushes on
  // the ground, the body is in a shelter.
  eng::Vector3 env_wind{0.0f};
  eng::Vector3 env_push{0.0f};
  float env_wet = 0.0f;
  bool env_ground_push = false;
  bool env_shelter = false;
  // Hand burns and feet blown off by wind so far.
  int burns = 0;
  int feet_blown_count = 0;
  // The current frame's assist and hard flags, copied at the start of each step.
  bool assist_active = false;
  bool hard_active = false;
  // The climber controlled and viewed on this machine; set before entering the scene.
  bool is_primary = true;
  // Co-op team slot, -1 alone.
  int team_slot = -1;
  // Co-op display name.
  std::string player_name;
  // This climber's own outfit; empty means the saved outfit.
  eng::Dictionary outfit_override;
  // A climber on a co-op client: follows net_target instead of simulating.
  bool puppet = false;
  // Network position and velocity of a puppet (a zero target means the body's own position).
  eng::Vector3 net_target{0.0f};
  eng::Vector3 net_velocity{0.0f};
  // Pull (N) of team ropes and hand links on this climber, and its direction.
  float team_tension = 0.0f;
  eng::Vector3 team_tension_dir{0.0f};
  // A team rope holds this climber (counts as a taut rope for ROPE), along team_rope_dir.
  bool team_taut = false;
  eng::Vector3 team_rope_dir{0.0f};
  // Seconds left of being dragged along the ground by a teammate.
  float team_drag = 0.0f;
  // The grippable handles on this climber's body in co-op team play (TeamHandles), or none.
  eng::Handle<eng::Node3D> handles;
  // Frames lose motion, pull and presses (race countdown).
  bool input_frozen = false;

  // --- events -------------------------------------------------------------------------------
  // The co-op network layer fires these on puppets too: a listener never assumes that the
  // climber's own step fired them.
  eng::Signal<int, int> state_changed;                    // new state, old state
  eng::Signal<int, eng::Vector3> hand_gripped;            // side, world point
  eng::Signal<int> hand_released;                         // side
  eng::Signal<int> jumped;                                // JumpKind
  eng::Signal<bool> exhausted_changed;                    // is exhausted
  eng::Signal<std::string> checkpoint_reached;            // checkpoint title
  eng::Signal<> respawned;
  eng::Signal<> teleported;
  eng::Signal<int> hand_slipped;                          // side
  eng::Signal<int> chalked;                               // side
  eng::Signal<> chalk_denied;
  eng::Signal<std::string> knocked;                       // reason
  eng::Signal<std::string> interacted;                    // kind returned by the interactable
  eng::Signal<int> hand_burned;                           // side
  eng::Signal<> feet_blown;
  eng::Signal<eng::Node*> dusted;                         // giver node or none
  eng::Signal<int, eng::Vector3> emoted;                  // emote kind, world point

  // --- input --------------------------------------------------------------------------------
  // Hands over the frame for the next step; presses and a non-zero emote stay latched until a
  // step consumes them.
  void push_input(const ClimbInputFrame& frame);
  // Returns the latched warp press and clears it (the co-op team solver reads it; the step
  // never does).
  bool take_warp_request();

  // --- queries ------------------------------------------------------------------------------
  // net_velocity for a puppet, else the body's linear velocity.
  eng::Vector3 get_body_velocity() const;
  // Hands in phase GRIPPED.
  int get_gripped_count() const;
  // Mean anchor of the gripping hands; with none, the body centre plus 1 m up.
  eng::Vector3 get_mean_anchor() const;
  eng::Vector3 get_facing_forward() const;
  eng::Vector3 get_shoulder_world(int side) const;
  // The shoulder point of a side for the body at a given position.
  eng::Vector3 _shoulder_at(const eng::Vector3& position, int side) const;
  // Grounded, mantling, or at least one hand gripping.
  bool is_secure() const;
  // World point of a co-op handle part (TeamHandle::Part) for the body where it is.
  eng::Vector3 get_part_world(int part) const;
  // The same for the body at a given position.
  eng::Vector3 part_at(const eng::Vector3& position, int part) const;
  // The body's queries ignore these bodies (the body itself and its team handles).
  const std::vector<eng::ObjectId>& query_exclusions() const { return _exclude; }

  // --- operations ---------------------------------------------------------------------------
  // Adds a grippable body of the co-op handles to the bodies the climber's queries ignore.
  void exclude_from_queries(eng::ObjectId body);
  // Creates the climber's co-op grab handles (child "TeamHandles") once and leaves their
  // bodies out of all its own queries; later calls do nothing.
  void enable_team_handles();
  // Both hands get full chalk and no slip; fires dusted with the giver.
  void dust_hands(eng::Node* giver = nullptr);
  // Knocks the climber off with a velocity applied at the next step.
  void shove(const eng::Vector3& velocity, const std::string& reason);
  // Knocks the climber off its holds (leg obstacles).
  void knock_off(const std::string& reason);
  // Requests a move applied at the next step; the facing turns at once.
  void teleport(const eng::Vector3& position, float yaw);
  bool is_teleporting() const { return _teleport_pending; }
  // Returns to the respawn point (the move follows at the next step).
  void respawn();
  // The nearest usable interactable in range, or none.
  IInteractable* find_interactable() const;
  // A checkpoint or belay ring reached: moves the respawn point (in hard difficulty only for
  // camps, the summit and the base camp) and fires checkpoint_reached for a new title.
  void set_checkpoint(const eng::Vector3& point, float yaw, const std::string& title);
  // Remembers the camp and makes it the respawn point, in every difficulty.
  void set_camp(const eng::Vector3& point, float yaw, const std::string& title);
  // Travel to a camp: the camp becomes the respawn point and the title the checkpoint name
  // (silently), the climber is teleported there with fresh hands.
  void warp_to(const eng::Vector3& point, float yaw, const std::string& title);

  // --- gear and outfit ----------------------------------------------------------------------
  // Writes gear modifiers (tuning key -> number) into the record, always from the base values
  // taken at the first application: never compounding.
  void apply_gear(const eng::Dictionary& modifiers);
  // The outfit override when set, else the saved equipped outfit (slot -> item id).
  eng::Dictionary get_outfit() const;
  // Dresses this climber in its own outfit (empty: back to the saved one), with its gear,
  // visual and rope colours.
  void set_outfit_override(const eng::Dictionary& outfit);

  // ICameraZoneReceiver: camera_extra_distance follows the largest extra of the zones.
  void add_camera_zone(const eng::Node& zone, float extra_distance) override;
  void remove_camera_zone(const eng::Node& zone) override;

  // Burns a gripping hand off a hot body: it lets go and may not reach for 0.9 s nor touch the
  // same body for 1 s. Ignored for a puppet.
  void burn_hand(HandGrip& hand);
  // Burns every hand gripping that body; returns how many (0 for a puppet).
  int burn_hands_on(const eng::Node* body);

  // --- hands --------------------------------------------------------------------------------
  // Lets a gripping hand go; with cooldown it may not reach for a moment nor retake the body.
  void _release_hand(HandGrip& hand, bool with_cooldown = false);
  void _release_all(bool with_cooldown);
  // The grip search near the current aim point from a shoulder with a reach; ignored: a body
  // id to skip (0 none).
  std::optional<Grip> _find_grip(eng::PhysicsWorld& space, const eng::Vector3& shoulder, float reach,
                                 eng::ObjectId ignored) const;

  // ISaveListener
  void on_save_changed(std::string_view what) override;

 protected:
  void _ready() override;
  void _integrate(eng::PhysicsWorld& world, eng::BodyState& body, double dt) override;

 private:
  // One integration step (the body's state in, the new velocity and position out).
  void _step(eng::PhysicsWorld& space, eng::BodyState& body, float dt);
  void _puppet_step(eng::PhysicsWorld& space, eng::BodyState& body, float dt);
  eng::Basis _facing_basis() const;
  bool _is_grabbable(const eng::CollisionObject* body) const;
  IBelayRope* _rope() const;

  // Aim, grip search and hands.
  void _update_aim(eng::PhysicsWorld& space, const eng::Vector3& position, const ClimbInputFrame& frame);
  void _update_hands(eng::PhysicsWorld& space, const eng::Vector3& position, const ClimbInputFrame& frame, float dt);
  void _refresh_puppet_hands(float dt);

  // Ground, feet, mantling and states.
  void _probe_ground(eng::PhysicsWorld& space, const eng::Vector3& position, const eng::Vector3& velocity, float dt);
  void _check_leg_obstacles(eng::PhysicsWorld& space, const eng::Vector3& position, const ClimbInputFrame& frame);
  void _probe_feet(eng::PhysicsWorld& space, const eng::Vector3& position);
  void _probe_mantle(eng::PhysicsWorld& space, const eng::Vector3& position);
  void _resolve_state();
  void _update_facing(const ClimbInputFrame& frame, float dt);
  // The mantle jump: lets go and climbs onto mantle_top (state MANTLING without an event).
  void _start_mantle();
  void _end_mantle();

  // Locomotion, jumps and arm ropes.
  eng::Vector3 _apply_locomotion(const eng::Vector3& position, const eng::Vector3& velocity,
                                 const ClimbInputFrame& frame, const eng::Vector3& gravity, float dt);
  // The touch assistant's air steering toward a target hold.
  eng::Vector3 _assist_air_steer(const eng::Vector3& position, const eng::Vector3& velocity, const eng::Vector3& target,
                                 float dt) const;
  // The mantle's rise and then its move onto the ledge (velocity set, not added).
  eng::Vector3 _mantle_motion(const eng::Vector3& position, float dt);
  eng::Vector3 _apply_jump(const eng::Vector3& position, const eng::Vector3& velocity, const ClimbInputFrame& frame);
  // Moves the position; leaves the corrected velocity in _rope_velocity.
  eng::Vector3 _solve_ropes(const eng::Vector3& position, const eng::Vector3& velocity, const ClimbInputFrame& frame,
                            float dt);

  // Fatigue, chalk, environment, loads and emotes.
  void _sample_env(const eng::Vector3& position);
  void _update_chalk(float dt);
  eng::Vector3 _apply_env(const eng::Vector3& velocity, float dt);
  void _update_fatigue(const eng::Vector3& position, const ClimbInputFrame& frame, float dt);
  void _report_loads();
  void _do_emote(int kind, const ClimbInputFrame& frame, const eng::Vector3& position);
  void _set_exhausted(bool value);
  // Both hands at full strength and untired, the climber not exhausted (respawns and warps).
  void _refresh_hands();
  // Takes a jump's cost (scaled for easy and hard) from every gripping hand.
  void _spend(float cost);
  // A hand slips off its hold (tired when weak).
  void _slip_off(HandGrip& hand);
  void _update_camera_extra();

  // The frame the next step consumes.
  ClimbInputFrame _frame;
  // Press latches, set by push_input and cleared by the step that consumes them.
  bool _jump_latch = false;
  bool _respawn_latch = false;
  bool _chalk_latch = false;
  bool _clip_latch = false;
  bool _warp_latch = false;
  int _emote_latch = 0;
  // Timers (s), counted down by the step and floored at 0.
  float _coyote_time = 0.0f;
  float _jump_lock = 0.0f;  // the ground probe is off while it runs
  float _knock_cooldown = 0.0f;
  float _feet_blown_time = 0.0f;
  float _emote_cooldown = 0.0f;
  // The mantle: running, time, phase (0 rise, 1 forward) and target.
  bool _mantling = false;
  float _mantle_time = 0.0f;
  int _mantle_phase = 0;
  eng::Vector3 _mantle_target{0.0f};
  // The pending teleport.
  bool _teleport_pending = false;
  eng::Vector3 _teleport_target{0.0f};
  // The pending shove velocity (zero: none).
  eng::Vector3 _shove_velocity{0.0f};
  // Camera zones: zone object id -> extra camera distance (m).
  std::vector<std::pair<eng::ObjectId, float>> _camera_zones;
  // Bodies the climber's own queries ignore.
  std::vector<eng::ObjectId> _exclude;
  // The velocity the arm-rope solver left.
  eng::Vector3 _rope_velocity{0.0f};
  // The ground body's world transform at the previous step.
  eng::Transform3D _prev_ground_transform;
  // Base values of the gear keys (in GEAR_KEYS order), taken at the first gear application.
  std::optional<std::array<float, ClimberConfig::GEAR_KEYS.size()>> _gear_base;
  // The body velocity at the start of the step (the grab speed source).
  eng::Vector3 _grab_velocity{0.0f};
};

}  // namespace tez
