// The climber's own drop and puff pools: owed fractions of sweat, caps that skip instead of
// cutting live effects short, freeing, and the drops' stretch along their motion.
#include "player/climber_fx.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"

namespace tez {
namespace {

using eng::Vector3;

class ClimberFxTest : public ::testing::Test {
 protected:
  eng::SceneTree tree;
  ClimberFx* fx = tree.root()->make_child<ClimberFx>();
};

TEST_F(ClimberFxTest, SweatOwedFractionsCarryOverBetweenCalls) {
  const int expected[4] = {0, 1, 1, 2};
  for (int i = 0; i < 4; ++i) {
    fx->sweat(Vector3(0, 2, 0), 0.5f, 1.0f);
    EXPECT_EQ(fx->live_sweat(), expected[i]) << "call " << i + 1;
  }
  fx->sweat(Vector3(0.0f), 0.0f, 5.0f);
  fx->sweat(Vector3(0.0f), -3.0f, 5.0f);
  EXPECT_EQ(fx->live_sweat(), 2) << "a rate of 0 or less releases nothing";
}

TEST_F(ClimberFxTest, FullPoolsSkipAndKeepLiveEffects) {
  for (int i = 0; i < 30; ++i) fx->puff(Vector3(0, 1, 0), 1);
  EXPECT_EQ(fx->live_puffs(), ClimberFx::PUFF_POOL);
  // The first puffs keep their remaining life: nothing was cut short.
  const float life0 = fx->puff_slots()[0].life;
  fx->puff(Vector3(5, 1, 0), 3);
  EXPECT_EQ(fx->puff_slots()[0].life, life0);
  EXPECT_EQ(fx->puff_slots()[0].position.x < 1.0f, true);

  // A burst larger than the sweat pool: one owed drop is lost, the rest stays owed.
  fx->sweat(Vector3(0.0f), 1.0f, 25.5f);
  EXPECT_EQ(fx->live_sweat(), ClimberFx::SWEAT_POOL);
  EXPECT_NEAR(fx->sweat_owed(), 4.5f, 1e-4f);
}

TEST_F(ClimberFxTest, EffectsMoveAndFreeTheirSlots) {
  fx->puff(Vector3(0, 1, 0), 2, 0.08f, 0.6f);
  fx->sweat(Vector3(0, 2, 0), 1.0f, 2.0f);
  for (const auto& s : fx->puff_slots()) {
    if (s.life <= 0.0f) continue;
    EXPECT_GE(s.max, 0.6f);
    EXPECT_LE(s.max, 1.0f);
    EXPECT_GE(s.size, 0.08f * 0.7f - 1e-6f);
    EXPECT_LE(s.size, 0.08f * 1.3f + 1e-6f);
  }
  for (const auto& s : fx->sweat_slots()) {
    if (s.life <= 0.0f) continue;
    EXPECT_GE(s.max, 0.55f);
    EXPECT_LE(s.max, 0.8f);
    EXPECT_GT(s.vel.y, 0.0f) << "drops fly up first";
    EXPECT_NEAR(glm::length(s.position - Vector3(0, 2, 0)), 0.2f, 1e-4f);
  }
  fx->advance(0.2f);
  // A drop is stretched along its motion: its y axis is 1.7 times its x axis.
  for (const auto& s : fx->sweat_slots()) {
    if (s.life <= 0.0f) continue;
    const auto& b = s.mesh->transform().basis;
    EXPECT_NEAR(glm::length(b.y()), 1.7f * glm::length(b.x()), 1e-4f);
    EXPECT_NEAR(glm::dot(glm::normalize(b.y()), glm::normalize(s.vel)), 1.0f, 1e-4f);
  }
  // A long frame counts as 0.1 s: after eleven of them everything is gone and hidden.
  for (int i = 0; i < 11; ++i) fx->advance(5.0f);
  EXPECT_EQ(fx->live_puffs(), 0);
  EXPECT_EQ(fx->live_sweat(), 0);
  for (const auto& s : fx->puff_slots()) EXPECT_FALSE(s.mesh->is_visible());
}

}  // namespace
}  // namespace tez
