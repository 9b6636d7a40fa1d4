// Everything one frame draws, gathered from the scene tree by the Renderer and handed to a
// backend: camera, environment, lights, and draw items with their passes in draw order.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/transform3d.h"
#include "engine/render/aabb.h"
#include "engine/render/environment.h"

namespace eng {

class Mesh;
class Material;
class MultiMesh;

struct RenderFrame {
  static constexpr int MAX_DIRECTIONAL_LIGHTS = 4;
  static constexpr int MAX_OMNI_LIGHTS_PER_ITEM = 8;

  struct Camera {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    Vector3 position{0.0f};
    Vector3 forward{0.0f, 0.0f, -1.0f};
    float near = 0.05f;
    float far = 4000.0f;
    float fov_y = 1.2f;  // radians
    float aspect = 1.0f;
  };

  struct DirectionalLight {
    Vector3 direction{0.0f, -1.0f, 0.0f};  // the way the light travels
    Color color{1, 1, 1, 1};
    float energy = 1.0f;
    bool shadow = false;
    float shadow_max_distance = 100.0f;
    int shadow_splits = 3;
    bool shadow_blend_splits = true;
    bool in_sky = true;  // drawn as the sky's sun disc
  };

  struct OmniLight {
    Vector3 position{0.0f};
    Color color{1, 1, 1, 1};
    float energy = 1.0f;
    float range = 5.0f;
  };

  // A run of a mesh's elements and its bounds: a static batch is drawn by the parts of it in
  // view, each culled on its own (all of them in one call).
  struct Part {
    std::uint32_t first = 0;  // first element (index)
    std::uint32_t count = 0;
    AABB aabb;
    // Longest edge of the bounds of its largest member, metres (of shadow casters' parts: a
    // split leaves out parts whose casters all fall under a few of its texels).
    float size = 0.0f;
  };
  // Elements first .. first + count - 1 of an item's mesh.
  struct Range {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  // Adds a part's elements to ranges, onto the last range when they follow it.
  static void add_part(std::vector<Range>& ranges, const Part& part) {
    if (!ranges.empty() && ranges.back().first + ranges.back().count == part.first)
      ranges.back().count += part.count;
    else
      ranges.push_back({part.first, part.count});
  }

  struct Item {
    const Mesh* mesh = nullptr;
    // Set: the mesh is drawn only by these parts (those of each pass's ranges).
    const std::vector<Part>* parts = nullptr;
    const Material* material = nullptr;  // the first pass
    // Set: the multimesh's drawn instances in one call, each at model times its own
    // transform (mesh is the multimesh's mesh).
    const MultiMesh* multimesh = nullptr;
    // Of a multimesh whose instances the view culled one by one: those drawn for the
    // camera, instances[first_instance .. first_instance + instance_count - 1] of the frame.
    // Unset (all_instances), every drawn instance; shadow maps always take them all.
    bool all_instances = true;
    std::uint32_t first_instance = 0;
    std::uint32_t instance_count = 0;
    // Drawn only into shadow maps (the static batches' merged casters).
    bool shadow_only = false;
    // Drawn only into the depth buffer before any shading (the static batches' merged
    // opaque surfaces): by depth_passes.
    bool depth_only = false;
    // Where its first pass stands in a chain of passes: a next pass batched apart from its
    // first one (an outline) sorts after every first pass.
    std::uint8_t pass_depth = 0;
    glm::mat4 model{1.0f};
    Color instance_color{1, 1, 1, 1};
    AABB world_aabb;
    bool cast_shadow = true;
    bool in_view = true;  // false: only a shadow caster this frame
    float view_depth = 0.0f;
    std::uint8_t omni_count = 0;
    std::array<std::uint16_t, MAX_OMNI_LIGHTS_PER_ITEM> omni{};  // indices into omni_lights
  };

  // A solid mesh that hides what is behind it (it is drawn as an item or in a batch too).
  struct Occluder {
    const Mesh* mesh = nullptr;
    glm::mat4 model{1.0f};
    AABB world_aabb;
    const Material* material = nullptr;
  };

  // One pass of one item: drawn in this order.
  struct Pass {
    std::uint32_t item = 0;
    const Material* material = nullptr;
    // For items drawn by parts: the element ranges drawn, ranges[first_range ..
    // first_range + range_count - 1] of the frame.
    std::uint32_t first_range = 0;
    std::uint32_t range_count = 0;
    // The point lights this pass is lit by: the item's, or for items drawn by parts those
    // of these parts (each batch pass drawn once per set of lights its parts in view meet).
    std::uint8_t omni_count = 0;
    std::array<std::uint16_t, MAX_OMNI_LIGHTS_PER_ITEM> omni{};  // indices into omni_lights
  };

  int width = 0;
  int height = 0;
  // Which target this frame draws into: 0 is the main output, others are viewports'.
  std::uint64_t target = 0;
  // The background stays clear (alpha 0) where nothing is drawn: no sky, no clear colour.
  bool transparent_background = false;
  // Samples per pixel of the scene pass (0 or 1: none).
  int msaa = 0;
  double time = 0.0;
  Camera camera;
  bool has_camera = false;
  Environment environment;
  std::vector<DirectionalLight> directional_lights;
  std::vector<OmniLight> omni_lights;
  std::vector<Item> items;
  std::vector<Occluder> occluders;
  std::vector<Pass> passes;
  std::vector<Pass> depth_passes;  // of the depth_only items, drawn first
  std::vector<Range> ranges;  // of the passes of items drawn by parts
  std::vector<std::uint32_t> instances;  // of multimeshes drawn in part
  // How many passes draw before the sky: the leading opaque ones that write depth, so that
  // the sky fills only what they left of the background. The rest draw over the sky.
  std::uint32_t sky_after = 0;

  void clear() {
    directional_lights.clear();
    omni_lights.clear();
    items.clear();
    occluders.clear();
    passes.clear();
    depth_passes.clear();
    ranges.clear();
    instances.clear();
    sky_after = 0;
    has_camera = false;
  }
};

}  // namespace eng
