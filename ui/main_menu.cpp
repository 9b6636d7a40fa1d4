/*
 * Runs the main menu and the pause menu as one set of named screens under a single root, of which
 * show_screen makes one visible at a time. _ready builds the screens once, mostly with fixed
 * texts; the changing ones are written from the save, the difficulty, the touch mode and the co-op
 * session when a screen is shown or a listener is told of a change. Button actions look the flow
 * up at the moment of the press and do nothing without one. The fade lives outside the root and
 * carries at most one pending action, which still runs if another fade cuts in. open() needs
 * _ready to have run, as it shows nothing without the root.
 */
#include "ui/main_menu.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/difficulty.h"
#include "core/gear_catalog.h"
#include "core/save_game.h"
#include "core/touch_mode.h"
#include "coop/coop_session.h"
#include "coop/team.h"
#include "engine/core/format.h"
#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gradient_rect.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "ui/big_button.h"
#include "ui/fire_dot.h"
#include "ui/i_coop_menu_flow.h"
#include "ui/i_menu_flow.h"
#include "ui/icon_studio.h"
#include "ui/wardrobe_panel.h"
#include "coop/coop_session.h"
#include "ui/menu_theme.h"
#include "world/campfire.h"

namespace tez {

namespace {

using eng::Control;

// The screens _ready makes in its loop. The wardrobe is absent because its panel is itself the
// screen and is registered by _build_wardrobe.
constexpr std::array<std::string_view, 6> SCREEN_ORDER = {"main", "camps", "difficulty", "confirm", "coop", "lobby"};
// The cards from left to right. _cards is filled in this order, and later code pairs _cards[i]
// with CARD_LEVELS[i], so the two must stay in step.
constexpr std::array<int, 3> CARD_LEVELS = {Difficulty::NORMAL, Difficulty::EASY, Difficulty::HARD};
constexpr eng::Color SHADE{0.02f, 0.03f, 0.07f, 1.0f};
constexpr float CARD_WIDTH = 440.0f;
constexpr float CARD_HEIGHT = 330.0f;
constexpr float CARD_GAP = 22.0f;
// Copied index by index into the container's margins. _fit_cards subtracts entries 0 and 2 from
// the width, so those two must stay the horizontal ones.
constexpr float DIFF_MARGIN[4] = {70.0f, 50.0f, 70.0f, 40.0f};
constexpr float ROW_HEIGHT = 64.0f;

eng::Control* spacer(eng::Node* parent, float height) {
  auto* gap = parent->make_child<eng::Control>("Gap");
  gap->custom_minimum_size = eng::Vector2(0.0f, height);
  gap->mouse_filter = Control::MouseFilter::IGNORE;
  return gap;
}

// Turns fixed line breaks into spaces, so a card's description wraps at the card's own width.
std::string spaced(std::string_view text) {
  std::string s(text);
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

// Each known camp id counted once, however often an edited file lists it.
int known_camps_lit() {
  int n = 0;
  for (const std::string& id : GearCatalog::all_camp_ids())
    if (std::find(SaveGame::lit_camps.begin(), SaveGame::lit_camps.end(), id) != SaveGame::lit_camps.end()) ++n;
  return n;
}

// Walks the catalogue, not the save, so an unlocked id the catalogue does not know is left out and
// the count cannot pass ITEMS.size().
int catalogue_unlocked() {
  int n = 0;
  for (const GearItem& item : GearCatalog::ITEMS) n += SaveGame::is_unlocked(item.id) ? 1 : 0;
  return n;
}

}  // namespace

MainMenu::MainMenu(std::string name) : eng::UiLayer(std::move(name), LAYER) {
  set_process_mode(ProcessMode::ALWAYS);
}

MainMenu::~MainMenu() = default;

// Null when no flow is set or when the node does not implement IMenuFlow; callers test the result
// each time and do not store it.
IMenuFlow* MainMenu::_flow() const { return dynamic_cast<IMenuFlow*>(flow.get()); }

void MainMenu::_ready() {
  add_to_group(SaveGame::LISTENERS);
  add_to_group(TouchMode::LISTENERS);
  auto* root = make_child<Control>("Root");
  root->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
  root->mouse_filter = Control::MouseFilter::IGNORE;
  root->set_theme(MenuTheme::theme());
  _root = eng::Handle<Control>(root);

  auto* shade = root->make_child<eng::GradientRect>("Shade");
  shade->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
  shade->vertical = false;
  shade->stops = {{0.0f, SHADE.with_alpha(0.86f)}, {0.42f, SHADE.with_alpha(0.55f)}, {0.75f, SHADE.with_alpha(0.0f)},
                  {1.0f, SHADE.with_alpha(0.0f)}};
  shade->mouse_filter = Control::MouseFilter::IGNORE;
  _shade = eng::Handle<eng::GradientRect>(shade);

  // The builders below fetch their screens by name, so this loop must come first. "difficulty" and
  // "confirm" lay out their own centred content and get no Column; the main and camps builders use
  // theirs without a null test.
  for (std::string_view name : SCREEN_ORDER)
    _add_screen(std::string(name), name != "difficulty" && name != "confirm");
  _build_main();
  _build_camps();
  _build_difficulty();
  _build_confirm();
  _build_wardrobe();
  _build_coop();
  _build_lobby();
  set_process(true);
  if (auto* input = tree()->service<eng::Input>())
    input->add_consumer([this](const eng::InputEvent& e) { return _lobby_pad(e); }, eng::Input::INTERFACE_ORDER - 1,
                        this);

  // The fade sits above the whole layer, outside the root, so a warp's black still clears
  // after the menu has closed.
  auto* fade = make_child<eng::ColorRect>("Fade", eng::Color(0.0f, 0.0f, 0.0f, 1.0f));
  fade->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
  // The fade starts opaque black and is not hidden along with the root, so the view stays black
  // until a fade clears it. It catches the mouse only while fade_through has it set to STOP.
  fade->mouse_filter = Control::MouseFilter::IGNORE;
  _fade = eng::Handle<eng::ColorRect>(fade);
  root->hide();
}

// Makes a hidden full-size screen and enters it in _screens, where show_screen and screen_node
// find it by name. The scene tree owns the node; the map holds just a handle.
eng::Control* MainMenu::_add_screen(const std::string& name, bool column) {
  auto* screen = _root->make_child<Control>(name);
  screen->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
  screen->mouse_filter = Control::MouseFilter::IGNORE;
  screen->hide();
  _screens[name] = eng::Handle<Control>(screen);
  if (column) {
    auto* col = screen->make_child<eng::VBoxContainer>("Column");
    // Only the bottom side is anchored to the far edge: the column keeps a fixed width at the
    // left, while its height follows the screen between the top and bottom offsets.
    col->set_anchor(Control::Side::BOTTOM, 1.0f);
    col->set_offset(Control::Side::LEFT, COLUMN_LEFT);
    col->set_offset(Control::Side::RIGHT, COLUMN_LEFT + COLUMN_WIDTH);
    col->set_offset(Control::Side::TOP, COLUMN_TOP);
    col->set_offset(Control::Side::BOTTOM, -COLUMN_BOTTOM);
    col->alignment = eng::BoxContainer::Alignment::CENTER;
    col->separation = COLUMN_GAP;
    col->mouse_filter = Control::MouseFilter::IGNORE;
  }
  return screen;
}

eng::VBoxContainer* MainMenu::_column(eng::Control* screen) const {
  return screen ? screen->get_node_as<eng::VBoxContainer>("Column") : nullptr;
}

// Files a button under a key for button() and big_button(). Keeping a second button under the same
// key replaces the first in the map.
void MainMenu::_keep(const std::string& key, eng::Button* b) { _buttons[key] = eng::Handle<eng::Button>(b); }

BigButton* MainMenu::_big(eng::Node* parent, const std::string& key, const std::string& title,
                          std::function<void()> action, const std::string& subtitle) {
  auto* b = parent->add_child(std::make_unique<BigButton>(key, title, subtitle));
  b->action = std::move(action);
  _keep(key, b);
  return b;
}

// --- main screen --------------------------------------------------------------------------------

void MainMenu::_build_main() {
  eng::VBoxContainer* col = _column(screen_node("main"));
  _title = eng::Handle<eng::Label>(MenuTheme::heading(col, "Title", std::string(TITLE), 66.0f));
  _title->outline_size = 12.0f;
  _subtitle = eng::Handle<eng::Label>(MenuTheme::label(col, "Subtitle", std::string(SUBTITLE), 20.0f, MenuTheme::DIM));
  _subtitle->autowrap = true;
  spacer(col, 6.0f);
  // Wraps a flow method as a button action. The inner lambda copies the method pointer and calls
  // _flow() when pressed, so the flow may be set or replaced after the menu is built.
  auto flow_call = [this](void (IMenuFlow::*call)()) {
    return [this, call] {
      if (IMenuFlow* f = _flow()) (f->*call)();
    };
  };
  _big(col, "resume", "Вернуться к игре", flow_call(&IMenuFlow::resume));
  // With progress in the save the press leads to the confirm screen, whose yes button makes the
  // same start_new call; with none there is nothing to lose and the run starts directly.
  _big(col, "new", "Начать восхождение", [this] {
    if (SaveGame::has_progress()) {
      show_screen("confirm");
    } else if (IMenuFlow* f = _flow()) {
      f->start_new();
    }
  });
  _big(col, "continue", "Продолжить с последнего костра", flow_call(&IMenuFlow::continue_last));
  _big(col, "camps", "Костры — быстрый переход", [this] { show_screen("camps"); });
  // _big has no parameter for a colour, so this button is made by hand and then kept under its key
  // in the same way.
  auto* coop = col->add_child(std::make_unique<BigButton>("coop", "Кооператив (до 4 игроков)",
                                                          "По Wi-Fi / сети или на одном экране", Team::color_of(1)));
  coop->action = [this] { show_screen("coop"); };
  _keep("coop", coop);
  _big(col, "wardrobe", "Гардероб и Снаряжение", [this] { show_screen("wardrobe"); });
  _big(col, "difficulty", "Сложность", [this] { show_screen("difficulty"); });

  // The row of plain buttons may be wider than the column (in the pause menu); it overhangs
  // to the right instead of widening the big buttons.
  auto* row_room = col->make_child<Control>("RowRoom");
  row_room->custom_minimum_size = eng::Vector2(0.0f, 56.0f);
  row_room->mouse_filter = Control::MouseFilter::IGNORE;
  auto* row = row_room->make_child<eng::HBoxContainer>("Row");
  row->separation = COLUMN_GAP;
  row->mouse_filter = Control::MouseFilter::IGNORE;
  // The text stays empty here because refresh_main writes it from the current touch mode.
  _keep("controls", MenuTheme::small_button(row, "controls", "", 300.0f, [this] {
          TouchMode::set_enabled(!TouchMode::enabled(), tree());
        }, 56.0f, 19.0f));
  // The flow is called from inside the fade, once the view is fully black, so the change of scene
  // is not seen.
  _keep("to_menu", MenuTheme::small_button(row, "to_menu", "В главное меню", 248.0f, [this] {
          fade_through([this] {
            if (IMenuFlow* f = _flow()) f->open_main_menu();
          });
        }, 56.0f, 19.0f));
  _keep("quit", MenuTheme::small_button(row, "quit", "Выход", 248.0f, flow_call(&IMenuFlow::quit_game), 56.0f, 19.0f,
                                        false));
  _stats = eng::Handle<eng::Label>(MenuTheme::label(col, "Stats", "", 18.0f, MenuTheme::DIM));
  _stats->autowrap = true;
  // Gives the wrapped label a width of its own to break at; shrinking to the start keeps it from
  // being stretched across the column.
  _stats->custom_minimum_size = eng::Vector2(560.0f, 0.0f);
  _stats->size_flags_horizontal = Control::SIZE_SHRINK_BEGIN;
}

// A column taller than the screen is drawn smaller, from its top-left corner, so its last line
// stays on screen however many buttons show.
void MainMenu::_fit_main_column() {
  eng::VBoxContainer* col = _column(screen_node("main"));
  if (!col) return;
  // Undoes the scale of the last call, so the fit starts from full size and does not shrink
  // further with each refresh.
  col->scale = eng::Vector2(1.0f);
  // Twice: a wrapped label learns its height from the width the first pass gives it.
  col->update_layout();
  col->update_layout();
  // The laid-out heights: wrapped labels know their lines only at their real width.
  float need = 0.0f;
  int shown = 0;
  for (const auto& child : col->children()) {
    const auto* c = dynamic_cast<const Control*>(child.get());
    // Hidden buttons take no room, so they add neither height nor a gap.
    if (!c || !c->is_visible()) continue;
    need += c->size().y;
    ++shown;
  }
  // There is one gap fewer than there are visible children; the max keeps the count from going
  // negative when none show.
  need += COLUMN_GAP * float(std::max(0, shown - 1));
  const float room = col->parent_size().y - COLUMN_TOP - COLUMN_BOTTOM;
  // Shrinks but does not enlarge: a need of 900 in a room of 720 gives 0.8, a need of 600 gives 1.
  // A room of zero or less also gives 1, so the scale cannot turn zero or negative.
  const float s = (need > room && room > 0.0f) ? room / need : 1.0f;
  col->pivot_offset = eng::Vector2(0.0f);
  col->scale = eng::Vector2(s, s);
}

// Rewrites the texts and visibility of the main screen from current state. It also runs while
// another screen shows, for instance after a change of difficulty.
void MainMenu::refresh_main() {
  // Before _ready there are no labels or buttons to write to.
  if (!_title) return;
  SaveGame::ensure();
  const CoopSession* session = CoopSession::get_active();
  // The two flags differ: coop_game means a team run is under way, of whichever kind, while
  // networked means the session is a host or a client, whether or not the game has begun.
  const bool coop_game = session && session->is_active() && session->in_game;
  const bool networked = session && (session->kind == CoopSession::Kind::HOST || session->kind == CoopSession::Kind::CLIENT);
  _title->text = std::string(_in_game ? PAUSE_TITLE : TITLE);
  std::string subtitle(_in_game ? PAUSE_SUBTITLE : SUBTITLE);
  if (_in_game && coop_game && networked) {
    subtitle = "Команда лезет дальше — ты держишься";
    // The room code is added for the host alone, and only while a net object exists.
    if (session->kind == CoopSession::Kind::HOST)
      if (const CoopNet* n = session->net.get()) subtitle += eng::fmt(" · код комнаты %s", n->code);
  }
  _subtitle->text = subtitle;
  // The keys used from here on must all have been kept by _build_main, as the results are used
  // without a null test.
  button("resume")->set_visible(_in_game);
  button("to_menu")->set_visible(_in_game);
  button("to_menu")->text = coop_game ? "Покинуть команду" : "В главное меню";
  button("coop")->set_visible(!_in_game);
  big_button("new")->set_visible(!coop_game);

  // Continuing needs a climb in progress and is not offered in a team game. show_screen reads this
  // button's visibility to choose the focus, so it must be set before that.
  const bool can_continue = SaveGame::climbing && !coop_game;
  BigButton* cont = big_button("continue");
  cont->set_visible(can_continue);
  if (can_continue) {
    // Without a flow, or when no fire matches the saved camp, the text falls back to the name of
    // the base camp.
    const Campfire* last = _flow() ? _flow()->find_fire(SaveGame::last_camp) : nullptr;
    const std::string where = last ? last->title : std::string("Базовый лагерь");
    cont->set_texts(cont->title(), eng::fmt("%s · в пути %s", where, SaveGame::format_time(SaveGame::run_time)));
  }
  big_button("new")->set_texts("Начать восхождение", can_continue ? "Заново с базового лагеря · находки останутся"
                                                                    : "С базового лагеря у подножия");
  big_button("camps")->set_texts(
      "Костры — быстрый переход",
      eng::fmt("Разожжено %d из %d · перенос к любому горящему", known_camps_lit(),
               int(GearCatalog::all_camp_ids().size())));
  // The part about new items is left out when there are none: "Открыто 5 из 40" against "Открыто 5
  // из 40 · новых: 2".
  const int fresh = SaveGame::new_count();
  big_button("wardrobe")->set_texts(
      "Гардероб и Снаряжение", eng::fmt("Открыто %d из %d%s", catalogue_unlocked(), int(GearCatalog::ITEMS.size()),
                                         fresh > 0 ? eng::fmt(" · новых: %d", fresh) : std::string()));
  // The level is used directly as an index into NAMES and COLORS, so it must lie within both.
  const int level = Difficulty::current();
  BigButton* diff = big_button("difficulty");
  diff->set_texts(eng::fmt("Сложность: %s", Difficulty::NAMES[level]), "Обычный · Лёгкий мобильный · Хардкор");
  diff->title_label()->font_color = Difficulty::COLORS[level].lightened(0.35f);
  button("controls")->text = eng::fmt("Управление: %s", TouchMode::enabled() ? "сенсор" : "мышь и клавиатура");

  // A best time of zero stands for no record yet.
  const std::string record = SaveGame::best_time > 0.0
                                 ? eng::fmt("Рекорд: %s", SaveGame::format_time(SaveGame::best_time))
                                 : std::string("Рекорда пока нет");
  std::string stats = eng::fmt("Костры %d/6 · Находки %d/%d · На вершине: %d раз · %s",
                               GearCatalog::main_camps_lit(SaveGame::lit_camps), SaveGame::found_count(),
                               GearCatalog::total_caches(), SaveGame::summits, record);
  if (SaveGame::vorn2_summits > 0) stats += eng::fmt(" · Игла: %d раз", SaveGame::vorn2_summits);
  _stats->text = stats;
  // Must come last: the visibility and texts set above decide how tall the column is.
  _fit_main_column();
}

// --- confirm screen -----------------------------------------------------------------------------

void MainMenu::_build_confirm() {
  auto* center = screen_node("confirm")->make_child<eng::CenterContainer>("Center");
  center->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
  center->mouse_filter = Control::MouseFilter::IGNORE;
  auto* panel = center->make_child<eng::PanelContainer>("Panel");
  panel->custom_minimum_size = eng::Vector2(720.0f, 0.0f);
  auto* box = panel->make_child<eng::VBoxContainer>("Box");
  box->separation = 18.0f;
  box->mouse_filter = Control::MouseFilter::IGNORE;
  eng::Label* ask = MenuTheme::heading(box, "Ask", "Начать новое восхождение?", 34.0f);
  ask->horizontal_alignment = eng::TextAlign::CENTER;
  eng::Label* text = MenuTheme::label(
      box, "Text", "Костры погаснут, таймер начнётся заново.\nНаходки, гардероб и рекорды останутся.", 21.0f);
  text->horizontal_alignment = eng::TextAlign::CENTER;
  auto* row = box->make_child<eng::HBoxContainer>("Row");
  row->separation = 18.0f;
  row->alignment = eng::BoxContainer::Alignment::CENTER;
  row->mouse_filter = Control::MouseFilter::IGNORE;
  _keep("confirm_yes", MenuTheme::small_button(row, "confirm_yes", "Начать заново", 300.0f, [this] {
          if (IMenuFlow* f = _flow()) f->start_new();
        }, 62.0f));
  // Goes back without touching the save. show_screen gives this button the focus, so an immediate
  // accept press cancels and does not restart the run.
  _keep("confirm_no", MenuTheme::small_button(row, "confirm_no", "Отмена", 220.0f, [this] { show_screen("main"); }, 62.0f));
}

// --- camps screen -------------------------------------------------------------------------------

void MainMenu::_build_camps() {
  eng::VBoxContainer* col = _column(screen_node("camps"));
  MenuTheme::heading(col, "Heading", "КОСТРЫ", 54.0f);
  MenuTheme::label(col, "Text", "Разожжённые костры — точки сохранения.\nВыбери лагерь, чтобы перенестись к нему.", 20.0f,
                   MenuTheme::DIM);
  auto* scroll = col->make_child<eng::ScrollContainer>("Scroll");
  scroll->mouse_filter = Control::MouseFilter::PASS;
  // _rebuild_camp_rows reaches the scroll container as the parent of Rows, so Rows must stay its
  // direct child.
  auto* rows = scroll->make_child<eng::VBoxContainer>("Rows");
  rows->separation = COLUMN_GAP;
  rows->mouse_filter = Control::MouseFilter::IGNORE;
  _rows = eng::Handle<eng::VBoxContainer>(rows);
  auto* back_button = MenuTheme::small_button(col, "camps_back", "‹  Назад", 220.0f, [this] { back(); }, 58.0f);
  back_button->size_flags_horizontal = Control::SIZE_SHRINK_BEGIN;
  _keep("camps_back", back_button);
}

// Builds the list anew from the flow's fires each time the screen is shown. Without a flow the
// list is empty and just the back button remains.
void MainMenu::_rebuild_camp_rows() {
  for (const auto& old : _row_buttons) {
    if (BigButton* b = old.get()) {
      // queue_free deletes later, so the old rows are hidden at once and do not show beside the
      // new ones until then.
      b->hide();
      b->queue_free();
    }
  }
  _row_buttons.clear();
  _row_ids.clear();
  IMenuFlow* f = _flow();
  const std::vector<Campfire*> fires = f ? f->fires() : std::vector<Campfire*>{};
  BigButton::Look look;
  look.title_font = 23.0f;
  look.subtitle_font = 16.0f;
  // Both heights are set to ROW_HEIGHT because the list height further down is worked out as rows
  // times ROW_HEIGHT.
  look.height = look.height_with_subtitle = ROW_HEIGHT;
  look.icon_room = FireDot::SIZE + 8.0f;
  for (const Campfire* fire : fires) {
    const std::string id = fire->camp_id;
    const bool base = id == Campfire::BASE_ID;
    // The base camp counts as lit even if the save does not list it, so there is somewhere to
    // travel to whenever its fire is in the list.
    const bool lit = base || SaveGame::is_lit(id);
    const bool last = SaveGame::last_camp == id;
    // The height shown is the fire's world y rounded to a whole metre, so 1249.6 reads as 1250.
    const int height = int(std::lround(fire->global_position().y));
    std::string title = fire->title;
    std::string subtitle;
    if (lit) {
      subtitle = base ? std::string("подножие · старт восхождения") : eng::fmt("ярус %d · высота %d м", fire->tier, height);
      if (last) subtitle += " · последний костёр";
    } else {
      title = eng::fmt("%s — не разожжён", fire->title);
      subtitle = eng::fmt("ярус %d · %d м · дойди до лагеря, чтобы разжечь", fire->tier, height);
    }
    auto* row = _rows->add_child(std::make_unique<BigButton>("Row_" + id, title, subtitle, std::nullopt, look));
    auto* dot = row->add_child(std::make_unique<FireDot>(lit, last));
    // The preset anchors the dot to the middle of the left edge. The offsets then start it 16 px
    // in and spread it half its size above and below that line.
    dot->set_anchors_preset(Control::LayoutPreset::CENTER_LEFT);
    dot->set_offset(Control::Side::LEFT, 16.0f);
    dot->set_offset(Control::Side::RIGHT, 16.0f + FireDot::SIZE);
    dot->set_offset(Control::Side::TOP, -FireDot::SIZE * 0.5f);
    dot->set_offset(Control::Side::BOTTOM, FireDot::SIZE * 0.5f);
    if (lit) {
      // Captures the id by value, because the loop's variables are gone when the row is pressed,
      // and looks the flow up again then.
      row->action = [this, id] {
        if (IMenuFlow* fl = _flow()) fl->travel_to(id);
      };
    } else {
      // A disabled row gets no action, and show_screen passes over it when it looks for the first
      // row to focus.
      row->set_disabled(true);
      row->set_text_colors(MenuTheme::GREY, MenuTheme::GREY);
    }
    // Row and id are added together, so the same index in both lists means the same camp.
    _row_buttons.emplace_back(row);
    _row_ids.push_back(id);
  }
  // The list scrolls when it is taller than the room the column leaves it.
  const float content = fires.empty() ? 0.0f : float(fires.size()) * ROW_HEIGHT + float(fires.size() - 1) * COLUMN_GAP;
  // A view 720 high leaves 390 for the list; one 480 high would leave 150, so the floor of three
  // rows, 192, applies.
  const float room = std::max(3.0f * ROW_HEIGHT, size().y - 330.0f);
  if (auto* scroll = _rows->parent() ? dynamic_cast<eng::ScrollContainer*>(_rows->parent()) : nullptr) {
    // A short list takes just its own height, so the back button sits right below it; a long one
    // is held to the room and scrolls.
    scroll->custom_minimum_size = eng::Vector2(BigButton::MIN_WIDTH, std::min(content, room));
    scroll->set_scroll_vertical(0.0f);
  }
}

// Leaves out rows whose node is gone, so an index here matches _row_ids only while all rows are
// alive.
std::vector<BigButton*> MainMenu::camp_rows() const {
  std::vector<BigButton*> out;
  for (const auto& h : _row_buttons)
    if (BigButton* b = h.get()) out.push_back(b);
  return out;
}

// --- difficulty screen --------------------------------------------------------------------------

void MainMenu::_build_difficulty() {
  Control* screen = screen_node("difficulty");
  auto* margins = screen->make_child<eng::MarginContainer>("Margins");
  margins->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
  for (int i = 0; i < 4; ++i) margins->margin[i] = DIFF_MARGIN[i];
  margins->mouse_filter = Control::MouseFilter::IGNORE;
  auto* box = margins->make_child<eng::VBoxContainer>("Box");
  box->alignment = eng::BoxContainer::Alignment::CENTER;
  box->separation = 18.0f;
  box->mouse_filter = Control::MouseFilter::IGNORE;
  eng::Label* heading = MenuTheme::heading(box, "Heading", "ВЫБОР СЛОЖНОСТИ", 54.0f);
  heading->horizontal_alignment = eng::TextAlign::CENTER;
  eng::Label* text = MenuTheme::label(box, "Text", "Можно поменять в любой момент — прогресс и находки сохраняются.",
                                      20.0f, MenuTheme::DIM);
  text->horizontal_alignment = eng::TextAlign::CENTER;
  auto* cards = box->make_child<eng::HBoxContainer>("Cards");
  cards->separation = CARD_GAP;
  cards->alignment = eng::BoxContainer::Alignment::CENTER;
  cards->mouse_filter = Control::MouseFilter::IGNORE;
  for (int level : CARD_LEVELS) {
    auto* card = cards->make_child<eng::Button>(eng::fmt("card_%d", level));
    card->focus_mode = Control::FocusMode::ALL;
    card->size_flags_horizontal = Control::SIZE_EXPAND_FILL;
    card->custom_minimum_size = eng::Vector2(CARD_WIDTH, CARD_HEIGHT);
    auto* inner = card->make_child<eng::VBoxContainer>("Box");
    inner->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    inner->set_offset(Control::Side::LEFT, 22.0f);
    inner->set_offset(Control::Side::RIGHT, -22.0f);
    inner->set_offset(Control::Side::TOP, 20.0f);
    inner->set_offset(Control::Side::BOTTOM, -18.0f);
    inner->separation = 12.0f;
    inner->mouse_filter = Control::MouseFilter::IGNORE;
    const eng::Color colour = Difficulty::COLORS[level];
    MenuTheme::label(inner, "Name", std::string(Difficulty::NAMES[level]), 34.0f, colour)->autowrap = true;
    auto* bar = inner->make_child<eng::ColorRect>("Bar", colour);
    bar->custom_minimum_size = eng::Vector2(0.0f, 5.0f);
    bar->mouse_filter = Control::MouseFilter::IGNORE;
    eng::Label* desc = MenuTheme::label(inner, "Desc", spaced(Difficulty::DESCS[level]), 19.0f);
    desc->autowrap = true;
    // The description takes the spare height, which pushes the mark down to the foot of the card.
    desc->size_flags_vertical = Control::SIZE_EXPAND_FILL;
    // Made empty; refresh_difficulty finds it by the path "Box/Mark", so both node names must stay
    // as they are.
    MenuTheme::label(inner, "Mark", "", 22.0f, MenuTheme::MARK);
    // The level is set first, since both refreshes read it back. refresh_main is needed too, as
    // the difficulty button on the main screen shows the level's name and colour.
    card->pressed.connect([this, level] {
      MenuTheme::tap(this);
      Difficulty::set_level(level, tree());
      refresh_difficulty();
      refresh_main();
    });
    _cards.emplace_back(card);
  }
  auto* back_button = MenuTheme::small_button(box, "diff_back", "‹  Назад", 220.0f, [this] { back(); }, 58.0f);
  _keep("diff_back", back_button);
  // The card width depends on the view's width, so it is worked out again whenever the screen
  // changes size.
  screen->resized.connect([this] { _fit_cards(); });
}

void MainMenu::_fit_cards() {
  // Three cards share the row; on a narrow view they give up width before they overflow it.
  const float room = size().x - DIFF_MARGIN[0] - DIFF_MARGIN[2] - 2.0f * CARD_GAP;
  // At a view width of 1280 the room is 1280 - 140 - 44 = 1096, so each card gets about 365. At
  // 1600 it would be 472 and is held to 440; below 784 the floor of 200 applies.
  const float width = std::clamp(room / 3.0f, 200.0f, CARD_WIDTH);
  for (const auto& h : _cards)
    if (eng::Button* card = h.get()) card->custom_minimum_size.x = width;
}

void MainMenu::refresh_difficulty() {
  _fit_cards();
  const int current = Difficulty::current();
  // A dead card is skipped without shifting the index, so the rest still match their levels.
  for (std::size_t i = 0; i < _cards.size(); ++i) {
    eng::Button* card = _cards[i].get();
    if (!card) continue;
    const bool chosen = CARD_LEVELS[i] == current;
    const eng::Color colour = Difficulty::COLORS[CARD_LEVELS[i]];
    card->get_node_as<eng::Label>("Box/Mark")->text = chosen ? "✓ Выбрано" : "";
    eng::Theme& looks = card->overrides();
    // All three states are overridden, so the coloured frame stays while the chosen card is
    // hovered or pressed.
    if (chosen) {
      const eng::Color fill(0.13f, 0.16f, 0.24f, 0.95f);
      looks.button_normal = MenuTheme::panel(fill, colour, 5.0f);
      looks.button_hover = MenuTheme::panel(fill.lightened(0.06f), colour, 5.0f);
      looks.button_pressed = MenuTheme::panel(fill.darkened(0.2f), colour, 5.0f);
    } else {
      // Clearing the overrides lets the card that was chosen before go back to the theme's look.
      looks.button_normal.reset();
      looks.button_hover.reset();
      looks.button_pressed.reset();
    }
  }
}

std::vector<eng::Button*> MainMenu::difficulty_cards() const {
  std::vector<eng::Button*> out;
  for (const auto& h : _cards)
    if (eng::Button* b = h.get()) out.push_back(b);
  return out;
}

// --- wardrobe ---------------------------------------------------------------------------------

void MainMenu::_build_wardrobe() {
  // The one icon renderer of a normal run; the overlay's banners use it too.
  make_child<IconStudio>("IconStudio");
  auto* panel = _root->add_child(std::make_unique<WardrobePanel>());
  panel->hide();
  // Entering the panel in _screens makes show_screen show and hide it like the screens built by
  // _add_screen.
  _screens["wardrobe"] = eng::Handle<Control>(panel);
  _wardrobe = eng::Handle<WardrobePanel>(panel);
  panel->back_pressed.connect(this, [this] {
    const CoopSession* session = CoopSession::get_active();
    // With a team session whose game has not begun, the wardrobe was opened on the way to a run,
    // so Back returns to the lobby and not to the main screen.
    const bool to_lobby = session && session->is_active() && !session->in_game && !_in_game;
    show_screen(to_lobby ? "lobby" : "main");
  });
}

// --- screens, back, open and close ---------------------------------------------------------------

void MainMenu::show_screen(std::string_view name) {
  // An unknown name leaves the current screen as it is.
  if (!screen_node(name)) return;
  // Rooms are listened for on "coop" and on through the lobby, and forgotten elsewhere.
  if (_screen == "coop" && name != "coop" && name != "lobby")
    if (const CoopSession* s = CoopSession::get_active())
      if (CoopNet* n = s->net.get()) n->stop_browse();
  // Set only now because the test above needs the name of the screen being left.
  _screen = std::string(name);
  for (auto& [key, handle] : _screens)
    if (Control* s = handle.get()) s->set_visible(key == _screen);
  if (_shade) _shade->set_visible(_screen != "wardrobe");
  if (_screen == "main") {
    refresh_main();
    // The pause menu focuses "resume". Otherwise it is "continue" if visible, else "new", which is
    // why refresh_main must run first to set the visibility.
    eng::Button* target = _in_game ? button("resume") : nullptr;
    if (!target) target = button("continue")->is_visible() ? button("continue") : button("new");
    _focus_later(target, false);
  } else if (_screen == "camps") {
    _rebuild_camp_rows();
    // Back is the fallback target when no row can be pressed, for instance with an empty list.
    eng::Control* target = button("camps_back");
    for (BigButton* row : camp_rows()) {
      if (!row->is_disabled()) {
        target = row;
        break;
      }
    }
    _focus_later(target, false);
  } else if (_screen == "difficulty") {
    refresh_difficulty();
    const int current = Difficulty::current();
    // Finds the card of the current level through the shared index, so the focus starts on the
    // choice already made.
    for (std::size_t i = 0; i < _cards.size(); ++i)
      if (CARD_LEVELS[i] == current) _focus_later(_cards[i].get(), true);
  } else if (_screen == "confirm") {
    _focus_later(button("confirm_no"), true);
  } else if (_screen == "wardrobe") {
    if (WardrobePanel* w = wardrobe()) w->refresh();
  } else if (_screen == "coop") {
    _show_coop();
  } else if (_screen == "lobby") {
    _show_lobby();
  }
}

// Gives the focus in a deferred call, after the current work is done. In touch mode the main and
// camps screens pass false and get no focus, while the difficulty and confirm screens pass true
// and still do.
void MainMenu::_focus_later(eng::Control* target, bool also_in_touch_mode) {
  if (!target || !is_inside_tree()) return;
  if (TouchMode::enabled() && !also_in_touch_mode) return;
  // A handle and not a bare pointer: the target may be deleted before the deferred call runs, as
  // camp rows are on a rebuild.
  eng::Handle<eng::Control> h(target);
  tree()->call_deferred(
      [h] {
        if (eng::Control* c = h.get(); c && c->is_focusable()) c->grab_focus();
      },
      this);
}

// One step back from the current screen. The lobby leaves the session and goes to "coop", the
// wardrobe returns to the lobby during a session outside a game, and other screens go to "main".
// On "main" it resumes a paused game and otherwise does nothing.
void MainMenu::back() {
  const CoopSession* session = CoopSession::get_active();
  if (_screen == "lobby") {
    if (ICoopMenuFlow* f = _coop_flow()) f->coop_leave_lobby();
    show_screen("coop");
  } else if (_screen == "wardrobe" && session && session->is_active() && !_in_game) {
    show_screen("lobby");
  } else if (_screen != "main") {
    show_screen("main");
  } else if (_in_game) {
    if (IMenuFlow* f = _flow()) f->resume();
  }
}

void MainMenu::open(bool in_game, std::string_view screen) {
  // Stored before the refreshes below, which read it to choose between the pause texts and the
  // main menu's.
  _in_game = in_game;
  if (!_root) return;
  _root->show();
  refresh_main();
  // A screen name that does not exist falls back to "main".
  show_screen(screen_node(screen) ? screen : std::string_view("main"));
  if (!_opened_once) {
    // The first opening clears from full black over FIRST_FADE. Later ones act only on black left
    // behind with no fade running; a running fade is left to finish by itself.
    _opened_once = true;
    _set_fade(1.0f);
    _new_fade().tween_method([this](double a) { _set_fade(float(a)); }, 1.0, 0.0, FIRST_FADE);
  } else if (fade_alpha() > 0.0f && !is_fading()) {
    _new_fade().tween_method([this](double a) { _set_fade(float(a)); }, fade_alpha(), 0.0, REOPEN_FADE);
  }
}

void MainMenu::close() {
  if (_root) _root->hide();
  if (_wardrobe) _wardrobe->hide();
}

bool MainMenu::is_open() const { return _root && _root->is_visible(); }

// Null for an unknown name and also when the node behind the handle is gone.
eng::Control* MainMenu::screen_node(std::string_view name) const {
  auto it = _screens.find(std::string(name));
  return it == _screens.end() ? nullptr : it->second.get();
}

eng::Button* MainMenu::button(std::string_view key) const {
  auto it = _buttons.find(std::string(key));
  return it == _buttons.end() ? nullptr : it->second.get();
}

// Null too when the key belongs to one of the small buttons, which are not BigButtons.
BigButton* MainMenu::big_button(std::string_view key) const { return dynamic_cast<BigButton*>(button(key)); }

// --- fades --------------------------------------------------------------------------------------

float MainMenu::fade_alpha() const { return _fade ? _fade->color.a : 0.0f; }

bool MainMenu::fade_blocks_mouse() const {
  return _fade && _fade->mouse_filter != Control::MouseFilter::IGNORE;
}

void MainMenu::_set_fade(float alpha) {
  if (!_fade) return;
  _fade->color.a = std::clamp(alpha, 0.0f, 1.0f);
  // The rectangle stays visible at alpha 0 while it blocks the mouse; otherwise a fade starting
  // from clear would let clicks through at its first moment.
  _fade->set_visible(_fade->color.a > 0.0f || fade_blocks_mouse());
}

void MainMenu::_run_pending() {
  // The action is moved out and _pending cleared before the call, because the action may start a
  // fade of its own and store a new one there.
  std::function<void()> action = std::move(_pending);
  _pending = nullptr;
  if (action) action();
}

// Stops the running fade and makes an empty tween for the next. A caller must set _pending after
// this returns, or its own action would be taken for the dropped one and run at once.
eng::Tween& MainMenu::_new_fade() {
  if (_fade_tween) _fade_tween->kill();
  std::function<void()> dropped = std::move(_pending);
  _pending = nullptr;
  // The cut fade can no longer run its last step, which would have given the mouse back, so it is
  // done here.
  if (_fade) _fade->mouse_filter = Control::MouseFilter::IGNORE;
  _fade_tween = tree()->create_tween(this);
  // A cut fade still does what it was started for (a camera cut, a warp).
  if (dropped) dropped();
  return *_fade_tween;
}

// Fades to black, runs the action there, holds for FADE_HOLD and clears again, catching the mouse
// all the while. Outside the tree it returns without running the action.
void MainMenu::fade_through(std::function<void()> action, double fade_out, double fade_in) {
  if (!is_inside_tree()) return;
  // The new fade goes on from the present darkness: cut in at 0.4, it runs from 0.4 to 1 with no
  // jump back to clear.
  const double from = fade_alpha();
  eng::Tween& t = _new_fade();
  _pending = std::move(action);
  // STOP must be set before _set_fade, which shows a fully clear rectangle only if it blocks the
  // mouse.
  _fade->mouse_filter = Control::MouseFilter::STOP;
  _set_fade(float(from));
  auto set = [this](double a) { _set_fade(float(a)); };
  t.tween_method(set, from, 1.0, fade_out);
  t.tween_callback([this] { _run_pending(); });
  t.tween_interval(FADE_HOLD);
  t.tween_method(set, 1.0, 0.0, fade_in);
  t.tween_callback([this] {
    // The mouse is released first; _set_fade then sees a clear rectangle that no longer blocks and
    // hides it.
    if (_fade) _fade->mouse_filter = Control::MouseFilter::IGNORE;
    _set_fade(fade_alpha());
  });
}

void MainMenu::flash_fade(double seconds, std::function<void()> action) {
  // Does not cut into a running fade: the action then runs at once without a flash, as it does
  // outside the tree.
  if (is_fading() || !is_inside_tree()) {
    if (action) action();
    return;
  }
  const double from = fade_alpha();
  eng::Tween& t = _new_fade();
  // Unlike fade_through, this one neither blocks the mouse nor holds the black; it clears in
  // seconds * FLASH_CLEAR.
  _pending = std::move(action);
  auto set = [this](double a) { _set_fade(float(a)); };
  t.tween_method(set, from, 1.0, seconds);
  t.tween_callback([this] { _run_pending(); });
  t.tween_method(set, 1.0, 0.0, seconds * FLASH_CLEAR);
}

// --- listeners ----------------------------------------------------------------------------------

void MainMenu::on_save_changed(std::string_view) {
  // A closed menu can skip this, as open() refreshes the main screen and show_screen refreshes the
  // one it shows.
  if (!is_open()) return;
  refresh_main();
  if (_screen == "wardrobe")
    if (WardrobePanel* w = wardrobe()) w->refresh();
}

void MainMenu::on_touch_mode_changed(bool) {
  // Updates the text of the "controls" button, including after a press of that button itself.
  if (is_open()) refresh_main();
}

}  // namespace tez
