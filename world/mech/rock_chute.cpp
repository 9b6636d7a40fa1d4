/*
 * Plays rockfalls as a function of one clock. The tick advances the clock, then each lane derives
 * its own time from it, and that time decides whether the lane is quiet, warning or falling and
 * where its rocks are. The warned flag and dust timer only pace effects, while the cooldowns stop
 * one climber from being hit again on the next ticks. Meshes follow the computed points, and hits
 * are tested against those same points, so a network update has only the clock to set.
 */
#include "world/mech/rock_chute.h"

#include <cmath>

#include "core/i_juice.h"
#include "engine/core/math_funcs.h"
#include "engine/core/pcg32.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "world/mech/climber_hits.h"
#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

namespace {

const eng::Color DUST{0.62f, 0.56f, 0.5f, 1.0f};
constexpr const char* REASON = "Камнепад сбил с полки! Пережди под козырьком";
constexpr float DUST_INTERVAL = 0.16f;

}  // namespace

RockChute::RockChute(std::string name) : Mechanism(std::move(name)) {}

RockChute::~RockChute() = default;

void RockChute::add_lane(const eng::Vector3& top, const eng::Vector3& bottom, double offset, const eng::Vector3& side) {
  Lane lane;
  lane.top = top;
  lane.bottom = bottom;
  lane.offset = offset;
  lane.side = unit_or(side, eng::Vector3(0.0f));
  for (int k = 0; k < ROCKS; ++k) {
    const eng::Color c = darkened(C_ROCK, 0.08f * static_cast<float>(k));
    auto* rock = WorldKit::add_mesh(this, WorldKit::faceted(*WorldKit::sphere(rock_size(k), 6, 4)), eng::Transform3D(),
                                    c, WorldKit::OUTLINE_HOLD);
    // Lane points are world points, so the rock is set apart from the chute's own transform and
    // placed globally.
    rock->set_as_top_level(true);
    rock->set_global_transform(eng::Transform3D(top));
    rock->hide();
    lane.rocks[static_cast<std::size_t>(k)] = eng::Handle<eng::MeshInstance3D>(rock);
  }
  _lanes.push_back(lane);
}

double RockChute::lane_clock(std::size_t i) const {
  return HazardClock::positive_mod(clock.time - _lanes[i].offset, static_cast<double>(period));
}

std::int64_t RockChute::lane_cycle(std::size_t i) const {
  return HazardClock::cycle_index(clock.time - _lanes[i].offset, static_cast<double>(period));
}

// With the defaults the fall starts at 5.4 - 1.5 = 3.9 s of lane time, so the warning runs from
// 2.8 to 3.9. The upper bound is exclusive: a lane is never warning and falling at once.
bool RockChute::is_warning(std::size_t i) const {
  const double c = lane_clock(i);
  const double fall_start = static_cast<double>(period) - static_cast<double>(fall_time);
  return fall_start - static_cast<double>(warn_time) <= c && c < fall_start;
}

bool RockChute::is_falling(std::size_t i) const {
  return lane_clock(i) >= static_cast<double>(period) - static_cast<double>(fall_time);
}

// All rocks of a lane share one flight time, what is left of the fall after the last rock's delay:
// 1.5 - 2 * 0.26 = 0.98 s by default. Rock 2 then starts 0.52 s into the fall and arrives as the
// cycle ends. If the delays use up the whole fall, no rock gets a position.
std::optional<eng::Vector3> RockChute::rock_pos(std::size_t i, int k) const {
  const Lane& lane = _lanes[i];
  const double t = lane_clock(i) - (static_cast<double>(period) - static_cast<double>(fall_time)) -
                   static_cast<double>(stagger) * k;
  const double flight = static_cast<double>(fall_time) - static_cast<double>(stagger) * (ROCKS - 1);
  if (t < 0.0 || t > flight || !(flight > 0.0)) return std::nullopt;
  double u = t / flight;
  // Speeds up along the path without starting from rest: half the flight time covers 0.5 * (0.35 +
  // 0.325) = 0.3375 of the way, the full time all of it.
  u = u * (0.35 + 0.65 * u);
  // The sideways shift depends on cycle, rock and lane alone, so it stays constant during one fall
  // and needs no random state shared between peers.
  const std::int64_t cycle = lane_cycle(i);
  const double jitter =
      std::sin(static_cast<double>(7 * cycle + 13 * k + 5 * static_cast<std::int64_t>(i)) * 1.7) * spread;
  return lane.top + (lane.bottom - lane.top) * static_cast<float>(u) + lane.side * static_cast<float>(jitter);
}

void RockChute::_mech_process(double dt) {
  const float fdt = static_cast<float>(dt);
  clock.advance(dt);
  IJuice* j = juice();
  eng::Pcg32& rng = eng::Pcg32::cosmetic();
  _cooldowns.prune();
  // Who the rocks can hit, looked up once a tick and only when a rock flies.
  std::optional<std::vector<Climber*>> targets;
  for (std::size_t i = 0; i < _lanes.size(); ++i) {
    Lane& lane = _lanes[i];
    const bool warn = is_warning(i);
    if (warn) {
      lane.dust_timer -= fdt;
      if (lane.dust_timer <= 0.0f && j) {
        lane.dust_timer = DUST_INTERVAL;
        const eng::Vector3 at = lane.top + (lane.bottom - lane.top) * rng.randf_range(0.0f, 0.5f);
        j->dust(at, 2, DUST, 0.06f, 0.4f, -0.6f);
      }
    }
    if (warn && !lane.warned) {
      lane.warned = true;
      sfx("rock_grind", -2.0f, rng.randf_range(0.85f, 1.0f), lane.top);
      // The flag is cleared only in the quiet part, so it holds through the fall and the message
      // comes once per cycle.
      _warn_players(lane);
    } else if (!warn && !is_falling(i)) {
      lane.warned = false;
    }
    for (int k = 0; k < ROCKS; ++k) {
      eng::MeshInstance3D* rock = lane.rocks[static_cast<std::size_t>(k)].get();
      const std::optional<eng::Vector3> p = rock_pos(i, k);
      if (!p) {
        // A rock still visible without a position has just landed; its last drawn place gets the
        // dust and the thud.
        if (rock && rock->is_visible()) {
          rock->hide();
          const eng::Vector3 where = rock->global_position();
          if (j) j->dust(where, 4, DUST, 0.09f, 0.7f, 0.3f);
          sfx("bump", -8.0f, 0.6f, where);
        }
        continue;
      }
      if (rock) {
        if (!rock->is_visible()) {
          rock->show();
          if (k == 0) sfx("rock_fall", 0.0f, rng.randf_range(0.9f, 1.1f), lane.top);
        }
        // The angle is wrapped in double before it becomes a float, so a long-running clock does
        // not make the spin jerky.
        const eng::Basis turn(glm::normalize(eng::Vector3(0.6f, 0.3f, 0.74f)),
                              static_cast<float>(std::fmod(clock.time * (5.0 + k), eng::kTau)));
        rock->set_global_transform(eng::Transform3D(turn, *p));
      }
      // Outside the mesh check on purpose of the rule that hits depend on the computed point, not
      // on a mesh being there.
      if (!targets) targets = ClimberHits::targets(this);
      _hit_test(*targets, *p, rock_size(k));
    }
  }
}

void RockChute::_warn_players(const Lane& lane) {
  if (!is_inside_tree()) return;
  const eng::Vector3 middle = (lane.top + lane.bottom) * 0.5f;
  for (Climber* c : tree()->members<Climber>("climbers")) {
    // The first local climber in range triggers the message and ends the search, so several in
    // range still give one message.
    if (!is_here(c) || glm::distance(c->global_position(), middle) > WARN_RANGE) continue;
    event("Камнепад! Жди под козырьком", 1.5f);
    if (IJuice* j = juice()) j->shake(0.12f, 20);
    return;
  }
}

void RockChute::_hit_test(std::span<Climber* const> targets, const eng::Vector3& p, float radius) {
  for (Climber* c : targets) {
    // Cooldowns are measured on the chute's clock; an expired entry is dropped here, before the
    // climber is tested again.
    if (const double* until = _cooldowns.find(c)) {
      if (clock.time < *until) continue;
      _cooldowns.erase(c);
    }
    bool hit = false;
    for (const eng::Vector3& q : ClimberHits::test_points(*c))
      if (glm::distance(q, p) < radius + ClimberHits::BODY_RADIUS) {
        hit = true;
        break;
      }
    if (!hit) continue;
    _cooldowns.set(c, clock.time + HIT_COOLDOWN);
    const eng::Vector3 out = unit_or(out_dir, eng::Vector3(0.0f, 0.0f, 1.0f));
    // With the default out_dir the push is (0, 2.6, 4.6): away from the wall and a little up.
    c->shove(out * 4.6f + eng::Vector3(0.0f, 2.6f, 0.0f), REASON);
    sfx("bump", 2.0f, 0.7f, p);
    if (IJuice* j = juice()) {
      j->dust(p, 6, DUST, 0.1f, 0.8f, 0.3f);
      if (is_here(c)) j->shake(0.4f, 60);
    }
  }
}

void RockChute::net_apply(std::span<const float> state) {
  const auto r = NetStateReader::open(state, 1);
  if (!r) return;
  // The received time is limited to the range on both sides of zero before the clock sees it.
  clock.sync(r->clamped(0, -HazardClock::MAX_NET_CLOCK, HazardClock::MAX_NET_CLOCK));
}

}  // namespace tez
