// A scene without physics for the timed hazards: real climbers stand where a test puts them
// (nothing simulates them), and their knocks are recorded. Ticks are stepped by hand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene_tree.h"
#include "mech_fakes.h"
#include "player/climber.h"

namespace tez::test {

class HazardScene {
 public:
  HazardScene() {
    hud = tree.root()->add_child(std::make_unique<FakeHud>());
    juice = tree.root()->add_child(std::make_unique<FakeJuice>());
  }

  // A climber in the scene at a world position; primary ones pass is_here.
  Climber* climber(const eng::Vector3& at, bool primary = true, bool puppet = false) {
    auto c = std::make_unique<Climber>(eng::fmt("C%d", static_cast<int>(climbers.size())));
    c->is_primary = primary;
    c->puppet = puppet;
    c->set_position(at);
    Climber* raw = tree.root()->add_child(std::move(c));
    raw->knocked.connect([this, raw](const std::string& reason) { knocks.push_back(raw->name() + "|" + reason); });
    climbers.push_back(raw);
    return raw;
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tree.tick();
  }
  double dt() const { return tree.physics_dt(); }
  std::vector<std::string> take_knocks() {
    std::vector<std::string> out;
    out.swap(knocks);
    return out;
  }

  eng::SceneTree tree;
  FakeHud* hud = nullptr;
  FakeJuice* juice = nullptr;
  std::vector<Climber*> climbers;
  std::vector<std::string> knocks;
};

}  // namespace tez::test
