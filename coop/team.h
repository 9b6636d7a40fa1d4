// The co-op climbing team: the live team node of a started co-op game (local split screen or
// network), and the colours of the four team slots. No team exists in solo play.
#pragma once

#include "engine/core/color.h"
#include "engine/scene/node.h"

namespace tez {

class Team : public eng::Node {
 public:
  explicit Team(std::string name = "Team");
  ~Team() override;

  // True on the peer that runs the team's logic (one screen, or the network host).
  bool authority = true;

  // The live team node, or none when no team exists or it has left the scene.
  static Team* get_active();
  // The colour of a slot (clamped to 0..3): orange, blue, green, pink.
  static eng::Color color_of(int slot);

 protected:
  void _enter_tree() override;
  void _exit_tree() override;
};

}  // namespace tez
