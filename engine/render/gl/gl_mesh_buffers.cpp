/*
 * Interleaves a mesh's separate arrays into one vertex buffer, with an index buffer when it has
 * indices, and draws them as lines or triangles. upload fills the buffers and sets _count,
 * _indexed and _mode, which the draw methods read; until then _count is 0 and they draw nothing.
 * attach_vertex_arrays also works on another object's vertex array, which is how GlInstanceBuffers
 * puts its own attributes beside these before it calls draw_bound.
 */
#include "engine/render/gl/gl_mesh_buffers.h"

#include <algorithm>
#include <vector>

#include "engine/render/srgb.h"

namespace eng {

namespace {
// Position, normal, smooth normal, colour, uv, then the colour linearised (for the prelude's
// vertex code; shaders of their own still read the sRGB one).
constexpr int FLOATS_PER_VERTEX = 19;
}

GlMeshBuffers::GlMeshBuffers(std::shared_ptr<bool> backend_alive) : _alive(std::move(backend_alive)) {
  glGenVertexArrays(1, &_vao);
  glGenBuffers(1, &_vbo);
  glGenBuffers(1, &_ibo);
  glBindVertexArray(_vao);
  attach_vertex_arrays();
  glBindVertexArray(0);
}

// The caller must have a vertex array bound, since the attribute pointers and the element buffer
// are recorded in it. Offsets count floats: attr(3, 4, 9) puts the colour at byte 36 of a 76-byte
// vertex.
void GlMeshBuffers::attach_vertex_arrays() const {
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  const GLsizei stride = FLOATS_PER_VERTEX * sizeof(float);
  auto attr = [&](GLuint index, GLint size, int offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(std::uintptr_t(offset * 4)));
  };
  attr(0, 3, 0);
  attr(1, 3, 3);
  attr(2, 3, 6);
  attr(3, 4, 9);
  attr(4, 2, 13);
  attr(10, 4, 15);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
}

GlMeshBuffers::~GlMeshBuffers() {
  if (!*_alive) return;
  glDeleteBuffers(1, &_vbo);
  glDeleteBuffers(1, &_ibo);
  glDeleteVertexArrays(1, &_vao);
}

void GlMeshBuffers::upload(const Mesh& mesh) {
  const MeshArrays& a = mesh.arrays();
  const std::size_t n = a.positions.size();
  std::vector<float> v(n * FLOATS_PER_VERTEX);
  for (std::size_t i = 0; i < n; ++i) {
    float* p = &v[i * FLOATS_PER_VERTEX];
    const Vector3 pos = a.positions[i];
    // An empty array falls back to a default, but a filled one is read at each i, so it needs an
    // entry for every position.
    const Vector3 nor = a.normals.empty() ? Vector3(0, 1, 0) : a.normals[i];
    const Vector3 smooth = a.smooth_normals.empty() ? nor : a.smooth_normals[i];
    const Color col = a.colors.empty() ? Color(1, 1, 1, 1) : a.colors[i];
    const Vector2 uv = a.uvs.empty() ? Vector2(0.0f) : a.uvs[i];
    const float values[FLOATS_PER_VERTEX] = {pos.x, pos.y, pos.z, nor.x, nor.y, nor.z, smooth.x, smooth.y,
                                             smooth.z, col.r, col.g, col.b, col.a, uv.x, uv.y,
                                             srgb_to_linear(col.r), srgb_to_linear(col.g), srgb_to_linear(col.b), col.a};
    std::copy(values, values + FLOATS_PER_VERTEX, p);
  }
  const GLenum usage = mesh.is_dynamic() ? GL_STREAM_DRAW : GL_STATIC_DRAW;
  // Binding the vertex array also brings back _ibo as the element buffer, which the index upload
  // below writes to.
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), usage);
  _indexed = !a.indices.empty();
  if (_indexed)
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(a.indices.size() * sizeof(std::uint32_t)), a.indices.data(), usage);
  glBindVertexArray(0);
  _count = GLsizei(a.element_count());
  _mode = a.primitive == MeshArrays::Primitive::LINES ? GL_LINES : GL_TRIANGLES;
  uploaded_version = mesh.version();
}

void GlMeshBuffers::draw() const {
  if (_count == 0) return;
  glBindVertexArray(_vao);
  draw_bound(0);
}

// Clamps each range to the mesh and drops the empty ones. With _count 100, first 90 and count 20
// become 90 and 10; first 150 becomes 100, which leaves a count of 0 and is skipped.
void GlMeshBuffers::draw_ranges(const RenderFrame::Range* ranges, std::size_t count) {
  if (_count == 0 || count == 0) return;
  _range_counts.clear();
  _range_offsets.clear();
  _range_firsts.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t first = std::min<std::uint32_t>(ranges[i].first, std::uint32_t(_count));
    // first is already at most _count here, so the unsigned subtraction cannot wrap round.
    const std::uint32_t n = std::min<std::uint32_t>(ranges[i].count, std::uint32_t(_count) - first);
    if (n == 0) continue;
    _range_counts.push_back(GLsizei(n));
    _range_firsts.push_back(GLint(first));
    // Indexed drawing takes byte offsets into the index buffer, so first 90 becomes 360.
    _range_offsets.push_back(reinterpret_cast<const void*>(std::uintptr_t(first) * sizeof(std::uint32_t)));
  }
  if (_range_counts.empty()) return;
  glBindVertexArray(_vao);
  const GLsizei n = GLsizei(_range_counts.size());
  if (_indexed) glMultiDrawElements(_mode, _range_counts.data(), GL_UNSIGNED_INT, _range_offsets.data(), n);
  else glMultiDrawArrays(_mode, _range_firsts.data(), _range_counts.data(), n);
}

void GlMeshBuffers::draw_bound(GLsizei instances) const {
  if (_count == 0) return;
  if (instances > 0) {
    if (_indexed) glDrawElementsInstanced(_mode, _count, GL_UNSIGNED_INT, nullptr, instances);
    else glDrawArraysInstanced(_mode, 0, _count, instances);
  } else if (_indexed) {
    glDrawElements(_mode, _count, GL_UNSIGNED_INT, nullptr);
  } else {
    glDrawArrays(_mode, 0, _count);
  }
}

}  // namespace eng
