// The mechanism base: the load double buffer under both orders within a tick, the crowd
// table, is_here, the broadcasts, and the builders of holds, sticks, dust and debris.
#include "world/mech/mechanism.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "core/phys_layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_tree.h"
#include "mech_fakes.h"
#include "tests/support/hold_wall.h"
#include "tests/support/physics_scene.h"
#include "world/mech/mech_body.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records the tags of the reports each of its updates saw, and moves its "Arm" node (with a
// hold on it) 1 m along x per update.
class ProbeMech : public Mechanism {
 public:
  ProbeMech() : Mechanism("ProbeMech") {}
  std::string_view net_type() const override { return "probe_mech"; }
  std::vector<std::vector<int>> seen;
  // Left null by default, so only a test that sets it gets a moving part.
  eng::Node3D* arm = nullptr;

 protected:
  void _mech_process(double) override {
    std::vector<int> tags;
    for (const LoadReport& r : current_loads()) tags.push_back(r.tag);
    // Pushed even when no load came in, so seen has one entry per update and its index is the
    // update's number.
    seen.push_back(tags);
    if (arm) arm->set_position(arm->position() + Vector3(1.0f, 0.0f, 0.0f));
  }
};

// Reports one load per tick with the tick number as tag, from its fixed-rate update.
class Reporter : public eng::Node {
 public:
  // The priority places this node before or after the mechanism within a tick: the lower number
  // updates first.
  Reporter(Mechanism* m, int priority) : eng::Node("Reporter"), mech(m) {
    set_physics_process(true);
    set_physics_process_priority(priority);
  }
  eng::Handle<Mechanism> mech;
  int tick = 0;

 protected:
  void _physics_process(double) override {
    // The increment comes before the call, so tags start at 1 and the tag equals the tick in which
    // the report was made.
    if (Mechanism* m = mech.get()) m->on_load(Vector3(0), weight(1.0f), this, ++tick);
  }
};

// Every report is seen by exactly one update, and each update sees exactly one tick's report.
void expect_each_report_once(const std::vector<std::vector<int>>& seen, int ticks) {
  // A multiset keeps duplicates, so a report seen by two updates shows up as a count of 2 and a
  // lost one as 0.
  std::multiset<int> all;
  for (const auto& s : seen) {
    EXPECT_LE(s.size(), 1u);
    all.insert(s.begin(), s.end());
  }
  // Stops before the last tick, because its report may rightly still be waiting when the reporter
  // runs after the mechanism. With 6 ticks, tags 1 to 5 must each appear once.
  for (int t = 1; t < ticks; ++t) EXPECT_EQ(all.count(t), 1u) << "tick " << t;
}

TEST(MechanismLoads, EachUpdateTakesExactlyTheReportsSinceTheLastOneWhateverTheOrder) {
  // The two values put the reporter on either side of the mechanism's own priority; the first and
  // last entries checked below confirm which side it was.
  for (int priority : {-10, 10}) {
    SCOPED_TRACE(priority);
    eng::SceneTree tree;
    auto* m = tree.root()->add_child(std::make_unique<ProbeMech>());
    tree.root()->add_child(std::make_unique<Reporter>(m, priority));
    for (int i = 0; i < 6; ++i) tree.tick(1.0 / 60.0);
    ASSERT_EQ(m->seen.size(), 6u);
    expect_each_report_once(m->seen, 6);
    if (priority < 0) {
      // Reported before the update: the same tick's report.
      EXPECT_THAT(m->seen.front(), ElementsAre(1));
      EXPECT_THAT(m->seen.back(), ElementsAre(6));
    } else {
      // Reported after the update: it counts in the next tick.
      EXPECT_THAT(m->seen.front(), IsEmpty());
      EXPECT_THAT(m->seen.back(), ElementsAre(5));
      // Report 6 has been made but not taken: it sits in the pending buffer until a seventh update
      // would pick it up.
      EXPECT_EQ(m->pending_load_count(), 1u);
    }
  }
}

TEST(MechanismLoads, ReportsFromIntegrationStepsThroughHoldsAndBodiesArriveTagged) {
  PhysicsScene scene;
  auto* m = scene.root()->add_child(std::make_unique<ProbeMech>());
  // The first argument is the parent and the second the mechanism that receives the loads; here
  // they are the same node. Tags 2 and 5 let the test tell the hold's reports from the car's.
  Hold* hold = Mechanism::make_hold(m, m, 2, Mechanism::boxs(Vector3(0.1f)), eng::Transform3D());
  MechBody* car = HoldWall::mech_body(m, Vector3(0, -2, 0), Vector3(1, 0.1f, 1));
  car->mech = eng::Handle<eng::Node>(m);
  car->mech_tag = 5;
  // A body whose integration step (tick step 2, before the updates) reports like a climber.
  auto body = std::make_unique<eng::RigidBody>("Loader");
  // Without gravity the loader stays near (5, 5, 5), clear of the hold and the car, so the loads
  // come from its callback alone and not from contact.
  body->set_use_gravity(false);
  body->add_child(std::make_unique<eng::CollisionShape>("S", eng::Shape::sphere(0.1f)));
  body->set_position(Vector3(5, 5, 5));
  eng::Handle<Hold> h(hold);
  eng::Handle<MechBody> hc(car);
  eng::RigidBody* raw = body.get();
  // The hold and the car are captured as weak handles because the callback could outlive them. The
  // raw pointer is fine because the body owns the callback that uses it.
  body->set_integrate_callback([h, hc, raw](eng::PhysicsWorld&, eng::BodyState&, double) {
    if (Hold* x = h.get()) x->add_load(Vector3(0), weight(0.5f), raw);
    if (MechBody* x = hc.get()) x->add_load(Vector3(0), weight(1.0f), raw);
  });
  scene.root()->add_child(std::move(body));
  scene.ticks(3);
  ASSERT_EQ(m->seen.size(), 3u);
  // Even the first update sees both reports, so loads from the integration step arrive in the same
  // tick, hold before car as the callback sends them.
  for (const auto& s : m->seen) EXPECT_THAT(s, ElementsAre(2, 5));
  // The loads taken by the last update stay readable after it, until the next take replaces them.
  EXPECT_NEAR(m->total_load(2), 0.5f * Mechanism::UNIT_WEIGHT, 0.01f);
  EXPECT_NEAR(m->total_load(5), Mechanism::UNIT_WEIGHT, 0.01f);
  EXPECT_EQ(m->loaded_by_player(), nullptr);  // not a climber
  EXPECT_EQ(m->crowd(), 1);                   // floor(1.5 + 0.3), no climber among them
}

TEST(MechanismLoads, LoadsOnABodyWhoseMechanismIsGoneAreDropped) {
  eng::SceneTree tree;
  auto* m = tree.root()->add_child(std::make_unique<ProbeMech>());
  // Parented to the root, not to the mechanism, so that the hold outlives its owner and can still
  // be loaded afterwards.
  Hold* hold = Mechanism::make_hold(tree.root(), m, 0, Mechanism::boxs(Vector3(0.1f)), eng::Transform3D());
  MechBody* car = tree.root()->make_child<MechBody>();
  car->mech = eng::Handle<eng::Node>(m);
  tree.root()->remove_child(m);  // destroyed
  auto c = cheap_climber("A");
  hold->add_load(Vector3(0), weight(1), c.get());
  car->add_load(Vector3(0), weight(1), c.get());
  EXPECT_FALSE(hold->mech.is_valid());
  EXPECT_FALSE(car->mech.is_valid());
}

// One call of on_load in a table row; two reports with the same climber index stand for that
// climber's two hands.
struct Report {
  int climber;  // index into the climbers; -1 a node that is no climber
  float units;
  int tag;
};
// The reports go in first, then the queries are made with tag, where -1 means every tag. The last
// three fields are the expected total in climber weights, the number of distinct climbers and the
// crowd.
struct CrowdCase {
  const char* what;
  std::vector<Report> reports;
  int tag;
  float units;
  int loaders;
  int crowd;
};

TEST(MechanismLoads, CrowdTable) {
  // The rows fit the larger of the distinct climbers and floor(units + 0.3). A lone climber at
  // 1.75 gives floor(2.05) = 2, while three at 0.2 give floor(0.9) = 0 and so count as 3 by heads.
  // Six units from four climbers still give 4, not 6.
  const std::vector<CrowdCase> cases = {
      {"no report", {}, -1, 0.0f, 0, 0},
      {"one climber, both hands", {{0, 0.5f, 0}, {0, 0.5f, 0}}, -1, 1.0f, 1, 1},
      {"two climbers hanging", {{0, 1, 0}, {1, 1, 0}}, -1, 2.0f, 2, 2},
      {"one climber with 0.75 of rope tension", {{0, 1.75f, 0}}, -1, 1.75f, 1, 2},
      {"a lone climber's hands carry 0.4", {{0, 0.4f, 0}}, -1, 0.4f, 1, 1},
      {"0.7 unit rounds up with 0.3", {{0, 0.7f, 0}}, -1, 0.7f, 1, 1},
      {"three light climbers count as three", {{0, 0.2f, 0}, {1, 0.2f, 0}, {2, 0.2f, 0}}, -1, 0.6f, 3, 3},
      {"four climbers plus two of rope tension", {{0, 2, 0}, {1, 2, 0}, {2, 1, 0}, {3, 1, 0}}, -1, 6.0f, 4, 4},
      {"tag 1 only", {{0, 1, 1}, {1, 1, 2}}, 1, 1.0f, 1, 1},
      {"every tag", {{0, 1, 1}, {1, 1, 2}}, -1, 2.0f, 2, 2},
      {"both hands on different holds", {{0, 0.5f, 1}, {0, 0.5f, 2}}, -1, 1.0f, 1, 1},
      {"a tag without reports", {{0, 1, 1}}, 3, 0.0f, 0, 0},
      {"a report by a node that is no climber", {{-1, 1, 0}}, -1, 1.0f, 0, 1},
  };
  for (const CrowdCase& c : cases) {
    SCOPED_TRACE(c.what);
    eng::SceneTree tree;
    auto* m = tree.root()->add_child(std::make_unique<ProbeMech>());
    std::vector<std::unique_ptr<Climber>> climbers;
    for (int i = 0; i < 4; ++i) climbers.push_back(cheap_climber(eng::fmt("C%d", i)));
    // Stands for index -1: its weight enters the units, but it is not a Climber and so never
    // appears among the loaders.
    eng::Node stranger("Stranger");
    for (const Report& r : c.reports)
      m->on_load(Vector3(0), weight(r.units), r.climber < 0 ? &stranger : climbers[r.climber].get(), r.tag);
    // on_load only fills the pending buffer. Taking by hand, without a tick, makes the reports
    // visible to the queries below.
    m->take_loads();
    EXPECT_NEAR(m->load_units(c.tag), c.units, 1e-4f);
    EXPECT_EQ(static_cast<int>(m->loaders(c.tag).size()), c.loaders);
    EXPECT_EQ(m->crowd(c.tag), c.crowd);
    if (c.loaders > 0) {
      EXPECT_EQ(m->loaded_by_player(c.tag), m->loaders(c.tag).front());
    } else {
      EXPECT_EQ(m->loaded_by_player(c.tag), nullptr);
    }
    // The next take without new reports empties everything.
    m->take_loads();
    EXPECT_EQ(m->total_load(), 0.0f);
    EXPECT_EQ(m->crowd(), 0);
  }
}

TEST(MechanismLoads, LoadersKeepReportOrderAndSkipClimbersThatLeft) {
  // No scene tree is needed here: reporting and taking loads work on a mechanism that was never
  // added to one.
  ProbeMech m;
  auto a = cheap_climber("A"), b = cheap_climber("B"), c = cheap_climber("C");
  // B reports first and again after A, so the expected order B, A shows that loaders are listed by
  // first report, once each, and not by name or by latest report.
  m.on_load(Vector3(0), weight(1), b.get(), 0);
  m.on_load(Vector3(0), weight(1), a.get(), 0);
  m.on_load(Vector3(0), weight(1), b.get(), 0);
  m.on_load(Vector3(0), weight(1), c.get(), 0);
  c.reset();  // leaves between the report and the update
  m.take_loads();
  EXPECT_THAT(m.loaders(), ElementsAre(b.get(), a.get()));
  EXPECT_EQ(m.loaded_by_player(), b.get());
  // Four reports of one unit were made, including the one from C. Losing the climber removes it
  // from the loaders but not its force from the total.
  EXPECT_NEAR(m.load_units(), 4.0f, 1e-4f);  // its weight still counts this tick
}

TEST(MechanismLoads, CrowdRates) {
  // The rate goes in steps: 1 for up to one climber, including zero and negative counts, 2 for two
  // or three, and 2.5 from four on. The values are exact in binary, so plain equality works.
  const std::vector<std::pair<int, float>> table = {{-3, 1.0f}, {0, 1.0f}, {1, 1.0f}, {2, 2.0f},
                                                   {3, 2.0f},  {4, 2.5f}, {9, 2.5f}};
  for (auto [n, rate] : table) EXPECT_EQ(Mechanism::crowd_rate(n), rate) << n;
}

TEST(MechanismIsHere, OnlyClimbersSimulatedAndControlledHere) {
  // Only a climber that is not primary depends on its player root, so these two roots differ in
  // nothing but the answer to takes_local_input.
  FakeRoot local_pad(true), remote(false);
  auto primary = cheap_climber("Primary");
  primary->last_input = ClimbInputFrame();  // input switched off changes nothing
  auto puppet = cheap_climber("Puppet", true, true);
  // Marked primary as well as puppet: being a puppet must win, or a client would treat a climber
  // simulated elsewhere as its own.
  auto client_own = cheap_climber("ClientOwn", true, true);
  Climber* pad = local_pad.add_child(cheap_climber("Pad", false));
  Climber* remote_player = remote.add_child(cheap_climber("Remote", false));
  // Neither primary nor under a player root, so nothing vouches for local control and the answer
  // is no.
  auto loose = cheap_climber("Loose", false);
  eng::Node plain("Plain");
  EXPECT_TRUE(Mechanism::is_here(primary.get()));
  EXPECT_FALSE(Mechanism::is_here(puppet.get()));
  EXPECT_FALSE(Mechanism::is_here(client_own.get()));
  EXPECT_TRUE(Mechanism::is_here(pad));
  EXPECT_FALSE(Mechanism::is_here(remote_player));
  EXPECT_FALSE(Mechanism::is_here(loose.get()));
  EXPECT_FALSE(Mechanism::is_here(&plain));
  EXPECT_FALSE(Mechanism::is_here(nullptr));
}

TEST(MechanismTalk, CreditsAndToastsReachTheirGroupsOnlyFromTheScene) {
  eng::SceneTree tree;
  auto* hud = tree.root()->add_child(std::make_unique<FakeHud>());
  auto* team = tree.root()->add_child(std::make_unique<FakeTeam>());
  auto a = cheap_climber("A"), b = cheap_climber("B");
  // Never added to the tree, so it has no groups to search: its credit and event must reach
  // neither receiver, although both are already listening.
  ProbeMech outside;
  // Weak handles, as a mechanism would store its riders. That lets b be destroyed further down
  // while its entry stays in the list.
  std::vector<eng::Handle<Climber>> riders{eng::Handle<Climber>(a.get()), eng::Handle<Climber>(b.get())};
  outside.credit_team(riders, "beams");
  outside.event("x");
  EXPECT_THAT(team->credits, IsEmpty());
  EXPECT_THAT(hud->toasts, IsEmpty());

  auto* m = tree.root()->add_child(std::make_unique<ProbeMech>());
  EXPECT_TRUE(m->is_in_group("mechanisms"));
  m->credit_team(std::vector<eng::Handle<Climber>>{}, "beams");
  EXPECT_THAT(team->credits, IsEmpty());
  b.reset();  // a stored rider that has left is skipped
  m->credit_team(riders, "beams");
  // Called without a duration, so the 2.2 in the expected toast is the default.
  m->event("Привет");
  m->event("Пока", 1.6f);
  EXPECT_THAT(team->credits, ElementsAre("A:beams"));
  EXPECT_THAT(hud->toasts, ElementsAre("Привет|2.2", "Пока|1.6"));
  // No effects node: none; with one: it.
  EXPECT_EQ(m->juice(), nullptr);
  // The same mechanism has just answered null, so finding this node now shows that the earlier
  // miss was not remembered.
  auto* fx = tree.root()->add_child(std::make_unique<FakeJuice>());
  EXPECT_EQ(m->juice(), fx);
}

TEST(MechanismBuilders, MadeHoldsEnterBeforeTheirShapeAndSwitchLayers) {
  PhysicsScene scene;
  auto* m = scene.root()->add_child(std::make_unique<ProbeMech>());
  // The last argument makes the hold solid, which adds the ENVIRONMENT layer to HOLDS.
  Hold* h = Mechanism::make_hold(m, m, 3, Mechanism::cyl(0.1f, 0.5f), eng::Transform3D(Vector3(0, 1, 0)),
                                 Hold::Kind::KNOB, true);
  EXPECT_EQ(h->parent(), m);
  EXPECT_EQ(h->kind, Hold::Kind::KNOB);
  EXPECT_EQ(h->grip_multiplier, Hold::default_multiplier(Hold::Kind::KNOB));
  EXPECT_EQ(h->mech.get(), m);
  EXPECT_EQ(h->mech_tag, 3);
  EXPECT_FALSE(h->has_cached_shape());  // it was in the scene before its shape
  ASSERT_NE(h->first_shape(), nullptr);
  EXPECT_EQ(h->first_shape()->shape().kind, eng::Shape::Kind::CYLINDER);
  EXPECT_EQ(h->collision_layer(), PhysLayers::HOLDS | PhysLayers::ENVIRONMENT);
  // Switching off clears the whole layer. Switching on again must bring back both bits; restoring
  // HOLDS alone would leave a solid hold that bodies pass through.
  Mechanism::set_hold_enabled(h, false);
  EXPECT_EQ(h->collision_layer(), 0u);
  Mechanism::set_hold_enabled(h, true);
  EXPECT_EQ(h->collision_layer(), PhysLayers::HOLDS | PhysLayers::ENVIRONMENT);
  // Left at the defaults for the last two arguments, which give a BEAM that is not solid and is
  // therefore on HOLDS only.
  Hold* plain = Mechanism::make_hold(m, m, 0, Mechanism::boxs(Vector3(0.1f)), eng::Transform3D());
  EXPECT_EQ(plain->kind, Hold::Kind::BEAM);
  EXPECT_EQ(plain->collision_layer(), PhysLayers::HOLDS);
}

TEST(MechanismBuilders, HoldsAndBodiesOnMovingPartsAreWhereTheUpdateLeftThem) {
  PhysicsScene scene;
  auto* m = scene.root()->add_child(std::make_unique<ProbeMech>());
  m->arm = m->make_child<eng::Node3D>("Arm");
  // Parented to the arm but reporting to the mechanism, so it moves only because its parent does.
  // That is the harder case for keeping the physics pose up to date.
  Mechanism::make_hold(m->arm, m, 0, Mechanism::boxs(Vector3(0.2f)), eng::Transform3D());
  MechBody* car = HoldWall::mech_body(m, Vector3(0, -3, 0), Vector3(1, 0.2f, 1));
  eng::QueryParams holds;
  holds.mask = PhysLayers::HOLDS;
  for (int i = 1; i <= 3; ++i) {
    scene.ticks(1);
    // The next climber step queries the hold where this tick's update put it.
    auto hit = scene.world->intersect_ray(Vector3(i, 2, 0), Vector3(i, -0.5f, 0), holds);
    ASSERT_TRUE(hit) << i;
    EXPECT_NEAR(hit->position.y, 0.1f, 0.02f);
    // The previous position is 1 m away and the hold reaches only 0.1 m to each side, so a hit
    // here would mean a stale pose was left in the physics world.
    EXPECT_FALSE(scene.world->intersect_ray(Vector3(i - 1, 2, 0), Vector3(i - 1, -0.5f, 0), holds));
  }
  // A moving floor posed directly is seen by a query in the same tick.
  car->set_position(Vector3(10, -3, 0));
  eng::QueryParams floors;
  floors.mask = PhysLayers::MECHANISMS;
  auto hit = scene.world->intersect_ray(Vector3(10, 0, 0), Vector3(10, -5, 0), floors);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, car);
  EXPECT_EQ(car->collision_layer(), PhysLayers::MECHANISMS);
  EXPECT_EQ(car->collision_mask(), 0u);
}

TEST(MechanismBuilders, ColourShadesAndUnitDirections) {
  const eng::Color c(0.5f, 0.2f, 1.0f, 0.4f);
  // Darkening scales each channel by 1 - 0.2, so 0.5 becomes 0.4. Lightening moves each channel
  // part of the way to 1: 0.2 + 0.8 * 0.5 = 0.6, and a blue of 1 stays at 1.
  const eng::Color dark = Mechanism::darkened(c, 0.2f);
  const eng::Color light = Mechanism::lightened(c, 0.5f);
  EXPECT_FLOAT_EQ(dark.r, 0.4f);
  EXPECT_FLOAT_EQ(dark.g, 0.16f);
  EXPECT_FLOAT_EQ(dark.b, 0.8f);
  EXPECT_FLOAT_EQ(light.r, 0.75f);
  EXPECT_FLOAT_EQ(light.g, 0.6f);
  EXPECT_FLOAT_EQ(light.b, 1.0f);
  EXPECT_FLOAT_EQ(dark.a, 0.4f);  // alpha kept
  EXPECT_FLOAT_EQ(light.a, 0.4f);

  const Vector3 fallback(0, 0, 1);
  // The first vector has length 5, giving 0.6 and 0.8. The others cannot be normalised to a usable
  // direction, being zero, nearly zero or not finite, and must return the fallback instead of
  // spreading NaN.
  const struct {
    Vector3 v;
    Vector3 want;
  } cases[] = {
      {Vector3(3, 0, 4), Vector3(0.6f, 0, 0.8f)},
      {Vector3(0), fallback},
      {Vector3(1e-8f, 0, 0), fallback},
      {Vector3(INFINITY, 0, 0), fallback},
      {Vector3(NAN, 1, 0), fallback},
  };
  for (const auto& k : cases) {
    const Vector3 got = Mechanism::unit_or(k.v, fallback);
    EXPECT_NEAR(got.x, k.want.x, 1e-6f);
    EXPECT_NEAR(got.y, k.want.y, 1e-6f);
    EXPECT_NEAR(got.z, k.want.z, 1e-6f);
  }
}

TEST(MechanismBuilders, SticksHideWhenShortAndStretchOtherwise) {
  eng::Node3D parent;
  eng::MeshInstance3D* s = Mechanism::unit_stick(&parent, 0.02f, eng::Color(1, 0, 0));
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->cast_shadow());
  // The ends are only 0.0005 apart, too short for a dependable direction, so the stick is hidden.
  // The next call must also show it again, since the same stick is reused.
  Mechanism::place_stick(s, Vector3(1, 1, 1), Vector3(1.0005f, 1, 1));
  EXPECT_FALSE(s->is_visible());
  Mechanism::place_stick(s, Vector3(0, 0, 0), Vector3(0, 0, 2));
  EXPECT_TRUE(s->is_visible());
  const eng::Transform3D& t = s->transform();
  // The stick's mesh is one unit long along its local y, so the length of that basis vector is the
  // stretch. From z = 0 to z = 2 it is 2, with the origin at the midpoint, 1.
  EXPECT_NEAR(glm::length(t.basis.y()), 2.0f, 1e-4f);
  EXPECT_NEAR(t.basis.y().z, 2.0f, 1e-4f);
  EXPECT_NEAR(t.origin.z, 1.0f, 1e-5f);
  // The unit tip (0, 0.5, 0) lands on b.
  EXPECT_NEAR(t.xform(Vector3(0, 0.5f, 0)).z, 2.0f, 1e-4f);
}

TEST(MechanismBuilders, DebrisAndDustOnlyInTheSceneAndTheyGoAway) {
  ProbeMech outside;
  eng::Node3D part("Part");
  // Debris is added to the scene, not to the mechanism, so without a tree there is nowhere to put
  // it. The caller gets null and has to allow for that.
  EXPECT_EQ(outside.spawn_debris(&part, eng::Shape::sphere(0.1f), eng::Transform3D(), Vector3(0), Vector3(0)), nullptr);
  outside.dust(Vector3(0), 5);

  PhysicsScene scene;
  auto* m = scene.root()->add_child(std::make_unique<ProbeMech>());
  auto* src = m->make_child<eng::Node3D>("Src");
  src->set_position(Vector3(1, 2, 3));
  src->add_child(std::make_unique<eng::MeshInstance3D>(nullptr, nullptr, "M1"));
  // A child without a mesh, there to show that only the mesh parts are carried over to the debris.
  src->make_child<eng::Node3D>("NotAMesh");
  // Counted after the mechanism was added, so later differences come only from debris and puffs,
  // which become children of the root.
  const std::size_t before = scene.root()->child_count();
  eng::DebrisBody* d = m->spawn_debris(src, eng::Shape::sphere(0.1f), eng::Transform3D(), Vector3(0, 0, 2),
                                      Vector3(1, 0, 0), 0.5);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->parent(), scene.root());
  // On no layer, so masks cannot find it: debris falls against the surroundings but does not block
  // climbers or answer their queries.
  EXPECT_EQ(d->collision_layer(), 0u);
  EXPECT_EQ(d->collision_mask(), PhysLayers::ENVIRONMENT);
  EXPECT_EQ(d->mass(), Mechanism::DEBRIS_MASS);
  EXPECT_NEAR(glm::distance(d->global_position(), Vector3(1, 2, 3)), 0.0f, 1e-5f);
  int meshes = 0;
  // Each successful cast adds 1, as the comparison converts to an int.
  for (const auto& c : d->children()) meshes += dynamic_cast<eng::MeshInstance3D*>(c.get()) != nullptr;
  EXPECT_EQ(meshes, 1);
  EXPECT_NEAR(d->linear_velocity().z, 2.0f, 1e-4f);

  m->dust(Vector3(0, 1, 0), 4, 0.05f);
  EXPECT_EQ(scene.root()->child_count(), before + 1 + 4);
  // 80 ticks are about 1.33 s, past both lifetimes. The debris has been freed by then, so d must
  // not be used after this line.
  scene.ticks(80);  // debris life 0.5 s, puffs at most 1.1 s
  EXPECT_EQ(scene.root()->child_count(), before);
}

}  // namespace
}  // namespace tez::test
