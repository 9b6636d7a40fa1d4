// A co-op climb in a real world: the extra climbers spawned side by side at a camp, the start
// camp's fall-backs, warps of the group and of one player, a late joiner, the dedicated
// server's places, and the tear-down that leaves solo play as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "coop/team_handles.h"
#include "core/save_game.h"
#include "engine/core/math_funcs.h"
#include "engine/text/label_3d.h"
#include "game/game_flow.h"
#include "player/input/local_input_source.h"
#include "player/orbit_camera.h"
#include "tests/coop/coop_fixture.h"

namespace tez {
namespace {

using eng::Vector3;
using Kind = CoopSession::Kind;
using Error = CoopNet::Error;

// A facing yaw looks along (-sin yaw, 0, -cos yaw); its right is (cos yaw, 0, -sin yaw).
Vector3 right_of(float yaw) { return Vector3(std::cos(yaw), 0.0f, -std::sin(yaw)); }

// Height is left out on purpose: a climber may still be falling or settling when it is measured,
// and only its place on the ground plane counts.
float flat_distance(const Vector3& a, const Vector3& b) { return glm::length(Vector3(a.x - b.x, 0.0f, a.z - b.z)); }

class CoopClimbTest : public test::CoopFixture {};

TEST_F(CoopClimbTest, FourSpotsStandAcrossATurnedCampfireFacingItsYaw) {
  // The four spots are 0.9 apart and centred on the fire's spawn point, so slot n stands at (n -
  // 1.5) * 0.9 along the camp's right: slot 0 at -1.35, slot 3 at 1.35.
  const float offsets[] = {-1.35f, -0.45f, 0.45f, 1.35f};
  for (int slot = 0; slot < 4; ++slot) {
    const CoopSession::Spot spot = CoopSession::spawn_spot(t4, slot);
    SCOPED_TRACE(slot);
    // At yaw 1.1 the right vector is about (0.454, 0, -0.891), so slot 3 stands some (0.61, 0,
    // -1.20) from the spawn point. A row laid out along the world's x axis would fail here.
    EXPECT_VEC_NEAR(spot.position, t4->spawn_point + right_of(T4_YAW) * offsets[slot], 1e-4f);
    EXPECT_FLOAT_EQ(spot.yaw, T4_YAW);
    // Without a campfire the row is centred on the base spawn and faces yaw 0. Right is then plain
    // +x, so the offsets go into x unturned.
    const CoopSession::Spot bare = CoopSession::spawn_spot(nullptr, slot);
    EXPECT_VEC_NEAR(bare.position, GameFlow::BASE_SPAWN + Vector3(offsets[slot], 0.0f, 0.0f), 1e-4f);
    EXPECT_FLOAT_EQ(bare.yaw, 0.0f);
  }
}

TEST_F(CoopClimbTest, AHostClimbSpawnsTheOthersSideBySideAtTheStartCamp) {
  session->player_name = "Лиса";
  host_climb("t4");
  // An ASSERT that fails inside host_climb only leaves that helper and the test runs on, so the
  // start is checked here again before the team is used.
  ASSERT_TRUE(session->in_game);
  EXPECT_EQ(starts, 1);
  Team* team = session->team.get();
  ASSERT_NE(team, nullptr);
  EXPECT_EQ(Team::get_active(), team);
  EXPECT_TRUE(team->authority);
  EXPECT_EQ(team->count(), 4);
  // Slot 0 has no "Coop0" here, because a host plays with the primary rig that already stands in
  // the scene and only slots 1 to 3 get a new one.
  EXPECT_EQ(spawned_names(), (std::vector<std::string>{"Coop1", "Coop2", "Coop3"}));
  EXPECT_EQ(session->player_at(0), root) << "the own place holds the primary player";
  EXPECT_EQ(climber->player_name, "Лиса");

  for (int slot = 0; slot < 4; ++slot) {
    Climber* c = session->climber_at(slot);
    ASSERT_NE(c, nullptr) << slot;
    // The team's list, the climber's own slot number and the session's lookup by node have to
    // agree, or a message for one slot would reach another climber.
    EXPECT_EQ(team->member(slot), c);
    EXPECT_EQ(c->team_slot, slot);
    EXPECT_FALSE(c->puppet);
    EXPECT_EQ(session->slot_of_node(c), slot);
    const CoopSession::Spot spot = CoopSession::spawn_spot(t4, slot);
    EXPECT_LT(flat_distance(c->global_position(), spot.position), 0.05f) << "slot " << slot << " at its spot";
    EXPECT_NEAR(c->facing_yaw, T4_YAW, 1e-3f);
    EXPECT_EQ(c->camp_title, t4->title);
    // What follows holds for the spawned climbers only; slot 0 is this machine's own player and
    // keeps its camera and input.
    if (slot == 0) continue;
    PlayerRoot* p = session->player_at(slot);
    EXPECT_FALSE(c->is_primary);
    EXPECT_EQ(c->player_name, eng::fmt("Друг %d", slot));
    // The roster entries came with an empty outfit, so the override is whatever clean_outfit makes
    // of an empty one, and not the outfit saved on this machine.
    EXPECT_EQ(c->outfit_override, CoopSession::clean_outfit({}));
    EXPECT_TRUE(p->camera_rig->remote);
    EXPECT_FALSE(p->camera_rig->is_processing());
    EXPECT_FALSE(p->use_local_input);
    EXPECT_FALSE(p->input_source->is_in_group(LocalInputSource::GROUP));
    auto* tag = dynamic_cast<eng::Label3D*>(c->find_child("NameTag"));
    ASSERT_NE(tag, nullptr);
    EXPECT_TRUE(tag->is_visible());
  }
  // Comparing the whole group shows both that the own climber is in it and that none of the three
  // spawned ones joined; the input source below is checked the same way.
  EXPECT_EQ(scene.tree.nodes_in_group("local_climber"), std::vector<eng::Node*>{climber});
  EXPECT_EQ(scene.tree.nodes_in_group(LocalInputSource::GROUP), std::vector<eng::Node*>{source});
  auto* own_tag = dynamic_cast<eng::Label3D*>(climber->find_child("NameTag"));
  EXPECT_TRUE(!own_tag || !own_tag->is_visible()) << "over the network nobody sees a tag over their own head";
  // The whole list is compared, so the order counts too. An old connection is closed before the
  // room opens, each climber is hooked before the network layer resets for the climb, and the
  // start goes out last. The hook lines print team_slot, so they also show that the slot was set
  // before the hook. The 0 after "reset" is the size of the info, which is empty on a host.
  EXPECT_EQ(net->calls, (std::vector<std::string>{"close", "host", "hook 0", "hook 1", "hook 2", "hook 3", "reset 0", "start"}));

  // They land on the ground and stay side by side.
  scene.ticks(90);
  for (int slot = 0; slot < 4; ++slot) {
    Climber* c = session->climber_at(slot);
    EXPECT_TRUE(c->grounded) << slot;
    if (slot > 0) {
      // Neighbours start 0.9 apart, for example -0.45 and -1.35. The tolerance is wider than at
      // the spawn because the climbers have been through 90 physics steps since.
      EXPECT_NEAR(flat_distance(c->global_position(), session->climber_at(slot - 1)->global_position()), 0.9f, 0.1f);
    }
  }
}

TEST_F(CoopClimbTest, TheStartCampFallsBackToTheBaseCamp) {
  struct Case {
    const char* what;
    std::string mode;
    bool t4_lit;
    bool starts_at_t4;
    // The start_camp left in the session after the start. A race begins at the base but keeps the
    // chosen "t4", while co-op with that camp unlit replaces the choice with "base".
    std::string camp_after;
  } cases[] = {
      {"a race with t4 lit", "race", true, false, "t4"},
      {"co-op with t4 unlit", "coop", false, false, "base"},
      {"co-op with t4 lit", "coop", true, true, "t4"},
  };
  for (const Case& c : cases) {
    // Every round begins from solo play. In the first one nothing has started yet, so this also
    // calls end() on a session without a climb.
    session->end();
    t4->set_lit(c.t4_lit);
    host_climb("t4", c.mode);
    const Campfire* fire = c.starts_at_t4 ? t4 : base;
    EXPECT_LT(flat_distance(climber->global_position(), CoopSession::spawn_spot(fire, 0).position), 0.05f) << c.what;
    // The last slot is checked as well as the first, so the spawned climbers must use the same
    // fall-back camp as the host's own.
    EXPECT_LT(flat_distance(session->climber_at(3)->global_position(), CoopSession::spawn_spot(fire, 3).position), 0.05f)
        << c.what;
    EXPECT_EQ(session->start_camp, c.camp_after) << c.what;
    // The info names the camp the climb really began at, so in a race it says "base" although
    // start_camp still holds "t4".
    EXPECT_EQ(session->game_info().value("camp").as_string(), c.mode == "race" ? "base" : c.camp_after) << c.what;
  }
  // The last case was co-op, started after a race in the same session, so no race phase may have
  // carried over.
  Team* team = session->team.get();
  ASSERT_NE(team, nullptr);
  EXPECT_EQ(team->race_phase, Team::OFF);
}

TEST_F(CoopClimbTest, ARaceCountsDownWithoutTheRopeAndTheGameInfoSaysSo) {
  // The rope is wanted in the session, yet the race's team must start without it. The choice
  // itself is not cleared, as the test of the ending shows.
  session->rope_mode = true;
  host_climb("base", "race");
  Team* team = session->team.get();
  ASSERT_NE(team, nullptr);
  EXPECT_EQ(team->mode, "race");
  EXPECT_EQ(team->race_phase, Team::COUNTDOWN);
  EXPECT_FALSE(team->rope_mode);
  const eng::Dictionary info = session->game_info();
  EXPECT_FALSE(info.value("rope_mode").as_bool(true));
  EXPECT_EQ(info.value("mode").as_string(), "race");
  // The number is what FakeNet::mech_hash returns, so the info must have asked the network layer
  // for it.
  EXPECT_EQ(info.value("mech_hash").as_int(), 4242);
  EXPECT_FLOAT_EQ(float(info.value("rope_length").as_float()), Team::ROPE_LENGTH);
  const eng::Array& race = info.value("race").array_ref();
  ASSERT_EQ(race.size(), 3u);
  EXPECT_EQ(race[0].as_int(), Team::COUNTDOWN);
  EXPECT_EQ(race[2].as_int(), -1);
  EXPECT_EQ(info.value("roster").array_ref().size(), 4u);
  const eng::Array& lit = info.value("lit").array_ref();
  EXPECT_EQ(lit, (eng::Array{"base", "t4"})) << "in the order of the campfires' group";

  // Solo and client sessions start nothing.
  session->end();
  session->start_game();
  EXPECT_FALSE(session->in_game);
  // FakeNet answers OK to the join, so the session really is a client here. Its climb begins
  // through client_start, with the host's info, and not through start_game.
  ASSERT_EQ(session->begin_client("ABCD"), Error::OK);
  session->start_game();
  EXPECT_FALSE(session->in_game);
}

TEST_F(CoopClimbTest, WarpsMoveTheGroupAndRefuseWhatCannotBe) {
  host_climb("base");
  // The flag is set by hand, since nothing drives slot 2 from elsewhere in this test. warp_all
  // must then leave the climber alone, and the loop below skips it.
  session->climber_at(2)->puppet = true;
  const Vector3 puppet_at = session->climber_at(2)->global_position();
  session->warp_all(t4);
  // A warp only takes effect at the climber's next step, so each check of a position comes after a
  // tick. Without it even a refused warp and an accepted one would look the same.
  scene.ticks(1);
  for (int slot : {0, 1, 3}) {
    EXPECT_LT(flat_distance(session->climber_at(slot)->global_position(), CoopSession::spawn_spot(t4, slot).position),
              0.05f)
        << slot;
    OrbitCamera* rig = session->player_at(slot)->camera_rig.get();
    EXPECT_FLOAT_EQ(rig->yaw, T4_YAW);
    // The camera turns with the climber: it takes the camp's yaw and a pitch of -12 degrees, about
    // -0.209 radians.
    EXPECT_NEAR(rig->pitch, eng::deg_to_rad(-12.0f), 1e-5f);
  }
  EXPECT_LT(glm::distance(session->climber_at(2)->global_position(), puppet_at), 0.05f) << "a puppet follows its host";
  session->climber_at(2)->puppet = false;

  // A client's request for one player.
  auto* far = add_fire("t2", Vector3(-20.0f, 0.0f, 0.0f));
  // Slot 1 stands at its t4 spot now, over 30 from t2, so a warp that wrongly went through could
  // not hide within the 0.05 allowed.
  const Vector3 before = session->climber_at(1)->global_position();
  for (std::string_view camp : {"t2", "t9"}) session->warp_slot_to_camp(1, camp);
  session->warp_slot_to_camp(2, "t9");
  scene.ticks(1);
  EXPECT_LT(glm::distance(session->climber_at(1)->global_position(), before), 0.05f) << "unlit and unknown camps";
  // The camp is lit before the race starts, which leaves the race as the only reason to refuse the
  // next request.
  far->set_lit(true);
  session->team->start_race();
  session->warp_slot_to_camp(1, "t2");
  scene.ticks(1);
  EXPECT_LT(glm::distance(session->climber_at(1)->global_position(), before), 0.05f) << "never during a race";
  // Only the phase changes here, and the same request then succeeds, so it was the race that
  // blocked it.
  session->team->race_phase = Team::OFF;
  session->warp_slot_to_camp(1, "t2");
  // Places run from 0 to 3, so a request for slot 6 must be dropped without touching anybody.
  session->warp_slot_to_camp(6, "t2");
  scene.ticks(1);
  EXPECT_LT(flat_distance(session->climber_at(1)->global_position(), CoopSession::spawn_spot(far, 1).position), 0.05f);
  EXPECT_EQ(session->climber_at(1)->camp_title, far->title);
}

TEST_F(CoopClimbTest, ALateJoinerStartsAtTheLitCampNearestTheOthers) {
  ASSERT_EQ(session->begin_host(), Error::OK);
  session->rope_mode = true;
  session->start_game();
  // Moving the own climber's camp is enough to decide where the next one starts: no step runs
  // between this and spawn_late.
  climber->set_camp(t4->spawn_point, T4_YAW, t4->title);
  // The place has to be filled in the roster before spawn_late is called for it; the climber is
  // built for that entry.
  session->set_slot(2, entry("Поздний"));
  PlayerRoot* late = session->spawn_late(2);
  ASSERT_NE(late, nullptr);
  scene.ticks(1);
  Climber* c = late->climber.get();
  EXPECT_LT(flat_distance(c->global_position(), CoopSession::spawn_spot(t4, 2).position), 0.05f);
  EXPECT_EQ(c->camp_title, t4->title);
  EXPECT_EQ(session->team->member(2), c);
  EXPECT_TRUE(session->team->rope_mode);
  // 4 is one past the last place, and the answer is null instead of a player.
  EXPECT_EQ(session->spawn_late(4), nullptr);
  // The place was empty when the climb started, so its single hook comes from spawn_late.
  EXPECT_EQ(net->seen("hook 2"), 1);

  // The dedicated server has no climber of its own: the first other one decides.
  ASSERT_EQ(session->begin_server("Сервер"), Error::OK);
  session->start_game();
  session->set_slot(0, entry("Первый"));
  session->set_slot(1, entry("Второй"));
  // Place 1 is spawned before place 0, so the first one in has nobody to follow and the later one,
  // in the lower slot, follows it.
  session->spawn_late(1);
  scene.ticks(1);
  EXPECT_LT(flat_distance(session->climber_at(1)->global_position(), CoopSession::spawn_spot(base, 1).position), 0.05f)
      << "nearest the base spawn without anybody else";
  session->climber_at(1)->set_camp(t4->spawn_point, T4_YAW, t4->title);
  session->spawn_late(0);
  scene.ticks(1);
  EXPECT_LT(flat_distance(session->climber_at(0)->global_position(), CoopSession::spawn_spot(t4, 0).position), 0.05f);
}

TEST_F(CoopClimbTest, TheDedicatedServerSpawnsEveryPlaceAndEndsThemAll) {
  ASSERT_EQ(session->begin_server("ТЕЗ-0 · Онлайн"), Error::OK);
  for (int slot = 0; slot < 4; ++slot) session->set_slot(slot, entry(eng::fmt("Гость %d", slot)));
  session->start_game();
  EXPECT_EQ(spawned_names(), (std::vector<std::string>{"Coop0", "Coop1", "Coop2", "Coop3"}));
  EXPECT_EQ(session->team->slot_of(climber), -1) << "the hidden player takes no part";
  EXPECT_EQ(climber->team_slot, -1);

  // On a host with its own player an "equip" change sends the outfit to the peers. The calls are
  // cleared first, so the list shows only what this one event causes.
  SaveGame::equip("hat_pompom");
  net->calls.clear();
  session->on_save_changed("equip");
  EXPECT_TRUE(net->calls.empty()) << "the server has no outfit of its own to send";

  // This ends the climb and empties the roster but keeps the room, unlike end(), which goes back
  // to solo play.
  session->reset_run_for_next_group();
  scene.ticks(1);
  EXPECT_TRUE(spawned_names().empty());
  EXPECT_EQ(Team::get_active(), nullptr);
  EXPECT_EQ(session->count(), 0);
  EXPECT_FALSE(session->in_game);
  EXPECT_EQ(session->kind, Kind::HOST) << "the room stays open for the next group";

  for (int slot = 0; slot < 4; ++slot) session->set_slot(slot, entry(eng::fmt("Новый %d", slot)));
  session->start_game();
  // Players of the first group still in the tree would be listed here too, so the exact list also
  // shows that they are gone.
  EXPECT_EQ(spawned_names(), (std::vector<std::string>{"Coop0", "Coop1", "Coop2", "Coop3"})) << "plain names again";
  session->end();
  scene.ticks(1);
  EXPECT_TRUE(spawned_names().empty()) << "with no place of its own, every place goes";
  // The calls were last cleared before the reset, so the single close belongs to end() and the
  // reset closed nothing.
  EXPECT_EQ(net->seen("close"), 1);
}

TEST_F(CoopClimbTest, EndingLeavesTheOwnClimberSoloAsBefore) {
  SaveGame::equip("hat_pompom");
  session->rope_mode = true;
  session->player_name = "Лиса";
  session->last_code = "ABCD";
  // From here to the tear-down each piece of state that end() must undo is first made to differ
  // from solo play: frozen input, a name, a tag, an outfit. Otherwise the checks after it would
  // pass without end() doing anything.
  host_climb("t4", "race");
  EXPECT_TRUE(climber->input_frozen) << "the countdown holds everybody";
  session->team->show_tags(true);
  climber->set_outfit_override({{"hat", "hat_top"}});
  auto* handles = dynamic_cast<TeamHandles*>(climber->handles.get());
  ASSERT_NE(handles, nullptr);
  ASSERT_NE(climber->find_child("NameTag"), nullptr);
  // Both counts are taken just before the end, because opening the room has already raised them.
  const int before = changes;
  const int closes = net->seen("close");

  session->end();
  scene.ticks(1);
  EXPECT_EQ(climber->find_child("NameTag"), nullptr);
  EXPECT_EQ(climber->team_slot, -1);
  EXPECT_FALSE(climber->puppet);
  EXPECT_FALSE(climber->input_frozen);
  EXPECT_EQ(climber->player_name, "");
  EXPECT_TRUE(climber->outfit_override.empty());
  EXPECT_EQ(climber->get_outfit(), SaveGame::equipped) << "it wears the saved outfit again";
  for (int part = 0; part < TeamHandles::PART_COUNT; ++part)
    EXPECT_EQ(handles->handle(part)->collision_layer(), 0u) << "part " << part;
  EXPECT_TRUE(spawned_names().empty());
  EXPECT_EQ(Team::get_active(), nullptr);
  EXPECT_EQ(session->team.get(), nullptr);
  // Slot 0 is empty as well, though the primary player itself lives on in the scene.
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(session->player_at(slot), nullptr);
  EXPECT_EQ(session->kind, Kind::SOLO);
  EXPECT_EQ(session->count(), 0);
  EXPECT_FALSE(session->in_game);
  // The whole tear-down reports a single change, however many places it empties.
  EXPECT_EQ(changes, before + 1);
  EXPECT_EQ(net->seen("close"), closes + 1);
  EXPECT_EQ(CoopSession::get_active(), session) << "the session itself stays for the next climb";

  // What the player chose survives.
  EXPECT_TRUE(session->rope_mode);
  EXPECT_EQ(session->game_mode, "race");
  EXPECT_EQ(session->start_camp, "t4");
  EXPECT_EQ(session->player_name, "Лиса");
  EXPECT_EQ(session->last_code, "ABCD");

  // Solo play as before: this machine's rig drives its climber, the only local one.
  EXPECT_TRUE(root->use_local_input);
  EXPECT_EQ(scene.tree.nodes_in_group("climbers"), std::vector<eng::Node*>{climber});
  key(eng::Key::W, true);
  scene.ticks(3);
  // A held key reaching last_input shows that the input is no longer frozen and that the local
  // source still feeds this climber.
  EXPECT_GT(climber->last_input.move.y, 0.5f);
}

TEST_F(CoopClimbTest, SettingsAndTheOwnOutfitReachTheTeamAndThePeers) {
  host_climb("base");
  Team* team = session->team.get();
  // Starting the climb has logged calls of its own; cleared, the log holds one roster per setting,
  // three in all.
  net->calls.clear();
  session->set_rope(true);
  EXPECT_TRUE(team->rope_mode);
  session->set_start_camp("t4");
  session->set_game_mode("race");
  EXPECT_EQ(net->seen("roster"), 3) << "every setting goes to the clients";

  SaveGame::unlock("hat_top");
  SaveGame::equip("hat_top");
  // The new hat is already on, but only a change reported as "equip" sends it; other kinds of save
  // change send no outfit.
  session->on_save_changed("camps");
  EXPECT_EQ(net->seen("outfit hat_top"), 0);
  session->on_save_changed("equip");
  EXPECT_EQ(net->seen("outfit hat_top"), 1);
  EXPECT_EQ(session->roster[0].value("outfit").dictionary_ref().value("hat").as_string(), "hat_top");

  // A client's own rope switch is the host's to apply.
  ASSERT_EQ(session->begin_client("ABCD"), Error::OK);
  ASSERT_TRUE(session->client_welcome(1, session->public_roster(), false));
  session->client_start(eng::Dictionary{{"roster", eng::Array{entry("Хост", "host"), entry("Я")}}});
  net->calls.clear();
  // Switching off first makes the second call a real change, whatever the session held before. The
  // client's team must still stay without the rope, and no roster may go out.
  session->set_rope(false);
  session->set_rope(true);
  EXPECT_FALSE(session->team->rope_mode);
  EXPECT_EQ(net->seen("roster"), 0);
}

}  // namespace
}  // namespace tez
