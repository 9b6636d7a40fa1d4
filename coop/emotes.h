// The team's emotes on every peer: ping markers, speech bubbles, sounds and gestures of the
// members' quick signals. A child of the team, named "Emotes".
#pragma once

#include "engine/scene/node.h"

namespace tez {

class Team;

class Emotes : public eng::Node {
 public:
  explicit Emotes(std::string name = "Emotes");

  // The team that made this node.
  eng::Handle<Team> team;
};

}  // namespace tez
