// How a world's background, ambient light, fog and image treatment look. A plain value:
// the renderer keeps one, a WorldEnvironment node may supply another, and either can be
// rewritten every frame (a height-zone director blends them as the climber rises).
// Colours are authored in sRGB like material colours.
//
// Screen-space ambient occlusion is left out: on the software rasteriser the machines here
// draw with, a depth-and-normal pre-pass plus the occlusion and blur passes would cost more
// than the whole lit frame, and the toon shading with outlines already separates shapes.
#pragma once

#include "engine/core/color.h"

namespace eng {

struct Environment {
  enum class Background { CLEAR_COLOR, SKY };
  enum class Tonemap { LINEAR, FILMIC };

  Background background = Background::CLEAR_COLOR;
  Color clear_color{0.3f, 0.3f, 0.3f, 1.0f};

  // The procedural sky: a gradient above and below the horizon and a sun disc in the
  // direction of the first directional light that shows in the sky.
  struct Sky {
    Color top_color{0.385f, 0.454f, 0.55f};
    Color horizon_color{0.646f, 0.656f, 0.67f};
    float curve = 0.15f;  // smaller: the top colour reaches further down
    Color ground_bottom_color{0.2f, 0.169f, 0.133f};
    Color ground_horizon_color{0.646f, 0.656f, 0.67f};
    float ground_curve = 0.02f;
    float energy = 1.0f;
    bool sun_disc = true;
    float sun_size_degrees = 0.6f;       // the disc's angular radius
    float sun_angle_max_degrees = 25.0f;  // where the glow around the disc has faded out
    float sun_curve = 0.15f;
  } sky;

  // Ambient light: from the sky (its upper colours above, ground colours below) or a colour.
  bool ambient_from_sky = true;
  Color ambient_color{0.3f, 0.3f, 0.3f, 1.0f};
  float ambient_energy = 0.5f;

  bool fog_enabled = false;
  Color fog_color{0.76f, 0.87f, 0.98f, 1.0f};
  float fog_density = 0.01f;      // exponential: the fraction kept after d metres is exp(-density d)
  float fog_sky_affect = 1.0f;    // how much fog covers the sky background (0..1)
  float fog_aerial_perspective = 0.0f;  // 0: fog colour; 1: the sky's colour in the view direction

  // Glow: what exceeds the threshold (channels above 1 by default) is blurred and added.
  bool glow_enabled = false;
  float glow_intensity = 0.8f;
  float glow_bloom = 0.0f;        // a fraction of the whole image that glows regardless
  float glow_threshold = 1.0f;

  Tonemap tonemap = Tonemap::LINEAR;
  float exposure = 1.0f;
  float tonemap_white = 1.0f;     // the input level mapped to white by the filmic curve

  bool adjustment_enabled = false;
  float saturation = 1.0f;
};

}  // namespace eng
