// What mechanisms ask of the live climbing team besides credits: whether a race runs, members'
// slots and names, per-player statistics and team messages. The live team node implements it;
// mechanisms reach it through TeamPlay, which copes with a team that does not (yet).
#pragma once

#include <string>
#include <string_view>

namespace tez {

class Climber;

class IClimbingTeam {
 public:
  virtual ~IClimbingTeam() = default;
  // The team's mode is "race" and its race is in the countdown or the run.
  virtual bool race_running() const = 0;
  // The member's slot 0..3, or -1 for a climber outside the team.
  virtual int slot_of(const Climber* climber) const = 0;
  // player_name when set, else "Игрок %d" with slot + 1; "Друг" for no climber.
  virtual std::string name_of(const Climber* climber) const = 0;
  // Adds amount to a member's statistic under key; only where the team has the authority.
  virtual void note(Climber* climber, std::string_view key, float amount) = 0;
  // A team message: on the authority shown on the hud and relayed to the clients.
  virtual void say(std::string_view text, float seconds) = 0;
};

}  // namespace tez
