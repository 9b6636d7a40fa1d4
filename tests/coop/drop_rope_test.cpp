// The rope a teammate throws down from a camp it lit: which edge it picks round the fire, how
// it hangs down the face, that nobody can grab it while it unrolls, and real climbers holding
// it and pulling, drawn up to just below the edge where the team has the authority.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "coop/drop_rope.h"
#include "engine/core/math_funcs.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "tests/coop/team_rules_fixture.h"
#include "tests/support/expect_vec_near.h"
#include "world/campfire.h"
#include "world/world_kit.h"

namespace tez::test {
namespace {

using eng::Vector3;

const Vector3 UP(0, 1, 0);

Vector3 toward(float deg) {
  const float a = deg * static_cast<float>(eng::kPi) / 180.0f;
  return Vector3(std::sin(a), 0.0f, std::cos(a));
}

// A plain rock box of full size, turned about the vertical by deg, centred at a point.
void rock(eng::Node* root, const Vector3& center, const Vector3& size, float deg = 0.0f) {
  const float a = deg * static_cast<float>(eng::kPi) / 180.0f;
  WorldKit::static_body(root, eng::Transform3D(eng::Basis(UP, a), center), eng::Shape::box(size));
}

// A ledge whose top is at y = top and whose front edge runs along z = edge, above ground at
// y = 0 (the ground is left out when ground is false). Fires stand at (0, top, 0): the main
// mountain's axis lies straight behind them, so their way out is +z.
void cliff(eng::Node* root, float top, float edge, bool ground = true) {
  rock(root, Vector3(0, top * 0.5f, edge - 6.0f), Vector3(30, top, 12));
  if (ground) rock(root, Vector3(0, -0.5f, 0), Vector3(80, 1, 80));
}

// A narrow arm of rock from the fire's spot out along deg, length long, its top at y.
void arm(eng::Node* root, float y, float deg, float length) {
  rock(root, Vector3(0, y - 0.25f, 0) + toward(deg) * (length * 0.5f), Vector3(0.3f, 0.5f, length), deg);
}

// A thin pillar under a fire at height y: no ground 0.6 m out in any direction.
void pillar(eng::Node* root, float y) { rock(root, Vector3(0, y * 0.5f, 0), Vector3(0.5f, y, 0.5f)); }

Campfire* fire_at(eng::Node* root, const Vector3& at, const char* id = "t3") {
  auto fire = std::make_unique<Campfire>();
  fire->camp_id = id;
  fire->title = "Лагерь «Шаткий приют»";
  fire->set_position(at);
  return root->add_child(std::move(fire));
}

eng::PhysicsWorld& space(PhysicsScene& s) { return *s.world; }

TEST(DropRopeTest, TheBestEdgeWeighsDropTurnAndDistance) {
  // Straight out, 1.8 m to the last ground over 12 m; at +36°, 3.0 m over 20 m.
  {
    PhysicsScene s;
    pillar(s.root(), 20);
    rock(s.root(), Vector3(0, -0.5f, 0), Vector3(80, 1, 80));
    arm(s.root(), 20, 0, 1.95f);
    rock(s.root(), Vector3(0, 7.75f, 2.5f), Vector3(1, 0.5f, 1));
    arm(s.root(), 20, 36, 3.15f);
    const Vector3 fp(0, 20, 0);
    const auto straight = DropRope::probe(space(s), fp, toward(0));
    const auto turned = DropRope::probe(space(s), fp, toward(36));
    ASSERT_TRUE(straight && turned);
    EXPECT_NEAR(straight->distance, 1.8f, 1e-4f);
    EXPECT_NEAR(straight->drop, 12.0f, 1e-3f);
    EXPECT_NEAR(DropRope::score(straight->drop, 0.0f, straight->distance), 11.28f, 1e-3f);
    EXPECT_NEAR(turned->distance, 3.0f, 1e-4f);
    EXPECT_NEAR(turned->drop, 20.0f, 1e-3f);
    EXPECT_NEAR(DropRope::score(turned->drop, 0.2f * static_cast<float>(eng::kPi), turned->distance), 15.03f, 0.005f);
    const auto best = DropRope::best_edge(space(s), fp);
    ASSERT_TRUE(best);
    EXPECT_VEC_NEAR(best->out_dir, toward(36), 1e-4f);
    EXPECT_VEC_NEAR(best->top, Vector3(0, 20, 0) + toward(36) * 3.0f, 1e-3f);
  }
  // A drop deeper than 30 m counts 30: 31 m straight out 3.0 m away (28.8) beats 40 m at
  // +18° only 0.6 m away (27.88), which would win if depth counted in full.
  {
    PhysicsScene s;
    pillar(s.root(), 45);
    rock(s.root(), Vector3(0, -0.5f, 0), Vector3(80, 1, 80));
    arm(s.root(), 45, 0, 3.15f);
    rock(s.root(), Vector3(0, 13.75f, 3.7f), Vector3(1, 0.5f, 1));
    arm(s.root(), 45, 18, 0.75f);
    const auto deep = DropRope::probe(space(s), Vector3(0, 45, 0), toward(18));
    ASSERT_TRUE(deep);
    EXPECT_NEAR(deep->drop, 40.0f, 1e-3f) << "no ground within 40 m";
    const auto best = DropRope::best_edge(space(s), Vector3(0, 45, 0));
    ASSERT_TRUE(best);
    EXPECT_VEC_NEAR(best->out_dir, toward(0), 1e-4f);
    EXPECT_NEAR(best->drop, 31.0f, 1e-3f);
  }
  // Straight out is blocked; +18° and -18° see the same edge: the one tried first wins.
  {
    PhysicsScene s;
    rock(s.root(), Vector3(0, -0.5f, 0), Vector3(80, 1, 80));
    rock(s.root(), Vector3(0, 3, -1.5f), Vector3(10, 6, 7));
    rock(s.root(), Vector3(0, 6.65f, 1.2f), Vector3(0.3f, 1.3f, 0.4f));
    const auto best = DropRope::best_edge(space(s), Vector3(0, 6, 0));
    ASSERT_TRUE(best);
    EXPECT_VEC_NEAR(best->out_dir, toward(18), 1e-4f);
    EXPECT_NEAR(best->distance, 2.1f, 1e-4f);
  }
}

TEST(DropRopeTest, TheRopeHangsOffTheFaceBelowTheEdge) {
  // Where the face points (all but the lip) stand along +z: the first, 1 m under the edge, and
  // those below it down to the foot.
  const struct {
    const char* name;
    std::function<void(eng::Node*)> build;
    float z_first;
    float z_below;
  } cases[] = {
      {"a plain face: 0.14 m off it", [](eng::Node* r) { cliff(r, 8, 2.0f); }, 2.14f, 2.14f},
      {"a bulge from 1.5 m under the edge: 0.14 m off the bulge",
       [](eng::Node* r) {
         cliff(r, 8, 2.0f);
         rock(r, Vector3(0, 3.5f, 1.4f), Vector3(30, 6, 1.6f));  // its front at z = 2.2, its top 1.5 m down
       },
       2.14f, 2.34f},
      {"an overhang: 0.12 m out from the edge's line",
       [](eng::Node* r) {
         rock(r, Vector3(0, 7.6f, -4), Vector3(30, 0.8f, 12));  // a roof out to z = 2
         rock(r, Vector3(0, 3.6f, -5), Vector3(30, 7.2f, 12));  // the wall under it set back to z = 1
         rock(r, Vector3(0, -0.5f, 0), Vector3(80, 1, 80));
       },
       1.92f, 1.92f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsScene s;
    c.build(s.root());
    const auto e = DropRope::best_edge(space(s), Vector3(0, 8, 0));
    ASSERT_TRUE(e);
    EXPECT_VEC_NEAR(e->top, Vector3(0, 8, 1.8f), 1e-3f);
    ASSERT_EQ(e->path.size(), 9u) << "lip, seven steps of 1 m, foot";
    EXPECT_VEC_NEAR(e->path.front(), Vector3(0, 8.05f, 1.92f), 1e-3f);
    for (std::size_t i = 1; i + 1 < e->path.size(); ++i) {
      EXPECT_NEAR(e->path[i].y, 8.0f - static_cast<float>(i), 1e-3f);
      EXPECT_NEAR(e->path[i].z, i == 1 ? c.z_first : c.z_below, 1e-3f) << "point " << i;
    }
    EXPECT_NEAR(e->path.back().y, 0.35f, 1e-3f);
    EXPECT_NEAR(e->path.back().z, c.z_below, 1e-3f);
  }
}

TEST(DropRopeTest, ADropDeeperThan40MHangs40MLong) {
  PhysicsScene s;
  cliff(s.root(), 60, 2.0f, false);
  const auto e = DropRope::best_edge(space(s), Vector3(0, 60, 0));
  ASSERT_TRUE(e);
  EXPECT_FLOAT_EQ(e->drop, 40.0f);
  EXPECT_NEAR(e->path.back().y, 20.35f, 1e-3f) << "its foot in the air above the 40 m mark";
}

// --- sharing a camp --------------------------------------------------------------------------------

void camp_lit(RulesScene& r, Campfire& fire, Climber& by) {
  r.s.scene.tree.broadcast<ITeamCamps>("team", [&](ITeamCamps& t) { t.on_camp_lit(fire, by); });
}

TEST(DropRopeTest, ACampWithoutAnEdgeIsSharedWithoutARope) {
  const struct {
    const char* name;
    std::function<void(eng::Node*)> build;
  } cases[] = {
      {"blocked all round",
       [](eng::Node* r) {
         rock(r, Vector3(0, 3, 0), Vector3(3, 6, 3));
         for (float side : {-0.9f, 0.9f}) {
           rock(r, Vector3(side, 6.65f, 0), Vector3(0.2f, 1.3f, 2.0f));
           rock(r, Vector3(0, 6.65f, side), Vector3(2.0f, 1.3f, 0.2f));
         }
       }},
      {"no ground at 0.6 m", [](eng::Node* r) { pillar(r, 6); }},
      {"no edge within 9 m", [](eng::Node* r) { rock(r, Vector3(0, 3, 0), Vector3(30, 6, 30)); }},
      {"a drop under 2.5 m",
       [](eng::Node* r) {
         rock(r, Vector3(0, 2, 0), Vector3(30, 4, 30));
         rock(r, Vector3(0, 5, 0), Vector3(3, 2, 3));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RulesScene r(2);
    rock(r.s.scene.root(), Vector3(0, -0.5f, 0), Vector3(80, 1, 80));
    c.build(r.s.scene.root());
    Campfire* fire = fire_at(r.s.scene.root(), Vector3(0, 6, 0));
    EXPECT_EQ(DropRope::drop_at(fire, &r.team()), nullptr);
    camp_lit(r, *fire, r.at(0));
    EXPECT_EQ(r.team().drop_rope("t3"), nullptr);
    EXPECT_EQ(r.hud->said, (std::vector<std::string>{"Аня разжёг «Шаткий приют» · T — перенестись к костру|4.5"}));
  }
}

TEST(DropRopeTest, AFireMissingOrOutOfTheSceneThrowsNothing) {
  RulesScene r(2);
  cliff(r.s.scene.root(), 8, 2.0f);
  EXPECT_EQ(DropRope::drop_at(nullptr, &r.team()), nullptr);
  Campfire loose;
  loose.set_position(Vector3(0, 8, 0));
  EXPECT_EQ(DropRope::drop_at(&loose, &r.team()), nullptr);
}

TEST(DropRopeTest, ASharedCampThrowsOneRopeThatGoesWithTheTeam) {
  RulesScene r(3);
  cliff(r.s.scene.root(), 8, 2.0f);
  Campfire* fire = fire_at(r.s.scene.root(), Vector3(0, 8, 0));
  camp_lit(r, *fire, r.at(0));
  DropRope* rope = r.team().drop_rope("t3");
  ASSERT_NE(rope, nullptr);
  EXPECT_EQ(rope->name(), "DropRope_t3");
  EXPECT_EQ(rope->parent(), r.team().parent()) << "beside the team";
  EXPECT_EQ(rope->label()->text, "Верёвка от Аня\nShift — подтянуться");
  EXPECT_EQ(rope->net_state().size(), 0u) << "kept out of the world sync";
  EXPECT_EQ(r.hud->said.back(), "Аня разжёг «Шаткий приют» и сбросил верёвку · T — перенестись к костру|4.5");

  // Lit for everybody once more (another member, the same camp): the same rope, no second.
  camp_lit(r, *fire, r.at(1));
  EXPECT_EQ(r.team().drop_rope("t3"), rope);
  int ropes = 0;
  for (const auto& child : r.s.scene.root()->children()) ropes += dynamic_cast<DropRope*>(child.get()) ? 1 : 0;
  EXPECT_EQ(ropes, 1);
  EXPECT_EQ(r.hud->said.back(), "Борис разжёг «Шаткий приют» и сбросил верёвку · T — перенестись к костру|4.5");

  // The team ends: its ropes go with it, so the next team on this scene finds none.
  const eng::Handle<DropRope> kept(rope);
  r.team().queue_free();
  r.s.scene.tree.flush_frees();
  r.s.scene.tree.flush_frees();
  EXPECT_FALSE(kept.is_valid());
}

TEST(DropRopeTest, PointsAlongThePathNeverDivideByNothing) {
  DropRope rope;
  EXPECT_EQ(rope.length(), 0.0f);
  EXPECT_VEC_NEAR(rope.point_at(3.0f), Vector3(0.0f), 1e-6f);
  EXPECT_EQ(rope.s_of(Vector3(1, 2, 3)), 0.0f);
  // Two points the same: a segment of no length.
  rope.path = {Vector3(0, 10, 0), Vector3(0, 10, 0), Vector3(0, 7, 0), Vector3(4, 7, 0)};
  EXPECT_FLOAT_EQ(rope.length(), 7.0f);
  const struct {
    float s;
    Vector3 at;
  } along[] = {{-1.0f, {0, 10, 0}}, {0.0f, {0, 10, 0}}, {1.5f, {0, 8.5f, 0}}, {5.0f, {2, 7, 0}}, {9.0f, {4, 7, 0}}};
  for (const auto& a : along) {
    SCOPED_TRACE(a.s);
    EXPECT_VEC_NEAR(rope.point_at(a.s), a.at, 1e-5f);
    if (a.s >= 0.0f && a.s <= 7.0f) {
      EXPECT_NEAR(rope.s_of(a.at + Vector3(0, 0, 0.3f)), a.s, 1e-5f);
    }
  }
}

// --- real climbers on the rope -----------------------------------------------------------------------

class DropRopeClimbTest : public ::testing::Test {
 protected:
  // A camp on an 8 m ledge above the ground; its rope thrown by the team, not yet unrolled.
  void SetUp() override {
    s.ground();
    cliff(s.scene.root(), 8, 2.0f, false);
    fire = fire_at(s.scene.root(), Vector3(0, 8, 0));
    rope = DropRope::drop_at(fire, s.team, "Аня");
    ASSERT_NE(rope, nullptr);
  }

  // A climber hanging under engine gravity with both hands on the rope, s metres along it.
  Climber* hang(float along, bool puppet = false) {
    const Vector3 at = rope->point_at(along);
    Climber* c = s.climber(at + Vector3(0, -0.75f, 0.35f));
    c->puppet = puppet;
    for (int side = 0; side < 2; ++side)
      c->hands[static_cast<std::size_t>(side)].attach(rope->hold(), at + Vector3(side == 0 ? -0.03f : 0.03f, 0, 0),
                                                      Vector3(0, 0, 1), 0.6f);
    return c;
  }

  // Ticks in which the climber holds on with both hands, pulling or not.
  void hold_on(Climber* c, bool pull, int n) {
    for (int i = 0; i < n; ++i) {
      ClimbInputFrame f;
      f.grab_left = f.grab_right = true;
      f.pull = pull;
      c->push_input(f);
      s.scene.ticks(1);
    }
  }

  float hand_s(const Climber* c, int side) const {
    const HandGrip& h = c->hands[static_cast<std::size_t>(side)];
    return rope->s_of(rope->hold()->to_global(h.local_anchor));
  }

  void unroll() {
    for (int i = 0; i < 100 && rope->progress() < 1.0f; ++i) s.scene.ticks(1);
    ASSERT_TRUE(rope->hold()->is_hold_enabled());
  }

  TeamScene s;
  Campfire* fire = nullptr;
  DropRope* rope = nullptr;
};

TEST_F(DropRopeClimbTest, NobodyGrabsTheRopeWhileItUnrolls) {
  // A climber below the lip aims at the rope and keeps the grab held.
  const Vector3 target = rope->point_at(3.0f);
  Climber* c = s.climber(target + Vector3(0, -0.4f, 0.45f), 0.0f, 0.0f);
  ClimbInputFrame f;
  f.look_origin = target + Vector3(0, 0.6f, 3.0f);
  f.look_dir = target - f.look_origin;
  f.grab_right = true;
  const int unroll_ticks = static_cast<int>(std::lround(DropRope::UNROLL_TIME / s.scene.dt()));
  int shown_at_half = 0;
  for (int i = 0; i < unroll_ticks - 1; ++i) {
    c->push_input(f);
    s.scene.ticks(1);
    ASSERT_FALSE(c->hands[Climber::RIGHT].is_gripped()) << "tick " << i;
    if (i == unroll_ticks / 2)
      for (eng::MeshInstance3D* m : rope->segments()) shown_at_half += m->is_visible() ? 1 : 0;
  }
  const auto segments = rope->segments();
  EXPECT_GT(shown_at_half, 0);
  EXPECT_LT(shown_at_half, static_cast<int>(segments.size())) << "it unrolls from the top down";
  EXPECT_TRUE(segments.front()->is_visible());
  for (int i = 0; i < 30 && !c->hands[Climber::RIGHT].is_gripped(); ++i) {
    c->push_input(f);
    s.scene.ticks(1);
  }
  EXPECT_EQ(rope->progress(), 1.0f);
  for (eng::MeshInstance3D* m : segments) EXPECT_TRUE(m->is_visible());
  ASSERT_TRUE(c->hands[Climber::RIGHT].is_gripped()) << "grippable once down";
  EXPECT_EQ(c->hands[Climber::RIGHT].body.get(), rope->hold());
}

TEST_F(DropRopeClimbTest, PullingRidesUpTheRopeTo035MBelowTheTop) {
  unroll();
  Climber* c = hang(5.0f);
  hold_on(c, false, 30);
  EXPECT_NEAR(hand_s(c, 0), 5.0f, 0.02f) << "holding without pulling stays";
  const float low = c->global_position().y;

  hold_on(c, true, 60);
  EXPECT_NEAR(hand_s(c, 0), 5.0f - DropRope::HAUL_SPEED, 0.03f) << "1.6 m in one second";
  EXPECT_NEAR(hand_s(c, 1), 5.0f - DropRope::HAUL_SPEED, 0.03f);
  hold_on(c, true, 240);
  EXPECT_NEAR(hand_s(c, 0), DropRope::TOP_MARGIN, 1e-3f);
  EXPECT_NEAR(hand_s(c, 1), DropRope::TOP_MARGIN, 1e-3f);
  ASSERT_TRUE(c->hands[0].is_gripped() && c->hands[1].is_gripped());
  EXPECT_GT(c->global_position().y, low + 3.5f) << "the body rides up after its hands";
  EXPECT_GT(c->global_position().y, 6.8f) << "just below the camp's edge";
}

TEST_F(DropRopeClimbTest, OnlyTheAuthorityHaulsAndNeverAPuppet) {
  const struct {
    const char* name;
    bool authority;
    bool puppet;
  } cases[] = {{"a network client", false, false}, {"a puppet on the host", true, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    s.team->authority = k.authority;
    unroll();
    Climber* c = hang(5.0f, k.puppet);
    const Vector3 hand = c->hands[0].local_anchor;
    hold_on(c, true, 60);
    EXPECT_VEC_NEAR(c->hands[0].local_anchor, hand, 1e-5f);
    c->queue_free();
    s.scene.tree.flush_frees();
  }
}

}  // namespace
}  // namespace tez::test
