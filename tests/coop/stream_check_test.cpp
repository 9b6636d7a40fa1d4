// What a peer sends on the streams is checked before it is used: snapshots, rope triples,
// world states, input dictionaries, relayed events and grip targets. A seeded fuzz throws
// random values of every kind at each reader: none may crash, and whatever passes is safe.
#include "coop/stream_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/pcg32.h"

namespace tez {
namespace {

// NaN compares false with every number, so a plain test such as v < lo or v > hi lets it through.
// That is why it appears beside the infinities wherever a reader has to refuse non-finite input.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// Two outcomes are kept apart here. A wrong length or a non-finite float refuses the whole
// snapshot, while a finite value out of range is repaired and the snapshot is accepted.
TEST(StreamCheck, SnapshotsMustBeWholeAndFiniteAndComeBackInRange) {
  std::vector<float> s(StreamCheck::SNAPSHOT_SIZE, 0.0f);
  EXPECT_TRUE(StreamCheck::snapshot(s));
  EXPECT_FALSE(StreamCheck::snapshot(std::vector<float>(76, 0.0f)));
  EXPECT_FALSE(StreamCheck::snapshot(std::vector<float>(78, 0.0f)));
  for (float bad : {NaN, INF, -INF}) {
    auto b = s;
    b[40] = bad;
    EXPECT_FALSE(StreamCheck::snapshot(b));
  }
  // All five changes are finite, so the reader has to return a corrected copy. State 99 comes down
  // to 5, flags of -3 go up to 0, and the grip phase of 7.4 ends at 2.
  auto wild = s;
  wild[0] = 1e30f;        // position
  wild[7] = 99.0f;        // state
  wild[8] = -3.0f;        // flags
  wild[35] = 7.4f;        // left grip phase
  wild[56 + 18] = -2.0f;  // right surface
  auto out = StreamCheck::snapshot(wild);
  ASSERT_TRUE(out);
  EXPECT_EQ((*out)[0], StreamCheck::MAX_COORD);
  EXPECT_EQ((*out)[7], 5.0f);
  EXPECT_EQ((*out)[8], 0.0f);
  EXPECT_EQ((*out)[35], 2.0f);
  EXPECT_EQ((*out)[56 + 18], 0.0f);
}

TEST(StreamCheck, RopeTriplesAndWorldStates) {
  // Seven floats make two triples and one left over. The trailing 3 is dropped, the middle 0.7
  // becomes 1, and the negative first and last values become 0, so six floats return.
  auto r = StreamCheck::ropes({6.5f, 0.7f, 120.0f, -1.0f, 0.0f, -5.0f, 3.0f});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (std::vector<float>{6.5f, 1.0f, 120.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(StreamCheck::ropes({6.5f, NaN, 0.0f}));
  // Each value here would pass by itself, so the refusal comes from the count: 12 floats are four
  // triples.
  EXPECT_FALSE(StreamCheck::ropes(std::vector<float>(12, 1.0f)));  // four ropes: more than a team has
  EXPECT_TRUE(StreamCheck::world_state({1.0f, 2.0f}));
  EXPECT_FALSE(StreamCheck::world_state({1.0f, INF}));
  // One float past the limit, all zeros, so length is the sole ground for refusal.
  EXPECT_FALSE(StreamCheck::world_state(std::vector<float>(StreamCheck::MAX_STATE_FLOATS + 1, 0.0f)));
}

TEST(StreamCheck, InputDictionaries) {
  // Most entries are well formed but exceed what a frame may hold. The move (3, 4) has length 5
  // and must come back with length 1, and the look direction of length 2 is shortened the same
  // way. The nested dictionary holds the press counters, one negative and one given as a double.
  eng::Dictionary d{{"t", 5},
                    {"m", eng::Vector2(3.0f, 4.0f)},
                    {"ld", eng::Vector3(0.0f, 0.0f, -2.0f)},
                    {"j", true},
                    {"e", 2},
                    {"ek", 7},
                    {"n", eng::Dictionary{{"j", 4}, {"c", -3}, {"k", 2.0}, {"x", 1}}}};
  auto in = StreamCheck::input(d);
  ASSERT_TRUE(in);
  EXPECT_NEAR(glm::length(in->frame.move), 1.0f, 1e-6f);
  EXPECT_NEAR(glm::length(in->frame.look_dir), 1.0f, 1e-6f);
  EXPECT_FALSE(in->frame.jump_pressed);  // presses only as counters
  EXPECT_EQ(in->frame.emote, 0);
  EXPECT_EQ(in->emote_kind, 0);  // 7 is no emote
  // The nested "j", "c" and "k" land at indices 0, 2 and 3. A count of -1 means no counter was
  // sent, so -3 maps to it, and the double 2.0 is read as the whole number 2.
  EXPECT_EQ(in->counters[0], 4);
  EXPECT_EQ(in->counters[2], -1);  // negative: as if missing
  EXPECT_EQ(in->counters[3], 2);
  eng::Dictionary big;
  // The 21 entries get the dictionary refused outright, unlike the single bad values above, which
  // are replaced while the rest is kept.
  for (int i = 0; i < 21; ++i) big.set("k" + std::to_string(i), i);
  EXPECT_FALSE(StreamCheck::input(big));
}

TEST(StreamCheck, RelayedEventsAreWhitelistedWithTheirArguments) {
  using eng::Array;
  struct Case {
    const char* name;
    Array args;
    bool ok;
  };
  // Rows come mostly in pairs that differ in one argument, so a failure points at the rule that
  // broke. Text is not parsed as a number ("0" is refused), a string has a length limit, and a
  // vector must be finite. The name queue_free is a node method and no event, so it must not pass
  // even with an empty argument list.
  const Case cases[] = {
      {"jumped", {1}, true},
      {"jumped", {9}, false},
      {"hand_slipped", {1}, true},
      {"hand_slipped", {2}, false},
      {"chalked", {"0"}, false},
      {"chalk_denied", {}, true},
      {"respawned", {1}, false},
      {"knocked", {"rock"}, true},
      {"knocked", {std::string(500, 'x')}, false},
      {"exhausted_changed", {true}, true},
      {"dusted", {-1}, true},
      {"dusted", {4}, false},
      {"emoted", {2, eng::Vector3(1.0f)}, true},
      {"emoted", {5, eng::Vector3(1.0f)}, false},
      {"emoted", {2, eng::Vector3(NaN)}, false},
      {"tclip", {eng::Vector3(0.0f)}, true},
      {"tcaught", {-1.0}, false},
      {"teleported", {}, false},
      {"checkpoint_reached", {"Вершина"}, false},
      {"queue_free", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(StreamCheck::event(c.name, c.args), c.ok) << c.name;
}

TEST(StreamCheck, GripTargets) {
  using eng::Array;
  using K = StreamCheck::GripTarget;
  // An empty array is a valid answer meaning no grip. It yields a target of kind NONE, which
  // callers must tell apart from the empty optional of a refusal.
  EXPECT_EQ(StreamCheck::grip_target({})->kind, K::NONE);
  auto team = StreamCheck::grip_target({"team", 2, 4});
  ASSERT_TRUE(team);
  EXPECT_EQ(team->kind, K::TEAM);
  EXPECT_EQ(team->slot, 2);
  EXPECT_EQ(team->part, 4);
  // Slot 4 and part 5 are each one past the last valid value, with the other number kept valid.
  EXPECT_FALSE(StreamCheck::grip_target({"team", 4, 0}));
  EXPECT_FALSE(StreamCheck::grip_target({"team", 0, 5}));
  EXPECT_TRUE(StreamCheck::grip_target({"path", "/root/World/Hold", eng::Vector3(1.0f)}));
  EXPECT_FALSE(StreamCheck::grip_target({"path", std::string(300, 'a'), eng::Vector3(1.0f)}));
  EXPECT_FALSE(StreamCheck::grip_target({"path", "/root/World", eng::Vector3(INF)}));
  EXPECT_FALSE(StreamCheck::grip_target({"other", 1, 2}));
}

// At 60 ticks a second, tick 600 is exactly 10 s and tick 700 about 11.7 s, still near enough.
// Tick 780 is 13 s, three seconds ahead, and is refused, as is a negative tick.
TEST(StreamCheck, FarFutureTicksAreRejected) {
  EXPECT_TRUE(StreamCheck::tick_near(600, 60.0, 10.0));
  EXPECT_TRUE(StreamCheck::tick_near(700, 60.0, 10.0));
  EXPECT_FALSE(StreamCheck::tick_near(60 * 13, 60.0, 10.0));
  EXPECT_FALSE(StreamCheck::tick_near(-1, 60.0, 10.0));
}

// Random values of every kind, nested a little.
eng::Variant random_value(eng::Pcg32& rng, int depth = 0) {
  const float specials[] = {0.0f, 1.0f, -1.0f, NaN, INF, -INF, 1e30f, 2.0f, 9.0f, 77.0f};
  const auto f = [&] { return rng.next_u32() % 3 == 0 ? specials[rng.next_u32() % 10] : rng.randf_range(-50, 50); };
  // Arrays and dictionaries are the last two of nine choices. From depth 2 on the draw is modulo
  // 7, which leaves them out and so ends the recursion.
  switch (rng.next_u32() % (depth > 1 ? 7 : 9)) {
    case 0: return eng::Variant();
    case 1: return rng.next_u32() % 2 == 0;
    case 2: return rng.randi_range(-5, 10);
    case 3: return static_cast<double>(f());
    case 4: return std::string(rng.next_u32() % 8, 'a');
    case 5: return eng::Vector2(f(), f());
    case 6: return eng::Vector3(f(), f(), f());
    case 7: {
      eng::Array a;
      for (std::uint32_t i = rng.next_u32() % 4; i > 0; --i) a.push_back(random_value(rng, depth + 1));
      return a;
    }
    default: {
      // Fixed short keys make it likely that a random dictionary holds entries the input reader
      // looks at, with values of the wrong kind.
      static const char* keys[] = {"t", "m", "mw", "lo", "ld", "ly", "gl", "gr", "p", "tk", "ek", "n", "j", "e", "mp"};
      eng::Dictionary d;
      for (std::uint32_t i = rng.next_u32() % 8; i > 0; --i) d.set(keys[rng.next_u32() % 15], random_value(rng, depth + 1));
      return d;
    }
  }
}

TEST(StreamCheck, SeededFuzzOfEveryReader) {
  // The constant seed makes a failing round come up again on the next run.
  eng::Pcg32 rng(20261231);
  const char* names[] = {"jumped", "hand_slipped", "emoted", "dusted", "tclip", "tcaught", "knocked", "x"};
  for (int round = 0; round < 20000; ++round) {
    std::vector<float> floats(rng.next_u32() % 90);
    for (float& v : floats) v = random_value(rng).as_float(NaN);
    if (auto s = StreamCheck::snapshot(floats)) {
      for (float v : *s) ASSERT_TRUE(std::isfinite(v));
      ASSERT_GE((*s)[7], 0.0f);
      ASSERT_LE((*s)[7], 5.0f);
    }
    if (auto r = StreamCheck::ropes(floats)) ASSERT_EQ(r->size() % 3, 0u);
    // The result is dropped on purpose: this call just has to return.
    StreamCheck::world_state(floats);

    eng::Variant v = random_value(rng);
    if (v.is_dictionary()) {
      if (auto in = StreamCheck::input(v.dictionary_ref())) {
        // The small margin over 1 allows for float rounding when a vector is normalised.
        ASSERT_LE(glm::length(in->frame.move), 1.0001f);
        ASSERT_TRUE(StreamCheck::finite(in->frame.look_origin));
        for (std::int64_t c : in->counters) ASSERT_GE(c, -1);
      }
    }
    eng::Array args = v.is_array() ? v.array_ref() : eng::Array{v};
    StreamCheck::event(names[rng.next_u32() % 8], args);
    if (auto t = StreamCheck::grip_target(args); t && t->kind == StreamCheck::GripTarget::TEAM) {
      ASSERT_GE(t->slot, 0);
      ASSERT_LE(t->slot, 3);
    }
  }
}

}  // namespace
}  // namespace tez
