// The icon renderer's queue without GL: requests and priorities over cached, queued and new
// ids, one render at a time spanning two drawn frames (the null renderer draws nothing, so
// every picture fails and leaves an empty entry), the turn of packs, and a studio without any
// renderer failing at once instead of waiting for good.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "ui/icon_studio.h"

namespace tez::test {
namespace {

using Ids = std::deque<std::string>;

class IconStudioTest : public ::testing::Test {
 public:
  void SetUp() override { IconStudio::reset_cache_for_tests(); }
  void TearDown() override { IconStudio::reset_cache_for_tests(); }

  IconStudio* make_studio(bool with_renderer) {
    if (with_renderer) tree.add_service(eng::Renderer::create_null());
    studio = tree.root()->make_child<IconStudio>("IconStudio");
    studio->icon_ready.connect([this](const std::string& id) { ready.push_back(id); });
    return studio;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) tree.frame(1.0 / 60.0);
  }

  eng::SceneTree tree;
  IconStudio* studio = nullptr;
  std::vector<std::string> ready;
};

TEST_F(IconStudioTest, IconAsksTheCurrentStudioOnceAndNothingWithoutOne) {
  EXPECT_EQ(IconStudio::studio(), nullptr);
  EXPECT_EQ(IconStudio::icon("hat_frog"), nullptr);  // no studio: asks nothing
  make_studio(true);
  EXPECT_EQ(IconStudio::studio(), studio);
  EXPECT_EQ(IconStudio::icon("hat_frog"), nullptr);
  EXPECT_EQ(IconStudio::icon("hat_frog"), nullptr);
  IconStudio::icon("rope_gold");
  EXPECT_EQ(studio->queue(), (Ids{"hat_frog", "rope_gold"}));
  studio->queue_free();
  frames(1);
  EXPECT_EQ(IconStudio::studio(), nullptr);
}

TEST_F(IconStudioTest, OneRenderAtATimeEachWaitingTwoDrawnFrames) {
  make_studio(true);
  for (const char* id : {"hat_frog", "pack_rocket", "rope_gold"}) studio->request(id);
  frames(1);
  EXPECT_TRUE(studio->is_busy());
  EXPECT_EQ(studio->rendering(), "hat_frog");
  EXPECT_EQ(studio->queue(), (Ids{"pack_rocket", "rope_gold"}));
  // A request during a render only queues; a cached or queued id is not queued twice.
  studio->request("pack_rocket");
  studio->request("hat_frog");
  EXPECT_EQ(studio->queue(), (Ids{"pack_rocket", "rope_gold"}));
  frames(1);
  EXPECT_TRUE(ready.empty()) << "a render waits for two drawn frames";
  frames(1);
  ASSERT_EQ(ready, (std::vector<std::string>{"hat_frog"}));
  // The null renderer draws no pixels: the entry stays empty and is never asked again.
  EXPECT_TRUE(IconStudio::is_cached("hat_frog"));
  EXPECT_EQ(IconStudio::icon("hat_frog"), nullptr);
  EXPECT_EQ(studio->queue(), (Ids{"pack_rocket", "rope_gold"}));
  frames(12);
  EXPECT_EQ(ready, (std::vector<std::string>{"hat_frog", "pack_rocket", "rope_gold"}));
  EXPECT_FALSE(studio->is_busy());
  EXPECT_TRUE(studio->queue().empty());
}

TEST_F(IconStudioTest, PacksTurnToShowTheirOuterSide) {
  make_studio(true);
  for (auto [id, deg] : {std::pair{"pack_turtle", 155.0f}, std::pair{"hat_top", 28.0f}, std::pair{"rope_neon", 28.0f}}) {
    studio->request(id);
    frames(1);
    ASSERT_EQ(studio->rendering(), id);
    ASSERT_EQ(studio->stage()->children().size(), 1u) << "the last model is gone";
    const auto* model = dynamic_cast<const eng::Node3D*>(studio->stage()->children().front().get());
    ASSERT_NE(model, nullptr);
    const eng::Vector3 fwd = model->global_transform().basis.xform(eng::Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(std::atan2(fwd.x, fwd.z), eng::deg_to_rad(deg), 1e-3f) << id;
    // The camera looks at the model from the front, slightly above.
    const eng::Vector3 cam = studio->camera()->global_position();
    EXPECT_GT(cam.z, 0.3f) << id;
    frames(3);
  }
}

TEST_F(IconStudioTest, PrioritizePutsUncachedIdsFirstInListOrder) {
  make_studio(false);
  // Without a renderer every render fails at once: a cheap way to cache entries.
  studio->request("hat_top");
  frames(1);
  ASSERT_TRUE(IconStudio::is_cached("hat_top"));
  for (const char* id : {"rope_std", "hat_frog", "chalk_big"}) studio->request(id);

  studio->prioritize({"hat_top"});  // all cached: nothing moves
  EXPECT_EQ(studio->queue(), (Ids{"rope_std", "hat_frog", "chalk_big"}));
  studio->prioritize({"hat_miner", "hat_top", "chalk_big", "hat_frog"});
  EXPECT_EQ(studio->queue(), (Ids{"hat_miner", "chalk_big", "hat_frog", "rope_std"}));
}

TEST_F(IconStudioTest, WithoutARendererARenderFailsAtOnce) {
  make_studio(false);
  studio->request("gloves_sticky");
  studio->request("jacket_gold");
  frames(1);
  EXPECT_EQ(ready, (std::vector<std::string>{"gloves_sticky"}));
  EXPECT_FALSE(studio->is_busy());
  frames(1);
  EXPECT_EQ(ready, (std::vector<std::string>{"gloves_sticky", "jacket_gold"}));
  EXPECT_TRUE(IconStudio::is_cached("jacket_gold"));
  EXPECT_EQ(IconStudio::icon("jacket_gold"), nullptr);
}

}  // namespace
}  // namespace tez::test
