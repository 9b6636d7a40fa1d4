// The in-game overlay ("HUD"): drawn over the 3D view while the player climbs, bound to the
// first local climber. It shows the climber's state and a hint of what to try next, the height
// with the lit camps, found caches and run time, a toast for every climber and rope event, the
// game title and the zone banners, a help panel, a notice while the pointer is free, the aim
// gauge and a top bar of buttons (warp to a friend's camp, to the checkpoint, help, controls,
// menu), and on the summit the binocular view with its card. Every call the game makes on the
// group "hud" lands here. Hidden while a menu covers the game; paused with the tree.
//
// Its children draw in this order: the root with the lines, the help and the gauge; the touch
// controls ("TouchControls", when present); the top bar; the summit view. The unlock banner
// and the team overlay take their places above the top bar and last.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/i_touch_mode_listener.h"
#include "engine/core/signal.h"
#include "engine/ui/button.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/ui_layer.h"
#include "ui/hud_gauge.h"
#include "ui/i_finale_view.h"
#include "ui/i_hud.h"
#include "ui/i_hud_hints.h"
#include "ui/i_hud_hit_test.h"
#include "ui/i_hud_modes.h"
#include "ui/i_split_hud.h"
#include "ui/i_zone_banner.h"
#include "ui/summit_view.h"
#include "ui/unlock_banner.h"
#include "world/i_unlock_banner.h"

namespace tez {

class BelayRope;
class Climber;
class ITouchControls;

class GameHUD : public eng::UiLayer,
                public IHud,
                public IHudModes,
                public IHudHints,
                public IHudHitTest,
                public ISplitHud,
                public IZoneBanner,
                public IFinaleView,
                public IUnlockBanner,
                public ITouchModeListener {
 public:
  using HudGauge = tez::HudGauge;

  static constexpr int LAYER = 10;
  static constexpr std::string_view GROUP = "hud";
  static constexpr std::string_view MASK_SHADER = SummitView::MASK_SHADER;

  // One caption per climber state, in State order.
  static constexpr std::array<std::string_view, 6> STATE_NAMES = {
      "На земле", "В полёте", "На стене · ноги в упоре", "Вис · маятник", "Вылезаю наверх", "На верёвке",
  };
  static constexpr std::array<std::string_view, 15> HELP_TEXT = {
      "ЛКМ / ПКМ — левая / правая рука (держать)",
      "Мышь — камера · колесо — дистанция",
      "WASD — ходьба / раскачка / ноги на стене",
      "Shift — подтянуться на руках / по верёвке",
      "C — магнезия свободной рукой",
      "E — пристегнуться к кольцу · пнуть лестницу · отвязать люльку",
      "Ctrl / Q — поджать ноги (в висе над препятствиями)",
      "Пар: держись за трубу, пока клапан молчит · раскалённая — обжигает",
      "Водопад смывает магнезию · в порыв ветра держись двумя руками",
      "Лёд скользкий · сосулька ломается, если прыгнуть на неё с разбега",
      "На вершине: E у бинокля — вид на весь пройденный путь",
      "Space — прыжок · толчок ногами · динамо · вылезти",
      "Кооп: G — сигнал (держать — колесо) · 1 «Сюда!» · 2 «Привет!» · 3 «Держи меня!»",
      "R — к чекпоинту · F1 — справка · F3 — отладка",
      "Esc — меню и пауза (Гардероб, костры, сложность)",
  };
  static constexpr std::array<std::string_view, 13> HELP_TEXT_TOUCH = {
      "Джойстик (слева, где коснулся) — ходьба · на стене ноги и шаги · в висе раскачка,",
      "    вверх — подтянуться / по верёвке · наклон выбирает следующий зацеп",
      "Тап «Левая» / «Правая рука» — схватиться и держать (держит сама!)",
      "    джойстик к зацепу + тап — перехватиться · тап без джойстика — отпустить",
      "Кольцо-прицел — зацеп, к которому потянется рука (зелёное — достаю)",
      "«Авто-шаг» (держать) — руки по очереди перехватываются по джойстику",
      "«Прыжок» — прыжок · толчок ногами · рывок-динамо · вылезти наверх",
      "    в полёте руки сами ловят зацеп рядом",
      "«Магнезия» и «Карабин» раздуваются, когда нужны",
      "Свайп по экрану — камера (сама поворачивает вдоль стены) · щипок — дистанция",
      "Сенсорные поблажки: руки устают вдвое медленнее, гнилые балки держат 3,5–4 с",
      "Кооп: «Сигнал» — метка «Сюда!», «Привет!», «Держи меня!»",
      "«Меню» (сверху) — пауза, гардероб, костры и сложность",
  };
  static constexpr std::string_view TITLE = "ТЕЗ-0: СПИРАЛЬ";
  static constexpr std::string_view SUBTITLE = "Доберись по спирали до обсерватории на вершине";
  static constexpr std::string_view CURSOR_NOTICE = "Курсор свободен — кликни по окну, чтобы продолжить";
  // Seconds: the title at start, a title or zone banner later, the PC help before it hides.
  static constexpr float START_TITLE_TIME = 5.0f;
  static constexpr float BANNER_TIME = 4.5f;
  static constexpr float HELP_AUTO_HIDE = 45.0f;
  static constexpr float DEFAULT_TOAST = 2.2f;
  // The progress counters are rebuilt this often (s).
  static constexpr float COUNTERS_EVERY = 0.5f;
  // Rendered frames the warp button holds "team_warp" down.
  static constexpr int WARP_HOLD_FRAMES = 3;
  // The observatory's height above the base camp, and the ground's offset in the height read (m).
  static constexpr float SUMMIT_HEIGHT = 162.0f;
  static constexpr float FLOOR_OFFSET = 0.6f;
  // Above this height near the second mountain the line measures to its peak (m).
  static constexpr float SECOND_PEAK_FROM = 100.0f;
  // A top-bar button counts this much larger for the touch controls (px).
  static constexpr float BUTTON_MARGIN = 6.0f;

  explicit GameHUD(std::string name = "HUD");
  ~GameHUD() override;

  // The bound climber, empty until found (and again once it is gone).
  eng::Handle<Climber> climber;
  // The touch controls and the team overlay, once their parts of the game exist.
  eng::Handle<eng::Control> touch_controls;
  eng::Handle<eng::Node> team_hud;

  // IHud
  void show_event(std::string_view text, float seconds) override;
  void show_event(std::string_view text) { show_event(text, DEFAULT_TOAST); }
  // IZoneBanner
  void show_zone(std::string_view title, std::string_view subtitle) override;
  // IUnlockBanner: queues the banner of a newly unlocked item.
  void show_unlock(std::string_view item_id, std::string_view reason) override;
  void show_unlock(std::string_view item_id) { show_unlock(item_id, ""); }
  static constexpr double UNLOCK_TIME = UnlockBanner::TIME;
  // IHudModes
  void show_title() override;
  void set_menu_mode(bool on) override;
  bool is_menu_mode() const override { return _menu_mode; }
  bool is_finale() const override { return _summit; }
  // ISplitHud
  void set_split(bool on) override;
  // IHudHints
  std::string hint_for(const Climber* climber) override;
  // IHudHitTest
  bool is_over_ui(const eng::Vector2& screen_point) const override;
  // IFinaleView
  void finale_begin() override;
  void finale_mask(float alpha) override;
  void finale_card(std::string_view text) override;
  void finale_end() override;
  // ITouchModeListener
  void on_touch_mode_changed(bool on) override;

  // One frame of the overlay (the tree calls it every rendered frame while not paused).
  void update(double dt);
  // Shows or hides the help panel as the player asks; it no longer hides by itself.
  void toggle_help();
  // The progress counters as they read now: lit camps, found caches, run time.
  static std::string counters_text();
  // The two-line height read for a climber at that position, with the counters after it.
  static std::string altitude_text(const eng::Vector3& position, std::string_view counters);

  // --- inspection -----------------------------------------------------------------------------
  eng::Control* root() const { return _root.get(); }
  HudGauge* gauge() const { return _gauge.get(); }
  eng::Label* state_label() const { return _state.get(); }
  eng::Label* hint_label() const { return _hint.get(); }
  eng::Label* altitude_label() const { return _altitude.get(); }
  eng::Label* toast_label() const { return _toast.get(); }
  eng::Label* title_label() const { return _title.get(); }
  eng::Label* subtitle_label() const { return _subtitle.get(); }
  eng::Label* cursor_label() const { return _cursor.get(); }
  eng::PanelContainer* help_panel() const { return _help.get(); }
  eng::Label* help_label() const { return _help_label.get(); }
  eng::HBoxContainer* top_bar() const { return _bar.get(); }
  // "warp", "checkpoint", "help", "mode" or "menu"; nullptr for another key.
  eng::Button* button(std::string_view key) const;
  SummitView* summit_view() const { return _summit_view.get(); }
  UnlockBanner* unlock_banner() const { return _unlock.get(); }
  float toast_time() const { return _toast_time; }
  float title_time() const { return _title_time; }
  bool help_toggled() const { return _help_toggled; }
  bool is_split() const { return _split; }

 protected:
  void _ready() override;
  void _process(double dt) override;
  bool _unhandled_input(const eng::InputEvent& event) override;

 private:
  void _build_root();
  void _build_top_bar();
  eng::Button* _bar_button(const std::string& key, const std::string& caption);
  void _place_lines(bool touch);
  void _apply_layers();
  bool _lines_shown() const;
  void _bind(Climber& c);
  void _unbind();
  void _hook_rope(BelayRope& rope);
  void _on_checkpoint(const std::string& title);
  void _press_warp();
  void _press_checkpoint();
  void _open_menu();
  ITouchControls* _touch() const;
  bool _team_finale_open() const;
  void _step(Climber& c, double dt);

  eng::Handle<eng::Control> _root;
  eng::Handle<HudGauge> _gauge;
  eng::Handle<eng::Label> _state;
  eng::Handle<eng::Label> _hint;
  eng::Handle<eng::Label> _altitude;
  eng::Handle<eng::Label> _toast;
  eng::Handle<eng::Label> _title;
  eng::Handle<eng::Label> _subtitle;
  eng::Handle<eng::Label> _cursor;
  eng::Handle<eng::PanelContainer> _help;
  eng::Handle<eng::Label> _help_label;
  eng::Handle<eng::HBoxContainer> _bar;
  eng::Handle<eng::Button> _warp;
  eng::Handle<eng::Button> _checkpoint;
  eng::Handle<eng::Button> _help_button;
  eng::Handle<eng::Button> _mode;
  eng::Handle<eng::Button> _menu;
  eng::Handle<SummitView> _summit_view;
  eng::Handle<UnlockBanner> _unlock;
  // The bound climber's rope events, cut when the climber goes.
  std::vector<eng::Connection> _rope_links;

  float _toast_time = 0.0f;
  float _title_time = START_TITLE_TIME;
  bool _bound = false;
  bool _rope_hooked = false;
  bool _menu_mode = false;
  bool _summit = false;
  bool _split = false;
  float _counters_timer = 0.0f;
  std::string _counters;
  float _help_timer = HELP_AUTO_HIDE;
  bool _help_toggled = false;
  int _warp_release = 0;
};

}  // namespace tez
