/*
 * Rasterises laid-out glyph quads into an RGBA buffer on the CPU. paint() walks the quads once per
 * layer, maps each pixel centre into the quad's atlas rectangle, samples the distance there, turns
 * it into cover and blends in the layer's colour. Distance, outline width and softness are
 * combined in picture pixels, so the atlas range is multiplied by scale first.
 */
#include "engine/text/text_painter.h"

#include <algorithm>
#include <cmath>

namespace eng {

float TextPainter::coverage(float distance, float grow, float softness) {
  // The edge itself gets half cover and the ramp lies evenly on both sides: at softness 4 with no
  // grow, distance -1 gives 0.25 and 2 gives 1.
  const float ramp = std::max(softness, 1.0f);
  return std::clamp((distance + grow) / ramp + 0.5f, 0.0f, 1.0f);
}

float TextPainter::sample(const GlyphAtlas& atlas, const Vector2& uv) {
  // Texel centres lie at half steps: in an atlas 4 wide, u = 0.375 gives x = 1 exactly, with no
  // mixing. At u = 0, x0 is -1, so pixel() is asked for a texel outside the atlas.
  const float x = uv.x * atlas.width() - 0.5f;
  const float y = uv.y * atlas.height() - 0.5f;
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0;
  const float fy = y - y0;
  const float a = atlas.pixel(x0, y0) * (1 - fx) + atlas.pixel(x0 + 1, y0) * fx;
  const float b = atlas.pixel(x0, y0 + 1) * (1 - fx) + atlas.pixel(x0 + 1, y0 + 1) * fx;
  return (a * (1 - fy) + b * fy) / 255.0f;
}

namespace {

// Source-over on straight alpha, hence the division by out_a: half-opaque white on a clear pixel
// stores 255 in the colour and 128 in alpha.
void blend(std::uint8_t* px, const Color& c, float alpha) {
  const float a = std::clamp(c.a * alpha, 0.0f, 1.0f);
  if (a <= 0.0f) return;
  const float dst_a = px[3] / 255.0f;
  const float out_a = a + dst_a * (1.0f - a);
  const float src[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i) {
    const float dst = px[i] / 255.0f;
    const float v = out_a > 0.0f ? (std::clamp(src[i], 0.0f, 1.0f) * a + dst * dst_a * (1.0f - a)) / out_a : 0.0f;
    px[i] = static_cast<std::uint8_t>(std::lround(v * 255.0f));
  }
  px[3] = static_cast<std::uint8_t>(std::lround(out_a * 255.0f));
}

}  // namespace

void TextPainter::paint(std::uint8_t* rgba, int width, int height, const TextLayout& layout, const GlyphAtlas& atlas,
                        const Vector2& origin, const TextEffects& effects, float scale) {
  // The negated test also rejects a NaN scale.
  if (!rgba || width <= 0 || height <= 0 || !(scale > 0.0f)) return;
  const float range = layout.sdf_pixel_range * scale;  // picture pixels per unit of atlas value

  enum class Layer { SHADOW, OUTLINE, FILL };
  auto draw_layer = [&](Layer layer) {
    const Vector2 shift = layer == Layer::SHADOW ? effects.shadow_offset : Vector2(0.0f);
    const Color& color = layer == Layer::FILL      ? effects.color
                         : layer == Layer::OUTLINE ? effects.outline_color
                                                   : effects.shadow_color;
    const float grow = layer == Layer::FILL ? 0.0f : (effects.has_outline() ? effects.outline_width : 0.0f);
    const float softness = layer == Layer::SHADOW ? effects.shadow_softness : 0.0f;
    for (const GlyphQuad& q : layout.quads) {
      const Vector2 p0 = origin + q.position * scale + shift;
      const Vector2 extent = q.size * scale;
      const int x0 = std::max(0, static_cast<int>(std::floor(p0.x)));
      const int y0 = std::max(0, static_cast<int>(std::floor(p0.y)));
      const int x1 = std::min(width, static_cast<int>(std::ceil(p0.x + extent.x)));
      const int y1 = std::min(height, static_cast<int>(std::ceil(p0.y + extent.y)));
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const Vector2 t = (Vector2(x + 0.5f, y + 0.5f) - p0) / extent;
          // The box was rounded outward, so border pixels may have their centre outside the quad;
          // sampling them would read beyond its atlas rectangle.
          if (t.x < 0.0f || t.y < 0.0f || t.x > 1.0f || t.y > 1.0f) continue;
          const Vector2 uv = q.uv0 + (q.uv1 - q.uv0) * t;
          const float d = (sample(atlas, uv) - layout.sdf_edge) * range;
          blend(rgba + (static_cast<std::size_t>(y) * width + x) * 4, color, coverage(d, grow, softness));
        }
      }
    }
  };
  if (effects.has_shadow()) draw_layer(Layer::SHADOW);
  if (effects.has_outline()) draw_layer(Layer::OUTLINE);
  draw_layer(Layer::FILL);
}

}  // namespace eng
