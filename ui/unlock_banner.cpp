/*
 * Plays unlock announcements one at a time. show_unlock only queues an id with its reason; the
 * rest is driven by the per-frame call of advance, which pulls the next entry through _begin_next
 * and then derives scale and opacity from the time shown so far. _begin_next fills the labels and
 * icon that _ready built. An empty _current means that no banner is running, and only then is the
 * next entry taken.
 */
#include "ui/unlock_banner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/gear_catalog.h"
#include "core/sfx.h"
#include "core/touch_mode.h"
#include "engine/core/format.h"
#include "engine/core/utf8.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/v_box_container.h"
#include "ui/icon_studio.h"

namespace tez {

namespace {

constexpr eng::Color GOLD{1.0f, 0.82f, 0.36f, 1.0f};
constexpr eng::Color PALE_BLUE{0.72f, 0.85f, 1.0f, 1.0f};
constexpr eng::Color FILL{0.06f, 0.08f, 0.13f, 0.86f};
constexpr float FOOT_MIN_WIDTH = 360.0f;

// Weighted brightness in which green counts most: pure green gives about 0.72, pure red 0.21 and
// pure blue 0.07.
float luminance(const eng::Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

}  // namespace

// Starts hidden and lets the pointer through, so it never takes clicks from what lies beneath it.
UnlockBanner::UnlockBanner(std::string name) : eng::PanelContainer(std::move(name)) {
  mouse_filter = MouseFilter::IGNORE;
  eng::StyleBox box = eng::StyleBox::flat(FILL, 20.0f);
  box.set_border_width_all(4.0f);
  box.border_color = GOLD;
  box.shadow_color = eng::Color(0.0f, 0.0f, 0.0f, 0.45f);
  box.shadow_size = 12.0f;
  box.shadow_offset = eng::Vector2(0.0f, 4.0f);
  box.content_margin[0] = 14.0f;
  box.content_margin[1] = 10.0f;
  box.content_margin[2] = 22.0f;
  box.content_margin[3] = 10.0f;
  style = box;
  set_position(eng::Vector2(LEFT, TOP));
  hide();
}

void UnlockBanner::_ready() {
  auto* row = make_child<eng::HBoxContainer>("Row");
  row->separation = 14.0f;
  row->mouse_filter = MouseFilter::IGNORE;
  auto* icon = row->make_child<eng::TextureRect>("Icon");
  icon->custom_minimum_size = eng::Vector2(ICON_SIZE, ICON_SIZE);
  icon->stretch_mode = eng::TextureRect::StretchMode::KEEP_ASPECT_CENTERED;
  icon->mouse_filter = MouseFilter::IGNORE;
  _icon = eng::Handle<eng::TextureRect>(icon);
  auto* col = row->make_child<eng::VBoxContainer>("Lines");
  col->alignment = eng::BoxContainer::Alignment::CENTER;
  col->size_flags_horizontal = SIZE_EXPAND_FILL;
  col->mouse_filter = MouseFilter::IGNORE;
  auto line = [&](const char* name, float size, const eng::Color& colour) {
    auto* l = col->make_child<eng::Label>(name);
    l->font_size = size;
    l->font_color = colour;
    l->outline_size = 4.0f;
    l->outline_color = eng::Color(0.02f, 0.03f, 0.06f, 1.0f);
    l->mouse_filter = MouseFilter::IGNORE;
    return eng::Handle<eng::Label>(l);
  };
  _head = line("Head", 19.0f, GOLD);
  _name = line("Name", 32.0f, eng::Color(1.0f, 1.0f, 1.0f, 1.0f));
  _foot = line("Foot", 16.0f, PALE_BLUE);
  // The foot wraps, so it asks for a minimum width of its own; _fit sizes the panel around its
  // content.
  _foot->autowrap = true;
  _foot->custom_minimum_size = eng::Vector2(FOOT_MIN_WIDTH, 0.0f);
}

std::string UnlockBanner::head_for(std::string_view reason) {
  if (reason.empty()) return "НОВАЯ ВЕЩЬ!";
  return eng::fmt("НОВАЯ ВЕЩЬ · %s", eng::Utf8::to_upper(reason));
}

// A slot without a display name falls back to its id. The effect part is left out, along with its
// colon, when the item has none.
std::string UnlockBanner::foot_for(std::string_view item_id, bool touch_mode) {
  const std::string slot = GearCatalog::slot_of(item_id);
  std::string title = GearCatalog::slot_name(slot);
  if (title.empty()) title = slot;
  const std::string place = touch_mode ? "Меню → Гардероб и снаряжение" : "Esc → Гардероб и снаряжение";
  const GearItem* item = GearCatalog::item(item_id);
  if (item && !item->effect.empty()) return eng::fmt("%s: %s · %s", title, item->effect, place);
  return eng::fmt("%s · %s", title, place);
}

// Keeps the name readable on the dark fill: a colour of brightness 0.6 is lightened by 0.35, one
// of 0.2 by 0.75.
eng::Color UnlockBanner::name_color_for(std::string_view item_id) {
  const eng::Color c = GearCatalog::color_of(item_id);
  return c.lightened(luminance(c) > 0.45f ? 0.35f : 0.75f);
}

void UnlockBanner::show_unlock(std::string_view item_id, std::string_view reason) {
  if (!GearCatalog::has_item(item_id)) return;
  if (!IconStudio::studio() && parent()) parent()->make_child<IconStudio>("IconStudio");
  // The result is dropped here; the call only gets the icon requested before the banner's turn
  // comes.
  IconStudio::icon(item_id);
  _queue.emplace_back(std::string(item_id), std::string(reason));
}

// Needs a non-empty queue, which advance checks first.
void UnlockBanner::_begin_next() {
  // The strings are moved out before pop_front destroys the entry that held them.
  auto [id, reason] = std::move(_queue.front());
  _queue.pop_front();
  _current = std::move(id);
  _time = 0.0;
  if (!_head) return;
  _head->text = head_for(reason);
  _name->text = GearCatalog::name_of(_current);
  _name->font_color = name_color_for(_current);
  _foot->text = foot_for(_current, TouchMode::enabled());
  _icon->texture = IconStudio::icon(_current);
  show();
  // Must follow the texts, since they decide the size and the size decides the pivot.
  _fit();
  Sfx::ui(this, "unlock", SOUND_DB);
}

void UnlockBanner::_fit() {
  reset_size();
  update_layout();
  pivot_offset = size() * 0.5f;
}

void UnlockBanner::advance(double dt, bool held) {
  if (_current.empty()) {
    // A held overlay also keeps a new banner from starting, so its sound waits too.
    if (_queue.empty() || held) return;
    _begin_next();
  }
  if (held) {
    hide();
    return;
  }
  show();
  _time += dt;
  // The icon may not have been ready in _begin_next, so it is asked for each frame until it
  // arrives.
  if (_icon && !_icon->texture) {
    _icon->texture = IconStudio::icon(_current);
  }
  const double t = std::clamp(_time / POP_TIME, 0.0, 1.0);
  // Cubic ease-out plus a small sine bump. The scale starts at 0.6, is about 0.98 at half of
  // POP_TIME, passes 1 slightly (about 1.016 at t = 0.8) and settles at 1.
  const double bounce = 1.0 - std::pow(1.0 - t, 3.0) + 0.08 * std::sin(std::numbers::pi * t);
  const float s = float(0.6 + 0.4 * bounce);
  pivot_offset = size() * 0.5f;
  scale = eng::Vector2(s, s);
  // The smaller of the two ramps wins: 0.1 s in gives 0.5, and so does 4.55 s, with 0.25 s left.
  // The clamp holds it at 1 in between.
  modulate.a = float(std::clamp(std::min(_time / FADE_IN, (TIME - _time) / FADE_OUT), 0.0, 1.0));
  if (_time >= TIME) {
    // Clearing _current frees the place; the next entry starts on the following call of advance.
    _current.clear();
    _time = 0.0;
    hide();
  }
}

}  // namespace tez
