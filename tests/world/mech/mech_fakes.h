// Receivers of the mechanisms' broadcasts ("hud", "team", "juice") that record what they get,
// and cheap climbers (real Climber objects that never enter a tree, so nothing simulates them)
// whose load reports the tests inject by hand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "coop/i_team_credit.h"
#include "core/i_juice.h"
#include "engine/core/format.h"
#include "engine/scene/node3d.h"
#include "player/climber.h"
#include "player/i_local_input_root.h"
#include "ui/i_hud.h"
#include "world/mech/mechanism.h"

namespace tez::test {

class FakeHud : public eng::Node, public IHud {
 public:
  FakeHud() : eng::Node("FakeHud") { add_to_group("hud"); }
  void show_event(std::string_view text, float seconds) override {
    toasts.push_back(eng::fmt("%s|%.1f", text, seconds));
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(toasts);
    return out;
  }
  std::vector<std::string> toasts;
};

class FakeTeam : public eng::Node, public ITeamCredit {
 public:
  FakeTeam() : eng::Node("FakeTeam") { add_to_group("team"); }
  void credit(std::span<Climber* const> climbers, std::string_view key) override {
    for (Climber* c : climbers) credits.push_back(c->name() + ":" + std::string(key));
  }
  std::vector<std::string> credits;
};

class FakeJuice : public eng::Node3D, public IJuice {
 public:
  FakeJuice() : eng::Node3D("FakeJuice") { add_to_group("juice"); }
  void dust(const eng::Vector3&, int count, const eng::Color&, float, float, float) override { dust_puffs += count; }
  void splinters(const eng::Vector3&, int count, const eng::Color&, float, const eng::Vector3&) override {
    chips.push_back(count);
  }
  void shake(float amount, int buzz_ms) override { shakes.push_back(eng::fmt("%.2f/%d", amount, buzz_ms)); }
  int dust_puffs = 0;
  std::vector<int> chips;
  std::vector<std::string> shakes;
};

// A player root that says whether it takes local input.
class FakeRoot : public eng::Node3D, public ILocalInputRoot {
 public:
  explicit FakeRoot(bool local) : eng::Node3D("PlayerRoot"), local(local) {}
  bool takes_local_input() const override { return local; }
  bool local;
};

// A climber object that is never simulated: tests report its loads themselves.
inline std::unique_ptr<Climber> cheap_climber(const std::string& name, bool primary = true, bool puppet = false) {
  auto c = std::make_unique<Climber>(name);
  c->is_primary = primary;
  c->puppet = puppet;
  return c;
}

// A downward weight of that many climber weights.
inline eng::Vector3 weight(float units) { return eng::Vector3(0.0f, -units * Mechanism::UNIT_WEIGHT, 0.0f); }

}  // namespace tez::test
