/*
 * Answers what a hand asks of a hold: how hard the grip drains, where a sliding grip ends up and
 * which point of the hold is nearest. slide_point and closest_point work in the frame of the first
 * collision shape, which _find_shape caches, and carry the result back to the caller's frame. Kind
 * and surface pick their numbers from two small tables. Loads are not kept here but go straight on
 * to the owning mechanism. The collision layer doubles as the on/off state.
 */
#include "world/hold.h"

#include <algorithm>
#include <cmath>

#include "core/phys_layers.h"
#include "engine/physics/collision_shape.h"
#include "world/i_load_owner.h"

namespace tez {

namespace {

using eng::Shape;
using eng::Transform3D;
using eng::Vector3;

struct SurfaceRow {
  float drain;
  float slide;  // m/s
};
// By Surface: SOLID, SLOPER, SLIPPERY.
constexpr SurfaceRow kSurfaces[] = {{1.0f, 0.0f}, {2.7f, 0.012f}, {1.25f, 0.075f}};
// By Kind: JUG, CRIMP, KNOB, BEAM, LIP, SLOPER.
constexpr float kMultipliers[] = {0.75f, 1.35f, 1.05f, 0.8f, 0.8f, 1.0f};

// The test is strict, so even with min_len_sq 0 a zero vector gets the fallback instead of a
// division by zero.
Vector3 unit_or(const Vector3& v, const Vector3& fallback, float min_len_sq) {
  const float len_sq = glm::dot(v, v);
  return len_sq > min_len_sq ? v / std::sqrt(len_sq) : fallback;
}

bool approx_equal(const Vector3& a, const Vector3& b) {
  for (int i = 0; i < 3; ++i) {
    const float tolerance = 1e-5f * std::max(1.0f, std::fabs(a[i]));
    if (std::fabs(a[i] - b[i]) > tolerance) return false;
  }
  return true;
}

float sign_or_plus(float v) { return v < 0.0f ? -1.0f : 1.0f; }

}  // namespace

Hold::Hold(std::string name) : eng::StaticBody(std::move(name)) {
  set_collision_layer(PhysLayers::HOLDS);
  set_collision_mask(0);
}

float Hold::default_multiplier(Kind kind) {
  const int i = static_cast<int>(kind);
  return i >= 0 && i < static_cast<int>(std::size(kMultipliers)) ? kMultipliers[i] : 1.0f;
}

void Hold::_ready() {
  eng::StaticBody::_ready();
  // solid may have been set since the constructor ran, so the layer is worked out again. This also
  // puts a hold that was disabled earlier back into play.
  set_collision_layer(_enabled_layer());
  set_collision_mask(0);
  _find_shape();
}

std::uint32_t Hold::_enabled_layer() const {
  return PhysLayers::HOLDS | (solid ? PhysLayers::ENVIRONMENT : 0u);
}

void Hold::set_hold_enabled(bool enabled) { set_collision_layer(enabled ? _enabled_layer() : 0u); }

void Hold::_find_shape() {
  for (const auto& child : children()) {
    if (const auto* cs = dynamic_cast<const eng::CollisionShape*>(child.get())) {
      // The transform is copied: a shape child moved later is not followed until _find_shape runs
      // again.
      _shape = CachedShape{cs->shape(), cs->transform()};
      return;
    }
  }
}

void Hold::_ensure_shape() {
  if (!_shape) _find_shape();
}

SurfaceInfo Hold::get_surface_info() const {
  const int s = std::clamp(static_cast<int>(surface), 0, 2);
  const SurfaceRow& row = kSurfaces[s];
  SurfaceInfo info;
  info.surface = s;
  // A crimp's multiplier of 1.35 on a SLOPER surface gives a drain of 1.35 * 2.7 = 3.645.
  info.drain = grip_multiplier * row.drain;
  info.slide = slide_speed >= 0.0f ? slide_speed : row.slide;
  info.rest = surface == Surface::SOLID && (kind == Kind::JUG || kind == Kind::BEAM || kind == Kind::LIP);
  return info;
}

SlideResult Hold::slide_point(const Vector3& local_point, const Vector3& local_dir, float distance) {
  _ensure_shape();
  const Transform3D s_xf = _shape ? _shape->transform : Transform3D();
  const Transform3D s_inv = s_xf.inverse();
  Vector3 p = s_inv.xform(local_point + local_dir * distance);
  Vector3 n(0.0f, 1.0f, 0.0f);
  bool lost = false;

  const Shape::Kind kind = _shape ? _shape->shape.kind : Shape::Kind::NONE;
  if (kind == Shape::Kind::CYLINDER) {
    const float radius = _shape->shape.radius;
    const float height = _shape->shape.height;
    const Vector3 lp = s_inv.xform(local_point);
    const Vector3 ld = unit_or(s_inv.basis.xform(local_dir), Vector3(0.0f), 0.0f);
    const eng::Basis hold_world = global_transform().basis;
    const Vector3 down =
        unit_or(s_inv.basis.xform(hold_world.inverse().xform(Vector3(0.0f, -1.0f, 0.0f))), Vector3(0.0f), 0.0f);
    // The grip drifts toward the lower end of a tilted bar; none on a level one.
    float drift = 0.0f;
    // down.y is the share of gravity that acts along the bar. At 0.1 the drift is 0.25 + 0.4 =
    // 0.65 of the step; from about 0.19 on it is the whole step.
    if (std::fabs(down.y) > 0.03f) drift = sign_or_plus(down.y) * std::min(0.25f + 4.0f * std::fabs(down.y), 1.0f);
    const float axial = std::clamp(0.5f * ld.y + drift, -1.0f, 1.0f);
    // Across the bar only 12% of the step counts. The point leaves the surface here and is put
    // back at the radius below.
    p = lp + Vector3(0.0f, axial * distance, 0.0f) + Vector3(ld.x, 0.0f, ld.z) * (0.12f * distance);
    Vector3 radial(p.x, 0.0f, p.z);
    if (glm::dot(radial, radial) < 0.000001f) radial = Vector3(1.0f, 0.0f, 0.0f);
    n = glm::normalize(radial);
    p = n * radius + Vector3(0.0f, p.y, 0.0f);
    lost = std::fabs(p.y) > height * 0.5f + 0.03f;
  } else if (kind == Shape::Kind::SPHERE) {
    n = unit_or(p, Vector3(0.0f, 1.0f, 0.0f), 0.000001f);
    p = n * _shape->shape.radius;
  } else if (kind == Shape::Kind::BOX) {
    const Vector3 h = _shape->shape.half_extents();
    const Vector3 hs = glm::max(h, Vector3(1e-6f));
    // Shares of the half extents, not metres, decide the face. With h (0.5, 0.1, 0.1) and p (0.3,
    // 0.1, 0.02) they are 0.6, 1 and 0.2, so the grip is on the y face although x is larger.
    const Vector3 rel(std::fabs(p.x) / hs.x, std::fabs(p.y) / hs.y, std::fabs(p.z) / hs.z);
    // The face the grip is on; ties go to y, then z, then x.
    int a = 0;
    if (rel.y >= rel.x && rel.y >= rel.z) {
      a = 1;
    } else if (rel.z >= rel.x && rel.z >= rel.y) {
      a = 2;
    }
    const float sg = sign_or_plus(p[a]);
    p[a] = sg * h[a];
    n = Vector3(0.0f);
    n[a] = sg;
    // The chosen axis has just been pinned to its face; along the other two the grip may overrun
    // the edge by 2.5 cm before it is lost.
    for (int i = 0; i < 3; ++i) {
      if (i != a && std::fabs(p[i]) > h[i] + 0.025f) lost = true;
    }
  } else {
    // Any other shape, or none: the grip moves freely by the step.
    n = unit_or(s_inv.xform(local_point), Vector3(0.0f, 1.0f, 0.0f), 0.0f);
  }

  SlideResult result;
  result.point = s_xf.xform(p);
  result.normal = unit_or(s_xf.basis.xform(n), Vector3(0.0f, 1.0f, 0.0f), 0.0f);
  // A slippery grip that comes to face down is lost, unless the hold wraps.
  const Vector3 world_n = unit_or(global_transform().basis.xform(result.normal), Vector3(0.0f, 1.0f, 0.0f), 0.0f);
  // A y of -0.45 is a normal pointing about 27 degrees below level.
  if (surface != Surface::SOLID && world_n.y < -0.45f && !wrap_grip) lost = true;
  result.lost = lost;
  return result;
}

Vector3 Hold::closest_point(const Vector3& world_point) {
  _ensure_shape();
  const Transform3D x = _shape ? global_transform() * _shape->transform : global_transform();
  if (!_shape) return x.origin;
  const Vector3 p = x.xform_inv(world_point);
  const Shape& shape = _shape->shape;
  Vector3 q(0.0f);
  switch (shape.kind) {
    case Shape::Kind::BOX: {
      const Vector3 h = shape.half_extents();
      q = glm::clamp(p, -h, h);
      // Clamping leaves a point inside the box unchanged, which is how it is recognised. With h
      // (0.5, 0.1, 0.1) and p (0.45, 0, 0) the gaps are 0.05, 0.1 and 0.1, so q moves out to x =
      // 0.5.
      if (approx_equal(q, p)) {
        // Inside or on the box: out to the nearest face; ties go to x, then y, then z.
        const Vector3 g = h - glm::abs(p);
        int axis = 2;
        if (g.x <= g.y && g.x <= g.z) {
          axis = 0;
        } else if (g.y <= g.z) {
          axis = 1;
        }
        q[axis] = h[axis] * (p[axis] >= 0.0f ? 1.0f : -1.0f);
      }
      break;
    }
    case Shape::Kind::SPHERE: q = unit_or(p, Vector3(0.0f, 1.0f, 0.0f), 0.000001f) * shape.radius; break;
    case Shape::Kind::CYLINDER:
    case Shape::Kind::CAPSULE: {
      // A capsule's height includes its round ends: height 1 and radius 0.1 leave a straight half
      // of 0.4.
      const float half = shape.kind == Shape::Kind::CYLINDER ? shape.height * 0.5f
                                                              : std::max(shape.height * 0.5f - shape.radius, 0.0f);
      const float y = std::clamp(p.y, -half, half);
      const Vector3 radial = unit_or(Vector3(p.x, 0.0f, p.z), Vector3(1.0f, 0.0f, 0.0f), 0.000001f);
      q = radial * shape.radius + Vector3(0.0f, y, 0.0f);
      break;
    }
    case Shape::Kind::CONVEX: {
      float best = INFINITY;
      for (const Vector3& v : shape.points) {
        const Vector3 d = v - p;
        const float dist = glm::dot(d, d);
        if (dist < best) {
          best = dist;
          q = v;
        }
      }
      break;
    }
    default: break;
  }
  return x.xform(q);
}

void Hold::add_load(const Vector3& point, const Vector3& force, eng::Node* who) {
  eng::Node* owner = mech.get();
  // A mechanism that is gone, leaving, or out of the game takes no more loads.
  if (!owner || owner->is_queued_for_deletion() || !owner->is_inside_tree()) return;
  // An owner that does not implement ILoadOwner drops the load without a word.
  if (auto* receiver = dynamic_cast<ILoadOwner*>(owner)) receiver->on_load(point, force, who, mech_tag);
}

}  // namespace tez
