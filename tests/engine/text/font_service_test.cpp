/*
 * Checks text layout, font metrics, the glyph atlas and font loading against the real DejaVu
 * fonts. Tests of the fixture share one FontService and compare its layouts with widths it
 * measures itself or with numbers in font units, scaled by size / 2048. The setup tests build
 * their own services, because they need broken paths, changed environment variables or a very
 * small atlas. A layout refers to places in the atlas, so it can be drawn only while is_current
 * holds for it.
 */
#include "engine/text/font_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/utf8.h"

using eng::FontConfig;
using eng::FontService;
using eng::FontWeight;
using eng::TextAlign;
using eng::TextLayout;
using eng::TextStyle;

namespace {

// One service for the whole file: opening faces and drawing glyphs is the slow part.
class FontServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // release() hands ownership to the static pointer; TearDownTestSuite deletes it.
    service = FontService::create_default(&error).release();
    ASSERT_NE(service, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete service;
    service = nullptr;
  }
  // A failed assertion in SetUpTestSuite does not by itself keep the tests from running, so each
  // one checks again before it dereferences the pointer.
  void SetUp() override { ASSERT_NE(service, nullptr); }

  // The line offsets are bytes into the laid-out string, so text must be the very string that was
  // given to layout().
  static std::vector<std::string> line_texts(std::string_view text, const TextLayout& layout) {
    std::vector<std::string> out;
    for (const auto& l : layout.lines) out.emplace_back(text.substr(l.byte_begin, l.byte_end - l.byte_begin));
    return out;
  }
  static TextStyle style(float size, float wrap = 0.0f) {
    TextStyle s;
    s.size = size;
    s.wrap_width = wrap;
    return s;
  }

  // Glyphs drawn by one test stay in the atlas for the next, so tests must not count on an empty
  // atlas or on a fixed place for a glyph.
  static FontService* service;
};
FontService* FontServiceTest::service = nullptr;

}  // namespace

TEST_F(FontServiceTest, DrawsEveryCharacterTheGamePrints) {
  const char32_t needed[] = {U'«', U'»', U'—', U'–', U'·', U'…', U'•', U'★', U'●', U'○', U'✓', U'▶', U'‹',
                             U'↑', U'▼', U'№', U'×', U'°', U'Ё', U'ё', U'Й', U'ъ', U'Ж', U'я', U'−'};
  for (FontWeight w : {FontWeight::REGULAR, FontWeight::BOLD})
    for (char32_t cp : needed) EXPECT_TRUE(service->has_glyph(cp, w)) << "U+" << std::hex << int(cp);
  // CJK is in no DejaVu face: it shows as the replacement glyph.
  EXPECT_FALSE(service->has_glyph(U'中'));
  const TextLayout cjk = service->layout("中", style(30));
  const TextLayout fffd = service->layout("\xEF\xBF\xBD", style(30));
  ASSERT_EQ(cjk.quads.size(), 1u);
  ASSERT_EQ(fffd.quads.size(), 1u);
  // Equal texture corners mean that both layouts draw the same atlas cell.
  EXPECT_EQ(cjk.quads[0].uv0, fffd.quads[0].uv0);
  EXPECT_EQ(cjk.quads[0].uv1, fffd.quads[0].uv1);
}

TEST_F(FontServiceTest, InvalidBytesShowAsReplacementCharacters) {
  // FF never occurs in UTF-8, and C3 opens a two-byte sequence that z cannot complete. Each gives
  // one replacement glyph, and z must not be swallowed with the C3.
  const TextLayout bad = service->layout("a\xFF\xC3z", style(30));
  const TextLayout fffd = service->layout("\xEF\xBF\xBD", style(30));
  ASSERT_EQ(bad.quads.size(), 4u);  // a, two replacement glyphs, z
  for (int i : {1, 2}) {
    EXPECT_EQ(bad.quads[i].uv0, fffd.quads[0].uv0);
    EXPECT_EQ(bad.quads[i].index, static_cast<std::uint32_t>(i));
  }
  EXPECT_EQ(bad.quads[3].index, 3u);
}

TEST_F(FontServiceTest, MetricsScaleWithSize) {
  const auto m = service->metrics(48.0f);
  // DejaVu Sans: ascender 1901, descender -483, height 2384 of 2048 units.
  EXPECT_NEAR(m.ascent, 48.0f * 1901 / 2048, 1e-3);
  // The font stores its descender as a negative number, but metrics() gives a positive depth: 48 ×
  // 483 / 2048 is about 11.32.
  EXPECT_NEAR(m.descent, 48.0f * 483 / 2048, 1e-3);
  EXPECT_NEAR(m.line_height, 48.0f * 2384 / 2048, 1e-3);
  const std::string text = "Высота 162 м · «ТЕЗ-0»";
  const float w20 = service->measure(text, style(20)).x;
  const float w50 = service->measure(text, style(50)).x;
  EXPECT_GT(w20, 100.0f);
  // 50 / 20 is 2.5. The tight tolerance would expose advances rounded to whole pixels at each
  // size.
  EXPECT_NEAR(w50 / w20, 2.5f, 1e-4);
  // Bold text is wider.
  TextStyle bold = style(20);
  bold.weight = FontWeight::BOLD;
  EXPECT_GT(service->measure(text, bold).x, w20 * 1.05f);
}

TEST_F(FontServiceTest, WidthIsAdvancesPlusKerning) {
  const float a = service->advance(U'A', 40);
  const float v = service->advance(U'V', 40);
  const float k = service->kerning(U'A', U'V', 40);
  // The kerning must be well beyond the tolerance of the next check; otherwise that check would
  // pass even if measure() ignored kerning.
  EXPECT_LT(k, -0.5f);  // DejaVu kerns "AV"
  EXPECT_NEAR(service->measure("AV", style(40)).x, a + v + k, 1e-3);
  // Spaces count inside a line but trailing ones do not widen it.
  const float sp = service->advance(U' ', 40);
  EXPECT_GT(sp, 5.0f);
  EXPECT_NEAR(service->measure("Ж Ж", style(40)).x, 2 * service->advance(U'Ж', 40) + sp, 1e-3);
  EXPECT_NEAR(service->measure("Ж   ", style(40)).x, service->advance(U'Ж', 40), 1e-3);
}

TEST_F(FontServiceTest, BreaksLines) {
  const float size = 20.0f;
  // Wrap limits are derived from measured text, so the cases follow the font's real widths; the
  // one-pixel margins keep them off the exact boundary.
  auto w = [&](const char* s) { return service->measure(s, style(size)).x; };
  struct Case {
    const char* name;
    std::string text;
    float wrap;
    std::vector<std::string> lines;
  };
  // A word wider than the limit is cut by characters, starting on a line of its own. With room for
  // ОБСЕР plus one pixel, ОБСЕРВАТОРИЯ becomes ОБСЕР, ВАТОР and ИЯ, and a preceding "к" stays
  // alone on its line.
  const Case cases[] = {
      {"one line", "Привет мир", 0.0f, {"Привет мир"}},
      {"fits exactly", "Привет мир", w("Привет мир"), {"Привет мир"}},
      {"wraps at the space", "Привет мир", w("Привет мир") - 1.0f, {"Привет", "мир"}},
      {"greedy", "раз два три четыре", w("раз два три") + 1.0f, {"раз два три", "четыре"}},
      {"explicit breaks", "один\nдва", 0.0f, {"один", "два"}},
      {"empty line kept", "a\n\nb", 0.0f, {"a", "", "b"}},
      {"trailing break", "a\n", 0.0f, {"a", ""}},
      {"space runs vanish at a wrap", "верх   низ", w("верх") + 2.0f, {"верх", "низ"}},
      {"break inside wrapped text", "Верёвка от друга\nShift — подтянуться", w("Shift — подтянуться") + 1.0f,
       {"Верёвка от друга", "Shift — подтянуться"}},
      {"long word by characters", "ОБСЕРВАТОРИЯ", w("ОБСЕР") + 1.0f, {"ОБСЕР", "ВАТОР", "ИЯ"}},
      {"long word after a short one", "к ОБСЕРВАТОРИЯ", w("ОБСЕР") + 1.0f, {"к", "ОБСЕР", "ВАТОР", "ИЯ"}},
      {"width below one character", "абв", 1.0f, {"а", "б", "в"}},
      {"empty", "", 0.0f, {""}},
  };
  for (const Case& c : cases) {
    const TextLayout l = service->layout(c.text, style(size, c.wrap));
    // The newline or the spaces at a break belong to neither line's byte range.
    EXPECT_EQ(line_texts(c.text, l), c.lines) << c.name;
    // Line height counts only between baselines: three lines give ascent + descent + 2 ×
    // line_height. Empty text still has one line, so the subtraction cannot wrap below zero.
    EXPECT_NEAR(l.size.y, l.ascent + l.descent + (c.lines.size() - 1) * l.line_height, 1e-3) << c.name;
    // A line with a single glyph may exceed the limit, as with the one-pixel wrap: each line takes
    // at least one character, or breaking would never end.
    for (const auto& line : l.lines)
      if (c.wrap > 0.0f && line.quad_count > 1) {
        EXPECT_LE(line.width, c.wrap + 1e-3) << c.name;
      }
  }
}

TEST_F(FontServiceTest, PlacesLinesAndGlyphs) {
  TextStyle s = style(30);
  s.align = TextAlign::CENTER;
  const std::string text = "ТЕЗ-0 ПОКОРЁН!\nуф";
  const TextLayout l = service->layout(text, s);
  ASSERT_EQ(l.lines.size(), 2u);
  // Without a wrap width the box is as wide as the widest line, here the first, so that line
  // starts at 0 and the shorter one is moved in by half the difference.
  EXPECT_FLOAT_EQ(l.box_width, l.lines[0].width);
  EXPECT_NEAR(l.lines[0].x, 0.0f, 1e-4);
  EXPECT_NEAR(l.lines[1].x, (l.lines[0].width - l.lines[1].width) / 2, 1e-3);
  EXPECT_NEAR(l.lines[1].baseline - l.lines[0].baseline, l.line_height, 1e-4);
  // 13 visible glyphs on the first line (the space draws nothing), 2 on the second.
  EXPECT_EQ(l.lines[0].quad_count, 13u);
  EXPECT_EQ(l.lines[1].quad_count, 2u);
  for (const auto& q : l.quads) {
    const auto& line = l.lines[q.line];
    // Each cell holds its glyph's ink plus the distance margin around it, across the baseline
    // or above it.
    EXPECT_LT(q.position.y, line.baseline);
    EXPECT_GT(q.size.x, 0.0f);
    EXPECT_LT(q.uv0.x, q.uv1.x);
    EXPECT_LT(q.uv0.y, q.uv1.y);
    EXPECT_LE(q.uv1.x, 1.0f);
    EXPECT_LE(q.uv1.y, 1.0f);
  }
  s.align = TextAlign::RIGHT;
  s.wrap_width = 600.0f;
  const TextLayout r = service->layout(text, s);
  // With a wrap width the box takes that width even when no line fills it, and right-aligned lines
  // end at 600.
  EXPECT_FLOAT_EQ(r.box_width, 600.0f);
  EXPECT_NEAR(r.lines[1].x + r.lines[1].width, 600.0f, 1e-3);
  // Line height can be set outright (1.05 × size for the touch buttons' captions).
  s.line_height = 31.5f;
  EXPECT_NEAR(service->layout(text, s).lines[1].baseline - service->layout(text, s).lines[0].baseline, 31.5f, 1e-4);
}

TEST_F(FontServiceTest, AtlasDoesNotGrowWithSizes) {
  const std::string text = "Высота 162 м — «ТЕЗ-0» ★ ✓ На старт…";
  // The first layout brings in every glyph of the text, so the numbers noted next already include
  // them and anything later would be growth.
  service->layout(text, style(22));
  const auto version = service->atlas().version();
  const auto glyphs = service->glyphs_in_atlas();
  const auto bytes = service->atlas().pixels().size();
  // Sizes animated every frame, from hint text to the countdown's pop.
  for (float size = 9.0f; size <= 240.0f; size += 0.37f) {
    const TextLayout l = service->layout(text, style(size));
    ASSERT_TRUE(service->is_current(l));
    ASSERT_EQ(l.quads.size(), service->layout(text, style(22)).quads.size());
  }
  EXPECT_EQ(service->atlas().version(), version);
  EXPECT_EQ(service->glyphs_in_atlas(), glyphs);
  EXPECT_EQ(service->atlas().pixels().size(), bytes);
}

TEST_F(FontServiceTest, AtlasHoldsSignedDistances) {
  // A capital I at the base size: a plain vertical bar.
  const int base = service->config().base_size;
  const TextLayout l = service->layout("I", style(static_cast<float>(base)));
  ASSERT_EQ(l.quads.size(), 1u);
  const auto& q = l.quads[0];
  const auto& atlas = service->atlas();
  // Maps a layout point linearly into the quad's texture rectangle and on to an atlas pixel. The
  // byte there becomes a distance as (value / 255 - edge) × range: positive inside the glyph, zero
  // on its outline, negative outside.
  auto distance_at = [&](float x, float y) {  // layout pixels
    const int ax = static_cast<int>((q.uv0.x + (x - q.position.x) / q.size.x * (q.uv1.x - q.uv0.x)) * atlas.width());
    const int ay = static_cast<int>((q.uv0.y + (y - q.position.y) / q.size.y * (q.uv1.y - q.uv0.y)) * atlas.height());
    return (atlas.pixel(ax, ay) / 255.0f - l.sdf_edge) * l.sdf_pixel_range;
  };
  // DejaVu's I: stem from 201 to 402 of 2048 units, cap height 1493.
  const float k = base / 2048.0f;
  // 700 units up is nearly half the cap height, so the stem's sides are much nearer than its ends
  // and decide the distance.
  const float mid_y = l.lines[0].baseline - 700 * k;
  const float left = 201 * k, right = 402 * k;
  // The middle of the stem is half its width from either side: (402 - 201) / 2 = 100.5 font units,
  // times k. The tolerance of one pixel allows for reading a whole atlas pixel instead of the
  // exact point.
  EXPECT_NEAR(distance_at((left + right) / 2, mid_y), (right - left) / 2, 1.0f);
  EXPECT_NEAR(distance_at(left - 10.0f, mid_y), -10.0f, 1.0f);
  EXPECT_NEAR(distance_at(right + 15.0f, mid_y), -15.0f, 1.0f);
  // Below the stem the nearest outline is its foot on the baseline, 8 pixels up.
  EXPECT_NEAR(distance_at((left + right) / 2, l.lines[0].baseline + 8.0f), -8.0f, 1.0f);
}

TEST(FontServiceSetup, MissingFontFileIsAClearError) {
  FontConfig c;
  c.regular = "/nonexistent/fonts/NoSuchFont.ttf";
  std::string error;
  EXPECT_EQ(FontService::create(c, &error), nullptr);
  // The message has to name both the path that failed and the variable that changes it.
  EXPECT_NE(error.find("/nonexistent/fonts/NoSuchFont.ttf"), std::string::npos) << error;
  EXPECT_NE(error.find("TEZ_FONT_PATH"), std::string::npos) << error;

  // A file that is not a font.
  char tmpl[] = "/tmp/tez0-font-XXXXXX";
  // mkstemp creates the file and writes its final name into tmpl, which is why tmpl is an array
  // and not a pointer to a literal.
  const int fd = ::mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // The temporary stream is closed when this statement ends, so create() finds the bytes in the
  // file.
  std::ofstream(tmpl) << "not a font at all";
  c.regular = tmpl;
  error.clear();
  EXPECT_EQ(FontService::create(c, &error), nullptr);
  EXPECT_NE(error.find("not a font"), std::string::npos) << error;
  ::unlink(tmpl);
}

TEST(FontServiceSetup, FontPathFromTheEnvironment) {
  const char* old = std::getenv("TEZ_FONT_PATH");
  // Copied at once, because setenv may invalidate the text getenv returned; afterwards old serves
  // only to tell unset from set.
  const std::string saved = old ? old : "";
  ::setenv("TEZ_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 1);
  FontConfig c = FontConfig::from_environment();
  // A folder gets the DejaVu file names appended. A path to a font file is taken as the regular
  // face, with "-Bold" put before the extension for the bold one.
  EXPECT_EQ(c.regular, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  EXPECT_EQ(c.bold, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  ::setenv("TEZ_FONT_PATH", "/opt/fonts/Other.ttf", 1);
  c = FontConfig::from_environment();
  EXPECT_EQ(c.regular, "/opt/fonts/Other.ttf");
  EXPECT_EQ(c.bold, "/opt/fonts/Other-Bold.ttf");
  std::string error;
  EXPECT_EQ(FontService::create(c, &error), nullptr);
  EXPECT_NE(error.find("/opt/fonts/Other.ttf"), std::string::npos) << error;
  // A missing bold face is not fatal: bold text uses the regular one.
  c = FontConfig::in_folder("/usr/share/fonts/truetype/dejavu");
  c.bold = "/nonexistent/Bold.ttf";
  auto s = FontService::create(c, &error);
  ASSERT_NE(s, nullptr) << error;
  TextStyle bold;
  bold.weight = FontWeight::BOLD;
  // Equal widths show the fallback, since the real bold face is wider.
  EXPECT_FLOAT_EQ(s->measure("Жук", bold).x, s->measure("Жук", TextStyle()).x);
  // An unset variable is unset again, not left as an empty string, so later tests see the
  // environment they started with.
  if (old) ::setenv("TEZ_FONT_PATH", saved.c_str(), 1); else ::unsetenv("TEZ_FONT_PATH");
}

TEST(FontServiceSetup, FullAtlasStartsOverAndOldLayoutsGoStale) {
  FontConfig c = FontConfig::in_folder("/usr/share/fonts/truetype/dejavu");
  // The atlas may grow from 128 to 512 rows and no further, so running out of room is quick to
  // provoke.
  c.atlas_width = 512;
  c.atlas_initial_height = 128;
  c.atlas_max_height = 512;
  std::string error;
  auto s = FontService::create(c, &error);
  ASSERT_NE(s, nullptr) << error;
  TextStyle st;
  st.size = 30;
  const TextLayout first = s->layout("abc", st);
  EXPECT_TRUE(s->is_current(first));
  // Far more glyphs than a 512 × 512 atlas holds at the base size.
  std::string many;
  // 0x410 to 0x44F are 64 letters, А to я, each drawn as a glyph of its own.
  for (char32_t cp = 0x410; cp < 0x450; ++cp) eng::Utf8::append(many, cp);
  for (int round = 0; round < 3; ++round) {
    const TextLayout l = s->layout(many, st);
    // A layout must be valid when it is returned, even if making it emptied the atlas.
    EXPECT_TRUE(s->is_current(l));
  }
  // Its texture corners date from before the atlas was emptied and may now show other glyphs, so a
  // holder must lay the text out again.
  EXPECT_FALSE(s->is_current(first));
  EXPECT_LE(s->atlas().height(), 512);
  // Whatever was emptied, a text that fits is drawn whole.
  const TextLayout again = s->layout("abc", st);
  EXPECT_EQ(again.quads.size(), 3u);
  EXPECT_TRUE(s->is_current(again));
}
