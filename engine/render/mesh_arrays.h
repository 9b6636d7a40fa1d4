// The vertex and index arrays of one mesh surface, as the mesh builders fill them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/transform3d.h"
#include "engine/render/aabb.h"

namespace eng {

struct MeshArrays {
  enum class Primitive { TRIANGLES, LINES };

  Primitive primitive = Primitive::TRIANGLES;
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;          // empty or one per position
  std::vector<Vector3> smooth_normals;   // averaged over coincident positions: outlines push along these
  std::vector<Color> colors;             // empty (white) or one per position
  std::vector<Vector2> uvs;              // empty or one per position
  std::vector<std::uint32_t> indices;    // empty: positions are used in order

  std::size_t vertex_count() const { return positions.size(); }
  // Indices drawn (the vertex count when not indexed).
  std::size_t element_count() const { return indices.empty() ? positions.size() : indices.size(); }
  AABB bounds() const;
  // Face normals averaged per vertex (weighted by face area); triangles only.
  void generate_normals();
  // Normals of all vertices at the same position averaged, so that an inverted hull pushed
  // along them stays closed at hard edges. Falls back to normals when positions are unique.
  void generate_smooth_normals();
  // Every triangle gets its own three vertices with the face normal; smoothed normals,
  // colours and uvs carry over. Lines are returned unchanged.
  MeshArrays flat_shaded() const;
  // Checks the arrays agree in length and every index is in range.
  bool is_valid() const;
  // Appends another set of arrays of the same primitive (indices offset), transformed by t.
  void append(const MeshArrays& other, const Transform3D& t = Transform3D());
};

}  // namespace eng
