// A climbing team of real climbers in a real physics world, stepped by hand: climbers on a
// ground slab (with a ledge block where a test wants one), hands put on teammates' handles,
// ticks that keep every gripping hand's control held, and hooks that run just before and just
// after the team in a tick, to set or read what the team gets and leaves.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "coop/team.h"
#include "coop/team_handle.h"
#include "coop/team_handles.h"
#include "player/climber.h"
#include "tests/support/hold_wall.h"
#include "tests/support/physics_scene.h"

namespace tez::test {

// Runs a function at a fixed-rate priority in every tick.
class TickHook : public eng::Node {
 public:
  TickHook(int priority, std::function<void()> fn) : eng::Node("TickHook"), _fn(std::move(fn)) {
    set_physics_process_priority(priority);
    set_physics_process(true);
  }

 protected:
  void _physics_process(double) override {
    if (_fn) _fn();
  }

 private:
  std::function<void()> _fn;
};

// One scene with its team; a table of cases makes one per case.
class TeamScene {
 public:
  static constexpr float kArm = 0.68f;

  TeamScene() { team = scene.root()->make_child<Team>(); }

  // The ground: a slab whose top is y = 0 (icy on request).
  eng::StaticBody* ground(bool ice = false) {
    eng::StaticBody* slab = HoldWall::rock(scene.root(), eng::Vector3(0, -0.5f, 0), eng::Vector3(20, 1, 20));
    if (ice) slab->set_meta("ice", true);
    return slab;
  }

  // A climber whose body centre is at position, facing along yaw.
  Climber* climber(const eng::Vector3& position, float yaw = 0.0f, float gravity_scale = 1.0f, bool primary = true) {
    auto c = std::make_unique<Climber>();
    c->config.gravity_scale = gravity_scale;
    c->is_primary = primary;
    c->set_position(position);
    c->set_rotation(eng::Vector3(0.0f, yaw, 0.0f));
    Climber* added = scene.root()->add_child(std::move(c));
    all.push_back(eng::Handle<Climber>(added));
    return added;
  }

  static TeamHandle* handle(const Climber& c, int part) {
    auto* handles = dynamic_cast<TeamHandles*>(c.handles.get());
    return handles ? handles->handle(part) : nullptr;
  }

  // Puts a's hand on a part of b's handles, where b's body has that part now.
  static void grip(Climber& a, int side, const Climber& b, int part, float rope = kArm) {
    TeamHandle* h = handle(b, part);
    ASSERT_NE(h, nullptr);
    dynamic_cast<TeamHandles*>(b.handles.get())->place();
    a.hands[static_cast<std::size_t>(side)].attach(h, h->global_position(), eng::Vector3(0, 0, 1), rope);
  }

  // Moves a climber so that one of its parts is at a point.
  static void place_part(Climber& c, int part, const eng::Vector3& at) {
    c.set_global_position(at - (c.get_part_world(part) - c.global_position()));
  }

  // Ticks in which every climber keeps the control of each gripping hand held (and pull,
  // where pulls says so).
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      for (const auto& h : all) {
        Climber* c = h.get();
        if (!c) continue;
        ClimbInputFrame f;
        f.move = stick;
        f.grab_left = c->hands[0].is_gripped();
        f.grab_right = c->hands[1].is_gripped();
        f.pull = pulls && pulls(*c);
        c->push_input(f);
      }
      scene.ticks(1);
    }
  }

  // Runs fn in every tick just before (priority 49) or just after (51) the team.
  void before_team(std::function<void()> fn) { scene.root()->make_child<TickHook>(49, std::move(fn)); }
  void after_team(std::function<void()> fn) { scene.root()->make_child<TickHook>(51, std::move(fn)); }

  PhysicsScene scene;
  Team* team = nullptr;
  std::vector<eng::Handle<Climber>> all;
  // The stick of every pushed frame.
  eng::Vector2 stick{0.0f};
  // Which climbers hold pull; none without it.
  std::function<bool(const Climber&)> pulls;
};

}  // namespace tez::test
