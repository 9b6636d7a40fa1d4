// The climbing team as campfires reach it: members of the group "team" that implement this
// hear when a climber's arrival lights a fire; with no team in the group nothing happens.
#pragma once

namespace tez {

class Campfire;
class Climber;

class ITeamCamps {
 public:
  virtual ~ITeamCamps() = default;
  // The climber's arrival has just lit the fire (not a fire lit without an arrival). The
  // references are valid for the call only.
  virtual void on_camp_lit(Campfire& fire, Climber& climber) = 0;
};

}  // namespace tez
