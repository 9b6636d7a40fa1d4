/*
 * Turns a hard grab, a rival's knock or a host packet into the same chain: break_off starts the
 * fall, shatter ends it, and the tick then waits, regrows the ice and enables the hold again.
 * _mech_process steers by phase, and _timer restarts as the fall, the absence and the regrowth
 * begin. While falling, _fall adds to _drop and _tilt, and _place_body turns them into the child
 * body's transform. break_off does not clear those two, so the step from GONE to REGROW has to.
 */
#include "world/mech/icicle.h"

#include <algorithm>
#include <cmath>

#include "core/phys_layers.h"
#include "core/toon.h"
#include "engine/core/format.h"
#include "engine/core/math_funcs.h"
#include "engine/core/pcg32.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "world/mech/net_state_reader.h"
#include "world/mech/team_play.h"
#include "world/world_kit.h"

namespace tez {

namespace {

constexpr const char* HINT = "Сосулька: держись спокойно — скользит! С разгона — отломится";
constexpr float GRAVITY = 9.8f;
// How fast (rad/s) and how far (rad) the falling ice tilts about its local z.
constexpr float TILT_RATE = 0.4f;
constexpr float TILT_MAX = 0.25f;
constexpr int SHARDS = 6;

const eng::Vector3 UP(0.0f, 1.0f, 0.0f);

}  // namespace

Icicle::Icicle(std::string name) : Mechanism(std::move(name)) { add_to_group("interactables"); }

Icicle::~Icicle() = default;

void Icicle::_ready() {
  _home = transform();
  auto* body = make_child<eng::Node3D>("Body");
  _body = eng::Handle<eng::Node3D>(body);

  // The hold spans 80 % of the ice and starts 0.12 m below the root. With length 2.5 it is 2 m
  // long, centred at y = -1.12, and ends at -2.12, so the lowest 0.38 m of the cone gives no grip.
  const float hold_len = 0.8f * length;
  Hold* hold = make_hold(body, this, 0, cyl(0.1f, hold_len),
                         eng::Transform3D(eng::Vector3(0.0f, -0.12f - 0.4f * length, 0.0f)), Hold::Kind::BEAM, false);
  hold->surface = Hold::Surface::SLIPPERY;
  hold->slide_speed = SLIDE_SPEED;
  hold->grip_multiplier = 1.0f;
  hold->set_meta("hint", eng::Variant(std::string(HINT)));
  _hold = eng::Handle<Hold>(hold);

  const eng::Vector3 world = global_position();
  // Seeded by position, so an icicle built in the same place gets the same spikes: x = 10, z = -20
  // gives |970 - 620| = 350. The absolute value matters because converting a negative float to an
  // unsigned integer is undefined.
  eng::Pcg32 rng(static_cast<std::uint64_t>(std::fabs(97.0f * world.x + 31.0f * world.z)));
  auto ice = Toon::material(C_ICE, WorldKit::OUTLINE_HOLD, 0.45f, 0.7f);
  auto deep = Toon::material(C_ICE_DEEP, WorldKit::OUTLINE_HOLD, 0.45f, 0.7f);
  auto* cone = WorldKit::add_mesh(body, WorldKit::faceted(*WorldKit::cylinder(0.02f, length, 9, top_radius)),
                                  eng::Transform3D(eng::Vector3(0.0f, -0.5f * length, 0.0f)), C_ICE);
  cone->set_material(ice);
  for (int k = 0; k < 3; ++k) {
    // Thirds of a circle lie about 2.09 rad apart and the random offset stays within 0.8, so the
    // spikes keep their order around the root. An added or moved draw changes the spikes that
    // follow.
    const float a = static_cast<float>(k) * static_cast<float>(eng::kTau) / 3.0f + rng.randf_range(0.0f, 0.8f);
    const float spike = rng.randf_range(0.35f, 0.8f);
    const eng::Vector3 at(std::cos(a) * 1.1f * top_radius, -0.5f * spike, std::sin(a) * 1.1f * top_radius);
    auto* m = WorldKit::add_mesh(body, WorldKit::faceted(*WorldKit::cylinder(0.01f, spike, 6, 0.06f)),
                                 eng::Transform3D(at), C_ICE_DEEP);
    m->set_material(deep);
  }
  auto* lump = WorldKit::add_mesh(body, WorldKit::faceted(*WorldKit::sphere(1.7f * top_radius, 9, 5)),
                                  eng::Transform3D(eng::Basis::from_scale(eng::Vector3(1.2f, 0.45f, 1.2f)),
                                                   eng::Vector3(0.0f)),
                                  C_ICE);
  lump->set_material(ice);
}

eng::Vector3 Icicle::root_world() const {
  if (const eng::Node3D* b = _body.get(); b && b->is_inside_tree()) return b->global_position();
  return global_position() - UP * _drop;
}

void Icicle::_place_body(float tilt) {
  eng::Node3D* b = _body.get();
  if (!b) return;
  // The body drops straight down in the world, whatever the icicle's own turn.
  const eng::Vector3 local_drop = global_transform().basis.xform_inv(-UP * _drop);
  // Replaces the whole transform, scale included. The tilt turns about the body's origin, the ice
  // root, so the root goes straight down while the tip swings out.
  b->set_transform(eng::Transform3D(eng::Basis(eng::Vector3(0.0f, 0.0f, 1.0f), tilt), local_drop));
}

bool Icicle::grabbed_hard(const Climber& climber) const {
  const Hold* h = _hold.get();
  if (!h) return false;
  for (const HandGrip& hand : climber.hands) {
    if (!hand.is_gripped() || hand.body.get() != h || hand.grip_time >= SNAP_WINDOW) continue;
    // With the default limits a 4 m/s grab snaps the ice if made in the air (over 3.0) and holds
    // if made from the ground (under 5.5). A speed equal to the limit holds.
    const float limit = hand.grab_airborne ? break_speed : break_speed_ground;
    if (hand.grab_speed > limit) return true;
  }
  return false;
}

void Icicle::_mech_process(double dt) {
  const float fdt = static_cast<float>(dt);
  switch (phase) {
    case HANGING:
      for (const LoadReport& r : current_loads()) {
        const auto* c = dynamic_cast<const Climber*>(r.who.get());
        // The first hard grab in report order settles it, and that climber sets the starting fall
        // speed.
        if (c && grabbed_hard(*c)) {
          break_off(c);
          break;
        }
      }
      break;
    case FALLING:
      _fall(fdt);
      break;
    case GONE:
      _timer += fdt;
      if (_timer >= regrow_time) {
        phase = REGROW;
        _timer = 0.0f;
        _drop = 0.0f;
        _tilt = 0.0f;
        set_transform(_home);
        // The body is squashed to 5 % height before it is shown, so full-size ice does not flash
        // up. The hold stays disabled until the regrowth ends.
        if (eng::Node3D* b = _body.get()) {
          b->set_transform(eng::Transform3D(eng::Basis::from_scale(eng::Vector3(1.0f, 0.05f, 1.0f)), eng::Vector3(0.0f)));
          b->show();
        }
      }
      break;
    case REGROW: {
      _timer += fdt;
      // After 0.7 s of 1.4, k is 0.5 and the ice has half its height, growing downward from the
      // root. The 0.05 floor keeps the scale off zero, where the basis would have no inverse.
      const float k = eng::clamp(_timer / REGROW_SECONDS, 0.0f, 1.0f);
      if (eng::Node3D* b = _body.get()) b->set_scale(eng::Vector3(1.0f, std::max(k, 0.05f), 1.0f));
      if (k >= 1.0f) {
        if (eng::Node3D* b = _body.get()) b->set_scale(eng::Vector3(1.0f));
        set_hold_enabled(_hold.get(), true);
        phase = HANGING;
      }
      break;
    }
  }
}

// Speed is updated before position: at 2 m/s with dt = 0.02 it becomes 2.196 and the step about
// 0.044 m. The ray starts just below the ice as it hangs before this step and reaches past the
// step's end, so fast ice does not skip over thin ground between ticks. Without a tree or a
// physics world only max_fall_time ends the fall.
void Icicle::_fall(float dt) {
  _timer += dt;
  _fall_speed += GRAVITY * dt;
  const float step = _fall_speed * dt;
  bool hit = false;
  if (is_inside_tree()) {
    if (eng::PhysicsWorld* space = tree()->service<eng::PhysicsWorld>()) {
      const eng::Vector3 tip = root_world() - UP * (length + 0.05f);
      eng::QueryParams params;
      params.mask = PhysLayers::ENVIRONMENT;
      hit = space->intersect_ray(tip, tip - UP * (step + 0.05f), params).has_value();
    }
  }
  _drop += step;
  _tilt = std::min(TILT_MAX, _tilt + TILT_RATE * dt);
  _place_body(_tilt);
  if (hit || _timer >= max_fall_time) shatter();
}

void Icicle::break_off(const Climber* by) {
  if (phase != HANGING) return;
  phase = FALLING;
  _timer = 0.0f;
  // At least 0.5 m/s: a climber falling at 4 m/s starts the ice at 1.2, while a rising one gives a
  // negative share and so 0.5.
  _fall_speed = by ? std::max(-0.3f * by->get_body_velocity().y, 0.5f) : 0.5f;
  eng::Pcg32& rng = eng::Pcg32::cosmetic();
  sfx("ice_crack", 1.0f, rng.randf_range(0.95f, 1.08f));
  dust(root_world() - UP * 0.1f, 6, 0.08f, eng::Color(0.9f, 0.97f, 1.0f, 0.9f));
  if (!TeamPlay::race_active()) event("Сосулька отломилась! Хватай её спокойно, без прыжка", 2.4f);
}

void Icicle::shatter() {
  phase = GONE;
  _timer = 0.0f;
  set_hold_enabled(_hold.get(), false);
  // At the default length this is 1.75 m below the root, wherever the fall has brought it.
  const eng::Vector3 at = root_world() - UP * (0.7f * length);
  eng::Pcg32& rng = eng::Pcg32::cosmetic();
  sfx("ice_shatter", 2.0f, rng.randf_range(0.95f, 1.05f), at);
  dust(at, 8, 0.09f, eng::Color(0.9f, 0.97f, 1.0f, 0.95f));
  if (is_inside_tree()) _spawn_shards(at);
  if (eng::Node3D* b = _body.get()) b->hide();
}

void Icicle::_spawn_shards(const eng::Vector3& at) {
  eng::Node* root = loose_root();
  if (!root) return;
  const auto* root3d = dynamic_cast<const eng::Node3D*>(root);
  // Shards are worked out in world space and converted with this inverse, taken once at the start.
  // A root that is not a Node3D has no transform to undo, so identity is used.
  const eng::Transform3D to_root = root3d ? root3d->global_transform().inverse() : eng::Transform3D();
  eng::Pcg32& rng = eng::Pcg32::cosmetic();
  auto material = Toon::material(C_ICE, 0.01f, 0.45f, 0.7f);
  for (int i = 0; i < SHARDS; ++i) {
    const float len = rng.randf_range(0.15f, 0.35f);
    const float width = rng.randf_range(0.04f, 0.08f);
    auto shard = std::make_unique<eng::MeshInstance3D>(
        WorldKit::faceted(*WorldKit::cylinder(0.01f, len, 5, width)), material, "IceShard");
    const eng::Vector3 from =
        at + eng::Vector3(rng.randf_range(-0.3f, 0.3f), rng.randf_range(0.0f, 0.6f), rng.randf_range(-0.3f, 0.3f));
    const eng::Vector3 turn0(rng.randf_range(-3.14f, 3.14f), rng.randf_range(-3.14f, 3.14f),
                             rng.randf_range(-3.14f, 3.14f));
    const float dir = rng.randf_range(0.0f, static_cast<float>(eng::kTau));
    const eng::Vector3 move = eng::Vector3(std::cos(dir), 0.0f, std::sin(dir)) * rng.randf_range(0.6f, 1.4f) -
                              UP * rng.randf_range(0.6f, 1.2f);
    const eng::Vector3 spin(rng.randf_range(-6.0f, 6.0f), rng.randf_range(-6.0f, 6.0f), 0.0f);
    shard->set_transform(to_root * eng::Transform3D(eng::Basis::from_euler(turn0), from));
    eng::MeshInstance3D* s = root->add_child(std::move(shard));
    const eng::Handle<eng::MeshInstance3D> handle(s);
    auto tween = tree()->create_tween(s);
    tween->set_process_physics(true);
    // One second: the move and turn ease in over the first 0.7 s, the shrink to a tenth runs
    // from 0.3 s to the end.
    tween->tween_method(
        [handle, from, move, turn0, spin, to_root](double t) {
          // The callback holds a handle and copied values, not the icicle, so it does not need the
          // icicle to exist any more. At t = 0.65 the eased move is (0.65 / 0.7)² ≈ 0.86 and the
          // scale 1 - 0.9 · 0.5 = 0.55.
          eng::MeshInstance3D* m = handle.get();
          if (!m) return;
          const float s = static_cast<float>(t);
          const float k = std::min(s / 0.7f, 1.0f);
          const float eased = k * k;
          const float shrink = 1.0f - 0.9f * eng::clamp((s - 0.3f) / 0.7f, 0.0f, 1.0f);
          const eng::Basis b = eng::Basis::from_euler(turn0 + spin * eased) * eng::Basis::from_scale(eng::Vector3(shrink));
          m->set_transform(to_root * eng::Transform3D(b, from + move * eased));
        },
        0.0, 1.0, 1.0);
    tween->tween_callback([handle] {
      if (eng::MeshInstance3D* m = handle.get()) m->queue_free();
    });
  }
}

// --- interaction ------------------------------------------------------------------------------

bool Icicle::can_interact(const Climber& climber) const {
  if (phase != HANGING || !TeamPlay::race_active()) return false;
  bool other = false;
  for (const Climber* c : loaders()) {
    // The asker may stand behind others in the list, so a yes has to wait until the loop has
    // ended.
    if (c == &climber) return false;
    other = true;
  }
  return other;
}

eng::Vector3 Icicle::get_interact_point() const { return global_position() + UP * 0.4f; }

std::string Icicle::interact(Climber& climber) {
  if (!can_interact(climber)) return "";
  // Listed before the break, so the message names those who were on the ice when it was knocked.
  std::vector<Climber*> victims;
  for (Climber* c : loaders())
    if (c != &climber) victims.push_back(c);
  break_off(nullptr);
  if (TeamPlay::team()) {
    TeamPlay::note(&climber, "icicles");
    std::string names;
    for (const Climber* v : victims) {
      if (!names.empty()) names += ", ";
      names += TeamPlay::name_of(v);
    }
    TeamPlay::say(this, eng::fmt("%s сбивает сосульку под %s!", TeamPlay::name_of(&climber), names), 2.4f);
  }
  return "icicle";
}

// --- network state ----------------------------------------------------------------------------

std::vector<float> Icicle::net_state() const { return {static_cast<float>(phase), _timer}; }

void Icicle::net_apply(std::span<const float> state) {
  const auto r = NetStateReader::open(state, 2);
  if (!r) return;
  const auto p = static_cast<Phase>(r->phase(0, PHASE_COUNT));
  if (p == FALLING && phase == HANGING) {
    break_off(nullptr);
  } else if ((p == GONE || p == REGROW) && (phase == HANGING || phase == FALLING)) {
    // A client that missed the break runs both steps and gets the effects of each. Host state
    // [GONE, 3.5] on a hanging client breaks, shatters and sets the timer to 3.5, so the ice
    // starts to regrow 5.5 s later by default. After a host REGROW the client waits out its own
    // full absence.
    if (phase == HANGING) break_off(nullptr);
    shatter();
  }
  if (p == GONE && phase == GONE) _timer = r->time(1);
}

}  // namespace tez
