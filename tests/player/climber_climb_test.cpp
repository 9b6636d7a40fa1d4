// One scripted climb on a small wall, headless: a fixed sequence of input frames walks the
// climber to the wall, grabs, climbs hand over hand, pulls up and mantles onto the ledge.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "climber_fixture.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::Contains;

// The wall: a block whose face looks along +z at z = -1 and whose top is at 3 m; holds on the
// face in two columns.
constexpr float kTop = 3.0f;
const Vector3 kHolds[] = {
    Vector3(-0.19f, 1.45f, -0.94f),  // left 1
    Vector3(0.19f, 1.8f, -0.94f),    // right 1
    Vector3(-0.19f, 2.15f, -0.94f),  // left 2
    Vector3(0.19f, 2.5f, -0.94f),    // right 2
    Vector3(-0.19f, 2.8f, -0.94f),   // left 3
};
const Vector3 kCamera(0.0f, 2.0f, 3.0f);

// One line of the script: from tick `from` on, until the next line.
struct Line {
  int from;
  int aim;  // hold index, -1: look straight ahead
  bool left;
  bool right;
  Vector3 move;
  bool pull;
  bool jump;  // pressed on the first tick of the line
};

// Walk in, then alternate hands upward with the stick into the wall and pulling.
const Line kScript[] = {
    {0, -1, false, false, Vector3(0, 0, -1), false, false},  // walk to the wall
    {50, 0, true, false, Vector3(0, 0, -1), false, false},   // left hand on the first hold
    {75, 1, true, true, Vector3(0, 0, -1), true, false},     // right on the next, pull up
    {115, 2, false, true, Vector3(0, 0, -1), true, false},   // let the left go and reach
    {130, 2, true, true, Vector3(0, 0, -1), true, false},
    {165, 3, true, false, Vector3(0, 0, -1), true, false},   // and the right
    {180, 3, true, true, Vector3(0, 0, -1), true, false},
    {215, 4, false, true, Vector3(0, 0, -1), true, false},   // left on the top hold
    {230, 4, true, true, Vector3(0, 0, -1), true, false},
    {270, 4, true, true, Vector3(0, 0, -1), true, true},     // mantle
    {275, -1, false, false, Vector3(0, 0, -1), false, false},
    {300, -1, false, false, Vector3(0.0f), false, false},    // stand on top
};
constexpr int kTicks = 360;

ClimbInputFrame frame_at(int tick) {
  const Line* line = &kScript[0];
  for (const Line& l : kScript)
    if (l.from <= tick) line = &l;
  ClimbInputFrame f;
  f.look_origin = kCamera;
  f.look_dir = line->aim >= 0 ? kHolds[line->aim] - kCamera : Vector3(0, -0.1f, -1);
  f.grab_left = line->left;
  f.grab_right = line->right;
  f.move_world = line->move;
  f.pull = line->pull;
  f.jump_pressed = line->jump && tick == line->from;
  return f;
}

struct Outcome {
  Vector3 position{0.0f};
  Vector3 velocity{0.0f};
  Climber::State state = Climber::AIRBORNE;
  std::vector<std::string> events;
  int max_gripped = 0;
  bool hung = false;
};

Outcome climb() {
  PhysicsScene s;
  HoldWall::rock(s.root(), Vector3(0, -0.5f, 1), Vector3(6, 1, 8));            // the floor
  HoldWall::rock(s.root(), Vector3(0, kTop / 2, -2), Vector3(6, kTop, 2));     // the block
  for (const Vector3& p : kHolds) HoldWall::hold(s.root(), p);
  auto made = std::make_unique<Climber>();
  made->set_position(Vector3(0, 0.6f, 2.0f));
  Climber* c = s.root()->add_child(std::move(made));
  Outcome out;
  c->hand_gripped.connect([&](int side, Vector3) { out.events.push_back(eng::fmt("grip %d", side)); });
  c->jumped.connect([&](int kind) { out.events.push_back(eng::fmt("jumped %d", kind)); });
  c->state_changed.connect([&](int a, int) { out.events.push_back(eng::fmt("state %d", a)); });
  const bool trace = std::getenv("TEZ_TRACE_CLIMB") != nullptr;
  for (int t = 0; t < kTicks; ++t) {
    c->push_input(frame_at(t));
    s.ticks(1);
    out.max_gripped = std::max(out.max_gripped, c->get_gripped_count());
    out.hung = out.hung || c->state == Climber::HANGING || c->state == Climber::WALL;
    if (trace) {
      const Vector3 p = c->global_position();
      std::printf("%3d st=%d p=(%.2f %.2f %.2f) L=%d R=%d mantle=%d rl=%.2f %.2f\n", t, c->state, p.x, p.y, p.z,
                  c->hands[0].phase, c->hands[1].phase, c->can_mantle ? 1 : 0, c->hands[0].rope_length,
                  c->hands[1].rope_length);
    }
  }
  out.position = c->global_position();
  out.velocity = c->linear_velocity();
  out.state = c->state;
  return out;
}

TEST(ClimberClimbTest, AScriptedClimbEndsStandingOnTheLedgeTheSameEveryRun) {
  const Outcome a = climb();
  EXPECT_EQ(a.state, Climber::GROUNDED);
  EXPECT_NEAR(a.position.y, kTop + 0.6f, 0.05f);
  EXPECT_LT(a.position.z, -1.0f);
  EXPECT_EQ(a.max_gripped, 2);
  EXPECT_TRUE(a.hung);
  EXPECT_THAT(a.events, Contains("jumped 3"));
  EXPECT_THAT(a.events, Contains("state 2"));  // on the wall
  // Every hold was gripped on the way.
  int grips = 0;
  for (const std::string& e : a.events) grips += e.starts_with("grip") ? 1 : 0;
  EXPECT_GE(grips, 5);

  const Outcome b = climb();
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.velocity, b.velocity);
  EXPECT_EQ(a.events, b.events);
}

}  // namespace
}  // namespace tez::test
