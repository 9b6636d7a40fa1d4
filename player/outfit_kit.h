// The look of every wardrobe item: builders that put a hat, backpack, glove cuff, chalk bag or
// rope coil into a slot node the caller owns, the colours an outfit lends to the body (jacket,
// palms, rope stripes, carabiners), and one process-wide cache of primitive meshes shared by
// every climber, doll and item preview.
//
// An outfit is a dictionary from slot name ("hat", "jacket", "pack", "gloves", "chalk", "rope")
// to item id. Jackets have no model: a jacket is only the colour of the body's jacket meshes.
//
// Slot frames (metres, y up, -z toward the face, +z toward the back):
//   hat    the head's pivot at the neck; the head is a sphere of radius 0.2 centred 0.17 above
//   pack   the upper body's frame at the top of the torso (torso capsule r 0.17 centred 0.2
//          below); packs sit at +z
//   cuff   the wrist; palm and fingers extend along +y
//   chalk  the bag's hanging point on the hip; the bag hangs along -y
//   coil   the coil's own node, 0.17 below and 0.02 behind its holder, which sits on the pack
//          at `pack_coil_point`
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/transform3d.h"
#include "engine/core/variant.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node.h"

namespace tez {

class OutfitKit {
 public:
  OutfitKit() = delete;

  // Default outline width of a part.
  static constexpr float OUTLINE = 0.012f;
  // Bare palms.
  static constexpr eng::Color COL_SKIN{1.0f, 0.8f, 0.66f};
  // Chalk-bag rims and labels, crown pearls.
  static constexpr eng::Color COL_WHITE{0.98f, 0.97f, 0.95f};
  // Chalk powder in the bag.
  static constexpr eng::Color COL_CHALK{0.97f, 0.97f, 1.0f};
  // Default carabiners, rocket plate.
  static constexpr eng::Color COL_METAL{0.72f, 0.74f, 0.8f};
  // Lamp housing, frog pupils, rocket straps and nozzles.
  static constexpr eng::Color COL_DARK{0.16f, 0.14f, 0.18f};
  // Chalk-bag clip.
  static constexpr eng::Color COL_BELT{0.35f, 0.22f, 0.14f};
  // Viking band and nose guard, gold carabiner.
  static constexpr eng::Color COL_GOLD{1.0f, 0.78f, 0.25f};
  // The jacket colour of an id that is no catalogue jacket.
  static constexpr eng::Color DEFAULT_JACKET{1.0f, 0.47f, 0.2f};

  // --- parts ------------------------------------------------------------------------------
  // A mesh instance under parent with the shared toon material (colour, outline, rim 0.3,
  // gloss 0). rotation_deg: Euler angles in degrees, y-x-z order (turned about z first, then
  // x, then y); scale applies before rotation. An outline of 0 draws none.
  static eng::MeshInstance3D* part(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh, const eng::Vector3& position,
                                   const eng::Color& color, const eng::Vector3& scale = eng::Vector3(1.0f),
                                   const eng::Vector3& rotation_deg = eng::Vector3(0.0f), float outline = OUTLINE);
  // The same with a material of the caller's (glowing parts).
  static eng::MeshInstance3D* part_m(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh,
                                     const eng::Vector3& position, std::shared_ptr<eng::Material> material,
                                     const eng::Vector3& scale = eng::Vector3(1.0f),
                                     const eng::Vector3& rotation_deg = eng::Vector3(0.0f));
  // The local transform of a part: scale, then the y-x-z rotation in degrees, then position.
  static eng::Transform3D part_transform(const eng::Vector3& position, const eng::Vector3& scale,
                                         const eng::Vector3& rotation_deg);

  // --- the mesh cache ---------------------------------------------------------------------
  // Parameters that print the same with three decimals share one mesh; cached meshes are
  // never changed nor dropped.
  // Radius r, 16 sides, 8 rings. Key "s<r>".
  static std::shared_ptr<eng::Mesh> sphere(float r);
  // Hemisphere, flat base at the origin, 18 sides, 6 rings. Key "d<r>".
  static std::shared_ptr<eng::Mesh> dome(float r);
  // Total height max(h, 2r), 14 sides, 4 rings. Key "c<r>|<h>" with h as requested.
  static std::shared_ptr<eng::Mesh> capsule(float r, float h);
  // Bottom radius r, top radius r when top < 0 (0 makes a cone), centred. Key
  // "y<r>|<h>|<top>|<seg>".
  static std::shared_ptr<eng::Mesh> cylinder(float r, float h, float top = -1.0f, int seg = 16);
  // Key "b<x>,<y>,<z>" with the components printed as plain numbers.
  static std::shared_ptr<eng::Mesh> box(const eng::Vector3& size);
  // In the xz plane, 18 rings, 8 ring segments. Key "t<inner>|<outer>".
  static std::shared_ptr<eng::Mesh> torus(float inner, float outer);
  // The cached mesh of a key, nullptr when none was made yet.
  static std::shared_ptr<eng::Mesh> cached(std::string_view key);
  static std::size_t cache_size();

  // Detaches every child of the slot at once; they are freed at the end of the frame (at
  // once when the slot is outside a tree).
  static void clear(eng::Node* slot);

  // --- outfits ----------------------------------------------------------------------------
  // The default outfit with every item the given one names (string values only) put in its slot.
  static eng::Dictionary full_outfit(const eng::Dictionary& outfit);
  // The item id an outfit puts in a slot, or "" when it names none.
  static std::string item_in(const eng::Dictionary& outfit, std::string_view slot);

  // --- colours ----------------------------------------------------------------------------
  // Red, green and blue scaled by (1 - d); alpha kept.
  static eng::Color darkened(const eng::Color& c, float d);
  // Red, green and blue moved toward 1 by the fraction d; alpha kept.
  static eng::Color lightened(const eng::Color& c, float d);
  // "jacket_team" with a slot >= 0: that team slot's colour; else a known item's catalogue
  // colour; else DEFAULT_JACKET.
  static eng::Color jacket_color(std::string_view item_id, int team_slot = -1);
  // The catalogue colour of "gloves_sticky" for those gloves, COL_SKIN for any other.
  static eng::Color palm_color(std::string_view gloves_id);
  // The rope's stripe colours in order, always at least two.
  static std::vector<eng::Color> rope_colors(std::string_view rope_id);
  // "rope_rainbow" and "rope_neon".
  static bool is_rare_rope(std::string_view rope_id);
  static eng::Color carabiner_color(std::string_view rope_id);
  // Where the rope coil's holder hangs, in the pack slot's frame.
  static eng::Vector3 pack_coil_point(std::string_view pack_id);

  // --- item models ------------------------------------------------------------------------
  // Each clears the slot and adds the item's parts; an id the builder does not know gets the
  // builder's default model (pompom hat, hiker pack, mitt cuff, standard bag, standard coil).
  static void build_hat(eng::Node* slot, std::string_view item_id);
  static void build_pack(eng::Node* slot, std::string_view item_id);
  static void build_cuff(eng::Node* slot, std::string_view item_id);
  static void build_chalk(eng::Node* slot, std::string_view item_id);
  static void build_coil(eng::Node* slot, std::string_view rope_id);
};

}  // namespace tez
