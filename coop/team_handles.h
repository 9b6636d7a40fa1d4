// The five grab handles on a climber's body in co-op team play: its hands, pack and feet, each
// a TeamHandle that teammates' hands grip like a hold. The node stands at the world origin and
// takes no transform from its parent; `place` moves the bodies to the climber's parts.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "coop/team_handle.h"
#include "engine/scene/node3d.h"

namespace tez {

class Climber;

class TeamHandles : public eng::Node3D {
 public:
  static constexpr int PART_COUNT = 5;
  // The phrase of each part in messages.
  static constexpr std::array<std::string_view, PART_COUNT> NAMES{"за руку", "за руку", "за рюкзак", "за ногу", "за ногу"};
  // Sphere radius of each part; the pack is a box instead.
  static constexpr std::array<float, PART_COUNT> RADIUS{0.17f, 0.17f, 0.0f, 0.17f, 0.17f};
  static constexpr eng::Vector3 PACK_SIZE{0.46f, 0.5f, 0.3f};

  explicit TeamHandles(std::string name = "TeamHandles");

  // The owning climber; set before the node enters the tree.
  eng::Handle<Climber> climber;

  // The physics ids of the five bodies (the climber's own queries leave them out).
  std::vector<eng::ObjectId> rids() const;
  // Moves every body to its part of the climber, turned by the climber's facing.
  void place();
  // Layer TEAM on every body, or none.
  void set_enabled(bool on);
  // The body of a part, or nullptr for a part outside 0..4.
  TeamHandle* handle(int part) const;
  // The part's phrase ("за рюкзак"), empty outside 0..4.
  static std::string_view part_name(int part);

 protected:
  void _enter_tree() override;

 private:
  std::array<eng::Handle<TeamHandle>, PART_COUNT> _bodies;
};

}  // namespace tez
