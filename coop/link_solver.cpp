/*
 * Holds linked climbers together for one step: hands gripping a teammate, ropes between two
 * members, and arms holding rock. It gathers these links, copies positions, velocities and
 * per-axis inverse masses into arrays, and repeatedly corrects the positions until the links fit
 * their lengths. Then it turns the remaining separating speed into impulses, applies ground
 * friction and writes the result to the climbers. Along the way it fills their tension and load
 * outputs. These partly add up across links, so reset_outputs has to run on each member before
 * solve.
 */
#include "coop/link_solver.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "coop/team_handle.h"
#include "coop/team_rope.h"
#include "player/climber.h"

namespace tez {

namespace {

// Shorter directions are skipped, never divided by.
constexpr float MIN_DIR = 0.00001f;
// Pairs whose inverse masses along the link sum to less are skipped.
constexpr float MIN_INV_MASS = 1e-9f;

// Exact comparison is enough, because inverse_mass returns literal zeros for a climber that must
// not move.
bool is_zero(const eng::Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

bool is_finite(const eng::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The inverse mass of a per-axis inverse-mass vector along a unit direction.
float along(const eng::Vector3& w, const eng::Vector3& n) { return w.x * n.x * n.x + w.y * n.y * n.y + w.z * n.z * n.z; }

// Any grip that is not on a teammate's handle counts as rock, including one whose body no longer
// resolves.
bool on_rock(const HandGrip& h) { return h.is_gripped() && !dynamic_cast<const TeamHandle*>(h.body.get()); }

int rock_hands(const Climber& c) { return (on_rock(c.hands[0]) ? 1 : 0) + (on_rock(c.hands[1]) ? 1 : 0); }

// Which axes the solver may move a member along, each scaled by its inverse mass.
eng::Vector3 inverse_mass(const Climber& c) {
  // The checks run from the firmest state down. A mantling climber or a puppet is never moved, a
  // standing one only while it slides, and one with planted feet and a hand on rock stays put;
  // anyone else can move along every axis. A zero axis acts as infinite mass in the equations that
  // follow.
  const float w = 1.0f / c.mass();
  if (c.state == Climber::MANTLING || c.puppet) return eng::Vector3(0.0f);
  // Standing: only a climber already sliding is dragged, and only over the ground.
  if (c.grounded) return c.team_drag > 0.0f ? eng::Vector3(w, 0.0f, w) : eng::Vector3(0.0f);
  if (c.feet_planted && rock_hands(c) > 0) return eng::Vector3(0.0f);
  return eng::Vector3(w);
}

}  // namespace

// Clears what the force passes write. The tension sums and their direction are added to with each
// link, so stale values would carry over into the next step.
void LinkSolver::reset_outputs(Climber& climber) {
  climber.team_tension = 0.0f;
  climber.team_tension_dir = eng::Vector3(0.0f);
  climber.team_taut = false;
  climber.team_rope_dir = eng::Vector3(0.0f);
  for (HandGrip& h : climber.hands) h.team_load = 0.0f;
}

void LinkSolver::solve(std::span<Climber* const> members, std::span<TeamRope* const> ropes, float dt) {
  _count = 0;
  // Null entries are skipped and members beyond MAX_MEMBERS are left out. A climber left out has
  // no index, so a hand holding it is released and its ropes are ignored.
  for (Climber* c : members)
    if (c && _count < MAX_MEMBERS) _members[static_cast<std::size_t>(_count++)] = c;
  _link_count = 0;
  _rope_count = 0;
  _arm_count = 0;

  _gather_hand_links();
  _gather_rope_links(ropes);
  // With no link between members, nobody's position or velocity is touched.
  if (_link_count == 0 && _rope_count == 0) return;

  // The order matters: _gather_arms reads the inverse masses and _break_overstretched the
  // positions copied here. Breaking has to come before the iterations, which would pull an
  // overstretched link short and hide it.
  _take_bodies();
  _gather_arms();
  _break_overstretched();
  // Each correction can upset the others, so the passes repeat. Arms come last in each round, so a
  // member's reach to its holds is restored after its teammates have pulled on it.
  for (int i = 0; i < ITERATIONS; ++i) {
    _iterate_hand_links();
    _iterate_rope_links();
    _iterate_arms();
  }
  // The force passes work from the settled positions. Arm velocities follow them to cancel speed
  // they added away from a hold, and friction needs the pulls they have summed in _felt.
  _hand_link_forces(dt);
  _rope_forces(dt);
  _arm_velocities();
  _ground_friction(dt);
  _write_back();
}

// Runs from the grip on the held climber to the holder's shoulder, at the working positions. Its
// length beyond the hand's rope_length is the overstretch, and its direction is the way the held
// climber is pulled.
eng::Vector3 LinkSolver::_link_vector(const HandLink& l) const {
  const auto a = static_cast<std::size_t>(l.a);
  return _members[a]->_shoulder_at(_p[a], l.hand->side) - (_p[static_cast<std::size_t>(l.b)] + l.offset);
}

eng::Vector3 LinkSolver::_arm_vector(const Arm& arm) const {
  const auto m = static_cast<std::size_t>(arm.m);
  return _members[m]->_shoulder_at(_p[m], arm.hand->side) - arm.hand->anchor_world;
}

// Gives -1 for a climber outside this solve and for null, since _members holds no null entries.
int LinkSolver::_index_of(const Climber* climber) const {
  for (int i = 0; i < _count; ++i)
    if (_members[static_cast<std::size_t>(i)] == climber) return i;
  return -1;
}

void LinkSolver::_gather_hand_links() {
  for (int a = 0; a < _count; ++a) {
    Climber& holder = *_members[static_cast<std::size_t>(a)];
    for (HandGrip& h : holder.hands) {
      if (!h.is_gripped()) continue;
      const auto* handle = dynamic_cast<const TeamHandle*>(h.body.get());
      if (!handle) continue;
      const auto* held = dynamic_cast<const Climber*>(handle->climber.get());
      const int b = _index_of(held);
      // A grip on a handle whose climber is gone, is the holder itself or takes no part in this
      // solve cannot form a link, so the hand lets go.
      if (!held || held == &holder || b < 0) {
        holder._release_hand(h, true);
        continue;
      }
      // The grip is stored relative to the held climber's origin, so it moves along as the solver
      // shifts that climber without reading the handle again.
      const eng::Vector3 grip = handle->global_transform().xform(h.local_anchor);
      _links[static_cast<std::size_t>(_link_count++)] = HandLink{a, b, &h, grip - held->global_position()};
    }
  }
}

void LinkSolver::_gather_rope_links(std::span<TeamRope* const> ropes) {
  for (TeamRope* rope : ropes) {
    // update_loose runs before the ends are looked up, so it also reaches a rope whose ends turn
    // out not to be members. Loose ropes make no link.
    if (!rope || _rope_count >= static_cast<int>(_ropes.size()) || rope->update_loose()) continue;
    const int a = _index_of(rope->a.get());
    const int b = _index_of(rope->b.get());
    if (a < 0 || b < 0 || a == b) continue;
    _ropes[static_cast<std::size_t>(_rope_count++)] = RopeLink{a, b, rope};
  }
}

void LinkSolver::_take_bodies() {
  for (int i = 0; i < _count; ++i) {
    const Climber& c = *_members[static_cast<std::size_t>(i)];
    const auto k = static_cast<std::size_t>(i);
    _p[k] = c.global_position();
    _v[k] = c.linear_velocity();
    _w[k] = inverse_mass(c);
    _felt[k] = eng::Vector3(0.0f);
  }
}

void LinkSolver::_gather_arms() {
  for (int i = 0; i < _count; ++i) {
    // _iterate_arms moves climbers without weighing by inverse mass, so this check is what keeps
    // immovable members in place there.
    if (is_zero(_w[static_cast<std::size_t>(i)])) continue;
    for (HandGrip& h : _members[static_cast<std::size_t>(i)]->hands)
      if (on_rock(h)) _arms[static_cast<std::size_t>(_arm_count++)] = Arm{i, &h};
  }
}

void LinkSolver::_break_overstretched() {
  int kept = 0;
  for (int i = 0; i < _link_count; ++i) {
    const HandLink& l = _links[static_cast<std::size_t>(i)];
    if (glm::length(_link_vector(l)) > l.hand->rope_length + BREAK_DISTANCE) {
      _members[static_cast<std::size_t>(l.a)]->_release_hand(*l.hand, true);
      continue;
    }
    // Survivors are packed to the front in place. kept never passes i, so no unread link is
    // overwritten.
    _links[static_cast<std::size_t>(kept++)] = l;
  }
  _link_count = kept;
}

void LinkSolver::_iterate_hand_links() {
  for (int i = 0; i < _link_count; ++i) {
    const HandLink& l = _links[static_cast<std::size_t>(i)];
    const auto a = static_cast<std::size_t>(l.a);
    const auto b = static_cast<std::size_t>(l.b);
    const eng::Vector3 d = _link_vector(l);
    const float dist = glm::length(d);
    // A link only pulls; one shorter than its length is left slack.
    if (dist <= l.hand->rope_length || dist < MIN_DIR) continue;
    const eng::Vector3 n = d / dist;
    const float sum = along(_w[a], n) + along(_w[b], n);
    if (sum < MIN_INV_MASS) continue;
    // Shares the excess by inverse mass. Two free 80 kg climbers 0.2 m too far apart give a sum of
    // 0.025 and c of 8, so each moves 8/80 = 0.1 m. If one cannot move, c is 16 and the other
    // covers the whole 0.2 m.
    const float c = (dist - l.hand->rope_length) / sum;
    _p[a] -= _w[a] * n * c;
    _p[b] += _w[b] * n * c;
  }
}

// Factors for ends a and b, in that order. When the rope bends enough over an edge, the higher
// end's pull is scaled by capstan() and the lower end keeps 1; with a value of 0.5, a 400 N pull
// reaches the upper climber as 200 N. At equal heights a counts as the upper end.
std::pair<float, float> LinkSolver::_capstan_factors(const RopeLink& l) const {
  const TeamRope& rope = *l.rope;
  if (rope.bend_angle() < TeamRope::MIN_BEND) return {1.0f, 1.0f};
  const float f = rope.capstan();
  return _p[static_cast<std::size_t>(l.a)].y >= _p[static_cast<std::size_t>(l.b)].y ? std::pair{f, 1.0f}
                                                                                   : std::pair{1.0f, f};
}

void LinkSolver::_iterate_rope_links() {
  for (int i = 0; i < _rope_count; ++i) {
    const RopeLink& l = _ropes[static_cast<std::size_t>(i)];
    const auto a = static_cast<std::size_t>(l.a);
    const auto b = static_cast<std::size_t>(l.b);
    const TeamRope::Measure m = l.rope->measure(_p[a], _p[b]);
    // Positions are corrected only past the full stretch. Between the rope's length and this
    // limit, the spring in _rope_forces does the work.
    const float hard = l.rope->length_now() + l.rope->max_stretch();
    if (m.length <= hard) continue;
    const auto [ka, kb] = _capstan_factors(l);
    // The factors weigh both the sum and the two moves, so together the moves still take up
    // exactly the excess.
    const float sum = along(_w[a], m.dir_a) * ka + along(_w[b], m.dir_b) * kb;
    if (sum < MIN_INV_MASS) continue;
    const float c = (m.length - hard) / sum;
    _p[a] += _w[a] * m.dir_a * (ka * c);
    _p[b] += _w[b] * m.dir_b * (kb * c);
  }
}

void LinkSolver::_iterate_arms() {
  for (int i = 0; i < _arm_count; ++i) {
    const Arm& arm = _arms[static_cast<std::size_t>(i)];
    const eng::Vector3 d = _arm_vector(arm);
    const float len = glm::length(d);
    // The hold does not give way, so the climber takes the whole correction.
    if (len > arm.hand->rope_length && len > MIN_DIR)
      _p[static_cast<std::size_t>(arm.m)] -= d / len * (len - arm.hand->rope_length);
  }
}

void LinkSolver::_hand_link_forces(float dt) {
  for (int i = 0; i < _link_count; ++i) {
    const HandLink& l = _links[static_cast<std::size_t>(i)];
    const auto a = static_cast<std::size_t>(l.a);
    const auto b = static_cast<std::size_t>(l.b);
    Climber& holder = *_members[a];
    Climber& held = *_members[b];
    const eng::Vector3 d = _link_vector(l);
    const float dist = glm::length(d);
    // The iterations leave a taut link at about its exact length, so 2 cm of tolerance still
    // counts it as loaded.
    if (dist < l.hand->rope_length - 0.02f || dist < MIN_DIR) continue;
    const eng::Vector3 n = d / dist;

    const float sum = along(_w[a], n) + along(_w[b], n);
    const float rate = glm::dot(_v[a] - _v[b], n);
    float t = 0.0f;
    if (sum > MIN_INV_MASS && rate > 0.0f && dt > 0.0f) {
      // The impulse that would stop the separation, capped at HAND_PEAK times the holder's weight
      // over the step. For two free 80 kg climbers parting at 0.5 m/s it is 0.5 / 0.025 = 20 N s,
      // which changes each speed by 0.25 m/s if the cap allows.
      const float j = std::min(rate / sum, HAND_PEAK * holder.mass() * G * dt);
      _v[a] -= _w[a] * n * j;
      _v[b] += _w[b] * n * j;
      t = j / dt;
    }

    const float share = _own_share(l.a);
    // Measured in the holder's body weights and reduced by the part of its own weight the hand
    // already bears. A pull of 1.2 weights on a climber hanging by two hands gives 1.2 - 0.5 =
    // 0.7.
    l.hand->team_load = std::max(t / (holder.mass() * G) - share, 0.0f);
    _felt[b] += n * t;
    if (share == 0.0f) _felt[a] -= n * t;

    const bool anchor_a = _anchored(l.a);
    const bool anchor_b = _anchored(l.b);
    // When both climbers are anchored each counts half the pull; otherwise the anchored one counts
    // all of it.
    const float k = anchor_a && anchor_b ? 0.5f : 1.0f;
    if (anchor_a) {
      holder.team_tension += k * t;
      holder.team_tension_dir -= n * (k * t);
    }
    if (anchor_b) {
      held.team_tension += k * t;
      held.team_tension_dir += n * (k * t);
    }
  }
}

void LinkSolver::_rope_forces(float dt) {
  for (int i = 0; i < _rope_count; ++i) {
    const RopeLink& l = _ropes[static_cast<std::size_t>(i)];
    TeamRope& rope = *l.rope;
    const auto a = static_cast<std::size_t>(l.a);
    const auto b = static_cast<std::size_t>(l.b);
    const TeamRope::Measure m = rope.measure(_p[a], _p[b]);
    const float stretch = m.length - rope.length_now();
    // Cleared before the slack check, so a slack rope reads zero and not its last pull.
    rope.tension = 0.0f;
    if (stretch <= 0.0f) continue;

    const auto [ka, kb] = _capstan_factors(l);
    const float sum = along(_w[a], m.dir_a) * ka + along(_w[b], m.dir_b) * kb;
    // How fast the two ends move apart along the rope.
    const float rate = -glm::dot(_v[a], m.dir_a) - glm::dot(_v[b], m.dir_b);
    const float mean_mass = 0.5f * (_members[a]->mass() + _members[b]->mass());
    // Spring and damping are per kilogram, hence the mean mass. The clamp at zero keeps damping
    // from turning the rope into a rod that pushes when the ends close quickly.
    float force = std::max(mean_mass * (rope.spring() * stretch + rope.damping() * rate), 0.0f);
    const float max_stretch = rope.max_stretch();
    if (sum > MIN_INV_MASS && dt > 0.0f) {
      float j = force * dt;
      // At full stretch the ends stop separating at once.
      if (stretch >= max_stretch && rate > 0.0f) j = std::max(j, rate / sum);
      _v[a] += _w[a] * m.dir_a * (ka * j);
      _v[b] += _w[b] * m.dir_b * (kb * j);
      // Taken back from the impulse, so the reported tension includes the extra needed to stop the
      // ends at full stretch.
      force = j / dt;
    } else {
      // Neither end can move along the rope: the stretch alone tells the pull.
      force = mean_mass * G * std::clamp(stretch / max_stretch, 0.0f, 1.0f);
    }
    rope.tension = force;
    const std::array<std::tuple<std::size_t, eng::Vector3, float>, 2> ends = {
        std::tuple{a, m.dir_a, ka}, std::tuple{b, m.dir_b, kb}};
    for (const auto& [k, n, share] : ends) {
      Climber& c = *_members[k];
      const float te = force * share;
      _felt[k] += n * te;
      if (_anchored(static_cast<int>(k))) {
        c.team_tension += te;
        c.team_tension_dir += n * te;
      } else if (te > 0.25f * c.mass() * G && !c.is_secure()) {
        c.team_taut = true;
        c.team_rope_dir = n;
      }
    }
    rope.note_tension(force);
  }
}

void LinkSolver::_arm_velocities() {
  for (int i = 0; i < _arm_count; ++i) {
    const Arm& arm = _arms[static_cast<std::size_t>(i)];
    const auto m = static_cast<std::size_t>(arm.m);
    const eng::Vector3 d = _arm_vector(arm);
    const float len = glm::length(d);
    if (len < arm.hand->rope_length - 0.01f || len <= MIN_DIR) continue;
    const eng::Vector3 n = d / len;
    // Measured against the hold's own velocity, so a climber on a moving hold is carried along and
    // loses only the speed that leads away from it.
    const float rel = glm::dot(_v[m] - arm.hand->anchor_velocity, n);
    if (rel > 0.0f) _v[m] -= n * rel;
  }
}

void LinkSolver::_ground_friction(float dt) {
  for (int i = 0; i < _count; ++i) {
    Climber& c = *_members[static_cast<std::size_t>(i)];
    if (!c.grounded) continue;
    const auto k = static_cast<std::size_t>(i);
    const float mu = c.on_ice ? FRICTION_ICE : glm::length(c.last_input.move) > 0.2f ? FRICTION_MOVE : FRICTION_STILL;
    const float pull = glm::length(eng::Vector3(_felt[k].x, 0.0f, _felt[k].z));
    // Starts or renews the slide when the sideways pull beats friction and no hand holds rock. The
    // inverse masses were taken earlier, so a climber that was standing firm is first moved by the
    // links in the next solve.
    if (rock_hands(c) == 0 && pull > mu * c.mass() * G) c.team_drag = DRAG_TIME;
    if (c.team_drag <= 0.0f || is_zero(_w[k])) continue;
    const eng::Vector3 h(_v[k].x, 0.0f, _v[k].z);
    const float speed = glm::length(h);
    if (speed <= 0.0001f) continue;
    const float brake = FRICTION_SLIDE * (c.on_ice ? 0.3f : 1.0f) * G * dt;
    // The brake is capped at the current speed, so friction stops the slide but cannot reverse it.
    _v[k] -= h / speed * std::min(speed, brake);
  }
}

void LinkSolver::_write_back() {
  for (int i = 0; i < _count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Immovable members keep the state they came with, and a result that is not finite is dropped
    // rather than written into the scene.
    if (is_zero(_w[k]) || !is_finite(_p[k]) || !is_finite(_v[k])) continue;
    Climber& c = *_members[k];
    const eng::Vector3 was = c.global_position();
    // The threshold is on the squared distance, so moves under a micrometre do not touch the
    // transform.
    if (glm::dot(_p[k] - was, _p[k] - was) > 1e-12f) c.set_global_position(_p[k]);
    c.set_linear_velocity(_v[k]);
  }
}

// The part of its own weight one gripping hand bears, 0 to 1, with none for a standing or mantling
// climber. With planted feet, a feet_support of 0.6 and two hands it is 0.4 / 2 = 0.2; hanging by
// one hand it is 1.
float LinkSolver::_own_share(int m) const {
  const Climber& c = *_members[static_cast<std::size_t>(m)];
  if (c.grounded || c.state == Climber::MANTLING) return 0.0f;
  const int gripped = c.get_gripped_count();
  if (gripped == 0) return 0.0f;
  return (c.feet_planted ? 1.0f - c.config.feet_support : 1.0f) / static_cast<float>(gripped);
}

// A climber hanging only from a teammate or a rope is not anchored, so it passes no tension to its
// own outputs.
bool LinkSolver::_anchored(int m) const {
  const Climber& c = *_members[static_cast<std::size_t>(m)];
  return c.grounded || rock_hands(c) > 0;
}

}  // namespace tez
