// The wardrobe on the real controls of the menu layer: tabs by click and by d-pad and Enter,
// cards by focus and accept, a locked card (bump, its details, no equip button), an unlocked
// card worn at once (saved, "equip" heard by the listeners, frame and check, its "НОВОЕ" and
// the tab's mark gone), the counter and tab texts, the back rule, and turning the preview by
// mouse and by touch with the hold-off before it turns by itself.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/gear_catalog.h"
#include "core/i_save_listener.h"
#include "core/save_game.h"
#include "engine/core/format.h"
#include "player/hero_doll.h"
#include "tests/ui/menu_fixture.h"
#include "ui/icon_studio.h"
#include "ui/wardrobe_panel.h"

namespace tez::test {
namespace {

// Drives the wardrobe panel through real clicks, keys, pad buttons and touches, and checks the
// result in the panel, in the save and in what save listeners hear. A test sets up the save first,
// then calls open_wardrobe(), which goes through the menu's own button, and then acts on tabs,
// cards or the preview. Listener sits in the same tree and records each change name it is sent, so
// a test can tell that something was saved, or that nothing was. The last test needs no tree and
// checks the line wrapping of item names alone.
class Listener : public eng::Node, public ISaveListener {
 public:
  Listener() : eng::Node("Listener") {}
  // Notices are sent to this group, so the listener hears nothing until it has become ready in the
  // tree.
  void _ready() override { add_to_group(SaveGame::LISTENERS); }
  // Stores a string of its own, because the view may point at text that is gone after the call.
  void on_save_changed(std::string_view what) override { heard.emplace_back(what); }
  std::vector<std::string> heard;
};

class WardrobePanelTest : public MenuFixture {
 public:
  void SetUp() override {
    IconStudio::reset_cache_for_tests();
    MenuFixture::SetUp();
    // Lets changes reach the disk, which the test of wearing an unlocked hat checks by looking for
    // the save file.
    SaveGame::persist = true;
    listener = tree.root()->make_child<Listener>();
    frames();
    panel = menu->wardrobe();
    ASSERT_NE(panel, nullptr);
  }
  void TearDown() override {
    MenuFixture::TearDown();
    IconStudio::reset_cache_for_tests();
  }
  // A failed ASSERT leaves this helper but not the test that called it, so the test's later checks
  // still run.
  void open_wardrobe() {
    open(false);
    click(menu->button("wardrobe"));
    ASSERT_EQ(menu->screen(), "wardrobe");
  }
  // Finds a tab by its node name, since its text changes with the counts and the unseen mark.
  // Returns null when no tab has that slot.
  eng::Button* tab(std::string_view slot) const {
    for (eng::Button* t : panel->tabs())
      if (t->name() == "Tab_" + std::string(slot)) return t;
    return nullptr;
  }

  WardrobePanel* panel = nullptr;
  Listener* listener = nullptr;
};

TEST_F(WardrobePanelTest, OpensOnHatsWithTheWornHatAndCountsWhatIsOpen) {
  SaveGame::unlock("hat_frog");
  SaveGame::mark_found("g_tent");
  SaveGame::mark_found("no_such_cache");  // an edited file's stray id counts for nothing
  EXPECT_TRUE(menu->button("wardrobe")->is_visible());
  open_wardrobe();
  EXPECT_TRUE(panel->is_visible_in_tree());
  EXPECT_EQ(panel->slot(), "hat");
  EXPECT_EQ(panel->selected(), "hat_pompom");
  // The items open from the start plus the frog hat unlocked above. The totals 33 and 16 in the
  // expected text are fixed, so adding gear or caches means updating them.
  const int open_items = int(GearCatalog::default_items().size()) + 1;
  EXPECT_EQ(panel->counter()->text, eng::fmt("Открыто %d из 33 · тайники 1/16", open_items));
  // Two hats are open, the starting one and the frog, and the dot marks the frog as not yet seen.
  // The pack tab has one open item and nothing new, so it has no dot.
  EXPECT_EQ(tab("hat")->text, "Шапки 2/10  •");
  EXPECT_EQ(tab("pack")->text, "Рюкзаки 1/5");
  EXPECT_TRUE(tab("hat")->is_pressed());
  EXPECT_FALSE(tab("pack")->is_pressed());
  ASSERT_EQ(panel->cards().size(), GearCatalog::items_in("hat").size());
  EXPECT_EQ(panel->cards().front()->item_id, "hat_pompom");
}

TEST_F(WardrobePanelTest, TabsByClickAndByPadAndEnter) {
  open_wardrobe();
  click(tab("gloves"));
  EXPECT_EQ(panel->slot(), "gloves");
  EXPECT_EQ(panel->selected(), "gloves_mitts") << "switching tabs selects the worn item";
  EXPECT_TRUE(tab("gloves")->is_pressed());
  EXPECT_FALSE(tab("hat")->is_pressed());
  EXPECT_EQ(panel->cards().size(), 3u);

  // The pad moves from whichever control has focus, so the starting tab is set explicitly. Moving
  // right focuses the neighbouring tab, and Enter then opens it.
  tab("gloves")->grab_focus();
  frames();
  press_pad(eng::PadButton::DPAD_RIGHT);
  EXPECT_EQ(focused(), tab("chalk"));
  press(eng::Key::RETURN);
  EXPECT_EQ(panel->slot(), "chalk");
  EXPECT_EQ(panel->cards().size(), 2u);
}

TEST_F(WardrobePanelTest, LockedCardBumpsAndShowsWhereToFindIt) {
  open_wardrobe();
  click(tab("gloves"));
  ItemCard* sticky = panel->card("gloves_sticky");
  ASSERT_NE(sticky, nullptr);
  EXPECT_FALSE(sticky->is_open());
  EXPECT_EQ(sticky->shown_name(), "???");
  EXPECT_TRUE(sticky->shows_bonus_tag());
  // Drops whatever was heard while opening, so that an empty list later proves the key press
  // itself saved nothing.
  listener->heard.clear();
  sticky->grab_focus();
  frames();
  // Accepting a locked card still selects it, so its details can be read, but what is worn stays
  // the same.
  press(eng::Key::RETURN);
  EXPECT_EQ(panel->selected(), "gloves_sticky");
  EXPECT_EQ(SaveGame::equipped_in("gloves"), "gloves_mitts");
  EXPECT_TRUE(listener->heard.empty()) << "nothing saved";
  EXPECT_EQ(panel->name_label()->text, "??? — ещё не найдено");
  EXPECT_EQ(panel->desc_label()->text, "");
  // Searching backwards from position 0 can match only at the very start, so this tests for the
  // prefix.
  EXPECT_EQ(panel->effect_label()->text.rfind("Снаряжение: ", 0), 0u);
  EXPECT_EQ(panel->effect_label()->text.find('\n'), std::string::npos);
  EXPECT_EQ(panel->source_label()->text, "Где найти: " + GearCatalog::source_of("gloves_sticky"));
  EXPECT_FALSE(panel->equip_button()->is_visible());
  // No caller wears a locked item.
  panel->equip("gloves_sticky");
  EXPECT_EQ(SaveGame::equipped_in("gloves"), "gloves_mitts");
  EXPECT_TRUE(listener->heard.empty());
}

TEST_F(WardrobePanelTest, UnlockedCardIsWornAtOnceAndSaved) {
  SaveGame::unlock("hat_frog");
  open_wardrobe();
  ItemCard* frog = panel->card("hat_frog");
  ASSERT_NE(frog, nullptr);
  EXPECT_TRUE(frog->shows_new_tag());
  EXPECT_FALSE(frog->is_worn());
  listener->heard.clear();
  // A single click selects the card, wears the item and marks it as seen.
  click(frog);
  EXPECT_EQ(SaveGame::equipped_in("hat"), "hat_frog");
  EXPECT_TRUE(std::filesystem::exists(SaveGame::path())) << "written to disk";
  // The whole list is compared, so exactly one notice is allowed: clearing the new tag must not
  // send a second one.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"equip"}));
  EXPECT_TRUE(frog->is_worn());
  EXPECT_FALSE(frog->shows_new_tag());
  EXPECT_FALSE(panel->card("hat_pompom")->is_worn());
  EXPECT_EQ(tab("hat")->text, "Шапки 2/10") << "the slot's last unseen item was seen";
  EXPECT_EQ(panel->equip_button()->text, "Надето ✓");
  EXPECT_TRUE(panel->equip_button()->is_disabled());
  EXPECT_GT(panel->doll()->wave_left(), 0.0);
  // The preview figure must be dressed in the new hat as well, not just the save.
  EXPECT_EQ(panel->doll()->outfit().get("hat")->as_string(), "hat_frog");

  // Back to the old hat by the equip button after selecting it by focus and accept.
  panel->card("hat_pompom")->grab_focus();
  frames();
  // Accept on an open card selects and wears it in one go, just as the click did.
  press(eng::Key::RETURN);
  EXPECT_EQ(SaveGame::equipped_in("hat"), "hat_pompom");
  EXPECT_EQ(panel->selected(), "hat_pompom");
}

TEST_F(WardrobePanelTest, SlotAndSelectionSurviveAVisitAndBackGoesToMain) {
  open_wardrobe();
  click(tab("rope"));
  click(panel->back_button());
  EXPECT_EQ(menu->screen(), "main");
  EXPECT_FALSE(panel->is_visible_in_tree());
  // The menu is already open on its main screen, so its button is clicked directly instead of
  // calling open_wardrobe() again.
  click(menu->button("wardrobe"));
  EXPECT_EQ(panel->slot(), "rope");
  EXPECT_EQ(panel->selected(), "rope_std");
}

TEST_F(WardrobePanelTest, PreviewTurnsByDragAndResumesAfterTheHoldOff) {
  open_wardrobe();
  const float start = panel->yaw();
  frames(1.0);
  // AUTO_TURN is the turn per second, and one second has been run. The tolerance covers a frame
  // more or less.
  EXPECT_NEAR(panel->yaw() - start, WardrobePanel::AUTO_TURN, 0.02f) << "turns by itself";
  const eng::Vector2 at = panel->preview()->global_rect().position + panel->preview()->global_rect().size * 0.5f;

  struct Case {
    const char* how;
    std::function<void()> down, move, up;
  };
  // Both rows make the same 50-pixel drag to the right from the middle of the preview, once
  // through mouse events and once through touch events, and must give the same turn.
  const Case cases[] = {
      {"mouse", [&] { input->feed_event(eng::InputEvent::make_mouse_button(eng::MouseButton::LEFT, true, at)); },
       [&] { input->feed_event(eng::InputEvent::make_mouse_motion(at + eng::Vector2(50, 0), eng::Vector2(50, 0))); },
       [&] { input->feed_event(eng::InputEvent::make_mouse_button(eng::MouseButton::LEFT, false, at)); }},
      {"touch", [&] { input->feed_event(eng::InputEvent::make_touch(0, true, at)); },
       [&] { input->feed_event(eng::InputEvent::make_drag(0, at + eng::Vector2(50, 0), eng::Vector2(50, 0))); },
       [&] { input->feed_event(eng::InputEvent::make_touch(0, false, at)); }},
  };
  for (const Case& c : cases) {
    c.down();
    frames();
    EXPECT_TRUE(panel->is_dragging()) << c.how;
    const float before = panel->yaw();
    c.move();
    // No frame runs between the motion and this check, so the change comes from the drag alone: 50
    // pixels times DRAG_TURN.
    EXPECT_NEAR(panel->yaw() - before, 50.0f * WardrobePanel::DRAG_TURN, 1e-4f) << c.how << ": turns at once";
    c.up();
    frames();
    EXPECT_FALSE(panel->is_dragging()) << c.how;
    const float held = panel->yaw();
    // Together the two waits bracket the hold-off: after 2.3 s the preview must still be at rest,
    // and by 3.5 s it must have started again and turned more than 0.2.
    frames(2.3);
    EXPECT_NEAR(panel->yaw(), held, 1e-5f) << c.how << ": held off";
    frames(1.2);
    EXPECT_GT(panel->yaw() - held, 0.2f) << c.how << ": turning again";
  }
  // A right-button press is no drag: motion does nothing.
  input->feed_event(eng::InputEvent::make_mouse_button(eng::MouseButton::RIGHT, true, at));
  frames();
  EXPECT_FALSE(panel->is_dragging());
  // Read after the frames above, because the preview is turning by itself again by now. With no
  // frame before the last check, the two values can be compared exactly.
  const float before = panel->yaw();
  input->feed_event(eng::InputEvent::make_mouse_motion(at + eng::Vector2(80, 0), eng::Vector2(80, 0)));
  EXPECT_EQ(panel->yaw(), before);
}

TEST_F(WardrobePanelTest, HiddenPanelNeitherTurnsNorDrawsItsPreview) {
  open_wardrobe();
  frames(0.2);
  EXPECT_TRUE(panel->preview_viewport()->visible);
  menu->show_screen("main");
  frames();
  // The yaw is read once the panel is hidden. A full second would turn a visible preview by about
  // AUTO_TURN, so an exact match shows that it stood still.
  const float yaw = panel->yaw();
  frames(1.0);
  EXPECT_EQ(panel->yaw(), yaw);
  EXPECT_FALSE(panel->preview_viewport()->visible);
}

TEST(ItemCardWrap, SplitsAtSpacesAndKeepsLongWords) {
  // Counts one unit per byte in place of a real font, so the limits below can be checked by hand.
  auto width = [](std::string_view s) { return float(s.size()); };
  struct Case {
    const char* text;
    float limit;
    std::vector<std::string> lines;
  };
  // At limit 5 "ab cd" fits exactly and stays on one line, while at 4 it is one too wide and
  // splits. The eight-letter word is wider than 4 but is kept whole on a line of its own. Empty
  // text gives no lines at all, not one empty line.
  const Case cases[] = {
      {"Шапка", 100.0f, {"Шапка"}},
      {"ab cd ef", 5.0f, {"ab cd", "ef"}},
      {"ab cd ef", 4.0f, {"ab", "cd", "ef"}},
      {"abcdefgh ij", 4.0f, {"abcdefgh", "ij"}},
      {"", 4.0f, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ItemCard::wrap(c.text, c.limit, width), c.lines) << c.text;
}

}  // namespace
}  // namespace tez::test
