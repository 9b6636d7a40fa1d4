// The menu layer: the title menu over the animated camp scene and the pause menu over the
// game. One screen shows at a time ("main", "camps", "difficulty", "confirm", and the places
// of "coop" and "lobby"); a shade darkens the left of the screen behind the menu column, and a
// black fade above everything carries every warp and camera cut. It draws over the in-game
// overlay and keeps running, fading and tapping while the game is paused.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/i_save_listener.h"
#include "core/i_touch_mode_listener.h"
#include "coop/coop_net.h"
#include "engine/scene/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gradient_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/v_box_container.h"
#include "ui/big_button.h"
#include "ui/wardrobe_panel.h"

namespace tez {

class CoopSession;
class ICoopMenuFlow;
class IMenuFlow;
struct RoomInfo;


class MainMenu : public eng::UiLayer, public ISaveListener, public ITouchModeListener {
 public:
  static constexpr int LAYER = 20;
  // The column of the column screens: width and distances from the left, top and bottom.
  static constexpr float COLUMN_WIDTH = 600.0f;
  static constexpr float COLUMN_LEFT = 70.0f;
  static constexpr float COLUMN_TOP = 40.0f;
  static constexpr float COLUMN_BOTTOM = 30.0f;
  static constexpr float COLUMN_GAP = 9.0f;
  // Fades (s): the first opening clears from black; later openings clear what is left.
  static constexpr double FIRST_FADE = 1.4;
  static constexpr double REOPEN_FADE = 0.4;
  static constexpr double FADE_OUT = 0.35;
  static constexpr double FADE_HOLD = 0.12;
  static constexpr double FADE_IN = 0.55;
  // A flash clears this many times slower than it darkens.
  static constexpr double FLASH_CLEAR = 1.4;
  static constexpr std::string_view TITLE = "ТЕЗ-0: СПИРАЛЬ";
  static constexpr std::string_view PAUSE_TITLE = "ПАУЗА";
  static constexpr std::string_view SUBTITLE = "Физическое скалолазание по спирали до обсерватории — 162 м вверх";
  static constexpr std::string_view PAUSE_SUBTITLE = "Игра остановлена · прогресс сохранён";

  explicit MainMenu(std::string name = "MainMenu");
  ~MainMenu() override;

  // The game's spine (an IMenuFlow), set by its maker.
  eng::Handle<eng::Node> flow;

  // Shows the layer as the title menu (in_game false) or the pause menu on that screen.
  void open(bool in_game, std::string_view screen = "main");
  // Hides the layer.
  void close();
  void show_screen(std::string_view name);
  // One step back: to "main" from any other screen; on "main" the pause menu resumes.
  void back();
  // Black in fade_out s (clicks blocked), the action, a short hold, clear in fade_in s. A
  // running fade is cut where it stands (its action, if still due, runs at once).
  void fade_through(std::function<void()> action, double fade_out = FADE_OUT, double fade_in = FADE_IN);
  // A short black flash round the action (camera cuts); the action runs at once while
  // another fade runs. Clicks go through.
  void flash_fade(double seconds, std::function<void()> action);

  void on_save_changed(std::string_view what) override;
  void on_touch_mode_changed(bool on) override;

  // --- inspection -----------------------------------------------------------------------------
  bool is_open() const;
  bool in_game() const { return _in_game; }
  const std::string& screen() const { return _screen; }
  // The screen's root control, nullptr for an unknown name.
  eng::Control* screen_node(std::string_view name) const;
  // A button by its key ("resume", "new", ..., "camps_back", "confirm_no"), or nullptr.
  eng::Button* button(std::string_view key) const;
  BigButton* big_button(std::string_view key) const;
  eng::Label* title_label() const { return _title.get(); }
  eng::Label* subtitle_label() const { return _subtitle.get(); }
  eng::Label* stats_label() const { return _stats.get(); }
  WardrobePanel* wardrobe() const { return _wardrobe.get(); }
  // The camp rows as last built, in list order, with their camp ids.
  std::vector<BigButton*> camp_rows() const;
  const std::vector<std::string>& camp_row_ids() const { return _row_ids; }
  // The difficulty cards in level order (normal, easy, hard).
  std::vector<eng::Button*> difficulty_cards() const;
  // The black fade's opacity 0..1, whether a fade animation runs, whether it blocks the mouse.
  float fade_alpha() const;
  bool is_fading() const { return _fade_tween && _fade_tween->is_running(); }
  bool fade_blocks_mouse() const;

  // The main screen's texts and visibility as the rules give them now.
  void refresh_main();
  void refresh_difficulty();

  // --- the co-op screens ("coop" and "lobby") --------------------------------------------------
  static constexpr std::size_t NAME_CHARS = 16;
  static constexpr std::size_t CODE_CHARS = 24;
  // Rooms the list shows at most.
  static constexpr int ROOMS_SHOWN = 3;
  // The shown screen follows the session and the network layer (nothing while hidden).
  void refresh_coop();
  void set_coop_status(const std::string& text);
  void refresh_rooms();
  void refresh_lobby();
  // The next start camp whose fire burns (not for a client).
  void cycle_start_camp();
  // Joins by the code field's text.
  void join_by_code();
  eng::LineEdit* name_field() const { return _name_field.get(); }
  eng::LineEdit* code_field() const { return _code_field.get(); }
  eng::Label* coop_status_label() const { return _coop_status.get(); }
  // The room buttons as last built, in list order (none while the list is empty).
  std::vector<eng::Button*> room_buttons() const;
  eng::Control* room_box() const { return _room_box.get(); }
  const std::string& room_signature() const { return _room_sig; }
  eng::Label* lobby_code_label() const { return _lobby_code.get(); }
  eng::Label* lobby_sub_label() const { return _lobby_sub.get(); }
  eng::Label* lobby_hint_label() const { return _lobby_hint.get(); }
  eng::Control* roster_box() const { return _roster_box.get(); }

  // One roster row: its two lines and the colour of its strip.
  struct RosterRow {
    std::string top;
    std::string bottom;
    eng::Color strip;
    bool filled = false;
  };
  static RosterRow roster_row(const CoopSession& session, int slot);
  // What the room list is built from: address, name and player count of each room in order.
  static std::string room_signature_of(const std::vector<RoomInfo>& rooms);

 protected:
  void _ready() override;

 private:
  IMenuFlow* _flow() const;
  eng::Control* _add_screen(const std::string& name, bool column);
  eng::VBoxContainer* _column(eng::Control* screen) const;
  BigButton* _big(eng::Node* parent, const std::string& key, const std::string& title, std::function<void()> action,
                  const std::string& subtitle = "");
  void _keep(const std::string& key, eng::Button* b);
  void _build_main();
  void _build_confirm();
  void _build_camps();
  void _build_difficulty();
  void _build_wardrobe();
  void _rebuild_camp_rows();
  void _focus_later(eng::Control* target, bool also_in_touch_mode);
  void _set_fade(float alpha);
  // Starts a new fade animation from the current opacity, cutting the running one.
  eng::Tween& _new_fade();
  void _run_pending();
  void _fit_cards();
  ICoopMenuFlow* _coop_flow() const;
  void _build_coop();
  void _build_lobby();
  void _show_coop();
  void _show_lobby();
  // The name field's text becomes the session's player name, and the preferences are written.
  void _apply_name();
  void _join_room(const std::string& ip, int port);
  // After a host or join: the lobby on OK, else the layer's status (or no_net without a layer).
  void _entered(CoopNet::Error err, std::string_view no_net);
  void _process(double dt) override;
  // A column taller than the view shrinks, from its top left, until it fits.
  void _fit_column(std::string_view screen);
  // The same for the main screen, measured as laid out (its wrapped texts).
  void _fit_main_column();
  // Gamepad buttons while a local lobby shows: A joins (or starts for the first gamepad
  // player once two play), B leaves, Y changes outfit; every one is eaten.
  bool _lobby_pad(const eng::InputEvent& event);

  bool _in_game = false;
  bool _opened_once = false;
  std::string _screen = "main";
  eng::Handle<eng::Control> _root;
  eng::Handle<eng::GradientRect> _shade;
  eng::Handle<eng::ColorRect> _fade;
  std::unordered_map<std::string, eng::Handle<eng::Control>> _screens;
  std::unordered_map<std::string, eng::Handle<eng::Button>> _buttons;
  eng::Handle<eng::Label> _title;
  eng::Handle<eng::Label> _subtitle;
  eng::Handle<eng::Label> _stats;
  eng::Handle<WardrobePanel> _wardrobe;
  eng::Handle<eng::VBoxContainer> _rows;
  std::vector<eng::Handle<BigButton>> _row_buttons;
  std::vector<std::string> _row_ids;
  std::vector<eng::Handle<eng::Button>> _cards;
  std::shared_ptr<eng::Tween> _fade_tween;
  eng::Handle<eng::LineEdit> _name_field;
  eng::Handle<eng::LineEdit> _code_field;
  eng::Handle<eng::VBoxContainer> _room_box;
  std::vector<eng::Handle<eng::Control>> _room_items;
  std::vector<eng::Handle<eng::Button>> _room_buttons;
  std::string _room_sig = "-";
  eng::Handle<eng::Label> _coop_status;
  eng::Handle<eng::Label> _lobby_code;
  eng::Handle<eng::Label> _lobby_sub;
  eng::Handle<eng::Label> _lobby_hint;
  eng::Handle<eng::VBoxContainer> _roster_box;
  // The running fade's action while it is still due.
  std::function<void()> _pending;
};

}  // namespace tez
