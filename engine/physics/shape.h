// The description of one collision shape: its kind and size, in the shape's own frame. Boxes
// are centred on their origin; capsules and cylinders stand along y.
#pragma once

#include <vector>

#include "engine/core/transform3d.h"

namespace eng {

struct Shape {
  enum class Kind { NONE, BOX, SPHERE, CAPSULE, CYLINDER, CONVEX, COMPOUND };
  // A sub-shape of a compound, placed in the compound's frame.
  struct Part;

  Kind kind = Kind::NONE;
  // BOX: full edge lengths (half extents are size / 2).
  Vector3 size{0.0f};
  // SPHERE, CAPSULE, CYLINDER.
  float radius = 0.0f;
  // CAPSULE: total height, both caps included (never taken as less than 2 radius);
  // CYLINDER: height along y.
  float height = 0.0f;
  // CONVEX: the points whose hull is the shape; its faces are used exactly (no margin).
  std::vector<Vector3> points;
  // COMPOUND.
  std::vector<Part> parts;

  static Shape box(const Vector3& size);
  static Shape sphere(float radius);
  static Shape capsule(float radius, float total_height);
  static Shape cylinder(float radius, float height);
  static Shape convex_hull(std::vector<Vector3> points);
  static Shape compound(std::vector<Part> parts);

  Vector3 half_extents() const { return size * 0.5f; }
  // Half the length of the straight middle of a capsule (between the cap centres).
  float capsule_half_segment() const;
  // Whether it describes anything that can collide.
  bool is_valid() const;
  // Largest sphere around the origin that fits inside (continuous collision sizing).
  float inner_radius() const;
};

struct Shape::Part {
  Shape shape;
  Transform3D transform;
};

}  // namespace eng
