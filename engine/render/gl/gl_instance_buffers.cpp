/*
 * Turns a pool of instances into vertex data that the GPU steps through once per instance. prepare
 * runs first: it links the mesh's buffers to the vertex array, builds _data on the CPU and uploads
 * it; draw, boxes and draw_subset then work from that state. _uploads counts the full uploads, and
 * the boxes and each subset remember the count they were filled at, so a difference tells them
 * their contents are old.
 */
#include "engine/render/gl/gl_instance_buffers.h"

#include <algorithm>
#include <vector>

#include "engine/render/gl/gl_mesh_buffers.h"
#include "engine/render/srgb.h"

namespace eng {

namespace {
// Colour, the four columns of the transform, then the colour linearised (for the prelude's
// vertex code; shaders of their own still read the sRGB one).
constexpr int FLOATS_PER_INSTANCE = 24;

// A vertex array reading the per-instance attributes from its own buffer.
void make_instance_arrays(GLuint& vao, GLuint& vbo) {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  // One instance takes 24 floats, 96 bytes: k = 0 is the colour at byte 0, and k = 1 to 4 are the
  // matrix columns at 16, 32, 48 and 64. Index 10 is taken by GlMeshBuffers, so the linear colour
  // at byte 80 goes to 11.
  const GLsizei stride = FLOATS_PER_INSTANCE * sizeof(float);
  for (GLuint k = 0; k < 5; ++k) {
    glEnableVertexAttribArray(5 + k);
    glVertexAttribPointer(5 + k, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(std::uintptr_t(k * 16)));
    glVertexAttribDivisor(5 + k, 1);
  }
  glEnableVertexAttribArray(11);
  glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(std::uintptr_t(20 * 4)));
  glVertexAttribDivisor(11, 1);
  glBindVertexArray(0);
}
}  // namespace

GlInstanceBuffers::GlInstanceBuffers(std::shared_ptr<bool> backend_alive) : _alive(std::move(backend_alive)) {
  make_instance_arrays(_vao, _vbo);
}

GlInstanceBuffers::~GlInstanceBuffers() {
  if (!*_alive) return;
  glDeleteBuffers(1, &_vbo);
  glDeleteVertexArrays(1, &_vao);
  for (const Subset& s : _subsets)
    if (s.vao) {
      glDeleteBuffers(1, &s.vbo);
      glDeleteVertexArrays(1, &s.vao);
    }
}

bool GlInstanceBuffers::prepare(const MultiMesh& mm, const glm::mat4& model, const GlMeshBuffers& mesh) {
  if (_attached != &mesh) {
    glBindVertexArray(_vao);
    mesh.attach_vertex_arrays();
    glBindVertexArray(0);
    _attached = &mesh;
  }
  // The model matrix is baked into each uploaded transform, so a changed model forces a full
  // upload even when the pool's version stands still.
  if (uploaded_version == mm.version() && model == _model) return false;
  const int n = mm.drawn_instance_count();
  std::vector<float>& data = _data;
  data.assign(std::size_t(n) * FLOATS_PER_INSTANCE, 0.0f);
  _local = mm.mesh() ? mm.mesh()->aabb() : AABB();
  for (int i = 0; i < n; ++i) {
    float* p = &data[std::size_t(i) * FLOATS_PER_INSTANCE];
    const Color c = mm.instance_color(i);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
    p[20] = srgb_to_linear(c.r);
    p[21] = srgb_to_linear(c.g);
    p[22] = srgb_to_linear(c.b);
    p[23] = c.a;
    const glm::mat4 m = model * mm.instance_transform(i).to_mat4();
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) p[4 + col * 4 + row] = m[col][row];
  }
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  _instances = GLsizei(n);
  _model = model;
  uploaded_version = mm.version();
  ++_uploads;
  return true;
}

// Reads each transform back from floats 4 to 19 of its row in _data. These already include the
// model matrix, so the boxes come out in world space. The returned vector is reused, and its
// contents change when boxes is called after another upload.
const std::vector<AABB>& GlInstanceBuffers::boxes() {
  if (_boxes_upload == _uploads) return _boxes;
  _boxes.resize(std::size_t(_instances));
  for (std::size_t i = 0; i < _boxes.size(); ++i) {
    glm::mat4 m;
    const float* p = &_data[i * FLOATS_PER_INSTANCE + 4];
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) m[col][row] = p[col * 4 + row];
    _boxes[i] = _local.transformed(m);
  }
  _boxes_upload = _uploads;
  return _boxes;
}

void GlInstanceBuffers::draw(const GlMeshBuffers& mesh) const {
  if (_instances == 0) return;
  glBindVertexArray(_vao);
  mesh.draw_bound(_instances);
}

void GlInstanceBuffers::draw_subset(const GlMeshBuffers& mesh, const std::uint32_t* indices, std::size_t count,
                                    int subset) {
  if (count == 0 || subset < 0 || subset >= SUBSETS) return;
  Subset& s = _subsets[std::size_t(subset)];
  if (!s.vao) make_instance_arrays(s.vao, s.vbo);
  if (s.attached != &mesh) {
    glBindVertexArray(s.vao);
    mesh.attach_vertex_arrays();
    glBindVertexArray(0);
    s.attached = &mesh;
  }
  // The buffer is kept only when the same list was packed from the same upload; after a new
  // upload, equal indices may stand for changed data.
  const bool same = s.upload == _uploads && s.list.size() == count && std::equal(s.list.begin(), s.list.end(), indices);
  if (!same) {
    s.list.assign(indices, indices + count);
    _scratch.clear();
    for (std::uint32_t i : s.list)
      if (i < std::uint32_t(_instances))
        _scratch.insert(_scratch.end(), &_data[std::size_t(i) * FLOATS_PER_INSTANCE],
                        &_data[std::size_t(i) * FLOATS_PER_INSTANCE] + FLOATS_PER_INSTANCE);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_scratch.size() * sizeof(float)), _scratch.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    s.upload = _uploads;
    s.drawn = GLsizei(_scratch.size() / FLOATS_PER_INSTANCE);
  }
  if (s.drawn == 0) return;
  glBindVertexArray(s.vao);
  mesh.draw_bound(s.drawn);
}

}  // namespace eng
