// Headless pictures of the second mountain: the zip station with its sign and parked trolley,
// the crossing from the station, the mast platform, the landing camp, the pendulum, rockfall
// and ice-bridge segments on the needle, and its summit with a firework going off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/juice.h"
#include "core/save_game.h"
#include "tests/support/image_count.h"
#include "tests/support/world_picture.h"
#include "world/campfire.h"
#include "world/mech/zip_trolley.h"
#include "world/spiral_route.h"
#include "world/summit/vorn2_summit.h"
#include "world/vorn2.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector3;

constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);

// A sign board in the light: pale orange, well warmer than rock and snow.
bool board(const Color& c) { return c.r > 0.75f && c.r > c.b + 0.3f && c.g > c.b + 0.1f && c.g <= c.r; }
// The mast lamp's red glow.
bool red_glow(const Color& c) { return c.r > 0.9f && c.r > c.g + 0.3f && c.r > c.b + 0.3f; }
// The cables: dark iron against the sky.
bool cable(const Color& c) { return c.r < 0.45f && c.g < 0.45f && c.b < 0.55f; }
// Wood far off in the haze: still warmer than the ice and the sky.
bool warm(const Color& c) { return c.r > 0.5f && c.r > c.b + 0.15f; }
// Flames: bright and warm.
bool flame(const Color& c) { return c.r > 0.9f && c.g > 0.45f && c.b < c.g; }
// Planks and logs.
bool wood(const Color& c) { return c.r > 0.25f && c.r > c.g * 1.2f && c.g > c.b * 1.15f; }
// The needle's flag: blue field.
bool flag_blue(const Color& c) { return c.b > 0.9f && c.g > c.r + 0.25f && c.r < 0.65f; }
// The chute's grey-brown rock against the needle's blue ice.
bool chute_rock(const Color& c) { return c.r >= c.b && c.r > 0.3f && c.b < 0.6f; }
// The brass of the plaque and the pole's ball.
bool brass(const Color& c) { return c.r > 0.55f && c.r > c.b + 0.1f && c.g > c.b + 0.08f; }
// Sky-blue to ice: the slabs and the rock of the upper tiers.
bool icy(const Color& c) { return c.b > 0.7f && c.b > c.r + 0.1f; }

class Vorn2RenderTest : public test::WorldPicture {
 protected:
  Vorn2RenderTest() : WorldPicture(560, 400, 62.0f, 3) {}
  void SetUp() override {
    WorldPicture::SetUp();
    ASSERT_NE(world->vorn2, nullptr);
    v = world->vorn2.get();
    side = glm::normalize(glm::cross(kUp, v->dir));
  }
  // The first mechanism of a kind on the needle's route and the outward direction there.
  eng::Node3D* first(std::string_view kind) const {
    const auto all = v->route->mechs_of(kind);
    return all.empty() ? nullptr : dynamic_cast<eng::Node3D*>(all.front());
  }
  Vector3 out_at(const Vector3& p) const { return glm::normalize(Vector3(p.x - Vorn2::CENTER.x, 0.0f, p.z - Vorn2::CENTER.z)); }

  Vorn2* v = nullptr;
  Vector3 side{1.0f, 0.0f, 0.0f};
};

TEST_F(Vorn2RenderTest, TheStationShowsItsSignDeckAndTheParkedTrolley) {
  const Vector3 eye = v->p0 - v->dir * 4.2f - side * 1.2f + kUp * 1.9f;
  const eng::Image img = look(eye, v->p0 + v->dir * 1.2f + kUp * 1.4f, "vorn2_station.png");
  // The sign beside the deck, its text to the climber walking up.
  EXPECT_GE(around(img, v->p0 - v->dir * 0.75f + side * 1.75f + kUp * 1.45f, 24, board), 250) << "the sign";
  EXPECT_GE(around(img, v->p0 + v->dir * 0.6f + kUp * 0.1f, 30, wood), 150) << "the deck";
  ZipTrolley* leg1 = v->legs[0].get();
  ASSERT_NE(leg1, nullptr);
  EXPECT_LT(glm::length(leg1->cable_point(leg1->s) - leg1->cable_point(leg1->park)), 1e-3f) << "parked";
}

TEST_F(Vorn2RenderTest, TheCrossingLeadsFromTheStationOverTheMastToTheNeedle) {
  const Vector3 eye = v->p0 - v->dir * 2.0f + side * 7.0f + kUp * 3.0f;
  const eng::Image img = look(eye, v->mast_top + kUp * 1.0f, "vorn2_crossing.png");
  // Leg 1's cable runs dark across the sky to the mast, whose platform stands out against the
  // needle's ice beyond it.
  ZipTrolley* leg1 = v->legs[0].get();
  ASSERT_NE(leg1, nullptr);
  EXPECT_GE(around(img, leg1->cable_point(leg1->length() * 0.25f), 8, cable), 4) << "the cable";
  EXPECT_GE(around(img, v->mast_top - kUp * 0.1f, 8, warm), 8) << "the platform";
}

TEST_F(Vorn2RenderTest, TheMastPlatformHasItsBoardRailsAndLamp) {
  const Vector3 cm = v->mast_top;
  const eng::Image img = look(cm - side * 1.4f - v->dir * 3.6f + kUp * 2.4f, cm + side * 1.2f + kUp * 2.0f,
                              "vorn2_mast.png");
  EXPECT_GE(around(img, cm + side * 1.3f - v->dir * 0.25f + kUp * 3.5f, 14, red_glow), 20) << "the lamp";
  EXPECT_GE(around(img, cm + side * 1.23f - v->dir * 0.25f + kUp * 1.55f, 30, board), 120) << "the board";
  EXPECT_GE(around(img, cm + kUp * 0.02f, 40, wood), 200) << "the platform";
}

TEST_F(Vorn2RenderTest, TheLandingCampBurnsBesideTheDeck) {
  auto* fire = dynamic_cast<Campfire*>(v->route->camp_record(Vorn2::LAND_TIER)->fire.get());
  ASSERT_NE(fire, nullptr);
  fire->set_lit(true);
  const Vector3 f = fire->global_position();
  const Vector3 eye = v->land_spawn - v->dir * 2.0f + kUp * 1.2f;
  const eng::Image img = look(eye, (f + v->land_spawn) * 0.5f, "vorn2_landing.png");
  EXPECT_GE(around(img, f + kUp * 0.3f, 16, flame), 10) << "the fire";
}

TEST_F(Vorn2RenderTest, ThePendulumRockfallAndIceBridgeStandOnTheNeedle) {
  struct Case {
    const char* kind;
    const char* file;
    bool (*pred)(const Color&);
    int least;
  };
  const Case cases[] = {{"pendulum", "vorn2_pendulum.png", wood, 100},
                        {"rockfall", "vorn2_rockfall.png", chute_rock, 300},
                        {"ice_bridge", "vorn2_ice_bridge.png", icy, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    eng::Node3D* m = first(c.kind);
    ASSERT_NE(m, nullptr);
    const Vector3 p = m->global_position();
    const eng::Image img = look(p + out_at(p) * 9.0f + kUp * 0.5f, p, c.file);
    EXPECT_GE(around(img, p, 80, c.pred), c.least);
  }
}

TEST_F(Vorn2RenderTest, TheSummitShowsCairnFlagAndPlaqueUnderAFirework) {
  SaveGame::persist = false;
  SaveGame::reset_memory();
  Juice* juice = tree.root()->make_child<Juice>();
  Vorn2Summit* top = v->summit.get();
  ASSERT_NE(top, nullptr);
  top->celebrate();
  for (int i = 0; i < 90; ++i) tree.frame(1.0 / 60.0);
  EXPECT_TRUE(top->celebrating);
  const Vector3 cairn = top->world(Vorn2Summit::CAIRN_P);
  const Vector3 eye = top->world(Vector3(0.0f, 2.2f, 7.5f));
  const eng::Image img = look(eye, cairn + kUp * 3.2f, "vorn2_summit.png");
  EXPECT_GE(around(img, top->world(Vector3(0.0f, 1.0f, 0.3f)), 25, brass), 60) << "the plaque";
  EXPECT_GE(around(img, top->world(Vorn2Summit::CAIRN_P + Vector3(0.0f, 5.1f, 0.0f)), 70, flag_blue), 80) << "the flag";
  SaveGame::reset_memory();
}

}  // namespace
}  // namespace tez
