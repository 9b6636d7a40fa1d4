/*
 * Draws the team's overlay in coop and race: a height bar, an emote wheel, the race countdown and
 * timer, touch signal buttons and the finale's cards. _ready() builds the nodes hidden, and
 * update() then decides each frame from the active team, the menu and the finale what may show.
 * Labels and buttons are child nodes, while the bar and wheel are painted in _draw() from the
 * flags update() leaves. Input arrives through _on_event(), which steers the open wheel and closes
 * the finale.
 */
#include "ui/team_hud.h"

#include <algorithm>
#include <cmath>

#include "coop/coop_session.h"
#include "coop/emotes.h"
#include "coop/team.h"
#include "coop/team_stats.h"
#include "core/sfx.h"
#include "core/touch_mode.h"
#include "engine/core/format.h"
#include "engine/core/utf8.h"
#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/text/font_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/v_box_container.h"
#include "game/i_game_flow.h"
#include "game/i_race_restart.h"
#include "player/climber.h"
#include "player/input/local_input_source.h"
#include "ui/game_hud.h"
#include "ui/hud_text.h"
#include "world/level_builder.h"

namespace tez {

namespace {

using eng::Color;
using eng::Control;
using eng::Rect2;
using eng::Vector2;
using Side = Control::Side;

// Group searched for the player's own climber when no coop session is in a game.
constexpr std::string_view LOCAL_CLIMBER = "local_climber";
constexpr Color GREEN{0.45f, 0.95f, 0.45f, 1.0f};
constexpr Color GREEN_BORDER{0.36f, 0.8f, 0.4f, 1.0f};
constexpr Color GOLD_BORDER{0.86f, 0.68f, 0.3f, 1.0f};
constexpr Color BUTTON_FILL{0.06f, 0.07f, 0.12f, 0.72f};
constexpr Color BUTTON_HOVER{0.16f, 0.18f, 0.26f, 0.8f};
constexpr Color BUTTON_PRESSED{0.36f, 0.26f, 0.07f, 0.92f};
constexpr Color DIM{0.02f, 0.03f, 0.08f, 0.6f};
constexpr Color CARD_FILL{0.06f, 0.07f, 0.12f, 0.92f};
constexpr Color PALE{0.8f, 0.84f, 0.92f, 1.0f};
constexpr Color WARM_WHITE{1.0f, 0.95f, 0.86f, 1.0f};
constexpr Color PALE_GOLD{1.0f, 0.9f, 0.6f, 1.0f};
constexpr Color DARK{0.08f, 0.06f, 0.12f, 1.0f};
constexpr Color BAR_DARK{0.05f, 0.05f, 0.1f, 0.75f};
constexpr Color BAR_WHITE{1.0f, 1.0f, 1.0f, 0.55f};
constexpr Color WHEEL_BACK{0.04f, 0.05f, 0.1f, 0.62f};
constexpr Color OPTION_DARK{0.1f, 0.11f, 0.18f, 0.9f};
constexpr Color OPTION_GOLD{1.0f, 0.78f, 0.3f, 1.0f};
// The three options of the wheel: kind, key digit and where its disc sits (unit direction).
struct WheelOption {
  // Compared with wheel_choice when drawing, so it must be a value choice_for() can return.
  int kind;
  std::string_view digit;
  Vector2 dir;
};
constexpr std::array<WheelOption, 3> WHEEL_OPTIONS{{
    {Emotes::PING, "1", {0.0f, -1.0f}},
    {Emotes::WAVE, "2", {-1.0f, 0.0f}},
    {Emotes::HELP, "3", {1.0f, 0.0f}},
}};
// Order of the buttons in the touch row. _emotes uses the same index, so emote_button() finds a
// button by its kind's place here.
constexpr std::array<int, 3> ROW_KINDS{Emotes::PING, Emotes::WAVE, Emotes::HELP};
// Cards shown at most, whatever a summary holds.
constexpr std::size_t MAX_CARDS = 4;

// Outline of the overlay's labels: a fifth of the size across both sides of a stroke, so half
// of it reaches out past the glyph's edge, and never under 4 px.
float outline_of(float size) { return std::max(4.0f, float(std::max(4, int(size) / 5)) * 0.5f); }

// Mixes toward white that has the colour's own alpha, so the transparency stays as it was. A red
// of 0.36 with share 0.3 becomes 0.36 + 0.64 × 0.3 = 0.552.
Color lighter(const Color& c, float share) { return c.lerp(Color(1.0f, 1.0f, 1.0f, c.a), share); }

eng::StyleBox button_box(const Color& fill, const Color& border) {
  eng::StyleBox box = HudText::panel(16.0f, 16.0f, 8.0f, fill);
  box.set_border_width_all(3.0f);
  box.border_color = border;
  return box;
}

// Starts empty, with the outline set by outline_of() in place of the one HudText::label() chose.
eng::Label* text_label(Control* parent, const std::string& name, float size, const Color& color) {
  eng::Label* l = HudText::label(parent, name, "", size, color);
  l->outline_size = outline_of(size);
  return l;
}

// A wrapped card line at least 250 px wide.
eng::Label* card_line(Control* parent, const std::string& text, float size, const Color& color) {
  eng::Label* l = text_label(parent, "Line", size, color);
  l->text = text;
  l->autowrap = true;
  l->wrap_min_width = 250.0f;
  l->custom_minimum_size = Vector2(250.0f, 0.0f);
  return l;
}

// The first letter of a name in capitals.
std::string initial(std::string_view name) {
  const std::u32string cps = eng::Utf8::to_code_points(name);
  // An empty name gives an empty string, so the dot on the bar is drawn without a letter.
  if (cps.empty()) return {};
  return eng::Utf8::encode(eng::Utf8::to_upper(cps.front()));
}

void draw_text_box(eng::Canvas& canvas, eng::FontService* fonts, std::string_view text, const Rect2& box, float size,
                   const Color& color, eng::TextAlign align, bool outline = false) {
  // Without a font service the text is skipped, while the shapes around it are still drawn.
  if (!fonts) return;
  eng::TextStyle style;
  style.size = size;
  eng::TextEffects fx;
  fx.color = color;
  if (outline) {
    // A tenth of the size with a floor: 19 px text gets 1.9, 14 px text gets 1.5 instead of 1.4.
    fx.outline_width = std::max(1.5f, size / 10.0f);
    fx.outline_color = HudText::OUTLINE;
  }
  canvas.draw_text_in_box(*fonts, text, box, style, fx, align);
}

// A box of a text's size whose text baseline falls near `baseline` (the text is centred in it).
Rect2 baseline_box(float left, float width, float baseline, float size) {
  // The box's middle lies 0.35 of the size above the baseline, about half the height of a capital.
  // For size 20 and baseline 100 it runs from 81 to 105.
  return Rect2(left, baseline - size * 0.95f, width, size * 1.2f);
}

}  // namespace

// The overlay covers the whole screen, so it must let the mouse through to what lies below.
TeamHud::TeamHud(std::string name) : eng::Control(std::move(name)) { mouse_filter = MouseFilter::IGNORE; }

TeamHud::~TeamHud() = default;

// --- set-up ------------------------------------------------------------------------------------

void TeamHud::_ready() {
  // Replaces the name given to the constructor, so the node can be found under NAME however it was
  // made.
  set_name(std::string(NAME));
  add_to_group(ITeamHud::GROUP);
  add_to_group(IEmoteWheel::GROUP);
  set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
  set_process(true);
  _build_labels();
  float top = 0.0f;
  // Adds up the tier heights, so each mark is the top of its tier measured from the ground: tiers
  // of 10 and 15 would give marks at 10 and 25.
  for (const LevelBuilder::Tier& t : LevelBuilder::TIERS) _marks.push_back(top += t.height);
  _build_signals();
  _build_finale();
  // After the interface (the finale's buttons come first), before the camera and the climber.
  if (auto* input = tree()->service<eng::Input>())
    input->add_consumer([this](const eng::InputEvent& e) { return _on_event(e); }, eng::Input::INTERFACE_ORDER + 1,
                        this);
}

void TeamHud::_build_labels() {
  eng::Label* count = text_label(this, "Count", 150.0f, HudText::WHITE);
  for (Side s : {Side::LEFT, Side::TOP, Side::RIGHT, Side::BOTTOM}) count->set_anchor(s, 0.5f);
  count->set_offset(Side::LEFT, -400.0f);
  count->set_offset(Side::TOP, -190.0f);
  count->set_offset(Side::RIGHT, 400.0f);
  count->set_offset(Side::BOTTOM, 10.0f);
  // The middle of the 800 × 200 box set by the offsets, so the pop scales the number about its
  // centre and not from a corner. Change it together with the offsets.
  count->pivot_offset = Vector2(400.0f, 100.0f);
  count->hide();
  _count = eng::Handle<eng::Label>(count);

  eng::Label* timer = text_label(this, "Timer", 28.0f, HudText::WHITE);
  timer->horizontal_alignment = eng::TextAlign::LEFT;
  timer->set_offset(Side::LEFT, 24.0f);
  timer->set_offset(Side::TOP, 16.0f);
  timer->set_offset(Side::RIGHT, 24.0f + 640.0f);
  timer->set_offset(Side::BOTTOM, 16.0f + 44.0f);
  timer->hide();
  _timer = eng::Handle<eng::Label>(timer);
}

eng::Button* TeamHud::_button(eng::Node* parent, const std::string& name, const std::string& caption,
                              const Color& border) {
  auto* b = parent->make_child<eng::Button>(name, caption);
  // These buttons don't take keyboard focus, so a key press meant for the game or for closing the
  // finale can't press one of them.
  b->focus_mode = FocusMode::NONE;
  b->font_size = 20.0f;
  b->outline_size = HudText::outline_for(20.0f);
  b->outline_color = HudText::OUTLINE;
  b->custom_minimum_size = Vector2(0.0f, 52.0f);
  // Changes this one button's look and leaves the shared theme alone.
  eng::Theme& t = b->overrides();
  t.button_normal = button_box(BUTTON_FILL, border);
  t.button_hover = button_box(BUTTON_HOVER, lighter(border, 0.3f));
  t.button_pressed = button_box(BUTTON_PRESSED, lighter(border, 0.3f));
  t.button_disabled = button_box(BUTTON_FILL, border);
  t.button_focus = eng::StyleBox::empty();
  t.font_color = HudText::WHITE;
  t.font_hover_color = WARM_WHITE;
  t.font_pressed_color = HudText::GOLD;
  return b;
}

void TeamHud::_build_signals() {
  eng::Button* signal = _button(this, "Signal", std::string(SIGNAL_TEXT), GREEN_BORDER);
  signal->set_offset(Side::LEFT, 18.0f);
  signal->set_offset(Side::TOP, 150.0f);
  signal->set_offset(Side::RIGHT, 18.0f + 130.0f);
  signal->set_offset(Side::BOTTOM, 150.0f + 52.0f);
  // A second press folds the row again. _row is filled further down, which is fine because the
  // callback reads it at the press.
  signal->pressed.connect(this, [this] { _row->set_visible(!_row->is_visible()); });
  signal->hide();
  _signal = eng::Handle<eng::Button>(signal);

  auto* row = make_child<eng::HBoxContainer>("EmoteRow");
  row->mouse_filter = MouseFilter::IGNORE;
  row->separation = 8.0f;
  // Left and right are equal, so the row has no width of its own and takes that of its buttons. It
  // starts 12 px past the signal button, which ends at 148.
  row->set_offset(Side::LEFT, 160.0f);
  row->set_offset(Side::TOP, 150.0f);
  row->set_offset(Side::RIGHT, 160.0f);
  row->set_offset(Side::BOTTOM, 150.0f + 52.0f);
  for (std::size_t i = 0; i < ROW_KINDS.size(); ++i) {
    const int kind = ROW_KINDS[i];
    eng::Button* b = _button(row, eng::fmt("Emote%d", kind), Emotes::label_of(kind), GOLD_BORDER);
    b->size_flags_vertical = SIZE_SHRINK_BEGIN;
    b->pressed.connect(this, [this, kind] {
      // The press just leaves the kind in a static slot of the input source; nothing is sent from
      // here. The row folds after one choice.
      LocalInputSource::pending_emote = kind;
      _row->hide();
    });
    _emotes[i] = eng::Handle<eng::Button>(b);
  }
  row->hide();
  _row = eng::Handle<eng::HBoxContainer>(row);
}

void TeamHud::_build_finale() {
  auto* layer = make_child<Control>("TeamFinale");
  layer->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
  // While shown, the layer stops the mouse from reaching what lies below. The dimmer and
  // containers inside ignore it, which leaves the clicks to the two buttons.
  layer->mouse_filter = MouseFilter::STOP;
  layer->hide();
  _finale = eng::Handle<Control>(layer);

  auto* dim = layer->make_child<eng::ColorRect>("Dim", DIM);
  dim->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
  dim->mouse_filter = MouseFilter::IGNORE;

  auto* centre = layer->make_child<eng::CenterContainer>("Centre");
  centre->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
  centre->mouse_filter = MouseFilter::IGNORE;
  auto* column = centre->make_child<eng::VBoxContainer>("Column");
  column->mouse_filter = MouseFilter::IGNORE;
  column->separation = 14.0f;

  _head = eng::Handle<eng::Label>(text_label(column, "Head", 54.0f, HudText::GOLD));
  _sub = eng::Handle<eng::Label>(text_label(column, "Sub", 22.0f, HudText::PALE_BLUE));
  auto* cards = column->make_child<eng::HBoxContainer>("Cards");
  cards->mouse_filter = MouseFilter::IGNORE;
  cards->separation = 16.0f;
  cards->size_flags_horizontal = SIZE_SHRINK_CENTER;
  _cards = eng::Handle<eng::HBoxContainer>(cards);

  auto* buttons = column->make_child<eng::HBoxContainer>("Buttons");
  buttons->mouse_filter = MouseFilter::IGNORE;
  buttons->separation = 14.0f;
  buttons->size_flags_horizontal = SIZE_SHRINK_CENTER;
  eng::Button* restart = _button(buttons, "Restart", std::string(RESTART_TEXT), GREEN_BORDER);
  restart->custom_minimum_size.x = 220.0f;
  restart->pressed.connect(this, [this] { _press_restart(); });
  _restart = eng::Handle<eng::Button>(restart);
  eng::Button* close = _button(buttons, "Close", "Продолжить (E)", GOLD_BORDER);
  close->custom_minimum_size.x = 220.0f;
  close->pressed.connect(this, [this] { hide_finale(); });
  _close = eng::Handle<eng::Button>(close);
}

eng::Button* TeamHud::emote_button(int kind) const {
  for (std::size_t i = 0; i < ROW_KINDS.size(); ++i)
    if (ROW_KINDS[i] == kind) return _emotes[i].get();
  // Kinds without a button in the row, such as the smart signal, give null, so callers must check.
  return nullptr;
}

// --- the emote wheel ---------------------------------------------------------------------------

void TeamHud::open_wheel() {
  wheel_open = true;
  // Opening and letting go without moving the mouse gives the smart signal. The pointer is reset
  // too, or the last choice would carry over.
  wheel_choice = Emotes::SMART;
  wheel_pointer = Vector2(0.0f);
}

int TeamHud::close_wheel() {
  wheel_open = false;
  // The choice may be SMART or NONE as well as one of the three discs; the caller has to handle
  // both.
  return wheel_choice;
}

int TeamHud::choice_for(const Vector2& v) {
  // Near the centre the direction is too shaky to count, so a small move still means the smart
  // signal.
  if (glm::length(v) < WHEEL_DEAD) return Emotes::SMART;
  // Degrees from straight up, clockwise; the borders get a hair of slack for rounding.
  const float a = std::atan2(v.x, -v.y) * 180.0f / float(M_PI);
  constexpr float slack = 1e-3f;
  // The upper sector spans 100 degrees, each side 90 and the cancelling one at the bottom 80.
  // Screen y grows downward, so (0, -1) gives 0 and PING, (1, 0) gives 90 and HELP, (-1, 0) gives
  // -90 and WAVE, and (0, 1) gives 180 and NONE.
  if (std::fabs(a) <= 50.0f + slack) return Emotes::PING;
  if (std::fabs(a) >= 140.0f - slack) return Emotes::NONE;
  return a < 0.0f ? Emotes::WAVE : Emotes::HELP;
}

void TeamHud::move_wheel(const Vector2& motion) {
  wheel_pointer += motion;
  const float len = glm::length(wheel_pointer);
  // Pulled back to the rim, keeping its direction. Without this a long sweep would have to be
  // undone before a move the other way had an effect.
  if (len > WHEEL_R) wheel_pointer *= WHEEL_R / len;
  wheel_choice = choice_for(wheel_pointer);
}

bool TeamHud::_on_event(const eng::InputEvent& event) {
  // The consumer is called by the input service, not by the scene, so it checks for itself that
  // the node is in the tree and may run.
  if (!is_inside_tree() || !can_process()) return false;
  if (event.kind == eng::InputEvent::Kind::MOUSE_MOTION && wheel_open) {
    move_wheel(event.relative);
    // Taking the event keeps the motion that steers the wheel from reaching consumers later in the
    // order, such as the camera.
    return true;
  }
  // From here on keys matter just to an open finale, and a menu above it has first claim on them.
  if (!is_finale_open() || _menu_up()) return false;
  const auto* input = tree()->service<eng::Input>();
  if (!input) return false;
  for (std::string_view action : {"clip_rope", "ui_accept", "jump"})
    if (input->event_is_action_pressed(event, action)) {
      hide_finale();
      // The press is used up, so the jump that closes the finale doesn't also make the climber
      // jump.
      return true;
    }
  return false;
}

// --- every frame -------------------------------------------------------------------------------

bool TeamHud::_menu_up() const {
  // With no HUD attached, no menu counts as open.
  const GameHUD* owner = hud.get();
  return owner && owner->is_menu_mode();
}

void TeamHud::_process(double dt) { update(dt); }

void TeamHud::update(double dt) {
  const Team* team = Team::get_active();
  const bool menu = _menu_up();
  // A team of one gets no bar and no signal button, though its race timer still runs.
  const bool coop = team && team->count() > 1;
  // Read once, so the button, the fade and the bar all go by the same answer in this frame.
  const bool finale_open = is_finale_open();

  _signal->set_visible(coop && TouchMode::enabled() && !menu && !finale_open);
  // The row must not outlast its button: when a menu or the finale hides the button, the row folds
  // and stays folded afterwards.
  if (!_signal->is_visible()) _row->hide();

  _race(team, menu, dt);

  if (finale_open) {
    // Full opacity takes a third of a second. A menu sets it to zero without closing the finale,
    // so the cards fade in again when the menu goes.
    _finale->modulate.a = menu ? 0.0f : std::min(_finale->modulate.a + 3.0f * float(dt), 1.0f);
  }
  // _draw() reads these two flags and doesn't repeat the checks.
  _bar_shown = coop && !menu && !finale_open;
  _wheel_shown = wheel_open && !menu;
}

std::string TeamHud::timer_text(const Team& team, const Climber* local) {
  // A finished race shows the final time and the winner, whoever the local climber is.
  if (team.race_phase == Team::DONE)
    return eng::fmt("Финиш: %s · победа: %s", TeamStats::fmt_time(team.race_time),
                    team.name_of(team.member(team.race_winner)));
  const bool run = team.race_phase == Team::RUN;
  std::string rank;
  // The rank needs a running race and a climber with a slot in this team; a null climber or an
  // outsider gets the time alone.
  if (run && local && team.slot_of(local) >= 0) rank = eng::fmt(" · ты %d-й по высоте", team.height_rank(local));
  // Phases other than RUN show zero, since race_time counts down during the countdown and isn't a
  // running time yet.
  return eng::fmt("Гонка %s%s", TeamStats::fmt_time(run ? std::max(team.race_time, 0.0) : 0.0), rank);
}

void TeamHud::_race(const Team* team, bool menu, double dt) {
  const bool race = team && team->mode == Team::RACE_MODE;
  if (!race || menu) {
    _count->hide();
    _timer->hide();
    // Forgotten outside a race but kept behind a menu, so opening and closing a menu isn't taken
    // for a new phase.
    if (!race) _seen_phase = -1;
    return;
  }
  const int phase = team->race_phase;
  if (phase != _seen_phase) {
    // The start signal needs the step from countdown to run. A player who first sees the race
    // already running has -1 here and gets neither the text nor the sound.
    if (phase == Team::RUN && _seen_phase == Team::COUNTDOWN) {
      _burst = BURST_TIME;
      _pop(GO_TEXT, GREEN);
      Sfx::ui(this, "race_go", 0.0f);
    }
    _seen_phase = phase;
    // Lets the next countdown show its first number even if it equals the last one shown.
    _shown = -1;
  }
  if (phase == Team::COUNTDOWN) {
    // Rounding up keeps each number on screen for its full second: 2.3 and 3.0 both show 3, and
    // 0.2 shows 1.
    const int n = int(std::ceil(team->race_time));
    // The check against _shown makes each number pop and beep once, not on every frame of its
    // second.
    if (n >= 1 && n <= 3 && n != _shown) {
      _shown = n;
      _pop(std::to_string(n), HudText::GOLD);
      Sfx::ui(this, "race_beep", -2.0f);
    } else if (n > 3) {
      _count->text = std::string(READY_TEXT);
      _set_count_size(72.0f);
      _count->font_color = HudText::WHITE;
      _count->modulate.a = 0.9f;
      _count->scale = Vector2(1.0f);
      // Marks the pop as finished, so the block below doesn't rescale this still text.
      _pop_age = POP_TIME;
      _count->show();
    }
  } else if (_burst > 0.0f) {
    _burst -= float(dt);
    // Stays opaque until less than BURST_FADE seconds are left, then falls evenly to zero.
    _count->modulate.a = std::clamp(_burst / BURST_FADE, 0.0f, 1.0f);
    if (_burst <= 0.0f) _count->hide();
  } else {
    _count->hide();
  }
  if (_pop_age < POP_TIME) {
    _pop_age = std::min(_pop_age + float(dt), POP_TIME);
    // The BACK curve runs a little past its end value and returns, which gives the bounce. At 0
    // the scale is POP_SCALE and at 1 it is exactly 1.
    const double k = eng::Tween::ease_value(eng::Tween::Trans::BACK, eng::Tween::Ease::OUT, _pop_age / POP_TIME);
    _count->scale = Vector2(float(POP_SCALE + (1.0 - POP_SCALE) * k));
  }

  _timer->set_visible(phase != Team::OFF);
  const CoopSession* session = CoopSession::get_active();
  // In a session's game the session knows which climber is ours; otherwise the group does. An
  // empty group or a node of another type gives null, which timer_text() accepts.
  const Climber* local = session && session->in_game
                             ? session->local_climber()
                             : dynamic_cast<const Climber*>(tree()->first_node_in_group(LOCAL_CLIMBER));
  _timer->text = timer_text(*team, local);
}

void TeamHud::_pop(std::string_view text, const Color& color) {
  _count->text = std::string(text);
  // Counts characters, not bytes, so Cyrillic text isn't taken for twice its length. One or two
  // characters get the large size and longer text the smaller one.
  _set_count_size(eng::Utf8::length(text) <= 2 ? 150.0f : 110.0f);
  _count->font_color = color;
  _count->modulate.a = 1.0f;
  _count->scale = Vector2(POP_SCALE);
  // Starts the bounce that _race() carries on in the same frame and those after it.
  _pop_age = 0.0f;
  _count->show();
}

void TeamHud::_set_count_size(float size) {
  _count->font_size = size;
  // The outline follows the font size, 15 px at 150 and 7 px at 72, so it must be set whenever the
  // size changes.
  _count->outline_size = outline_of(size);
}

// --- drawing -----------------------------------------------------------------------------------

float TeamHud::size_factor(float screen_height) { return std::clamp(screen_height / 900.0f, 0.6f, 2.0f); }

std::vector<Vector2> TeamHud::dot_places(std::span<const float> heights, float y0, float y1, float s) {
  // Each height is compared with the one before it, so the heights must come sorted. The places
  // keep that order.
  std::vector<Vector2> out;
  out.reserve(heights.size());
  bool left = true;
  for (std::size_t i = 0; i < heights.size(); ++i) {
    // y0 is the foot of the bar and y1 its top, so y falls as the height grows. Heights below the
    // ground or above H_MAX stay at the ends.
    const float y = y0 + (y1 - y0) * std::clamp(heights[i] / H_MAX, 0.0f, 1.0f);
    float dx = 0.0f;
    if (i > 0 && std::fabs(y - out.back().y) < DOT_SHIFT * s) {
      // Dots too close to the one before step aside by turns. Three climbers at the same height
      // get 0, -DOT_SHIFT and +DOT_SHIFT, each times s.
      dx = (left ? -DOT_SHIFT : DOT_SHIFT) * s;
      left = !left;
    }
    out.emplace_back(dx, y);
  }
  return out;
}

void TeamHud::_draw(eng::Canvas& canvas) {
  // The team is asked for again because it may have gone since update() set the flag.
  if (const Team* team = Team::get_active(); team && _bar_shown) _draw_bar(canvas, *team);
  if (_wheel_shown) _draw_wheel(canvas);
}

void TeamHud::_draw_bar(eng::Canvas& canvas, const Team& team) {
  eng::FontService* f = fonts();
  const Vector2 screen = size();
  const float s = size_factor(screen.y);
  const float x = screen.x - 54.0f * s;
  const float y0 = 0.62f * screen.y;
  const float y1 = 168.0f * s;
  // On a screen 900 px high s is 1 and the bar runs from 558 up to 168, so half of H_MAX lands at
  // 363.
  auto y_of = [&](float h) { return y0 + (y1 - y0) * h / H_MAX; };

  canvas.draw_line(Vector2(x, y0), Vector2(x, y1), BAR_DARK, 11.0f * s);
  canvas.draw_line(Vector2(x, y0), Vector2(x, y1), BAR_WHITE, 4.0f * s);
  for (float mark : _marks)
    canvas.draw_rect(Rect2(x - 8.0f * s, y_of(mark) - 1.0f * s, 16.0f * s, 2.0f * s), BAR_WHITE);
  canvas.draw_circle(Vector2(x, y1 - 10.0f * s), 9.0f * s, HudText::GOLD);
  // Squares off the lower half of the circle, so the two shapes make a small dome on the bar's top
  // end.
  canvas.draw_rect(Rect2(x - 9.0f * s, y1 - 10.0f * s, 18.0f * s, 9.0f * s), HudText::GOLD);
  draw_text_box(canvas, f, eng::fmt("%d м", int(H_MAX)), baseline_box(x - 60.0f * s, 44.0f * s, y1 - 4.0f * s, 14.0f * s),
                14.0f * s, HudText::WHITE, eng::TextAlign::RIGHT, true);

  std::vector<Climber*> members = team.list();
  // Sorts a local copy from the lowest up, as dot_places() needs. The stable sort keeps climbers
  // at equal height in list order, so their dots don't trade sides through the sorting.
  std::stable_sort(members.begin(), members.end(),
                   [](const Climber* a, const Climber* b) { return a->global_position().y < b->global_position().y; });
  std::vector<float> heights;
  for (const Climber* c : members) heights.push_back(c->global_position().y);
  const std::vector<Vector2> places = dot_places(heights, y0, y1, s);

  const CoopSession* session = CoopSession::get_active();
  const Climber* local = session && session->in_game
                             ? session->local_climber()
                             : dynamic_cast<const Climber*>(tree()->first_node_in_group(LOCAL_CLIMBER));
  // members, heights and places share one index, so none of them may be reordered or filtered
  // alone.
  for (std::size_t i = 0; i < members.size(); ++i) {
    const Climber* c = members[i];
    // With no local climber no dot matches, and all are drawn as teammates.
    const bool mine = c == local;
    const Vector2 at(x + places[i].x, places[i].y);
    const float r = (mine ? 11.0f : 9.0f) * s;
    // The larger disc goes first and shows as a 2.5 px ring around the coloured one: white for the
    // player, dark for the others.
    canvas.draw_circle(at, r + 2.5f * s, mine ? HudText::WHITE : DARK);
    canvas.draw_circle(at, r, Team::color_of(team.slot_of(c)));
    draw_text_box(canvas, f, initial(team.name_of(c)), Rect2(at.x - r, at.y - r, 2.0f * r, 2.0f * r), 1.35f * r, DARK,
                  eng::TextAlign::CENTER);
    // Just the player's own dot carries its height, in whole metres and not below 0, to the left
    // of the bar.
    if (mine)
      draw_text_box(canvas, f, eng::fmt("%d м", std::max(0, int(heights[i]))),
                    Rect2(x - 74.0f * s, at.y - 10.0f * s, 50.0f * s, 20.0f * s), 15.0f * s, HudText::WHITE,
                    eng::TextAlign::RIGHT, true);
  }
}

void TeamHud::_draw_wheel(eng::Canvas& canvas) {
  eng::FontService* f = fonts();
  const Vector2 c = size() * 0.5f;
  canvas.draw_circle(c, WHEEL_R + 34.0f, WHEEL_BACK);
  for (const WheelOption& o : WHEEL_OPTIONS) {
    const bool chosen = wheel_choice == o.kind;
    // Unlike the bar, the wheel is laid out in fixed pixels and doesn't use size_factor().
    const Vector2 at = c + o.dir * (0.78f * WHEEL_R);
    canvas.draw_circle(at, chosen ? 46.0f : 38.0f, chosen ? OPTION_GOLD : OPTION_DARK);
    draw_text_box(canvas, f, Emotes::label_of(o.kind), baseline_box(at.x - 90.0f, 180.0f, at.y + 64.0f, 19.0f), 19.0f,
                  chosen ? PALE_GOLD : HudText::WHITE, eng::TextAlign::CENTER, true);
    draw_text_box(canvas, f, o.digit, Rect2(at.x - 20.0f, at.y - 16.0f, 40.0f, 32.0f), 26.0f,
                  chosen ? DARK : HudText::WHITE, eng::TextAlign::CENTER);
  }
  // Drawn at 0.6 of its real offset, so even at the rim it stays short of the disc centres at 0.78
  // of the radius.
  canvas.draw_circle(c + wheel_pointer * 0.6f, 8.0f, HudText::WHITE);
  std::string what;
  // The smart signal and the cancel have no disc of their own, so this line under the wheel is
  // where the player sees them named.
  if (wheel_choice == Emotes::SMART) {
    what = "умный сигнал";
  } else if (wheel_choice == Emotes::NONE) {
    what = "отмена";
  } else {
    what = Emotes::label_of(wheel_choice);
  }
  draw_text_box(canvas, f, TouchMode::text(eng::fmt("отпусти G — %s", what)),
                baseline_box(c.x - 200.0f, 400.0f, c.y + WHEEL_R + 70.0f, 18.0f), 18.0f, HudText::WHITE,
                eng::TextAlign::CENTER, true);
}

// --- the finale --------------------------------------------------------------------------------

void TeamHud::show_finale(const TeamSummary& summary) {
  while (_cards->child_count() > 0) _cards->remove_child(_cards->children().back().get());
  const bool race = summary.mode == Team::RACE_MODE;
  // Caps the cards, and with them the head count in the line below the title.
  const std::size_t shown = std::min(summary.cards.size(), MAX_CARDS);
  if (race) {
    std::string winner = "—";
    // The winner is matched by slot, not by place in the list. If no shown card has that slot, the
    // dash stays.
    for (std::size_t i = 0; i < shown; ++i)
      if (summary.cards[i].slot == summary.winner) {
        winner = summary.cards[i].name;
        break;
      }
    _head->text = eng::fmt("ПОБЕДА: %s!", winner);
    _sub->text = eng::fmt("Гонка до Обсерватории · время победителя %s", TeamStats::fmt_time(summary.time));
  } else {
    _head->text = "ВСЯ КОМАНДА НА ВЕРШИНЕ!";
    _sub->text = eng::fmt("ТЕЗ-0 покорён вместе · %d альпиниста · в пути %s", int(shown),
                          TeamStats::fmt_time(summary.time));
  }
  for (std::size_t i = 0; i < shown; ++i) _add_card(summary.cards[i], race);

  const CoopSession* session = CoopSession::get_active();
  // A client can't restart the race, so the button is left to the other session kinds, and to
  // races with an active session.
  _restart->set_visible(race && session && session->is_active() && session->kind != CoopSession::Kind::CLIENT);
  const bool touch = TouchMode::enabled();
  _close->text = touch ? "Продолжить" : "Продолжить (E)";
  // Starts clear on every showing; update() does the fading.
  _finale->modulate.a = 0.0f;
  _finale->show();
  // The pointer is freed so the buttons can be clicked, and hide_finale() captures it again. Touch
  // play needs neither.
  if (!touch && is_inside_tree())
    if (auto* input = tree()->service<eng::Input>()) input->set_mouse_mode(eng::Input::MouseMode::VISIBLE);
}

void TeamHud::_add_card(const TeamSummary::Card& card, bool race) {
  const Color colour = Team::color_of(card.slot);
  auto* panel = _cards->make_child<eng::PanelContainer>("Card");
  panel->mouse_filter = MouseFilter::IGNORE;
  panel->custom_minimum_size = Vector2(290.0f, 330.0f);
  panel->size_flags_vertical = SIZE_FILL;
  eng::StyleBox box = eng::StyleBox::flat(CARD_FILL, 18.0f);
  box.set_border_width_all(5.0f);
  box.border_color = colour;
  box.content_margin[0] = box.content_margin[2] = 18.0f;
  box.content_margin[1] = 14.0f;
  box.content_margin[3] = 16.0f;
  panel->style = box;
  auto* column = panel->make_child<eng::VBoxContainer>("Column");
  column->mouse_filter = MouseFilter::IGNORE;
  column->separation = 6.0f;

  std::string top;
  // A negative time marks a climber who didn't arrive; zero counts as arrived.
  const bool arrived = card.time >= 0.0;
  if (race) {
    top = eng::fmt("%d место", card.place);
    top += arrived ? eng::fmt("  ·  %s", TeamStats::fmt_time(card.time)) : std::string("  ·  не добрался");
  } else {
    top = arrived ? eng::fmt("на вершине %d-м", card.place) : std::string("ещё в пути");
  }
  card_line(column, top, 17.0f, PALE);
  // A quarter lighter than the slot colour, so the name stands out from the dark card and still
  // matches its frame.
  card_line(column, card.name, 32.0f, lighter(colour, 0.25f));
  card_line(column, eng::fmt("«%s»", card.title), 23.0f, HudText::GOLD);
  card_line(column, card.desc, 17.0f, WARM_WHITE);
  auto* bar = column->make_child<eng::ColorRect>("Bar", Color(colour.r, colour.g, colour.b, 0.5f));
  bar->mouse_filter = MouseFilter::IGNORE;
  bar->custom_minimum_size = Vector2(0.0f, 3.0f);
  for (const std::string& line : card.lines) card_line(column, line, 16.0f, PALE);
}

void TeamHud::hide_finale() {
  // Makes a repeated call harmless; otherwise it would capture the mouse when no finale had been
  // open.
  if (!is_finale_open()) return;
  _finale->hide();
  // The finale is closed by now, but the pointer stays as it is for touch play and under a menu,
  // which needs it free.
  if (TouchMode::enabled() || _menu_up() || !is_inside_tree()) return;
  if (auto* input = tree()->service<eng::Input>()) input->set_mouse_mode(eng::Input::MouseMode::CAPTURED);
}

// The handle is empty until _build_finale() has run, and an empty one counts as closed.
bool TeamHud::is_finale_open() const { return _finale && _finale->is_visible(); }

void TeamHud::_press_restart() {
  if (is_inside_tree()) {
    const std::vector<IRaceRestart*> flows = tree()->members<IRaceRestart>(IGameFlow::GROUP);
    if (!flows.empty()) {
      // The first flow in the group that supports a restart takes over, and the finale isn't
      // closed here. With no such flow the button just closes it.
      flows.front()->restart_race();
      return;
    }
  }
  hide_finale();
}

bool TeamHud::is_over_ui(const Vector2& point) const {
  // The finale fills the screen, so any point counts as interface.
  if (is_finale_open()) return true;
  std::vector<const eng::Control*> targets{_signal.get(), _row.get()};
  for (const auto& b : _emotes) targets.push_back(b.get());
  for (const eng::Control* c : targets) {
    // Checks the whole chain of parents, because the emote buttons stay visible themselves while
    // their row is hidden.
    if (!c || !c->is_visible_in_tree()) continue;
    const float m = BUTTON_MARGIN;
    // The rectangle is widened on all sides, so a finger landing just beside a button still counts
    // as on it.
    if (c->global_rect().grow(m, m, m, m).has_point(point)) return true;
  }
  return false;
}

}  // namespace tez
