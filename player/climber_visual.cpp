/*
 * Builds a climber's body from primitive meshes and moves it every frame by code, with no stored
 * animation. _frame runs the order the rest depends on: timers, effort, spine pose, fixed-length
 * chain sub-steps, mesh placement, then the face. Verlet chains carry the arms, legs, scarf, pack,
 * mug and hanging gear; a limb with something to do is drawn to a two-bone solution, and an idle
 * one hangs or is pulled toward a rest pose. The pose state in _a and the spine frame cached in _f
 * are shared by these steps. Climber events and outfit changes alter that state or rebuild parts
 * between frames.
 */
#include "player/climber_visual.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/save_game.h"
#include "core/sfx.h"
#include "core/toon.h"
#include "engine/core/math_funcs.h"
#include "engine/render/primitive_mesh.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/label_3d.h"
#include "player/climber.h"
#include "player/climber_fx.h"
#include "player/climber_juice.h"
#include "player/hand_grip.h"
#include "player/i_belay_rope.h"
#include "player/i_belay_rope_view.h"
#include "player/outfit_kit.h"
#include "world/hold.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Color;
using eng::Transform3D;
using eng::Vector3;
using K = OutfitKit;

constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};
constexpr Vector3 kDown{0.0f, -1.0f, 0.0f};
constexpr Vector3 kOne{1.0f, 1.0f, 1.0f};
constexpr Vector3 kNoTurn{0.0f, 0.0f, 0.0f};
constexpr float kPi = static_cast<float>(eng::kPi);
// Accumulator units per second.
constexpr double kUnitsPerSecond = 120.0 * static_cast<double>(ClimberVisual::SIM_UNITS);

// Equals the scale face_look gives a calm, open eye, so the first frame does not change the eyes'
// shape. kMouthRest is likewise the calm mouth.
constexpr Vector3 kEyeRest{0.85f, 1.35f, 0.6f};
constexpr Vector3 kMouthRest{1.3f, 0.35f, 0.45f};
// Spine-local points. The body faces -z, so this one lies in front of the belt and the scarf, pack
// and mug roots, with positive z, lie behind.
constexpr Vector3 kHarnessLocal{0.0f, -0.33f, -0.17f};
constexpr Vector3 kScarfRoot{0.06f, 0.02f, 0.13f};
constexpr Vector3 kPackLocal{0.0f, -0.02f, 0.15f};
constexpr Vector3 kMugRoot{0.22f, -0.3f, 0.2f};
constexpr Vector3 kCoilPoint{0.0f, 0.08f, 0.31f};
// These lengths must agree with the ones given to solve_two_bone, or the solved joint would not
// fit the chain's own bones.
constexpr float kArmBones[2] = {ClimberVisual::UPPER_ARM, ClimberVisual::FOREARM};
constexpr float kLegBones[2] = {ClimberVisual::THIGH, ClimberVisual::SHIN};
// Each 0.09 m bone carries a scarf piece whose base length is 0.1, so _place_segment draws it at
// 0.9 of its height.
constexpr float kScarfBones[3] = {0.09f, 0.09f, 0.09f};
constexpr float kMugBone[1] = {0.08f};
constexpr float kPackBone[1] = {0.3f};

// The body's own primitive meshes, made per part.
std::shared_ptr<eng::Mesh> sphere(float r) { return eng::PrimitiveMesh::sphere(r, 20, 10); }
// A height below the diameter is raised to it: radius 0.02 gives at least 0.04.
std::shared_ptr<eng::Mesh> capsule(float r, float h) { return eng::PrimitiveMesh::capsule(r, std::max(h, 2.0f * r), 14, 4); }
std::shared_ptr<eng::Mesh> cylinder(float r, float top, float h, int sides = 14) {
  return eng::PrimitiveMesh::cylinder(r, top, h, sides);
}
std::shared_ptr<eng::Mesh> torus(float inner, float outer) { return eng::PrimitiveMesh::torus(inner, outer, 16, 8); }
std::shared_ptr<eng::Mesh> box(const Vector3& size) { return eng::PrimitiveMesh::box(size); }

eng::Node3D* add_node(eng::Node* parent, std::string name, const Vector3& at = Vector3(0.0f)) {
  auto* n = parent->make_child<eng::Node3D>(std::move(name));
  n->set_position(at);
  return n;
}

// Side 0 is the left and gives -1, side 1 the right and gives +1, matching the spine's +x to the
// right. Multiplying an x offset by it mirrors a pose.
float side_sign(int side) { return side == 0 ? -1.0f : 1.0f; }

// Length is compared squared, before the division, so a zero vector yields the fallback and not
// NaN.
Vector3 normalized_or(const Vector3& v, const Vector3& fallback, float min_len_sq = 1e-12f) {
  const float l2 = glm::dot(v, v);
  return l2 > min_len_sq ? v / std::sqrt(l2) : fallback;
}

// Takes out the part of v that runs along n. This holds for a unit n only; a longer n would remove
// too much.
Vector3 remove_along(const Vector3& v, const Vector3& n) { return v - n * glm::dot(v, n); }

// A unit axis at right angles to dir: dir × x̂, or dir × (−ẑ) when dir lies near the x axis.
Vector3 side_axis(const Vector3& dir) {
  // Crossing with the x axis shrinks toward zero as dir nears it. At the 0.9 limit the product
  // still has length 0.44, enough to normalise.
  const Vector3 other = std::abs(dir.x) >= 0.9f ? Vector3(0.0f, 0.0f, -1.0f) : Vector3(1.0f, 0.0f, 0.0f);
  return glm::normalize(glm::cross(dir, other));
}

// Turns the unit vector from toward the unit vector to by the share t of the arc between
// them; opposite vectors turn about the fallback axis.
Vector3 slerp_direction(const Vector3& from, const Vector3& to, float t, const Vector3& fallback_axis) {
  // Both inputs must be unit length, because the dot product is read as the cosine of the angle
  // between them.
  const float d = glm::dot(from, to);
  eng::Quaternion q;
  if (d < -0.9999f) {
    q = glm::angleAxis(kPi, fallback_axis);
  } else {
    // Used when the vectors are not opposite; opposite ones have no single shortest arc, hence the
    // fallback axis in the other branch.
    q = eng::rotation_between(from, to);
  }
  // The first quaternion is the identity, with w first, so t = 0 leaves from unchanged and t = 1
  // applies the whole turn.
  const eng::Quaternion part = eng::slerp(eng::Quaternion(1, 0, 0, 0), q, t);
  return glm::normalize(part * from);
}

}  // namespace

// Seconds a gesture lasts; unknown kinds get 1.5. play_gesture starts the countdown from this
// value and _gesture_target subtracts the countdown from it to get the age, so both must use this
// function.
float ClimberVisual::gesture_time(std::string_view kind) {
  if (kind == "point") return 1.6f;
  if (kind == "wave") return 1.8f;
  if (kind == "reach") return 2.2f;
  return 1.5f;
}

ClimberVisual::ClimberVisual(std::string name) : eng::Node3D(std::move(name)) {}
ClimberVisual::~ClimberVisual() = default;

ClimberFx* ClimberVisual::fx() const { return _fx.get(); }

// --- building ----------------------------------------------------------------------------------

eng::MeshInstance3D* ClimberVisual::_add_carabiner(eng::Node3D* holder, const Color& gate) {
  // Only the ring is returned. Callers keep it in _carabiners, so a rope outfit recolours the ring
  // while the gate keeps its own colour.
  eng::MeshInstance3D* body = K::part(holder, torus(0.011f, 0.026f), {0, -0.03f, 0}, COL_METAL, {0.62f, 1, 1},
                                      {90, 0, 90}, OUTLINE);
  K::part(holder, box({0.012f, 0.034f, 0.016f}), {0, -0.03f, 0.016f}, gate, kOne, kNoTurn, 0.006f);
  return body;
}

// Registers a one-bone chain that swings a holder node. The limit comes in degrees and is stored
// in radians for swing_basis. The chain starts at the origin and gets its real root when
// _reset_pose runs on the first frame.
void ClimberVisual::_add_pendant(bool on_pack, const Vector3& local_point, float length, float limit_deg,
                                 float damping, eng::Node3D* holder) {
  Pendant p;
  p.on_pack = on_pack;
  p.local_point = local_point;
  p.length = length;
  p.limit = eng::deg_to_rad(limit_deg);
  p.chain.damping = damping;
  p.chain.setup(Vector3(0.0f), kDown, &p.length, 1);
  p.holder = holder;
  _pendants.push_back(std::move(p));
}

// Creates the nodes once; a second call returns at the guard. Parts under the spine inherit its
// tilt, squash and shake, while limbs, scarf, mug and gear are children of this node and receive
// global transforms in _apply_meshes. Outfit slots are left empty for apply_outfit to fill.
void ClimberVisual::_build_body() {
  if (_built) return;
  _built = true;

  // The spine and what is fixed to it.
  eng::Node3D* spine = add_node(this, "Spine");
  _spine = spine;
  _jacket[0] = K::part(spine, capsule(0.17f, 0.46f), {0, -0.2f, 0}, COL_JACKET, kOne, kNoTurn, OUTLINE);
  K::part(spine, sphere(0.155f), {0, -0.37f, 0}, COL_PANTS, {1.1f, 0.75f, 0.95f}, kNoTurn, OUTLINE);
  K::part(spine, torus(0.15f, 0.2f), {0, -0.3f, 0}, COL_BELT, kOne, kNoTurn, OUTLINE);
  K::part(spine, box({0.07f, 0.05f, 0.02f}), {0, -0.3f, -0.195f}, COL_METAL, kOne, kNoTurn, OUTLINE);
  K::part(spine, torus(0.022f, 0.04f), {0, -0.335f, -0.18f}, COL_ROPE_A, kOne, {90, 0, 0}, OUTLINE);
  K::part(spine, torus(0.09f, 0.15f), {0, 0.03f, 0}, COL_SCARF, kOne, kNoTurn, OUTLINE);

  // Scarf tail pieces, posed in world space.
  for (auto& piece : _scarf) {
    piece = K::part(this, box({0.09f, 0.1f, 0.025f}), Vector3(0.0f), COL_SCARF, kOne, kNoTurn, OUTLINE);
    piece->set_name("Scarf");
  }

  // Head and face.
  eng::Node3D* head = add_node(spine, "Head", {0, 0.08f, 0});
  _head = head;
  K::part(head, sphere(0.2f), {0, 0.17f, 0}, COL_SKIN, kOne, kNoTurn, OUTLINE);
  for (int side = 0; side < 2; ++side) {
    const float s = side_sign(side);
    _eyes[static_cast<std::size_t>(side)] =
        K::part(head, sphere(0.032f), {0.072f * s, 0.2f, -0.178f}, COL_EYES, kEyeRest, kNoTurn, 0.0f);
    K::part(head, sphere(0.032f), {0.12f * s, 0.13f, -0.155f}, COL_CHEEKS, {1.2f, 0.7f, 0.5f}, kNoTurn, 0.0f);
  }
  K::part(head, sphere(0.045f), {0, 0.15f, -0.2f}, COL_NOSE, kOne, kNoTurn, 0.0f);
  _mouth = K::part(head, sphere(0.03f), {0, 0.088f, -0.176f}, COL_MOUTH, kMouthRest, kNoTurn, 0.0f);
  eng::MeshInstance3D* teeth = K::part(head, box({0.078f, 0.03f, 0.02f}), {0, 0.088f, -0.18f}, COL_WHITE, kOne,
                                       kNoTurn, 0.006f);
  // Teeth and mouth share nearly the same spot, so the teeth start hidden and face_look later
  // shows exactly one of the two.
  teeth->set_visible(false);
  _teeth = teeth;
  _hat_slot = add_node(head, "Hat");
  eng::Node3D* drop = add_node(head, "SweatDrop", {0.19f, 0.2f, -0.06f});
  const auto drop_mat = Toon::material(COL_SWEAT, 0.008f, 0.5f, 0.9f);
  K::part_m(drop, sphere(0.034f), {0, -0.02f, 0}, drop_mat);
  K::part_m(drop, cylinder(0.033f, 0.0f, 0.055f, 12), {0, 0.02f, 0}, drop_mat);
  K::part(drop, sphere(0.009f), {-0.012f, -0.012f, -0.03f}, COL_WHITE, kOne, kNoTurn, 0.0f);
  drop->set_scale(Vector3(0.01f));
  drop->set_visible(false);
  _big_drop = drop;

  // Pack pivot with its slot.
  eng::Node3D* pack_pivot = add_node(spine, "PackPivot", kPackLocal);
  _pack_pivot = pack_pivot;
  _pack_slot = add_node(pack_pivot, "Pack");

  // The mug.
  eng::Node3D* mug = K::part(this, cylinder(0.04f, 0.04f, 0.07f), Vector3(0.0f), COL_METAL, kOne, kNoTurn, OUTLINE);
  mug->set_name("Mug");
  _mug = mug;

  // Gear pendants, in building order.
  {
    eng::Node3D* holder = add_node(this, "ChalkBagHolder");
    _chalk_slot = add_node(holder, "ChalkBag");
    // The index is taken before the push, so it names the pendant about to be added. It stays
    // valid because pendants are only appended here.
    _chalk_pendant = _pendants.size();
    _add_pendant(false, {0.19f, -0.33f, 0.05f}, 0.05f, 55.0f, 0.94f, holder);
  }
  const Vector3 belt_points[3] = {{-0.19f, -0.33f, 0.02f}, {-0.16f, -0.34f, -0.09f}, {-0.17f, -0.34f, 0.11f}};
  for (int i = 0; i < 3; ++i) {
    eng::Node3D* holder = add_node(this, "Carabiner");
    _carabiners[static_cast<std::size_t>(i)] = _add_carabiner(holder, COL_GATES[static_cast<std::size_t>(i)]);
    _add_pendant(false, belt_points[i], 0.02f, 70.0f, 0.9f, holder);
  }
  // Gate colours start one further along than on the belt: the belt uses entries 0 to 2 and the
  // pack 1 to 3, so COL_GATES needs at least four.
  for (int i = 0; i < 3; ++i) {
    eng::Node3D* holder = add_node(this, "Carabiner");
    _carabiners[3 + static_cast<std::size_t>(i)] = _add_carabiner(holder, COL_GATES[1 + static_cast<std::size_t>(i)]);
    _add_pendant(true, {-0.235f, -0.1f * static_cast<float>(i), 0.16f}, 0.02f, 75.0f, 0.9f, holder);
  }
  {
    eng::Node3D* holder = add_node(this, "CoilHolder");
    K::part(holder, box({0.05f, 0.12f, 0.02f}), {0, -0.05f, 0}, COL_BELT, kOne, kNoTurn, OUTLINE);
    _coil = add_node(holder, "Coil", {0, -0.17f, 0.02f});
    // Kept so that apply_outfit can move this pendant's root when the pack changes shape. With one
    // chalk bag and six carabiners before it, the index is 7.
    _coil_pendant = _pendants.size();
    _add_pendant(true, kCoilPoint, 0.14f, 40.0f, 0.92f, holder);
  }

  // Arms, hands and legs, left first.
  for (int side = 0; side < 2; ++side) {
    const auto i = static_cast<std::size_t>(side);
    const float s = side_sign(side);
    auto* upper = K::part(this, capsule(0.065f, UPPER_ARM + 0.065f), Vector3(0.0f), COL_JACKET, kOne, kNoTurn, OUTLINE);
    upper->set_name("UpperArm");
    auto* fore = K::part(this, capsule(0.058f, FOREARM + 0.058f), Vector3(0.0f), COL_JACKET, kOne, kNoTurn, OUTLINE);
    fore->set_name("Forearm");
    _upper_arms[i] = upper;
    _forearms[i] = fore;
    // Index 0 is the torso, 1 and 2 the left upper arm and forearm, 3 and 4 the right. A jacket
    // change paints the whole array.
    _jacket[1 + 2 * i] = upper;
    _jacket[2 + 2 * i] = fore;

    // The hand: the wrist's y runs along the fingers, its z out of the back of the hand.
    _hand_mat[i] = Toon::unique(COL_SKIN, HAND_OUTLINE, RIM);
    // Each hand has its own material, shared by its palm, fingers and thumb, because chalk whitens
    // the two hands separately.
    const auto& mat = _hand_mat[i];
    auto& parts = _hand_parts[i];
    eng::Node3D* wrist = add_node(this, "Hand" + std::to_string(side));
    _hands[i] = wrist;
    _cuffs[i] = add_node(wrist, "Cuff");
    parts.emplace_back(K::part_m(wrist, sphere(0.058f), {0, 0.045f, 0}, mat, {1.12f, 0.95f, 0.62f}));
    for (int f = 0; f < 3; ++f) {
      const auto k = static_cast<std::size_t>(f);
      // The three fingers sit at x = -0.036, 0 and 0.036. The tip is a child of the base, so
      // bending the base carries the tip with it.
      eng::Node3D* base = add_node(wrist, "Finger", {0.036f * static_cast<float>(f - 1), 0.085f, 0});
      parts.emplace_back(K::part_m(base, capsule(0.02f, 0.058f), {0, 0.02f, 0}, mat));
      eng::Node3D* tip = add_node(base, "Tip", {0, 0.042f, 0});
      parts.emplace_back(K::part_m(tip, capsule(0.019f, 0.05f), {0, 0.017f, 0}, mat));
      _finger_base[i][k] = base;
      _finger_tip[i][k] = tip;
    }
    // The minus sign puts the thumb on the inner side: +x on the left hand and -x on the right.
    eng::Node3D* thumb = add_node(wrist, "Thumb", {-s * 0.05f, 0.035f, -0.02f});
    thumb->set_rotation(Vector3(0.0f, 0.0f, s * 0.9f));
    parts.emplace_back(K::part_m(thumb, capsule(0.021f, 0.07f), {0, 0.028f, 0}, mat));
    _thumbs[i] = thumb;

    auto* thigh = K::part(this, capsule(0.078f, THIGH + 0.078f), Vector3(0.0f), COL_PANTS, kOne, kNoTurn, OUTLINE);
    thigh->set_name("Thigh");
    auto* shin = K::part(this, capsule(0.07f, SHIN + 0.07f), Vector3(0.0f), COL_PANTS, kOne, kNoTurn, OUTLINE);
    shin->set_name("Shin");
    auto* boot = K::part(this, box({0.14f, 0.11f, 0.23f}), Vector3(0.0f), COL_BOOTS, kOne, kNoTurn, OUTLINE);
    boot->set_name("Boot");
    _thighs[i] = thigh;
    _shins[i] = shin;
    _boots[i] = boot;

    // Chains are set up here with their bone lengths so that they have points before the first
    // frame, although their roots are still at the origin.
    _arm_chain[i].damping = 0.97f;
    _arm_chain[i].setup(Vector3(0.0f), kDown, kArmBones, 2);
    _leg_chain[i].damping = 0.975f;
    _leg_chain[i].min_reach_ratio = 0.55f;
    _leg_chain[i].setup(Vector3(0.0f), kDown, kLegBones, 2);
  }
  _scarf_chain.damping = 0.93f;
  _scarf_chain.setup(Vector3(0.0f), kDown, kScarfBones, 3);
  _mug_chain.damping = 0.97f;
  _mug_chain.setup(Vector3(0.0f), kDown, kMugBone, 1);
  _pack_chain.damping = 0.9f;
  _pack_chain.setup(Vector3(0.0f), kDown, kPackBone, 1);
}

// --- lifecycle ---------------------------------------------------------------------------------

void ClimberVisual::_enter_tree() {
  // On the first entry _ready has not run and joins the group itself. On a later entry this line
  // restores the membership that _exit_tree removed.
  if (is_ready()) add_to_group(SaveGame::LISTENERS);
}

void ClimberVisual::_exit_tree() { remove_from_group(SaveGame::LISTENERS); }

// The body is built before apply_outfit, which does nothing without it. With a parent that is not
// a Climber the node still gets a body and the saved outfit, but no juice or event links, and
// _frame returns early.
void ClimberVisual::_ready() {
  Climber* c = dynamic_cast<Climber*>(parent());
  climber = c;
  // The node takes its place from _frame in world space, so it must not also inherit the climber's
  // transform.
  set_as_top_level(true);
  _rng.seed(7);
  cfg = c ? c->config : ClimberConfig();
  _build_body();
  _fx = make_child<ClimberFx>("Fx");
  SaveGame::ensure();
  apply_outfit(c ? c->get_outfit() : SaveGame::equipped);
  add_to_group(SaveGame::LISTENERS);
  if (c) {
    auto j = std::make_unique<ClimberJuice>("Juice");
    // Set before add_child, because the juice node needs its climber by the time it enters the
    // scene.
    j->climber = c;
    juice = add_child(std::move(j));
    _connect_events(*c);
  }
  set_process(true);
}

// Links climber events to short reactions. Most of them set a timer or level in _a that later
// frames use up, so the handlers themselves move no bones.
void ClimberVisual::_connect_events(Climber& c) {
  c.chalked.connect(this, [this](int side) { _on_chalked(side); });
  c.hand_gripped.connect(this, [this](int side, Vector3 point) { _on_gripped(side, point); });
  c.hand_slipped.connect(this, [this](int side) { _on_slipped(side); });
  c.hand_burned.connect(this, [this](int side) { _on_burned(side); });
  c.interacted.connect(this, [this](const std::string& kind) {
    if (kind == "kick") _a.kick_t = KICK_TIME;
  });
  // Raises panic to at least 0.8 and leaves a higher value alone.
  c.feet_blown.connect(this, [this] { _a.panic = std::max(_a.panic, 0.8f); });
}

void ClimberVisual::_process(double dt) { _frame(static_cast<float>(dt)); }

void ClimberVisual::_frame(float frame_dt) {
  // Without a climber or a body nothing advances, so timers and chains keep their values.
  Climber* c = climber.get();
  if (!c || !_built) return;
  // Copied each frame, so changed settings reach the pose code on the next frame.
  cfg = c->config;
  // Tried every frame until the tether offers the view interface, since it may not be there at
  // first. The flag then prevents a second link, which would run _on_caught twice for one catch.
  if (!_rope_connected) {
    if (auto* rope = dynamic_cast<IBelayRopeView*>(c->tether.get())) {
      rope->caught_signal().connect(this, [this](float fall) { _on_caught(fall); });
      _rope_connected = true;
    }
  }
  // Negative time becomes zero and a long hitch is cut to FRAME_CAP, which also bounds the number
  // of chain sub-steps in one frame.
  const float dt = eng::clamp(frame_dt, 0.0f, FRAME_CAP);

  _a.time += dt;
  _a.kick_t = std::max(0.0f, _a.kick_t - dt);
  _a.gesture_t = std::max(0.0f, _a.gesture_t - dt);
  for (float& b : _a.burn) {
    b = std::max(0.0f, b - dt);
    // While a burn lasts, panic is lifted back to 0.75 each frame against the decay in
    // _update_effort.
    if (b > 0.0f) _a.panic = std::max(_a.panic, 0.75f);
  }

  const Vector3 pos = c->global_position();
  // A first frame or a jump beyond RESET_DISTANCE rebuilds the chains at the new place. Otherwise
  // their points would be dragged across the whole gap and whip about.
  if (!_a.initialized || glm::distance(pos, _a.last_pos) > RESET_DISTANCE) _reset_pose(*c, pos);
  const Vector3 vel = c->get_body_velocity();
  // Only the position follows the climber. Facing and tilt belong to the spine, so this node stays
  // unrotated.
  set_global_transform(Transform3D(Basis(), pos));

  // Effort goes first because the spine's shake reads body_tremble, and the spine goes before the
  // sub-steps because they read the fresh _f.
  _update_effort(*c, dt);
  _update_spine(*c, dt, pos);

  // Time is kept as whole units, so leftovers carry over without rounding drift. One sub-step
  // costs SIM_UNITS and a second is worth 120 of them, so a 1/60 s frame pays for about two
  // sub-steps, while a 1/240 s frame may run none.
  _accumulator += static_cast<std::int64_t>(std::llround(static_cast<double>(dt) * kUnitsPerSecond));
  _last_sub_steps = 0;
  while (_accumulator >= SIM_UNITS) {
    _simulate(*c, SIM_STEP);
    _accumulator -= SIM_UNITS;
    ++_last_sub_steps;
  }

  // Runs even when no sub-step did, so meshes follow the spine at the frame rate.
  _apply_meshes(*c, dt);
  _update_face(*c, dt);
  _a.last_pos = pos;
  // Stored last, so that the next frame's landing test in _update_spine still sees the speed
  // before contact.
  _a.prev_vy = vel.y;
}

// --- frames and points -------------------------------------------------------------------------

ClimberVisual::Frame ClimberVisual::_spine_frame() const {
  // The full transform keeps the squash scale for attaching points. The orthonormal basis has it
  // removed, so directions keep unit length.
  Frame f;
  if (const eng::Node3D* spine = _spine.get()) {
    f.spine = spine->global_transform();
    f.basis = f.spine.basis.orthonormalized();
    f.fwd = -f.basis.z();
    f.right = f.basis.x();
  }
  return f;
}

// Goes through the scaled spine, so shoulders widen and drop with a squash, and the arm roots
// follow.
Vector3 ClimberVisual::_shoulder(const Frame& f, int side) const {
  return f.spine.xform(Vector3(side_sign(side) * cfg.shoulder_width, 0.0f, 0.0f));
}

Vector3 ClimberVisual::_hip(const Frame& f, int side) const {
  return f.spine.xform(Vector3(side_sign(side) * HIP_WIDTH, -HIP_DROP, 0.0f));
}

Vector3 ClimberVisual::_head_point() const {
  if (const eng::Node3D* head = _head.get()) return head->global_transform().xform(Vector3(0.0f, 0.2f, 0.0f));
  return global_position();
}

Transform3D ClimberVisual::_pack_pivot_world() const {
  if (const eng::Node3D* p = _pack_pivot.get()) return p->global_transform();
  return global_transform();
}

// Pack gear hangs from the pivot's current pose and belt gear from the cached spine frame. During
// sub-steps the pivot still has the swing set by the previous mesh update.
Vector3 ClimberVisual::_pendant_root(const Pendant& p) const {
  const Transform3D frame = p.on_pack ? _pack_pivot_world() : _f.spine;
  return frame.xform(p.local_point);
}

Vector3 ClimberVisual::_hand_point(int side) const {
  // The mask keeps the index at 0 or 1 whatever side is passed in.
  const VerletChain& arm = _arm_chain[static_cast<std::size_t>(side & 1)];
  return arm.points.empty() ? global_position() : arm.points.back();
}

Vector3 ClimberVisual::get_harness_world() const {
  if (!_built) {
    const Climber* c = climber.get();
    return (c ? c->global_position() : global_position()) - kUp * 0.1f;
  }
  return _spine->global_transform().xform(kHarnessLocal);
}

// A point 3.5 cm below the chalk holder's origin, turned with it, so the chalking hand follows the
// swinging bag.
Vector3 ClimberVisual::get_chalk_bag_world() const {
  const Climber* c = climber.get();
  if (!_built) return c ? c->global_position() : global_position();
  if (const eng::Node3D* holder = _pendants[_chalk_pendant].holder.get())
    return holder->global_transform().xform(Vector3(0.0f, -0.035f, 0.0f));
  return global_position();
}

// Cheap shake made of three sines with unequal rates and phases. Each component stays within -1 to
// 1, so callers scale it directly to metres. It depends on the clock and seed alone and uses no
// random numbers.
Vector3 ClimberVisual::_jitter(float seed, float frequency) const {
  const float t = _a.time * frequency;
  return {std::sin(t + seed), std::sin(1.13f * t + 2.1f * seed + 1.0f), std::sin(0.87f * t + 0.7f * seed + 2.0f)};
}

// Returns a unit vector along the rope that is holding the climber. A taut team rope wins unless
// the belay rope is taut too; next comes the clipped belay rope toward its anchor; with neither it
// is straight up. Closer than 1 cm to the anchor it is also up, which avoids dividing by almost
// zero.
Vector3 ClimberVisual::_rope_dir(const Climber& c, const Vector3& from) const {
  const auto* rope = dynamic_cast<const IBelayRope*>(c.tether.get());
  const bool rope_taut = rope && rope->is_taut();
  if (c.team_taut && glm::dot(c.team_rope_dir, c.team_rope_dir) > 1e-12f && !rope_taut)
    return glm::normalize(c.team_rope_dir);
  if (!rope || !rope->is_clipped()) return kUp;
  const auto* view = dynamic_cast<const IBelayRopeView*>(c.tether.get());
  if (!view) return kUp;
  const Vector3 d = view->get_anchor_point() - from;
  const float len = glm::length(d);
  return len < 0.01f ? kUp : d / len;
}

// --- effort ------------------------------------------------------------------------------------

void ClimberVisual::_update_effort(Climber& c, float dt) {
  // The floor of 1 keeps the fatigue division valid if the configured strength is zero.
  const float maxs = std::max(cfg.hand_max_strength, 1.0f);
  float strain = 0.0f;
  float sweat_level = 0.0f;
  float peak = 0.0f;
  float fatigue_sum = 0.0f;
  for (int side = 0; side < 2; ++side) {
    const auto i = static_cast<std::size_t>(side);
    const HandGrip& h = c.hands[i];
    // Fatigue of the hand: 0 when fresh, 1 when its strength is gone.
    const float f = 1.0f - h.strength / maxs;
    fatigue_sum += f;
    float target = 0.0f;
    if (h.is_gripped()) {
      // Load 1 means an effort of half of hand_drain_full, and the scale is cut at 3.
      const float load = eng::clamp(h.effort / std::max(0.5f * cfg.hand_drain_full, 0.01f), 0.0f, 3.0f);
      // Fatigue, slipping and overload add up. A hand with fatigue 0.65, load 1 and no slip gets
      // 0.9 × 0.5 = 0.45 of tremble, and its strain on the next line is 0.715 - 0.035 = 0.68.
      target = 0.9f * eng::smoothstep(0.35f, 0.95f, f) + 0.9f * h.slip + 0.3f * std::max(load - 1.4f, 0.0f);
      strain = std::max(strain, eng::clamp(1.1f * f + h.slip + 0.35f * (load - 1.1f), 0.0f, 1.0f));
      sweat_level = std::max(sweat_level, f);
      peak = std::max(peak, load);
    } else {
      // A free hand still adds sweat, at 0.6 of its fatigue, but no strain or tremble target.
      sweat_level = std::max(sweat_level, 0.6f * f);
    }
    _a.tremble[i] = eng::smooth_toward(_a.tremble[i], eng::clamp(target, 0.0f, 1.3f), 8.0f, dt);
    // A full slip kick fades in 0.4 s.
    _a.slip_kick[i] = eng::move_toward(_a.slip_kick[i], 0.0f, 2.5f * dt);
  }
  float body_tremble = std::max(_a.tremble[0], _a.tremble[1]);
  // Hauling on the rope counts as effort even with fresh hands, so both values get a floor here.
  if (c.state == Climber::ROPE && c.last_input.pull) {
    strain = std::max(strain, 0.7f);
    body_tremble = std::max(body_tremble, 0.25f);
  }
  _a.body_tremble = body_tremble;
  _a.strain = eng::smooth_toward(_a.strain, strain, 6.0f, dt);

  const bool falling = c.state == Climber::AIRBORNE && c.get_body_velocity().y < -5.0f;
  // Panic builds at 6 per second in a fast fall and fades at 1.2, so a full fright takes about 0.8
  // s to pass.
  _a.panic = falling ? eng::move_toward(_a.panic, 1.0f, 6.0f * dt) : eng::move_toward(_a.panic, 0.0f, 1.2f * dt);
  // Panting needs solid ground and an average fatigue of both hands above 0.45.
  _a.pant = eng::smooth_toward(_a.pant, c.grounded && 0.5f * fatigue_sum > 0.45f ? 1.0f : 0.0f, 3.0f, dt);
  _a.boing_t += dt;

  // Two sources add up: a sweat level of 0.9 gives 8 and a peak load of 2.6 gives 4.5, so together
  // 12.5. Below their thresholds they give nothing.
  float rate = 0.0f;
  if (sweat_level > 0.4f) rate += 16.0f * (sweat_level - 0.4f);
  if (peak > 1.6f) rate += 4.5f * (peak - 1.6f);
  if (ClimberFx* f = _fx.get()) f->sweat(_head_point(), rate, dt);

  const bool big = sweat_level > 0.55f || peak > 2.0f || _a.panic > 0.5f;
  // Grows or shrinks fully in a third of a second, so a brief change does not pop the big drop in
  // or out.
  _a.big_drop_amount = eng::move_toward(_a.big_drop_amount, big ? 1.0f : 0.0f, 3.0f * dt);
}

// --- spine -------------------------------------------------------------------------------------

void ClimberVisual::_update_spine(Climber& c, float dt, const Vector3& pos) {
  const Vector3 vel = c.get_body_velocity();
  const Vector3 hv(vel.x, 0.0f, vel.z);
  Vector3 target = kUp;
  switch (c.state) {
    case Climber::HANGING: {
      // Directly at the mean anchor there is no direction, so the body stays upright.
      Vector3 d = normalized_or(c.get_mean_anchor() - pos, kUp);
      // Hanging by one hand in wind above 5 lets the body stream out like a flag. Otherwise a low
      // angle is raised: a horizontal direction plus 0.6 up ends about 31° above level.
      const bool flag = c.get_gripped_count() == 1 && glm::length(c.env_wind) > 5.0f;
      if (d.y < 0.25f && !flag) d += kUp * 0.6f;
      target = d;
      break;
    }
    case Climber::WALL:
      target = kUp + c.wall_normal * 0.12f;
      break;
    case Climber::MANTLING:
      target = kUp - c.mantle_normal * 0.4f;
      break;
    case Climber::ROPE:
      // The added upward part keeps the body from lying fully along a slanting rope.
      target = _rope_dir(c, pos) + kUp * 0.7f;
      break;
    case Climber::AIRBORNE:
      target = kUp + hv * 0.035f;
      break;
    case Climber::GROUNDED:
    default:
      // Leans into the run: 4 m/s gives 0.18 sideways for 1 up, about 10°.
      target = kUp + hv * 0.045f;
      break;
  }
  target = normalized_or(target, kUp);

  // Uses last frame's speed, as the landing itself may already have stopped the body. Landing at 8
  // m/s gives a squash of 0.24, and from 10 m/s on it stays at 0.3. prev_state has to be updated
  // after this test or a landing would not be noticed.
  if (_a.prev_state == Climber::AIRBORNE && c.state == Climber::GROUNDED && _a.prev_vy < -4.0f)
    _a.squash = eng::clamp(-0.03f * _a.prev_vy, 0.1f, 0.3f);
  _a.prev_state = c.state;
  _a.squash = eng::move_toward(_a.squash, 0.0f, 1.5f * dt);

  const Basis heading(kUp, c.facing_yaw);
  // Turning head over heels goes about the heading's right axis.
  const Vector3 flip_axis = heading.x();
  // Zero time comes from _reset_pose and means snap, so a teleport shows no slow tilt from the old
  // pose.
  if (dt <= 0.0f || glm::dot(_a.up, target) > 0.99999f) {
    _a.up = target;
  } else {
    _a.up = slerp_direction(_a.up, target, eng::smoothing_factor(10.0f, dt), flip_axis);
  }

  Basis tilt;
  const float d = glm::dot(kUp, _a.up);
  // Mirrors slerp_direction: an upside-down body gets a half turn about its own right axis,
  // because the rotation between opposite vectors is undefined. Almost upright, the tilt stays the
  // identity.
  if (d < -0.9999f) {
    tilt = Basis(flip_axis, kPi);
  } else if (d < 0.9999f) {
    tilt = Basis(eng::rotation_between(kUp, _a.up));
  }

  // A decaying sine after a rope catch; one swing takes about 0.33 s. It lengthens the body while
  // thinning it.
  const float b = _a.boing * std::sin(19.0f * _a.boing_t) * std::exp(-3.5f * _a.boing_t);
  // A squash of 0.3 gives width 1.18 and height 0.7, so the body looks pressed rather than
  // smaller.
  const float wide = 1.0f + 0.6f * _a.squash - 0.35f * b;
  const Vector3 scale(wide, 1.0f - _a.squash + b, wide);

  Vector3 origin = pos + kUp * cfg.shoulder_height;
  if (_a.body_tremble > 0.02f) origin += _jitter(0.5f, 37.0f) * (0.009f * _a.body_tremble);
  // Read from the right: scale along the body's own axes, turn to the heading, then tilt in world
  // space. Another order would shear the squash or tilt toward the wrong side.
  if (eng::Node3D* spine = _spine.get())
    spine->set_global_transform(Transform3D(tilt * heading * Basis::from_scale(scale), origin));

  if (eng::Node3D* head = _head.get()) {
    // Starts again from the built offset each frame. Adding the shake to the current position
    // would let the head drift away.
    Vector3 at(0.0f, 0.08f, 0.0f);
    if (_a.body_tremble > 0.02f) at += _jitter(2.0f, 43.0f) * (0.006f * _a.body_tremble);
    head->set_position(at);
  }
  // Refreshed after the spine has moved; the arms, legs, gear and hands all read this copy until
  // the next frame.
  _f = _spine_frame();
}

// Puts the body and every chain at the new place without carried motion. _update_spine runs first
// with zero time so that _f holds the new shoulders, hips and pack before the chains are rooted
// there.
void ClimberVisual::_reset_pose(Climber& c, const Vector3& pos) {
  _a.initialized = true;
  _a.last_pos = pos;
  _a.up = kUp;
  ++_reset_count;
  set_global_transform(Transform3D(Basis(), pos));
  _update_spine(c, 0.0f, pos);
  for (int side = 0; side < 2; ++side) {
    const auto i = static_cast<std::size_t>(side);
    _arm_chain[i].setup(_shoulder(_f, side), kDown, kArmBones, 2);
    _leg_chain[i].setup(_hip(_f, side), kDown, kLegBones, 2);
  }
  _scarf_chain.setup(_f.spine.xform(kScarfRoot), kDown, kScarfBones, 3);
  const Transform3D pack = _pack_pivot_world();
  _pack_chain.setup(pack.origin, kDown, kPackBone, 1);
  _mug_chain.setup(pack.xform(kMugRoot), kDown, kMugBone, 1);
  // A pendant's root depends on the spine or the pack pivot, so this also has to follow the spine
  // update.
  for (Pendant& p : _pendants) p.chain.setup(_pendant_root(p), kDown, &p.length, 1);
}

// --- the two-bone solver and bases ---------------------------------------------------------------

ClimberVisual::TwoBone ClimberVisual::solve_two_bone(const Vector3& root, const Vector3& target, float l1, float l2,
                                                     const Vector3& pole) {
  // Finds the elbow or knee from the root, the target and two bone lengths by the law of cosines.
  // With bones of 0.3 and a distance of 0.5, x = 0.25 along the line and h = 0.166 to the side.
  // The end returned is the target itself, except when root and target coincide.
  const Vector3 d = target - root;
  const float dist = glm::length(d);
  // There is no direction to bend in, so the limb hangs straight down.
  if (dist < 0.0001f) return {root + kDown * l1, root + kDown * (l1 + l2)};
  const Vector3 dir = d / dist;
  // An unreachable target stretches both bones evenly so that the hand or foot still arrives.
  // Bones of 0.3 at a distance of 0.9 stretch by 1.5, with the joint at 0.45.
  if (dist >= l1 + l2) {
    const float stretch = dist / (l1 + l2);
    return {root + dir * (l1 * stretch), target};
  }
  const float x = (l1 * l1 - l2 * l2 + dist * dist) / (2.0f * dist);
  // When the target is too near for a triangle to exist, the term goes negative; the max keeps the
  // square root from giving NaN.
  const float h = std::sqrt(std::max(l1 * l1 - x * x, 0.0f));
  // The pole picks the side the joint bends toward; only its part across the limb counts. If it
  // runs along the limb, an arbitrary perpendicular is used instead.
  Vector3 perp = remove_along(pole, dir);
  if (glm::dot(perp, perp) < 0.0001f) {
    perp = std::abs(dir.x) >= 0.9f ? glm::cross(dir, Vector3(0.0f, 0.0f, -1.0f)) : glm::cross(dir, Vector3(1, 0, 0));
  }
  return {root + dir * x + glm::normalize(perp) * h, target};
}

// Turns base by the swing that takes rest onto actual, but no further than limit. With a 35° limit
// a 50° swing becomes 35° about the same axis. Both directions are in world space, so the turn is
// applied on the left.
Basis ClimberVisual::swing_basis(const Basis& base, const Vector3& rest, const Vector3& actual, float limit) {
  const float rl = glm::length(rest);
  const float al = glm::length(actual);
  if (rl < 1e-6f || al < 1e-6f) return base;
  const Vector3 r = rest / rl;
  const Vector3 a = actual / al;
  const float angle = std::acos(eng::clamp(glm::dot(r, a), -1.0f, 1.0f));
  const Vector3 axis = glm::cross(r, a);
  // Equal and exactly opposite directions have no usable axis, so the base comes back unturned.
  if (angle < 0.001f || glm::dot(axis, axis) < 0.000001f) return base;
  return Basis(glm::normalize(axis), std::min(angle, limit)) * base;
}

void ClimberVisual::_place_segment(eng::Node3D* mesh, const Vector3& a, const Vector3& b, float base_length,
                                   const Vector3& forward, bool keep_length) {
  if (!mesh) return;
  const Vector3 d = b - a;
  const float l = glm::length(d);
  if (l < 0.0001f) return;
  const Vector3 y = d / l;
  // A segment running along forward would leave the cross product near zero, so up takes over as
  // the reference.
  const Vector3 ref = std::abs(glm::dot(y, forward)) >= 0.95f ? kUp : forward;
  Vector3 x = glm::cross(y, ref);
  x = glm::dot(x, x) > 1e-10f ? glm::normalize(x) : side_axis(y);
  const Vector3 z = glm::normalize(glm::cross(x, y));
  const float stretch = keep_length ? 1.0f : l / base_length;
  mesh->set_global_transform(Transform3D(Basis(x, y * stretch, z), keep_length ? b : (a + b) * 0.5f));
}

// --- sub-steps ---------------------------------------------------------------------------------

void ClimberVisual::_simulate(Climber& c, float dt) {
  // One fixed step for every chain. Poses, spine frame and _a.time are the frame's, so several
  // sub-steps in one frame work toward the same targets.
  const Vector3 vel = c.get_body_velocity();
  const float hs = std::sqrt(vel.x * vel.x + vel.z * vel.z);
  // The gait phase advances in radians and faster with speed: at 2 m/s it is 8.4 per second, or a
  // stride in 0.75 s. Standing still freezes it.
  if (c.state == Climber::GROUNDED && hs > 0.3f) _a.gait += dt * (4.0f + 2.2f * hs);
  const bool falling = c.state == Climber::AIRBORNE && vel.y < -3.0f;
  const auto* rope = dynamic_cast<const IBelayRope*>(c.tether.get());
  const bool on_rope = c.state == Climber::ROPE && rope && rope->is_clipped();
  const bool climbing = c.state == Climber::WALL || c.state == Climber::HANGING || c.state == Climber::ROPE;
  for (int side = 0; side < 2; ++side) _simulate_arm(c, side, dt, hs, climbing, falling, on_rope);
  for (int side = 0; side < 2; ++side) _simulate_leg(c, side, dt, hs, falling);

  // Accessories.
  const Transform3D pack = _pack_pivot_world();
  _pack_chain.step(pack.origin, dt);
  // A soft pull toward hanging straight behind the back. The solve after it restores the bone
  // length the pull may have changed.
  _pack_chain.pull_point(1, pack.origin + _f.basis.xform(Vector3(0.0f, -0.3f, 0.05f)), eng::smoothing_factor(9.0f, dt));
  _pack_chain.solve();
  _mug_chain.step(pack.xform(kMugRoot), dt);
  const float t = _a.time;
  // A slow breeze, a constant drift backward, drag against the motion and the wind together keep
  // the tail moving and trailing.
  const Vector3 scarf_acc = Vector3(1.2f * std::sin(1.7f * t), 0.0f, 0.8f * std::cos(1.1f * t)) - _f.fwd * 1.5f -
                            vel * 0.6f + c.env_wind * 1.2f;
  _scarf_chain.step(_f.spine.xform(kScarfRoot), dt, scarf_acc);
  // Gear shakes along with a trembling body, on top of the wind.
  Vector3 pendant_acc = c.env_wind * 0.6f;
  if (_a.body_tremble > 0.05f) pendant_acc += _jitter(4.0f, 35.0f) * (6.0f * _a.body_tremble);
  for (Pendant& p : _pendants) p.chain.step(_pendant_root(p), dt, pendant_acc);
}

Vector3 ClimberVisual::_gesture_target(float s, const Vector3& shoulder, const Vector3& fwd,
                                       const Vector3& right) const {
  // Time since the gesture began, found from the countdown. The arm rises over the first 0.18 s by
  // scaling its offset from the shoulder.
  const float age = gesture_time(_a.gesture) - _a.gesture_t;
  const float raise = eng::clamp(age / 0.18f, 0.0f, 1.0f);
  if (_a.gesture == "point") {
    const Vector3 d = _a.gesture_point - shoulder;
    // A point within 5 cm of the shoulder gives no clear direction, so the arm points forward.
    const Vector3 dir = glm::length(d) < 0.05f ? fwd : glm::normalize(d);
    return shoulder + dir * (raise * 0.66f);
  }
  if (_a.gesture == "wave")
    return shoulder + (kUp * 0.5f + right * ((0.22f + 0.17f * std::sin(13.0f * age)) * s) + fwd * 0.05f) * raise;
  // Serves reach and every other kind: the hand is held high and quivers quickly, while the wave
  // above swings wider and slower.
  return shoulder + (kUp * 0.58f + right * ((0.12f + 0.04f * std::sin(22.0f * age)) * s) + fwd * 0.12f) * raise;
}

// The first matching case decides the hand: grip, reach, gesture, burn, chalk, rope, otherwise
// loose. The order matters, since a hand on a hold must stay there whatever else is running. A
// decided hand is solved with two bones and a loose one is pulled toward a rest point.
void ClimberVisual::_simulate_arm(Climber& c, int side, float dt, float hs, bool climbing, bool falling,
                                  bool on_rope) {
  const auto i = static_cast<std::size_t>(side);
  const float s = side_sign(side);
  const float fs = static_cast<float>(side);
  const Vector3 fwd = _f.fwd;
  const Vector3 right = _f.right;
  const Vector3 shoulder = _shoulder(_f, side);
  VerletChain& arm = _arm_chain[i];
  const HandGrip& hand = c.hands[i];
  const float t = _a.time;
  arm.step(shoulder, dt);

  // Elbows point outward, down and a little back unless a case sets its own pole.
  const Vector3 default_pole = right * (0.8f * s) + kDown * 0.5f - fwd * 0.3f;
  bool posed = true;
  Vector3 target(0.0f);
  Vector3 pole = default_pole;
  const float chalk_time = std::max(cfg.chalk_time, 0.01f);
  if (hand.is_gripped()) {
    const Vector3 n = hand.anchor_normal;
    // The wrist stays 6 cm off the surface along its normal. As slip goes to 1 it moves a further
    // 3.5 cm out and 5 cm down, so the hand visibly slides before it lets go.
    target = hand.anchor_world + n * 0.06f + (n * 0.035f + kDown * 0.05f) * hand.slip;
    // The hand shakes by about 7 mm at tremble 1 and the pole far more, so the elbow shows most of
    // the strain.
    if (_a.tremble[i] > 0.01f) {
      target += _jitter(3.1f * fs, 46.0f) * (0.007f * _a.tremble[i]);
      pole += _jitter(1.7f * fs + 5.0f, 29.0f) * (0.9f * _a.tremble[i]);
    }
  } else if (hand.is_reaching()) {
    target = hand.reach_point;
  } else if (_a.gesture_t > 0.0f && _a.gesture_side == side) {
    target = _gesture_target(s, shoulder, fwd, right);
    pole = right * (0.8f * s) + kDown * 0.4f - fwd * 0.2f;
  } else if (_a.burn[i] > 0.0f) {
    // Runs from 0 to 1 over the burn. For the first 16 % the hand is snatched up and back, then it
    // is waved in front of the face.
    const float bt = 1.0f - _a.burn[i] / BURN_TIME;
    if (bt < 0.16f) {
      target = shoulder + kUp * 0.42f + right * (0.34f * s) - fwd * 0.2f;
    } else {
      target = _head_point() + fwd * 0.2f + kDown * 0.12f +
               right * (0.06f * s + 0.035f * std::sin(38.0f * t + 1.7f * fs)) +
               kUp * (0.025f * std::abs(std::sin(19.0f * t)));
    }
    pole = right * (0.7f * s) + kDown * 0.6f;
  } else if (hand.chalk_timer > 0.0f && hand.chalk_timer < 0.88f * cfg.chalk_time) {
    // The pose starts once 12 % of the chalk time has passed. The hand travels to the bag until
    // 0.4, dips in until 0.6, then shakes off above it. With a time of 1 s and 0.5 s left it is
    // already about 1 cm above the bag point.
    const float ct = 1.0f - hand.chalk_timer / chalk_time;
    const Vector3 bag = get_chalk_bag_world();
    if (ct < 0.4f) {
      target = eng::lerp(shoulder + kDown * 0.45f, bag + kUp * 0.1f, eng::smoothstep(0.0f, 0.4f, ct));
    } else if (ct < 0.6f) {
      target = bag + kUp * eng::lerp(0.1f, -0.02f, eng::smoothstep(0.4f, 0.55f, ct));
    } else {
      target = bag + kUp * 0.12f - fwd * 0.08f + right * (0.03f * std::sin(30.0f * t));
    }
    pole = right * (0.6f * s) + kDown * 0.3f - fwd * 0.5f;
  } else if (on_rope) {
    // The hands sit 0.56 m and 0.76 m up the rope from the harness. While pulling they move by 0.1
    // m in opposite phase, hand over hand.
    float along = side == 0 ? 0.56f : 0.76f;
    if (c.last_input.pull) along += 0.1f * std::sin(8.0f * t + kPi * fs);
    const Vector3 harness = get_harness_world();
    target = harness + _rope_dir(c, harness) * along + right * (0.02f * s);
  } else {
    posed = false;
  }

  // Ramps in about 0.11 s, so switching between a solved and a loose arm blends rather than snaps.
  _a.arm_hard[i] = eng::move_toward(_a.arm_hard[i], posed ? 1.0f : 0.0f, 9.0f * dt);
  bool shaking = false;
  if (posed) {
    const TwoBone tb = solve_two_bone(shoulder, target, UPPER_ARM, FOREARM, pole);
    const Vector3 pose[3] = {shoulder, tb.joint, tb.end};
    arm.set_pose(pose, 3, _a.arm_hard[i], c.get_body_velocity(), dt);
  } else {
    // A free hand that is below full strength and past its recovery delay shakes itself out, but
    // not on the ground or in the air.
    shaking = climbing && hand.strength < cfg.hand_max_strength - 0.5f && hand.recover_delay <= 0.0f;
    Vector3 rest;
    float k = 2.5f;
    switch (c.state) {
      case Climber::GROUNDED: {
        // Half a cycle apart from the leg on the same side, as in natural walking, with full swing
        // from 4 m/s.
        const float swing = (side == 0 ? std::sin(_a.gait + kPi) : std::sin(_a.gait)) * eng::clamp(hs / 4.0f, 0.0f, 1.0f);
        rest = shoulder + kDown * 0.52f + right * (0.1f * s) + fwd * (0.22f * swing);
        k = 20.0f;
        break;
      }
      case Climber::AIRBORNE: {
        const float flap = falling ? 0.12f * std::sin(14.0f * t + 2.0f * fs) : 0.0f;
        rest = shoulder + kUp * (0.25f + flap) + right * (0.38f * s);
        k = 6.0f;
        break;
      }
      case Climber::MANTLING:
        rest = shoulder + fwd * 0.35f + kDown * 0.3f + right * (0.05f * s);
        k = 14.0f;
        break;
      default:
        rest = shoulder + kDown * 0.5f + right * (0.18f * s);
        k = 2.5f;
        break;
    }
    // Replaces the rest point of the state chosen above. The amplitude follows _a.shake, which
    // rises over a quarter of a second.
    if (shaking) {
      const float ph = 21.0f * t + 1.3f * fs;
      rest = shoulder + kDown * 0.55f + right * (0.24f * s) - fwd * 0.05f +
             (right * (0.09f * std::sin(ph)) + fwd * (0.05f * std::cos(ph / 2.0f))) * _a.shake[i];
      k = 24.0f;
    }
    // Just after a slip the arm is thrown up and back, then returns as the kick fades. The floor
    // on k keeps the fling quick in states with a slack pull.
    if (_a.slip_kick[i] > 0.0f) {
      const Vector3 flung = shoulder + kUp * 0.35f + right * (0.3f * s) - fwd * 0.2f;
      rest = eng::lerp(rest, flung, _a.slip_kick[i]);
      k = std::max(k, 12.0f);
    }
    // Point 2 is the hand. Pulling it can change the bone lengths, so the solve must come
    // afterwards.
    arm.pull_point(2, rest, eng::smoothing_factor(k, dt));
    arm.solve();
  }
  // Updated for posed arms as well, so the shake dies away there. _place_hand reads it for the
  // finger curl.
  _a.shake[i] = eng::move_toward(_a.shake[i], shaking ? 1.0f : 0.0f, 4.0f * dt);
}

// Feet are solved on the ground, on a wall, when tucked and for the kicking leg. In the other
// cases the leg only swings on its chain under wind and, in a fall, an alternating paddle.
void ClimberVisual::_simulate_leg(Climber& c, int side, float dt, float hs, bool falling) {
  const auto i = static_cast<std::size_t>(side);
  const float s = side_sign(side);
  const float fs = static_cast<float>(side);
  const Vector3 fwd = _f.fwd;
  const Vector3 right = _f.right;
  const Vector3 hip = _hip(_f, side);
  const float t = _a.time;
  VerletChain& leg = _leg_chain[i];

  // Leg shake starts once body tremble passes about 0.11; only the wall pose uses it.
  const float lt = eng::clamp(1.4f * _a.body_tremble - 0.15f, 0.0f, 1.0f);
  Vector3 acc = c.env_wind * 0.9f;
  if (falling) acc += fwd * (25.0f * std::sin(16.0f * t + kPi * fs));
  leg.step(hip, dt, acc);

  const bool tucked = c.legs_tucked && c.state != Climber::GROUNDED && c.state != Climber::WALL;
  // The kick belongs to the right leg and overrides a tuck or a stance.
  const bool kicking = _a.kick_t > 0.0f && side == 1;
  const bool posed = c.state == Climber::GROUNDED || c.state == Climber::WALL || tucked || kicking;
  // Must be updated before the early return, so a dangling leg loses its hold gradually and the
  // next pose fades in from there.
  _a.leg_hard[i] = eng::move_toward(_a.leg_hard[i], posed ? 1.0f : 0.0f, (tucked || kicking ? 14.0f : 7.0f) * dt);
  if (!posed) return;

  Vector3 foot;
  Vector3 pole;
  if (kicking) {
    // Rises from 0 to 1 and back during the kick: the foot goes from 0.08 m to 0.40 m forward and
    // returns.
    const float k = std::sin(kPi * eng::clamp(1.0f - _a.kick_t / KICK_TIME, 0.0f, 1.0f));
    foot = hip + fwd * (0.08f + 0.32f * k) + kDown * (0.36f - 0.16f * k);
    pole = fwd + kUp * 0.4f;
  } else if (tucked) {
    foot = hip + fwd * 0.16f + kDown * 0.1f + right * (0.05f * s);
    pole = fwd * 0.8f + kUp * 0.6f;
  } else if (c.state == Climber::GROUNDED) {
    const Vector3 pos = c.global_position();
    // Just after leaving the contact, with no ground point to trust, the foot is held 0.4 m below
    // the hip.
    const float ground_y = c.grounded ? c.ground_point.y : hip.y - 0.4f;
    const Vector3 vel = c.get_body_velocity();
    // The steps follow the direction of travel, not of facing, so walking sideways looks right.
    // Below 0.3 m/s the division is avoided.
    const Vector3 dir = hs > 0.3f ? Vector3(vel.x, 0.0f, vel.z) / hs : fwd;
    const float phase = side == 0 ? _a.gait : _a.gait + kPi;
    const float amount = eng::clamp(hs / 4.0f, 0.0f, 1.0f);
    const Vector3 base = pos + right * (0.1f * s);
    // The sine moves the foot 0.2 m either way and the cosine lifts it while it moves forward; on
    // the way back it stays down. The 0.07 m keeps the ankle above the ground.
    foot = Vector3(base.x, ground_y + 0.07f, base.z) + dir * (0.2f * amount * std::sin(phase)) +
           kUp * (0.13f * amount * std::max(0.0f, std::cos(phase)));
    pole = fwd + kUp * 0.2f;
  } else {
    const Vector3 n = c.wall_normal;
    Vector3 want = hip + kDown * 0.22f - n * 0.35f + right * (0.07f * s);
    // The left foot stands 0.14 m higher than the right, with a slow sway and, under strain, a
    // fast shake.
    want.y += (side == 0 ? 0.09f : -0.05f) + 0.02f * std::sin(1.3f * t + fs) + 0.028f * lt * std::sin(41.0f * t + kPi * fs);
    // Drops the point onto the wall plane through wall_point, which needs a unit normal. The next
    // line moves the ankle 7 cm out from it.
    want -= n * glm::dot(want - c.wall_point, n);
    foot = want + n * 0.07f;
    pole = right * (0.7f * s) + kUp * 0.3f - n * 0.3f;
  }
  const TwoBone tb = solve_two_bone(hip, foot, THIGH, SHIN, pole);
  const Vector3 pose[3] = {hip, tb.joint, tb.end};
  leg.set_pose(pose, 3, _a.leg_hard[i], c.get_body_velocity(), dt);
}

// --- meshes ------------------------------------------------------------------------------------

void ClimberVisual::_apply_meshes(Climber& c, float dt) {
  // Only reads the chains, so it can run in a frame without sub-steps. The direction keeps every
  // limb mesh turned the same way about its length.
  const Vector3 fwd = _f.fwd;
  for (int side = 0; side < 2; ++side) {
    const auto i = static_cast<std::size_t>(side);
    const auto& arm = _arm_chain[i].points;
    _place_segment(_upper_arms[i].get(), arm[0], arm[1], UPPER_ARM, fwd);
    _place_segment(_forearms[i].get(), arm[1], arm[2], FOREARM, fwd);
    _place_hand(c, side, dt);
    const auto& leg = _leg_chain[i].points;
    _place_segment(_thighs[i].get(), leg[0], leg[1], THIGH, fwd);
    _place_segment(_shins[i].get(), leg[1], leg[2], SHIN, fwd);
    if (eng::MeshInstance3D* boot = _boots[i].get()) {
      // Pitches the toes down: 0.5 rad, about 29°, to stand on a wall and half of that when
      // hanging, airborne or on the rope. The boot follows the heading alone, so it does not tilt
      // with the body.
      float tip = 0.0f;
      if (c.state == Climber::WALL) tip = 0.5f;
      else if (c.state == Climber::HANGING || c.state == Climber::AIRBORNE || c.state == Climber::ROPE) tip = 0.25f;
      const Basis b = Basis(kUp, c.facing_yaw) * Basis(Vector3(1, 0, 0), -tip);
      boot->set_global_transform(Transform3D(b, leg[2] + b.xform(Vector3(0.0f, -0.02f, -0.04f))));
    }
  }

  // The pack pivot swings toward its chain, up to 35°.
  if (eng::Node3D* pivot = _pack_pivot.get()) {
    // Rest is down and slightly back, so a pack hanging in its usual place has no swing.
    const Vector3 rest = glm::normalize(_f.basis.xform(Vector3(0.0f, -1.0f, 0.15f)));
    const Vector3 actual = _pack_chain.points[1] - _pack_chain.points[0];
    const Basis b = swing_basis(_f.basis, rest, actual, eng::deg_to_rad(35.0f));
    pivot->set_global_transform(Transform3D(b, _f.spine.xform(kPackLocal)));
  }
  _place_segment(_mug.get(), _mug_chain.points[0], _mug_chain.points[1], 0.07f, fwd, true);
  for (std::size_t k = 0; k < _scarf.size(); ++k)
    _place_segment(_scarf[k].get(), _scarf_chain.points[k], _scarf_chain.points[k + 1], 0.1f, fwd);
  // Read after the pivot was placed above, so gear on the pack uses this frame's swing.
  const Basis pack_basis = _pack_pivot_world().basis.orthonormalized();
  for (Pendant& p : _pendants) {
    eng::Node3D* holder = p.holder.get();
    if (!holder) continue;
    const Basis attach = p.on_pack ? pack_basis : _f.basis;
    // Straight down in the frame it is attached to counts as rest, so the limit is measured from
    // the body and not from gravity.
    const Basis b = swing_basis(attach, -attach.y(), p.chain.points[1] - p.chain.points[0], p.limit);
    holder->set_global_transform(Transform3D(b, p.chain.points[0]));
  }
  if (eng::Node3D* coil = _coil.get()) {
    const auto* view = dynamic_cast<const IBelayRopeView*>(c.tether.get());
    // The coil shrinks as rope is paid out, to 0.55 of its size at the full length. Without a rope
    // view it stays whole.
    const float ratio = view ? eng::clamp01(view->get_paid_out_ratio()) : 0.0f;
    coil->set_scale(Vector3(1.0f - 0.45f * ratio));
  }
}

// --- hands -------------------------------------------------------------------------------------

float ClimberVisual::wanted_curl(const HandGrip& hand, int state, float shake, float tremble, float time,
                                 float max_strength) {
  // Curl 0 is an open hand and larger values close it; _place_hand turns it into finger angles. A
  // normal hold gives 1.25, a sloper 0.45 for a flat palm. At half strength without slip a normal
  // hold gives 1.125, and a full slip opens the fingers to 0.05. The order of cases matches the
  // arm's, with a grip first.
  const float fs = static_cast<float>(hand.side);
  if (hand.is_gripped()) {
    float hold = 1.25f;
    if (hand.surface == static_cast<int>(Hold::Surface::SLOPER)) hold = 0.45f;
    else if (hand.surface_rest) hold = 1.4f;
    const float f = 1.0f - hand.strength / std::max(max_strength, 1.0f);
    return eng::lerp(hold * (1.0f - 0.2f * f), 0.05f, eng::clamp01(hand.slip)) +
           0.08f * tremble * std::sin(50.0f * time + fs);
  }
  if (hand.is_reaching()) return 0.1f;
  if (hand.chalk_timer > 0.0f) return 0.8f + 0.3f * std::sin(30.0f * time);
  if (state == Climber::ROPE) return 1.5f;
  if (shake > 0.05f) return 0.35f + 0.35f * shake * std::sin(21.0f * time + 1.3f * fs + 1.0f);
  return 0.55f;
}

Color ClimberVisual::chalk_tint(const Color& palm, float chalk) {
  // Full chalk covers 88 % of the palm colour, so glove or skin still shows through.
  return palm.lerp(COL_CHALK, 0.88f * eng::clamp01(chalk));
}

// Turns the wrist to suit what the hand does, smooths that turn over time, then bends the fingers.
// It runs once per frame after the chains, not in each sub-step.
void ClimberVisual::_place_hand(Climber& c, int side, float dt) {
  const auto i = static_cast<std::size_t>(side);
  const float s = side_sign(side);
  const HandGrip& hand = c.hands[i];
  const auto& arm = _arm_chain[i].points;
  const Vector3 fwd = _f.fwd;
  const Vector3 right = _f.right;

  const Vector3 fd = normalized_or(arm[2] - arm[1], kDown, 0.000001f);
  Vector3 y = fd;
  Vector3 back = right * s;
  if (hand.is_gripped()) {
    // The back of the hand faces away from the surface, so the palm lies on it, and the fingers
    // follow the forearm within that plane. A forearm pointing almost straight at the surface
    // leaves no such direction, and the body's forward is used.
    const Vector3 n = hand.anchor_normal;
    y = remove_along(fd, n);
    if (glm::length(y) < 0.1f) y = remove_along(fwd, n);
    back = n;
  } else if (hand.is_reaching() || hand.chalk_timer > 0.0f || c.state == Climber::ROPE) {
    // The back faces the climber, so the palm looks forward.
    back = -fwd;
  }
  const float curl = wanted_curl(hand, c.state, _a.shake[i], _a.tremble[i], _a.time, cfg.hand_max_strength);

  // The wanted wrist basis, with fixed fallbacks for degenerate directions.
  y = normalized_or(y, kDown, 0.0001f);
  // The back direction must be at right angles to the fingers. When it runs along them the
  // backward direction is tried, then any perpendicular.
  Vector3 z = remove_along(back, y);
  if (glm::length(z) < 0.01f) z = remove_along(-fwd, y);
  if (glm::length(z) < 0.01f) z = side_axis(y);
  z = glm::normalize(z);
  const Vector3 x = glm::normalize(glm::cross(y, z));
  const eng::Quaternion wanted = Basis(x, y, z).orthonormalized().get_quaternion();
  // Blending quaternions avoids a jump when the hand changes from one case to another.
  _a.hand_basis[i] = eng::slerp(_a.hand_basis[i], wanted, eng::smoothing_factor(20.0f, dt));
  const Basis hb(_a.hand_basis[i]);
  if (eng::Node3D* wrist = _hands[i].get()) wrist->set_global_transform(Transform3D(hb, arm[2] - hb.y() * 0.03f));

  _a.curl[i] = eng::smooth_toward(_a.curl[i], curl, 14.0f, dt);
  const float cl = _a.curl[i];
  // Fingers spread by up to 0.12 rad when open and close up by curl 1, although they can bend
  // further than that.
  const float open = 1.0f - eng::clamp01(cl);
  for (int f = 0; f < 3; ++f) {
    const auto k = static_cast<std::size_t>(f);
    const float spread = static_cast<float>(f - 1) * 0.12f * open;
    if (eng::Node3D* base = _finger_base[i][k].get()) base->set_rotation(Vector3(-0.8f * cl, 0.0f, -spread));
    if (eng::Node3D* tip = _finger_tip[i][k].get()) tip->set_rotation(Vector3(-0.95f * cl, 0.0f, 0.0f));
  }
  if (eng::Node3D* thumb = _thumbs[i].get())
    thumb->set_rotation(Vector3(-0.7f * cl, 0.0f, s * eng::lerp(0.9f, 0.35f, eng::clamp01(cl))));

  // Repaints only after a visible change of chalk. apply_outfit sets the shown value to -1 to
  // force a repaint, because a value of zero or more then differs by at least 1.
  if (std::abs(hand.chalk - _a.hand_chalk_shown[i]) > 0.01f) {
    _a.hand_chalk_shown[i] = hand.chalk;
    if (_hand_mat[i]) _hand_mat[i]->set_param("albedo", chalk_tint(_a.palm_color, hand.chalk));
  }
}

// --- face --------------------------------------------------------------------------------------

eng::Vector2 ClimberVisual::look_angles(const Vector3& d) {
  // Takes a unit direction in body space, where -z is straight ahead and gives zero yaw; a target
  // to the right gives negative yaw. Yaw stops at 1 rad each way and pitch between -0.6 and 0.5.
  // The inner clamp keeps rounding from pushing asin out of its range.
  const float yaw = eng::clamp(std::atan2(-d.x, -d.z), -1.0f, 1.0f);
  const float pitch = eng::clamp(std::asin(eng::clamp(d.y, -1.0f, 1.0f)), -0.6f, 0.5f);
  return {yaw, pitch};
}

// Later rules override earlier ones for the eyes: blink, then strain, then panic, and exhaustion
// last. Strain 0.8 narrows open eyes from 1.35 to about 0.74, while panic widens them toward 1.8.
ClimberVisual::FaceLook ClimberVisual::face_look(float strain, float panic, float pant, float blink, bool exhausted,
                                                 float body_tremble, float time) {
  FaceLook look;
  float h = 1.35f * (1.0f - 0.9f * blink);
  float w = 0.85f;
  h = eng::lerp(h, 0.5f, eng::clamp(1.4f * strain - 0.4f, 0.0f, 1.0f));
  if (panic > 0.3f) {
    h = eng::lerp(h, 1.8f, panic);
    w = eng::lerp(w, 1.1f, panic);
  }
  if (exhausted) h = 0.25f;
  look.eyes = Vector3(w, h, 0.6f);

  // Panic from 0.4 up opens the mouth and so hides the teeth, even under full strain. Exactly one
  // of the two is shown.
  const bool gritted = strain > 0.45f && panic < 0.4f;
  look.teeth_shown = gritted;
  look.mouth_shown = !gritted;
  if (panic >= 0.4f) {
    look.mouth = Vector3(0.8f, 1.0f, 0.45f) * eng::lerp(0.8f, 1.2f, panic);
  } else if (pant > 0.2f) {
    look.mouth = Vector3(0.9f, 0.55f + 0.35f * pant * std::abs(std::sin(7.0f * time)), 0.45f);
  } else {
    look.mouth = kMouthRest;
  }
  if (gritted)
    look.teeth = Vector3(1.0f + 0.15f * strain, 1.0f + 0.2f * strain + 0.08f * body_tremble * std::sin(40.0f * time), 1.0f);
  return look;
}

void ClimberVisual::_update_face(Climber& c, float dt) {
  // Look.
  const Vector3 ld = c.last_input.look_dir;
  // A missing look direction has length zero and is skipped, so the head keeps its last angles.
  if (glm::dot(ld, ld) > 0.5f) {
    // The basis is orthonormal, so its transpose is its inverse and brings the direction into body
    // space.
    const Vector3 local = _f.basis.transposed().xform(glm::normalize(ld));
    const eng::Vector2 want = look_angles(local);
    const float w = eng::smoothing_factor(8.0f, dt);
    _a.head_yaw = eng::lerp_angle(_a.head_yaw, want.x, w);
    _a.head_pitch = eng::lerp_angle(_a.head_pitch, want.y, w);
  }
  if (eng::Node3D* head = _head.get()) head->set_rotation(Vector3(_a.head_pitch, _a.head_yaw, 0.0f));

  // Blink.
  _a.blink_timer -= dt;
  // The lids close at once and reopen in an eighth of a second; the next blink comes 2 to 4.5 s
  // later.
  if (_a.blink_timer <= 0.0f) {
    _a.blink = 1.0f;
    _a.blink_timer = _rng.randf_range(2.0f, 4.5f);
  }
  _a.blink = eng::move_toward(_a.blink, 0.0f, 8.0f * dt);

  const FaceLook look = face_look(_a.strain, _a.panic, _a.pant, _a.blink, c.exhausted, _a.body_tremble, _a.time);
  for (const auto& e : _eyes)
    if (eng::MeshInstance3D* eye = e.get()) eye->set_scale(look.eyes);
  if (eng::MeshInstance3D* m = _mouth.get()) {
    m->set_visible(look.mouth_shown);
    m->set_scale(look.mouth);
  }
  if (eng::MeshInstance3D* t = _teeth.get()) {
    t->set_visible(look.teeth_shown);
    if (look.teeth_shown) t->set_scale(look.teeth);
  }

  // The big sweat drop slides down the temple.
  if (eng::Node3D* drop = _big_drop.get()) {
    const bool shown = _a.big_drop_amount > 0.02f;
    drop->set_visible(shown);
    if (shown) {
      // Slides 6 cm in about 1.7 s and starts again at the top. The phase stands still while the
      // drop is hidden.
      _a.big_drop_t = eng::posmod(_a.big_drop_t + 0.6f * dt, 1.0f);
      drop->set_position(Vector3(0.19f, 0.22f - 0.06f * _a.big_drop_t, -0.06f));
      drop->set_scale(Vector3(_a.big_drop_amount * (1.0f + 0.06f * std::sin(9.0f * _a.time))));
    }
  }
}

// --- operations --------------------------------------------------------------------------------

void ClimberVisual::play_gesture(const std::string& kind, const Vector3& point) {
  // The right hand is tried first, then the left. If both are on holds or reaching, the request is
  // dropped and a running gesture goes on; otherwise the new one replaces it.
  const Climber* c = climber.get();
  if (!c) return;
  int side = -1;
  for (int s : {1, 0}) {
    const HandGrip& h = c->hands[static_cast<std::size_t>(s)];
    if (!h.is_gripped() && !h.is_reaching()) {
      side = s;
      break;
    }
  }
  if (side < 0) return;
  _a.gesture = kind;
  _a.gesture_side = side;
  _a.gesture_point = point;
  _a.gesture_t = gesture_time(kind);
}

void ClimberVisual::apply_outfit(const eng::Dictionary& equipment) {
  // Works on the completed outfit so that each slot can be compared by name. Before the body
  // exists it returns without storing anything, so the first call after building still sees every
  // slot as changed.
  eng::Dictionary full = K::full_outfit(equipment);
  if (!_built) return;

  auto changed = [&](std::string_view slot) {
    // A slot not yet stored counts as changed, which makes the first call dress the whole body.
    // Later calls rebuild only what differs.
    return !outfit.has(slot) || K::item_in(outfit, slot) != K::item_in(full, slot);
  };
  if (changed("hat")) {
    if (eng::Node3D* slot = _hat_slot.get()) K::build_hat(slot, K::item_in(full, "hat"));
  }
  if (changed("pack")) {
    const std::string pack = K::item_in(full, "pack");
    if (eng::Node3D* slot = _pack_slot.get()) K::build_pack(slot, pack);
    // The coil hangs from the pack, so its root moves with the new pack's shape.
    _pendants[_coil_pendant].local_point = K::pack_coil_point(pack);
  }
  if (changed("gloves")) {
    const std::string gloves = K::item_in(full, "gloves");
    for (const auto& cuff : _cuffs)
      if (eng::Node3D* slot = cuff.get()) K::build_cuff(slot, gloves);
    _a.palm_color = K::palm_color(gloves);
    for (std::size_t i = 0; i < 2; ++i) {
      // The palm is painted plain here; this value makes the next _place_hand mix the chalk back
      // in.
      _a.hand_chalk_shown[i] = -1.0f;
      if (_hand_mat[i]) _hand_mat[i]->set_param("albedo", _a.palm_color);
    }
  }
  if (changed("chalk")) {
    if (eng::Node3D* slot = _chalk_slot.get()) K::build_chalk(slot, K::item_in(full, "chalk"));
  }
  if (changed("rope")) {
    const std::string rope = K::item_in(full, "rope");
    if (eng::Node3D* slot = _coil.get()) K::build_coil(slot, rope);
    const bool shiny = rope == "rope_gold" || rope == "rope_rainbow" || rope == "rope_neon";
    const auto material = Toon::material(K::carabiner_color(rope), OUTLINE, RIM, shiny ? 0.6f : 0.0f);
    for (const auto& cb : _carabiners)
      if (eng::MeshInstance3D* part = cb.get()) part->set_material(material);
  }
  if (changed("jacket")) {
    const Climber* c = climber.get();
    // Without a climber the slot is -1.
    const auto material = Toon::material(K::jacket_color(K::item_in(full, "jacket"), c ? c->team_slot : -1), OUTLINE, RIM);
    for (const auto& j : _jacket)
      if (eng::MeshInstance3D* part = j.get()) part->set_material(material);
  }
  // Stored last, because the comparisons above need the old outfit.
  outfit = std::move(full);
}

// Paints the jacket directly, because apply_outfit would find the same jacket item and skip it.
// Other jackets do not depend on the slot.
void ClimberVisual::on_team_slot(int slot) {
  if (K::item_in(outfit, "jacket") != "jacket_team") return;
  const auto material = Toon::material(K::jacket_color("jacket_team", slot), OUTLINE, RIM);
  for (const auto& j : _jacket)
    if (eng::MeshInstance3D* part = j.get()) part->set_material(material);
}

void ClimberVisual::on_save_changed(std::string_view what) {
  // Other save changes do not touch the outfit, so they are ignored.
  if (what != "equip" && what != "load" && what != "reset") return;
  SaveGame::ensure();
  const Climber* c = climber.get();
  apply_outfit(c ? c->get_outfit() : SaveGame::equipped);
}

// --- event reactions ---------------------------------------------------------------------------

void ClimberVisual::_on_chalked(int side) {
  ClimberFx* f = _fx.get();
  // The side is checked before it is used; the same check guards the other hand events.
  if (!f || side < 0 || side > 1) return;
  f->puff(get_chalk_bag_world() + kUp * 0.05f, 7, 0.075f, 0.35f);
  f->puff(_hand_point(side), 4, 0.05f, 0.25f);
}

void ClimberVisual::_on_gripped(int side, const Vector3& point) {
  const Climber* c = climber.get();
  ClimberFx* f = _fx.get();
  if (!c || !f || side < 0 || side > 1) return;
  const HandGrip& h = c->hands[static_cast<std::size_t>(side)];
  // A puff needs chalk above 0.25 and starts 4 cm off the surface, so it is not hidden inside the
  // hold.
  if (h.chalk > 0.25f) f->puff(point + h.anchor_normal * 0.04f, 2, 0.045f, 0.15f);
}

void ClimberVisual::_on_slipped(int side) {
  const Climber* c = climber.get();
  if (!c || side < 0 || side > 1) return;
  _a.slip_kick[static_cast<std::size_t>(side)] = 1.0f;
  _a.panic = 1.0f;
  if (ClimberFx* f = _fx.get()) {
    // The arguments are rate and seconds, so this asks for five seconds of sweat at once, as a
    // burst.
    f->sweat(_head_point(), 1.0f, 5.0f);
    if (c->hands[static_cast<std::size_t>(side)].chalk > 0.1f) f->puff(_hand_point(side), 3, 0.05f, 0.3f);
  }
}

void ClimberVisual::_on_burned(int side) {
  if (side < 0 || side > 1) return;
  // Starts the arm's burn motion and holds panic up through _frame until it ends.
  _a.burn[static_cast<std::size_t>(side)] = BURN_TIME;
  _a.panic = 1.0f;
  const Vector3 head = _head_point();
  if (ClimberFx* f = _fx.get()) {
    f->puff(_hand_point(side), 6, 0.07f, 0.5f);
    f->sweat(head, 1.0f, 3.0f);
  }
  Sfx::play(this, "yelp", head, -1.0f, _rng.randf_range(0.95f, 1.12f), 30.0f);
  _burn_label(head);
}

void ClimberVisual::_on_caught(float fall) {
  // A longer fall gives a bigger bounce: 2 gives 0.22, and from 5.2 on it stays at 0.38. Resetting
  // the time starts the sine at zero, so the body does not jump.
  _a.boing = eng::clamp(0.12f + 0.05f * fall, 0.12f, 0.38f);
  _a.boing_t = 0.0f;
  _a.panic = 1.0f;
  if (ClimberFx* f = _fx.get()) f->sweat(_head_point(), 1.0f, 4.0f);
}

void ClimberVisual::_burn_label(const Vector3& head) {
  eng::SceneTree* t = tree();
  // Drawn before the tree check, so the random sequence advances the same with or without a tree.
  const bool ouch = _rng.randf() < 0.6f;
  if (!t) return;
  // Added to the scene and not to the climber, so the word stays where the burn happened.
  eng::Node* root = t->current_scene() ? t->current_scene() : t->root();
  auto label = std::make_unique<eng::Label3D>("BurnLabel");
  label->text = ouch ? "Ай!" : "Горячо!";
  label->font_size = 64.0f;
  label->pixel_size = 0.004f;
  label->color = Color(1.0f, 0.45f, 0.2f);
  label->outline_size = 14.0f;
  label->outline_color = Color(0.2f, 0.05f, 0.05f);
  label->no_depth_test = true;
  label->billboard = eng::Label3D::Billboard::ENABLED;
  const Vector3 start = head + kUp * 0.35f;
  label->set_position(start);
  eng::Label3D* l = root->add_child(std::move(label));
  // A 3D parent may have its own transform, so the world position is set again once the label is
  // attached.
  if (l->parent_3d()) l->set_global_position(start);
  // The scene may free the label before the tween ends, so each step looks it up through the
  // handle.
  const eng::Handle<eng::Label3D> h(l);
  auto tween = t->create_tween(l);
  tween->set_parallel(true);
  tween->tween_method(
      [h, start](double k) {
        if (eng::Label3D* lb = h.get()) lb->set_global_position(start + kUp * static_cast<float>(0.6 * k));
      },
      0.0, 1.0, 1.0);
  tween->tween_method(
      [h](double v) {
        if (eng::Label3D* lb = h.get()) lb->set_scale(Vector3(static_cast<float>(v)));
      },
      1.0, 1.4, 0.15);
  tween->tween_method(
      [h](double a) {
        if (eng::Label3D* lb = h.get()) lb->alpha = static_cast<float>(a);
      },
      1.0, 0.0, 1.0);
  tween->delay(0.35);
  tween->set_parallel(false);
  tween->chain();
  // Comes after the parallel steps, so the label is removed once it has risen and faded.
  tween->tween_callback([h] {
    if (eng::Label3D* lb = h.get()) lb->queue_free();
  });
}

}  // namespace tez
