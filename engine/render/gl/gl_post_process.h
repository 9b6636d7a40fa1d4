// The image treatment after the scene is drawn in HDR: bloom (what exceeds the threshold,
// blurred over a chain of halved targets and added back), exposure, filmic tone mapping,
// saturation, and the sRGB encoding of the 8-bit output.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/environment.h"
#include "engine/render/gl/gl_framebuffer.h"
#include "engine/render/gl/gl_program.h"

namespace eng {

class GlPostProcess {
 public:
  // Builds the programs; false with the log.
  bool init(std::string* log);
  // From the HDR colour into output (bound as the draw target afterwards). Transparent: the
  // output keeps the scene's alpha, its colours unpremultiplied.
  void run(const GlFramebuffer& hdr, GlFramebuffer& output, const Environment& env, GLuint empty_vao,
           bool transparent = false);

 private:
  void _bloom(const GlFramebuffer& hdr, const Environment& env, GLuint empty_vao);

  GlProgram _bright;
  GlProgram _down;
  GlProgram _up;
  GlProgram _composite;
  std::vector<std::unique_ptr<GlFramebuffer>> _levels;
  int _level_count = 0;
};

}  // namespace eng
