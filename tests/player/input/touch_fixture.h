// A climber in a real physics world with its touch assistant, stepped by hand the way the
// player rig does it: the assistant rewrites a fresh frame, the climber takes it and the world
// ticks. Engine gravity is off unless a test turns it on; the difficulty is set explicitly
// (easy, so the assistant's catches and magnet are on) and put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/difficulty.h"
#include "core/save_game.h"
#include "core/touch_mode.h"
#include "engine/core/format.h"
#include "player/climber.h"
#include "player/input/touch_input.h"
#include "tests/core/temp_data_dir.h"
#include "tests/support/hold_wall.h"
#include "tests/support/physics_scene.h"

namespace tez::test {

// One headless world: the scene, a climber facing -z and its assistant.
struct TouchWorld {
  explicit TouchWorld(const eng::Vector3& position = eng::Vector3(0.0f, 1.0f, 0.0f), float gravity_scale = 0.0f) {
    auto made = std::make_unique<Climber>();
    made->config.gravity_scale = gravity_scale;
    made->set_position(position);
    climber = scene.root()->add_child(std::move(made));
    touch.climber = climber;
    climber->hand_gripped.connect([this](int side, eng::Vector3) { events.push_back(eng::fmt("grip %d", side)); });
    climber->hand_released.connect([this](int side) { events.push_back(eng::fmt("release %d", side)); });
    climber->jumped.connect([this](int kind) { events.push_back(eng::fmt("jumped %d", kind)); });
  }

  // The shoulder centre of the climber where it is now.
  eng::Vector3 center() const {
    return climber->global_position() + eng::Vector3(0.0f, climber->config.shoulder_height, 0.0f);
  }
  Hold* hold(const eng::Vector3& position, const eng::Vector3& size = eng::Vector3(HoldWall::HOLD_SIZE)) {
    return HoldWall::hold(scene.root(), position, size);
  }

  // One tick: the assistant rewrites a fresh frame (base gives the keyboard's fields), the
  // climber takes it, the world steps. Returns the rewritten frame.
  ClimbInputFrame step(const ClimbInputFrame& base = ClimbInputFrame()) {
    ClimbInputFrame f = touch.process(base);
    climber->push_input(f);
    scene.ticks(1);
    return f;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  // Steps until the hand of side grips (at most max ticks); true when it did.
  bool step_until_gripped(int side, int max = 60) {
    for (int i = 0; i < max && !gripped(side); ++i) step();
    return gripped(side);
  }
  bool gripped(int side) const { return climber->hands[static_cast<std::size_t>(side)].is_gripped(); }
  const HandGrip& hand(int side) const { return climber->hands[static_cast<std::size_t>(side)]; }
  // A tap of a button (pressed and let go before the next tick).
  void tap(int id) {
    touch.press(id);
    touch.release(id);
  }
  // The events since the last call.
  std::vector<std::string> take_events() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }

  PhysicsScene scene;
  Climber* climber = nullptr;
  std::vector<std::string> events;
  TouchInput touch;
};

class TouchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TouchMode::reset_for_tests();
    // The save's first set-up puts the difficulty back to automatic: do it before choosing.
    SaveGame::ensure();
    Difficulty::set_level_raw(Difficulty::EASY);
  }
  void TearDown() override {
    Difficulty::set_level_raw(Difficulty::AUTOMATIC);
    TouchMode::reset_for_tests();
  }

  TempDataDir data_dir;
};

}  // namespace tez::test
