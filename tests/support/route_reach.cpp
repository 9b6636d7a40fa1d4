#include "tests/support/route_reach.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <queue>

#include "core/phys_layers.h"
#include "engine/core/format.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/collision_shape.h"
#include "world/belay_ring.h"
#include "world/mech/cable_line.h"
#include "world/mech/lift_pair.h"
#include "world/mech/mill_wheel.h"
#include "world/mech/swing_bar.h"
#include "world/mech/zip_trolley.h"

namespace tez::test {

using eng::Vector3;

namespace {

constexpr float G = 9.81f;
const Vector3 UP(0.0f, 1.0f, 0.0f);
// The clip probes stand this far over the shoulders.
constexpr float CLIP_PROBE_RISE = 0.3f;

float cross2(const Vector3& o, const Vector3& a, const Vector3& b) {
  return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
}

// The convex outline of points seen from above (counter-clockwise, at the points' heights).
std::vector<Vector3> hull2(std::vector<Vector3> p) {
  std::sort(p.begin(), p.end(), [](const Vector3& a, const Vector3& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  if (p.size() < 3) return p;
  std::vector<Vector3> h(2 * p.size());
  std::size_t k = 0;
  for (const Vector3& q : p) {
    while (k >= 2 && cross2(h[k - 2], h[k - 1], q) <= 1e-6f) --k;
    h[k++] = q;
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross2(h[k - 2], h[k - 1], p[i]) <= 1e-6f) --k;
    h[k++] = p[i];
  }
  h.resize(k - 1);
  return h;
}

float area2(const std::vector<Vector3>& o) {
  float a = 0.0f;
  for (std::size_t i = 0; i < o.size(); ++i) a += cross2(Vector3(0.0f), o[i], o[(i + 1) % o.size()]);
  return std::abs(a) * 0.5f;
}

bool inside2(const std::vector<Vector3>& o, const Vector3& q) {
  if (o.size() < 3) return false;
  for (std::size_t i = 0; i < o.size(); ++i)
    if (cross2(o[i], o[(i + 1) % o.size()], q) < -1e-5f) return false;
  return true;
}

// The point of segment ab nearest to q, seen from above.
Vector3 on_segment2(const Vector3& a, const Vector3& b, const Vector3& q) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float l2 = dx * dx + dz * dz;
  const float t = l2 > 0.0f ? std::clamp(((q.x - a.x) * dx + (q.z - a.z) * dz) / l2, 0.0f, 1.0f) : 0.0f;
  return Vector3(a.x + dx * t, a.y + (b.y - a.y) * t, a.z + dz * t);
}

float dist2(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The height of an outline's plane over (x, z): ramps and tilted slabs slope.
float height_at(const std::vector<Vector3>& o, float top, const Vector3& q) {
  if (o.size() < 3) return top;
  const Vector3 n = glm::cross(o[1] - o[0], o[2] - o[0]);
  if (std::abs(n.y) < 1e-6f) return top;
  return o[0].y - (n.x * (q.x - o[0].x) + n.z * (q.z - o[0].z)) / n.y;
}

// The point of the outline nearest to q from above, at q's height.
Vector3 closest2(const std::vector<Vector3>& o, const Vector3& q) {
  if (inside2(o, q)) return q;
  Vector3 best = o.empty() ? q : Vector3(o[0].x, q.y, o[0].z);
  for (std::size_t i = 0; i < o.size(); ++i) {
    const Vector3 c = on_segment2(o[i], o[(i + 1) % o.size()], q);
    if (dist2(c, q) < dist2(best, q)) best = c;
  }
  return best;
}

bool crosses2(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  const float d1 = cross2(a, b, c), d2 = cross2(a, b, d), d3 = cross2(c, d, a), d4 = cross2(c, d, b);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// Points across two outlines from above: each corner with the other's nearest point, and
// where their edges cross.
std::vector<std::pair<Vector3, Vector3>> pairs2(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
  std::vector<std::pair<Vector3, Vector3>> out;
  for (const Vector3& v : a) out.emplace_back(v, closest2(b, v));
  for (const Vector3& v : b) out.emplace_back(closest2(a, v), v);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) {
      const Vector3 &p = a[i], &q = a[(i + 1) % a.size()], &r = b[j], &t = b[(j + 1) % b.size()];
      if (!crosses2(p, q, r, t)) continue;
      const float d1 = cross2(r, t, p), d2 = cross2(r, t, q);
      const Vector3 x = p + (q - p) * (d1 / (d1 - d2));
      out.emplace_back(x, x);
    }
  return out;
}

// The gap between two outlines from above (0 where they overlap) and the two points across it.
float gap2(const std::vector<Vector3>& a, const std::vector<Vector3>& b, Vector3* pa, Vector3* pb) {
  float best = std::numeric_limits<float>::max();
  for (const auto& [p, q] : pairs2(a, b)) {
    const float d = inside2(b, p) || inside2(a, q) ? 0.0f : dist2(p, q);
    if (d < best) {
      best = d;
      *pa = p;
      *pb = q;
    }
  }
  return best;
}

// Adds the top of one collision shape, placed by t, as a floor when it faces up.
void add_top(const eng::Shape& shape, const eng::Transform3D& t, const std::string& what, std::vector<RouteReach::Spot>& out) {
  std::vector<Vector3> pts;
  switch (shape.kind) {
    case eng::Shape::Kind::BOX: {
      const Vector3 h = shape.half_extents();
      // The face whose outward normal points most nearly up.
      int axis = 0;
      float sign = 1.0f, best = -2.0f;
      for (int i = 0; i < 3; ++i) {
        const Vector3 n = glm::normalize(t.basis.column(i));
        for (float s : {1.0f, -1.0f})
          if (n.y * s > best) {
            best = n.y * s;
            axis = i;
            sign = s;
          }
      }
      if (best < 0.55f) return;
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      for (float su : {-1.0f, 1.0f})
        for (float sv : {-1.0f, 1.0f}) {
          Vector3 l(0.0f);
          l[axis] = sign * h[axis];
          l[u] = su * h[u];
          l[v] = sv * h[v];
          pts.push_back(t.xform(l));
        }
      break;
    }
    case eng::Shape::Kind::CYLINDER: {
      if (glm::normalize(t.basis.column(1)).y < 0.55f) return;
      for (int i = 0; i < 8; ++i) {
        const float a = float(i) * 0.785398f;
        pts.push_back(t.xform(Vector3(std::cos(a) * shape.radius, shape.height * 0.5f, std::sin(a) * shape.radius)));
      }
      break;
    }
    case eng::Shape::Kind::CONVEX: {
      std::vector<Vector3> w;
      for (const Vector3& p : shape.points) w.push_back(t.xform(p));
      float top = -1e9f;
      for (const Vector3& p : w) top = std::max(top, p.y);
      for (const Vector3& p : w)
        if (p.y > top - 0.05f) pts.push_back(p);
      break;
    }
    case eng::Shape::Kind::COMPOUND:
      for (const auto& part : shape.parts) add_top(part.shape, t * part.transform, what, out);
      return;
    default:
      return;
  }
  RouteReach::Spot s;
  s.floor = true;
  s.outline = hull2(pts);
  if (s.outline.size() < 3 || area2(s.outline) < 0.02f) return;
  s.y = -1e9f;
  for (const Vector3& p : s.outline) s.y = std::max(s.y, p.y);
  s.what = what;
  out.push_back(std::move(s));
}

std::string fmt_point(const Vector3& p) { return eng::fmt("(%.2f, %.2f, %.2f)", p.x, p.y, p.z); }

}  // namespace

RouteReach::Limits RouteReach::Limits::of(const ClimberConfig& c) {
  Limits l;
  const float g = G * c.gravity_scale;
  // Shoulders stand half the capsule plus their own height above the feet.
  l.shoulder = c.capsule_height * 0.5f + c.shoulder_height;
  // A fully extended arm, plus the assist sphere that finds a hold near the hand.
  l.stand = c.reach_length + c.grab_assist_radius;
  // Hanging an arm's length below one hold, the free arm sweeps from the other shoulder: level
  // with the hold it reaches across both shoulders and what the arm has left beside the drop.
  const float sweep = c.reach_length + c.grab_assist_radius;
  l.hand = 2.0f * c.shoulder_width + std::sqrt(sweep * sweep - c.arm_length * c.arm_length);
  // Upwards the hanging arm adds nothing: the body hangs below its hand even when pulled in.
  l.hand_up = c.reach_length + c.grab_assist_radius - c.pull_length + c.shoulder_height;
  // A mantle finds a top behind the highest hand; up to the free hand's extension above it.
  l.mantle_up = c.reach_length - c.pull_length + c.grab_assist_radius;
  l.mantle_in = c.mantle_search_inward + c.capsule_radius;
  // The mantle takes no top more than this below the hand (the climber's own window).
  l.mantle_down = 0.35f;
  // Letting go, the body hanging under the hand lands on a floor that reaches under it.
  l.drop_in = c.capsule_radius;
  // The capsule's rounded bottom rolls over what stays under a floor-steep contact.
  l.walk_gap = 2.0f * c.capsule_radius;
  l.walk_rise = c.capsule_radius * (1.0f - c.floor_min_normal_y);
  // Hopping up onto a floor: the bottom clears the apex less its rounded part.
  // A ground jump: the body may leave from as far down as the ground probe still finds floor.
  l.jump_up = c.jump_speed * c.jump_speed / (2.0f * g) - c.ground_probe_depth;
  l.step_up = l.jump_up - c.capsule_radius;
  // The run out while rising to the apex, at the air speed the air control keeps.
  l.jump_out = c.air_max_speed * (c.jump_speed / g);
  // A drop that lands no faster than a jump's rise and fall from twice its apex.
  l.safe_drop = 2.0f * l.jump_up;
  // A dyno carries the body up to its own apex.
  l.dyno = c.dyno_base * c.dyno_base / (2.0f * g);
  // Pumped with the stick held toward the swing, a hang swings about the lean where the
  // stick's push (with its bonus along the motion) and gravity balance, fastest there.
  l.hang_drop = c.arm_length + c.shoulder_height;
  const float push = c.swing_accel * c.swing_pump_bonus;
  l.swing_lean = std::atan2(push, g);
  l.swing_speed = std::sqrt(2.0f * l.hang_drop * (std::hypot(push, g) - g));
  l.dyno_base = c.dyno_base;
  l.dyno_gain = c.dyno_speed_gain;
  l.dyno_lift = c.dyno_up_bias;
  l.gravity = g;
  l.clip = c.clip_radius;
  l.hang_arm = c.arm_length;
  return l;
}

std::string_view RouteReach::link_name(LinkKind kind) {
  static constexpr std::array<std::string_view, 12> NAMES{"walk", "step", "drop", "stand", "hand", "mantle", "let go",
                                                          "jump", "dyno", "ride", "clip", "swing"};
  return NAMES[std::size_t(kind)];
}

Vector3 RouteReach::Spot::centre() const {
  if (!floor) return hold ? hold->global_position() : point;
  Vector3 c(0.0f);
  for (const Vector3& p : outline) c += p;
  c /= float(std::max<std::size_t>(1, outline.size()));
  c.y = y;
  return c;
}

float RouteReach::Spot::gap_to(const Vector3& p) const { return dist2(closest2(outline, p), p); }

std::string RouteReach::Result::line() const {
  std::string s = eng::fmt("%-12s %d.%-3d longest %-6s %5.2f m  %-22s %s", kind.c_str(), tier, number,
                           std::string(link_name(longest.kind)).c_str(), longest.length, rule.c_str(), ok ? "ok" : "BROKEN");
  if (!ok) s += "  " + failure;
  return s;
}

bool RouteReach::jump_allowed(std::string_view kind) {
  // The pieces whose plaques tell the climber to jump or let go and catch.
  static constexpr std::array<std::string_view, 9> KINDS{"trapeze", "twin", "sinkers", "wind", "hooks",
                                                         "wheel", "gear", "zip", "Bars"};
  return std::find(KINDS.begin(), KINDS.end(), kind) != KINDS.end();
}

bool RouteReach::swing_allowed(std::string_view kind) {
  // The tutorial's bars: "WASD — swing, Space — dyno".
  static constexpr std::array<std::string_view, 1> KINDS{"Bars"};
  return std::find(KINDS.begin(), KINDS.end(), kind) != KINDS.end();
}

std::string RouteReach::kind_of(std::string_view name, int* tier, int* number) {
  int t = -1, n = -1, used = 0;
  char word[48] = {};
  const std::string s(name);
  if (std::sscanf(s.c_str(), "T%d_corner_%d%n", &t, &n, &used) == 2 && used == int(s.size())) {
    if (tier) *tier = t;
    if (number) *number = n;
    return "corner";
  }
  if (std::sscanf(s.c_str(), "T%d_%d_%47s", &t, &n, word) == 3) {
    if (tier) *tier = t;
    if (number) *number = n;
    return word;
  }
  if (std::sscanf(s.c_str(), "T%d_%47s", &t, word) == 2) {
    if (tier) *tier = t;
    if (number) *number = -1;
    return word;
  }
  if (s.starts_with("Summit")) return "summit";
  if (s == "Crossing") return "zip";
  // The start area's stations: "1_Boulder", "4b_CliffRing", "6_Spiral1".
  if (std::sscanf(s.c_str(), "%d%n", &n, &used) == 1 && used < int(s.size())) {
    const std::size_t cut = s.find('_');
    if (cut != std::string::npos) {
      if (number) *number = n;
      if (tier) *tier = 0;
      return s.substr(cut + 1);
    }
  }
  return {};
}

void RouteReach::_collect(eng::Node* node, std::vector<Spot>& out, bool floors, bool grips) {
  for (const auto& child : node->children()) {
    eng::Node* c = child.get();
    if (auto* h = dynamic_cast<Hold*>(c); h && grips && h->is_hold_enabled() && (h->collision_layer() & PhysLayers::HOLDS)) {
      Spot s;
      s.hold = h;
      s.point = h->global_position();
      s.y = s.point.y;
      s.what = node->name() + "/" + h->name();
      out.push_back(std::move(s));
    }
    if (auto* r = dynamic_cast<BelayRing*>(c); r && grips) {
      Spot s;
      s.ring = true;
      s.point = r->get_clip_point();
      s.y = s.point.y;
      s.what = "ring \"" + r->ring_name + "\"";
      out.push_back(std::move(s));
    }
    if (auto* body = dynamic_cast<eng::CollisionObject*>(c);
        body && floors && body->mode() != eng::CollisionObject::Mode::TRIGGER && (body->collision_layer() & (PhysLayers::ENVIRONMENT | PhysLayers::MECHANISMS))) {
      for (const auto& sc : body->children())
        if (auto* shape = dynamic_cast<eng::CollisionShape*>(sc.get()); shape && !shape->is_disabled())
          add_top(shape->shape(), shape->global_transform(), body->name(), out);
    }
    _collect(c, out, floors, grips);
  }
}

std::vector<RouteReach::Spot> RouteReach::floors_of(eng::Node* node) {
  std::vector<Spot> out;
  _collect(node, out, true, false);
  return out;
}

std::vector<RouteReach::Spot> RouteReach::spots_of(eng::Node* group, std::string* rule) const {
  std::vector<Spot> out;
  _collect(group, out, true, true);
  std::vector<std::string> rules;
  int ride = 0;
  // Every mechanism in the group adds its other ends of travel, by kind.
  std::vector<eng::Node*> stack{group};
  while (!stack.empty()) {
    eng::Node* n = stack.back();
    stack.pop_back();
    for (const auto& c : n->children()) stack.push_back(c.get());
    if (auto* lift = dynamic_cast<LiftPair*>(n)) {
      // A car's floor at the bottom and at the top of its travel, ridden between them.
      for (int i = 0; i < 2; ++i) {
        MechBody* car = lift->car(i);
        if (!car) continue;
        const float now = i == 0 ? lift->s : lift->travel - lift->s;
        std::vector<Spot> tops;
        _collect(car->parent(), tops, true, false);
        const int id = ride++;
        for (const Spot& t : tops) {
          if (t.what != car->name()) continue;
          for (float to : {0.0f, lift->travel}) {
            Spot s = t;
            for (Vector3& p : s.outline) p.y += to - now;
            s.y += to - now;
            s.ride = id;
            s.what = eng::fmt("%s car %d at %.1f m", lift->name().c_str(), i, to);
            out.push_back(std::move(s));
          }
        }
      }
      rules.push_back("car ends level");
    } else if (auto* line = dynamic_cast<CableLine*>(n)) {
      const eng::Transform3D& gt = line->global_transform();
      const int id = ride++;
      if (line->mode == CableLine::CRADLE && line->cradle()) {
        std::vector<Spot> tops;
        _collect(line, tops, true, false);
        const Vector3 now = line->cradle()->global_position();
        for (const Spot& t : tops) {
          if (t.what != line->cradle()->name()) continue;
          for (const Vector3& end : {line->a, line->b}) {
            const Vector3 d = gt.xform(end - UP * line->cradle_drop) - now;
            Spot s = t;
            for (Vector3& p : s.outline) p += d;
            s.y += d.y;
            s.ride = id;
            s.what = line->name() + " cradle at " + fmt_point(s.centre());
            out.push_back(std::move(s));
          }
        }
        rules.push_back("cradle ends level");
      } else if (line->mode == CableLine::HOOKS) {
        // The handle's path, from where it can be caught to where it lets go.
        const float end = line->length() - line->release_margin;
        for (float d = 0.0f;; d += 0.5f) {
          Spot s;
          s.point = gt.xform(line->handle_point(std::min(d, end)));
          s.y = s.point.y;
          s.ride = id;
          s.what = line->name() + eng::fmt(" handle at %.1f m", std::min(d, end));
          out.push_back(std::move(s));
          if (d >= end) break;
        }
        rules.push_back("hook run, safe release");
      }
    } else if (auto* zip = dynamic_cast<ZipTrolley*>(n)) {
      // The handle rides from its rest to where it lets go, a handle's drop under the cable.
      Spot s;
      s.point = zip->cable_point(zip->stop_point()) - UP * zip->handle_drop;
      s.y = s.point.y;
      s.ride = ride++;
      s.what = zip->name() + " handle at its release";
      for (Spot& h : out)
        if (h.hold && h.hold == zip->get_hold()) h.ride = s.ride;
      out.push_back(std::move(s));
      rules.push_back("zip handle, safe release");
    } else if (auto* bar = dynamic_cast<SwingBar*>(n)) {
      // A bar swung out to either end of its arc, ridden between the ends and its rest.
      const eng::Transform3D& gt = bar->global_transform();
      const int id = ride++;
      for (float a : {-bar->max_angle, bar->max_angle}) {
        Spot s;
        s.point = gt.xform(Vector3(std::sin(a) * bar->rope_length, -std::cos(a) * bar->rope_length, 0.0f));
        s.y = s.point.y;
        s.ride = id;
        s.what = bar->name() + (a < 0 ? " swung back" : " swung out");
        out.push_back(std::move(s));
      }
      for (Spot& s : out)
        if (s.hold && bar->is_ancestor_of(s.hold)) s.ride = id;
      rules.push_back("bars at both ends");
    } else if (auto* wheel = dynamic_cast<MillWheel*>(n)) {
      // The bars pass the bottom and the top of their circle.
      const eng::Transform3D& gt = wheel->global_transform();
      const int id = ride++;
      for (float sy : {-1.0f, 1.0f}) {
        Spot s;
        s.point = gt.xform(Vector3(0.0f, sy * wheel->radius, wheel->bar_out));
        s.y = s.point.y;
        s.ride = id;
        s.what = wheel->name() + (sy < 0 ? " bar at the bottom" : " bar at the top");
        out.push_back(std::move(s));
      }
      rules.push_back("bars at both ends");
    }
  }
  std::sort(rules.begin(), rules.end());
  rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
  if (rule) {
    rule->clear();
    for (const auto& r : rules) *rule += (rule->empty() ? "" : ", ") + r;
    if (rule->empty()) *rule = "static";
  }
  return out;
}

RouteReach::Link RouteReach::link(const Spot& a, const Spot& b, bool jumps, bool swings) const {
  Link best;
  best.over = std::numeric_limits<float>::max();
  auto offer = [&](LinkKind kind, float length, float over, const Vector3& from, const Vector3& to) {
    const bool ok = over <= 0.0f;
    if ((ok && (!best.ok || length < best.length)) || (!ok && !best.ok && over < best.over))
      best = Link{kind, length, ok, std::max(0.0f, over), from, to};
  };
  // Nothing is climbed from a ring; one is clipped standing or hanging, from a probe over a
  // shoulder.
  if (a.ring) return best;
  if (b.ring) {
    Vector3 probe;
    if (a.floor) {
      probe = closest2(a.outline, b.point);
      probe.y = height_at(a.outline, a.y, probe) + lim.shoulder + CLIP_PROBE_RISE;
    } else {
      probe = (a.hold ? a.hold->closest_point(b.point) : a.point) - UP * (lim.hang_arm - CLIP_PROBE_RISE);
    }
    const float d = glm::length(b.point - probe);
    offer(LinkKind::CLIP, d, d - lim.clip, probe, b.point);
    return best;
  }
  if (a.ride >= 0 && a.ride == b.ride) {
    offer(LinkKind::RIDE, 0.0f, 0.0f, a.centre(), b.centre());
    return best;
  }
  if (a.floor && b.floor) {
    // Sloped floors meet where their heights do: every pair of points across is tried.
    for (auto [pa, pb] : pairs2(a.outline, b.outline)) {
      const float gap = inside2(b.outline, pa) || inside2(a.outline, pb) ? 0.0f : dist2(pa, pb);
      pa.y = height_at(a.outline, a.y, pa);
      pb.y = height_at(b.outline, b.y, pb);
      const float dy = pb.y - pa.y;
      const float gap_over = gap - lim.walk_gap;
      if (std::abs(dy) <= lim.walk_rise) offer(LinkKind::WALK, gap, gap_over, pa, pb);
      if (dy > 0.0f) offer(LinkKind::STEP, dy, std::max(gap_over, dy - lim.step_up), pa, pb);
      else offer(LinkKind::DROP, -dy, std::max(gap_over, -dy - lim.safe_drop), pa, pb);
      if (jumps) offer(LinkKind::JUMP, gap, std::max(gap - lim.jump_out, dy - lim.step_up), pa, pb);
    }
    return best;
  }
  if (a.floor && !b.floor) {
    const Vector3 target = b.centre();
    Vector3 q = closest2(a.outline, target);
    q.y = height_at(a.outline, a.y, q);
    const Vector3 shoulder(q.x, q.y + lim.shoulder, q.z);
    const Vector3 g = b.hold ? b.hold->closest_point(shoulder) : b.point;
    const float d = glm::length(g - shoulder);
    offer(LinkKind::STAND, d, d - lim.stand, q, g);
    if (jumps) {
      const float out = std::max(0.0f, dist2(g, shoulder) - lim.jump_out);
      const float up = g.y - shoulder.y;
      const float rise = up > 0.0f ? std::max(0.0f, up - lim.jump_up) : up;
      const float j = std::hypot(out, rise);
      offer(LinkKind::JUMP, d, j - lim.stand, q, g);
    }
    return best;
  }
  const Vector3 pa0 = a.hold ? a.hold->closest_point(b.centre()) : a.point;
  if (!b.floor) {
    const Vector3 pb = b.hold ? b.hold->closest_point(pa0) : b.point;
    const Vector3 pa = a.hold ? a.hold->closest_point(pb) : a.point;
    const float d = glm::length(pb - pa);
    const float up = pb.y - pa.y;
    // The free hand's envelope: lim.hand across and level, lim.hand_up straight up, an
    // ellipse between; downwards a sphere of lim.hand.
    auto over = [&](float across, float high) {
      const float h = dist2(pa, pb);
      const float e = std::hypot(h / across, std::max(0.0f, up) / high);
      return std::max((e - 1.0f) * across, -up - across);
    };
    // Of links equally long the first taken is named: a hand before a swing before a dyno.
    offer(LinkKind::HAND, d, over(lim.hand, lim.hand_up), pa, pb);
    if (swings) offer(LinkKind::SWING, d, _swing_miss(pa, pb), pa, pb);
    if (jumps) offer(LinkKind::DYNO, d, over(lim.hand + lim.dyno, lim.hand_up + lim.dyno), pa, pb);
    if (jumps && swings) offer(LinkKind::DYNO, d, _swing_dyno_miss(pa, pb), pa, pb);
    return best;
  }
  // Grip to floor: mantle onto a top near the hand, or let go onto one below.
  Vector3 q = closest2(b.outline, pa0);
  q.y = height_at(b.outline, b.y, q);
  const float in = dist2(q, pa0);
  const float dy = q.y - pa0.y;
  const float hang = lim.shoulder + lim.stand;  // feet below the hand while hanging, at most
  // A top further below the hand is no mantle; letting go drops the body, hanging under the
  // hand, onto what lies under it.
  if (dy >= -lim.mantle_down)
    offer(LinkKind::MANTLE, std::max(in, dy), std::max(in - lim.mantle_in, dy - lim.mantle_up), pa0, q);
  else
    offer(LinkKind::LET_GO, -dy, std::max(in - lim.drop_in, -dy - hang - lim.safe_drop), pa0, q);
  if (jumps) offer(LinkKind::DYNO, in, std::max(in - lim.mantle_in - lim.dyno, dy - lim.mantle_up - lim.dyno), pa0,
                   q);
  return best;
}

// Hanging from hand, the stick swings the body toward to: the free hand takes to from the
// shoulder somewhere along the arc out to the swing's lean (it swings on past it, but the
// real climber's first swing stops short of twice the lean).
float RouteReach::_swing_miss(const Vector3& hand, const Vector3& to) const {
  Vector3 ahead(to.x - hand.x, 0.0f, to.z - hand.z);
  if (glm::length(ahead) < 1e-4f) return glm::length(to - hand) - lim.hand_up;
  ahead = glm::normalize(ahead);
  float miss = std::numeric_limits<float>::max();
  for (int i = 0; i <= 16; ++i) {
    const float a = lim.swing_lean * float(i) / 16.0f;
    const Vector3 shoulder = hand + (ahead * std::sin(a) - UP * std::cos(a)) * lim.hang_arm;
    miss = std::min(miss, glm::length(to - shoulder) - lim.stand);
  }
  return miss;
}

// At the fastest point of the swing a dyno looking level toward to adds its push, and the
// free hands take to from the shoulder somewhere along the rise of the flight.
float RouteReach::_swing_dyno_miss(const Vector3& hand, const Vector3& to) const {
  Vector3 ahead(to.x - hand.x, 0.0f, to.z - hand.z);
  if (glm::length(ahead) < 1e-4f) return glm::length(to - hand) - lim.hand_up - lim.dyno;
  ahead = glm::normalize(ahead);
  const float lean = lim.swing_lean;
  const Vector3 centre = hand + (ahead * std::sin(lean) - UP * std::cos(lean)) * lim.hang_drop;
  const Vector3 shoulder = centre + UP * (lim.hang_drop - lim.hang_arm);
  const Vector3 look = ahead + UP * lim.dyno_lift;  // the camera behind looks level
  const Vector3 v = (ahead * std::cos(lean) + UP * std::sin(lean)) * lim.swing_speed +
                    glm::normalize(look) * (lim.dyno_base + lim.dyno_gain * lim.swing_speed);
  // Only up to the flight's apex: a catch on the way down is left to luck.
  const float apex = std::max(0.0f, v.y / lim.gravity);
  float miss = std::numeric_limits<float>::max();
  for (int i = 0; i <= 30; ++i) {
    const float t = apex * float(i) / 30.0f;
    const Vector3 s = shoulder + v * t - UP * (0.5f * lim.gravity * t * t);
    miss = std::min(miss, glm::length(to - s) - lim.stand);
  }
  return miss;
}

RouteReach::Result RouteReach::check(eng::Node3D* group, const Spot* arrival, const std::vector<Spot>& context,
                                     const Spot* leave, bool ramps) const {
  Result r;
  r.group = group->name();
  r.kind = kind_of(r.group, &r.tier, &r.number);
  std::vector<Spot> spots = spots_of(group, &r.rule);
  if (!ramps) {
    std::erase_if(spots, [](const Spot& s) {
      if (!s.floor) return false;
      const auto [lo, hi] = std::minmax_element(s.outline.begin(), s.outline.end(),
                                                [](const Vector3& a, const Vector3& b) { return a.y < b.y; });
      return hi->y - lo->y > 0.3f;
    });
    r.rule += ", no ramps";
  }
  const std::size_t own = spots.size();
  spots.insert(spots.end(), context.begin(), context.end());
  int start = -1;
  if (arrival) {
    spots.push_back(*arrival);
    start = int(spots.size()) - 1;
  } else {
    for (std::size_t i = 0; i < own; ++i)
      if (spots[i].floor && (start < 0 || spots[i].y < spots[std::size_t(start)].y)) start = int(i);
  }
  int goal = -1;
  if (leave) {
    spots.push_back(*leave);
    goal = int(spots.size()) - 1;
  } else {
    for (std::size_t i = 0; i < own; ++i)
      if (spots[i].floor && (goal < 0 || spots[i].y > spots[std::size_t(goal)].y)) goal = int(i);
  }
  if (start < 0 || goal < 0) {
    r.ok = start >= 0 || goal >= 0 || own == 0;
    r.failure = "no floor to arrive at or leave from";
    return r;
  }
  const bool jumps = jump_allowed(r.kind);
  const bool swings = swing_allowed(r.kind);
  const std::size_t n = spots.size();
  // The chain whose longest link is shortest: a Dijkstra over the largest link so far.
  std::vector<float> worst(n, std::numeric_limits<float>::max());
  std::vector<int> from(n, -1);
  std::vector<Link> via(n);
  std::vector<bool> done(n, false);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  worst[std::size_t(start)] = 0.0f;
  open.push({0.0f, start});
  Link nearest_miss;
  nearest_miss.over = std::numeric_limits<float>::max();
  while (!open.empty()) {
    const auto [w, i] = open.top();
    open.pop();
    if (done[std::size_t(i)]) continue;
    done[std::size_t(i)] = true;
    if (i == goal) break;
    for (std::size_t j = 0; j < n; ++j) {
      if (done[j] || int(j) == i) continue;
      const Link l = link(spots[std::size_t(i)], spots[j], jumps, swings);
      if (!l.ok) {
        if (l.over < nearest_miss.over) nearest_miss = l;
        continue;
      }
      const float nw = std::max(w, l.length);
      if (nw < worst[j]) {
        worst[j] = nw;
        from[j] = i;
        via[j] = l;
        open.push({nw, int(j)});
      }
    }
  }
  r.ok = done[std::size_t(goal)];
  if (r.ok) {
    for (int k = goal; from[std::size_t(k)] >= 0; k = from[std::size_t(k)])
      if (via[std::size_t(k)].length >= r.longest.length) r.longest = via[std::size_t(k)];
  } else {
    r.longest = nearest_miss;
    r.failure = eng::fmt("%s: no way from %s to %s; nearest miss %s %s -> %s, %.2f m over", r.group.c_str(),
                         spots[std::size_t(start)].what.c_str(), spots[std::size_t(goal)].what.c_str(),
                         std::string(link_name(nearest_miss.kind)).c_str(), fmt_point(nearest_miss.from).c_str(),
                         fmt_point(nearest_miss.to).c_str(), nearest_miss.over);
  }
  return r;
}

RouteReach::Result RouteReach::check_reach(eng::Node3D* group, const std::vector<Spot>& context) const {
  Result r;
  r.group = group->name();
  r.kind = kind_of(r.group, &r.tier, &r.number);
  std::vector<Spot> spots = spots_of(group, nullptr);
  // Stations are no part of the solo line: their bars and levers may be jumped for.
  r.rule = "bars and levers in jump reach";
  std::vector<const Spot*> floors;
  for (const Spot& s : spots)
    if (s.floor) floors.push_back(&s);
  for (const Spot& s : context) floors.push_back(&s);
  r.ok = true;
  for (const Spot& g : spots) {
    if (g.floor) continue;
    Link best;
    best.over = std::numeric_limits<float>::max();
    for (const Spot* f : floors) {
      const Link l = link(*f, g, true);
      if ((l.ok && (!best.ok || l.length < best.length)) || (!l.ok && !best.ok && l.over < best.over)) best = l;
    }
    if (best.ok) {
      if (best.length > r.longest.length) r.longest = best;
    } else if (r.ok) {
      r.ok = false;
      r.longest = best;
      r.failure = eng::fmt("%s: %s out of reach; nearest %s %s -> %s, %.2f m over", r.group.c_str(), g.what.c_str(),
                           std::string(link_name(best.kind)).c_str(), fmt_point(best.from).c_str(),
                           fmt_point(best.to).c_str(), best.over);
    }
  }
  return r;
}

std::vector<RouteReach::Result> RouteReach::check_route(eng::Node3D* root, const std::vector<Spot>& ledges,
                                                        const Vector3* end) const {
  std::vector<Result> out;
  std::vector<eng::Node3D*> line;
  for (const auto& c : root->children()) {
    auto* g = dynamic_cast<eng::Node3D*>(c.get());
    if (!g) continue;
    const std::string kind = kind_of(g->name());
    if (kind.empty()) continue;
    if (kind.starts_with("shortcut") || kind == "counterweight" || kind == "team_cache") {
      out.push_back(check_reach(g, ledges));
      continue;
    }
    line.push_back(g);
  }
  // Main-line pieces leave from the floor (theirs or a ledge) nearest the next piece's floors.
  std::optional<Spot> arrival;
  for (std::size_t i = 0; i < line.size(); ++i) {
    std::optional<Spot> leave;
    if (i + 1 < line.size()) {
      std::vector<Spot> mine;
      for (Spot& m : spots_of(line[i], nullptr))
        if (m.floor && m.ride < 0) mine.push_back(std::move(m));
      // A top-out and a camp leave from the ledge, as does a piece without floors of its own.
      const std::string kind = kind_of(line[i]->name());
      if (kind == "topout" || kind == "camp") mine.clear();
      if (mine.empty()) mine.insert(mine.end(), ledges.begin(), ledges.end());
      const std::vector<Spot> next = spots_of(line[i + 1], nullptr);
      float best = std::numeric_limits<float>::max();
      for (const Spot& m : mine) {
        if (!m.floor || m.ride >= 0) continue;
        for (const Spot& s : next) {
          if (!s.floor || s.ride >= 0) continue;
          Vector3 pa, pb;
          const float d = gap2(m.outline, s.outline, &pa, &pb) + std::abs(m.y - s.y);
          if (d < best) {
            best = d;
            leave = m;
          }
        }
      }
    } else if (end) {
      // The last piece leaves from its floor nearest the end point.
      float best = std::numeric_limits<float>::max();
      for (Spot& m : spots_of(line[i], nullptr)) {
        if (!m.floor || m.ride >= 0) continue;
        const float d = dist2(closest2(m.outline, *end), *end) + std::abs(m.y - end->y);
        if (d < best) {
          best = d;
          leave = std::move(m);
        }
      }
    }
    Result r = check(line[i], arrival ? &*arrival : nullptr, ledges, leave ? &*leave : nullptr);
    out.push_back(r);
    if (leave) arrival = leave;
    else arrival.reset();
  }
  return out;
}

std::string RouteReach::report(const std::vector<Result>& results) {
  std::string s;
  for (const Result& r : results) s += r.line() + "\n";
  return s;
}

}  // namespace tez::test
