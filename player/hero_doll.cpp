/*
 * Builds a figure from toon parts once, dresses it slot by slot and poses it anew each frame.
 * _build_body creates the nodes and keeps handles to those that change later; apply_outfit refills
 * the slots and recolours parts through these handles, and _animate moves the body through them.
 * The torso, head and pack form one subtree under the spine, while limbs hang from the doll itself
 * and get their place from joint positions computed each frame. The save supplies the outfit in
 * _ready and again on the save events the doll accepts. Pose, wave timer and blink timer are the
 * state that steers the animation.
 */
#include "player/hero_doll.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/gear_catalog.h"
#include "core/save_game.h"
#include "core/toon.h"
#include "player/climber_visual.h"
#include "player/outfit_kit.h"

namespace tez {

namespace {

using eng::Color;
using eng::Vector3;

using CV = ClimberVisual;
using K = OutfitKit;

constexpr float kHandOutline = 0.8f * CV::OUTLINE;
constexpr Vector3 kOne{1.0f, 1.0f, 1.0f};
constexpr Vector3 kNoTurn{0.0f, 0.0f, 0.0f};
// The eye's rest scale; a blink squeezes its height to this fraction.
constexpr Vector3 kEyeScale{0.85f, 1.35f, 0.6f};
// An open eye has a height scale of 1.35, and a shut one 1.35 * 0.15 = 0.2025; width and depth
// stay the same.
constexpr float kBlinkSqueeze = 0.15f;

const Vector3 kHarnessHolders[] = {{-0.19f, -0.33f, 0.02f}, {-0.16f, -0.34f, -0.09f}, {-0.17f, -0.34f, 0.11f}};

eng::Node3D* add_node(eng::Node* parent, std::string name, const eng::Transform3D& t = eng::Transform3D()) {
  auto* n = parent->make_child<eng::Node3D>(std::move(name));
  n->set_transform(t);
  return n;
}

}  // namespace

HeroDoll::HeroDoll(std::string name) : eng::Node3D(std::move(name)) {}

// --- building ----------------------------------------------------------------------------------

eng::MeshInstance3D* HeroDoll::_add_carabiner(eng::Node3D* parent, const eng::Vector3& at, const eng::Color& gate) {
  eng::Node3D* holder = add_node(parent, "Carabiner", eng::Transform3D(at));
  // Only the ring is returned, so a later change of rope recolours the ring and leaves the gate
  // its own colour.
  eng::MeshInstance3D* body =
      K::part(holder, K::torus(0.011f, 0.026f), {0, -0.03f, 0}, CV::COL_METAL, {0.62f, 1, 1}, {90, 0, 90});
  K::part(holder, K::box({0.012f, 0.034f, 0.016f}), {0, -0.03f, 0.016f}, gate, kOne, kNoTurn, 0.006f);
  return body;
}

void HeroDoll::_build_body() {
  // Both _ready and apply_outfit call this, so the flag keeps a second call from adding a second
  // set of parts.
  if (_built) return;
  _built = true;
  // A starting colour only: apply_outfit replaces the material on all five jacket parts the first
  // time it runs.
  const Color jacket = K::jacket_color(GearCatalog::default_in("jacket"));

  // Upper body.
  eng::Node3D* spine = add_node(this, "Spine");
  _spine = spine;
  _jacket[0] = K::part(spine, K::capsule(0.17f, 0.46f), {0, -0.2f, 0}, jacket, kOne, kNoTurn, CV::OUTLINE);
  K::part(spine, K::sphere(0.155f), {0, -0.37f, 0}, CV::COL_PANTS, {1.1f, 0.75f, 0.95f}, kNoTurn, CV::OUTLINE);
  K::part(spine, K::torus(0.15f, 0.2f), {0, -0.3f, 0}, CV::COL_BELT, kOne, kNoTurn, CV::OUTLINE);
  K::part(spine, K::box({0.07f, 0.05f, 0.02f}), {0, -0.3f, -0.195f}, CV::COL_METAL, kOne, kNoTurn, CV::OUTLINE);
  K::part(spine, K::torus(0.09f, 0.15f), {0, 0.03f, 0}, CV::COL_SCARF, kOne, kNoTurn, CV::OUTLINE);
  K::part(spine, K::box({0.09f, 0.2f, 0.025f}), {0.07f, -0.07f, -0.16f}, CV::COL_SCARF, kOne, {-12, 0, 8}, CV::OUTLINE);
  for (int i = 0; i < 3; ++i) _carabiners[i] = _add_carabiner(spine, kHarnessHolders[i], CV::COL_GATES[i]);

  // Head and face.
  eng::Node3D* head = add_node(spine, "Head", eng::Transform3D(Vector3(0, 0.08f, 0)));
  // The head's parent is the spine, so it inherits breathing, lean and sway, and _animate sets
  // only its own rotation on top.
  _head = head;
  K::part(head, K::sphere(0.2f), {0, 0.17f, 0}, CV::COL_SKIN, kOne, kNoTurn, CV::OUTLINE);
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    _eyes[side] = K::part(head, K::sphere(0.032f), {0.072f * s, 0.2f, -0.178f}, CV::COL_EYES, kEyeScale, kNoTurn, 0.0f);
    K::part(head, K::sphere(0.032f), {0.12f * s, 0.13f, -0.155f}, CV::COL_CHEEKS, {1.2f, 0.7f, 0.5f}, kNoTurn, 0.0f);
  }
  K::part(head, K::sphere(0.045f), {0, 0.15f, -0.2f}, CV::COL_NOSE, kOne, kNoTurn, 0.0f);
  K::part(head, K::torus(0.018f, 0.034f), {0, 0.095f, -0.172f}, CV::COL_MOUTH, {1.2f, 1, 0.5f}, {80, 0, 0}, 0.0f);
  _hat_slot = add_node(head, "Hat");

  // Pack, its carabiners and the rope coil.
  eng::Node3D* pack_pivot = add_node(spine, "PackPivot");
  _pack_slot = add_node(pack_pivot, "Pack");
  for (int i = 0; i < 3; ++i) {
    const Vector3 at(-0.235f, -0.03f - 0.1f * static_cast<float>(i), 0.16f);
    // Entries 3 to 5 follow the three on the harness. The gate colours are shifted by one, giving
    // colours 1, 2, 0 here against 0, 1, 2 there.
    _carabiners[3 + i] = _add_carabiner(pack_pivot, at, CV::COL_GATES[(i + 1) % 3]);
  }
  // The coil sits beside the pack slot rather than inside it. A new pack therefore only moves this
  // holder, and a new rope only refills the coil slot.
  eng::Node3D* coil_holder = add_node(pack_pivot, "CoilHolder",
                                      eng::Transform3D(K::pack_coil_point(GearCatalog::default_in("pack"))));
  _coil_holder = coil_holder;
  K::part(coil_holder, K::box({0.05f, 0.12f, 0.02f}), {0, -0.05f, 0}, CV::COL_BELT, kOne, kNoTurn, CV::OUTLINE);
  _coil_slot = add_node(coil_holder, "Coil", eng::Transform3D(Vector3(0, -0.17f, 0.02f)));

  _chalk_slot = add_node(spine, "Chalk", K::part_transform({0.19f, -0.35f, 0.05f}, kOne, {0, 0, 6}));

  // Arms, hands and legs hang from the doll itself and are placed every frame.
  const char* sides[2] = {"L", "R"};
  for (int side = 0; side < 2; ++side) {
    const std::string tag = sides[side];
    auto* upper = K::part(this, K::capsule(0.065f, 0.385f), Vector3(0.0f), jacket, kOne, kNoTurn, CV::OUTLINE);
    upper->set_name("UpperArm" + tag);
    auto* fore = K::part(this, K::capsule(0.058f, 0.378f), Vector3(0.0f), jacket, kOne, kNoTurn, CV::OUTLINE);
    fore->set_name("Forearm" + tag);
    _upper_arms[side] = upper;
    _forearms[side] = fore;
    // Index 0 is the torso, so the left arm takes entries 1 and 2 and the right arm 3 and 4.
    _jacket[1 + 2 * side] = upper;
    _jacket[2 + 2 * side] = fore;

    eng::Node3D* hand = add_node(this, "Hand" + tag);
    _hands[side] = hand;
    _cuffs[side] = add_node(hand, "Cuff" + tag);
    const float t = side == 0 ? 1.0f : -1.0f;
    // Each hand owns five consecutive entries: palm, three fingers, thumb. The left hand starts at
    // 0 and the right at 5, so the right thumb is entry 9.
    const std::size_t base = 5 * static_cast<std::size_t>(side);
    _hand_parts[base] =
        K::part(hand, K::sphere(0.058f), {0, 0.045f, 0}, CV::COL_SKIN, {1.12f, 0.95f, 0.62f}, kNoTurn, kHandOutline);
    for (int i = 0; i < 3; ++i) {
      // The fingers lie at x = -0.036, 0 and 0.036, centred on the palm.
      _hand_parts[base + 1 + i] = K::part(hand, K::capsule(0.02f, 0.09f), {0.036f * float(i - 1), 0.115f, -0.012f},
                                          CV::COL_SKIN, kOne, {-25, 0, 0}, kHandOutline);
    }
    // The sign of t mirrors both the offset and the tilt of the thumb, which makes the two hands
    // mirror images.
    _hand_parts[base + 4] = K::part(hand, K::capsule(0.021f, 0.07f), {0.05f * t, 0.06f, -0.025f}, CV::COL_SKIN, kOne,
                                    {-20, 0, 50 * t}, kHandOutline);

    auto* thigh = K::part(this, K::capsule(0.078f, 0.356f), Vector3(0.0f), CV::COL_PANTS, kOne, kNoTurn, CV::OUTLINE);
    thigh->set_name("Thigh" + tag);
    auto* shin = K::part(this, K::capsule(0.07f, 0.34f), Vector3(0.0f), CV::COL_PANTS, kOne, kNoTurn, CV::OUTLINE);
    shin->set_name("Shin" + tag);
    auto* boot = K::part(this, K::box({0.14f, 0.11f, 0.23f}), Vector3(0.0f), CV::COL_BOOTS, kOne, kNoTurn, CV::OUTLINE);
    boot->set_name("Boot" + tag);
    _thighs[side] = thigh;
    _shins[side] = shin;
    _boots[side] = boot;
  }

  // The mug beside the right hand while sitting.
  eng::Node3D* mug = add_node(this, "Mug");
  _mug = mug;
  K::part(mug, K::cylinder(0.045f, 0.09f, -1.0f, 12), Vector3(0.0f), CV::COL_METAL, kOne, kNoTurn, CV::OUTLINE);
  K::part(mug, K::torus(0.018f, 0.03f), {0.05f, 0, 0}, CV::COL_METAL, kOne, {90, 0, 0}, CV::OUTLINE);
  K::part(mug, K::cylinder(0.038f, 0.01f, -1.0f, 12), {0, 0.04f, 0}, Color(0.45f, 0.25f, 0.15f), kOne, kNoTurn, 0.0f);
}

// --- dressing ----------------------------------------------------------------------------------

void HeroDoll::apply_outfit(const eng::Dictionary& outfit) {
  // Building first lets this be called before the doll is ready. An outfit applied that early does
  // not last, since _ready dresses the doll from the save.
  _build_body();
  eng::Dictionary full = K::full_outfit(outfit);

  // Compares with the outfit still stored from the last call. On the first call that dictionary is
  // empty, so every slot counts as changed.
  auto changed = [&](std::string_view slot) {
    return !_outfit.has(slot) || K::item_in(_outfit, slot) != K::item_in(full, slot);
  };

  if (changed("hat")) {
    if (auto* slot = _hat_slot.get()) K::build_hat(slot, K::item_in(full, "hat"));
  }
  if (changed("pack")) {
    const std::string pack = K::item_in(full, "pack");
    if (auto* slot = _pack_slot.get()) K::build_pack(slot, pack);
    // The attachment point of the coil depends on the pack, so it has to move along with it.
    if (auto* holder = _coil_holder.get()) holder->set_position(K::pack_coil_point(pack));
  }
  if (changed("gloves")) {
    const std::string gloves = K::item_in(full, "gloves");
    for (const auto& cuff : _cuffs)
      if (auto* slot = cuff.get()) K::build_cuff(slot, gloves);
    // One material is shared by all ten hand parts and replaces the skin colour they were built
    // with.
    const auto material = Toon::material(K::palm_color(gloves), kHandOutline, CV::RIM);
    for (const auto& p : _hand_parts)
      if (auto* part = p.get()) part->set_material(material);
  }
  if (changed("chalk")) {
    if (auto* slot = _chalk_slot.get()) K::build_chalk(slot, K::item_in(full, "chalk"));
  }
  if (changed("rope")) {
    const std::string rope = K::item_in(full, "rope");
    if (auto* slot = _coil_slot.get()) K::build_coil(slot, rope);
    // The rope choice also colours all six carabiner rings, and the gold rope alone adds gloss to
    // them.
    const float gloss = rope == "rope_gold" ? 0.6f : 0.0f;
    const auto material = Toon::material(K::carabiner_color(rope), CV::OUTLINE, CV::RIM, gloss);
    for (const auto& c : _carabiners)
      if (auto* part = c.get()) part->set_material(material);
  }
  if (changed("jacket")) {
    // No team slot: the team jacket shows its catalogue colour in the menus.
    const auto material = Toon::material(K::jacket_color(K::item_in(full, "jacket")), CV::OUTLINE, CV::RIM);
    for (const auto& j : _jacket)
      if (auto* part = j.get()) part->set_material(material);
  }
  // Stored last because changed() reads the old outfit throughout; moving this up would make every
  // slot look unchanged.
  _outfit = std::move(full);
}

// Only sets the timer; _animate counts it down and raises the arm while it is above zero.
void HeroDoll::wave() { _wave_timer = WAVE_TIME; }

void HeroDoll::on_save_changed(std::string_view what) {
  if (!follow_save) return;
  if (what != "equip" && what != "load" && what != "reset") return;
  // The save has to be set up before its equipped outfit is read, here as in _ready.
  SaveGame::ensure();
  apply_outfit(SaveGame::equipped);
}

// --- lifecycle ---------------------------------------------------------------------------------

void HeroDoll::_enter_tree() {
  // Coming back into a scene after leaving it.
  if (is_ready() && follow_save) add_to_group(SaveGame::LISTENERS);
}

void HeroDoll::_ready() {
  // A fixed seed gives every doll the same sequence of blink intervals.
  _rng.seed(5);
  _build_body();
  SaveGame::ensure();
  // The saved outfit is worn even when follow_save is off; that flag only decides whether later
  // changes are followed.
  apply_outfit(SaveGame::equipped);
  if (follow_save) add_to_group(SaveGame::LISTENERS);
  // A step of zero time poses the doll at once. Without it the limbs would stay at the origin,
  // where they were built, until the first process call.
  _animate(0.0);
  set_process(true);
}

// Leaving the group here pairs with _enter_tree, which joins again on a return. The first entry is
// left to _ready, because is_ready() is still false then.
void HeroDoll::_exit_tree() { remove_from_group(SaveGame::LISTENERS); }

void HeroDoll::_process(double dt) { _animate(dt); }

// --- the idle ----------------------------------------------------------------------------------

void HeroDoll::_place_segment(eng::Node3D* part, const eng::Vector3& a, const eng::Vector3& b) {
  // Points the part's y axis from a to b and centres it between them. The basis has unit axes, so
  // the part keeps its built length whatever the distance; a and b at the same place leave it
  // upright.
  if (!part) return;
  const Vector3 d = b - a;
  const float len = glm::length(d);
  const Vector3 y = len > 1e-6f ? d / len : Vector3(0, 1, 0);
  // The helper axis must not be parallel to y, or the cross product below would vanish. A sitting
  // left forearm with d = (0.04, 0.05, -0.26) has y.z near -0.97, so the x axis is used instead of
  // -z.
  const Vector3 side = std::abs(y.z) >= 0.9f ? Vector3(1, 0, 0) : Vector3(0, 0, -1);
  const Vector3 x = glm::normalize(glm::cross(y, side));
  const Vector3 z = glm::cross(x, y);
  part->set_transform(eng::Transform3D(eng::Basis(x, y, z), (a + b) * 0.5f));
}

void HeroDoll::_animate(double frame_dt) {
  // After a stall of 0.5 s the animation advances only 0.1 s, so the pose doesn't jump. The wave
  // and blink timers use the same limited step.
  const double dt = std::clamp(frame_dt, 0.0, 0.1);
  _time += dt;
  const float t = static_cast<float>(_time);
  const bool sit = is_sitting();

  _wave_timer = std::max(0.0, _wave_timer - dt);

  // Upper body: breathing, a forward lean when sitting, a slow sway about the leaned axis.
  const float breath = 0.008f * std::sin(1.8f * t);
  const float hip_h = sit ? 0.43f : 0.5f;
  // The chest rests at 0.9 standing and 0.83 sitting, and breathing moves it by up to 0.008 either
  // way.
  const Vector3 chest(0, hip_h + 0.4f + breath, 0);
  // A negative angle about x tips the top of the body toward -z, the way the doll faces.
  const eng::Basis lean(Vector3(1, 0, 0), sit ? -0.12f : 0.0f);
  const eng::Basis chest_basis = lean * eng::Basis(Vector3(0, 1, 0), 0.03f * std::sin(0.5f * t));
  if (auto* spine = _spine.get()) spine->set_transform(eng::Transform3D(chest_basis, chest));

  // Head: looking about; sitting, it looks down into the fire.
  if (auto* head = _head.get()) {
    // Sines of unrelated speeds are added so that the head's movement doesn't visibly repeat.
    const float yaw = 0.35f * std::sin(0.37f * t) + 0.08f * std::sin(0.9f * t);
    const float pitch = sit ? -0.12f + 0.05f * std::sin(0.6f * t) : 0.05f * std::sin(0.7f * t);
    const float roll = 0.05f * std::sin(0.45f * t);
    head->set_rotation(Vector3(pitch, yaw, roll));
  }

  // Blink.
  _blink_timer -= dt;
  // The eyes are shut during the last 0.12 s of the countdown. A draw of 3 s thus means about 2.88
  // s open and then a blink, which ends when the next interval is drawn.
  if (_blink_timer <= 0.0) _blink_timer = _rng.randf_range(2.0f, 4.5f);
  const Vector3 eye_scale = is_blinking() ? Vector3(kEyeScale.x, kEyeScale.y * kBlinkSqueeze, kEyeScale.z) : kEyeScale;
  for (const auto& e : _eyes)
    if (auto* eye = e.get()) eye->set_scale(eye_scale);

  // Arms and hands.
  Vector3 right_hand_at(0.0f);
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    const float fs = static_cast<float>(side);
    // Shoulders are carried by the chest's transform, so the arms follow breathing, lean and sway.
    // The elbow and hand offsets below are added in the doll's own axes.
    const Vector3 shoulder = chest + chest_basis.xform(Vector3(0.2f * s, -0.03f, 0));
    Vector3 elbow;
    Vector3 hand;
    if (sit) {
      // Forearms held out toward the fire, hands rubbing.
      const float rub = 0.025f * std::sin(3.2f * t + 1.4f * fs);
      elbow = shoulder + Vector3(0.05f * s, -0.2f, -0.17f);
      hand = elbow + Vector3(-0.04f * s, 0.05f + rub, -0.26f);
    } else if (_wave_timer > 0.0 && side == 1) {
      // The raised right hand swings sideways.
      elbow = shoulder + Vector3(0.16f, 0.18f, -0.04f);
      hand = elbow + Vector3(0.06f + 0.12f * std::sin(14.0f * t), 0.27f, -0.03f);
    } else {
      const float sway = 0.015f * std::sin(1.8f * t + fs);
      elbow = shoulder + Vector3(0.07f * s, -0.3f, 0.02f + sway);
      hand = elbow + Vector3(0.02f * s, -0.29f, -0.06f);
    }
    _place_segment(_upper_arms[side].get(), shoulder, elbow);
    _place_segment(_forearms[side].get(), elbow, hand);

    const Vector3 d = hand - elbow;
    const Vector3 y = glm::length(d) > 1e-6f ? glm::normalize(d) : Vector3(0, -1, 0);
    // The reference must not lie along the hand. Sitting hands point forward, so up is used;
    // otherwise they point mostly down or up, so z is used. Should they still line up, x falls
    // back to a fixed axis.
    const Vector3 ref = sit ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
    Vector3 x = glm::cross(y, ref);
    x = glm::length(x) > 1e-6f ? glm::normalize(x) : Vector3(1, 0, 0);
    const Vector3 z = glm::cross(x, y);
    // Pulled back 0.02 toward the elbow so that the hand overlaps the end of the forearm.
    const Vector3 wrist = hand - y * 0.02f;
    if (auto* h = _hands[side].get()) h->set_transform(eng::Transform3D(eng::Basis(x, y, z), wrist));
    if (side == 1) right_hand_at = wrist;
  }

  // Legs: the hips do not breathe.
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? -1.0f : 1.0f;
    // Built on hip_h alone, without breath or chest_basis, so the feet stay still while the upper
    // body moves. Standing, the hip at 0.5 puts the knee at 0.28 and the ankle at 0.08.
    const Vector3 hip(0.1f * s, hip_h, 0);
    Vector3 knee;
    Vector3 ankle;
    if (sit) {
      knee = hip + Vector3(0.03f * s, 0.01f, -0.25f);
      ankle = knee + Vector3(0.01f * s, -0.24f, -0.05f);
    } else {
      knee = hip + Vector3(0.01f * s, -0.22f, -0.02f);
      ankle = knee + Vector3(0, -0.2f, 0.02f);
    }
    _place_segment(_thighs[side].get(), hip, knee);
    _place_segment(_shins[side].get(), knee, ankle);
    // The boot gets no rotation, so it stays level whatever the angle of the shin, and is shifted
    // forward of the ankle.
    if (auto* boot = _boots[side].get()) boot->set_transform(eng::Transform3D(ankle + Vector3(0, -0.05f, -0.05f)));
  }

  if (auto* mug = _mug.get()) {
    mug->set_visible(sit);
    // Uses the right wrist found in the arm loop above, so the mug moves with the rubbing hand and
    // this step has to come after that loop.
    if (sit) mug->set_transform(eng::Transform3D(right_hand_at + Vector3(0, 0.1f, -0.04f)));
  }
}

}  // namespace tez
