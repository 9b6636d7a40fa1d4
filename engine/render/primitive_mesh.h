// Builders of the primitive meshes the game assembles its props, holds and bodies from. All
// are centred on their origin unless said otherwise, front faces wind counter-clockwise seen
// from outside, and every builder fills normals, smoothed normals and uvs.
//
// Segment counts: `sides` (radial segments) go round the y axis; `rings` are the latitude rows
// between the poles or the extra rows between a cylinder's ends.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/mesh.h"

namespace eng {

class PrimitiveMesh {
 public:
  // Size along x, y and z.
  static MeshArrays box_arrays(const Vector3& size);
  // (rings + 2) rows of (sides + 1) vertices, poles included.
  static MeshArrays sphere_arrays(float radius, int sides = 32, int rings = 16);
  // The upper half of a sphere with its flat base (closed by a disc) at the origin.
  static MeshArrays hemisphere_arrays(float radius, int sides = 32, int rings = 8);
  // height is the whole length along y including both caps, never less than the diameter;
  // rings are the rows of each cap.
  static MeshArrays capsule_arrays(float radius, float height, int sides = 24, int rings = 6);
  // A frustum along y centred on the origin; a top radius of 0 makes a cone. Ends closed
  // unless caps is false (an open tube or an open cone).
  static MeshArrays cylinder_arrays(float bottom_radius, float top_radius, float height, int sides = 16,
                                    int rings = 0, bool caps = true);
  // A ring lying in the xz plane between inner and outer radius.
  static MeshArrays torus_arrays(float inner_radius, float outer_radius, int rings = 32, int ring_sides = 16);
  // A flat rectangle in xz facing +y, size along x and z, with extra rows and columns.
  static MeshArrays plane_arrays(const Vector2& size, int subdivide_width = 0, int subdivide_depth = 0);
  // A rectangle in xy facing +z.
  static MeshArrays quad_arrays(const Vector2& size);
  // A triangular prism: triangle in xy (apex on top, at left_to_right of the width from the
  // left), extruded along z.
  static MeshArrays prism_arrays(const Vector3& size, float left_to_right = 0.5f);
  // Separate line segments (pairs of points), with one colour each point or one for all.
  static MeshArrays lines_arrays(const std::vector<Vector3>& points, const std::vector<Color>& colors = {});

  static std::shared_ptr<Mesh> box(const Vector3& size) { return Mesh::make(box_arrays(size)); }
  static std::shared_ptr<Mesh> sphere(float radius, int sides = 32, int rings = 16) {
    return Mesh::make(sphere_arrays(radius, sides, rings));
  }
  static std::shared_ptr<Mesh> hemisphere(float radius, int sides = 32, int rings = 8) {
    return Mesh::make(hemisphere_arrays(radius, sides, rings));
  }
  static std::shared_ptr<Mesh> capsule(float radius, float height, int sides = 24, int rings = 6) {
    return Mesh::make(capsule_arrays(radius, height, sides, rings));
  }
  static std::shared_ptr<Mesh> cylinder(float bottom_radius, float top_radius, float height, int sides = 16,
                                        int rings = 0, bool caps = true) {
    return Mesh::make(cylinder_arrays(bottom_radius, top_radius, height, sides, rings, caps));
  }
  static std::shared_ptr<Mesh> torus(float inner_radius, float outer_radius, int rings = 32, int ring_sides = 16) {
    return Mesh::make(torus_arrays(inner_radius, outer_radius, rings, ring_sides));
  }
  static std::shared_ptr<Mesh> plane(const Vector2& size, int subdivide_width = 0, int subdivide_depth = 0) {
    return Mesh::make(plane_arrays(size, subdivide_width, subdivide_depth));
  }
  static std::shared_ptr<Mesh> quad(const Vector2& size) { return Mesh::make(quad_arrays(size)); }
  static std::shared_ptr<Mesh> prism(const Vector3& size, float left_to_right = 0.5f) {
    return Mesh::make(prism_arrays(size, left_to_right));
  }
};

}  // namespace eng
