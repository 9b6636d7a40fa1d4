// The game's spine as the team finale's "Новая гонка" reaches it: the first member of the group
// "game_flow" that implements this starts the race again; with none, the finale only closes.
#pragma once

namespace tez {

class IRaceRestart {
 public:
  virtual ~IRaceRestart() = default;
  // On a host or in local play: everyone back at the base camp, a new countdown, the finale
  // closed and the celebration over; nothing on a client, outside a game or without a team.
  virtual void restart_race() = 0;
};

}  // namespace tez
