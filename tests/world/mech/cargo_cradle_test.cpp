// The cargo cradle: the deferred untie through the interaction contract, the lift cycle with
// its boarding and leaving waits, run times and easing, and the network state.
#include "world/mech/cargo_cradle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "core/phys_layers.h"
#include "mech_fakes.h"
#include "tests/support/physics_scene.h"

namespace tez::test {
namespace {

using eng::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string UNTIED = "Люлька отвязана и уехала вниз — теперь она поднимет снизу!|3.0";

class CargoCradleTest : public ::testing::Test {
 protected:
  CargoCradleTest() {
    hud = scene.root()->add_child(std::make_unique<FakeHud>());
    cradle = scene.root()->add_child(std::make_unique<CargoCradle>());
    rider = cheap_climber("Rider");
    rider->ground_body = eng::Handle<eng::CollisionObject>(cradle->car());
  }
  void stand() { cradle->car()->add_load(cradle->car()->global_position(), weight(1.0f), rider.get()); }
  double until(CargoCradle::Phase p, const std::function<void()>& load = {}, double limit = 30.0) {
    int n = 0;
    while (cradle->phase != p && n < limit * 60) {
      if (load) load();
      scene.ticks(1);
      ++n;
    }
    return cradle->phase == p ? n * scene.dt() : -1.0;
  }
  void run(double seconds, const std::function<void()>& load = {}) {
    for (int n = static_cast<int>(seconds * 60.0 + 0.5); n > 0; --n) {
      if (load) load();
      scene.ticks(1);
    }
  }

  PhysicsScene scene;
  FakeHud* hud = nullptr;
  CargoCradle* cradle = nullptr;
  std::unique_ptr<Climber> rider;
};

TEST_F(CargoCradleTest, TiedAtTheTopAndOfferedOnlyUntilUntiedAtTheEndOfTheFrame) {
  EXPECT_TRUE(scene.root()->tree()->nodes_in_group("interactables").size() == 1);
  EXPECT_NEAR(cradle->car()->global_position().y, 12.0f, 1e-5f);
  EXPECT_TRUE(cradle->tie()->is_visible());
  EXPECT_TRUE(cradle->can_interact(*rider));
  EXPECT_FLOAT_EQ(cradle->interact_radius(), 2.0f);
  EXPECT_NEAR(glm::distance(cradle->get_interact_point(), Vector3(1.5f, 12.6f, -0.8f)), 0.0f, 1e-5f);
  EXPECT_EQ(cradle->get_interact_hint(), "отвязать стопор люльки (короткий путь)");
  // Someone stands in the car while it is untied; two presses in one frame.
  stand();
  EXPECT_EQ(cradle->interact(*rider), "untie");
  EXPECT_EQ(cradle->interact(*rider), "untie");
  EXPECT_EQ(cradle->phase, CargoCradle::LOCKED);  // deferred
  scene.ticks(1);
  EXPECT_EQ(cradle->phase, CargoCradle::DOWN);
  EXPECT_THAT(hud->take(), ElementsAre(UNTIED));
  EXPECT_FALSE(cradle->tie()->is_visible());
  EXPECT_FALSE(cradle->can_interact(*rider));
  // It goes down with the rider in it.
  run(1.0, [&] { stand(); });
  EXPECT_EQ(cradle->phase, CargoCradle::DOWN);
  EXPECT_LT(cradle->progress(), 1.0f);
  cradle->untie_now();
  EXPECT_THAT(hud->take(), IsEmpty());
}

TEST_F(CargoCradleTest, TheLiftCycleWithItsBoardingAndLeavingWaits) {
  cradle->untie_now();
  hud->take();
  const double down = until(CargoCradle::BOTTOM);
  EXPECT_NEAR(down, 12.0 / 1.7, 2.0 / 60.0);
  // In and out within 0.8 s: nothing; twice, with a break.
  run(0.7, [&] { stand(); });
  run(0.1);
  run(0.7, [&] { stand(); });
  run(0.5);
  EXPECT_EQ(cradle->phase, CargoCradle::BOTTOM);
  // Staying longer starts it.
  const double board = until(CargoCradle::UP, [&] { stand(); });
  EXPECT_NEAR(board, 0.8, 2.0 / 60.0);
  // The rider jumps off during the rise: it goes on.
  run(1.0, [&] { stand(); });
  const double up = until(CargoCradle::TOP);
  EXPECT_NEAR(up + 1.0, 12.0 / 1.7, 2.0 / 60.0);
  // At the top it waits 2.5 s after the last rider left.
  run(4.0, [&] { stand(); });
  EXPECT_EQ(cradle->phase, CargoCradle::TOP);
  const double leave = until(CargoCradle::DOWN);
  EXPECT_NEAR(leave, 2.5, 2.0 / 60.0);
  EXPECT_GE(until(CargoCradle::BOTTOM), 0.0);
  run(5.0);
  EXPECT_EQ(cradle->phase, CargoCradle::BOTTOM);
  EXPECT_THAT(hud->take(), IsEmpty());
}

TEST_F(CargoCradleTest, ALoadFromSomeoneNotStandingInTheCarDoesNotBoardIt) {
  cradle->untie_now();
  until(CargoCradle::BOTTOM);
  rider->ground_body = nullptr;  // a hand on the rim from outside
  run(2.0, [&] { stand(); });
  EXPECT_EQ(cradle->phase, CargoCradle::BOTTOM);
  EXPECT_FALSE(cradle->occupied());
}

TEST(CargoCradleEase, ThreeQuartersOfTheSpeedAtTheEndsAndOneAndAnEighthMidWay) {
  const float h = 1e-3f;
  EXPECT_NEAR((CargoCradle::ease(h) - CargoCradle::ease(0.0f)) / h, 0.75f, 1e-2f);
  EXPECT_NEAR((CargoCradle::ease(0.5f + h) - CargoCradle::ease(0.5f - h)) / (2 * h), 1.125f, 1e-2f);
}

TEST_F(CargoCradleTest, AClientUntiesItselfOnTheHostsDownAndNeverTiesAgain) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const auto& bad : std::vector<std::vector<float>>{{1.0f, 0.5f}, {nan, 0.5f, 0.0f}, {1.0f, INFINITY, 0.0f}}) {
    cradle->net_apply(bad);
    EXPECT_EQ(cradle->phase, CargoCradle::LOCKED);
  }
  EXPECT_THAT(hud->take(), IsEmpty());
  cradle->net_apply(std::vector<float>{1.0f, 0.6f, 0.0f});
  EXPECT_EQ(cradle->phase, CargoCradle::DOWN);
  EXPECT_THAT(hud->take(), ElementsAre(UNTIED));
  EXPECT_FALSE(cradle->tie()->is_visible());
  EXPECT_NEAR(cradle->car()->global_position().y, 12.0f * CargoCradle::ease(0.6f), 1e-4f);
  // A host LOCKED never re-ties it; out-of-range phases and values are clamped.
  cradle->net_apply(std::vector<float>{0.0f, 1.0f, 0.0f});
  EXPECT_EQ(cradle->phase, CargoCradle::DOWN);
  cradle->net_apply(std::vector<float>{12.0f, 3.0f, -4.0f});
  EXPECT_EQ(cradle->phase, CargoCradle::TOP);
  EXPECT_FLOAT_EQ(cradle->progress(), 1.0f);
  EXPECT_FLOAT_EQ(cradle->wait_time(), 0.0f);
  EXPECT_THAT(hud->take(), IsEmpty());
  EXPECT_EQ(cradle->net_state(), (std::vector<float>{4.0f, 1.0f, 0.0f}));
}

TEST_F(CargoCradleTest, GeometryOfTheCar) {
  EXPECT_EQ(cradle->car()->mech_tag, 0);
  EXPECT_EQ(cradle->car()->collision_layer(), PhysLayers::MECHANISMS);
  EXPECT_EQ(cradle->car()->get_meta("hint").as_string(), CargoCradle::HINT_CAR);
  EXPECT_EQ(cradle->car()->shapes().size(), 2u);  // floor and front wall
}

}  // namespace
}  // namespace tez::test
