// The stations on the ledges: where a camp stands and what it is made of, the shortcuts'
// clamps to the face, the counterweight lift's column of keep-outs, the team cache's levers,
// the finale's fallback path, and the stations of the route the world builds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/touch_mode.h"
#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/expect_vec_near.h"
#include "tests/support/node_query.h"
#include "world/campfire.h"
#include "world/checkpoint.h"
#include "world/control_label.h"
#include "world/env/wind_zone.h"
#include "world/level_builder.h"
#include "world/loot_cache.h"
#include "world/mech/cargo_cradle.h"
#include "world/mech/counterweight_lift.h"
#include "world/mech/rope_ladder.h"
#include "world/mech/team_cache.h"
#include "world/spiral_route.h"
#include "world/summit/binoculars.h"
#include "world/summit/finale.h"
#include "world/summit/summit.h"

namespace tez {
namespace {

using eng::Vector3;
using test::descendants_of;

constexpr float kPi = std::numbers::pi_v<float>;

TEST(CampSpot, TheFirstCandidateWiderThanFiveCentimetresWinsAndALaterOneOnlyWhenFiveWiderStill) {
  constexpr float R = 20.0f;
  constexpr float exit = 1.0f;
  // The azimuth of candidate i.
  auto cand = [&](int i) { return exit + (2.8f + 0.3f * float(i)) / R; };
  struct Case {
    const char* what;
    float base;    // the ledge's width everywhere
    int wide;      // from this candidate on the ledge is wider (-1: nowhere)
    float extra;   // by this much
    int narrow;    // candidates before this one are only 3 cm wide (0: none)
    float expect;  // the azimuth chosen
  };
  const Case cases[] = {
      {"a uniform ledge", 2.0f, -1, 0.0f, 0, cand(0)},
      {"4 cm wider further on", 2.0f, 6, 0.04f, 0, cand(0)},
      {"6 cm wider further on", 2.0f, 6, 0.06f, 0, cand(6)},
      {"the last candidate 6 cm wider", 2.0f, 14, 0.06f, 0, cand(14)},
      {"too narrow at first", 2.0f, -1, 0.0f, 4, cand(4)},
      {"5 cm or less everywhere", 0.05f, -1, 0.0f, 0, exit + 4.0f / R},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto width = [&](float a) {
      for (int i = 0; i < c.narrow; ++i)
        if (std::abs(a - cand(i)) < 1e-6f) return 0.03f;
      return c.wide >= 0 && a >= cand(c.wide) - 1e-6f ? c.base + c.extra : c.base;
    };
    EXPECT_NEAR(SpiralRoute::camp_spot(exit, R, width), c.expect, 1e-6f);
  }
}

TEST(FallbackPath, LeavesOutTheShortcutsByTheirCaseSensitiveWords) {
  struct Case {
    const char* name;
    bool on_path;
    bool camp;
  };
  const Case cases[] = {
      {"5.5 после люльки", true, false},
      {"5.4 станция люльки", true, false},
      {"Лестница яруса 3 (верх)", false, false},
      {"Люлька яруса 2 (верх)", false, false},
      {"Люлька к Первой полке (верх)", false, false},
      {"Лестница у противовеса", false, false},
      {"Противовес яруса 4 (верх)", false, false},
      {"3.2 лестница из досок", true, false},
      {"T5 угол", true, false},
      {"Лагерь «Шаткий приют»", true, true},
      {"Вершина · Обсерватория", true, false},
      {"Смотровая площадка", true, false},
      {"Старый Лагерь", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpiralRoute::on_fallback_path(c.name), c.on_path) << c.name;
    EXPECT_EQ(SpiralRoute::is_camp_waypoint(c.name), c.camp) << c.name;
  }
}

class RouteStationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    TouchMode::reset_for_tests();
  }
  void TearDown() override { TouchMode::reset_for_tests(); }

  // A route over the built world's mountain whose pieces go under a node of their own.
  std::unique_ptr<SpiralRoute> bare_route() {
    auto r = std::make_unique<SpiralRoute>(*world());
    r->root = tree.root()->make_child<eng::Node3D>("Stations");
    r->current = r->root;
    return r;
  }
  // The built world (its route with every station).
  LevelBuilder* world() {
    if (!built) built = tree.root()->make_child<LevelBuilder>();
    return built;
  }

  eng::Log::Capture log;
  eng::SceneTree tree;
  LevelBuilder* built = nullptr;
};

TEST_F(RouteStationsTest, ShortcutsKeepClearOfTheFaceEdgesAndTheLiftDoesNot) {
  auto r = bare_route();
  struct Case {
    const char* what;
    int tier;
    float along;  // where the azimuth crosses the top edge, as a fraction of the half width
  };
  const Case cases[] = {{"near the left edge", 3, -0.99f}, {"near the right edge", 3, 0.99f},
                        {"mid-face", 3, 0.2f},           {"left, tier 2", 2, -0.97f},
                        {"right, tier 6", 6, 0.98f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FaceFrame f = r->frame(c.tier, 2);
    const float y = r->top_y(c.tier);
    const float hw = f.hw(y);
    const float x = c.along * hw;
    const float phi = f.angle_of_x(x, y);

    const RopeLadder* ladder = r->shortcut_ladder(c.tier, phi, "Лестница");
    ASSERT_NE(ladder, nullptr);
    const Vector3 lp = f.local_of(ladder->global_position());
    EXPECT_NEAR(lp.x, std::clamp(x, -hw + 0.9f, hw - 0.9f), 1e-3f);
    EXPECT_NEAR(lp.y, y, 1e-3f);

    const CargoCradle* cradle = r->shortcut_cradle(c.tier, phi, "Люлька");
    ASSERT_NE(cradle, nullptr);
    EXPECT_NEAR(f.local_of(cradle->top).x, std::clamp(x, -hw + 1.4f, hw - 2.0f), 1e-3f);
    EXPECT_NEAR(f.local_of(cradle->bottom).x, std::clamp(x, -hw + 1.4f, hw - 2.0f), 1e-3f);

    const CounterweightLift* lift = r->counterweight_lift(c.tier, phi, "Противовес");
    ASSERT_NE(lift, nullptr);
    EXPECT_NEAR(f.local_of(lift->global_position()).x, x, 1e-3f);
  }
}

TEST_F(RouteStationsTest, TheLaddersHangTheFaceLessAQuarterAndTheCradleRunsBaseToTop) {
  auto r = bare_route();
  const FaceFrame f = r->frame(3, 4);
  const float y = r->top_y(3);
  const float base = f.base;
  RopeLadder* ladder = r->shortcut_ladder(3, f.alpha, "Лестница яруса 3");
  // Its foot 0.25 m above the face's foot, measured along the sloping face.
  const Vector3 foot = ladder->to_global(Vector3(0.0f, -(ladder->length), 0.0f));
  EXPECT_NEAR(glm::distance(foot, f.p(0.0f, base, 0.0f)), 0.25f, 0.02f);
  EXPECT_EQ(ladder->title, "Лестница яруса 3");
  ASSERT_NE(r->find_waypoint("Лестница яруса 3 (верх)"), nullptr);
  const auto* top_wp = r->find_waypoint("Лестница яруса 3 (верх)");
  // On the ledge 0.8 m behind the edge, looking out over it.
  EXPECT_VEC_NEAR(top_wp->pos, f.p(0.0f, y + 0.72f, -0.8f), 1e-3f);
  EXPECT_NEAR(eng::wrap_angle(top_wp->yaw - f.alpha - kPi), 0.0f, 1e-5f);

  CargoCradle* cradle = r->shortcut_cradle(4, r->frame(4, 1).alpha, "Люлька яруса 4");
  const FaceFrame g = r->frame(4, 1);
  // The car floor stands out from the face by half the car's depth and a hand's breadth.
  EXPECT_VEC_NEAR(g.local_of(cradle->bottom), Vector3(0.0f, g.base, 0.68f), 1e-3f);
  EXPECT_VEC_NEAR(g.local_of(cradle->top), Vector3(0.0f, r->top_y(4), 0.68f), 1e-3f);
  EXPECT_FLOAT_EQ(cradle->speed, 1.8f);
  EXPECT_EQ(cradle->phase, CargoCradle::LOCKED);
  EXPECT_EQ(r->mechs_of("ladder").size(), 1u);
  EXPECT_EQ(r->mechs_of("cargo").size(), 1u);
}

TEST_F(RouteStationsTest, TheLiftsKeepOutsClimbItsColumnEveryTwoAndAHalfMetres) {
  auto r = bare_route();
  const FaceFrame f = r->frame(2, 5);
  const float base = f.base;
  ASSERT_FLOAT_EQ(r->top_y(2) - base, 16.0f);
  CounterweightLift* lift = r->counterweight_lift(2, f.alpha, "Противовес яруса 2");
  ASSERT_NE(lift, nullptr);
  EXPECT_EQ(lift->name(), "CounterweightLift_T2");
  // The four round the foot and the top, then the column.
  ASSERT_EQ(r->keepouts.size(), 10u);
  std::vector<float> column;
  for (std::size_t i = 4; i < r->keepouts.size(); ++i) {
    const Vector3 local = f.local_of(r->keepouts[i].point);
    EXPECT_NEAR(local.x, 0.8f, 1e-3f);
    EXPECT_FLOAT_EQ(r->keepouts[i].radius, 2.2f);
    column.push_back(local.y - base);
  }
  const std::vector<float> expected{3.0f, 5.5f, 8.0f, 10.5f, 13.0f, 15.5f};
  ASSERT_EQ(column.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(column[i], expected[i], 1e-3f);
  // The platform runs from the foot to the top, the ladder beside it.
  EXPECT_NEAR(lift->to_global(lift->bottom).y, base, 1e-4f);
  EXPECT_NEAR(lift->to_global(lift->top).y, r->top_y(2), 1e-4f);
  const auto ladders = r->mechs_of("lift_ladder");
  ASSERT_EQ(ladders.size(), 1u);
  EXPECT_NEAR(f.local_of(static_cast<RopeLadder*>(ladders[0])->global_position()).x, 2.4f, 1e-3f);
}

TEST_F(RouteStationsTest, ACampTakesItsIdTitleShownTierAndFillsItsRecord) {
  auto r = bare_route();
  r->camp_ids[3] = "v2a";
  r->tier_label_offset = 7;
  const float exit3 = r->frame(3, 2).alpha;
  r->camp(3, exit3, "Тросовая полка", "← дальше");
  r->camp(4, r->frame(4, 6).alpha, "Другая", "← дальше");

  const auto fires = descendants_of<Campfire>(r->root);
  ASSERT_EQ(fires.size(), 2u);
  EXPECT_EQ(fires[0]->camp_id, "v2a");
  EXPECT_EQ(fires[0]->name(), "Campfire_V2A");
  EXPECT_EQ(fires[1]->camp_id, "t4");
  EXPECT_EQ(fires[1]->name(), "Campfire_T4");
  EXPECT_EQ(fires[0]->title, "Лагерь «Тросовая полка»");
  EXPECT_EQ(fires[0]->tier, 10);

  const SpiralRoute::CampRecord* rec = r->camp_record(3);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->fire.get(), fires[0]);
  EXPECT_EQ(rec->title, "Тросовая полка");
  // The fire stands on the ledge between its inner and outer edges.
  const float b = fires[0]->spawn_yaw;
  const auto lr = r->ledge_radii(3, b);
  const Vector3 at = fires[0]->global_position();
  EXPECT_NEAR(at.y, r->top_y(3), 1e-4f);
  const float radius = glm::length(Vector3(at.x - r->MC.x, 0.0f, at.z - r->MC.z));
  EXPECT_GT(radius, lr.inner);
  EXPECT_LT(radius, lr.outer);
  // Beyond the exit, away from the route's direction.
  EXPECT_GT(b, exit3);

  // The checkpoint leads to the fire and carries the camp's flag; the waypoint faces the wall.
  const auto cps = descendants_of<Checkpoint>(r->root);
  ASSERT_EQ(cps.size(), 2u);
  EXPECT_EQ(cps[0]->checkpoint_name, "Лагерь «Тросовая полка»");
  EXPECT_EQ(cps[0]->campfire.get(), fires[0]);
  EXPECT_NE(cps[0]->flag_mesh.get(), nullptr);
  EXPECT_FLOAT_EQ(cps[0]->spawn_yaw, b);
  EXPECT_VEC_NEAR(cps[0]->spawn_point(), fires[0]->spawn_point, 1e-4f);
  EXPECT_GE(cps[0]->size.z, 1.4f);
  const auto* wp = r->find_waypoint("Лагерь «Тросовая полка»");
  ASSERT_NE(wp, nullptr);
  EXPECT_FLOAT_EQ(wp->yaw, b);

  // The plaque on the wall above gives the height cut to whole metres and what comes next.
  bool plaque = false;
  for (const ControlLabel* label : descendants_of<ControlLabel>(r->root))
    plaque = plaque || label->text == "ЛАГЕРЬ «Тросовая полка»\nвысота 60 м · отдых у костра\n← дальше";
  EXPECT_TRUE(plaque);
}

TEST_F(RouteStationsTest, ATeamCachesLeversHangBeforeThenBeyondItThreePointFourMetresUp) {
  auto r = bare_route();
  r->camp(5, r->frame(5, 3).alpha, "Канатный двор", "");
  const GearTeamCache record{"tc_x", {"a", "b"}, "у лагеря", 5, 15.0f};
  TeamCache* cache = r->team_cache(record);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->name(), "TeamCache_tc_x");
  EXPECT_EQ(cache->cache_id, "tc_x");
  EXPECT_EQ(cache->items, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(cache->lever_wall.size(), 2u);
  ASSERT_EQ(cache->lever_out.size(), 2u);
  ASSERT_EQ(cache->lever_right.size(), 2u);

  const float b = static_cast<Campfire*>(r->camp_record(5)->fire.get())->spawn_yaw;
  const float r_in = r->ledge_radii(5, b).inner;
  const float y = r->top_y(5);
  const Vector3 o = cache->global_position();
  // s metres beyond the camp along the foot of the wall above, 0.62 m out from it.
  const float phi = b + 15.0f / r_in;
  const FaceFrame f = r->face_at_angle(6, phi);
  EXPECT_VEC_NEAR(f.local_of(o), Vector3(f.x_at_angle(phi, y), y, 0.62f), 1e-3f);
  const float expect[2] = {b + (15.0f - 1.8f) / r_in, b + (15.0f + 1.8f) / r_in};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Vector3 hinge = o + cache->lever_wall[std::size_t(i)];
    // On the wall of the tier above, facing out of it.
    const FaceFrame fl = r->face_at_angle(6, expect[i]);
    EXPECT_VEC_NEAR(fl.local_of(hinge), Vector3(fl.x_at_angle(expect[i], y), y + 3.4f, 0.0f), 1e-3f);
    EXPECT_VEC_NEAR(cache->lever_out[std::size_t(i)], fl.nh, 1e-5f);
  }
  EXPECT_EQ(r->mechs_of("team_cache").size(), 1u);

  // A record whose tier has no camp is left out with a warning.
  log.clear();
  const GearTeamCache homeless{"tc_y", {"a", "b"}, "", 4, 5.0f};
  EXPECT_EQ(r->team_cache(homeless), nullptr);
  EXPECT_TRUE(log.contains(eng::Log::Level::Warning, "tc_y"));
  EXPECT_EQ(r->mechs_of("team_cache").size(), 1u);
}

TEST_F(RouteStationsTest, TheBuiltRouteHasSixCampsItsShortcutsLiftsCachesAndTheSummit) {
  LevelBuilder* w = world();
  ASSERT_NE(w->spiral, nullptr);
  const SpiralRoute& r = *w->spiral;

  // Camps on tiers 2 to 7 with their fires, records and checkpoints.
  for (int t = 2; t <= 7; ++t) {
    SCOPED_TRACE(t);
    const auto* rec = r.camp_record(t);
    ASSERT_NE(rec, nullptr);
    const auto* fire = dynamic_cast<const Campfire*>(rec->fire.get());
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->camp_id, eng::fmt("t%d", t));
    EXPECT_EQ(rec->title, SpiralRoute::CAMPS[std::size_t(t)]);
    EXPECT_NE(r.find_waypoint(fire->title), nullptr);
  }
  EXPECT_EQ(r.camp_record(8), nullptr);
  EXPECT_EQ(r.camp_record(1), nullptr);

  // Shortcuts from tier 0 to 7, ladders on odd tiers, cradles on even ones; lifts on 2, 4, 6.
  for (int t = 0; t <= 7; ++t) {
    const bool odd = t % 2 == 1;
    const eng::Node* g = r.root->find_child(odd ? eng::fmt("T%d_shortcut_ladder", t) : eng::fmt("T%d_shortcut_cradle", t));
    ASSERT_NE(g, nullptr) << t;
    EXPECT_EQ(odd ? descendants_of<RopeLadder>(g).size() : descendants_of<CargoCradle>(g).size(), 1u) << t;
  }
  EXPECT_EQ(r.mechs_of("ladder").size(), 4u);
  EXPECT_EQ(r.mechs_of("counterweight").size(), 3u);
  EXPECT_EQ(r.mechs_of("lift_ladder").size(), 3u);
  for (int t : {2, 4, 6}) EXPECT_NE(r.root->find_child(eng::fmt("T%d_counterweight", t)), nullptr) << t;

  // The catalog's three team caches beside the camps of tiers 3, 5 and 7.
  const auto caches = r.mechs_of("team_cache");
  ASSERT_EQ(caches.size(), 3u);
  EXPECT_EQ(caches[0]->name(), "TeamCache_tc_t3");
  EXPECT_EQ(caches[1]->name(), "TeamCache_tc_t5");
  EXPECT_EQ(caches[2]->name(), "TeamCache_tc_t7");

  // The summit: the top tier is icy, its wind is a ring, the observatory and finale are linked.
  const eng::Node* tier8 = w->get_node("Mountain/Tier8");
  ASSERT_NE(tier8, nullptr);
  ASSERT_TRUE(tier8->has_meta("ice"));
  EXPECT_TRUE(tier8->get_meta("ice").as_bool());
  auto* obs = dynamic_cast<Summit*>(r.summit.get());
  ASSERT_NE(obs, nullptr);
  EXPECT_EQ(obs->name(), "Observatory");
  EXPECT_NEAR(obs->global_position().y, 162.01f, 1e-3f);
  ASSERT_NE(obs->wind.get(), nullptr);
  EXPECT_EQ(obs->wind->name(), "SummitWind");
  EXPECT_EQ(obs->wind->shape, WindZone::RING);
  EXPECT_FLOAT_EQ(obs->wind->y_min, 150.5f);
  EXPECT_FLOAT_EQ(obs->wind->y_max, 176.0f);
  Finale* finale = obs->finale.get();
  ASSERT_NE(finale, nullptr);
  ASSERT_NE(obs->binoculars.get(), nullptr);
  EXPECT_EQ(obs->binoculars->finale.get(), finale);
  EXPECT_EQ(finale->binoculars.get(), obs->binoculars.get());
  EXPECT_EQ(finale->lb.get(), w);
  EXPECT_EQ(finale->camps_total, 6);

  // The fallback path: every waypoint but the shortcuts', the summit's two last.
  std::vector<Vector3> expected;
  for (const auto& wp : r.waypoints)
    if (SpiralRoute::on_fallback_path(wp.name)) expected.push_back(wp.pos);
  ASSERT_EQ(finale->fallback_path.size(), expected.size());
  EXPECT_LT(expected.size(), r.waypoints.size() - 7);
  ASSERT_GE(r.waypoints.size(), 2u);
  EXPECT_EQ(r.waypoints[r.waypoints.size() - 2].name, "Вершина · Обсерватория");
  EXPECT_EQ(r.waypoints.back().name, "Смотровая площадка");
  EXPECT_VEC_NEAR(finale->fallback_path.back(), r.waypoints.back().pos, 1e-5f);

  // The summit checkpoint 4.4 m out from the axis, spawn looking back at the observatory.
  const Checkpoint* top = nullptr;
  for (const Checkpoint* cp : descendants_of<Checkpoint>(r.root))
    if (cp->checkpoint_name == "Вершина · Обсерватория") top = cp;
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->campfire.get(), nullptr);
  const Vector3 p = top->global_position();
  EXPECT_NEAR(glm::length(Vector3(p.x - r.MC.x, 0.0f, p.z - r.MC.z)), 4.4f, 1e-3f);
  EXPECT_FALSE(log.contains(eng::Log::Level::Warning, "тайник"));
}

}  // namespace
}  // namespace tez
