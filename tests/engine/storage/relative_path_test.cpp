/*
 * Checks that RelativePath::normalize tidies harmless names and returns no value for names it
 * refuses.
 */
#include "engine/storage/relative_path.h"

#include <gtest/gtest.h>

using eng::RelativePath;

TEST(RelativePath, NormalizesAllowedNames) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"save.cfg", "save.cfg"},
      {"audio/wind.wav", "audio/wind.wav"},
      {"audio//./wind.wav", "audio/wind.wav"},
      {"./a/", "a"},
      {"..hidden/x..y", "..hidden/x..y"},
      {"шрифты/DejaVu Sans.ttf", "шрифты/DejaVu Sans.ttf"},
  };
  for (const auto& c : cases) {
    const auto got = RelativePath::normalize(c.in);
    ASSERT_TRUE(got.has_value()) << c.in;
    EXPECT_EQ(*got, c.out) << c.in;
  }
}

// Any component equal to ".." is refused, even in "a/b/../c", which would stay inside; "..hidden"
// passes above because it is merely a prefix there.
TEST(RelativePath, RefusesNamesThatLeaveTheFolder) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL; a plain literal would end at "a".
  const std::string cases[] = {
      "", ".", "./", "/etc/passwd", "//x", "..", "../save.cfg", "a/../../b", "a/..", "a/b/../c",
      "a\\..\\b", "C:\\x", "a\nb", "a\0b"s, "a\x7f",
  };
  for (const std::string& c : cases) {
    EXPECT_FALSE(RelativePath::normalize(c).has_value()) << "[" << c << "]";
  }
}
