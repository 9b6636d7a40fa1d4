// A scripted touch climb on the practice wall, headless: only what the touch controls do (the
// stick, the hand, jump and step buttons) goes in; the player rig samples its input source in
// touch mode, and the touch assistant takes the climber from the ground up the wall's holds,
// lets it drop back to the foot, walks it along the wall to the block, catches the block's lip
// in a jump and mantles onto its ledge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/touch_mode.h"
#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "game/practice_scene.h"
#include "player/climber.h"
#include "player/input/local_input_source.h"
#include "player/orbit_camera.h"
#include "player/player_root.h"
#include "tests/player/input/touch_fixture.h"

namespace tez::test {
namespace {

using eng::Vector2;
using eng::Vector3;

// The touch controls as a player thumbs them while watching the screen: the stick is the
// direction to go, seen from the camera.
struct Thumbs {
  TouchInput* touch;
  const OrbitCamera* rig;
  // Pushes the stick toward a horizontal world direction (full deflection times amount).
  void stick_toward(const Vector3& dir, float amount = 1.0f) {
    const float yaw = rig->yaw;
    const Vector3 fwd(-std::sin(yaw), 0.0f, -std::cos(yaw));
    const Vector3 right(std::cos(yaw), 0.0f, -std::sin(yaw));
    Vector3 d(dir.x, 0.0f, dir.z);
    const float len = glm::length(d);
    if (len < 1e-4f) {
      touch->stick = Vector2(0.0f);
      return;
    }
    d /= len;
    touch->stick = Vector2(glm::dot(d, right), glm::dot(d, fwd)) * amount;
  }
  void tap(int id) {
    touch->press(id);
    touch->release(id);
  }
};

class TouchInputClimbTest : public TouchFixture {};

TEST_F(TouchInputClimbTest, TouchPressesAloneTakeTheClimberUpThePracticeWallAndOntoItsLedge) {
  eng::SceneTree tree;
  tree.add_service(std::make_unique<eng::Input>(&tree));
  PracticeScene::install_services(tree);
  const PracticeScene::Built built = PracticeScene::build(tree.root());
  ASSERT_NE(built.player, nullptr);
  TouchMode::set_enabled(true, &tree, false);
  Climber* c = built.player->climber.get();
  OrbitCamera* rig = built.player->camera_rig.get();
  TouchInput* touch = built.player->input_source->touch.get();
  Thumbs thumbs{touch, rig};
  const bool trace = std::getenv("TEZ_TRACE_CLIMB") != nullptr;
  int t = 0;
  // Physics ticks, each followed by a rendered frame (the camera follows and turns).
  const auto run = [&](int ticks) {
    for (int i = 0; i < ticks; ++i, ++t) {
      tree.tick();
      tree.frame(tree.physics_dt());
      if (trace) {
        const Vector3 at = c->global_position();
        std::printf("%4d st=%d p=(%.2f %.2f %.2f) L=%d%c R=%d%c yaw=%.2f tgt=%d mantle=%d\n", t, c->state, at.x,
                    at.y, at.z, c->hands[0].phase, touch->latch[0] ? '*' : ' ', c->hands[1].phase,
                    touch->latch[1] ? '*' : ' ', rig->yaw, touch->target.found ? 1 : 0, c->can_mantle ? 1 : 0);
      }
    }
  };
  // Walks to a point at the foot of the wall, easing off as it comes near, then stands.
  const auto walk_to = [&](const Vector3& goal) {
    for (int i = 0; i < 600; ++i) {
      const Vector3 to = goal - c->global_position();
      const float flat = glm::length(Vector3(to.x, 0.0f, to.z));
      if (flat < 0.15f) break;
      thumbs.stick_toward(to, std::min(1.0f, flat + 0.35f));
      run(1);
    }
    thumbs.stick_toward(Vector3(0.0f));
    run(20);
  };
  std::vector<float> grip_heights;
  c->hand_gripped.connect([&](int, Vector3 point) { grip_heights.push_back(point.y); });
  std::vector<int> jumps;
  c->jumped.connect([&](int kind) { jumps.push_back(kind); });

  // Settle on the ground, walk up to the wall and take the first hold.
  run(30);
  walk_to(Vector3(-0.3f, 0.0f, 0.5f));
  thumbs.tap(TouchInput::LEFT);
  run(30);
  ASSERT_TRUE(c->hands[0].is_gripped()) << "the first hold from the ground";

  // Hold the step button: hand over hand up the wall.
  touch->press(TouchInput::STEP);
  float highest = 0.0f;
  for (int i = 0; i < 480 && highest < 2.1f; ++i) {
    run(1);
    highest = std::max(highest, c->global_position().y);
  }
  touch->release(TouchInput::STEP);
  EXPECT_GE(highest, 2.1f) << "the auto step climbs the wall";
  ASSERT_EQ(c->get_gripped_count(), 2);
  run(10);

  // Let go with one hand, then the other: no catch for 0.6 s, time enough to drop to the foot.
  thumbs.tap(TouchInput::LEFT);
  run(2);
  EXPECT_EQ(c->get_gripped_count(), 1);
  thumbs.tap(TouchInput::RIGHT);
  run(1);
  for (int i = 0; i < 120 && c->state != Climber::GROUNDED; ++i) run(1);
  ASSERT_EQ(c->state, Climber::GROUNDED);
  EXPECT_EQ(c->get_gripped_count(), 0);
  run(30);
  EXPECT_FALSE(touch->latch[0] || touch->latch[1]);
  walk_to(Vector3(6.6f, 0.0f, 0.45f));

  // Jump: in flight the hands catch the lip; the stick up pulls up and mantles onto the ledge.
  thumbs.tap(TouchInput::JUMP);
  run(40);
  ASSERT_GT(c->get_gripped_count(), 0) << "caught the lip in flight";
  touch->stick = Vector2(0.0f, 0.8f);
  run(90);
  touch->stick = Vector2(0.0f);
  run(60);

  const Vector3 p = c->global_position();
  EXPECT_EQ(c->state, Climber::GROUNDED);
  EXPECT_GT(p.y, 2.2f) << "standing on the ledge";
  EXPECT_GT(p.x, 5.1f);
  EXPECT_LT(p.z, 0.0f);
  EXPECT_NE(std::find(jumps.begin(), jumps.end(), Climber::MANTLE), jumps.end());
  // Hand over hand on the way up: holds of at least four rows.
  int rows = 0;
  for (float y = 0.7f; y < 7.0f; y += 0.55f)
    rows += std::any_of(grip_heights.begin(), grip_heights.end(), [y](float g) { return std::abs(g - y) < 0.2f; });
  EXPECT_GE(rows, 4);
}

}  // namespace
}  // namespace tez::test
