// Shows a texture in its rectangle: stretched, or whole and centred at its aspect ratio
// (scaled to fit), or at its own size centred; tinted by `tint` (and the modulates).
#pragma once

#include <memory>
#include <string>

#include "engine/render/texture.h"
#include "engine/ui/control.h"

namespace eng {

class TextureRect : public Control {
 public:
  enum class StretchMode { SCALE, KEEP_ASPECT_CENTERED, KEEP_CENTERED };

  explicit TextureRect(std::string name = "TextureRect") : Control(std::move(name)) {
    mouse_filter = MouseFilter::PASS;
  }

  std::shared_ptr<const Texture> texture;
  StretchMode stretch_mode = StretchMode::SCALE;
  Color tint{1.0f, 1.0f, 1.0f, 1.0f};
  // With this off its minimum size is the texture's; on, only the custom minimum counts.
  bool ignore_texture_size = true;

  // Where the texture is drawn, in its pixels.
  Rect2 draw_rect() const;

 protected:
  Vector2 _minimum_size() const override;
  void _draw(Canvas& canvas) override;
};

}  // namespace eng
