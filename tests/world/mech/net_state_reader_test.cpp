// The shared decoder of network-state arrays: lengths, non-finite values and clamping.
#include "world/mech/net_state_reader.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tez {
namespace {

// open gives an empty optional if the array is shorter than the layout, if exact is set and the
// lengths differ, or if a value inside the layout is not finite.
TEST(NetStateReader, AcceptsOnlyLongEnoughFiniteArrays) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<float> a;
    std::size_t size;
    bool exact;
    bool ok;
  };
  const std::vector<Case> cases = {
      {{}, 2, false, false},          {{1}, 2, false, false},        {{1, 2}, 2, false, true},
      {{1, 2, 3}, 2, false, true},    {{1, 2, 3}, 2, true, false},   {{1, 2}, 2, true, true},
      {{nan, 0}, 2, false, false},    {{0, inf}, 2, false, false},   {{0, -inf}, 2, false, false},
      {{0, 1, nan}, 2, false, true},  // past the layout: not read
      {{}, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a.size());
    auto r = NetStateReader::open(c.a, c.size, c.exact);
    EXPECT_EQ(r.has_value(), c.ok);
    if (r) {
      // The reader reports the layout's length, not the array's: {1, 2, 3} opened for 2 has size
      // 2.
      EXPECT_EQ(r->size(), c.size);
    }
  }
}

TEST(NetStateReader, ClampsPhasesTimesAndRanges) {
  const std::vector<float> a = {2.4f, 2.6f, -3.0f, 99.0f, -1.0f, 1e30f, 0.49f, 0.5f};
  auto r = NetStateReader::open(a, a.size());
  ASSERT_TRUE(r);
  // A phase is rounded to the nearest whole number, then held to 0..count-1: with 4 phases 2.4
  // gives 2, 2.6 gives 3, -3 gives 0 and 99 gives 3.
  EXPECT_EQ(r->phase(0, 4), 2);
  EXPECT_EQ(r->phase(1, 4), 3);
  EXPECT_EQ(r->phase(2, 4), 0);
  EXPECT_EQ(r->phase(3, 4), 3);
  EXPECT_EQ(r->time(4), 0.0f);
  // Huge but finite times pass open, so time() caps them, at MAX_TIME unless the caller gives a
  // lower limit.
  EXPECT_EQ(r->time(5), NetStateReader::MAX_TIME);
  EXPECT_EQ(r->time(5, 10.0f), 10.0f);
  EXPECT_EQ(r->clamped(3, -1.0f, 1.0f), 1.0f);
  EXPECT_EQ(r->real(3), 99.0f);
  // A flag turns on at 0.5: 0.49 is still off.
  EXPECT_FALSE(r->flag(6));
  EXPECT_TRUE(r->flag(7));
}

}  // namespace
}  // namespace tez
