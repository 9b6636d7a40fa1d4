// The needle's summit: the banner and the saved count of each celebration, a celebration
// restarted while one runs, the show's end with and without the effects node, one fire linked
// at a time, the cairn's draws from the mountain's generator, and the flag without wind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/juice.h"
#include "core/save_game.h"
#include "engine/core/pcg32.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/banner_recorder.h"
#include "tests/support/physics_scene.h"
#include "world/campfire.h"
#include "world/level_builder.h"
#include "world/summit/vorn2_summit.h"

namespace tez {
namespace {

using eng::Vector3;
using test::BannerRecorder;

// Runs the needle's summit through its celebrations and checks the banners, the saved count and
// the show's length, then its fire link, its use of random numbers and its flag. A celebration
// starts either from the linked fire's ignited signal or from a direct celebrate() call; both
// raise SaveGame's static count, and frames then run the show's clock to its end. Because that
// count outlives a test, the fixture resets it before and after each one.
constexpr double kDt = 1.0 / 60.0;
constexpr const char* kTitle = "ТЕЗ-1 «ИГЛА» ПОКОРЁН!";

class Vorn2SummitTest : public ::testing::Test {
 protected:
  // The last argument of setenv is 0, so an asset root already set in the environment is kept.
  void SetUp() override {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    SaveGame::persist = false;
    SaveGame::reset_memory();
    hud = scene.root()->make_child<BannerRecorder>();
  }
  void TearDown() override { SaveGame::reset_memory(); }

  Vorn2Summit* build() {
    auto s = std::make_unique<Vorn2Summit>();
    s->set_position(Vector3(0.0f, 204.01f, 0.0f));
    summit = scene.root()->add_child(std::move(s));
    // The same seed for each build, so the cairn's draws do not differ from test to test.
    eng::Pcg32 rng(1);
    summit->build(builder, rng);
    return summit;
  }
  // Only places the fire in the tree. The summit hears it once set_fire() has linked it.
  Campfire* fire(const char* id) {
    auto f = std::make_unique<Campfire>(std::string("Campfire_") + id);
    f->camp_id = id;
    return scene.root()->add_child(std::move(f));
  }
  void seconds(double s) {
    // The small margin absorbs rounding in the summed time: 4 s is meant to be 240 frames, and a
    // sum that falls a hair short of 4 would otherwise add one more.
    for (double t = 0.0; t < s - 1e-9; t += kDt) scene.tree.frame(kDt);
  }

  test::PhysicsScene scene;
  LevelBuilder builder;
  BannerRecorder* hud = nullptr;
  Vorn2Summit* summit = nullptr;
};

TEST_F(Vorn2SummitTest, EachIgnitionCountsSavesAndNamesThePeakWithTheCountFromTheSecondOn) {
  build();
  Campfire* f = fire("v2c");
  summit->set_fire(f);
  struct Case {
    long long before;
    const char* subtitle;
  };
  // The number shown is the count after the new ignition: 1 before gives 2, 6 before gives 7. The
  // first ascent shows none.
  const Case cases[] = {
      {0, "204 м · выше только небо"},
      {1, "204 м · выше только небо · покорений: 2"},
      {6, "204 м · выше только небо · покорений: 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    SaveGame::vorn2_summits = c.before;
    hud->shown.clear();
    // Checked straight after the signal with no frame between, so counting and banner happen
    // inside the handler. From the second row on, the earlier show is still running.
    f->ignited.emit(f);
    EXPECT_EQ(SaveGame::vorn2_summits, c.before + 1);
    ASSERT_EQ(hud->shown.size(), 1u);
    EXPECT_EQ(hud->shown[0].first, kTitle);
    EXPECT_EQ(hud->shown[0].second, c.subtitle);
    EXPECT_TRUE(summit->celebrating);
  }
}

TEST_F(Vorn2SummitTest, ARestartWhileTheShowRunsCountsAgainAndRunsSevenSecondsFromItsStart) {
  build();
  summit->celebrate();
  seconds(4.0);
  ASSERT_TRUE(summit->celebrating);
  summit->celebrate();
  EXPECT_EQ(SaveGame::vorn2_summits, 2);
  EXPECT_LT(summit->party_clock(), 1e-9);
  // 6.9 s and then 7.1 s after the restart bracket the seven seconds. Had the clock not gone back
  // to 0, the show would have ended 3 s after the second start.
  seconds(6.9);
  EXPECT_TRUE(summit->celebrating);  // 10.9 s after the first start
  seconds(0.2);
  EXPECT_FALSE(summit->celebrating);
}

TEST_F(Vorn2SummitTest, TheShowEndsAfterSevenSecondsWithOrWithoutTheEffectsNode) {
  for (bool effects : {false, true}) {
    SCOPED_TRACE(effects ? "with effects" : "without effects");
    test::PhysicsScene fresh;
    Juice* juice = effects ? fresh.root()->make_child<Juice>() : nullptr;
    auto* s = fresh.root()->add_child(std::make_unique<Vorn2Summit>());
    eng::Pcg32 rng(1);
    s->build(builder, rng);
    s->celebrate();
    fresh.tree.frame(kDt);
    // The first rocket goes up on the first frame.
    if (juice) EXPECT_EQ(juice->rockets().size(), 1u);
    // Starts at one frame because one has already run. The loop stops at about 6.95 s, and six
    // more frames bring it to about 7.05 s, past the end.
    for (double t = kDt; t < 6.95; t += kDt) fresh.tree.frame(kDt);
    EXPECT_TRUE(s->celebrating);
    for (int i = 0; i < 6; ++i) fresh.tree.frame(kDt);
    EXPECT_FALSE(s->celebrating);
  }
}

TEST_F(Vorn2SummitTest, AFireAssignedAgainOrReplacedIsHeardOnceAndOnlyTheCurrentOne) {
  build();
  Campfire* first = fire("v2c");
  Campfire* second = fire("other");
  summit->set_fire(first);
  // Linking the same fire twice must not connect it twice, or one ignition would count as two.
  summit->set_fire(first);
  first->ignited.emit(first);
  EXPECT_EQ(SaveGame::vorn2_summits, 1);
  summit->set_fire(second);
  first->ignited.emit(first);
  EXPECT_EQ(SaveGame::vorn2_summits, 1);
  second->ignited.emit(second);
  EXPECT_EQ(SaveGame::vorn2_summits, 2);
  EXPECT_EQ(summit->fire(), second);
}

TEST_F(Vorn2SummitTest, TheCairnTakesFifteenDrawsOfTheGivenGenerator) {
  auto* s = scene.root()->add_child(std::make_unique<Vorn2Summit>());
  eng::Pcg32 given(20261121);
  eng::Pcg32 expected(20261121);
  s->build(builder, given);
  for (int i = 0; i < 15; ++i) expected.randf();
  // Equal next values show that both generators have advanced equally far. One draw more or less
  // in build() would shift whatever is drawn from the same generator afterwards.
  EXPECT_EQ(given.next_u32(), expected.next_u32());
}

TEST_F(Vorn2SummitTest, WithoutWindTheFlagStreamsTowardsWorldXAtTheCalmStrength) {
  build();
  // Turned after the build, so the pivot has to cancel the summit's 1.3 rad to keep the flag along
  // the world's x.
  summit->set_rotation(Vector3(0.0f, 1.3f, 0.0f));
  seconds(8.0);
  const Vector3 x = summit->flag_pivot()->global_transform().basis.x();
  EXPECT_NEAR(x.x, 1.0f, 1e-3f);
  EXPECT_NEAR(summit->flag_mat->param_float("wind"), 0.524f, 1e-4f);
}

}  // namespace
}  // namespace tez
