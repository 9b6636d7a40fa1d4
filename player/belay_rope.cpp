/*
 * Runs two models of one rope that share the paid-out length and the pivot. The climber's physics
 * step calls constrain, which treats the rope as a straight pull from the anchor and returns a
 * corrected position and velocity. The rope's own tick moves the chain of points, collides it with
 * rock and finds the last edge it bends over; constrain then uses that edge as its anchor.
 * Clipping and near teleports lay the chain out afresh and set a new length. Drawing only reads
 * this state, turning the passed rings and the live chain into one tube.
 */
#include "player/belay_rope.h"

#include <algorithm>
#include <cmath>

#include "core/phys_layers.h"
#include "core/save_game.h"
#include "engine/core/math_funcs.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "player/outfit_kit.h"
#include "player/rope_chain.h"
#include "player/rope_tube.h"
#include "player/i_harness_source.h"
#include "world/belay_ring.h"

namespace tez {

namespace {

constexpr eng::Vector3 UP{0.0f, 1.0f, 0.0f};
constexpr eng::Vector3 DOWN{0.0f, -1.0f, 0.0f};
constexpr float VELOCITY_KEEP = 0.985f;
// A bend sharper than this (cosine between the segments) at a touching point is the pivot.
constexpr float BEND_COS = 0.985f;
// Least distance off the straight line from the ring to the harness at which a bend over
// rock counts as an edge the rope runs over.
constexpr float EDGE_OFFSET = 2.0f * BelayRope::PARTICLE_RADIUS;
// Share of a touching point's implied velocity that friction removes.
constexpr float FRICTION = 0.6f;

// A vector too short to have a direction becomes zero, which _runs_over_edge tests for before it
// compares directions.
eng::Vector3 unit_or_zero(const eng::Vector3& v) {
  const float len = glm::length(v);
  return len > 1e-6f ? v / len : eng::Vector3(0.0f);
}

}  // namespace

BelayRope::BelayRope(std::string name) : eng::Node3D(std::move(name)) {}

BelayRope::~BelayRope() = default;

void BelayRope::_enter_tree() {
  // Detached from the parent's transform and set to identity, the node lets world-space chain
  // points serve directly as mesh vertices.
  set_as_top_level(true);
  set_global_transform(eng::Transform3D());
  add_to_group("save_listeners");
}

void BelayRope::_ready() {
  _tube = RopeTube::tube_node(this);
  // If the rig has not set the climber yet, the colours come from the saved outfit; a later
  // "equip" notice picks them again.
  _recolor();
  set_physics_process(true);
  set_process(true);
}

// --- queries -----------------------------------------------------------------------------------

bool BelayRope::is_clipped() const { return ring.is_valid(); }

bool BelayRope::is_taut() const { return is_clipped() && _taut; }

float BelayRope::get_paid_out_ratio() const {
  const Climber* c = climber.get();
  if (!c || !is_clipped() || c->config.rope_max_length <= 0.0f) return 0.0f;
  return eng::clamp(length / c->config.rope_max_length, 0.0f, 1.0f);
}

eng::Vector3 BelayRope::get_anchor_point() const {
  if (const BelayRing* r = ring.get()) return _pivot_path > 0.0f ? _pivot : r->get_clip_point();
  const Climber* c = climber.get();
  return c ? c->global_position() + UP : global_position();
}

eng::Vector3 BelayRope::get_harness() const {
  const Climber* c = climber.get();
  return c ? c->global_position() - UP * 0.1f : eng::Vector3(0.0f);
}

BelayRing* BelayRope::nearest_ring_in_reach() const {
  const Climber* c = climber.get();
  if (!c || !is_inside_tree()) return nullptr;
  const std::array<eng::Vector3, 3> probes = {get_harness(), c->get_shoulder_world(Climber::LEFT) + UP * 0.3f,
                                              c->get_shoulder_world(Climber::RIGHT) + UP * 0.3f};
  // Starting from the clip radius with a strict comparison makes this both the reach limit and the
  // running minimum; on a tie the ring found first stays.
  float best = c->config.clip_radius;
  BelayRing* found = nullptr;
  const BelayRing* current = ring.get();
  for (BelayRing* r : tree()->members<BelayRing>(BelayRing::GROUP)) {
    if (r == current) continue;
    const eng::Vector3 clip_point = r->get_clip_point();
    for (const eng::Vector3& p : probes) {
      const float d = glm::distance(p, clip_point);
      if (d < best) {
        best = d;
        found = r;
      }
    }
  }
  return found;
}

// --- clipping ----------------------------------------------------------------------------------

void BelayRope::toggle_clip() {
  // Another ring in reach wins over unclipping. With none in reach, a press unclips only on the
  // ground, so a press halfway up a wall cannot drop the rope.
  if (BelayRing* r = nearest_ring_in_reach()) {
    clip(r);
    return;
  }
  const Climber* c = climber.get();
  if (is_clipped() && c && c->grounded) unclip(std::string(REASON_UNCLIPPED));
}

void BelayRope::clip(BelayRing* r) {
  if (!r) return;
  if (BelayRing* old = ring.get(); old && old != r) {
    // The old ring keeps its clipped mark, because the drawn rope still runs through it.
    passed_rings.emplace_back(old);
    if (passed_rings.size() > PASSED_RINGS_KEPT) passed_rings.erase(passed_rings.begin());
  }
  // The ring has to be set before _reset_chain, which reads the clip point and wall normal from
  // it.
  ring = r;
  r->set_clipped(true);
  const eng::Vector3 harness = get_harness();
  _reset_chain(harness);
  const float slack = climber ? climber->config.rope_slack : 0.7f;
  // A ring 2 m from the harness with a slack of 0.7 m gives a length of 2.7 m, so the rope starts
  // loose.
  length = glm::distance(r->get_clip_point(), harness) + slack;
  _taut = false;
  // set_checkpoint emits a signal whose listeners may destroy this rope, so the handle is checked
  // before another member is touched.
  const eng::Handle<BelayRope> self(this);
  if (Climber* c = climber.get()) c->set_checkpoint(r->spawn_point, r->spawn_yaw, r->ring_name);
  if (!self) return;
  clipped_to.emit(r->ring_name);
}

void BelayRope::unclip(const std::string& reason) {
  if (!is_clipped()) return;
  if (BelayRing* r = ring.get()) r->set_clipped(false);
  for (const auto& h : passed_rings)
    if (BelayRing* r = h.get()) r->set_clipped(false);
  passed_rings.clear();
  ring.reset();
  _taut = false;
  length = 0.0f;
  if (eng::MeshInstance3D* t = _tube.get(); t && t->mesh()) t->mesh()->clear();
  // Emitted last: listeners see the rope fully released, and no member is used after they have
  // run.
  unclipped.emit(reason);
}

void BelayRope::on_climber_teleported(const eng::Vector3& to) {
  const BelayRing* r = ring.get();
  if (!r) return;
  const eng::Vector3 clip_point = r->get_clip_point();
  // A far teleport drops the rope, while a near one keeps the ring and the passed rings and only
  // lays the chain out again.
  if (glm::distance(to, clip_point) > TELEPORT_UNCLIP) {
    unclip(std::string(REASON_TELEPORTED));
    return;
  }
  // Worked out from the target, so the result does not depend on whether the climber's node has
  // already moved.
  const eng::Vector3 harness = to - UP * 0.1f;
  _reset_chain(harness);
  const float slack = climber ? climber->config.rope_slack : 0.7f;
  length = glm::distance(clip_point, harness) + slack;
  _taut = false;
}

void BelayRope::_reset_chain(const eng::Vector3& harness) {
  const BelayRing* r = ring.get();
  if (!r) return;
  const eng::Vector3 a = r->get_clip_point();
  const eng::Vector3 off = r->get_wall_normal() * 0.06f;
  for (int i = 0; i < POINTS; ++i) {
    const float t = static_cast<float>(i) / SEGMENTS;
    // The sine bows the chain down by up to 0.1 m at its middle, and the offset along the wall
    // normal starts it clear of the rock.
    _pts[i] = eng::lerp(a, harness, t) + off + eng::Vector3(0.0f, -0.1f * std::sin(t * static_cast<float>(eng::kPi)), 0.0f);
    // Equal present and previous points mean no implied velocity, so the fresh chain starts at
    // rest.
    _prev[i] = _pts[i];
    _contact[i] = 0;
  }
  // The old edge belonged to the old layout; a pivot left behind would give constrain a wrong
  // anchor until the next chain step.
  _pivot_path = 0.0f;
}

// --- fall arrest -------------------------------------------------------------------------------

RopeMotion BelayRope::constrain(const eng::Vector3& position, const eng::Vector3& velocity, float dt, bool secure,
                                const ClimbInputFrame& frame) {
  RopeMotion out{position, velocity};
  const BelayRing* r = ring.get();
  const Climber* c = climber.get();
  if (!r || !c) return out;
  const ClimberConfig& cfg = c->config;
  const eng::Vector3 harness = position - UP * 0.1f;
  const eng::Vector3 anchor = _pivot_path > 0.0f ? _pivot : r->get_clip_point();
  const float d = glm::distance(anchor, harness);
  // Rope needed for this position: 3 m from ring to edge plus 2 m from edge to harness makes 5 m.
  const float required = _pivot_path + d;
  if (required > cfg.rope_max_length) {
    unclip(std::string(REASON_RAN_OUT));
    return out;
  }
  if (secure) {
    // With 5 m required and 0.7 m slack, a length below 5.7 m jumps up to it, one above 6.2 m is
    // drawn in at 1.5 m/s down to 6.2 m, and anything between stays.
    const float want = required + cfg.rope_slack;
    if (length < want)
      length = want;
    else if (length > want + 0.5f)
      length = eng::move_toward(length, want + 0.5f, 1.5f * dt);
    _taut = false;
    _was_secure = true;
    return out;
  }
  // The first step without support notes the height from which the fall distance is measured.
  if (_was_secure) {
    _was_secure = false;
    _fall_start_y = position.y;
  }
  // Pulling shortens the rope only once it is taut, and leaves at least 0.5 m beyond the edge.
  if (_taut && frame.pull) length = std::max(length - cfg.rope_climb_speed * dt, _pivot_path + 0.5f);
  const float allowed = std::max(length - _pivot_path, 0.3f);
  const float stretch = d - allowed;
  if (stretch > 0.0f && d > 0.0001f) {
    const eng::Vector3 n = (harness - anchor) / d;
    const float vr = glm::dot(out.velocity, n);
    // A catch is reported only on the change from slack to taut and above the catch speed; a rope
    // that tightens slowly turns taut silently.
    if (!_taut && vr > CATCH_SPEED) {
      const eng::Handle<BelayRope> self(this);
      caught.emit(std::max(_fall_start_y - position.y, 0.0f));
      // A listener may have destroyed or unclipped the rope; the motion then goes back unchanged.
      if (!self || !ring) return out;
    }
    // When the climber already moves quickly toward the anchor this can be negative; it is then
    // left out, because a rope cannot push.
    const float a = cfg.rope_spring * stretch + cfg.rope_damping * vr;
    if (a > 0.0f) out.velocity -= n * a * dt;
    // The hard limit grows with the free length: 2 m allows 0.45 m of stretch, 5 m allows 0.7 m.
    const float max_stretch = std::max(0.45f, 0.14f * allowed);
    if (stretch > max_stretch) {
      out.position -= n * (stretch - max_stretch);
      // Measured again after the spring has acted, so that only the outward speed still left is
      // removed.
      const float along = glm::dot(out.velocity, n);
      if (along > 0.0f) out.velocity -= n * along;
    }
    _taut = true;
  } else if (stretch < -0.08f) {
    // Between 0 and 8 cm of slack the flag keeps its value, which stops it flickering around the
    // exact length.
    _taut = false;
  }
  return out;
}

// --- the chain ---------------------------------------------------------------------------------

void BelayRope::_physics_process(double dt) {
  if (!is_clipped() || !climber) return;
  simulate(static_cast<float>(dt));
}

void BelayRope::simulate(float dt) {
  const BelayRing* r = ring.get();
  const Climber* c = climber.get();
  if (!r || !c) return;
  const eng::Vector3 a = r->get_clip_point();
  const eng::Vector3 b = get_harness();
  // The paid-out length is split evenly: 6 m over 30 segments gives each a rest length of 0.2 m.
  RopeChain::step(_pts, _prev, a, b, length / SEGMENTS, VELOCITY_KEEP, ITERATIONS, dt);
  eng::PhysicsWorld* world = is_inside_tree() ? tree()->service<eng::PhysicsWorld>() : nullptr;
  eng::QueryParams params;
  params.mask = PhysLayers::ROPE_MASK;
  params.exclude = c->query_exclusions();
  if (world)
    RopeChain::collide(*world, _pts, _prev, PARTICLE_RADIUS, params, FRICTION, _contact);
  else
    _contact.fill(0);
  _pivot_path = 0.0f;
  // Searching from the harness end makes the edge nearest the climber the pivot. Both end points
  // are left out, as the bend test reads a neighbour on each side.
  for (int k = SEGMENTS - 1; k >= 1; --k) {
    if (!_runs_over_edge(k, a, b)) continue;
    _pivot = _pts[k];
    // The rope from the ring to the edge as it lies taut: straight from one edge it runs
    // over to the next, so slack sagging in between never counts as paid-out rope.
    eng::Vector3 from = a;
    float path = 0.0f;
    for (int i = 1; i < k; ++i) {
      if (!_runs_over_edge(i, a, b)) continue;
      path += glm::distance(from, _pts[i]);
      from = _pts[i];
    }
    // With a first edge 2 m from the ring and the pivot 1.5 m beyond it, the path is 3.5 m.
    _pivot_path = path + glm::distance(from, _pivot);
    break;
  }
}

bool BelayRope::_runs_over_edge(int k, const eng::Vector3& ring_point, const eng::Vector3& harness) const {
  if (!_contact[k]) return false;
  const eng::Vector3 in = unit_or_zero(_pts[k] - _pts[k - 1]);
  const eng::Vector3 out = unit_or_zero(_pts[k + 1] - _pts[k]);
  // A segment without length has no direction and gives no edge. The cosine limit of 0.985 lets
  // through bends sharper than about 10 degrees.
  if (glm::dot(in, in) == 0.0f || glm::dot(out, out) == 0.0f || glm::dot(in, out) >= BEND_COS) return false;
  // An edge holds the rope well off the straight line from the ring to the harness, and
  // not downward: slack resting on a hold or on the ground hangs below that line, and a
  // rope brushing a hold along it runs straight; a tightening rope leaves both.
  const eng::Vector3 line = harness - ring_point;
  const float len2 = glm::dot(line, line);
  // The nearest point stays within the line's ends; when ring and harness coincide, the offset is
  // measured from the ring.
  const float t = len2 > 1e-8f ? eng::clamp(glm::dot(_pts[k] - ring_point, line) / len2, 0.0f, 1.0f) : 0.0f;
  const eng::Vector3 off = _pts[k] - (ring_point + line * t);
  return glm::dot(off, DOWN) <= PARTICLE_RADIUS && glm::length(off) > EDGE_OFFSET;
}

// --- drawing -----------------------------------------------------------------------------------

void BelayRope::_process(double /*dt*/) { redraw(); }

eng::Vector3 BelayRope::sag_direction(const eng::Vector3& wall_normal) {
  const eng::Vector3 n = unit_or_zero(wall_normal);
  // Takes away the part of "down" that points through the wall. For the normal (0, 0.6, 0.8) this
  // leaves (0, -0.64, 0.48), which becomes (0, -0.8, 0.6).
  const eng::Vector3 in_plane = DOWN - n * glm::dot(DOWN, n);
  const float len = glm::length(in_plane);
  return len > 1e-4f ? in_plane / len : DOWN;
}

std::vector<eng::Vector3> BelayRope::draw_path() const {
  std::vector<eng::Vector3> path;
  const BelayRing* r = ring.get();
  const Climber* c = climber.get();
  if (!r || !c) return path;
  // Rings that no longer exist are skipped, so the span joins their surviving neighbours directly.
  std::vector<const BelayRing*> rings;
  for (const auto& h : passed_rings)
    if (const BelayRing* p = h.get()) rings.push_back(p);
  rings.push_back(r);
  for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
    const eng::Vector3 a = rings[i]->get_clip_point();
    const eng::Vector3 b = rings[i + 1]->get_clip_point();
    const eng::Vector3 normal = rings[i]->get_wall_normal();
    const eng::Vector3 down = sag_direction(normal);
    const float sag = 0.1f * glm::distance(a, b);
    for (int k = 0; k < 12; ++k) {
      const float t = static_cast<float>(k) / 12.0f;
      // The factor 4t(1 - t) is 1 halfway, so rings 3 m apart sag 0.3 m there. The loop leaves out
      // t = 1, because the next span or the live chain begins at that ring.
      path.push_back(eng::lerp(a, b, t) + down * (sag * 4.0f * t * (1.0f - t)) + normal * 0.05f);
    }
  }
  std::vector<eng::Vector3> live = _smooth(std::vector<eng::Vector3>(_pts.begin(), _pts.end()));
  // Only the drawn end moves onto the visible body; the simulated chain keeps its own harness
  // point.
  live.back() = drawn_harness(*c, live.back());
  path.insert(path.end(), live.begin(), live.end());
  return path;
}

eng::Vector3 BelayRope::drawn_harness(const Climber& c, const eng::Vector3& fallback) {
  if (const auto* harness = dynamic_cast<const IHarnessSource*>(c.find_child("Visual")))
    return harness->get_harness_world();
  return fallback;
}

std::vector<eng::Vector3> BelayRope::_smooth(const std::vector<eng::Vector3>& points) {
  return RopeTube::smooth(points);
}

eng::MeshArrays BelayRope::build_tube(const std::vector<eng::Vector3>& path) const {
  return RopeTube::build(path, ROPE_RADIUS, {.length = STRIPE, .a = color_a, .b = color_b, .palette = palette});
}

void BelayRope::redraw() {
  eng::MeshInstance3D* t = _tube.get();
  if (!t || !t->mesh()) return;
  if (!is_clipped() || !climber) {
    if (!t->mesh()->is_empty()) t->mesh()->clear();
    return;
  }
  t->mesh()->set_arrays(build_tube(draw_path()));
}

// --- colours -----------------------------------------------------------------------------------

void BelayRope::on_save_changed(std::string_view what) {
  if (what == "equip") _recolor();
}

void BelayRope::_recolor() {
  const eng::Dictionary outfit = climber ? climber->get_outfit() : SaveGame::equipped;
  // An outfit without a text entry for the rope falls back to the one equipped in the save.
  const eng::Variant* entry = outfit.get("rope");
  const std::string rope_id = entry && entry->is_string() ? entry->as_string() : SaveGame::equipped_in("rope");
  const std::vector<eng::Color> colors = OutfitKit::rope_colors(rope_id);
  // With fewer than two colours the present pair stays.
  if (colors.size() >= 2) {
    color_a = colors[0];
    color_b = colors[1];
  }
  if (colors.size() > 2)
    palette = colors;
  else
    palette.clear();
}

}  // namespace tez
