/*
 * Finds the best edge near a campfire and hangs a climbable rope from it. drop_at asks best_edge,
 * which sends probe out in nine directions and keeps the best score, then fills a DropRope and
 * adds it to the scene. _ready turns the world-space path into one Hold with shapes along it, and
 * draws the rope, stake and label. _mech_process first unrolls the rope, enables the hold when
 * that is done, and from then on slides the hands of pulling climbers upward. Distances run from
 * the top down; s_of and point_at convert between them and points, and path must not change once
 * _ready has cached its distances.
 */
#include "coop/drop_rope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "coop/team.h"
#include "core/phys_layers.h"
#include "engine/core/format.h"
#include "engine/core/math_funcs.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "world/campfire.h"
#include "world/level_builder.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Vector3;

const Vector3 UP(0.0f, 1.0f, 0.0f);
// Every ray here uses this mask, so mechanisms count as ground and rock just as the level does.
const eng::QueryParams GROUND{.mask = PhysLayers::ENVIRONMENT | PhysLayers::MECHANISMS};

// The turns of the nine directions from the way out, in the order they are tried (degrees).
constexpr std::array<float, 9> TURNS_DEG{0.0f, 18.0f, -18.0f, 36.0f, -36.0f, 54.0f, -54.0f, 72.0f, -72.0f};

// The walk out from the fire: first and last spot, spacing (m).
constexpr float WALK_FIRST = 0.6f;
constexpr float WALK_LAST = 9.0f;
constexpr float WALK_STEP = 0.3f;
// Each spot's ray, above and below the fire's height (m).
constexpr float RAY_ABOVE = 1.6f;
// The ray has to reach beyond both limits below: it must start above BLOCK_RISE to see blocking
// ground and end below EDGE_FALL to tell a step down from an edge.
constexpr float RAY_BELOW = 3.0f;
// Ground higher than this above the fire blocks the way; lower than this below it is past the edge.
constexpr float BLOCK_RISE = 1.0f;
constexpr float EDGE_FALL = 1.2f;
// The lip: out from the last ground point and up.
constexpr float LIP_OUT = 0.12f;
constexpr float LIP_UP = 0.05f;
// The foot's ray: out from the last ground point, from above it.
constexpr float FOOT_OUT = 0.45f;
constexpr float FOOT_ABOVE = 0.2f;
// Drops shorter than this get no rope; deeper ones count only to SCORE_DROP.
constexpr float MIN_DROP = 2.5f;
constexpr float SCORE_DROP = 30.0f;
// The face rays: from out here to in here of the edge's vertical line.
constexpr float FACE_RAY_OUT = 6.0f;
constexpr float FACE_RAY_IN = 2.0f;
// The rope keeps off the rock and out from the vertical line; the last step and the foot stop
// this far above the bottom.
constexpr float FACE_GAP = 0.14f;
constexpr float MIN_OUT = 0.12f;
constexpr float LAST_STEP_ABOVE = 0.4f;
// Must stay below LAST_STEP_ABOVE, or the foot could lie above the last step and the rope would
// turn back up.
constexpr float FOOT_ABOVE_BOTTOM = 0.35f;

// Wider than the drawn rope, so a hand can catch it slightly beside the visible line.
constexpr float SHAPE_RADIUS = 0.05f;
constexpr float ROPE_RADIUS = 0.022f;
constexpr float ROPE_OUTLINE = 0.008f;
constexpr int ROPE_SIDES = 6;
constexpr float KNOT_RADIUS = 0.042f;
constexpr float GRIP = 0.8f;
const eng::Color C_STAKE(0.45f, 0.33f, 0.24f);
constexpr float STAKE_BACK = 0.35f;
constexpr float STAKE_HEIGHT = 0.45f;
constexpr float STAKE_TIE = 0.2f;
constexpr float LABEL_UP = 1.9f;
constexpr float LABEL_OUT = 0.2f;
// Scores this close are equal: ray hits on the same rock differ by a few hundredths of a
// millimetre from spot to spot.
constexpr float SCORE_TIE = 1e-3f;
// Segments shorter than this get no collision shape.
constexpr float TINY = 1e-4f;

Vector3 flat(const Vector3& v) { return Vector3(v.x, 0.0f, v.z); }

}  // namespace

DropRope::DropRope(std::string name) : Mechanism(std::move(name)) {}

DropRope::~DropRope() = default;

// The angle is in radians, so a turn of 18 degrees costs about 1.9 and each metre of walking 0.4.
// A 12 m drop at 18 degrees, 3 m from the fire, scores 12 - 1.9 - 1.2 = 8.9.
float DropRope::score(float drop, float angle, float distance) {
  return std::min(drop, SCORE_DROP) - 6.0f * std::abs(angle) - 0.4f * distance;
}

// Walks outward until the ground falls away, then measures the drop and lays the path down the
// face. Expects dir to be level and of unit length, since distances are multiplied onto it.
std::optional<DropRope::Edge> DropRope::probe(eng::PhysicsWorld& space, const Vector3& fp, const Vector3& dir) {
  bool ground = false;
  bool passed = false;
  Vector3 last{0.0f};
  float last_d = 0.0f;
  // 8.4 m in steps of 0.3 m makes 28 steps and so 29 spots; rounding keeps a float quotient just
  // under 28 from losing the last one.
  const int spots = static_cast<int>(std::lround((WALK_LAST - WALK_FIRST) / WALK_STEP)) + 1;
  for (int k = 0; k < spots; ++k) {
    const float d = WALK_FIRST + WALK_STEP * static_cast<float>(k);
    const Vector3 spot = fp + dir * d;
    const auto hit = space.intersect_ray(Vector3(spot.x, fp.y + RAY_ABOVE, spot.z),
                                         Vector3(spot.x, fp.y - RAY_BELOW, spot.z), GROUND);
    if (hit && hit->position.y > fp.y + BLOCK_RISE) return std::nullopt;
    // No hit at all means the ground is more than RAY_BELOW down, which is an edge as well.
    if (!hit || hit->position.y <= fp.y - EDGE_FALL) {
      passed = true;
      break;
    }
    ground = true;
    last = hit->position;
    last_d = d;
  }
  // Fails when the very first spot is already past the edge, as there is no ground to tie to, and
  // when the walk ends without meeting an edge.
  if (!ground || !passed) return std::nullopt;

  Edge e;
  e.top = last;
  e.out_dir = dir;
  e.distance = last_d;
  const Vector3 foot_probe = last + dir * FOOT_OUT;
  const auto foot = space.intersect_ray(foot_probe + UP * FOOT_ABOVE, foot_probe - UP * MAX_DROP, GROUND);
  // With nothing below in reach, the rope hangs its full MAX_DROP into the open.
  const float bottom = foot ? foot->position.y : last.y - MAX_DROP;
  e.drop = last.y - bottom;
  if (e.drop < MIN_DROP) return std::nullopt;

  e.path.push_back(last + dir * LIP_OUT + UP * LIP_UP);
  float y = last.y;
  // Used until a face ray hits; after that, a step whose ray misses keeps the offset of the step
  // above, so the rope hangs straight past gaps.
  float x = FOOT_OUT;
  while (y - STEP > bottom + LAST_STEP_ABOVE) {
    y -= STEP;
    const Vector3 line(last.x, y, last.z);
    // Cast from outside towards the rock, so the outermost surface counts. A bulge 0.3 m out puts
    // the rope at 0.44 m; a hollow 0.5 m in gives -0.36 and is raised to MIN_OUT.
    if (const auto face = space.intersect_ray(line + dir * FACE_RAY_OUT, line - dir * FACE_RAY_IN, GROUND))
      x = std::max(glm::dot(face->position - line, dir) + FACE_GAP, MIN_OUT);
    e.path.push_back(line + dir * x);
  }
  e.path.push_back(Vector3(last.x, bottom + FOOT_ABOVE_BOTTOM, last.z) + dir * x);
  return e;
}

std::optional<DropRope::Edge> DropRope::best_edge(eng::PhysicsWorld& space, const Vector3& fp) {
  const Vector3 radial = flat(fp - LevelBuilder::center_near(fp));
  const float len = glm::length(radial);
  // Near the level's centre line there is no usable way out, and dividing by a length close to
  // zero would spoil the direction, so a fixed one is taken.
  const Vector3 out = len < 0.1f ? Vector3(0.0f, 0.0f, 1.0f) : radial / len;
  std::optional<Edge> best;
  float best_score = 0.0f;
  for (float turn_deg : TURNS_DEG) {
    const float angle = turn_deg * static_cast<float>(eng::kPi) / 180.0f;
    const Vector3 dir = flat(eng::Basis(UP, angle).xform(out));
    auto edge = probe(space, fp, glm::normalize(dir));
    if (!edge) continue;
    const float s = score(edge->drop, angle, edge->distance);
    // A later direction must win by more than the tie margin. On even rock +18 and -18 degrees
    // score alike, and the earlier +18 stays instead of ray noise deciding.
    if (!best || s > best_score + SCORE_TIE) {
      best = std::move(edge);
      best_score = s;
    }
  }
  return best;
}

// Returns null when the fire is missing or outside the tree, when there is no physics world or
// parent, or when no direction has a usable edge. The parent owns the rope; the returned pointer
// does not.
DropRope* DropRope::drop_at(Campfire* fire, Team* team, const std::string& name, bool unrolled) {
  if (!fire || !fire->is_inside_tree()) return nullptr;
  eng::PhysicsWorld* space = fire->tree()->service<eng::PhysicsWorld>();
  eng::Node* parent = team && team->parent() ? team->parent() : fire->parent();
  if (!space || !parent) return nullptr;
  std::optional<Edge> edge = best_edge(*space, fire->global_position());
  if (!edge) return nullptr;
  auto rope = std::make_unique<DropRope>(eng::fmt("DropRope_%s", fire->camp_id));
  rope->owner_name = name;
  rope->fire = eng::Handle<Campfire>(fire);
  rope->team = eng::Handle<Team>(team);
  rope->top = edge->top;
  rope->out_dir = edge->out_dir;
  rope->path = std::move(edge->path);
  rope->unrolled = unrolled;
  // The fields are filled in before this, because _ready builds everything from them.
  return parent->add_child(std::move(rope));
}

// --- the path ----------------------------------------------------------------------------------

float DropRope::length() const {
  float total = 0.0f;
  for (std::size_t i = 1; i < path.size(); ++i) total += glm::distance(path[i - 1], path[i]);
  return total;
}

Vector3 DropRope::point_at(float distance) const {
  if (path.empty()) return Vector3(0.0f);
  // Before the rope is built its distances are not there yet: measure them here.
  std::vector<float> own;
  const std::vector<float>* s = &_path_s;
  if (_path_s.size() != path.size()) {
    own.assign(path.size(), 0.0f);
    for (std::size_t i = 1; i < path.size(); ++i) own[i] = own[i - 1] + glm::distance(path[i - 1], path[i]);
    s = &own;
  }
  // Distances off either end are clamped to the ends. With vertices at 0, 2 and 5 m, a distance of
  // 3 falls in the second segment, a third of the way along.
  const float d = std::clamp(distance, 0.0f, s->back());
  for (std::size_t i = 1; i < path.size(); ++i) {
    if ((*s)[i] < d) continue;
    const float seg = (*s)[i] - (*s)[i - 1];
    // The floor keeps two coinciding points from causing a division by zero.
    const float f = (d - (*s)[i - 1]) / std::max(seg, 0.0001f);
    return path[i - 1] + (path[i] - path[i - 1]) * f;
  }
  return path.back();
}

// The reverse of point_at: projects the point onto every segment and returns the distance along
// the rope of the nearest projection. On a tie the segment nearer the top wins; a path without
// segments gives 0.
float DropRope::s_of(const Vector3& point) const {
  float best_d2 = std::numeric_limits<float>::infinity();
  float best_s = 0.0f;
  float along = 0.0f;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const Vector3 a = path[i - 1];
    const Vector3 ab = path[i] - a;
    const float len2 = std::max(glm::dot(ab, ab), 0.000001f);
    const float f = std::clamp(glm::dot(point - a, ab) / len2, 0.0f, 1.0f);
    const Vector3 q = a + ab * f;
    const float d2 = glm::dot(point - q, point - q);
    const float seg = glm::length(ab);
    if (d2 < best_d2) {
      best_d2 = d2;
      best_s = along + f * seg;
    }
    along += seg;
  }
  return best_s;
}

std::vector<eng::MeshInstance3D*> DropRope::segments() const {
  std::vector<eng::MeshInstance3D*> out;
  for (const auto& h : _segments) out.push_back(h.get());
  return out;
}

// --- building ------------------------------------------------------------------------------------

void DropRope::_ready() {
  // The path is in world coordinates and is used below as local positions, so the node must sit at
  // the origin whatever its parent's transform.
  set_global_transform(eng::Transform3D());
  _path_s.assign(path.size(), 0.0f);
  for (std::size_t i = 1; i < path.size(); ++i) _path_s[i] = _path_s[i - 1] + glm::distance(path[i - 1], path[i]);

  auto made = std::make_unique<Hold>("RopeHold");
  made->kind = Hold::Kind::BEAM;
  made->grip_multiplier = GRIP;
  made->mech = eng::Handle<eng::Node>(this);
  made->set_meta("hint", eng::Variant(std::string(HINT)));
  // One body serves the whole rope, so a hand can be moved from segment to segment without
  // changing the body it grips.
  Hold* hold = add_child(std::move(made));
  _hold = eng::Handle<Hold>(hold);

  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const Vector3 a = path[i];
    const Vector3 b = path[i + 1];
    const float len = glm::distance(a, b);
    if (len > TINY) {
      auto shape = std::make_unique<eng::CollisionShape>("CollisionShape", cyl(SHAPE_RADIUS, len));
      shape->set_transform(eng::Transform3D(WorldKit::basis_y_to(b - a), (a + b) * 0.5f));
      hold->add_child(std::move(shape));
    }
    eng::MeshInstance3D* stick = WorldKit::stick(this, a, b, ROPE_RADIUS, C_ROPE, ROPE_OUTLINE, ROPE_SIDES);
    eng::MeshInstance3D* knot =
        WorldKit::add_mesh(stick, WorldKit::sphere(KNOT_RADIUS, 8, 4), eng::Transform3D(), C_KNOT, 0.0f, false);
    // The knot is a child of the stick, so it is shown and hidden with it, but its place is given
    // in world space because the stick has its own transform.
    knot->set_global_position(b);
    stick->hide();
    _segments.emplace_back(stick);
  }
  // Nobody can grip the rope while it is still unrolling.
  set_hold_enabled(hold, false);
  hold->_find_shape();

  // The stake stands back from the edge on the fire's side. It and its tie are not in _segments,
  // so they are visible from the start.
  const Vector3 stake = top - out_dir * STAKE_BACK;
  WorldKit::stick(this, stake, stake + UP * STAKE_HEIGHT, 0.04f, C_STAKE, 0.01f);
  if (!path.empty())
    WorldKit::stick(this, stake + UP * STAKE_TIE, path.front(), ROPE_RADIUS, C_ROPE, ROPE_OUTLINE, ROPE_SIDES);

  const std::string who = owner_name.empty() ? std::string("друга") : owner_name;
  const Vector3 foot = path.empty() ? top : path.back();
  ControlLabel* label = WorldKit::label(this, eng::fmt("Верёвка от %s\nShift — подтянуться", who),
                                        eng::Transform3D(eng::Basis(), foot + UP * LABEL_UP + out_dir * LABEL_OUT),
                                        40.0f, eng::Color(1.0f, 0.92f, 0.7f));
  label->billboard = eng::Label3D::Billboard::ENABLED;
  label->outline_size = 10.0f;
  label->outline_color = eng::Color(0.2f, 0.1f, 0.05f);
  _label = eng::Handle<ControlLabel>(label);

  // A rope that already hangs appears whole and grippable at once, without the sound.
  if (unrolled) {
    _progress = 1.0f;
    _show_segments();
    set_hold_enabled(hold, true);
    return;
  }
  sfx("unroll", 0.0f, 1.0f, top);
}

// --- the tick ------------------------------------------------------------------------------------

void DropRope::_mech_process(double dt) {
  if (_progress < 1.0f) {
    _progress = std::min(_progress + static_cast<float>(dt) / UNROLL_TIME, 1.0f);
    // A hair of slack, so that the unroll's last tick is the one at 1.3 s.
    if (_progress > 1.0f - 1e-5f) _progress = 1.0f;
    _show_segments();
    if (_progress >= 1.0f) set_hold_enabled(_hold.get(), true);
    return;
  }
  const Team* t = team.get();
  // The unroll above runs on every peer, but with a team only the side with authority moves the
  // hands; without a team it is done here.
  if (t && !t->authority) return;
  _haul(dt);
}

void DropRope::_show_segments() {
  // Rounded up, so a segment appears as soon as the unroll enters it: with 10 segments, a progress
  // of 0.25 shows 3.
  const auto shown = static_cast<std::size_t>(std::ceil(_progress * static_cast<float>(_segments.size())));
  for (std::size_t i = 0; i < _segments.size(); ++i)
    if (eng::MeshInstance3D* m = _segments[i].get()) m->set_visible(i < shown);
}

void DropRope::_haul(double dt) {
  Hold* hold = _hold.get();
  if (!hold || !is_inside_tree()) return;
  for (Climber* c : tree()->members<Climber>("climbers")) {
    // Puppets are skipped, and the others move only while they hold pull.
    if (c->puppet || !c->last_input.pull) continue;
    for (HandGrip& hand : c->hands) {
      if (!hand.is_gripped() || !hand.body.refers_to(hold)) continue;
      // The anchor is stored in the hold's space while the path is in world space, hence the
      // conversion here and back below.
      const float s = s_of(hold->to_global(hand.local_anchor));
      const float to = std::max(s - HAUL_SPEED * static_cast<float>(dt), TOP_MARGIN);
      // A hand already above TOP_MARGIN gets a target below itself; the test leaves it there
      // instead of pulling it down.
      if (to < s) hand.local_anchor = hold->to_local(point_at(to));
    }
  }
}

}  // namespace tez
