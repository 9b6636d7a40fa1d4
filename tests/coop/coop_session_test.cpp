// The co-op roster: names and outfits made fit to show, the four places and what of them
// travels, opening each kind of session, and the preferences file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/gear_catalog.h"
#include "core/save_game.h"
#include "engine/core/utf8.h"
#include "engine/storage/config_file.h"
#include "tests/coop/coop_fixture.h"

namespace tez {
namespace {

using Kind = CoopSession::Kind;
using Error = CoopNet::Error;

TEST(CoopNames, CleanNameMakesEveryTypedOrReceivedNameFitToShow) {
  const std::string twenty = "АБВГДЕЁЖЗИЙКЛМНОПРСТ";
  struct Case {
    std::string name;
    int slot;
    std::string want;
  } cases[] = {
      {"   ", 1, "Игрок 2"},
      {"", 3, "Игрок 4"},
      {"", 7, "Игрок 4"},
      {"", -2, "Игрок 1"},
      {"  Сова  ", 0, "Сова"},
      {"a|b||c", 0, "a/b//c"},
      {twenty, 0, "АБВГДЕЁЖЗИЙКЛМНО"},
      // Line breaks and other control characters would split a tag or a toast.
      {"Ан\nна", 0, "Ан на"},
      {"\tКот\r\n", 2, "Кот"},
      {"a\x1b[31mb", 0, "a [31mb"},
      {"x\u0085y\u2028z", 0, "x y z"},
      {"\n\n", 2, "Игрок 3"},
      {"\u00a0\u3000", 0, "Игрок 1"},
      // Bytes that are no UTF-8 show as the replacement character, never as half a letter.
      {"ok\xff", 0, "ok\uFFFD"},
  };
  for (const Case& c : cases) {
    const std::string got = CoopSession::clean_name(c.name, c.slot);
    EXPECT_EQ(got, c.want) << "name \"" << c.name << "\" slot " << c.slot;
    EXPECT_TRUE(eng::Utf8::is_valid(got));
    EXPECT_LE(eng::Utf8::length(got), CoopSession::NAME_LENGTH);
  }
}

TEST(CoopNames, CleanOutfitKeepsOnlyCatalogItemsOfTheirOwnSlot) {
  const eng::Dictionary defaults = GearCatalog::default_equipped();
  struct Case {
    const char* what;
    eng::Dictionary given;
    std::string slot;
    std::string want;
  } cases[] = {
      {"a hat under the jacket", {{"jacket", "hat_top"}}, "jacket", GearCatalog::default_in("jacket")},
      {"an empty record", {}, "hat", GearCatalog::default_in("hat")},
      {"a known hat", {{"hat", "hat_top"}}, "hat", "hat_top"},
      {"an unknown id", {{"hat", "hat_nothing"}}, "hat", GearCatalog::default_in("hat")},
      {"a number", {{"rope", 7}}, "rope", GearCatalog::default_in("rope")},
      {"a gold jacket", {{"jacket", "jacket_gold"}, {"hat", "jacket_gold"}}, "jacket", "jacket_gold"},
  };
  for (const Case& c : cases) {
    const eng::Dictionary got = CoopSession::clean_outfit(c.given);
    EXPECT_EQ(got.keys(), defaults.keys()) << c.what << ": all six slots, in slot order";
    EXPECT_EQ(got.value(c.slot).as_string(), c.want) << c.what;
  }
  EXPECT_EQ(CoopSession::clean_outfit({{"extra", "hat_top"}}), defaults) << "keys that are no slot are dropped";
}

TEST(CoopNames, KindsOtherThanTheFourReadNet) {
  for (const auto& [given, want] : std::vector<std::pair<eng::Variant, std::string>>{
           {"kbd", "kbd"}, {"pad", "pad"}, {"host", "host"}, {"net", "net"}, {"KBD", "net"}, {"admin", "net"},
           {3, "net"}, {eng::Variant(), "net"}})
    EXPECT_EQ(CoopSession::clean_kind(given), want) << given.to_string();
}

class CoopRosterTest : public test::CoopFixture {};

TEST_F(CoopRosterTest, RosterNameFallsBackToThePlaceNumber) {
  session->begin_local();
  session->set_slot(1, eng::Dictionary{{"kind", "pad"}});
  session->set_slot(3, test::CoopFixture::entry("Сова"));
  const std::pair<int, std::string> cases[] = {{7, "Игрок 8"}, {-1, "Игрок 0"}, {2, "Игрок 3"},
                                               {1, "Игрок 2"}, {3, "Сова"},     {0, "Игрок 1"}};
  for (const auto& [slot, want] : cases) EXPECT_EQ(session->roster_name(slot), want) << "slot " << slot;
}

TEST_F(CoopRosterTest, PlacesFillAndFreeAndOnlyTheirPublicPartTravels) {
  SaveGame::equip("hat_pompom");
  session->player_name = "  Лиса ";
  session->begin_local();
  EXPECT_EQ(session->kind, Kind::LOCAL);
  EXPECT_TRUE(session->is_local());
  EXPECT_EQ(session->count(), 1);
  EXPECT_EQ(session->roster[0].value("name").as_string(), "Лиса");
  EXPECT_EQ(session->roster[0].value("kind").as_string(), "kbd");
  EXPECT_EQ(session->roster[0].value("outfit").dictionary_ref(), SaveGame::equipped);
  EXPECT_EQ(session->free_slot(), 1);

  session->set_slot(1, eng::Dictionary{{"name", "Пад"}, {"kind", "pad"}, {"device", 3}, {"outfit", eng::Dictionary{}}});
  session->set_slot(2, eng::Dictionary{{"name", "Гость"}, {"kind", "guest"}, {"peer", 77}});
  session->set_slot(3, test::CoopFixture::entry("Третий"));
  session->set_slot(4, test::CoopFixture::entry("Лишний"));
  EXPECT_EQ(session->count(), 4);
  EXPECT_EQ(session->free_slot(), -1);

  const eng::Array pub = session->public_roster();
  ASSERT_EQ(pub.size(), 4u);
  const eng::Dictionary& pad = pub[1].dictionary_ref();
  EXPECT_EQ(pad.keys(), (std::vector<std::string>{"name", "outfit", "kind"})) << "device stays on this machine";
  EXPECT_EQ(pub[2].dictionary_ref().value("kind").as_string(), "net");
  EXPECT_FALSE(pub[2].dictionary_ref().has("peer"));

  session->remove_slot(2);
  session->remove_slot(9);
  EXPECT_EQ(session->free_slot(), 2);
  EXPECT_TRUE(session->public_entry(2).empty());
  EXPECT_EQ(session->public_roster()[2].dictionary_ref(), eng::Dictionary{});

  const int before = changes;
  session->set_outfit(2, {{"hat", "hat_top"}});
  EXPECT_EQ(changes, before) << "a free place has no outfit to change";
  session->set_outfit(1, {{"hat", "hat_top"}, {"jacket", "hat_top"}});
  EXPECT_EQ(session->roster[1].value("outfit").dictionary_ref(), CoopSession::clean_outfit({{"hat", "hat_top"}}));
  EXPECT_EQ(changes, before + 1);
}

TEST_F(CoopRosterTest, OpeningEachKindOfSession) {
  struct Case {
    const char* what;
    Error answer;
    std::function<Error()> open;
    Kind kind;
    int local_slot;
    int count;
    std::string own_kind;
  } cases[] = {
      {"host", Error::OK, [this] { return session->begin_host(); }, Kind::HOST, 0, 1, "host"},
      {"server", Error::OK, [this] { return session->begin_server("ТЕЗ-0 · Онлайн"); }, Kind::HOST, -1, 0, ""},
      {"client", Error::OK, [this] { return session->begin_client("ABCD"); }, Kind::CLIENT, 0, 0, ""},
      {"room", Error::OK, [this] { return session->begin_client_address("127.0.0.1", 24682); }, Kind::CLIENT, 0, 0, ""},
      {"no room", Error::CANT_CREATE, [this] { return session->begin_host(); }, Kind::SOLO, 0, 0, ""},
      {"no host", Error::CANT_CONNECT, [this] { return session->begin_client("10.0.0.1"); }, Kind::SOLO, 0, 0, ""},
  };
  for (const Case& c : cases) {
    session->begin_local();
    net->answer = c.answer;
    EXPECT_EQ(c.open(), c.answer) << c.what;
    EXPECT_EQ(session->kind, c.kind) << c.what;
    EXPECT_EQ(session->local_slot, c.local_slot) << c.what;
    EXPECT_EQ(session->count(), c.count) << c.what;
    if (!c.own_kind.empty()) {
      EXPECT_EQ(session->roster[0].value("kind").as_string(), c.own_kind) << c.what;
    }
    EXPECT_EQ(CoopSession::is_net(), c.kind == Kind::HOST || c.kind == Kind::CLIENT) << c.what;
    EXPECT_EQ(CoopSession::is_client(), c.kind == Kind::CLIENT) << c.what;
  }
  net->answer = Error::OK;
  ASSERT_EQ(session->begin_server("ТЕЗ-0 · Онлайн"), Error::OK);
  EXPECT_TRUE(session->server_mode);
  EXPECT_EQ(session->room_label, "ТЕЗ-0 · Онлайн");
  ASSERT_EQ(session->begin_host(), Error::OK);
  EXPECT_FALSE(session->server_mode) << "every opening ends what ran before";
  EXPECT_EQ(session->roster[0].value("peer").as_int(), 1);
  EXPECT_EQ(session->room_label, "");
}

TEST_F(CoopRosterTest, TheStockNetworkLayerIsMadeOnceUnderTheFlowAndKept) {
  auto made = std::make_unique<CoopSession>();
  made->setup(scene.root(), root, flow);
  CoopSession* own = scene.root()->add_child(std::move(made));
  EXPECT_EQ(CoopSession::get_active(), own) << "the session that entered last is the live one";
  CoopNet* layer = own->_ensure_net();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->parent(), flow);
  EXPECT_EQ(layer->session.get(), own);
  // Nothing leaves this machine: a room on loopback, its beacon aimed at loopback.
  layer->settings.bind_ip = "127.0.0.1";
  layer->settings.beacon_ip = "127.255.255.255";
  layer->settings.local_ip = "127.0.0.1";
  EXPECT_EQ(own->begin_client("I0I0"), Error::INVALID_PARAMETER) << "an unreadable code";
  EXPECT_EQ(own->kind, Kind::SOLO);
  EXPECT_EQ(own->_ensure_net(), layer) << "kept for later use";
  EXPECT_EQ(own->game_info().value("mech_hash").as_int(-1), 0);
  scene.root()->remove_child(own);
  EXPECT_EQ(CoopSession::get_active(), nullptr);
}

// --- preferences ---------------------------------------------------------------------------------

TEST_F(CoopRosterTest, PreferencesRoundTripWhileTheSaveIsPersistent) {
  session->player_name = "Сова";
  ASSERT_EQ(session->begin_client("  K7QM-2 \n"), Error::OK);
  EXPECT_EQ(session->last_code, "K7QM-2");
  session->set_rope(true);
  session->set_game_mode("race");
  session->set_start_camp("t4");
  ASSERT_TRUE(data_dir.exists("coop.cfg"));
  eng::ConfigFile cfg;
  ASSERT_EQ(cfg.load(data_dir.file("coop.cfg")).status, eng::ConfigFile::LoadStatus::OK);
  EXPECT_EQ(cfg.keys("coop"), (std::vector<std::string>{"name", "code", "rope", "mode"})) << "the start camp stays out";

  CoopSession* next = make_session();
  EXPECT_EQ(next->player_name, "Сова");
  EXPECT_EQ(next->last_code, "K7QM-2");
  EXPECT_TRUE(next->rope_mode);
  EXPECT_EQ(next->game_mode, "race");
  EXPECT_EQ(next->start_camp, "base");

  // An address from the room list is no code to remember, and writes nothing.
  data_dir.write("coop.cfg", "[coop]\nname = \"Сова\"\ncode = \"K7QM-2\"\nmode = \"duel\"\n");
  ASSERT_EQ(next->begin_client_address("192.168.1.9", 24680), Error::OK);
  EXPECT_EQ(next->last_code, "K7QM-2");
  EXPECT_EQ(data_dir.read("coop.cfg"), "[coop]\nname = \"Сова\"\ncode = \"K7QM-2\"\nmode = \"duel\"\n");
  EXPECT_EQ(make_session()->game_mode, "coop") << "a mode other than race reads coop";
}

TEST_F(CoopRosterTest, NothingIsWrittenOrCreatedOutsideAPersistentSave) {
  SaveGame::persist = false;
  ScopedEnv away("TEZ_DATA_DIR", data_dir.file("not_yet").c_str());
  CoopSession* s = make_session();
  s->player_name = "Сова";
  ASSERT_EQ(s->begin_host(), Error::OK);
  s->set_rope(true);
  s->set_game_mode("race");
  ASSERT_EQ(s->begin_client("ABCD"), Error::OK);
  s->save_prefs();
  EXPECT_FALSE(std::filesystem::exists(data_dir.file("not_yet"))) << "reads create nothing, writes wait for persist";
}

TEST_F(CoopRosterTest, AnUnreadablePreferencesFileLeavesTheStartValues) {
  data_dir.write("coop.cfg", "[coop\nname = ");
  CoopSession* s = make_session();
  EXPECT_EQ(s->player_name, "");
  EXPECT_FALSE(s->rope_mode);
  EXPECT_EQ(s->game_mode, "coop");
  s->set_rope(true);
  EXPECT_TRUE(data_dir.exists("coop.cfg.bad")) << "the broken file is kept aside, not written over";
}

}  // namespace
}  // namespace tez
