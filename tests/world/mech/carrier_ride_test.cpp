// Real climbers carried by the carriers: standing in a lift car, a cargo cradle and a cable
// cradle from one station to the other, a climber hanging on a cable hook, and the counterweight lift with one climber hanging
// on the bar and one riding the platform.
#include <gtest/gtest.h>

#include "tests/player/climber_fixture.h"
#include "world/mech/cable_line.h"
#include "world/mech/cargo_cradle.h"
#include "world/mech/counterweight_lift.h"
#include "world/mech/lift_pair.h"
#include "world/mech/zip_trolley.h"

namespace tez::test {
namespace {

using eng::Vector3;

class CarrierRideTest : public ClimberFixture {
 protected:
  // Lets a climber dropped above a floor settle on it.
  void settle(Climber* c, int ticks = 60) { hold_frame(c, ClimbInputFrame(), ticks); }
  // Ticks with an idle frame until done() or the limit; whether done() came true.
  template <class F>
  bool ride_until(Climber* c, F done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) hold_frame(c, ClimbInputFrame(), 1);
    return done();
  }
};

TEST_F(CarrierRideTest, AClimberStandingInALiftCarSinksWithItToTheBottom) {
  auto l = std::make_unique<LiftPair>();
  l->start_s = 4.0f;
  LiftPair* lift = scene.root()->add_child(std::move(l));
  Climber* c = spawn(Vector3(0.0f, 5.0f, 0.0f), 1.0f);
  settle(c, 30);
  ASSERT_TRUE(c->grounded);
  ASSERT_TRUE(c->ground_body.refers_to(lift->car(0)));
  ASSERT_TRUE(ride_until(c, [&] { return lift->s <= 0.0f; }, 600));
  settle(c, 30);
  EXPECT_TRUE(c->ground_body.refers_to(lift->car(0)));
  EXPECT_NEAR(lift->car(0)->global_position().y, 0.0f, 1e-5f);
  EXPECT_LT(c->global_position().y, 1.5f);
  EXPECT_GT(c->global_position().y, 0.0f);
}

TEST_F(CarrierRideTest, ACargoCradleCarriesAStandingClimberFromTheFootToTheTop) {
  auto cr = std::make_unique<CargoCradle>();
  cr->top = Vector3(0, 6, 0);
  cr->stopper = Vector3(1.5f, 6, -0.8f);
  CargoCradle* cradle = scene.root()->add_child(std::move(cr));
  cradle->untie_now();
  for (int i = 0; i < 600 && cradle->phase != CargoCradle::BOTTOM; ++i) scene.ticks(1);
  ASSERT_EQ(cradle->phase, CargoCradle::BOTTOM);
  Climber* c = spawn(Vector3(0.0f, 1.0f, 0.0f), 1.0f);
  ASSERT_TRUE(ride_until(c, [&] { return cradle->phase == CargoCradle::TOP; }, 900));
  settle(c, 10);
  EXPECT_TRUE(c->ground_body.refers_to(cradle->car()));
  EXPECT_GT(c->global_position().y, 6.0f);
  EXPECT_LT(c->global_position().y, 7.5f);
}

TEST_F(CarrierRideTest, ACableCradleCarriesAStandingClimberFromStationAToStationB) {
  auto cl = std::make_unique<CableLine>();
  cl->mode = CableLine::CRADLE;
  cl->a = Vector3(0, 3, 0);
  cl->b = Vector3(8, 4, 0);
  cl->cradle_size = eng::Vector2(1.6f, 1.3f);
  CableLine* line = scene.root()->add_child(std::move(cl));
  Climber* c = spawn(Vector3(0.0f, 2.0f, 0.0f), 1.0f);
  settle(c, 30);
  ASSERT_TRUE(c->ground_body.refers_to(line->cradle()));
  ASSERT_TRUE(ride_until(c, [&] { return line->cradle_phase() == 2; }, 900));
  settle(c, 10);
  EXPECT_TRUE(c->ground_body.refers_to(line->cradle()));
  EXPECT_NEAR(c->global_position().x, 8.0f, 0.6f);
}

TEST_F(CarrierRideTest, AClimberHangingOnACableHookIsCarriedAndLetGoBeforeStationB) {
  auto cl = std::make_unique<CableLine>();
  cl->a = Vector3(0, 4, 0);
  cl->b = Vector3(8, 4, 0);
  cl->spacing = 100.0f;  // one hook, starting at a
  CableLine* line = scene.root()->add_child(std::move(cl));
  ASSERT_EQ(line->hook_count(), 1);
  Hold* handle = line->hook_hold(0);
  ASSERT_NE(handle, nullptr);
  Climber* c = spawn(handle->global_position() - Vector3(0.0f, 0.7f, 0.0f), 0.0f);
  // Aim at the moving handle every tick until both hands hold it.
  auto grab = [&] {
    const Vector3 h = handle->global_position();
    return aim_frame(h + Vector3(0.0f, 0.9f, 2.5f), h, true, true);
  };
  for (int i = 0; i < 40 && !(c->hands[0].is_gripped() && c->hands[1].is_gripped()); ++i) hold_frame(c, grab(), 1);
  ASSERT_TRUE(c->hands[0].is_gripped() || c->hands[1].is_gripped()) << "no grip on the hook";
  c->config.gravity_scale = 1.0f;
  c->set_gravity_scale(1.0f);
  const float release_at = line->length() - line->release_margin;
  float held_x = c->global_position().x;
  int ticks = 0;
  while (line->hook_positions()[0] < release_at && ticks < 600) {
    ASSERT_TRUE(c->hands[0].is_gripped() || c->hands[1].is_gripped())
        << "let go at s " << line->hook_positions()[0];
    held_x = c->global_position().x;
    hold_frame(c, grab(), 1);
    ++ticks;
  }
  // Carried along the cable while holding: the climber's body followed the hook.
  EXPECT_GT(held_x, 5.5f);
  EXPECT_GT(c->global_position().y, 2.0f);
  // The handle is no longer grippable, so both hands let go within a tick or two.
  hold_frame(c, grab(), 2);
  EXPECT_FALSE(c->hands[0].is_gripped());
  EXPECT_FALSE(c->hands[1].is_gripped());
}

TEST_F(CarrierRideTest, OneClimberOnTheBarLiftsOneRidingThePlatform) {
  auto l = std::make_unique<CounterweightLift>();
  l->top = Vector3(0, 6, 0);
  l->bar_rest = Vector3(3.4f, 2.2f, 1.15f);
  CounterweightLift* lift = scene.root()->add_child(std::move(l));
  Climber* rider = spawn(Vector3(0.0f, 1.0f, 0.0f), 1.0f);
  // The hanger grips the bar above its head with both hands, then hangs under gravity.
  Climber* hanger = spawn(Vector3(3.4f, 1.0f, 1.15f), 0.0f);
  const ClimbInputFrame grab = aim_frame(Vector3(3.4f, 2.6f, 3.5f), Vector3(3.4f, 2.2f, 1.15f), true, true);
  for (int i = 0; i < 40 && !(hanger->hands[0].is_gripped() && hanger->hands[1].is_gripped()); ++i) {
    rider->push_input(ClimbInputFrame());
    hold_frame(hanger, grab, 1);
  }
  ASSERT_TRUE(hanger->hands[0].is_gripped() || hanger->hands[1].is_gripped()) << "the hanger found no grip on the bar";
  hanger->config.gravity_scale = 1.0f;
  hanger->set_gravity_scale(1.0f);
  int ticks = 0;
  while (lift->phase != CounterweightLift::TOP && ticks < 900) {
    rider->push_input(ClimbInputFrame());
    hold_frame(hanger, grab, 1);
    ++ticks;
  }
  ASSERT_EQ(lift->phase, CounterweightLift::TOP) << "hang " << lift->hang_units << " ride " << lift->ride_units;
  EXPECT_TRUE(rider->ground_body.refers_to(lift->car()));
  EXPECT_GT(rider->global_position().y, 6.0f);
}

TEST_F(CarrierRideTest, AClimberHangingOnTheZipHandleIsCarriedAndDroppedBeforeTheFarStation) {
  auto z = std::make_unique<ZipTrolley>();
  z->a = Vector3(0, 3, 0);
  z->b = Vector3(0, 0, -20);
  ZipTrolley* leg = scene.root()->add_child(std::move(z));
  const Vector3 handle = leg->handle_point();
  Climber* c = spawn(handle - Vector3(0.0f, 0.7f, 0.0f), 0.0f);
  const ClimbInputFrame grab = aim_frame(handle + Vector3(0.0f, 0.9f, 2.5f), handle, true, true);
  for (int i = 0; i < 40 && !(c->hands[0].is_gripped() && c->hands[1].is_gripped()); ++i) hold_frame(c, grab, 1);
  ASSERT_TRUE(c->hands[0].is_gripped() || c->hands[1].is_gripped()) << "no grip on the handle";
  c->set_gravity_scale(1.0f);
  int arrivals = 0;
  leg->arrived.connect([&] { ++arrivals; });
  int ticks = 0;
  while (leg->phase != ZipTrolley::DROP && ticks < 900) {
    hold_frame(c, grab, 1);
    ++ticks;
  }
  ASSERT_EQ(leg->phase, ZipTrolley::DROP) << "phase " << leg->phase << " s " << leg->s;
  EXPECT_EQ(arrivals, 1);
  EXPECT_LT(c->global_position().z, -15.0f);
  hold_frame(c, grab, 2);
  EXPECT_FALSE(c->hands[0].is_gripped());
  EXPECT_FALSE(c->hands[1].is_gripped());
}

}  // namespace
}  // namespace tez::test
