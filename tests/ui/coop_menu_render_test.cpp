// Headless pictures of the co-op screens at 1280 x 720 over a plain sky: "coop" with no rooms
// and with three rooms and a status, and the lobby for one screen (one and three players), a
// host with its code, a client connecting and joined, and a race. Each is checked for its
// gold heading and for a column that stays on the screen. The PNGs land in /tmp (coop_*.png).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "coop/coop_session.h"
#include "coop/room_beacon.h"
#include "coop/room_code.h"
#include "engine/core/format.h"
#include "engine/net/udp_broadcaster.h"
#include "tests/ui/menu_picture_fixture.h"

namespace tez::test {
namespace {

bool golden(const eng::Color& c) { return c.r > 0.7f && c.g > 0.5f && c.b < 0.5f && c.r - c.b > 0.35f; }

int count_in(const eng::Image& img, const eng::Rect2& r, bool (*pred)(const eng::Color&)) {
  int n = 0;
  for (int y = std::max(0, int(r.position.y)); y < std::min(img.height(), int(r.end().y)); ++y)
    for (int x = std::max(0, int(r.position.x)); x < std::min(img.width(), int(r.end().x)); ++x)
      n += pred(img.pixel(x, y)) ? 1 : 0;
  return n;
}

class CoopMenuRenderTest : public MenuPictureFixture {
 public:
  void SetUp() override {
    MenuPictureFixture::SetUp();
    auto s = std::make_unique<CoopSession>();
    s->setup(flow, nullptr, flow);
    session = flow->add_child(std::move(s));
    session->changed.connect(menu, [this] { menu->refresh_coop(); });
    session->_ensure_net()->settings.discovery_port = 0;
  }
  // The screen's heading is drawn in gold and its last control ends above the bottom edge.
  void check_column(const eng::Image& img, std::string_view screen, const eng::Control* last) {
    const eng::Control* heading = menu->screen_node(screen)->get_node_as<eng::Control>("Column/Heading");
    ASSERT_NE(heading, nullptr);
    EXPECT_GE(heading->global_rect().position.y, 0.0f);
    EXPECT_GT(count_in(img, heading->global_rect(), golden), 300) << screen;
    EXPECT_LE(last->global_rect().end().y, H) << screen << ": the column fits the screen";
  }
  void fill(CoopSession::Kind kind, int players) {
    session->kind = kind;
    session->roster.fill({});
    const char* names[4] = {"Аня", "Боря", "Вера", "Гоша"};
    for (int slot = 0; slot < players; ++slot) {
      std::string kind_text(kind == CoopSession::Kind::LOCAL ? (slot == 0 ? CoopSession::KIND_KBD : CoopSession::KIND_PAD)
                                                             : (slot == 0 ? CoopSession::KIND_HOST : CoopSession::KIND_NET));
      eng::Dictionary e{{"name", std::string(names[slot])}, {"kind", kind_text},
                        {"outfit", eng::Dictionary{{"hat", "hat_top"}, {"jacket", "jacket_gold"}}}};
      if (kind_text == CoopSession::KIND_PAD) e.set("device", std::int64_t(slot - 1));
      session->roster[std::size_t(slot)] = e;
    }
    session->changed.emit();
  }

  CoopSession* session = nullptr;
};

TEST_F(CoopMenuRenderTest, TheCoopScreenWithAndWithoutRooms) {
  open(false, "coop");
  check_column(shot("coop_empty.png", 3), "coop", menu->button("coop_back"));

  CoopNet* n = session->net.get();
  eng::UdpBroadcaster beacon;
  ASSERT_TRUE(beacon.open("127.255.255.255", std::uint16_t(n->browse_port())));
  const std::tuple<const char*, int, int> rooms[] = {{"Аня", 2, 24680}, {"Боря", 1, 24682}, {"Вера", 3, 24684}};
  for (const auto& [name, players, port] : rooms)
    ASSERT_TRUE(beacon.send(RoomBeacon::format(CoopNet::VERSION, RoomCode::encode("192.168.1.20", port), name,
                                               players, port)));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  frames(3.0 / 60.0);
  menu->set_coop_status("Не понял код «ЫЫЫ»");
  ASSERT_EQ(menu->room_buttons().size(), 3u);
  const eng::Image img = shot("coop_rooms.png", 3);
  check_column(img, "coop", menu->button("coop_back"));
  // The room buttons sit inside the column, one under the other.
  const std::vector<eng::Button*> b = menu->room_buttons();
  EXPECT_LT(b[0]->global_rect().end().y, b[1]->global_rect().position.y + 1.0f);
  EXPECT_GE(b[0]->global_rect().position.x, MainMenu::COLUMN_LEFT - 1.0f);
}

TEST_F(CoopMenuRenderTest, TheLobbyForEachKindOfSession) {
  struct Case {
    const char* file;
    CoopSession::Kind kind;
    int players;
    bool race;
  };
  const Case cases[] = {
      {"coop_lobby_local1.png", CoopSession::Kind::LOCAL, 1, false},
      {"coop_lobby_local3.png", CoopSession::Kind::LOCAL, 3, false},
      {"coop_lobby_host.png", CoopSession::Kind::HOST, 2, false},
      {"coop_lobby_connecting.png", CoopSession::Kind::CLIENT, 0, false},
      {"coop_lobby_client.png", CoopSession::Kind::CLIENT, 3, false},
      {"coop_lobby_race.png", CoopSession::Kind::HOST, 3, true},
  };
  session->net->code = "K7QM-2";
  session->net->host_ip = "192.168.1.20";
  open(false, "main");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    session->game_mode = c.race ? "race" : "coop";
    session->local_slot = c.kind == CoopSession::Kind::CLIENT ? 2 : 0;
    fill(c.kind, c.players);
    menu->show_screen("lobby");
    const eng::Image img = shot(c.file, 3);
    check_column(img, "lobby", menu->button("lobby_leave"));
    EXPECT_EQ(menu->roster_box()->child_count(), 4u);
  }
}

}  // namespace
}  // namespace tez
