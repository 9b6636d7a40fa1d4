/*
 * Creates the layered depth texture, fits one light projection per slice of the camera's view, and
 * decides when a drawn layer can be reused and which casters matter to it. init() must come first,
 * because fit() and bind_layer() divide by or clamp to the size it sets. fit() fills the splits;
 * bind_layer() then prepares a layer for drawing with draw_projection, while light_view_projection
 * serves later sampling. covers() and reaches() need only the fitted splits and touch no GL state.
 */
#include "engine/render/gl/gl_shadow_maps.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace eng {

GlShadowMaps::~GlShadowMaps() {
  if (_fbo) glDeleteFramebuffers(1, &_fbo);
  if (_texture) glDeleteTextures(1, &_texture);
}

// Needs a current GL context. Storage is made for all MAX_SPLITS layers, however many splits a
// light later uses.
void GlShadowMaps::init(int size) {
  _size = std::max(size, 16);
  glGenTextures(1, &_texture);
  glBindTexture(GL_TEXTURE_2D_ARRAY, _texture);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, _size, _size, MAX_SPLITS, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Comparison mode is what a sampler2DArrayShadow requires; with linear filtering, the results of
  // the comparisons are blended rather than the depths.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &_fbo);
}

void GlShadowMaps::bind_layer(int i, int texels) const {
  glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
  glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, _texture, 0, i);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  texels = std::clamp(texels, 1, _size);
  glViewport(0, 0, texels, texels);
  // glClear ignores the viewport, so the scissor is what limits the clear to the corner square.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, texels, texels);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

int GlShadowMaps::fit(const RenderFrame::Camera& camera, const RenderFrame::DirectionalLight& light,
                      Split out[MAX_SPLITS]) const {
  const int count = std::clamp(light.shadow_splits, 1, MAX_SPLITS);
  // Rows are indexed by split count: at 100 metres, three splits end at 8, 30 and 100.
  static const float FRACTIONS[3][3] = {{1.0f, 0, 0}, {0.25f, 1.0f, 0}, {0.08f, 0.3f, 1.0f}};
  const float max_distance = std::min(light.shadow_max_distance, camera.far);
  const Vector3 fwd = glm::normalize(camera.forward);
  // A view close to vertical would make the cross product with the Y axis nearly zero, so X stands
  // in.
  const Vector3 any_up = std::abs(fwd.y) > 0.99f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
  const Vector3 right = glm::normalize(glm::cross(fwd, any_up));
  const Vector3 up = glm::cross(right, fwd);
  const float tan_y = std::tan(camera.fov_y * 0.5f), tan_x = tan_y * camera.aspect;

  const Vector3 dir = glm::normalize(light.direction);
  const Vector3 light_up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  const glm::mat4 rotation = glm::lookAt(Vector3(0.0f), dir, light_up);

  // Transposing turns the matrix's rows into columns, so t[3] + t[0] is the left plane. The planes
  // are not normalized; reaches() uses only signs.
  const glm::mat4 t = glm::transpose(camera.projection * camera.view);
  const glm::vec4 sides[4] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1]};

  float prev_start = 0.0f, prev_end = 0.0f;
  for (int c = 0; c < count; ++c) {
    const float end = max_distance * FRACTIONS[count - 1][c];
    // The blended band at the end of the previous split must be covered by this one too.
    const float from = c == 0 ? camera.near : std::max(camera.near, prev_end - (prev_end - prev_start) * BLEND_FRACTION);
    Vector3 corners[8];
    for (int k = 0; k < 8; ++k) {
      const float d = k < 4 ? from : end;
      const float sx = (k & 1) ? 1.0f : -1.0f, sy = (k & 2) ? 1.0f : -1.0f;
      corners[k] = camera.position + fwd * d + right * (sx * d * tan_x) + up * (sy * d * tan_y);
    }
    Vector3 center(0.0f);
    for (const Vector3& p : corners) center += p * 0.125f;
    float radius = 0.0f;
    for (const Vector3& p : corners) radius = std::max(radius, glm::length(p - center));
    const float slice_radius = radius;
    if (c > 0) radius *= 1.0f + REUSE_MARGIN;
    radius = std::ceil(radius * 16.0f) / 16.0f;  // steady size as the view turns
    // A lone split keeps the whole layer, since it has to cover the full distance.
    const int texels = c == 0 && count > 1 ? std::max(int(float(_size) * FIRST_SPLIT_SCALE), 1) : _size;
    const float texel = 2.0f * radius / float(texels);
    glm::vec3 c_ls = glm::vec3(rotation * glm::vec4(center, 1.0f));
    // The centre moves in whole texels: with a texel of 0.25, 10.6 becomes 10.5. This only holds
    // steady while the radius does, hence the rounding above.
    c_ls.x = std::floor(c_ls.x / texel) * texel;
    c_ls.y = std::floor(c_ls.y / texel) * texel;
    // Casters up to this far toward the light from the slice still throw shadows into it.
    const float back = std::max(radius, 150.0f);
    const glm::mat4 projection = glm::ortho(c_ls.x - radius, c_ls.x + radius, c_ls.y - radius, c_ls.y + radius,
                                            -(c_ls.z + radius + back), -(c_ls.z - radius));
    out[c].draw_projection = projection * rotation;
    out[c].texels = texels;
    // Sampling: the square's share of the layer, from its corner.
    const float k = float(texels) / float(_size);
    // Shrinks the square into the layer's corner: for k = 0.5, x from -1 to 1 becomes -1 to 0,
    // which is 0 to 0.5 in texture space.
    glm::mat4 to_square(1.0f);
    to_square[0][0] = k;
    to_square[1][1] = k;
    to_square[3][0] = k - 1.0f;
    to_square[3][1] = k - 1.0f;
    out[c].light_view_projection = to_square * out[c].draw_projection;
    out[c].far = end;
    out[c].texel_world = texel;
    out[c].center = center;
    out[c].radius = radius;
    out[c].slice_radius = slice_radius;
    out[c].back = back;
    // The slice: the view's four sides (from its matrices: roll and shift included), and
    // its start and end depths.
    for (int k = 0; k < 4; ++k) out[c].planes[k] = sides[k];
    out[c].planes[4] = glm::vec4(fwd, -glm::dot(fwd, camera.position) - from);
    out[c].planes[5] = glm::vec4(-fwd, glm::dot(fwd, camera.position) + end);
    prev_start = prev_end;
    prev_end = end;
  }
  return count;
}

bool GlShadowMaps::covers(const Split& drawn, const Split& now) {
  // A radius of zero marks a split that was never drawn.
  if (drawn.radius <= 0.0f || now.back > drawn.back) return false;
  // The same light: the rotation part of the two projections is the same direction.
  const glm::vec3 a = glm::normalize(glm::vec3(glm::row(drawn.draw_projection, 2)));
  // Normalizing removes the depth-range scale from the row, leaving the light's axis alone.
  const glm::vec3 b = glm::normalize(glm::vec3(glm::row(now.draw_projection, 2)));
  if (glm::dot(a, b) < 0.99999f) return false;
  // With a slice radius of 10 the map's is 10.8, rounded up to 10.8125, so the centre may drift
  // 0.8125 before a redraw.
  return glm::length(now.center - drawn.center) + now.slice_radius <= drawn.radius;
}

bool GlShadowMaps::reaches(const Split& split, const Vector3& dir, const AABB& box) {
  const Vector3 centre = box.center();
  const float r = glm::length(box.size) * 0.5f;
  const Vector3 rel = centre - split.center;
  const float along = glm::dot(rel, dir);
  const Vector3 across = rel - dir * along;
  // The box's bounding sphere is tested against a cylinder along the light, a cheap rejection
  // before the planes.
  if (glm::length(across) > split.radius + r || along > split.radius + r) return false;
  if (along < -(split.radius + split.back + r)) return false;  // beyond the map's depth range
  const Vector3 lo = box.position, hi = box.end();
  for (const glm::vec4& p : split.planes) {
    const Vector3 n(p);
    // Sweeping along the light brings the box further inside this plane: no verdict.
    if (glm::dot(n, dir) > 0.0f) continue;
    // This is the box corner furthest along the inward normal. If even it lies outside, the whole
    // box does, and moving along the light cannot bring it back in.
    const Vector3 v(n.x >= 0 ? hi.x : lo.x, n.y >= 0 ? hi.y : lo.y, n.z >= 0 ? hi.z : lo.z);
    if (glm::dot(n, v) + p.w < 0.0f) return false;
  }
  return true;
}

}  // namespace eng
