// The reach limits measured against the real climber on a test wall: the highest hold a
// standing climber takes, with and without a jump, and the highest one a hanging climber's
// free hand takes. The limits must lie within what the climber closes, and not far below it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "tests/player/climber_fixture.h"
#include "tests/support/hold_wall.h"
#include "tests/support/route_reach.h"
#include "world/world_kit.h"

namespace tez::test {
namespace {

using eng::Vector3;

class ReachCalibration : public ClimberFixture {
 protected:
  // A floor whose top is y = 0 and a wall whose face is z = 0.
  void SetUp() override {
    HoldWall::rock(scene.root(), Vector3(0.0f, -0.5f, 2.0f), Vector3(10.0f, 1.0f, 6.0f));
    HoldWall::rock(scene.root(), Vector3(0.0f, 5.0f, -0.5f), Vector3(10.0f, 10.0f, 1.0f));
  }

  // Whether a climber standing at the wall's foot takes a hold h above the floor (with a jump
  // first when asked).
  bool stand_takes(float h, bool jump) {
    Climber* c = spawn(Vector3(0.0f, 1.0f, 0.45f), 1.0f);
    hold_frame(c, ClimbInputFrame(), 40);
    Hold* hold = HoldWall::hold(scene.root(), Vector3(0.0f, h, 0.06f));
    const ClimbInputFrame f = aim_frame(Vector3(0.0f, h - 0.2f, 2.5f), hold->global_position(), false, true);
    if (jump) {
      ClimbInputFrame j = f;
      j.jump_pressed = true;
      hold_frame(c, j, 1);
    }
    bool took = false;
    for (int i = 0; i < 60 && !took; ++i) {
      hold_frame(c, f, 1);
      took = c->hands[Climber::RIGHT].is_gripped() && c->hands[Climber::RIGHT].body.get() == hold;
    }
    scene.root()->remove_child(c);
    scene.root()->remove_child(hold);
    return took;
  }

  // Whether a climber hanging from a hold 2.5 m up takes one d above it (and aside by that).
  bool hang_takes(float d, float aside = 0.19f) {
    Hold* low = HoldWall::hold(scene.root(), Vector3(0.0f, 2.5f, 0.06f));
    Hold* high = HoldWall::hold(scene.root(), Vector3(aside, 2.5f + d, 0.06f));
    Climber* c = spawn(Vector3(0.0f, 1.0f, 0.45f), 1.0f);
    hold_frame(c, ClimbInputFrame(), 40);
    ClimbInputFrame f = aim_frame(Vector3(0.0f, 2.3f, 2.5f), low->global_position(), true, false);
    ClimbInputFrame j = f;
    j.jump_pressed = true;
    hold_frame(c, j, 1);
    for (int i = 0; i < 60 && !c->hands[Climber::LEFT].is_gripped(); ++i) hold_frame(c, f, 1);
    bool took = false;
    if (c->hands[Climber::LEFT].is_gripped()) {
      f.pull = true;
      hold_frame(c, f, 60);
      ClimbInputFrame up = aim_frame(Vector3(aside, 2.3f + d, 2.5f), high->global_position(), true, true);
      up.pull = true;
      for (int i = 0; i < 60 && !took; ++i) {
        hold_frame(c, up, 1);
        took = c->hands[Climber::RIGHT].is_gripped() && c->hands[Climber::RIGHT].body.get() == high;
      }
    }
    scene.root()->remove_child(c);
    scene.root()->remove_child(low);
    scene.root()->remove_child(high);
    return took;
  }

  // Whether a climber hanging from a free bar 3 m up, swinging toward another bar gap ahead of
  // it at the same height, takes it: reaching as the swing carries the shoulder near, or (with
  // a dyno) jumping as the swing starts forward.
  bool swing_takes(float gap, bool dyno) {
    const Vector3 ahead(0.0f, 0.0f, -1.0f);
    auto bar = [&](float z) {
      return static_cast<Hold*>(WorldKit::beam(scene.root(), Vector3(-1.5f, 3.0f, z), Vector3(1.5f, 3.0f, z), 0.07f,
                                               eng::Color(0.6f, 0.4f, 0.2f), true, 0.0f, true));
    };
    Hold* from = bar(4.5f);
    Hold* to = bar(4.5f - gap);
    Climber* c = spawn(Vector3(0.0f, 2.1f, 4.5f), 1.0f);
    ClimbInputFrame f = aim_frame(Vector3(0.0f, 3.8f, 7.0f), from->global_position(), false, true);
    for (int i = 0; i < 30 && !c->hands[Climber::RIGHT].is_gripped(); ++i) hold_frame(c, f, 1);
    bool took = false;
    if (c->hands[Climber::RIGHT].is_gripped()) {
      // The dyno looks level along the gap, as the camera behind does.
      const Vector3 eye = to->global_position() + (dyno ? Vector3(0.0f, 0.0f, 2.5f) : Vector3(0.0f, 0.8f, 2.5f));
      f = aim_frame(eye, to->global_position(), false, true);
      const float lean = lim.hang_drop * std::sin(lim.swing_lean);
      f.move_world = ahead;
      f.move = eng::Vector2(0.0f, 1.0f);
      auto holding = [&] {
        for (const auto& h : c->hands)
          if (h.is_gripped() && h.body.get() == to) return true;
        return false;
      };
      for (int i = 0; i < 400 && !took; ++i) {
        ClimbInputFrame g = f;
        if (dyno) {
          g.jump_pressed = c->get_gripped_count() > 0 && c->global_position().z < 4.5f - lean && c->get_body_velocity().z < 0.0f;
          g.grab_left = c->get_gripped_count() == 0 || g.jump_pressed;
        } else {
          const Vector3 s = c->get_shoulder_world(Climber::LEFT);
          g.grab_left = glm::distance(s, to->closest_point(s)) < c->config.reach_length + c->config.grab_assist_radius;
        }
        hold_frame(c, g, 1);
        took = holding();
      }
    }
    scene.root()->remove_child(c);
    scene.root()->remove_child(from);
    scene.root()->remove_child(to);
    return took;
  }

  // The largest level gap between free bars the check's swing (and swung dyno) allows.
  float swing_limit(bool dyno) const {
    const RouteReach reach(lim);
    RouteReach::Spot a, b;
    a.point = Vector3(0.0f, 3.0f, 0.0f);
    float best = 0.0f;
    for (float gap = 0.5f; gap < 6.0f; gap += 0.05f) {
      b.point = Vector3(0.0f, 3.0f, -gap + 0.14f);  // from bar surface to bar surface
      const RouteReach::Link l = reach.link(a, b, dyno, true);
      if (l.ok && (dyno || l.kind != RouteReach::LinkKind::DYNO)) best = gap;
    }
    return best;
  }

  // The largest of a row of gaps 5 cm apart that the test closes.
  template <class F>
  static float largest(float from, float to, F&& closes) {
    float best = 0.0f;
    for (float x = from; x <= to + 1e-4f; x += 0.05f)
      if (closes(x)) best = x;
    return best;
  }

  const RouteReach::Limits lim = RouteReach::Limits::of(ClimberConfig());
};

TEST_F(ReachCalibration, TheLimitsLieWithinWhatTheRealClimberCloses) {
  const float stand = largest(1.2f, 2.8f, [&](float h) { return stand_takes(h, false); });
  const float jump = largest(1.2f, 4.2f, [&](float h) { return stand_takes(h, true); });
  const float hang = largest(0.3f, 1.8f, [&](float d) { return hang_takes(d); });
  // Aside, between level and straight up, the limit is an ellipse.
  for (float up : {0.0f, 0.3f, 0.6f}) {
    SCOPED_TRACE(up);
    const float aside = largest(0.2f, 2.2f, [&](float d) { return hang_takes(up, d); });
    const float limit = lim.hand * std::sqrt(1.0f - (up / lim.hand_up) * (up / lim.hand_up));
    std::printf("hanging, %.1f m up: aside %.2f m (limit %.2f)\n", up, aside, limit);
    EXPECT_GE(aside + 0.06f, limit);
    EXPECT_LE(aside, limit + 0.15f);
  }
  std::printf("standing %.2f m (limit %.2f), jumping %.2f m (limit %.2f), hanging %.2f m (limit %.2f)\n", stand,
              lim.shoulder + lim.stand, jump, lim.shoulder + lim.jump_up + lim.stand, hang, lim.hand_up);
  EXPECT_GE(stand + 0.06f, lim.shoulder + lim.stand);
  EXPECT_GE(jump + 0.06f, lim.shoulder + lim.jump_up + lim.stand);
  EXPECT_GE(hang + 0.06f, lim.hand_up);
  // And they ask not much less than the climber does.
  EXPECT_LE(stand, lim.shoulder + lim.stand + 0.15f);
  EXPECT_LE(jump, lim.shoulder + lim.jump_up + lim.stand + 0.15f);
  EXPECT_LE(hang, lim.hand_up + 0.15f);
}

TEST_F(ReachCalibration, TheSwingLimitsOfFreeBarsLieWithinWhatTheRealClimberCloses) {
  // The swung dyno's limit leaves out catches after the flight's apex, which the real climber
  // sometimes makes: it asks up to 0.6 m less.
  struct Case {
    bool dyno;
    float from;
    float slack;
  };
  for (const Case k : {Case{false, 1.0f, 0.25f}, Case{true, 2.0f, 0.6f}}) {
    SCOPED_TRACE(k.dyno ? "swung dyno" : "swing");
    const float limit = swing_limit(k.dyno);
    const float closed = largest(k.from, limit + 1.0f, [&](float gap) { return swing_takes(gap, k.dyno); });
    std::printf("%s: the climber closes %.2f m between bars (limit %.2f)\n", k.dyno ? "swung dyno" : "swing", closed,
                limit);
    EXPECT_GE(closed + 0.06f, limit);
    EXPECT_LE(closed, limit + k.slack);
  }
}

}  // namespace
}  // namespace tez::test
