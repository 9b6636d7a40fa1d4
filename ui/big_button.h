// The menus' big button: a title line and a subtitle line that hides when empty, an optional
// accent strip along its left edge and room for an icon at its left. At least 560 px wide,
// 58 px high, 68 px with a subtitle (camp rows choose their own heights and fonts).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/color.h"
#include "engine/ui/button.h"

namespace eng {
class Label;
}

namespace tez {

// Fonts and heights of a big button (camp rows take their own).
struct BigButtonLook {
  float title_font = 27.0f;
  float subtitle_font = 17.0f;
  float height = 58.0f;
  float height_with_subtitle = 68.0f;
  // Room kept free at the left for an icon (px), 0 for none.
  float icon_room = 0.0f;
};

class BigButton : public eng::Button {
 public:
  static constexpr float MIN_WIDTH = 560.0f;
  static constexpr float ACCENT_WIDTH = 6.0f;

  using Look = BigButtonLook;

  BigButton(std::string name, const std::string& title, const std::string& subtitle = "",
            std::optional<eng::Color> accent = std::nullopt, Look look = Look{});

  // Replaces both lines; an empty subtitle hides its line and the height follows.
  void set_texts(const std::string& title, const std::string& subtitle);
  const std::string& title() const;
  const std::string& subtitle() const;
  // Both lines in these colours (grey for a row that cannot be chosen).
  void set_text_colors(const eng::Color& title, const eng::Color& subtitle);
  eng::Label* title_label() const { return _title.get(); }
  eng::Label* subtitle_label() const { return _subtitle.get(); }

  // What a press runs, after the tap.
  std::function<void()> action;

 private:
  Look _look;
  eng::Handle<eng::Label> _title;
  eng::Handle<eng::Label> _subtitle;
};

}  // namespace tez
