// The 3D renderer, attached to a scene tree as a service: each rendered frame it gathers the
// visible meshes, lights, camera and environment from the tree, culls them against the
// camera, gives each item its nearest point lights, orders the passes and has its backend
// draw them. The GL backend draws into an HDR target with shadows, sky, fog, bloom and tone
// mapping; the null backend only counts (server, tests).
//
//   auto renderer = Renderer::create_gl(settings, &error);   // a GL 3.3 context is current
//   tree.add_service(std::move(renderer));
//   tree.frame(dt);                                          // draws
//   tree.service<Renderer>()->read_back_png("shot.png");
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/render/environment.h"
#include "engine/render/image.h"
#include "engine/render/occlusion_buffer.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_stats.h"
#include "engine/render/static_batcher.h"
#include "engine/scene/tree_service.h"

namespace eng {

class Camera3D;
class MeshInstance3D;
class Node;
class SubViewport;

class Renderer : public TreeService {
 public:
  struct Settings {
    int width = 1280;
    int height = 720;
    // Texels along each side of one shadow split.
    int shadow_map_size = 2048;
    // Copy each finished frame to the window's framebuffer (a windowed game); else it stays
    // in the offscreen target (headless, screenshots).
    bool present_to_default_framebuffer = false;
    // Merge static mesh instances by material and grid cell (see StaticBatcher).
    bool static_batching = true;
    // Edge of the batching grid's cells, metres: coarse, as each batch's parts are culled on
    // their own anyway (a finer grid only adds draw calls).
    float static_cell_size = 64.0f;
    // Edge of the cells of the batched shadow casters, metres: finer, so each shadow split
    // draws little beyond what reaches it.
    float static_shadow_cell_size = 32.0f;
    // Edge of the cells that split each batch into parts culled on their own (and given
    // their own distance for passes with a draw distance), metres.
    float static_part_size = 4.0f;
    // Batch materials that differ only in albedo together, the albedo baked into vertex
    // colours (see StaticBatcher).
    bool static_merge_colors = true;
    // Leave out items and batch parts hidden behind occluder meshes (see OcclusionBuffer).
    bool occlusion_culling = true;
    // Frames a mesh instance not marked static must stand still before it is batched with
    // the static world (a moving piece at rest: a parked lift, a closed lid); it leaves the
    // batch the frame it moves again. 0: never.
    int rest_frames = 90;
    // Items, batch parts and multimesh instances whose bounds span fewer pixels than this
    // across, at their distance, are left out of the view (a hold on the far side of the
    // mountain, flowers far off, a pool's hidden slots); 0 keeps them all.
    float min_pixels = 1.0f;
  };

  explicit Renderer(std::unique_ptr<RenderBackend> backend, const Settings& settings);
  ~Renderer() override;

  // Counts only; needs no GL.
  static std::unique_ptr<Renderer> create_null(const Settings& settings);
  static std::unique_ptr<Renderer> create_null();
  // Needs a current OpenGL 3.3 core context (GlContext::create_headless or a Window); null
  // with a reason when there is none or it is too old.
  static std::unique_ptr<Renderer> create_gl(const Settings& settings, std::string* error = nullptr);

  // The size of the output image (follow the window's drawable size).
  void set_output_size(int width, int height);
  int width() const { return _frame.width; }
  int height() const { return _frame.height; }

  // Used when the tree has no WorldEnvironment node; writable at any time.
  Environment& environment() { return _environment; }

  // Off: the main output shows no 3D of its own, only the viewports placed on it (split
  // screen); it is cleared to black.
  void set_3d_enabled(bool on) { _3d_enabled = on; }
  bool is_3d_enabled() const { return _3d_enabled; }

  const Settings& settings() const { return _settings; }
  void set_static_batching(bool on);
  bool static_batching() const { return _settings.static_batching; }
  const StaticBatcher& static_batcher() const { return _batcher; }

  void set_occlusion_culling(bool on) { _settings.occlusion_culling = on; }
  bool occlusion_culling() const { return _settings.occlusion_culling; }

  void set_current_camera(Camera3D* camera);
  // The camera drawn through: the one made current, else the first camera in the tree.
  Camera3D* current_camera() const;

  // Gathers and draws one frame of the tree (on_frame does this every rendered frame).
  void render(SceneTree& tree, double dt = 0.0);
  void on_frame(SceneTree& tree, double dt) override { render(tree, dt); }
  void on_tree_shutdown(SceneTree& tree) override;

  // Fires after each whole frame (main output and every viewport due) is drawn.
  Signal<> frame_drawn;
  // Fires once the main output and the viewports placed on it are drawn, before the frame
  // is shown, with the main output bound for drawing (its width and height in pixels): the
  // 2D interface draws here. Not emitted when the backend has nothing to draw into.
  Signal<int, int> overlay;

  // The last frame of the main output as gathered (tests look at items, passes and lights).
  const RenderFrame& last_frame() const { return _frame; }
  const RenderStats& stats() const { return _stats; }
  // Seconds of frames drawn so far (u_time of shaders).
  double time() const { return _frame.time; }

  // The last drawn frame's pixels; false with a reason (null backend, nothing drawn yet).
  bool read_back(Image& out, std::string* error = nullptr);
  bool read_back_png(const std::string& path, std::string* error = nullptr);

  RenderBackend& backend() { return *_backend; }
  const std::string& last_error() const { return _backend->last_error(); }

 private:
  struct Gathered {
    Camera3D* first_camera = nullptr;
    const Environment* environment = nullptr;
  };
  // The main world skips viewports (noting them) and batches static instances.
  void _gather(Node* node, RenderFrame& frame, Gathered& found, bool main_world);
  // Whether an instance not marked static has stood still for rest_frames (counted here).
  bool _at_rest(const MeshInstance3D& instance);
  static void _set_camera(RenderFrame& frame, Camera3D* camera);
  // The occlusion buffer of the frame's camera and occluders; null when there is nothing to
  // hide behind.
  const OcclusionBuffer* _build_occlusion(const RenderFrame& frame);
  void _cull_and_light(RenderFrame& frame, const OcclusionBuffer* occlusion);
  void _order_passes(RenderFrame& frame, const OcclusionBuffer* occlusion);
  void _draw_viewport(SubViewport& viewport, const Gathered& main_found);

  std::unique_ptr<RenderBackend> _backend;
  Settings _settings;
  Environment _environment;
  RenderFrame _frame;
  RenderStats _stats;
  Handle<Camera3D> _camera;           // made current
  Handle<Camera3D> _fallback_camera;  // the first camera of the last frame's tree
  bool _3d_enabled = true;
  StaticBatcher _batcher;
  // Instances not marked static, met in the main world: the global transform version last
  // seen, the frames it has kept it, and the gathering that last met them.
  struct Stillness {
    std::uint64_t version = 0;
    int frames = 0;
    std::uint64_t seen = 0;
  };
  std::unordered_map<ObjectId, Stillness> _stillness;
  std::uint64_t _gathering = 0;
  OcclusionBuffer _occlusion;
  std::vector<Handle<SubViewport>> _viewports;  // met while gathering this frame
  RenderFrame _view_frame;                      // a viewport's frame
};

}  // namespace eng
