/*
 * Builds the in-game overlay in code and refreshes it each frame from the local climber. _ready
 * creates the nodes; update then either looks for a climber to bind or steps the bound one.
 * Signals of the climber and its rope end in show_event, which only stores a text and a time, and
 * _step does the countdown and the fading. Menu mode, the finale, split screen and touch mode all
 * bear on what is visible, so the setters store their flag and work visibility out again from the
 * flags together.
 */
#include "ui/game_hud.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "coop/team.h"
#include "core/difficulty.h"
#include "core/gear_catalog.h"
#include "core/save_game.h"
#include "core/sfx.h"
#include "core/touch_mode.h"
#include "engine/core/format.h"
#include "engine/core/utf8.h"
#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "game/i_game_flow.h"
#include "player/belay_rope.h"
#include "player/climber.h"
#include "player/input/touch_input.h"
#include "ui/context_hint.h"
#include "ui/hud_text.h"
#include "ui/i_team_hud.h"
#include "ui/i_touch_controls.h"
#include "ui/team_hud.h"
#include "ui/touch_controls.h"
#include "world/biome_director.h"
#include "world/vorn2.h"

namespace tez {

namespace {

using eng::Control;
using Side = Control::Side;

constexpr std::string_view LOCAL_CLIMBER = "local_climber";
constexpr std::string_view WARP_ACTION = "team_warp";
constexpr eng::Color BAR_FILL{0.06f, 0.07f, 0.12f, 0.7f};
constexpr eng::Color BAR_FRAME{0.86f, 0.68f, 0.3f, 1.0f};
constexpr eng::Color BAR_FRAME_HOVER{1.0f, 0.92f, 0.62f, 1.0f};
constexpr eng::Color BAR_PRESSED{0.36f, 0.26f, 0.07f, 0.92f};

std::string joined(std::span<const std::string_view> lines) {
  std::string out;
  for (std::string_view l : lines) {
    // The break is added only once there is some text: "a", "", "b" keeps its blank line, while
    // empty lines at the start vanish.
    if (!out.empty()) out += '\n';
    out += l;
  }
  return out;
}

std::string side_name(int side) { return side == Climber::LEFT ? "Левая" : "Правая"; }

// A zone title as the height line names it: its first letter, the rest in lower case.
std::string zone_name(std::string_view title) {
  // Case is changed per code point, because a Cyrillic letter takes two bytes in UTF-8. "ЛЕДНИК"
  // becomes "Ледник", and an empty title stays empty.
  std::u32string cps = eng::Utf8::to_code_points(title);
  for (std::size_t i = 1; i < cps.size(); ++i) cps[i] = eng::Utf8::to_lower(cps[i]);
  if (!cps.empty()) cps[0] = eng::Utf8::to_upper(cps[0]);
  return eng::Utf8::from_code_points(cps);
}

// A text shorter than the prefix simply compares unequal, since substr stops at its end.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A box of that size anchored at the horizontal centre of the top (top) or bottom edge, its
// top edge `from_edge` pixels below the top or above the bottom.
void place_centred(Control& c, bool top, float width, float height, float from_edge) {
  const float anchor = top ? 0.0f : 1.0f;
  c.set_anchor(Side::LEFT, 0.5f);
  c.set_anchor(Side::RIGHT, 0.5f);
  c.set_anchor(Side::TOP, anchor);
  c.set_anchor(Side::BOTTOM, anchor);
  // At the bottom the offset is negative: 146 with a height of 28 spans from 146 to 118 px above
  // the screen's edge. A from_edge smaller than the height would push the box off the screen.
  const float y = top ? from_edge : -from_edge;
  c.set_offset(Side::LEFT, -width * 0.5f);
  c.set_offset(Side::RIGHT, width * 0.5f);
  c.set_offset(Side::TOP, y);
  c.set_offset(Side::BOTTOM, y + height);
  c.set_grow_direction(Control::GrowDirection::BOTH, Control::GrowDirection::END);
}

eng::StyleBox bar_box(const eng::Color& fill, const eng::Color& frame) {
  eng::StyleBox box = HudText::panel(16.0f, 16.0f, 8.0f, fill);
  box.set_border_width_all(3.0f);
  box.border_color = frame;
  return box;
}

}  // namespace

GameHUD::GameHUD(std::string name) : eng::UiLayer(std::move(name), LAYER) {}

GameHUD::~GameHUD() = default;

// --- construction ------------------------------------------------------------------------------

void GameHUD::_ready() {
  add_to_group(GROUP);
  set_process(true);
  set_process_unhandled_input(true);
  _build_root();
  auto* controls = make_child<TouchControls>("TouchControls");
  controls->hud = eng::Handle<eng::Node>(this);
  touch_controls = eng::Handle<eng::Control>(controls);
  _build_top_bar();
  _unlock = eng::Handle<UnlockBanner>(make_child<UnlockBanner>("UnlockBanner"));
  _summit_view = eng::Handle<SummitView>(make_child<SummitView>("SummitView"));
  TouchMode::init_default();
  add_to_group(TouchMode::LISTENERS);
  // Called by hand once so that texts and positions match the starting mode. It touches the gauge,
  // the lines, the help, the bar buttons and the summit view, so all of them must have been built
  // before this point.
  on_touch_mode_changed(TouchMode::enabled());
  // The mode change above leaves the panel's visibility alone, so a touch start has to hide it
  // here; on PC it starts open and _step closes it after a while.
  if (TouchMode::enabled()) _help->hide();
  // The team overlay goes last, above everything else of the overlay.
  auto made = std::make_unique<TeamHud>();
  // Has to be set before the next line, where the move leaves made empty.
  made->hud = eng::Handle<GameHUD>(this);
  team_hud = eng::Handle<eng::Node>(add_child(std::move(made)));
}

void GameHUD::_build_root() {
  auto* root = make_child<Control>("Root");
  root->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
  // Covers the whole screen, so it must let the mouse through to what lies beneath.
  root->mouse_filter = Control::MouseFilter::IGNORE;
  _root = eng::Handle<Control>(root);

  auto* gauge = root->make_child<HudGauge>("HudGauge");
  gauge->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
  _gauge = eng::Handle<HudGauge>(gauge);

  _state = eng::Handle<eng::Label>(HudText::label(root, "State", "", 22.0f));
  _hint = eng::Handle<eng::Label>(HudText::label(root, "Hint", "", 19.0f, HudText::PALE_YELLOW));

  eng::Label* altitude = HudText::label(root, "Altitude", "", 20.0f);
  altitude->horizontal_alignment = eng::TextAlign::RIGHT;
  altitude->set_anchor(Side::LEFT, 1.0f);
  altitude->set_anchor(Side::RIGHT, 1.0f);
  altitude->set_offset(Side::LEFT, -640.0f);
  altitude->set_offset(Side::RIGHT, -20.0f);
  altitude->set_offset(Side::TOP, 18.0f);
  altitude->set_offset(Side::BOTTOM, 78.0f);
  altitude->set_grow_direction(Control::GrowDirection::BEGIN, Control::GrowDirection::END);
  _altitude = eng::Handle<eng::Label>(altitude);

  eng::Label* toast = HudText::label(root, "Toast", "", 30.0f, HudText::GOLD);
  place_centred(*toast, true, 800.0f, 44.0f, 90.0f);
  // Starts transparent; from then on _step derives the alpha from _toast_time.
  toast->modulate.a = 0.0f;
  _toast = eng::Handle<eng::Label>(toast);

  eng::Label* title = HudText::label(root, "Title", std::string(TITLE), 64.0f);
  place_centred(*title, true, 1000.0f, 160.0f, 150.0f);
  _title = eng::Handle<eng::Label>(title);
  // A child of the title rather than of the root: it is placed against the title's lower edge,
  // from 40 to 6 px above it, and moves along with it. _step sets only the title's alpha.
  eng::Label* subtitle = HudText::label(title, "Subtitle", std::string(SUBTITLE), 24.0f);
  subtitle->set_anchor(Side::RIGHT, 1.0f);
  subtitle->set_anchor(Side::TOP, 1.0f);
  subtitle->set_anchor(Side::BOTTOM, 1.0f);
  subtitle->set_offset(Side::TOP, -40.0f);
  subtitle->set_offset(Side::BOTTOM, -6.0f);
  subtitle->set_grow_direction(Control::GrowDirection::BOTH, Control::GrowDirection::END);
  _subtitle = eng::Handle<eng::Label>(subtitle);

  eng::Label* cursor = HudText::label(root, "CursorNotice", std::string(CURSOR_NOTICE), 24.0f);
  for (Side s : {Side::LEFT, Side::TOP, Side::RIGHT, Side::BOTTOM}) cursor->set_anchor(s, 0.5f);
  cursor->set_offset(Side::LEFT, -400.0f);
  cursor->set_offset(Side::RIGHT, 400.0f);
  cursor->set_offset(Side::TOP, 60.0f);
  cursor->set_offset(Side::BOTTOM, 100.0f);
  cursor->set_grow_direction(Control::GrowDirection::BOTH, Control::GrowDirection::END);
  cursor->hide();
  _cursor = eng::Handle<eng::Label>(cursor);

  auto* help = root->make_child<eng::PanelContainer>("Help");
  help->mouse_filter = Control::MouseFilter::IGNORE;
  help->style = HudText::panel(12.0f, 16.0f, 12.0f);
  help->set_offset(Side::LEFT, 18.0f);
  help->set_offset(Side::TOP, 18.0f);
  help->set_offset(Side::RIGHT, 18.0f);
  help->set_offset(Side::BOTTOM, 18.0f);
  _help = eng::Handle<eng::PanelContainer>(help);
  // Left-aligned so the continuation lines of the touch help stand indented.
  eng::Label* help_label = HudText::label(help, "HelpLabel", joined(HELP_TEXT), 17.0f);
  help_label->horizontal_alignment = eng::TextAlign::LEFT;
  _help_label = eng::Handle<eng::Label>(help_label);
}

eng::Button* GameHUD::_bar_button(const std::string& key, const std::string& caption) {
  // Needs _bar, which _build_top_bar therefore assigns before it makes the first button.
  auto* b = _bar->make_child<eng::Button>(key, caption);
  // Without focus a bar button cannot be pressed by a key such as Space, which the climber uses
  // for moves.
  b->focus_mode = Control::FocusMode::NONE;
  b->font_size = 19.0f;
  b->outline_size = HudText::outline_for(19.0f);
  b->outline_color = HudText::OUTLINE;
  b->custom_minimum_size = eng::Vector2(0.0f, 50.0f);
  b->size_flags_vertical = Control::SIZE_SHRINK_BEGIN;
  eng::Theme& t = b->overrides();
  t.button_normal = bar_box(BAR_FILL, BAR_FRAME);
  t.button_hover = bar_box(BAR_FILL, BAR_FRAME_HOVER);
  t.button_pressed = bar_box(BAR_PRESSED, BAR_FRAME_HOVER);
  t.button_disabled = bar_box(BAR_FILL, BAR_FRAME);
  t.button_focus = eng::StyleBox::empty();
  t.font_color = HudText::WHITE;
  t.font_hover_color = eng::Color(1.0f, 0.96f, 0.84f, 1.0f);
  t.font_pressed_color = HudText::GOLD;
  return b;
}

void GameHUD::_build_top_bar() {
  auto* bar = make_child<eng::HBoxContainer>("TopBar");
  bar->mouse_filter = Control::MouseFilter::IGNORE;
  bar->set_anchor(Side::LEFT, 1.0f);
  bar->set_anchor(Side::RIGHT, 1.0f);
  bar->set_offset(Side::LEFT, -760.0f);
  bar->set_offset(Side::RIGHT, -18.0f);
  bar->set_offset(Side::TOP, 84.0f);
  bar->set_offset(Side::BOTTOM, 134.0f);
  // The buttons are packed against the right end of a 742 px strip that runs from 760 to 18 px off
  // the screen's right edge.
  bar->alignment = eng::BoxContainer::Alignment::END;
  bar->separation = 10.0f;
  _bar = eng::Handle<eng::HBoxContainer>(bar);

  eng::Button* warp = _bar_button("warp", "К костру друга");
  warp->pressed.connect(this, [this] { _press_warp(); });
  warp->hide();
  _warp = eng::Handle<eng::Button>(warp);
  eng::Button* checkpoint = _bar_button("checkpoint", "К чекпоинту");
  checkpoint->pressed.connect(this, [this] { _press_checkpoint(); });
  _checkpoint = eng::Handle<eng::Button>(checkpoint);
  eng::Button* help = _bar_button("help", "Справка");
  help->pressed.connect(this, [this] { toggle_help(); });
  _help_button = eng::Handle<eng::Button>(help);
  // The caption stays blank until on_touch_mode_changed fills it at the end of _ready.
  eng::Button* mode = _bar_button("mode", "");
  mode->pressed.connect(this, [this] { TouchMode::set_enabled(!TouchMode::enabled(), tree()); });
  _mode = eng::Handle<eng::Button>(mode);
  eng::Button* menu = _bar_button("menu", "Меню");
  menu->pressed.connect(this, [this] { _open_menu(); });
  // Hidden until _step finds a game flow whose menu is available.
  menu->hide();
  _menu = eng::Handle<eng::Button>(menu);
}

// Looks a bar button up by the key it was made with; an unknown key gives null, so callers must
// check.
eng::Button* GameHUD::button(std::string_view key) const {
  if (key == "warp") return _warp.get();
  if (key == "checkpoint") return _checkpoint.get();
  if (key == "help") return _help_button.get();
  if (key == "mode") return _mode.get();
  if (key == "menu") return _menu.get();
  return nullptr;
}

// --- layout and modes --------------------------------------------------------------------------

void GameHUD::_place_lines(bool touch) {
  // In touch mode the lines move to the top, the hint from 142 to 170 px and the state from 174 to
  // 204. On PC they sit above the bottom edge with the hint on top, 146 to 118 px and then 112 to
  // 82.
  if (touch) {
    place_centred(*_hint, true, 800.0f, 28.0f, 142.0f);
    place_centred(*_state, true, 600.0f, 30.0f, 174.0f);
  } else {
    place_centred(*_hint, false, 800.0f, 28.0f, 146.0f);
    place_centred(*_state, false, 600.0f, 30.0f, 112.0f);
  }
}

void GameHUD::_apply_layers() {
  // Both flags are read together so that closing the menu during the finale does not bring the
  // overlay back, nor does ending the finale under an open menu.
  const bool shown = !_menu_mode && !_summit;
  _root->set_visible(shown);
  _bar->set_visible(shown);
}

// In touch mode the lines and the open help panel share the top of the screen, so the lines give
// way.
bool GameHUD::_lines_shown() const { return !_split && !(TouchMode::enabled() && _help->is_visible()); }

void GameHUD::on_touch_mode_changed(bool on) {
  // The same rule as in set_split; whichever of the two changes last must arrive at the same
  // answer.
  _gauge->set_visible(!on && !_split);
  _checkpoint->set_visible(on);
  _help_button->set_visible(on);
  _mode->text = on ? "Режим ПК" : "Сенсорный режим (F2)";
  _help_label->text = on ? joined(HELP_TEXT_TOUCH) : joined(HELP_TEXT);
  _summit_view->set_foot(TouchMode::text(SummitView::FOOT));
  // Only hides the notice. Showing it again is left to _step, which also knows about the mouse and
  // the team finale.
  if (on) _cursor->hide();
  _place_lines(on);
}

void GameHUD::set_menu_mode(bool on) {
  _menu_mode = on;
  _apply_layers();
  // Leaving the menu brings the banner back only if an unlock is still being shown; otherwise an
  // idle banner would appear.
  if (_unlock) _unlock->set_visible(!on && _unlock->is_current());
  if (ITouchControls* t = _touch()) t->set_suspended(on);
}

void GameHUD::show_unlock(std::string_view item_id, std::string_view reason) {
  if (_unlock) _unlock->show_unlock(item_id, reason);
}

void GameHUD::set_split(bool on) {
  _split = on;
  _gauge->set_visible(!on && !TouchMode::enabled());
  _mode->set_visible(!on);
  // Hides or restores the lines at once, without waiting for the next _step, which applies the
  // same test.
  _state->set_visible(_lines_shown());
  _hint->set_visible(_lines_shown());
}

void GameHUD::toggle_help() {
  _help->set_visible(!_help->is_visible());
  // From here on the panel belongs to the player: _step no longer closes it by timer, even if it
  // is opened again.
  _help_toggled = true;
}

bool GameHUD::_unhandled_input(const eng::InputEvent& event) {
  auto* input = tree()->service<eng::Input>();
  if (!input) return false;
  if (input->event_is_action_pressed(event, "toggle_help")) {
    toggle_help();
    return true;
  }
  if (input->event_is_action_pressed(event, "toggle_touch")) {
    TouchMode::set_enabled(!TouchMode::enabled(), tree());
    return true;
  }
  return false;
}

// --- calls from the game -----------------------------------------------------------------------

void GameHUD::show_event(std::string_view text, float seconds) {
  _toast->text = TouchMode::text(text);
  // There is no queue: a new event replaces the current text and restarts the time, even if the
  // old one had longer to run.
  _toast_time = seconds;
}

void GameHUD::show_zone(std::string_view title, std::string_view subtitle) {
  // Crossing a zone during the finale must not leave a banner waiting to show once the finale
  // ends.
  if (_summit) return;
  _title->text = std::string(title);
  _subtitle->text = std::string(subtitle);
  // Zone banners and the game's title share one pair of labels and one countdown, so the later
  // call wins.
  _title_time = BANNER_TIME;
}

void GameHUD::show_title() {
  _title->text = std::string(TITLE);
  _subtitle->text = std::string(SUBTITLE);
  _title_time = BANNER_TIME;
}

std::string GameHUD::hint_for(const Climber* c) {
  if (!c) return {};
  return TouchMode::text(ContextHint::pc_text(*c));
}

bool GameHUD::is_over_ui(const eng::Vector2& point) const {
  for (const eng::Handle<eng::Button>* b : {&_mode, &_checkpoint, &_help_button, &_menu}) {
    const eng::Button* button = b->get();
    // Tests the whole chain of parents, because the menu and the finale hide the bar and not its
    // buttons. A button hidden that way must not claim the point.
    if (!button || !button->is_visible_in_tree()) continue;
    const float m = BUTTON_MARGIN;
    if (button->global_rect().grow(m, m, m, m).has_point(point)) return true;
  }
  // tree() is needed for the group query below; outside the tree the buttons alone decide.
  if (!is_inside_tree()) return false;
  for (const ITeamHud* team : tree()->members<ITeamHud>(ITeamHud::GROUP))
    if (team->is_over_ui(point)) return true;
  return false;
}

void GameHUD::finale_begin() {
  // While this is set, show_zone does nothing and _step stops early after fading the summit view.
  _summit = true;
  _apply_layers();
  _summit_view->begin();
}

void GameHUD::finale_mask(float alpha) {
  // Passes the width to height ratio, 1.78 at 1280 x 720; the lower bound of 1 avoids a division
  // by zero before the layer has a size.
  _summit_view->set_mask(alpha, size().x / std::max(size().y, 1.0f));
}

void GameHUD::finale_card(std::string_view text) { _summit_view->show_card(text); }

void GameHUD::finale_end() {
  _summit = false;
  _apply_layers();
  _summit_view->end();
}

// --- the climber -------------------------------------------------------------------------------

void GameHUD::_bind(Climber& c) {
  climber = eng::Handle<Climber>(&c);
  // The gauge keeps its own handle, so _bind and _unbind both have to update it.
  _gauge->climber = climber;
  c.checkpoint_reached.connect(this, [this](const std::string& title) { _on_checkpoint(title); });
  c.exhausted_changed.connect(this, [this](bool on) {
    // The signal also reports the end of exhaustion, which passes without a message.
    if (on) show_event("Руки забиты — отдыхай!", 2.0f);
  });
  c.hand_slipped.connect(this, [this](int side) { show_event(eng::fmt("%s рука соскользнула!", side_name(side)), 1.8f); });
  c.chalk_denied.connect(this, [this] { show_event("Освободи руку для магнезии", 1.5f); });
  c.knocked.connect(this, [this](const std::string& reason) { show_event(reason, 2.2f); });
  c.hand_burned.connect(this, [this](int side) {
    show_event(eng::fmt("%s рука обожглась о горячую трубу!", side_name(side)), 2.0f);
  });
  c.feet_blown.connect(this, [this] { show_event("Ветер сдул ноги со стены!", 1.6f); });
}

void GameHUD::_unbind() {
  climber = eng::Handle<Climber>();
  _gauge->climber = climber;
  _bound = false;
  // Reached when the climber's handle has gone null. The rope is a separate object, so its links
  // are cut here; if they stayed, a rope that lived on would keep raising events for a climber no
  // longer followed.
  for (eng::Connection& link : _rope_links) link.disconnect();
  _rope_links.clear();
  // Lets _step hook the rope of the next climber; left set, that rope's events would stay silent.
  _rope_hooked = false;
  _state->text.clear();
  _hint->text.clear();
  _altitude->text.clear();
}

void GameHUD::_hook_rope(BelayRope& rope) {
  // _step tests this every frame. Without it each frame would add three more connections, and one
  // catch would call show_event many times over.
  _rope_hooked = true;
  _rope_links.push_back(
      rope.clipped_to.connect(this, [this](const std::string& ring) { show_event(eng::fmt("Пристегнулся: %s", ring), 2.5f); }));
  _rope_links.push_back(rope.unclipped.connect(this, [this](const std::string& reason) { show_event(reason, 2.0f); }));
  _rope_links.push_back(
      rope.caught.connect(this, [this](float fall) { show_event(eng::fmt("Верёвка поймала! (%.1f м)", fall), 2.0f); }));
}

void GameHUD::_on_checkpoint(const std::string& title) {
  const Climber* c = climber.get();
  // The cases run from special to general. This one matches anywhere in the title, the next two
  // only at its start. A title beginning with "Лагерь" gets the camp text in hard mode too,
  // because the hardcore case comes after it.
  if (title.find("Канатная станция") != std::string::npos) {
    show_event(eng::fmt("Канатка на %s: прыгни и хватай ручку. Сорвёшься — вернёшься сюда", Vorn2::TITLE), 5.0f);
  } else if (starts_with(title, "Вершина")) {
    show_event("ВЕРШИНА! Загляни в бинокль на смотровой площадке", 7.0f);
    Sfx::ui(this, "chime", -2.0f);
  } else if (starts_with(title, "Лагерь")) {
    show_event(eng::fmt("%s — отдохни у костра", title), 3.5f);
  } else if (c && c->hard_active) {
    show_event(eng::fmt("%s · Хардкор: возврат только к костру", title), 3.0f);
  } else {
    show_event(eng::fmt("Чекпоинт: %s", title), 3.0f);
  }
}

// --- the top bar's actions ---------------------------------------------------------------------

void GameHUD::_press_warp() {
  if (auto* input = tree()->service<eng::Input>()) {
    // The engine latches the press, so the next physics tick sees it however short it is.
    input->action_press(WARP_ACTION);
    // _step counts this down and releases the action at zero; pressing the button again in the
    // meantime restarts the count.
    _warp_release = WARP_HOLD_FRAMES;
  }
}

void GameHUD::_press_checkpoint() {
  ITouchControls* controls = _touch();
  // The button acts through the touch input, as a press and release of its respawn control in one
  // go. With no touch controls or no assistant it does nothing.
  TouchInput* touch = controls ? controls->touch_assistant() : nullptr;
  if (!touch) return;
  touch->press(TouchInput::RESPAWN);
  touch->release(TouchInput::RESPAWN);
}

void GameHUD::_open_menu() {
  const std::vector<IGameFlow*> flows = tree()->members<IGameFlow>(IGameFlow::GROUP);
  // The first flow in the group is also the one _step asks when it decides whether to show the
  // button.
  if (!flows.empty()) flows.front()->open_pause_menu("main");
}

ITouchControls* GameHUD::_touch() const {
  if (!touch_controls) return nullptr;
  return dynamic_cast<ITouchControls*>(touch_controls.get());
}

bool GameHUD::_team_finale_open() const {
  for (const ITeamHud* team : tree()->members<ITeamHud>(ITeamHud::GROUP))
    if (team->is_finale_open()) return true;
  return false;
}

// --- texts -------------------------------------------------------------------------------------

std::string GameHUD::counters_text() {
  // Comes first because the lines below read the save's static fields directly.
  SaveGame::ensure();
  std::string text = eng::fmt("Костры %d/%d · Тайники %d/%d", GearCatalog::main_camps_lit(SaveGame::lit_camps),
                              int(GearCatalog::CAMP_IDS.size()), SaveGame::found_count(), GearCatalog::total_caches());
  // The time appears only during a climb and after its first half second, which avoids a flash of
  // zero at the start.
  if (SaveGame::climbing && SaveGame::run_time > 0.5) text += " · " + SaveGame::format_time(SaveGame::run_time);
  return text;
}

std::string GameHUD::altitude_text(const eng::Vector3& position, std::string_view counters) {
  const float y = position.y;
  const std::string hard = Difficulty::is_hard() ? " · Хардкор" : "";
  // Below the floor level the height reads 0.0 rather than a negative number.
  const float height = std::max(y - FLOOR_OFFSET, 0.0f);
  std::string text;
  // Being near the second summit is not enough: up to SECOND_PEAK_FROM the line still names the
  // ordinary zone and counts down to the observatory.
  if (Vorn2::is_near(position) && y > SECOND_PEAK_FROM) {
    text = eng::fmt("Высота: %.1f м · %s%s\nДо вершины Иглы: %.0f м", height, Vorn2::TITLE, hard,
                    std::max(Vorn2::HEIGHT - y, 0.0f));
  } else {
    const std::string zone = zone_name(BiomeDirector::ZONES[std::size_t(BiomeDirector::zone_at(y))].title);
    text = eng::fmt("Высота: %.1f м · %s%s\nДо обсерватории: %.0f м", height, zone, hard,
                    std::max(SUMMIT_HEIGHT - y, 0.0f));
  }
  // The counters come in ready-made, so the caller can keep an older text while the height changes
  // every frame.
  if (!counters.empty()) {
    text += " · ";
    text += counters;
  }
  return text;
}

// --- every frame -------------------------------------------------------------------------------

void GameHUD::_process(double dt) { update(dt); }

void GameHUD::update(double dt) {
  Climber* c = climber.get();
  if (!c) {
    // _bound outlives the climber's handle, so the cleanup runs once after a climber vanishes and
    // not on every frame of the wait.
    if (_bound) _unbind();
    if (auto* found = dynamic_cast<Climber*>(tree()->first_node_in_group(LOCAL_CLIMBER))) {
      _bind(*found);
      _bound = true;
    }
    // A climber found in this frame is stepped from the next one. Until there is one, nothing in
    // _step runs, and a toast keeps its remaining time.
    return;
  }
  _step(*c, dt);
}

void GameHUD::_step(Climber& c, double dt) {
  const float fdt = float(dt);
  const bool touch = TouchMode::enabled();
  // The tether is checked each frame because a belay rope may be tied on long after the climber
  // was bound.
  if (!_rope_hooked)
    if (auto* rope = dynamic_cast<BelayRope*>(c.tether.get())) _hook_rope(*rope);

  const std::vector<IGameFlow*> flows = tree()->members<IGameFlow>(IGameFlow::GROUP);
  _menu->set_visible(!flows.empty() && flows.front()->menu_available() && !_summit);

  // Stands before the finale's early return, so a warp press made just before the summit is still
  // released.
  if (_warp_release > 0 && --_warp_release == 0)
    if (auto* input = tree()->service<eng::Input>()) input->action_release(WARP_ACTION);
  const Team* team = Team::get_active();
  _warp->set_visible(touch && team && team->warp_offer_for(&c));

  _unlock->advance(dt, _menu_mode || _summit);
  // A banner takes the help panel's place at the left.
  if (_unlock->is_current() && !touch) _help->hide();

  // The timer runs only while the panel can be read on PC: an open menu pauses it, and touch mode
  // leaves closing to the player.
  if (!_menu_mode && !_help_toggled && _help->is_visible() && !touch) {
    _help_timer -= fdt;
    if (_help_timer <= 0.0f) _help->hide();
  }

  // Everything below is skipped in the finale. The root is hidden then, and the toast and title
  // times stand still until it ends.
  if (_summit) {
    _summit_view->fade(dt);
    return;
  }

  const auto state = std::size_t(c.state);
  // The range check covers a state with no name; a negative value would turn into a huge index and
  // fail it as well.
  _state->text = state < STATE_NAMES.size() ? std::string(STATE_NAMES[state]) : std::string();
  _hint->text = hint_for(&c);
  _state->set_visible(_lines_shown());
  _hint->set_visible(_lines_shown());

  // The counters are rebuilt once per COUNTERS_EVERY seconds and the cached text is reused in
  // between, while the height line is made anew each frame.
  _counters_timer -= fdt;
  if (_counters_timer <= 0.0f) {
    _counters_timer = COUNTERS_EVERY;
    _counters = counters_text();
  }
  _altitude->text = altitude_text(c.global_position(), _counters);

  const auto* input = tree()->service<eng::Input>();
  const bool team_finale = _team_finale_open();
  // Without an input service the mouse counts as not captured, so the notice shows on PC.
  _cursor->set_visible(!(input && input->is_mouse_captured()) && !touch && !team_finale);

  // Zeroing the time is enough, as the lines below then work out an alpha of 0. A race drops only
  // the title banner, so toasts still show while it runs.
  if (team_finale) _toast_time = 0.0f;
  if (team_finale || Team::race_active()) _title_time = 0.0f;
  _toast_time = std::max(_toast_time - fdt, 0.0f);
  // The alpha is the remaining time capped at 1: a 2 s toast stays solid for one second and fades
  // during the last.
  _toast->modulate.a = std::clamp(_toast_time, 0.0f, 1.0f);
  _title_time = std::max(_title_time - fdt, 0.0f);
  // The half second taken off ends the banner early: solid down to 1.5 s left, half faded at 1.0
  // and gone at 0.5.
  _title->modulate.a = std::clamp(_title_time - 0.5f, 0.0f, 1.0f);
}

}  // namespace tez
