// A render target of its own, drawn by the Renderer after its main pass each frame it is due:
// either a rectangle of the main output showing the main world through its own camera
// (split screen), or an offscreen image with a small world of its own under this node (item
// icons), read back to RGBA or PNG. A viewport has no audio listener: sound follows the main
// camera only.
//
//   auto* vp = root->make_child<SubViewport>("Icons");
//   vp->set_size(128, 128);
//   vp->transparent_background = true;
//   vp->msaa = 4;
//   auto* cam = vp->make_child<Camera3D>();   // current inside the viewport
//   cam->make_current();
//   vp->render_once();                         // drawn at the next frame, then idle
//   vp->frame_drawn.connect(...);              // or count frames_drawn()
//   vp->read_back(image);
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/signal.h"
#include "engine/render/environment.h"
#include "engine/render/image.h"
#include "engine/scene/node.h"

namespace eng {

class Camera3D;

class SubViewport : public Node {
 public:
  enum class UpdateMode {
    DISABLED,      // never drawn (its last image stays readable)
    ONCE,          // drawn at the next frame, then DISABLED
    WHEN_VISIBLE,  // drawn every frame while visible
    ALWAYS,        // drawn every frame
  };

  struct Rect {
    int x = 0;  // from the left of the main output, pixels
    int y = 0;  // from the top
    int width = 0;
    int height = 0;
  };

  explicit SubViewport(std::string name = "SubViewport");

  // The image's size in pixels (a screen rectangle's size wins while one is set).
  void set_size(int width, int height);
  int width() const;
  int height() const;

  // Shows the image in this rectangle of the main output (an empty one stops that).
  void set_screen_rect(const Rect& rect) { _rect = rect; }
  const Rect& screen_rect() const { return _rect; }
  bool has_screen_rect() const { return _rect.width > 0 && _rect.height > 0; }

  // true: the nodes under this viewport are its whole world; false: it shows the main
  // world (only its camera lives under it).
  bool own_world = true;
  // Where nothing is drawn the image stays transparent (alpha 0): no sky, no clear colour.
  bool transparent_background = false;
  // Samples per pixel (4 for smooth icon edges); 0 for none.
  int msaa = 0;
  UpdateMode update_mode = UpdateMode::WHEN_VISIBLE;
  // What WHEN_VISIBLE looks at; a hidden viewport is not shown on screen either.
  bool visible = true;
  // Used when set; else a WorldEnvironment in the viewport's world, else the renderer's.
  bool use_own_environment = false;
  Environment environment;

  // Draws at the next frame once (the icon studio's request).
  void render_once() { update_mode = UpdateMode::ONCE; }

  // The camera made current inside this viewport, else the first camera under it.
  void set_camera(Camera3D* camera);
  Camera3D* camera() const;

  // Frames this viewport has been drawn in; frame_drawn fires after each one.
  std::uint64_t frames_drawn() const { return _frames_drawn; }
  Signal<> frame_drawn;

  // The last drawn image, top row first; false with a reason (never drawn, no GL renderer).
  bool read_back(Image& out, std::string* error = nullptr) const;
  bool read_back_png(const std::string& path, std::string* error = nullptr) const;

  // The backend's key for this viewport's buffers.
  std::uint64_t target_id() const { return object_id(); }

 protected:
  void _exit_tree() override;

 private:
  friend class Renderer;
  // Whether the renderer draws it this frame (a ONCE request is consumed).
  bool _take_due();
  void _drawn();

  int _width = 128;
  int _height = 128;
  Rect _rect;
  Handle<Camera3D> _camera;
  std::uint64_t _frames_drawn = 0;
};

}  // namespace eng
