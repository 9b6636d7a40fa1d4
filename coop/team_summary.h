// What the finale of a co-op game shows: the mode, the race winner and time, and one award
// card per climber in finishing order. The authority builds it (TeamStats::build_summary) and
// every peer shows the same one.
#pragma once

#include <string>
#include <vector>

namespace tez {

struct TeamSummary {
  struct Card {
    int slot = 0;
    std::string name;
    // 1 for the first card, then 2, 3, 4.
    int place = 1;
    // The climber's summit time (s), -1 when it did not arrive.
    double time = -1.0;
    // The award title and its description.
    std::string title;
    std::string desc;
    // Stat lines under the award.
    std::vector<std::string> lines;
  };

  // "coop" or "race".
  std::string mode = "coop";
  // The winner's slot in a race, else -1.
  int winner = -1;
  // The race time in a race, else the team's play time (s).
  double time = 0.0;
  // At most four, in finishing order.
  std::vector<Card> cards;
};

}  // namespace tez
