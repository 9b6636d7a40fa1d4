/*
 * Builds a turning wheel once and from then on only rotates it. On ready, the rotor's static
 * pieces are collected into batches, the grab bars are made as separate holds under the rotor
 * node, and the batches become meshes in one go. After that a single angle drives everything: each
 * tick advances it, an accepted network state replaces it, and both then pose the rotor and the
 * optional pinion from it. The holds are children of the rotor, so turning that one node carries
 * climbers' grips, paddles and spokes together.
 */
#include "world/mech/mill_wheel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/sfx.h"
#include "core/toon.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "engine/render/mesh_arrays.h"
#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

struct MillWheel::RotorMeshes {
  struct Part {
    eng::Color color;
    float outline = 0.0f;
    eng::MeshArrays arrays;
  };
  std::vector<Part> parts;

  // Bakes the piece into the batch at its place in the rotor's frame. Colour and outline must
  // match exactly to share a batch: a gear's rim segments and teeth do, while its spokes share one
  // with the bar sockets.
  void add(const std::shared_ptr<eng::Mesh>& mesh, const eng::Transform3D& at, const eng::Color& color, float outline) {
    auto it = std::find_if(parts.begin(), parts.end(),
                           [&](const Part& p) { return p.color == color && p.outline == outline; });
    if (it == parts.end()) it = parts.insert(parts.end(), Part{color, outline, {}});
    it->arrays.append(mesh->arrays(), at);
  }
  void flush(eng::Node* rotor) {
    // The pieces were already placed by add, hence the identity transform. The arrays are moved
    // out, so the list is cleared afterwards and must not be flushed twice.
    for (Part& p : parts) WorldKit::add_mesh(rotor, eng::Mesh::make(std::move(p.arrays)), eng::Transform3D(), p.color, p.outline);
    parts.clear();
  }
};

namespace {

const eng::Vector3 Z_AXIS(0.0f, 0.0f, 1.0f);
constexpr const char* HINT = "Колесо поднимает! Наверху смотри на уступ и жми Space (или просто отпусти)";
constexpr eng::Color C_BAR_WHEEL{0.95f, 0.78f, 0.3f, 1.0f};
constexpr float PI = static_cast<float>(eng::kPi);

// A basis in the wheel plane whose y axis points out along angle a.
eng::Basis radial(float a) { return eng::Basis(Z_AXIS, a - PI * 0.5f); }
// Unit vector in the wheel plane: angle 0 points to +x, and growing angles run towards +y.
eng::Vector3 dir(float a) { return eng::Vector3(std::cos(a), std::sin(a), 0.0f); }

}  // namespace

MillWheel::MillWheel(std::string name) : Mechanism(std::move(name)) {}

MillWheel::~MillWheel() = default;

double MillWheel::wrap(double a) {
  // A NaN or infinity would otherwise stay in the angle for good, since each tick adds to the
  // previous value.
  if (!std::isfinite(a)) return 0.0;
  const double w = eng::posmod(a, eng::kTau);
  return w >= eng::kTau ? 0.0 : w;  // a tiny negative angle rounds up to 2π
}

double MillWheel::bar_angle(int k) const {
  const double n = static_cast<double>(std::max(bars, 1));
  // The half step puts bars midway between the wooden wheel's spokes: with 8 bars the spokes stand
  // at 0°, 45°, ... and the bars at 22.5°, 67.5°, ...
  return static_cast<double>(k) * eng::kTau / n + eng::kPi / n;
}

std::vector<Hold*> MillWheel::bar_holds() const {
  std::vector<Hold*> out;
  // Holds that no longer exist are skipped, so a position in the result equals the tag only while
  // all bars are alive.
  for (const auto& h : _bars)
    if (Hold* b = h.get()) out.push_back(b);
  return out;
}

// --- geometry ---------------------------------------------------------------------------------

void MillWheel::_ready() {
  if (bars < 0 || bars > MAX_BARS) {
    eng::Log::warning("MillWheel: %d grab bars is out of 0..%d; clamped", bars, MAX_BARS);
    // The field itself is corrected, because the spoke count, the bar loop and bar_angle all read
    // it later.
    bars = std::clamp(bars, 0, MAX_BARS);
  }
  const bool gear = is_gear();
  _rotor = eng::Handle<eng::Node3D>(make_child<eng::Node3D>("Rotor"));
  RotorMeshes meshes;
  _build_rotor(gear, meshes);
  _build_bars(gear, meshes);
  // Must follow both builders: until here their plain pieces exist only in the local batches.
  meshes.flush(_rotor.get());
  // The axle stands still behind the rotor.
  WorldKit::add_mesh(this, WorldKit::cylinder(0.14f, 0.9f, 10), eng::Transform3D(lying_along_z(), eng::Vector3(0, 0, -0.35f)),
                     C_IRON, 0.0f);
  if (gear) {
    _build_pinion();
    Sfx::loop(this, "pulley", eng::Vector3(0.0f), -10.0f, 24.0f);
  } else {
    Sfx::loop(this, "wheel", eng::Vector3(0.0f, -radius, 0.3f), -6.0f, 26.0f);
  }
  // The axle and the frame stand still.
  WorldKit::fix_meshes(this);
  // Shows an angle set before the node entered the scene without waiting for the first tick.
  draw_pose();
}

void MillWheel::_build_rotor(bool gear, RotorMeshes& meshes) {
  const float rim_r = 0.86f * radius;
  // The rim: straight segments whose ends lie on the rim circle.
  const float step = 2.0f * PI / RIM_SEGMENTS;
  // Chord length of one segment. With radius 2.8 the rim circle is 2.408 m, a step is 18°, and the
  // chord is 2 · 2.408 · sin 9° ≈ 0.753 m.
  const float seg_len = 2.0f * rim_r * std::sin(step * 0.5f);
  const float rim_thick = gear ? 0.16f : 0.14f;
  auto seg = WorldKit::box(eng::Vector3(std::max(0.01f, seg_len), rim_thick, 0.2f));
  for (int j = 0; j < RIM_SEGMENTS; ++j) {
    const float a = (static_cast<float>(j) + 0.5f) * step;
    // A chord's middle lies nearer the axis than its ends, hence the cosine: 2.408 · cos 9° ≈
    // 2.378 m.
    meshes.add(seg, eng::Transform3D(radial(a), dir(a) * (rim_r * std::cos(step * 0.5f))),
                       gear ? C_IRON : C_WOOD, WorldKit::OUTLINE_PROP);
  }
  if (gear) {
    auto tooth = WorldKit::box(eng::Vector3(0.22f, 0.26f, 0.18f));
    for (int j = 0; j < RIM_SEGMENTS; ++j) {
      // Whole steps, not half ones, so each tooth covers a joint between two rim segments.
      const float a = static_cast<float>(j) * step;
      meshes.add(tooth, eng::Transform3D(radial(a), dir(a) * (0.96f * radius)), C_IRON,
                         WorldKit::OUTLINE_PROP);
    }
  }
  // Spokes from the hub, each running along its radius.
  const int n = gear ? GEAR_SPOKES : bars;
  auto spoke = WorldKit::box(eng::Vector3(0.12f, rim_r, 0.12f));
  // With no bars the wooden style has n = 0; the loop then never runs and the division by n is not
  // reached.
  for (int k = 0; k < n; ++k) {
    const float a = static_cast<float>(k) * 2.0f * PI / static_cast<float>(n);
    meshes.add(spoke, eng::Transform3D(radial(a), dir(a) * (rim_r * 0.5f)), gear ? C_IRON : C_WOOD_D,
                       0.0f);
  }
  _spokes = n;
  meshes.add(WorldKit::cylinder(0.32f, 0.4f, 12), eng::Transform3D(lying_along_z(), {}),
                     gear ? C_BRASS : C_WOOD_D, WorldKit::OUTLINE_PROP);
}

void MillWheel::_build_bars(bool gear, RotorMeshes& meshes) {
  eng::Node3D* rotor = _rotor.get();
  auto paddle = WorldKit::box(eng::Vector3(0.08f, 0.7f, 0.55f));
  auto bar_mesh = WorldKit::cylinder(0.045f, bar_out, 10);
  auto socket = WorldKit::box(eng::Vector3(0.09f, 0.09f, 0.3f));
  const eng::Color bar_color = gear ? lightened(C_BRASS, 0.15f) : C_BAR_WHEEL;
  _bars.clear();
  _paddles = 0;
  // The bars ride with the rotor: one mesh for all of them, drawn as each bar alone was.
  eng::MeshArrays bar_arrays;
  for (int k = 0; k < bars; ++k) {
    const float a = static_cast<float>(bar_angle(k));
    const eng::Vector3 d = dir(a);
    if (!gear) {
      meshes.add(paddle,
                         eng::Transform3D(radial(a), d * (0.86f * radius + 0.25f) + eng::Vector3(0, 0, 0.05f)),
                         C_WOOD_D, WorldKit::OUTLINE_PROP);
      ++_paddles;
    }
    // The bar's back end stays at z = 0.15 whatever its length: for bar_out 0.75 the centre is at
    // 0.525 and the bar spans 0.15 to 0.9. The socket reaches z = 0.27, so it encloses the bar's
    // root.
    const eng::Transform3D at(lying_along_z(), d * radius + eng::Vector3(0.0f, 0.0f, 0.15f + bar_out * 0.5f));
    Hold* h = make_hold(rotor, this, k, cyl(0.045f, bar_out), at, Hold::Kind::BEAM, false);
    // Replaces the multiplier make_hold chose from the hold's kind.
    h->grip_multiplier = BAR_MULTIPLIER;
    h->set_meta("hint", eng::Variant(std::string(HINT)));
    // Uses the same transform as the hold, so the drawn bar and the shape hands grip coincide.
    bar_arrays.append(bar_mesh->arrays(), at);
    _bars.emplace_back(h);
    meshes.add(socket, eng::Transform3D(eng::Basis(), d * radius + eng::Vector3(0, 0, 0.12f)), C_IRON,
                       0.0f);
  }
  if (bars > 0)
    rotor->add_child(std::make_unique<eng::MeshInstance3D>(
        eng::Mesh::make(std::move(bar_arrays)),
        Toon::material(bar_color, WorldKit::OUTLINE_HOLD, WorldKit::rim_for(bar_mesh->aabb()), 0.0f), "Bars"));
}

void MillWheel::_build_pinion() {
  auto* pinion = make_child<eng::Node3D>("Pinion");
  // A child of the mechanism, not of the rotor, so it spins in place instead of orbiting the axle.
  pinion->set_position(eng::Vector3(0.7f * radius, -0.85f * radius, -0.12f));
  _pinion = eng::Handle<eng::Node3D>(pinion);
  const float r = 0.32f * radius;
  auto tooth = WorldKit::box(eng::Vector3(0.18f, 0.2f, 0.14f));
  for (int j = 0; j < PINION_TEETH; ++j) {
    const float a = static_cast<float>(j) * 2.0f * PI / PINION_TEETH;
    WorldKit::add_mesh(pinion, tooth, eng::Transform3D(radial(a), dir(a) * r), C_IRON, WorldKit::OUTLINE_PROP);
  }
  WorldKit::add_mesh(pinion, WorldKit::cylinder(0.92f * r, 0.14f, 16), eng::Transform3D(lying_along_z(), {}), C_BRASS,
                     WorldKit::OUTLINE_PROP);
  WorldKit::merge_meshes(pinion);
}

void MillWheel::draw_pose() {
  const float a = static_cast<float>(angle);
  if (eng::Node3D* r = _rotor.get()) r->set_basis(eng::Basis(Z_AXIS, a));
  // When the angle wraps by a full turn, the pinion jumps by 2.6 turns, which looks like 216°.
  // That is exactly 6 of its 36° tooth steps, so the teeth land on teeth. Keep PINION_RATIO ·
  // PINION_TEETH a whole number (here 26), or the teeth visibly jump once per rotor turn.
  if (eng::Node3D* p = _pinion.get()) p->set_basis(eng::Basis(Z_AXIS, -PINION_RATIO * a));
}

// --- the tick ---------------------------------------------------------------------------------

void MillWheel::_mech_process(double dt) {
  // Loads were taken by the base and are ignored: nothing slows the wheel.
  angle = wrap(angle + static_cast<double>(omega) * dt);
  draw_pose();
}

// --- network state ----------------------------------------------------------------------------

std::vector<float> MillWheel::net_state() const {
  // An angle just under 2π may round up to 2π in 32 bits: send the wrapped value, 0.
  const float a = static_cast<float>(angle);
  return {a >= static_cast<float>(eng::kTau) ? 0.0f : a};
}

void MillWheel::net_apply(std::span<const float> state) {
  // One finite value is enough; further values are ignored, and a rejected array leaves the
  // current angle untouched.
  const auto r = NetStateReader::open(state, 1);
  if (!r) return;
  // The sender's range is not relied on: 7.0 becomes about 0.717.
  angle = wrap(static_cast<double>(r->real(0)));
  draw_pose();
}

}  // namespace tez
