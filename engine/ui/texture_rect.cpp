/*
 * Turns the stretch mode into a rectangle in the control's own pixels and draws the tinted texture
 * there.
 */
#include "engine/ui/texture_rect.h"

#include <algorithm>

#include "engine/ui/canvas.h"

namespace eng {

Rect2 TextureRect::draw_rect() const {
  const Vector2 box = size();
  // An empty texture would make the aspect ratio below divide by zero.
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return Rect2(Vector2(0.0f), box);
  const Vector2 tex(float(texture->width()), float(texture->height()));
  switch (stretch_mode) {
    case StretchMode::SCALE: return Rect2(Vector2(0.0f), box);
    case StretchMode::KEEP_ASPECT_CENTERED: {
      // The smaller ratio fits both axes: a 50x50 texture in a 200x100 box gets k = 2 and lands at
      // (50, 0), 100x100.
      const float k = std::min(box.x / tex.x, box.y / tex.y);
      const Vector2 s = tex * k;
      return Rect2((box - s) * 0.5f, s);
    }
    // The floor keeps the origin on whole pixels; a texture larger than the box gets a negative
    // origin and overhangs both sides.
    case StretchMode::KEEP_CENTERED: return Rect2(glm::floor((box - tex) * 0.5f), tex);
  }
  return Rect2(Vector2(0.0f), box);
}

Vector2 TextureRect::_minimum_size() const {
  if (ignore_texture_size || !texture) return Vector2(0.0f);
  return Vector2(float(texture->width()), float(texture->height()));
}

void TextureRect::_draw(Canvas& canvas) {
  if (texture) canvas.draw_texture(texture, draw_rect(), tint);
}

}  // namespace eng
