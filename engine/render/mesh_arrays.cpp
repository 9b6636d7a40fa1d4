/*
 * Derives bounds and normals from raw vertex arrays, checks them, and splits or joins them.
 * Smoothed normals build on the plain ones and on a hash map that welds nearly equal positions.
 * The derivations index the arrays directly, so is_valid has to hold before they run, as
 * Mesh::set_arrays ensures.
 */
#include "engine/render/mesh_arrays.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace eng {

namespace {

struct PositionKey {
  std::uint32_t x, y, z;
  bool operator==(const PositionKey&) const = default;
};
// Each axis has its own factor, so swapped coordinates usually hash apart.
struct PositionKeyHash {
  std::size_t operator()(const PositionKey& k) const {
    return (std::size_t(k.x) * 73856093u) ^ (std::size_t(k.y) * 19349663u) ^ (std::size_t(k.z) * 83492791u);
  }
};

// Rounds each coordinate to a grid of 0.00001: 1.000004 becomes 100000 and welds with 1.0, while
// 1.000006 becomes 100001 and does not.
PositionKey key_of(const Vector3& p) {
  // Positions that differ in the last bits (seam vertices of generated meshes) weld together.
  auto q = [](float f) {
    float r = f == 0.0f ? 0.0f : f;  // -0 and +0 weld
    std::int32_t v = static_cast<std::int32_t>(std::lround(r * 1.0e5f));
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
  };
  return {q(p.x), q(p.y), q(p.z)};
}

// Lets the loops treat both layouts alike: without indices, element i is vertex i.
std::uint32_t index_at(const MeshArrays& a, std::size_t i) {
  return a.indices.empty() ? static_cast<std::uint32_t>(i) : a.indices[i];
}

}  // namespace

AABB MeshArrays::bounds() const {
  if (positions.empty()) return {};
  // Starts from a real point, not zero, so the box isn't stretched to the origin.
  Vector3 lo = positions[0], hi = positions[0];
  for (const Vector3& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return AABB::from_min_max(lo, hi);
}

void MeshArrays::generate_normals() {
  normals.assign(positions.size(), Vector3(0.0f));
  if (primitive != Primitive::TRIANGLES) return;
  const std::size_t n = element_count();
  // Written as i + 2 < n so a short tail is skipped and no subtraction can wrap when n is 0.
  for (std::size_t i = 0; i + 2 < n; i += 3) {
    const std::uint32_t a = index_at(*this, i), b = index_at(*this, i + 1), c = index_at(*this, i + 2);
    // Left unnormalized on purpose: its length is twice the triangle's area, which gives the
    // weighting. Right-angled legs of 2 and 2 weigh 4, legs of 1 and 1 weigh 1.
    const Vector3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += face;
    normals[b] += face;
    normals[c] += face;
  }
  for (Vector3& v : normals) {
    const float len = glm::length(v);
    // Vertices that no triangle uses, or only degenerate ones, have a zero sum and get the up
    // vector instead of a division by zero.
    v = len > 0.0f ? v / len : Vector3(0, 1, 0);
  }
}

void MeshArrays::generate_smooth_normals() {
  if (normals.size() != positions.size()) generate_normals();
  // Distinct normals per welded position: a seam of a smooth surface repeats one normal and
  // must count once, the faces meeting at a box corner count each.
  std::unordered_map<PositionKey, std::vector<Vector3>, PositionKeyHash> distinct;
  distinct.reserve(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    std::vector<Vector3>& list = distinct[key_of(positions[i])];
    bool seen = false;
    // A dot product above 0.9999 means less than about 0.8 degrees apart for unit normals. At a
    // box corner three normals remain, and their sum (1, 1, 1) normalizes to about 0.577 per axis.
    for (const Vector3& n : list) seen = seen || glm::dot(n, normals[i]) > 0.9999f;
    if (!seen) list.push_back(normals[i]);
  }
  smooth_normals.resize(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    Vector3 s(0.0f);
    for (const Vector3& n : distinct[key_of(positions[i])]) s += n;
    const float len = glm::length(s);
    // Opposite normals, as on the two sides of a thin sheet, cancel out; the vertex then keeps its
    // own.
    smooth_normals[i] = len > 1e-6f ? s / len : normals[i];
  }
}

MeshArrays MeshArrays::flat_shaded() const {
  if (primitive != Primitive::TRIANGLES) return *this;
  MeshArrays src = *this;
  // Smoothed normals are made from the source's normals before the face normals replace them, so
  // corners split below still share one direction.
  if (src.smooth_normals.size() != src.positions.size()) src.generate_smooth_normals();
  MeshArrays out;
  out.primitive = primitive;
  const std::size_t n = element_count();
  out.positions.reserve(n);
  for (std::size_t i = 0; i + 2 < n; i += 3) {
    const std::uint32_t idx[3] = {index_at(src, i), index_at(src, i + 1), index_at(src, i + 2)};
    Vector3 face = glm::cross(src.positions[idx[1]] - src.positions[idx[0]], src.positions[idx[2]] - src.positions[idx[0]]);
    const float len = glm::length(face);
    face = len > 0.0f ? face / len : Vector3(0, 1, 0);
    // The output has no indices: a quad of 4 vertices and 6 indices becomes 6 vertices.
    for (std::uint32_t k : idx) {
      out.positions.push_back(src.positions[k]);
      out.normals.push_back(face);
      out.smooth_normals.push_back(src.smooth_normals[k]);
      if (!src.colors.empty()) out.colors.push_back(src.colors[k]);
      if (!src.uvs.empty()) out.uvs.push_back(src.uvs[k]);
    }
  }
  return out;
}

bool MeshArrays::is_valid() const {
  const std::size_t n = positions.size();
  if (!normals.empty() && normals.size() != n) return false;
  if (!smooth_normals.empty() && smooth_normals.size() != n) return false;
  if (!colors.empty() && colors.size() != n) return false;
  if (!uvs.empty() && uvs.size() != n) return false;
  for (std::uint32_t i : indices)
    if (i >= n) return false;
  const std::size_t per = primitive == Primitive::TRIANGLES ? 3 : 2;
  // Triangles need a multiple of 3 elements and lines a multiple of 2, so 7 fails for both.
  return element_count() % per == 0;
}

void MeshArrays::append(const MeshArrays& other, const Transform3D& t) {
  const std::uint32_t base = static_cast<std::uint32_t>(positions.size());
  // An empty target counts as indexed because it has no vertices to number. An unindexed one with
  // 3 vertices first gets 0, 1, 2; otherwise the indices added below would leave its old vertices
  // undrawn.
  const bool was_indexed = !indices.empty() || positions.empty();
  if (!was_indexed) {
    for (std::uint32_t i = 0; i < base; ++i) indices.push_back(i);
  }
  // The inverse transpose keeps normals perpendicular to their surface under uneven scaling.
  const Basis nb = t.basis.inverse().transposed();
  // Pads whichever side lacks an optional array, so lengths still match the positions. With 4 old
  // vertices and 3 new, missing old colours become 4 whites before the 3 are inserted; missing new
  // ones extend the list to 7.
  auto fill = [&](auto& dst, const auto& src, std::size_t have, auto def) {
    if (src.empty() && dst.empty()) return;
    dst.resize(have, def);
    if (src.empty()) dst.resize(have + other.positions.size(), def);
  };
  fill(normals, other.normals, base, Vector3(0, 1, 0));
  fill(smooth_normals, other.smooth_normals, base, Vector3(0, 1, 0));
  fill(colors, other.colors, base, Color(1, 1, 1, 1));
  fill(uvs, other.uvs, base, Vector2(0.0f));
  for (const Vector3& p : other.positions) positions.push_back(t.xform(p));
  for (const Vector3& v : other.normals) normals.push_back(glm::normalize(nb.xform(v)));
  for (const Vector3& v : other.smooth_normals) smooth_normals.push_back(glm::normalize(nb.xform(v)));
  colors.insert(colors.end(), other.colors.begin(), other.colors.end());
  uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
  if (other.indices.empty()) {
    for (std::uint32_t i = 0; i < other.positions.size(); ++i) indices.push_back(base + i);
  } else {
    // With 4 vertices already present, the other's index 2 becomes 6.
    for (std::uint32_t i : other.indices) indices.push_back(base + i);
  }
}

}  // namespace eng
