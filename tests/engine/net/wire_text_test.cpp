#include "engine/net/wire_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(WireText, AcceptsWellFormedUtf8Only) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"TEZ0|tez0-coop-3", true},
      {"Комната заполнена (4 из 4)", true},
      {"« » — · ★ ✓ ▶ ↑", true},
      {"\xF0\x9F\x98\x80", true},            // U+1F600, four bytes
      {"\xF4\x8F\xBF\xBF", true},            // U+10FFFF, the last code point
      {std::string("a\0b", 3), false},       // NUL
      {"\x80", false},                       // a lone continuation byte
      {"\xC0\xAF", false},                   // overlong '/'
      {"\xE0\x80\xAF", false},               // overlong in three bytes
      {"\xF0\x80\x80\xAF", false},           // overlong in four bytes
      {"\xED\xA0\x80", false},               // a surrogate half
      {"\xF4\x90\x80\x80", false},           // above U+10FFFF
      {"\xE2\x82", false},                   // cut off at the end
      {"\xE2\x28\xA1", false},               // a bad continuation
      {"\xFF", false},
      {"\xF8\x88\x80\x80\x80", false},       // five-byte forms do not exist
      {"ok\xD0", false},                     // cut off after valid text
  };
  for (const Case& c : cases) EXPECT_EQ(eng::is_valid_wire_text(c.text), c.valid) << testing::PrintToString(c.text);
}
