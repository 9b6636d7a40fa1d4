/*
 * Records the local climber's run and plays it back as a camera sequence that ends in a card of
 * statistics. While idle, physics ticks gather crumbs, distance and event counts; while active,
 * they catch presses and feed the climber empty input instead. start() freezes the statistics,
 * builds the path and its beads, and takes over input, wind and camera. _process() then moves
 * through the binocular view, the orbit and the card on the single clock time. finish() returns
 * camera and wind at once, and _end() returns the input after a short delay. The HUD is told of
 * the steps by broadcasts to IFinaleView.
 */
#include "world/summit/finale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/phys_layers.h"
#include "core/sfx.h"
#include "engine/core/format.h"
#include "engine/core/math_funcs.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "player/i_belay_rope_view.h"
#include "player/input/climb_input_frame.h"
#include "player/orbit_camera.h"
#include "player/player_root.h"
#include "ui/i_finale_view.h"
#include "world/biome_director.h"
#include "world/cloud_sea.h"
#include "world/env/wind_zone.h"
#include "world/level_builder.h"
#include "world/summit/binoculars.h"
#include "world/vorn2.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Transform3D;
using eng::Vector3;

constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);
constexpr float kDeg = float(eng::kPi / 180.0);
constexpr std::string_view kCampWord = "Лагерь";
// The sequence's camera.
constexpr float kFar = 3000.0f;
constexpr float kOrbitFov = 22.0f;
constexpr float kBinoFov = 18.0f;
// Beads and the head bead that runs ahead of them.
constexpr float kBeadRadius = 0.4f;
constexpr float kHeadRadius = 0.8f;
constexpr eng::Color kHeadAlbedo{1.0f, 0.95f, 0.7f};
constexpr eng::Color kHeadGlow{1.0f, 0.85f, 0.4f};
constexpr float kHeadEnergy = 4.0f;
// The orbit's end (s after its start) and the slow turn that follows it.
constexpr double kOrbitEnd = Finale::BINO_TIME + Finale::ORBIT_TIME;

// The unit direction between a and b at fraction t along the great circle.
Vector3 slerp_dir(const Vector3& a, const Vector3& b, float t) {
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
  const float c = eng::clamp(glm::dot(a, b), -1.0f, 1.0f);
  const float theta = std::acos(c);
  // For nearly equal directions sin(theta) goes to zero and the division below would blow up; a
  // plain blend is as good there.
  if (theta < 1e-4f) return glm::normalize(eng::lerp(a, b, t));
  const float s = std::sin(theta);
  return glm::normalize((a * std::sin((1.0f - t) * theta) + b * std::sin(t * theta)) / s);
}

// The heading of v on the ground plane; a vertical or zero vector has none and yields the
// fallback.
Vector3 flat_unit(const Vector3& v, const Vector3& fallback) {
  const Vector3 h(v.x, 0.0f, v.z);
  const float len = glm::length(h);
  return len > 1e-6f ? h / len : fallback;
}

}  // namespace

Finale::Finale(std::string name) : eng::Node3D(std::move(name)) {
  auto cam = std::make_unique<eng::Camera3D>("FinaleCamera");
  cam->far = kFar;
  cam->fov = kOrbitFov;
  // Top level, so the camera is placed in world space whatever this node's own transform is.
  cam->set_as_top_level(true);
  _camera = add_child(std::move(cam));
}

Finale::~Finale() = default;

Climber* Finale::climber() const { return _climber.get(); }

void Finale::_enter_tree() {
  set_physics_process(true);
  set_process(true);
}

void Finale::_exit_tree() {
  // A finale torn down mid-sequence gives back what it took.
  if (!active) return;
  // WindZone::paused is static and outlives this node, so a pause left behind would go on without
  // it. During ENDING the flag is already cleared and the wind is not touched again.
  if (_paused_wind) WindZone::paused = false;
  _paused_wind = false;
  if (PlayerRoot* root = _root()) root->use_local_input = _input_was_on;
  active = false;
  phase = Phase::IDLE;
}

// Null when there is no climber or its parent is not a PlayerRoot; callers check for that.
PlayerRoot* Finale::_root() const {
  Climber* c = _climber.get();
  return c ? dynamic_cast<PlayerRoot*>(c->parent()) : nullptr;
}

// --- recording -----------------------------------------------------------------------------

void Finale::_find_climber() {
  // The handle turns empty when the climber is freed. Clearing both flags then makes the next
  // climber found get its own signal connections.
  if (_climber) return;
  _subscribed = false;
  _rope_subscribed = false;
  if (auto* c = dynamic_cast<Climber*>(tree()->first_node_in_group("local_climber"))) _climber = c;
}

void Finale::_physics_process(double dt) {
  _find_climber();
  Climber* c = _climber.get();
  if (!c) return;
  if (!_subscribed) {
    _subscribed = true;
    c->respawned.connect(this, [this] { ++_respawns; });
    c->hand_slipped.connect(this, [this](int) { ++_slips; });
    c->knocked.connect(this, [this](const std::string&) { ++_knocks; });
    c->checkpoint_reached.connect(this, [this](const std::string& title) { _on_checkpoint(title); });
  }
  // Tried again on later ticks until the tether offers the rope interface, as it may appear after
  // the climber does.
  if (!_rope_subscribed) {
    if (auto* rope = dynamic_cast<IBelayRopeView*>(c->tether.get())) {
      _rope_subscribed = true;
      rope->caught_signal().connect(this, [this](float) { ++_catches; });
    }
  }
  if (active) {
    // Presses are seen once per tick; the frame that follows acts on them.
    if (const eng::Input* input = tree()->service<eng::Input>())
      if (input->is_action_just_pressed("jump") || input->is_action_just_pressed("clip_rope")) _pressed = true;
    // Sent on every active tick, ENDING included, so the climber gets no commands while its local
    // input is switched off.
    if (_input_was_on && _root()) c->push_input(ClimbInputFrame());
    return;
  }
  // Not reached during a finale, so its length does not count as play time.
  _record(dt);
}

void Finale::_record(double dt) {
  _play_time += dt;
  const Vector3 p = _climber->global_position();
  _highest = std::max(_highest, p.y - 0.6f);
  if (crumbs.empty()) {
    crumbs.push_back(p);
  } else if (glm::distance(p, crumbs.back()) >= crumb_step) {
    crumbs.push_back(p);
    // At the cap every second crumb is dropped in place and the spacing doubles: of six crumbs 0,
    // 2 and 4 stay. The first one always survives, and the list keeps covering the whole run
    // within bounded memory. Writing while reading works because kept does not overtake i.
    if (int(crumbs.size()) >= CRUMB_CAP) {
      std::size_t kept = 0;
      for (std::size_t i = 0; i < crumbs.size(); i += 2) crumbs[kept++] = crumbs[i];
      crumbs.resize(kept);
      crumb_step *= 2.0f;
    }
  }
  // The distance keeps its own 1 m trail, so it goes on growing once the crumbs thin out.
  if (!_has_trail) {
    _trail = p;
    _has_trail = true;
  } else if (const float gap = glm::distance(p, _trail); gap >= CRUMB_STEP) {
    // A jump of TELEPORT_GAP or more, such as a respawn, adds nothing to the distance, but the
    // trail still moves there so that counting resumes from the new place.
    if (gap < TELEPORT_GAP) _distance += gap;
    _trail = p;
  }
}

void Finale::_on_checkpoint(const std::string& title) {
  if (!title.starts_with(kCampWord)) return;
  const Climber* c = _climber.get();
  // A camp checkpoint reached near Vorn2 is left out of the camp count.
  if (c && Vorn2::is_near(c->global_position())) return;
  _camps.insert(title);
}

// --- the sequence --------------------------------------------------------------------------

void Finale::start() {
  // Refused while a finale runs, including its ENDING phase, and until a physics tick has found
  // the climber.
  if (active || !is_inside_tree()) return;
  Climber* c = _climber.get();
  if (!c) return;
  active = true;
  phase = Phase::BINOCULARS;
  time = 0.0;
  _card_shown = false;
  _pressed = false;
  // The order matters: the statistics are copied before the sequence changes anything, and the
  // beads are built from the path made just before them.
  _take_stats();
  _build_path();
  _build_beads();

  PlayerRoot* root = _root();
  // Remembers the state found, so _end() does not switch on input that was already off.
  _input_was_on = root && root->use_local_input;
  if (root) root->use_local_input = false;
  // True if the wind was running, so that this finale lifts a pause of its own making and leaves
  // someone else's alone.
  _paused_wind = !WindZone::paused;
  WindZone::paused = true;

  // Without linked binoculars the view starts half a metre above the climber, along its facing.
  Vector3 eye = c->global_position() + kUp * 0.5f;
  Vector3 forward = flat_unit(c->get_facing_forward(), Vector3(0.0f, 0.0f, -1.0f));
  if (const Binoculars* b = binoculars.get()) {
    eye = b->eye_transform().origin;
    forward = flat_unit(b->global_transform().basis.x(), forward);
  }
  // The target is chosen from the final eye point, so its line-of-sight test matches what the
  // camera will see.
  _eye = eye + forward * 1.9f;
  _target = choose_target(_eye, forward);
  eng::Camera3D* cam = _camera.get();
  cam->fov = kBinoFov;
  // Poses the camera before it becomes current, so no frame shows its previous place. The orbit's
  // start angle below needs this pose too.
  _binocular_view(0.0);
  cam->make_current();

  if (!_clouds_looked_up) _find_clouds();
  const Vector3 rel = cam->global_position() - center;
  // The same angle convention as in _orbit_view(), x from sin and z from cos, so the orbit begins
  // on the side where the binocular view stood.
  _orbit_start = std::atan2(rel.x, rel.z);

  tree()->broadcast<IFinaleView>("hud", [](IFinaleView& hud) {
    hud.finale_begin();
    hud.finale_mask(1.0f);
  });
  Sfx::ui(this, "flag", -6.0f);
}

void Finale::finish() {
  // active stays true until _end(), so the phase is what stops a second call from restarting the
  // delay.
  if (!active || phase == Phase::ENDING) return;
  phase = Phase::ENDING;
  _ending_left = ENDING_TIME;
  if (PlayerRoot* root = _root())
    if (OrbitCamera* rig = root->camera_rig.get())
      if (eng::Camera3D* cam = rig->camera()) cam->make_current();
  if (auto* b = _beads.get()) b->hide();
  if (auto* h = _head.get()) h->hide();
  _set_cinematic(0.0f);
  // Back to the opacity read from the material, whatever point the fade had reached.
  _set_cloud_alpha(_cloud_alpha);
  if (_paused_wind) WindZone::paused = false;
  _paused_wind = false;
  if (is_inside_tree()) tree()->broadcast<IFinaleView>("hud", [](IFinaleView& hud) { hud.finale_end(); });
  if (Binoculars* b = binoculars.get()) b->rest();
}

void Finale::_end() {
  active = false;
  phase = Phase::IDLE;
  if (PlayerRoot* root = _root()) root->use_local_input = _input_was_on;
}

void Finale::_process(double dt) {
  if (!active) return;
  if (phase == Phase::ENDING) {
    _ending_left -= dt;
    if (_ending_left <= 0.0) _end();
    return;
  }
  time += dt;
  // Taken and cleared in one step: a press that comes before PRESS_GUARD is dropped, not saved for
  // later.
  const bool pressed = std::exchange(_pressed, false);
  if (pressed && time > PRESS_GUARD) {
    if (phase == Phase::CARD) {
      finish();
      return;
    }
    // Before the card, a press skips ahead to the end of the orbit; max keeps it from turning the
    // clock back when that point has passed.
    time = std::max(time, kOrbitEnd);
  }
  if (time < BINO_TIME) {
    phase = Phase::BINOCULARS;
    _binocular_view(time);
  } else {
    // Tested by phase and not by time, so the mask is lifted and the fanfare played once, even
    // when a skip jumps over the rest of the binocular view.
    if (phase == Phase::BINOCULARS) {
      phase = Phase::ORBIT;
      tree()->broadcast<IFinaleView>("hud", [](IFinaleView& hud) { hud.finale_mask(0.0f); });
      Sfx::ui(this, "fanfare", -3.0f);
    }
    _orbit_view(time - BINO_TIME);
    if (time >= CARD_TIME && !_card_shown) {
      phase = Phase::CARD;
      _card_shown = true;
      const std::string text = card_text();
      tree()->broadcast<IFinaleView>("hud", [&](IFinaleView& hud) { hud.finale_card(text); });
    }
  }
  _set_cinematic(1.0f);
  // The clouds fade to a fifth of their opacity over the 3 seconds after the binocular view; 1.5
  // seconds in, the factor is 0.6. Before that the clamp holds it at 1.
  _set_cloud_alpha(_cloud_alpha * (1.0f - 0.8f * eng::clamp01(float((time - BINO_TIME) / 3.0))));
}

// Needs a climber, which start() has checked. The card shows this copy, so events during the
// sequence do not change it.
void Finale::_take_stats() {
  const Climber* c = _climber.get();
  stats.time = _play_time;
  stats.distance = _distance;
  stats.height = std::max(_highest, c->global_position().y - 0.6f);
  stats.respawns = _respawns;
  stats.catches = _catches;
  stats.slips = _slips;
  stats.knocks = _knocks;
  stats.burns = c->burns;
  stats.gusts = WindZone::gusts;
  stats.camps = int(_camps.size());
}

// --- views ---------------------------------------------------------------------------------

void Finale::_binocular_view(double t) {
  const float ft = float(t);
  Vector3 to = _target - _eye;
  // A target right at the eye has no direction; looking straight down stands in for it.
  to = glm::length(to) > 1e-6f ? glm::normalize(to) : -kUp;
  // Same heading as the target but almost level. The view holds it for 0.3 s, then tips down to
  // the target by 2.4 s while k goes from 0 to 1 and the field of view narrows from 18 to 14.
  const Vector3 horizon = glm::normalize(Vector3(to.x, -0.12f, to.z));
  const float k = eng::smoothstep(0.3f, 2.4f, ft);
  const Vector3 dir = slerp_dir(horizon, to, k);
  // A handheld sway about the view's own vertical, then its own horizontal.
  const Basis b = Basis::looking_at(dir) * Basis(kUp, 0.035f * std::sin(1.3f * ft)) *
                  Basis(Vector3(1.0f, 0.0f, 0.0f), 0.02f * std::sin(0.9f * ft + 0.5f));
  eng::Camera3D* cam = _camera.get();
  cam->set_global_transform(Transform3D(b, _eye));
  cam->fov = kBinoFov - 4.0f * k;
  // The mask stays full until 0.35 s before BINO_TIME and then falls to zero.
  const float mask = eng::clamp01(float((BINO_TIME - t) / 0.35));
  tree()->broadcast<IFinaleView>("hud", [mask](IFinaleView& hud) { hud.finale_mask(mask); });
}

void Finale::_orbit_view(double t) {
  const float ft = float(t);
  const float span = float(ORBIT_TIME);
  // s starts and stops gently and steers height and turn; e starts fast and settles, steering
  // radius and aim. Halfway s is 0.5 and e about 0.78, so the radius is already near 120 of its
  // final 150 while the camera has dropped 24 of its 48 m.
  const float s = eng::smoothstep(0.0f, span, ft);
  const float e = 1.0f - std::pow(1.0f - eng::clamp01(ft / span), 2.2f);
  const float r = 10.0f + 140.0f * e;
  const float height = center.y + 166.0f - 48.0f * s;
  const float turn = 28.0f * kDeg;
  // At ft = span the first branch gives 28 degrees x span x 0.65, exactly where the second begins,
  // so the camera does not jump. The second adds 5 degrees a second for 4 seconds and then stands
  // still.
  const float angle = ft <= span ? _orbit_start + turn * ft * (1.0f - 0.35f * s)
                                 : _orbit_start + turn * span * 0.65f + 5.0f * kDeg * std::min(ft - span, 4.0f);
  const Vector3 at(center.x + r * std::sin(angle), height, center.z + r * std::cos(angle));
  const Vector3 look = center + Vector3(0.0f, 162.0f - 84.0f * e, 0.0f);
  eng::Camera3D* cam = _camera.get();
  cam->set_global_transform(Transform3D(Basis::looking_at(look - at), at));
  cam->fov = kOrbitFov + 30.0f * eng::clamp01(ft / 1.6f);
  _show_beads(t, e);
}

void Finale::_show_beads(double t, float e) {
  const int n = int(path.size());
  // With 200 points and t = 6.2 the smoothstep is 0.5, so beads 0 to 99 show and the head stands
  // at point 100, the next one due.
  const int k = std::min(n, int(float(n) * eng::smoothstep(0.4f, 12.0f, float(t))));
  if (auto* beads = _beads.get()) beads->multimesh()->set_visible_instance_count(k);
  eng::MeshInstance3D* head = _head.get();
  if (!head) return;
  // An empty path has no head to show.
  if (k >= n) {
    head->hide();
    return;
  }
  // The head grows with e because the camera draws away: its scale swings between 0.45 and 0.75 at
  // the start and between 1.65 and 2.75 at the end.
  const float pulse = (1.0f + 0.25f * std::sin(12.0f * float(t))) * (0.6f + 1.6f * e);
  head->set_global_transform(Transform3D(Basis::from_scale(Vector3(pulse)), path[std::size_t(k)]));
  head->show();
}

// --- path and beads ------------------------------------------------------------------------

std::vector<Vector3> Finale::densify(const std::vector<Vector3>& points, const Vector3& center, float step) {
  // Fills the gaps by blending angle, radius and height about the centre's vertical axis, so the
  // line bends round the mountain where straight segments would cut through it. Fewer than two
  // points, or a step that is zero, negative or NaN, return the input as it is.
  if (points.size() < 2 || !(step > 0.0f)) return points;
  std::vector<Vector3> out;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Vector3 a = points[i] - center, b = points[i + 1] - center;
    const float aa = std::atan2(a.x, a.z), ab = std::atan2(b.x, b.z);
    // Takes the short way round: from 170 to -170 degrees the raw difference is -340, wrapped it
    // is 20.
    const float da = eng::wrap_angle(ab - aa);
    const float ra = std::hypot(a.x, a.z), rb = std::hypot(b.x, b.z);
    const float arc = std::abs(da) * (ra + rb) * 0.5f;
    const float l = std::sqrt(arc * arc + (b.y - a.y) * (b.y - a.y));
    // Rounded down, with at least one piece: an arc of 3 and a rise of 4 give a length of 5, and a
    // step of 2 then makes 2 pieces of 2.5.
    const int m = std::max(int(l / step), 1);
    // j stops short of the segment's end, which the next segment emits as its start; the very last
    // point is added after the loops.
    for (int j = 0; j < m; ++j) {
      const float u = float(j) / float(m);
      const float ang = aa + da * u, rad = ra + (rb - ra) * u;
      out.push_back(center + Vector3(rad * std::sin(ang), a.y + (b.y - a.y) * u, rad * std::cos(ang)));
    }
  }
  out.push_back(points.back());
  return out;
}

void Finale::_build_path() {
  float top = -std::numeric_limits<float>::infinity();
  for (const Vector3& p : crumbs) top = std::max(top, p.y);
  // A recording that is too short or climbs too little is replaced by the route's fallback path.
  // The length is tested first, before front() is read.
  const bool recorded = int(crumbs.size()) >= MIN_CRUMBS && top - crumbs.front().y >= MIN_GAIN;
  path = recorded ? crumbs : densify(fallback_path, center, FALLBACK_STEP);
  // Moves the points 0.35 m away from the axis and 0.1 m up, so the beads stand out from the rock.
  // path is a copy, so the crumbs keep their recorded places. Close to the axis there is no
  // outward direction and the push is skipped.
  for (Vector3& p : path) {
    const Vector3 h(p.x - center.x, 0.0f, p.z - center.z);
    const float len = glm::length(h);
    if (len > 0.1f) p += h / len * 0.35f;
    p.y += 0.1f;
  }
}

void Finale::_build_beads() {
  // Beads of an earlier finale are removed first, as the path may have changed since.
  if (eng::Node* old = _beads.get()) remove_child(old);
  if (eng::Node* old = _head.get()) remove_child(old);

  std::vector<Transform3D> places;
  std::vector<eng::Color> colors;
  places.reserve(path.size());
  colors.reserve(path.size());
  const float y0 = path.empty() ? 0.0f : path.front().y;
  // Starting one metre above y0 keeps the divisor below at 1 or more, even for a flat path. With
  // y0 = 10 and y1 = 110, a bead at 60 gets the middle colour; beads below the start clamp to the
  // first.
  float y1 = y0 + 1.0f;
  for (const Vector3& p : path) y1 = std::max(y1, p.y);
  for (const Vector3& p : path) {
    const float k = eng::clamp01((p.y - y0) / (y1 - y0));
    places.emplace_back(p);
    colors.push_back(C_BEAD.lerp(C_BEAD_TOP, k));
  }
  auto mm = eng::MultiMesh::make(eng::PrimitiveMesh::sphere(kBeadRadius, 6, 3));
  mm->set_instances(std::move(places), std::move(colors));
  mm->set_visible_instance_count(0);
  auto beads = std::make_unique<eng::MultiMeshInstance3D>(std::move(mm),
                                                           eng::StandardMaterials::unshaded(eng::Color(1, 1, 1)),
                                                           "PathBeads");
  // The path is in world coordinates, so the beads must not inherit this node's transform.
  beads->set_as_top_level(true);
  beads->set_cast_shadow(false);
  _beads = add_child(std::move(beads));

  // Unshaded, with its glow added on top of its albedo.
  const eng::Color lit = kHeadAlbedo + kHeadGlow * kHeadEnergy;
  auto head = std::make_unique<eng::MeshInstance3D>(eng::PrimitiveMesh::sphere(kHeadRadius, 16, 8),
                                                    eng::StandardMaterials::unshaded(eng::Color(lit.r, lit.g, lit.b)),
                                                    "PathHead");
  head->set_as_top_level(true);
  head->set_cast_shadow(false);
  head->hide();
  _head = add_child(std::move(head));
}

// Picks the point of the fallback path to look at, even when the beads follow a recording.
// Candidates lie 10 to 75 m below the eye, at least 2 m away horizontally and roughly ahead; if
// none passes, the result is a spot 40 m ahead and 45 m down.
eng::Vector3 Finale::choose_target(const Vector3& eye, const Vector3& forward) const {
  Vector3 best = eye + forward * 40.0f - kUp * 45.0f;
  float best_score = -std::numeric_limits<float>::infinity();
  eng::PhysicsWorld* space = is_inside_tree() ? tree()->service<eng::PhysicsWorld>() : nullptr;
  for (const Vector3& p : fallback_path) {
    const Vector3 d = p - eye;
    if (d.y > -10.0f || d.y < -75.0f) continue;
    const Vector3 h(d.x, 0.0f, d.z);
    const float hl = glm::length(h);
    if (hl < 2.0f) continue;
    const float facing = glm::dot(h / hl, forward);
    if (facing < 0.1f) continue;
    if (space) {
      eng::QueryParams params;
      params.mask = PhysLayers::ENVIRONMENT;
      const auto hit = space->intersect_ray(eye, p + kUp * 0.6f, params);
      // A hit within 2 m of the point counts as the ground around it; one farther away means
      // something blocks the view. Without a physics world this test is skipped.
      if (hit && glm::distance(hit->position, p) > 2.0f) continue;
    }
    // Best is straight ahead and 35 m down, scoring 2. A loss of 0.1 in facing costs as much as 10
    // m of height difference.
    const float score = 2.0f * facing - 0.02f * std::abs(d.y + 35.0f);
    if (score > best_score) {
      best_score = score;
      best = p;
    }
  }
  return best;
}

// --- the world around ----------------------------------------------------------------------

void Finale::_find_clouds() {
  // Set before the early returns, so a failed search is not repeated at the next start.
  _clouds_looked_up = true;
  const LevelBuilder* builder = lb.get();
  if (!builder) return;
  // The cloud sea keeps the one material all its puffs share.
  auto* sea = dynamic_cast<CloudSea*>(builder->find_descendant("CloudSea"));
  if (!sea || !sea->mat) return;
  _clouds = sea->mat;
  // A material without an albedo parameter leaves _cloud_alpha at its present value.
  _cloud_alpha = _clouds->param_color("albedo", eng::Color(1, 1, 1, _cloud_alpha)).a;
}

void Finale::_set_cinematic(float value) const {
  if (const LevelBuilder* builder = lb.get())
    if (BiomeDirector* director = builder->biome.get()) director->cinematic = value;
}

void Finale::_set_cloud_alpha(float alpha) const {
  if (!_clouds) return;
  eng::Color c = _clouds->param_color("albedo");
  // The fade calls this every frame; an unchanged opacity skips the write to the shared material.
  if (c.a == alpha) return;
  c.a = alpha;
  _clouds->set_param("albedo", c);
}

std::string Finale::card_text() const {
  // Whole seconds, rounded down and not below zero: 3725.9 s prints as 1:02:05.
  const long long t = (long long)std::floor(std::max(stats.time, 0.0));
  std::string out = eng::fmt("Время в пути: %d:%02d:%02d", t / 3600, (t / 60) % 60, t % 60);
  out += '\n';
  out += eng::fmt("Пройдено: %.0f м · высота %.0f м", double(stats.distance), double(stats.height));
  out += '\n';
  out += eng::fmt("Лагерей у костра: %d из %d", stats.camps, camps_total);
  out += '\n';
  out += eng::fmt("Руки срывались: %d · верёвка ловила: %d", stats.slips, stats.catches);
  out += '\n';
  out += eng::fmt("Возвратов к чекпоинту: %d · сбит механизмами: %d", stats.respawns, stats.knocks);
  out += '\n';
  out += eng::fmt("Ожогов о трубы: %d · порывов ветра: %d", stats.burns, stats.gusts);
  return out;
}

}  // namespace tez
