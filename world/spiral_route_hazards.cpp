// The segments that are crossed in a dash between hazards: a gusty traverse from a shelter
// along a rail, a narrow bridge under swinging logs, a ledge under rockfall lanes with roofs
// to wait under, and a bridge of breaking ice slabs.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/variant.h"
#include "world/env/shelter_zone.h"
#include "world/env/wind_sock.h"
#include "world/env/wind_zone.h"
#include "world/mech/ice_bridge.h"
#include "world/mech/log_pendulum.h"
#include "world/mech/rock_chute.h"
#include "world/spiral_route.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Color;
using eng::Vector3;

constexpr const char* kRailHint = "Порыв ветра — держись ОБЕИМИ руками!";
constexpr Color C_SLAT{0.5f, 0.34f, 0.2f, 1.0f};

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// The kind's table row has no landing length, so _close lays no landing and this method lays its
// own. That deck has to end at X(l) and lie at y + 0.3, because _close moves the cursor by exactly
// that advance and climb. It starts at 0.52 * l + 1.7, so e.size must be above about 3.6 m for the
// deck to have any length.
void SpiralRoute::seg_wind(const Segment& e) {
  const SegSpan span = _open(e);
  // Read after _open, which first makes room on the face and opens the group, and kept because
  // _close measures the climb from this floor.
  const float y = cy;
  const float l = e.size;

  // The shelter: a windbreak at the deck's right end and the wind shadow in front of it.
  fix(WorldKit::solid_box(current, Vector3(0.12f, 1.7f, 1.9f), upright(X(-0.12f), y + 0.85f, 1.0f), C_SLAT, 0.012f));
  const auto slat = _box(Vector3(0.04f, 0.1f, 1.9f));
  for (int i = 0; i < 5; ++i)
    fix(WorldKit::add_mesh(current, slat, upright(X(-0.05f), y + 0.25f + 0.3f * float(i), 1.0f),
                           LevelBuilder::C_WOOD, 0.0f, false));
  const auto stone = WorldKit::faceted(*WorldKit::sphere(0.16f, 7, 4));
  for (float z : {0.3f, 1.1f, 1.7f})
    fix(WorldKit::add_mesh(current, stone, upright(X(-0.2f), y + 0.08f, z), LevelBuilder::C_STONE, 0.012f, false));
  auto shelter = std::make_unique<ShelterZone>();
  // Along the route the shadow covers X(0.55) ± 0.85, that is X(-0.3) to X(1.4), so it takes in
  // the whole start deck, which ends at X(1.3).
  shelter->half = Vector3(0.85f, 1.4f, 1.2f);
  shelter->set_transform(upright(X(0.55f), y + 1.3f, 1.0f));
  current->add_child(std::move(shelter));

  // The rail along the traverse, on brackets from the face.
  const float r0 = 0.85f;
  const float r1 = 0.52f * l;
  const float rail_y = y + 2.05f;
  // static_cast checks nothing at run time, so this relies on beam returning a Hold for these
  // arguments.
  auto* rail = static_cast<Hold*>(WorldKit::beam(current, fr.p(X(r0), rail_y, 0.95f), fr.p(X(r1), rail_y, 0.95f), 0.05f,
                                                 C_IRON, true, WorldKit::OUTLINE_HOLD, false));
  rail->set_meta("hint", eng::Variant(std::string(kRailHint)));
  fix(rail);
  // Rounding down keeps brackets at least 1.1 m apart on a longer rail, and the minimum of two
  // keeps the division by brackets - 1 below valid. With l = 10 the rail runs from 0.85 to 5.2,
  // giving 3 gaps, 4 brackets and 1.45 m between them.
  const int brackets = std::max(int((r1 - r0) / 1.1f), 1) + 1;
  for (int i = 0; i < brackets; ++i) {
    const float s = lerp(r0, r1, float(i) / float(brackets - 1));
    solid_beam(fr.p(X(s), rail_y, 0.0f), fr.p(X(s), rail_y, 0.95f), 0.035f, C_IRON);
    fix(WorldKit::stick(current, fr.p(X(s), rail_y - 0.5f, 0.0f), fr.p(X(s), rail_y, 0.7f), 0.02f, C_IRON, 0.0f, 6));
  }

  // The gusts over the whole traverse, blowing along the route and off the wall.
  auto zone = std::make_unique<WindZone>();
  zone->shape = WindZone::BOX;
  // The box spans X(0.7) to X(l + 0.4): with l = 10 its centre is 5.55 and its half length 4.85.
  // It therefore overlaps the shelter's box between 0.7 and 1.4.
  zone->half = Vector3((l - 1.1f) * 0.5f + 0.4f, 2.6f, 1.8f);
  zone->set_transform(upright(X((1.1f + l) * 0.5f), y + 1.0f, 1.4f));
  // Face x falls as the route advances, so the negative share of fr.t points onward along the
  // route.
  zone->dir = glm::normalize(fr.t * -0.8f + fr.nh * 0.45f);
  zone->strength = 15.0f;

  // The wind sock on a pole out of the face shows that zone's gusts.
  const Vector3 pole_foot = fr.p(X(r0 + 0.5f), y + 2.95f, 0.0f);
  const Vector3 pole_tip = fr.p(X(r0 + 0.5f), y + 2.95f, 0.5f);
  fix(WorldKit::stick(current, pole_foot, pole_tip, 0.025f, C_IRON, 0.0f, 6));
  // The group takes ownership here and zone is left empty, so the mechanism list and the sock both
  // need the returned pointer.
  WindZone* wind = current->add_child(std::move(zone));
  add_mech(mech_key(e.kind), wind);
  auto sock = std::make_unique<WindSock>();
  sock->zone = eng::Handle<WindZone>(wind);
  sock->set_position(pole_tip);
  current->add_child(std::move(sock));

  // The island halfway, then the landing.
  deck(fr, X(r1 - 0.35f), X(r1 + 0.6f), y + 0.1f, 1.8f, sec_name("островок на ветру"));
  deck(fr, X(r1 + 1.7f), X(l), y + 0.3f, 1.6f, sec_name("после ветреного траверса"));
  _close(e, span, y);
}

// The table row and this method must agree: decks reach X(1.9) and start again 1.9 m before the
// advance, and the bridge runs 0.05 m into both. With two logs the bridge spans 1.85 to 7.15, the
// landing 7.1 to 9.0.
void SpiralRoute::seg_pendulum(const Segment& e) {
  const SegSpan span = _open(e);
  const float y = cy;
  const int n = e.count;

  // The bridge: 0.85 m wide, 2 m out, its planks jittered like a deck's.
  const float s0 = 1.85f;
  const float s1 = 1.95f + 2.5f + 2.7f * float(n - 1);
  const float len = s1 - s0;
  const float mid = (s0 + s1) * 0.5f;
  eng::StaticBody* bridge = WorldKit::collider_box(current, Vector3(len, 0.14f, 0.85f), upright(X(mid), y - 0.07f, 2.0f));
  bridge->set_name("PendulumBridge");
  // Rounding up keeps the pitch at or under 0.4 m while whole planks fill the length: 5.3 m gives
  // 14 planks of about 0.379 m.
  const int planks = std::max(int(std::ceil(len / 0.4f)), 1);
  const float pitch = len / float(planks);
  const auto plank = _box(Vector3(pitch - 0.03f, 0.1f, 0.85f));
  for (int i = 0; i < planks; ++i) {
    // The jitter moves the mesh alone; the collider above stays one flat box with its top at y.
    // These draws come from the shared rng, so changing their number alters what is drawn after
    // them.
    const float lift = rng.randf_range(-0.006f, 0.006f);
    const float s = s0 + (float(i) + 0.5f) * pitch;
    fix(WorldKit::add_mesh(current, plank, upright(X(s), y - 0.05f + lift, 2.0f),
                           i % 2 == 0 ? LevelBuilder::C_PLANK_A : LevelBuilder::C_PLANK_B, 0.012f));
  }
  const auto stringer = _box(Vector3(len, 0.12f, 0.08f));
  for (float z : {1.62f, 2.38f})
    fix(WorldKit::add_mesh(current, stringer, upright(X(mid), y - 0.16f, z), LevelBuilder::C_WOOD_DARK, 0.012f));
  for (float s : {s0 + 0.3f, mid, s1 - 0.3f})
    fix(WorldKit::stick(current, fr.p(X(s), y - 1.4f, 0.0f), fr.p(X(s), y - 0.2f, 2.0f), 0.05f,
                        LevelBuilder::C_WOOD_DARK));
  for (float z : {2.0f - 0.425f + 0.04f, 2.0f + 0.425f - 0.04f})
    lip(fr.p(X(s0 + 0.1f), y + 0.02f, z), fr.p(X(s1 - 0.1f), y + 0.02f, z));

  // The logs swing across the bridge, towards and away from the wall.
  const float py = y + 3.2f;
  // The first axis points out of the wall. The last is negated so that the basis is right-handed
  // whenever fr.t, up and fr.nh are.
  const eng::Basis swing(fr.nh, Vector3(0.0f, 1.0f, 0.0f), -fr.t);
  for (int i = 0; i < n; ++i) {
    const float s = 3.15f + 2.7f * float(i);
    auto log = std::make_unique<LogPendulum>();
    log->rope_length = 2.6f;
    log->log_length = 1.5f;
    // Neighbouring logs get different phases, so they don't cross the bridge in step.
    log->phase_shift = 2.1f * float(i);
    log->set_transform(eng::Transform3D(swing, fr.p(X(s), py, 2.0f)));
    add_mech(mech_key(e.kind), current->add_child(std::move(log)));
    for (float side : {-0.82f, 0.82f}) {
      solid_beam(fr.p(X(s + side), py, -0.2f), fr.p(X(s + side), py, 2.3f), 0.07f);
      solid_beam(fr.p(X(s + side), py - 1.1f, -0.1f), fr.p(X(s + side), py - 0.06f, 1.24f), 0.05f);
    }
  }
  _close(e, span, y);
}

void SpiralRoute::seg_rockfall(const Segment& e) {
  const SegSpan span = _open(e);
  const float y = cy;
  const int n = e.count;
  // Length of n lanes of 2.3 m with niches of 1.5 m between them. Two lanes give 6.1 m, and
  // rockfall_run adds 3.6 m for both ends, so the advance is 9.7 m.
  const float m = 2.3f * float(n) + 1.5f * float(n - 1);
  const float l = span.advance;
  const Color rock = LevelBuilder::C_ROUTE_ROCK.darkened(0.12f);

  // The ledge to run along, with a lip on its front.
  const float s0 = 1.75f;
  const float s1 = 1.85f + m;
  eng::StaticBody* ledge = WorldKit::solid_box(current, Vector3(s1 - s0, 0.4f, 1.1f),
                                               upright(X((s0 + s1) * 0.5f), y - 0.2f, 0.4f), rock, 0.02f);
  ledge->set_name("RockLedge");
  fix(ledge);
  lip(fr.p(X(s0 + 0.05f), y + 0.02f, 0.92f), fr.p(X(s1 - 0.05f), y + 0.02f, 0.92f), LevelBuilder::C_HOLD);

  // Roofs over the start, every niche between two lanes and the end; the lanes stay open.
  std::vector<std::pair<float, float>> roofs{{-0.2f, 1.75f}};
  // n lanes have n - 1 niches, so a single lane adds none. For two lanes the niche starts at 4.1
  // and its roof covers 4.15 to 5.55, between lanes centred on 2.95 and 6.75.
  for (int i = 0; i + 1 < n; ++i) {
    const float ni = 1.8f + float(i + 1) * 2.3f + float(i) * 1.5f;
    roofs.emplace_back(ni + 0.05f, ni + 1.45f);
  }
  roofs.emplace_back(1.85f + m, l);
  for (const auto& [a, b] : roofs) {
    fix(WorldKit::solid_box(current, Vector3(b - a, 0.36f, 1.7f), upright(X((a + b) * 0.5f), y + 2.45f, 0.7f), rock,
                            0.02f));
    fix(WorldKit::add_mesh(current, _box(Vector3(b - a + 0.04f, 0.07f, 1.6f)), upright(X((a + b) * 0.5f), y + 2.66f, 0.72f),
                           C_SNOW, 0.0f, false));
  }

  auto chute = std::make_unique<RockChute>();
  chute->out_dir = fr.nh;
  chute->set_transform(upright(X(1.8f + m * 0.5f), y + 3.0f, 0.3f));
  RockChute* added = current->add_child(std::move(chute));
  add_mech(mech_key(e.kind), added);
  // The rocks start 0.2 m below the tier's top where the limits allow. The lower limit of 4.5 also
  // keeps the gully height, lane_top - 2.7, at 1.8 m or more.
  const float lane_top = std::clamp(top_y(tier) - y - 0.2f, 4.5f, 9.0f);
  const auto gully = _box(Vector3(1.1f, 1.0f, 0.05f));
  for (int i = 0; i < n; ++i) {
    const float s = 2.95f + 3.8f * float(i);
    // The time offset grows by half a period per lane, so neighbours alternate, while a third lane
    // is a full period from the first.
    added->add_lane(fr.p(X(s), y + lane_top, 0.3f), fr.p(X(s), y + 0.3f, 0.55f), 0.5 * double(i) * added->period, fr.t);
    // The gully the rocks come down, and loose stones on its top.
    const float gh = lane_top - 2.7f;
    // One unit-high box serves all lanes and is stretched to gh. Its centre is half of gh above y
    // + 2.7, so it starts just over the roofs' snow and ends at lane_top.
    fix(WorldKit::add_mesh(current, gully,
                           eng::Transform3D(fr.wall().scaled_local(Vector3(1.0f, gh, 1.0f)),
                                            fr.p(X(s), y + 2.7f + gh * 0.5f, 0.03f)),
                           rock.darkened(0.2f), 0.0f, false));
    for (int k = 0; k < 4; ++k) {
      // Each draw has its own statement because C++ leaves the evaluation order of function
      // arguments open; drawn inside the call, the same seed could give different stones.
      const float radius = rng.randf_range(0.22f, 0.4f);
      const float ax = rng.randf_range(0.0f, 1.0f);
      const float ay = rng.randf_range(0.0f, 2.0f * std::numbers::pi_v<float>);
      const float dx = rng.randf_range(-0.6f, 0.6f);
      const float dz = rng.randf_range(0.0f, 0.25f);
      const float dark = rng.randf_range(0.1f, 0.3f);
      const eng::Basis turn = eng::Basis(Vector3(0.0f, 1.0f, 0.0f), ay) * eng::Basis(Vector3(1.0f, 0.0f, 0.0f), ax);
      fix(WorldKit::add_mesh(current, WorldKit::faceted(*WorldKit::sphere(radius, 7, 4)),
                             eng::Transform3D(turn, fr.p(X(s + dx), y + lane_top + radius * 0.5f, 0.2f + dz)),
                             LevelBuilder::C_STONE.darkened(dark), 0.015f, false));
    }
  }
  _close(e, span, y);
}

// The bridge is built before _open so that its length can be read while the pointer is still held.
// slabs must be set first, as ice_bridge_run does with its probe. The run is 2.0 + length + 1.9,
// so the slabs exactly fill the space between the start deck and the landing.
void SpiralRoute::seg_ice_bridge(const Segment& e) {
  auto bridge = std::make_unique<IceBridge>();
  bridge->slabs = e.count;
  const float len = bridge->length();
  const SegSpan span = _open(e);
  const float y = cy;
  bridge->set_transform(upright(X(2.0f), y, 1.05f));
  add_mech(mech_key(e.kind), current->add_child(std::move(bridge)));
  const auto rail = WorldKit::cylinder(0.05f, len, 8);
  for (float z : {0.62f, 1.48f})
    fix(WorldKit::add_mesh(current, rail,
                           eng::Transform3D(WorldKit::basis_y_to(fr.t), fr.p(X(2.0f + len * 0.5f), y - 0.36f, z)),
                           C_ICE, 0.01f, false));
  _close(e, span, y);
}

}  // namespace tez
