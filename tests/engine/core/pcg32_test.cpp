#include "engine/core/pcg32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/math_funcs.h"

using eng::Pcg32;

namespace {

constexpr double kTau = 6.283185307179586;

// The main world stream drawn in the level builder's order up to the last mountain tier:
// the grass patches, the bank stones, then the nine tiers (yaw, snow drips, ledge rocks).
// Returns the yaws of tiers 1 to 8 as drawn.
std::vector<double> draw_world_tier_yaws(Pcg32& rng) {
  for (int i = 0; i < 26; ++i) {  // grass patches
    rng.randf_range(-90.0f, 90.0f);
    rng.randf_range(-20.0f, 90.0f);
    rng.randf_range(4.0f, 14.0f);
    const float c = rng.randf();
    if (c > 0.4f) rng.randf();  // the tint toward light green
  }
  for (int i = 0; i < 40; ++i) {  // bank stones along the stream
    const float x = rng.randf_range(-40.0f, 40.0f);
    const float d = rng.randf_range(3.2f, 4.0f);
    const float z = i % 2 == 0 ? 1.6f - d : 1.6f + d;
    if (std::fabs(x) < 6.0f && z > 5.0f) continue;
    rng.randf_range(0.2f, 0.5f);
    rng.randf();
    rng.randf();
  }
  const int sides[9] = {12, 11, 11, 10, 10, 9, 9, 8, 8};
  std::vector<double> yaws;
  for (int tier = 0; tier < 9; ++tier) {
    if (tier >= 1) yaws.push_back(static_cast<double>(rng.randf()) * kTau);
    if (tier >= 4)
      for (int k = 0; k < sides[tier]; ++k) rng.randf_range(1.2f, 2.2f);  // snow drips
    for (int r = 0; r < 6 + tier; ++r) {  // ledge rocks
      const double a = static_cast<double>(rng.randf()) * kTau;
      if (tier == 0 && std::fabs(eng::wrap_angle(a)) < 0.55) continue;
      rng.randf_range(1.0f, 2.6f);
      rng.randf();
      rng.randf();
    }
  }
  return yaws;
}

}  // namespace

TEST(Pcg32, WorldSeedReproducesTheMountainTierYaws) {
  Pcg32 rng(20261104);
  const std::vector<double> yaws = draw_world_tier_yaws(rng);
  ASSERT_EQ(yaws.size(), 8u);
  const double expected[7] = {1.688742, 3.254230, 1.821815, 0.840241, 4.402107, 4.911535, 4.059761};
  for (int tier = 2; tier <= 8; ++tier)
    EXPECT_NEAR(yaws[tier - 1], expected[tier - 2], 1e-6) << "tier " << tier;

  // The same seed gives the same stream again.
  Pcg32 again(20261104);
  EXPECT_EQ(draw_world_tier_yaws(again), yaws);
}

TEST(Pcg32, UnitFloatRule) {
  struct Case {
    std::uint32_t w1, w2;
    float expected;
  };
  const Case cases[] = {
      {0u, 0xFFFFFFFFu, 0.0f},                 // w1 == 0: zero, whatever w2 would be
      {0x80000000u, 0u, 0.5f},                 // w2 | 0x80000001 rounds to 2^31, scaled by 2^-32
      {0x40000000u, 0u, 0.25f},                // one leading zero in w1 halves the scale
      {1u, 0u, 0x1p-32f},                      // 31 leading zeros: 2^31 * 2^-63
      {0x80000000u, 0xFFFFFFFFu, 0x1.fffffep-1f},  // would round up to 1.0: kept below 1
      {0xFFFFFFFFu, 0x40000000u, 0.75f},       // 0xC0000001 rounds to 3 * 2^30
  };
  for (const Case& c : cases) EXPECT_EQ(Pcg32::unit_float(c.w1, c.w2), c.expected) << c.w1 << " " << c.w2;
}

TEST(Pcg32, ZeroFirstWordTakesOneOutputOnly) {
  // A state of 0 makes the next output 0, so randf returns 0 after a single draw.
  Pcg32 a;
  a.set_state(0, (Pcg32::kDefaultIncrement << 1) | 1u);
  Pcg32 b = a;
  EXPECT_EQ(b.next_u32(), 0u);
  EXPECT_EQ(a.randf(), 0.0f);
  EXPECT_EQ(a.next_u32(), b.next_u32());  // both streams now stand at the same place

  // Otherwise randf takes two outputs.
  Pcg32 c(7);
  Pcg32 d(7);
  ASSERT_NE(d.next_u32(), 0u);
  d.next_u32();
  c.randf();
  EXPECT_EQ(c.next_u32(), d.next_u32());
}

TEST(Pcg32, RangesStayInBounds) {
  Pcg32 rng(12345);
  int seen[5] = {};
  for (int i = 0; i < 20000; ++i) {
    const float u = rng.randf();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    const float r = rng.randf_range(-2.0f, 3.0f);
    ASSERT_GE(r, -2.0f);
    ASSERT_LE(r, 3.0f);
    const std::int64_t k = rng.randi_range(3, -1);  // crossed bounds are swapped
    ASSERT_GE(k, -1);
    ASSERT_LE(k, 3);
    ++seen[k + 1];
  }
  for (int count : seen) EXPECT_GT(count, 3000);  // every value turns up about a fifth of the time
  // The full 64-bit span does not divide by zero.
  rng.randi_range(INT64_MIN, INT64_MAX);
}

TEST(Pcg32, OutputMatchesThePublishedSequence) {
  // The PCG authors' demo stream: initial state 42, sequence 54, seeded with the same steps
  // as seed() (state 0, one step, add the state, one step).
  Pcg32 rng;
  rng.set_state(0, (54u << 1) | 1u);
  rng.next_u32();
  rng.set_state(rng.state() + 42u, rng.increment());
  rng.next_u32();
  const std::uint32_t expected[6] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
  for (std::uint32_t e : expected) EXPECT_EQ(rng.next_u32(), e);
}
