// The zip-line crossing with real climbers: marking and unclipping, the order after its legs,
// the team drag, rides ending on ground off the mast deck (not while holding a handle) or by
// teleport, and the rescue of a rider fallen far below the cable.
#include "world/mech/zip_crossing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mech_fakes.h"
#include "tests/player/climber_fixture.h"
#include "world/mech/i_rope_unclip.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A belay rope that records its unclips.
class FakeRope : public eng::Node, public IRopeUnclip {
 public:
  FakeRope() : eng::Node("Rope") {}
  bool is_clipped() const override { return clipped; }
  void unclip(const std::string& reason) override {
    if (!clipped) return;
    clipped = false;
    reasons.push_back(reason);
  }
  bool clipped = true;
  std::vector<std::string> reasons;
};

class ZipCrossingTest : public ClimberFixture {
 protected:
  // Leg 1 from (0, 10, 0) to (20, 6, 0), leg 2 from the mast at (22, 6, 0) to (42, 2, 0).
  void build(bool crossing_first = false) {
    auto x = std::make_unique<ZipCrossing>();
    x->home = Vector3(-1, 10.5f, 0);
    x->home_yaw = 1.0f;
    x->mast = Vector3(21, 5, 0);
    x->dir = Vector3(1, 0, 0);
    if (crossing_first) crossing = scene.root()->add_child(std::move(x));
    for (int i = 0; i < 2; ++i) {
      auto z = std::make_unique<ZipTrolley>();
      z->a = i == 0 ? Vector3(0, 10, 0) : Vector3(22, 6, 0);
      z->b = i == 0 ? Vector3(20, 6, 0) : Vector3(42, 2, 0);
      legs[i] = scene.root()->add_child(std::move(z));
    }
    if (!crossing_first) crossing = scene.root()->add_child(std::move(x));
    for (ZipTrolley* l : legs) crossing->add_leg(l);
  }
  Climber* rider_at(const Vector3& p, float gravity = 0.0f) {
    Climber* c = spawn(p, gravity);
    auto* rope = scene.root()->add_child(std::make_unique<FakeRope>());
    c->tether = eng::Handle<eng::Node>(rope);
    ropes.push_back(rope);
    return c;
  }

  ZipCrossing* crossing = nullptr;
  std::array<ZipTrolley*, 2> legs{};
  std::vector<FakeRope*> ropes;
};

TEST_F(ZipCrossingTest, MarkingUnclipsOnceAndIgnoresPuppetsAndPendingTeleports) {
  build();
  Climber* c = rider_at(Vector3(2, 8, 0));
  legs[0]->rider_on.emit(c);
  EXPECT_TRUE(crossing->is_rider(c));
  EXPECT_THAT(ropes[0]->reasons, ElementsAre(ZipCrossing::UNCLIP_REASON));
  ropes[0]->clipped = true;
  crossing->mark(c);  // already riding: nothing
  EXPECT_TRUE(ropes[0]->clipped);

  Climber* puppet = rider_at(Vector3(3, 8, 0));
  puppet->puppet = true;
  crossing->mark(puppet);
  Climber* leaving = rider_at(Vector3(4, 8, 0));
  leaving->teleport(Vector3(4, 20, 0), 0.0f);
  crossing->mark(leaving);
  crossing->mark(nullptr);
  EXPECT_THAT(crossing->riders(), ElementsAre(c));
  EXPECT_TRUE(ropes[1]->clipped);
  EXPECT_TRUE(ropes[2]->clipped);
}

TEST_F(ZipCrossingTest, ItSeesTheLegsLoadersOfTheSameTickEvenWhenAddedBeforeThem) {
  build(true);
  EXPECT_GT(crossing->physics_process_priority(), legs[0]->physics_process_priority());
  EXPECT_LT(crossing->physics_process_priority(), 40);
  Climber* c = rider_at(Vector3(10, 6.5f, 0));
  legs[1]->net_apply(std::vector<float>{1.0f, 5.0f, 2.0f, 0.0f});  // a run in progress
  legs[1]->get_hold()->add_load(legs[1]->handle_point(), weight(1.0f), c);
  scene.ticks(1);
  ASSERT_TRUE(crossing->is_rider(c));  // through rider_on
  // Its ride ends (a teleport) while it still loads the leg, which knows it already: only the
  // leg's loaders of this very tick make it a rider again.
  c->teleport(Vector3(10, 6.5f, 0), 0.0f);
  ASSERT_FALSE(crossing->is_rider(c));
  scene.ticks(1);  // no load in this tick: last tick's loaders must not count
  EXPECT_FALSE(crossing->is_rider(c));
  legs[1]->get_hold()->add_load(legs[1]->handle_point(), weight(1.0f), c);
  scene.ticks(1);
  EXPECT_TRUE(crossing->is_rider(c));
}

TEST(ZipCrossingOrder, EqualPrioritiesRunInTreeOrder) {
  // The engine guarantee the legs and other same-priority nodes rely on.
  struct Recorder : eng::Node {
    Recorder(std::string n, std::vector<std::string>* log) : eng::Node(std::move(n)), log(log) {
      set_physics_process(true);
    }
    void _physics_process(double) override { log->push_back(name()); }
    std::vector<std::string>* log;
  };
  PhysicsScene s;
  std::vector<std::string> log;
  auto* first = s.root()->add_child(std::make_unique<Recorder>("A", &log));
  first->add_child(std::make_unique<Recorder>("A1", &log));
  s.root()->add_child(std::make_unique<Recorder>("B", &log));
  s.ticks(1);
  EXPECT_THAT(log, ElementsAre("A", "A1", "B"));
}

TEST_F(ZipCrossingTest, ARiderFallenFarBelowTheCableIsSentHomeWithTheKnockReason) {
  build();
  Climber* above = rider_at(Vector3(5, 0.3f, 0));  // the cable is at 9 over x = 5
  Climber* c = rider_at(Vector3(5, -0.5f, 0));
  crossing->mark(above);
  crossing->mark(c);
  ropes[1]->clipped = true;  // clipped again (say, to a ring on the way down)
  take_events();
  scene.ticks(1);
  EXPECT_TRUE(crossing->is_rider(above));
  EXPECT_FALSE(crossing->is_rider(c));
  EXPECT_THAT(ropes[1]->reasons, ElementsAre(ZipCrossing::UNCLIP_REASON, ""));
  const std::vector<std::string> ev = take_events();
  const auto respawned = std::find(ev.begin(), ev.end(), "respawned");
  const auto knocked = std::find(ev.begin(), ev.end(), "knocked " + std::string(ZipCrossing::FALL_REASON));
  ASSERT_NE(respawned, ev.end());
  ASSERT_NE(knocked, ev.end());
  EXPECT_LT(respawned, knocked);
  EXPECT_EQ(c->respawn_position, Vector3(-1, 10.5f, 0));
  EXPECT_FLOAT_EQ(c->respawn_yaw, 1.0f);
  scene.ticks(1);
  EXPECT_VEC_NEAR(c->global_position(), Vector3(-1, 10.5f, 0), 1e-3f);
  EXPECT_EQ(c->respawn_position, Vector3(-1, 10.5f, 0));  // stays for later respawns
  EXPECT_EQ(above->respawn_position, Vector3(5, 0.3f, 0));
}

TEST_F(ZipCrossingTest, PastTheMastTheSecondLegsCableCounts) {
  build();
  EXPECT_NEAR(crossing->cable_y(Vector3(10, 0, 3)), 8.0f, 1e-3f);
  EXPECT_NEAR(crossing->cable_y(Vector3(32, 0, 0)), 4.0f, 1e-3f);
  Climber* c = rider_at(Vector3(32, -4.5f, 0));  // 8.5 below leg 2, far more below leg 1
  crossing->mark(c);
  scene.ticks(2);
  EXPECT_TRUE(crossing->is_rider(c));
}

TEST_F(ZipCrossingTest, ATautTeammateNearARiderRidesTooAndIsRescued) {
  build();
  Climber* a = rider_at(Vector3(5, 5, 0));
  Climber* b = rider_at(Vector3(5, -1, 3));  // 10 m below the cable, 4.2 m from the rider
  Climber* far = rider_at(Vector3(5, 2, 15));
  b->team_taut = true;
  far->team_taut = true;
  scene.ticks(1);
  EXPECT_FALSE(crossing->is_rider(b));  // no rider yet
  crossing->mark(a);
  scene.ticks(1);
  // Marked (unclipped), then rescued in the same tick.
  EXPECT_THAT(ropes[1]->reasons, ElementsAre(ZipCrossing::UNCLIP_REASON));
  EXPECT_FALSE(crossing->is_rider(b));
  EXPECT_EQ(b->respawn_position, Vector3(-1, 10.5f, 0));
  EXPECT_FALSE(crossing->is_rider(far));  // more than 9 m from the rider
  EXPECT_TRUE(ropes[2]->clipped);
  EXPECT_TRUE(crossing->is_rider(a));
}

TEST_F(ZipCrossingTest, RidesEndOnGroundOffTheDeckByTeleportOrLeavingButNotOnTheDeck) {
  build();
  HoldWall::rock(scene.root(), Vector3(21, 4.5f, 0), Vector3(4, 1, 4));   // the mast deck, top at 5
  HoldWall::rock(scene.root(), Vector3(44, 1.5f, 0), Vector3(4, 1, 4));   // the far station, top at 2
  Climber* deck = rider_at(Vector3(21, 6, 0), 1.0f);
  Climber* far = rider_at(Vector3(44, 3, 0), 1.0f);
  Climber* warped = rider_at(Vector3(10, 7, 0));
  Climber* gone = rider_at(Vector3(12, 7, 0));
  for (Climber* c : {deck, far, warped, gone}) crossing->mark(c);
  scene.ticks(90);
  ASSERT_TRUE(deck->grounded);
  ASSERT_TRUE(far->grounded);
  EXPECT_TRUE(crossing->is_rider(deck));
  EXPECT_FALSE(crossing->is_rider(far));
  warped->teleport(Vector3(0, 30, 0), 0.0f);
  EXPECT_FALSE(crossing->is_rider(warped));  // at once
  gone->queue_free();
  scene.ticks(1);
  EXPECT_THAT(crossing->riders(), ElementsAre(deck));
}

TEST_F(ZipCrossingTest, AGroundedRiderStillHoldingAHandleStaysARiderUntilItLetsGo) {
  build();
  // A rider standing on a block under leg 1's parked handle, far from the mast deck.
  const Vector3 handle = legs[0]->handle_point();
  HoldWall::rock(scene.root(), Vector3(handle.x, handle.y - 1.9f, 0), Vector3(3, 1, 3));  // top 1.4 below
  Climber* c = rider_at(handle - Vector3(0.0f, 0.6f, 0.0f), 1.0f);
  const ClimbInputFrame grab = aim_frame(handle + Vector3(0.0f, 0.6f, 2.5f), handle, true, true);
  for (int i = 0; i < 60 && !(c->grounded && (c->hands[0].is_gripped() || c->hands[1].is_gripped())); ++i)
    hold_frame(c, grab, 1);
  ASSERT_TRUE(c->grounded);
  ASSERT_TRUE(c->hands[0].is_gripped() || c->hands[1].is_gripped()) << "no grip on the handle";
  crossing->mark(c);
  hold_frame(c, grab, 20);
  EXPECT_EQ(legs[0]->phase, ZipTrolley::READY);  // standing and holding does not start the run
  EXPECT_TRUE(c->grounded);
  EXPECT_TRUE(crossing->is_rider(c));
  hold_frame(c, ClimbInputFrame(), 5);  // lets go, still on the ground off the deck
  ASSERT_TRUE(c->grounded);
  EXPECT_FALSE(crossing->is_rider(c));
}

}  // namespace
}  // namespace tez::test
