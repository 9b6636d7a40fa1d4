// A live climbing team that records what mechanisms ask of it (statistics, team messages), with
// a switchable race and authority; and a co-op layer that records team-cache broadcasts.
#pragma once

#include <string>
#include <vector>

#include "coop/team.h"
#include "engine/core/format.h"
#include "player/climber.h"
#include "world/mech/i_climbing_team.h"
#include "world/mech/i_team_cache_net.h"

namespace tez::test {

class FakeClimbingTeam : public Team {
 public:
  FakeClimbingTeam() : Team("FakeClimbingTeam") {}
  bool race_running() const override { return race; }
  int slot_of(const Climber* climber) const override { return climber ? climber->team_slot : -1; }
  std::string name_of(const Climber* climber) const override {
    if (!climber) return "Друг";
    return climber->player_name.empty() ? eng::fmt("Игрок %d", climber->team_slot + 1) : climber->player_name;
  }
  void note(Climber* climber, std::string_view key, float amount) override {
    notes.push_back(eng::fmt("%s:%s:%.1f", climber->name(), key, amount));
  }
  void say(std::string_view text, float seconds) override {
    if (authority) said.push_back(eng::fmt("%s|%.1f", text, seconds));
  }
  bool race = false;
  std::vector<std::string> notes;
  std::vector<std::string> said;
};

class FakeCoopNet : public eng::Node, public ITeamCacheNet {
 public:
  FakeCoopNet() : eng::Node("FakeCoopNet") { add_to_group("coop_net"); }
  void broadcast_team_cache(std::string_view cache_id, std::span<const int> slots) override {
    std::string s(cache_id);
    for (int v : slots) s += eng::fmt(",%d", v);
    sent.push_back(s);
  }
  std::vector<std::string> sent;
};

}  // namespace tez::test
