/*
 * Runs full-screen passes that turn an HDR image into the final output. init must succeed first;
 * run then calls _bloom when glow is wanted, and the composite pass reads the HDR image together
 * with the finished _levels[0]. The HDR source must not be multisampled, since its colour is bound
 * as a 2D texture. Afterwards depth test, depth writes, culling and blending are left off, and the
 * caller has to turn back on what it needs.
 */
#include "engine/render/gl/gl_post_process.h"

#include <algorithm>

#include "engine/render/gl/gl_shader_sources.h"

namespace eng {

namespace {
constexpr int MAX_LEVELS = 6;

// A core profile refuses to draw without a bound vertex array, even when no buffer feeds the three
// vertices.
void draw_fullscreen(GLuint vao) {
  glBindVertexArray(vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}
}  // namespace

bool GlPostProcess::init(std::string* log) {
  const char* vs = GlShaderSources::fullscreen_vertex();
  return _bright.build(vs, GlShaderSources::bloom_bright_fragment(), log) &&
         _down.build(vs, GlShaderSources::bloom_down_fragment(), log) &&
         _up.build(vs, GlShaderSources::bloom_up_fragment(), log) &&
         _composite.build(vs, GlShaderSources::composite_fragment(), log);
}

void GlPostProcess::_bloom(const GlFramebuffer& hdr, const Environment& env, GLuint vao) {
  // The chain starts at a quarter of the size: glow is a blur, and on a software rasteriser
  // the half-size levels cost most of the post-processing.
  int w = std::max(hdr.width() / 4, 1), h = std::max(hdr.height() / 4, 1);
  _level_count = 0;
  // The first level is made whatever its size; later ones need at least 4 pixels both ways. A
  // 64x64 image gives 16x16, 8x8 and 4x4, so three levels. _levels never shrinks, which is why
  // _level_count tells how many are in use.
  while (_level_count < MAX_LEVELS && (_level_count == 0 || (w >= 4 && h >= 4))) {
    if (int(_levels.size()) <= _level_count) _levels.push_back(std::make_unique<GlFramebuffer>());
    _levels[_level_count]->ensure(w, h, GL_RGBA16F, false);
    ++_level_count;
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
  }
  glActiveTexture(GL_TEXTURE0);
  // Bright part into the first level.
  _levels[0]->bind();
  _bright.use();
  _bright.set("u_source", 0);
  _bright.set("u_threshold", env.glow_threshold);
  _bright.set("u_bloom", env.glow_bloom);
  _bright.set("u_source_texel", glm::vec2(1.0f / float(hdr.width()), 1.0f / float(hdr.height())));
  glBindTexture(GL_TEXTURE_2D, hdr.color());
  draw_fullscreen(vao);
  // Down the chain.
  _down.use();
  _down.set("u_source", 0);
  for (int i = 1; i < _level_count; ++i) {
    _levels[i]->bind();
    _down.set("u_source_texel", glm::vec2(1.0f / _levels[i - 1]->width(), 1.0f / _levels[i - 1]->height()));
    glBindTexture(GL_TEXTURE_2D, _levels[i - 1]->color());
    draw_fullscreen(vao);
  }
  // Back up, each coarser level added onto the finer one.
  _up.use();
  _up.set("u_source", 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  // Starts at the second coarsest level. Each target still holds its own image from the way down,
  // and blending adds the next coarser level, which has already gathered those beyond it, so level
  // 0 ends up with the sum.
  for (int i = _level_count - 2; i >= 0; --i) {
    _levels[i]->bind();
    _up.set("u_source_texel", glm::vec2(1.0f / _levels[i + 1]->width(), 1.0f / _levels[i + 1]->height()));
    glBindTexture(GL_TEXTURE_2D, _levels[i + 1]->color());
    draw_fullscreen(vao);
  }
  glDisable(GL_BLEND);
}

void GlPostProcess::run(const GlFramebuffer& hdr, GlFramebuffer& output, const Environment& env, GLuint vao,
                        bool transparent) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  const bool glow = env.glow_enabled && env.glow_intensity > 0.0f;
  if (glow) _bloom(hdr, env, vao);
  output.bind();
  _composite.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, hdr.color());
  _composite.set("u_hdr", 0);
  glActiveTexture(GL_TEXTURE1);
  // With glow off _levels may be empty, so the HDR texture fills the unit instead.
  glBindTexture(GL_TEXTURE_2D, glow ? _levels[0]->color() : hdr.color());
  _composite.set("u_glow", 1);
  _composite.set("u_glow_enabled", glow ? 1 : 0);
  // The chain sums one copy of the bright part per level.
  _composite.set("u_glow_intensity", glow ? env.glow_intensity / float(std::max(_level_count, 1)) * 2.0f : 0.0f);
  _composite.set("u_exposure", env.exposure);
  _composite.set("u_tonemap", env.tonemap == Environment::Tonemap::FILMIC ? 1 : 0);
  _composite.set("u_white", env.tonemap_white);
  _composite.set("u_adjust", env.adjustment_enabled ? 1 : 0);
  _composite.set("u_saturation", env.saturation);
  _composite.set("u_transparent", transparent ? 1 : 0);
  draw_fullscreen(vao);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace eng
