/*
 * Paints one wardrobe card from the save as it stands at that moment: the card keeps just its id,
 * and whether it is open, worn, new or has a bonus is asked again on each draw. The layers go down
 * in a fixed order, icon, name, padlock, worn frame, tags, so later ones cover earlier ones.
 * Drawing is also what asks the icon studio for a missing picture. Without a font service the
 * shapes are still drawn, but no text.
 */
#include "ui/item_card.h"

#include <cmath>
#include <numbers>

#include "core/gear_catalog.h"
#include "core/save_game.h"
#include "engine/text/font_service.h"
#include "engine/ui/canvas.h"
#include "ui/icon_studio.h"

namespace tez {

namespace {

constexpr eng::Color LOCKED_DISC{0.22f, 0.23f, 0.26f, 1.0f};
constexpr eng::Color SILHOUETTE{0.03f, 0.04f, 0.08f, 0.85f};
constexpr eng::Color PAD_GOLD{1.0f, 0.8f, 0.3f, 1.0f};
constexpr eng::Color KEYHOLE{0.1f, 0.08f, 0.05f, 1.0f};
constexpr eng::Color WORN{0.35f, 0.9f, 0.4f, 1.0f};
constexpr eng::Color BONUS{0.2f, 0.62f, 0.3f, 1.0f};
constexpr eng::Color NEW_TAG{1.0f, 0.55f, 0.12f, 1.0f};
constexpr eng::Color NAME_OPEN{1.0f, 1.0f, 1.0f, 1.0f};
constexpr eng::Color NAME_LOCKED{0.6f, 0.66f, 0.78f, 1.0f};
constexpr eng::Color OUTLINE{0.02f, 0.03f, 0.06f, 1.0f};

}  // namespace

// The base is built before item_id, so the node name reads id before the move empties it.
ItemCard::ItemCard(std::string id) : eng::Button("Card_" + id), item_id(std::move(id)) {
  custom_minimum_size = eng::Vector2(MIN_WIDTH, MIN_HEIGHT);
  focus_mode = FocusMode::ALL;
  clip_contents = true;
}

bool ItemCard::is_open() const { return SaveGame::is_unlocked(item_id); }

// An id still equipped in the save does not count as worn while the item is locked, so the padlock
// and the green frame never show together.
bool ItemCard::is_worn() const {
  return is_open() && SaveGame::equipped_in(GearCatalog::slot_of(item_id)) == item_id;
}

bool ItemCard::shows_new_tag() const { return is_open() && SaveGame::is_new(item_id) && !is_worn(); }

// An id the catalogue does not know has no item, and so no tag.
bool ItemCard::shows_bonus_tag() const {
  const GearItem* item = GearCatalog::item(item_id);
  return item && !item->mods.empty();
}

std::string ItemCard::shown_name() const { return is_open() ? GearCatalog::name_of(item_id) : std::string("???"); }

// Fills a line word by word until the next word would pass the limit. At one unit per character
// and a limit of 10, "Red wool hat" gives "Red wool" (8) and "hat", since all three words need 12.
// Empty text gives no lines.
std::vector<std::string> ItemCard::wrap(std::string_view text, float limit,
                                        const std::function<float(std::string_view)>& width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    std::string with = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (!line.empty() && width(with) > limit) {
      // The move leaves line unspecified, so it must be assigned again at once.
      lines.push_back(std::move(line));
      line = std::string(word);
    } else {
      line = std::move(with);
    }
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

void ItemCard::_draw(eng::Canvas& canvas) {
  eng::Button::_draw(canvas);
  const float w = size().x;
  const float h = size().y;
  const bool open = is_open();
  const bool worn = is_worn();

  // 1. The icon square.
  const float side = w - 28.0f;
  const eng::Rect2 square(eng::Vector2(14.0f, 8.0f), eng::Vector2(side, side));
  const eng::Vector2 centre = square.position + square.size * 0.5f;
  // A picture not drawn yet and one that failed look the same here: both come back null and leave
  // the disc.
  if (std::shared_ptr<const eng::Texture> tex = IconStudio::icon(item_id)) {
    canvas.draw_texture(tex, square, open ? eng::Color(1.0f, 1.0f, 1.0f, 1.0f) : SILHOUETTE);
  } else {
    canvas.draw_circle(centre, side * 0.33f, open ? GearCatalog::color_of(item_id) : LOCKED_DISC);
  }

  // 2. The name, wrapped and lifted so its last line sits 16 px above the bottom.
  if (eng::FontService* f = fonts()) {
    eng::TextStyle style;
    style.size = NAME_FONT;
    eng::TextEffects fx;
    fx.color = open ? NAME_OPEN : NAME_LOCKED;
    fx.outline_width = 5.0f;
    fx.outline_color = OUTLINE;
    const std::vector<std::string> lines =
        wrap(shown_name(), w - 16.0f, [&](std::string_view s) { return f->measure(s, style).x; });
    // At height 190 two lines get the baselines 153 and 174. The size test keeps the unsigned
    // size() - 1 from wrapping round when there are no lines.
    float baseline = h - 16.0f - LINE_STEP * float(lines.size() > 0 ? lines.size() - 1 : 0);
    for (const std::string& line : lines) {
      const float lw = f->measure(line, style).x;
      canvas.draw_text(*f, line, eng::Vector2(8.0f + (w - 16.0f - lw) * 0.5f, baseline), style, fx);
      baseline += LINE_STEP;
    }
  }

  // 3. The padlock.
  if (!open) {
    const eng::Vector2 c = centre + eng::Vector2(0.0f, 6.0f);
    // y grows downwards, so the angles from pi to 2 pi give the upper half of the circle, the
    // shackle.
    canvas.draw_arc(c + eng::Vector2(0.0f, -16.0f), 15.0f, float(std::numbers::pi), float(2.0 * std::numbers::pi), PAD_GOLD,
                    5.0f);
    canvas.draw_rect(eng::Rect2(c + eng::Vector2(-21.0f, -14.0f), eng::Vector2(42.0f, 34.0f)), PAD_GOLD);
    canvas.draw_circle(c + eng::Vector2(0.0f, 2.0f), 5.0f, KEYHOLE);
  }

  // 4. The worn frame and check.
  if (worn) {
    canvas.draw_rect_outline(eng::Rect2(eng::Vector2(5.5f, 5.5f), eng::Vector2(w - 11.0f, h - 11.0f)), WORN, 5.0f);
    canvas.draw_circle(eng::Vector2(w - 24.0f, 24.0f), 15.0f, WORN);
    if (eng::FontService* f = fonts()) {
      eng::TextStyle style;
      style.size = 20.0f;
      eng::TextEffects fx;
      canvas.draw_text_in_box(*f, "✓", eng::Rect2(eng::Vector2(w - 39.0f, 9.0f), eng::Vector2(30.0f, 30.0f)), style, fx);
    }
  }

  // 5. Tags down the top-left corner.
  float y = 8.0f;
  auto tag = [&](const char* text, const eng::Vector2& sz, const eng::Color& fill, float font) {
    const eng::Rect2 r(eng::Vector2(8.0f, y), sz);
    canvas.draw_rounded_rect(r, fill, 6.0f);
    if (eng::FontService* f = fonts()) {
      eng::TextStyle style;
      style.size = font;
      eng::TextEffects fx;
      canvas.draw_text_in_box(*f, text, r, style, fx);
    }
  };
  if (shows_bonus_tag()) {
    tag("бонус", eng::Vector2(76.0f, 24.0f), BONUS, 15.0f);
    // The tag helper captures y by reference, so this moves the next tag down: "НОВОЕ" sits at 38
    // below a bonus tag and at 8 without one.
    y += 30.0f;
  }
  if (shows_new_tag()) tag("НОВОЕ", eng::Vector2(84.0f, 26.0f), NEW_TAG, 16.0f);
}

}  // namespace tez
