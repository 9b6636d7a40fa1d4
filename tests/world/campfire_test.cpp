// Campfires: what an arrival does at a fire in each state, the travel interaction, the look
// of a lit and an unlit fire, the growth of fresh flames, sparks near the camera, and the
// flickering light's clock.
#include "world/campfire.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/toon.h"
#include "engine/render/camera_3d.h"
#include "engine/render/renderer.h"
#include "tests/world/camp_fixture.h"
#include "world/belay_ring.h"
#include "world/flicker_light.h"

namespace tez {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// In the recorder's form, text then seconds, so a comparison with it checks how long the toast
// stays as well.
constexpr const char* TOAST = "Костёр разожжён — прогресс сохранён|3.5";

class CampfireTest : public test::CampFixture {};

// One arrival: the state the fire is in beforehand, then which reactions are expected on top of
// the common ones.
struct ArrivalCase {
  const char* name;
  const char* camp;
  bool saved_before;  // the save lists it already
  bool set_lit;       // lit through set_lit (a co-op host's list) and not saved
  // Expected beyond what every arrival does (camp set, last camp, file written, "camps" heard):
  bool effects;
  // One column serves both, as the toast and the ignited signal are expected together: for a camp
  // that is news to the save, even when its fire was burning already.
  bool toast_and_ignited;
  bool team;
};

TEST_F(CampfireTest, EveryArrivalSetsTheCampAndSavesWhileOnlyNewsToastsAndOnlyLightingTellsTheTeam) {
  const ArrivalCase cases[] = {
      {"unlit", "t3", false, false, true, true, true},
      {"lit and saved", "t3", true, false, false, false, false},
      {"lit by set_lit, not saved", "t3", false, true, false, true, false},
      {"base", "base", false, false, false, false, false},
  };
  // The climber waits 30 m away from the row of fires, so the direct call below is what makes it
  // arrive.
  spawn(eng::Vector3(0.0f, 1.0f, 30.0f));
  root->use_local_input = false;
  int n = 0;
  for (const ArrivalCase& c : cases) {
    SCOPED_TRACE(c.name);
    SaveGame::reset_memory();
    SaveGame::light_camp("t5");  // the last camp before this arrival
    if (c.saved_before) SaveGame::light_camp(c.camp);
    // Lighting a camp also makes it the last camp. Without this second call the saved case would
    // start with "t3" as the last camp, and the check after the arrival would pass even if the
    // arrival did nothing.
    SaveGame::light_camp("t5");
    // Added after the save is prepared, because a fire takes its lit state from the save when it
    // is built into the scene. Each one stands 10 m from the one before.
    Campfire* fire = add_fire(c.camp, eng::Vector3(10.0f * static_cast<float>(n++), 0.0f, 0.0f));
    if (c.set_lit) fire->set_lit(true);
    ASSERT_EQ(fire->lit, c.saved_before || c.set_lit || std::string(c.camp) == "base");
    // With the old file gone, finding one afterwards proves that this arrival wrote it.
    std::filesystem::remove(data_dir.file("save.cfg"));
    recorder->toasts.clear();
    recorder->saves.clear();
    recorder->camp_lit.clear();
    ignited.clear();
    // The cursors run on from case to case, so only the difference across the arrival counts.
    const int sparks = juice->spark_cursor();
    const int puffs = juice->puff_cursor();

    fire->on_climber_arrived(*climber);

    EXPECT_EQ(climber->camp_title, fire->title);
    EXPECT_EQ(climber->camp_position, fire->spawn_point);
    EXPECT_EQ(climber->respawn_position, fire->spawn_point);
    EXPECT_FLOAT_EQ(climber->respawn_yaw, 0.5f);
    EXPECT_EQ(SaveGame::last_camp, c.camp);
    EXPECT_TRUE(data_dir.exists("save.cfg"));
    EXPECT_THAT(recorder->saves, ElementsAre("camps"));
    EXPECT_TRUE(fire->lit);
    EXPECT_EQ(juice->spark_cursor() - sparks, c.effects ? 26 : 0);
    EXPECT_EQ(juice->puff_cursor() - puffs, c.effects ? 6 : 0);
    // No frame runs after the arrival, so freshly lit flames are still at 0, while a fire that was
    // burning before keeps its full growth.
    EXPECT_FLOAT_EQ(fire->growth(), c.effects ? 0.0f : 1.0f);
    EXPECT_EQ(recorder->toasts, c.toast_and_ignited ? std::vector<std::string>{TOAST} : std::vector<std::string>{});
    EXPECT_EQ(ignited, c.toast_and_ignited ? std::vector<std::string>{c.camp} : std::vector<std::string>{});
    EXPECT_EQ(recorder->camp_lit, c.team ? std::vector<std::string>{c.camp} : std::vector<std::string>{});
  }
}

TEST_F(CampfireTest, ALightingArrivalIsInTheSavedFileAndASecondArrivalIsQuiet) {
  spawn(eng::Vector3(0.0f, 1.0f, 30.0f));
  Campfire* fire = add_fire("t4");
  fire->on_climber_arrived(*climber);
  // Memory is emptied first, so the values checked next can come only from the file.
  SaveGame::reset_memory();
  ASSERT_TRUE(SaveGame::load_from_disk());
  EXPECT_THAT(SaveGame::lit_camps, ElementsAre("t4"));
  EXPECT_EQ(SaveGame::last_camp, "t4");
  fire->on_climber_arrived(*climber);
  EXPECT_THAT(recorder->toasts, ElementsAre(TOAST));
  // The second arrival still saves and tells the listeners, though it brings no new toast or
  // ignited signal.
  EXPECT_THAT(recorder->saves, ElementsAre("camps", "camps"));
  EXPECT_THAT(ignited, ElementsAre("t4"));
}

// The conditions for using a fire. Each refused case breaks exactly one of them, so a refusal
// points to that condition.
struct InteractCase {
  const char* name;
  bool lit;
  bool flow_member;  // a game flow in the group at all
  bool menu;         // and it has a menu (a real run)
  bool ring_in_reach;
  bool can;
};

TEST_F(CampfireTest, OnlyALitFireInARealRunWithNoRingInReachCanBeUsed) {
  const InteractCase cases[] = {
      {"unlit", false, true, true, false, false},
      {"no game flow yet", true, false, true, false, false},
      {"not a real run", true, true, false, false, false},
      {"a ring in reach", true, true, true, true, false},
      {"lit in a real run", true, true, true, false, true},
  };
  spawn(eng::Vector3(0.0f, 1.0f, 0.0f));
  // The interact point is 0.4 m above the fire, about 1.17 m from the climber's position, so the
  // 1.9 m radius does not decide any case.
  Campfire* fire = add_fire("t3", eng::Vector3(0.0f, 0.0f, -1.0f));
  for (const InteractCase& c : cases) {
    SCOPED_TRACE(c.name);
    fire->set_lit(c.lit);
    recorder->menu = c.menu;
    // The recorder plays the game flow; taking it out of the group stands for a scene that has
    // none.
    if (c.flow_member)
      recorder->add_to_group(IGameFlow::GROUP);
    else
      recorder->remove_from_group(IGameFlow::GROUP);
    BelayRing* ring = nullptr;
    if (c.ring_in_reach) {
      ring = scene.root()->make_child<BelayRing>();
      ring->set_position(eng::Vector3(0.5f, 1.0f, 0.0f));
    }
    EXPECT_EQ(fire->can_interact(*climber), c.can);
    // The climber's own search must agree with the fire. With the ring in reach it finds nothing
    // at all, neither fire nor ring.
    EXPECT_EQ(climber->find_interactable(), c.can ? fire : nullptr);
    // Removed again so that the next case starts with no ring in reach.
    if (ring) scene.root()->remove_child(ring);
  }
  EXPECT_TRUE(fire->is_local_only());
  EXPECT_FLOAT_EQ(fire->interact_radius(), 1.9f);
  EXPECT_EQ(fire->get_interact_point(), eng::Vector3(0.0f, 0.4f, -1.0f));
  EXPECT_EQ(fire->get_interact_hint(), "у костра: быстрый переход между лагерями");
}

TEST_F(CampfireTest, TheClipKeyByALitFireOpensTheCampsMenuAfterTheStepAndNotOnceTheFireIsGone) {
  spawn(eng::Vector3(0.0f, 1.0f, 0.0f));
  root->use_local_input = false;
  Campfire* fire = add_fire("t6", eng::Vector3(0.0f, 0.0f, -1.0f), true);
  std::vector<std::string> kinds;
  climber->interacted.connect([&](std::string kind) { kinds.push_back(kind); });
  ClimbInputFrame press;
  press.clip_pressed = true;
  climber->push_input(press);
  scene.ticks(1);
  EXPECT_THAT(kinds, ElementsAre("campfire"));
  EXPECT_THAT(recorder->menus, ElementsAre("t6"));  // heard after the step, not inside it
  // The same key works the rope's clip, so this shows that the fire took the press.
  EXPECT_FALSE(rope->is_clipped());

  recorder->menus.clear();
  // Called directly, the fire answers with its kind at once but leaves the menu for later.
  // Removing the fire before the next tick must drop that pending opening.
  EXPECT_EQ(fire->interact(*climber), "campfire");
  EXPECT_THAT(recorder->menus, IsEmpty());
  scene.root()->remove_child(fire);
  scene.ticks(1);
  EXPECT_THAT(recorder->menus, IsEmpty());
}

// What differs between a plain and a big fire. The big one's flame is 1.15 times as high: 0.62 *
// 1.15 = 0.713.
struct LookCase {
  bool big;
  float volume_db;
  float light_range;
  float size;  // the outer flame's height
};

TEST_F(CampfireTest, EmbersShowUnlitAndFlamesLightAndSoundOnlyLitBigFiresLarger) {
  const LookCase cases[] = {{false, -9.0f, 6.5f, 0.62f}, {true, -8.0f, 7.0f, 0.62f * 1.15f}};
  int n = 0;
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.big ? "big" : "plain");
    Campfire* fire = add_fire("t" + std::to_string(2 + n), eng::Vector3(5.0f * static_cast<float>(n), 0, 0), false, c.big);
    ++n;
    auto* outer = fire->flames()->get_node_as<eng::MeshInstance3D>("OuterFlame");
    ASSERT_NE(outer, nullptr);
    // Measured on the mesh itself, so the scale that growth and flicker give the flames node does
    // not enter.
    EXPECT_NEAR(outer->mesh()->aabb().size.y, c.size, 1e-4f);
    EXPECT_FLOAT_EQ(fire->light()->range, c.light_range);

    EXPECT_TRUE(fire->embers()->is_visible());
    EXPECT_FALSE(fire->flames()->is_visible());
    EXPECT_FALSE(fire->light()->is_visible());
    // The sound node exists only while the fire is lit; it is absent here and must be gone again
    // after the fire is put out.
    EXPECT_EQ(fire->fire_sound(), nullptr);
    for (const auto& log : fire->logs()->children())
      EXPECT_EQ(static_cast<eng::MeshInstance3D*>(log.get())->material(), Toon::material(Campfire::C_CHAR, 0.01f, 0.3f));

    fire->set_lit(true);
    EXPECT_FALSE(fire->embers()->is_visible());
    EXPECT_TRUE(fire->flames()->is_visible());
    EXPECT_TRUE(fire->light()->is_visible());
    ASSERT_NE(fire->fire_sound(), nullptr);
    EXPECT_FLOAT_EQ(fire->fire_sound()->volume_db(), c.volume_db);
    EXPECT_FLOAT_EQ(fire->fire_sound()->max_distance(), 16.0f);
    EXPECT_EQ(fire->fire_sound()->position(), eng::Vector3(0.0f, 0.4f, 0.0f));
    for (const auto& log : fire->logs()->children()) {
      EXPECT_EQ(static_cast<eng::MeshInstance3D*>(log.get())->material(), Toon::material(Campfire::C_LOG, 0.01f, 0.3f));
      // The logs stay with the still world once lit; the flickering parts never join it.
      EXPECT_TRUE(static_cast<eng::MeshInstance3D*>(log.get())->is_static());
    }
    EXPECT_FALSE(fire->embers()->is_static());
    EXPECT_FALSE(outer->is_static());

    // Putting the fire out must undo the lit look, not just stop the sound.
    fire->set_lit(false);
    EXPECT_TRUE(fire->embers()->is_visible());
    EXPECT_FALSE(fire->flames()->is_visible());
    EXPECT_EQ(fire->fire_sound(), nullptr);
  }
}

TEST_F(CampfireTest, FreshFlamesSwellHalfwayAndSettleWhileSetLitGivesFullFlamesAndBaseStaysLit) {
  spawn(eng::Vector3(0.0f, 1.0f, 30.0f));
  Campfire* fire = add_fire("t2");
  fire->on_climber_arrived(*climber);
  // Growth runs at 1.4 per second, so this frame of about 0.357 s brings it to exactly one half.
  scene.tree.frame(0.5 / 1.4);
  ASSERT_NEAR(fire->growth(), 0.5f, 1e-5f);
  // Half grown and swollen by 1.35: the flame's depth has no flicker of its own.
  const eng::Vector3 half = fire->flames()->basis().get_scale();
  // Depth is the one axis free of flicker, so it shows the swelling alone: 0.5 * 1.35 = 0.675.
  // Width may differ from it by about 3 percent and height by about 10.
  EXPECT_NEAR(half.z, 0.5f * 1.35f, 1e-4f);
  EXPECT_NEAR(half.x / half.z, 1.0f, 0.031f);
  EXPECT_NEAR(half.y / half.z, 1.0f, 0.101f);
  // Another 0.5 s would carry growth to 0.5 + 0.7 = 1.2, so it has to stop at 1, where the
  // swelling is gone too.
  scene.tree.frame(0.5);
  EXPECT_FLOAT_EQ(fire->growth(), 1.0f);
  EXPECT_NEAR(fire->flames()->basis().get_scale().z, 1.0f, 1e-5f);

  // Lit by set_lit while growing: full flames at once, before any frame.
  Campfire* other = add_fire("t7");
  other->on_climber_arrived(*climber);
  scene.tree.frame(0.1);
  // The fire is lit already, with growth at about 0.14. The call must still finish the growth
  // instead of returning early with small flames.
  other->set_lit(true);
  EXPECT_FLOAT_EQ(other->growth(), 1.0f);
  EXPECT_NEAR(other->flames()->basis().get_scale().z, 1.0f, 1e-5f);

  Campfire* base = add_fire("base", eng::Vector3(8, 0, 0), true, true);
  // The base camp's fire ignores being put out.
  base->set_lit(false);
  EXPECT_TRUE(base->lit);
  EXPECT_TRUE(base->flames()->is_visible());
  // An unlit fire's flames stand still.
  other->set_lit(false);
  const double t = other->flame_time();
  scene.tree.frame(0.2);
  EXPECT_EQ(other->flame_time(), t);
}

TEST_F(CampfireTest, SparksRiseOnlyWhileTheCameraIsNearALitFire) {
  scene.tree.add_service(eng::Renderer::create_null());
  auto* camera = scene.root()->make_child<eng::Camera3D>();
  camera->make_current();
  struct Case {
    const char* name;
    float camera_distance;
    bool lit;
    bool sparks;
  };
  // The distances lie on either side of the limit without fixing its exact value. The last case
  // repeats the near distance, so only the unlit state can hold the sparks back.
  const Case cases[] = {{"near", 15.0f, true, true}, {"far", 23.0f, true, false}, {"near, unlit", 15.0f, false, false}};
  Campfire* fire = add_fire("t5");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fire->set_lit(c.lit);
    camera->set_position(eng::Vector3(0.0f, 0.6f, c.camera_distance));
    // Read after set_lit, so only sparks that rise during the frames are counted.
    const int before = juice->spark_cursor();
    // Two seconds in all.
    for (int i = 0; i < 120; ++i) scene.tree.frame(1.0 / 60.0);
    const int risen = juice->spark_cursor() - before;
    if (c.sparks) {
      // One spark every 0.25 to 0.6 s.
      EXPECT_GE(risen, 3);
      // Two seconds give about 3 sparks at the longest gap and 8 at the shortest; one more is
      // allowed for a timer already partly run down.
      EXPECT_LE(risen, 9);
    } else {
      EXPECT_EQ(risen, 0);
    }
  }
}

TEST_F(CampfireTest, SparkTimingFollowsTheCampId) {
  // Runs a fresh fire for 3 s and returns its spark timer after each frame. That spans several
  // random gaps, so the whole sequence is compared and not just the first draw. The fire is
  // removed at the end so that the next run starts anew.
  auto timings = [&](const std::string& id, float x) {
    Campfire* fire = add_fire(id, eng::Vector3(x, 0, 0), true);
    std::vector<float> out;
    for (int i = 0; i < 30; ++i) {
      scene.tree.frame(0.1);
      out.push_back(fire->spark_timer());
    }
    scene.root()->remove_child(fire);
    return out;
  };
  // The same id at another place must give the same sequence, and below another id at the same
  // place a different one, so the id decides and not the position.
  EXPECT_EQ(timings("t3", 0.0f), timings("t3", 4.0f));
  EXPECT_NE(timings("t3", 0.0f), timings("t4", 0.0f));
}

TEST(FlickerLightTest, EnergyIsThreeSummedSinesOfTheTimeSinceTheLightWasMade) {
  eng::SceneTree tree;
  // Left at its defaults, a base of 1.6 and an amount of 0.45, while the second light checks that
  // both fields are used.
  auto* a = tree.root()->make_child<FlickerLight>();
  auto* b = tree.root()->make_child<FlickerLight>();
  b->base_energy = 1.2f;
  b->amount = 0.2f;
  float lo = 10.0f, hi = -10.0f;
  for (int i = 1; i <= 300; ++i) {
    tree.frame(0.01);
    // Computed from the frame number and not summed up, so the expected value gathers no rounding
    // error.
    const double t = 0.01 * i;
    EXPECT_NEAR(a->energy, 1.6 + 0.45 * (0.5 * std::sin(9 * t) + 0.3 * std::sin(23 * t + 1.3) + 0.2 * std::sin(4 * t)),
                1e-4);
    EXPECT_NEAR(b->energy, 1.2 + 0.2 * (0.5 * std::sin(9 * t) + 0.3 * std::sin(23 * t + 1.3) + 0.2 * std::sin(4 * t)),
                1e-4);
    lo = std::min(lo, a->energy);
    hi = std::max(hi, a->energy);
  }
  // The sine weights 0.5, 0.3 and 0.2 add up to 1, so the energy cannot leave the base plus or
  // minus the amount, here 1.15 to 2.05.
  EXPECT_GE(lo, 1.6f - 0.45f);
  EXPECT_LE(hi, 1.6f + 0.45f);
  // Staying in range would also hold for a constant light, so it must really swing.
  EXPECT_GT(hi - lo, 0.5f);
  // A light made later starts its own clock at 0.
  auto* late = tree.root()->make_child<FlickerLight>();
  tree.frame(0.01);
  EXPECT_DOUBLE_EQ(late->time(), 0.01);
  // The first light is at about 3.01 s by now; asked for its energy at 0.01 s it must match the
  // new one, as both have the default settings.
  EXPECT_NEAR(late->energy, a->energy_at(0.01), 1e-6);
}

// Guards the precision of the clocks. Near 259200 s a float moves in steps of 1/64 s, so a frame
// of 1/60 s would be off by about 0.001, far beyond the 1e-9 allowed here.
TEST_F(CampfireTest, ClocksKeepRunningAfterDaysOfUptime) {
  Campfire* fire = add_fire("t3", eng::Vector3(0.0f), true);
  constexpr double three_days = 3.0 * 24 * 3600;
  scene.tree.frame(three_days);
  const float energy = fire->light()->energy;
  const eng::Vector3 scale = fire->flames()->basis().get_scale();
  scene.tree.frame(1.0 / 60.0);
  EXPECT_NEAR(fire->light()->time() - three_days, 1.0 / 60.0, 1e-9);
  EXPECT_NEAR(fire->flame_time() - three_days, 1.0 / 60.0, 1e-9);
  // One ordinary frame must still change the light and the flames, or the fire would look frozen
  // after a long run.
  EXPECT_NE(fire->light()->energy, energy);
  EXPECT_NE(fire->flames()->basis().get_scale(), scale);
}

}  // namespace
}  // namespace tez
