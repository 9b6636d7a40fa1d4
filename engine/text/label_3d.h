// Text in the 3D world: signs, plaques, name tags, floating "Ай!" bursts. The text lies in
// the node's xy plane, readable from +z, one font pixel `pixel_size` metres wide, or turns to
// face the camera (billboard). Drawn with the font service of its tree through signed-
// distance glyphs, so it stays sharp at any size, scale or distance; an outline pass is
// drawn under the fill. The colour's alpha and `alpha` fade it (alpha fades the outline too).
//
// Every field may change at any time (text every frame included); the glyph mesh is rebuilt
// when what it depends on changed.
#pragma once

#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/visual_instance_3d.h"
#include "engine/text/text_layout.h"
#include "engine/text/text_style.h"

namespace eng {

class FontService;

class Label3D : public VisualInstance3D {
 public:
  enum class Billboard {
    DISABLED,  // lies in the node's xy plane
    ENABLED,   // always faces the camera
    FIXED_Y,   // turns about its own y axis toward the camera
  };
  enum class VerticalAlignment { TOP, CENTER, BOTTOM };

  explicit Label3D(std::string name = "Label3D");

  std::string text;
  // Font pixels (the em size), and metres per font pixel: size 48 at 0.004 m gives letters
  // 0.19 m to the em.
  float font_size = 32.0f;
  float pixel_size = 0.005f;
  FontWeight weight = FontWeight::REGULAR;
  // sRGB like material colours.
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  // Multiplies the alpha of the fill and the outline (fades).
  float alpha = 1.0f;
  // Thickness in font pixels of a stroke centred on the glyph edge: half of it shows
  // outside the fill. 0: no outline.
  float outline_size = 0.0f;
  Color outline_color{0.0f, 0.0f, 0.0f, 1.0f};
  Billboard billboard = Billboard::DISABLED;
  // Keeps its size on screen at any distance: as large as it would look 1 m away.
  bool fixed_size = false;
  // Drawn over everything, never hidden behind geometry, and not fogged.
  bool no_depth_test = false;
  // Among transparent things, lower draws first (higher shows on top).
  int render_priority = 0;
  // Lines wider than this many font pixels wrap at spaces; 0: no wrapping.
  float width = 0.0f;
  float line_spacing = 1.0f;
  // Where the text sits around the node's origin (centred both ways by default).
  TextAlign horizontal_alignment = TextAlign::CENTER;
  VerticalAlignment vertical_alignment = VerticalAlignment::CENTER;

  void collect(RenderFrame& frame) const override;

  // The text's rectangle in the label's plane (metres, before billboarding and scale), as
  // of the last layout; lays out now when inside a tree with a font service.
  AABB text_bounds() const;
  // The last layout (font pixels), or nullptr before the first.
  const TextLayout* last_layout() const { return _has_layout ? &_layout : nullptr; }

 private:
  // Everything the mesh depends on.
  struct LayoutKey {
    std::string text;
    float font_size = 0.0f;
    float pixel_size = 0.0f;
    FontWeight weight = FontWeight::REGULAR;
    float width = 0.0f;
    float line_spacing = 0.0f;
    TextAlign horizontal = TextAlign::CENTER;
    VerticalAlignment vertical = VerticalAlignment::CENTER;
    bool operator==(const LayoutKey&) const = default;
  };
  LayoutKey _key_now() const;
  FontService* _fonts() const;
  // Lays out and rebuilds the mesh when the key or the atlas generation changed.
  bool _update(FontService& fonts) const;
  void _update_materials(FontService& fonts) const;

  mutable LayoutKey _key;
  mutable TextLayout _layout;
  mutable bool _has_layout = false;
  mutable std::shared_ptr<Mesh> _mesh;
  mutable std::shared_ptr<Material> _fill;
  mutable std::shared_ptr<Material> _outline;
  mutable bool _warned = false;
};

}  // namespace eng
