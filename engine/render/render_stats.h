// Counts of what the last frame did, for tests, benchmarks and the debug overlay.
#pragma once

#include <cstdint>

namespace eng {

struct RenderStats {
  std::uint64_t frames = 0;
  int items = 0;          // mesh instances gathered (visible in the tree)
  int items_in_view = 0;  // left after frustum and occlusion culling
  int occluded = 0;       // items and batch parts in the frustum left out as hidden by occluders
  int passes = 0;         // material passes drawn for the camera
  int shadow_casters = 0; // items drawn into shadow maps (summed over splits)
  int draw_calls = 0;
  int uploads = 0;        // meshes and textures (re)uploaded this frame
  int shader_errors = 0;  // programs that failed to build so far
  int viewports = 0;      // viewports drawn this frame (their draw calls are in draw_calls)
  int static_batches = 0; // merged static buffers in the world (shadow casters' included)
  int static_members = 0; // static mesh instances merged into them
  std::int64_t elements = 0;         // indices (or vertices) drawn for the camera, instances included
  std::int64_t shadow_elements = 0;  // the same drawn into shadow maps
};

}  // namespace eng
