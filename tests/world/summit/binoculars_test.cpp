// The binoculars as an interactable: when they may be used, where, what a use does, and the
// eye point the finale looks from.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "tests/support/expect_vec_near.h"
#include "tests/support/physics_scene.h"
#include "core/touch_mode.h"
#include "world/control_label.h"
#include "world/summit/binoculars.h"
#include "world/summit/finale.h"

namespace tez {
namespace {

using eng::Vector3;

// The scene tree owns both nodes, and the two raw pointers only refer to them. No finale is linked
// here, so every test starts with binoculars that cannot be used yet.
class BinocularsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<Binoculars>();
    // Turned a quarter round: its +x looks along the world's -z.
    b->set_transform(eng::Transform3D(eng::Basis(Vector3(0, 1, 0), float(M_PI / 2)), Vector3(2, 0.09f, 3)));
    bino = scene.root()->add_child(std::move(b));
    auto c = std::make_unique<Climber>();
    c->config.gravity_scale = 0.0f;
    // Local -x is the side behind the eyepieces, so after the quarter turn this point is world (2,
    // 0.79, 3.75). With gravity scaled to zero the climber stays there through the ticks.
    c->set_position(bino->to_global(Vector3(-0.75f, 0.7f, 0.0f)));
    climber = scene.root()->add_child(std::move(c));
    scene.ticks(1);
  }

  test::PhysicsScene scene;
  Binoculars* bino = nullptr;
  Climber* climber = nullptr;
};

TEST_F(BinocularsTest, UsableWhenCooledDownWithAnIdleLinkedFinale) {
  EXPECT_FALSE(bino->can_interact(*climber)) << "no finale linked";
  EXPECT_EQ(climber->find_interactable(), nullptr);
  Finale* finale = scene.root()->make_child<Finale>();
  bino->finale = finale;
  finale->binoculars = bino;
  EXPECT_TRUE(bino->can_interact(*climber));
  EXPECT_EQ(climber->find_interactable(), bino) << "the climber standing behind them finds them";
  EXPECT_TRUE(bino->is_local_only());
  EXPECT_FLOAT_EQ(bino->interact_radius(), 1.7f);
  EXPECT_EQ(bino->get_interact_hint(), "посмотреть в бинокль на пройденный путь");
  // The local offset (-0.4, 1, 0) seen through the quarter turn: x stays 2, y is 0.09 + 1, and z
  // is 3 + 0.4, toward the climber.
  EXPECT_VEC_NEAR(bino->get_interact_point(), Vector3(2, 1.09f, 3.4f), 1e-5f);

  EXPECT_EQ(bino->interact(*climber), "binoculars");
  EXPECT_FLOAT_EQ(bino->cooldown(), 1.5f);
  EXPECT_FALSE(finale->active) << "deferred";
  scene.ticks(1);
  EXPECT_TRUE(finale->active);
  EXPECT_FALSE(bino->can_interact(*climber)) << "not while it runs";
  finale->finish();
  // Half a second, enough for the finale's quarter-second ending but well short of the 1.5 s
  // cooldown. The 70 frames below bring the total to about 1.67 s, past it.
  for (int i = 0; i < 30; ++i) {
    scene.ticks(1);
    scene.tree.frame(1.0 / 60.0);
  }
  ASSERT_FALSE(finale->active);
  EXPECT_FALSE(bino->can_interact(*climber)) << "cooling down";
  for (int i = 0; i < 70; ++i) scene.tree.frame(1.0 / 60.0);
  EXPECT_TRUE(bino->can_interact(*climber));

  // A finale freed before the deferred start: the use still answers and nothing breaks.
  bino->interact(*climber);
  scene.root()->remove_child(finale);
  scene.ticks(1);
  EXPECT_FALSE(bino->can_interact(*climber));
}

TEST_F(BinocularsTest, TheEyeLooksOverTheObjectivesAndDown) {
  const eng::Transform3D eye = bino->eye_transform();
  // The eye sits 0.45 m forward along the turned +x, so z drops from 3 to 2.55. A camera looks
  // along its own -z, which is why the look direction is the negated basis column.
  EXPECT_VEC_NEAR(eye.origin, Vector3(2, 1.25f, 3 - 0.45f), 1e-5f);
  const Vector3 look = -eye.basis.z();
  EXPECT_VEC_NEAR(look, glm::normalize(Vector3(0, -0.42f, -1)), 1e-5f);
  EXPECT_NEAR(eye.basis.x().y, 0.0f, 1e-5f) << "level horizon";
}

TEST_F(BinocularsTest, ItsHeadSwaysAboutTheVerticalAndItsPlateReads) {
  eng::Node3D* head = bino->head();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->name(), "Head");
  EXPECT_NEAR(head->position().y, 1.12f, 1e-5f);
  scene.tree.frame(1.0 / 60.0);
  // Pitched 8° down about z; the sway keeps it within 0.05 rad of looking along +x.
  const Vector3 x = head->basis().x();
  // A turn about the vertical leaves x.y alone, so its arcsine is the pitch by itself. A yaw of t
  // sends +x to (cos t, 0, -sin t), hence the negated z in the next check.
  EXPECT_NEAR(std::asin(x.y), -8.0f * float(M_PI) / 180.0f, 1e-4f);
  EXPECT_LE(std::abs(std::atan2(-x.z, x.x)), 0.05f + 1e-4f);

  bool labelled = false;
  for (const auto& c : bino->children())
    if (auto* l = dynamic_cast<ControlLabel*>(c.get())) labelled = l->get_meta(std::string(TouchMode::PC_TEXT_META)).as_string() == Binoculars::LABEL;
  EXPECT_TRUE(labelled);
  EXPECT_TRUE(bino->is_in_group("interactables"));
}

}  // namespace
}  // namespace tez
