// Local split-screen play through the session: gamepads joining, leaving and re-dressing, the
// gamepad bindings taken out of the shared actions and put back, the gamepad players spawned
// with their own sources, and the split view: its layout by window size, the views following
// the players present, name and hint lines, cameras, the team view, freed climbers and the
// main output's 3D.
#include "coop/split_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/camera_3d.h"
#include "engine/render/renderer.h"
#include "engine/ui/label.h"
#include "player/input/pad_input_source.h"
#include "player/orbit_camera.h"
#include "tests/coop/coop_fixture.h"
#include "ui/game_hud.h"
#include "ui/hud_gauge.h"
#include "ui/i_hud_hints.h"
#include "ui/i_split_hud.h"
#include "world/level_builder.h"

namespace tez::test {
namespace {

using eng::SubViewport;
using eng::Vector3;
using Rect = SubViewport::Rect;

bool same(const Rect& a, const Rect& b) {
  // Compares all four fields, so an empty Rect{} equals only a rectangle that is zero throughout.
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
std::string str(const Rect& r) { return eng::fmt("(%d, %d, %d x %d)", r.x, r.y, r.width, r.height); }

// The overlay as the split view borrows it: a fixed hint, and the split switch recorded.
class OverlayStub : public eng::Node, public IHudHints, public ISplitHud {
 public:
  // The stub is only added to the scene; its membership of the "hud" group is what marks it as the
  // overlay.
  OverlayStub() : eng::Node("OverlayStub") { add_to_group("hud"); }
  // With no climber there is no hint, so a view that asks for a null climber gets an empty string.
  std::string hint_for(const Climber* c) override { return c ? hint : std::string(); }
  // Calls are kept in order and not folded into one flag, so a test can see a repeated switch as
  // well as the last state.
  void set_split(bool on) override { splits.push_back(on); }
  std::string hint = "ЛКМ / ПКМ — схватиться";
  std::vector<bool> splits;
};

// Adds a renderer that draws nothing and the overlay stub to the session fixture, so layouts and
// labels can be checked without a window. The tree owns both; the pointers here only borrow them.
class SplitScreenTest : public CoopFixture {
 public:
  void SetUp() override {
    CoopFixture::SetUp();
    renderer = scene.tree.add_service(eng::Renderer::create_null());
    // Set before any split view exists, because the views are laid out from this size.
    renderer->set_output_size(1280, 720);
    overlay = scene.root()->add_child(std::make_unique<OverlayStub>());
  }
  // Null when no split view is up, since the cast passes null through. Fetch it again after
  // players join or leave, as the session may have replaced or dropped the view.
  SplitScreen* view() const { return dynamic_cast<SplitScreen*>(session->split.get()); }
  // Local play with gamepads of these devices joined, the climb started.
  void local_climb(const std::vector<int>& devices) {
    // The order matters: local_join refuses gamepads outside local play, so begin_local comes
    // first. The players must have joined before start_game, and the tick lets the scene take them
    // in.
    session->begin_local();
    for (int d : devices) session->local_join(d);
    session->start_game();
    scene.ticks(1);
  }
  eng::Renderer* renderer = nullptr;
  OverlayStub* overlay = nullptr;
};

TEST_F(SplitScreenTest, GamepadsJoinLeaveAndChangeOutfitsOnlyInLocalPlay) {
  EXPECT_EQ(session->local_join(4), -1) << "outside local play";
  EXPECT_EQ(session->count(), 0);
  session->begin_local();
  struct Join {
    int device;
    int slot;
    int preset;
  };
  // Device 4 joins twice and keeps place 1 without using up another. Devices 2 and 9 fill places 2
  // and 3, and device 7 is turned away with -1 because place 0 belongs to the keyboard player.
  const std::vector<Join> joins = {{4, 1, 0}, {4, 1, 0}, {2, 2, 1}, {9, 3, 2}, {7, -1, -1}};
  for (const Join& j : joins) {
    SCOPED_TRACE(j.device);
    EXPECT_EQ(session->local_join(j.device), j.slot);
    // A refused gamepad has no roster entry, and -1 must not be used as an index.
    if (j.slot < 0) continue;
    const eng::Dictionary& e = session->roster[std::size_t(j.slot)];
    EXPECT_EQ(e.value("name").as_string(), CoopSession::PAD_NAMES[std::size_t(j.slot)]);
    EXPECT_EQ(e.value("kind").as_string(), "pad");
    EXPECT_EQ(e.value("device").as_int(), j.device);
    EXPECT_EQ(session->pad_preset(j.slot), j.preset);
    EXPECT_EQ(e.value("outfit").dictionary_ref(), CoopSession::pad_outfit(j.preset));
    EXPECT_EQ(session->pad_slot(j.device), j.slot);
  }
  // The keyboard player and three gamepads; the repeated and the refused join added nobody.
  EXPECT_EQ(session->count(), 4);
  EXPECT_EQ(session->roster[1].value("name").as_string(), "Игрок 2");
  EXPECT_EQ(session->roster[1].value("outfit").dictionary_ref().value("hat").as_string(), "hat_frog");

  // An unknown gamepad, or the keyboard player's place, is left alone.
  const int before = changes;
  session->local_leave(42);
  session->local_cycle_outfit(42);
  EXPECT_EQ(session->pad_slot(-1), -1);
  EXPECT_EQ(changes, before);
  EXPECT_EQ(session->roster[0].value("kind").as_string(), "kbd");

  // Six presses of Y go round every preset, locked items included, and back to the first.
  std::vector<std::string> hats;
  // Place 1 starts on preset 0 with the frog hat, so the first press shows preset 1 and the sixth
  // wraps round to the frog again.
  for (int i = 0; i < CoopSession::PAD_PRESETS; ++i) {
    session->local_cycle_outfit(4);
    hats.push_back(session->roster[1].value("outfit").dictionary_ref().value("hat").as_string());
  }
  EXPECT_EQ(hats, std::vector<std::string>({"hat_ushanka", "hat_miner", "hat_top", "hat_panama", "hat_viking", "hat_frog"}));
  EXPECT_EQ(session->pad_preset(1), 0);
  EXPECT_EQ(session->roster[1].value("outfit").dictionary_ref(), CoopSession::pad_outfit(0));

  // The argument is the device and not the place. Both happen to be 2 here, as device 2 was the
  // second gamepad to join.
  session->local_leave(2);
  EXPECT_FALSE(session->is_filled(2));
  EXPECT_EQ(session->local_join(7), 2) << "the freed place is taken again, in its own preset";
  // The preset follows the place: place 1 starts with 0, place 2 with 1, place 3 with 2. Device 7
  // therefore gets 1, whatever the others have switched to.
  EXPECT_EQ(session->pad_preset(2), 1);
}

TEST_F(SplitScreenTest, LocalPlayTakesTheGamepadEventsOutOfTheSharedActionsAndPutsThemBack) {
  // A reference to the live map, while the next line copies it. The copy has to be taken before
  // begin_local, which changes the live one.
  eng::InputMap& map = input->map();
  const eng::InputMap original = map;
  int pad_events = 0;
  for (const auto& a : original.actions()) pad_events += int(original.gamepad_events(a.name).size());
  // Without gamepad events to begin with, the checks below would pass without proving anything.
  ASSERT_GT(pad_events, 0);

  // Compares by count and membership and not by position, so events put back in another order
  // still match. A failed ASSERT leaves only this lambda and not the whole test.
  auto same_as_original = [&](const eng::InputMap& now, std::string_view except = "") {
    for (const auto& a : original.actions()) {
      if (a.name == except) continue;
      SCOPED_TRACE(a.name);
      const auto got = now.events(a.name);
      ASSERT_EQ(got.size(), a.events.size());
      for (const auto& b : a.events) EXPECT_NE(std::find(got.begin(), got.end(), b), got.end());
    }
  };

  session->begin_local();
  int taken = 0;
  // The backup holds one list per action; their total must equal the count made beforehand, so no
  // event was dropped on the way.
  for (const auto& [name, list] : session->joy_backup()) taken += int(list.size());
  EXPECT_EQ(taken, pad_events);
  for (const auto& a : map.actions()) {
    SCOPED_TRACE(a.name);
    EXPECT_TRUE(map.gamepad_events(a.name).empty());
    // Only the gamepad events may go: what remains is the full list less those, which leaves
    // keyboard and mouse bindings in place.
    EXPECT_EQ(map.events(a.name).size(), original.events(a.name).size() - original.gamepad_events(a.name).size());
  }
  // By now the map has no gamepad events. A second strip that replaced the backup with what it
  // finds would leave end() nothing to put back.
  session->_strip_joy();  // never taken twice: the backup keeps what the first strip took
  taken = 0;
  for (const auto& [name, list] : session->joy_backup()) taken += int(list.size());
  EXPECT_EQ(taken, pad_events);

  session->end();
  EXPECT_TRUE(session->joy_backup().empty());
  same_as_original(map);

  // An action erased meanwhile is skipped; the rest come back.
  session->begin_local();
  // Erased after the strip, so the backup still names an action the map no longer has. Putting the
  // events back must not create it again.
  map.erase_action("jump");
  session->end();
  EXPECT_FALSE(map.has_action("jump"));
  same_as_original(map, "jump");

  // Leaving the scene puts them back too, without ending the session.
  input->set_map(original);
  session->begin_local();
  // remove_child hands over ownership. The node lives on in this variable, so the session pointer
  // stays valid for the checks that follow.
  std::unique_ptr<eng::Node> out = scene.root()->remove_child(session);
  EXPECT_TRUE(session->is_local());
  same_as_original(map);
  // Returned to the tree so that the fixture's session pointer doesn't dangle once the local owner
  // goes.
  scene.root()->add_child(std::move(out));
}

TEST_F(SplitScreenTest, GamepadPlayersGetTheirOwnSourceWhileTheKeyboardStillDrivesTheFirstPlace) {
  // Places go by order of joining and not by device number: device 5 gets place 1 and device 3
  // gets place 2.
  local_climb({5, 3});
  for (int slot : {1, 2}) {
    SCOPED_TRACE(slot);
    PlayerRoot* p = session->player_at(slot);
    ASSERT_NE(p, nullptr);
    auto* pad = dynamic_cast<PadInputSource*>(p->input_source.get());
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->name(), "InputSource");
    EXPECT_EQ(pad->device, slot == 1 ? 5 : 3);
    // The camera rig and the input source must name the same device, or one gamepad would move the
    // climber while another turned the view.
    EXPECT_EQ(p->camera_rig->pad_device, pad->device);
    EXPECT_EQ(pad->camera_rig.get(), p->camera_rig.get());
    // The flag stays on for gamepad players too; what sets them apart is the kind of source they
    // hold.
    EXPECT_TRUE(p->use_local_input);
    // Staying out of this group keeps the gamepad source from being found by code that looks there
    // for the keyboard player's input.
    EXPECT_FALSE(pad->is_in_group(LocalInputSource::GROUP));
  }
  EXPECT_EQ(dynamic_cast<PadInputSource*>(root->input_source.get()), nullptr);
  // Pressed through the shared input, so a gamepad player whose source still read the shared
  // actions would jump as well.
  key(eng::Key::SPACE, true);
  scene.ticks(1);
  EXPECT_TRUE(climber->last_input.jump_pressed);
  EXPECT_FALSE(session->climber_at(1)->last_input.jump_pressed);
  EXPECT_FALSE(session->climber_at(2)->last_input.jump_pressed);
  // Released so that the key doesn't stay held in the shared input.
  key(eng::Key::SPACE, false);
}

TEST_F(SplitScreenTest, ViewsAreLaidOutInHalvesOrQuartersWithAGap) {
  struct Case {
    int views, w, h;
    std::vector<Rect> rects;
  };
  // The gap is 4 pixels, so 1280 gives (1280 - 4) / 2 = 638 for each half. From 1279 the left half
  // gets 637 and the right one, starting at 641, takes the odd pixel with 638. Heights work alike:
  // 719 gives 357 above and 358 below from 361.
  const std::vector<Case> cases = {
      {2, 1280, 720, {{0, 0, 638, 720}, {642, 0, 638, 720}}},
      {2, 1279, 719, {{0, 0, 637, 719}, {641, 0, 638, 719}}},
      {4, 1280, 720, {{0, 0, 638, 358}, {642, 0, 638, 358}, {0, 362, 638, 358}, {642, 362, 638, 358}}},
      {4, 1279, 719, {{0, 0, 637, 357}, {641, 0, 638, 357}, {0, 361, 637, 358}, {641, 361, 638, 358}}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < c.views; ++i) {
      SCOPED_TRACE(eng::fmt("%d views at %dx%d, view %d", c.views, c.w, c.h, i));
      const Rect r = SplitScreen::layout_rect(i, c.views, c.w, c.h);
      EXPECT_TRUE(same(r, c.rects[std::size_t(i)])) << str(r);
    }
    // An index one past the last view gives an empty rectangle instead of one outside the window.
    EXPECT_TRUE(same(SplitScreen::layout_rect(c.views, c.views, c.w, c.h), Rect{}));
  }
}

TEST_F(SplitScreenTest, TheViewFollowsThePlayersPresentInPlaceOrder) {
  local_climb({5, 3});
  SplitScreen* split = view();
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->name(), "SplitScreen");
  EXPECT_EQ(split->layer, -1);
  // Three climbers take three quarters, and the team view fills the fourth at index 3.
  EXPECT_EQ(split->view_count(), 4);
  ASSERT_TRUE(split->has_overview());
  // The views show the world now, so the main output's own 3D is switched off while they exist.
  EXPECT_FALSE(renderer->is_3d_enabled());
  // Exactly one entry: the overlay was told once to go into split mode, with no off and on in
  // between.
  EXPECT_EQ(overlay->splits, std::vector<bool>({true}));
  const std::vector<Rect> quarters = {{0, 0, 638, 358}, {642, 0, 638, 358}, {0, 362, 638, 358}, {642, 362, 638, 358}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(same(split->view_rect(i), quarters[std::size_t(i)])) << i;
  EXPECT_TRUE(same(split->view_rect(4), Rect{}));
  EXPECT_TRUE(same(split->viewport(3)->screen_rect(), quarters[3]));
  EXPECT_EQ(split->name_line(3)->text, "Вся команда");
  EXPECT_FLOAT_EQ(split->view_camera(3)->fov, 55.0f);
  EXPECT_FLOAT_EQ(split->view_camera(0)->near, 0.05f);
  EXPECT_FLOAT_EQ(split->view_camera(0)->far, 2500.0f);

  struct Line {
    std::string text;
    int colour_index;
  };
  // Gamepads are numbered from 1 on screen, so device 5 reads as "геймпад 6" and device 3 as
  // "геймпад 4".
  const std::vector<Line> names = {{"Игрок 1  ·  клавиатура и мышь", 0}, {"Игрок 2  ·  геймпад 6", 1}, {"Игрок 3  ·  геймпад 4", 2}};
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(split->name_line(int(i))->text, names[i].text);
    EXPECT_EQ(*split->name_line(int(i))->font_color, Team::color_of(names[i].colour_index).lightened(0.25f));
    EXPECT_EQ(split->gauge(int(i))->climber.get(), session->climber_at(int(i)));
  }

  // A resized window lays the views out again.
  renderer->set_output_size(1279, 719);
  // No time passes in this update, so the new layout comes from the changed size alone and waits
  // for no timer.
  split->update(0.0f);
  EXPECT_TRUE(same(split->view_rect(3), Rect{641, 361, 638, 358}));

  // Place 1 leaves: places 0 and 2 get the halves, the second in the colour of index 1.
  session->local_leave(5);
  // Fetched again because the number of views has changed.
  split = view();
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->view_count(), 2);
  EXPECT_FALSE(split->has_overview());
  EXPECT_TRUE(same(split->view_rect(0), Rect{0, 0, 637, 719}));
  EXPECT_TRUE(same(split->view_rect(1), Rect{641, 0, 638, 719}));
  // Views are packed without holes while places are not: view 1 now shows place 2. The name keeps
  // the place's number, but the colour goes by the view's index.
  EXPECT_EQ(split->climbers[1].get(), session->climber_at(2));
  EXPECT_EQ(split->name_line(1)->text, "Игрок 3  ·  геймпад 4");
  EXPECT_EQ(*split->name_line(1)->font_color, Team::color_of(1).lightened(0.25f));
  EXPECT_FALSE(renderer->is_3d_enabled());

  // A gamepad joining the climb late stands at the lit camp nearest the keyboard player and
  // gets its view at once.
  climber->warp_to(t4->spawn_point, 0.0f, "");
  // The keyboard player must have arrived before the gamepad joins, as the join picks the camp by
  // where that player stands.
  scene.ticks(1);
  // Device 8 gets the lowest free place, the one device 5 left.
  EXPECT_EQ(session->local_join(8), 1);
  ASSERT_NE(session->climber_at(1), nullptr);
  scene.ticks(1);
  // The spot belongs to place 1 at that camp; the 0.3 allows for a little movement during the
  // tick.
  EXPECT_LT(glm::distance(session->climber_at(1)->global_position(), CoopSession::spawn_spot(t4, 1).position), 0.3f);
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(view()->view_count(), 4);

  // One player left: no view, the overlay's own lines again; ending restores the main 3D.
  session->local_leave(8);
  // The first departure left two players and so a split view; this one leaves the keyboard player
  // alone, which removes it.
  session->local_leave(3);
  EXPECT_EQ(view(), nullptr);
  EXPECT_TRUE(renderer->is_3d_enabled());
  EXPECT_EQ(overlay->splits.back(), false);
  // A second climb with one gamepad, so that end() is also tried while a view is still up.
  local_climb({1});
  ASSERT_NE(view(), nullptr);
  EXPECT_FALSE(renderer->is_3d_enabled());
  session->end();
  EXPECT_EQ(view(), nullptr);
  EXPECT_TRUE(renderer->is_3d_enabled());
}

TEST_F(SplitScreenTest, HintsShowTheStateAndTheOverlaysHintInEachPlayersWordsFourTimesASecond) {
  local_climb({5});
  SplitScreen* split = view();
  ASSERT_NE(split, nullptr);
  split->update(0.0f);
  // The expected text is built from the climber's current state, so the test doesn't depend on
  // which state the climber is in after the first tick.
  const std::string state(GameHUD::STATE_NAMES[std::size_t(climber->state)]);
  EXPECT_EQ(split->hint_line(0)->text, state + "\nЛКМ / ПКМ — схватиться");
  const std::string pad_state(GameHUD::STATE_NAMES[std::size_t(session->climber_at(1)->state)]);
  // Both views ask the same overlay and get the same hint; only the gamepad player's line has its
  // key names replaced.
  EXPECT_EQ(split->hint_line(1)->text, pad_state + "\nLT / RT — схватиться");
  overlay->hint.clear();
  // The lines refresh every 0.25 s. After 0.2 s the old hint must still stand, and the next 0.06 s
  // brings the sum to 0.26 and clears it.
  split->update(0.2f);
  EXPECT_NE(split->hint_line(0)->text, state) << "not yet refreshed";
  split->update(0.06f);
  EXPECT_EQ(split->hint_line(0)->text, state) << "no hint: the state alone";

  // Each view camera takes its rig's camera.
  for (int i = 0; i < 2; ++i) {
    // View i and rig i belong to the same climber, so both lists have to stay in step when players
    // change.
    const OrbitCamera* rig = split->rigs[std::size_t(i)].get();
    ASSERT_NE(rig, nullptr);
    EXPECT_VEC_NEAR(split->view_camera(i)->global_position(), rig->camera()->global_position(), 1e-4f);
    EXPECT_FLOAT_EQ(split->view_camera(i)->fov, rig->camera()->fov);
  }
}

TEST_F(SplitScreenTest, GamepadWordingReplacesEveryKeyboardWordInOrder) {
  struct Case {
    const char* keyboard;
    const char* pad;
  };
  // Order matters because some words contain others: W/S, A/D and WASD must be handled as wholes,
  // and the A that replaces Space must not be taken for a key again. Repeated words all change, as
  // in the row with Space twice, and text that names no key comes back as it was.
  const std::vector<Case> cases = {
      {"ЛКМ / ПКМ — схватиться", "LT / RT — схватиться"},
      {"Держи ЛКМ/ПКМ, чтобы поймать уступ в полёте", "Держи LT/RT, чтобы поймать уступ в полёте"},
      {"Space — вылезти наверх", "A — вылезти наверх"},
      {"Space — прыжок · Space — вылезти", "A — прыжок · A — вылезти"},
      {"W/S — переставить ноги · A/D — вбок · Space — толчок ногами",
       "стик ↑↓ — переставить ноги · стик ←→ — вбок · A — толчок ногами"},
      {"Ноги висят — руки устают быстрее! WASD — раскачка · Space — динамо",
       "Ноги висят — руки устают быстрее! стик — раскачка · A — динамо"},
      {"Ctrl / Q — поджать ноги: впереди препятствия!", "X — поджать ноги: впереди препятствия!"},
      {"Shift — подняться по верёвке · хватай зацепы · R — к кольцу",
       "LB — подняться по верёвке · хватай зацепы · Back — к кольцу"},
      {"E — пристегнуться к кольцу (мини-чекпоинт)", "B — пристегнуться к кольцу (мини-чекпоинт)"},
      {"C — хлопнуть свободной рукой по магнезии", "Y — хлопнуть свободной рукой по магнезии"},
      {"Мокро и скользко! Перехватывайся быстрее или натри руки (C)",
       "Мокро и скользко! Перехватывайся быстрее или натри руки (Y)"},
      {"T — перенестись к костру «Т4» · или лезь по сброшенной верёвке",
       "крестовина ↑ — перенестись к костру «Т4» · или лезь по сброшенной верёвке"},
      {"Руки забиты! Отдохни на земле, полке или повиснув на верёвке",
       "Руки забиты! Отдохни на земле, полке или повиснув на верёвке"},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitScreen::pad_text(c.keyboard), c.pad) << c.keyboard;
}

TEST_F(SplitScreenTest, TheTeamViewStandsOutFromTheMountainAndSkipsFreedClimbers) {
  local_climb({5, 3});
  SplitScreen* split = view();
  ASSERT_NE(split, nullptr);
  struct Case {
    Vector3 mean;
    Vector3 out;
  };
  const Vector3 axis = LevelBuilder::MOUNTAIN_CENTER;
  // The direction is the level one from the mountain's axis to the climbers' mean. On the axis it
  // has no length, and at (0.3, 0.2) the distance is only about 0.36 m, so both fall back to +z
  // instead of normalizing next to nothing.
  const std::vector<Case> cases = {
      {axis + Vector3(0.0f, 12.0f, 0.0f), {0.0f, 0.0f, 1.0f}},   // on the axis: toward +z
      {axis + Vector3(0.3f, 4.0f, 0.2f), {0.0f, 0.0f, 1.0f}},    // nearer than half a metre
      {axis + Vector3(-30.0f, 8.0f, 0.0f), {-1.0f, 0.0f, 0.0f}},
  };
  // The offsets add up to zero, so the mean of the three climbers is exactly c.mean.
  const std::vector<Vector3> spread = {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(str(Rect{int(c.mean.x), int(c.mean.y), int(c.mean.z), 0}));
    // No tick follows, so gravity and input can't move the climbers before the view reads their
    // positions.
    for (int slot = 0; slot < 3; ++slot) session->climber_at(slot)->set_global_position(c.mean + spread[std::size_t(slot)]);
    split->update(0.0f);
    const eng::Camera3D* cam = split->view_camera(3);
    // The camera stands 16 m out and 6 m up from the mean. In the last case, relative to the axis,
    // that is x = -30 - 16 = -46 and y = 8 + 6 = 14.
    EXPECT_VEC_NEAR(cam->global_position(), c.mean + c.out * 16.0f + Vector3(0.0f, 6.0f, 0.0f), 1e-3f);
    const Vector3 forward = -cam->global_transform().basis.z();
    // The camera aims 0.8 m above the mean, so for +z the line of sight is (0, 0.8 - 6, -16) = (0,
    // -5.2, -16) before it is normalized.
    EXPECT_VEC_NEAR(forward, glm::normalize(Vector3(0.0f, 0.8f, 0.0f) - c.out * 16.0f - Vector3(0.0f, 6.0f, 0.0f)), 1e-3f);
  }

  // The climber of place 2 is freed behind the session's back: the mean is of the other two,
  // and its view's hint and camera are left as they were.
  const Vector3 at = axis + Vector3(-30.0f, 8.0f, 0.0f);
  // At 2 m to either side the two remaining climbers average to the point itself. A leftover third
  // position in the mean would shift the camera and show up below.
  session->climber_at(0)->set_global_position(at + Vector3(-2.0f, 0.0f, 0.0f));
  session->climber_at(1)->set_global_position(at + Vector3(2.0f, 0.0f, 0.0f));
  PlayerRoot* gone = session->player_at(2);
  const Vector3 cam_before = split->view_camera(2)->global_position();
  std::unique_ptr<eng::Node> freed = gone->parent()->remove_child(gone);
  // Destroys the player and its climber without telling the session, so the split view's handles
  // to them must now read as null.
  freed.reset();
  // 0.3 s is past the 0.25 s refresh, so the hint lines are rebuilt in this update too and have to
  // cope with the missing climber.
  split->update(0.3f);
  // The mean lies toward -x from the axis, so the camera stands 16 m further that way and 6 m
  // higher.
  EXPECT_VEC_NEAR(split->view_camera(3)->global_position(), at + Vector3(-16.0f, 6.0f, 0.0f), 1e-3f);
  EXPECT_VEC_NEAR(split->view_camera(2)->global_position(), cam_before, 1e-6f);
}

}  // namespace
}  // namespace tez::test
