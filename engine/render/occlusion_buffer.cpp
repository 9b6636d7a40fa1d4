#include "engine/render/occlusion_buffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace eng {

namespace {

constexpr float EMPTY = std::numeric_limits<float>::infinity();
// Slack in pixels against rounding: when marking an outline's pixels (more are marked) and
// when testing whether a pixel's centre is inside a face (a centre this near an edge is).
constexpr float MARK_SLACK = 1e-3f;

std::uint32_t bits(float v) { return v == 0.0f ? 0u : std::bit_cast<std::uint32_t>(v); }

std::array<std::uint32_t, 3> position_key(const Vector3& p) { return {bits(p.x), bits(p.y), bits(p.z)}; }

// The part of the segment in front of the near plane; false when none is.
bool clip_segment(glm::vec4& a, glm::vec4& b, float near) {
  const bool in_a = a.w >= near, in_b = b.w >= near;
  if (!in_a && !in_b) return false;
  if (in_a && in_b) return true;
  const glm::vec4 cut = a + (b - a) * ((near - a.w) / (b.w - a.w));
  (in_a ? b : a) = cut;
  return true;
}

}  // namespace

void OcclusionBuffer::begin(const glm::mat4& view_projection, float near, float aspect) {
  _view_projection = view_projection;
  _near = std::max(near, 1e-4f);
  // A perspective projection puts -z into w; an orthographic one leaves w at 1.
  _perspective = view_projection[0][3] != 0.0f || view_projection[1][3] != 0.0f || view_projection[2][3] != 0.0f;
  _width = WIDTH;
  _height = std::clamp(int(std::lround(float(WIDTH) / std::max(aspect, 1e-3f))), 1, 4 * WIDTH);
  const std::size_t n = std::size_t(_width) * std::size_t(_height);
  _depth.assign(n, EMPTY);
  _covered.assign(n, 0);
  _outline.assign(n, 0);
  _farthest.assign(n, -EMPTY);
  _triangles = 0;
}

OcclusionBuffer::ScreenVertex OcclusionBuffer::_to_screen(const glm::vec4& c) const {
  const float iw = 1.0f / c.w;
  return {(c.x * iw + 1.0f) * 0.5f * float(_width), (c.y * iw + 1.0f) * 0.5f * float(_height), iw};
}

void OcclusionBuffer::add(const MeshArrays& arrays, const glm::mat4& model, Material::Cull cull) {
  if (!_perspective || arrays.primitive != MeshArrays::Primitive::TRIANGLES) return;
  const glm::mat4 m = _view_projection * model;
  _clip.resize(arrays.positions.size());
  for (std::size_t i = 0; i < arrays.positions.size(); ++i) _clip[i] = m * glm::vec4(arrays.positions[i], 1.0f);
  const std::size_t count = arrays.element_count() / 3;
  _facing.assign(count, 0);
  _edges.clear();
  _cuts.clear();
  _x0 = _width;
  _x1 = -1;
  _y0 = _height;
  _y1 = -1;

  for (std::size_t t = 0; t < count; ++t) {
    std::uint32_t idx[3];
    bool valid = true;
    for (int k = 0; k < 3; ++k) {
      const std::size_t e = t * 3 + std::size_t(k);
      idx[k] = arrays.indices.empty() ? std::uint32_t(e) : arrays.indices[e];
      valid = valid && idx[k] < _clip.size();
    }
    if (!valid) continue;  // hides nothing; its neighbours' edges to it count as outline
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = idx[k], b = idx[(k + 1) % 3];
      const auto ka = position_key(arrays.positions[a]), kb = position_key(arrays.positions[b]);
      const bool forward = ka < kb;
      EdgeUse use;
      std::copy(ka.begin(), ka.end(), forward ? use.key.begin() : use.key.begin() + 3);
      std::copy(kb.begin(), kb.end(), forward ? use.key.begin() + 3 : use.key.begin());
      use.from = forward ? a : b;
      use.to = forward ? b : a;
      use.triangle = std::uint32_t(t);
      use.forward = forward;
      _edges.push_back(use);
    }

    // The part in front of the near plane: a triangle or a quad.
    const glm::vec4 v[3] = {_clip[idx[0]], _clip[idx[1]], _clip[idx[2]]};
    const bool in[3] = {v[0].w >= _near, v[1].w >= _near, v[2].w >= _near};
    glm::vec4 poly[4];
    bool cut_after[4] = {false, false, false, false};  // the edge from poly[i] runs along the near plane
    int n = 0;
    for (int k = 0; k < 3; ++k) {
      const glm::vec4& p = v[k];
      const glm::vec4& q = v[(k + 1) % 3];
      if (in[k]) poly[n++] = p;
      if (in[k] != in[(k + 1) % 3]) {
        poly[n] = p + (q - p) * ((_near - p.w) / (q.w - p.w));
        cut_after[n] = in[k];  // leaving the view: the next edge runs along the plane
        ++n;
      }
    }
    if (n < 3) continue;
    ScreenVertex s[4];
    float area = 0.0f;
    for (int k = 0; k < n; ++k) s[k] = _to_screen(poly[k]);
    for (int k = 0; k < n; ++k) area += s[k].x * s[(k + 1) % n].y - s[(k + 1) % n].x * s[k].y;
    if (!(std::abs(area) > 1e-6f)) continue;  // edge-on, or not finite
    const bool front = area > 0.0f;           // counter-clockwise on screen, as GL has it
    if ((cull == Material::Cull::BACK && !front) || (cull == Material::Cull::FRONT && front)) continue;
    _facing[t] = front ? 1 : -1;
    for (int k = 1; k + 1 < n; ++k) {
      if (front) _cover(s[0], s[k], s[k + 1]);
      else _cover(s[0], s[k + 1], s[k]);
    }
    // Where the near plane cuts the triangle, the cut is outline.
    for (int k = 0; k < n; ++k)
      if (cut_after[k]) _cuts.push_back({s[k], s[(k + 1) % n]});
  }
  for (const auto& [a, b] : _cuts) _mark_segment(a, b);

  // Edges of the outline: all but those shared by exactly two drawn triangles lying on
  // either side of them.
  std::sort(_edges.begin(), _edges.end(), [](const EdgeUse& a, const EdgeUse& b) { return a.key < b.key; });
  for (std::size_t i = 0; i < _edges.size();) {
    std::size_t j = i;
    int drawn = 0;
    const EdgeUse* users[2] = {nullptr, nullptr};
    for (; j < _edges.size() && _edges[j].key == _edges[i].key; ++j)
      if (_facing[_edges[j].triangle] != 0) {
        if (drawn < 2) users[drawn] = &_edges[j];
        ++drawn;
      }
    bool inside = false;
    if (drawn == 2) {
      // Wound the same way round the edge (opposite directions) and facing the same way on
      // screen, or the other way round on both counts: one on each side.
      const int winding = users[0]->forward != users[1]->forward ? 1 : -1;
      inside = _facing[users[0]->triangle] * _facing[users[1]->triangle] * winding > 0;
    }
    if (drawn > 0 && !inside) _mark_edge(_clip[_edges[i].from], _clip[_edges[i].to]);
    i = j;
  }

  // Pixels covered whole: the depth they are hidden behind.
  for (int y = _y0; y <= _y1; ++y)
    for (int x = _x0; x <= _x1; ++x) {
      const std::size_t p = std::size_t(y) * std::size_t(_width) + std::size_t(x);
      if (_covered[p] && !_outline[p]) _depth[p] = std::min(_depth[p], _farthest[p]);
      _covered[p] = 0;
      _outline[p] = 0;
      _farthest[p] = -EMPTY;
    }
}

void OcclusionBuffer::_cover(ScreenVertex a, ScreenVertex b, ScreenVertex c) {
  const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  if (!(area > 1e-6f)) return;
  // Every pixel the triangle's bounds touch.
  const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
  const int x1 = std::min(_width - 1, int(std::floor(std::max({a.x, b.x, c.x}))));
  const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
  const int y1 = std::min(_height - 1, int(std::floor(std::max({a.y, b.y, c.y}))));
  if (x0 > x1 || y0 > y1) return;
  ++_triangles;
  _x0 = std::min(_x0, x0);
  _x1 = std::max(_x1, x1);
  _y0 = std::min(_y0, y0);
  _y1 = std::max(_y1, y1);

  // Edge functions, positive inside: at the pixel's centre, and at the corner of the pixel
  // where each is greatest (it touches the pixel only if all three are then >= 0).
  struct Edge {
    float a, b, c;
  };
  auto edge = [](const ScreenVertex& p, const ScreenVertex& q) {
    const float ea = p.y - q.y, eb = q.x - p.x;
    return Edge{ea, eb, -(ea * p.x + eb * p.y)};
  };
  const Edge e[3] = {edge(a, b), edge(b, c), edge(c, a)};
  float centre[3], reach[3];
  for (int k = 0; k < 3; ++k) {
    // A centre on an edge shared with a neighbour is inside one of the two; rounding may
    // put it a hair outside both, so the centre test allows a thousandth of a pixel.
    centre[k] = 0.5f * (e[k].a + e[k].b) + e[k].c + MARK_SLACK * (std::abs(e[k].a) + std::abs(e[k].b));
    reach[k] = std::max(e[k].a, 0.0f) + std::max(e[k].b, 0.0f) + e[k].c;
  }
  // 1/w over the screen, taken at the corner of the pixel where it is least: the farthest
  // depth of the plane over the pixel.
  const float pa = ((b.inv_w - a.inv_w) * (c.y - a.y) - (c.inv_w - a.inv_w) * (b.y - a.y)) / area;
  const float pb = ((c.inv_w - a.inv_w) * (b.x - a.x) - (b.inv_w - a.inv_w) * (c.x - a.x)) / area;
  const float pc = a.inv_w - pa * a.x - pb * a.y + std::min(pa, 0.0f) + std::min(pb, 0.0f);

  for (int y = y0; y <= y1; ++y) {
    const float fy = float(y);
    const std::size_t row = std::size_t(y) * std::size_t(_width);
    for (int x = x0; x <= x1; ++x) {
      const float fx = float(x);
      float f[3];
      for (int k = 0; k < 3; ++k) f[k] = e[k].a * fx + e[k].b * fy;
      if (f[0] + reach[0] < 0.0f || f[1] + reach[1] < 0.0f || f[2] + reach[2] < 0.0f) continue;
      const std::size_t p = row + std::size_t(x);
      const float inv_w = pa * fx + pb * fy + pc;
      _farthest[p] = std::max(_farthest[p], inv_w > 0.0f ? 1.0f / inv_w : EMPTY);
      if (f[0] + centre[0] >= 0.0f && f[1] + centre[1] >= 0.0f && f[2] + centre[2] >= 0.0f) _covered[p] = 1;
    }
  }
}

void OcclusionBuffer::_mark_edge(const glm::vec4& from, const glm::vec4& to) {
  glm::vec4 a = from, b = to;
  if (!clip_segment(a, b, _near)) return;
  _mark_segment(_to_screen(a), _to_screen(b));
}

void OcclusionBuffer::_mark_segment(const ScreenVertex& a, const ScreenVertex& b) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  const float lo_y = std::min(a.y, b.y), hi_y = std::max(a.y, b.y);
  const int y0 = std::max(_y0, int(std::floor(lo_y - MARK_SLACK)));
  const int y1 = std::min(_y1, int(std::floor(hi_y + MARK_SLACK)));
  const float dy = b.y - a.y;
  for (int y = y0; y <= y1; ++y) {
    // The segment's x over this row of pixels.
    float xa, xb;
    if (std::abs(dy) < 1e-6f) {
      xa = std::min(a.x, b.x);
      xb = std::max(a.x, b.x);
    } else {
      const float t0 = std::clamp((std::max(float(y), lo_y) - a.y) / dy, 0.0f, 1.0f);
      const float t1 = std::clamp((std::min(float(y + 1), hi_y) - a.y) / dy, 0.0f, 1.0f);
      xa = a.x + (b.x - a.x) * t0;
      xb = a.x + (b.x - a.x) * t1;
      if (xa > xb) std::swap(xa, xb);
    }
    const int x0 = std::max(_x0, int(std::floor(xa - MARK_SLACK)));
    const int x1 = std::min(_x1, int(std::floor(xb + MARK_SLACK)));
    std::uint8_t* row = _outline.data() + std::size_t(y) * std::size_t(_width);
    for (int x = x0; x <= x1; ++x) row[x] = 1;
  }
}

bool OcclusionBuffer::is_hidden(const AABB& box) const {
  if (_triangles == 0) return false;
  const Vector3 lo = box.position, hi = box.end();
  float min_x = EMPTY, min_y = EMPTY, max_x = -EMPTY, max_y = -EMPTY, nearest = EMPTY;
  for (int k = 0; k < 8; ++k) {
    const glm::vec4 c =
        _view_projection * glm::vec4((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z, 1.0f);
    if (!(c.w >= _near)) return false;  // reaches the camera's plane
    const ScreenVertex s = _to_screen(c);
    min_x = std::min(min_x, s.x);
    max_x = std::max(max_x, s.x);
    min_y = std::min(min_y, s.y);
    max_y = std::max(max_y, s.y);
    nearest = std::min(nearest, c.w);
  }
  // Every pixel the projected box touches.
  const int x0 = std::max(0, int(std::floor(min_x))), x1 = std::min(_width - 1, int(std::floor(max_x)));
  const int y0 = std::max(0, int(std::floor(min_y))), y1 = std::min(_height - 1, int(std::floor(max_y)));
  if (x0 > x1 || y0 > y1) return false;
  for (int y = y0; y <= y1; ++y) {
    const float* row = _depth.data() + std::size_t(y) * std::size_t(_width);
    for (int x = x0; x <= x1; ++x)
      if (!(row[x] < nearest)) return false;
  }
  return true;
}

}  // namespace eng
