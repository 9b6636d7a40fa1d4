// Scripted climbs with the real climber in the built world, headless: fixed sequences of input
// frames take a climber up the boulder's easy jugs to a mantle on its top, and up the cliff's
// wall holds from the deck to the roof.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "player/climber.h"
#include "tests/support/physics_scene.h"
#include "world/hold.h"
#include "world/level_builder.h"

namespace tez {
namespace {

using eng::Vector3;
using ::testing::Contains;

// One line of a script: from tick `from` on, until the next line.
struct Line {
  int from;
  int aim;  // index into the climb's aim points; -1 looks ahead and a little down
  bool left;
  bool right;
  Vector3 move;
  bool pull;
  bool jump;  // pressed on the first tick of the line
};

struct Climb {
  Vector3 start;
  Vector3 camera;  // the camera's offset from the climber
  std::vector<Vector3> aims;
  std::vector<Line> script;
  int ticks;
};

struct Outcome {
  Vector3 position{0.0f};
  Climber::State state = Climber::AIRBORNE;
  std::vector<std::string> gripped;  // the parent station of each hold gripped, in order
  std::vector<Vector3> grip_points;
  bool mantled = false;
  float highest_hand = 0.0f;
};

// Builds the world, then runs the climb made for it.
Outcome run(const std::function<Climb(const LevelBuilder&)>& make) {
  test::PhysicsScene s;
  const Climb climb = make(*s.root()->make_child<LevelBuilder>());
  auto made = std::make_unique<Climber>();
  made->set_position(climb.start);
  Climber* c = s.root()->add_child(std::move(made));
  Outcome out;
  c->hand_gripped.connect([&](int, Vector3 p) { out.grip_points.push_back(p); });
  c->jumped.connect([&](int kind) { out.mantled = out.mantled || kind == 3; });
  const bool trace = std::getenv("TEZ_TRACE_CLIMB") != nullptr;
  for (int t = 0; t < climb.ticks; ++t) {
    const Line* line = &climb.script[0];
    for (const Line& l : climb.script)
      if (l.from <= t) line = &l;
    ClimbInputFrame f;
    const Vector3 eye = c->global_position() + climb.camera;
    f.look_origin = eye;
    f.look_dir = line->aim >= 0 ? climb.aims[static_cast<std::size_t>(line->aim)] - eye : Vector3(0, -0.1f, -1);
    f.grab_left = line->left;
    f.grab_right = line->right;
    f.move_world = line->move;
    f.pull = line->pull;
    f.jump_pressed = line->jump && t == line->from;
    c->push_input(f);
    s.ticks(1);
    for (const auto& h : c->hands)
      if (h.phase == HandGrip::GRIPPED) out.highest_hand = std::max(out.highest_hand, h.anchor_world.y);
    if (trace) {
      const Vector3 p = c->global_position();
      std::printf("%3d st=%d p=(%.2f %.2f %.2f) L=%d R=%d mantle=%d\n", t, c->state, p.x, p.y, p.z, c->hands[0].phase,
                  c->hands[1].phase, c->can_mantle ? 1 : 0);
    }
  }
  out.position = c->global_position();
  out.state = c->state;
  return out;
}

const Vector3 kIn(0.0f, 0.0f, -1.0f);
const Vector3 kNone(0.0f);

// The boulder's easy line: the two jugs on the left of its face (z = 10), then its lip.
Climb boulder_climb() {
  return {Vector3(-2.2f, 0.7f, 12.0f),
          Vector3(0.0f, 1.2f, 3.0f),
          {Vector3(-2.3f, 1.3f, 10.1f), Vector3(-2.1f, 2.15f, 10.1f), Vector3(-2.4f, 3.02f, 9.93f),
           Vector3(-2.0f, 3.02f, 9.93f)},
          {
              {0, -1, false, false, kIn, false, false},   // walk to the face
              {50, 0, true, false, kIn, false, false},    // left hand on the low jug
              {80, 1, true, true, kIn, true, false},      // right on the high jug, pull
              {130, 2, false, true, kIn, true, false},    // left lets go and reaches for the lip
              {150, 2, true, true, kIn, true, false},
              {190, 3, true, false, kIn, true, false},    // and the right
              {210, 3, true, true, kIn, true, false},
              {220, 3, true, true, kIn, true, true},      // mantle
              {225, -1, false, false, kIn, false, false},
              {290, -1, false, false, kNone, false, false},
          },
          360};
}

// Hand over hand up a list of holds, starting with the left hand: each move lets one hand go
// and reaches for the next hold while the other holds and pulls, then grips with both.
Climb hand_over_hand(const Vector3& start, const Vector3& camera, std::vector<Vector3> holds, int walk, int step,
                     int tail) {
  Climb c{start, camera, std::move(holds), {}, 0};
  c.script.push_back({0, -1, false, false, kIn, false, false});
  c.script.push_back({walk, 0, true, false, kIn, false, false});
  int t = walk + 30;
  for (int i = 1; i < static_cast<int>(c.aims.size()); ++i) {
    const bool left_moves = i % 2 == 0;
    c.script.push_back({t, i, !left_moves, left_moves, kIn, true, false});
    c.script.push_back({t + step / 3, i, true, true, kIn, true, false});
    t += step;
  }
  c.script.push_back({t, static_cast<int>(c.aims.size()) - 1, true, true, kIn, true, false});
  c.ticks = t + tail;
  return c;
}

// From the deck at the cliff's foot up its six wall holds to the first jug under the roof.
Climb cliff_climb(float cliff_z) {
  const float out = cliff_z + 0.1f;
  return hand_over_hand(Vector3(-0.1f, 4.3f, cliff_z + 1.6f), Vector3(0.0f, 1.2f, 3.0f),
                        {Vector3(-0.55f, 4.85f, out), Vector3(0.55f, 4.95f, out), Vector3(-0.35f, 5.75f, out),
                         Vector3(0.45f, 6.6f, out), Vector3(-0.4f, 7.35f, out), Vector3(0.3f, 7.95f, out),
                         Vector3(-0.3f, 8.55f, cliff_z + 0.55f)},
                        50, 60, 40);
}

TEST(StartAreaClimbTest, TheCliffGoesUpItsWallHoldsToTheRoof) {
  float cliff_z = 0.0f;
  const Outcome a = run([&](const LevelBuilder& w) {
    cliff_z = w.cliff_z;
    return cliff_climb(cliff_z);
  });
  ASSERT_FALSE(a.grip_points.empty());
  // The last grip is the first jug under the roof: it hangs from 8.36 to 8.6 m, 0.55 m out.
  const Vector3 last = a.grip_points.back();
  EXPECT_GT(last.y, 8.3f);
  EXPECT_NEAR(last.z, cliff_z + 0.55f, 0.3f);
  EXPECT_GE(a.grip_points.size(), 7u) << "every wall hold on the way";
  EXPECT_EQ(a.state, Climber::WALL);
  EXPECT_GT(a.position.y, 7.5f);
}

TEST(StartAreaClimbTest, TheBoulderGoesUpItsJugsToAMantleOnTop) {
  const Outcome a = run([](const LevelBuilder&) { return boulder_climb(); });
  EXPECT_TRUE(a.mantled);
  EXPECT_EQ(a.state, Climber::GROUNDED);
  EXPECT_NEAR(a.position.y, 3.0f + 0.6f, 0.1f) << "standing on the boulder's top";
  EXPECT_LT(a.position.z, 9.9f);
  EXPECT_GE(a.grip_points.size(), 4u);
  EXPECT_GT(a.highest_hand, 2.9f) << "a hand on the lip";
  for (const Vector3& p : a.grip_points) {
    EXPECT_NEAR(p.x, -2.2f, 0.45f) << "the easy line on the left";
    EXPECT_NEAR(p.z, 10.0f, 0.3f) << "on the face";
  }
}

}  // namespace
}  // namespace tez
