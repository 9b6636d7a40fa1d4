#include "player/climber.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "coop/team_handle.h"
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
#include "world/hold.h"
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

// A node tag: present with any value other than false.
bool has_tag(const eng::Node& node, const std::string& key) {
  if (!node.has_meta(key)) return false;
  const eng::Variant& v = node.get_meta(key);
  return !(v.is_bool() && !v.as_bool()) && !v.is_nil();
}

float hand_wetness(const eng::Vector3& point) {
  return EnvZone::all().empty() ? 0.0f : EnvZone::wet_point(point);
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
  set_lock_rotation(true);
  set_ccd_enabled(true);
  set_collision_layer(PhysLayers::PLAYER);
  set_collision_mask(PhysLayers::PLAYER_MASK);
  set_friction(0.0f);
  set_bounce(0.0f);
  const eng::Shape capsule = eng::Shape::capsule(config.capsule_radius, config.capsule_height);
  eng::CollisionShape* shape = nullptr;
  for (const auto& child : children())
    if ((shape = dynamic_cast<eng::CollisionShape*>(child.get()))) break;
  if (shape)
    shape->set_shape(capsule);
  else
    make_child<eng::CollisionShape>("CollisionShape", capsule);

  hands = {HandGrip(LEFT), HandGrip(RIGHT)};
  for (HandGrip& h : hands) h.reset_fatigue(config.hand_max_strength);
  _exclude = {object_id()};

  stamina = config.hand_max_strength;
  const eng::Transform3D& xf = global_transform();
  facing_yaw = xf.basis.get_euler().y;
  respawn_position = camp_position = xf.origin;
  respawn_yaw = camp_yaw = facing_yaw;

  add_to_group("climbers");
  if (is_primary) add_to_group("local_climber");
  add_to_group("save_listeners");
  SaveGame::ensure();
  apply_gear(GearCatalog::mods_for(get_outfit()));
}

void Climber::on_save_changed(std::string_view what) {
  if (what != "equip" && what != "load" && what != "reset") return;
  if (!outfit_override.empty()) return;
  apply_gear(GearCatalog::mods_for(SaveGame::equipped));
}

// --- input -------------------------------------------------------------------------------------

void Climber::push_input(const ClimbInputFrame& frame) {
  // Emotes are latched before freezing, so they work during a race countdown.
  if (frame.emote != ClimbInputFrame::EMOTE_NONE && !puppet) _emote_latch = frame.emote;
  ClimbInputFrame f = frame;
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
    _jump_latch |= f.jump_pressed;
    _respawn_latch |= f.respawn_pressed;
    _chalk_latch |= f.chalk_pressed;
    _clip_latch |= f.clip_pressed;
  }
  _warp_latch |= f.warp_pressed;
}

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
  const ClimbInputFrame frame = _frame;
  eng::Vector3 pos = body.transform.origin;
  eng::Vector3 v = body.linear_velocity;

  if (_teleport_pending) {
    _teleport_pending = false;
    _shove_velocity = eng::Vector3(0.0f);
    _release_all(false);
    _end_mantle();
    body.transform.origin = _teleport_target;
    body.linear_velocity = eng::Vector3(0.0f);
    body.angular_velocity = eng::Vector3(0.0f);
    if (IBelayRope* rope = _rope()) rope->on_climber_teleported(_teleport_target);
    return;
  }
  if (_respawn_latch) {
    _respawn_latch = false;
    _jump_latch = false;
    respawn();
    return;
  }

  _coyote_time = count_down(_coyote_time, dt);
  _jump_lock = count_down(_jump_lock, dt);
  if (!is_zero(_shove_velocity)) {
    v = eng::Vector3(_shove_velocity.x, std::max(v.y, _shove_velocity.y), _shove_velocity.z);
    _shove_velocity = eng::Vector3(0.0f);
    _jump_lock = 0.25f;
    _coyote_time = 0.0f;
  }
  assist_active = frame.assist;
  hard_active = frame.hard;
  _knock_cooldown = count_down(_knock_cooldown, dt);
  _feet_blown_time = count_down(_feet_blown_time, dt);
  _grab_velocity = v;

  _sample_env(pos);

  if (_clip_latch) {
    _clip_latch = false;
    if (IInteractable* it = find_interactable()) {
      const std::string kind = it->interact(*this);
      if (!self) return;
      interacted.emit(kind);
    } else if (IBelayRope* rope = _rope()) {
      rope->toggle_clip();
    }
    if (!self) return;
  }

  _probe_ground(space, pos, v, dt);
  _update_aim(space, pos, frame);

  _emote_cooldown = count_down(_emote_cooldown, dt);
  if (_emote_latch != ClimbInputFrame::EMOTE_NONE) {
    const int kind = _emote_latch;
    _emote_latch = ClimbInputFrame::EMOTE_NONE;
    if (_emote_cooldown <= 0.0f) _do_emote(kind, frame, pos);
  }

  _update_chalk(dt);
  _update_hands(space, pos, frame, dt);
  _check_leg_obstacles(space, pos, frame);
  _probe_feet(space, pos);
  _probe_mantle(space, pos);
  _resolve_state();
  if (!self) return;

  v = _apply_locomotion(pos, v, frame, body.total_gravity, dt);
  v = _apply_env(v, dt);
  v = _apply_jump(pos, v, frame);

  pos = _solve_ropes(pos, v, frame, dt);
  v = _rope_velocity;

  if (IBelayRope* rope = _rope(); rope && rope->is_clipped()) {
    const RopeMotion m = rope->constrain(pos, v, dt, is_secure(), frame);
    pos = m.position;
    v = m.velocity;
  }

  _update_fatigue(pos, frame, dt);
  _update_facing(frame, dt);
  _report_loads();
  if (!self) return;

  body.linear_velocity = v;
  if (glm::distance(pos, body.transform.origin) > 1e-6f) body.transform.origin = pos;

  if (pos.y < config.kill_height) respawn();
}

void Climber::_puppet_step(eng::PhysicsWorld& space, eng::BodyState& body, float dt) {
  // Presses pushed before the climber became a puppet never fire later.
  _jump_latch = _respawn_latch = _chalk_latch = _clip_latch = false;
  _emote_latch = ClimbInputFrame::EMOTE_NONE;
  if (is_zero(net_target)) net_target = body.transform.origin;
  body.transform.origin = net_target;
  body.linear_velocity = net_velocity;
  body.angular_velocity = eng::Vector3(0.0f);
  _grab_velocity = net_velocity;
  _sample_env(net_target);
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
  return n > 0 ? sum / static_cast<float>(n) : global_position() + UP;
}

eng::Vector3 Climber::get_facing_forward() const {
  return eng::Vector3(-std::sin(facing_yaw), 0.0f, -std::cos(facing_yaw));
}

eng::Basis Climber::_facing_basis() const { return eng::Basis(UP, facing_yaw); }

eng::Vector3 Climber::get_shoulder_world(int side) const { return _shoulder_at(global_position(), side); }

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
      if (h.is_gripped()) return h.anchor_world;
      if (h.is_reaching()) return h.reach_point;
      const float sign = side == LEFT ? -1.0f : 1.0f;
      const eng::Vector3 s = _shoulder_at(position, side);
      if (!grounded && get_gripped_count() == 0) return s + UP * 0.55f + r.xform(eng::Vector3(sign * 0.12f, 0.0f, 0.0f));
      return s - UP * 0.5f + r.xform(eng::Vector3(sign * 0.08f, 0.0f, 0.05f));
    }
    case TeamHandle::PACK:
      return position + UP * 0.12f + r.xform(eng::Vector3(0.0f, 0.0f, 0.24f));
    case TeamHandle::FOOT_L:
    case TeamHandle::FOOT_R: {
      const float sign = part == TeamHandle::FOOT_L ? -1.0f : 1.0f;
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
  if (body != 0 && std::find(_exclude.begin(), _exclude.end(), body) == _exclude.end()) _exclude.push_back(body);
}

void Climber::dust_hands(eng::Node* giver) {
  for (HandGrip& h : hands) {
    h.chalk = 1.0f;
    h.slip = 0.0f;
  }
  dusted.emit(giver);
}

void Climber::shove(const eng::Vector3& velocity, const std::string& reason) {
  if (puppet || _knock_cooldown > 0.0f || _teleport_pending) return;
  _knock_cooldown = 0.8f;
  _release_all(true);
  for (HandGrip& h : hands) h.cooldown = 0.45f;
  _end_mantle();
  _shove_velocity = velocity;
  knocked.emit(reason);
}

void Climber::knock_off(const std::string& reason) {
  if (puppet || _knock_cooldown > 0.0f) return;
  _knock_cooldown = 0.8f;
  _release_all(true);
  for (HandGrip& h : hands) h.cooldown = std::max(h.cooldown, 0.45f);
  knocked.emit(reason);
}

void Climber::teleport(const eng::Vector3& position, float yaw) {
  if (puppet) return;
  _teleport_pending = true;
  _teleport_target = position;
  facing_yaw = yaw;
  teleported.emit();
}

void Climber::respawn() {
  if (puppet) return;
  teleport(respawn_position, respawn_yaw);
  for (HandGrip& h : hands) h.reset_fatigue(config.hand_max_strength);
  stamina = config.hand_max_strength;
  _set_exhausted(false);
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
  if (title != checkpoint_name) {
    checkpoint_name = title;
    checkpoint_reached.emit(title);
  }
}

void Climber::set_camp(const eng::Vector3& point, float yaw, const std::string& title) {
  camp_title = title;
  camp_position = point;
  camp_yaw = yaw;
  respawn_position = point;
  respawn_yaw = yaw;
}

void Climber::warp_to(const eng::Vector3& point, float yaw, const std::string& title) {
  set_camp(point, yaw, title);
  checkpoint_name = title;
  teleport(point, yaw);
  for (HandGrip& h : hands) h.reset_fatigue(config.hand_max_strength);
  stamina = config.hand_max_strength;
  _set_exhausted(false);
}

// --- gear, outfit and camera zones -------------------------------------------------------------

void Climber::apply_gear(const eng::Dictionary& modifiers) {
  const auto& keys = ClimberConfig::GEAR_KEYS;
  if (!_gear_base) {
    _gear_base.emplace();
    for (std::size_t i = 0; i < keys.size(); ++i) (*_gear_base)[i] = config.get(keys[i]).value_or(0.0f);
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const float base = (*_gear_base)[i];
    float value = base;
    const eng::Variant* mod = modifiers.get(keys[i]);
    if (mod && mod->is_number() && std::isfinite(mod->as_float())) {
      const float m = static_cast<float>(mod->as_float());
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
  const eng::Handle<Climber> self(this);
  apply_gear(GearCatalog::mods_for(get_outfit()));
  eng::Node* visual = find_child("Visual");
  if (auto* wearer = dynamic_cast<IOutfitWearer*>(visual); wearer && visual->is_ready())
    wearer->apply_outfit(get_outfit());
  if (!self) return;
  eng::Node* rope = tether.get();
  if (auto* listener = dynamic_cast<ISaveListener*>(rope); listener && rope->is_ready())
    listener->on_save_changed("equip");
}

void Climber::add_camera_zone(const eng::Node& zone, float extra_distance) {
  const eng::ObjectId id = zone.object_id();
  auto it = std::find_if(_camera_zones.begin(), _camera_zones.end(), [id](const auto& e) { return e.first == id; });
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
  float extra = 0.0f;
  for (const auto& [id, distance] : _camera_zones)
    if (std::isfinite(distance)) extra = std::max(extra, distance);
  camera_extra_distance = extra;
}

void Climber::_set_exhausted(bool value) {
  if (value == exhausted) return;
  exhausted = value;
  exhausted_changed.emit(value);
}

// --- aim, grip search and hands ----------------------------------------------------------------

bool Climber::_is_grabbable(const eng::CollisionObject* body) const {
  return body && (body->collision_layer() & PhysLayers::REACH_MASK) != 0;
}

void Climber::_update_aim(eng::PhysicsWorld& space, const eng::Vector3& position, const ClimbInputFrame& frame) {
  eng::Vector3 d = frame.look_dir;
  const float len2 = glm::dot(d, d);
  d = len2 > 1e-12f && std::isfinite(len2) ? d / std::sqrt(len2) : eng::Vector3(0.0f);
  if (glm::dot(d, d) < 0.5f) d = get_facing_forward();
  eng::Vector3 o = frame.look_origin;
  if (is_zero(o)) o = position + UP * 0.5f - d * 3.0f;

  std::vector<eng::ObjectId> exclude = _exclude;
  if (grounded) {
    if (auto* car = dynamic_cast<MechBody*>(ground_body.get()); car && car->is_inside_tree())
      exclude.push_back(car->object_id());
  }
  const eng::Vector3 end = o + d * config.aim_distance;
  const auto hit = space.intersect_ray(o, end, {.mask = PhysLayers::AIM_MASK, .exclude = exclude});

  aim_hit_hold = false;
  aim_collider.reset();
  if (!hit) {
    aim_point = end;
  } else {
    aim_point = hit->position;
    aim_normal = hit->normal;
    aim_hit_hold = _is_grabbable(hit->body);
    if (aim_hit_hold) aim_collider = eng::Handle<eng::CollisionObject>(hit->body);
  }
  aim_hold_in_reach =
      !exhausted && _find_grip(space, position + UP * config.shoulder_height, config.reach_length, 0).has_value();
}

std::optional<Climber::Grip> Climber::_find_grip(eng::PhysicsWorld& space, const eng::Vector3& shoulder, float reach,
                                                 eng::ObjectId ignored) const {
  const eng::Vector3 a = aim_point;
  const float dist = glm::distance(a, shoulder);
  if (!(dist >= 0.01f)) return std::nullopt;
  const eng::Vector3 u = (a - shoulder) / dist;
  std::vector<eng::ObjectId> exclude = _exclude;
  if (ignored != 0) exclude.push_back(ignored);

  eng::CollisionObject* target = aim_collider.get();
  if (target && (!target->is_inside_tree() || dist >= 2.0f * config.reach_length || target->object_id() == ignored))
    target = nullptr;

  // The aimed hold itself.
  if (target && dist <= reach + 0.5f * config.grab_assist_radius) return Grip{a, aim_normal, target};

  // A ray along the arm: a grabbable body on it is taken, anything else stops the reach.
  eng::Vector3 tip = shoulder + u * std::min(dist, reach);
  const eng::QueryParams along{.mask = PhysLayers::AIM_MASK, .exclude = exclude};
  if (const auto hit = space.intersect_ray(shoulder, shoulder + u * reach, along)) {
    if (_is_grabbable(hit->body) && (!target || hit->body == target)) return Grip{hit->position, hit->normal, hit->body};
    tip = hit->position;
  }

  // The assist sphere at the reach tip.
  const eng::QueryParams near{.mask = PhysLayers::REACH_MASK, .exclude = exclude};
  const auto contact = space.rest_contact(tip, config.grab_assist_radius, near);
  if (!contact) return std::nullopt;
  if (glm::distance(contact->point, shoulder) > reach + config.grab_assist_radius) return std::nullopt;
  if (!_is_grabbable(contact->body) || (target && contact->body != target)) return std::nullopt;
  return Grip{contact->point, contact->normal, contact->body};
}

void Climber::_release_hand(HandGrip& hand, bool with_cooldown) {
  if (!hand.is_gripped()) return;
  hand.detach();
  if (with_cooldown) {
    hand.cooldown = config.regrab_delay;
    hand.ignore_timer = config.ignore_released_hold_time;
  }
  hand_released.emit(hand.side);
}

void Climber::_release_all(bool with_cooldown) {
  for (HandGrip& h : hands) {
    _release_hand(h, with_cooldown);
    if (with_cooldown) h.cooldown = config.regrab_delay;
  }
}

void Climber::_update_hands(eng::PhysicsWorld& space, const eng::Vector3& position, const ClimbInputFrame& frame,
                            float dt) {
  const float reach_time = std::max(config.reach_time, 1e-4f);
  for (HandGrip& h : hands) {
    h.cooldown = count_down(h.cooldown, dt);
    h.ignore_timer = count_down(h.ignore_timer, dt);
    bool want = h.side == LEFT ? frame.grab_left : frame.grab_right;
    if (h.tired || h.chalk_timer > 0.0f || _mantling) want = false;

    if (h.is_gripped()) {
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
      const float ease = 1.0f - (1.0f - h.extension) * (1.0f - h.extension);
      const float reach = config.reach_start + (config.reach_length - config.reach_start) * ease;
      const eng::ObjectId ignored = h.ignore_timer > 0.0f ? h.ignore_rid : 0;
      const std::optional<Grip> grip = _find_grip(space, s, reach, ignored);
      const eng::Vector3 to_aim = aim_point - s;
      const float to_aim_len = glm::length(to_aim);
      h.reach_point = to_aim_len > 1e-6f ? s + to_aim * (reach / to_aim_len) : s;
      if (grip) {
        const float start = std::max(glm::distance(grip->point, s), config.arm_length);
        h.attach(grip->body, grip->point, grip->normal, start);
        h.grab_speed = glm::length(_grab_velocity);
        h.grab_airborne = !grounded;
        h.wet = hand_wetness(grip->point);
        hand_gripped.emit(h.side, grip->point);
      }
    } else {
      h.phase = HandGrip::IDLE;
      h.extension = std::max(0.0f, h.extension - dt / (0.7f * reach_time));
      h.reach_point = s;
    }
  }
}

void Climber::_refresh_puppet_hands(float dt) {
  for (HandGrip& h : hands) {
    if (!h.is_gripped() || !h.is_anchor_valid()) continue;
    if (dynamic_cast<const TeamHandle*>(h.body.get())) continue;
    h.refresh(dt);
  }
}

// --- emotes ------------------------------------------------------------------------------------

void Climber::_do_emote(int kind, const ClimbInputFrame& frame, const eng::Vector3& position) {
  // The same ray as the aim's, so that an aim into the sky is no hit.
  eng::Vector3 d = frame.look_dir;
  const float len2 = glm::dot(d, d);
  d = len2 > 1e-12f && std::isfinite(len2) ? d / std::sqrt(len2) : eng::Vector3(0.0f);
  if (glm::dot(d, d) < 0.5f) d = get_facing_forward();
  eng::Vector3 o = frame.look_origin;
  if (is_zero(o)) o = position + UP * 0.5f - d * 3.0f;

  const bool hit = glm::distance(aim_point, o) < config.aim_distance - 0.5f && glm::distance(aim_point, position) > 1.2f;
  if (kind == ClimbInputFrame::EMOTE_SMART) {
    const float max = config.hand_max_strength;
    bool weak = exhausted || stamina < 0.3f * max;
    if (!weak && get_gripped_count() > 0 && !grounded)
      for (const HandGrip& h : hands) weak = weak || (h.is_gripped() && h.strength < 0.35f * max);
    if (!grounded && weak)
      kind = ClimbInputFrame::EMOTE_HELP;
    else
      kind = hit ? ClimbInputFrame::EMOTE_PING : ClimbInputFrame::EMOTE_WAVE;
  }
  eng::Vector3 point = aim_point;
  if (kind == ClimbInputFrame::EMOTE_PING && !hit) point = o + d * 25.0f;
  if (kind == ClimbInputFrame::EMOTE_HELP || kind == ClimbInputFrame::EMOTE_WAVE) point = position + UP * 0.9f;
  _emote_cooldown = 0.6f;
  emoted.emit(kind, point);
}

// --- ground, feet, mantling and states ---------------------------------------------------------

void Climber::_probe_ground(eng::PhysicsWorld& space, const eng::Vector3& position, const eng::Vector3& velocity,
                            float dt) {
  const eng::ObjectId previous = ground_body ? ground_body->object_id() : 0;
  grounded = false;
  on_ice = false;
  ground_body.reset();
  ground_velocity = eng::Vector3(0.0f);
  if (_jump_lock > 0.0f || _mantling) return;

  // A sphere a little smaller than the capsule's bottom cap, reaching a little below it.
  const float radius = 0.85f * config.capsule_radius;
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
  if (contact->body_id == previous) {
    // Where the body-fixed point now at the contact was one step ago.
    const eng::Vector3 before = _prev_ground_transform.xform(xf.xform_inv(contact->point));
    carry = eng::clamp_length((contact->point - before) / std::max(dt, 0.0001f), MAX_CARRY_SPEED);
  }
  _prev_ground_transform = xf;

  if (contact->normal.y < config.floor_min_normal_y) return;
  if (velocity.y > 2.5f + std::max(carry.y, 0.0f)) return;
  grounded = true;
  ground_point = contact->point;
  ground_normal = contact->normal;
  ground_body = eng::Handle<eng::CollisionObject>(body);
  ground_velocity = carry;
  _coyote_time = config.coyote_time;
  on_ice = has_tag(*body, "ice");
}

void Climber::_check_leg_obstacles(eng::PhysicsWorld& space, const eng::Vector3& position,
                                   const ClimbInputFrame& frame) {
  const bool hanging = get_gripped_count() > 0 && !grounded && !feet_planted && !_mantling;
  legs_tucked = frame.tuck && !grounded && !_mantling;
  if (!hanging || _knock_cooldown > 0.0f) return;

  const eng::QueryParams params{.mask = PhysLayers::LIMBS, .exclude = _exclude, .include_triggers = true};
  std::array<eng::OverlapHit, 1> hit;
  std::size_t found = space.overlap_sphere(position - UP * (legs_tucked ? 0.22f : 0.58f), 0.11f, params, hit);
  if (found == 0 && !legs_tucked) found = space.overlap_sphere(position - UP * 0.4f, 0.11f, params, hit);
  if (found == 0 || !hit[0].body) return;
  const eng::Variant& reason = hit[0].body->get_meta("knock_reason");
  knock_off(reason.is_string() ? reason.as_string() : std::string(LEG_KNOCK_REASON));
}

void Climber::_probe_feet(eng::PhysicsWorld& space, const eng::Vector3& position) {
  feet_planted = false;
  if (get_gripped_count() == 0 || _feet_blown_time > 0.0f) return;
  const eng::Vector3 forward = get_facing_forward();
  const eng::QueryParams params{.mask = PhysLayers::BODY_SUPPORT_MASK, .exclude = _exclude};
  for (const float depth : {0.25f, 0.45f}) {
    const eng::Vector3 from = position - UP * depth;
    const auto hit = space.intersect_ray(from, from + forward * config.feet_reach, params);
    if (!hit || dynamic_cast<const Hold*>(hit->body)) continue;
    if (std::abs(hit->normal.y) > config.wall_max_normal_y) continue;
    feet_planted = true;
    wall_point = hit->position;
    wall_normal = hit->normal;
    return;
  }
}

void Climber::_probe_mantle(eng::PhysicsWorld& space, const eng::Vector3& position) {
  can_mantle = false;
  const HandGrip* highest = nullptr;
  for (const HandGrip& h : hands)
    if (h.is_gripped() && (!highest || h.anchor_world.y > highest->anchor_world.y)) highest = &h;
  if (!highest) return;
  const eng::Vector3 top = highest->anchor_world;

  eng::Vector3 n = feet_planted ? wall_normal : -get_facing_forward();
  n.y = 0.0f;
  if (glm::dot(n, n) < 0.01f) return;
  n = glm::normalize(n);

  // Straight down from above the ledge, a little behind the hand.
  const eng::Vector3 from = top + UP * 1.0f - n * config.mantle_search_inward;
  const auto hit =
      space.intersect_ray(from, from - UP * 1.4f, {.mask = PhysLayers::BODY_SUPPORT_MASK, .exclude = _exclude});
  if (!hit || dynamic_cast<const Hold*>(hit->body)) return;
  const float y = hit->position.y;
  if (hit->normal.y > 0.7f && y > position.y && y > top.y - 0.35f && y < top.y + 0.6f) {
    can_mantle = true;
    mantle_top = hit->position;
    mantle_normal = n;
  }
}

void Climber::_start_mantle() {
  _release_all(false);
  _mantling = true;
  _mantle_time = 0.0f;
  _mantle_phase = 0;
  _mantle_target = mantle_top + UP * (0.5f * config.capsule_height + 0.08f) - mantle_normal * 0.35f;
  state = MANTLING;
}

void Climber::_end_mantle() { _mantling = false; }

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
  state = next;
  state_changed.emit(next, old);
}

void Climber::_update_facing(const ClimbInputFrame& frame, float dt) {
  const auto yaw_of = [this](const eng::Vector3& d) {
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
      const bool reaching = hands[LEFT].is_reaching() || hands[RIGHT].is_reaching();
      if (reaching)
        target = frame.look_yaw;
      else if (glm::dot(frame.move_world, frame.move_world) > 0.01f)
        target = yaw_of(frame.move_world);
      break;
    }
  }
  if (!std::isfinite(target)) return;
  facing_yaw += eng::angle_difference(facing_yaw, target) * (1.0f - std::exp(-config.turn_speed * dt));
}

eng::Vector3 Climber::_apply_locomotion(const eng::Vector3&, const eng::Vector3& velocity, const ClimbInputFrame&,
                                        const eng::Vector3&, float) {
  return velocity;
}

eng::Vector3 Climber::_apply_jump(const eng::Vector3&, const eng::Vector3& velocity, const ClimbInputFrame&) {
  // The jump press is consumed here every step, whether it fires or not.
  _jump_latch = false;
  return velocity;
}

eng::Vector3 Climber::_solve_ropes(const eng::Vector3& position, const eng::Vector3& velocity, const ClimbInputFrame&,
                                   float) {
  _rope_velocity = velocity;
  return position;
}

void Climber::_sample_env(const eng::Vector3& position) {
  if (EnvZone::all().empty()) {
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

void Climber::_update_chalk(float) { _chalk_latch = false; }

eng::Vector3 Climber::_apply_env(const eng::Vector3& velocity, float) { return velocity; }

void Climber::_update_fatigue(const eng::Vector3&, const ClimbInputFrame&, float) {}

void Climber::_report_loads() {}

}  // namespace tez
