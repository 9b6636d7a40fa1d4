// The in-game overlay's build, places and modes: its children and texts at start, every text
// element's size, box and look on PC and in touch mode, which elements and buttons show in
// menu mode, the summit view, split play and touch mode, the top bar's clicks and taps (keys
// never press it), F1 and F2, the help panel hiding itself, the summit view's mask and card
// (also as the summit finale drives them), and the pause of the tree.
#include <gtest/gtest.h>

#include <filesystem>

#include "coop/team.h"
#include "engine/core/format.h"
#include "engine/render/renderer.h"
#include "tests/ui/hud_fixture.h"
#include "ui/hud_text.h"
#include "world/campfire.h"
#include "world/summit/binoculars.h"
#include "world/summit/finale.h"

namespace tez::test {
namespace {

using eng::Rect2;

class GameHudTest : public HudFixture {};

void expect_rect(const eng::Control* c, const Rect2& want) {
  const Rect2 r = c->global_rect();
  EXPECT_NEAR(r.position.x, want.position.x, 0.5f) << c->name();
  EXPECT_NEAR(r.position.y, want.position.y, 0.5f) << c->name();
  EXPECT_NEAR(r.size.x, want.size.x, 0.5f) << c->name();
  EXPECT_NEAR(r.size.y, want.size.y, 0.5f) << c->name();
}

TEST_F(GameHudTest, BuildsItsLayerInDrawingOrderWithTheStartTexts) {
  build();
  EXPECT_EQ(hud->layer, 10);
  EXPECT_EQ(scene.tree.nodes_in_group("hud"), std::vector<eng::Node*>{hud});
  EXPECT_TRUE(hud->is_in_group(TouchMode::LISTENERS));
  ASSERT_EQ(hud->child_count(), 6u);
  EXPECT_EQ(hud->child(0), hud->root());
  EXPECT_EQ(hud->child(1), hud->touch_controls.get());
  EXPECT_EQ(hud->child(1)->name(), "TouchControls");
  EXPECT_EQ(hud->child(2), hud->top_bar());
  EXPECT_EQ(hud->child(3), hud->unlock_banner());
  EXPECT_EQ(hud->child(4), hud->summit_view());
  EXPECT_EQ(hud->child(5), hud->team_hud.get());
  EXPECT_EQ(hud->root()->mouse_filter, eng::Control::MouseFilter::IGNORE);
  EXPECT_EQ(hud->top_bar()->mouse_filter, eng::Control::MouseFilter::IGNORE);
  EXPECT_EQ(hud->summit_view()->mouse_filter, eng::Control::MouseFilter::IGNORE);
  EXPECT_EQ(hud->climber.get(), climber);
  EXPECT_EQ(hud->gauge()->climber.get(), climber);

  EXPECT_EQ(hud->title_label()->text, "ТЕЗ-0: СПИРАЛЬ");
  EXPECT_EQ(hud->subtitle_label()->text, "Доберись по спирали до обсерватории на вершине");
  EXPECT_EQ(hud->subtitle_label()->parent(), hud->title_label());
  EXPECT_FLOAT_EQ(hud->toast_label()->modulate.a, 0.0f);
  EXPECT_FALSE(hud->cursor_label()->is_visible());
  EXPECT_EQ(hud->cursor_label()->text, "Курсор свободен — кликни по окну, чтобы продолжить");
  EXPECT_EQ(hud->help_label()->name(), "HelpLabel");
  EXPECT_TRUE(hud->help_panel()->is_visible()) << "open on PC at start";
  EXPECT_EQ(hud->help_label()->line_count(), 15);
  EXPECT_EQ(hud->help_label()->text.substr(0, hud->help_label()->text.find('\n')),
            "ЛКМ / ПКМ — левая / правая рука (держать)");
  EXPECT_FALSE(hud->button("warp")->is_visible());
  EXPECT_FALSE(hud->button("menu")->is_visible()) << "no game flow";
  EXPECT_FALSE(hud->button("checkpoint")->is_visible());
  EXPECT_FALSE(hud->button("help")->is_visible());
  EXPECT_TRUE(hud->button("mode")->is_visible());
  EXPECT_EQ(hud->button("mode")->text, "Сенсорный режим (F2)");
  EXPECT_EQ(hud->summit_view()->foot_label()->text, "E / Space — вернуться на вершину");
  EXPECT_FALSE(hud->summit_view()->mask()->is_visible());
  EXPECT_FALSE(hud->summit_view()->card()->is_visible());
}

TEST_F(GameHudTest, StartsInTouchModeWithTheHelpClosedAndTheTouchTexts) {
  TouchMode::set_enabled(true);  // the stored choice of an earlier run
  TouchMode::reset_for_tests();
  build();
  EXPECT_TRUE(TouchMode::enabled());
  EXPECT_FALSE(hud->help_panel()->is_visible());
  EXPECT_EQ(hud->help_label()->line_count(), 13);
  EXPECT_NE(hud->help_label()->text.find("\n    вверх — подтянуться / по верёвке"), std::string::npos);
  EXPECT_EQ(hud->button("mode")->text, "Режим ПК");
  EXPECT_TRUE(hud->button("checkpoint")->is_visible());
  EXPECT_TRUE(hud->button("help")->is_visible());
  EXPECT_FALSE(hud->gauge()->is_visible());
  EXPECT_EQ(hud->summit_view()->foot_label()->text, "Тап — вернуться на вершину");
}

TEST_F(GameHudTest, TextElementsHaveTheirSizesBoxesAndLook) {
  build();
  struct Element {
    const char* name;
    eng::Label* label;
    float font;
    eng::Color color;
    Rect2 pc;
    Rect2 touch;
  };
  const eng::Color white = HudText::WHITE;
  const Element elements[] = {
      {"state", hud->state_label(), 22, white, Rect2(340, 608, 600, 30), Rect2(340, 174, 600, 30)},
      {"hint", hud->hint_label(), 19, HudText::PALE_YELLOW, Rect2(240, 574, 800, 28), Rect2(240, 142, 800, 28)},
      {"altitude", hud->altitude_label(), 20, white, Rect2(640, 18, 620, 60), Rect2(640, 18, 620, 60)},
      {"toast", hud->toast_label(), 30, HudText::GOLD, Rect2(240, 90, 800, 44), Rect2(240, 90, 800, 44)},
      {"title", hud->title_label(), 64, white, Rect2(140, 150, 1000, 160), Rect2(140, 150, 1000, 160)},
      {"subtitle", hud->subtitle_label(), 24, white, Rect2(140, 270, 1000, 34), Rect2(140, 270, 1000, 34)},
      {"cursor", hud->cursor_label(), 24, white, Rect2(240, 420, 800, 40), Rect2(240, 420, 800, 40)},
  };
  // Short texts, so no box grows to fit its text.
  hud->state_label()->text = "x";
  hud->hint_label()->text = "x";
  for (bool touch : {false, true}) {
    set_touch(touch);
    hud->state_label()->text = "x";
    hud->hint_label()->text = "x";
    hud->altitude_label()->text = "x\ny";
    hud->cursor_label()->show();
    ui->update_layout();
    for (const Element& e : elements) {
      SCOPED_TRACE(eng::fmt("%s, touch %d", e.name, int(touch)));
      expect_rect(e.label, touch ? e.touch : e.pc);
      EXPECT_FLOAT_EQ(e.label->resolved_font_size(), e.font);
      const eng::TextEffects fx = e.label->resolved_effects();
      EXPECT_EQ(fx.color, e.color);
      EXPECT_FLOAT_EQ(fx.outline_width, std::max(4.0f, float(int(e.font) / 4)));
      EXPECT_EQ(fx.outline_color, HudText::OUTLINE);
      EXPECT_TRUE(fx.has_shadow());
      EXPECT_EQ(e.label->mouse_filter, eng::Control::MouseFilter::IGNORE);
      EXPECT_EQ(e.label->horizontal_alignment,
                e.label == hud->altitude_label() ? eng::TextAlign::RIGHT : eng::TextAlign::CENTER);
    }
  }
  // A long height line grows leftward from its right end; the help sits at (18, 18).
  set_touch(false);
  hud->altitude_label()->text = std::string(90, 'W');
  ui->update_layout();
  const Rect2 alt = hud->altitude_label()->global_rect();
  EXPECT_NEAR(alt.end().x, W - 20.0f, 0.5f);
  EXPECT_LT(alt.position.x, 640.0f);
  EXPECT_EQ(hud->help_panel()->global_rect().position, eng::Vector2(18.0f, 18.0f));
  EXPECT_FLOAT_EQ(hud->help_label()->resolved_font_size(), 17.0f);
  // The top bar: from 760 to 18 px left of the right edge, 84 to 134 px down, packed right.
  expect_rect(hud->top_bar(), Rect2(W - 760.0f, 84.0f, 742.0f, 50.0f));
  EXPECT_NEAR(hud->button("mode")->global_rect().end().x, W - 18.0f, 0.5f);
}

TEST_F(GameHudTest, ElementsAndButtonsShowByMenuSummitSplitAndTouch) {
  build();
  auto* flow = scene.root()->make_child<FlowRecorder>();
  struct Row {
    bool menu, summit, split, touch;
    // root and top bar, gauge, state and hint lines, mode, checkpoint and help, menu button
    bool overlay, gauge, lines, mode, touch_buttons, menu_button;
  };
  const Row rows[] = {
      {false, false, false, false, true, true, true, true, false, true},
      {false, false, false, true, true, false, false, true, true, true},  // the touch help is open
      {false, false, true, false, true, false, false, false, false, true},
      {false, false, true, true, true, false, false, false, true, true},
      {true, false, false, false, false, true, true, true, false, true},
      {true, false, true, true, false, false, false, false, true, true},
      {false, true, false, false, false, true, true, true, false, false},
      {false, true, true, true, false, false, false, false, true, false},
      {true, true, false, false, false, true, true, true, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(eng::fmt("menu %d summit %d split %d touch %d", int(r.menu), int(r.summit), int(r.split), int(r.touch)));
    set_touch(r.touch);
    if (r.touch && !hud->help_panel()->is_visible()) hud->toggle_help();
    if (!r.touch && !hud->help_panel()->is_visible()) hud->toggle_help();
    hud->set_menu_mode(r.menu);
    hud->set_split(r.split);
    if (r.summit) {
      hud->finale_begin();
    } else {
      hud->finale_end();
    }
    frames();
    EXPECT_EQ(hud->root()->is_visible_in_tree(), r.overlay);
    EXPECT_EQ(hud->top_bar()->is_visible_in_tree(), r.overlay);
    EXPECT_EQ(hud->gauge()->is_visible(), r.gauge);
    EXPECT_EQ(hud->state_label()->is_visible(), r.lines);
    EXPECT_EQ(hud->hint_label()->is_visible(), r.lines);
    EXPECT_EQ(hud->button("mode")->is_visible(), r.mode);
    EXPECT_EQ(hud->button("checkpoint")->is_visible(), r.touch_buttons);
    EXPECT_EQ(hud->button("help")->is_visible(), r.touch_buttons);
    EXPECT_EQ(hud->button("menu")->is_visible(), r.menu_button);
  }
  // No real run, no menu button.
  hud->set_menu_mode(false);
  hud->finale_end();
  flow->available = false;
  frames();
  EXPECT_FALSE(hud->button("menu")->is_visible());
}

TEST_F(GameHudTest, TheTopBarTakesClicksAndTapsAndNeverKeys) {
  build();
  auto* flow = scene.root()->make_child<FlowRecorder>();
  frames();
  ASSERT_TRUE(hud->button("menu")->is_visible_in_tree());

  // The mode button switches to touch, stores it and tells every listener; a tap switches back.
  click(hud->button("mode"));
  EXPECT_TRUE(TouchMode::enabled());
  EXPECT_TRUE(std::filesystem::exists(TouchMode::cfg_path()));
  EXPECT_EQ(hud->button("mode")->text, "Режим ПК");
  EXPECT_TRUE(hud->button("help")->is_visible());
  frames();
  tap(hud->button("mode"));
  EXPECT_FALSE(TouchMode::enabled());
  EXPECT_EQ(hud->button("mode")->text, "Сенсорный режим (F2)");

  // The menu button asks the flow for the pause menu on its main screen.
  click(hud->button("menu"));
  EXPECT_EQ(flow->menus, std::vector<std::string>{"pause main"});

  // Keys never press a button: none takes the focus, Enter and Space do nothing.
  for (const char* key : {"warp", "checkpoint", "help", "mode", "menu"})
    EXPECT_EQ(hud->button(key)->focus_mode, eng::Control::FocusMode::NONE) << key;
  press(eng::Key::RETURN);
  press(eng::Key::SPACE);
  press(eng::Key::TAB);
  EXPECT_EQ(ui->focus_owner(), nullptr);
  EXPECT_FALSE(TouchMode::enabled());
  EXPECT_EQ(flow->menus.size(), 1u);
}

TEST_F(GameHudTest, HelpAndCheckpointButtonsInTouchMode) {
  build();
  auto touch_input = std::make_unique<TouchInput>();
  auto* controls = hud->add_child(std::make_unique<TouchControlsStub>());
  hud->move_child(controls, 1);
  hud->touch_controls = eng::Handle<eng::Control>(controls);
  set_touch(true);
  frames();

  // Without an assistant the checkpoint button does nothing; with one it queues one respawn tap.
  tap(hud->button("checkpoint"));
  EXPECT_TRUE(touch_input->_taps.empty());
  controls->assistant = touch_input.get();
  tap(hud->button("checkpoint"));
  EXPECT_EQ(touch_input->_taps, std::vector<TouchInput::Btn>{TouchInput::RESPAWN});
  EXPECT_FALSE(touch_input->is_held(TouchInput::RESPAWN));

  // The PC help open at start stays open across the switch and covers the lines in touch
  // mode; the help button closes and opens it, and it is the player's from then on.
  EXPECT_TRUE(hud->help_panel()->is_visible());
  EXPECT_FALSE(hud->state_label()->is_visible());
  EXPECT_FALSE(hud->hint_label()->is_visible());
  tap(hud->button("help"));
  EXPECT_FALSE(hud->help_panel()->is_visible());
  EXPECT_TRUE(hud->help_toggled());
  EXPECT_TRUE(hud->state_label()->is_visible());
  EXPECT_TRUE(hud->hint_label()->is_visible());
  tap(hud->button("help"));
  EXPECT_TRUE(hud->help_panel()->is_visible());
  EXPECT_FALSE(hud->state_label()->is_visible());

  // The menu mode rests the touch controls.
  hud->set_menu_mode(true);
  EXPECT_TRUE(controls->suspended);
  hud->set_menu_mode(false);
  EXPECT_FALSE(controls->suspended);
}

TEST_F(GameHudTest, TheWarpButtonShowsForAFriendsCampAndPressesTheWarpOnce) {
  build(eng::Vector3(0.0f, 1.0f, 0.0f));
  auto* team = scene.root()->make_child<Team>();
  Climber* friend_climber = spawn(eng::Vector3(30.0f, 1.0f, 0.0f), false);
  team->add_member(climber, 0);
  team->add_member(friend_climber, 1);
  auto* fire = scene.root()->make_child<Campfire>("Campfire_t3");
  fire->camp_id = "t3";
  fire->set_position(eng::Vector3(30.0f, 0.0f, 2.0f));
  set_touch(true);
  frames();
  EXPECT_FALSE(hud->button("warp")->is_visible()) << "no camp shared";
  team->on_camp_lit(*fire, *friend_climber);
  frames();
  ASSERT_TRUE(hud->button("warp")->is_visible());
  set_touch(false);
  frames();
  EXPECT_FALSE(hud->button("warp")->is_visible()) << "touch mode only";
  set_touch(true);
  frames();

  // Pressed and released within three frames, with no tick between: the press is latched,
  // so the next tick still samples it, once.
  tap(hud->button("warp"));
  frames(3);
  scene.ticks(1);
  EXPECT_TRUE(climber->last_input.warp_pressed);
  scene.ticks(1);
  EXPECT_FALSE(climber->last_input.warp_pressed);
  EXPECT_FALSE(input->is_action_pressed("team_warp"));
}

TEST_F(GameHudTest, OverUiIsTheVisibleButtonsGrownBySixPixelsAndTheTeamOverlay) {
  build();
  scene.root()->make_child<FlowRecorder>();
  auto* team_hud = scene.root()->make_child<TeamHudStub>();
  set_touch(true);
  frames();
  for (const char* key : {"checkpoint", "help", "mode", "menu"}) {
    SCOPED_TRACE(key);
    const Rect2 r = hud->button(key)->global_rect();
    EXPECT_TRUE(hud->is_over_ui(r.center()));
    EXPECT_TRUE(hud->is_over_ui(r.position - eng::Vector2(5.5f)));
    EXPECT_TRUE(hud->is_over_ui(eng::Vector2(r.end().x + 5.5f, r.center().y)));
    EXPECT_FALSE(hud->is_over_ui(r.position - eng::Vector2(0.0f, 7.0f)));
  }
  EXPECT_FALSE(hud->is_over_ui(eng::Vector2(W * 0.5f, H * 0.5f)));
  team_hud->over = Rect2(600, 300, 80, 80);
  EXPECT_TRUE(hud->is_over_ui(eng::Vector2(640.0f, 340.0f)));
  // Hidden buttons are not over anything.
  const eng::Vector2 mode_at = hud->button("mode")->global_rect().center();
  hud->set_menu_mode(true);
  EXPECT_FALSE(hud->is_over_ui(mode_at));
}

TEST_F(GameHudTest, F1TogglesTheHelpAndF2TheTouchMode) {
  build();
  EXPECT_TRUE(hud->help_panel()->is_visible());
  press(eng::Key::F1);
  EXPECT_FALSE(hud->help_panel()->is_visible());
  EXPECT_TRUE(hud->help_toggled());
  press(eng::Key::F1);
  EXPECT_TRUE(hud->help_panel()->is_visible());
  press(eng::Key::F2);
  EXPECT_TRUE(TouchMode::enabled());
  EXPECT_EQ(hud->button("mode")->text, "Режим ПК");
  EXPECT_EQ(hud->help_label()->line_count(), 13);
  press(eng::Key::F2);
  EXPECT_FALSE(TouchMode::enabled());
  EXPECT_EQ(hud->help_label()->line_count(), 15);
}

TEST_F(GameHudTest, ThePcHelpHidesAfterFortyFiveSecondsOfPlayUnlessToggled) {
  build();
  hud->set_menu_mode(true);
  frames(60, 1.0);
  EXPECT_TRUE(hud->help_panel()->is_visible()) << "menus do not count";
  hud->set_menu_mode(false);
  frames(44, 1.0);
  EXPECT_TRUE(hud->help_panel()->is_visible());
  frames(2, 1.0);
  EXPECT_FALSE(hud->help_panel()->is_visible());

  // Opened again by the player, it stays.
  press(eng::Key::F1);
  frames(100, 1.0);
  EXPECT_TRUE(hud->help_panel()->is_visible());
}

TEST_F(GameHudTest, TheSummitViewHidesTheOverlayShowsTheMaskAndFadesTheCard) {
  build();
  hud->show_event("Тост", 3.0f);
  frames();
  const float toast_left = hud->toast_time();
  hud->finale_begin();
  EXPECT_TRUE(hud->is_finale());
  EXPECT_FALSE(hud->root()->is_visible_in_tree());
  EXPECT_FALSE(hud->top_bar()->is_visible_in_tree());
  EXPECT_FALSE(hud->summit_view()->card()->is_visible());

  SummitView* view = hud->summit_view();
  hud->finale_mask(1.0f);
  EXPECT_TRUE(view->mask()->is_visible());
  EXPECT_FLOAT_EQ(view->mask()->get_float("alpha"), 1.0f);
  EXPECT_NEAR(view->mask()->get_float("ratio"), W / H, 1e-4f);
  hud->finale_mask(0.5f);
  EXPECT_TRUE(view->mask()->is_visible());
  EXPECT_FLOAT_EQ(view->mask()->get_float("alpha"), 0.5f);
  hud->finale_mask(0.001f);
  EXPECT_FALSE(view->mask()->is_visible());

  // Zone banners are dropped, the game title is not; toasts and titles keep their time.
  hud->show_zone("ШАХТЁРСКИЙ ПОЯС", "облака");
  EXPECT_EQ(hud->title_label()->text, "ТЕЗ-0: СПИРАЛЬ");
  frames(30);
  EXPECT_FLOAT_EQ(hud->toast_time(), toast_left);

  hud->finale_card("Время: 12:34");
  EXPECT_TRUE(view->card()->is_visible());
  EXPECT_EQ(view->text_label()->text, "Время: 12:34");
  EXPECT_EQ(view->head_label()->text, "ТЕЗ-0 ПОКОРЁН!");
  EXPECT_FLOAT_EQ(view->card_opacity(), 0.0f);
  frames(1, 0.2);
  EXPECT_NEAR(view->card_opacity(), 0.3f, 1e-5f);
  frames(1, 0.4);
  EXPECT_NEAR(view->card_opacity(), 0.9f, 1e-5f);
  frames(1, 0.4);
  EXPECT_FLOAT_EQ(view->card_opacity(), 1.0f);
  EXPECT_FLOAT_EQ(view->card()->modulate.a, 1.0f);
  // The card keeps the screen's centre: 660 px wide, its top 40 px above the middle.
  ui->update_layout();
  EXPECT_NEAR(view->card()->global_rect().position.y, H * 0.5f - 40.0f, 0.5f);
  EXPECT_NEAR(view->card()->global_rect().center().x, W * 0.5f, 0.5f);
  EXPECT_GE(view->card()->global_rect().size.x, 660.0f);

  // The touch wording reaches the card's foot line.
  set_touch(true);
  EXPECT_EQ(view->foot_label()->text, "Тап — вернуться на вершину");
  set_touch(false);

  hud->finale_end();
  EXPECT_FALSE(hud->is_finale());
  EXPECT_TRUE(hud->root()->is_visible_in_tree());
  EXPECT_FALSE(view->mask()->is_visible());
  EXPECT_FALSE(view->card()->is_visible());
  // A menu open when the view ends keeps the overlay hidden.
  hud->finale_begin();
  hud->set_menu_mode(true);
  hud->finale_end();
  EXPECT_FALSE(hud->root()->is_visible_in_tree());
  hud->set_menu_mode(false);
  EXPECT_TRUE(hud->root()->is_visible_in_tree());
}

TEST_F(GameHudTest, TheSummitFinaleDrivesTheSummitView) {
  scene.tree.add_service(eng::Renderer::create_null());
  build();
  auto* binoculars = scene.root()->make_child<Binoculars>();
  binoculars->set_position(eng::Vector3(1.0f, 0.0f, 0.0f));
  auto* finale = scene.root()->make_child<Finale>();
  finale->binoculars = binoculars;
  binoculars->finale = finale;
  auto step = [&] {
    scene.ticks(1);
    frames();
  };
  step();
  ASSERT_TRUE(binoculars->can_interact(*climber));
  binoculars->interact(*climber);
  step();
  ASSERT_TRUE(finale->active);
  EXPECT_TRUE(hud->is_finale());
  EXPECT_FALSE(hud->root()->is_visible_in_tree());
  EXPECT_TRUE(hud->summit_view()->mask()->is_visible());
  // Through the binoculars, then round the mountain with the mask gone, then the card.
  for (int i = 0; i < 60 * 6 && finale->phase == Finale::Phase::BINOCULARS; ++i) step();
  EXPECT_EQ(finale->phase, Finale::Phase::ORBIT);
  EXPECT_FALSE(hud->summit_view()->mask()->is_visible());
  for (int i = 0; i < 60 * 20 && finale->phase == Finale::Phase::ORBIT; ++i) step();
  ASSERT_EQ(finale->phase, Finale::Phase::CARD);
  EXPECT_TRUE(hud->summit_view()->card()->is_visible());
  EXPECT_FALSE(hud->summit_view()->text_label()->text.empty());
  for (int i = 0; i < 60; ++i) step();
  EXPECT_FLOAT_EQ(hud->summit_view()->card_opacity(), 1.0f);
  // The closing press hands the overlay back.
  input->action_press("jump");
  scene.ticks(1);
  input->action_release("jump");
  for (int i = 0; i < 60; ++i) step();
  EXPECT_FALSE(finale->active);
  EXPECT_FALSE(hud->is_finale());
  EXPECT_TRUE(hud->root()->is_visible_in_tree());
  EXPECT_FALSE(hud->summit_view()->card()->is_visible());
}

TEST_F(GameHudTest, StandsStillWhileTheTreeIsPaused) {
  build();
  hud->show_event("Тост", 2.0f);
  frames();
  const float left = hud->toast_time();
  scene.tree.set_paused(true);
  frames(30);
  EXPECT_FLOAT_EQ(hud->toast_time(), left);
  scene.tree.set_paused(false);
  frames(30);
  EXPECT_NEAR(hud->toast_time(), left - 0.5f, 1e-4f);
}

}  // namespace
}  // namespace tez::test
