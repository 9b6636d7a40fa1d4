/*
 * Turns shapes, images and text given in local pixels into triangles in screen pixels, grouped
 * into commands. A draw method builds its outline, maps it through the top transform, tints its
 * colour with the top modulate, and hands the result to _fill_convex, _stroke or a quad helper.
 * Transform and modulate are baked into the vertices, so they never split a command. A command has
 * to be open before triangles are added, because _add_triangle counts into the last one. Outlines
 * pass through shared member vectors, so a result left there lasts only until the next draw reuses
 * it.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/text/font_service.h"

namespace eng {

namespace {

constexpr float PI = float(kPi);

// Positive when b points clockwise from a on screen, since y points down: (1, 0) with (0, 1) gives
// 1.
float cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

// The corners of the box from lo to hi, clockwise from the top left.
std::array<Vector2, 4> corners(Vector2 lo, Vector2 hi) { return {lo, Vector2(hi.x, lo.y), hi, Vector2(lo.x, hi.y)}; }

// Shoelace sum, with the last point joined back to the first. Positive means clockwise on screen:
// the corners of a 100 by 40 box give 4000, and the same points reversed give -4000.
float signed_area(std::span<const Vector2> p) {
  float a = 0.0f;
  for (std::size_t i = 0, n = p.size(); i < n; ++i) a += cross(p[i], p[(i + 1) % n]);
  return a * 0.5f;
}

// The points without those that repeat the one before (and the last when it repeats the
// first), into out.
void without_repeats(std::span<const Vector2> p, bool closed, std::vector<Vector2>& out) {
  // out is emptied before p is read, so p must not view the same vector. Dropping repeats matters
  // because the callers normalize the step between neighbours, and a zero step has no direction.
  out.clear();
  for (const Vector2& v : p)
    if (out.empty() || glm::distance(out.back(), v) > 1e-4f) out.push_back(v);
  if (closed && out.size() > 1 && glm::distance(out.front(), out.back()) <= 1e-4f) out.pop_back();
}

// The offset direction at a joint scaled for a miter (length 1 / cos of half the turn),
// limited so sharp corners do not spike.
Vector2 miter(Vector2 n0, Vector2 n1) {
  // The mean of two unit normals has length cos of half the turn, so dividing by its squared
  // length gives 1 / cos. For a right angle, (0, -1) and (1, 0) average to (0.5, -0.5), d2 is 0.5,
  // and the result is (1, -1), which keeps both edges at full offset.
  Vector2 dm = (n0 + n1) * 0.5f;
  const float d2 = glm::dot(dm, dm);
  // The path doubles straight back here, so the normals cancel and have no usable mean.
  if (d2 < 1e-6f) return n0;
  // The factor stops at 4, reached when d2 is 0.25, where the miter is 2 long. Sharper joints get
  // a shorter offset than that.
  dm *= std::min(1.0f / d2, 4.0f);
  return dm;
}

// Compares the side of p against the three edges. It accepts either winding, and a point exactly
// on an edge counts as inside because a zero is neither sign.
bool point_in_triangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  const float d1 = cross(b - a, p - a), d2 = cross(c - b, p - b), d3 = cross(a - c, p - c);
  const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

}  // namespace

// The stacks go back to one base entry rather than to none, since transform(), modulate() and the
// clip lookup read back() without a check. This also drops pushes left unpopped.
void Canvas::clear() {
  _vertices.clear();
  _indices.clear();
  _commands.clear();
  _transforms.assign(1, Transform2D());
  _modulates.assign(1, Color(1, 1, 1, 1));
  _clips.assign(1, Clip());
}

void Canvas::push_transform(const Transform2D& t) { _transforms.push_back(_transforms.back() * t); }
void Canvas::push_absolute_transform(const Transform2D& t) { _transforms.push_back(t); }
// The base entry stays even when pops outnumber pushes; the modulate and clip stacks keep theirs
// the same way.
void Canvas::pop_transform() {
  if (_transforms.size() > 1) _transforms.pop_back();
}
void Canvas::push_modulate(const Color& m) { _modulates.push_back(_modulates.back() * m); }
void Canvas::pop_modulate() {
  if (_modulates.size() > 1) _modulates.pop_back();
}
// The rectangle is converted to screen pixels here, so transforms pushed later do not move it. A
// nested clip is intersected with its parent and can't reach outside it.
void Canvas::push_clip(const Rect2& rect) {
  Clip c;
  c.on = true;
  c.rect = transform().xform(rect);
  if (_clips.back().on) c.rect = c.rect.intersection(_clips.back().rect);
  _clips.push_back(c);
}
void Canvas::pop_clip() {
  if (_clips.size() > 1) _clips.pop_back();
}

// The absolute value keeps a mirrored axis from cancelling the other: a scale of (-2, 1) gives
// 1.5, not -0.5.
float Canvas::pixel_scale() const {
  const Vector2 s = glm::abs(transform().scale);
  return (s.x + s.y) * 0.5f;
}

Color Canvas::_tint(const Color& c) const { return c * modulate(); }

// Call this before adding indices. It extends the last command when texture and clip match,
// otherwise it opens one at the current end of the index list. A shader command is never extended.
// The returned reference is good only until another command is added.
Canvas::Command& Canvas::_command_for(const std::shared_ptr<const Texture>& texture) {
  const Clip& clip = _clips.back();
  if (!_commands.empty()) {
    Command& last = _commands.back();
    if (!last.shader && last.texture == texture && last.clipped == clip.on && (!clip.on || last.clip == clip.rect))
      return last;
  }
  Command c;
  c.texture = texture;
  c.clipped = clip.on;
  c.clip = clip.rect;
  c.first_index = std::uint32_t(_indices.size());
  _commands.push_back(std::move(c));
  return _commands.back();
}

// Takes a position already in screen pixels and returns its index for _add_triangle.
std::uint32_t Canvas::_add_vertex(Vector2 screen, Vector2 uv, const Color& color) {
  Vertex v;
  v.position = screen;
  v.uv = uv;
  v.color = color;
  _vertices.push_back(v);
  return std::uint32_t(_vertices.size() - 1);
}

// Needs an open command. Indices are only appended, so the last command's range stays contiguous
// from its first_index.
void Canvas::_add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  _indices.push_back(a);
  _indices.push_back(b);
  _indices.push_back(c);
  _commands.back().index_count += 3;
}

void Canvas::_add_quad(std::uint32_t base) {
  _add_triangle(base, base + 1, base + 2);
  _add_triangle(base, base + 2, base + 3);
}

// The four vertices must be consecutive, as _add_quad addresses them by offset from base. The
// caller opens the command and applies the tint.
void Canvas::_add_rect(const Rect2& rect, Vector2 uv0, Vector2 uv1, const Color& color) {
  const std::array<Vector2, 4> at = corners(rect.position, rect.end()), uv = corners(uv0, uv1);
  const std::uint32_t base = std::uint32_t(_vertices.size());
  for (int i = 0; i < 4; ++i) _add_vertex(transform().xform(at[i]), uv[i], color);
  _add_quad(base);
}

// points must not view _screen itself, which is cleared before they are read.
std::span<const Vector2> Canvas::_to_screen(std::span<const Vector2> points) {
  _screen.clear();
  for (const Vector2& p : points) _screen.push_back(transform().xform(p));
  return _screen;
}

int Canvas::_segments_for(float screen_radius, float angle) const {
  // The floor avoids dividing by zero and keeps the cosine at 0.5 or more. With a radius of 10,
  // the cosine is 0.975 and the step about 0.448 radians, so a quarter turn takes 4 segments and a
  // full circle 15.
  const float r = std::max(screen_radius, 0.5f);
  // Chords whose middle stays within a quarter pixel of the arc.
  const float step = 2.0f * std::acos(std::clamp(1.0f - 0.25f / r, -1.0f, 1.0f));
  // For huge radii the step can round to zero, so it has a floor too. The sign of the angle is
  // ignored, which lets arcs sweep either way.
  const int n = int(std::ceil(std::abs(angle) / std::max(step, 1e-3f)));
  return std::clamp(n, 3, 512);
}

// Writes two vertices per point, the inner one solid and the outer one transparent, then fans the
// inner ring and joins the rings with a band. Four points give 8 vertices and 10 triangles. The
// fan is right only for convex outlines; draw_polygon handles the others.
void Canvas::_fill_convex(std::span<const Vector2> points, const Color& color, float fringe) {
  without_repeats(points, true, _points);
  const std::vector<Vector2>& p = _points;
  const std::size_t n = p.size();
  if (n < 3 || color.a <= 0.0f) return;
  _command_for(nullptr);
  // A mirroring transform reverses the winding, so the sign is measured on the screen points to
  // keep the normals pointing outward.
  const float sign = signed_area(p) >= 0.0f ? 1.0f : -1.0f;
  std::vector<Vector2>& normals = _normals;
  normals.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vector2 d = glm::normalize(p[(i + 1) % n] - p[i]);
    normals[i] = Vector2(d.y, -d.x) * sign;  // outward
  }
  // Only the alpha differs from the fill, so the fringe fades without shifting its hue.
  const Color clear = color.with_alpha(0.0f);
  const std::uint32_t base = std::uint32_t(_vertices.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Joint i lies between edge i - 1 and edge i. At a square's top left corner (10, 10) with a
    // fringe of 1, dm is (-1, -1), so the inner vertex lands on (10.5, 10.5) and the outer on
    // (9.5, 9.5).
    const Vector2 dm = miter(normals[(i + n - 1) % n], normals[i]);
    // Inside half the fringe the fill is whole; it fades out to half the fringe beyond.
    _add_vertex(p[i] - dm * (fringe * 0.5f), Vector2(0.0f), color);
    _add_vertex(p[i] + dm * (fringe * 0.5f), Vector2(0.0f), clear);
  }
  // Inner vertices sit at even offsets from base, hence the factor 2.
  for (std::uint32_t i = 2; i < n; ++i) _add_triangle(base, base + (i - 1) * 2, base + i * 2);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t j = (i + 1) % std::uint32_t(n);
    const std::uint32_t ii = base + i * 2, io = ii + 1, ji = base + j * 2, jo = ji + 1;
    _add_triangle(ii, io, jo);
    _add_triangle(ii, jo, ji);
  }
}

// Lays four rails along the path and joins them into three strips: a fade, the solid core and
// another fade. The width is in screen pixels, so callers multiply theirs by pixel_scale() first.
void Canvas::_stroke(std::span<const Vector2> points, const Color& color_in, float width, bool closed) {
  without_repeats(points, closed, _points);
  const std::vector<Vector2>& p = _points;
  const std::size_t n = p.size();
  if (n < 2 || color_in.a <= 0.0f || width <= 0.0f) return;
  // Two points can't enclose anything; closing them would run the line back over itself with
  // opposite normals.
  if (closed && n < 3) closed = false;
  _command_for(nullptr);
  // Lines thinner than a pixel are drawn a pixel wide and fainter.
  Color color = color_in;
  // A width of 0.25 becomes 1 with a quarter of the alpha.
  if (width < 1.0f) {
    color.a *= width;
    width = 1.0f;
  }
  // The fade is one pixel wide and centred on the nominal edge. Width 3 gives a core of 1 and an
  // outer of 2 around the edge at 1.5; width 1 gives a core of 0, leaving just the two fades.
  const float core = width * 0.5f - 0.5f, outer = width * 0.5f + 0.5f;
  const std::size_t segs = closed ? n : n - 1;
  std::vector<Vector2>& normals = _normals;
  normals.resize(segs);
  for (std::size_t i = 0; i < segs; ++i) {
    const Vector2 d = glm::normalize(p[(i + 1) % n] - p[i]);
    normals[i] = Vector2(d.y, -d.x);
  }
  const Color clear = color.with_alpha(0.0f);
  const std::uint32_t base = std::uint32_t(_vertices.size());
  for (std::size_t i = 0; i < n; ++i) {
    Vector2 dm;
    // A closed path has a joint at every point. An open one uses the end segment's own normal at
    // its first and last points, so it is cut square there.
    if (closed) dm = miter(normals[(i + n - 1) % n], normals[i]);
    else if (i == 0) dm = normals[0];
    else if (i == n - 1) dm = normals[segs - 1];
    else dm = miter(normals[i - 1], normals[i]);
    _add_vertex(p[i] + dm * outer, Vector2(0.0f), clear);
    _add_vertex(p[i] + dm * core, Vector2(0.0f), color);
    _add_vertex(p[i] - dm * core, Vector2(0.0f), color);
    _add_vertex(p[i] - dm * outer, Vector2(0.0f), clear);
  }
  for (std::uint32_t s = 0; s < segs; ++s) {
    // The modulo matters only for a closed path, where the last segment returns to the first four
    // vertices.
    const std::uint32_t a = base + s * 4, b = base + std::uint32_t((s + 1) % n) * 4;
    for (std::uint32_t k = 0; k < 3; ++k) {
      _add_triangle(a + k, a + k + 1, b + k + 1);
      _add_triangle(a + k, b + k + 1, b + k);
    }
  }
}

void Canvas::draw_rect(const Rect2& r, const Color& color) {
  // Edges on whole pixels stay sharp: the fringe straddles them.
  _fill_convex(_to_screen(corners(r.position, r.end())), _tint(color), 1.0f);
}

void Canvas::draw_rect_outline(const Rect2& r, const Color& color, float width) {
  // The stroke is centred on its path, so the path moves in by half the width to keep the outer
  // edge on r. With width 2, a 100 by 40 rectangle is traced as 98 by 38.
  const float h = width * 0.5f;
  const Rect2 in = r.grow(-h, -h, -h, -h);
  _stroke(_to_screen(corners(in.position, in.end())), _tint(color), width * pixel_scale(), true);
}

void Canvas::_rounded_points(const Rect2& r, const float radii_in[4], std::vector<Vector2>& out) const {
  out.clear();
  // Larger radii would make neighbouring corners overlap: a 100 by 40 box limits them to 20. The
  // outer max keeps the limit from going negative, which std::clamp requires with a lower bound of
  // 0.
  const float limit = std::max(0.0f, std::min(r.size.x, r.size.y) * 0.5f);
  float radii[4];
  for (int i = 0; i < 4; ++i) radii[i] = std::clamp(radii_in[i], 0.0f, limit);
  const Vector2 lo = r.position, hi = r.end();
  const Vector2 centres[4] = {{lo.x + radii[0], lo.y + radii[0]},
                              {hi.x - radii[1], lo.y + radii[1]},
                              {hi.x - radii[2], hi.y - radii[2]},
                              {lo.x + radii[3], hi.y - radii[3]}};
  // Arcs start at the left, top, right and bottom of their circles and turn clockwise, so the four
  // corners join into one outline in order.
  const float starts[4] = {PI, 1.5f * PI, 0.0f, 0.5f * PI};
  const float scale = pixel_scale();
  for (int c = 0; c < 4; ++c) {
    // With no radius the centre is the corner itself, so one point is enough.
    if (radii[c] <= 0.0f) {
      out.push_back(centres[c]);
      continue;
    }
    const int n = _segments_for(radii[c] * scale, 0.5f * PI);
    // Both ends of the arc are included. When radii fill a whole side, one arc ends where the next
    // begins, and the repeat is removed later by without_repeats.
    for (int i = 0; i <= n; ++i) {
      const float a = starts[c] + 0.5f * PI * float(i) / float(n);
      out.push_back(centres[c] + Vector2(std::cos(a), std::sin(a)) * radii[c]);
    }
  }
}

void Canvas::draw_rounded_rect(const Rect2& r, const Color& color, const float radii[4]) {
  _rounded_points(r, radii, _scratch);
  _fill_convex(_to_screen(_scratch), _tint(color), 1.0f);
}

void Canvas::draw_rounded_rect(const Rect2& r, const Color& color, float radius) {
  const float radii[4] = {radius, radius, radius, radius};
  draw_rounded_rect(r, color, radii);
}

void Canvas::draw_rounded_rect_outline(const Rect2& r, const Color& color, const float radii[4], float width) {
  const float h = width * 0.5f;
  // Radii shrink along with the path so the outline's outer corners keep the requested curve:
  // radius 10 with width 4 is traced at 8.
  const float inner[4] = {std::max(radii[0] - h, 0.0f), std::max(radii[1] - h, 0.0f), std::max(radii[2] - h, 0.0f),
                          std::max(radii[3] - h, 0.0f)};
  _rounded_points(r.grow(-h, -h, -h, -h), inner, _scratch);
  _stroke(_to_screen(_scratch), _tint(color), width * pixel_scale(), true);
}

void Canvas::draw_soft_rounded_rect(const Rect2& r, const Color& color, const float radii[4], float softness) {
  // The fade is centred on the edge: grow by half of it so the whole rectangle is covered.
  const float h = std::max(softness, 0.0f) * 0.5f;
  // Radii grow by the same amount to keep the corners concentric. At scale 1, softness 8 moves the
  // outline out by 4 and fades over 8, so the fade starts on the edge of r and ends 8 pixels
  // outside.
  const float grown[4] = {radii[0] + h, radii[1] + h, radii[2] + h, radii[3] + h};
  _rounded_points(r.grow(h, h, h, h), grown, _scratch);
  _fill_convex(_to_screen(_scratch), _tint(color), std::max(softness * pixel_scale(), 1.0f));
}

void Canvas::_circle_points(Vector2 c, float radius, std::vector<Vector2>& out) const {
  // Small circles get at least 8 sides, above the minimum of 3 that _segments_for allows. The
  // first point is not repeated at the end; the fill and the closed stroke join it up themselves.
  const int n = std::max(_segments_for(radius * pixel_scale(), 2.0f * PI), 8);
  out.clear();
  for (int i = 0; i < n; ++i) {
    const float a = 2.0f * PI * float(i) / float(n);
    out.push_back(c + Vector2(std::cos(a), std::sin(a)) * radius);
  }
}

void Canvas::draw_circle(Vector2 c, float radius, const Color& color) {
  if (radius <= 0.0f) return;
  _circle_points(c, radius, _scratch);
  _fill_convex(_to_screen(_scratch), _tint(color), 1.0f);
}

void Canvas::draw_circle_outline(Vector2 c, float radius, const Color& color, float width) {
  if (radius <= 0.0f) return;
  _circle_points(c, radius, _scratch);
  _stroke(_to_screen(_scratch), _tint(color), width * pixel_scale(), true);
}

void Canvas::draw_arc(Vector2 c, float radius, float from, float to, const Color& color, float width) {
  if (radius <= 0.0f || from == to) return;
  // A sweep beyond one turn is cut to a full circle, so the line never overlaps itself. A negative
  // sweep runs the other way.
  const float sweep = std::clamp(to - from, -2.0f * PI, 2.0f * PI);
  const int n = _segments_for(radius * pixel_scale(), sweep);
  _scratch.clear();
  for (int i = 0; i <= n; ++i) {
    const float a = from + sweep * float(i) / float(n);
    _scratch.push_back(c + Vector2(std::cos(a), std::sin(a)) * radius);
  }
  const bool full = std::abs(sweep) >= 2.0f * PI - 1e-4f;
  // After a full turn the last point falls on the first, and the closed stroke makes that join
  // instead.
  if (full) _scratch.pop_back();
  _stroke(_to_screen(_scratch), _tint(color), width * pixel_scale(), full);
}

void Canvas::draw_line(Vector2 a, Vector2 b, const Color& color, float width) {
  const Vector2 pts[2] = {a, b};
  _stroke(_to_screen(pts), _tint(color), width * pixel_scale(), false);
}

void Canvas::draw_polyline(std::span<const Vector2> points, const Color& color, float width, bool closed) {
  _stroke(_to_screen(points), _tint(color), width * pixel_scale(), closed);
}

// Adds one vertex per point and cuts off ears, corners whose triangle holds no other remaining
// point, until three points are left. A simple polygon of n points gives n - 2 triangles.
void Canvas::draw_polygon(std::span<const Vector2> points, const Color& color_in) {
  std::vector<Vector2> p;  // its own: the edge's stroke below fills the shared scratch
  without_repeats(_to_screen(points), true, p);
  if (p.size() < 3 || color_in.a <= 0.0f) return;
  const Color color = _tint(color_in);
  _command_for(nullptr);
  // Ear clipping over a counter-clockwise copy.
  if (signed_area(p) < 0.0f) std::reverse(p.begin(), p.end());
  const std::uint32_t base = std::uint32_t(_vertices.size());
  for (const Vector2& v : p) _add_vertex(v, Vector2(0.0f), color);
  // Positions in p not yet cut off, in outline order. Vertices are added once, and base + position
  // addresses them.
  std::vector<std::uint32_t> left(p.size());
  for (std::uint32_t i = 0; i < left.size(); ++i) left[i] = i;
  std::size_t guard = 0;
  // A pass either removes one point or ends the loop, so it finishes well within the guard.
  while (left.size() > 3 && guard < p.size() * p.size()) {
    ++guard;
    bool clipped = false;
    for (std::size_t i = 0; i < left.size(); ++i) {
      const std::uint32_t ia = left[(i + left.size() - 1) % left.size()], ib = left[i], ic = left[(i + 1) % left.size()];
      const Vector2 a = p[ia], b = p[ib], c = p[ic];
      // Straight corners are skipped as well, since a zero cross product would make an empty
      // triangle.
      if (cross(b - a, c - b) <= 0.0f) continue;  // reflex
      bool inside = false;
      for (std::uint32_t k : left)
        if (k != ia && k != ib && k != ic && point_in_triangle(p[k], a, b, c)) {
          inside = true;
          break;
        }
      if (inside) continue;
      _add_triangle(base + ia, base + ib, base + ic);
      // The search restarts after a cut because both neighbours now have different corners.
      left.erase(left.begin() + std::ptrdiff_t(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not simple: the rest is left out
  }
  if (left.size() == 3) _add_triangle(base + left[0], base + left[1], base + left[2]);
  // The edge's antialiasing: a pixel-wide fading band along the outline.
  _stroke(p, color, 1.0f, true);
}

void Canvas::draw_rect_colors(const Rect2& r, const Color colors[4]) {
  _command_for(nullptr);
  const std::array<Vector2, 4> pts = corners(r.position, r.end());
  const std::uint32_t base = std::uint32_t(_vertices.size());
  // Colours are tinted one by one and blended across the quad's two triangles, which share the
  // diagonal from top left to bottom right.
  for (int i = 0; i < 4; ++i) _add_vertex(transform().xform(pts[i]), Vector2(0.0f), _tint(colors[i]));
  _add_quad(base);
}

void Canvas::draw_texture(const std::shared_ptr<const Texture>& texture, const Rect2& rect, const Color& modulate) {
  if (!texture) return;
  draw_texture_region(texture, rect, Rect2(0, 0, float(texture->width()), float(texture->height())), modulate);
}

void Canvas::draw_texture_region(const std::shared_ptr<const Texture>& texture, const Rect2& rect, const Rect2& source,
                                 const Color& modulate) {
  // The size check also protects the division below, which turns texels into 0..1 coordinates. In
  // a 64 by 32 texture, a 16 by 16 source at (16, 0) runs from (0.25, 0) to (0.5, 0.5).
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
  _command_for(texture);
  const Vector2 tex(float(texture->width()), float(texture->height()));
  _add_rect(rect, source.position / tex, source.end() / tex, _tint(modulate));
}

void Canvas::draw_shader_rect(const std::shared_ptr<const CanvasShader>& shader, const Rect2& rect,
                              std::span<const float> floats, const Color& modulate) {
  if (!shader) return;
  // Built directly rather than through _command_for, because the uniforms and size belong to this
  // rectangle alone. It must be pushed before _add_rect, which counts its indices into the last
  // command.
  Command c;
  c.shader = shader;
  c.floats.assign(floats.begin(), floats.end());
  c.clipped = _clips.back().on;
  c.clip = _clips.back().rect;
  c.first_index = std::uint32_t(_indices.size());
  c.shader_size = transform().xform(rect).size;
  _commands.push_back(std::move(c));
  _add_rect(rect, Vector2(0, 0), Vector2(1, 1), _tint(modulate));
}

// Adds one quad per glyph to the command already opened for the atlas. offset is added after the
// transform, so it is in screen pixels and does not scale with the text.
void Canvas::_glyph_pass(const TextLayout& layout, Vector2 top_left, Vector2 offset, const Color& color, float grow,
                         float softness, float scale) {
  for (const GlyphQuad& q : layout.quads) {
    const Vector2 a = transform().xform(top_left + q.position) + offset;
    const Vector2 b = transform().xform(top_left + q.position + q.size) + offset;
    const std::uint32_t base = std::uint32_t(_vertices.size());
    const std::array<Vector2, 4> at = corners(a, b), uvs = corners(q.uv0, q.uv1);
    for (int i = 0; i < 4; ++i) {
      Vertex v;
      v.position = at[i];
      v.uv = uvs[i];
      v.color = color;
      v.shading = float(Shading::SDF);
      v.grow = grow;
      v.softness = softness;
      // The layout's range is in local pixels, so it is scaled to tell how many screen pixels one
      // atlas unit covers.
      v.range = layout.sdf_pixel_range * scale;
      v.edge = layout.sdf_edge;
      _vertices.push_back(v);
    }
    _add_quad(base);
  }
}

void Canvas::draw_text_layout(FontService& fonts, const TextLayout& layout, Vector2 top_left, const TextEffects& fx) {
  if (layout.quads.empty()) return;
  const std::shared_ptr<Texture>& atlas = fonts.atlas_texture();
  if (!atlas) return;
  _command_for(atlas);
  const float scale = pixel_scale();
  // The outline may reach no further than the atlas spread.
  const float max_grow = layout.sdf_pixel_range * scale * layout.sdf_edge;
  const float outline = fx.has_outline() ? std::min(fx.outline_width, max_grow) : 0.0f;
  // The passes share one command and are painted in index order, so the shadow must come first and
  // the fill last. The shadow grows by the outline's width to match the outlined silhouette.
  if (fx.has_shadow())
    _glyph_pass(layout, top_left, fx.shadow_offset, _tint(fx.shadow_color), outline, fx.shadow_softness, scale);
  if (outline > 0.0f) _glyph_pass(layout, top_left, Vector2(0.0f), _tint(fx.outline_color), outline, 0.0f, scale);
  _glyph_pass(layout, top_left, Vector2(0.0f), _tint(fx.color), 0.0f, 0.0f, scale);
}

void Canvas::draw_text(FontService& fonts, std::string_view text, Vector2 baseline, const TextStyle& style,
                       const TextEffects& effects) {
  const TextLayout layout = fonts.layout(text, style);
  // The layout is placed by its top, which lies one ascent above the first baseline: a baseline at
  // 30 with an ascent of 12 puts the top at 18.
  draw_text_layout(fonts, layout, baseline - Vector2(0.0f, layout.ascent), effects);
}

void Canvas::draw_text_in_box(FontService& fonts, std::string_view text, const Rect2& box, const TextStyle& style_in,
                              const TextEffects& effects, TextAlign align) {
  TextStyle style = style_in;
  style.align = align;
  const TextLayout layout = fonts.layout(text, style);
  float x = box.position.x;
  // Without wrapping, the block is shifted by its measured width: 60 wide in a box of 100, it
  // moves 20 when centred and 40 when right-aligned. With a wrap width it starts at the box's left
  // edge.
  if (style.wrap_width <= 0.0f) {
    if (align == TextAlign::CENTER) x += (box.size.x - layout.size.x) * 0.5f;
    else if (align == TextAlign::RIGHT) x += box.size.x - layout.size.x;
  }
  // Text taller than the box gives a negative offset and sticks out equally above and below;
  // nothing here clips it.
  const float y = box.position.y + (box.size.y - layout.size.y) * 0.5f;
  draw_text_layout(fonts, layout, Vector2(x, y), effects);
}

}  // namespace eng
