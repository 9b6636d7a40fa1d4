// The drawn body of a rope: its chain smoothed into a path, and a six-sided tube along that
// path, striped along its length in two colours (or a palette of more) and optionally whitened
// as a whole. The belay rope and the team rope both draw themselves with it, rebuilding the
// triangles every frame.
#pragma once

#include <span>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/transform3d.h"
#include "engine/render/mesh_arrays.h"
#include "engine/render/mesh_instance_3d.h"

namespace tez {

class RopeTube {
 public:
  static constexpr int SIDES = 6;

  struct Stripes {
    // Length of one stripe along the path (m).
    float length = 0.25f;
    // Even and odd stripes; a non-empty palette replaces both, one colour per stripe in turn.
    eng::Color a{1.0f, 1.0f, 1.0f, 1.0f};
    eng::Color b{1.0f, 1.0f, 1.0f, 1.0f};
    std::span<const eng::Color> palette = {};
    // Every stripe mixed toward white by this fraction (0 keeps the colours).
    float whiten = 0.0f;
  };

  RopeTube() = delete;

  // The rope's "Tube" child of parent (made when missing): a mesh instance at the world origin
  // whose mesh is rebuilt every frame, in vertex colours under toon light, casting shadows.
  static eng::MeshInstance3D* tube_node(eng::Node* parent);
  // Catmull-Rom doubling: n points become 2n - 1 through every input point.
  static std::vector<eng::Vector3> smooth(std::span<const eng::Vector3> points);

  // Rings of SIDES vertices at every path point (normals pointing out, one stripe colour per
  // ring) joined by two triangles per side; empty for fewer than two points.
  static eng::MeshArrays build(std::span<const eng::Vector3> path, float radius, const Stripes& stripes);
};

}  // namespace tez
