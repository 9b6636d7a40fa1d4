// One layer's 2D batch: antialiased triangles with colour and texture coordinates in screen
// pixels, in commands that change only with the texture, the clip rectangle or a custom
// shader. Controls draw into it in their own pixels through the current transform and
// modulate; a drawer (the GL one under gl/) puts it on screen. Needs no GL: tests read the
// vertices back.
//
//   canvas.push_transform(control_global_transform);
//   canvas.draw_rect(Rect2(0, 0, 100, 40), Color(0.2f, 0.2f, 0.2f));
//   canvas.draw_circle(Vector2(50, 20), 8.0f, Color(1, 0, 0));
//   canvas.draw_text_in_box(fonts, "Старт", Rect2(0, 0, 100, 40), style, effects, TextAlign::CENTER);
//   canvas.pop_transform();
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/render/texture.h"
#include "engine/text/text_effects.h"
#include "engine/text/text_layout.h"
#include "engine/text/text_style.h"
#include "engine/ui/canvas_shader.h"
#include "engine/ui/rect2.h"
#include "engine/ui/transform_2d.h"

namespace eng {

class FontService;

class Canvas {
 public:
  enum class Shading : int {
    COLOR = 0,  // vertex colour times the texture (white without one)
    SDF = 1,    // vertex colour times the coverage of a signed-distance glyph
  };

  struct Vertex {
    Vector2 position{0.0f};  // screen pixels
    Vector2 uv{0.0f};
    Color color;
    float shading = 0.0f;    // a Shading
    float grow = 0.0f;       // SDF: screen pixels the shape grows by (an outline's reach)
    float softness = 0.0f;   // SDF: screen pixels the edge fades over (0: one pixel)
    float range = 0.0f;      // SDF: screen pixels one atlas unit spans
    float edge = 0.0f;       // SDF: atlas value on the glyph edge
  };

  struct Command {
    std::shared_ptr<const Texture> texture;  // null: white
    bool clipped = false;
    Rect2 clip;  // screen pixels
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
    // A custom-shaded rectangle (its quad's vertices carry uv 0..1).
    std::shared_ptr<const CanvasShader> shader;
    std::vector<float> floats;  // the shader's float uniforms in its order
    Vector2 shader_size{0.0f};
  };

  void clear();
  bool empty() const { return _indices.empty(); }
  const std::vector<Vertex>& vertices() const { return _vertices; }
  const std::vector<std::uint32_t>& indices() const { return _indices; }
  const std::vector<Command>& commands() const { return _commands; }

  // --- state ----------------------------------------------------------------------------
  // Draws after this go through t (combined with the current one: t is relative to it).
  void push_transform(const Transform2D& t);
  // Replaces the current transform (a control's global one) until the matching pop.
  void push_absolute_transform(const Transform2D& t);
  void pop_transform();
  const Transform2D& transform() const { return _transforms.back(); }
  // Colours of draws after this are multiplied by m (and by the modulates pushed before).
  void push_modulate(const Color& m);
  void pop_modulate();
  const Color& modulate() const { return _modulates.back(); }
  // Draws after this are cut to rect (local pixels, intersected with the current clip).
  void push_clip(const Rect2& rect);
  void pop_clip();

  // --- shapes (local pixels; antialiased) -------------------------------------------------
  void draw_rect(const Rect2& rect, const Color& color);
  void draw_rect_outline(const Rect2& rect, const Color& color, float width = 1.0f);
  // Corner radii clockwise from the top left; each at most half the shorter side.
  void draw_rounded_rect(const Rect2& rect, const Color& color, const float radii[4]);
  void draw_rounded_rect(const Rect2& rect, const Color& color, float radius);
  void draw_rounded_rect_outline(const Rect2& rect, const Color& color, const float radii[4], float width);
  // A rounded rectangle whose edge fades out over `softness` pixels outside (soft shadows).
  void draw_soft_rounded_rect(const Rect2& rect, const Color& color, const float radii[4], float softness);
  void draw_circle(Vector2 center, float radius, const Color& color);
  void draw_circle_outline(Vector2 center, float radius, const Color& color, float width = 1.0f);
  // From angle `from` to `to`, radians clockwise from +x (y points down).
  void draw_arc(Vector2 center, float radius, float from, float to, const Color& color, float width = 1.0f);
  void draw_line(Vector2 a, Vector2 b, const Color& color, float width = 1.0f);
  void draw_polyline(std::span<const Vector2> points, const Color& color, float width = 1.0f, bool closed = false);
  // Any simple polygon (convex or not, either winding).
  void draw_polygon(std::span<const Vector2> points, const Color& color);
  // Colours per corner clockwise from the top left (gradients).
  void draw_rect_colors(const Rect2& rect, const Color colors[4]);
  // A texture (or the part `source`, in texels) stretched over rect, times modulate.
  void draw_texture(const std::shared_ptr<const Texture>& texture, const Rect2& rect, const Color& modulate = Color(1, 1, 1, 1));
  void draw_texture_region(const std::shared_ptr<const Texture>& texture, const Rect2& rect, const Rect2& source,
                           const Color& modulate = Color(1, 1, 1, 1));
  // A custom-shaded rectangle.
  void draw_shader_rect(const std::shared_ptr<const CanvasShader>& shader, const Rect2& rect,
                        std::span<const float> floats, const Color& modulate = Color(1, 1, 1, 1));

  // --- text -------------------------------------------------------------------------------
  // A laid-out text with its box's top-left corner at `top_left`: shadow, outline, fill.
  void draw_text_layout(FontService& fonts, const TextLayout& layout, Vector2 top_left, const TextEffects& effects);
  // One or more lines, the first baseline at `baseline` (left end).
  void draw_text(FontService& fonts, std::string_view text, Vector2 baseline, const TextStyle& style,
                 const TextEffects& effects);
  // Aligned inside a box: horizontally by `align` (style's align is replaced), vertically centred.
  void draw_text_in_box(FontService& fonts, std::string_view text, const Rect2& box, const TextStyle& style,
                        const TextEffects& effects, TextAlign align = TextAlign::CENTER);

  // Screen pixels of one local pixel now (the mean of both axes).
  float pixel_scale() const;

 private:
  Command& _command_for(const std::shared_ptr<const Texture>& texture);
  std::uint32_t _add_vertex(Vector2 screen, Vector2 uv, const Color& color);
  void _add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  // The two triangles of the four vertices from base (clockwise from the top left).
  void _add_quad(std::uint32_t base);
  // A rectangle in local pixels, one colour, its uvs from uv0 at the top left to uv1.
  void _add_rect(const Rect2& rect, Vector2 uv0, Vector2 uv1, const Color& color);
  // Screen-space convex fill with a fringe fading outward over `fringe` pixels.
  void _fill_convex(std::span<const Vector2> screen, const Color& color, float fringe);
  // Screen-space thick line, antialiased.
  void _stroke(std::span<const Vector2> screen, const Color& color, float width, bool closed);
  void _rounded_points(const Rect2& rect, const float radii[4], std::vector<Vector2>& out) const;
  void _circle_points(Vector2 center, float radius, std::vector<Vector2>& out) const;
  // The points in screen pixels (in _screen, valid until the next call).
  std::span<const Vector2> _to_screen(std::span<const Vector2> points);
  int _segments_for(float screen_radius, float angle) const;
  Color _tint(const Color& c) const;
  void _glyph_pass(const TextLayout& layout, Vector2 top_left, Vector2 offset, const Color& color, float grow,
                   float softness, float scale);

  std::vector<Vertex> _vertices;
  std::vector<std::uint32_t> _indices;
  std::vector<Command> _commands;
  std::vector<Transform2D> _transforms{Transform2D()};
  std::vector<Color> _modulates{Color(1, 1, 1, 1)};
  struct Clip {
    bool on = false;
    Rect2 rect;
  };
  std::vector<Clip> _clips{Clip()};
  std::shared_ptr<const Texture> _texture;  // of the open draw
  // Reused between draws so shapes allocate nothing once they have grown: local outline
  // points, the same on screen, without repeats, and the edge normals.
  std::vector<Vector2> _scratch;
  std::vector<Vector2> _screen;
  std::vector<Vector2> _points;
  std::vector<Vector2> _normals;
};

}  // namespace eng
