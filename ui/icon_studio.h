// The one renderer of item icons: an offscreen world of its own where each item's model is
// posed, lit and photographed into a SIZE x SIZE picture with a transparent background. Icons
// are drawn on demand, one at a time (each takes a render and two drawn frames), and cached for
// the whole run in a cache every studio shares; a render that fails leaves an empty entry for
// good, so callers draw their own stand-in. The studio made ready last serves the requests.
//
//   auto tex = IconStudio::icon("hat_red");   // nullptr until drawn; asks the studio once
//   studio->icon_ready.connect(this, [](const std::string& id) { ... });
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/render/camera_3d.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/scene/node3d.h"

namespace tez {

class IconStudio : public eng::Node {
 public:
  static constexpr int SIZE = 192;
  // The turn of a model about the vertical axis (degrees); packs show their outer side.
  static constexpr float TURN_DEG = 28.0f;
  static constexpr float PACK_TURN_DEG = 155.0f;
  static constexpr float FOV_DEG = 30.0f;
  // Frames drawn after the render request before the picture is read back.
  static constexpr int WAIT_FRAMES = 2;

  explicit IconStudio(std::string name = "IconStudio");
  ~IconStudio() override;

  // The cached icon (an empty entry stays empty and asks nothing); else asks the current
  // studio, if any, to draw it and returns nullptr.
  static std::shared_ptr<const eng::Texture> icon(std::string_view item_id);
  // The studio serving requests, while it exists.
  static IconStudio* studio();
  static bool is_cached(std::string_view item_id);
  // Empties the shared cache. For tests and benchmarks.
  static void reset_cache_for_tests();

  // Queues the id unless it is cached, queued or being drawn already.
  void request(std::string_view item_id);
  // The uncached ids of the list move to the front of the queue, in the list's order.
  void prioritize(const std::vector<std::string>& item_ids);

  // Raised when a render ends, drawn or failed.
  eng::Signal<std::string> icon_ready;

  // --- inspection -----------------------------------------------------------------------------
  const std::deque<std::string>& queue() const { return _queue; }
  bool is_busy() const { return _busy; }
  // The id being drawn ("" when idle).
  const std::string& rendering() const { return _current; }
  eng::SubViewport* viewport() const { return _viewport.get(); }
  eng::Camera3D* camera() const { return _camera.get(); }
  eng::Node3D* stage() const { return _stage.get(); }
  // The turn about the vertical axis an item's model gets (radians).
  static float turn_for(std::string_view item_id);

 protected:
  void _ready() override;
  void _exit_tree() override;
  void _process(double dt) override;

 private:
  void _start(const std::string& item_id);
  void _finish();
  void _fail(const std::string& item_id);
  void _aim_camera();

  eng::Handle<eng::SubViewport> _viewport;
  eng::Handle<eng::Camera3D> _camera;
  eng::Handle<eng::Node3D> _stage;
  std::deque<std::string> _queue;
  bool _busy = false;
  std::string _current;
  int _frames_waited = 0;
  eng::Connection _frame_hook;
};

}  // namespace tez
