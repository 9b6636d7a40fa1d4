/*
 * Picks a viewport's size and camera, decides whether a drawing is due, and hands the drawn pixels
 * back. _take_due answers for the frame, _drawn then counts it and signals, and read_back refuses
 * while that count is zero. Leaving the tree releases the target and resets the count.
 */
#include "engine/render/sub_viewport.h"

#include <algorithm>

#include "engine/render/camera_3d.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"

namespace eng {

namespace {

Camera3D* first_camera_under(const Node* node) {
  for (const auto& child : node->children()) {
    if (auto* cam = dynamic_cast<Camera3D*>(child.get())) return cam;
    // Cameras below a nested viewport belong to that one, so its subtree is skipped.
    if (dynamic_cast<const SubViewport*>(child.get())) continue;
    if (Camera3D* cam = first_camera_under(child.get())) return cam;
  }
  return nullptr;
}

}  // namespace

SubViewport::SubViewport(std::string name) : Node(std::move(name)) {}

void SubViewport::set_size(int width, int height) {
  _width = std::clamp(width, 1, 8192);
  _height = std::clamp(height, 1, 8192);
}

int SubViewport::width() const { return has_screen_rect() ? _rect.width : _width; }
int SubViewport::height() const { return has_screen_rect() ? _rect.height : _height; }

void SubViewport::set_camera(Camera3D* camera) { _camera = Handle<Camera3D>(camera); }

Camera3D* SubViewport::camera() const {
  Camera3D* c = _camera.get();
  // A camera moved out from under this viewport is passed over but not forgotten: it counts again
  // once it is back.
  if (c && is_ancestor_of(c)) return c;
  return first_camera_under(this);
}

bool SubViewport::read_back(Image& out, std::string* error) const {
  Renderer* r = is_inside_tree() ? tree()->service<Renderer>() : nullptr;
  if (!r) {
    if (error) *error = "the viewport is not in a tree with a renderer";
    return false;
  }
  if (_frames_drawn == 0) {
    if (error) *error = "the viewport has not been drawn yet";
    return false;
  }
  return r->backend().read_target_pixels(target_id(), out, error);
}

bool SubViewport::read_back_png(const std::string& path, std::string* error) const {
  Image img;
  if (!read_back(img, error)) return false;
  return img.save_png(path, error);
}

// Runs while tree() is still set, since Node::_propagate_exit clears it only afterwards.
void SubViewport::_exit_tree() {
  if (Renderer* r = tree()->service<Renderer>()) r->backend().release_target(target_id());
  _frames_drawn = 0;
}

bool SubViewport::_take_due() {
  switch (update_mode) {
    case UpdateMode::DISABLED:
      return false;
    case UpdateMode::ONCE:
      // Asking uses the request up, so a second call in the same frame would get false.
      update_mode = UpdateMode::DISABLED;
      return true;
    case UpdateMode::WHEN_VISIBLE:
      return visible;
    case UpdateMode::ALWAYS:
      return true;
  }
  return false;
}

void SubViewport::_drawn() {
  // Counted before the signal, so a listener can already call read_back on the first drawing.
  ++_frames_drawn;
  frame_drawn.emit();
}

}  // namespace eng
