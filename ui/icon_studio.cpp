/*
 * Renders pictures of gear items one at a time in a private viewport and keeps them for the rest
 * of the run. A lookup that misses the cache queues the item with the current studio and returns
 * nothing yet. The process step then stages the model, waits for drawn frames, reads the image
 * back and stores it. A signal carrying the item's id follows each stored result, success or
 * failure, so listeners can look the icon up again.
 */
#include "ui/icon_studio.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/gear_catalog.h"
#include "engine/core/math_funcs.h"
#include "engine/render/aabb.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/image.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/renderer.h"
#include "engine/render/sub_viewport.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "world/loot_cache.h"

namespace tez {

namespace {

using Cache = std::unordered_map<std::string, std::shared_ptr<const eng::Texture>>;

// Shared by every studio for the whole run: an entry without a texture is a failed render.
Cache& cache() {
  static Cache c;
  return c;
}

eng::Handle<IconStudio>& current() {
  static eng::Handle<IconStudio> h;
  return h;
}

}  // namespace

IconStudio::IconStudio(std::string name) : eng::Node(std::move(name)) {
  set_process_mode(ProcessMode::ALWAYS);
}

IconStudio::~IconStudio() = default;

// Null means either still pending or already failed; is_cached tells them apart, since a failure
// has an entry too. A failed item is therefore not queued again.
std::shared_ptr<const eng::Texture> IconStudio::icon(std::string_view item_id) {
  const auto it = cache().find(std::string(item_id));
  if (it != cache().end()) return it->second;
  if (IconStudio* s = studio()) s->request(item_id);
  return nullptr;
}

IconStudio* IconStudio::studio() { return current().get(); }

bool IconStudio::is_cached(std::string_view item_id) { return cache().count(std::string(item_id)) > 0; }

void IconStudio::reset_cache_for_tests() { cache().clear(); }

float IconStudio::turn_for(std::string_view item_id) {
  return eng::deg_to_rad(GearCatalog::slot_of(item_id) == "pack" ? PACK_TURN_DEG : TURN_DEG);
}

void IconStudio::request(std::string_view item_id) {
  const std::string id(item_id);
  // The one being drawn counts as queued: asking again must not draw it twice.
  if (is_cached(id) || (_busy && id == _current) || std::find(_queue.begin(), _queue.end(), id) != _queue.end())
    return;
  _queue.push_back(id);
}

// Walks the list backwards because each id is pushed to the front: with x, b queued, asking for a,
// b gives a, b, x. Erasing first keeps an id from being queued twice, and ids not yet queued are
// added.
void IconStudio::prioritize(const std::vector<std::string>& item_ids) {
  for (auto it = item_ids.rbegin(); it != item_ids.rend(); ++it) {
    if (is_cached(*it) || (_busy && *it == _current)) continue;
    _queue.erase(std::remove(_queue.begin(), _queue.end(), *it), _queue.end());
    _queue.push_front(*it);
  }
}

void IconStudio::_ready() {
  // The studio that became ready last serves the lookups.
  current() = eng::Handle<IconStudio>(this);
  auto* vp = make_child<eng::SubViewport>("Viewport");
  vp->set_size(SIZE, SIZE);
  vp->own_world = true;
  vp->transparent_background = true;
  vp->msaa = 4;
  // Nothing is rendered here until an item is staged and one render is requested.
  vp->update_mode = eng::SubViewport::UpdateMode::DISABLED;
  vp->use_own_environment = true;
  vp->environment.background = eng::Environment::Background::CLEAR_COLOR;
  vp->environment.ambient_from_sky = false;
  vp->environment.ambient_color = eng::Color(0.75f, 0.78f, 0.9f, 1.0f);
  vp->environment.ambient_energy = 0.6f;
  _viewport = eng::Handle<eng::SubViewport>(vp);

  auto* key = vp->make_child<eng::DirectionalLight3D>("Key");
  key->set_rotation(eng::Vector3(eng::deg_to_rad(-40.0f), eng::deg_to_rad(35.0f), 0.0f));
  key->energy = 1.25f;
  auto* fill = vp->make_child<eng::DirectionalLight3D>("Fill");
  fill->set_rotation(eng::Vector3(eng::deg_to_rad(-10.0f), eng::deg_to_rad(-140.0f), 0.0f));
  fill->energy = 0.35f;
  auto* cam = vp->make_child<eng::Camera3D>("Camera");
  cam->fov = FOV_DEG;
  vp->set_camera(cam);
  _camera = eng::Handle<eng::Camera3D>(cam);
  _stage = eng::Handle<eng::Node3D>(vp->make_child<eng::Node3D>("Stage"));
  set_process(true);
}

void IconStudio::_exit_tree() {
  // Clears the registration only if it is still this one, so a studio that took over stays
  // reachable.
  if (current().get() == this) current() = {};
  _frame_hook.disconnect();
  eng::Node::_exit_tree();
}

void IconStudio::_process(double) {
  if (_busy) {
    // Counts frames the renderer has drawn, not process steps, so the picture is not read back too
    // early.
    if (_frames_waited >= WAIT_FRAMES) _finish();
    return;
  }
  if (_queue.empty()) return;
  const std::string id = _queue.front();
  _queue.pop_front();
  _start(id);
}

void IconStudio::_start(const std::string& item_id) {
  eng::Renderer* renderer = tree() ? tree()->service<eng::Renderer>() : nullptr;
  if (!renderer || !_viewport || !_stage) {
    // Nothing would ever draw the picture: give up at once instead of waiting for good.
    _fail(item_id);
    return;
  }
  _busy = true;
  _current = item_id;
  _frames_waited = 0;
  // Empties the stage first; a leftover model would appear in the next icon and widen the measured
  // box.
  eng::Node3D* stage = _stage.get();
  while (!stage->children().empty()) stage->remove_child(stage->children().back().get());
  auto* holder = stage->make_child<eng::Node3D>("Model");
  LootCache::build_item_model(holder, item_id);
  holder->set_rotation(eng::Vector3(0.0f, turn_for(item_id), 0.0f));
  // Must follow the turn, because the framing measures the meshes in their final pose.
  _aim_camera();
  _viewport->render_once();
  _frame_hook.disconnect();
  _frame_hook = renderer->frame_drawn.connect(this, [this] {
    if (_busy) ++_frames_waited;
  });
}

void IconStudio::_aim_camera() {
  bool any = false;
  eng::AABB box;
  std::function<void(const eng::Node&)> walk = [&](const eng::Node& n) {
    if (const auto* mi = dynamic_cast<const eng::MeshInstance3D*>(&n); mi && mi->mesh()) {
      const eng::AABB b = mi->mesh()->aabb().transformed(mi->global_transform());
      box = any ? box.merged(b) : b;
      any = true;
    }
    for (const auto& c : n.children()) walk(*c);
  };
  walk(*_stage);
  const eng::Vector3 c = box.center();
  // The minimum keeps the camera away from its target when the model is tiny or has no mesh.
  const float r = std::max(glm::length(box.size) * 0.5f, 0.05f);
  const float d = r / std::tan(eng::deg_to_rad(FOV_DEG * 0.5f)) * 1.08f;
  _camera->set_position(c + eng::Vector3(0.0f, 0.45f * r, d));
  _camera->look_at(c, eng::Vector3(0.0f, 1.0f, 0.0f));
}

void IconStudio::_finish() {
  _frame_hook.disconnect();
  eng::Image img;
  std::shared_ptr<const eng::Texture> tex;
  // A failed or empty read leaves the texture null, which is cached as a failure.
  if (_viewport && _viewport->read_back(img) && img.width() > 0 && img.height() > 0) tex = eng::Texture::make(std::move(img));
  const std::string id = std::move(_current);
  _current.clear();
  // The result is stored and the busy flag cleared before the signal, so a listener that looks the
  // icon up at once finds it.
  cache()[id] = tex;
  _busy = false;
  icon_ready.emit(id);
}

// Never sets the busy flag, so the next queued item starts on the following process step.
void IconStudio::_fail(const std::string& item_id) {
  cache()[item_id] = nullptr;
  icon_ready.emit(item_id);
}

}  // namespace tez
