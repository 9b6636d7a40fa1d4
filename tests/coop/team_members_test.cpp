// Members of the climbing team: slots, order and names, the members' events, grabbing a
// teammate and letting go of handles that are no teammate's, warp presses, the per-tick
// outputs of a lone member, and name tags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coop/emotes.h"
#include "engine/core/format.h"
#include "engine/text/label_3d.h"
#include "tests/coop/team_fixture.h"
#include "tests/support/expect_vec_near.h"

namespace tez::test {
namespace {

using eng::Vector3;

// A team that records which member's events reach it.
class RecordingTeam : public Team {
 public:
  // Entries are in order of arrival and end with the climber's name, so a comparison catches a
  // lost event, a doubled one and one credited to the wrong member.
  std::vector<std::string> heard;

 protected:
  void _on_hand_gripped(int side, const Vector3&, Climber& c) override { heard.push_back(eng::fmt("grip %d %s", side, c.name())); }
  void _on_chalked(int side, Climber& c) override { heard.push_back(eng::fmt("chalk %d %s", side, c.name())); }
  void _on_respawned(Climber& c) override { heard.push_back("respawn " + c.name()); }
  void _on_emoted(int kind, const Vector3&, Climber& c) override { heard.push_back(eng::fmt("emote %d %s", kind, c.name())); }
  void _on_member_checkpoint(const std::string& title, Climber& c) override {
    heard.push_back("checkpoint " + title + " " + c.name());
  }
};

TEST(TeamMembersTest, SlotsListInOrderAndAFreedClimberIsAnEmptySlot) {
  TeamScene s;
  Team& team = *s.team;
  EXPECT_EQ(team.name(), "Team");
  EXPECT_TRUE(team.is_in_group("team"));
  EXPECT_EQ(team.physics_process_priority(), 50);
  ASSERT_TRUE(team.emotes);
  EXPECT_EQ(team.emotes->name(), "Emotes");
  EXPECT_EQ(team.emotes->parent(), &team);
  EXPECT_EQ(team.emotes->team.get(), &team);

  Climber* a = s.climber(Vector3(0, 5, 0));
  Climber* b = s.climber(Vector3(2, 5, 0));
  Climber* c = s.climber(Vector3(4, 5, 0));
  // Valid slots run from 0 to 3. An out-of-range slot must leave no trace: no member, no slot
  // number on the climber and no handles.
  team.add_member(a, -1);
  team.add_member(a, 4);
  EXPECT_EQ(team.count(), 0);
  EXPECT_EQ(a->team_slot, -1);
  EXPECT_FALSE(a->handles) << "an ignored slot makes no handles";

  // Joining in the order 3, 0, 2 shows that list() sorts by slot and not by time of joining, and
  // that it skips the empty slot 1.
  team.add_member(c, 3);
  team.add_member(a, 0);
  team.add_member(b, 2);
  EXPECT_EQ(team.list(), (std::vector<Climber*>{a, b, c}));
  EXPECT_EQ(team.count(), 3);
  EXPECT_EQ(team.member(2), b);
  EXPECT_EQ(team.member(1), nullptr);
  EXPECT_EQ(team.member(-1), nullptr);
  EXPECT_EQ(team.member(4), nullptr);
  EXPECT_EQ(team.slot_of(c), 3);
  EXPECT_EQ(c->team_slot, 3);
  EXPECT_EQ(team.slot_of(nullptr), -1);

  b->player_name = "Лиса";
  EXPECT_EQ(team.name_of(b), "Лиса");
  // Names count from one, so slot 3 reads as number 4. A player_name that is set takes precedence,
  // and a null climber gets the general word for a friend.
  EXPECT_EQ(team.name_of(c), "Игрок 4");
  EXPECT_EQ(team.name_of(nullptr), "Друг");

  // A climber moved to another slot leaves its old one.
  team.add_member(b, 1);
  EXPECT_EQ(team.member(2), nullptr);
  EXPECT_EQ(team.list(), (std::vector<Climber*>{a, b, c}));

  b->queue_free();
  // queue_free() only marks the node. The flush carries out the free now, and the team must then
  // see slot 1 as empty without having been told.
  s.scene.tree.flush_frees();
  EXPECT_EQ(team.count(), 2);
  EXPECT_EQ(team.list(), (std::vector<Climber*>{a, c}));
  EXPECT_EQ(team.member(1), nullptr);
  s.tick(2);  // the tick runs over the empty slot
  EXPECT_EQ(team.count(), 2);

  team.remove_member(b);  // gone: ignored
  team.remove_member(a);
  EXPECT_EQ(team.list(), (std::vector<Climber*>{c}));
  EXPECT_EQ(a->team_slot, -1);
  team.remove_member(a);  // no member any more: ignored
  EXPECT_EQ(team.count(), 1);
}

// One climber is added three times, with a removal in between and a change of slot. Each of its
// five signals must still be heard once; a connection made anew at each add would give repeated
// entries.
TEST(TeamMembersTest, AClimberAddedAgainConnectsItsEventsOnce) {
  PhysicsScene scene;
  auto* team = scene.root()->make_child<RecordingTeam>();
  auto* a = scene.root()->make_child<Climber>("A");
  auto* b = scene.root()->make_child<Climber>("B");
  team->add_member(a, 0);
  team->add_member(a, 0);
  team->remove_member(a);
  team->add_member(a, 1);
  team->add_member(b, 2);

  a->chalked.emit(1);
  a->hand_gripped.emit(0, Vector3(0.0f));
  a->emoted.emit(2, Vector3(0.0f));
  a->respawned.emit();
  a->checkpoint_reached.emit("Лагерь 2");
  b->respawned.emit();
  EXPECT_EQ(team->heard, (std::vector<std::string>{"chalk 1 A", "grip 0 A", "emote 2 A", "respawn A",
                                                    "checkpoint Лагерь 2 A", "respawn B"}));
}

TEST(TeamMembersTest, HandlesMadeBeforeTheClimberEntersStayOutOfItsQueries) {
  TeamScene s;
  auto loose = std::make_unique<Climber>();
  // The climber joins the team before it is in the scene. The raw pointer stays good after the
  // move into add_child(), because moving a unique_ptr does not move the object it owns.
  s.team->add_member(loose.get(), 0);
  Climber* c = s.scene.root()->add_child(std::move(loose));
  ASSERT_TRUE(c->handles);
  const auto& ex = c->query_exclusions();
  for (eng::ObjectId id : dynamic_cast<TeamHandles*>(c->handles.get())->rids())
    EXPECT_NE(std::find(ex.begin(), ex.end(), id), ex.end());
  // The climber's own body must be in the list as well, so setting up one exclusion may not
  // overwrite the other.
  EXPECT_NE(std::find(ex.begin(), ex.end(), c->object_id()), ex.end());
}

// A standing at the origin reaches for the pack of B, who stands just in front with its back
// to A; the left hand's control is held for up to 40 ticks. True when it took the pack.
bool grabs_pack(TeamScene& s, Climber& a, const Climber& b) {
  TeamHandle* pack = TeamScene::handle(b, TeamHandle::PACK);
  if (!pack) return false;
  for (int i = 0; i < 40; ++i) {
    ClimbInputFrame f;
    f.look_origin = Vector3(0.0f, 1.6f, 2.5f);
    f.look_dir = pack->global_position() - f.look_origin;
    f.grab_left = true;
    a.push_input(f);
    s.scene.ticks(1);
    if (a.hands[0].is_gripped()) return a.hands[0].body.get() == pack;
  }
  return false;
}

TEST(TeamMembersTest, ARemovedClimberIsLetGoAndCanBeGrabbedWhenItJoinsAgain) {
  TeamScene s;
  s.ground();
  Climber* a = s.climber(Vector3(0, 0.6f, 0));
  Climber* b = s.climber(Vector3(0, 0.6f, -0.9f));
  // Lets both climbers settle on the slab before they join and reach.
  s.tick(10);
  s.team->add_member(a, 0);
  s.team->add_member(b, 1);
  ASSERT_TRUE(grabs_pack(s, *a, *b));

  // No tick runs between the removal and the checks, so remove_member() itself has to open the
  // hand and start the delay.
  s.team->remove_member(b);
  EXPECT_FALSE(a->hands[0].is_gripped()) << "let go at once";
  EXPECT_GT(a->hands[0].cooldown, 0.0f) << "with the regrab delay";
  EXPECT_EQ(TeamScene::handle(*b, TeamHandle::PACK)->collision_layer(), 0u);
  // At 60 ticks a second this is 1.5 s, enough for the regrab delay to run out. The failed grab
  // that follows is then due to b being outside the team. These ticks also release the grab
  // control, since tick() holds it just for hands that grip.
  s.tick(90);
  EXPECT_FALSE(grabs_pack(s, *a, *b)) << "nothing to grab outside the team";

  s.team->add_member(b, 1);
  s.tick(90);
  EXPECT_TRUE(grabs_pack(s, *a, *b));

  // The next game's team.
  s.team->queue_free();
  s.scene.tree.flush_frees();
  // The hand still grips from the last successful grab, so it is opened here to make the next grab
  // a new one.
  a->_release_hand(a->hands[0]);
  auto* next = s.scene.root()->make_child<Team>();
  // The fixture keeps a raw pointer to its team, and the old team has been freed, so the pointer
  // must be replaced.
  s.team = next;
  next->add_member(b, 0);
  next->add_member(a, 1);
  s.tick(90);
  EXPECT_TRUE(grabs_pack(s, *a, *b));
}

// Each case puts the hand straight onto a handle and runs one tick. The fixture keeps the grab
// control held for a gripping hand, so when the hand opens, it was the team that opened it and not
// the player. Without authority the same wrong grip is left alone.
TEST(TeamMembersTest, AHandOnAHandleOfNoTeammateLetsGoOnTheNextAuthorityTick) {
  enum Other { MEMBER, NEVER_JOINED, REMOVED };
  struct Case {
    const char* what;
    bool own;  // the holder's own handle, else the other climber's
    Other other;
    bool authority;
    bool let_go;
  };
  const Case cases[] = {
      {"its own hand", true, MEMBER, true, true},
      {"a climber that never joined", false, NEVER_JOINED, true, true},
      {"a climber just removed", false, REMOVED, true, true},
      {"a teammate", false, MEMBER, true, false},
      {"its own hand, on a client", true, MEMBER, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TeamScene s;
    s.ground();
    Climber* a = s.climber(Vector3(0, 0.6f, 0));
    Climber* b = s.climber(Vector3(0, 0.6f, -0.9f));
    Climber* third = s.climber(Vector3(3, 0.6f, 0));
    s.tick(10);
    s.team->authority = k.authority;
    s.team->add_member(a, 0);
    // A third member keeps the team at two or more even where b is not in it. A lone member gets a
    // reduced tick, which would not put the rule to the test.
    s.team->add_member(third, 2);
    // Without this call b would have no handles and grip() would fail its assertion.
    if (k.other == NEVER_JOINED) b->enable_team_handles();  // grabbable, but no teammate
    if (k.other != NEVER_JOINED) s.team->add_member(b, 1);
    if (k.other == REMOVED) s.team->remove_member(b);
    // The grip comes after any removal, because remove_member() opens hands by itself and would
    // hide what the tick does.
    TeamScene::grip(*a, 1, k.own ? *a : *b, TeamHandle::PACK);
    s.tick(1);
    EXPECT_EQ(!a->hands[1].is_gripped(), k.let_go);
    if (k.let_go) {
      EXPECT_GT(a->hands[1].cooldown, 0.0f) << "with the regrab delay";
    }
  }
}

TEST(TeamMembersTest, AWarpPressIsTakenOnEveryAuthorityTickEvenAlone) {
  for (const bool authority : {true, false}) {
    SCOPED_TRACE(authority ? "authority" : "client");
    TeamScene s;
    Climber* a = s.climber(Vector3(0, 5, 0), 0.0f, 0.0f);
    s.team->authority = authority;
    s.team->add_member(a, 0);
    ClimbInputFrame f;
    f.warp_pressed = true;
    // Pushed directly, since the frames built by the fixture's tick() carry no warp press.
    a->push_input(f);
    s.scene.ticks(1);
    // Taking a request also clears it. With authority the team has already taken it during the
    // tick, so nothing is left here; on a client the press is still waiting.
    EXPECT_EQ(a->take_warp_request(), !authority) << "a press left latched would fire much later";
  }
}

TEST(TeamMembersTest, ALoneMemberOnlyHasItsHandlesPlacedAndItsOutputsCleared) {
  TeamScene s;
  Climber* a = s.climber(Vector3(0, 5, 0), 0.0f, 0.0f);
  Climber* b = s.climber(Vector3(0.4f, 5, -0.6f), 0.0f, 0.0f);
  s.team->add_member(a, 0);
  s.team->add_member(b, 1);
  // A real grip links the two climbers first, so the member left alone was held a moment ago and
  // not solitary from the start.
  TeamScene::grip(*b, 0, *a, TeamHandle::HAND_R);
  b->queue_free();  // the last teammate leaves
  s.scene.tree.flush_frees();

  // Values such as a team might have left from an earlier tick. If a lone member kept them, it
  // would go on being treated as pulled by a rope that is gone.
  a->team_tension = 300.0f;
  a->team_tension_dir = Vector3(0, 300, 0);
  a->team_taut = true;
  a->team_rope_dir = Vector3(0, 1, 0);
  a->hands[1].team_load = 2.0f;
  // With gravity off, this speed should be all that moves the climber: 0.5 / 60, or about 0.0083,
  // in one tick. Any leftover pull would show as a difference.
  a->set_linear_velocity(Vector3(0.5f, 0, 0));
  const Vector3 before = a->global_position();
  s.tick(1);
  EXPECT_EQ(a->team_tension, 0.0f);
  EXPECT_VEC_NEAR(a->team_tension_dir, Vector3(0.0f), 0.0f);
  EXPECT_FALSE(a->team_taut) << "no longer held by a rope";
  EXPECT_VEC_NEAR(a->team_rope_dir, Vector3(0.0f), 0.0f);
  EXPECT_EQ(a->hands[1].team_load, 0.0f);
  // Only its own motion.
  EXPECT_VEC_NEAR(a->global_position(), before + Vector3(0.5f / 60.0f, 0, 0), 1e-4f);
  // The handles are compared with the position before the tick, because the team places them
  // before the body moves. The step of 0.0083 is far above the tolerance of 0.0001, so handles
  // placed after the motion would fail.
  for (int part = 0; part < TeamHandles::PART_COUNT; ++part) {
    SCOPED_TRACE(part);
    EXPECT_VEC_NEAR(TeamScene::handle(*a, part)->global_position(), a->part_at(before, part), 1e-4f);
  }
}

TEST(TeamMembersTest, NameTagsHideOnlyTheOwnTagInNetworkPlay) {
  TeamScene s;
  Climber* me = s.climber(Vector3(0, 5, 0), 0.0f, 0.0f, true);
  Climber* friend_ = s.climber(Vector3(2, 5, 0), 0.0f, 0.0f, false);
  friend_->player_name = "Сова";
  s.team->add_member(me, 2);
  s.team->add_member(friend_, 3);

  struct Case {
    const char* what;
    bool all;
    bool me_shown;
  };
  // Both cases run on the same scene, so the second call must find the existing tags and show the
  // hidden one again instead of making another.
  for (const Case& k : {Case{"network play", false, false}, Case{"split screen", true, true}}) {
    SCOPED_TRACE(k.what);
    s.team->show_tags(k.all);
    auto* mine = dynamic_cast<eng::Label3D*>(me->find_child("NameTag"));
    auto* theirs = dynamic_cast<eng::Label3D*>(friend_->find_child("NameTag"));
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(me->find_child("NameTag2"), nullptr) << "made once";
    EXPECT_EQ(mine->is_visible(), k.me_shown);
    EXPECT_TRUE(theirs->is_visible());
    EXPECT_EQ(mine->text, "Игрок 3");
    EXPECT_EQ(theirs->text, "Сова");
    // The tag takes the slot's colour moved 30 percent of the way to white: a component of 0.2
    // becomes 0.2 + 0.8 * 0.3 = 0.44.
    const eng::Color pink = Team::color_of(3);
    EXPECT_EQ(theirs->color, eng::Color(pink.r + (1 - pink.r) * 0.3f, pink.g + (1 - pink.g) * 0.3f,
                                        pink.b + (1 - pink.b) * 0.3f));
    EXPECT_EQ(theirs->font_size, 30.0f);
    EXPECT_EQ(theirs->outline_size, 9.0f);
    EXPECT_EQ(theirs->outline_color, eng::Color(0.05f, 0.04f, 0.08f, 0.85f));
    EXPECT_EQ(theirs->pixel_size, 0.0011f);
    EXPECT_EQ(theirs->billboard, eng::Label3D::Billboard::ENABLED);
    EXPECT_TRUE(theirs->fixed_size);
    EXPECT_TRUE(theirs->no_depth_test);
    EXPECT_EQ(theirs->render_priority, 5);
    EXPECT_VEC_NEAR(theirs->global_position(), friend_->global_position() + Vector3(0, 1.05f, 0), 1e-5f);
  }
  // A new name shows at the next call.
  friend_->player_name = "Ёж";
  s.team->show_tags(false);
  EXPECT_EQ(dynamic_cast<eng::Label3D*>(friend_->find_child("NameTag"))->text, "Ёж");
}

}  // namespace
}  // namespace tez::test
