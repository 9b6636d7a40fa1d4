// One item of the wardrobe grid: a focusable button that draws the item's icon (a dark
// silhouette while locked, a coloured disc until the icon is drawn), its name, a padlock on
// locked items, a green frame and check on the worn one, and the "бонус" and "НОВОЕ" tags.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/button.h"

namespace tez {

class ItemCard : public eng::Button {
 public:
  static constexpr float MIN_WIDTH = 168.0f;
  static constexpr float MIN_HEIGHT = 190.0f;
  static constexpr float NAME_FONT = 18.0f;
  static constexpr float LINE_STEP = 21.0f;

  explicit ItemCard(std::string item_id);

  const std::string item_id;

  // What the card shows now, from the save.
  bool is_open() const;
  bool is_worn() const;
  bool shows_new_tag() const;
  bool shows_bonus_tag() const;
  std::string shown_name() const;

  // Splits at single spaces into lines no wider than limit (a word wider than it keeps a line
  // of its own), measuring with width.
  static std::vector<std::string> wrap(std::string_view text, float limit,
                                       const std::function<float(std::string_view)>& width);

 protected:
  void _draw(eng::Canvas& canvas) override;
};

}  // namespace tez
