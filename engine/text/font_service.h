// The game's fonts: the faces of FontConfig, one signed-distance glyph atlas shared by every
// size, measurement, and text layout into glyph quads. All 2D and 3D text goes through it.
//
// Glyphs are drawn once, at the base size, into the atlas; any size (13 px hints, 150 px
// countdown digits, sizes animated every frame) scales the same cells, so the atlas grows
// with the characters used, never with the sizes. Metrics are unhinted and scale linearly,
// so a text's width is proportional to its size.
//
// Text is UTF-8; invalid bytes show as U+FFFD. A character no face has shows as U+FFFD too.
// '\n' breaks lines, '\r' and other control characters are skipped, a tab counts as a space.
//
// Attached to the scene tree as a service (FontService::of finds it), or used on its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/transform3d.h"
#include "engine/render/texture.h"
#include "engine/scene/tree_service.h"
#include "engine/text/font_config.h"
#include "engine/text/font_face.h"
#include "engine/text/glyph_atlas.h"
#include "engine/text/sdf_generator.h"
#include "engine/text/text_layout.h"
#include "engine/text/text_style.h"

namespace eng {

class SceneTree;

class FontService : public TreeService {
 public:
  struct Metrics {
    float ascent = 0.0f;       // pixels above the baseline
    float descent = 0.0f;      // pixels below it (positive)
    float line_height = 0.0f;  // baseline to baseline
  };

  // Opens the configured faces; nullptr with the reason (naming the missing file and how to
  // point at another) when the regular face cannot be opened.
  static std::unique_ptr<FontService> create(const FontConfig& config, std::string* error = nullptr);
  // create(FontConfig::from_environment()).
  static std::unique_ptr<FontService> create_default(std::string* error = nullptr);
  // The service attached to a tree, or nullptr.
  static FontService* of(const SceneTree& tree);

  ~FontService() override;

  // Lays the text out (drawing any glyph not yet in the atlas).
  TextLayout layout(std::string_view text, const TextStyle& style);
  // The laid-out box: widest line by the lines' height.
  Vector2 measure(std::string_view text, const TextStyle& style);
  Metrics metrics(float size, FontWeight weight = FontWeight::REGULAR) const;
  // Advance of a character in pixels (from whichever face draws it).
  float advance(char32_t cp, float size, FontWeight weight = FontWeight::REGULAR);
  // Kerning between two characters in pixels, 0 when they come from different faces.
  float kerning(char32_t left, char32_t right, float size, FontWeight weight = FontWeight::REGULAR);
  // Whether some face draws the character itself (not as U+FFFD).
  bool has_glyph(char32_t cp, FontWeight weight = FontWeight::REGULAR);
  // Draws the glyphs of these characters now (so the first frame that shows them does not).
  void prepare(std::string_view characters, FontWeight weight = FontWeight::REGULAR);

  const GlyphAtlas& atlas() const { return _atlas; }
  // The atlas as a renderer texture (the distance in every channel, linear, filtered with
  // mipmaps, clamped), brought up to date with the atlas when called; shared by all users.
  const std::shared_ptr<Texture>& atlas_texture();
  // Whether a layout's atlas coordinates still hold (else lay it out again).
  bool is_current(const TextLayout& layout) const { return layout.atlas_generation == _atlas.generation(); }
  const FontConfig& config() const { return _config; }
  // The faces opened, regular first, then bold (when found), then the fallbacks found.
  std::vector<std::string> face_names() const;
  // Glyphs drawn into the atlas so far (since it was last emptied).
  std::size_t glyphs_in_atlas() const { return _placed; }

 private:
  // A character resolved to a face and glyph.
  struct Resolved {
    std::uint16_t face = 0;
    std::uint32_t glyph = 0;
  };
  // A glyph's cell at the base size and its place in the atlas.
  struct Glyph {
    int advance = 0;  // font units of its face
    bool has_ink = false;
    bool placed = false;
    int left = 0;     // base pixels from the pen to the cell's left edge
    int top = 0;      // base pixels from the baseline up to the cell's top
    int width = 0;
    int height = 0;
    GlyphAtlas::Rect rect;
  };
  // One code point on its way through layout.
  struct Item {
    char32_t cp = 0;
    Resolved at;
    std::uint32_t index = 0;
    std::size_t byte_begin = 0;
    std::size_t byte_end = 0;
  };

  explicit FontService(FontConfig config);
  Resolved _resolve(char32_t cp, FontWeight weight);
  Glyph& _glyph(const Resolved& r);
  bool _place(Glyph& g, const Resolved& r);
  float _units_to_px(std::uint16_t face, float size) const;
  const std::vector<std::uint16_t>& _chain(FontWeight weight) const;

  FontConfig _config;
  std::vector<std::unique_ptr<FontFace>> _faces;
  std::vector<std::uint16_t> _regular_chain;  // face indices asked in order
  std::vector<std::uint16_t> _bold_chain;
  GlyphAtlas _atlas;
  SdfGenerator _sdf;
  std::unordered_map<std::uint64_t, Resolved> _resolved;  // (weight, code point)
  std::unordered_map<std::uint64_t, Glyph> _glyphs;       // (face, glyph)
  std::size_t _placed = 0;
  std::uint64_t _clears = 0;
  std::shared_ptr<Texture> _texture;
  std::uint64_t _texture_version = 0;
};

}  // namespace eng
