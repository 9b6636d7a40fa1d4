// The weak list of climbers a mechanism keeps across ticks: each climber once, in order, and a
// climber that leaves reads as nobody.
#include "world/mech/climber_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/world/mech/mech_fakes.h"

namespace tez::test {
namespace {

using ::testing::ElementsAre;

TEST(ClimberSet, KeepsEachClimberOnceInOrderAndForgetsOnesThatLeave) {
  auto a = cheap_climber("A"), b = cheap_climber("B"), c = cheap_climber("C");
  ClimberSet set;
  EXPECT_TRUE(set.add(b.get()));
  EXPECT_FALSE(set.add(b.get()));
  EXPECT_FALSE(set.add(nullptr));
  std::vector<Climber*> more{a.get(), b.get(), c.get()};
  set.add(more);
  EXPECT_THAT(set.live(), ElementsAre(b.get(), a.get(), c.get()));
  EXPECT_TRUE(set.contains(a.get()));

  a.reset();  // left the game: a dead entry until pruned
  EXPECT_THAT(set.live(), ElementsAre(b.get(), c.get()));
  EXPECT_EQ(set.handles().size(), 3u);
  set.prune();
  EXPECT_EQ(set.handles().size(), 2u);

  set.remove(b.get());
  EXPECT_FALSE(set.contains(b.get()));
  EXPECT_THAT(set.live(), ElementsAre(c.get()));
  set.clear();
  EXPECT_TRUE(set.empty());
}

}  // namespace
}  // namespace tez::test
