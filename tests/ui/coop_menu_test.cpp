// The co-op screens on the real controls: the lobby's lines and buttons for every kind of
// session, the roster rows, the room list heard over loopback, the start-camp cycle, the name
// and code fields, and the walk through both screens by keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "coop/coop_session.h"
#include "coop/room_beacon.h"
#include "coop/room_code.h"
#include "coop/team.h"
#include "core/gear_catalog.h"
#include "engine/core/format.h"
#include "engine/net/udp_broadcaster.h"
#include "tests/ui/menu_fixture.h"

namespace tez {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Kind = CoopSession::Kind;

eng::Dictionary entry(const std::string& name, std::string_view kind, int device = -1) {
  eng::Dictionary d{{"name", name}, {"kind", std::string(kind)}, {"outfit", eng::Dictionary{}}};
  if (device >= 0) d.set("device", std::int64_t(device));
  return d;
}

class CoopMenuTest : public test::MenuFixture {
 public:
  void SetUp() override {
    MenuFixture::SetUp();
    auto s = std::make_unique<CoopSession>();
    s->setup(flow, nullptr, flow);
    session = flow->add_child(std::move(s));
    // As the game flow does: the screens follow every change of the session.
    session->changed.connect(menu, [this] { menu->refresh_coop(); });
  }

  // A session of that kind with the first `players` places filled (place 0 the host or the
  // keyboard player, the rest gamepads or network players).
  void fill(Kind kind, int players, bool own_filled = true) {
    session->kind = kind;
    session->roster.fill({});
    session->local_slot = kind == Kind::CLIENT ? 1 : 0;
    for (int slot = 0; slot < players; ++slot) {
      std::string_view k = slot == 0 ? (kind == Kind::LOCAL ? CoopSession::KIND_KBD : CoopSession::KIND_HOST)
                                     : (kind == Kind::LOCAL ? CoopSession::KIND_PAD : CoopSession::KIND_NET);
      if (kind == Kind::CLIENT && slot == session->local_slot && !own_filled) continue;
      session->roster[std::size_t(slot)] = entry(slot == 0 ? "Аня" : eng::fmt("Друг %d", slot), k, slot - 1);
    }
  }

  std::string label_text(std::string_view path) const {
    auto* l = menu->screen_node("lobby")->get_node_as<eng::Label>(path);
    return l ? l->text : std::string("(none)");
  }

  // Sends beacons to the menu's browsing network layer and lets a few frames hear them.
  void announce(const std::vector<std::tuple<std::string, int, int>>& rooms) {
    CoopNet* n = session->net.get();
    ASSERT_NE(n, nullptr);
    eng::UdpBroadcaster beacon;
    ASSERT_TRUE(beacon.open("127.255.255.255", std::uint16_t(n->browse_port())));
    for (const auto& [name, players, port] : rooms)
      EXPECT_TRUE(beacon.send(RoomBeacon::format(CoopNet::VERSION, RoomCode::encode("192.168.1.20", port), name,
                                                 players, port)));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    frames(3.0 / 60.0);
  }
  // Shows "coop" browsing on a free port.
  void show_coop() {
    session->_ensure_net()->settings.discovery_port = 0;
    open(false, "coop");
  }

  CoopSession* session = nullptr;
};

TEST_F(CoopMenuTest, TheLobbyFollowsTheKindModeRopeAndPlayers) {
  struct Case {
    Kind kind;
    bool race;
    bool rope;
    int players;
    bool own_filled;
    std::string code;
    std::string sub_has;
    std::string mode_title;
    bool mode_enabled;
    bool rope_visible;
    std::string rope_title;
    bool start_visible;
    bool start_enabled;
    std::string start_title;
    std::string start_sub;
    std::string hint_has;
  };
  const std::vector<Case> cases = {
      {Kind::LOCAL, false, false, 1, true, "Один экран · 1 из 4", "Экран поделится на 2.", "Режим: Кооператив в связке",
       true, true, "Общая связка: выключена", true, false, "Начать восхождение", "Нужно хотя бы 2 игрока",
       "Start — пауза"},
      {Kind::LOCAL, false, true, 3, true, "Один экран · 3 из 4", "Экран поделится на 3.", "Режим: Кооператив в связке",
       true, true, "Общая связка: ВКЛЮЧЕНА", true, true, "Начать восхождение", "Команда: 3", "Start — пауза"},
      {Kind::HOST, false, false, 1, true, "Код комнаты: —", "проброс UDP-порта 24680 на .", "Режим: Кооператив в связке",
       true, true, "Общая связка: выключена", true, true, "Начать восхождение",
       "Команда: 1 · можно звать друзей и потом", "У хоста считается вся физика"},
      {Kind::HOST, true, true, 2, true, "Код комнаты: —", "Radmin VPN", "Режим: Гонка на вершину", true, false, "", true,
       true, "Начать гонку", "Команда: 2 · можно звать друзей и потом", "самого быстрого устройства"},
      {Kind::CLIENT, false, true, 2, false, "Подключение…", "", "Режим: Кооператив в связке", false, true,
       "Общая связка: ВКЛЮЧЕНА", false, false, "", "", "Ждём, когда хост начнёт восхождение… Наряд меняется"},
      {Kind::CLIENT, true, false, 2, true, "Комната Аня", "", "Режим: Гонка на вершину", false, false, "", false, false,
       "", "", "Ждём, когда хост начнёт гонку… На старте — отсчёт 3-2-1. Наряд"},
  };
  open(false, "main");
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::fmt("kind %d race %d rope %d players %d", int(c.kind), c.race, c.rope, c.players));
    fill(c.kind, c.players, c.own_filled);
    session->game_mode = c.race ? "race" : "coop";
    session->rope_mode = c.rope;
    menu->show_screen("lobby");
    EXPECT_EQ(menu->lobby_code_label()->text, c.code);
    EXPECT_THAT(menu->lobby_sub_label()->text, HasSubstr(c.sub_has));
    BigButton* mode = menu->big_button("lobby_mode");
    EXPECT_EQ(mode->title(), c.mode_title);
    EXPECT_EQ(!mode->is_disabled(), c.mode_enabled);
    EXPECT_EQ(mode->subtitle().ends_with(" (выбирает хост)"), c.kind == Kind::CLIENT);
    BigButton* rope = menu->big_button("lobby_rope");
    EXPECT_EQ(rope->is_visible(), c.rope_visible);
    if (c.rope_visible) {
      EXPECT_EQ(rope->title(), c.rope_title);
    }
    EXPECT_EQ(rope->is_disabled(), c.kind == Kind::CLIENT);
    BigButton* camp = menu->big_button("lobby_camp");
    EXPECT_EQ(camp->is_visible(), !c.race);
    EXPECT_EQ(camp->title(), "Старт: Базовый лагерь");
    EXPECT_EQ(camp->is_disabled(), c.kind == Kind::CLIENT);
    BigButton* start = menu->big_button("lobby_start");
    EXPECT_EQ(start->is_visible(), c.start_visible);
    if (c.start_visible) {
      EXPECT_EQ(!start->is_disabled(), c.start_enabled);
      EXPECT_EQ(start->title(), c.start_title);
      EXPECT_EQ(start->subtitle(), c.start_sub);
    }
    EXPECT_THAT(menu->lobby_hint_label()->text, HasSubstr(c.hint_has));
    frames(2.0 / 60.0);
    const std::string want_focus = c.start_visible && c.start_enabled ? "lobby_start" : "lobby_leave";
    EXPECT_EQ(focused_name(), want_focus);
  }

  // A client's buttons refuse to act even when pressed from code.
  fill(Kind::CLIENT, 2);
  session->game_mode = "coop";
  session->rope_mode = false;
  menu->refresh_lobby();
  menu->big_button("lobby_mode")->action();
  menu->big_button("lobby_rope")->action();
  menu->cycle_start_camp();
  EXPECT_EQ(session->game_mode, "coop");
  EXPECT_FALSE(session->rope_mode);
  EXPECT_EQ(session->start_camp, "base");
}

TEST_F(CoopMenuTest, RosterRowsTagEachKindAndMarkTheOwnPlace) {
  session->kind = Kind::HOST;
  session->local_slot = 0;
  session->roster[0] = entry("Аня", CoopSession::KIND_HOST);
  session->roster[1] = entry("Боря", "что-то чужое");
  eng::Dictionary dressed = entry("Вера", CoopSession::KIND_NET);
  dressed.set("outfit", eng::Dictionary{{"hat", "hat_top"}, {"jacket", "no_such_jacket"}, {"rope", "rope_gold"}});
  session->roster[3] = dressed;
  MainMenu::RosterRow host = MainMenu::roster_row(*session, 0);
  EXPECT_EQ(host.top, "Аня  (хост · это ты)");
  EXPECT_TRUE(host.filled);
  EXPECT_EQ(MainMenu::roster_row(*session, 1).top, "Боря  (по сети)");
  const MainMenu::RosterRow free = MainMenu::roster_row(*session, 2);
  EXPECT_EQ(free.top, "Место 3 — свободно");
  EXPECT_EQ(free.bottom, "ждём друга");
  EXPECT_FALSE(free.filled);
  const MainMenu::RosterRow vera = MainMenu::roster_row(*session, 3);
  EXPECT_EQ(vera.top, "Вера  (по сети)");
  EXPECT_EQ(vera.bottom, GearCatalog::name_of("hat_top") + " · " + GearCatalog::name_of("rope_gold"))
      << "unknown items are left out; the gold rope is named";
  EXPECT_EQ(vera.strip, Team::color_of(3));

  // Local play: the keyboard player and gamepads by device, never "это ты".
  session->kind = Kind::LOCAL;
  session->roster.fill({});
  session->roster[0] = entry("Аня", CoopSession::KIND_KBD);
  session->roster[1] = entry("Игрок 2", CoopSession::KIND_PAD, 2);
  EXPECT_EQ(MainMenu::roster_row(*session, 0).top, "Аня  (клавиатура и мышь)");
  EXPECT_EQ(MainMenu::roster_row(*session, 1).top, "Игрок 2  (геймпад 3)");
  EXPECT_EQ(MainMenu::roster_row(*session, 2).bottom, "нажми A на геймпаде");

  // A client's own place is its welcome's, not place 0; a name that looks like a format stays text.
  session->kind = Kind::CLIENT;
  session->local_slot = 2;
  session->roster[0] = entry("%s%d%n", CoopSession::KIND_HOST);
  session->roster[2] = entry("Гость", CoopSession::KIND_NET);
  EXPECT_EQ(MainMenu::roster_row(*session, 0).top, "%s%d%n  (хост)");
  EXPECT_EQ(MainMenu::roster_row(*session, 2).top, "Гость  (по сети · это ты)");
  open(false, "lobby");
  EXPECT_EQ(menu->lobby_code_label()->text, "Комната %s%d%n");
  EXPECT_EQ(menu->roster_box()->child_count(), 4u);
}

TEST_F(CoopMenuTest, TheRoomListShowsThreeAndRebuildsOnlyWhenItMatters) {
  show_coop();
  CoopNet* n = session->net.get();
  ASSERT_TRUE(n->is_browsing()) << "showing the screen listens for rooms";
  ASSERT_EQ(menu->room_buttons().size(), 0u);
  ASSERT_EQ(menu->room_box()->child_count(), 1u);
  EXPECT_EQ(menu->room_box()->get_node_as<eng::Label>("NoRooms")->text,
            "Пока никого — попроси друга нажать «Создать комнату»");

  announce({{"Яна", 1, 24680}, {"Аня", 2, 24682}, {"Боря", 3, 24684}});
  std::vector<eng::Button*> three = menu->room_buttons();
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0]->text, eng::fmt("  ▶  Комната: Аня · 2/4 · код %s", RoomCode::encode("192.168.1.20", 24682)));
  EXPECT_EQ(three[0]->alignment, eng::TextAlign::LEFT);

  // The same rooms heard again keep the very same buttons.
  announce({{"Яна", 1, 24680}, {"Аня", 2, 24682}, {"Боря", 3, 24684}});
  EXPECT_EQ(menu->room_buttons(), three);

  // Five rooms: the first three by name.
  announce({{"Вова", 1, 24686}, {"Гена", 4, 24688}});
  std::vector<eng::Button*> five = menu->room_buttons();
  ASSERT_EQ(five.size(), 3u);
  EXPECT_THAT(five[2]->text, HasSubstr("Комната: Вова · 1/4"));
  EXPECT_EQ(n->room_list().size(), 5u);

  // A click joins that room.
  menu->room_buttons()[0]->grab_focus();
  click(menu->room_buttons()[0]);
  EXPECT_THAT(flow->calls, ElementsAre("coop_join_room 127.0.0.1:24682"));
  EXPECT_EQ(menu->screen(), "lobby");
  EXPECT_TRUE(n->is_browsing()) << "the lobby keeps listening";
  menu->back();
  EXPECT_EQ(menu->screen(), "coop");
  menu->back();
  EXPECT_EQ(menu->screen(), "main");
  EXPECT_FALSE(n->is_browsing()) << "back on the main screen the rooms are forgotten";
  EXPECT_TRUE(n->room_list().empty());
}

TEST_F(CoopMenuTest, ThePortOrCodeAloneDoesNotRebuildTheList) {
  std::vector<RoomInfo> rooms = {{"192.168.1.5", 24680, "AAAA", "Аня", 2, 0.0}};
  const std::string sig = MainMenu::room_signature_of(rooms);
  EXPECT_EQ(sig, "192.168.1.5|Аня|2;");
  rooms[0].port = 24682;
  rooms[0].code = "BBBB";
  EXPECT_EQ(MainMenu::room_signature_of(rooms), sig);
  rooms[0].n = 3;
  EXPECT_NE(MainMenu::room_signature_of(rooms), sig);
}

TEST_F(CoopMenuTest, StartCampCyclesOverBurningFires) {
  open(false, "main");
  session->kind = Kind::HOST;
  Campfire* t2 = flow->find_fire("t2");
  Campfire* t3 = flow->find_fire("t3");
  struct Case {
    bool t2_lit, t3_lit;
    std::string from, to;
  };
  const std::vector<Case> cases = {
      {false, false, "base", "base"},  // only the base camp burns: it stays
      {true, true, "base", "t2"},      {true, true, "t2", "t3"},  {true, true, "t3", "base"},
      {false, true, "base", "t3"},     {false, true, "t2", "base"},  // current one not burning
  };
  for (const Case& c : cases) {
    t2->lit = c.t2_lit;
    t3->lit = c.t3_lit;
    session->start_camp = c.from;
    menu->cycle_start_camp();
    EXPECT_EQ(session->start_camp, c.to) << c.from << " lit " << c.t2_lit << c.t3_lit;
  }
  // With no fire burning nothing happens.
  flow->find_fire("base")->lit = false;
  t2->lit = t3->lit = false;
  session->start_camp = "t2";
  menu->cycle_start_camp();
  EXPECT_EQ(session->start_camp, "t2");
  // The button names the start camp's fire.
  t3->lit = true;
  menu->show_screen("lobby");
  menu->big_button("lobby_camp")->action();
  EXPECT_EQ(menu->big_button("lobby_camp")->title(), "Старт: Лагерь «Ледовый»");
}

TEST_F(CoopMenuTest, TheFieldsTakeTypedNamesAndEnterJoins) {
  session->player_name = "Старое";
  session->last_code = "K7QM-2";
  show_coop();
  EXPECT_EQ(menu->name_field()->text(), "Старое");
  EXPECT_EQ(menu->code_field()->text(), "K7QM-2");
  EXPECT_EQ(focused_name(), "coop_host");

  // A Cyrillic name typed as text events, capped at 16 code points, reaches the session at once.
  menu->name_field()->grab_focus();
  menu->name_field()->set_text("");
  input->feed_event(eng::InputEvent::make_text("Ёжик в тумане и с фонарём"));
  frames();
  EXPECT_EQ(menu->name_field()->text(), "Ёжик в тумане и ");
  EXPECT_EQ(session->player_name, "Ёжик в тумане и ");

  // Enter in an empty code field asks for a code; with a code it joins and shows the lobby.
  menu->code_field()->grab_focus();
  menu->code_field()->set_text("   ");
  press(eng::Key::RETURN);
  EXPECT_EQ(menu->coop_status_label()->text, "Введи код, который видит хост в лобби");
  EXPECT_TRUE(flow->calls.empty());
  menu->code_field()->set_text("  10.0.0.7  ");
  flow->answer = CoopNet::Error::CANT_CONNECT;
  press(eng::Key::RETURN);
  EXPECT_THAT(flow->calls, ElementsAre("coop_join 10.0.0.7"));
  EXPECT_EQ(menu->screen(), "coop") << "a failed join stays, with the layer's status";
  EXPECT_EQ(menu->coop_status_label()->text, session->net->status);
  flow->answer = CoopNet::Error::OK;
  press(eng::Key::RETURN);
  EXPECT_EQ(menu->screen(), "lobby");

  // A failed host without a network layer says so in the menu's own words.
  menu->show_screen("coop");
  session->net->queue_free();
  frames();
  flow->answer = CoopNet::Error::CANT_CREATE;
  menu->big_button("coop_host")->action();
  EXPECT_EQ(menu->coop_status_label()->text, "Не удалось открыть комнату");
}

TEST_F(CoopMenuTest, KeysWalkBothScreens) {
  open(false, "main");
  ASSERT_EQ(focused_name(), "new");
  press(eng::Key::DOWN);
  press(eng::Key::DOWN);
  ASSERT_EQ(focused_name(), "coop");
  session->_ensure_net()->settings.discovery_port = 0;
  press(eng::Key::RETURN);
  ASSERT_EQ(menu->screen(), "coop");
  frames();
  EXPECT_EQ(focused_name(), "coop_host");
  // Down past the room line and the code row to "Играть на одном экране".
  for (int i = 0; i < 8 && focused_name() != "coop_local"; ++i) press(eng::Key::DOWN);
  ASSERT_EQ(focused_name(), "coop_local");
  // The flow is a recorder: fill in the local session it would begin.
  fill(Kind::LOCAL, 2);
  press(eng::Key::RETURN);
  EXPECT_THAT(flow->calls, ElementsAre("coop_local"));
  ASSERT_EQ(menu->screen(), "lobby");
  frames();
  EXPECT_EQ(focused_name(), "lobby_start");
  press(eng::Key::RETURN);
  EXPECT_THAT(flow->calls, ElementsAre("coop_local", "coop_start"));
  press(eng::Key::DOWN);
  EXPECT_EQ(focused_name(), "lobby_wardrobe");
  press(eng::Key::LEFT);
  EXPECT_EQ(focused_name(), "lobby_leave");
  press(eng::Key::RETURN);
  EXPECT_THAT(flow->calls, ElementsAre("coop_local", "coop_start", "coop_leave_lobby"));
  EXPECT_EQ(menu->screen(), "coop");
}

TEST_F(CoopMenuTest, TheMainScreenShowsTheCoopRows) {
  open(false, "main");
  EXPECT_TRUE(menu->button("coop")->is_visible());
  // The pause menu of a networked co-op game on the host.
  session->kind = Kind::HOST;
  session->roster[0] = entry("Аня", CoopSession::KIND_HOST);
  session->in_game = true;
  session->_ensure_net()->code = "K7QM-2";
  SaveGame::climbing = true;
  menu->open(true, "main");
  EXPECT_FALSE(menu->button("coop")->is_visible());
  EXPECT_FALSE(menu->button("new")->is_visible());
  EXPECT_FALSE(menu->button("continue")->is_visible());
  EXPECT_EQ(menu->button("to_menu")->text, "Покинуть команду");
  EXPECT_EQ(menu->subtitle_label()->text, "Команда лезет дальше — ты держишься · код комнаты K7QM-2");
  session->kind = Kind::LOCAL;
  menu->refresh_main();
  EXPECT_EQ(menu->subtitle_label()->text, "Игра остановлена · прогресс сохранён");
}

TEST_F(CoopMenuTest, GamepadsJoinLeaveDressAndStartTheLocalLobby) {
  session->begin_local();
  open(false, "lobby");
  struct Step {
    int device;
    eng::PadButton button;
    int players;      // after the press
    int pad_slot;     // of that device after the press
    bool starts;      // the flow was asked to start
  };
  const std::vector<Step> steps = {
      {0, eng::PadButton::A, 2, 1, false},      // joins
      {0, eng::PadButton::A, 2, 1, true},       // the first gamepad player starts once two play
      {3, eng::PadButton::A, 3, 2, false},      // a second gamepad joins
      {3, eng::PadButton::A, 3, 2, false},      // ... but does not start
      {3, eng::PadButton::X, 3, 2, false},      // other buttons do nothing
      {0, eng::PadButton::B, 2, -1, false},     // leaves
      {3, eng::PadButton::A, 2, 2, true},       // now the first gamepad player
      {1, eng::PadButton::B, 2, -1, false},     // a gamepad without a place leaves nothing
  };
  int starts = 0;
  for (const Step& st : steps) {
    SCOPED_TRACE(eng::fmt("device %d button %d", st.device, int(st.button)));
    const std::size_t calls_before = flow->calls.size();
    EXPECT_TRUE(input->feed_event(eng::InputEvent::make_pad_button(st.device, st.button, true))) << "eaten";
    EXPECT_TRUE(input->feed_event(eng::InputEvent::make_pad_button(st.device, st.button, false))) << "eaten";
    frames();
    EXPECT_EQ(session->count(), st.players);
    EXPECT_EQ(session->pad_slot(st.device), st.pad_slot);
    const bool started = flow->calls.size() > calls_before && flow->calls.back() == "coop_start";
    EXPECT_EQ(started, st.starts);
    starts += started ? 1 : 0;
  }
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(menu->lobby_code_label()->text, "Один экран · 2 из 4") << "the lobby follows the presses";

  // Y dresses the gamepad's player in the next preset.
  const int slot = session->pad_slot(3);
  const eng::Dictionary before = session->roster[std::size_t(slot)];
  input->feed_event(eng::InputEvent::make_pad_button(3, eng::PadButton::Y, true));
  EXPECT_FALSE(session->roster[std::size_t(slot)] == before);

  // Four places full: a fifth pad's A is ignored; outside a local lobby gamepads pass.
  for (int d : {5, 6}) input->feed_event(eng::InputEvent::make_pad_button(d, eng::PadButton::A, true));
  EXPECT_EQ(session->count(), 4);
  input->feed_event(eng::InputEvent::make_pad_button(7, eng::PadButton::A, true));
  EXPECT_EQ(session->count(), 4);
  EXPECT_EQ(session->pad_slot(7), -1);
  menu->show_screen("coop");
  EXPECT_FALSE(input->feed_event(eng::InputEvent::make_pad_button(7, eng::PadButton::B, true)));
}

}  // namespace
}  // namespace tez
