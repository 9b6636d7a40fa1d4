/*
 * Turns UTF-8 text into positioned quads over one shared atlas of distance cells. A code point is
 * resolved to a face and glyph, the glyph is measured once and cached, and its cell is then placed
 * in the atlas; layout does this for the whole text before it breaks lines and emits quads.
 * Placing can empty the atlas, which marks the cached glyphs as unplaced, so texture coordinates
 * hold only for the atlas generation they were made under. Fetch atlas_texture after layout, since
 * layout may have added cells.
 */
#include "engine/text/font_service.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/scene/scene_tree.h"

namespace eng {

namespace {

// Packs two 32-bit values into one map key: weight and code point for _resolved, face and glyph
// for _glyphs.
std::uint64_t key_of(std::uint64_t high, std::uint64_t low) { return (high << 32) | (low & 0xffffffffu); }

bool is_space(char32_t cp) { return cp == U' ' || cp == U'\t'; }
// Characters that take no room and draw nothing (the line break is handled before).
bool is_skipped(char32_t cp) { return (cp < 0x20 && cp != U'\t') || cp == 0x7f; }

}  // namespace

// The atlas and the generator read _config, not the moved-from parameter. This relies on _config
// being declared before them in the class, since members are initialized in declaration order.
FontService::FontService(FontConfig config)
    : _config(std::move(config)),
      _atlas(_config.atlas_width, _config.atlas_initial_height, _config.atlas_max_height),
      _sdf(static_cast<float>(std::max(_config.spread, 1))) {}

FontService::~FontService() = default;

std::unique_ptr<FontService> FontService::create(const FontConfig& config, std::string* error) {
  std::string why;
  auto regular = FontFace::open(config.regular, &why);
  if (!regular) {
    if (error)
      *error = why + " (install the fonts-dejavu-core package, or set TEZ_FONT_PATH to a folder holding "
                     "DejaVuSans.ttf or to a .ttf file)";
    return nullptr;
  }
  FontConfig c = config;
  // The clamps run before the constructor, which sizes the generator from the spread. Later code
  // also divides by base_size, so it must stay above zero.
  c.base_size = std::clamp(c.base_size, 8, 256);
  c.spread = std::clamp(c.spread, 1, c.base_size);
  c.oversample = std::clamp(c.oversample, 1, 4);
  std::unique_ptr<FontService> s(new FontService(std::move(c)));
  s->_faces.push_back(std::move(regular));
  // Face 0 is the regular one, so a bold index of 0 doubles as "no bold face".
  std::uint16_t bold = 0;
  if (!config.bold.empty()) {
    if (auto face = FontFace::open(config.bold, &why)) {
      bold = static_cast<std::uint16_t>(s->_faces.size());
      s->_faces.push_back(std::move(face));
    } else {
      Log::warning("bold text uses the regular face: %s", why);
    }
  }
  std::vector<std::uint16_t> fallbacks;
  for (const auto& path : config.fallbacks) {
    // A fallback that fails to open is left out without a message; the faces after it simply get
    // lower indices.
    if (auto face = FontFace::open(path)) {
      fallbacks.push_back(static_cast<std::uint16_t>(s->_faces.size()));
      s->_faces.push_back(std::move(face));
    }
  }
  // With regular 0, bold 1 and fallbacks 2 and 3, the regular chain is 0, 1, 2, 3 and the bold
  // chain 1, 0, 2, 3. Without a bold face both start at 0 and go straight to the fallbacks, so
  // neither chain is ever empty and front() is valid.
  s->_regular_chain.push_back(0);
  if (bold != 0) s->_regular_chain.push_back(bold);
  s->_bold_chain.push_back(bold);
  if (bold != 0) s->_bold_chain.push_back(0);
  for (std::uint16_t f : fallbacks) {
    s->_regular_chain.push_back(f);
    s->_bold_chain.push_back(f);
  }
  return s;
}

std::unique_ptr<FontService> FontService::create_default(std::string* error) {
  return create(FontConfig::from_environment(), error);
}

FontService* FontService::of(const SceneTree& tree) { return tree.service<FontService>(); }

std::vector<std::string> FontService::face_names() const {
  std::vector<std::string> out;
  for (const auto& f : _faces) out.push_back(f->name());
  return out;
}

const std::vector<std::uint16_t>& FontService::_chain(FontWeight weight) const {
  return weight == FontWeight::BOLD ? _bold_chain : _regular_chain;
}

float FontService::_units_to_px(std::uint16_t face, float size) const {
  return size / static_cast<float>(std::max(_faces[face]->units_per_em(), 1));
}

// Walks the weight's chain and takes the first face that has the character. The answer is cached,
// substitutes included, so the chain is searched once per weight and code point.
FontService::Resolved FontService::_resolve(char32_t cp, FontWeight weight) {
  const std::uint64_t key = key_of(weight == FontWeight::BOLD ? 1 : 0, cp);
  if (auto it = _resolved.find(key); it != _resolved.end()) return it->second;
  const auto& chain = _chain(weight);
  Resolved r{chain.front(), 0};
  bool found = false;
  for (std::uint16_t f : chain) {
    if (std::uint32_t g = _faces[f]->glyph_index(cp)) {
      r = {f, g};
      found = true;
      break;
    }
  }
  // The test on cp ends the recursion: when no face has U+FFFD either, the result stays glyph 0 of
  // the chain's first face.
  if (!found && cp != Utf8::kReplacement) r = _resolve(Utf8::kReplacement, weight);
  _resolved.emplace(key, r);
  return r;
}

// Returns the cached record of a glyph, measuring it on first use. The coverage drawn here only
// supplies the cell's size and offsets; _place draws it again when pixels are needed. The returned
// reference survives later insertions, because unordered_map does not move its elements when it
// rehashes.
FontService::Glyph& FontService::_glyph(const Resolved& r) {
  const std::uint64_t key = key_of(r.face, r.glyph);
  auto it = _glyphs.find(key);
  if (it != _glyphs.end()) return it->second;
  Glyph g;
  g.advance = _faces[r.face]->advance(r.glyph);
  FontFace::Coverage cov;
  // One pixel beyond the spread keeps the cell's rim fully "outside" for filtering.
  if (_faces[r.face]->draw_coverage(r.glyph, _config.base_size, _config.spread + 1, _config.oversample, cov)) {
    g.has_ink = true;
    g.left = cov.left;
    g.top = cov.top;
    g.width = cov.width;
    g.height = cov.height;
  }
  return _glyphs.emplace(key, g).first->second;
}

// Makes sure the glyph's cell is in the atlas. True also covers glyphs without ink, which need no
// cell; false means the cell cannot fit even in an empty atlas or could not be drawn. Callers must
// expect any call to unplace other glyphs.
bool FontService::_place(Glyph& g, const Resolved& r) {
  if (!g.has_ink || g.placed) return true;
  std::optional<GlyphAtlas::Rect> rect = _atlas.allocate(g.width, g.height);
  if (!rect) {
    // Full: start over. Glyphs placed before are drawn again when next used.
    _atlas.clear();
    ++_clears;
    _placed = 0;
    for (auto& [key, other] : _glyphs) other.placed = false;
    rect = _atlas.allocate(g.width, g.height);
    if (!rect) return false;
  }
  FontFace::Coverage cov;
  // The arguments must match those in _glyph, or the cell would no longer have the size the
  // rectangle was allocated for.
  if (!_faces[r.face]->draw_coverage(r.glyph, _config.base_size, _config.spread + 1, _config.oversample, cov) ||
      cov.width != g.width || cov.height != g.height)
    return false;
  const std::vector<std::uint8_t> bytes = _sdf.generate(cov);
  _atlas.write(*rect, bytes.data());
  g.rect = *rect;
  g.placed = true;
  ++_placed;
  return true;
}

FontService::Metrics FontService::metrics(float size, FontWeight weight) const {
  const std::uint16_t f = _chain(weight).front();
  const float k = _units_to_px(f, size);
  // Font files give the descender as negative, so it is negated: with 2048 units per em at size
  // 32, a descender of -512 becomes a descent of 8 pixels.
  return {_faces[f]->ascender() * k, -_faces[f]->descender() * k, _faces[f]->line_height() * k};
}

float FontService::advance(char32_t cp, float size, FontWeight weight) {
  if (is_space(cp)) cp = U' ';
  const Resolved r = _resolve(cp, weight);
  return _glyph(r).advance * _units_to_px(r.face, size);
}

float FontService::kerning(char32_t left, char32_t right, float size, FontWeight weight) {
  const Resolved a = _resolve(left, weight);
  const Resolved b = _resolve(right, weight);
  // Glyph indices mean something only within their own face, so a pair from two faces has no
  // kerning to look up.
  if (a.face != b.face) return 0.0f;
  return _faces[a.face]->kerning(a.glyph, b.glyph) * _units_to_px(a.face, size);
}

// Asks the faces directly instead of using _resolve, which would report the U+FFFD substitute as a
// hit.
bool FontService::has_glyph(char32_t cp, FontWeight weight) {
  for (std::uint16_t f : _chain(weight))
    if (_faces[f]->glyph_index(cp) != 0) return true;
  return false;
}

void FontService::prepare(std::string_view characters, FontWeight weight) {
  std::size_t pos = 0;
  while (pos < characters.size()) {
    const char32_t cp = Utf8::decode(characters, pos);
    if (is_skipped(cp) || cp == U'\n') continue;
    const Resolved r = _resolve(is_space(cp) ? U' ' : cp, weight);
    _place(_glyph(r), r);
  }
}

const std::shared_ptr<Texture>& FontService::atlas_texture() {
  if (!_texture) {
    _texture = std::make_shared<Texture>();
    _texture->filter = true;
    _texture->repeat = false;
    // The bytes are distances, not colors; an sRGB conversion while sampling would bend them.
    _texture->srgb = false;
  }
  // _texture_version starts at 0 and the atlas version at 1, so the first call always fills the
  // texture. Afterwards the whole atlas is copied, but only if it changed since the last call.
  if (_texture_version != _atlas.version()) {
    Image image(_atlas.width(), _atlas.height());
    const std::vector<std::uint8_t>& src = _atlas.pixels();
    std::vector<std::uint8_t>& dst = image.data();
    for (std::size_t i = 0; i < src.size(); ++i) {
      const std::uint8_t v = src[i];
      dst[i * 4 + 0] = v;
      dst[i * 4 + 1] = v;
      dst[i * 4 + 2] = v;
      dst[i * 4 + 3] = v;
    }
    _texture->set_image(std::move(image));
    _texture_version = _atlas.version();
  }
  return _texture;
}

Vector2 FontService::measure(std::string_view text, const TextStyle& style) { return layout(text, style).size; }

TextLayout FontService::layout(std::string_view text, const TextStyle& style) {
  TextLayout out;
  // Unusable style numbers become harmless ones: a non-finite or negative size counts as 0, and a
  // non-finite, zero or negative wrap width means no wrapping.
  const float size = std::isfinite(style.size) ? std::max(style.size, 0.0f) : 0.0f;
  const float wrap = std::isfinite(style.wrap_width) && style.wrap_width > 0.0f ? style.wrap_width : 0.0f;
  const Metrics m = metrics(size, style.weight);
  out.font_size = size;
  out.ascent = m.ascent;
  out.descent = m.descent;
  out.line_height = style.line_height > 0.0f && std::isfinite(style.line_height)
                        ? style.line_height
                        : m.line_height * (std::isfinite(style.line_spacing) ? style.line_spacing : 1.0f);
  const float scale = size / static_cast<float>(_config.base_size);
  out.sdf_edge = _sdf.edge();
  // Multiplying this by sdf_edge gives the spread in pixels at the requested size; Label3D uses
  // that product to limit its outline.
  out.sdf_pixel_range = _sdf.spread() / _sdf.edge() * scale;

  // Decode, resolve, and place every glyph first: placing may grow or empty the atlas, which
  // moves glyphs placed earlier, so the quads are made once every glyph has its final place.
  std::vector<Item> items;
  items.reserve(text.size());
  {
    std::size_t pos = 0;
    std::uint32_t index = 0;
    while (pos < text.size()) {
      const std::size_t begin = pos;
      char32_t cp = Utf8::decode(text, pos);
      // Counted before the skip below, so a quad's index is the code point's position in the
      // source text even when control characters were dropped.
      const std::uint32_t i = index++;
      // is_skipped is also true for the line break, which has to stay in the list to end
      // paragraphs, hence the separate test.
      if (cp != U'\n' && is_skipped(cp)) continue;
      if (is_space(cp)) cp = U' ';
      Item it;
      it.cp = cp;
      it.index = i;
      it.byte_begin = begin;
      it.byte_end = pos;
      if (cp != U'\n') it.at = _resolve(cp, style.weight);
      items.push_back(it);
    }
  }
  // If placing a late glyph empties the atlas, the text's earlier glyphs lose their cells, and a
  // second pass puts them back. When the second pass empties it again, the text needs more room
  // than the atlas has, and the loop stops instead of repeating forever.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::uint64_t clears = _clears;
    for (const Item& it : items)
      if (it.cp != U'\n') _place(_glyph(it.at), it.at);
    if (_clears == clears) break;
  }

  auto advance_of = [&](const Item& it) { return _glyph(it.at).advance * _units_to_px(it.at.face, size); };
  auto kern_of = [&](const Item& a, const Item& b) {
    if (a.at.face != b.at.face) return 0.0f;
    return _faces[a.at.face]->kerning(a.at.glyph, b.at.glyph) * _units_to_px(a.at.face, size);
  };

  // Break into lines: [begin, end) of items, with the line's width.
  struct Span {
    std::size_t begin, end;
    float width;
  };
  std::vector<Span> spans;
  std::size_t para = 0;
  while (true) {
    std::size_t para_end = para;
    while (para_end < items.size() && items[para_end].cp != U'\n') ++para_end;
    std::size_t start = para;
    // One pass per output line. With a wrap of 25, letters 10 wide, spaces 5 and no kerning, "aa
    // bb" reaches 35 at the first b, so the line ends after the space with width 20 and "bb"
    // starts the next. The body runs once even for an empty paragraph, which gives a blank line
    // its span.
    do {
      float pen = 0.0f;
      float ink_end = 0.0f;          // pen after the last non-space
      std::size_t break_at = start;  // where the next line would start after a space run
      float width_at_break = 0.0f;
      bool word_before_break = false;
      bool broke = false;
      for (std::size_t j = start; j < para_end; ++j) {
        const Item& it = items[j];
        const float kern = j > start ? kern_of(items[j - 1], it) : 0.0f;
        // Spaces never cause a break themselves; they move the pen but not ink_end, so trailing
        // spaces may hang past the wrap width and do not count in the line's width.
        if (it.cp == U' ') {
          if (j > start && items[j - 1].cp != U' ') {
            width_at_break = ink_end;
            word_before_break = true;
          }
          pen += kern + advance_of(it);
          break_at = j + 1;
          continue;
        }
        const float next = pen + kern + advance_of(it);
        // Requiring j > start puts at least one item on each line, so a glyph wider than the wrap
        // width cannot stall the loop. The small tolerance absorbs float rounding.
        if (wrap > 0.0f && next > wrap + 1e-3f && j > start) {
          if (word_before_break && break_at > start) {
            spans.push_back({start, break_at, width_at_break});
            start = break_at;
          } else {
            // No word precedes a space on this line, so the word itself is cut: "aaaa" with
            // letters 10 wide and a wrap of 25 becomes "aa" and "aa". Leading spaces alone do not
            // count as a break, which avoids an empty first line.
            spans.push_back({start, j, ink_end});
            start = j;
          }
          broke = true;
          break;
        }
        pen = next;
        ink_end = pen;
      }
      if (!broke) {
        spans.push_back({start, para_end, ink_end});
        start = para_end;
      }
    } while (start < para_end);
    if (para_end >= items.size()) break;
    para = para_end + 1;  // past the '\n'
    if (para == items.size()) {
      spans.push_back({para, para, 0.0f});  // a trailing break opens an empty last line
      break;
    }
  }
  if (spans.empty()) spans.push_back({0, 0, 0.0f});

  float widest = 0.0f;
  for (const Span& s : spans) widest = std::max(widest, s.width);
  out.box_width = wrap > 0.0f ? wrap : widest;
  // Read only after all placing is done, because growth changes the height and with it every v
  // coordinate.
  const float inv_w = 1.0f / static_cast<float>(_atlas.width());
  const float inv_h = 1.0f / static_cast<float>(_atlas.height());

  for (std::size_t l = 0; l < spans.size(); ++l) {
    const Span& s = spans[l];
    TextLine line;
    line.width = s.width;
    line.baseline = m.ascent + static_cast<float>(l) * out.line_height;
    switch (style.align) {
      case TextAlign::LEFT: line.x = 0.0f; break;
      case TextAlign::CENTER: line.x = (out.box_width - s.width) * 0.5f; break;
      case TextAlign::RIGHT: line.x = out.box_width - s.width; break;
    }
    line.first_quad = out.quads.size();
    // The empty last line after a trailing break has no item to ask, so it points at the end of
    // the text.
    line.byte_begin = s.begin < items.size() ? items[s.begin].byte_begin : text.size();
    line.byte_end = line.byte_begin;
    for (std::size_t j = s.end; j > s.begin; --j)
      if (items[j - 1].cp != U' ') {
        line.byte_end = items[j - 1].byte_end;
        break;
      }
    float pen = line.x;
    for (std::size_t j = s.begin; j < s.end; ++j) {
      const Item& it = items[j];
      if (j > s.begin) pen += kern_of(items[j - 1], it);
      const Glyph& g = _glyph(it.at);
      // A glyph that did not get a cell is left out, yet the pen still advances, so the rest of
      // the line keeps its place.
      if (g.has_ink && g.placed) {
        GlyphQuad q;
        q.position = {pen + g.left * scale, line.baseline - g.top * scale};
        q.size = {g.width * scale, g.height * scale};
        q.uv0 = {g.rect.x * inv_w, g.rect.y * inv_h};
        q.uv1 = {(g.rect.x + g.rect.w) * inv_w, (g.rect.y + g.rect.h) * inv_h};
        q.line = static_cast<std::uint32_t>(l);
        q.index = it.index;
        out.quads.push_back(q);
      }
      pen += advance_of(it);
    }
    line.quad_count = out.quads.size() - line.first_quad;
    out.lines.push_back(line);
  }
  out.size = {widest, m.ascent + m.descent + static_cast<float>(spans.size() - 1) * out.line_height};
  out.atlas_generation = _atlas.generation();
  return out;
}

}  // namespace eng
