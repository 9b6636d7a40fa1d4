/*
 * Draws a Canvas with OpenGL: its vertices and indices are streamed into one pair of buffers, then
 * its commands are drawn in order, later ones over earlier ones. A command uses either the shared
 * program with a texture or the program of its own CanvasShader, built on first use. Textures and
 * programs are cached by address, and weak pointers tell a live object from a dead one; draw
 * clears dead entries before looking any up. Creation, drawing and destruction all need the GL
 * context to be current.
 */
#include "engine/ui/gl/gl_canvas_drawer.h"

#include <cmath>
#include <cstddef>

#include "engine/ui/canvas.h"

namespace eng {

namespace {

// Maps pixels with y down to clip space: in a target 800 wide, x 200 becomes 200 / 800 * 2 - 1 =
// -0.5, and y 0 becomes 1, the top. The locations must match the attributes set up in create.
const char* VERTEX = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_sdf;       // shading, grow, softness, range
layout(location = 4) in float a_edge;
uniform vec2 u_viewport;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_sdf;
out float v_edge;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_sdf = a_sdf;
  v_edge = a_edge;
  gl_Position = vec4(a_position.x / u_viewport.x * 2.0 - 1.0, 1.0 - a_position.y / u_viewport.y * 2.0, 0.0, 1.0);
}
)";

// Shading below 0.5 is plain textured colour; above it the red channel is a distance field. Red
// 0.55 with edge 0.5, range 8 and no grow or softness gives d = 0.4 and a cover of 0.9.
const char* FRAGMENT = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in vec4 v_sdf;
in float v_edge;
uniform sampler2D u_texture;
out vec4 frag;
void main() {
  if (v_sdf.x < 0.5) {
    frag = v_color * texture(u_texture, v_uv);
    return;
  }
  // Screen pixels from the glyph edge (positive inside), grown by an outline's reach; the
  // edge is spread over one pixel, or over the softness of a soft shadow.
  float d = (texture(u_texture, v_uv).r - v_edge) * v_sdf.w + v_sdf.y;
  float cover = clamp(d / max(v_sdf.z, 1.0) + 0.5, 0.0, 1.0);
  frag = vec4(v_color.rgb, v_color.a * cover);
}
)";

// Puts the shader's code between the declarations it may read and a main that calls shade, so the
// code must not define main or these names itself. The vertex colour brings in the tint.
std::string custom_fragment(const CanvasShader& s) {
  std::string src = "#version 330 core\nin vec2 v_uv;\nin vec4 v_color;\nuniform float u_time;\nuniform vec2 u_size;\n";
  for (const std::string& n : s.float_names()) src += "uniform float " + n + ";\n";
  // Restarts the line count, so compile errors give line numbers within the shader's own code.
  src += "out vec4 frag;\n#line 1\n";
  src += s.code();
  src += "\nvoid main() { frag = shade(v_uv) * v_color; }\n";
  return src;
}

}  // namespace

std::unique_ptr<GlCanvasDrawer> GlCanvasDrawer::create(std::string* error) {
  std::unique_ptr<GlCanvasDrawer> d(new GlCanvasDrawer());
  std::string log;
  if (!d->_program.build(VERTEX, FRAGMENT, &log)) {
    if (error) *error = "interface program: " + log;
    return nullptr;
  }
  glGenVertexArrays(1, &d->_vao);
  glGenBuffers(1, &d->_vbo);
  glGenBuffers(1, &d->_ibo);
  glBindVertexArray(d->_vao);
  glBindBuffer(GL_ARRAY_BUFFER, d->_vbo);
  // The index buffer binding is stored in the vertex array, so it is made while _vao is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->_ibo);
  const GLsizei stride = sizeof(Canvas::Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Canvas::Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Canvas::Vertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Canvas::Vertex, color)));
  glEnableVertexAttribArray(3);
  // Reads four floats starting at shading, so grow, softness and range must follow it directly in
  // Canvas::Vertex.
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Canvas::Vertex, shading)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Canvas::Vertex, edge)));
  glBindVertexArray(0);
  glGenTextures(1, &d->_white);
  glBindTexture(GL_TEXTURE_2D, d->_white);
  // Multiplying by white leaves the vertex colour as it is, so untextured shapes can share the
  // textured program.
  const unsigned char white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  return d;
}

GlCanvasDrawer::~GlCanvasDrawer() {
  for (auto& [key, e] : _textures) glDeleteTextures(1, &e.id);
  if (_white) glDeleteTextures(1, &_white);
  if (_vbo) glDeleteBuffers(1, &_vbo);
  if (_ibo) glDeleteBuffers(1, &_ibo);
  if (_vao) glDeleteVertexArrays(1, &_vao);
}

// The cache does not keep textures or shaders alive; entries whose object is gone are dropped
// here, at the next draw that has something to show.
void GlCanvasDrawer::_forget_dead() {
  for (auto it = _textures.begin(); it != _textures.end();) {
    if (it->second.texture.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = _textures.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = _shaders.begin(); it != _shaders.end();)
    it = it->second.shader.expired() ? _shaders.erase(it) : std::next(it);
}

GLuint GlCanvasDrawer::_texture_for(const std::shared_ptr<const Texture>& texture) {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return _white;
  TextureEntry& e = _textures[texture.get()];
  if (e.texture.lock() != texture) {
    // A new texture (or a new one at a dead one's address).
    if (e.id) glDeleteTextures(1, &e.id);
    e = TextureEntry();
    e.texture = texture;
  }
  if (!e.id) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  // Filter and repeat are applied only along with an upload, so changing them shows once the
  // texture's version changes too.
  if (e.version != texture->version()) {
    const Image& img = texture->image();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width(), img.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data().data());
    if (texture->filter) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texture->filter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture->filter ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = texture->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    e.version = texture->version();
  }
  return e.id;
}

GlProgram* GlCanvasDrawer::_program_for(const std::shared_ptr<const CanvasShader>& shader) {
  ShaderEntry& e = _shaders[shader.get()];
  if (e.shader.lock() != shader) {
    e = ShaderEntry();
    e.shader = shader;
  }
  // A failed build is remembered, so a broken shader is not compiled again every frame and its log
  // is added once while its entry lives.
  if (e.failed) return nullptr;
  if (!e.program) {
    e.program = std::make_unique<GlProgram>();
    std::string log;
    if (!e.program->build(VERTEX, custom_fragment(*shader), &log)) {
      e.failed = true;
      e.program.reset();
      _error += "interface shader: " + log + "\n";
      return nullptr;
    }
  }
  return e.program.get();
}

void GlCanvasDrawer::draw(const Canvas& canvas, int width, int height) {
  if (canvas.empty() || width <= 0 || height <= 0) return;
  _forget_dead();
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up in the target: 0.5 over 0.5 gives 0.5 + 0.5
  // * 0.5 = 0.75, where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, width, height);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(canvas.vertices().size() * sizeof(Canvas::Vertex)), canvas.vertices().data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(canvas.indices().size() * sizeof(std::uint32_t)),
               canvas.indices().data(), GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  const glm::vec2 viewport{float(width), float(height)};
  const float seconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - _start).count();
  // The shared program keeps its uniforms while custom shaders take turns.
  _program.use();
  _program.set("u_viewport", viewport);
  _program.set("u_texture", 0);
  for (const Canvas::Command& c : canvas.commands()) {
    if (c.index_count == 0) continue;
    if (c.clipped) {
      // Rounded outward so that partly covered pixels stay: a clip from 10.4 to 20.2 keeps pixels
      // 10 up to 21.
      const int x0 = int(std::floor(c.clip.position.x)), y0 = int(std::floor(c.clip.position.y));
      const int x1 = int(std::ceil(c.clip.end().x)), y1 = int(std::ceil(c.clip.end().y));
      if (x1 <= x0 || y1 <= y0) continue;
      glEnable(GL_SCISSOR_TEST);
      // GL counts scissor rows from the bottom: in a target 600 high, a clip from y 100 to 150
      // starts at 600 - 150 = 450.
      glScissor(x0, height - y1, x1 - x0, y1 - y0);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    if (c.shader) {
      GlProgram* p = _program_for(c.shader);
      // A shader that does not build costs only its own command; the rest are still drawn.
      if (!p) continue;
      p->use();
      p->set("u_viewport", viewport);
      p->set("u_time", seconds);
      p->set("u_size", c.shader_size);
      const auto& names = c.shader->float_names();
      // Surplus values are ignored, and a uniform without a value keeps what its program last
      // held.
      for (std::size_t i = 0; i < names.size() && i < c.floats.size(); ++i) p->set(names[i].c_str(), c.floats[i]);
    } else {
      _program.use();
      // The bind is needed here because the white fallback is returned without being bound.
      glBindTexture(GL_TEXTURE_2D, _texture_for(c.texture));
    }
    // With an index buffer bound, the last argument is a byte offset into it: first index 6 means
    // byte 24.
    glDrawElements(GL_TRIANGLES, GLsizei(c.index_count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(std::size_t(c.first_index) * sizeof(std::uint32_t)));
  }
  // Scissor, blending and depth writes are put back to GL's defaults; depth test, culling and sRGB
  // conversion stay off, so code that needs them must enable them.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace eng
