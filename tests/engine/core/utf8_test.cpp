#include "engine/core/utf8.h"

#include <gtest/gtest.h>

using eng::Utf8;

TEST(Utf8, Validation) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"Привет, «мир» — ★ ✓", true},
      {"\xF0\x9F\x98\x80", true},           // U+1F600, four bytes
      {"\xD0", false},                      // truncated two-byte sequence
      {"\xD0\x9F\xD1", false},              // valid П then a truncated one
      {"\x80", false},                      // stray continuation byte
      {"\xC0\xAF", false},                  // overlong '/'
      {"\xE0\x80\xAF", false},              // overlong three-byte
      {"\xED\xA0\x80", false},              // surrogate U+D800
      {"\xF4\x90\x80\x80", false},          // above U+10FFFF
      {"\xFF", false},
      {std::string("a\0b", 3), true},       // NUL is a valid code point
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8::is_valid(c.text), c.valid) << c.text;
}

TEST(Utf8, CountsAndCutsByCodePoint) {
  const std::string word = "Ёлка-2";  // Ё and л are two bytes each
  EXPECT_EQ(word.size(), 10u);
  EXPECT_EQ(Utf8::length(word), 6u);
  struct Case {
    std::size_t n;
    const char* cut;
  };
  const Case cases[] = {{0, ""}, {1, "Ё"}, {3, "Ёлк"}, {6, "Ёлка-2"}, {60, "Ёлка-2"}};
  for (const Case& c : cases) {
    const std::string cut = Utf8::truncate(word, c.n);
    EXPECT_EQ(cut, c.cut) << c.n;
    EXPECT_TRUE(Utf8::is_valid(cut));
  }
  EXPECT_EQ(Utf8::substr("Вершина", 2, 3), "рши");
  EXPECT_EQ(Utf8::substr("Вершина", 5, 10), "на");
  EXPECT_EQ(Utf8::byte_offset("ab", 9), 2u);
  // Invalid bytes count one each and are never glued to a neighbour.
  EXPECT_EQ(Utf8::length("a\xD0"), 2u);
  EXPECT_EQ(Utf8::truncate("\xD0\x9F\xD1", 1), "\xD0\x9F");
}

TEST(Utf8, DecodeEncodeRoundTrip) {
  const std::u32string cps = {U'A', 0x0439, 0x00AB, 0x2014, 0x2605, 0x1F600, 0};
  const std::string text = Utf8::from_code_points(cps);
  EXPECT_TRUE(Utf8::is_valid(text));
  EXPECT_EQ(Utf8::to_code_points(text), cps);
  EXPECT_EQ(Utf8::encode(0x0439), "й");
  EXPECT_EQ(Utf8::encode(0xD800), "\xEF\xBF\xBD");    // a surrogate becomes U+FFFD
  EXPECT_EQ(Utf8::encode(0x110000), "\xEF\xBF\xBD");

  std::size_t pos = 0;
  const std::string bad = "\xFFй";
  EXPECT_EQ(Utf8::decode(bad, pos), Utf8::kReplacement);
  EXPECT_EQ(pos, 1u);
  EXPECT_EQ(Utf8::decode(bad, pos), char32_t{0x0439});
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(Utf8::decode(bad, pos), char32_t{0});
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(Utf8::sanitize("ok\xC0\xAF!"), "ok\xEF\xBF\xBD\xEF\xBF\xBD!");
}

TEST(Utf8, CaseMapping) {
  struct Case {
    const char* lower;
    const char* upper;
  };
  const Case cases[] = {
      {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
      {"the quick brown fox", "THE QUICK BROWN FOX"},
      {"лагерь 3 — «вершина»", "ЛАГЕРЬ 3 — «ВЕРШИНА»"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8::to_upper(c.lower), c.upper);
    EXPECT_EQ(Utf8::to_lower(c.upper), c.lower);
  }
  EXPECT_EQ(Utf8::to_upper("Straße★"), "STRAßE★");  // outside ASCII and Cyrillic: unchanged
  EXPECT_EQ(Utf8::to_upper("a\xFF"), "A\xFF");       // invalid bytes kept as they are
}
