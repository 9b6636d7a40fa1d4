/*
 * Opens a font through FreeType and answers questions about it in two kinds of units. Metrics,
 * advances and kerning come back in unscaled font units, so they do not depend on the pixel size
 * that draw_coverage last set on the shared face. Drawing loads a glyph into the face's single
 * slot, changes the outline there and renders it into the caller's buffer, so calls on one object
 * must not overlap.
 */
#include "engine/text/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#include FT_BITMAP_H

#include <cmath>
#include <system_error>

namespace eng {

struct FontFace::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The face goes first: FT_Done_FreeType also closes the faces still open in its library, so the
  // reverse order would release the face twice.
  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

std::unique_ptr<FontFace> FontFace::open(const std::filesystem::path& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<FontFace> {
    if (error) *error = why;
    return nullptr;
  };
  std::error_code ec;
  if (path.empty()) return fail("no font file given");
  if (!std::filesystem::is_regular_file(path, ec))
    return fail("font file not found: " + path.string());
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) return fail("FreeType failed to start");
  const FT_Error e = FT_New_Face(impl->library, path.c_str(), 0, &impl->face);
  if (e != 0) {
    impl->face = nullptr;
    return fail("not a font FreeType can read (error " + std::to_string(e) + "): " + path.string());
  }
  // Bitmap-only fonts are turned away here because draw_coverage works from outlines alone.
  if (!FT_IS_SCALABLE(impl->face)) return fail("font has no outlines: " + path.string());
  FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE);
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<FontFace> font(new FontFace());
  font->_impl = std::move(impl);
  font->_path = path;
  return font;
}

// Defined here because unique_ptr needs the complete Impl to delete it.
FontFace::~FontFace() = default;

std::string FontFace::name() const {
  const FT_Face f = _impl->face;
  std::string out = f->family_name ? f->family_name : "";
  if (f->style_name && std::string(f->style_name) != "Book" && std::string(f->style_name) != "Regular")
    out += std::string(" ") + f->style_name;
  return out;
}

int FontFace::units_per_em() const { return _impl->face->units_per_EM; }
int FontFace::ascender() const { return _impl->face->ascender; }
int FontFace::descender() const { return _impl->face->descender; }
int FontFace::line_height() const { return _impl->face->height; }

std::uint32_t FontFace::glyph_index(char32_t cp) const {
  return FT_Get_Char_Index(_impl->face, static_cast<FT_ULong>(cp));
}

int FontFace::advance(std::uint32_t glyph) const {
  FT_Fixed adv = 0;
  if (FT_Get_Advance(_impl->face, glyph, FT_LOAD_NO_SCALE, &adv) != 0) return 0;
  return static_cast<int>(adv);
}

int FontFace::kerning(std::uint32_t left, std::uint32_t right) const {
  // Glyph 0 stands for a missing character, so it takes no part in kerning.
  if (!FT_HAS_KERNING(_impl->face) || left == 0 || right == 0) return 0;
  FT_Vector k{0, 0};
  if (FT_Get_Kerning(_impl->face, left, right, FT_KERNING_UNSCALED, &k) != 0) return 0;
  return static_cast<int>(k.x);
}

bool FontFace::draw_coverage(std::uint32_t glyph, int pixel_size, int border, int oversample,
                             Coverage& out) const {
  const FT_Face f = _impl->face;
  if (pixel_size <= 0 || oversample <= 0 || border < 0) return false;
  if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixel_size)) != 0) return false;
  if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = f->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return false;

  FT_Outline& outline = slot->outline;
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  // Outline coordinates are 1/64 pixel. Rounding outwards keeps partly covered pixels: xMin 70 is
  // 1.09 pixels, floors to 1, and with a border of 9 the cell starts at -8.
  const int x0 = static_cast<int>(std::floor(box.xMin / 64.0)) - border;
  const int y0 = static_cast<int>(std::floor(box.yMin / 64.0)) - border;
  const int x1 = static_cast<int>(std::ceil(box.xMax / 64.0)) + border;
  const int y1 = static_cast<int>(std::ceil(box.yMax / 64.0)) + border;
  out.width = x1 - x0;
  out.height = y1 - y0;
  out.left = x0;
  out.top = y1;
  out.oversample = oversample;
  const int w = out.width * oversample;
  const int h = out.height * oversample;
  // Also wipes what an earlier glyph left in a reused Coverage.
  out.pixels.assign(static_cast<std::size_t>(w) * h, 0);

  // The slot's outline is ours until the next load: move the cell's corner to the origin
  // and scale it up to the oversampled grid.
  FT_Outline_Translate(&outline, -x0 * 64, -y0 * 64);
  if (oversample != 1) {
    // The matrix is 16.16 fixed point, where 0x10000 is 1.0; an oversample of 4 gives 0x40000.
    FT_Matrix m{oversample * 0x10000L, 0, 0, oversample * 0x10000L};
    FT_Outline_Transform(&outline, &m);
  }
  FT_Bitmap target;
  FT_Bitmap_Init(&target);
  target.rows = static_cast<unsigned>(h);
  target.width = static_cast<unsigned>(w);
  // A positive pitch makes FreeType store the top row first. The bitmap only borrows the buffer of
  // out.pixels, so it is not released here.
  target.pitch = w;
  target.buffer = out.pixels.data();
  target.num_grays = 256;
  target.pixel_mode = FT_PIXEL_MODE_GRAY;
  return FT_Outline_Get_Bitmap(_impl->library, &outline, &target) == 0;
}

}  // namespace eng
