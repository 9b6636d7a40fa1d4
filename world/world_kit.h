// The builders everything in the world is made with: transforms, primitive and flat-shaded
// meshes, convex shapes, static bodies, boxes, ramps, beams, holds, labels that follow the
// touch mode, sign posts, recolouring and sticks. The kit keeps no state: each builder makes
// nodes, adds them under the given parent (positions and transforms in the parent's frame)
// and returns the main one.
//
// Every mesh the kit adds gets a toon material of the given colour and outline, gloss 0, and
// rim ENV_RIM when its bounding box's diagonal is longer than 6 m, else PROP_RIM.
//
// `hold` draws exactly one value from the caller's seeded generator per hold (its roll), so
// the number and order of holds made are part of the world's layout.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "core/phys_layers.h"
#include "engine/core/color.h"
#include "engine/core/pcg32.h"
#include "engine/core/transform3d.h"
#include "engine/physics/shape.h"
#include "engine/physics/static_body.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node3d.h"
#include "world/control_label.h"
#include "world/hold.h"

namespace tez {

class WorldKit {
 public:
  WorldKit() = delete;

  // Outline width of holds and of everything grabbable.
  static constexpr float OUTLINE_HOLD = 0.022f;
  // Outline width of props; sign posts use 0.6 of it.
  static constexpr float OUTLINE_PROP = 0.03f;
  // Rim light of environment-sized meshes (diagonal above RIM_DIAGONAL) and of all others.
  static constexpr float ENV_RIM = 0.0f;
  static constexpr float PROP_RIM = 0.12f;
  static constexpr float RIM_DIAGONAL = 6.0f;
  // The roll of a hold about its normal is drawn uniformly from -HOLD_ROLL..HOLD_ROLL radians.
  static constexpr float HOLD_ROLL = 0.12f;
  // Metres per font pixel of labels.
  static constexpr float LABEL_PIXEL_SIZE = 0.004f;
  static constexpr eng::Color LABEL_COLOR{0.25f, 0.14f, 0.08f, 1.0f};

  // --- transforms ----------------------------------------------------------------------------
  // Euler angles in degrees, turned about z first, then x, then y (R = Ry * Rx * Rz).
  static eng::Transform3D xf(const eng::Vector3& position, const eng::Vector3& rotation_deg = eng::Vector3(0.0f));
  // An orthonormal basis whose y axis runs along dir. A zero dir gives the identity.
  static eng::Basis basis_y_to(const eng::Vector3& dir);

  // --- meshes --------------------------------------------------------------------------------
  static std::shared_ptr<eng::Mesh> box(const eng::Vector3& size);
  // Along y, centred; top_radius below 0 means the same as radius (0 makes a cone).
  static std::shared_ptr<eng::Mesh> cylinder(float radius, float height, int sides = 12, float top_radius = -1.0f);
  static std::shared_ptr<eng::Mesh> sphere(float radius, int sides = 16, int rings = 8);
  // A flat-shaded copy: one face normal per triangle, pointing outwards, slivers dropped.
  static std::shared_ptr<eng::Mesh> faceted(const eng::Mesh& mesh);
  // A convex collision shape over all the mesh's vertices.
  static eng::Shape convex_shape(const eng::Mesh& mesh);
  // A mesh node with the kit's material rule; shadows false casts none.
  static eng::MeshInstance3D* add_mesh(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh,
                                       const eng::Transform3D& transform, const eng::Color& color,
                                       float outline = 0.0f, bool shadows = true);

  // --- bodies --------------------------------------------------------------------------------
  // A static body on that layer, colliding with nothing itself, with one collision shape.
  static eng::StaticBody* static_body(eng::Node* parent, const eng::Transform3D& transform, const eng::Shape& shape,
                                      std::uint32_t layer = PhysLayers::ENVIRONMENT);
  // A static box body on ENVIRONMENT with its box mesh.
  static eng::StaticBody* solid_box(eng::Node* parent, const eng::Vector3& size, const eng::Transform3D& transform,
                                    const eng::Color& color, float outline = 0.0f);
  // An invisible static box body on ENVIRONMENT.
  static eng::StaticBody* collider_box(eng::Node* parent, const eng::Vector3& size,
                                       const eng::Transform3D& transform);
  // A solid slab whose top face runs from `from` to `to` (which must differ and not lie on
  // one vertical line).
  static eng::StaticBody* ramp(eng::Node* parent, const eng::Vector3& from, const eng::Vector3& to, float width,
                               float thickness, const eng::Color& color);
  // A 10-sided cylinder from a to b: a BEAM hold (solid by default) when grabbable, else a
  // plain static body on ENVIRONMENT.
  static eng::StaticBody* beam(eng::Node* parent, const eng::Vector3& a, const eng::Vector3& b, float radius,
                               const eng::Color& color, bool grabbable = true, float outline = OUTLINE_HOLD,
                               bool solid = true);
  // A hold of that kind on the wall at `point` (its back on the surface, `normal` out of the
  // wall), rolled by one draw of `rng`; width <= 0 takes the kind's default width.
  static Hold* hold(eng::Node* parent, Hold::Kind kind, const eng::Vector3& point, const eng::Vector3& normal,
                    const eng::Color& color, eng::Pcg32& rng, float width = -1.0f);

  // --- labels and props ----------------------------------------------------------------------
  // A flat 3D text label showing the touch-mode wording of text; rewritten on every switch.
  static ControlLabel* label(eng::Node* parent, const std::string& text, const eng::Transform3D& transform,
                             float font_size = 48.0f, const eng::Color& color = LABEL_COLOR);
  // A sign board on two posts with a collider and a label; returns its root node.
  static eng::Node3D* sign_post(eng::Node* parent, const eng::Vector3& position, float yaw_deg,
                                const std::string& text, const eng::Vector2& board_size = eng::Vector2(1.6f, 0.8f));
  // Gives every mesh that is a direct child of node the toon material of these values.
  static void recolor(eng::Node* node, const eng::Color& color, float outline = OUTLINE_HOLD, float gloss = 0.0f,
                      float rim = PROP_RIM);
  // A mesh-only cylinder from a to b (ropes, rails, rods), without collision.
  static eng::MeshInstance3D* stick(eng::Node* parent, const eng::Vector3& a, const eng::Vector3& b, float radius,
                                    const eng::Color& color, float outline = 0.015f, int sides = 8);

  // Joins the meshes that are direct children of node and draw alike (one material object,
  // shadow flag, instance colour, no children of their own, not static) into one mesh per
  // look, in node's own space: a part that moves as one costs one draw per look, not one per
  // piece. Call it only once nothing keeps a handle to those meshes. Returns the meshes left.
  static int merge_meshes(eng::Node* node);
  // Marks the meshes that are direct children of node or of its static bodies static, but for
  // those listed (parts that are placed again while the game runs).
  static void fix_meshes(eng::Node* node, std::initializer_list<const eng::Node*> moving = {});

  // The hold frame at a wall point before its roll: (right, up, normal) with x along the wall.
  static eng::Basis hold_basis(const eng::Vector3& normal);
  // Rim light the kit gives a mesh of these bounds.
  static float rim_for(const eng::AABB& bounds);
};

}  // namespace tez
