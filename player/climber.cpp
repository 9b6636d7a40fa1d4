/*
 * Moves one climber by rewriting a rigid body's velocity, and where needed its position, in the
 * physics step. push_input stores the held controls and latches the presses, which the step later
 * consumes. The step first probes the surroundings and updates the hands, then picks a single
 * state from the results; walking, wind and jumps act on the velocity before the arm ropes and the
 * safety rope correct it, and fatigue comes last. Later stages read what earlier ones left in
 * members, so their order matters. A puppet skips all this and follows its network target. Signal
 * listeners may destroy the climber, hence the handle checks between stages.
 */
#include "player/climber.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "coop/team_handle.h"
#include "coop/team_handles.h"
#include "core/gear_catalog.h"
#include "core/phys_layers.h"
#include "core/save_game.h"
#include "engine/core/math_funcs.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "player/i_belay_rope.h"
#include "player/i_interactable.h"
#include "player/i_outfit_wearer.h"
#include "player/node_tag.h"
#include "world/hold.h"
#include "world/i_load_receiver.h"
#include "world/env/env_zone.h"
#include "world/mech/mech_body.h"

namespace tez {

namespace {

const eng::Vector3 UP(0.0f, 1.0f, 0.0f);

float count_down(float t, float dt) { return std::max(0.0f, t - dt); }

bool is_zero(const eng::Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// A carried floor velocity never exceeds this (m/s): a snapping platform cannot fling anyone.
constexpr float MAX_CARRY_SPEED = 12.0f;

// The knock text of a leg obstacle that names none.
constexpr std::string_view LEG_KNOCK_REASON = "Ноги задели препятствие — сбило!";

// Checkpoint titles that still move the respawn point in hard difficulty.
constexpr std::array<std::string_view, 3> HARD_RESPAWN_PREFIXES = {"Лагерь", "Вершина", "Базовый"};

eng::Vector3 horizontal(const eng::Vector3& v) { return eng::Vector3(v.x, 0.0f, v.z); }

eng::Vector3 normalized_or(const eng::Vector3& v, const eng::Vector3& fallback) {
  const float len2 = glm::dot(v, v);
  // An infinite or NaN length fails the test as well, so broken input yields the fallback instead
  // of spreading.
  return len2 > 1e-12f && std::isfinite(len2) ? v / std::sqrt(len2) : fallback;
}

// The frame's look direction made unit length; a zero (or broken) one means the facing.
eng::Vector3 look_direction(const ClimbInputFrame& frame, const eng::Vector3& facing) {
  const eng::Vector3 d = normalized_or(frame.look_dir, eng::Vector3(0.0f));
  // The squared length is now either 1 or 0, so 0.5 tells the two apart without an exact
  // comparison.
  return glm::dot(d, d) < 0.5f ? facing : d;
}

float hand_wetness(const eng::Vector3& point) {
  return EnvZone::all().empty() ? 0.0f : EnvZone::wet_point(point);
}

// The bodies a query ignores: the climber's own list, plus one more body (0: none) copied
// into storage only then, so that the usual step copies nothing.
std::span<const eng::ObjectId> exclusions_plus(const std::vector<eng::ObjectId>& own, eng::ObjectId extra,
                                               std::vector<eng::ObjectId>& storage) {
  // The returned span points either into the climber's own list or into storage, so both must
  // outlive its use.
  if (extra == 0) return own;
  storage.reserve(own.size() + 1);
  storage.assign(own.begin(), own.end());
  storage.push_back(extra);
  return storage;
}

}  // namespace

Climber::Climber(std::string name) : eng::RigidBody(std::move(name)) { set_integration_enabled(true); }

Climber::~Climber() = default;

// --- set-up ------------------------------------------------------------------------------------

void Climber::_ready() {
  set_mass(config.mass);
  set_use_gravity(true);
  set_gravity_scale(config.gravity_scale);
  set_linear_damp(config.linear_damp);
  // The body never turns by physics; the facing is kept apart in facing_yaw.
  set_lock_rotation(true);
  set_ccd_enabled(true);
  set_collision_layer(PhysLayers::PLAYER);
  set_collision_mask(PhysLayers::PLAYER_MASK);
  // Without contact friction, ground speed is governed by _apply_locomotion and walls do not hold
  // the capsule back.
  set_friction(0.0f);
  set_bounce(0.0f);
  const eng::Shape capsule = eng::Shape::capsule(config.capsule_radius, config.capsule_height);
  // A collision shape already among the children is reused and resized, so the body does not get a
  // second one.
  eng::CollisionShape* shape = nullptr;
  for (const auto& child : children())
    if ((shape = dynamic_cast<eng::CollisionShape*>(child.get()))) break;
  if (shape)
    shape->set_shape(capsule);
  else
    make_child<eng::CollisionShape>("CollisionShape", capsule);

  hands = {HandGrip(LEFT), HandGrip(RIGHT)};
  for (HandGrip& h : hands) h.reset_fatigue(config.hand_max_strength);
  // The climber's own body heads the list, because rays and spheres that start inside the capsule
  // would otherwise hit it.
  _exclude = {object_id()};
  // Handles made before the climber entered the scene stay out of its queries.
  if (const auto* own = dynamic_cast<const TeamHandles*>(handles.get()))
    for (eng::ObjectId id : own->rids()) exclude_from_queries(id);

  stamina = config.hand_max_strength;
  const eng::Transform3D& xf = global_transform();
  facing_yaw = xf.basis.get_euler().y;
  // Until a checkpoint or camp is set, a respawn leads back to where the climber entered the
  // scene.
  respawn_position = camp_position = xf.origin;
  respawn_yaw = camp_yaw = facing_yaw;

  add_to_group("climbers");
  if (is_primary) add_to_group("local_climber");
  add_to_group("save_listeners");
  // This comes before the gear, because get_outfit reads the saved equipment when no override is
  // set.
  SaveGame::ensure();
  apply_gear(GearCatalog::mods_for(get_outfit()));
}

void Climber::on_save_changed(std::string_view what) {
  if (what != "equip" && what != "load" && what != "reset") return;
  // An override outfit hides the saved one, so changes to the save do not touch its gear.
  if (!outfit_override.empty()) return;
  apply_gear(GearCatalog::mods_for(SaveGame::equipped));
}

// --- input -------------------------------------------------------------------------------------

void Climber::push_input(const ClimbInputFrame& frame) {
  // Emotes are latched before freezing, so they work during a race countdown.
  if (frame.emote != ClimbInputFrame::EMOTE_NONE && !puppet) _emote_latch = frame.emote;
  ClimbInputFrame f = frame;
  // Grab and look inputs pass through while frozen, so a climber already holding on does not let
  // go.
  if (input_frozen) {
    f.move = eng::Vector2(0.0f);
    f.move_world = eng::Vector3(0.0f);
    f.pull = false;
    f.jump_pressed = f.respawn_pressed = f.chalk_pressed = f.clip_pressed = f.warp_pressed = false;
    f.emote = ClimbInputFrame::EMOTE_NONE;
  }
  _frame = f;
  last_input = f;
  // A puppet's step consumes no press, so only the warp press (read by the team) is kept.
  if (!puppet) {
    // Several frames may arrive between two physics steps; collecting presses with "or" keeps a
    // short one until a step consumes it.
    _jump_latch |= f.jump_pressed;
    _respawn_latch |= f.respawn_pressed;
    _chalk_latch |= f.chalk_pressed;
    _clip_latch |= f.clip_pressed;
  }
  _warp_latch |= f.warp_pressed;
}

// Reading clears the request, so one press gives one warp.
bool Climber::take_warp_request() {
  const bool wanted = _warp_latch;
  _warp_latch = false;
  return wanted;
}

// --- the integration step ----------------------------------------------------------------------

void Climber::_integrate(eng::PhysicsWorld& world, eng::BodyState& body, double dt) {
  _step(world, body, static_cast<float>(dt));
}

void Climber::_step(eng::PhysicsWorld& space, eng::BodyState& body, float dt) {
  if (puppet) {
    _puppet_step(space, body, dt);
    return;
  }
  const eng::Handle<Climber> self(this);
  // The step works on a copy, so a listener that pushes new input during the step does not change
  // it halfway.
  const ClimbInputFrame frame = _frame;
  eng::Vector3 pos = body.transform.origin;
  eng::Vector3 v = body.linear_velocity;

  // A requested teleport takes the whole step: the probes would otherwise mix the old place with
  // the new one.
  if (_teleport_pending) {
    _teleport_pending = false;
    // A shove still waiting is dropped, so it cannot throw the climber off the new spot.
    _shove_velocity = eng::Vector3(0.0f);
    _release_all(false);
    _end_mantle();
    body.transform.origin = _teleport_target;
    body.linear_velocity = eng::Vector3(0.0f);
    body.angular_velocity = eng::Vector3(0.0f);
    // The rope is told after the hands are free and the body has its new position; it then either
    // lays itself out again or unclips.
    if (IBelayRope* rope = _rope()) rope->on_climber_teleported(_teleport_target);
    return;
  }
  if (_respawn_latch) {
    _respawn_latch = false;
    // A jump pressed before the respawn would otherwise fire at the respawn point.
    _jump_latch = false;
    // This only requests the move; the teleport itself happens in the next step.
    respawn();
    return;
  }

  _coyote_time = count_down(_coyote_time, dt);
  _jump_lock = count_down(_jump_lock, dt);
  if (!is_zero(_shove_velocity)) {
    // The shove replaces the horizontal velocity but keeps the larger vertical one: falling at 4
    // m/s with a shove of 3 m/s upward gives 3 m/s upward.
    v = eng::Vector3(_shove_velocity.x, std::max(v.y, _shove_velocity.y), _shove_velocity.z);
    _shove_velocity = eng::Vector3(0.0f);
    // For a quarter of a second _probe_ground finds no floor, so ground movement cannot brake the
    // shove at once; clearing the coyote time also rules out a ground jump.
    _jump_lock = 0.25f;
    _coyote_time = 0.0f;
  }
  // Kept in members for methods that get no input frame, such as _spend and set_checkpoint.
  assist_active = frame.assist;
  hard_active = frame.hard;
  _knock_cooldown = count_down(_knock_cooldown, dt);
  _feet_blown_time = count_down(_feet_blown_time, dt);
  // Taken before locomotion and the ropes change the velocity; a hand that grips in this step
  // records its speed from it.
  _grab_velocity = v;

  _sample_env(pos);

  if (_clip_latch) {
    _clip_latch = false;
    // Something to interact with takes the press before the rope does, so the same button does not
    // also clip or unclip.
    if (IInteractable* it = find_interactable()) {
      const std::string kind = it->interact(*this);
      // The interaction may have destroyed the climber; the result is a local copy, but the signal
      // is a member.
      if (!self) return;
      interacted.emit(kind);
    } else if (IBelayRope* rope = _rope()) {
      rope->toggle_clip();
    }
    if (!self) return;
  }

  // The ground comes before the aim, because the aim ray ignores a moving car the climber stands
  // in.
  _probe_ground(space, pos, v, dt);
  _update_aim(space, pos, frame);

  _emote_cooldown = count_down(_emote_cooldown, dt);
  if (_emote_latch != ClimbInputFrame::EMOTE_NONE) {
    const int kind = _emote_latch;
    // The latch is cleared during the cooldown too, so an early emote is dropped, not played late.
    _emote_latch = ClimbInputFrame::EMOTE_NONE;
    if (_emote_cooldown <= 0.0f) _do_emote(kind, frame, pos);
  }

  _update_chalk(dt);
  // The hands need the new aim point and ground contact, and the feet and ledge probes after them
  // need to know which hands hold.
  _update_hands(space, pos, frame, dt);
  _check_leg_obstacles(space, pos, frame);
  _probe_feet(space, pos);
  _probe_mantle(space, pos);
  // Placed after the probes, since it combines their results, and before the motion, which
  // switches on the state.
  _resolve_state();
  if (!self) return;

  v = _apply_locomotion(pos, v, frame, body.total_gravity, dt);
  v = _apply_env(v, dt);
  v = _apply_jump(pos, v, frame);
  if (!self) return;

  pos = _solve_ropes(pos, v, frame, dt);
  // _solve_ropes returns the position and leaves the matching velocity in this member.
  v = _rope_velocity;

  if (IBelayRope* rope = _rope(); rope && rope->is_clipped()) {
    // A jump that has just released the hands already counts as insecure here, so the rope can act
    // in the same step.
    const RopeMotion m = rope->constrain(pos, v, dt, is_secure(), frame);
    pos = m.position;
    v = m.velocity;
  }

  _update_fatigue(pos, frame, dt);
  _update_facing(frame, dt);
  _report_loads();
  if (!self) return;

  body.linear_velocity = v;
  // The body's own position is left alone unless a rope really moved it.
  if (glm::distance(pos, body.transform.origin) > 1e-6f) body.transform.origin = pos;

  if (pos.y < config.kill_height) respawn();
}

void Climber::_puppet_step(eng::PhysicsWorld& space, eng::BodyState& body, float dt) {
  // Presses pushed before the climber became a puppet never fire later.
  _jump_latch = _respawn_latch = _chalk_latch = _clip_latch = false;
  _emote_latch = ClimbInputFrame::EMOTE_NONE;
  // A target of exactly zero is read as "none received yet", and the puppet stays where it is.
  if (is_zero(net_target)) net_target = body.transform.origin;
  body.transform.origin = net_target;
  body.linear_velocity = net_velocity;
  body.angular_velocity = eng::Vector3(0.0f);
  _grab_velocity = net_velocity;
  _sample_env(net_target);
  // The aim query is skipped for puppets that are not the primary climber.
  if (is_primary) _update_aim(space, net_target, _frame);
  _refresh_puppet_hands(dt);
  _report_loads();
}

IBelayRope* Climber::_rope() const { return dynamic_cast<IBelayRope*>(tether.get()); }

// --- queries -----------------------------------------------------------------------------------

eng::Vector3 Climber::get_body_velocity() const { return puppet ? net_velocity : linear_velocity(); }

int Climber::get_gripped_count() const {
  return static_cast<int>(std::count_if(hands.begin(), hands.end(), [](const HandGrip& h) { return h.is_gripped(); }));
}

eng::Vector3 Climber::get_mean_anchor() const {
  eng::Vector3 sum(0.0f);
  int n = 0;
  for (const HandGrip& h : hands) {
    if (!h.is_gripped()) continue;
    sum += h.anchor_world;
    ++n;
  }
  // Without a gripping hand, the point 1 m above the centre stands in.
  return n > 0 ? sum / static_cast<float>(n) : global_position() + UP;
}

eng::Vector3 Climber::get_facing_forward() const {
  // Yaw 0 looks along -z and a quarter turn of +90 degrees along -x; yaw_of in _update_facing is
  // the inverse.
  return eng::Vector3(-std::sin(facing_yaw), 0.0f, -std::cos(facing_yaw));
}

eng::Basis Climber::_facing_basis() const { return eng::Basis(UP, facing_yaw); }

eng::Vector3 Climber::get_shoulder_world(int side) const { return _shoulder_at(global_position(), side); }

// The position is a parameter because the rope solver and the probes ask about places not yet
// written to the body.
eng::Vector3 Climber::_shoulder_at(const eng::Vector3& position, int side) const {
  const float x = side == LEFT ? -config.shoulder_width : config.shoulder_width;
  return position + _facing_basis().xform(eng::Vector3(x, config.shoulder_height, 0.0f));
}

bool Climber::is_secure() const { return grounded || _mantling || get_gripped_count() > 0; }

eng::Vector3 Climber::get_part_world(int part) const { return part_at(global_position(), part); }

eng::Vector3 Climber::part_at(const eng::Vector3& position, int part) const {
  const eng::Basis r = _facing_basis();
  switch (part) {
    case TeamHandle::HAND_L:
    case TeamHandle::HAND_R: {
      const int side = part == TeamHandle::HAND_L ? LEFT : RIGHT;
      const HandGrip& h = hands[static_cast<std::size_t>(side)];
      // A gripping hand is reported at its anchor and a reaching one at its reach point, whatever
      // position was passed in.
      if (h.is_gripped()) return h.anchor_world;
      if (h.is_reaching()) return h.reach_point;
      const float sign = side == LEFT ? -1.0f : 1.0f;
      const eng::Vector3 s = _shoulder_at(position, side);
      // In the air without a grip the hands are held 0.55 m above the shoulders; otherwise a free
      // hand hangs 0.5 m below.
      if (!grounded && get_gripped_count() == 0) return s + UP * 0.55f + r.xform(eng::Vector3(sign * 0.12f, 0.0f, 0.0f));
      return s - UP * 0.5f + r.xform(eng::Vector3(sign * 0.08f, 0.0f, 0.05f));
    }
    case TeamHandle::PACK:
      return position + UP * 0.12f + r.xform(eng::Vector3(0.0f, 0.0f, 0.24f));
    case TeamHandle::FOOT_L:
    case TeamHandle::FOOT_R: {
      const float sign = part == TeamHandle::FOOT_L ? -1.0f : 1.0f;
      // Tucked legs bring the feet up from 0.78 m to 0.42 m below the centre.
      const float d = legs_tucked ? 0.42f : 0.78f;
      const float f = feet_planted ? -0.05f : 0.0f;
      return position - UP * d + r.xform(eng::Vector3(sign * 0.11f, 0.0f, f));
    }
    default:
      return position;
  }
}

// --- operations --------------------------------------------------------------------------------

void Climber::exclude_from_queries(eng::ObjectId body) {
  // Id 0 means no body, and repeated ids are dropped, so callers may register the same body twice.
  if (body != 0 && std::find(_exclude.begin(), _exclude.end(), body) == _exclude.end()) _exclude.push_back(body);
}

void Climber::enable_team_handles() {
  if (handles) return;
  auto team_handles = std::make_unique<TeamHandles>("TeamHandles");
  team_handles->climber = eng::Handle<Climber>(this);
  TeamHandles* added = add_child(std::move(team_handles));
  handles = eng::Handle<eng::Node3D>(added);
  // Keeps the climber's own handles out of its grip and ground searches; _ready rebuilds the list
  // and adds them again.
  for (eng::ObjectId id : added->rids()) exclude_from_queries(id);
}

void Climber::dust_hands(eng::Node* giver) {
  // Both hands are filled whether they grip or not, unlike chalking, which needs a free hand.
  for (HandGrip& h : hands) {
    h.chalk = 1.0f;
    h.slip = 0.0f;
  }
  dusted.emit(giver);
}

void Climber::shove(const eng::Vector3& velocity, const std::string& reason) {
  // Shoves and knocks share one 0.8 s cooldown, so either of them blocks the next. A shove is also
  // refused while a teleport waits.
  if (puppet || _knock_cooldown > 0.0f || _teleport_pending) return;
  _knock_cooldown = 0.8f;
  _release_all(true);
  // Set after the release, which gave each hand its regrab delay; here 0.45 s replaces that value
  // whatever it was.
  for (HandGrip& h : hands) h.cooldown = 0.45f;
  _end_mantle();
  // Held until the next step, which merges it with the body's velocity of that moment.
  _shove_velocity = velocity;
  knocked.emit(reason);
}

void Climber::knock_off(const std::string& reason) {
  if (puppet || _knock_cooldown > 0.0f) return;
  _knock_cooldown = 0.8f;
  _release_all(true);
  // Here the longer of the regrab delay and 0.45 s stays. Unlike shove, a knock leaves velocity
  // and mantling alone.
  for (HandGrip& h : hands) h.cooldown = std::max(h.cooldown, 0.45f);
  knocked.emit(reason);
}

void Climber::teleport(const eng::Vector3& position, float yaw) {
  if (puppet) return;
  // The body moves in the next physics step; the yaw changes and the signal fires at once, so
  // listeners run before the move.
  _teleport_pending = true;
  _teleport_target = position;
  facing_yaw = yaw;
  teleported.emit();
}

void Climber::respawn() {
  if (puppet) return;
  teleport(respawn_position, respawn_yaw);
  // The hands get full strength back right away, although their grips are released only when the
  // teleport is carried out.
  _refresh_hands();
  respawned.emit();
}

IInteractable* Climber::find_interactable() const {
  if (!is_inside_tree()) return nullptr;
  const eng::Vector3 here = global_position();
  IInteractable* best = nullptr;
  float best_d = std::numeric_limits<float>::infinity();
  for (IInteractable* it : tree()->members<IInteractable>("interactables")) {
    if (!is_primary && it->is_local_only()) continue;
    if (!it->can_interact(*this)) continue;
    const float d = glm::distance(it->get_interact_point(), here);
    // Each object must be within its own radius, then the nearest wins: one 1.5 m away with a 2 m
    // radius beats one 1.2 m away with a 1 m radius.
    if (d < it->interact_radius() && d < best_d) {
      best = it;
      best_d = d;
    }
  }
  return best;
}

void Climber::set_checkpoint(const eng::Vector3& point, float yaw, const std::string& title) {
  // In hard difficulty only camps, the summit and the base camp move the respawn point.
  const bool moves = !hard_active || std::any_of(HARD_RESPAWN_PREFIXES.begin(), HARD_RESPAWN_PREFIXES.end(),
                                                 [&](std::string_view p) { return title.starts_with(p); });
  if (moves) {
    respawn_position = point;
    respawn_yaw = yaw;
  }
  // The title and its signal do not depend on whether the respawn point moved. The same title
  // again updates the point without a second signal.
  if (title != checkpoint_name) {
    checkpoint_name = title;
    checkpoint_reached.emit(title);
  }
}

void Climber::set_camp(const eng::Vector3& point, float yaw, const std::string& title) {
  camp_title = title;
  camp_position = point;
  camp_yaw = yaw;
  // A camp moves the respawn point in hard difficulty too, since the title check in set_checkpoint
  // is not used here.
  respawn_position = point;
  respawn_yaw = yaw;
}

void Climber::warp_to(const eng::Vector3& point, float yaw, const std::string& title) {
  set_camp(point, yaw, title);
  // Set directly, without the checkpoint signal; a later set_checkpoint with the same title then
  // stays silent as well.
  checkpoint_name = title;
  teleport(point, yaw);
  _refresh_hands();
}

void Climber::_refresh_hands() {
  for (HandGrip& h : hands) h.reset_fatigue(config.hand_max_strength);
  stamina = config.hand_max_strength;
  _set_exhausted(false);
}

// --- gear, outfit and camera zones -------------------------------------------------------------

void Climber::apply_gear(const eng::Dictionary& modifiers) {
  const auto& keys = ClimberConfig::GEAR_KEYS;
  // The unmodified values are stored on the first call only. Later changes of gear start from
  // them, so a factor of 1.1 on a base of 2.0 gives 2.2 however often it is applied.
  if (!_gear_base) {
    _gear_base.emplace();
    for (std::size_t i = 0; i < keys.size(); ++i) (*_gear_base)[i] = config.get(keys[i]).value_or(0.0f);
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const float base = (*_gear_base)[i];
    float value = base;
    const eng::Variant* mod = modifiers.get(keys[i]);
    // A missing, non-numeric or non-finite modifier restores the base value, which is how taking
    // gear off undoes its effect.
    if (mod && mod->is_number() && std::isfinite(mod->as_float())) {
      const float m = static_cast<float>(mod->as_float());
      // Some keys carry the final value itself; the rest carry a factor on the base.
      value = ClimberConfig::is_gear_absolute(keys[i]) ? m : base * m;
    }
    config.set(keys[i], value);
  }
}

eng::Dictionary Climber::get_outfit() const {
  if (!outfit_override.empty()) return outfit_override;
  return SaveGame::equipped;
}

void Climber::set_outfit_override(const eng::Dictionary& outfit) {
  outfit_override = outfit;
  // Dressing the visual runs other code that may remove the climber, so the handle is checked
  // before the rope is reached.
  const eng::Handle<Climber> self(this);
  apply_gear(GearCatalog::mods_for(get_outfit()));
  eng::Node* visual = find_child("Visual");
  if (auto* wearer = dynamic_cast<IOutfitWearer*>(visual); wearer && visual->is_ready())
    wearer->apply_outfit(get_outfit());
  if (!self) return;
  eng::Node* rope = tether.get();
  // A rope that is not ready yet is skipped; BelayRope picks its colours itself in its own _ready.
  if (auto* listener = dynamic_cast<ISaveListener*>(rope); listener && rope->is_ready())
    listener->on_save_changed("equip");
}

void Climber::add_camera_zone(const eng::Node& zone, float extra_distance) {
  const eng::ObjectId id = zone.object_id();
  auto it = std::find_if(_camera_zones.begin(), _camera_zones.end(), [id](const auto& e) { return e.first == id; });
  // Entering a zone again replaces its distance, so one removal is enough to clear it.
  if (it != _camera_zones.end())
    it->second = extra_distance;
  else
    _camera_zones.emplace_back(id, extra_distance);
  _update_camera_extra();
}

void Climber::remove_camera_zone(const eng::Node& zone) {
  const eng::ObjectId id = zone.object_id();
  std::erase_if(_camera_zones, [id](const auto& e) { return e.first == id; });
  _update_camera_extra();
}

void Climber::_update_camera_extra() {
  // Overlapping zones do not add up: inside zones of 2 and 3 the result is 3, and 2 after leaving
  // the larger. Negative distances count as 0.
  float extra = 0.0f;
  for (const auto& [id, distance] : _camera_zones)
    if (std::isfinite(distance)) extra = std::max(extra, distance);
  camera_extra_distance = extra;
}

void Climber::_set_exhausted(bool value) {
  // Called in each full step by the fatigue update, so the signal must fire only on a change.
  if (value == exhausted) return;
  exhausted = value;
  exhausted_changed.emit(value);
}

// --- aim, grip search and hands ----------------------------------------------------------------

bool Climber::_is_grabbable(const eng::CollisionObject* body) const {
  return body && (body->collision_layer() & PhysLayers::REACH_MASK) != 0;
}

void Climber::_update_aim(eng::PhysicsWorld& space, const eng::Vector3& position, const ClimbInputFrame& frame) {
  const eng::Vector3 d = look_direction(frame, get_facing_forward());
  eng::Vector3 o = frame.look_origin;
  // A look origin of zero means no camera was given; one is assumed 3 m behind and 0.5 m above the
  // centre.
  if (is_zero(o)) o = position + UP * 0.5f - d * 3.0f;

  eng::ObjectId car_id = 0;
  if (grounded) {
    // Inside a car its walls would stop the aim, so its body is left out of this ray; the grip
    // search still sees it.
    if (auto* car = dynamic_cast<MechBody*>(ground_body.get()); car && car->is_inside_tree())
      car_id = car->object_id();
  }
  std::vector<eng::ObjectId> storage;
  const std::span<const eng::ObjectId> exclude = exclusions_plus(_exclude, car_id, storage);
  const eng::Vector3 end = o + d * config.aim_distance;
  const auto hit = space.intersect_ray(o, end, {.mask = PhysLayers::AIM_MASK, .exclude = exclude});

  aim_hit_hold = false;
  aim_collider.reset();
  if (!hit) {
    // A miss puts the point at the ray's full length, which _do_emote uses to tell sky from rock.
    aim_point = end;
  } else {
    aim_point = hit->position;
    aim_normal = hit->normal;
    aim_hit_hold = _is_grabbable(hit->body);
    if (aim_hit_hold) aim_collider = eng::Handle<eng::CollisionObject>(hit->body);
  }
  // A preview from the middle between the shoulders at full reach; the cooldowns and timers of the
  // single hands are not considered.
  aim_hold_in_reach =
      !exhausted && _find_grip(space, position + UP * config.shoulder_height, config.reach_length, 0).has_value();
}

// Tries the aimed hold itself, then a ray along the arm, then a small sphere at the tip of the
// reach. Later stages are more forgiving, so the order makes an exact aim win over a nearby hold.
std::optional<Climber::Grip> Climber::_find_grip(eng::PhysicsWorld& space, const eng::Vector3& shoulder, float reach,
                                                 eng::ObjectId ignored) const {
  const eng::Vector3 a = aim_point;
  const float dist = glm::distance(a, shoulder);
  // Written as a negated comparison so that a NaN distance is refused too.
  if (!(dist >= 0.01f)) return std::nullopt;
  const eng::Vector3 u = (a - shoulder) / dist;
  std::vector<eng::ObjectId> storage;
  const std::span<const eng::ObjectId> exclude = exclusions_plus(_exclude, ignored, storage);

  eng::CollisionObject* target = aim_collider.get();
  // With a target, only that body may be gripped. Dropping it when it is far away, gone or ignored
  // lets the later stages take any hold near the arm.
  if (target && (!target->is_inside_tree() || dist >= 2.0f * config.reach_length || target->object_id() == ignored))
    target = nullptr;

  // The aimed hold itself.
  if (target && dist <= reach + 0.5f * config.grab_assist_radius) return Grip{a, aim_normal, target};

  // A ray along the arm: a grabbable body on it is taken, anything else stops the reach.
  eng::Vector3 tip = shoulder + u * std::min(dist, reach);
  const eng::QueryParams along{.mask = PhysLayers::AIM_MASK, .exclude = exclude};
  if (const auto hit = space.intersect_ray(shoulder, shoulder + u * reach, along)) {
    if (_is_grabbable(hit->body) && (!target || hit->body == target)) return Grip{hit->position, hit->normal, hit->body};
    // The arm stops at whatever blocks it, so the sphere search starts there and not behind the
    // obstacle.
    tip = hit->position;
  }

  // The assist sphere at the reach tip.
  const eng::QueryParams near{.mask = PhysLayers::REACH_MASK, .exclude = exclude};
  const auto contact = space.rest_contact(tip, config.grab_assist_radius, near);
  if (!contact) return std::nullopt;
  // The sphere may touch rock beyond its centre; this limits how far the hand can stretch in
  // total.
  if (glm::distance(contact->point, shoulder) > reach + config.grab_assist_radius) return std::nullopt;
  if (!_is_grabbable(contact->body) || (target && contact->body != target)) return std::nullopt;
  return Grip{contact->point, contact->normal, contact->body};
}

void Climber::_release_hand(HandGrip& hand, bool with_cooldown) {
  // Without a grip nothing happens and no signal fires, so repeated releases do no harm.
  if (!hand.is_gripped()) return;
  hand.detach();
  if (with_cooldown) {
    hand.cooldown = config.regrab_delay;
    // While this timer runs, the grip search skips the body in ignore_rid, so a held button does
    // not catch it straight away.
    hand.ignore_timer = config.ignore_released_hold_time;
  }
  hand_released.emit(hand.side);
}

void Climber::_release_all(bool with_cooldown) {
  for (HandGrip& h : hands) {
    _release_hand(h, with_cooldown);
    // Also covers the hands that held nothing, which _release_hand skips; otherwise a free hand
    // could grab at once after a jump.
    if (with_cooldown) h.cooldown = config.regrab_delay;
  }
}

void Climber::_update_hands(eng::PhysicsWorld& space, const eng::Vector3& position, const ClimbInputFrame& frame,
                            float dt) {
  // The lower bound keeps the divisions below finite if the configured time is zero.
  const float reach_time = std::max(config.reach_time, 1e-4f);
  for (HandGrip& h : hands) {
    h.cooldown = count_down(h.cooldown, dt);
    h.ignore_timer = count_down(h.ignore_timer, dt);
    bool want = h.side == LEFT ? frame.grab_left : frame.grab_right;
    // These override the button, and a hand that already grips lets go because of them.
    if (h.tired || h.chalk_timer > 0.0f || _mantling) want = false;

    if (h.is_gripped()) {
      // Letting go or losing the anchor costs no cooldown, so the hand may reach again at once. A
      // body that has stopped being grabbable releases it with one.
      if (!want || !h.is_anchor_valid()) {
        _release_hand(h, false);
      } else if (!_is_grabbable(dynamic_cast<const eng::CollisionObject*>(h.body.get()))) {
        _release_hand(h, true);
      } else {
        h.refresh(dt);
        h.wet = hand_wetness(h.anchor_world);
      }
      continue;
    }

    const eng::Vector3 s = _shoulder_at(position, h.side);
    if (want && h.cooldown <= 0.0f) {
      h.phase = HandGrip::REACHING;
      h.extension = std::min(1.0f, h.extension + dt / reach_time);
      // Eases out: halfway through the reach time the arm has covered 75% of the way from its
      // starting to its full reach.
      const float ease = 1.0f - (1.0f - h.extension) * (1.0f - h.extension);
      const float reach = config.reach_start + (config.reach_length - config.reach_start) * ease;
      const eng::ObjectId ignored = h.ignore_timer > 0.0f ? h.ignore_rid : 0;
      const std::optional<Grip> grip = _find_grip(space, s, reach, ignored);
      const eng::Vector3 to_aim = aim_point - s;
      const float to_aim_len = glm::length(to_aim);
      h.reach_point = to_aim_len > 1e-6f ? s + to_aim * (reach / to_aim_len) : s;
      if (grip) {
        // A hold farther away than the arm's length starts with a longer arm rope, so the body is
        // not jerked; _solve_ropes then shortens it step by step.
        const float start = std::max(glm::distance(grip->point, s), config.arm_length);
        h.attach(grip->body, grip->point, grip->normal, start);
        h.grab_speed = glm::length(_grab_velocity);
        h.grab_airborne = !grounded;
        h.wet = hand_wetness(grip->point);
        hand_gripped.emit(h.side, grip->point);
      }
    } else {
      h.phase = HandGrip::IDLE;
      // The arm draws back in 70% of the time it needs to stretch, and a new reach carries on from
      // the extension that is left.
      h.extension = std::max(0.0f, h.extension - dt / (0.7f * reach_time));
      h.reach_point = s;
    }
  }
}

void Climber::_refresh_puppet_hands(float dt) {
  for (HandGrip& h : hands) {
    if (!h.is_gripped() || !h.is_anchor_valid()) continue;
    // Hands on a teammate's handle are passed over; the other grips keep following their anchors.
    if (dynamic_cast<const TeamHandle*>(h.body.get())) continue;
    h.refresh(dt);
  }
}

// --- emotes ------------------------------------------------------------------------------------

void Climber::_do_emote(int kind, const ClimbInputFrame& frame, const eng::Vector3& position) {
  // The same ray as the aim's, so that an aim into the sky is no hit.
  const eng::Vector3 d = look_direction(frame, get_facing_forward());
  eng::Vector3 o = frame.look_origin;
  if (is_zero(o)) o = position + UP * 0.5f - d * 3.0f;

  // A miss lies a full aim distance away, so a point more than 0.5 m short of that counts as rock.
  // Points within 1.2 m of the climber do not count.
  const bool hit = glm::distance(aim_point, o) < config.aim_distance - 0.5f && glm::distance(aim_point, position) > 1.2f;
  if (kind == ClimbInputFrame::EMOTE_SMART) {
    const float max = config.hand_max_strength;
    // With a full strength of 100, weak means a stamina below 30 or, when hanging, a gripping hand
    // below 35. A weak climber calls for help only off the ground.
    bool weak = exhausted || stamina < 0.3f * max;
    if (!weak && get_gripped_count() > 0 && !grounded)
      for (const HandGrip& h : hands) weak = weak || (h.is_gripped() && h.strength < 0.35f * max);
    if (!grounded && weak)
      kind = ClimbInputFrame::EMOTE_HELP;
    else
      kind = hit ? ClimbInputFrame::EMOTE_PING : ClimbInputFrame::EMOTE_WAVE;
  }
  eng::Vector3 point = aim_point;
  // A ping into the sky is placed 25 m along the look, so that it still has a position.
  if (kind == ClimbInputFrame::EMOTE_PING && !hit) point = o + d * 25.0f;
  if (kind == ClimbInputFrame::EMOTE_HELP || kind == ClimbInputFrame::EMOTE_WAVE) point = position + UP * 0.9f;
  _emote_cooldown = 0.6f;
  emoted.emit(kind, point);
}

// --- ground, feet, mantling and states ---------------------------------------------------------

void Climber::_probe_ground(eng::PhysicsWorld& space, const eng::Vector3& position, const eng::Vector3& velocity,
                            float dt) {
  // Remembered before the reset, because the floor's velocity is worked out only when the same
  // body is underfoot again.
  const eng::ObjectId previous = ground_body ? ground_body->object_id() : 0;
  grounded = false;
  on_ice = false;
  ground_body.reset();
  ground_velocity = eng::Vector3(0.0f);
  // While the lock runs no floor is found, so a jump is not cancelled by the ground it has just
  // left.
  if (_jump_lock > 0.0f || _mantling) return;

  // A sphere a little smaller than the capsule's bottom cap, reaching a little below it.
  const float radius = 0.85f * config.capsule_radius;
  // The sphere's lowest point lies ground_probe_depth below the capsule's bottom, as the radius
  // cancels out.
  const eng::Vector3 center =
      position - UP * (0.5f * config.capsule_height - radius + config.ground_probe_depth);
  std::optional<eng::RestContact> contact =
      space.rest_contact(center, radius, {.mask = PhysLayers::BODY_SUPPORT_MASK, .exclude = _exclude});
  if (!contact) return;
  // A moving floor wins over static ground under the same feet.
  if (!dynamic_cast<const MechBody*>(contact->body)) {
    const auto moving = space.rest_contact(center, radius, {.mask = PhysLayers::MECHANISMS, .exclude = _exclude});
    if (moving && moving->normal.y >= config.floor_min_normal_y) contact = moving;
  }

  eng::CollisionObject* body = contact->body;
  const eng::Transform3D& xf = body->global_transform();
  eng::Vector3 carry(0.0f);
  // The first step on a body gives no carry, because the stored transform belongs to another one.
  // Afterwards, a floor that moves 0.05 m in 0.02 s carries at 2.5 m/s.
  if (contact->body_id == previous) {
    // Where the body-fixed point now at the contact was one step ago.
    const eng::Vector3 before = _prev_ground_transform.xform(xf.xform_inv(contact->point));
    carry = eng::clamp_length((contact->point - before) / std::max(dt, 0.0001f), MAX_CARRY_SPEED);
  }
  _prev_ground_transform = xf;

  if (contact->normal.y < config.floor_min_normal_y) return;
  // Someone rising clearly faster than the floor is leaving it: on a lift going up at 3 m/s the
  // limit is 5.5 m/s.
  if (velocity.y > 2.5f + std::max(carry.y, 0.0f)) return;
  grounded = true;
  ground_point = contact->point;
  ground_normal = contact->normal;
  ground_body = eng::Handle<eng::CollisionObject>(body);
  ground_velocity = carry;
  // Filled up in each step on the ground, so it starts to run down only after the climber leaves
  // it.
  _coyote_time = config.coyote_time;
  on_ice = NodeTag::has(*body, "ice");
}

void Climber::_check_leg_obstacles(eng::PhysicsWorld& space, const eng::Vector3& position,
                                   const ClimbInputFrame& frame) {
  // The feet are probed after this, so feet_planted still tells how they stood in the last step.
  const bool hanging = get_gripped_count() > 0 && !grounded && !feet_planted && !_mantling;
  legs_tucked = frame.tuck && !grounded && !_mantling;
  if (!hanging || _knock_cooldown > 0.0f) return;

  const eng::QueryParams params{.mask = PhysLayers::LIMBS, .exclude = _exclude, .include_triggers = true};
  std::array<eng::OverlapHit, 1> hit;
  // Tucking lifts the probe from 0.58 m to 0.22 m below the centre, so low obstacles pass
  // underneath.
  std::size_t found = space.overlap_sphere(position - UP * (legs_tucked ? 0.22f : 0.58f), 0.11f, params, hit);
  // Straight legs get a second probe higher up; together the two cover about 0.29 m to 0.69 m
  // below the centre.
  if (found == 0 && !legs_tucked) found = space.overlap_sphere(position - UP * 0.4f, 0.11f, params, hit);
  if (found == 0 || !hit[0].body) return;
  const eng::Variant& reason = hit[0].body->get_meta("knock_reason");
  knock_off(reason.is_string() ? reason.as_string() : std::string(LEG_KNOCK_REASON));
}

void Climber::_probe_feet(eng::PhysicsWorld& space, const eng::Vector3& position) {
  feet_planted = false;
  // Feet need a gripping hand, and after a gust has blown them off they stay off until the timer
  // ends.
  if (get_gripped_count() == 0 || _feet_blown_time > 0.0f) return;
  const eng::Vector3 forward = get_facing_forward();
  const eng::QueryParams params{.mask = PhysLayers::BODY_SUPPORT_MASK, .exclude = _exclude};
  for (const float depth : {0.25f, 0.45f}) {
    const eng::Vector3 from = position - UP * depth;
    const auto hit = space.intersect_ray(from, from + forward * config.feet_reach, params);
    // A hold is not a wall to stand against, so the lower ray still gets its chance.
    if (!hit || dynamic_cast<const Hold*>(hit->body)) continue;
    // Surfaces tilted too far toward a floor or a ceiling are refused.
    if (std::abs(hit->normal.y) > config.wall_max_normal_y) continue;
    feet_planted = true;
    wall_point = hit->position;
    wall_normal = hit->normal;
    return;
  }
}

void Climber::_probe_mantle(eng::PhysicsWorld& space, const eng::Vector3& position) {
  can_mantle = false;
  // The ledge is looked for above the higher of the gripping hands, since that one is nearest the
  // top.
  const HandGrip* highest = nullptr;
  for (const HandGrip& h : hands)
    if (h.is_gripped() && (!highest || h.anchor_world.y > highest->anchor_world.y)) highest = &h;
  if (!highest) return;
  const eng::Vector3 top = highest->anchor_world;

  eng::Vector3 n = feet_planted ? wall_normal : -get_facing_forward();
  n.y = 0.0f;
  // A normal with almost no horizontal part gives no direction over the ledge, and normalising it
  // would be unstable.
  if (glm::dot(n, n) < 0.01f) return;
  n = glm::normalize(n);

  // Straight down from above the ledge, a little behind the hand.
  const eng::Vector3 from = top + UP * 1.0f - n * config.mantle_search_inward;
  // The ray runs from 1 m above the hand to 0.4 m below it.
  const auto hit =
      space.intersect_ray(from, from - UP * 1.4f, {.mask = PhysLayers::BODY_SUPPORT_MASK, .exclude = _exclude});
  if (!hit || dynamic_cast<const Hold*>(hit->body)) return;
  const float y = hit->position.y;
  // The top must be fairly level, above the body's centre and near the hand: for a hand at 5.0 m,
  // between 4.65 m and 5.6 m.
  if (hit->normal.y > 0.7f && y > position.y && y > top.y - 0.35f && y < top.y + 0.6f) {
    can_mantle = true;
    mantle_top = hit->position;
    mantle_normal = n;
  }
}

void Climber::_start_mantle() {
  // No cooldown is given, since _update_hands refuses grips while mantling; afterwards the hands
  // can grab at once.
  _release_all(false);
  _mantling = true;
  _mantle_time = 0.0f;
  _mantle_phase = 0;
  // The target is for the body's centre: a capsule 1.8 m high ends 0.98 m above the ledge, 8 cm
  // clear of it, and 0.35 m inward.
  _mantle_target = mantle_top + UP * (0.5f * config.capsule_height + 0.08f) - mantle_normal * 0.35f;
  state = MANTLING;
}

void Climber::_end_mantle() { _mantling = false; }

// The first match wins: mantling, then grips, then the ground, then a taut rope, with the air as
// the rest. A grip while standing in a moving car counts as grounded, so the climber rides along
// instead of climbing its wall.
void Climber::_resolve_state() {
  State next = AIRBORNE;
  const IBelayRope* rope = _rope();
  if (_mantling) {
    next = MANTLING;
  } else if (get_gripped_count() > 0) {
    if (grounded && dynamic_cast<const MechBody*>(ground_body.get()))
      next = GROUNDED;
    else if (feet_planted)
      next = WALL;
    else if (grounded)
      next = GROUNDED;
    else
      next = HANGING;
  } else if (grounded) {
    next = GROUNDED;
  } else if ((rope && rope->is_clipped() && rope->is_taut()) || team_taut) {
    next = ROPE;
  }
  if (next == state) return;
  const State old = state;
  // Stored before the signal, so listeners that read the state see the new one.
  state = next;
  state_changed.emit(next, old);
}

void Climber::_update_facing(const ClimbInputFrame& frame, float dt) {
  const auto yaw_of = [this](const eng::Vector3& d) {
    // A direction that is nearly vertical has no yaw and keeps the present facing.
    return d.x * d.x + d.z * d.z < 0.0001f ? facing_yaw : std::atan2(-d.x, -d.z);
  };
  float target = facing_yaw;
  switch (state) {
    case WALL:
      target = yaw_of(-wall_normal);
      break;
    case MANTLING:
      target = yaw_of(-mantle_normal);
      break;
    case HANGING:
    case ROPE:
      target = frame.look_yaw;
      break;
    case GROUNDED:
    case AIRBORNE: {
      // A climber who reaches for something turns toward the look, even while walking another way.
      const bool reaching = hands[LEFT].is_reaching() || hands[RIGHT].is_reaching();
      if (reaching)
        target = frame.look_yaw;
      else if (glm::dot(frame.move_world, frame.move_world) > 0.01f)
        target = yaw_of(frame.move_world);
      break;
    }
  }
  // A NaN written into facing_yaw would stay there, because each later turn starts from it.
  if (!std::isfinite(target)) return;
  facing_yaw += eng::angle_difference(facing_yaw, target) * eng::smoothing_factor(config.turn_speed, dt);
}

// --- locomotion, jumps and arm ropes -----------------------------------------------------------

eng::Vector3 Climber::_apply_locomotion(const eng::Vector3& position, const eng::Vector3& velocity,
                                        const ClimbInputFrame& frame, const eng::Vector3& gravity, float dt) {
  eng::Vector3 v = velocity;
  const eng::Vector3 m = frame.move_world;
  switch (state) {
    case GROUNDED: {
      // The target speed is relative to the floor: walking forward at 1 m/s in a car that moves at
      // 3 m/s aims for 4 m/s.
      eng::Vector3 want = m * config.walk_speed + horizontal(ground_velocity);
      if (env_ground_push && !dynamic_cast<const MechBody*>(ground_body.get()))
        want += horizontal(env_wind) * config.wind_ground_drift;
      float accel = config.ground_accel;
      // Less acceleration, not less speed, is what makes ice slippery: starting, stopping and
      // turning all take longer.
      if (on_ice) accel *= config.ice_accel;
      if (team_drag > 0.0f) accel *= 0.12f;
      const eng::Vector3 flat = eng::move_toward(horizontal(v), want, accel * dt);
      v = eng::Vector3(flat.x, v.y, flat.z);
      // Cancel the engine's gravity along the ground (only partly on ice, which slides).
      const eng::Vector3& n = ground_normal;
      v -= (gravity - n * glm::dot(gravity, n)) * dt * (on_ice ? 0.6f : 1.0f);
      // Stay pressed onto a moving car or platform.
      if (glm::length(ground_velocity) > 0.05f) v.y = ground_velocity.y - 0.15f;
      break;
    }
    case AIRBORNE: {
      const float m2 = glm::dot(m, m);
      // The limit applies only to speed along the stick, so momentum from a leap is kept and
      // steering merely stops adding to it.
      if (m2 > 0.01f && glm::dot(horizontal(v), m / std::sqrt(m2)) < config.air_max_speed)
        v += m * config.air_accel * dt;
      if (frame.assist && frame.magnet) v = _assist_air_steer(position, v, frame.magnet_point, dt);
      break;
    }
    case HANGING:
    case ROPE: {
      eng::Vector3 push = m * config.swing_accel;
      // Pushing along with the swing is rewarded, so pressing in rhythm builds it up.
      if (glm::dot(horizontal(v), m) > 0.0f) push *= config.swing_pump_bonus;
      v += push * dt;
      break;
    }
    case WALL: {
      // The wall's own up and right directions: for the normal (0, 0, 1), right is (1, 0, 0) and
      // up stays (0, 1, 0). For a vertical normal both vanish and the steering is skipped.
      const eng::Vector3& n = wall_normal;
      const eng::Vector3 up_wall = UP - n * n.y;
      const eng::Vector3 right = glm::cross(UP, n);
      if (glm::dot(up_wall, up_wall) > 1e-8f && glm::dot(right, right) > 1e-8f) {
        const eng::Vector3 u = glm::normalize(up_wall);
        const eng::Vector3 r = glm::normalize(right);
        const float lateral = glm::dot(m, r);
        const float forward = glm::dot(m, -n);  // the stick toward the wall climbs up
        const eng::Vector3 want = r * lateral * config.wall_shimmy_speed + u * forward * config.wall_step_speed;
        // Splitting off the speed along the normal lets the climber be pressed to the wall at a
        // steady rate while the stick governs movement along it.
        const float normal_speed = glm::dot(v, n);
        const eng::Vector3 tangential = eng::move_toward(v - n * normal_speed, want, config.wall_accel * dt);
        const float pressed = eng::move_toward(normal_speed, -config.wall_press_speed, config.wall_accel * dt);
        v = tangential + n * pressed;
      }
      // Cancels all of the gravity the engine adds, so feet on the wall do not slide down.
      v -= gravity * dt;
      break;
    }
    case MANTLING:
      // The mantle sets the whole velocity itself, whatever the body did before.
      v = _mantle_motion(position, dt);
      break;
  }
  return v;
}

eng::Vector3 Climber::_mantle_motion(const eng::Vector3& position, float dt) {
  eng::Vector3 v(0.0f);
  _mantle_time += dt;
  if (_mantle_phase == 0) {
    // The slight inward speed keeps the body close to the edge while it rises.
    v = UP * config.mantle_rise_speed - mantle_normal * 0.2f;
    if (position.y >= _mantle_target.y - 0.02f) _mantle_phase = 1;
  } else {
    const eng::Vector3 h = horizontal(_mantle_target - position);
    const float len = glm::length(h);
    if (len > 0.05f) v = h / len * config.mantle_forward_speed;
    // A little upward speed works against the gravity that stays on while the body moves over the
    // ledge.
    v.y = 0.3f;
    if (len < 0.1f) _end_mantle();
  }
  // The time limit frees a climber whose way is blocked and who would never reach the target.
  if (_mantle_time > config.mantle_max_time) _end_mantle();
  return v;
}

eng::Vector3 Climber::_assist_air_steer(const eng::Vector3& position, const eng::Vector3& velocity,
                                        const eng::Vector3& target, float dt) const {
  const eng::Vector3 d = target - (position + UP * config.shoulder_height);
  const float len = glm::length(d);
  // The negated test also refuses NaN; very close to the target there is no steady direction to
  // steer in.
  if (!(len >= 0.15f) || len > config.assist_air_range) return velocity;
  const eng::Vector3 e = d / len;
  if (glm::dot(velocity, e) >= config.air_max_speed) return velocity;
  // The pull weakens near the target: full from 0.8 m, half at 0.4 m, and never below 35%.
  const float k = eng::clamp(len / 0.8f, 0.35f, 1.0f);
  eng::Vector3 a = e * config.assist_air_steer * k;
  // Only 35% of an upward pull is kept and a downward one is dropped, so the help softens a fall
  // but does not speed it up.
  a.y = a.y > 0.0f ? a.y * 0.35f : 0.0f;
  return velocity + a * dt;
}

eng::Vector3 Climber::_apply_jump(const eng::Vector3&, const eng::Vector3& velocity, const ClimbInputFrame& frame) {
  // The jump press is consumed here every step, whether it fires or not.
  if (!_jump_latch) return velocity;
  _jump_latch = false;
  if (_mantling) return velocity;
  const bool gripping = get_gripped_count() > 0;
  eng::Vector3 v = velocity;

  // The cases go from special to general: over a ledge, off a wall, a leap from hanging, then a
  // plain jump. The first that fits ends the method.
  if (gripping && can_mantle) {
    _spend(config.mantle_cost);
    _start_mantle();
    jumped.emit(MANTLE);
    return UP * config.mantle_rise_speed;
  }
  if (gripping && feet_planted) {
    eng::Vector3 steer = frame.move_world * config.kick_steer;
    const float into = glm::dot(steer, wall_normal);
    // Takes out the part of the steering that points into the wall, so the stick cannot cancel the
    // push away from it.
    if (into < 0.0f) steer -= wall_normal * into;
    _spend(config.kick_cost);
    _release_all(true);
    _jump_lock = 0.15f;
    jumped.emit(WALL_KICK);
    return v * 0.3f + UP * config.kick_up + wall_normal * config.kick_away + steer;
  }
  if (gripping && !grounded) {
    const eng::Vector3 look = look_direction(frame, get_facing_forward());
    const eng::Vector3 e = glm::normalize(look + UP * config.dyno_up_bias);
    // Charged before the release, because _spend takes strength from gripping hands only; the
    // other jumps from a grip keep this order too.
    _spend(config.dyno_cost);
    _release_all(true);
    _jump_lock = 0.15f;
    jumped.emit(DYNO);
    // The present speed adds to the leap, but only up to 8 m/s: with a base of 5 and a gain of
    // 0.5, a swing of 10 m/s gives 5 + 4 = 9.
    return v + e * (config.dyno_base + std::min(glm::length(v), 8.0f) * config.dyno_speed_gain);
  }
  // The coyote time still allows a jump shortly after stepping off an edge; it is cleared here so
  // that it cannot serve twice.
  if (grounded || _coyote_time > 0.0f) {
    _release_all(true);
    _coyote_time = 0.0f;
    _jump_lock = 0.15f;
    // Raises the vertical speed to the jump speed instead of adding to it, so a faster rise is not
    // cut.
    v.y = std::max(v.y, config.jump_speed);
    jumped.emit(GROUND);
    return v;
  }
  return v;
}

eng::Vector3 Climber::_solve_ropes(const eng::Vector3& position, const eng::Vector3& velocity,
                                   const ClimbInputFrame& frame, float dt) {
  // Pulling in a car with a chain hoist works the chain, not the arms.
  const eng::CollisionObject* floor = ground_body.get();
  const bool hoisting = grounded && floor && NodeTag::has(*floor, "hoist_car");
  const float target = frame.pull && !exhausted && !hoisting ? config.pull_length : config.arm_length;
  for (HandGrip& h : hands) {
    if (!h.is_gripped()) continue;
    // The length changes gradually, with separate speeds for pulling up and letting down.
    h.rope_length = eng::move_toward(h.rope_length, target,
                                     (h.rope_length > target ? config.pull_speed : config.lower_speed) * dt);
  }

  // One-sided: the rope only pulls, relative to the anchor's own motion; hands on a
  // teammate's handle are the team solver's.
  eng::Vector3 p = position;
  eng::Vector3 v = velocity;
  std::array<bool, 2> solved{};
  for (const HandGrip& h : hands)
    solved[static_cast<std::size_t>(h.side)] = h.is_gripped() && !dynamic_cast<const TeamHandle*>(h.body.get());
  // Correcting one arm moves the body and upsets the other, so the pair is worked through several
  // times.
  for (int pass = 0; pass < config.rope_iterations; ++pass) {
    for (const HandGrip& h : hands) {
      if (!solved[static_cast<std::size_t>(h.side)]) continue;
      const eng::Vector3 d = _shoulder_at(p, h.side) - h.anchor_world;
      const float dist = glm::length(d);
      if (dist <= h.rope_length || dist < 0.0001f) continue;
      const eng::Vector3 n = d / dist;
      const float away = glm::dot(v - h.anchor_velocity, n);
      // Only speed away from the anchor is removed; swinging sideways and moving closer stay free.
      if (away > 0.0f) v -= n * away;
      // With a shoulder 0.8 m away, a rope of 0.6 m and a stiffness of 0.5, one pass moves the
      // body 0.1 m.
      p -= n * (dist - h.rope_length) * config.rope_stiffness;
    }
  }
  _rope_velocity = v;
  return p;
}

void Climber::_sample_env(const eng::Vector3& position) {
  if (EnvZone::all().empty()) {
    // Cleared explicitly, or the wind and water of zones that no longer exist would go on acting.
    env_wind = env_push = eng::Vector3(0.0f);
    env_wet = 0.0f;
    env_ground_push = env_shelter = false;
    return;
  }
  const EnvSample s = EnvZone::sample(position + UP * 0.2f);
  env_wind = s.wind;
  env_push = s.push;
  env_wet = s.wet;
  env_ground_push = s.ground;
  env_shelter = s.shelter;
}

void Climber::_update_chalk(float dt) {
  if (_chalk_latch) {
    _chalk_latch = false;
    // The free hands chalk one after the other.
    float stagger = 0.0f;
    bool started = false;
    for (HandGrip& h : hands) {
      // Busy hands are passed over; if both are busy the press is denied, with a signal.
      if (h.is_gripped() || h.is_reaching() || h.chalk_timer > 0.0f) continue;
      h.chalk_timer = config.chalk_time + stagger;
      stagger += 0.3f;
      started = true;
    }
    if (!started) chalk_denied.emit();
  }
  // The chalk arrives partway through: with a chalk time of 1 s, when 0.45 s are left. Comparing
  // the timer before and after the countdown makes this happen once.
  const float full_at = 0.45f * config.chalk_time;
  for (HandGrip& h : hands) {
    if (h.chalk_timer <= 0.0f) continue;
    const float before = h.chalk_timer;
    h.chalk_timer = count_down(h.chalk_timer, dt);
    if (before > full_at && h.chalk_timer <= full_at) {
      h.chalk = 1.0f;
      chalked.emit(h.side);
    }
  }
}

eng::Vector3 Climber::_apply_env(const eng::Vector3& velocity, float dt) {
  eng::Vector3 v = velocity;
  const eng::Vector3 w = env_wind;
  const int n = get_gripped_count();
  if (glm::dot(w, w) > 0.0001f) {
    switch (state) {
      case AIRBORNE:
        v += w * config.wind_air * dt;
        break;
      case ROPE:
        v += w * config.wind_rope * dt;
        break;
      case HANGING:
        // One hand holds against wind less firmly than two, so the number of grips picks the
        // factor.
        if (n == 1) {
          v += w * config.wind_hang_one * dt;
          // The wind also damps the swing: 10 m/s gives the plain drag and 15 m/s or more gives
          // 1.5 times that. One step takes at most half of the velocity.
          const float drag = config.wind_hang_drag * eng::clamp(glm::length(w) / 10.0f, 0.0f, 1.5f) * dt;
          v -= v * std::min(drag, 0.5f);
        } else {
          v += w * config.wind_hang_two * dt;
        }
        break;
      case WALL:
        if (n == 1) {
          v += w * config.wind_wall_one * dt;
          if (glm::length(w) > config.wind_blow_feet && _feet_blown_time <= 0.0f) {
            // While this timer runs _probe_feet finds no wall, so from the next step the climber
            // hangs from one hand.
            _feet_blown_time = 0.45f;
            ++feet_blown_count;
            feet_blown.emit();
          }
        } else {
          v += w * config.wind_wall_two * dt;
        }
        break;
      // On the ground the wind acts through the drift in _apply_locomotion instead.
      case GROUNDED:
      case MANTLING:
        break;
    }
  }
  // The push of falling water.
  if (glm::dot(env_push, env_push) > 0.0001f && !grounded && !_mantling) v += env_push * dt;
  return v;
}

void Climber::_update_fatigue(const eng::Vector3& position, const ClimbInputFrame& frame, float dt) {
  const int n = get_gripped_count();
  const float max_strength = config.hand_max_strength;
  const bool hanging_off = n > 0 && !grounded && !_mantling;

  // Share of the weight the hands carry.
  float load = 0.0f;
  // Feet on the wall take part of the weight, and wet rock halves that at worst: with a support of
  // 0.6 the hands carry 0.4 when dry and 0.7 when soaked.
  if (hanging_off) load = feet_planted ? 1.0f - config.feet_support * (1.0f - 0.5f * env_wet) : 1.0f;
  team_drag = count_down(team_drag, dt);
  const float weight = config.mass * WEIGHT_GRAVITY;
  // The team's pull is expressed in body weights, the same unit as the load; a body without weight
  // would divide by zero.
  const float team_load = _mantling || weight <= 0.0f ? 0.0f : team_tension / weight;
  int rock_hands = 0;
  bool rest = n == 0;
  for (const HandGrip& h : hands) {
    if (!h.is_gripped()) continue;
    if (!dynamic_cast<const TeamHandle*>(h.body.get())) ++rock_hands;
    // A fairly dry resting hold lets the free hand recover at the full rate.
    if (h.surface_rest && h.wet < 0.3f) rest = true;
  }
  const float pull_extra = frame.pull && n > 0 && !grounded ? config.drain_pull : 0.0f;
  // Hanging free in a wind of 12 m/s doubles the drain on one hand, but raises it only to 1.3
  // times with two.
  const float wind = n > 0 && !grounded && !feet_planted ? 1.0f + glm::length(env_wind) / (n == 1 ? 12.0f : 40.0f) : 1.0f;
  const float wet_factor = frame.assist ? config.assist_wet_factor : frame.hard ? config.hard_wet_factor : 1.0f;
  const float chalk_duration = frame.hard ? config.chalk_duration * config.hard_chalk_factor : config.chalk_duration;

  std::array<bool, 2> gripping{};
  std::array<bool, 2> skipped{};
  // Recorded before the loop, because a hand may slip off inside it and must not be treated as a
  // recovering one in the same step.
  for (HandGrip& h : hands) gripping[static_cast<std::size_t>(h.side)] = h.is_gripped();

  for (HandGrip& h : hands) {
    const std::size_t i = static_cast<std::size_t>(h.side);
    if (!gripping[i]) continue;
    const bool on_handle = dynamic_cast<const TeamHandle*>(h.body.get()) != nullptr;
    float extra = 0.0f;
    // A hand on a teammate's handle bears that handle's own load; the team's pull is otherwise
    // divided among the hands on rock.
    if (on_handle)
      extra = 0.8f * h.team_load;
    else if (rock_hands > 0 && team_load > 0.0f)
      extra = team_load * (grounded ? 0.6f : 0.8f) / static_cast<float>(rock_hands);
    const float share = load / static_cast<float>(n) + extra;

    // Chalk blends the factor in: with a drain factor of 0.6, a half-chalked hand gets 0.8.
    const float chalk_factor = 1.0f + (config.chalk_drain_factor - 1.0f) * h.chalk;
    float drain = (config.hand_drain_full * share * h.surface_drain + pull_extra / static_cast<float>(n)) *
                  chalk_factor * wind;
    if (frame.assist)
      drain *= config.assist_drain_factor;
    else if (frame.hard)
      drain *= config.hard_drain_factor;
    const float w = h.wet;
    if (w > 0.0f) {
      // Water washes chalk off in addition to the wear from gripping.
      h.chalk = std::max(0.0f, h.chalk - dt * 3.0f * w * config.wet_chalk_wash);
      drain *= 1.0f + 0.8f * w;
    }
    h.effort = drain;
    h.strength -= drain * dt;
    // Restarted in each step with a grip, so recovery waits this long after the hand comes free.
    h.recover_delay = config.recover_delay;
    if (h.chalk > 0.0f) {
      const float wear = h.surface == static_cast<int>(Hold::Surface::SLIPPERY) ? 3.0f : 1.0f;
      h.chalk = std::max(0.0f, h.chalk - dt * wear / std::max(chalk_duration, 1e-4f));
    }

    // Slippery or wet holds slide the anchor along the pull.
    float slide = std::max(h.surface_slide, config.wet_slide * w * wet_factor) *
                  (1.0f + (config.chalk_slide_factor - 1.0f) * h.chalk);
    if (slide > 0.0f && share > 0.05f) {
      slide *= 0.5f + share;
      // The pull is 60% toward the shoulder and 40% straight down; removing its part along the
      // normal keeps the slide on the hold's surface.
      const eng::Vector3 q = normalized_or(_shoulder_at(position, h.side) - h.anchor_world, eng::Vector3(0.0f)) * 0.6f -
                             UP * 0.4f;
      const eng::Vector3 t = q - h.anchor_normal * glm::dot(q, h.anchor_normal);
      if (glm::dot(t, t) > 0.0025f && !h.slide_along(glm::normalize(t), slide * dt)) {
        _slip_off(h);
        // The closing loop passes over this hand, so its strength and tired mark stay as the slip
        // left them.
        skipped[i] = true;
        continue;
      }
    }

    if (h.strength < config.slip_threshold && drain > 0.01f) {
      // The weaker the hand, the faster it slips: at half the threshold the rate is 0.25 + 0.375 =
      // 0.625 of the full one.
      const float k = 1.0f - h.strength / config.slip_threshold;
      h.slip += config.slip_rate * (0.25f + 0.75f * k) * dt;
    } else if (w < 0.05f) {
      h.slip = std::max(0.0f, h.slip - config.slip_recover * dt);
    }
    if (w > 0.05f && share > 0.05f) h.slip += config.wet_slip_rate * w * wet_factor * (0.5f + share) * dt;
    // Applies only while a teammate's weight is involved: on a handle, a share of 2.7 is 0.5 over
    // the limit and adds 0.5 slip per second.
    const float limit = on_handle ? 2.2f : 1.3f;
    if (extra > 0.0f && share > limit) h.slip += (share - limit) * (on_handle ? 1.0f : 1.6f) * dt;
    // With no strength left, this alone would bring a hand from no slip to letting go in half a
    // second.
    if (h.strength <= 0.0f) h.slip += 2.0f * dt;
    if (h.slip >= 1.0f) _slip_off(h);
  }

  for (HandGrip& h : hands) {
    if (gripping[static_cast<std::size_t>(h.side)]) continue;
    h.effort = 0.0f;
    h.slip = 0.0f;
    h.recover_delay -= dt;
    if (h.recover_delay <= 0.0f && !h.is_reaching()) {
      // Full recovery needs both hands free on the ground; any other free hand gets the
      // shaking-out rate.
      float rate = grounded && n == 0 ? config.recover_ground : config.recover_shake;
      // Hanging from a hold that gives no rest slows the free hand to 35%.
      if (!rest) rate *= 0.35f;
      if (state == ROPE && frame.pull) rate = 0.0f;
      h.strength += rate * dt;
    }
  }

  for (HandGrip& h : hands) {
    if (skipped[static_cast<std::size_t>(h.side)]) continue;
    // Climbing the belay rope costs both arms.
    if (state == ROPE && frame.pull) h.strength -= config.drain_pull * 0.35f * dt;
    // The bounds are applied here once, after drain and recovery, so the tired check and stamina
    // see a value in range.
    h.strength = eng::clamp(h.strength, 0.0f, max_strength);
    // A tired hand cannot reach again until it gets back to this strength, which stops it grabbing
    // and slipping in quick turns.
    if (h.tired && h.strength >= config.tired_recover) h.tired = false;
  }
  stamina = 0.5f * (hands[LEFT].strength + hands[RIGHT].strength);
  // One tired hand is not enough; while both are, pulling up is disabled too.
  _set_exhausted(hands[LEFT].tired && hands[RIGHT].tired);
}

void Climber::_slip_off(HandGrip& hand) {
  // Checked before the release; a hand that slides off a wet hold with plenty of strength left may
  // grab again after its cooldown.
  if (hand.strength < config.tired_recover) hand.tired = true;
  _release_hand(hand, true);
  hand.slip = 0.0f;
  hand_slipped.emit(hand.side);
}

void Climber::_spend(float cost) {
  // Costs scale with the difficulty in the same way as the steady drain, with assist taking
  // precedence over hard.
  float c = cost;
  if (assist_active)
    c *= config.assist_drain_factor;
  else if (hard_active)
    c *= config.hard_drain_factor;
  for (HandGrip& h : hands)
    if (h.is_gripped()) h.strength = std::max(0.0f, h.strength - c);
}

void Climber::burn_hand(HandGrip& hand) {
  if (puppet || !hand.is_gripped()) return;
  _release_hand(hand, true);
  // These follow the release because it sets both timers itself; the longer value stays in each
  // case.
  hand.cooldown = std::max(hand.cooldown, 0.9f);
  hand.ignore_timer = std::max(hand.ignore_timer, 1.0f);
  ++burns;
  hand_burned.emit(hand.side);
}

// Returns how many hands were burned, so 0 tells the caller that nobody was holding that body.
int Climber::burn_hands_on(const eng::Node* body) {
  if (puppet || !body) return 0;
  int count = 0;
  for (HandGrip& h : hands) {
    if (!h.is_gripped() || h.body.get() != body) continue;
    burn_hand(h);
    ++count;
  }
  return count;
}

void Climber::_report_loads() {
  // A teammate's pull adds to the load on holds and floor; a negative tension counts as none.
  const float weight = config.mass * WEIGHT_GRAVITY + std::max(team_tension, 0.0f);
  const int n = get_gripped_count();
  if (n > 0) {
    const float share = grounded ? 0.15f : feet_planted ? 1.0f - config.feet_support : 1.0f;
    // Each hand reports at least 10% of the weight: two hands while standing would give 0.15 / 2 =
    // 0.075 and are raised to 0.1.
    const eng::Vector3 force(0.0f, -weight * std::max(share / static_cast<float>(n), 0.1f), 0.0f);
    for (const HandGrip& h : hands) {
      if (!h.is_gripped() || !h.is_anchor_valid()) continue;
      if (auto* receiver = dynamic_cast<ILoadReceiver*>(h.body.get())) receiver->add_load(h.anchor_world, force, this);
    }
  }
  // The floor gets the full weight in addition to what the hands report, so the two may add up to
  // more than the climber weighs.
  if (grounded) {
    eng::CollisionObject* floor = ground_body.get();
    if (auto* receiver = dynamic_cast<ILoadReceiver*>(floor); receiver && floor->is_inside_tree())
      receiver->add_load(ground_point, eng::Vector3(0.0f, -weight, 0.0f), this);
  }
}

}  // namespace tez
