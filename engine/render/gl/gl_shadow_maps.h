// The sun's shadow splits: a depth texture array with one layer per split, and the fitting
// of each split's light projection around its slice of the camera's view (a bounding sphere,
// snapped to whole texels so that shadows do not shimmer as the camera moves).
#pragma once

#include <epoxy/gl.h>

#include <glm/glm.hpp>

#include "engine/render/render_frame.h"

namespace eng {

class GlShadowMaps {
 public:
  static constexpr int MAX_SPLITS = 3;
  // The part of each split faded into the next one when splits are blended.
  static constexpr float BLEND_FRACTION = 0.15f;
  // The splits past the first are fitted this much wider than their slice, so that a map
  // drawn a few frames ago still covers the slice after the camera has moved a little.
  static constexpr float REUSE_MARGIN = 0.08f;
  // The first split covers only the few metres nearest the view: half the texels a side do.
  static constexpr float FIRST_SPLIT_SCALE = 0.5f;
  // A split leaves out casters (and batched casters' parts) whose largest member spans fewer
  // of its texels.
  static constexpr float MIN_CASTER_TEXELS = 8.0f;

  struct Split {
    glm::mat4 light_view_projection{1.0f};  // world to the layer's texture space (sampling)
    glm::mat4 draw_projection{1.0f};        // world to the split's own square (drawing)
    int texels = 0;                         // edge of that square, from the layer's corner
    float far = 0.0f;          // view depth where this split ends
    float texel_world = 0.0f;  // metres per shadow texel
    Vector3 center{0.0f};      // bounding sphere of the slice (for culling casters)
    float radius = 0.0f;       // of the map (the slice's own sphere widened by the margin)
    float slice_radius = 0.0f; // of the slice alone
    float back = 0.0f;         // how far toward the light from the sphere casters are drawn
    glm::vec4 planes[6];       // the slice of the camera's view, normals inward
  };

  // Whether a caster with these bounds can throw a shadow into the split: its box swept
  // along the light's direction (dir, the way light travels) meets the slice.
  static bool reaches(const Split& split, const Vector3& dir, const AABB& box);

  GlShadowMaps() = default;
  ~GlShadowMaps();
  GlShadowMaps(const GlShadowMaps&) = delete;
  GlShadowMaps& operator=(const GlShadowMaps&) = delete;

  // Creates the texture array (size texels a side).
  void init(int size);
  int size() const { return _size; }
  GLuint texture() const { return _texture; }
  // Binds layer i as the depth target, drawing into its corner square of this many texels
  // (cleared).
  void bind_layer(int i, int texels) const;

  // Whether a map drawn for `drawn` still covers the slice of `now` (same light, the slice's
  // sphere inside the map's).
  static bool covers(const Split& drawn, const Split& now);

  // Splits for this camera and light; returns how many.
  int fit(const RenderFrame::Camera& camera, const RenderFrame::DirectionalLight& light, Split out[MAX_SPLITS]) const;

 private:
  GLuint _texture = 0;
  GLuint _fbo = 0;
  int _size = 0;
};

}  // namespace eng
