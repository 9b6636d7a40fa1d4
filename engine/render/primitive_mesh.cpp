/*
 * Builds vertex and index arrays for simple solids, flat shapes and line lists. Round solids first
 * describe a profile as rows from top to bottom, which are then swept round the y axis; flat parts
 * are appended as discs or polygons with vertices of their own, so edges between parts stay sharp.
 * The helpers append to one MeshArrays and offset their indices by the vertices already there, so
 * parts can be combined in one mesh. The triangle builders end in finish, which adds the smoothed
 * normals once the geometry is complete.
 */
#include "engine/render/primitive_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"

namespace eng {

namespace {

constexpr float PI = float(kPi);

// One row of a surface of revolution: a circle of radius r at height y, with the profile
// normal (radial part, vertical part).
struct ProfileRow {
  // The normal parts need not have unit length, since add_revolution normalises them; v is the
  // row's texture coordinate.
  float r, y, nr, ny, v;
};

// Rows go from top to bottom; each row has sides + 1 vertices (the seam repeated for uvs).
void add_revolution(MeshArrays& m, const std::vector<ProfileRow>& rows, int sides) {
  const std::uint32_t base = static_cast<std::uint32_t>(m.positions.size());
  for (const ProfileRow& row : rows) {
    for (int i = 0; i <= sides; ++i) {
      const float u = float(i) / float(sides);
      // Angle 0 points along +z and grows towards +x, which is rightwards seen from outside.
      // add_disc uses the same angles, so its rim meets the side's vertices.
      const float a = u * 2.0f * PI;
      const float s = std::sin(a), c = std::cos(a);
      m.positions.emplace_back(row.r * s, row.y, row.r * c);
      m.normals.push_back(glm::normalize(Vector3(row.nr * s, row.ny, row.nr * c)));
      m.uvs.emplace_back(u, row.v);
    }
  }
  const std::uint32_t stride = static_cast<std::uint32_t>(sides + 1);
  // Each pair of neighbouring rows makes a band of quads. With 4 sides and base 0 the stride is 5,
  // so the first quad has tl 0, tr 1, bl 5, br 6 and gives triangles 0 5 6 and 0 6 1. Where a row
  // shrinks to a point, one triangle of each quad collapses.
  for (std::uint32_t j = 0; j + 1 < rows.size(); ++j) {
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(sides); ++i) {
      const std::uint32_t tl = base + j * stride + i, tr = tl + 1;
      const std::uint32_t bl = tl + stride, br = bl + 1;
      m.indices.insert(m.indices.end(), {tl, bl, br, tl, br, tr});
    }
  }
}

// Rows of a sphere of this radius centred at height y, polar angle from `from` to `to` (0 at
// the top pole) in steps equal steps; v runs 0 to 1 over them.
void add_arc(std::vector<ProfileRow>& rows, float radius, float y, float from, float to, int steps) {
  // Steps + 1 rows are appended, both ends included, so steps must be at least 1. On a sphere the
  // sine and cosine that place a row are also its normal.
  for (int j = 0; j <= steps; ++j) {
    const float v = float(j) / float(steps);
    const float polar = from + (to - from) * v;
    const float s = std::sin(polar), c = std::cos(polar);
    rows.push_back({radius * s, y + radius * c, s, c, v});
  }
}

// A disc at height y facing up (+1) or down (-1).
void add_disc(MeshArrays& m, float radius, float y, float facing, int sides) {
  // The disc never reuses the side's rim vertices, because its normals point straight up or down.
  const std::uint32_t centre = static_cast<std::uint32_t>(m.positions.size());
  m.positions.emplace_back(0.0f, y, 0.0f);
  m.normals.emplace_back(0.0f, facing, 0.0f);
  m.uvs.emplace_back(0.5f, 0.5f);
  for (int i = 0; i <= sides; ++i) {
    const float a = float(i) / float(sides) * 2.0f * PI;
    m.positions.emplace_back(radius * std::sin(a), y, radius * std::cos(a));
    m.normals.emplace_back(0.0f, facing, 0.0f);
    m.uvs.emplace_back(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a));
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(sides); ++i) {
    const std::uint32_t a = centre + 1 + i, b = a + 1;
    // Counter-clockwise seen from the side the disc faces.
    if (facing > 0) m.indices.insert(m.indices.end(), {centre, a, b});
    else m.indices.insert(m.indices.end(), {centre, b, a});
  }
}

// A flat polygon (3 or 4 corners, counter-clockwise seen from outside).
void add_face(MeshArrays& m, std::initializer_list<Vector3> corners, std::initializer_list<Vector2> uvs) {
  const std::uint32_t base = static_cast<std::uint32_t>(m.positions.size());
  std::vector<Vector3> c(corners);
  // The first three corners fix the normal, so their order decides which way the face points and
  // they must not lie on one line.
  const Vector3 n = glm::normalize(glm::cross(c[1] - c[0], c[2] - c[0]));
  for (const Vector3& p : c) {
    m.positions.push_back(p);
    m.normals.push_back(n);
  }
  // One uv is needed for each corner, or the uvs of later vertices would shift.
  for (const Vector2& uv : uvs) m.uvs.push_back(uv);
  // A fan from the first corner: four corners give 0 1 2 and 0 2 3, which needs a convex outline.
  for (std::uint32_t i = 1; i + 1 < c.size(); ++i) m.indices.insert(m.indices.end(), {base, base + i, base + i + 1});
}

MeshArrays finish(MeshArrays m) {
  m.generate_smooth_normals();
  return m;
}

}  // namespace

MeshArrays PrimitiveMesh::box_arrays(const Vector3& size) {
  MeshArrays m;
  const Vector3 h = size * 0.5f;
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.0f, -1.0f}) {
      // The corners are worked out on a cube from -1 to 1 and scaled by the half size. For the top
      // face n is (0, 1, 0), up (0, 0, -1) and right (1, 0, 0), so corner(-1, -1) is (-1, 1, 1),
      // and a size of (2, 4, 6) puts it at (-1, 2, 3).
      const Vector3 n = axes[axis] * sign;
      // Two tangents with cross(right, up) == n, so the corners below run counter-clockwise.
      const Vector3 up = axis == 1 ? Vector3(0, 0, -sign) : Vector3(0, 1, 0);
      const Vector3 right = glm::cross(up, n);
      auto corner = [&](float x, float y) { return (n + right * x + up * y) * h; };
      add_face(m, {corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    }
  }
  return finish(std::move(m));
}

MeshArrays PrimitiveMesh::sphere_arrays(float radius, int sides, int rings) {
  sides = std::max(sides, 3);
  rings = std::max(rings, 1);
  MeshArrays m;
  std::vector<ProfileRow> rows;
  // Rings counts the rows between the poles, so there is one step more than rings: 16 rings make
  // 17 steps and 18 rows.
  add_arc(rows, radius, 0.0f, 0.0f, PI, rings + 1);
  add_revolution(m, rows, sides);
  return finish(std::move(m));
}

MeshArrays PrimitiveMesh::hemisphere_arrays(float radius, int sides, int rings) {
  sides = std::max(sides, 3);
  rings = std::max(rings, 1);
  MeshArrays m;
  std::vector<ProfileRow> rows;
  // Here the last row is the equator, so rings is the number of steps itself.
  add_arc(rows, radius, 0.0f, 0.0f, PI * 0.5f, rings);
  add_revolution(m, rows, sides);
  add_disc(m, radius, 0.0f, -1.0f, sides);
  return finish(std::move(m));
}

MeshArrays PrimitiveMesh::capsule_arrays(float radius, float height, int sides, int rings) {
  sides = std::max(sides, 3);
  rings = std::max(rings, 1);
  height = std::max(height, 2.0f * radius);
  // Distance from the origin to each cap's centre. Radius 0.5 and height 2 give 0.5; at the least
  // height it is 0 and the capsule becomes a sphere.
  const float half_mid = height * 0.5f - radius;
  MeshArrays m;
  std::vector<ProfileRow> rows;
  // The straight wall has no rows of its own: it is the band between the two equator rows, so the
  // top cap must be added first.
  add_arc(rows, radius, half_mid, 0.0f, PI * 0.5f, rings);      // top cap: pole to equator
  add_arc(rows, radius, -half_mid, PI * 0.5f, PI, rings);       // bottom cap: equator to pole
  // add_arc runs v from 0 to 1 over each cap, so it is replaced by one run over the whole height.
  // With radius 0.5 and height 2 the equators get 0.25 and 0.75.
  for (ProfileRow& row : rows) row.v = 0.5f - row.y / height;
  add_revolution(m, rows, sides);
  return finish(std::move(m));
}

MeshArrays PrimitiveMesh::cylinder_arrays(float bottom_radius, float top_radius, float height, int sides, int rings,
                                          bool caps) {
  sides = std::max(sides, 3);
  rings = std::max(rings, 0);
  MeshArrays m;
  // The side's normal leans up when the top is narrower.
  const Vector2 slope = glm::normalize(Vector2(height, bottom_radius - top_radius));
  std::vector<ProfileRow> rows;
  for (int j = 0; j <= rings + 1; ++j) {
    const float v = float(j) / float(rings + 1);
    rows.push_back({top_radius + (bottom_radius - top_radius) * v, height * (0.5f - v), slope.x, slope.y, v});
  }
  add_revolution(m, rows, sides);
  if (caps) {
    // An end of radius 0 is a point and needs no disc.
    if (top_radius > 0.0f) add_disc(m, top_radius, height * 0.5f, 1.0f, sides);
    if (bottom_radius > 0.0f) add_disc(m, bottom_radius, -height * 0.5f, -1.0f, sides);
  }
  return finish(std::move(m));
}

MeshArrays PrimitiveMesh::torus_arrays(float inner_radius, float outer_radius, int rings, int ring_sides) {
  rings = std::max(rings, 3);
  ring_sides = std::max(ring_sides, 3);
  // Inner 0.5 and outer 1 give a tube of radius 0.25 whose centre circle has radius 0.75. The
  // absolute value lets the two radii come in either order.
  const float tube = std::abs(outer_radius - inner_radius) * 0.5f;
  const float centre = (outer_radius + inner_radius) * 0.5f;
  MeshArrays m;
  const std::uint32_t stride = static_cast<std::uint32_t>(rings + 1);
  // Rows go round the tube (top, outside, bottom, inside), columns round the y axis.
  for (int j = 0; j <= ring_sides; ++j) {
    const float v = float(j) / float(ring_sides);
    const float b = v * 2.0f * PI;
    // Here rings counts the segments round the y axis and ring_sides those round the tube. Both
    // directions repeat their first vertices at the end, so u and v reach 1.
    for (int i = 0; i <= rings; ++i) {
      const float u = float(i) / float(rings);
      const float a = u * 2.0f * PI;
      const Vector3 radial(std::sin(a), 0.0f, std::cos(a));
      const Vector3 n = radial * std::sin(b) + Vector3(0, 1, 0) * std::cos(b);
      m.positions.push_back(radial * centre + n * tube);
      m.normals.push_back(n);
      m.uvs.emplace_back(u, v);
    }
  }
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(ring_sides); ++j) {
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(rings); ++i) {
      const std::uint32_t tl = j * stride + i, tr = tl + 1, bl = tl + stride, br = bl + 1;
      m.indices.insert(m.indices.end(), {tl, bl, br, tl, br, tr});
    }
  }
  return finish(std::move(m));
}

MeshArrays PrimitiveMesh::plane_arrays(const Vector2& size, int subdivide_width, int subdivide_depth) {
  // No subdivisions still leave one cell, and each subdivision adds one.
  const int cols = std::max(subdivide_width, 0) + 1, rows = std::max(subdivide_depth, 0) + 1;
  MeshArrays m;
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i <= cols; ++i) {
      const float u = float(i) / float(cols), v = float(j) / float(rows);
      // The second component of size runs along z.
      m.positions.emplace_back((u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y);
      m.normals.emplace_back(0, 1, 0);
      m.uvs.emplace_back(u, v);
    }
  }
  const std::uint32_t stride = static_cast<std::uint32_t>(cols + 1);
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(rows); ++j) {
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(cols); ++i) {
      const std::uint32_t a = j * stride + i, b = a + 1, c = a + stride, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
    }
  }
  return finish(std::move(m));
}

MeshArrays PrimitiveMesh::quad_arrays(const Vector2& size) {
  MeshArrays m;
  const float x = size.x * 0.5f, y = size.y * 0.5f;
  add_face(m, {{-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0}}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
  return finish(std::move(m));
}

MeshArrays PrimitiveMesh::prism_arrays(const Vector3& size, float left_to_right) {
  MeshArrays m;
  const Vector3 h = size * 0.5f;
  // With a width of 2, a left_to_right of 0.25 puts the apex at x = -0.5. At 0 or 1 one sloping
  // side stands upright.
  const float apex_x = -h.x + std::clamp(left_to_right, 0.0f, 1.0f) * size.x;
  const Vector3 fl(-h.x, -h.y, h.z), fr(h.x, -h.y, h.z), fa(apex_x, h.y, h.z);
  const Vector3 bl(-h.x, -h.y, -h.z), br(h.x, -h.y, -h.z), ba(apex_x, h.y, -h.z);
  add_face(m, {fl, fr, fa}, {{0, 1}, {1, 1}, {0.5f, 0}});
  // Listed from the right corner to the left, because from behind that order is counter-clockwise.
  add_face(m, {br, bl, ba}, {{0, 1}, {1, 1}, {0.5f, 0}});
  add_face(m, {bl, br, fr, fl}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  add_face(m, {fr, br, ba, fa}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
  add_face(m, {bl, fl, fa, ba}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
  return finish(std::move(m));
}

MeshArrays PrimitiveMesh::lines_arrays(const std::vector<Vector3>& points, const std::vector<Color>& colors) {
  MeshArrays m;
  m.primitive = MeshArrays::Primitive::LINES;
  // A last point without a partner is dropped: 5 points leave 2 segments.
  m.positions.assign(points.begin(), points.end() - (points.size() % 2));
  // One colour is spread over all the points; otherwise there must be at least one for each point
  // kept, and extras are ignored. A shorter list leaves the mesh without colours.
  if (colors.size() == 1) m.colors.assign(m.positions.size(), colors[0]);
  else if (colors.size() >= m.positions.size() && !colors.empty())
    m.colors.assign(colors.begin(), colors.begin() + static_cast<std::ptrdiff_t>(m.positions.size()));
  // Lines have no surface, so finish is skipped and normals and uvs are not filled.
  return m;
}

}  // namespace eng
