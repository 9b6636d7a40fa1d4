// Receivers that record what the climbing team sends out: the overlay's toasts ("hud"), the
// network layer's messages, race states, finales and effects ("coop_net"), the team overlay's
// finale ("team_hud") and the game flow's ("game_flow").
#pragma once

#include <string>
#include <vector>

#include "coop/team_summary.h"
#include "engine/core/format.h"
#include "engine/scene/node.h"
#include "game/i_team_finale.h"
#include "ui/i_hud.h"
#include "ui/i_team_hud.h"
#include "world/mech/i_team_net.h"

namespace tez::test {

// Each class is a scene node that joins a group in its constructor and implements the interface
// expected of that group's receiver. Calls made through the interface are appended to public
// vectors in order of arrival, which tests read afterwards. Nothing here empties those vectors, so
// counts run over the whole life of the node.
class HudRecorder : public eng::Node, public IHud {
 public:
  HudRecorder() : eng::Node("HudRecorder") { add_to_group("hud"); }
  void show_event(std::string_view text, float seconds) override { said.push_back(eng::fmt("%s|%.1f", text, seconds)); }
  std::vector<std::string> said;
};

class NetRecorder : public eng::Node, public ITeamNet {
 public:
  NetRecorder() : eng::Node("NetRecorder") { add_to_group("coop_net"); }
  void broadcast_event_text(std::string_view text, float seconds) override {
    said.push_back(eng::fmt("%s|%.1f", text, seconds));
  }
  // Fixed decimals let tests compare whole strings: phase 3, 1.5 s and winner 1 become "3 1.50 1".
  void broadcast_race(int phase, float time, int winner) override {
    races.push_back(eng::fmt("%d %.2f %d", phase, time, winner));
  }
  void broadcast_finale(const TeamSummary& summary) override { finales.push_back(summary); }
  // The kind comes first, so a test can match an effect by its prefix and ignore the point.
  void on_team_fx(std::string_view kind, const eng::Vector3& point) override {
    fx.push_back(eng::fmt("%s %.2f %.2f %.2f", kind, point.x, point.y, point.z));
  }
  std::vector<std::string> said;
  std::vector<std::string> races;
  std::vector<TeamSummary> finales;
  std::vector<std::string> fx;
};

class TeamHudRecorder : public eng::Node, public ITeamHud {
 public:
  TeamHudRecorder() : eng::Node("TeamHudRecorder") { add_to_group("team_hud"); }
  void show_finale(const TeamSummary& summary) override { shown.push_back(summary); }
  void hide_finale() override {}
  // Stays true after the first finale, since hide_finale leaves the record alone.
  bool is_finale_open() const override { return !shown.empty(); }
  bool is_over_ui(const eng::Vector2&) const override { return false; }
  std::vector<TeamSummary> shown;
};

// Keeps its own list apart from the team overlay's, so a test can tell which of the two was given
// the finale.
class FinaleFlowRecorder : public eng::Node, public ITeamFinale {
 public:
  FinaleFlowRecorder() : eng::Node("FinaleFlowRecorder") { add_to_group("game_flow"); }
  void team_finale(const TeamSummary& summary) override { shown.push_back(summary); }
  std::vector<TeamSummary> shown;
};

}  // namespace tez::test
