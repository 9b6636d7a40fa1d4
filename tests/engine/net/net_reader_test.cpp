// The wire codec: what the writer writes reads back exactly, and the reader fails cleanly on
// anything cut off, too large, too deep, non-finite or not UTF-8.
#include "engine/net/net_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

#include "engine/net/net_writer.h"

namespace {

using eng::Array;
using eng::Dictionary;
using eng::NetKind;
using eng::NetLimits;
using eng::NetReader;
using eng::NetWriter;
using eng::Variant;
using eng::Vector2;
using eng::Vector3;
using Bytes = std::vector<std::uint8_t>;

// Both constants are 32-bit floats, so float_bits can place their exact bit patterns in a
// hand-built packet.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One record that mixes text, booleans, integers, vectors, nil, nested lists and nested or empty
// records. The round trip and both cut-off tests share it, so a kind removed here loses coverage
// in all three. The fractions (6.5, 31.25, 300.25) are exact in binary, so passing through a
// 32-bit float does not change them.
Variant sample_game_record() {
  Dictionary outfit{{"hat", "hat_wool"}, {"jacket", "jacket_red"}, {"rope", "rope_blue"}};
  Array roster{Dictionary{{"name", "Аня"}, {"outfit", outfit}, {"kind", "host"}}, Dictionary{}, Dictionary{},
               Dictionary{}};
  return Dictionary{{"camp", "base"},   {"rope_mode", true},       {"rope_length", 6.5},
                    {"lit", Array{"base", "t2"}}, {"roster", roster}, {"mech_hash", -123456789},
                    {"mode", "coop"},   {"race", Array{2, 31.25, -1}}, {"at", Vector3(1.5f, -2.0f, 300.25f)},
                    {"m", Vector2(0.5f, -0.25f)}, {"none", Variant()}};
}

// Runs `fill` on a fresh writer and hands back the packet. The check is an EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value; a refused write fails the test
// but still returns whatever bytes there are.
Bytes written(const std::function<void(NetWriter&)>& fill, const NetLimits& limits = {}) {
  NetWriter w(limits);
  fill(w);
  EXPECT_TRUE(w.complete()) << w.error();
  return w.bytes();
}

// Each value gets its own writer and reader, so at_end also proves that the reader consumed
// exactly the bytes written for that one value, not fewer.
TEST(NetCodec, ValuesReadBackExactly) {
  const std::vector<Variant> values = {
      Variant(),
      Variant(true),
      Variant(false),
      Variant(0),
      Variant(-1),
      Variant(std::numeric_limits<std::int64_t>::min()),
      Variant(std::numeric_limits<std::int64_t>::max()),
      Variant(0.1f),
      Variant(-3.5e30f),
      Variant(""),
      Variant("Хост"),
      Variant(Vector2(1.0f, -2.0f)),
      Variant(Vector3(0.0f, -0.0f, 7.75f)),
      Variant(Array{}),
      Variant(Array{1, "two", 3.0f, Array{Vector3(1.0f)}}),
      Variant(Dictionary{}),
      sample_game_record(),
  };
  for (const Variant& v : values) {
    const Bytes b = written([&](NetWriter& w) { w.write_variant(v); });
    NetReader r(b);
    Variant back;
    // An unreadable value ends the whole test, because `back` would mean nothing in the comparison
    // below.
    ASSERT_TRUE(r.read_variant(back)) << v.to_string() << ": " << r.error();
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(back, v) << v.to_string() << " came back as " << back.to_string();
  }
}

// Covers the overloads that go straight to C++ containers without a Variant. Nothing in the packet
// names the fields, so the reads must follow the order of the writes exactly.
TEST(NetCodec, TypedValuesReadBackExactly) {
  using Slots = std::map<int, std::vector<float>>;
  const Slots slots{{0, std::vector<float>(77, 1.25f)}, {3, {-1.0f, 0.0f, 2.5f}}};
  const std::vector<float> ropes{6.5f, 1.0f, 250.0f};
  const std::vector<std::string> ids{"base", "t2", "t10"};
  const std::vector<int> members{0, 2};
  const std::map<std::string, std::string> outfit{{"hat", "h1"}, {"gloves", "g2"}};
  const Bytes b = written([&](NetWriter& w) {
    // The call number has to come first: a writer that already holds a value refuses write_call.
    w.write_call(20);
    // 2^40 does not fit in 32 bits, so a tick narrowed on the way would come back different. The
    // shift starts from an int64_t because shifting a plain int that far is undefined.
    w.write(std::int64_t{1} << 40);
    w.write(slots);
    w.write(ropes);
    w.write(ids);
    w.write(members);
    w.write(outfit);
    w.write(std::string("Привет"));
    w.write(Vector3(1.0f, 2.0f, 3.0f));
  });
  NetReader r(b);
  std::uint16_t call = 0;
  std::int64_t tick = 0;
  Slots slots_back;
  std::vector<float> ropes_back;
  std::vector<std::string> ids_back;
  std::vector<int> members_back;
  std::map<std::string, std::string> outfit_back;
  std::string text;
  Vector3 at(0.0f);
  // The && chain stops at the first failed read, so the printed error belongs to the read that
  // broke. ASSERT keeps the comparisons below from running on half-filled variables.
  ASSERT_TRUE(r.read_call(call) && r.read(tick) && r.read(slots_back) && r.read(ropes_back) && r.read(ids_back) &&
              r.read(members_back) && r.read(outfit_back) && r.read(text) && r.read(at))
      << r.error();
  EXPECT_TRUE(r.at_end());
  EXPECT_EQ(call, 20);
  EXPECT_EQ(tick, std::int64_t{1} << 40);
  EXPECT_EQ(slots_back, slots);
  EXPECT_EQ(ropes_back, ropes);
  EXPECT_EQ(ids_back, ids);
  EXPECT_EQ(members_back, members);
  EXPECT_EQ(outfit_back, outfit);
  EXPECT_EQ(text, "Привет");
  EXPECT_EQ(at, Vector3(1.0f, 2.0f, 3.0f));
}

TEST(NetCodec, EveryCutOffPacketFails) {
  const Bytes b = written([](NetWriter& w) {
    w.write_call(7);
    w.write_variant(sample_game_record());
    w.write(std::vector<float>{1.0f, 2.0f});
    w.write(std::map<int, std::string>{{1, "a"}, {-5, "b"}});
  });
  // Tries each proper prefix, from no bytes at all to one byte short; the full length is left out
  // because it must succeed.
  for (std::size_t n = 0; n < b.size(); ++n) {
    const Bytes cut(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
    NetReader r(cut);
    std::uint16_t call = 0;
    Variant record;
    std::vector<float> floats;
    std::map<int, std::string> keyed;
    const bool all = r.read_call(call) && r.read(record) && r.read(floats) && r.read(keyed);
    EXPECT_FALSE(all && r.at_end()) << "cut at " << n;
    // Stronger than the check before it: one of the four reads must itself fail. Stopping short of
    // at_end would not be enough, since the caller would already have acted on values from a
    // broken packet.
    EXPECT_FALSE(all) << "cut at " << n;
  }
}

// Hand-built packets the writer would never produce.
Bytes raw(std::initializer_list<int> bytes) {
  // Takes ints so that kinds, characters and values such as 0xFF can share one brace list without
  // narrowing errors; each is cut down to its low byte.
  Bytes b;
  for (int x : bytes) b.push_back(static_cast<std::uint8_t>(x));
  return b;
}

// Gives the four bytes of a float, lowest first, whatever the byte order of the machine. For
// example 1.0f has the bits 0x3F800000 and becomes 00 00 80 3F. memcpy reads the bits without
// breaking the aliasing rules.
Bytes float_bits(float f) {
  std::uint32_t u = 0;
  std::memcpy(&u, &f, 4);
  return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
          static_cast<std::uint8_t>(u >> 24)};
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Builds `depth` lists of one entry each, one inside the other, with a nil at the centre. That
// takes 2 * depth + 1 bytes, so nested_lists(4) is nine bytes long.
Bytes nested_lists(int depth) {
  Bytes b;
  for (int i = 0; i < depth; ++i) {
    b.push_back(static_cast<std::uint8_t>(NetKind::LIST));
    b.push_back(1);
  }
  b.push_back(static_cast<std::uint8_t>(NetKind::NIL));
  return b;
}

TEST(NetCodec, ReaderRejectsBadInput) {
  // Tiny limits let a case step over each of them with a handful of bytes: nine letters against
  // eight, five floats against four, four list entries against three.
  NetLimits small;
  small.max_text_bytes = 8;
  small.max_float_count = 4;
  small.max_list_count = 3;
  small.max_record_count = 2;
  small.max_depth = 4;
  const int TEXT = static_cast<int>(NetKind::TEXT);
  const int FLOATS = static_cast<int>(NetKind::FLOATS);
  const int LIST = static_cast<int>(NetKind::LIST);
  const int TREC = static_cast<int>(NetKind::TEXT_RECORD);
  const int IREC = static_cast<int>(NetKind::INT_RECORD);
  const int INT = static_cast<int>(NetKind::INT);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Counts and lengths are varints, seven bits per byte with the lowest first. FF FF FF FF 0F
  // therefore claims 4294967295 entries, and the reader must refuse without trusting that number.
  // In the integer cases, nine FF bytes fill 63 bits and a final 02 would set bit 64, while ten 80
  // bytes and a 01 make eleven bytes where 64 bits need at most ten.
  const Case cases[] = {
      {"empty", {}},
      {"unknown kind", raw({12})},
      {"kind 255", raw({255})},
      {"NaN float", cat({raw({int(NetKind::FLOAT)}), float_bits(kNaN)})},
      {"infinite float", cat({raw({int(NetKind::FLOAT)}), float_bits(-kInf)})},
      {"NaN in a vector", cat({raw({int(NetKind::VECTOR3)}), float_bits(1), float_bits(kNaN), float_bits(1)})},
      {"infinity in an array", cat({raw({FLOATS, 2}), float_bits(1), float_bits(kInf)})},
      {"float cut off", raw({int(NetKind::FLOAT), 0, 0})},
      {"text too long", cat({raw({TEXT, 9}), Bytes(9, 'a')})},
      {"text cut off", raw({TEXT, 5, 'a', 'b'})},
      {"text overlong UTF-8", raw({TEXT, 2, 0xC0, 0xAF})},
      {"text surrogate", raw({TEXT, 3, 0xED, 0xA0, 0x80})},
      {"text with NUL", raw({TEXT, 2, 'a', 0})},
      {"text length huge", raw({TEXT, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
      {"float array too long", cat({raw({FLOATS, 5}), Bytes(20, 0)})},
      {"float array cut off", cat({raw({FLOATS, 3}), float_bits(1), float_bits(2)})},
      {"float array claims billions", raw({FLOATS, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
      {"list too long", raw({LIST, 4, 0, 0, 0, 0})},
      {"list claims more than it holds", raw({LIST, 3, 0, 0})},
      {"list claims billions", raw({LIST, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0})},
      {"too deep", nested_lists(5)},
      {"record too long", raw({TREC, 3, 1, 'a', 0, 1, 'b', 0, 1, 'c', 0})},
      {"record key repeats", raw({TREC, 2, 1, 'a', 0, 1, 'a', 0})},
      {"record key bad UTF-8", raw({TREC, 1, 1, 0xFF, 0})},
      {"record value missing", raw({TREC, 1, 1, 'a'})},
      {"integer record in a Variant", raw({IREC, 1, 2, 0})},
      {"varint too long", raw({INT, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01})},
      {"varint above 64 bits", raw({INT, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02})},
      {"varint cut off", raw({INT, 0x80})},
      {"trailing byte", raw({int(NetKind::NIL), 0})},
  };
  for (const Case& c : cases) {
    NetReader r(c.bytes, small);
    Variant v;
    const bool read = r.read_variant(v);
    // The trailing-byte case is why the read result alone is not tested: its nil reads well, and
    // only the leftover byte makes the packet bad.
    EXPECT_FALSE(read && r.at_end()) << c.name;
    // at_end must stay false after a failure even when no byte is left, as in the empty packet. A
    // caller that asks only at_end is then never told that a failed packet was read in full.
    EXPECT_FALSE(r.at_end()) << c.name;
  }
  // The depth cap itself is allowed.
  const Bytes deepest = nested_lists(4);
  NetReader ok(deepest, small);
  Variant v;
  // Four lists pass under a cap of four and five fail above, so the nil inside the innermost list
  // does not count as a level.
  EXPECT_TRUE(ok.read_variant(v) && ok.at_end()) << ok.error();
}

TEST(NetCodec, FailureIsStickyAndKindsAreChecked) {
  const Bytes b = written([](NetWriter& w) {
    w.write_text("abc");
    w.write_int(5);
  });
  // The packet holds a text and then an integer. Asking for the integer first must fail; the
  // reader may not skip ahead to a value of the wanted kind.
  NetReader r(b);
  std::int64_t i = 0;
  EXPECT_FALSE(r.read_int(i));  // a text is no integer
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.peek(), NetKind::INVALID);
  std::string s;
  // The kind asked for matches the first value in the packet, yet the earlier failure still has to
  // win.
  EXPECT_FALSE(r.read_text(s));  // nothing reads after a failure
  EXPECT_FALSE(r.error().empty());

  // 2^33 is past the int32_t maximum of 2147483647, and its low 32 bits are all zero. A read that
  // merely truncated would report success with 0, for the 32-bit and the 8-bit target alike.
  const Bytes big = written([](NetWriter& w) { w.write_int(std::int64_t{1} << 33); });
  NetReader narrow(big);
  std::int32_t small = 0;
  EXPECT_FALSE(narrow.read_int(small));
  // Needs a new reader, as the failed one would refuse anything and prove nothing about the range
  // check.
  NetReader as_byte(big);
  std::uint8_t u8 = 0;
  EXPECT_FALSE(as_byte.read(u8));
}

TEST(NetCodec, WriterRefusesWhatAReaderWouldReject) {
  NetLimits small;
  small.max_text_bytes = 4;
  small.max_depth = 2;
  small.max_list_count = 2;
  // Each entry breaks one rule: values with no finite 32-bit form, text that is too long or
  // malformed, sizes over the limits, keys missing, of the wrong type or outside a record, a call
  // number after a value, and an unsigned number above the int64_t maximum.
  const std::function<void(NetWriter&)> bad[] = {
      [](NetWriter& w) { w.write_float(kNaN); },
      [](NetWriter& w) { w.write_vector2(Vector2(kInf, 0.0f)); },
      [](NetWriter& w) { w.write_floats(std::vector<float>{1.0f, kNaN}); },
      [](NetWriter& w) { w.write_variant(Variant(1e300)); },          // no 32-bit float holds it
      [](NetWriter& w) { w.write_variant(Variant(eng::Color())); },   // no wire form
      [](NetWriter& w) { w.write_text("toolong"); },
      [](NetWriter& w) { w.write_text("\xC0\xAF"); },
      [](NetWriter& w) { w.write_variant(Variant(Array{Array{Array{}}})); },  // three deep
      [](NetWriter& w) { w.begin_list(3); },
      [](NetWriter& w) { w.begin_text_record(1); w.write_int(1); },   // value without its key
      [](NetWriter& w) { w.begin_text_record(1); w.write_key(std::int64_t{1}); },
      [](NetWriter& w) { w.write_key("k"); },
      [](NetWriter& w) { w.write_int(1); w.write_call(3); },
      [](NetWriter& w) { w.write(std::numeric_limits<std::uint64_t>::max()); },
  };
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    // A writer per case, so that one refusal cannot hide that the next case was accepted.
    NetWriter w(small);
    bad[i](w);
    EXPECT_FALSE(w.ok()) << "case " << i;
    EXPECT_FALSE(w.complete()) << "case " << i;
  }
  // begin_list(2) promises two entries. Between the first and the second the writer is ok but not
  // complete: unfinished is not an error, but the packet must not be sent yet.
  NetWriter unfinished;
  unfinished.begin_list(2);
  unfinished.write_int(1);
  EXPECT_TRUE(unfinished.ok());
  EXPECT_FALSE(unfinished.complete());
  unfinished.write_int(2);
  EXPECT_TRUE(unfinished.complete());
}

// A host relays what it reads: every value the reader takes as a Variant the writer writes
// again, and what lies past a limit both refuse. Float arrays are the case that differs
// (read as lists of floats).
TEST(NetCodec, ReaderAndWriterShareTheirLimits) {
  // The list count lies below the float count on purpose. Arrays of four to six floats then fit
  // the typed limit but not a list, which is where the two ways of reading differ.
  NetLimits small;
  small.max_float_count = 6;
  small.max_list_count = 3;
  small.max_depth = 3;
  const int FLOATS = static_cast<int>(NetKind::FLOATS);
  const int LIST = static_cast<int>(NetKind::LIST);
  // Packs n floats 0, 0.5, 1.0 and so on behind a one-byte count, so n has to stay below 128.
  auto floats = [&](int n) {
    Bytes b = raw({FLOATS, n});
    for (int i = 0; i < n; ++i) b = cat({b, float_bits(0.5f * static_cast<float>(i))});
    return b;
  };
  // Puts `inner` inside `depth` lists of one entry each.
  auto inside_lists = [&](int depth, const Bytes& inner) {
    Bytes b;
    for (int i = 0; i < depth; ++i) b = cat({b, raw({LIST, 1})});
    return cat({b, inner});
  };
  struct Case {
    const char* name;
    Bytes bytes;
    bool accepted;
  };
  // A float array read as a Variant becomes a list and uses up a level of its own. Two lists
  // around it make three levels, which the cap of three allows; three lists around it make four,
  // which it does not.
  const Case cases[] = {
      {"float array at the list count", floats(3), true},
      {"float array one past the list count", floats(4), false},
      {"float array at the float count", floats(6), false},
      {"float array at the deepest level", inside_lists(2, floats(2)), true},
      {"float array one level deeper", inside_lists(3, floats(2)), false},
      {"lists at the depth cap", nested_lists(3), true},
      {"lists one past the depth cap", nested_lists(4), false},
      {"list at its count", raw({LIST, 3, 0, 0, 0}), true},
  };
  for (const Case& c : cases) {
    NetReader r(c.bytes, small);
    Variant v;
    const bool read = r.read_variant(v) && r.at_end();
    EXPECT_EQ(read, c.accepted) << c.name << ": " << r.error();
    // A refused packet leaves no value to relay, so only accepted ones go on to the writer, under
    // the same limits.
    if (!read) continue;
    NetWriter w(small);
    w.write_variant(v);
    EXPECT_TRUE(w.complete()) << c.name << ": " << w.error();
  }
  // Typed float arrays keep their own, larger count.
  const Bytes six = floats(6);
  // The same six floats were refused as a Variant above. Read as a typed vector they are held to
  // max_float_count, which is exactly six.
  NetReader typed(six, small);
  std::vector<float> out;
  EXPECT_TRUE(typed.read(out) && typed.at_end()) << typed.error();
  EXPECT_EQ(out.size(), 6u);
}

TEST(NetCodec, ReaderNeverReadsPastItsBuffer) {
  // Every cut of a valid packet, read from a buffer that ends exactly there (the sanitizers
  // and the counts checked above catch an overread; here a cut must also never decode).
  const Bytes b = written([](NetWriter& w) { w.write_variant(sample_game_record()); });
  for (std::size_t n = 0; n < b.size(); ++n) {
    std::vector<std::uint8_t> exact(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
    // Asks for spare capacity to be dropped, so that a read past byte n leaves the allocation and
    // a sanitizer can notice it.
    exact.shrink_to_fit();
    NetReader r(std::span<const std::uint8_t>(exact.data(), exact.size()));
    // Uses skip_value, which the other cut-off test never calls: passing over a value has to
    // respect the end of the buffer just as reading it does.
    EXPECT_FALSE(r.skip_value() && r.at_end()) << n;
  }
}

}  // namespace
