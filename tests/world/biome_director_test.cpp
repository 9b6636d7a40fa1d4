// The height-zone director: the zone table and its hysteresis with the banners it shows, the
// weather it runs by the climber's height, the wind's streaks and gust, a cinematic view that
// pauses weather and banners and thins the fog, and the sky it blends for the camera's height.
#include "world/biome_director.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/render/camera_3d.h"
#include "engine/render/renderer.h"
#include "player/climber.h"
#include "tests/support/banner_recorder.h"
#include "tests/support/physics_scene.h"

namespace tez {
namespace {

using eng::Color;
using eng::Vector3;
using test::BannerRecorder;
using Emitter = BiomeDirector::Emitter;

// Alpha is not compared; what names the colour in a failure message, as one test checks several in
// a row.
void expect_color_near(const Color& a, const Color& b, const char* what) {
  EXPECT_NEAR(a.r, b.r, 1e-5f) << what;
  EXPECT_NEAR(a.g, b.g, 1e-5f) << what;
  EXPECT_NEAR(a.b, b.b, 1e-5f) << what;
}

// A scene with all that the director reads or writes: a banner recorder as the HUD, an environment
// with a sky, a sun and a current camera. The audio server has no output and the renderer is the
// null one, so no sound device or window is needed. The scene owns the nodes; the pointers below
// only borrow them.
class BiomeDirectorTest : public ::testing::Test {
 protected:
  BiomeDirectorTest() {
    eng::AudioServer::Options o;
    o.output = eng::AudioServer::Output::NONE;
    scene.tree.add_service(std::make_unique<eng::AudioServer>(o));
    scene.tree.add_service(eng::Renderer::create_null());
    hud = scene.root()->make_child<BannerRecorder>();
    env = scene.root()->make_child<eng::WorldEnvironment>();
    env->environment.background = eng::Environment::Background::SKY;
    sun = scene.root()->make_child<eng::DirectionalLight3D>("Sun");
    camera = scene.root()->make_child<eng::Camera3D>("Camera");
    camera->make_current();
  }
  // The environment and sun handles are filled in before the director joins the tree, so they are
  // there from its first frame.
  BiomeDirector* add_director() {
    auto d = std::make_unique<BiomeDirector>();
    d->world_env = eng::Handle<eng::WorldEnvironment>(env);
    d->sun = eng::Handle<eng::DirectionalLight3D>(sun);
    return scene.root()->add_child(std::move(d));
  }
  Climber* add_climber(float height) {
    auto c = std::make_unique<Climber>();
    // Without gravity the climber stays at the height a test gives it, so the expected zone and
    // positions do not drift during a frame.
    c->config.gravity_scale = 0.0f;
    c->is_primary = true;
    c->set_position(Vector3(0.0f, height, 20.0f));
    return scene.root()->add_child(std::move(c));
  }
  // The climber at that height for one frame.
  void at(Climber* c, float height, double dt = 1.0 / 60.0) {
    // Moved before the frame runs, so that same frame's update already works with the new height.
    c->set_position(Vector3(0.0f, height, 20.0f));
    scene.tree.frame(dt);
  }
  bool emitting(BiomeDirector* d, Emitter e) const { return d->emitter(e)->is_emitting(); }

  test::PhysicsScene scene;
  BannerRecorder* hud = nullptr;
  eng::WorldEnvironment* env = nullptr;
  eng::DirectionalLight3D* sun = nullptr;
  eng::Camera3D* camera = nullptr;
};

TEST(BiomeZonesTest, ZoneAtCountsTheBoundsAtOrBelowTheHeight) {
  const std::pair<float, int> table[] = {{-5.0f, 0}, {0.0f, 0},   {40.9f, 0},  {41.0f, 1},  {100.9f, 1},
                                         {101.0f, 2}, {146.9f, 2}, {147.0f, 3}, {162.0f, 3}, {300.0f, 3}};
  // The bounds are 41, 101 and 147 m and the zone is the number of them reached: 101.0 has reached
  // two, so it is zone 2, while 100.9 is still zone 1. Heights below zero stay in zone 0 and there
  // is nothing above zone 3.
  for (const auto& [h, zone] : table) EXPECT_EQ(BiomeDirector::zone_at(h), zone) << h << " m";
}

TEST(BiomeZonesTest, AtFortyMetresTheFootAndMineWeightsOverlapAndOnlyTheFootIsAboveTheWeatherLevel) {
  const BiomeDirector::Weights w = BiomeDirector::weights_at(40.0f);
  EXPECT_NEAR(w.foot, 0.5f, 1e-5f);
  // The value matches a smoothstep a fifth of the way through its blend: 3 * 0.04 - 2 * 0.008 =
  // 0.104. The foot's 0.5 is the middle of such a curve.
  EXPECT_NEAR(w.mine, 0.104f, 1e-5f);
  EXPECT_EQ(w.snow, 0.0f);
  EXPECT_EQ(w.ice, 0.0f);
  // Each zone weighs 1 inside it.
  const std::pair<float, int> inside[] = {{10.0f, 0}, {70.0f, 1}, {125.0f, 2}, {158.0f, 3}};
  for (const auto& [h, zone] : inside) {
    const BiomeDirector::Weights v = BiomeDirector::weights_at(h);
    // Listed in zone order, so that index z is the weight of zone z; the comparison is exact
    // because a weight outside its blends must be a full 1 or 0.
    const float all[] = {v.foot, v.mine, v.snow, v.ice};
    for (int z = 0; z < 4; ++z) EXPECT_EQ(all[z], z == zone ? 1.0f : 0.0f) << h << " m, zone " << z;
  }
}

TEST_F(BiomeDirectorTest, TheZoneChangesOnlyOneAndAHalfMetresPastItsBoundAndEachChangeShowsItsBanner) {
  Climber* c = add_climber(5.0f);
  BiomeDirector* d = add_director();
  struct Step {
    float h;
    int zone;
    std::size_t banners;
  };
  // Up past 41 m, then back down past it.
  const Step steps[] = {{5.0f, 0, 0},  {40.0f, 0, 0}, {42.0f, 0, 0}, {42.4f, 0, 0}, {42.6f, 1, 1},
                        {41.0f, 1, 1}, {40.0f, 1, 1}, {39.6f, 1, 1}, {39.4f, 0, 2}, {42.0f, 0, 2}};
  // Going up, the change comes at 41 + 1.5 = 42.5 m, so 42.4 keeps zone 0 and 42.6 gives zone 1.
  // Going down it comes at 39.5 m, so 39.6 keeps zone 1 and 39.4 returns to 0. The last step,
  // 42.0, is past the bound but not past the margin. The starting zone shows no banner, hence the
  // count of 0 at first.
  for (const Step& s : steps) {
    at(c, s.h);
    EXPECT_EQ(d->zone, s.zone) << s.h << " m";
    EXPECT_EQ(hud->shown.size(), s.banners) << s.h << " m";
  }
  ASSERT_EQ(hud->shown.size(), 2u);
  EXPECT_EQ(hud->shown[0].first, "ШАХТЁРСКИЙ ПОЯС");
  EXPECT_EQ(hud->shown[0].second, "облака, штольни и паровые трубы");
  EXPECT_EQ(hud->shown[1].first, "СОЛНЕЧНОЕ ПОДНОЖИЕ");
  EXPECT_EQ(d->shown_zone(), 0);
}

TEST_F(BiomeDirectorTest, ATeleportFromTheFootToTheSummitShowsOnlyTheSummitsBanner) {
  Climber* c = add_climber(3.0f);
  BiomeDirector* d = add_director();
  // This frame settles the director in the foot zone, so the next one is a jump over two zones;
  // the second frame at 160 m would catch a late or repeated banner.
  at(c, 3.0f);
  at(c, 160.0f);
  at(c, 160.0f);
  EXPECT_EQ(d->zone, 3);
  ASSERT_EQ(hud->shown.size(), 1u);
  EXPECT_EQ(hud->shown[0].first, "ЛЕДЯНАЯ ВЕРШИНА");
  EXPECT_EQ(hud->shown[0].second, "порывы ветра, гигантские сосульки и обсерватория");
}

TEST_F(BiomeDirectorTest, WeatherRunsWhereItsZoneWeighsMoreThanAThirdAndTheAmbientLoopsFollowTheWeights) {
  Climber* c = add_climber(40.0f);
  BiomeDirector* d = add_director();
  struct Row {
    float h;
    bool leaves, dust, snow, ice;
  };
  const Row rows[] = {{40.0f, true, false, false, false},
                      {70.0f, false, true, false, false},
                      {125.0f, false, false, true, false},
                      {160.0f, false, false, false, true}};
  // At 40 m the mine already weighs 0.104, which is under a third, so only the leaves run there
  // although two zones overlap.
  for (const Row& r : rows) {
    at(c, r.h);
    EXPECT_EQ(emitting(d, Emitter::LEAVES), r.leaves) << r.h;
    EXPECT_EQ(emitting(d, Emitter::DUST), r.dust) << r.h;
    EXPECT_EQ(emitting(d, Emitter::SNOW), r.snow) << r.h;
    EXPECT_EQ(emitting(d, Emitter::ICE), r.ice) << r.h;
    EXPECT_FALSE(emitting(d, Emitter::STREAKS)) << "no wind";
  }
  // At 40 m the birds play at the foot's weight, the mine at its own; snow and ice are silent.
  at(c, 40.0f);
  EXPECT_TRUE(d->ambient(0)->is_playing());
  // Half weight is about -6.0 dB, and with the loop's own -12 dB that makes about -18.0 dB; the
  // mine's 0.104 is about -19.7 dB, less 11, so about -30.7 dB.
  EXPECT_NEAR(d->ambient(0)->volume_db(), 20.0f * std::log10(0.5f) - 12.0f, 1e-3f);
  EXPECT_TRUE(d->ambient(1)->is_playing());
  EXPECT_NEAR(d->ambient(1)->volume_db(), 20.0f * std::log10(0.104f) - 11.0f, 1e-3f);
  EXPECT_FALSE(d->ambient(2)->is_playing());
  EXPECT_FALSE(d->ambient(3)->is_playing());
  // The weather sits around the point between camera and climber.
  camera->set_position(Vector3(0.0f, 44.0f, 30.0f));
  at(c, 40.0f);
  // The midpoint of (0, 44, 30) and (0, 40, 20) is (0, 42, 25), and the emitter sits 3 m above it.
  EXPECT_NEAR(glm::distance(d->emitter(Emitter::LEAVES)->global_position(), Vector3(0.0f, 45.0f, 25.0f)), 0.0f, 1e-4f);
}

TEST_F(BiomeDirectorTest, AStrongWindRaisesTheGustAndBlowsStreaksAlongItAWeakOneShowsNone) {
  Climber* c = add_climber(125.0f);
  BiomeDirector* d = add_director();
  EXPECT_FALSE(d->gust()->is_playing());
  EXPECT_EQ(d->gust()->volume_db(), BiomeDirector::SILENT_DB) << "silent until needed";
  c->env_wind = Vector3(15.0f, 0.0f, 0.0f);
  // Four steps of 0.1 s, because the level rises over time and does not jump to the wind's
  // strength.
  for (int i = 0; i < 4; ++i) at(c, 125.0f, 0.1);
  EXPECT_NEAR(d->wind_level(), 1.0f, 1e-5f) << "full within 0.4 s";
  EXPECT_TRUE(d->gust()->is_playing());
  EXPECT_NEAR(d->gust()->volume_db(), -2.0f, 1e-3f);
  eng::CpuParticles3D* streaks = d->emitter(Emitter::STREAKS);
  EXPECT_TRUE(streaks->is_emitting());
  EXPECT_NEAR(glm::dot(streaks->direction, Vector3(1.0f, 0.0f, 0.0f)), 1.0f, 1e-5f);
  EXPECT_NEAR(streaks->initial_velocity_min, 12.0f + 0.6f * 15.0f, 1e-4f);
  // With the climber at (0, 125, 20) and the wind along +x, this is 3 m back against the wind and
  // 0.6 m up. It is measured from the body, not from the point between camera and climber.
  EXPECT_NEAR(glm::distance(streaks->global_position(), Vector3(-3.0f, 125.6f, 20.0f)), 0.0f, 1e-4f)
      << "upwind of the body";
  // The snow leans with the wind.
  EXPECT_NEAR(d->emitter(Emitter::SNOW)->gravity.x, 0.2f + 0.3f * 15.0f, 1e-4f);

  // A wind of 4 or less: no streaks, and the gust dies away.
  for (float s : {4.0f, 2.0f}) {
    c->env_wind = Vector3(0.0f, 0.0f, s);
    at(c, 125.0f, 0.1);
    EXPECT_FALSE(streaks->is_emitting()) << s;
  }
  c->env_wind = Vector3(0.0f);
  for (int i = 0; i < 6; ++i) at(c, 125.0f, 0.1);
  // Exactly zero, not close to it: the fade has to reach its end for the gust's player to stop.
  EXPECT_EQ(d->wind_level(), 0.0f);
  EXPECT_FALSE(d->gust()->is_playing());
}

TEST_F(BiomeDirectorTest, ACinematicViewPausesWeatherAndBannersThinsTheFogAndLetsTheSoundsGoOn) {
  Climber* c = add_climber(125.0f);
  BiomeDirector* d = add_director();
  // Set before the first frame, so the banner for the snow zone is held back from the start.
  d->cinematic = 1.0f;
  c->env_wind = Vector3(20.0f, 0.0f, 0.0f);
  camera->set_position(Vector3(0.0f, 125.0f, 30.0f));
  at(c, 125.0f);
  at(c, 125.0f);
  // Both the snow zone and a wind of 20 would have an emitter running here, so the silence comes
  // from the cinematic view alone.
  for (int e = 0; e < BiomeDirector::EMITTER_COUNT; ++e) EXPECT_FALSE(emitting(d, Emitter(e))) << e;
  EXPECT_TRUE(hud->shown.empty());
  EXPECT_EQ(d->zone, 2) << "the zone itself follows the climber";
  EXPECT_TRUE(d->ambient(2)->is_playing()) << "the snow zone's wind loop";
  // The fog density comes from the camera's height, which is why the camera was put at 125 m as
  // well as the climber.
  EXPECT_NEAR(env->environment.fog_density, 0.22f * BiomeDirector::sky_at(125.0f).fog_density, 1e-7f);
  // The first frame after the view ends shows the waiting banner.
  d->cinematic = 0.0f;
  at(c, 125.0f);
  ASSERT_EQ(hud->shown.size(), 1u);
  EXPECT_EQ(hud->shown[0].first, "СНЕЖНЫЕ СИНИЕ СКАЛЫ");
  EXPECT_TRUE(emitting(d, Emitter::SNOW));
  // The camera has not moved since the thinned fog was written, so the change of cinematic alone
  // must bring the full density back.
  EXPECT_NEAR(env->environment.fog_density, BiomeDirector::sky_at(125.0f).fog_density, 1e-7f);
}

TEST_F(BiomeDirectorTest, TheSkyFollowsTheCamerasHeightThroughTheKeyframesAndIsRewrittenOnlyWhenItMoved) {
  // No climber is added: the sky needs only the camera.
  BiomeDirector* d = add_director();
  // Above the last keyframe it is used alone; inside the cloud band both rows are the same.
  const std::pair<float, int> table[] = {{160.0f, 7}, {61.0f, 2}, {61.0f, 3}, {0.0f, 0}, {-3.0f, 0}};
  // 61 m is listed twice to compare the same sky with rows 2 and 3, and -3 m checks that heights
  // below the first keyframe use that row unchanged.
  for (const auto& [y, key] : table) {
    camera->set_position(Vector3(0.0f, y, 40.0f));
    scene.tree.frame(1.0 / 60.0);
    const BiomeDirector::Key& k = BiomeDirector::KEYS[static_cast<std::size_t>(key)];
    const eng::Environment& e = env->environment;
    expect_color_near(e.sky.top_color, k.sky_top, "sky top");
    expect_color_near(e.sky.horizon_color, k.sky_horizon, "horizon");
    expect_color_near(e.sky.ground_horizon_color, k.sky_horizon, "ground horizon");
    expect_color_near(e.fog_color, k.fog, "fog");
    EXPECT_NEAR(e.fog_density, k.fog_density, 1e-7f) << y;
    EXPECT_NEAR(e.ambient_energy, k.ambient, 1e-6f) << y;
    EXPECT_NEAR(e.saturation, k.saturation, 1e-6f) << y;
    expect_color_near(sun->color, k.sun, "sun");
    EXPECT_NEAR(sun->energy, k.sun_energy, 1e-6f) << y;
  }
  // Half way between 86 and 108 m the smoothstep gives the plain middle.
  const BiomeDirector::Key mid = BiomeDirector::sky_at(97.0f);
  // 97 is halfway between 86 and 108, and a smoothstep of 0.5 is 0.5, so the density is 0.0027.
  EXPECT_NEAR(mid.fog_density, 0.5f * (0.0026f + 0.0028f), 1e-7f);
  // 0.2 m is not worth a rewrite, 0.3 m is.
  camera->set_position(Vector3(0.0f, 97.0f, 40.0f));
  scene.tree.frame(1.0 / 60.0);
  // Read after the frame at 97 m, so that the rewrite for that move is not counted below.
  const int before = d->sky_updates();
  camera->set_position(Vector3(0.0f, 97.2f, 40.0f));
  scene.tree.frame(1.0 / 60.0);
  EXPECT_EQ(d->sky_updates(), before);
  camera->set_position(Vector3(0.0f, 97.5f, 40.0f));
  scene.tree.frame(1.0 / 60.0);
  // One rewrite for the two small moves together: 97.5 is 0.3 m from the last frame's height and
  // 0.5 m from the height last written.
  EXPECT_EQ(d->sky_updates(), before + 1);
}

}  // namespace
}  // namespace tez
