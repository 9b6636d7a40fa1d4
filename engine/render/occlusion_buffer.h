// A small software depth buffer of the big solid meshes in view (occluders), for leaving out
// what they hide before it reaches the GPU: on a software rasteriser the vertex work of the
// far side of a mountain costs as much as that of the side in view.
//
// Conservative: an occluder mesh covers a pixel only where its drawn faces cover the whole
// pixel (the centre is inside one of them and no edge of their outline crosses the pixel;
// edges shared by two drawn faces that lie on either side of it are inside the outline), and
// then only at the farthest depth those faces have over the pixel. A box is hidden only when
// every pixel its projection touches holds a depth nearer than the box's nearest corner.
// Depths are distances along the view axis (clip w): an orthographic camera hides nothing.
//
//   OcclusionBuffer ob;
//   ob.begin(projection * view, near, aspect);
//   ob.add(mesh.arrays(), model, Material::Cull::BACK);
//   if (ob.is_hidden(part_box)) ...
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/aabb.h"
#include "engine/render/material.h"
#include "engine/render/mesh_arrays.h"

namespace eng {

class OcclusionBuffer {
 public:
  // Pixels across; the height follows the output's aspect.
  static constexpr int WIDTH = 256;

  // Clears the buffer for a camera. Nothing is hidden until occluders are added.
  void begin(const glm::mat4& view_projection, float near, float aspect);
  // Rasterises a triangle mesh at model. cull: the faces its material leaves out (none of
  // them hide anything).
  void add(const MeshArrays& arrays, const glm::mat4& model, Material::Cull cull);
  // Whether the box is behind the occluders added so far wherever it shows on screen.
  bool is_hidden(const AABB& box) const;

  int width() const { return _width; }
  int height() const { return _height; }
  // Triangles rasterised since begin (after near clipping and face culling).
  int triangles() const { return _triangles; }
  // A pixel's depth (clip w), infinity where no occluder covers the pixel whole.
  float depth_at(int x, int y) const { return _depth[std::size_t(y) * std::size_t(_width) + std::size_t(x)]; }

 private:
  struct ScreenVertex {
    float x, y;   // pixels, y up
    float inv_w;  // 1 / clip w: affine over the screen
  };
  // One use of an edge by a triangle: the edge keyed by its two end positions in order.
  struct EdgeUse {
    std::array<std::uint32_t, 6> key;
    std::uint32_t from, to;  // vertex indices in key order
    std::uint32_t triangle;
    bool forward;  // the triangle runs from `from` to `to`
  };
  ScreenVertex _to_screen(const glm::vec4& clip) const;
  // The triangle's faces over the pixels: centre coverage, and the farthest depth of its
  // plane over each pixel it touches.
  void _cover(ScreenVertex a, ScreenVertex b, ScreenVertex c);
  // Marks the pixels the segment passes through (the part in front of the near plane).
  void _mark_edge(const glm::vec4& from, const glm::vec4& to);
  void _mark_segment(const ScreenVertex& a, const ScreenVertex& b);

  glm::mat4 _view_projection{1.0f};
  float _near = 0.05f;
  bool _perspective = false;
  int _width = WIDTH;
  int _height = WIDTH;
  int _triangles = 0;
  std::vector<float> _depth;
  // Scratch of one occluder: clip-space vertices, per pixel its coverage, its farthest depth
  // and the marks of its outline, over the pixels it reaches (_x0.._x1, _y0.._y1).
  std::vector<glm::vec4> _clip;
  std::vector<std::uint8_t> _covered;
  std::vector<std::uint8_t> _outline;
  std::vector<float> _farthest;
  std::vector<std::int8_t> _facing;  // per triangle: +1/-1 its side on screen when drawn, else 0
  std::vector<EdgeUse> _edges;
  std::vector<std::pair<ScreenVertex, ScreenVertex>> _cuts;  // near-plane cuts of triangles
  int _x0 = 0, _x1 = -1, _y0 = 0, _y1 = -1;
};

}  // namespace eng
