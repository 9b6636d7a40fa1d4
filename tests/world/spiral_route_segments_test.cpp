// The route's segment kinds, each laid alone on the wide face of a test mountain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/touch_mode.h"
#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/expect_vec_near.h"
#include "tests/support/node_query.h"
#include "world/belay_ring.h"
#include "world/control_label.h"
#include "world/env/waterfall.h"
#include "world/env/wind_sock.h"
#include "world/env/wind_zone.h"
#include "world/level_builder.h"
#include "world/mech/lift_pair.h"
#include "world/mech/rock_chute.h"
#include "world/mech/steam_pipe.h"
#include "core/phys_layers.h"
#include "world/spiral_route.h"

namespace tez {
namespace {

using test::children_of;
using test::descendants_of;
using eng::Vector3;
using Seg = SpiralRoute::Segment;
using Kind = SpiralRoute::SegKind;

// One millimetre of slack: expected positions are written as plain sums from the starting cursor,
// while the route's values pass through face frames and node transforms in single precision.
constexpr float kEps = 1e-3f;
constexpr Vector3 kCentre{400.0f, 0.0f, 400.0f};

// A small base tier and, above it, one wide tapered tier of ten faces (about 43 m wide).
std::vector<SpiralRoute::Tier> test_tiers(float height) {
  // The first entry's height of 10 m is what puts the wide tier's foot at 10 m. Ten sides at
  // radius 70 give a face of 2 * 70 * sin(18 degrees), about 43 m, so every kind fits on one face
  // and no corner gets in between. The tier index in these tests is therefore 1, which is where
  // the "T1_" group names and the "1.0" labels come from.
  return {{8.0f, 10.0f, 8, {0.6f, 0.5f, 0.4f}, {0.5f, 0.7f, 0.4f}},
          {70.0f, height, 10, {0.6f, 0.5f, 0.4f}, {0.5f, 0.7f, 0.4f}}};
}

// Builds routes on a bare LevelBuilder and a made-up mountain, so that a segment can be measured
// without the rest of the level. Each call of route() hangs another node under the tree's root.
// Searches therefore have to start at the route's own root; starting at the tree's root would mix
// the pieces of several routes in one test.
class SegmentTest : public ::testing::Test {
 protected:
  // The last argument 0 of setenv keeps a TEZ_ASSET_ROOT that is already in the environment; the
  // source directory is only the fallback.
  void SetUp() override {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    // The touch mode is reset through a static call, so it is not tied to this fixture. Resetting
    // it both here and in TearDown keeps tests from passing their setting on to the next one.
    TouchMode::reset_for_tests();
    // Slopers draw from this second stream, so it gets a fixed start here before a segment is
    // laid.
    lb._rng2.seed(LevelBuilder::SEED2);
  }
  void TearDown() override { TouchMode::reset_for_tests(); }

  // A route on face 0 of the wide tier, cursor 10 m right of the face's middle at its foot.
  std::unique_ptr<SpiralRoute> route(float tier_height = 40.0f) {
    // The route keeps working with the fixture's builder, so it must not outlive the fixture. Its
    // nodes belong to the scene tree, not to the returned object, and stay there when the route
    // object goes.
    auto r = std::make_unique<SpiralRoute>(lb);
    r->use_mountain(kCentre, test_tiers(tier_height), {0.0f, 0.2f}, {0.0f, 10.0f});
    r->root = tree.root()->make_child<eng::Node3D>("RouteTest");
    r->current = r->root;
    // start_tier places the cursor itself, so the cursor's x can be set only after it. From x = 10
    // the route runs towards smaller x: the longest segment in the tests, 13.5 m, ends at -3.5,
    // far from the left edge at about -21.
    r->start_tier(1, r->frame(1, 0).alpha);
    r->cx = 10.0f;
    return r;
  }

  eng::SceneTree tree;
  LevelBuilder lb;  // only its fixture builders and second stream; never built
};

// What one segment must leave behind, measured from the cursor before it was laid. The advance is
// how far the cursor's x falls and the climb is how far its floor rises. Waypoints are listed in
// the order they are recorded, with the landing or top last.
struct KindCase {
  Seg entry;
  const char* group;
  float advance;
  float climb;
  std::vector<std::string> waypoints;
  const char* ring;
  const char* plaque;  // none for the column
  // The kind's own keep-out: face point (X(s), y + dy, z) and radius; radius 0 has none.
  float ko_s, ko_dy, ko_z, ko_r;
  // The key under which the kind registers its moving parts, and how many it registers. Several
  // kinds can share a key, as the wheel and the gear do.
  const char* mech;
  std::size_t mechs;
};

// Runs each kind through the route's normal entry point and compares cursor, records and scene
// nodes with the table. For the trapeze, the cursor goes from (10, 10) to (0.4, 10.4), and the
// keep-out lies at x = 6, y = 12.5, 1 m out of the face, with radius 3.5.
TEST_F(SegmentTest, EachKindLaysItsGroupDecksRingPlaqueKeepOutAndMechanisms) {
  // Sized and counted kinds state the argument they are built with, and their numbers hold for
  // that argument alone. The two hooks rows show the link: 9.0 by 4.0 advances 11.6 and climbs
  // 3.5, while 7.5 by 3.5 advances 10.1 and climbs 3.0.
  const KindCase cases[] = {
      {Seg::climb(4.5f, "wobbly"), "T1_0_climb", 2.7f, 4.5f, {"1.0 площадка у колонны", "1.0 верх колонны"},
       "Кольцо у колонны 1.0", nullptr, 0, 0, 0, 0, "wobbly", 3},
      {Seg::of(Kind::TRAPEZE), "T1_0_trapeze", 9.6f, 0.4f, {"1.0 старт трапеций", "1.0 после трапеций"},
       "Кольцо у трапеций", "ТРАПЕЦИИ\nWASD — раскачка\nSpace — прыжок к следующей", 4.0f, 2.5f, 1.0f, 3.5f, "swing", 2},
      {Seg::of(Kind::ROTTEN), "T1_0_rotten", 7.6f, 0.5f, {"1.0 после балок"}, "Кольцо у гнилых балок",
       "ГНИЛЫЕ БАЛКИ\nтрещат и ломаются\nчерез 2 секунды!", 3.0f, 2.0f, 0.8f, 3.0f, "rotten", 6},
      {Seg::of(Kind::BOARDS), "T1_0_boards", 10.5f, 0.9f, {"1.0 после досок"}, "Кольцо у досок-качелей",
       "ДОСКИ НА ЦЕПЯХ\nкренятся к руке —\nдержись ближе к середине", 4.6f, 2.5f, 0.8f, 4.0f, "board", 3},
      {Seg::counted(Kind::SINKERS, 4), "T1_0_sinkers", 10.1f, 3.1f, {"1.0 после платформ"},
       "Кольцо у тонущих платформ", "ТОНУЩИЕ ПЛАТФОРМЫ\nпод весом уходят вниз —\nпрыгай дальше!", 4.05f, 1.0f, 1.0f,
       5.05f, "sinker", 4},
      {Seg::of(Kind::HOIST), "T1_0_hoist", 4.4f, 6.5f, {"1.0 верх подъёмника"}, "Кольцо у подъёмника",
       "ПОДЪЁМНИК\nвстань в кабину, держись за цепь\nи жми Shift", 1.5f, 3.0f, 1.0f, 3.0f, "hoist", 1},
      {Seg::of(Kind::TWIN), "T1_0_twin", 6.4f, 6.5f, {"1.0 у кабин-близнецов", "1.0 верх кабин"},
       "Кольцо у кабин-близнецов", "КАБИНЫ-БЛИЗНЕЦЫ\nв левой — цепь: Shift — вверх,\nправая уедет вниз", 2.2f, 3.0f,
       1.0f, 3.5f, "twin", 1},
      {Seg::hooks(9.0f, 4.0f, false), "T1_0_hooks", 11.6f, 3.5f, {"1.0 станция крюков", "1.0 верхняя станция"},
       "Кольцо у канатки", "КАНАТКА С КРЮКАМИ\nпрыгни и хватай ручку —\nотпустит у станции", 4.5f, 3.0f, 1.0f, 5.5f,
       "hooks", 1},
      {Seg::hooks(7.5f, 3.5f, true), "T1_0_hooks", 10.1f, 3.0f, {"1.0 станция крюков", "1.0 верхняя станция"},
       "Кольцо у канатки", "КРЮКИ С БРЁВНАМИ\nприжми ноги: Ctrl / Q", 3.75f, 2.75f, 1.0f, 4.75f, "hooks", 1},
      {Seg::cradle(8.0f, 4.0f), "T1_0_cradle", 12.6f, 4.0f, {"1.0 станция люльки", "1.0 после люльки"},
       "Кольцо у люльки", "ЛЮЛЬКА\nждёт на станции 3 секунды —\nзаходи и стой спокойно", 5.7f, 2.0f, 1.0f, 5.5f,
       "cradle", 1},
      {Seg::wheel(2.8f, "wheel"), "T1_0_wheel", 7.2f, 5.0f, {"1.0 под колесом", "1.0 после колеса"},
       "Кольцо у колеса", "КОЛЕСО\nхватай перекладину внизу,\nнаверху — Space на уступ", 1.6f, 4.5f, 0.6f, 3.8f,
       "wheel", 1},
      {Seg::wheel(2.4f, "gear"), "T1_0_gear", 6.8f, 4.6f, {"1.0 под шестернёй", "1.0 после колеса"},
       "Кольцо у шестерни", "ШЕСТЕРНЯ\nвиси на перекладине,\nсверху прыгай влево", 1.6f, 4.1f, 0.6f, 3.4f, "wheel",
       1},
      {Seg::sized(Kind::PIPES, 7.0f), "T1_0_pipes", 7.3f, 0.3f, {"1.0 у паровых труб", "1.0 после паровых труб"},
       "Кольцо у паровых труб", "ПАРОВЫЕ ТРУБЫ\nшипит — сейчас обдаст паром!\nпережидай на вентилях", 3.5f, 1.5f, 0.8f,
       4.3f, "steam", 3},
      {Seg::sized(Kind::WATERFALL, 4.5f), "T1_0_waterfall", 3.2f, 4.5f, {"1.0 у водопада", "1.0 над водопадом"},
       "Кольцо у водопада 1.0", "ВОДОПАД\nсмывает магнезию, рука скользит —\nпроходи быстро или сбоку по сухому", 0, 0,
       0, 0, "waterfall", 1},
      {Seg::sized(Kind::WIND, 6.3f), "T1_0_wind", 6.3f, 0.3f,
       {"1.0 укрытие от ветра", "1.0 островок на ветру", "1.0 после ветреного траверса"}, "Кольцо у ветреного траверса",
       "ПОРЫВЫ ВЕТРА\nв порыв — держись двумя руками,\nпрыгай в затишье!", 3.15f, 1.5f, 1.0f, 3.95f, "wind", 1},
      {Seg::of(Kind::ICICLES), "T1_0_icicles", 3.5f, 3.6f, {"1.0 под ледяным карнизом", "1.0 на ледяном карнизе"},
       "Кольцо под сосульками", "СОСУЛЬКИ\nдержись как за шест — спокойно!\nс разгона — отломится", 1.825f, 2.0f, 1.0f,
       2.8f, "icicle", 3},
      {Seg::counted(Kind::PENDULUM, 3), "T1_0_pendulum", 11.7f, 0.0f, {"1.0 перед маятниками", "1.0 после маятников"},
       "Кольцо у маятников", "БРЁВНА-МАЯТНИКИ\nпроходи, когда бревно\nушло в сторону", 5.85f, 1.5f, 1.5f, 7.05f,
       "pendulum", 3},
      {Seg::counted(Kind::ROCKFALL, 3), "T1_0_rockfall", 13.5f, 0.0f,
       {"1.0 козырёк перед камнепадом", "1.0 после камнепада"}, "Кольцо у камнепада",
       "КАМНЕПАД\nгрохот и пыль — жди под козырьком,\nв затишье — бегом!", 6.75f, 2.0f, 0.8f, 7.75f, "rockfall", 1},
      {Seg::counted(Kind::ICE_BRIDGE, 6), "T1_0_ice_bridge", 11.7f, 0.0f,
       {"1.0 разбег перед ледяным мостом", "1.0 после ледяного моста"}, "Кольцо у ледяного моста",
       "ЛЕДЯНОЙ МОСТ\nплиты трещат под ногами —\nразбегись и не останавливайся!", 5.85f, 1.0f, 1.0f, 6.85f,
       "ice_bridge", 1},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.group);
    // A fresh route per row starts again at segment number 0, which the expected group names and
    // labels rely on.
    auto r = route();
    // The starting cursor and face must be read before _run, because laying the segment moves the
    // cursor and all expectations are offsets from here.
    const float x0 = r->cx;
    const float y = r->cy;
    const int face = r->fr.k;
    eng::Log::Capture log;
    r->_run(c.entry);
    // This is the warning for a segment that is too wide for its face. Together with the single
    // group and the unchanged face below, its absence shows that the segment was laid directly,
    // with no corner before it.
    EXPECT_FALSE(log.contains(eng::Log::Level::Warning, "не помещается"));

    // One group, named after the kind (or the wheel's style) and the number it took.
    ASSERT_EQ(r->root->children().size(), 1u);
    eng::Node* g = r->root->children().front().get();
    EXPECT_EQ(g->name(), c.group);
    EXPECT_EQ(r->seg, 1);
    EXPECT_EQ(r->fr.k, face);
    EXPECT_NEAR(r->cx, x0 - c.advance, kEps);
    EXPECT_NEAR(r->cy, y + c.climb, kEps);

    std::vector<std::string> names;
    for (const auto& w : r->waypoints) names.push_back(w.name);
    EXPECT_EQ(names, c.waypoints);
    for (const auto& w : r->waypoints) EXPECT_FLOAT_EQ(w.yaw, r->fr.facing_yaw()) << w.name;
    // The landing's waypoint stands where the segment climbs to.
    if (!r->decks.empty() && r->decks.back().title == c.waypoints.back()) {
      // Reached only if the last deck carries the last waypoint's title. Kinds that end on a
      // column's top have no such deck, and for them the cursor checks above cover the end point.
      EXPECT_NEAR(r->decks.back().y, y + c.climb, kEps);
      EXPECT_NEAR(r->decks.back().xl, x0 - c.advance, kEps);
    }

    // The ring, with its respawn on the start floor: at standing height, in front of the face,
    // over the start deck or the floor the segment starts from (the landing or column top
    // before it, which reaches right of the cursor).
    const auto rings = descendants_of<BelayRing>(g);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0]->ring_name, c.ring);
    // In face coordinates x runs along the face, y is the height and z the distance out of the
    // face, so the respawn can be checked without regard to which way the face looks.
    const Vector3 spawn = r->fr.local_of(rings[0]->spawn_point);
    EXPECT_NEAR(spawn.y, y + 0.71f, 0.011f);
    EXPECT_GT(spawn.z, 0.5f);
    // A first deck that reaches right of the starting cursor is a start deck. The sinkers' only
    // deck is their landing, with its right end 8.1 m left of the start, so the pointer stays null
    // and the respawn must lie within a metre right of the cursor, on the floor laid before.
    const SpiralRoute::DeckRecord* start =
        !r->decks.empty() && r->decks.front().xr > x0 ? &r->decks.front() : nullptr;
    if (start) {
      EXPECT_NEAR(start->y, y, kEps);
      EXPECT_GE(spawn.x, start->xl);
      EXPECT_LT(spawn.x, x0 + 1.0f);
      EXPECT_LT(spawn.z, start->depth);
    } else {
      EXPECT_GT(spawn.x, x0);
      EXPECT_LT(spawn.x, x0 + 1.0f);
    }
    EXPECT_FLOAT_EQ(rings[0]->spawn_yaw, r->fr.facing_yaw());

    const auto labels = descendants_of<ControlLabel>(g);
    if (c.plaque) {
      ASSERT_EQ(labels.size(), 1u);
      EXPECT_EQ(labels[0]->text, c.plaque);
    } else {
      EXPECT_TRUE(labels.empty());
    }

    if (c.ko_r > 0.0f) {
      // The kind's own keep-out is expected to be the last one recorded, after those of its decks.
      // Recording another one after it would make this check read the wrong entry.
      const SpiralRoute::Keepout& k = r->keepouts.back();
      EXPECT_VEC_NEAR(k.point, r->fr.p(x0 - c.ko_s, y + c.ko_dy, c.ko_z), kEps);
      EXPECT_NEAR(k.radius, c.ko_r, kEps);
    }
    // Every deck keeps decoration off besides.
    EXPECT_GE(r->keepouts.size(), r->decks.size() + (c.ko_r > 0.0f ? 1 : 0));

    EXPECT_EQ(r->mechs_of(c.mech).size(), c.mechs);
    // The count under the expected key is right already; summing over all keys shows that nothing
    // was registered under another one as well.
    std::size_t registered = 0;
    for (const auto& [key, list] : r->mechs) registered += list.size();
    EXPECT_EQ(registered, c.mechs) << "only the kind's own key";
    for (eng::Node* m : r->mechs_of(c.mech)) EXPECT_EQ(m->parent(), g);
  }
}

// The expected counts fit one rule: the span from 1.3 m above the floor to 0.42 m below the top,
// divided by 0.58 m, rounded up, plus one. A 4.5 m column has a span of 2.78 m, which gives 4.8,
// so 5 gaps and 6 holds. At 2.0 m the span is 0.28 m and two holds remain.
TEST_F(SegmentTest, ColumnsGetOneHoldPerRowFromOnePointThreeMetresToTheTop) {
  struct Case {
    float dy;
    std::size_t holds;
  };
  for (const Case c : {Case{4.5f, 6}, Case{5.0f, 7}, Case{4.0f, 5}, Case{2.5f, 3}, Case{2.0f, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.dy << " m");
    auto r = route();
    const float y = r->cy;
    r->_run(Seg::climb(c.dy, "pegs"));
    std::vector<Hold*> pegs;
    // The "pegs" style makes BEAM holds, so filtering on that kind leaves out the lips. The search
    // returns them in the order they were laid, from the bottom up, which is why front and back
    // are the lowest and highest rows.
    for (Hold* h : descendants_of<Hold>(r->root))
      if (h->kind == Hold::Kind::BEAM) pegs.push_back(h);
    ASSERT_EQ(pegs.size(), c.holds);
    EXPECT_NEAR(r->fr.local_of(pegs.front()->global_position()).y, y + 1.3f, kEps);
    // 1.72 is 1.3 + 0.42, the height at which the first and last rows would meet. The top distance
    // can be asked for only above it.
    if (c.dy > 1.72f) {
      EXPECT_NEAR(r->fr.local_of(pegs.back()->global_position()).y, y + c.dy - 0.42f, kEps);
    }
    // The cursor stands on the column's top, at its left edge.
    EXPECT_NEAR(r->cy, y + c.dy, kEps);
    const auto* top = r->find_waypoint("1.0 верх колонны");
    ASSERT_NE(top, nullptr);
    // Waypoints stand 0.72 m above the floor they mark, so the column's top surface is found by
    // taking that off.
    EXPECT_NEAR(top->pos.y, y + c.dy + 0.72f, kEps);
  }
}

// The platforms stand 1.75 m apart and rise 0.65 m each, so the fourth rests 2.6 m above the
// start. The landing is another 0.5 m up, which makes the segment's climb of 3.1 m.
TEST_F(SegmentTest, FourSinkersRiseInSteps) {
  auto r = route();
  const float x0 = r->cx;
  const float y = r->cy;
  r->_run(Seg::counted(Kind::SINKERS, 4));
  const auto lifts = r->mechs_of("sinker");
  ASSERT_EQ(lifts.size(), 4u);
  const float at[] = {1.7f, 3.45f, 5.2f, 6.95f};
  for (std::size_t i = 0; i < 4; ++i) {
    auto* lift = dynamic_cast<LiftPair*>(lifts[i]);
    ASSERT_NE(lift, nullptr);
    const Vector3 p = r->fr.local_of(lift->global_position());
    EXPECT_NEAR(p.x, x0 - at[i], kEps);
    // Resting at the top of its 1.8 m travel, 0.65 m above the one before.
    EXPECT_NEAR(p.y + lift->start_s, y + 0.65f * float(i + 1), kEps);
    EXPECT_EQ(lift->style, "sinker");
    EXPECT_FALSE(lift->hoist);
  }
  const auto* landing = r->find_deck("1.0 после платформ");
  ASSERT_NE(landing, nullptr);
  EXPECT_NEAR(landing->xl, x0 - 10.1f, kEps);
  EXPECT_NEAR(landing->xr, x0 - 8.1f, kEps);
  EXPECT_NEAR(landing->y, y + 3.1f, kEps);
  // No start deck: the landing is the only floor.
  EXPECT_EQ(r->decks.size(), 1u);
}

// The four joints are 1.62 m apart and centred on the 7 m, with 1.07 m left at either end. A pipe
// of 1.28 m between two joints leaves 0.34 m free, so the valves stay clear of the pipes. The
// pipes' middles are at 1.88, 3.5 and 5.12 m.
TEST_F(SegmentTest, SevenMetresOfPipesHaveFourJointsAndThreeStaggeredPipes) {
  auto r = route();
  const float x0 = r->cx;
  r->_run(Seg::sized(Kind::PIPES, 7.0f));
  std::vector<float> valves;
  for (Hold* h : descendants_of<Hold>(r->root))
    if (h->kind == Hold::Kind::JUG) {
      // Turned into the distance travelled from the start, which grows along the route, whereas
      // the face's own x falls.
      valves.push_back(x0 - r->fr.local_of(h->global_position()).x);
      EXPECT_EQ(h->get_meta("hint").as_string(), "Холодный вентиль — пережди здесь выброс пара");
      EXPECT_FALSE(h->solid);
    }
  ASSERT_EQ(valves.size(), 4u);
  const float joints[] = {1.07f, 2.69f, 4.31f, 5.93f};
  for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR(valves[j], joints[j], kEps);
  const auto pipes = r->mechs_of("steam");
  ASSERT_EQ(pipes.size(), 3u);
  for (std::size_t j = 0; j < 3; ++j) {
    auto* pipe = dynamic_cast<SteamPipe*>(pipes[j]);
    ASSERT_NE(pipe, nullptr);
    EXPECT_NEAR(pipe->length, 1.28f, kEps);
    // Each pipe between two joints, bursting a third of a cycle after the one before.
    EXPECT_NEAR(x0 - r->fr.local_of(pipe->global_position()).x, (joints[j] + joints[j + 1]) / 2.0f, kEps);
    // With a cycle of 7.4 s the offsets are 8.0, about 5.53 and about 3.07: each is a third of the
    // cycle smaller than the one before, and the smaller offset bursts later.
    EXPECT_NEAR(pipe->offset, 7.4 * (1.0 - double(j) / 3.0) + 0.6, 1e-4);
  }
}

// The lane's top fits the height left in the tier less 0.2 m, held between 4.5 and 9 m. For 3 m
// left, 2.8 is raised to 4.5; 7.2 gives 7.0 as it is; for 40 m, 39.8 is cut to 9.
TEST_F(SegmentTest, RockfallLanesReachUpToTheTierTopWithinTheirLimitsAndRunHalfACycleApart) {
  struct Case {
    float tier_height;  // the tier's foot is at 10 m, the cursor there
    float lane_top;
  };
  for (const Case c : {Case{3.0f, 4.5f}, Case{7.2f, 7.0f}, Case{40.0f, 9.0f}}) {
    SCOPED_TRACE(::testing::Message() << "tier " << c.tier_height << " m high");
    auto r = route(c.tier_height);
    const float y = r->cy;
    const float x0 = r->cx;
    eng::Log::Capture quiet;
    r->_run(Seg::counted(Kind::ROCKFALL, 3));
    const auto chutes = r->mechs_of("rockfall");
    ASSERT_EQ(chutes.size(), 1u);
    auto* chute = dynamic_cast<RockChute*>(chutes[0]);
    ASSERT_NE(chute, nullptr);
    ASSERT_EQ(chute->lanes().size(), 3u);
    EXPECT_VEC_NEAR(chute->out_dir, r->fr.nh, kEps);
    for (std::size_t i = 0; i < 3; ++i) {
      const auto& lane = chute->lanes()[i];
      const Vector3 top = r->fr.local_of(lane.top);
      EXPECT_NEAR(top.y - y, c.lane_top, kEps);
      // The lanes are 3.8 m apart, at 2.95, 6.75 and 10.55 m. The middle one lies at half of the
      // 13.5 m advance.
      EXPECT_NEAR(x0 - top.x, 2.95f + 3.8f * float(i), kEps);
      EXPECT_NEAR(r->fr.local_of(lane.bottom).y, y + 0.3f, kEps);
      // The offsets are 0, a half and one whole period, so neighbouring lanes alternate while the
      // first and the third fall together.
      EXPECT_NEAR(lane.offset, 0.5 * double(i) * chute->period, 1e-5);
    }
    // The ledge and the landing are level with the start.
    EXPECT_NEAR(r->cy, y, kEps);
    EXPECT_NE(descendants_of<eng::StaticBody>(r->root).empty(), true);
    bool ledge = false;
    for (auto* b : descendants_of<eng::StaticBody>(r->root)) ledge = ledge || b->name() == "RockLedge";
    EXPECT_TRUE(ledge);
  }
}

TEST_F(SegmentTest, TheWindPlaqueDropsOnAFaceTooNarrowAboveTheDeck) {
  struct Case {
    float from_right_edge;  // cursor distance from the face's right edge at plaque height
    float plaque_dy;
  };
  for (const Case c : {Case{3.0f, 2.75f}, Case{1.0f, 2.4f}, Case{0.8f, 2.4f}}) {
    SCOPED_TRACE(::testing::Message() << c.from_right_edge << " m from the edge");
    auto r = route();
    const float y = r->cy;
    // The face tapers, so its half width must be taken at the plaque's height, not at the floor.
    // Measured at the foot, the distance to the edge would come out too large.
    r->cx = r->fr.hw(y + 2.75f) - c.from_right_edge;
    r->_run(Seg::sized(Kind::WIND, 6.3f));
    const auto labels = descendants_of<ControlLabel>(r->root);
    ASSERT_EQ(labels.size(), 1u);
    // The label stands a little out of the leaning board.
    EXPECT_NEAR(r->fr.local_of(labels[0]->global_position()).y, y + c.plaque_dy, 0.01f);
  }
}

TEST_F(SegmentTest, TheWindTraverseBlowsAlongTheRouteAndItsSockShowsThatZone) {
  auto r = route();
  const float x0 = r->cx;
  const float y = r->cy;
  r->_run(Seg::sized(Kind::WIND, 6.3f));
  const auto zones = r->mechs_of("wind");
  ASSERT_EQ(zones.size(), 1u);
  auto* zone = dynamic_cast<WindZone*>(zones[0]);
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->shape, WindZone::BOX);
  EXPECT_FLOAT_EQ(zone->strength, 15.0f);
  // The route runs against the face's x axis, hence the minus sign: the wind pushes forwards along
  // the route and also out from the wall. The two parts do not add up to unit length, so the sum
  // is normalized before comparing.
  EXPECT_VEC_NEAR(zone->dir, glm::normalize(r->fr.t * -0.8f + r->fr.nh * 0.45f), kEps);
  // The zone covers the rail and the island; the shelter deck's windbreak end does not.
  EXPECT_TRUE(zone->contains(r->fr.p(x0 - 2.0f, y + 2.05f, 0.95f)));
  EXPECT_TRUE(zone->contains(r->fr.p(x0 - 3.4f, y + 1.0f, 1.0f)));
  // Just 0.1 m right of the start is already outside the zone, so a climber waiting at that end of
  // the deck feels no gust from it.
  EXPECT_FALSE(zone->contains(r->fr.p(x0 + 0.1f, y + 1.0f, 1.0f)));
  const auto socks = descendants_of<WindSock>(r->root);
  ASSERT_EQ(socks.size(), 1u);
  // Compares identity, not values: the sock has to follow the very zone that blows here, or it
  // could show calm during a gust.
  EXPECT_EQ(socks[0]->zone.get(), zone);
  // The shelter on the start deck.
  const EnvSample calm = EnvZone::sample(r->fr.p(x0 - 0.55f, y + 1.0f, 1.0f));
  EXPECT_TRUE(calm.shelter);
  // The rail is one grabbable iron bar with its hint.
  int rails = 0;
  for (Hold* h : descendants_of<Hold>(r->root))
    if (h->has_meta("hint") && h->get_meta("hint").as_string() == "Порыв ветра — держись ОБЕИМИ руками!") ++rails;
  EXPECT_EQ(rails, 1);
}

TEST_F(SegmentTest, TheWaterfallFallsDownTheColumnFrontToTheDeck) {
  auto r = route();
  const float x0 = r->cx;
  const float y = r->cy;
  // Must be set before _run, since both the group's name and the water's seed take the number: 10
  // * 1 + 3 = 13.
  r->seg = 3;
  r->_run(Seg::sized(Kind::WATERFALL, 4.5f));
  const auto falls = r->mechs_of("waterfall");
  ASSERT_EQ(falls.size(), 1u);
  auto* fall = dynamic_cast<Waterfall*>(falls[0]);
  ASSERT_NE(fall, nullptr);
  EXPECT_FLOAT_EQ(fall->width, 1.25f);
  EXPECT_NEAR(fall->height, 4.2f, kEps);
  EXPECT_FLOAT_EQ(fall->water_seed, 13.0f);  // ten per tier plus the segment number
  const Vector3 lip = r->fr.local_of(fall->global_position());
  EXPECT_NEAR(lip.x, x0 - 1.75f - 0.3f, kEps);
  EXPECT_NEAR(lip.y, y + 4.2f, kEps);
  // The wet holds hang in the water; the dry crimps beside it do not.
  int wet = 0, dry = 0;
  for (Hold* h : descendants_of<Hold>(r->root)) {
    // Lips are the edges of decks and column tops, not climbing holds on the column, so they count
    // as neither wet nor dry.
    if (h->kind == Hold::Kind::LIP) continue;
    const bool in = fall->contains(h->global_position());
    if (h->kind == Hold::Kind::CRIMP) {
      ++dry;
      EXPECT_FALSE(in);
    } else {
      ++wet;
      EXPECT_TRUE(in);
      EXPECT_TRUE(h->has_meta("hint"));
    }
  }
  EXPECT_EQ(wet, 6);
  EXPECT_EQ(dry, 3);
  EXPECT_EQ(r->current->name(), "T1_3_waterfall");
}

TEST_F(SegmentTest, HookLogsHangOnTheLimbLayerUnderTheHandles) {
  auto r = route();
  r->_run(Seg::hooks(7.5f, 3.5f, true));
  std::vector<eng::StaticBody*> logs;
  for (auto* b : descendants_of<eng::StaticBody>(r->root))
    if (b->has_meta("knock_reason")) logs.push_back(b);
  // The logs are recognised by their metadata, because a StaticBody search also returns floors and
  // holds.
  ASSERT_EQ(logs.size(), 2u);
  for (auto* log : logs) {
    EXPECT_EQ(log->collision_layer(), PhysLayers::LIMBS);
    // With an empty mask the log itself looks for nothing; it can be met only by something that
    // scans the limb layer.
    EXPECT_EQ(log->collision_mask(), 0u);
    EXPECT_EQ(log->get_meta("knock_reason").as_string(), "Ноги зацепились за бревно! Поджимай ноги (Ctrl/Q)");
  }
  // Without logs there are none.
  auto plain = route();
  plain->_run(Seg::hooks(9.0f, 4.0f, false));
  for (auto* b : descendants_of<eng::StaticBody>(plain->root)) EXPECT_FALSE(b->has_meta("knock_reason"));
}

TEST_F(SegmentTest, TheCorniceIsIcyGround) {
  auto r = route();
  const float y = r->cy;
  r->_run(Seg::of(Kind::ICICLES));
  eng::StaticBody* cornice = nullptr;
  for (auto* b : descendants_of<eng::StaticBody>(r->root))
    if (b->name() == "IceCornice") cornice = b;
  ASSERT_NE(cornice, nullptr);
  EXPECT_TRUE(cornice->get_meta("ice").as_bool());
  // The body's origin is its middle. Adding half its thickness, 0.16 m, gives the upper surface,
  // which must be level with the segment's climb of 3.6 m.
  EXPECT_NEAR(r->fr.local_of(cornice->global_position()).y + 0.16f, y + 3.6f, kEps);
}

// Everything a route lays, hold by hold: kind and transform.
std::vector<std::pair<Hold::Kind, eng::Transform3D>> holds_of(const SpiralRoute& r) {
  // The pairs are later compared exactly, without a tolerance, and by position in the list, so
  // both the order of laying and the last bit of each transform count.
  std::vector<std::pair<Hold::Kind, eng::Transform3D>> out;
  for (const Hold* h : descendants_of<Hold>(r.root)) out.emplace_back(h->kind, h->global_transform());
  return out;
}

// Guards the split between two random streams. Slopers draw from the builder's second stream and
// everything else from the route's own, so a sloper added earlier in the level may turn later
// slopers but must leave all other holds where they were.
TEST_F(SegmentTest, TwoBuildsLayTheSameHoldsAndAnEarlierSloperMovesOnlyTheSlopers) {
  const Seg recipe[] = {Seg::climb(4.5f, "mixed"), Seg::sized(Kind::WATERFALL, 4.0f), Seg::counted(Kind::PENDULUM, 2),
                        Seg::counted(Kind::ROCKFALL, 2), Seg::climb(5.0f, "ice"), Seg::sized(Kind::PIPES, 6.0f),
                        Seg::climb(4.5f, "mixed")};
  auto lay = [&](bool extra_sloper) {
    lb._rng2.seed(LevelBuilder::SEED2);
    // One extra draw stands for a sloper laid before the route: it shifts the second stream by one
    // step and touches nothing else.
    if (extra_sloper) lb._rng2.randf();
    auto r = route(60.0f);
    r->rng.seed(SpiralRoute::SEED);
    for (const Seg& s : recipe) r->_run(s);
    return r;
  };
  const auto a = lay(false);
  const auto b = lay(false);
  const auto c = lay(true);
  const auto ha = holds_of(*a);
  const auto hb = holds_of(*b);
  const auto hc = holds_of(*c);
  // Keeps the equality below from passing on empty or nearly empty lists.
  ASSERT_GT(ha.size(), 30u);
  EXPECT_EQ(ha, hb);
  ASSERT_EQ(ha.size(), hc.size());
  int slopers = 0;
  for (std::size_t i = 0; i < ha.size(); ++i) {
    if (ha[i].first == Hold::Kind::SLOPER) {
      ++slopers;
      EXPECT_FALSE(ha[i].second == hc[i].second) << "sloper " << i;
    } else {
      EXPECT_TRUE(ha[i].second == hc[i].second) << "hold " << i;
    }
  }
  // The "mixed" style makes a sloper at index 4. Each of the two mixed columns of 4.5 m has six
  // rows, indices 0 to 5, and so gives one.
  EXPECT_GE(slopers, 2);
  // The route's own stream ends in the same place: the slopers drew none of it.
  EXPECT_EQ(a->rng.state(), c->rng.state());
}

}  // namespace
}  // namespace tez

namespace tez {
namespace {

TEST(MainRouteLayout, TheTiersCarryTheirSegmentsAndCornersInOrderWithEveryCacheAnchor) {
  ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
  eng::SceneTree tree;
  // The capture has to be in place before the builder is created: adding it to the tree builds the
  // whole level at once, and warnings raised then would otherwise be missed.
  eng::Log::Capture log;
  auto* lb = tree.root()->make_child<LevelBuilder>();
  ASSERT_NE(lb->spiral, nullptr);
  EXPECT_FALSE(log.contains(eng::Log::Level::Warning, "не помещается"));
  // Segment numbers and kinds per tier, corners included, fill columns last.
  const std::vector<std::string> expected[] = {
      {"T2_0_climb", "T2_1_trapeze", "T2_corner_2", "T2_3_rotten", "T2_4_climb", "T2_corner_5", "T2_6_boards"},
      {"T3_0_climb", "T3_corner_1", "T3_2_boards", "T3_3_waterfall", "T3_corner_4", "T3_5_rotten", "T3_6_pipes",
       "T3_7_climb"},
      {"T4_0_hoist", "T4_corner_1", "T4_2_pipes", "T4_corner_3", "T4_4_sinkers", "T4_corner_5", "T4_6_twin"},
      {"T5_corner_0", "T5_1_climb", "T5_corner_2", "T5_3_hooks", "T5_corner_4", "T5_5_cradle", "T5_corner_6",
       "T5_7_hooks", "T5_corner_8", "T5_9_climb"},
      {"T6_0_climb", "T6_corner_1", "T6_2_wheel", "T6_corner_3", "T6_4_waterfall", "T6_corner_5", "T6_6_gear",
       "T6_corner_7", "T6_8_wheel"},
      {"T7_corner_0", "T7_1_climb", "T7_corner_2", "T7_3_gear", "T7_corner_4", "T7_5_sinkers", "T7_corner_6",
       "T7_7_hooks", "T7_corner_8", "T7_9_wind", "T7_corner_10", "T7_11_climb", "T7_12_climb"},
      {"T8_corner_0", "T8_1_icicles", "T8_corner_2", "T8_3_climb", "T8_corner_4", "T8_5_climb"},
  };
  for (int t = 2; t <= 8; ++t) {
    std::vector<std::string> laid;
    const std::string prefix = eng::fmt("T%d_", t);
    for (const auto& g : lb->spiral->root->children()) {
      const std::string name(g->name());
      // The prefix is three characters long, so name[3] is the first one after it: a digit for a
      // segment, a letter for a corner. That is why corners need their own test. It holds as long
      // as tier numbers have one digit.
      if (name.starts_with(prefix) && !name.ends_with("_topout") && (name.find("corner") != std::string::npos ||
                                                                      std::isdigit(static_cast<unsigned char>(name[3]))))
        laid.push_back(name);
    }
    EXPECT_EQ(laid, expected[t - 2]) << "tier " << t;
  }
  // With the camps, shortcut tops and summit: 105 named points.
  EXPECT_EQ(lb->spiral->waypoints.size(), 105u);
  // The loot caches' seven anchors.
  for (const char* anchor : {"2.4 верх колонны", "3.3 над водопадом", "4.6 верх кабин", "5.5 после люльки",
                             "6.4 над водопадом", "7.9 островок на ветру", "8.1 на ледяном карнизе"})
    EXPECT_NE(lb->spiral->find_waypoint(anchor), nullptr) << anchor;
  // The fill columns: 3.6 m on tier 3, 2.5 m on tier 7, 2.7 m on tier 8.
  struct Fill {
    const char* deck;
    float height;
  };
  for (const Fill f : {Fill{"3.7 площадка у колонны", 3.6f}, Fill{"7.12 площадка у колонны", 2.5f},
                       Fill{"8.5 площадка у колонны", 2.7f}}) {
    const auto* deck = lb->spiral->find_deck(f.deck);
    // Takes the number before the first space, such as "3.7", and joins it to the column top's
    // title, which pairs each deck with the top of the same segment.
    const auto* top = lb->spiral->find_waypoint(std::string(f.deck).substr(0, std::string(f.deck).find(' ')) +
                                                " верх колонны");
    ASSERT_NE(deck, nullptr) << f.deck;
    ASSERT_NE(top, nullptr) << f.deck;
    // The waypoint stands 0.72 m above the column's top; without that, the difference from the
    // deck's floor is the column's height.
    EXPECT_NEAR(top->pos.y - 0.72f - deck->y, f.height, 0.05f) << f.deck;
  }
}

}  // namespace
}  // namespace tez
