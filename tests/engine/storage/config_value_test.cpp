/*
 * Checks how ConfigValue turns into text and back, mostly by sending values through a ConfigFile
 * instead of looking at the text alone. through_file writes the value under one section and key,
 * parses that text with a second ConfigFile and returns what it finds, so a failure can lie in the
 * writing or in the reading. Other checks compare the exact quoting of strings and keys, and the
 * answers of the typed accessors when the kind does not match.
 */
#include "engine/storage/config_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/storage/config_file.h"

using eng::ConfigFile;
using eng::ConfigValue;

namespace {

// Writes the value as the only key of a file and reads it back.
ConfigValue through_file(const ConfigValue& v) {
  ConfigFile out;
  out.set("s", "k", v);
  ConfigFile in;
  // A separate ConfigFile does the parsing, so the result comes from the text and not from what
  // set() stored in the other one.
  const auto r = in.parse(out.to_text());
  EXPECT_EQ(r.status, ConfigFile::LoadStatus::OK) << r.error << "\n" << out.to_text();
  const ConfigValue* back = in.get_raw("s", "k");
  // An absent key yields a marker string, so no null pointer is dereferenced and the number tests
  // fail at their kind check.
  return back ? *back : ConfigValue::of_string("<absent>");
}

}  // namespace

TEST(ConfigValue, StringsAreEscapedAndUtf8KeptAsIs) {
  const struct {
    std::string in;
    std::string toml;
  } cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir\\", "\"C:\\\\dir\\\\\""},
      {"two\nlines\r\n", "\"two\\nlines\\r\\n\""},
      {"tab\there", "\"tab\\there\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001F\\u007F\""},
      {"Игрок 1 — «Вершина» ★", "\"Игрок 1 — «Вершина» ★\""},
      {"# not = a [comment]", "\"# not = a [comment]\""},
      {"bad \xff byte \xd0", "\"bad \xEF\xBF\xBD byte \xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConfigValue::quote_string(c.in), c.toml);
    const ConfigValue back = through_file(ConfigValue::of_string(c.in));
    ASSERT_TRUE(back.is_string()) << c.toml;
    // Invalid bytes are written as U+FFFD (EF BF BD), so this input cannot come back equal; only
    // its text and kind are checked.
    if (c.in.find('\xff') == std::string::npos) {
      EXPECT_EQ(back.as_string(), c.in) << c.toml;
    }
  }
}

TEST(ConfigValue, FloatsStayFloatsAndRoundTripExactly) {
  const double cases[] = {0.0, -0.0, 1.0, 3.0, 0.1, -2.5, 1e-7, 1e300, 123456789.0, 9.81,
                          std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const double d : cases) {
    const ConfigValue back = through_file(ConfigValue::of_float(d));
    // A whole number such as 3.0 must keep its decimal point in the text, or it would be read back
    // as an integer.
    ASSERT_TRUE(back.is_float()) << d << " written as " << ConfigValue::of_float(d).to_toml();
    EXPECT_EQ(back.as_float(), d);
    // -0.0 == 0.0 is true, so the comparison above cannot see a lost minus sign.
    EXPECT_EQ(std::signbit(back.as_float()), std::signbit(d));
  }
  // NaN is unequal to itself and would fail the loop's EXPECT_EQ.
  EXPECT_TRUE(std::isnan(through_file(ConfigValue::of_float(std::nan(""))).as_float()));
  EXPECT_EQ(ConfigValue::of_float(3.0).to_toml(), "3.0");
}

TEST(ConfigValue, IntegersCoverTheWholeRange) {
  for (const std::int64_t v : {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min(),
                               std::numeric_limits<std::int64_t>::max()}) {
    const ConfigValue back = through_file(ConfigValue::of_int(v));
    ASSERT_TRUE(back.is_int());
    EXPECT_EQ(back.as_int(), v);
  }
}

TEST(ConfigValue, KeysAreBareOnlyWhenSafe) {
  EXPECT_EQ(ConfigValue::quote_key("lit_camps"), "lit_camps");
  EXPECT_EQ(ConfigValue::quote_key("hat-2"), "hat-2");
  // An unquoted dot separates nested keys in TOML: a.b would mean key b inside table a.
  EXPECT_EQ(ConfigValue::quote_key("a.b"), "\"a.b\"");
  EXPECT_EQ(ConfigValue::quote_key("с пробелом"), "\"с пробелом\"");
  EXPECT_EQ(ConfigValue::quote_key(""), "\"\"");
  // Each of those survives as one key in a dictionary.
  const eng::StringDict dict = {{"a.b", "1"}, {"с пробелом", "2"}, {"", "3"}, {"q\"k", "4"}};
  EXPECT_EQ(through_file(ConfigValue::of_string_dict(dict)).to_string_dict(), dict);
}

TEST(ConfigValue, RepeatedTableKeyKeepsFirstPlaceAndLastValue) {
  const ConfigValue t = ConfigValue::of_string_dict({{"hat", "a"}, {"jacket", "b"}, {"hat", "c"}});
  EXPECT_EQ(t.to_string_dict(), (eng::StringDict{{"hat", "c"}, {"jacket", "b"}}));
  // A repeated key would make the file unreadable: it must not be written twice.
  EXPECT_TRUE(through_file(t).is_table());
}

TEST(ConfigValue, TypedViewsRefuseOtherKinds) {
  const ConfigValue mixed = ConfigValue::of_array(
      {ConfigValue::of_string("t1"), ConfigValue::of_int(3), ConfigValue::of_bool(true), ConfigValue::of_float(1.5)});
  // One element that is not a string is enough to refuse the whole list.
  EXPECT_FALSE(mixed.to_string_list().has_value());
  std::vector<std::string> texts;
  for (const ConfigValue& e : mixed.as_array()) texts.push_back(e.to_text());
  EXPECT_EQ(texts, (std::vector<std::string>{"t1", "3", "true", "1.5"}));
  EXPECT_FALSE(ConfigValue::of_string("x").to_string_dict().has_value());
  EXPECT_FALSE(ConfigValue::of_table({{"k", ConfigValue::of_int(1)}}).to_string_dict().has_value());
  EXPECT_EQ(ConfigValue::of_int(7).as_float(), 7.0);
  // No truncation to 7: a float read as an integer gives 0, while an integer widens to a float.
  EXPECT_EQ(ConfigValue::of_float(7.5).as_int(), 0);
  EXPECT_EQ(ConfigValue::of_int(1).as_string(), "");
}
