/*
 * Builds one viewport per climber under a full-window root control and keeps them current frame by
 * frame. setup() fills climbers, rigs and views in step, so index i means the same player in all
 * three, and puts the team view, if there is one, after them. update() lays the boxes out again
 * when the window size has changed, refreshes hint texts on a timer, copies the rig cameras and
 * places the team camera. It checks the handles as it goes, since the nodes behind them can be
 * freed between frames.
 */
#include "coop/split_screen.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "coop/team.h"
#include "engine/core/format.h"
#include "engine/render/camera_3d.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/viewport_control.h"
#include "player/climber.h"
#include "player/orbit_camera.h"
#include "ui/game_hud.h"
#include "ui/hud_gauge.h"
#include "ui/i_hud_hints.h"
#include "world/level_builder.h"

namespace tez {

namespace {

using eng::Control;
using eng::Vector2;
using eng::Vector3;

constexpr std::string_view HUD_GROUP = "hud";
constexpr float LINE_SIZE = 20.0f;
constexpr float HINT_SIZE = 17.0f;
constexpr float OUTLINE = 6.0f;
constexpr Vector2 NAME_AT{14.0f, 10.0f};
// The hint line's box: this far in from the sides and the bottom, and its top this far up.
constexpr float HINT_SIDE = 10.0f;
constexpr float HINT_TOP = 64.0f;
constexpr float HINT_BOTTOM = 10.0f;
// The name line's colour: the team colour this much lighter.
constexpr float NAME_LIGHTER = 0.25f;
// A team mean nearer the mountain's axis than this has no direction out from it (m).
constexpr float ON_AXIS = 0.5f;

// The label becomes a child of the view's box, so freeing the box in setup() takes it along. It
// ignores the mouse, as the boxes and the root do.
eng::Label* line(Control* parent, const std::string& name, float size, const eng::Color& colour, float outline_alpha) {
  auto* l = parent->make_child<eng::Label>(name);
  l->font_size = size;
  l->font_color = colour;
  l->outline_size = OUTLINE;
  l->outline_color = eng::Color(0.0f, 0.0f, 0.0f, outline_alpha);
  l->mouse_filter = Control::MouseFilter::IGNORE;
  return l;
}

}  // namespace

SplitScreen::SplitScreen(std::string name) : eng::UiLayer(std::move(name), LAYER) {}

SplitScreen::~SplitScreen() = default;

void SplitScreen::_ready() {
  set_name("SplitScreen");
  set_process_priority(PRIORITY);
  set_process(true);
  // setup() may have run before the layer was in the tree, where _set_main_3d() does nothing, so
  // the switch is made here.
  if (!_views.empty()) _set_main_3d(false);
}

void SplitScreen::_exit_tree() {
  // Goes before the base class's exit, because _set_main_3d() needs the layer to be in the tree.
  // After teardown() it merely repeats the switch.
  _set_main_3d(true);
  eng::UiLayer::_exit_tree();
}

void SplitScreen::_set_main_3d(bool on) {
  if (!is_inside_tree()) return;
  if (auto* renderer = tree()->service<eng::Renderer>()) renderer->set_3d_enabled(on);
}

std::string SplitScreen::pad_text(std::string_view text) {
  // Only the player's text is rewritten, never what a replacement wrote ("RT — " must not
  // turn into the D-pad's words): at each place the first matching word of the table wins.
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t at = 0; at < text.size();) {
    const Wording* hit = nullptr;
    // Near the end of the text substr() gives a shorter piece, which can't equal the word, so no
    // separate length check is needed.
    for (const Wording& w : PAD_WORDING)
      if (text.substr(at, w.keyboard.size()) == w.keyboard) {
        hit = &w;
        break;
      }
    if (hit) {
      out += hit->pad;
      at += hit->keyboard.size();
    } else {
      // Copies a single byte. Letters of several bytes still come through whole, since their
      // remaining bytes follow one by one and no UTF-8 word of the table can match from the middle
      // of a letter.
      out += text[at++];
    }
  }
  return out;
}

// Each view gives up HALF_GAP pixels on its inner edges, and the right and bottom views take the
// odd pixel. A width of 1281 split in two gives 0..638 on the left and 639 pixels from 642 on the
// right; the last quarter of 1920 by 1080 is 958 by 538 at (962, 542).
eng::SubViewport::Rect SplitScreen::layout_rect(int index, int views, int width, int height) {
  if (index < 0 || index >= std::max(views, 0) || index >= MAX_VIEWS) return {};
  const int w = width / 2;
  const int h = height / 2;
  const int g = HALF_GAP;
  if (views <= 2) {
    if (index == 0) return {0, 0, w - g, height};
    return {w + g, 0, width - w - g, height};
  }
  const bool right = index % 2 == 1;
  const bool bottom = index >= 2;
  return {right ? w + g : 0, bottom ? h + g : 0, right ? width - w - g : w - g, bottom ? height - h - g : h - g};
}

// Answers from the last _layout(), so after a resize it gives the old place until the next
// update().
eng::SubViewport::Rect SplitScreen::view_rect(int index) const {
  if (index < 0 || index >= static_cast<int>(_rects.size())) return {};
  return _rects[static_cast<std::size_t>(index)];
}

// The range check behind all the accessors. The pointer reaches into _views, so it must not be
// kept across setup(), which clears and refills that vector.
SplitScreen::View* SplitScreen::_view(int index) {
  return index >= 0 && index < view_count() ? &_views[static_cast<std::size_t>(index)] : nullptr;
}

const SplitScreen::View* SplitScreen::_view(int index) const {
  return index >= 0 && index < view_count() ? &_views[static_cast<std::size_t>(index)] : nullptr;
}

eng::Camera3D* SplitScreen::view_camera(int index) const {
  const View* v = _view(index);
  return v ? v->camera.get() : nullptr;
}

eng::SubViewport* SplitScreen::viewport(int index) const {
  const View* v = _view(index);
  return v ? v->viewport.get() : nullptr;
}

eng::Label* SplitScreen::name_line(int index) const {
  const View* v = _view(index);
  return v ? v->name.get() : nullptr;
}

eng::Label* SplitScreen::hint_line(int index) const {
  const View* v = _view(index);
  return v ? v->hint.get() : nullptr;
}

HudGauge* SplitScreen::gauge(int index) const {
  const View* v = _view(index);
  return v ? v->gauge.get() : nullptr;
}

// Needs _root to exist. The gauge and text handles are left empty for setup() to fill, and the box
// has no place on the screen until _layout() runs.
SplitScreen::View SplitScreen::_make_view(int index) {
  View v;
  auto* box = _root->make_child<eng::ViewportControl>(eng::fmt("View%d", index));
  box->mouse_filter = Control::MouseFilter::IGNORE;
  auto* vp = box->make_child<eng::SubViewport>("Viewport");
  // The view must look into the surrounding world, because nothing is placed in a world of its
  // own.
  vp->own_world = false;
  vp->msaa = 0;  // the main output draws without multisampling
  box->set_viewport(vp);
  auto* cam = vp->make_child<eng::Camera3D>("Camera");
  cam->near = NEAR;
  cam->far = FAR;
  cam->make_current();
  v.box = eng::Handle<eng::ViewportControl>(box);
  v.viewport = eng::Handle<eng::SubViewport>(vp);
  v.camera = eng::Handle<eng::Camera3D>(cam);
  return v;
}

// Can be called again to change the players: the old boxes are queued for deletion and the lists
// rebuilt, while the root control is kept.
void SplitScreen::setup(const std::vector<Climber*>& shown, const std::vector<OrbitCamera*>& their_rigs) {
  for (View& v : _views)
    if (eng::ViewportControl* box = v.box.get()) box->queue_free();
  _views.clear();
  climbers.clear();
  rigs.clear();
  if (!_root) {
    auto* root = make_child<Control>("Root");
    root->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    root->mouse_filter = Control::MouseFilter::IGNORE;
    _root = eng::Handle<Control>(root);
  }
  // Climbers past MAX_VIEWS get no view. A null climber or a missing rig still takes its place in
  // the lists, which keeps the indexes of the three in step.
  const std::size_t n = std::min<std::size_t>(shown.size(), MAX_VIEWS);
  for (std::size_t i = 0; i < n; ++i) {
    Climber* c = shown[i];
    OrbitCamera* rig = i < their_rigs.size() ? their_rigs[i] : nullptr;
    climbers.emplace_back(c);
    rigs.emplace_back(rig);
    View v = _make_view(static_cast<int>(i));
    eng::ViewportControl* box = v.box.get();
    auto* gauge = box->make_child<HudGauge>("HudGauge");
    gauge->set_anchors_and_offsets_preset(Control::LayoutPreset::FULL_RECT);
    gauge->mouse_filter = Control::MouseFilter::IGNORE;
    gauge->climber = eng::Handle<Climber>(c);
    v.gauge = eng::Handle<HudGauge>(gauge);

    // A negative pad_device means keyboard and mouse. Devices count from 0 but are shown from 1,
    // so device 0 reads "геймпад 1".
    const bool pad = rig && rig->pad_device >= 0;
    const std::string device = pad ? eng::fmt("геймпад %d", rig->pad_device + 1) : std::string(KEYBOARD);
    // The colour follows the climber's place in the list, not anything read from the climber.
    const eng::Color colour = Team::color_of(static_cast<int>(i)).lightened(NAME_LIGHTER);
    auto* name = line(box, "Name", LINE_SIZE, colour, 0.7f);
    name->text = eng::fmt("%s  ·  %s", c ? c->player_name : std::string(), device);
    name->set_position(NAME_AT);
    v.name = eng::Handle<eng::Label>(name);

    auto* hint = line(box, "Hint", HINT_SIZE, HINT_COLOR, 0.75f);
    // Both vertical anchors sit on the bottom edge, so the box keeps its height at any view size.
    // In a view of 958 by 538 it spans 10..948 across and 474..528 down, and the bottom alignment
    // holds short texts to its lower edge.
    hint->set_anchor(Control::Side::LEFT, 0.0f);
    hint->set_anchor(Control::Side::RIGHT, 1.0f);
    hint->set_anchor(Control::Side::TOP, 1.0f);
    hint->set_anchor(Control::Side::BOTTOM, 1.0f);
    hint->set_offset(Control::Side::LEFT, HINT_SIDE);
    hint->set_offset(Control::Side::RIGHT, -HINT_SIDE);
    hint->set_offset(Control::Side::TOP, -HINT_TOP);
    hint->set_offset(Control::Side::BOTTOM, -HINT_BOTTOM);
    hint->horizontal_alignment = eng::TextAlign::CENTER;
    hint->vertical_alignment = eng::Label::VerticalAlign::BOTTOM;
    hint->autowrap = true;
    v.hint = eng::Handle<eng::Label>(hint);
    _views.push_back(std::move(v));
  }
  // Three climbers leave one quarter free. The team view must be pushed last, since
  // _place_overview() looks for it at climbers.size(); its gauge and hint handles stay empty.
  _has_overview = n == 3;
  if (_has_overview) {
    View v = _make_view(3);
    eng::Camera3D* cam = v.camera.get();
    cam->fov = OVERVIEW_FOV;
    auto* label = line(v.box.get(), "Label", LINE_SIZE, eng::Color(1.0f, 1.0f, 1.0f, 1.0f), 0.7f);
    label->text = std::string(OVERVIEW_LABEL);
    label->set_position(NAME_AT);
    v.name = eng::Handle<eng::Label>(label);
    _views.push_back(std::move(v));
  }
  // Makes the hints due at the next update(), instead of leaving the new lines blank for a whole
  // HINT_EVERY.
  _hint_timer = 0.0f;
  _laid_out_for = Vector2(-1.0f);
  _layout();
  if (!_views.empty()) _set_main_3d(false);
}

void SplitScreen::teardown() {
  // Has to come before the removal, for outside the tree this call does nothing.
  _set_main_3d(true);
  eng::Node* up = parent();
  if (!up) return;
  // Out of the scene at once, so no frame draws the views again; deleted at the end of the step.
  eng::SceneTree* t = tree();
  // The tree pointer is fetched above because the layer can't reach it once removed. The deferred
  // lambda shares ownership and so keeps the layer alive until it has run; without a tree, held is
  // the last owner and the layer is deleted on return, so no member may be touched after this.
  std::shared_ptr<eng::Node> held(up->remove_child(this));
  if (t) t->call_deferred([held] {});
}

Vector2 SplitScreen::_window_size() const {
  if (is_inside_tree())
    if (const auto* renderer = tree()->service<eng::Renderer>())
      return Vector2(static_cast<float>(renderer->width()), static_cast<float>(renderer->height()));
  // Outside the tree or without a renderer the layer's own size stands in for the window.
  return size();
}

void SplitScreen::_layout() {
  const Vector2 window = _window_size();
  _laid_out_for = window;
  const int width = static_cast<int>(window.x);
  const int height = static_cast<int>(window.y);
  _rects.clear();
  for (int i = 0; i < view_count(); ++i) {
    const eng::SubViewport::Rect r = layout_rect(i, view_count(), width, height);
    // Pushed even when the box is gone, so that _rects keeps the same indexes as _views. With
    // three climbers view_count() is 4, which gives quarters.
    _rects.push_back(r);
    if (eng::ViewportControl* box = _views[static_cast<std::size_t>(i)].box.get()) {
      box->set_rect(eng::Rect2(Vector2(static_cast<float>(r.x), static_cast<float>(r.y)),
                               Vector2(static_cast<float>(r.width), static_cast<float>(r.height))));
      if (eng::SubViewport* vp = box->viewport()) vp->set_screen_rect(r);
    }
  }
}

void SplitScreen::_process(double dt) { update(static_cast<float>(dt)); }

void SplitScreen::update(float dt) {
  if (_window_size() != _laid_out_for) _layout();
  _hint_timer -= dt;
  if (_hint_timer <= 0.0f) {
    // Set afresh rather than added to, so one long frame causes one refresh and not a burst of
    // them.
    _hint_timer = HINT_EVERY;
    _refresh_hints();
  }
  _follow_rigs();
  _place_overview();
}

void SplitScreen::_refresh_hints() {
  if (!is_inside_tree()) return;
  IHudHints* hud = nullptr;
  // The first member found in the group serves all the views.
  for (IHudHints* h : tree()->members<IHudHints>(HUD_GROUP)) {
    hud = h;
    break;
  }
  if (!hud) return;
  // Bounded by the climbers, which leaves the team view without a hint.
  for (std::size_t i = 0; i < climbers.size() && i < _views.size(); ++i) {
    const Climber* c = climbers[i].get();
    eng::Label* hint = _views[i].hint.get();
    if (!c || !hint) continue;
    const auto state = static_cast<std::size_t>(c->state);
    // A state outside the name table gives an empty first line instead of reading past its end.
    std::string text = state < GameHUD::STATE_NAMES.size() ? std::string(GameHUD::STATE_NAMES[state]) : std::string();
    if (const std::string extra = hud->hint_for(c); !extra.empty()) text += "\n" + extra;
    const OrbitCamera* rig = rigs[i].get();
    hint->text = rig && rig->pad_device >= 0 ? pad_text(text) : text;
  }
}

// The lens is copied along with the transform, so a rig that changes its field of view shows it
// here too. A view whose rig or rig camera is gone stays where it last was.
void SplitScreen::_follow_rigs() {
  for (std::size_t i = 0; i < rigs.size() && i < _views.size(); ++i) {
    const OrbitCamera* rig = rigs[i].get();
    eng::Camera3D* cam = _views[i].camera.get();
    const eng::Camera3D* from = rig ? rig->camera() : nullptr;
    if (!from || !cam) continue;
    cam->set_global_transform(from->global_transform());
    cam->fov = from->fov;
  }
}

void SplitScreen::_place_overview() {
  if (!_has_overview || _views.size() <= climbers.size()) return;
  eng::Camera3D* cam = _views[climbers.size()].camera.get();
  if (!cam) return;
  Vector3 sum(0.0f);
  int n = 0;
  // Freed climbers drop out of the mean; with none left the camera stays put.
  for (const eng::Handle<Climber>& h : climbers)
    if (const Climber* c = h.get()) {
      sum += c->global_position();
      ++n;
    }
  if (n == 0) return;
  const Vector3 mean = sum / static_cast<float>(n);
  const Vector3 axis = LevelBuilder::center_near(mean);
  Vector3 out(mean.x - axis.x, 0.0f, mean.z - axis.z);
  const float along = glm::length(out);
  // Close to the axis the division would blow up or swing wildly, so +Z is used. For a mean of (3,
  // 10, 4) and an axis through x = z = 0, along is 5 and out (0.6, 0, 0.8), which puts the camera
  // at (12.6, 16, 16.8), looking at height 10.8.
  out = along < ON_AXIS ? Vector3(0.0f, 0.0f, 1.0f) : out / along;
  cam->set_global_position(mean + out * OVERVIEW_OUT + Vector3(0.0f, OVERVIEW_UP, 0.0f));
  cam->look_at(mean + Vector3(0.0f, OVERVIEW_LOOK_UP, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
}

}  // namespace tez
