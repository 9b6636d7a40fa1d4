// The co-op layer of the in-game overlay ("TeamHud"), drawn above the rest of it: the race
// countdown with its start burst and the race timer with the player's place by height; the
// team's height bar with one dot per climber; the emote wheel while the emote key is held;
// the signal buttons in touch mode; and the team finale with a card per climber once the team
// is on the summit or a race is won. It covers the screen without taking the pointer itself;
// its buttons and the finale do. The only member of the group "team_hud"; also the emote
// wheel the keyboard input source opens and closes.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "coop/emotes.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "player/i_emote_wheel.h"
#include "ui/i_team_hud.h"

namespace tez {

class Climber;
class GameHUD;
class Team;

class TeamHud : public eng::Control, public ITeamHud, public IEmoteWheel {
 public:
  static constexpr std::string_view NAME = "TeamHud";
  // The height at the top of the team's height bar: the observatory (m).
  static constexpr float H_MAX = 162.0f;
  // The emote wheel's radius, and the pointer length under which it picks the smart signal (px).
  static constexpr float WHEEL_R = 118.0f;
  static constexpr float WHEEL_DEAD = 34.0f;
  // Seconds "ВПЕРЁД!" stays after the start, and of its last part that fades.
  static constexpr float BURST_TIME = 1.2f;
  static constexpr float BURST_FADE = 0.4f;
  // A pop shrinks from this scale to 1 over POP_TIME seconds.
  static constexpr float POP_SCALE = 1.6f;
  static constexpr float POP_TIME = 0.25f;
  // Close dots on the height bar move this far sideways (times the size factor).
  static constexpr float DOT_SHIFT = 16.0f;
  // Every pointer point this close to a button counts as on it (px).
  static constexpr float BUTTON_MARGIN = 6.0f;
  static constexpr std::string_view GO_TEXT = "ВПЕРЁД!";
  static constexpr std::string_view READY_TEXT = "На старт…";
  static constexpr std::string_view SIGNAL_TEXT = "Сигнал";
  static constexpr std::string_view RESTART_TEXT = "Новая гонка";

  // The emote wheel, shared by every overlay and read without one.
  static inline bool wheel_open = false;
  static inline int wheel_choice = Emotes::SMART;
  static inline eng::Vector2 wheel_pointer{0.0f, 0.0f};

  explicit TeamHud(std::string name = std::string(NAME));
  ~TeamHud() override;

  // The overlay that owns this one (set before it enters the tree).
  eng::Handle<GameHUD> hud;

  // IEmoteWheel: opens with the smart choice and the pointer at the centre; closing answers
  // the choice (0 for cancel).
  void open_wheel() override;
  int close_wheel() override;
  // The wheel's pick for a pointer (screen y down): smart near the centre, ping up to 50°
  // either side of straight up, wave to the left, help to the right, cancel downward.
  static int choice_for(const eng::Vector2& pointer);
  // Adds a mouse motion to the wheel pointer (kept within WHEEL_R) and picks again.
  static void move_wheel(const eng::Vector2& motion);

  // Where each dot of the height bar sits for heights sorted lowest first: x is the sideways
  // shift, y the screen y, on a bar from y0 (0 m) to y1 (H_MAX) at size factor s.
  static std::vector<eng::Vector2> dot_places(std::span<const float> heights, float y0, float y1, float s);
  // The size factor of the height bar for a screen height.
  static float size_factor(float screen_height);
  // The race timer's text for a team and the local climber (none when it plays no part).
  static std::string timer_text(const Team& team, const Climber* local);

  // ITeamHud
  void show_finale(const TeamSummary& summary) override;
  void hide_finale() override;
  bool is_finale_open() const override;
  bool is_over_ui(const eng::Vector2& point) const override;

  // One rendered frame (the tree calls it while not paused).
  void update(double dt);

  // --- inspection -----------------------------------------------------------------------------
  eng::Label* count_label() const { return _count.get(); }
  eng::Label* timer_label() const { return _timer.get(); }
  eng::Button* signal_button() const { return _signal.get(); }
  eng::HBoxContainer* emote_row() const { return _row.get(); }
  // The row's button for PING, WAVE or HELP.
  eng::Button* emote_button(int kind) const;
  eng::Control* finale() const { return _finale.get(); }
  eng::Label* finale_head() const { return _head.get(); }
  eng::Label* finale_sub() const { return _sub.get(); }
  eng::HBoxContainer* cards() const { return _cards.get(); }
  eng::Button* restart_button() const { return _restart.get(); }
  eng::Button* close_button() const { return _close.get(); }
  // The countdown number last shown (-1 for none) and the burst time left.
  int shown_count() const { return _shown; }
  float burst_time() const { return _burst; }
  // The height bar and the wheel are drawn this frame.
  bool bar_shown() const { return _bar_shown; }
  bool wheel_shown() const { return _wheel_shown; }

 protected:
  void _ready() override;
  void _process(double dt) override;
  void _draw(eng::Canvas& canvas) override;

 private:
  void _build_labels();
  void _build_signals();
  void _build_finale();
  eng::Button* _button(eng::Node* parent, const std::string& name, const std::string& caption,
                       const eng::Color& border);
  void _add_card(const TeamSummary::Card& card, bool race);
  bool _menu_up() const;
  bool _on_event(const eng::InputEvent& event);
  void _race(const Team* team, bool menu, double dt);
  void _pop(std::string_view text, const eng::Color& color);
  void _set_count_size(float size);
  void _press_restart();
  void _draw_bar(eng::Canvas& canvas, const Team& team);
  void _draw_wheel(eng::Canvas& canvas);

  eng::Handle<eng::Label> _count;
  eng::Handle<eng::Label> _timer;
  eng::Handle<eng::Button> _signal;
  eng::Handle<eng::HBoxContainer> _row;
  std::array<eng::Handle<eng::Button>, 3> _emotes;
  eng::Handle<eng::Control> _finale;
  eng::Handle<eng::Label> _head;
  eng::Handle<eng::Label> _sub;
  eng::Handle<eng::HBoxContainer> _cards;
  eng::Handle<eng::Button> _restart;
  eng::Handle<eng::Button> _close;

  int _shown = -1;
  float _burst = 0.0f;
  int _seen_phase = -1;
  // Seconds since the last pop (past POP_TIME once it has settled).
  float _pop_age = POP_TIME;
  bool _bar_shown = false;
  bool _wheel_shown = false;
  // The tier tops as heights (m).
  std::vector<float> _marks;
};

}  // namespace tez
