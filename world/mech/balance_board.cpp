/*
 * Simulates a plank hanging below a fixed pivot as a damped pendulum with one angle, theta, about
 * the z axis. Setup hangs the climbable hold and its drawn planks under one node at the pivot, so
 * turning that node swings them together. Each tick turns the reported loads into torque, advances
 * omega and then theta, and from the result sets the hold's grip and redraws the pose. Network
 * state carries the same two values and overwrites them directly.
 */
#include "world/mech/balance_board.h"

#include <algorithm>
#include <cmath>

#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

namespace {

const eng::Vector3 Z_AXIS(0.0f, 0.0f, 1.0f);
constexpr const char* HINT = "Доска кренится к руке — держись ближе к середине!";
constexpr eng::Color C_PLANK_A{0.8f, 0.56f, 0.32f, 1.0f};
constexpr eng::Color C_PLANK_B{0.7f, 0.48f, 0.27f, 1.0f};
constexpr eng::Color C_BAND{0.35f, 0.35f, 0.4f, 1.0f};
constexpr eng::Color C_CHAIN{0.42f, 0.42f, 0.46f, 1.0f};
constexpr eng::Color C_PIVOT{0.3f, 0.3f, 0.34f, 1.0f};
// Width of a drawn plank, roughly (m), and the gap between planks.
constexpr float PLANK_PITCH = 0.33f;
constexpr float PLANK_GAP = 0.02f;

}  // namespace

BalanceBoard::BalanceBoard(std::string name) : Mechanism(std::move(name)) {}

BalanceBoard::~BalanceBoard() = default;

int BalanceBoard::plank_count() const {
  // Rounds down, so planks come out at least PLANK_PITCH wide: a 2 m board gives 6, each 0.333 m.
  // A board shorter than one pitch still gets one.
  return std::max(1, static_cast<int>(std::floor(board_length / PLANK_PITCH)));
}

// --- geometry ---------------------------------------------------------------------------------

void BalanceBoard::_ready() {
  auto* plank = make_child<eng::Node3D>("Plank");
  _plank = eng::Handle<eng::Node3D>(plank);

  // The offset sits on the hold, not on the plank node, whose origin stays at the pivot; rotating
  // the node therefore swings the board sideways as well as tilting it.
  const eng::Transform3D at_board(eng::Basis(), eng::Vector3(0.0f, -hang, 0.0f));
  Hold* h = make_hold(plank, this, 0, boxs(eng::Vector3(board_length, thickness, board_width)), at_board,
                      Hold::Kind::LIP, true);
  h->dynamic_surface = true;
  h->wrap_grip = true;
  h->set_meta("hint", eng::Variant(std::string(HINT)));
  _hold = eng::Handle<Hold>(h);

  // Planks, drawn on the hold so they tip with it.
  const int n = plank_count();
  const float w = board_length / static_cast<float>(n);
  auto plank_mesh = WorldKit::box(eng::Vector3(std::max(0.01f, w - PLANK_GAP), thickness, board_width));
  for (int i = 0; i < n; ++i) {
    const float x = -board_length * 0.5f + (static_cast<float>(i) + 0.5f) * w;
    WorldKit::add_mesh(h, plank_mesh, eng::Transform3D(eng::Basis(), eng::Vector3(x, 0.0f, 0.0f)),
                       i % 2 == 0 ? C_PLANK_A : C_PLANK_B, WorldKit::OUTLINE_HOLD);
  }
  // Iron bands at both ends.
  auto band = WorldKit::box(eng::Vector3(0.06f, thickness + 0.02f, board_width + 0.02f));
  for (float s : {-1.0f, 1.0f})
    WorldKit::add_mesh(h, band, eng::Transform3D(eng::Basis(), eng::Vector3(s * (board_length * 0.5f - 0.06f), 0, 0)),
                       C_BAND);

  for (auto& c : _chains) c = eng::Handle<eng::MeshInstance3D>(unit_stick(this, 0.018f, C_CHAIN));
  // The pivot pin, lying along z.
  WorldKit::add_mesh(this, WorldKit::cylinder(0.05f, 0.12f, 8),
                     eng::Transform3D(lying_along_z(), eng::Vector3(0.0f)),
                     C_PIVOT, 0.01f);
  // The board tips as one; the pin stands still.
  WorldKit::merge_meshes(h);
  WorldKit::fix_meshes(this, {_chains[0].get(), _chains[1].get()});
  draw_pose();
}

void BalanceBoard::draw_pose() {
  eng::Node3D* p = _plank.get();
  if (!p) return;
  p->set_basis(eng::Basis(Z_AXIS, theta));
  const eng::Vector3 top(0.0f, -0.04f, 0.0f);
  for (int k = 0; k < 2; ++k) {
    const float s = k == 0 ? -1.0f : 1.0f;
    const eng::Vector3 end(s * (board_length * 0.5f - 0.1f), -hang + thickness * 0.5f, 0.0f);
    // The board end is carried from the plank's frame into this node's, where the top stays fixed,
    // so the new basis must be set first.
    place_stick(_chains[static_cast<std::size_t>(k)].get(), p->transform().xform(end), top);
  }
}

// --- the tick ---------------------------------------------------------------------------------

void BalanceBoard::_mech_process(double dt) {
  const float fdt = static_cast<float>(dt);
  // Gravity pulls back towards theta 0. The inertia is that of a rod about its centre plus mass
  // times hang squared for the distance to the pivot.
  float torque = -board_mass * GRAVITY * hang * std::sin(theta);
  float inertia = board_mass * (board_length * board_length / 12.0f + hang * hang);

  // The board's own frame does not turn with the plank.
  const eng::Transform3D& world = global_transform();
  for (const LoadReport& r : current_loads()) {
    const eng::Vector3 p = world.xform_inv(r.point);
    const eng::Vector3 f = world.basis.xform_inv(r.force);
    // The z part of p × f: 600 N straight down at x = 1 gives -600, so theta falls and the +x end
    // sinks.
    torque += p.x * f.y - p.y * f.x;
    inertia += glm::length(r.force) / GRAVITY * glm::dot(p, p);  // each load a point mass
  }

  if (inertia > 1e-6f) omega += torque / inertia * fdt;  // a massless, unloaded board only damps
  omega -= omega * damping * fdt;
  // Uses the omega just updated, which keeps the swing steadier than the old value would.
  theta += omega * fdt;

  if (std::fabs(theta) > max_tilt) {
    // The speed is tested before it is zeroed below, so the sound depends on how hard the board
    // hits its stop.
    if (std::fabs(omega) > CLANK_SPEED) sfx("chain", -6.0f, 1.0f);
    theta = std::copysign(max_tilt, theta);
    omega = 0.0f;
  }

  _creak_cd -= fdt;
  if (std::fabs(omega) > CREAK_SPEED && _creak_cd <= 0.0f) {
    _creak_cd = CREAK_INTERVAL;
    sfx("creak", -10.0f, 1.3f);
  }

  update_surface();
  draw_pose();
}

void BalanceBoard::update_surface() {
  Hold* h = _hold.get();
  if (!h) return;
  const float tilt = std::fabs(theta);
  if (tilt > SLIP_TILT) {
    h->surface = Hold::Surface::SLIPPERY;
    // Sliding starts at SLIDE_BASE just past SLIP_TILT and quickens in proportion to the extra
    // tilt.
    h->slide_speed = SLIDE_BASE + SLIDE_PER_RAD * (tilt - SLIP_TILT);
  } else {
    h->surface = Hold::Surface::SOLID;
    h->slide_speed = -1.0f;
  }
}

// --- network state ----------------------------------------------------------------------------

std::vector<float> BalanceBoard::net_state() const { return {theta, omega}; }

void BalanceBoard::net_apply(std::span<const float> state) {
  // The indices follow net_state's order, theta then omega; a state that can't be opened leaves
  // the board as it was.
  const auto r = NetStateReader::open(state, 2);
  if (!r) return;
  const float stop = std::fabs(max_tilt);
  theta = r->clamped(0, -stop, stop);
  omega = r->clamped(1, -MAX_NET_OMEGA, MAX_NET_OMEGA);
  draw_pose();
}

}  // namespace tez
