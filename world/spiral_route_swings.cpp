// The segments that move under the hands: swinging bars, rotten beams, balance boards, a
// turning wheel or gear, and steam pipes between cold valve joints.
#include <cmath>

#include "core/sfx.h"
#include "core/toon.h"
#include "engine/core/variant.h"
#include "world/mech/balance_board.h"
#include "world/mech/mill_wheel.h"
#include "world/mech/rotten_beam.h"
#include "world/mech/steam_pipe.h"
#include "world/mech/swing_bar.h"
#include "world/spiral_route.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Vector3;

// The text is stored as the "hint" meta on both the sleeve and the valve of a joint, so whichever
// hold is gripped carries it.
constexpr const char* kValveHint = "Холодный вентиль — пережди здесь выброс пара";
constexpr eng::Vector3 kUp(0.0f, 1.0f, 0.0f);

}  // namespace

void SpiralRoute::seg_trapeze(const Segment& e) {
  // y copies cy after _open and goes to _close unchanged, together with span. What the segment
  // builds higher up has no effect on that value.
  const SegSpan span = _open(e);
  const float y = cy;
  for (float s : {2.6f, 5.2f}) {
    auto bar = std::make_unique<SwingBar>();
    bar->rope_length = 2.1f;
    bar->set_transform(upright(X(s), y + 4.3f, 1.25f));
    // The move empties the unique_ptr, so the bar is fully set up first, and add_mech takes the
    // pointer that add_child returns.
    add_mech(mech_key(e.kind), current->add_child(std::move(bar)));
  }
  // The header lies 0.15 above the bars' origins. With its radius of 0.08 its underside is at y +
  // 4.37, just clear of the bars' mounts at y + 4.3.
  const float h = y + 4.45f;
  solid_beam(fr.p(X(1.9f), h, 1.25f), fr.p(X(5.9f), h, 1.25f), 0.08f);
  for (float s : {1.9f, 5.9f}) {
    // The bracket ends at 1.33, which is the header's 1.25 plus its radius, so it carries the
    // header's full thickness. The brace below it takes the load back towards the wall.
    solid_beam(fr.p(X(s), h, -0.15f), fr.p(X(s), h, 1.33f), 0.08f);
    solid_beam(fr.p(X(s), y + 3.4f, -0.1f), fr.p(X(s), y + 4.4f, 1.0f), 0.06f);
  }
  _close(e, span, y);
}

void SpiralRoute::seg_rotten(const Segment& e) {
  const SegSpan span = _open(e);
  const float y = cy;
  // The frame does not change within a segment, so one basis serves all six beams.
  const eng::Basis along = RottenBeam::basis_for(fr.nh);
  for (int i = 0; i < 6; ++i) {
    auto beam = std::make_unique<RottenBeam>();
    beam->length = 1.25f;
    // Each beam is 0.65 further on and 0.06 higher than the last: the first sits at 1.2 and y +
    // 2.05, the sixth at 4.45 and y + 2.35.
    beam->set_transform(eng::Transform3D(along, fr.p(X(1.2f + 0.65f * float(i)), y + 2.05f + 0.06f * float(i), 0.0f)));
    add_mech(mech_key(e.kind), current->add_child(std::move(beam)));
  }
  _close(e, span, y);
}

void SpiralRoute::seg_boards(const Segment& e) {
  const SegSpan span = _open(e);
  const float y = cy;
  for (int i = 0; i < 3; ++i) {
    auto board = std::make_unique<BalanceBoard>();
    board->board_length = 1.8f;
    const float top = y + 2.15f + 0.25f * float(i);
    // The transform places the pivot, but the climb is designed by the standing surface. Going up
    // by hang and back by half the thickness puts the board's top at y + 2.15, 2.40 and 2.65. Both
    // values are read from the board itself, so a change of its defaults carries through.
    const float pivot = top + board->hang - board->thickness * 0.5f;
    const float x = X(2.3f + 2.3f * float(i));
    board->set_transform(upright(x, pivot, 0.75f));
    add_mech(mech_key(e.kind), current->add_child(std::move(board)));
    // The hanger passes 0.08 above the pivot with a radius of 0.06, which leaves 0.02 free for the
    // board to turn under it.
    solid_beam(fr.p(x, pivot + 0.08f, -0.15f), fr.p(x, pivot + 0.08f, 0.86f), 0.06f);
    solid_beam(fr.p(x, pivot - 0.55f, -0.1f), fr.p(x, pivot + 0.05f, 0.5f), 0.045f);
  }
  _close(e, span, y);
}

void SpiralRoute::seg_wheel(const Segment& e) {
  const SegSpan span = _open(e);
  const float y = cy;
  const float r = e.size;
  const bool gear = e.style == "gear";
  // Adding the radius keeps the lowest point of the rim at y + 1.7 whatever size the segment asks
  // for.
  const float hub = y + 1.7f + r;
  const float xh = X(1.6f);

  auto wheel = std::make_unique<MillWheel>();
  wheel->radius = r;
  wheel->style = std::string(e.style);
  wheel->omega = gear ? 0.6f : 0.5f;
  wheel->set_transform(upright(xh, hub, 0.5f));
  add_mech(mech_key(e.kind), current->add_child(std::move(wheel)));
  solid_beam(fr.p(xh, hub, -0.2f), fr.p(xh, hub, 0.3f), 0.13f, C_IRON);

  if (!gear) {
    // The flume that feeds the wheel from above, pouring onto its far side.
    const float fy = hub + r + 0.55f;
    // The flume's far end moves out with the radius, while its pouring end stays at 2.15, a little
    // past the hub at 1.6.
    const float xa = X(3.2f + r);
    const float xb = X(2.15f);
    // abs keeps the box length positive whichever of the two ends has the larger coordinate.
    const float len = std::abs(xa - xb);
    const float xm = (xa + xb) * 0.5f;
    fix(WorldKit::solid_box(current, Vector3(len, 0.12f, 0.5f), upright(xm, fy - 0.06f, 0.5f), LevelBuilder::C_WOOD_DARK,
                            0.012f));
    // The side boards are 0.04 thick and centred at 0.27 and 0.73, so 0.42 stays open between
    // them, exactly the width of the water surface.
    const auto side = _box(Vector3(len, 0.2f, 0.04f));
    for (float z : {0.27f, 0.73f})
      fix(WorldKit::add_mesh(current, side, upright(xm, fy + 0.1f, z), LevelBuilder::C_WOOD, 0.012f));
    const auto water = Toon::water(LevelBuilder::C_WATER);
    auto* surface = WorldKit::add_mesh(current, _box(Vector3(len, 0.02f, 0.42f)), upright(xm, fy + 0.12f, 0.5f),
                                       LevelBuilder::C_WATER, 0.0f, false);
    surface->set_material(water);
    // The falling water reaches from the flume's floor to 0.4 r above the hub. With r = 1 that is
    // a drop of 1.15, and the column is centred half of it below fy.
    const float drop = fy - (hub + r * 0.4f);
    auto* column = WorldKit::add_mesh(current, _box(Vector3(0.3f, drop, 0.34f)),
                                      upright(xb - 0.1f, fy - drop * 0.5f, 0.5f), LevelBuilder::C_WATER, 0.0f, false);
    column->set_material(water);
    for (float x : {xa, xm}) solid_beam(fr.p(x, fy - 0.9f, 0.5f), fr.p(x, fy - 0.06f, 0.5f), 0.05f);
    fix(WorldKit::add_mesh(current, WorldKit::faceted(*WorldKit::sphere(0.35f, 7, 4)),
                           eng::Transform3D(fr.flat().scaled_local(Vector3(1.3f, 0.7f, 1.0f)),
                                            fr.p(xa - 0.2f, fy + 0.05f, 0.35f)),
                           LevelBuilder::C_STONE, 0.015f, false));
    Sfx::loop(current, "water", fr.p(xb, fy, 0.5f), -10.0f, 22.0f);
  }
  _close(e, span, y);
}

void SpiralRoute::seg_pipes(const Segment& e) {
  const SegSpan span = _open(e);
  const float y = cy;
  const float l = e.size;
  const float p = y + 1.75f;
  const float s0 = 0.9f;
  const float s1 = l - 0.9f;
  constexpr float kJoint = 0.34f;
  // Four joints and three pipes share the run between s0 and s1. A size of 9.16 gives (7.36 -
  // 1.36) / 3 = 2.0 per pipe; the size has to exceed 3.16 or the length is no longer positive.
  const float sec = (s1 - s0 - 4.0f * kJoint) / 3.0f;
  const auto spoke = WorldKit::cylinder(0.015f, 0.3f, 5);
  const auto plate = _box(Vector3(0.3f, 0.3f, 0.04f));

  for (int j = 0; j < 4; ++j) {
    const float s = s0 + float(j) * (sec + kJoint) + kJoint * 0.5f;
    const Vector3 joint = fr.p(X(s), p, kJoint);
    // The joint: a cold iron sleeve to hang from and stand on, and a valve wheel above it.
    auto* sleeve = static_cast<Hold*>(WorldKit::beam(current, joint + fr.t * (kJoint * 0.5f),
                                                     joint - fr.t * (kJoint * 0.5f), 0.1f, SteamPipe::C_IRON_DARK));
    sleeve->set_meta("hint", eng::Variant(std::string(kValveHint)));
    fix(sleeve);
    auto* valve = static_cast<Hold*>(WorldKit::beam(current, joint + kUp * 0.2f, joint + kUp * 0.26f, 0.17f,
                                                    SteamPipe::C_VALVE, true, WorldKit::OUTLINE_HOLD, false));
    valve->kind = Hold::Kind::JUG;
    // The multiplier is a field of its own, so it is set along with the kind.
    valve->grip_multiplier = Hold::default_multiplier(Hold::Kind::JUG);
    valve->set_meta("hint", eng::Variant(std::string(kValveHint)));
    fix(valve);
    fix(WorldKit::stick(current, joint + kUp * 0.1f, joint + kUp * 0.23f, 0.025f, SteamPipe::C_BRASS, 0.0f, 6));
    for (int k = 0; k < 4; ++k) {
      // Each rod runs through the centre, so four of them at 0, 45, 90 and 135 degrees give eight
      // arms; going further round would repeat them.
      const eng::Basis b = eng::Basis(kUp, 0.785398f * float(k)) * WorldKit::basis_y_to(fr.t);
      fix(WorldKit::add_mesh(current, spoke, eng::Transform3D(b, joint + kUp * 0.23f), SteamPipe::C_VALVE, 0.0f, false));
    }
    fix(WorldKit::add_mesh(current, plate, upright(X(s), p, 0.02f), SteamPipe::C_IRON, 0.01f, false));
    solid_beam(fr.p(X(s), p, 0.0f), joint, 0.045f, SteamPipe::C_IRON);
  }

  for (int j = 0; j < 3; ++j) {
    auto pipe = std::make_unique<SteamPipe>();
    pipe->length = sec;
    // kJoint is both the joint's length and its distance from the wall, so pipes and sleeves share
    // one axis.
    pipe->standoff = kJoint;
    pipe->offset = SteamPipe::row_offset(pipe->period(), j);
    const float s = s0 + float(j) * (sec + kJoint) + kJoint * 0.5f;
    // 0.17 is half of kJoint and has to follow it. With sec = 2.0 the first joint is centred at
    // 1.07, and its pipe runs from 1.24 to 3.24, centred at 2.24.
    pipe->set_transform(upright(X(s + 0.17f + sec * 0.5f), p, 0.0f));
    add_mech(mech_key(e.kind), current->add_child(std::move(pipe)));
  }

  // A chimney over the first joint with a glowing vent.
  const float sc = s0 + kJoint * 0.5f;
  fix(WorldKit::stick(current, fr.p(X(sc), p + 0.35f, kJoint), fr.p(X(sc), p + 1.3f, kJoint), 0.07f,
                      SteamPipe::C_IRON_DARK, 0.015f, 8));
  fix(lb->_glow(current, _box(Vector3(0.12f, 0.05f, 0.12f)), upright(X(sc), p + 1.32f, kJoint),
                SteamPipe::EMISSION, 1.6f));
  _close(e, span, y);
}

}  // namespace tez
