/*
 * Pins down how the engine's dynamic value type picks its stored type, compares, converts and
 * prints, and how its string-keyed dictionary orders and copies entries. Reads through a wrong
 * type yield a fallback instead of failing, so most expectations pair a value with a deliberately
 * different default. Table rows cover the types and text forms, while single expectations cover
 * the edge cases.
 */
#include "engine/core/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using eng::Array;
using eng::Color;
using eng::Dictionary;
using eng::Variant;
using eng::Vector2;
using eng::Vector3;

TEST(Variant, ConstructorsPickTheRightType) {
  struct Case {
    Variant value;
    Variant::Type type;
  };
  // The integer rows of different widths share one Int type, and float and double share Float. The
  // literal "text" matters because a const char* converts to bool by a standard conversion, which
  // C++ prefers over building a std::string.
  const Case cases[] = {
      {Variant(), Variant::Type::Nil},
      {Variant(nullptr), Variant::Type::Nil},
      {Variant(true), Variant::Type::Bool},
      {Variant(7), Variant::Type::Int},
      {Variant(std::uint8_t{7}), Variant::Type::Int},
      {Variant(-7LL), Variant::Type::Int},
      {Variant(0.5f), Variant::Type::Float},
      {Variant(0.5), Variant::Type::Float},
      {Variant("text"), Variant::Type::String},
      {Variant(std::string("text")), Variant::Type::String},
      {Variant(Vector2(1, 2)), Variant::Type::Vector2},
      {Variant(Vector3(1, 2, 3)), Variant::Type::Vector3},
      {Variant(Color(1, 0, 0)), Variant::Type::Color},
      {Variant(Array{1, 2}), Variant::Type::Array},
      {Variant(Dictionary{{"a", 1}}), Variant::Type::Dictionary},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.type(), c.type) << c.value.to_string();
}

TEST(Variant, EqualityNeedsSameTypeAndValue) {
  EXPECT_EQ(Variant(3), Variant(3LL));
  // The type counts as well as the number, so Int 3 and Float 3.0 differ, just as Int 0 and false
  // do below.
  EXPECT_NE(Variant(3), Variant(3.0));
  EXPECT_NE(Variant(3), Variant(4));
  EXPECT_NE(Variant(), Variant(false));
  EXPECT_NE(Variant(0), Variant(false));
  EXPECT_EQ(Variant("a"), Variant(std::string("a")));
  EXPECT_NE(Variant(Vector3(1, 2, 3)), Variant(Vector3(1, 2, 4)));
  EXPECT_EQ(Variant(Array{1, "x", Array{2.5}}), Variant(Array{1, "x", Array{2.5}}));
  EXPECT_NE(Variant(Array{1, 2}), Variant(Array{2, 1}));
  // NaN is unequal to itself under IEEE rules, and wrapping it keeps that.
  EXPECT_NE(Variant(std::nan("")), Variant(std::nan("")));
  // Dictionaries compare by content, not by the order the keys went in.
  EXPECT_EQ(Variant(Dictionary{{"a", 1}, {"b", 2}}), Variant(Dictionary{{"b", 2}, {"a", 1}}));
  EXPECT_NE(Variant(Dictionary{{"a", 1}}), Variant(Dictionary{{"a", 1}, {"b", 2}}));
  EXPECT_NE(Variant(Dictionary{{"a", 1}}), Variant(Dictionary{{"a", 2}}));
}

TEST(Variant, TypedReadsFallBackOnOtherTypes) {
  EXPECT_EQ(Variant(5).as_int(-1), 5);
  // Floats are cut toward zero: 2.9 gives 2, and -2.9 gives -2 rather than -3.
  EXPECT_EQ(Variant(2.9).as_int(-1), 2);
  EXPECT_EQ(Variant(-2.9).as_int(-1), -2);
  // 1e300 lies far outside the 64-bit integer range, where a plain C++ cast is undefined, so the
  // fallback is returned. Infinity and NaN get the same treatment.
  EXPECT_EQ(Variant(1e300).as_int(-1), -1);
  EXPECT_EQ(Variant(std::numeric_limits<double>::infinity()).as_int(-1), -1);
  EXPECT_EQ(Variant(std::nan("")).as_int(-1), -1);
  EXPECT_EQ(Variant("5").as_int(-1), -1);
  // An Int widens to a float, but a Bool does not count as a number and gives the fallback.
  EXPECT_DOUBLE_EQ(Variant(4).as_float(-1), 4.0);
  EXPECT_DOUBLE_EQ(Variant(true).as_float(-1), -1.0);
  EXPECT_TRUE(Variant(true).as_bool(false));
  // Int 0 is not read as false: the result is the fallback, true.
  EXPECT_TRUE(Variant(0).as_bool(true));
  EXPECT_EQ(Variant(7).as_string("none"), "none");
  EXPECT_EQ(Variant("hi").as_string("none"), "hi");
  EXPECT_EQ(Variant(1).as_vector3(Vector3(9)), Vector3(9));
  EXPECT_EQ(Variant(Vector3(1, 2, 3)).as_vector3(), Vector3(1, 2, 3));
  EXPECT_EQ(Variant(Color(0.5f, 0, 0)).as_color(), Color(0.5f, 0, 0));
  // The reference forms give an empty container on a type mismatch, while the pointer form gives
  // null, so only the pointer form tells a wrong type from an empty array.
  EXPECT_TRUE(Variant(3).array_ref().empty());
  EXPECT_TRUE(Variant(3).dictionary_ref().empty());
  EXPECT_EQ(Variant(3).array_ptr(), nullptr);
}

TEST(Variant, TextForm) {
  struct Case {
    Variant value;
    const char* text;
  };
  // Whole floats keep their ".0", which tells them from an Int in the text. A string at the top
  // level is printed bare, but inside an array or dictionary it is quoted and escaped.
  const Case cases[] = {
      {Variant(), "null"},
      {Variant(true), "true"},
      {Variant(-42), "-42"},
      {Variant(1.0), "1.0"},
      {Variant(0.1), "0.1"},
      {Variant(0.1f), "0.10000000149011612"},  // a float widened to double stays exact
      {Variant(-2.5e-20), "-2.5e-20"},
      {Variant("plain \"top\""), "plain \"top\""},
      {Variant(Vector2(1, 0.5f)), "(1.0, 0.5)"},
      {Variant(Vector3(1, -2, 0.25f)), "(1.0, -2.0, 0.25)"},
      {Variant(Color(1, 0.5f, 0, 1)), "(1.0, 0.5, 0.0, 1.0)"},
      {Variant(Array{}), "[]"},
      {Variant(Array{1, "a\"b\n", Variant(), Array{false}}), "[1, \"a\\\"b\\n\", null, [false]]"},
      {Variant(Dictionary{{"z", 1}, {"a", Dictionary{{"k", "v"}}}}), "{\"z\": 1, \"a\": {\"k\": \"v\"}}"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.to_string(), c.text);
}

TEST(Dictionary, KeepsInsertionOrderAndReplacesInPlace) {
  Dictionary d;
  d.set("c", 1);
  d.set("a", 2);
  d.set("b", 3);
  d.set("a", "two");  // replaced where it stands
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"c", "a", "b"}));
  ASSERT_NE(d.get("a"), nullptr);
  EXPECT_EQ(*d.get("a"), Variant("two"));
  EXPECT_EQ(d.get("missing"), nullptr);
  EXPECT_TRUE(d.value("missing").is_nil());
  EXPECT_TRUE(d.has("b"));

  EXPECT_TRUE(d.erase("c"));
  EXPECT_FALSE(d.erase("c"));
  std::string order;
  for (const auto& [key, value] : d) order += key;
  // With "c" gone, "a" still comes before "b": replacing its value earlier did not move it to the
  // end.
  EXPECT_EQ(order, "ab");

  // A repeated key in a list keeps the last value at the first position.
  const Dictionary listed{{"x", 1}, {"y", 2}, {"x", 3}};
  EXPECT_EQ(listed.keys(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(listed.value("x"), Variant(3));
}

TEST(Dictionary, CopiesAreDeep) {
  Variant original(Dictionary{{"list", Array{1}}});
  Variant copy = original;
  // The write goes through pointers into the list nested in the copy. If the two shared storage at
  // either level, the original's list would also grow to 2 elements.
  copy.dictionary_ptr()->get("list")->array_ptr()->push_back(2);
  EXPECT_EQ(original.dictionary_ref().value("list").array_ref().size(), 1u);
  EXPECT_EQ(copy.dictionary_ref().value("list").array_ref().size(), 2u);
}
