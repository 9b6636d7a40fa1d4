// The game's spine as the climbing team reaches it when a co-op finale begins: the first
// member of the group "game_flow" that implements this celebrates and shows the finale; with
// none, the team hands the summary to the team overlay itself.
#pragma once

#include "coop/team_summary.h"

namespace tez {

class ITeamFinale {
 public:
  virtual ~ITeamFinale() = default;
  // The summit celebration with its fireworks, then the team overlay's finale of summary.
  virtual void team_finale(const TeamSummary& summary) = 0;
};

}  // namespace tez
