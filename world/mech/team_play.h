// The climbing team as the mechanisms use it: the race, the authority, members' slots and
// names, statistics and team messages. Every call copes with no team (solo play) and with a
// team node that does not offer IClimbingTeam.
#pragma once

#include <string>
#include <string_view>

namespace eng {
class Node;
}

namespace tez {

class Climber;
class IClimbingTeam;
class Team;

class TeamPlay {
 public:
  TeamPlay() = delete;

  // The live team, or none.
  static Team* team();
  // The live team's play services, or none.
  static IClimbingTeam* climbing_team();
  // A race is in its countdown or run (false without a team).
  static bool race_active();
  // No team, or the team has the authority: this peer decides.
  static bool authority();
  // The climber's slot in the team, -1 outside it or without a team.
  static int slot_of(const Climber* climber);
  // The team's name of the climber: player_name, else "Игрок %d" (slot + 1), "Друг" for none.
  static std::string name_of(const Climber* climber);
  // One point of a statistic for a member (only on the authority).
  static void note(Climber* climber, std::string_view key, float amount = 1.0f);
  // A team message shown on the authority (and relayed to its clients); ref gives the tree
  // for a team without IClimbingTeam.
  static void say(const eng::Node* ref, std::string_view text, float seconds);
};

}  // namespace tez
