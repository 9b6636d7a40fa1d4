// The client's clock and snapshot buffer over synthetic streams: steady delay settles the render
// time a fixed moment behind the host, early and late arrivals pull the clock as they should,
// a pose past the newest snapshot runs on briefly and holds, and old snapshots are trimmed.
#include "coop/snapshot_buffer.h"

#include <gtest/gtest.h>

#include "engine/core/pcg32.h"

namespace tez {
namespace {

constexpr double TICK = 1.0 / 60.0;

// Feeds snapshots every 4 ticks with `delay` s one-way (plus jitter), each read at its arrival,
// runs the client's ticks and averages host time minus render time over the second half.
struct Stream {
  SnapshotBuffer buf;
  double host_clock_start = 100.0;  // host and client clocks start apart
  double lag_sum = 0.0;
  int lag_count = 0;

  void run(double seconds, double delay, double jitter = 0.0, std::uint64_t seed = 1) {
    eng::Pcg32 rng(seed);
    const int ticks = static_cast<int>(seconds * 60.0);
    std::vector<std::pair<double, double>> in_flight;  // arrival local time, host time
    for (int t = 0; t < ticks; ++t) {
      const double local = t * TICK;
      const double host = host_clock_start + local;
      if (t % 4 == 0) in_flight.emplace_back(local + delay + rng.randf_range(-jitter, jitter), host);
      for (auto it = in_flight.begin(); it != in_flight.end();) {
        if (it->first <= local) {
          buf.add(it->second, it->first, {}, {});
          it = in_flight.erase(it);
        } else {
          ++it;
        }
      }
      if (!buf.locked()) continue;
      buf.slew(TICK);
      if (t > ticks / 2) {
        lag_sum += host - buf.render_time(local);
        ++lag_count;
      }
    }
  }
  double mean_lag() const { return lag_sum / lag_count; }
};

TEST(SnapshotBuffer, SteadyAndJitteredStreamsSettleBehindTheHost) {
  struct Case {
    double delay, jitter, tolerance;
  };
  for (const Case c : {Case{0.0, 0.0, 0.002}, Case{0.040, 0.0, 0.002}, Case{0.040, 0.020, 0.020}}) {
    Stream s;
    s.run(30.0, c.delay, c.jitter);
    EXPECT_NEAR(s.mean_lag(), SnapshotBuffer::INTERP_DELAY + c.delay, c.tolerance)
        << "delay " << c.delay << " jitter " << c.jitter;
  }
}

TEST(SnapshotBuffer, EarlyPacketsPullTheGoalFastLateOnesSlowly) {
  SnapshotBuffer b;
  b.add(10.0, 0.0, {}, {});  // offset 10
  EXPECT_TRUE(b.locked());
  EXPECT_DOUBLE_EQ(b.goal(), 10.0);
  b.add(10.5, 0.1, {}, {});  // estimate 10.4: early by 0.4, a quarter of it
  EXPECT_NEAR(b.goal(), 10.1, 1e-9);
  b.add(10.6, 1.0, {}, {});  // estimate 9.6: late by 0.5, 2% of it
  EXPECT_NEAR(b.goal(), 10.1 - 0.01, 1e-9);
  // A small difference slews at 0.03 s per second, a large one jumps.
  const double before = b.offset();
  b.slew(1.0);
  EXPECT_NEAR(b.offset(), before + 0.03, 1e-9);
  b.add(20.0, 1.0, {}, {});
  b.slew(TICK);
  EXPECT_DOUBLE_EQ(b.offset(), b.goal());
}

TEST(SnapshotBuffer, OldAndRepeatedSnapshotsAreDroppedButStillSetTheClock) {
  SnapshotBuffer b;
  EXPECT_TRUE(b.add(1.0, 0.0, {}, {}));
  EXPECT_TRUE(b.add(1.1, 0.1, {}, {}));
  EXPECT_FALSE(b.add(1.1, 0.2, {}, {}));
  EXPECT_FALSE(b.add(0.5, 0.2, {}, {}));
  EXPECT_EQ(b.snapshots().size(), 2u);
  for (int i = 0; i < 100; ++i) b.add(2.0 + i * 0.1, 0.3, {}, {});
  EXPECT_EQ(b.snapshots().size(), SnapshotBuffer::MAX_SNAPSHOTS);
}

TEST(SnapshotBuffer, PosesBlendBetweenPairsRunOnPastTheNewestAndWaitBeforeTheOldest) {
  SnapshotBuffer b;
  for (int i = 0; i < 5; ++i) b.add(1.0 + i * 0.1, 0.0, {{0, {static_cast<float>(i)}}}, {});
  struct Case {
    double rt, k, extra, a_time, b_time;
  };
  const Case cases[] = {
      {0.5, 0.0, 0.0, 1.0, 1.0},    // all in the future: the oldest
      {1.15, 0.5, 0.0, 1.1, 1.2},   // between two
      {1.45, 0.0, 0.05, 1.4, 1.4},  // past the newest, running on
      {1.70, 0.0, 0.1, 1.4, 1.4},   // 0.3 s past: 0.1 s at most, then it holds
  };
  for (const Case& c : cases) {
    auto p = b.pose(c.rt);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->k, c.k, 1e-6) << c.rt;
    EXPECT_NEAR(p->extra, c.extra, 1e-6) << c.rt;
    EXPECT_NEAR(p->a->time, c.a_time, 1e-9) << c.rt;
    EXPECT_NEAR(p->b->time, c.b_time, 1e-9) << c.rt;
  }
  // Trimmed to one snapshot before the pair.
  EXPECT_LE(b.snapshots().size(), 2u);
}

TEST(SnapshotBuffer, WorldStatesAreTakenWhenDueAndTheLastOneWins) {
  SnapshotBuffer b;
  for (int i = 0; i < 30; ++i) b.add_world(i * 0.1, {{static_cast<float>(i)}});
  EXPECT_EQ(b.world_size(), SnapshotBuffer::MAX_WORLD);
  EXPECT_FALSE(b.take_world(0.5));
  auto s = b.take_world(1.55);
  ASSERT_TRUE(s);
  EXPECT_EQ((*s)[0][0], 15.0f);
  EXPECT_EQ(b.world_size(), 14u);
}

}  // namespace
}  // namespace tez
