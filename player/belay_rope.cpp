#include "player/belay_rope.h"

#include <algorithm>
#include <cmath>

#include "core/phys_layers.h"
#include "core/save_game.h"
#include "core/toon.h"
#include "engine/core/math_funcs.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "player/outfit_kit.h"
#include "player/i_harness_source.h"
#include "world/belay_ring.h"

namespace tez {

namespace {

constexpr eng::Vector3 UP{0.0f, 1.0f, 0.0f};
constexpr eng::Vector3 DOWN{0.0f, -1.0f, 0.0f};
constexpr float GRAVITY = 9.8f;
constexpr float VELOCITY_KEEP = 0.985f;
// A bend sharper than this (cosine between the segments) at a touching point is the pivot.
constexpr float BEND_COS = 0.985f;
// Least distance off the straight line from the ring to the harness at which a bend over
// rock counts as an edge the rope runs over.
constexpr float EDGE_OFFSET = 2.0f * BelayRope::PARTICLE_RADIUS;
// Share of a touching point's implied velocity that friction removes.
constexpr float FRICTION = 0.6f;

eng::Vector3 unit_or_zero(const eng::Vector3& v) {
  const float len = glm::length(v);
  return len > 1e-6f ? v / len : eng::Vector3(0.0f);
}

}  // namespace

BelayRope::BelayRope(std::string name) : eng::Node3D(std::move(name)) {}

BelayRope::~BelayRope() = default;

void BelayRope::_enter_tree() {
  set_as_top_level(true);
  set_global_transform(eng::Transform3D());
  add_to_group("save_listeners");
}

void BelayRope::_ready() {
  auto* tube = dynamic_cast<eng::MeshInstance3D*>(find_child("Tube"));
  if (!tube) tube = make_child<eng::MeshInstance3D>("Tube");
  tube->set_as_top_level(true);
  tube->set_global_transform(eng::Transform3D());
  tube->set_mesh(std::make_shared<eng::Mesh>(eng::MeshArrays(), true));
  tube->set_material(Toon::vertex_colored(eng::Color(1, 1, 1, 1), 0.2f, 0.2f));
  tube->set_cast_shadow(true);
  _tube = tube;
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
    passed_rings.emplace_back(old);
    if (passed_rings.size() > PASSED_RINGS_KEPT) passed_rings.erase(passed_rings.begin());
  }
  ring = r;
  r->set_clipped(true);
  const eng::Vector3 harness = get_harness();
  _reset_chain(harness);
  const float slack = climber ? climber->config.rope_slack : 0.7f;
  length = glm::distance(r->get_clip_point(), harness) + slack;
  _taut = false;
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
  unclipped.emit(reason);
}

void BelayRope::on_climber_teleported(const eng::Vector3& to) {
  const BelayRing* r = ring.get();
  if (!r) return;
  const eng::Vector3 clip_point = r->get_clip_point();
  if (glm::distance(to, clip_point) > TELEPORT_UNCLIP) {
    unclip(std::string(REASON_TELEPORTED));
    return;
  }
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
    _pts[i] = eng::lerp(a, harness, t) + off + eng::Vector3(0.0f, -0.1f * std::sin(t * static_cast<float>(eng::kPi)), 0.0f);
    _prev[i] = _pts[i];
    _contact[i] = 0;
  }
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
  const float required = _pivot_path + d;
  if (required > cfg.rope_max_length) {
    unclip(std::string(REASON_RAN_OUT));
    return out;
  }
  if (secure) {
    const float want = required + cfg.rope_slack;
    if (length < want)
      length = want;
    else if (length > want + 0.5f)
      length = eng::move_toward(length, want + 0.5f, 1.5f * dt);
    _taut = false;
    _was_secure = true;
    return out;
  }
  if (_was_secure) {
    _was_secure = false;
    _fall_start_y = position.y;
  }
  if (_taut && frame.pull) length = std::max(length - cfg.rope_climb_speed * dt, _pivot_path + 0.5f);
  const float allowed = std::max(length - _pivot_path, 0.3f);
  const float stretch = d - allowed;
  if (stretch > 0.0f && d > 0.0001f) {
    const eng::Vector3 n = (harness - anchor) / d;
    const float vr = glm::dot(out.velocity, n);
    if (!_taut && vr > CATCH_SPEED) {
      const eng::Handle<BelayRope> self(this);
      caught.emit(std::max(_fall_start_y - position.y, 0.0f));
      if (!self || !ring) return out;
    }
    const float a = cfg.rope_spring * stretch + cfg.rope_damping * vr;
    if (a > 0.0f) out.velocity -= n * a * dt;
    const float max_stretch = std::max(0.45f, 0.14f * allowed);
    if (stretch > max_stretch) {
      out.position -= n * (stretch - max_stretch);
      const float along = glm::dot(out.velocity, n);
      if (along > 0.0f) out.velocity -= n * along;
    }
    _taut = true;
  } else if (stretch < -0.08f) {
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
  const float seg = length / SEGMENTS;
  const eng::Vector3 g = DOWN * GRAVITY * dt * dt;
  for (int i = 1; i < SEGMENTS; ++i) {
    const eng::Vector3 vel = (_pts[i] - _prev[i]) * VELOCITY_KEEP;
    _prev[i] = _pts[i];
    _pts[i] += vel + g;
  }
  _pts[0] = a;
  _pts[SEGMENTS] = b;
  for (int pass = 0; pass < ITERATIONS; ++pass) {
    for (int i = 0; i < SEGMENTS; ++i) {
      const eng::Vector3 delta = _pts[i + 1] - _pts[i];
      const float dist = glm::length(delta);
      if (dist < 0.00001f || dist <= seg) continue;
      const eng::Vector3 corr = delta * ((dist - seg) / dist);
      if (i == 0) {
        _pts[1] -= corr;
      } else if (i == SEGMENTS - 1) {
        _pts[SEGMENTS - 1] += corr;
      } else {
        _pts[i] += corr * 0.5f;
        _pts[i + 1] -= corr * 0.5f;
      }
    }
  }
  eng::PhysicsWorld* world = is_inside_tree() ? tree()->service<eng::PhysicsWorld>() : nullptr;
  eng::QueryParams params;
  params.mask = PhysLayers::ROPE_MASK;
  params.exclude = c->query_exclusions();
  for (int i = 1; i < SEGMENTS; ++i) {
    _contact[i] = 0;
    if (!world) continue;
    if (auto hit = world->rest_contact(_pts[i], PARTICLE_RADIUS, params)) {
      const eng::Vector3 target = hit->point + hit->normal * PARTICLE_RADIUS;
      _pts[i] = target;
      _prev[i] = eng::lerp(_prev[i], target, FRICTION);
      _contact[i] = 1;
    }
  }
  _pivot_path = 0.0f;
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
    _pivot_path = path + glm::distance(from, _pivot);
    break;
  }
}

bool BelayRope::_runs_over_edge(int k, const eng::Vector3& ring_point, const eng::Vector3& harness) const {
  if (!_contact[k]) return false;
  const eng::Vector3 in = unit_or_zero(_pts[k] - _pts[k - 1]);
  const eng::Vector3 out = unit_or_zero(_pts[k + 1] - _pts[k]);
  if (glm::dot(in, in) == 0.0f || glm::dot(out, out) == 0.0f || glm::dot(in, out) >= BEND_COS) return false;
  // An edge holds the rope well off the straight line from the ring to the harness, and
  // not downward: slack resting on a hold or on the ground hangs below that line, and a
  // rope brushing a hold along it runs straight; a tightening rope leaves both.
  const eng::Vector3 line = harness - ring_point;
  const float len2 = glm::dot(line, line);
  const float t = len2 > 1e-8f ? eng::clamp(glm::dot(_pts[k] - ring_point, line) / len2, 0.0f, 1.0f) : 0.0f;
  const eng::Vector3 off = _pts[k] - (ring_point + line * t);
  return glm::dot(off, DOWN) <= PARTICLE_RADIUS && glm::length(off) > EDGE_OFFSET;
}

// --- drawing -----------------------------------------------------------------------------------

void BelayRope::_process(double /*dt*/) { redraw(); }

eng::Vector3 BelayRope::sag_direction(const eng::Vector3& wall_normal) {
  const eng::Vector3 n = unit_or_zero(wall_normal);
  const eng::Vector3 in_plane = DOWN - n * glm::dot(DOWN, n);
  const float len = glm::length(in_plane);
  return len > 1e-4f ? in_plane / len : DOWN;
}

std::vector<eng::Vector3> BelayRope::draw_path() const {
  std::vector<eng::Vector3> path;
  const BelayRing* r = ring.get();
  const Climber* c = climber.get();
  if (!r || !c) return path;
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
      path.push_back(eng::lerp(a, b, t) + down * (sag * 4.0f * t * (1.0f - t)) + normal * 0.05f);
    }
  }
  std::vector<eng::Vector3> live = _smooth(std::vector<eng::Vector3>(_pts.begin(), _pts.end()));
  if (const auto* harness = dynamic_cast<const IHarnessSource*>(c->find_child("Visual")))
    live.back() = harness->get_harness_world();
  path.insert(path.end(), live.begin(), live.end());
  return path;
}

std::vector<eng::Vector3> BelayRope::_smooth(const std::vector<eng::Vector3>& p) {
  std::vector<eng::Vector3> out;
  const int n = static_cast<int>(p.size());
  if (n == 0) return out;
  out.reserve(2 * n - 1);
  for (int i = 0; i + 1 < n; ++i) {
    const eng::Vector3& k0 = p[std::max(i - 1, 0)];
    const eng::Vector3& k1 = p[i];
    const eng::Vector3& k2 = p[i + 1];
    const eng::Vector3& k3 = p[std::min(i + 2, n - 1)];
    const float t = 0.5f, t2 = t * t, t3 = t2 * t;
    out.push_back(k1);
    out.push_back(0.5f * (2.0f * k1 + (k2 - k0) * t + (2.0f * k0 - 5.0f * k1 + 4.0f * k2 - k3) * t2 +
                          (3.0f * k1 - k0 - 3.0f * k2 + k3) * t3));
  }
  out.push_back(p[n - 1]);
  return out;
}

eng::MeshArrays BelayRope::build_tube(const std::vector<eng::Vector3>& path) const {
  eng::MeshArrays m;
  const int n = static_cast<int>(path.size());
  if (n < 2) return m;
  m.positions.reserve(n * TUBE_SIDES);
  m.normals.reserve(n * TUBE_SIDES);
  m.colors.reserve(n * TUBE_SIDES);
  m.indices.reserve((n - 1) * TUBE_SIDES * 6);
  eng::Vector3 reference = UP;
  float travelled = 0.0f;
  for (int i = 0; i < n; ++i) {
    if (i > 0) travelled += glm::distance(path[i], path[i - 1]);
    eng::Vector3 tangent;
    if (i == 0)
      tangent = path[1] - path[0];
    else if (i == n - 1)
      tangent = path[i] - path[i - 1];
    else
      tangent = path[i + 1] - path[i - 1];
    tangent = glm::dot(tangent, tangent) < 1e-10f ? DOWN : glm::normalize(tangent);
    if (std::fabs(glm::dot(tangent, reference)) > 0.95f) {
      const eng::Vector3 right(1.0f, 0.0f, 0.0f);
      reference = std::fabs(glm::dot(tangent, right)) >= 0.9f ? eng::Vector3(0.0f, 0.0f, -1.0f) : right;
    }
    const eng::Vector3 side = glm::normalize(glm::cross(tangent, reference));
    const eng::Vector3 up = glm::normalize(glm::cross(side, tangent));
    reference = up;
    const int stripe = static_cast<int>(travelled / STRIPE);
    eng::Color color;
    if (!palette.empty())
      color = palette[static_cast<std::size_t>(stripe) % palette.size()];
    else
      color = stripe % 2 == 0 ? color_a : color_b;
    for (int s = 0; s < TUBE_SIDES; ++s) {
      const float angle = static_cast<float>(eng::kTau) * static_cast<float>(s) / TUBE_SIDES;
      const eng::Vector3 radial = side * std::cos(angle) + up * std::sin(angle);
      m.positions.push_back(path[i] + radial * ROPE_RADIUS);
      m.normals.push_back(radial);
      m.colors.push_back(color);
    }
    if (i > 0) {
      const std::uint32_t prev = static_cast<std::uint32_t>((i - 1) * TUBE_SIDES);
      const std::uint32_t cur = static_cast<std::uint32_t>(i * TUBE_SIDES);
      for (int s = 0; s < TUBE_SIDES; ++s) {
        const std::uint32_t s2 = static_cast<std::uint32_t>((s + 1) % TUBE_SIDES);
        const std::uint32_t su = static_cast<std::uint32_t>(s);
        m.indices.insert(m.indices.end(), {prev + su, cur + su, cur + s2, prev + su, cur + s2, prev + s2});
      }
    }
  }
  return m;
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
  const eng::Variant* entry = outfit.get("rope");
  const std::string rope_id = entry && entry->is_string() ? entry->as_string() : SaveGame::equipped_in("rope");
  const std::vector<eng::Color> colors = OutfitKit::rope_colors(rope_id);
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
