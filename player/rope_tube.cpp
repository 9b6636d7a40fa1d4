/*
 * Turns a rope's chain of points into a striped tube mesh. A path, usually smoothed first to
 * soften its corners, is walked once by build, which places a ring of vertices at each point and
 * joins it to the ring before. The tube node sits at the world origin, so path points in world
 * space serve as vertex positions unchanged.
 */
#include "player/rope_tube.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/toon.h"
#include "engine/core/math_funcs.h"
#include "engine/render/mesh.h"

namespace tez {

namespace {

constexpr eng::Vector3 UP{0.0f, 1.0f, 0.0f};
constexpr eng::Vector3 DOWN{0.0f, -1.0f, 0.0f};
constexpr eng::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

eng::MeshInstance3D* RopeTube::tube_node(eng::Node* parent) {
  auto* tube = dynamic_cast<eng::MeshInstance3D*>(parent->find_child("Tube"));
  if (!tube) tube = parent->make_child<eng::MeshInstance3D>("Tube");
  tube->set_as_top_level(true);
  tube->set_global_transform(eng::Transform3D());
  // Each call installs a new empty mesh, even on a node that already existed, so nothing is drawn
  // until triangles are put in.
  tube->set_mesh(std::make_shared<eng::Mesh>(eng::MeshArrays(), true));
  tube->set_material(Toon::vertex_colored(eng::Color(1, 1, 1, 1), 0.2f, 0.2f));
  tube->set_cast_shadow(true);
  return tube;
}

std::vector<eng::Vector3> RopeTube::smooth(std::span<const eng::Vector3> p) {
  std::vector<eng::Vector3> out;
  const int n = static_cast<int>(p.size());
  // Without this return the reserve below would turn -1 into a huge unsigned size.
  if (n == 0) return out;
  out.reserve(static_cast<std::size_t>(2 * n - 1));
  for (int i = 0; i + 1 < n; ++i) {
    // The first and last segments have no outer neighbour, so the index is clamped and the end
    // point counts twice.
    const eng::Vector3& k0 = p[static_cast<std::size_t>(std::max(i - 1, 0))];
    const eng::Vector3& k1 = p[static_cast<std::size_t>(i)];
    const eng::Vector3& k2 = p[static_cast<std::size_t>(i + 1)];
    const eng::Vector3& k3 = p[static_cast<std::size_t>(std::min(i + 2, n - 1))];
    const float t = 0.5f, t2 = t * t, t3 = t2 * t;
    out.push_back(k1);
    // The Catmull-Rom curve halfway between k1 and k2. Points at 0, 1 and 2 on a line give 0,
    // 0.4375, 1, 1.5625, 2: the repeated end points pull the new ones slightly outward.
    out.push_back(0.5f * (2.0f * k1 + (k2 - k0) * t + (2.0f * k0 - 5.0f * k1 + 4.0f * k2 - k3) * t2 +
                          (3.0f * k1 - k0 - 3.0f * k2 + k3) * t3));
  }
  out.push_back(p[static_cast<std::size_t>(n - 1)]);
  return out;
}

eng::MeshArrays RopeTube::build(std::span<const eng::Vector3> path, float radius, const Stripes& stripes) {
  eng::MeshArrays m;
  const int n = static_cast<int>(path.size());
  if (n < 2) return m;
  m.positions.reserve(static_cast<std::size_t>(n * SIDES));
  m.normals.reserve(static_cast<std::size_t>(n * SIDES));
  m.colors.reserve(static_cast<std::size_t>(n * SIDES));
  m.indices.reserve(static_cast<std::size_t>((n - 1) * SIDES * 6));
  // Keeps the stripe division below from dividing by zero.
  const float stripe_length = stripes.length > 0.0f ? stripes.length : 1.0f;
  // The ring's frame is carried along from one point to the next, so the tube never twists.
  eng::Vector3 reference = UP;
  float travelled = 0.0f;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (i > 0) travelled += glm::distance(path[k], path[k - 1]);
    eng::Vector3 tangent;
    if (i == 0)
      tangent = path[1] - path[0];
    else if (i == n - 1)
      tangent = path[k] - path[k - 1];
    else
      tangent = path[k + 1] - path[k - 1];
    // Coinciding points give no direction, and normalizing a zero vector would put NaN into the
    // ring, so the tangent falls back to straight down.
    tangent = glm::dot(tangent, tangent) < 1e-10f ? DOWN : glm::normalize(tangent);
    // The cross product below needs a reference well away from the tangent. A rope starting
    // straight down is parallel to UP, so it takes +x instead, and a tangent near the x axis takes
    // -z.
    if (std::fabs(glm::dot(tangent, reference)) > 0.95f) {
      const eng::Vector3 right(1.0f, 0.0f, 0.0f);
      reference = std::fabs(glm::dot(tangent, right)) >= 0.9f ? eng::Vector3(0.0f, 0.0f, -1.0f) : right;
    }
    const eng::Vector3 side = glm::normalize(glm::cross(tangent, reference));
    const eng::Vector3 up = glm::normalize(glm::cross(side, tangent));
    reference = up;
    // Counts whole stripes up to this point: 0.6 m at a length of 0.25 gives 2, which is colour a,
    // or entry 2 of a three-colour palette.
    const auto stripe = static_cast<std::size_t>(travelled / stripe_length);
    eng::Color color;
    if (!stripes.palette.empty())
      color = stripes.palette[stripe % stripes.palette.size()];
    else
      color = stripe % 2 == 0 ? stripes.a : stripes.b;
    if (stripes.whiten > 0.0f) color = color.lerp(WHITE, stripes.whiten);
    for (int s = 0; s < SIDES; ++s) {
      const float angle = static_cast<float>(eng::kTau) * static_cast<float>(s) / SIDES;
      const eng::Vector3 radial = side * std::cos(angle) + up * std::sin(angle);
      m.positions.push_back(path[k] + radial * radius);
      m.normals.push_back(radial);
      m.colors.push_back(color);
    }
    if (i > 0) {
      const auto prev = static_cast<std::uint32_t>((i - 1) * SIDES);
      const auto cur = static_cast<std::uint32_t>(i * SIDES);
      for (int s = 0; s < SIDES; ++s) {
        const auto s1 = static_cast<std::uint32_t>(s);
        // Wraps the last side back to vertex 0 and closes the tube. Between the first two rings,
        // side 5 gives triangles 5, 11, 6 and 5, 6, 0.
        const auto s2 = static_cast<std::uint32_t>((s + 1) % SIDES);
        m.indices.insert(m.indices.end(), {prev + s1, cur + s1, cur + s2, prev + s1, cur + s2, prev + s2});
      }
    }
  }
  // Every ring vertex stands alone, so its smoothed normal is its own.
  m.smooth_normals = m.normals;
  return m;
}

}  // namespace tez
