#include "coop/team_rope.h"

#include <algorithm>
#include <cmath>

#include "coop/team.h"
#include "coop/team_handle.h"
#include "core/phys_layers.h"
#include "core/sfx.h"
#include "engine/core/math_funcs.h"
#include "engine/core/pcg32.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "player/belay_rope.h"
#include "player/climber.h"
#include "player/outfit_kit.h"
#include "player/rope_chain.h"
#include "player/rope_tube.h"
#include "world/mech/i_team_net.h"

namespace tez {

namespace {

constexpr eng::Vector3 UP{0.0f, 1.0f, 0.0f};
constexpr float G = 9.8f;
// Shorter directions are never divided by.
constexpr float MIN_DIR = 0.00001f;
// Share of its speed a chain point keeps from one tick to the next.
constexpr float VELOCITY_KEEP = 0.98f;
// How far a touching point's previous position moves toward its new one (friction).
constexpr float CONTACT_FRICTION = 0.6f;
// The middle of the chain, where a jerk creaks.
constexpr int MIDDLE = TeamRope::SEGMENTS / 2;
// Most sag of a freshly laid chain (m), and its share of the slack.
constexpr float MAX_SAG = 1.2f;
constexpr float SAG_PER_SLACK = 0.35f;
// A loose rope's segments reach at least this share beyond the straight span.
constexpr float LOOSE_REACH = 1.02f;
// A taut rope whose path exceeds both this share of its length and its length plus the
// margin goes loose.
constexpr float LOOSE_SHARE = 1.6f;
constexpr float LOOSE_MARGIN = 4.0f;
// Heat whitens the drawn rope by this much at a pull of two body weights of climber a.
constexpr float HEAT_WHITEN = 0.35f;
constexpr float HEAT_WEIGHTS = 2.0f;
// The creak of a jerk.
constexpr float CREAK_DB = -3.0f;
constexpr float CREAK_PITCH_MIN = 0.9f;
constexpr float CREAK_PITCH_MAX = 1.05f;
constexpr float CREAK_RANGE = 26.0f;

eng::Vector3 unit_or(const eng::Vector3& v, const eng::Vector3& fallback) {
  const float len = glm::length(v);
  return len > MIN_DIR ? v / len : fallback;
}

eng::Vector3 harness_of(const Climber& c) { return c.global_position() + TeamRope::HARNESS; }

// A secure partner hauls: it pulls while standing or holding something other than a teammate.
bool can_haul(const Climber& c) {
  if (!c.is_secure() || !c.last_input.pull) return false;
  if (c.grounded) return true;
  for (const HandGrip& h : c.hands)
    if (h.is_gripped() && h.body && !dynamic_cast<const TeamHandle*>(h.body.get())) return true;
  return false;
}

}  // namespace

TeamRope::TeamRope(std::string name) : eng::Node3D(std::move(name)) {}

TeamRope::~TeamRope() = default;

// --- set-up ------------------------------------------------------------------------------------

void TeamRope::_enter_tree() {
  set_as_top_level(true);
  set_global_transform(eng::Transform3D());
  if (length < 0.0f) length = rest;
}

void TeamRope::_ready() {
  _tube = RopeTube::tube_node(this);
  if (a && b) {
    _take_colors();
    lay_out();
  }
  set_physics_process(true);
  set_process(true);
}

void TeamRope::_take_colors() {
  const Climber* ca = a.get();
  const Climber* cb = b.get();
  color_a = Team::color_of(ca->team_slot);
  color_b = Team::color_of(cb->team_slot).lerp(eng::Color(1.0f, 1.0f, 1.0f, 1.0f), 0.55f);
  palette.clear();
  std::string item = OutfitKit::item_in(ca->get_outfit(), "rope");
  if (!OutfitKit::is_rare_rope(item)) item = OutfitKit::item_in(cb->get_outfit(), "rope");
  if (!OutfitKit::is_rare_rope(item)) return;
  const std::vector<eng::Color> colors = OutfitKit::rope_colors(item);
  if (colors.size() < 2) return;
  color_a = colors[0];
  color_b = colors[1];
  if (colors.size() > 2) palette = colors;
}

void TeamRope::lay_out() {
  const Climber* ca = a.get();
  const Climber* cb = b.get();
  if (!ca || !cb || !is_inside_tree()) return;
  const eng::Vector3 ha = harness_of(*ca);
  const eng::Vector3 hb = harness_of(*cb);
  const float span = glm::distance(ha, hb);
  const float sag = std::min(MAX_SAG, SAG_PER_SLACK * std::max(length - span, 0.0f));
  eng::PhysicsWorld* world = tree()->service<eng::PhysicsWorld>();
  eng::QueryParams params;
  params.mask = PhysLayers::ROPE_MASK;
  for (int i = 0; i < POINTS; ++i) {
    const float t = static_cast<float>(i) / SEGMENTS;
    const auto k = static_cast<std::size_t>(i);
    const eng::Vector3 straight = eng::lerp(ha, hb, t);
    const float drop = std::sin(static_cast<float>(eng::kPi) * t) * sag;
    _pts[k] = straight - UP * drop;
    // The sag rests on a floor rather than sinking into it: pushed out of a thin deck, a
    // point would come out below it and hook the rope underneath.
    if (world && drop > 0.0f && i > 0 && i < SEGMENTS) {
      if (auto hit = world->intersect_ray(straight, _pts[k] - UP * PARTICLE_RADIUS, params))
        _pts[k] = hit->position + UP * PARTICLE_RADIUS;
    }
    _prev[k] = _pts[k];
  }
  _corner_count = 0;
  _inner = 0.0f;
  _bend = 0.0f;
  _laid_out = true;
}

// --- what the solver asks ----------------------------------------------------------------------

bool TeamRope::is_broken() const { return !a || !b; }

bool TeamRope::_authority() const {
  const Team* t = team.get();
  return !t || t->authority;
}

float TeamRope::max_stretch() const { return std::max(0.35f, 0.12f * length); }

float TeamRope::capstan() const { return std::exp(-CAPSTAN_MU * _bend); }

TeamRope::Measure TeamRope::measure(const eng::Vector3& pa, const eng::Vector3& pb) const {
  Measure m;
  const eng::Vector3 ha = pa + HARNESS;
  const eng::Vector3 hb = pb + HARNESS;
  const eng::Vector3 straight = unit_or(hb - ha, UP);
  if (_corner_count == 0) {
    m.length = glm::distance(ha, hb);
    m.dir_a = straight;
    m.dir_b = -straight;
    return m;
  }
  const eng::Vector3& first = _corners[0];
  const eng::Vector3& last = _corners[static_cast<std::size_t>(_corner_count - 1)];
  m.dir_a = unit_or(first - ha, straight);
  m.dir_b = unit_or(last - hb, -straight);
  m.length = glm::distance(first, ha) + _inner + glm::distance(last, hb);
  m.bend = _bend;
  return m;
}

float TeamRope::path_length() const {
  const Climber* ca = a.get();
  const Climber* cb = b.get();
  return ca && cb ? measure(ca->global_position(), cb->global_position()).length : 0.0f;
}

bool TeamRope::update_loose() {
  if (is_broken()) {
    tension = 0.0f;
    return true;
  }
  const float s = path_length();
  if (loose && s < length) {
    loose = false;
    lay_out();
  } else if (!loose && s > std::max(LOOSE_SHARE * length, length + LOOSE_MARGIN)) {
    loose = true;
  }
  // A rope out of the solve pulls with nothing.
  if (loose) tension = 0.0f;
  return loose;
}

void TeamRope::creak(const eng::Node* ref, const eng::Vector3& at) {
  Sfx::play(ref, "creak", at, CREAK_DB, eng::Pcg32::cosmetic().randf_range(CREAK_PITCH_MIN, CREAK_PITCH_MAX),
            CREAK_RANGE);
}

void TeamRope::note_tension(float force) {
  tension = force;
  const Climber* ca = a.get();
  const Climber* cb = b.get();
  if (!ca || !cb) return;
  const float mg = G * (ca->mass() + cb->mass()) * 0.5f;
  if (force <= JERK_WEIGHTS * mg || _jerk_cooldown > 0.0f) return;
  _jerk_cooldown = JERK_COOLDOWN;
  const eng::Vector3 at = _pts[MIDDLE];
  creak(this, at);
  if (is_inside_tree())
    tree()->broadcast<ITeamNet>("coop_net", [&](ITeamNet& net) { net.on_team_fx("jerk", at); });
}

std::vector<eng::Vector3> TeamRope::corners() const {
  return std::vector<eng::Vector3>(_corners.begin(), _corners.begin() + _corner_count);
}

// --- the tick ----------------------------------------------------------------------------------

void TeamRope::_physics_process(double dt) { simulate(static_cast<float>(dt)); }

void TeamRope::simulate(float dt) {
  if (is_broken()) return;
  _jerk_cooldown = std::max(_jerk_cooldown - dt, 0.0f);
  if (_authority()) _control_length(dt);
  const eng::Vector3 ha = harness_of(*a);
  const eng::Vector3 hb = harness_of(*b);
  if (!_laid_out) lay_out();
  _step_chain(ha, hb, dt);
  _find_corners(ha, hb);
}

void TeamRope::_control_length(float dt) {
  const Climber& ca = *a;
  const Climber& cb = *b;
  const bool secure_a = ca.is_secure();
  const bool secure_b = cb.is_secure();
  const bool hang_a = !secure_a && ca.team_taut;
  const bool hang_b = !secure_b && cb.team_taut;
  if (hang_a || hang_b) {
    const bool climbing = (hang_a && ca.last_input.pull) || (hang_b && cb.last_input.pull);
    const bool hauling = (hang_a && can_haul(cb)) || (hang_b && can_haul(ca));
    const float rate = (climbing ? CLIMB_SPEED : 0.0f) + (hauling ? HAUL_SPEED : 0.0f);
    // Slack is taken in first, then the rope shortens.
    if (rate > 0.0f) length = std::max(std::min(length, path_length()) - rate * dt, MIN_LENGTH);
  } else if (secure_a && secure_b) {
    length = eng::move_toward(length, rest, PAY_OUT_SECURE * dt);
  } else if (!ca.team_taut && !cb.team_taut) {
    length = eng::move_toward(length, rest, PAY_OUT_SLACK * dt);
  }
}

void TeamRope::_step_chain(const eng::Vector3& ha, const eng::Vector3& hb, float dt) {
  const float reach = loose ? std::max(length, LOOSE_REACH * glm::distance(ha, hb)) : length;
  RopeChain::step(_pts, _prev, ha, hb, reach / SEGMENTS, VELOCITY_KEEP, ITERATIONS, dt);
  eng::PhysicsWorld* world = is_inside_tree() ? tree()->service<eng::PhysicsWorld>() : nullptr;
  if (!world) return;
  eng::QueryParams params;
  params.mask = PhysLayers::ROPE_MASK;
  RopeChain::collide(*world, _pts, _prev, PARTICLE_RADIUS, params, CONTACT_FRICTION);
}

void TeamRope::_find_corners(const eng::Vector3& ha, const eng::Vector3& hb) {
  _corner_count = 0;
  _inner = 0.0f;
  _bend = 0.0f;
  eng::PhysicsWorld* world = is_inside_tree() ? tree()->service<eng::PhysicsWorld>() : nullptr;
  if (!world) return;
  eng::QueryParams params;
  params.mask = PhysLayers::ROPE_MASK;
  const auto visible = [&](const eng::Vector3& from, const eng::Vector3& to) {
    return !world->intersect_ray(from, to, params).has_value();
  };
  eng::Vector3 from = ha;
  int at = 0;
  // Straight when b is in sight of a; after the last corner the path runs on to b.
  while (_corner_count < MAX_CORNERS && !visible(from, hb)) {
    // The farthest chain point in sight; with none, the next one.
    int next = at + 1;
    for (int j = SEGMENTS - 1; j >= at + 2; --j) {
      if (visible(from, _pts[static_cast<std::size_t>(j)])) {
        next = j;
        break;
      }
    }
    // The last inner point is as far as a corner can be; from there the path runs to b.
    if (next >= SEGMENTS) break;
    from = _pts[static_cast<std::size_t>(next)];
    at = next;
    _corners[static_cast<std::size_t>(_corner_count++)] = from;
  }
  for (int i = 0; i < _corner_count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const eng::Vector3& before = i == 0 ? ha : _corners[k - 1];
    const eng::Vector3& after = i + 1 < _corner_count ? _corners[k + 1] : hb;
    if (i + 1 < _corner_count) _inner += glm::distance(_corners[k], after);
    const eng::Vector3 in = _corners[k] - before;
    const eng::Vector3 out = after - _corners[k];
    const float lin = glm::length(in);
    const float lout = glm::length(out);
    if (lin < MIN_DIR || lout < MIN_DIR) continue;
    _bend += std::acos(eng::clamp(glm::dot(in / lin, out / lout), -1.0f, 1.0f));
  }
}

// --- drawing -----------------------------------------------------------------------------------

void TeamRope::_process(double /*dt*/) { redraw(); }

std::vector<eng::Vector3> TeamRope::draw_path() const {
  const Climber* ca = a.get();
  const Climber* cb = b.get();
  if (!ca || !cb || !_laid_out) return {};
  std::vector<eng::Vector3> path = RopeTube::smooth(_pts);
  path.front() = BelayRope::drawn_harness(*ca, path.front());
  path.back() = BelayRope::drawn_harness(*cb, path.back());
  return path;
}

eng::MeshArrays TeamRope::build_tube(const std::vector<eng::Vector3>& path) const {
  const Climber* ca = a.get();
  const float weight = ca ? HEAT_WEIGHTS * G * ca->mass() : 0.0f;
  const float heat = weight > 0.0f ? eng::clamp(tension / weight, 0.0f, 1.0f) : 0.0f;
  return RopeTube::build(path, ROPE_RADIUS,
                         {.length = STRIPE, .a = color_a, .b = color_b, .palette = palette, .whiten = HEAT_WHITEN * heat});
}

void TeamRope::redraw() {
  eng::MeshInstance3D* t = _tube.get();
  if (!t || !t->mesh()) return;
  const std::vector<eng::Vector3> path = draw_path();
  if (path.empty()) {
    if (!t->mesh()->is_empty()) t->mesh()->clear();
    return;
  }
  t->mesh()->set_arrays(build_tube(path));
}

}  // namespace tez
