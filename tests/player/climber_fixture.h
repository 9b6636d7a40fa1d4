// A climber in a real physics world stepped by hand, with engine gravity off unless a test
// turns it on, so that it stays where it is put; helpers to aim, hold the grab controls and
// record the climber's events in order.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/math_funcs.h"
#include "player/climber.h"
#include "tests/support/expect_vec_near.h"
#include "tests/support/hold_wall.h"
#include "tests/support/physics_scene.h"

namespace tez::test {

class ClimberFixture : public ::testing::Test {
 protected:
  // A climber at position facing -z; gravity scale 0 unless given.
  Climber* spawn(const eng::Vector3& position = eng::Vector3(0.0f, 1.0f, 0.0f), float gravity_scale = 0.0f,
                 bool primary = true) {
    Climber* added = add_climber(scene.root(), position, gravity_scale, primary);
    record(added);
    return added;
  }

  // A climber set up before it enters the tree (its record is read when it is ready).
  static Climber* add_climber(eng::Node* parent, const eng::Vector3& position, float gravity_scale = 0.0f,
                              bool primary = true) {
    auto c = std::make_unique<Climber>();
    c->config.gravity_scale = gravity_scale;
    c->is_primary = primary;
    c->set_position(position);
    return parent->add_child(std::move(c));
  }

  // A frame aiming from a camera at origin toward target, with the grab controls given.
  static ClimbInputFrame aim_frame(const eng::Vector3& origin, const eng::Vector3& target, bool left, bool right) {
    ClimbInputFrame f;
    f.look_origin = origin;
    f.look_dir = target - origin;
    f.grab_left = left;
    f.grab_right = right;
    return f;
  }

  // Pushes the frame and runs one tick, n times.
  void hold_frame(Climber* c, const ClimbInputFrame& f, int n) {
    for (int i = 0; i < n; ++i) {
      c->push_input(f);
      scene.ticks(1);
    }
  }

  void record(Climber* c) {
    c->state_changed.connect([this](int a, int b) { events.push_back(eng::fmt("state_changed %d %d", a, b)); });
    c->hand_gripped.connect([this](int side, eng::Vector3) { events.push_back(eng::fmt("hand_gripped %d", side)); });
    c->hand_released.connect([this](int side) { events.push_back(eng::fmt("hand_released %d", side)); });
    c->jumped.connect([this](int k) { events.push_back(eng::fmt("jumped %d", k)); });
    c->exhausted_changed.connect([this](bool e) { events.push_back(eng::fmt("exhausted_changed %d", e ? 1 : 0)); });
    c->checkpoint_reached.connect([this](std::string t) { events.push_back("checkpoint_reached " + t); });
    c->respawned.connect([this] { events.push_back("respawned"); });
    c->teleported.connect([this] { events.push_back("teleported"); });
    c->hand_slipped.connect([this](int side) { events.push_back(eng::fmt("hand_slipped %d", side)); });
    c->chalked.connect([this](int side) { events.push_back(eng::fmt("chalked %d", side)); });
    c->chalk_denied.connect([this] { events.push_back("chalk_denied"); });
    c->knocked.connect([this](std::string r) { events.push_back("knocked " + r); });
    c->interacted.connect([this](std::string k) { events.push_back("interacted " + k); });
    c->hand_burned.connect([this](int side) { events.push_back(eng::fmt("hand_burned %d", side)); });
    c->feet_blown.connect([this] { events.push_back("feet_blown"); });
    c->dusted.connect([this](eng::Node* g) { events.push_back(g ? "dusted " + g->name() : "dusted none"); });
    c->emoted.connect([this](int kind, eng::Vector3 p) {
      events.push_back(eng::fmt("emoted %d", kind));
      emote_points.push_back(p);
    });
  }

  std::vector<std::string> take_events() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }

  PhysicsScene scene;
  std::vector<std::string> events;
  std::vector<eng::Vector3> emote_points;
};

}  // namespace tez::test
