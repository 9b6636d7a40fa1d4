// The climbing team's statistics as mechanisms reach them: members of the group "team" that
// implement this receive the broadcast; with no team in the group nothing happens.
#pragma once

#include <span>
#include <string_view>

namespace tez {

class Climber;

class ITeamCredit {
 public:
  virtual ~ITeamCredit() = default;
  // Adds 1 to each listed climber's statistic under key ("lifts", "rides", "beams", "rocks",
  // "caches"); only on the peer that runs the team's logic and only for members. The pointers
  // are valid for the call only.
  virtual void credit(std::span<Climber* const> climbers, std::string_view key) = 0;
};

}  // namespace tez
