/*
 * Moves a hanging bar in one of two ways each tick. Under a climber's load the arm closes on the
 * climber's angle, and omega is measured from that motion; without a load the same phi and omega
 * go on as a damped pendulum, so a released bar keeps its speed. Ropes, collars and the bar's hold
 * are children of the arm, so draw_pose moves them all by turning it, and it has to follow each
 * change of phi.
 */
#include "world/mech/swing_bar.h"

#include <cmath>

#include "engine/core/math_funcs.h"
#include "player/climber.h"
#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

namespace {

const eng::Vector3 Z_AXIS(0.0f, 0.0f, 1.0f);
constexpr const char* HINT = "Трапеция: WASD — раскачка · Space — динамо · отпусти над площадкой";
constexpr eng::Color C_ROPE{0.78f, 0.7f, 0.52f, 1.0f};
constexpr eng::Color C_IRON{0.4f, 0.4f, 0.45f, 1.0f};
constexpr float ROPE_RADIUS = 0.016f;

}  // namespace

SwingBar::SwingBar(std::string name) : Mechanism(std::move(name)) {}

SwingBar::~SwingBar() = default;

// --- geometry ---------------------------------------------------------------------------------

void SwingBar::_ready() {
  auto* arm = make_child<eng::Node3D>("Arm");
  _arm = eng::Handle<eng::Node3D>(arm);

  const eng::Transform3D at_bar(lying_along_z(), eng::Vector3(0.0f, -rope_length, 0.0f));
  Hold* h = make_hold(arm, this, 0, cyl(BAR_RADIUS, bar_length), at_bar, Hold::Kind::BEAM, false);
  h->grip_multiplier = BAR_MULTIPLIER;
  h->set_meta("hint", eng::Variant(std::string(HINT)));
  _bar = eng::Handle<Hold>(h);
  WorldKit::add_mesh(h, WorldKit::cylinder(BAR_RADIUS, bar_length, 10), eng::Transform3D(), C_BAR,
                     WorldKit::OUTLINE_HOLD);

  // The ropes, each with an iron collar where it meets the bar.
  auto collar = WorldKit::cylinder(BAR_RADIUS * 1.5f, 0.05f, 8);
  for (float s : {-1.0f, 1.0f}) {
    // The ropes sit 4 cm in from the bar's ends: z = ±0.41 for a 0.9 m bar.
    const float z = s * (bar_length * 0.5f - 0.04f);
    eng::MeshInstance3D* rope = unit_stick(arm, ROPE_RADIUS, C_ROPE);
    place_stick(rope, eng::Vector3(0.0f, -0.05f, z), eng::Vector3(0.0f, -rope_length, z));
    WorldKit::add_mesh(arm, collar, eng::Transform3D(lying_along_z(), eng::Vector3(0.0f, -rope_length, z)), C_IRON, 0.0f,
                       false);
  }
  // The axle through the pivot does not turn.
  WorldKit::add_mesh(this, WorldKit::cylinder(0.035f, bar_length + 0.1f, 8), eng::Transform3D(lying_along_z(), {}), C_IRON,
                     0.01f);
  // The ropes and collars swing with the arm as one; the axle stands still.
  WorldKit::merge_meshes(arm);
  WorldKit::fix_meshes(this);
  // Shows a phi set before the node entered the scene.
  draw_pose();
}

void SwingBar::draw_pose() {
  // The arm does not exist before _ready; phi is kept and drawn there.
  if (eng::Node3D* a = _arm.get()) a->set_basis(eng::Basis(Z_AXIS, phi));
}

float SwingBar::angle_of(const eng::Vector3& world_point) const {
  // Measured in this node's frame, which does not turn with the arm, so the result does not depend
  // on phi. A local point (1, -1, 0) gives atan2(1, 1), about 0.785 rad.
  const eng::Vector3 p = to_local(world_point);
  // The absolute value keeps the clamp's bounds in order if max_angle is negative.
  const float lim = std::fabs(max_angle);
  return eng::clamp(std::atan2(p.x, -p.y), -lim, lim);
}

eng::Vector3 SwingBar::bar_centre() const {
  return to_global(eng::Basis(Z_AXIS, phi).xform(eng::Vector3(0.0f, -rope_length, 0.0f)));
}

// --- the tick ---------------------------------------------------------------------------------

void SwingBar::_mech_process(double dt) {
  const float fdt = static_cast<float>(dt);
  // The following branch divides by the time step, so a zero step must stop here.
  if (fdt <= 0.0f) return;
  if (Climber* c = loaded_by_player()) {
    // Following: close on the climber's own angle about the pivot.
    const float target = angle_of(c->global_position());
    const float before = phi;
    // At 60 ticks a second the factor is about 0.21: with phi at 0 and a target of 0.5, phi
    // becomes 0.104 and omega about 6.2 rad/s.
    phi = phi + eng::angle_difference(phi, target) * eng::smoothing_factor(FOLLOW_RATE, fdt);
    omega = (phi - before) / fdt;
    // _loaded still tells of the previous tick here, so the creak sounds once per grab; setting it
    // first would silence it.
    if (!_loaded) sfx("creak", -12.0f, 1.5f);
    _loaded = true;
  } else {
    _loaded = false;
    // A degenerate rope (no length) has no restoring pull rather than an infinite one.
    const float pull = rope_length > 0.01f ? GRAVITY / rope_length : 0.0f;
    // Speed is updated before the angle, and the angle then uses the new speed. Swapping the two
    // would feed energy into the swing.
    omega -= pull * std::sin(phi) * fdt;
    omega -= omega * FREE_DAMPING * fdt;
    phi += omega * fdt;
    const float lim = std::fabs(max_angle);
    if (std::fabs(phi) > lim) {
      // Put back on the limit of the same side. Arriving at 2 rad/s, the bar leaves at 0.6 rad/s
      // the other way.
      phi = std::copysign(lim, phi);
      omega = -REBOUND * omega;
    }
  }
  draw_pose();
}

// --- network state ----------------------------------------------------------------------------

std::vector<float> SwingBar::net_state() const { return {phi, omega}; }

void SwingBar::net_apply(std::span<const float> state) {
  const auto r = NetStateReader::open(state, 2);
  if (!r) return;
  const float lim = std::fabs(max_angle);
  phi = r->clamped(0, -lim, lim);
  omega = r->clamped(1, -MAX_NET_OMEGA, MAX_NET_OMEGA);
  draw_pose();
}

}  // namespace tez
