// The summit finale stepped by hand with a real player rig and a recording overlay: its
// phases and presses, what it takes from the player and gives back, the binoculars' cooldown,
// the recording (crumbs, cap, distance, camps, totals), the path, and the binocular target.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/render/renderer.h"
#include "tests/support/rig_fixture.h"
#include "ui/i_finale_view.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/standard_materials.h"
#include "world/biome_director.h"
#include "world/cloud_sea.h"
#include "world/env/wind_zone.h"
#include "world/level_builder.h"
#include "world/summit/binoculars.h"
#include "world/summit/finale.h"
#include "world/vorn2.h"

namespace tez {
namespace {

using eng::Vector3;
using Phase = Finale::Phase;

constexpr double kDt = 1.0 / 60.0;

// The overlay's summit view as a list of what was asked of it.
class RecordingHud : public eng::Node, public IFinaleView {
 public:
  // The fixture never hands the overlay to the finale, so the node's name and the "hud" group are
  // all it can be found by.
  RecordingHud() : eng::Node("HUD") { add_to_group("hud"); }
  // Begin, card and end go into one list so that tests can compare their exact order. Mask values
  // are kept apart, otherwise the number of fades sent would disturb those comparisons.
  void finale_begin() override { calls.push_back("begin"); }
  void finale_mask(float alpha) override { masks.push_back(alpha); }
  void finale_card(std::string_view text) override {
    calls.push_back("card");
    // Copied, because a string_view does not own its characters and the tests read the text long
    // after the call.
    card = std::string(text);
  }
  void finale_end() override { calls.push_back("end"); }

  std::vector<std::string> calls;
  std::vector<float> masks;
  std::string card;
};

class FinaleTest : public test::RigFixture {
 protected:
  // Builds the player rig, the overlay, and binoculars and finale linked both ways.
  // WindZone::paused is static and outlives a test, so it is cleared here and again in TearDown; a
  // test may leave it set.
  void SetUp() override {
    test::RigFixture::SetUp();
    WindZone::paused = false;
    scene.tree.add_service(eng::Renderer::create_null());
    spawn(Vector3(0.0f, 1.0f, 0.0f));
    hud = scene.root()->make_child<RecordingHud>();
    auto b = std::make_unique<Binoculars>();
    b->set_position(Vector3(1.0f, 0.0f, 0.0f));
    binoculars = scene.root()->add_child(std::move(b));
    finale = scene.root()->make_child<Finale>();
    finale->binoculars = binoculars;
    binoculars->finale = finale;
    scene.ticks(1);  // the finale finds its climber
  }
  void TearDown() override {
    WindZone::paused = false;
    test::RigFixture::TearDown();
  }

  // One pass of the game loop: a physics tick and a rendered frame.
  void step(double dt = kDt) {
    scene.ticks(1);
    scene.tree.frame(dt);
  }
  // Steps until the sequence's clock reaches t (or it ends).
  void run_to(double t) {
    // The loop stops on the first step at or past t, so the clock may overshoot by up to one step.
    // It returns at once when no finale is active, and the guard keeps a stalled clock from
    // hanging the test.
    for (int guard = 0; finale->active && finale->time < t && guard < 100000; ++guard) step();
  }
  void run_for(double seconds) {
    // Counts its own time instead of the finale's, so it also works before a finale starts and
    // after it ends.
    for (double t = 0.0; t < seconds; t += kDt) step();
  }
  // A press of jump seen by one tick, then the frame.
  void press_jump() {
    input->action_press("jump");
    scene.ticks(1);
    input->action_release("jump");
    scene.tree.frame(kDt);
  }
  // Starts through the binoculars, as the climber's clip press does.
  void look_through() {
    // ASSERT_TRUE returns from the enclosing function without a value, so this helper has to stay
    // void.
    ASSERT_TRUE(binoculars->can_interact(*climber));
    EXPECT_EQ(binoculars->interact(*climber), "binoculars");
    EXPECT_FALSE(finale->active) << "the start waits for the end of the frame";
    // One tick runs the deferred start. No frame is drawn here, so tests that check the state
    // right after this helper see the finale before its first frame.
    scene.ticks(1);
    ASSERT_TRUE(finale->active);
  }
  bool finale_camera_current() const { return finale->camera()->is_current(); }

  RecordingHud* hud = nullptr;
  Binoculars* binoculars = nullptr;
  Finale* finale = nullptr;
};

TEST_F(FinaleTest, APressIsIgnoredAtFirstAndSkipsToTheCardLater) {
  look_through();
  EXPECT_EQ(finale->phase, Phase::BINOCULARS);
  EXPECT_EQ(hud->calls, std::vector<std::string>{"begin"});
  // No frame has passed yet, so the full mask is already sent as the finale starts, before
  // anything is drawn through the new camera.
  ASSERT_FALSE(hud->masks.empty());
  EXPECT_FLOAT_EQ(hud->masks.back(), 1.0f);
  EXPECT_TRUE(finale_camera_current());
  EXPECT_FALSE(root->use_local_input);
  EXPECT_TRUE(WindZone::paused);

  // The keyboard is ignored: the climber gets empty frames.
  key(eng::Key::W, true);
  // W is held during a full step, yet last_input.move stays zero, because use_local_input is off
  // and the keyboard no longer feeds the climber.
  step();
  EXPECT_EQ(climber->last_input.move, eng::Vector2(0.0f));
  key(eng::Key::W, false);

  run_to(0.3);
  press_jump();
  EXPECT_EQ(finale->phase, Phase::BINOCULARS) << "a press in the first 0.6 s does nothing";
  EXPECT_LT(finale->time, 0.6);

  run_to(2.0);
  // The same press as before, now past the 0.6 s limit. It moves the clock itself to 18 s or
  // later, so everything driven by that clock must land in its final state: mask at 0, orbit
  // camera at its end pose, and the card announced exactly once.
  press_jump();
  EXPECT_EQ(finale->phase, Phase::CARD);
  EXPECT_GE(finale->time, 18.0);
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"begin", "card"}));
  EXPECT_EQ(hud->card, finale->card_text());
  EXPECT_FLOAT_EQ(hud->masks.back(), 0.0f);
  // The orbit camera stands at its end pose: 150 m out, 118 m up, its widest view.
  const Vector3 cam = finale->camera()->global_position();
  EXPECT_NEAR(std::hypot(cam.x - finale->center.x, cam.z - finale->center.z), 150.0f, 0.01f);
  EXPECT_NEAR(cam.y, finale->center.y + 118.0f, 0.01f);
  EXPECT_FLOAT_EQ(finale->camera()->fov, 52.0f);
}

TEST_F(FinaleTest, TheCardWaitsForAPressAndInputReturnsAQuarterSecondLater) {
  look_through();
  // Without a press the card is already up by 17 s, so the tests use this time to reach it the
  // slow way.
  run_to(17.0);
  EXPECT_EQ(finale->phase, Phase::CARD);
  run_for(30.0);
  EXPECT_EQ(finale->phase, Phase::CARD) << "nothing ends the card by itself";
  EXPECT_EQ(hud->calls, (std::vector<std::string>{"begin", "card"}));

  // This press gives back the view, the wind and the hidden beads at once, but not the input. The
  // ending phase keeps the finale active for another quarter second, during which the climber
  // still gets empty frames.
  press_jump();
  EXPECT_EQ(finale->phase, Phase::ENDING);
  EXPECT_TRUE(finale->active);
  EXPECT_EQ(hud->calls.back(), "end");
  EXPECT_FALSE(finale_camera_current());
  EXPECT_TRUE(rig->camera()->is_current());
  EXPECT_FALSE(WindZone::paused);
  EXPECT_FALSE(finale->beads()->is_visible());
  EXPECT_FALSE(root->use_local_input) << "input stays held for a moment";

  // 0.2 s falls short of the quarter second and the further 0.1 s passes it, so the two checks
  // bracket the moment input returns.
  run_for(0.2);
  EXPECT_TRUE(finale->active);
  EXPECT_FALSE(root->use_local_input);
  run_for(0.1);
  EXPECT_FALSE(finale->active);
  EXPECT_EQ(finale->phase, Phase::IDLE);
  EXPECT_TRUE(root->use_local_input);
}

TEST_F(FinaleTest, TheBinocularsCoolDownForOneAndAHalfSecondsAfterTheFinale) {
  look_through();
  EXPECT_FALSE(binoculars->can_interact(*climber)) << "not while the finale runs";
  // The sequence runs far longer than 1.5 s, so the cooldown begun by the use has no say here;
  // what is measured below is the one restarted when the finale is closed.
  run_to(17.0);
  press_jump();
  // The checks fall about 0.4, 1.4 and 1.6 s after the closing press. A cooldown counted from the
  // end of the quarter-second ending would last until 1.75 s and fail the last one, so it must
  // count from the press.
  run_for(0.4);
  ASSERT_FALSE(finale->active);
  EXPECT_FALSE(binoculars->can_interact(*climber));
  run_for(1.0);
  EXPECT_FALSE(binoculars->can_interact(*climber));
  run_for(0.2);
  EXPECT_TRUE(binoculars->can_interact(*climber));
  // A wind zone paused by someone else stays paused.
  WindZone::paused = true;
  // The flag was true before the start, so the finale has to remember the old value and put that
  // back, instead of simply clearing it at the end.
  look_through();
  run_to(17.0);
  press_jump();
  EXPECT_TRUE(WindZone::paused);
}

// Uses a bare scene without the fixture's rig. The ticks give the finale time to look for a
// climber; finding none, it records no crumbs, and start() must return without leaving the idle
// phase.
TEST(FinaleAloneTest, WithoutAClimberNothingStarts) {
  test::PhysicsScene scene;
  Finale* f = scene.root()->make_child<Finale>();
  scene.ticks(3);
  f->start();
  EXPECT_FALSE(f->active);
  EXPECT_EQ(f->phase, Phase::IDLE);
  EXPECT_TRUE(f->crumbs.empty());
}

TEST_F(FinaleTest, TheFlightRaisesTheCinematicAndFadesTheCloudsThenGivesThemBack) {
  // A world node that was never built, holding only what the finale looks for.
  LevelBuilder world;
  auto* director = world.make_child<BiomeDirector>();
  world.biome = director;
  auto* decor = world.make_child<eng::Node3D>("Decor");
  auto cloud_mat = eng::StandardMaterials::unshaded(eng::Color(1, 1, 1, 0.5f));
  decor->make_child<eng::Node3D>("BiomeDecor")->make_child<CloudSea>()->mat = cloud_mat;
  finale->lb = &world;

  look_through();
  step();
  EXPECT_FLOAT_EQ(director->cinematic, 1.0f);
  EXPECT_FLOAT_EQ(cloud_mat->param_color("albedo").a, 0.5f) << "the clouds wait for the orbit";
  run_to(5.5);
  // Halfway through the fade: 0.5 * (1 - 0.8 * 0.5) = 0.3. The tolerance is wide because run_to
  // may overshoot by a step. At 8 s the fade is complete, and 0.5 * (1 - 0.8) = 0.1.
  EXPECT_NEAR(cloud_mat->param_color("albedo").a, 0.5f * (1.0f - 0.8f * 0.5f), 0.01f);
  run_to(8.0);
  EXPECT_NEAR(cloud_mat->param_color("albedo").a, 0.1f, 1e-5f) << "down to a fifth";
  run_to(17.0);
  press_jump();
  EXPECT_FLOAT_EQ(director->cinematic, 0.0f);
  EXPECT_FLOAT_EQ(cloud_mat->param_color("albedo").a, 0.5f);
  // Runs past the ending, to see that no later step raises the cinematic again.
  run_for(0.5);
  EXPECT_FLOAT_EQ(director->cinematic, 0.0f);
  // The world is a local of this test and dies before TearDown takes the scene apart, so the
  // finale must let go of it first.
  finale->lb = nullptr;
}

TEST_F(FinaleTest, TheRouteLineStandsInForAShortRecording) {
  finale->center = Vector3(0.0f, 0.0f, -62.0f);
  finale->fallback_path = {Vector3(0, 2, -40), Vector3(20, 40, -62), Vector3(0, 160, -62)};
  struct Case {
    int crumbs;
    float gain;
    bool recorded;
  };
  // The recording is used only with at least 80 crumbs and at least 100 m of height gain. The
  // first two rows each miss one condition by a little, and the third meets both exactly.
  const Case cases[] = {{79, 150.0f, false}, {80, 99.5f, false}, {80, 100.0f, true}, {400, 120.0f, true}};
  for (const Case& c : cases) {
    finale->crumbs.clear();
    for (int i = 0; i < c.crumbs; ++i)
      finale->crumbs.emplace_back(30.0f, 5.0f + c.gain * float(i) / float(c.crumbs - 1), -62.0f);
    // No tick runs between filling the crumbs and this call, so the recorder cannot add a crumb
    // and shift the count away from the case's number.
    finale->start();
    ASSERT_TRUE(finale->active);
    std::vector<Vector3> want = c.recorded ? finale->crumbs : Finale::densify(finale->fallback_path, finale->center, 1.2f);
    ASSERT_EQ(finale->path.size(), want.size()) << c.crumbs << " crumbs, " << c.gain << " m";
    // Pushed 0.35 m away from the axis and raised 0.1 m.
    const Vector3 out = glm::normalize(Vector3(want[0].x, 0.0f, want[0].z + 62.0f));
    // For a recorded line the first crumb (30, 5, -62) lies along +x from the axis and becomes
    // (30.35, 5.1, -62). For the route line (0, 2, -40) lies along +z and becomes (0, 2.1,
    // -39.65).
    EXPECT_VEC_NEAR(finale->path[0], want[0] + out * 0.35f + Vector3(0, 0.1f, 0), 1e-4f);
    // Every bead is laid out at the start and none is shown; the flight only raises the visible
    // count.
    EXPECT_EQ(finale->beads()->multimesh()->instance_count(), int(want.size()));
    EXPECT_EQ(finale->beads()->multimesh()->visible_instance_count(), 0);
    finale->finish();
    // Outlasts the quarter-second ending, so that the next case starts from an idle finale.
    run_for(0.3);
    ASSERT_FALSE(finale->active);
  }
}

TEST_F(FinaleTest, DensifyWindsAroundTheAxisTheShortWay) {
  const Vector3 c(0.0f, 0.0f, -62.0f);
  // Angles are measured from +z toward +x, and the two points lie 10° either side of 180°. The
  // short way between them is 20° across the far side, the long way 340° through 0°.
  const float a = eng::deg_to_rad(170.0f), b = eng::deg_to_rad(-170.0f);
  const Vector3 p(10 * std::sin(a), 0, -62 + 10 * std::cos(a)), q(10 * std::sin(b), 6, -62 + 10 * std::cos(b));
  const std::vector<Vector3> line = Finale::densify({p, q}, c, 1.2f);
  // 20° of a 10 m circle and 6 m of height: l = 6.9 m, so five steps and the last point.
  ASSERT_EQ(line.size(), 6u);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Vector3 r = line[i] - c;
    // A straight chord would dip to 10 * cos 10° = 9.85 m at its middle, so this tolerance accepts
    // only an arc. The angle check below then rules out the long way round.
    EXPECT_NEAR(std::hypot(r.x, r.z), 10.0f, 1e-3f);
    EXPECT_GE(std::abs(std::atan2(r.x, r.z)), a - 1e-3f) << "point " << i << " crosses the far side";
    EXPECT_NEAR(r.y, 6.0f * float(i) / 5.0f, 1e-3f);
  }
  EXPECT_EQ(line.back(), q);
  // Fewer than two points come back as they are; a repeated point adds itself once.
  EXPECT_TRUE(Finale::densify({}, c, 1.2f).empty());
  EXPECT_EQ(Finale::densify({p}, c, 1.2f), std::vector<Vector3>{p});
  const std::vector<Vector3> twice = Finale::densify({p, p}, c, 1.2f);
  ASSERT_EQ(twice.size(), 2u);
  // The first point is computed and so only near p, while the last is the input point itself and
  // compares equal.
  EXPECT_VEC_NEAR(twice[0], p, 1e-4f);
  EXPECT_EQ(twice[1], p);
}

TEST_F(FinaleTest, AnEmptyPathShowsNoBeadsAndNoHead) {
  // With the route line empty and too few crumbs recorded, the finale has no source for a path.
  finale->fallback_path.clear();
  look_through();
  ASSERT_TRUE(finale->path.empty());
  // 19 s of steps is more than the card needs to appear, so the loop normally ends on the phase.
  // The bound stops it if the card never comes.
  for (int i = 0; i < 60 * 19 && finale->phase != Phase::CARD; ++i) {
    step();
    EXPECT_FALSE(finale->head()->is_visible());
  }
  EXPECT_EQ(finale->phase, Phase::CARD);
  EXPECT_EQ(finale->beads()->multimesh()->drawn_instance_count(), 0);
}

TEST_F(FinaleTest, BeadsComeOutAlongThePathWithTheHeadAhead) {
  // The points climb 2 m each, so the first bead is the lowest and the last the highest, which the
  // two colour checks rely on.
  for (int i = 0; i < 100; ++i) finale->fallback_path.emplace_back(float(i), 10.0f + float(i) * 2.0f, 0.0f);
  look_through();
  const int n = int(finale->path.size());
  ASSERT_GE(n, 100);
  const eng::Color low = finale->beads()->multimesh()->instance_color(0);
  const eng::Color high = finale->beads()->multimesh()->instance_color(n - 1);
  EXPECT_NEAR(low.g, Finale::C_BEAD.g, 1e-4f);
  EXPECT_NEAR(high.g, Finale::C_BEAD_TOP.g, 1e-4f);
  EXPECT_NEAR(high.b, Finale::C_BEAD_TOP.b, 1e-4f);
  // The orbit starts at 4 s and lays the beads over about 12 s, so 6.2 s into it the line is
  // partly out. The wide bounds leave the exact pacing free.
  run_to(4.0 + 6.2);
  const int k = finale->beads()->multimesh()->visible_instance_count();
  EXPECT_GT(k, n / 4);
  EXPECT_LT(k, n);
  EXPECT_TRUE(finale->head()->is_visible());
  // With k beads shown, indices 0 to k - 1 are visible, so path[k] is the next point to come. Once
  // k reaches n there is no such point, and the head must be hidden.
  EXPECT_VEC_NEAR(finale->head()->global_position(), finale->path[std::size_t(k)], 1e-4f);
  run_to(4.0 + 12.1);
  EXPECT_EQ(finale->beads()->multimesh()->visible_instance_count(), n);
  EXPECT_FALSE(finale->head()->is_visible());
}

TEST_F(FinaleTest, AtTheCapTheCrumbsHalveAndTheStepDoubles) {
  // A recorded line ending where the climber stands, one crumb short of the cap.
  const Vector3 here = climber->global_position();
  finale->crumbs.clear();
  // Adds CRUMB_CAP - 1 crumbs, 1 m apart, the last one exactly where the climber stands. The move
  // of 1.5 m then adds the crumb that reaches the cap.
  for (int i = Finale::CRUMB_CAP - 2; i >= 0; --i) finale->crumbs.push_back(here - Vector3(float(i), 0.0f, 0.0f));
  const std::vector<Vector3> before = finale->crumbs;
  climber->teleport(here + Vector3(0.0f, 0.0f, 1.5f), 0.0f);
  scene.ticks(2);
  ASSERT_EQ(int(finale->crumbs.size()), Finale::CRUMB_CAP / 2);
  EXPECT_FLOAT_EQ(finale->crumb_step, 2.0f * Finale::CRUMB_STEP);
  // Thinning keeps the even indices. The crumb just added has the odd index CRUMB_CAP - 1 and is
  // dropped, so the survivors all come from the line as it was before.
  for (std::size_t i = 0; i < finale->crumbs.size(); ++i) ASSERT_EQ(finale->crumbs[i], before[2 * i]) << i;
}

TEST_F(FinaleTest, TheDistanceGrowsWithCoarseCrumbsButNotAcrossTeleports) {
  finale->crumb_step = 8.0f;  // as after three halvings
  const float start = finale->distance();
  Vector3 p = climber->global_position();
  // Each hop of 1.5 m is far below the 8 m crumb step, so the full 15 m shows up only if distance
  // is summed from movement and not from the crumbs laid down.
  for (int i = 0; i < 10; ++i) {
    p.x += 1.5f;
    climber->teleport(p, 0.0f);
    scene.ticks(2);
  }
  EXPECT_NEAR(finale->distance() - start, 15.0f, 0.05f);
  // A warp of 40 m adds nothing; walking on from there counts again.
  p.x += 40.0f;
  climber->teleport(p, 0.0f);
  scene.ticks(2);
  EXPECT_NEAR(finale->distance() - start, 15.0f, 0.05f);
  p.x += 2.0f;
  climber->teleport(p, 0.0f);
  scene.ticks(2);
  EXPECT_NEAR(finale->distance() - start, 17.0f, 0.05f);
}

TEST_F(FinaleTest, CampsCountOnceAndNotOnTheSecondMountain) {
  struct Case {
    const char* title;
    Vector3 at;
    int camps_after;
  };
  const Vector3 needle = Vorn2::CENTER + Vector3(10.0f, 180.0f, 0.0f);
  const Case cases[] = {
      {"Лагерь «Старая штольня»", Vector3(0, 40, -30), 1},
      {"Лагерь «Старая штольня»", Vector3(0, 40, -30), 1},
      {"Вершина · Обсерватория", Vector3(0, 162, -62), 1},
      {"Лагерь «Вершина Иглы»", needle, 1},
      {"Лагерь «Ледник»", Vector3(5, 120, -40), 2},
  };
  // All rows run on one finale, so each count carries over from the rows above and their order
  // matters. The needle row has a camp's title and is still not counted, so the place decides too;
  // that is why the climber is moved before the signal.
  for (const Case& c : cases) {
    climber->teleport(c.at, 0.0f);
    scene.ticks(1);
    climber->checkpoint_reached.emit(c.title);
    EXPECT_EQ(finale->camps_reached(), c.camps_after) << c.title;
  }
}

TEST_F(FinaleTest, ASecondFinaleShowsTotalsSinceTheWorldWasBuilt) {
  climber->respawned.emit();
  climber->hand_slipped.emit(0);
  climber->knocked.emit("log");
  rope->caught.emit(2.0f);
  // Burns are read from the climber's own counter, unlike the four events above, which arrive as
  // signals.
  climber->burns = 1;
  run_for(2.0);
  look_through();
  // Taken as a copy, because the second start overwrites the finale's stats.
  const Finale::Stats first = finale->stats;
  EXPECT_EQ(first.respawns, 1);
  EXPECT_EQ(first.slips, 1);
  EXPECT_EQ(first.knocks, 1);
  EXPECT_EQ(first.catches, 1);
  EXPECT_EQ(first.burns, 1);
  EXPECT_NEAR(first.time, 2.0, 0.1);
  // The sequence's own time is not play time.
  run_to(17.0);
  press_jump();
  run_for(2.0);
  ASSERT_FALSE(finale->active);

  climber->hand_slipped.emit(1);
  climber->respawned.emit();
  run_for(1.0);
  look_through();
  EXPECT_EQ(finale->stats.respawns, 2);
  EXPECT_EQ(finale->stats.slips, 2);
  EXPECT_EQ(finale->stats.knocks, 1);
  EXPECT_EQ(finale->stats.catches, 1);
  // Of the 2 s run after the closing press, the first quarter second belongs to the ending and
  // does not count, leaving 1.75 s. The 17 s of the sequence must be missing as well.
  EXPECT_NEAR(finale->stats.time, first.time + 1.0 + 1.75, 0.15) << "time before, between and after, none in it";
}

TEST_F(FinaleTest, TheCardHasSixLines) {
  finale->camps_total = 6;
  // Filled by position, so reordering the fields of Stats would shift these numbers. The counts
  // all differ, which makes a swapped pair visible in the text. 3725.9 s is 1 h, 2 min and 5.9 s,
  // with the fraction cut off.
  finale->stats = {3725.9, 1234.5, 161.6, 4, 3, 12, 2, 1, 7, 5};
  EXPECT_EQ(finale->card_text(),
            "Время в пути: 1:02:05\n"
            "Пройдено: 1234 м · высота 162 м\n"
            "Лагерей у костра: 5 из 6\n"
            "Руки срывались: 12 · верёвка ловила: 3\n"
            "Возвратов к чекпоинту: 4 · сбит механизмами: 2\n"
            "Ожогов о трубы: 1 · порывов ветра: 7");
  // Just below a full minute: rounding would give 0:01:00, cutting gives 0:00:59.
  finale->stats.time = 59.99;
  EXPECT_EQ(finale->card_text().substr(0, finale->card_text().find('\n')), "Время в пути: 0:00:59");
}

TEST_F(FinaleTest, TheBinocularTargetIsTheBestVisiblePointBelowAhead) {
  const Vector3 eye(0.0f, 100.0f, 0.0f), forward(1.0f, 0.0f, 0.0f);
  const Vector3 fallback = eye + forward * 40.0f - Vector3(0.0f, 45.0f, 0.0f);
  const Vector3 best(40.0f, 65.0f, 0.0f);         // 35 m below, straight ahead: score 2
  const Vector3 second(40.0f, 55.0f, 30.0f);      // facing 0.8, 45 m below: score 1.4
  const Vector3 shallow(30.0f, 95.0f, 0.0f);      // only 5 m below
  const Vector3 deep(30.0f, 20.0f, 0.0f);         // 80 m below
  const Vector3 behind(-30.0f, 65.0f, 0.0f);
  const Vector3 overhead(1.0f, 65.0f, 1.0f);      // under 2 m away across
  const Vector3 aside(0.5f, 65.0f, 40.0f);        // facing below 0.1
  struct Case {
    const char* what;
    std::vector<Vector3> points;
    bool rock_in_front_of_best;
    Vector3 want;
  };
  // The first five rows each offer one point that breaks a single limit, so the answer must be the
  // fallback. In the equal rows the points lie 30 m and 40 m below, evenly about the preferred 35
  // m, so only their order can decide.
  const Case cases[] = {
      {"too shallow", {shallow}, false, fallback},
      {"too deep", {deep}, false, fallback},
      {"behind", {behind}, false, fallback},
      {"right below", {overhead}, false, fallback},
      {"off to the side", {aside}, false, fallback},
      {"best of two", {second, best}, false, best},
      {"occluded", {best, second}, true, second},
      {"equal scores keep the first", {Vector3(40.0f, 70.0f, 0.0f), Vector3(40.0f, 60.0f, 0.0f)}, false,
       Vector3(40.0f, 70.0f, 0.0f)},
      {"equal scores keep the first, swapped", {Vector3(40.0f, 60.0f, 0.0f), Vector3(40.0f, 70.0f, 0.0f)}, false,
       Vector3(40.0f, 60.0f, 0.0f)},
  };
  for (const Case& c : cases) {
    // A new scene for each case, so that a rock from one row cannot block the view in the next.
    test::PhysicsScene space;
    Finale* f = space.root()->make_child<Finale>();
    // The line from the eye to the best point passes x = 20 at height 82.5, inside this rock. The
    // line to the second point is at z = 15 there and goes clear of it.
    if (c.rock_in_front_of_best) test::HoldWall::rock(space.root(), Vector3(20.0f, 82.8f, 0.0f), Vector3(3.0f));
    // A bush just in front of the best point, hit within 2 m of it, does not hide it.
    test::HoldWall::rock(space.root(), Vector3(39.25f, 66.0f, 0.0f), Vector3(0.5f, 2.0f, 2.0f));
    f->fallback_path = c.points;
    SCOPED_TRACE(c.what);
    EXPECT_VEC_NEAR(f->choose_target(eye, forward), c.want, 1e-4f);
  }
}

}  // namespace
}  // namespace tez
