// The OpenGL 3.3 drawer of interface canvases: one vertex and index buffer refilled per
// canvas, one program for colour, texture and signed-distance text, a program per custom
// shader, textures uploaded on first use and again when they change. Draws over the bound
// framebuffer with alpha blending, scissoring clipped commands.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

#include <epoxy/gl.h>

#include "engine/render/gl/gl_program.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas_drawer.h"
#include "engine/ui/canvas_shader.h"

namespace eng {

class GlCanvasDrawer : public CanvasDrawer {
 public:
  // Needs a current OpenGL 3.3 context; null with a reason when the program fails.
  static std::unique_ptr<GlCanvasDrawer> create(std::string* error = nullptr);
  ~GlCanvasDrawer() override;

  void draw(const Canvas& canvas, int width, int height) override;
  const std::string& last_error() const override { return _error; }

 private:
  GlCanvasDrawer() = default;
  struct TextureEntry {
    std::weak_ptr<const Texture> texture;
    GLuint id = 0;
    std::uint64_t version = 0;
  };
  struct ShaderEntry {
    std::weak_ptr<const CanvasShader> shader;
    std::unique_ptr<GlProgram> program;
    bool failed = false;
  };
  GLuint _texture_for(const std::shared_ptr<const Texture>& texture);
  GlProgram* _program_for(const std::shared_ptr<const CanvasShader>& shader);
  void _forget_dead();

  GlProgram _program;
  GLuint _vao = 0;
  GLuint _vbo = 0;
  GLuint _ibo = 0;
  GLuint _white = 0;
  std::unordered_map<const Texture*, TextureEntry> _textures;
  std::unordered_map<const CanvasShader*, ShaderEntry> _shaders;
  std::string _error;
  std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
};

}  // namespace eng
