// The team as referee: its messages (only on the authority, on the overlay and to the
// clients alike), shared chalk clouds with their cooldown, camps shared with a warp offer and
// team warps, and the statistics it counts.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/juice.h"
#include "engine/scene/scene_tree.h"
#include "player/input/climb_input_frame.h"
#include "tests/coop/team_rules_fixture.h"
#include "tests/support/expect_vec_near.h"
#include "world/campfire.h"

namespace tez::test {
namespace {

using eng::Vector3;

// Puts an unlit camp straight under the scene root, which takes ownership, so the returned pointer
// is borrowed and dies with the scene or with queue_free. The defaults describe an ordinary camp
// with a quoted title.
Campfire* camp(RulesScene& r, const Vector3& at, float yaw = 0.0f, const char* id = "t3",
               const char* title = "Лагерь «Шаткий приют»") {
  auto fire = std::make_unique<Campfire>();
  fire->camp_id = id;
  fire->title = title;
  // The spawn point is offset along world axes and does not turn with yaw, so a test that passes a
  // yaw still finds it 1.5 m along +z from the fire.
  fire->spawn_point = at + Vector3(0.0f, 0.7f, 1.5f);
  fire->spawn_yaw = yaw;
  fire->set_position(at);
  return r.s.scene.root()->add_child(std::move(fire));
}

// Through the group, as a campfire calls it.
void camp_lit(RulesScene& r, Campfire& fire, Climber& by) {
  r.s.scene.tree.broadcast<ITeamCamps>("team", [&](ITeamCamps& t) { t.on_camp_lit(fire, by); });
}

// Starts a race and ticks past its countdown. At 60 ticks a second the first 216 ticks take 3.6 s,
// and only the ticks after them count as race time.
void run_race(RulesScene& r, int ticks_of_run) {
  r.team().start_race();
  r.s.tick(216 + ticks_of_run);
}

TEST(TeamRulesTest, MessagesComeFromTheAuthorityToTheOverlayAndEveryClient) {
  // Each case acts on a fresh scene and lists the complete expected output in order, so an extra
  // message fails as surely as a missing one. The number after the bar is the one sent along with
  // the text.
  const struct {
    const char* name;
    std::function<void(RulesScene&)> act;
    std::vector<std::string> said;
  } cases[] = {
      {"catch",
       [](RulesScene& r) {
         // Falling at 6 m/s makes the grip a catch, while the 3.5 m/s of the next case is still
         // only a hold. The speed must be set before grab, since the message is chosen when the
         // grip is reported.
         r.at(1).set_linear_velocity(Vector3(0, -6, 0));
         r.grab(0, 1, TeamHandle::HAND_L);
       },
       {"Аня поймал Борис за руку!|2.4"}},
      {"hold",
       [](RulesScene& r) {
         r.at(1).set_linear_velocity(Vector3(0, -3.5f, 0));
         r.grab(0, 1, TeamHandle::PACK);
       },
       {"Аня держит Борис за рюкзак|2.4"}},
      {"foot held in team mode", [](RulesScene& r) { r.grab(2, 1, TeamHandle::FOOT_L); }, {"Вера держит Борис за ногу|2.4"}},
      {"foot grab in a race",
       [](RulesScene& r) {
         // The same kind of foot grip that reads as holding in team mode reads as hindering once a
         // race has started, because the mate is not falling.
         r.team().start_race();
         r.grab(0, 1, TeamHandle::FOOT_R);
       },
       {"Аня схватил Борис за ногу — не пускает!|2.4"}},
      {"falling foot caught in a race",
       [](RulesScene& r) {
         r.team().start_race();
         // A fast fall outranks the race wording: at 8 m/s down, even a foot grip in a race is
         // reported as a catch.
         r.at(1).set_linear_velocity(Vector3(0, -8, 0));
         r.grab(0, 1, TeamHandle::FOOT_R);
       },
       {"Аня поймал Борис за ногу!|2.4"}},
      {"chalk cloud", [](RulesScene& r) { r.at(1).chalked.emit(0); }, {"Облако магнезии! Руки сухие у Борис и Аня, Вера|2.6"}},
      {"camp lit",
       [](RulesScene& r) { camp_lit(r, *camp(r, Vector3(30, 0, 0)), r.at(0)); },
       {"Аня разжёг «Шаткий приют» · T — перенестись к костру|4.5"}},
      {"team warp",
       [](RulesScene& r) { r.team().warp_to_fire(&r.at(2), camp(r, Vector3(30, 0, 0))); },
       {"Вера у костра «Шаткий приют»|2.5"}},
      {"summit arrivals",
       [](RulesScene& r) {
         // Only two of the three arrive, so both messages still wait for the rest and the count
         // goes from 1 to 2.
         r.at(1).checkpoint_reached.emit("Вершина Тезы");
         r.at(0).checkpoint_reached.emit("Вершина Тезы");
       },
       {"Борис на вершине! Ждём остальных: 1 из 3|3.5", "Аня на вершине! Ждём остальных: 2 из 3|3.5"}},
      {"first at a camp in a race",
       [](RulesScene& r) {
         // One tick past the countdown is enough for arrivals to count. The second climber at the
         // same camp adds no message.
         run_race(r, 1);
         r.at(2).checkpoint_reached.emit("Лагерь «Шаткий приют»");
         r.at(0).checkpoint_reached.emit("Лагерь «Шаткий приют»");
       },
       {"Вера — раньше всех: Лагерь «Шаткий приют»!|2.6"}},
      {"race won",
       [](RulesScene& r) {
         // 60 ticks after the countdown make exactly one second, hence 0:01.0 in the message.
         run_race(r, 60);
         r.at(1).checkpoint_reached.emit("Вершина Тезы");
       },
       {"Борис побеждает! Обсерватория за 0:01.0|4.0"}},
  };
  for (const auto& c : cases) {
    for (const bool authority : {true, false}) {
      RulesScene r(3, authority);
      c.act(r);
      // A client runs the same action but must stay silent on both receivers, so its expected list
      // is empty.
      const std::vector<std::string> want = authority ? c.said : std::vector<std::string>{};
      EXPECT_EQ(r.hud->said, want) << c.name << (authority ? "" : " on a client");
      EXPECT_EQ(r.net->said, want) << c.name << (authority ? "" : " on a client");
    }
  }
}

TEST(TeamRulesTest, ACampsShortTitleLosesItsWordForCampAndItsQuotes) {
  const struct {
    const char* title;
    const char* want;
  } cases[] = {{"Лагерь «Шаткий приют»", "Шаткий приют"}, {"Базовый лагерь", "Базовый лагерь"}, {"«Гнездо»", "Гнездо"}};
  // The word for camp goes only where it leads a quoted name. In the second title it comes last,
  // so that title stays whole, and the third shows quotes being dropped on their own.
  for (const auto& c : cases) EXPECT_EQ(Team::short_title(c.title), c.want) << c.title;
}

TEST(TeamRulesTest, AMessageOutsideTheSceneGoesNowhere) {
  RulesScene r(2);
  // The unique_ptr keeps the team alive while it is out of the tree, so r.team() remains valid for
  // the calls below.
  std::unique_ptr<eng::Node> out = r.s.scene.root()->remove_child(r.s.team);
  r.team()._say("Эй", 2.0f);
  r.team().start_finale();
  EXPECT_TRUE(r.hud->said.empty());
  EXPECT_TRUE(r.net->said.empty());
  EXPECT_TRUE(r.net->finales.empty());
  // Hands ownership back to the root, so the team is again destroyed with its scene.
  r.s.scene.root()->add_child(std::move(out));
}

TEST(TeamRulesTest, AChalkCloudDustsMatesWithinReachAtMostEvery700Ms) {
  RulesScene r(3);
  Juice* juice = r.s.scene.root()->make_child<Juice>();
  // Вера stands exactly at the cloud's reach from Аня, Борис beyond it.
  r.at(2).set_global_position(Vector3(2.4f, 5.0f, 0.0f));
  r.at(1).set_global_position(Vector3(-2.5f, 5.0f, 0.0f));
  std::vector<std::string> dusted;
  for (int i = 0; i < 3; ++i)
    r.at(i).dusted.connect(&r.at(i), [&dusted, &r, i](eng::Node* giver) {
      dusted.push_back(std::string(RulesScene::NAMES[static_cast<std::size_t>(i)]) + "<" + (giver ? giver->name() : "-"));
    });
  for (int i = 0; i < 3; ++i) r.at(i).set_name(RulesScene::NAMES[static_cast<std::size_t>(i)]);
  // Both hands start worn, so the full chalk and zero slip checked below can only come from the
  // cloud.
  for (HandGrip& h : r.at(2).hands) {
    h.chalk = 0.2f;
    h.slip = 0.5f;
  }

  r.at(0).chalked.emit(0);
  // Both climbers of the pair are dusted, each with the other as giver, the one who chalked first.
  EXPECT_EQ(dusted, (std::vector<std::string>{"Аня<Вера", "Вера<Аня"}));
  for (const HandGrip& h : r.at(2).hands) {
    EXPECT_EQ(h.chalk, 1.0f);
    EXPECT_EQ(h.slip, 0.0f);
  }
  EXPECT_EQ(r.hud->said, (std::vector<std::string>{"Облако магнезии! Руки сухие у Аня и Вера|2.6"}));
  // One cloud halfway between the chests, with its puffs here and on every client.
  EXPECT_EQ(r.net->fx, (std::vector<std::string>{"cloud 1.20 5.25 0.00"}));
  int puffs = 0;
  // Only puffs with life left are counted, as the list may also hold spent ones.
  for (const Juice::Puff& p : juice->puffs()) puffs += p.life > 0.0f ? 1 : 0;
  EXPECT_EQ(puffs, 22);

  r.now_ms += 699;
  r.at(0).chalked.emit(1);
  EXPECT_EQ(r.net->fx.size(), 1u) << "too soon for another cloud";
  // The wait ends at exactly 700 ms. The refused attempt at 699 ms did not restart it, or this one
  // would be refused too.
  r.now_ms += 1;
  r.at(0).chalked.emit(1);
  EXPECT_EQ(r.net->fx.size(), 2u);
  EXPECT_EQ(r.team().pstats[0]["dusts"], 2.0);
  EXPECT_EQ(r.team().pstats[2]["dusts"], 0.0) << "counted for the one who chalked";

  // Alone, Борис makes no cloud but waits all the same.
  r.at(1).chalked.emit(0);
  // Now 1 m from Аня and 1.4 m from Вера, so both are in reach. The attempt after 500 ms still
  // fails because the chalking without mates started the wait, and 200 ms more completes it.
  r.at(1).set_global_position(Vector3(1.0f, 5.0f, 0.0f));
  r.now_ms += 500;
  r.at(1).chalked.emit(0);
  EXPECT_EQ(r.net->fx.size(), 2u);
  r.now_ms += 200;
  r.at(1).chalked.emit(0);
  EXPECT_EQ(r.net->fx.size(), 4u) << "a cloud with each of its two mates";
  // The statistic counts chalkings that reached somebody, not mates: two clouds at once add one.
  EXPECT_EQ(r.team().pstats[1]["dusts"], 1.0);
}

TEST(TeamRulesTest, ASharedCampOffersAWarpToTheOthersAwayFromItsFire) {
  RulesScene r(3);
  Campfire* fire = camp(r, Vector3(0, 0, 0));
  // Аня lights it; Борис stands 5 m from the fire, Вера 20 m.
  r.at(0).set_global_position(Vector3(0, 1, 1));
  r.at(1).set_global_position(Vector3(5, 0, 0));
  r.at(2).set_global_position(Vector3(20, 0, 0));
  EXPECT_EQ(r.team().warp_offer_for(&r.at(2)), nullptr) << "no camp shared yet";
  // With no offer the age is infinite, so any comparison with a time limit treats it as expired.
  EXPECT_EQ(r.team().offer_age(), std::numeric_limits<float>::infinity());

  camp_lit(r, *fire, r.at(0));
  EXPECT_EQ(r.team().offer_by, 0);
  EXPECT_EQ(r.team().warp_offer_for(&r.at(0)), nullptr) << "not to whoever lit it";
  EXPECT_EQ(r.team().warp_offer_for(&r.at(1)), nullptr) << "not within 6 m";
  EXPECT_EQ(r.team().warp_offer_for(&r.at(2)), fire);
  // At 30 m distance no longer rules the warp out, so the refusal must come from having lit the
  // camp.
  r.at(0).set_global_position(Vector3(-30, 0, 0));
  EXPECT_EQ(r.team().warp_offer_for(&r.at(0)), nullptr) << "never to whoever lit it";
  r.now_ms += 2500;
  EXPECT_FLOAT_EQ(r.team().offer_age(), 2.5f);

  // A latched warp press goes to the offer; one without an offer does nothing.
  ClimbInputFrame press;
  press.warp_pressed = true;
  r.at(2).push_input(press);
  r.at(1).push_input(press);
  r.s.scene.ticks(2);
  // Slot 2 lands (2 - 1.5) * 0.9 = 0.45 m to the side of the spawn point, along +x because the
  // fire's yaw is 0.
  EXPECT_LT(glm::distance(r.at(2).global_position(), fire->spawn_point + Vector3(0.45f, 0, 0)), 0.2f);
  EXPECT_GT(glm::distance(r.at(1).global_position(), fire->spawn_point), 2.0f);
  EXPECT_EQ(r.at(2).checkpoint_name, fire->title);

  // A race clears the offer and makes no new one; a freed fire offers nothing.
  r.team().start_race();
  EXPECT_EQ(r.team().warp_offer_for(&r.at(1)), nullptr);
  camp_lit(r, *fire, r.at(0));
  EXPECT_EQ(r.team().offer_by, -1);
  // Setting the mode directly lifts the race's ban on offers. Борис lights the fire this time, so
  // Аня, still 30 m off, is the one who gets the offer.
  r.team().mode = "coop";
  camp_lit(r, *fire, r.at(1));
  ASSERT_EQ(r.team().warp_offer_for(&r.at(0)), fire);
  fire->queue_free();
  // The fire is destroyed here, not at queue_free. From now on the local pointer dangles and must
  // not be used, and the team must notice that its offered fire is gone.
  r.s.scene.tree.flush_frees();
  EXPECT_EQ(r.team().warp_offer_for(&r.at(0)), nullptr);
  EXPECT_FALSE(r.team().warp_to_fire(&r.at(0), nullptr));
}

TEST(TeamRulesTest, NoCampIsSharedAloneNorTheBaseCamp) {
  {
    RulesScene r(1);
    camp_lit(r, *camp(r, Vector3(0, 0, 0)), r.at(0));
    EXPECT_TRUE(r.hud->said.empty());
    EXPECT_EQ(r.team().offer_age(), std::numeric_limits<float>::infinity());
  }
  {
    RulesScene r(2);
    // Two members are present here, so the silence is due to the base camp and not to being alone.
    camp_lit(r, *camp(r, Vector3(0, 0, 0), 0.0f, "base", "Базовый лагерь"), r.at(0));
    EXPECT_TRUE(r.hud->said.empty());
    EXPECT_EQ(r.team().offer_age(), std::numeric_limits<float>::infinity());
  }
}

TEST(TeamRulesTest, FourWarpsToOneCampStand09MApartAcrossItsFacing) {
  RulesScene r(4);
  HoldWall::rock(r.s.scene.root(), Vector3(0, -0.5f, 0), Vector3(40, 1, 40));
  const float yaw = 0.5f;
  Campfire* fire = camp(r, Vector3(0, 0, 0), yaw);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(r.team().warp_to_fire(&r.at(i), fire));
  r.s.scene.ticks(1);
  // The sideways direction for this yaw, about (0.88, 0, -0.48). Slots 0 to 3 stand at -1.35,
  // -0.45, 0.45 and 1.35 m along it, so the row is centred on the spawn point.
  const Vector3 right(std::cos(yaw), 0.0f, -std::sin(yaw));
  for (int i = 0; i < 4; ++i) {
    const Vector3 p = r.at(i).global_position();
    const Vector3 off = p - fire->spawn_point;
    EXPECT_NEAR(off.x, right.x * (i - 1.5f) * 0.9f, 0.02f) << i;
    EXPECT_NEAR(off.z, right.z * (i - 1.5f) * 0.9f, 0.02f) << i;
    EXPECT_FLOAT_EQ(r.at(i).respawn_yaw, yaw);
  }
}

TEST(TeamRulesTest, StatsCountOnTheAuthorityForMembersOnly) {
  for (const bool authority : {true, false}) {
    RulesScene r(2, authority);
    // A climber in the scene who is never added to the team, so nothing may be counted for it.
    Climber* outsider = r.s.climber(Vector3(9, 5, 0), 0.0f, 0.0f);
    r.at(0).respawned.emit();
    r.at(0).respawned.emit();
    r.at(1).emoted.emit(ClimbInputFrame::EMOTE_PING, Vector3(0, 0, -3));
    r.at(1).emoted.emit(ClimbInputFrame::EMOTE_WAVE, Vector3(0, 0, -3));
    r.at(1).emoted.emit(ClimbInputFrame::EMOTE_HELP, Vector3(0, 0, -3));
    // Credit has to skip both the outsider and the null entry and still reach the member in the
    // same list.
    std::vector<Climber*> riders{&r.at(0), outsider, nullptr};
    r.s.scene.tree.broadcast<ITeamCredit>("team", [&](ITeamCredit& t) { t.credit(riders, "lifts"); });
    r.team().note(&r.at(1), "icicles", 2.0f);
    r.team().note(outsider, "icicles");
    // Борис is first at this camp and Аня second, so only he scores. Her point comes from the
    // other camp, which shows that firsts are kept per camp.
    r.at(1).checkpoint_reached.emit("Лагерь «Шаткий приют»");
    r.at(0).checkpoint_reached.emit("Лагерь «Шаткий приют»");
    r.at(0).checkpoint_reached.emit("Лагерь «Орлиное гнездо»");

    // Scales every expected count, so on a client each of them must stay at zero.
    const double k = authority ? 1.0 : 0.0;
    auto& p = r.team().pstats;
    EXPECT_EQ(p[0]["falls"], 2.0 * k);
    EXPECT_EQ(p[1]["pings"], 1.0 * k);
    EXPECT_EQ(p[1]["waves"], 1.0 * k);
    EXPECT_EQ(p[1]["helps"], 1.0 * k);
    EXPECT_EQ(p[0]["lifts"], 1.0 * k);
    EXPECT_EQ(p[1]["icicles"], 2.0 * k);
    EXPECT_EQ(p[1]["camps_first"], 1.0 * k);
    EXPECT_EQ(p[0]["camps_first"], 1.0 * k) << "first only at the second camp";
  }
}

TEST(TeamRulesTest, AnAnchorCountsTheTicksItHoldsMoreThanAThirdOfItsWeight) {
  RulesScene r(2);
  Climber& a = r.at(0);
  Climber& b = r.at(1);
  const float weight = a.mass() * 9.8f;
  // The tension is a fraction of the anchor's weight. The first two cases straddle the threshold,
  // and the third pulls harder still but is off the ground, which alone disqualifies it.
  const struct {
    float tension;
    bool grounded;
    bool counts;
  } cases[] = {{0.36f, true, true}, {0.34f, true, false}, {0.5f, false, false}};
  int i = 0;
  // Rewrites the anchor's state before the team's step in each tick, so the team sees the values
  // of this case. It captures i by reference and so follows the loop below.
  r.s.before_team([&] {
    const auto& c = cases[static_cast<std::size_t>(i)];
    a.team_tension = c.tension * weight;
    a.grounded = c.grounded;
  });
  for (; i < 3; ++i) {
    const double before = r.team().pstats[0]["anchor"];
    // 30 ticks are half a second, which is the 0.5 expected when every tick counts.
    r.s.scene.ticks(30);
    const double want = cases[static_cast<std::size_t>(i)].counts ? 0.5 : 0.0;
    EXPECT_NEAR(r.team().pstats[0]["anchor"] - before, want, 1e-6) << i;
  }
  // The loop leaves i at 3, past the end of the table, and the hook still runs in the tick below,
  // so i must point at a valid case again.
  i = 2;
  EXPECT_NEAR(r.team().play_time, 1.5, 1e-6);
  b.set_global_position(Vector3(0, 40, 0));
  r.s.scene.ticks(1);
  // The small margin allows for movement during the tick that records the height.
  EXPECT_GE(r.team().pstats[1]["max_y"], 39.9);
  EXPECT_EQ(r.team().height_rank(&b), 1);
  EXPECT_EQ(r.team().height_rank(&a), 2);
}

}  // namespace
}  // namespace tez::test
