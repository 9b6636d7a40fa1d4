// The co-op network layer as the climbing team reaches it (members of the group "coop_net"):
// on a host the team's messages, race states, finale and shared effects go to every client,
// which replays them; in solo play, on a client or without peers nothing is sent.
#pragma once

#include <string_view>

#include "coop/team_summary.h"
#include "engine/core/transform3d.h"

namespace tez {

class ITeamNet {
 public:
  virtual ~ITeamNet() = default;
  // A team message, shown on every client's overlay for that many seconds.
  virtual void broadcast_event_text(std::string_view text, float seconds) = 0;
  // The race state: a Team::RacePhase number, the race clock (s) and the winner's slot or -1.
  virtual void broadcast_race(int phase, float time, int winner) = 0;
  // The finale summary, which every client applies as it stands.
  virtual void broadcast_finale(const TeamSummary& summary) = 0;
  // A shared effect at a world point: "cloud" (a chalk cloud) or "jerk" (a jerked team rope).
  virtual void on_team_fx(std::string_view kind, const eng::Vector3& point) = 0;
};

}  // namespace tez
