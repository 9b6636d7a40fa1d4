// The menu layer's co-op screens: "coop" (name, host, rooms nearby, join by code, one screen)
// and "lobby" (the four places, mode, rope, start camp, start, hints). They read and set the
// co-op session and call the game flow's co-op entry points; names, codes and status texts
// from the network are shown as plain text.
#include <algorithm>
#include <array>

#include "coop/coop_session.h"
#include "coop/room_beacon.h"
#include "coop/team.h"
#include "core/gear_catalog.h"
#include "core/touch_mode.h"
#include "engine/core/format.h"
#include "engine/input/input_event.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/v_box_container.h"
#include "ui/big_button.h"
#include "ui/i_coop_menu_flow.h"
#include "ui/i_menu_flow.h"
#include "ui/main_menu.h"
#include "ui/menu_theme.h"
#include "world/campfire.h"

namespace tez {

namespace {

using eng::Control;

constexpr eng::Color CODE_BLUE{0.6f, 0.85f, 1.0f, 1.0f};
constexpr eng::Color ORANGE{1.0f, 0.6f, 0.2f, 1.0f};
constexpr eng::Color GREEN{0.35f, 0.85f, 0.4f, 1.0f};
constexpr eng::Color FREE_STRIP{0.35f, 0.36f, 0.4f, 1.0f};
constexpr float WRAP = 560.0f;
constexpr float ROW_WIDTH = 560.0f;
constexpr float ROW_HEIGHT = 44.0f;
// The leading space belongs to the suffix: refresh_lobby appends it straight to a button's
// subtitle when this machine is a client.
constexpr std::string_view HOST_SUFFIX = " (выбирает хост)";
constexpr std::string_view NO_ROOMS = "Пока никого — попроси друга нажать «Создать комнату»";

// Looked up afresh on each use instead of being stored, so callbacks need no capture for it. The
// result may be null, and callers test it before use.
CoopSession* session() { return CoopSession::get_active(); }

// Strips blanks from both ends: " ab " gives from = 1 and to = 2, so two characters are kept. Text
// of blanks alone becomes an empty string, which join_by_code treats as no code.
std::string trimmed(std::string_view text) {
  const std::size_t from = text.find_first_not_of(" \t\r\n\v\f");
  // Must come before the length is worked out, since npos would make the subtraction and substr
  // meaningless.
  if (from == std::string_view::npos) return {};
  const std::size_t to = text.find_last_not_of(" \t\r\n\v\f");
  return std::string(text.substr(from, to - from + 1));
}

// The label is made empty and the caller fills it. Wrapping needs a set width, so WRAP is given as
// the minimum; the height is left at 0 to grow with the lines of text, which is why _fit_column
// measures the column again as texts change.
eng::Label* wrapped(eng::Node* parent, const std::string& name, float font, const eng::Color& colour) {
  eng::Label* l = MenuTheme::label(parent, name, "", font, colour);
  l->autowrap = true;
  l->custom_minimum_size = eng::Vector2(WRAP, 0.0f);
  l->size_flags_horizontal = Control::SIZE_SHRINK_BEGIN;
  return l;
}

// The row itself ignores the mouse; only the fields and buttons put into it are meant to take
// clicks.
eng::HBoxContainer* row_of(eng::Node* parent, const std::string& name) {
  auto* row = parent->make_child<eng::HBoxContainer>(name);
  row->separation = MainMenu::COLUMN_GAP;
  row->mouse_filter = Control::MouseFilter::IGNORE;
  return row;
}

// Item names of the outfit shown in a roster row: hat, jacket and pack when known, and the
// gold rope only.
std::string outfit_line(const eng::Dictionary& entry) {
  // An entry without an outfit, or with something other than a dictionary there, gives an empty
  // line, so the roster row still shows with a blank second line.
  const eng::Variant* v = entry.get("outfit");
  if (!v || !v->is_dictionary()) return {};
  const eng::Dictionary& outfit = v->dictionary_ref();
  std::string out;
  // The separator goes in only when something is already in the line, so skipped slots leave no
  // stray dots: a hat and a pack without a jacket give "hat · pack".
  auto add = [&out](const std::string& name) {
    if (!out.empty()) out += " · ";
    out += name;
  };
  for (std::string_view slot : {"hat", "jacket", "pack"}) {
    // A slot that is absent becomes an empty id, and an id the catalogue does not know is left
    // out, so raw ids never reach the screen.
    const eng::Variant* item = outfit.get(slot);
    const std::string id = item ? item->as_string() : std::string();
    if (GearCatalog::has_item(id)) add(GearCatalog::name_of(id));
  }
  if (const eng::Variant* rope = outfit.get("rope"); rope && rope->as_string() == "rope_gold")
    add(GearCatalog::name_of("rope_gold"));
  return out;
}

}  // namespace

// Null when no flow is set or when the flow node does not implement the co-op interface. Callers
// must test it; the host and join paths turn null into Error::UNAVAILABLE.
ICoopMenuFlow* MainMenu::_coop_flow() const { return dynamic_cast<ICoopMenuFlow*>(flow.get()); }

// --- the co-op screen ----------------------------------------------------------------------------

void MainMenu::_build_coop() {
  // The "coop" screen must already be registered, because the column found through it is used at
  // once. The labels and fields kept in handles here are what the refresh methods write to later.
  eng::VBoxContainer* col = _column(screen_node("coop"));
  MenuTheme::heading(col, "Heading", "КООПЕРАТИВ", 50.0f);
  wrapped(col, "Text", 18.0f, MenuTheme::DIM)->text =
      "До 4 альпинистов: держите друг друга за руки и рюкзаки, ловите сорвавшихся, связывайтесь одной верёвкой.";

  eng::HBoxContainer* name_row = row_of(col, "NameRow");
  MenuTheme::label(name_row, "NameLabel", "Имя:", 22.0f);
  eng::LineEdit* name = MenuTheme::text_field(name_row, "Name", "Как тебя зовут в команде", 470.0f);
  name->max_length = NAME_CHARS;
  // Each keystroke updates the session's name in memory only; the preferences are written when the
  // field loses focus, not once per letter.
  name->text_changed.connect(this, [](const std::string& text) {
    if (CoopSession* s = session()) s->player_name = text;
  });
  name->focus_lost.connect(this, [](const std::string&) {
    if (const CoopSession* s = session()) s->save_prefs();
  });
  _name_field = eng::Handle<eng::LineEdit>(name);

  auto* host = col->add_child(std::make_unique<BigButton>("coop_host", "Создать комнату",
                                                          "Друзья войдут по коду или из списка ниже", Team::color_of(0)));
  // The name is applied first, so the session already holds it when the room opens. _entered then
  // picks between the lobby and a status text.
  host->action = [this] {
    _apply_name();
    ICoopMenuFlow* f = _coop_flow();
    _entered(f ? f->coop_host() : CoopNet::Error::UNAVAILABLE, "Не удалось открыть комнату");
  };
  _keep("coop_host", host);

  MenuTheme::label(col, "RoomsText", "Комнаты рядом (та же Wi-Fi / локальная сеть) — войти в один клик:", 17.0f,
                   MenuTheme::DIM);
  // Left empty here; refresh_rooms fills it and replaces its contents whenever the list of rooms
  // changes.
  auto* rooms = col->make_child<eng::VBoxContainer>("Rooms");
  rooms->separation = 6.0f;
  rooms->mouse_filter = Control::MouseFilter::IGNORE;
  _room_box = eng::Handle<eng::VBoxContainer>(rooms);

  eng::HBoxContainer* code_row = row_of(col, "CodeRow");
  eng::LineEdit* code = MenuTheme::text_field(code_row, "Code", "Код комнаты (или IP)", 380.0f);
  code->max_length = CODE_CHARS;
  // Enter in the field and the button beside it take the same path through join_by_code.
  code->text_submitted.connect(this, [this](const std::string&) { join_by_code(); });
  _code_field = eng::Handle<eng::LineEdit>(code);
  _keep("coop_join", MenuTheme::small_button(code_row, "coop_join", "Войти по коду", 170.0f, [this] { join_by_code(); }));

  auto* local = col->add_child(std::make_unique<BigButton>(
      "coop_local", "Играть на одном экране", "2–4 игрока · у друзей — геймпады, экран делится", Team::color_of(2)));
  // Unlike hosting or joining, a local game has no result to check, so the lobby is shown straight
  // after the call.
  local->action = [this] {
    _apply_name();
    if (ICoopMenuFlow* f = _coop_flow()) f->coop_local();
    show_screen("lobby");
  };
  _keep("coop_local", local);

  _coop_status = eng::Handle<eng::Label>(wrapped(col, "Status", 18.0f, MenuTheme::WARM));
  auto* back_button = MenuTheme::small_button(col, "coop_back", "‹  Назад", 220.0f, [this] { back(); });
  back_button->size_flags_horizontal = Control::SIZE_SHRINK_BEGIN;
  _keep("coop_back", back_button);
}

// Reads the field itself instead of relying on focus_lost having come first, so hosting, joining
// and local play start with the text as it stands. The name is taken as typed, without trimming.
// Does nothing without a session or before the field is built.
void MainMenu::_apply_name() {
  CoopSession* s = session();
  if (!s || !_name_field) return;
  s->player_name = _name_field->text();
  s->save_prefs();
}

void MainMenu::join_by_code() {
  _apply_name();
  // Trimmed because a pasted code often carries blanks. A missing field counts as empty text and
  // ends in the same prompt.
  const std::string text = _code_field ? trimmed(_code_field->text()) : std::string();
  if (text.empty()) {
    set_coop_status("Введи код, который видит хост в лобби");
    return;
  }
  ICoopMenuFlow* f = _coop_flow();
  _entered(f ? f->coop_join(text) : CoopNet::Error::UNAVAILABLE, "Не получилось");
}

// Run by a button in the room list, which already knows the address and port, so the code field
// plays no part.
void MainMenu::_join_room(const std::string& ip, int port) {
  _apply_name();
  ICoopMenuFlow* f = _coop_flow();
  _entered(f ? f->coop_join_room(ip, port) : CoopNet::Error::UNAVAILABLE, "Не получилось");
}

// Shared end of hosting and both ways of joining. On failure the network layer's own status wins;
// the caller's no_net text is used only when there is no session or it has no network layer.
void MainMenu::_entered(CoopNet::Error err, std::string_view no_net) {
  if (err == CoopNet::Error::OK) {
    show_screen("lobby");
    return;
  }
  const CoopSession* s = session();
  const CoopNet* n = s ? s->net.get() : nullptr;
  set_coop_status(n ? n->status : std::string(no_net));
}

void MainMenu::set_coop_status(const std::string& text) {
  if (_coop_status) _coop_status->text = text;
}

// Prepares the screen each time it is shown. Browsing starts before refresh_rooms, because the
// network layer must exist for the list to be read, and the fit comes after it, because the room
// rows change the column's height.
void MainMenu::_show_coop() {
  CoopSession* s = session();
  if (s && _name_field) _name_field->set_text(s->player_name);
  // The last code is offered only in an empty field, so a code typed earlier survives a trip to
  // another screen.
  if (s && _code_field && _code_field->text().empty()) _code_field->set_text(s->last_code);
  if (s) s->_ensure_net()->start_browse();
  // Forces a rebuild: a real signature is either empty or ends in ";", so it can never equal "-".
  _room_sig = "-";
  refresh_rooms();
  _fit_column("coop");
  _focus_later(button("coop_host"), false);
}

// Two rooms give "ip|name|n;ip|name|n;" and an empty list gives "". Order counts, so a reordered
// list is rebuilt too, and the player count is included so that the "n/4" on a button follows
// people joining and leaving.
std::string MainMenu::room_signature_of(const std::vector<RoomInfo>& rooms) {
  std::string sig;
  for (const RoomInfo& r : rooms) sig += eng::fmt("%s|%s|%d;", r.ip, r.name, r.n);
  return sig;
}

// Called every frame while the co-op screen shows, so it must be cheap when nothing has changed.
// It compares signatures first and recreates the rows only on a difference.
void MainMenu::refresh_rooms() {
  if (!_room_box) return;
  const CoopSession* s = session();
  const CoopNet* n = s ? s->net.get() : nullptr;
  const std::vector<RoomInfo> rooms = n ? n->room_list() : std::vector<RoomInfo>{};
  const std::string sig = room_signature_of(rooms);
  // Without this return the buttons would be replaced each frame and lose focus or a click in
  // progress. An empty list stops here as well: its signature is "" both times, and the "NoRooms"
  // label keeps _room_items from being empty. Before the first build there are no items, so the
  // build goes ahead.
  if (sig == _room_sig && !_room_items.empty()) return;
  _room_sig = sig;
  // Old rows are hidden before being queued for deletion, so they take no room beside the new ones
  // until they are gone. A handle may already be dead, hence the test.
  for (const auto& old : _room_items) {
    if (Control* c = old.get()) {
      c->hide();
      c->queue_free();
    }
  }
  _room_items.clear();
  _room_buttons.clear();
  if (rooms.empty()) {
    eng::Label* none = MenuTheme::label(_room_box.get(), "NoRooms", std::string(NO_ROOMS), 17.0f, MenuTheme::GREY);
    _room_items.emplace_back(none);
    return;
  }
  // With five rooms found, three get a button. The signature still covers all five, so a change in
  // an unshown one rebuilds the rows too.
  const int shown = std::min(int(rooms.size()), ROOMS_SHOWN);
  for (int i = 0; i < shown; ++i) {
    const RoomInfo& r = rooms[std::size_t(i)];
    const std::string text = eng::fmt("  ▶  Комната: %s · %d/4 · код %s", r.name, r.n, r.code);
    // The address and port are captured by value: r points into a local vector that is gone by the
    // time the button is pressed.
    eng::Button* b = MenuTheme::small_button(_room_box.get(), eng::fmt("Room%d", i), text, ROW_WIDTH,
                                             [this, ip = r.ip, port = r.port] { _join_room(ip, port); }, 52.0f, 20.0f);
    b->alignment = eng::TextAlign::LEFT;
    _room_items.emplace_back(b);
    _room_buttons.emplace_back(b);
  }
}

// Rows whose button has since been destroyed are skipped, so the result holds no null pointers.
std::vector<eng::Button*> MainMenu::room_buttons() const {
  std::vector<eng::Button*> out;
  for (const auto& h : _room_buttons)
    if (eng::Button* b = h.get()) out.push_back(b);
  return out;
}

void MainMenu::refresh_coop() {
  if (!is_open()) return;
  if (_screen == "coop") {
    refresh_rooms();
    const CoopSession* s = session();
    const CoopNet* n = s ? s->net.get() : nullptr;
    // Only fills an empty line, so a message set by set_coop_status, such as a failed join, is not
    // overwritten by the network's status.
    if (_coop_status && _coop_status->text.empty() && n && !n->status.empty()) _coop_status->text = n->status;
  } else if (_screen == "lobby") {
    refresh_lobby();
  }
}

// The room list is polled here, but the lobby is only refitted: refresh_lobby recreates its roster
// rows on every call and is left to refresh_coop. Refitting each frame follows a resized window
// and texts that wrap onto more lines.
void MainMenu::_process(double) {
  if (!is_open()) return;
  if (_screen == "coop") refresh_rooms();
  if (_screen == "coop" || _screen == "lobby") _fit_column(_screen);
}

// In a view 720 high, room is 720 - 40 - 30 = 650. A column needing 800 gets k = 650 / 800 =
// 0.8125. A column that fits gets k = 1, which also undoes an earlier shrink.
void MainMenu::_fit_column(std::string_view screen) {
  eng::VBoxContainer* col = _column(screen_node(screen));
  if (!col) return;
  // At least 1, so a tiny or not yet sized view cannot give a zero or negative scale.
  const float room = std::max(1.0f, size().y - COLUMN_TOP - COLUMN_BOTTOM);
  const float needed = col->combined_minimum_size().y;
  const float k = needed > room ? room / needed : 1.0f;
  col->pivot_offset = eng::Vector2(0.0f);
  col->scale = eng::Vector2(k);
  // Scaling does not change the layout height, so the column is first given its full height: in
  // the example the bottom offset is -30 + 150 = 120, making it 800 tall, which is drawn as 650.
  col->set_offset(Control::Side::BOTTOM, -COLUMN_BOTTOM + (k < 1.0f ? needed - room : 0.0f));
}

// --- the lobby -------------------------------------------------------------------------------------

void MainMenu::_build_lobby() {
  // Only the structure is made here. Most texts stay empty and the buttons' visible and disabled
  // states are unset until refresh_lobby derives them from the session.
  eng::VBoxContainer* col = _column(screen_node("lobby"));
  MenuTheme::heading(col, "Heading", "ЛОББИ У КОСТРА", 46.0f);
  _lobby_code = eng::Handle<eng::Label>(MenuTheme::label(col, "Code", "", 34.0f, CODE_BLUE));
  _lobby_sub = eng::Handle<eng::Label>(wrapped(col, "Sub", 17.0f, MenuTheme::DIM));
  auto* rows = col->make_child<eng::VBoxContainer>("Roster");
  rows->separation = 5.0f;
  rows->mouse_filter = Control::MouseFilter::IGNORE;
  _roster_box = eng::Handle<eng::VBoxContainer>(rows);

  auto* mode = col->add_child(std::make_unique<BigButton>("lobby_mode", "", "", ORANGE));
  // Any mode other than "race" switches to "race", and "race" back to "coop". The client test
  // repeats what the disabled button already shows, so the host's choice holds even if the action
  // is run another way.
  mode->action = [] {
    CoopSession* s = session();
    if (s && s->kind != CoopSession::Kind::CLIENT) s->set_game_mode(s->game_mode == "race" ? "coop" : "race");
  };
  _keep("lobby_mode", mode);
  auto* rope = col->add_child(std::make_unique<BigButton>("lobby_rope", "", "", Team::color_of(3)));
  rope->action = [] {
    CoopSession* s = session();
    if (s && s->kind != CoopSession::Kind::CLIENT) s->set_rope(!s->rope_mode);
  };
  _keep("lobby_rope", rope);
  auto* camp = col->add_child(std::make_unique<BigButton>("lobby_camp", "", "Где команда начнёт восхождение"));
  camp->action = [this] { cycle_start_camp(); };
  _keep("lobby_camp", camp);
  auto* start = col->add_child(std::make_unique<BigButton>("lobby_start", "", "", GREEN));
  // No player count is checked here; refresh_lobby disables the button while there are too few.
  start->action = [this] {
    if (ICoopMenuFlow* f = _coop_flow()) f->coop_start();
  };
  _keep("lobby_start", start);
  _lobby_hint = eng::Handle<eng::Label>(wrapped(col, "Hint", 17.0f, MenuTheme::WARM));

  eng::HBoxContainer* row = row_of(col, "Row");
  _keep("lobby_leave", MenuTheme::small_button(row, "lobby_leave", "‹  Покинуть лобби", 270.0f, [this] { back(); }));
  _keep("lobby_wardrobe",
        MenuTheme::small_button(row, "lobby_wardrobe", "Гардероб", 200.0f, [this] { show_screen("wardrobe"); }));
}

// Steps through the lit fires in the order the flow lists them. With a, b and c burning, b leads
// to c and c wraps to a; a start camp that is not burning leads to a.
void MainMenu::cycle_start_camp() {
  CoopSession* s = session();
  IMenuFlow* f = _flow();
  if (!s || !f || s->kind == CoopSession::Kind::CLIENT) return;
  std::vector<std::string> burning;
  for (const Campfire* fire : f->fires())
    if (fire->lit) burning.push_back(fire->camp_id);
  // With no fire lit the start camp stays as it was, and front() below is never called on an empty
  // list.
  if (burning.empty()) return;
  auto at = std::find(burning.begin(), burning.end(), s->start_camp);
  // The first test must stay first: at + 1 may not be formed when at is already the end.
  const std::string next = at == burning.end() || at + 1 == burning.end() ? burning.front() : *(at + 1);
  s->set_start_camp(next);
}

// Built from the session alone, without touching any control. The slot counts from 0 and is used
// as an index into the roster, so it must be below CoopSession::MAX.
MainMenu::RosterRow MainMenu::roster_row(const CoopSession& session, int slot) {
  RosterRow row;
  const bool local = session.is_local();
  if (!session.is_filled(slot)) {
    // Places are shown counting from 1, so slot 0 reads "Место 1".
    row.top = eng::fmt("Место %d — свободно", slot + 1);
    row.bottom = local ? "нажми A на геймпаде" : "ждём друга";
    row.strip = FREE_STRIP;
    return row;
  }
  const eng::Dictionary& entry = session.roster[std::size_t(slot)];
  const eng::Variant* kind = entry.get("kind");
  const std::string k = kind ? kind->as_string() : std::string();
  std::string tag;
  if (k == CoopSession::KIND_HOST) {
    tag = "хост";
  } else if (k == CoopSession::KIND_KBD) {
    tag = "клавиатура и мышь";
  } else if (k == CoopSession::KIND_PAD) {
    const eng::Variant* device = entry.get("device");
    // Devices also count from 0: device 1 reads "геймпад 2", and a missing device number reads
    // "геймпад 1".
    tag = eng::fmt("геймпад %d", int(device ? device->as_int() : 0) + 1);
  } else {
    // Also catches an entry whose kind is missing or unknown.
    tag = "по сети";
  }
  // Left out in a local lobby, where all the players share this screen and no single row is "you".
  if (!local && slot == session.local_slot) tag += " · это ты";
  row.top = eng::fmt("%s  (%s)", session.roster_name(slot), tag);
  row.bottom = outfit_line(entry);
  row.strip = Team::color_of(slot);
  row.filled = true;
  return row;
}

// Brings the whole lobby in line with the session: titles, roster, buttons and hint. Everything is
// derived anew from who this machine is (local, host or client), the mode and the player count, so
// it may be called after any change.
void MainMenu::refresh_lobby() {
  const CoopSession* s = session();
  // The lobby's controls are built together, so testing this one label stands for all of them.
  if (!_lobby_code || !s) return;
  // May be null, so each use below has a fallback text or value.
  const CoopNet* n = s->net.get();
  const bool local = s->is_local();
  const bool host = s->kind == CoopSession::Kind::HOST;
  const bool client = s->kind == CoopSession::Kind::CLIENT;
  const bool race = s->game_mode == "race";
  const int players = s->count();

  // Code and sub lines.
  if (local) {
    _lobby_code->text = eng::fmt("Один экран · %d из 4", players);
    // The number of screen parts is never given as less than two: one player waiting reads 2,
    // three players read 3.
    _lobby_sub->text = eng::fmt(
        "Геймпад: A — присоединиться · Y — сменить наряд · B — выйти. Первый игрок — клавиатура и мышь. Экран "
        "поделится на %d.",
        std::max(players, 2));
  } else if (host) {
    _lobby_code->text = eng::fmt("Код комнаты: %s", n ? n->code : std::string("—"));
    _lobby_sub->text = eng::fmt(
        "Друзья: «Кооператив» → комната в списке «рядом» или этот код. Можно войти и посреди восхождения. Через "
        "интернет — общий VPN (ZeroTier, Tailscale, Radmin VPN) или проброс UDP-порта %d на %s.",
        n ? n->port : CoopNet::PORT, n ? n->host_ip : std::string());
  } else {
    // A client counts as joined once it has a place and the roster shows that place filled; until
    // then the title says it is connecting. The room is then titled with the name in place 0.
    const bool joined = s->local_slot >= 0 && s->is_filled(s->local_slot) && players > 0;
    _lobby_code->text = joined ? eng::fmt("Комната %s", s->roster_name(0)) : std::string("Подключение…");
    _lobby_sub->text = n ? n->status : std::string();
  }

  // Roster rows.
  for (const auto& c : _roster_box->children()) {
    if (auto* ctl = dynamic_cast<Control*>(c.get())) ctl->hide();
    c->queue_free();
  }
  // Free places get a row too, so the roster keeps its number of rows as players come and go.
  for (int slot = 0; slot < CoopSession::MAX; ++slot) {
    const RosterRow r = roster_row(*s, slot);
    auto* row = _roster_box->make_child<eng::HBoxContainer>(eng::fmt("Place%d", slot));
    row->custom_minimum_size = eng::Vector2(ROW_WIDTH, ROW_HEIGHT);
    row->separation = 10.0f;
    row->mouse_filter = Control::MouseFilter::IGNORE;
    auto* strip = row->make_child<eng::ColorRect>("Strip", r.strip);
    strip->custom_minimum_size = eng::Vector2(14.0f, 40.0f);
    strip->size_flags_vertical = Control::SIZE_SHRINK_CENTER;
    strip->mouse_filter = Control::MouseFilter::IGNORE;
    auto* lines = row->make_child<eng::VBoxContainer>("Lines");
    lines->separation = 0.0f;
    lines->mouse_filter = Control::MouseFilter::IGNORE;
    const eng::Color top = r.filled ? Team::color_of(slot).lightened(0.35f) : MenuTheme::GREY;
    MenuTheme::label(lines, "Top", r.top, 21.0f, top);
    MenuTheme::label(lines, "Bottom", r.bottom, 15.0f, MenuTheme::DIM);
  }

  // The big buttons.
  BigButton* mode = big_button("lobby_mode");
  std::string mode_sub = race ? "Каждый сам за себя: от Базового лагеря до Обсерватории"
                              : "Вместе: связка, лифты-противовесы, командные тайники";
  // A client sees the setting but cannot change it; the suffix tells why the button is disabled.
  if (client) mode_sub += HOST_SUFFIX;
  mode->set_texts(eng::fmt("Режим: %s", race ? "Гонка на вершину" : "Кооператив в связке"), mode_sub);
  mode->set_disabled(client);

  BigButton* rope = big_button("lobby_rope");
  // The rope and the start camp are hidden in a race, where everyone climbs alone and starts from
  // the base camp.
  rope->set_visible(!race);
  rope->set_texts(eng::fmt("Общая связка: %s", s->rope_mode ? "ВКЛЮЧЕНА" : "выключена"),
                  s->rope_mode ? "Одна верёвка 1—2—3—4: рывок сорвавшегося держат остальные"
                               : "Каждый со своей страховкой · включи — и вы в одной связке");
  rope->set_disabled(client);

  BigButton* camp = big_button("lobby_camp");
  camp->set_visible(!race);
  IMenuFlow* f = _flow();
  // Without a flow, or for a camp it does not know, the base camp's title is shown instead.
  const Campfire* fire = f ? f->find_fire(s->start_camp) : nullptr;
  camp->set_texts(eng::fmt("Старт: %s", fire ? fire->title : std::string("Базовый лагерь")),
                  client ? std::string("Где команда начнёт восхождение") + std::string(HOST_SUFFIX)
                         : std::string("Где команда начнёт восхождение"));
  camp->set_disabled(client);

  BigButton* start = big_button("lobby_start");
  start->set_visible(!client);
  // A host may start alone because friends can join later, but a split screen needs two. One local
  // player therefore sees a disabled button with the reason below it.
  const bool enough = players >= (local ? 2 : 1);
  start->set_disabled(!enough);
  std::string start_sub;
  if (host) {
    start_sub = eng::fmt("Команда: %d · можно звать друзей и потом", players);
  } else if (local) {
    start_sub = enough ? eng::fmt("Команда: %d", players) : std::string("Нужно хотя бы 2 игрока");
  }
  start->set_texts(race ? "Начать гонку" : "Начать восхождение", start_sub);

  // Hint line.
  constexpr std::string_view WARDROBE_HINT = " Наряд меняется в «Гардеробе» — друзья увидят.";
  if (client) {
    _lobby_hint->text = std::string(race ? "Ждём, когда хост начнёт гонку… На старте — отсчёт 3-2-1."
                                         : "Ждём, когда хост начнёт восхождение…") +
                        std::string(WARDROBE_HINT);
  } else if (local) {
    _lobby_hint->text =
        "В игре: Start — пауза, крестовина ↑ — к костру друга. Свободный геймпад может войти и позже (A).";
  } else {
    _lobby_hint->text = "У хоста считается вся физика — играй с самого быстрого устройства.";
  }
}

// Returning true eats the event; false leaves it to the rest of the menu, as for a networked lobby
// or another screen.
bool MainMenu::_lobby_pad(const eng::InputEvent& event) {
  if (event.kind != eng::InputEvent::Kind::PAD_BUTTON || !is_open() || _screen != "lobby") return false;
  CoopSession* s = session();
  if (!s || !s->is_local()) return false;
  // Releases are eaten without acting, so one press does one thing and the release does not reach
  // the focused button.
  if (!event.pressed) return true;
  const int device = event.device;
  if (event.pad_button == eng::PadButton::A) {
    // The first A from a gamepad takes a place; only a later press, once it has one, can start the
    // game.
    if (s->pad_slot(device) < 0) {
      MenuTheme::tap(this);
      s->local_join(device);
    } else if (s->count() >= 2) {
      // Only the first gamepad player (in place order) starts.
      int first = -1;
      // Stops at the first place held by a gamepad. With the keyboard in place 0, device 1 in
      // place 1 and device 0 in place 2, only device 1 may start. An entry without a usable device
      // number leaves first at -1 and the search goes on.
      for (int slot = 0; slot < CoopSession::MAX && first < 0; ++slot) {
        const eng::Dictionary& e = s->roster[std::size_t(slot)];
        const eng::Variant* kind = e.get("kind");
        const eng::Variant* dev = e.get("device");
        if (kind && kind->as_string() == CoopSession::KIND_PAD && dev) first = int(dev->as_int(-1));
      }
      if (first == device)
        if (ICoopMenuFlow* f = _coop_flow()) f->coop_start();
    }
  } else if (event.pad_button == eng::PadButton::B) {
    s->local_leave(device);
  } else if (event.pad_button == eng::PadButton::Y) {
    s->local_cycle_outfit(device);
  }
  return true;
}

// The refresh has to come first: it sets the texts that the fit measures and the button states
// that decide the focus.
void MainMenu::_show_lobby() {
  refresh_lobby();
  _fit_column("lobby");
  eng::Button* start = button("lobby_start");
  // Focus goes to a button that can be used: a client, or a lone local player, lands on the leave
  // button because start is hidden or disabled.
  _focus_later(start && start->is_visible() && !start->is_disabled() ? start : button("lobby_leave"), false);
}

}  // namespace tez
