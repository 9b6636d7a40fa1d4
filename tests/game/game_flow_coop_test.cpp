// The game flow and its co-op session: made at set-up in a real run (and only there), given the
// main scene, the own player and the flow, and ended when the title menu opens.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "coop/coop_calls.h"
#include "coop/coop_session.h"
#include "coop/team.h"
#include "player/hero_doll.h"
#include "tests/coop/coop_room_fixture.h"
#include "tests/game/flow_fixture.h"
#include "ui/main_menu.h"

namespace tez {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Drives the game flow's co-op paths: a session made by build(), rooms hosted and joined over
// loopback, and local starts with gamepad places. Networked tests call loopback_net() after
// build() and before hosting or joining, then pump frames while polling a hand-driven WirePeer or
// WireHost until the wanted state shows. Session state and what the menu, lobby dolls and overlay
// display are checked side by side, so a change that never reaches the screen also fails.
class GameFlowCoopTest : public test::FlowFixture {
 public:
  // Keeps the session's network layer on loopback.
  CoopNet* loopback_net() {
    // flow->coop() is null outside a real run, so this needs a plain build() first. The layer is
    // fetched here, ahead of any host or join, so the settings are in place before a room is
    // opened.
    CoopNet* n = flow->coop()->_ensure_net();
    n->settings.bind_ip = "127.0.0.1";
    n->settings.beacon_ip = "127.255.255.255";
    n->settings.local_ip = "127.0.0.1";
    n->settings.port = test::free_port();
    n->settings.discovery_port = 0;
    return n;
  }
  // Frames with a short real wait for loopback delivery, until done() or n frames.
  bool pump(const std::function<bool()>& done, int n = 120, const std::function<void()>& each = {}) {
    // Each round lets the far side act, runs one frame, then tests done(). The default 120 rounds
    // are 2 s of game time and at least 240 ms of real time.
    for (int i = 0; i < n; ++i) {
      if (each) each();
      run(1.0 / 60.0);
      if (done()) return true;
      // Game time is simulated and passes almost at once; only a real sleep gives the sockets time
      // to deliver.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Catches a condition that came true after the last round's check, and gives an answer when n
    // is 0.
    return done();
  }
  std::vector<bool> dolls_shown() const {
    std::vector<bool> out;
    // Keeps the order of lobby_dolls(), so index i is roster place i and comparing the whole
    // vector also shows that no extra doll appeared.
    for (HeroDoll* d : flow->lobby_dolls()) out.push_back(d->is_visible());
    return out;
  }
  eng::Dictionary pad_entry(int device) const {
    // Place 0 is the own player, so device 0 sits in place 1 and is called player 2: hence device
    // + 2.
    return eng::Dictionary{{"name", eng::fmt("Игрок %d", device + 2)},
                           {"kind", std::string(CoopSession::KIND_PAD)},
                           {"device", std::int64_t(device)},
                           {"outfit", eng::Dictionary{{"hat", "hat_top"}}}};
  }
};

TEST_F(GameFlowCoopTest, ARealRunMakesTheSessionAtSetUp) {
  build();
  CoopSession* session = flow->coop();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->name(), "Coop");
  EXPECT_EQ(session->parent(), flow);
  EXPECT_EQ(CoopSession::get_active(), session);
  EXPECT_EQ(session->main.get(), flow->parent());
  EXPECT_EQ(session->primary.get(), player);
  EXPECT_EQ(session->flow.get(), flow);
  EXPECT_EQ(session->process_mode(), eng::Node::ProcessMode::ALWAYS);
  // Exactly one connection: a second would run the lobby's handler twice for one roster change.
  EXPECT_EQ(session->changed.connection_count(), 1u) << "the lobby follows the roster";
  EXPECT_EQ(session->kind, CoopSession::Kind::SOLO);

  // The title menu ends a co-op session and leaves solo play.
  to_play();
  // begin_local() opens the session and start_game() then creates the team; both are needed, or
  // there would be no team for the title menu to end.
  session->begin_local();
  session->start_game();
  EXPECT_NE(session->team.get(), nullptr);
  flow->open_main_menu();
  EXPECT_FALSE(session->is_active());
  EXPECT_EQ(session->team.get(), nullptr);
  EXPECT_EQ(climber->team_slot, -1);

  // The first scene has to go before the second build, or get_active() could still report the old
  // session.
  reset();
  build(Options{.real_run = false});
  EXPECT_EQ(flow->coop(), nullptr) << "no co-op outside the game itself";
  EXPECT_EQ(CoopSession::get_active(), nullptr);
}

TEST_F(GameFlowCoopTest, HostingShowsTheLobbyByTheFireWithASeatedDoll) {
  build();
  MainMenu* menu = flow->menu();
  run(1.5);
  loopback_net();
  menu->show_screen("coop");
  flow->coop()->player_name = "Аня";
  // Session and name field get the same name, so the result does not depend on which of them the
  // host button reads.
  menu->name_field()->set_text("Аня");
  menu->big_button("coop_host")->action();
  // No frame has run since the button's action, so hosting must switch the screen within the call
  // itself.
  ASSERT_EQ(menu->screen(), "lobby");
  CoopSession* session = flow->coop();
  EXPECT_EQ(session->kind, CoopSession::Kind::HOST);
  EXPECT_TRUE(flow->lobby_view());
  EXPECT_EQ(dolls_shown(), (std::vector<bool>{true, false, false, false}));
  EXPECT_FALSE(flow->doll()->is_visible()) << "the menu's own hero gives way to the lobby";
  // The code is read back from the network layer because it belongs to the room just opened and
  // cannot be written into the test.
  EXPECT_EQ(menu->lobby_code_label()->text, "Код комнаты: " + session->net->code);
  EXPECT_THAT(menu->lobby_sub_label()->text, HasSubstr(eng::fmt("UDP-порта %d на 127.0.0.1", session->net->port)));

  // A friend joins: a second doll sits down, dressed as the roster says.
  test::WirePeer sova(session->net->port);
  ASSERT_TRUE(pump([&] { return sova.connected; }, 120, [&] { sova.poll(); }));
  // The hello goes out only once the connection stands; the roster grows to 2 when the host has
  // handled it.
  sova.hello("Сова");
  ASSERT_TRUE(pump([&] { return session->count() == 2; }, 120, [&] { sova.poll(); }));
  EXPECT_EQ(dolls_shown(), (std::vector<bool>{true, true, false, false}));
  // The peer sent no outfit of its own here, so the doll must wear whatever clean_outfit() makes
  // of an empty one.
  EXPECT_EQ(flow->lobby_dolls()[1]->outfit(), CoopSession::clean_outfit({}));
  EXPECT_EQ(menu->big_button("lobby_start")->subtitle(), "Команда: 2 · можно звать друзей и потом");

  // The lobby camera circles the fire, the subject right of the column.
  const GameFlow::Shot at0 = GameFlow::lobby_shot(0.0, test::FlowFixture::BASE_FIRE);
  EXPECT_NEAR(at0.position.y, BASE_FIRE.y + 0.45f + 1.9f, 1e-4f);
  // Only x and z count: the camera keeps 5.2 from its look point on the ground plane, whatever the
  // height difference.
  EXPECT_NEAR(glm::length(eng::Vector2(at0.position.x - at0.look.x, at0.position.z - at0.look.z)), 5.2f, 1e-4f);
  // The live camera has been circling during the pumped frames while at0 is the shot for time 0,
  // hence a tolerance of 0.6 instead of 1e-4.
  EXPECT_NEAR(glm::distance(flow->menu_camera()->global_position(), at0.position), 0.0f, 0.6f);

  // Leaving the lobby ends the room and puts the dolls away.
  menu->back();
  EXPECT_EQ(menu->screen(), "coop");
  EXPECT_FALSE(session->is_active());
  EXPECT_FALSE(flow->lobby_view());
  EXPECT_EQ(dolls_shown(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(GameFlowCoopTest, AFailedJoinStaysOnCoopWithTheLayersStatus) {
  build();
  MainMenu* menu = flow->menu();
  loopback_net();
  menu->show_screen("coop");
  menu->code_field()->set_text("это не код");
  menu->join_by_code();
  EXPECT_EQ(menu->screen(), "coop");
  EXPECT_FALSE(flow->lobby_view());
  EXPECT_FALSE(flow->coop()->is_active());
  EXPECT_EQ(menu->coop_status_label()->text, flow->coop()->net->status);
  // Equality with the layer's status would also hold for two empty strings; finding the typed text
  // in the label rules that out.
  EXPECT_THAT(menu->coop_status_label()->text, HasSubstr("это не код"));
}

TEST_F(GameFlowCoopTest, AClientEndedByItsHostIsBackOnCoopWithTheReason) {
  build();
  MainMenu* menu = flow->menu();
  loopback_net();
  // Plays the host by hand: it takes in messages only when polled and answers only with what the
  // test sends.
  test::WireHost host;
  menu->show_screen("coop");
  menu->code_field()->set_text(eng::fmt("127.0.0.1:%d", host.port()));
  menu->join_by_code();
  // The lobby opens as soon as the attempt starts, before the host has answered, which is why its
  // label still says it is connecting.
  ASSERT_EQ(menu->screen(), "lobby");
  EXPECT_EQ(menu->lobby_code_label()->text, "Подключение…");
  EXPECT_FALSE(menu->big_button("lobby_start")->is_visible());
  // Waiting for the hello proves that the client got through; dropping the link earlier would test
  // a failed join instead.
  ASSERT_TRUE(pump([&] { return !host.hellos.empty(); }, 120, [&] { host.poll(); }));
  host.transport->disconnect_all();
  ASSERT_TRUE(pump([&] { return !flow->coop()->is_active(); }, 240, [&] { host.poll(); }));
  EXPECT_EQ(menu->screen(), "coop");
  EXPECT_EQ(menu->coop_status_label()->text, "Хост закрыл комнату");
  EXPECT_FALSE(flow->lobby_view());
  EXPECT_EQ(flow->mode, GameFlow::Mode::MENU);

  // Welcomed into place 1, the lobby names the host's room; travel asks the host at once.
  menu->code_field()->set_text(eng::fmt("127.0.0.1:%d", host.port()));
  // The first join's hello must go, or the wait below would end at once and back().peer would name
  // the closed connection.
  host.hellos.clear();
  menu->join_by_code();
  ASSERT_TRUE(pump([&] { return !host.hellos.empty(); }, 120, [&] { host.poll(); }));
  // One entry for each of the four places, with an empty dictionary for a free one. The client's
  // own entry stands at index 1, matching the place number in the welcome.
  const eng::Array roster{eng::Dictionary{{"name", "Хозяйка"}, {"kind", "host"}, {"outfit", eng::Dictionary{}}},
                          eng::Dictionary{{"name", "Я"}, {"kind", "net"}, {"outfit", eng::Dictionary{}}},
                          eng::Dictionary{}, eng::Dictionary{}};
  host.send(host.hellos.back().peer, coop_calls::H_WELCOME, std::int32_t(1), std::string("K7QM"), roster, false,
            eng::Dictionary{});
  // Place 1 is filled only by the roster in the welcome, so this waits until that message has been
  // applied.
  ASSERT_TRUE(pump([&] { return flow->coop()->is_filled(1); }, 120, [&] { host.poll(); }));
  EXPECT_EQ(menu->lobby_code_label()->text, "Комната Хозяйка");
  EXPECT_EQ(MainMenu::roster_row(*flow->coop(), 1).top, "Я  (по сети · это ты)");
  // The host's start fades the lobby into play with the client's toast.
  host.send(host.hellos.back().peer, coop_calls::H_START, eng::Dictionary{});
  ASSERT_TRUE(pump([&] { return flow->mode == GameFlow::Mode::PLAY; }, 180, [&] { host.poll(); }));
  EXPECT_FALSE(flow->lobby_view());
  EXPECT_THAT(hud->lines, Contains("toast Ты в команде Хозяйка! Лезем вместе|3.5"));
  // Paused, the client's climber holds on while the world runs.
  flow->open_pause_menu();
  EXPECT_EQ(flow->mode, GameFlow::Mode::PAUSED);
  EXPECT_FALSE(scene.tree.is_paused());
  // Grip and movement are planted in the last frame by hand; the ticks below must keep the first
  // and drop the second.
  climber->last_input.grab_right = true;
  climber->last_input.move = eng::Vector2(1.0f, 0.0f);
  step_ticks(2);
  EXPECT_TRUE(climber->last_input.grab_right);
  EXPECT_EQ(climber->last_input.move, eng::Vector2(0.0f)) << "a hold frame, not the player's keys";
  flow->travel_to("t2");
  // Travel leaves the pause menu at once, without waiting for the host; the request itself arrives
  // over the following frames.
  EXPECT_EQ(flow->mode, GameFlow::Mode::PLAY);
  ASSERT_TRUE(pump([&] { return !host.warps.empty(); }, 120, [&] { host.poll(); }));
  EXPECT_EQ(host.warps, std::vector<std::string>{"t2"});
  flow->open_main_menu();
  // The layer is hooked once, however often it is joined through.
  menu->code_field()->set_text(eng::fmt("127.0.0.1:%d", host.port()));
  menu->join_by_code();
  // Leaving between the two joins makes the second a fresh attempt on the same layer, where a
  // careless hook-up would connect again.
  flow->coop_leave_lobby();
  menu->code_field()->set_text(eng::fmt("127.0.0.1:%d", host.port()));
  menu->join_by_code();
  EXPECT_EQ(flow->coop()->net->ended.connection_count(), 1u);
}

TEST_F(GameFlowCoopTest, ALocalStartOfThreeWithTheRopeSaysSoBehindTheFade) {
  build();
  run(1.5);
  flow->coop_local();
  CoopSession* session = flow->coop();
  // Devices 0 and 1 take places 1 and 2 beside the own player in place 0, which gives three dolls
  // and the 3 in the toast.
  session->set_slot(1, pad_entry(0));
  session->set_slot(2, pad_entry(1));
  session->set_rope(true);
  EXPECT_EQ(dolls_shown(), (std::vector<bool>{true, true, true, false}));
  // coop_local() was called on the flow directly, so the menu is put on the lobby screen by hand
  // before its button is used.
  flow->menu()->show_screen("lobby");
  flow->menu()->big_button("lobby_start")->action();
  // Long enough for the fade to black, behind which the start takes place.
  run(1.2);
  EXPECT_EQ(flow->mode, GameFlow::Mode::PLAY);
  EXPECT_TRUE(session->in_game);
  EXPECT_FALSE(flow->lobby_view());
  EXPECT_EQ(dolls_shown(), (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(SaveGame::climbing);
  EXPECT_EQ(SaveGame::last_camp, "base");
  EXPECT_THAT(hud->lines, Contains("toast Восхождение командой! 3 альпиниста · общая связка|3.5"));
  // A free gamepad's A joins the running climb once; the event goes on.
  EXPECT_FALSE(input->feed_event(eng::InputEvent::make_pad_button(4, eng::PadButton::A, true)));
  EXPECT_EQ(session->count(), 4);
  EXPECT_THAT(hud->lines, Contains(eng::fmt("toast %s присоединился!|2.5", session->roster_name(3))));
  input->feed_event(eng::InputEvent::make_pad_button(4, eng::PadButton::A, true));
  // Pad 4 already plays and pad 5 finds no free place, so neither press may change the count.
  input->feed_event(eng::InputEvent::make_pad_button(5, eng::PadButton::A, true));
  EXPECT_EQ(session->count(), 4) << "all four places are taken";
  // A second start changes nothing once the climb runs.
  hud->lines.clear();
  flow->coop_start();
  run(1.2);
  EXPECT_TRUE(hud->lines.empty());
}

TEST_F(GameFlowCoopTest, APausedNetworkedPlayerHoldsOnWhileTheWorldRuns) {
  ClimbInputFrame last;
  last.move = eng::Vector2(0.3f, 0.9f);
  last.move_world = eng::Vector3(0.2f, 0.0f, -0.9f);
  last.grab_left = true;
  last.grab_right = true;
  last.pull = true;
  last.jump_pressed = last.respawn_pressed = last.chalk_pressed = last.clip_pressed = last.warp_pressed = true;
  last.tuck = true;
  last.assist = true;
  last.look_yaw = 1.25f;
  last.emote = ClimbInputFrame::EMOTE_WAVE;
  // The hold frame is built from the last real frame and the new tick number, so it can be checked
  // here without a scene.
  const ClimbInputFrame hold = GameFlow::hold_frame(last, 77);
  EXPECT_EQ(hold.tick, 77);
  EXPECT_EQ(hold.move, eng::Vector2(0.0f));
  EXPECT_EQ(hold.move_world, eng::Vector3(0.0f));
  // Presses are one-shot: copied into each held tick, a jump or respawn would fire again and
  // again. Pull is dropped with them.
  EXPECT_FALSE(hold.pull || hold.jump_pressed || hold.respawn_pressed || hold.chalk_pressed || hold.clip_pressed ||
               hold.warp_pressed);
  EXPECT_EQ(hold.emote, ClimbInputFrame::EMOTE_NONE);
  // Lasting states carry over; losing the grips here would make a paused climber fall while the
  // world runs on.
  EXPECT_TRUE(hold.grab_left && hold.grab_right && hold.tuck && hold.assist);
  EXPECT_FLOAT_EQ(hold.look_yaw, 1.25f);
  // A new serial marks the hold frame as a frame of its own, not as the last one repeated.
  EXPECT_NE(hold.serial(), last.serial());

  // A host in play opens the pause menu: the tree runs on and the climber keeps its grips.
  build();
  loopback_net();
  ASSERT_EQ(flow->coop_host(), CoopNet::Error::OK);
  flow->coop_start();
  run(1.2);
  ASSERT_EQ(flow->mode, GameFlow::Mode::PLAY);
  climber->last_input.grab_left = true;
  climber->last_input.move = eng::Vector2(0.0f, 1.0f);
  flow->open_pause_menu();
  EXPECT_EQ(flow->mode, GameFlow::Mode::PAUSED);
  EXPECT_FALSE(scene.tree.is_paused());
  // With local input off, the player's keys cannot overwrite the hold frames while the menu is
  // open.
  EXPECT_FALSE(player->use_local_input);
  EXPECT_EQ(flow->menu()->subtitle_label()->text,
            "Команда лезет дальше — ты держишься · код комнаты " + flow->coop()->net->code);
  step_ticks(2);
  EXPECT_TRUE(climber->last_input.grab_left);
  EXPECT_EQ(climber->last_input.move, eng::Vector2(0.0f));
  flow->resume();
  EXPECT_TRUE(player->use_local_input);

  // Solo play still pauses the tree.
  flow->open_main_menu();
  // The title menu has ended the hosted session, so this climb is a solo one and pausing may stop
  // the tree again.
  to_play();
  flow->open_pause_menu();
  EXPECT_TRUE(scene.tree.is_paused());
}

}  // namespace
}  // namespace tez
