// What a client adopts from its host, called as the network layer calls it: the welcome, roster
// updates during a climb, the game start, a late joiner and the lit camps. Everything here is
// outside input: every place and name is checked where it enters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/save_game.h"
#include "tests/coop/coop_fixture.h"

namespace tez {
namespace {

using eng::Vector3;
using Error = CoopNet::Error;

// Distance over the ground only, so the height a climber stands at does not count against its
// spawn spot.
float flat_distance(const Vector3& a, const Vector3& b) { return glm::length(Vector3(a.x - b.x, 0.0f, a.z - b.z)); }

// Drives a session in the client role by calling its handlers directly. A test either goes through
// join_and_start, which leaves this player in place 2 of a running climb at t4, or makes the calls
// itself to vary one of them.
class CoopClientTest : public test::CoopFixture {
 protected:
  // The host's roster: the host, two others and this player in place 2.
  static eng::Array host_roster() {
    return eng::Array{entry("Хост", "host", {{"hat", "hat_top"}}), entry("Друг", "net"), entry("Я", "net"),
                      entry("Третий", "net")};
  }
  static eng::Dictionary start_info() {
    return eng::Dictionary{{"camp", "t4"},   {"rope_mode", false}, {"rope_length", 5.0},
                           {"lit", eng::Array{"base", "t4", "t9"}}, {"roster", host_roster()},
                           {"mech_hash", 7}, {"mode", "coop"},     {"race", eng::Array{}}};
  }
  // A failed ASSERT here returns from this helper only, and the calling test carries on, so a
  // broken join shows up as several failures. Look at the first one.
  void join_and_start() {
    ASSERT_EQ(session->begin_client("ABCD"), Error::OK);
    ASSERT_TRUE(session->client_welcome(2, host_roster(), false));
    // The camp is put out first, so a lit t4 afterwards can only come from the start's own list.
    t4->set_lit(false);
    session->client_start(start_info());
  }
};

TEST_F(CoopClientTest, TheWelcomeTakesItsPlaceAndACleanedRoster) {
  ASSERT_EQ(session->begin_client("ABCD"), Error::OK);
  // One kind of bad input per place: a name with stray whitespace, an unknown kind and a hat worn
  // as a jacket; then a numeric name and an extra key; then a value that is no dictionary; then an
  // empty record.
  const eng::Array roster{eng::Dictionary{{"name", "  Хост\n"}, {"kind", "admin"}, {"outfit", eng::Dictionary{{"jacket", "hat_top"}}}},
                          eng::Dictionary{{"name", 12}, {"kind", "pad"}, {"device", 5}},
                          eng::Variant("no record"), eng::Dictionary{}};
  const int before = changes;
  ASSERT_TRUE(session->client_welcome(1, roster, true));
  EXPECT_EQ(session->local_slot, 1);
  EXPECT_TRUE(session->rope_mode);
  EXPECT_EQ(changes, before + 1);
  EXPECT_EQ(session->roster[0].value("name").as_string(), "Хост");
  EXPECT_EQ(session->roster[0].value("kind").as_string(), "net");
  // The hat in the jacket's slot is dropped, which leaves the same outfit as cleaning an empty
  // one.
  EXPECT_EQ(session->roster[0].value("outfit").dictionary_ref(), CoopSession::clean_outfit({}));
  // The fallback name counts from one, so place 1 becomes player 2.
  EXPECT_EQ(session->roster[1].value("name").as_string(), "Игрок 2") << "a name that is no text";
  // Only the known keys survive; the sender's `device` is gone.
  EXPECT_EQ(session->roster[1].keys(), (std::vector<std::string>{"name", "outfit", "kind"}));
  EXPECT_FALSE(session->is_filled(2));
  EXPECT_FALSE(session->is_filled(3));
  EXPECT_EQ(session->count(), 2);

  // A place a host cannot give changes nothing; the layer drops such a host.
  for (int bad : {-1, 4, 1 << 30}) {
    // Places run from 0 to 3. The roster passed along is full, so a count still at 2 shows that it
    // was refused together with the place.
    EXPECT_FALSE(session->client_welcome(bad, host_roster(), false)) << bad;
    EXPECT_EQ(session->local_slot, 1);
    EXPECT_EQ(session->count(), 2);
  }
  // A short list counts its missing places as free.
  session->client_roster(eng::Array{entry("Один")}, false, "t4", "race");
  EXPECT_EQ(session->count(), 1);
  EXPECT_EQ(session->game_mode, "race");
  EXPECT_EQ(session->start_camp, "t4");
  session->client_roster({}, false, "base", "duel");
  // An unknown mode falls back to "coop" and does not keep the "race" set just before.
  EXPECT_EQ(session->game_mode, "coop");
}

TEST_F(CoopClientTest, TheGameStartLightsTheCampsQuietlyAndSpawnsPuppets) {
  join_and_start();
  EXPECT_TRUE(session->in_game);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(flow->client_starts, 1);
  EXPECT_TRUE(t4->lit);
  EXPECT_TRUE(ignited.empty()) << "lit without effects";
  EXPECT_TRUE(recorder->toasts.empty());
  EXPECT_EQ(net->calls.back(), "reset 8");

  Team* team = session->team.get();
  ASSERT_NE(team, nullptr);
  EXPECT_FALSE(team->authority);
  EXPECT_EQ(team->count(), 4);
  EXPECT_FLOAT_EQ(team->rope_length, 5.0f);
  EXPECT_TRUE(climber->puppet);
  EXPECT_EQ(climber->team_slot, 2);
  EXPECT_EQ(climber->player_name, "Я");
  EXPECT_EQ(session->player_at(2), root);
  // Spawned players are named by place. Coop2 is absent because place 2 is this player, whose
  // existing climber becomes the puppet.
  EXPECT_EQ(spawned_names(), (std::vector<std::string>{"Coop0", "Coop1", "Coop3"}));
  for (int slot : {0, 1, 3}) {
    Climber* c = session->climber_at(slot);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->puppet);
    EXPECT_LT(flat_distance(c->global_position(), CoopSession::spawn_spot(t4, slot).position), 0.05f) << slot;
  }
  EXPECT_EQ(session->climber_at(0)->outfit_override.value("hat").as_string(), "hat_top");

  // A start is only for clients.
  session->end();
  // The same session now hosts, so the start that worked above must have no effect.
  ASSERT_EQ(session->begin_host(), Error::OK);
  session->client_start(start_info());
  EXPECT_FALSE(session->in_game);
}

TEST_F(CoopClientTest, ARaceStartAdoptsTheHostsRaceAndABadRopeLengthIsIgnored) {
  ASSERT_EQ(session->begin_client("ABCD"), Error::OK);
  ASSERT_TRUE(session->client_welcome(1, host_roster(), false));
  eng::Dictionary info = start_info();
  info.set("mode", "race");
  // NaN fails every ordered comparison, so a plain range check can let it through. The team must
  // end up with its default length.
  info.set("rope_length", std::nan(""));
  // The list is read by position: the phase first, then the time.
  info.set("race", eng::Array{static_cast<int>(Team::RUN), 12.5, -1});
  session->client_start(info);
  Team* team = session->team.get();
  ASSERT_NE(team, nullptr);
  EXPECT_EQ(team->mode, "race");
  EXPECT_EQ(team->race_phase, Team::RUN);
  EXPECT_DOUBLE_EQ(team->race_time, 12.5);
  EXPECT_FLOAT_EQ(team->rope_length, Team::ROPE_LENGTH);
}

TEST_F(CoopClientTest, RosterUpdatesDuringAClimbFreeAndRedressOthersButNeverTheOwnClimber) {
  // Three changes in one update: place 1 is emptied, place 0 gets another hat, and so does this
  // player's own place, which must reach the roster but not the climber.
  join_and_start();
  eng::Array update = host_roster();
  update[1] = eng::Dictionary{};
  update[0] = entry("Хост", "host", {{"hat", "hat_panama"}});
  update[2] = entry("Я", "net", {{"hat", "hat_panama"}});
  session->client_roster(update, false, "t4", "coop");
  // One tick passes before the tree is searched for the removed player.
  scene.ticks(1);
  EXPECT_EQ(session->climber_at(1), nullptr);
  EXPECT_EQ(spawned_names(), (std::vector<std::string>{"Coop0", "Coop3"}));
  EXPECT_EQ(session->team->member(1), nullptr);
  EXPECT_EQ(session->climber_at(0)->outfit_override.value("hat").as_string(), "hat_panama");
  EXPECT_TRUE(climber->outfit_override.empty()) << "the own climber wears the saved outfit";
  EXPECT_EQ(session->roster[2].value("outfit").dictionary_ref().value("hat").as_string(), "hat_panama");

  // The rope follows the host's flag, keeping the length.
  session->client_roster(update, true, "t4", "coop");
  EXPECT_TRUE(session->team->rope_mode);
  EXPECT_FLOAT_EQ(session->team->rope_length, 5.0f);

  // A player freed behind the session's back counts as not spawned.
  PlayerRoot* gone = session->player_at(0);
  gone->parent()->remove_child(gone);
  EXPECT_EQ(session->climber_at(0), nullptr);
  EXPECT_EQ(session->player_at(0), nullptr);
  update[0] = entry("Хост", "host", {{"hat", "hat_miner"}});
  // Place 0 still has a roster record but no player in the scene. The update, the outfit change
  // and the despawn must each cope with that, and the last outfit set stays in the roster even
  // after the despawn.
  session->client_roster(update, true, "t4", "coop");
  session->set_outfit(0, {{"hat", "hat_frog"}});
  session->despawn(0);
  EXPECT_EQ(session->roster[0].value("outfit").dictionary_ref().value("hat").as_string(), "hat_frog");
}

TEST_F(CoopClientTest, ALateJoinerOfTheHostAppearsWhereTheHostSays) {
  join_and_start();
  // Place 3 was filled by the start's roster, so it is freed first to make the next spawn a real
  // arrival.
  session->remove_slot(3);
  scene.ticks(1);
  ASSERT_EQ(session->climber_at(3), nullptr);
  const Vector3 at(3.0f, 1.2f, 9.0f);
  const int before = changes;
  EXPECT_TRUE(session->client_spawn(3, eng::Dictionary{{"name", "Новичок|1"}, {"kind", "kbd"}}, at));
  Climber* c = session->climber_at(3);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->puppet);
  EXPECT_LT(glm::distance(c->global_position(), at), 0.05f);
  // The bar in the name is replaced by a slash; the recorded toast below uses a bar of its own
  // before the 3.0.
  EXPECT_EQ(c->player_name, "Новичок/1");
  EXPECT_EQ(session->team->member(3), c);
  EXPECT_EQ(recorder->toasts, std::vector<std::string>{"Новичок/1 присоединился к восхождению|3.0"});
  EXPECT_EQ(changes, before + 1);

  for (int bad : {-1, 4}) EXPECT_FALSE(session->client_spawn(bad, entry("Х"), at));
  // Place 1 is valid here, so the refusal is due to the NaN position alone. The unchanged counter
  // below shows that refused spawns announce nothing.
  EXPECT_FALSE(session->client_spawn(1, entry("Х"), Vector3(std::nanf(""), 0.0f, 0.0f)));
  EXPECT_EQ(changes, before + 1);
  // The host's report of this very player spawns nobody.
  EXPECT_TRUE(session->client_spawn(2, entry("Я"), at));
  // The call reports success, yet the place still belongs to the original player root.
  EXPECT_EQ(session->player_at(2), root);
}

TEST_F(CoopClientTest, LitCampsLightThroughTheNearestClimberAndLeaveLitOnesAlone) {
  // Two metres beyond where the puppet of place 3 will stand at t4.
  const Vector3 beyond = CoopSession::spawn_spot(t4, 3).position + Vector3(std::cos(T4_YAW), 0.0f, -std::sin(T4_YAW)) * 2.0f;
  // The offset puts the new fire close to place 3, which makes that puppet the nearest climber and
  // not this player in place 2.
  auto* t2 = add_fire("t2", Vector3(beyond.x, 0.0f, beyond.z));
  ASSERT_EQ(session->begin_client("ABCD"), Error::OK);
  session->client_lit({"t2"});
  EXPECT_TRUE(t2->lit) << "with nobody spawned it is only lit";
  EXPECT_TRUE(ignited.empty());
  // Put out again, so that the second half can light the same camp with climbers present.
  t2->set_lit(false);

  join_and_start();
  Climber* near = session->climber_at(3);
  const std::string camp_before = climber->camp_title;
  ignited.clear();
  // base and t4 were already in the start's list, so of these names only t2 may show up among the
  // ignited ones.
  session->client_lit({"base", "t4", "t2", "t7"});
  EXPECT_TRUE(t2->lit);
  EXPECT_EQ(ignited, std::vector<std::string>{"t2"}) << "lit once, with its effects";
  EXPECT_EQ(near->camp_title, t2->title) << "the nearest climber arrived";
  // This player's own title must stay as it was, since the arrival belongs to the puppet beside
  // the fire.
  EXPECT_EQ(climber->camp_title, camp_before);
  EXPECT_TRUE(SaveGame::is_lit("t2"));
  session->client_lit({"t2"});
  EXPECT_EQ(ignited.size(), 1u) << "an already lit camp changes nothing";
}

}  // namespace
}  // namespace tez
