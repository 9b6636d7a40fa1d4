/*
 * Shrinks the letters in proportion when a text is too wide: 3 m of text in 2 m gets two thirds of
 * the full size.
 */
#include "world/control_label.h"

namespace tez {

void ControlLabel::fit() {
  if (fit_width <= 0.0f) return;
  if (full_pixel_size <= 0.0f) full_pixel_size = pixel_size;
  // Measuring at full size lets a short text grow back after a long one.
  pixel_size = full_pixel_size;
  const float wide = text_bounds().size.x;
  if (wide > fit_width) pixel_size = full_pixel_size * fit_width / wide;
}

}  // namespace tez
