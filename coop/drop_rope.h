// The rope a co-op climber throws down from a camp it has just lit, so that teammates below
// can follow: tied to a stake behind the best edge near the fire, it hangs down the face below,
// unrolls from the top in 1.3 s and is then one long grippable hold. A climber holding it and
// pressing pull has its hands drawn up the rope, to just below the edge.
//
// Every peer throws the same rope from the same world when the same camp is lit there, so the
// rope is kept out of the world sync; the unroll runs everywhere, the hauling only where the
// team has the authority. The rope stands at the world origin with no rotation: every point it
// keeps is a world position.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "world/control_label.h"
#include "world/mech/mechanism.h"

namespace eng {
class PhysicsWorld;
}

namespace tez {

class Campfire;
class Team;

class DropRope : public Mechanism {
 public:
  static constexpr eng::Color C_ROPE{0.98f, 0.82f, 0.26f, 1.0f};
  static constexpr eng::Color C_KNOT{0.86f, 0.5f, 0.18f, 1.0f};
  // How fast a pulling hand moves up the rope (m/s).
  static constexpr float HAUL_SPEED = 1.6f;
  // The longest drop probed and hung (m).
  static constexpr float MAX_DROP = 40.0f;
  // A hauled hand stops this far along the rope from its top end (m).
  static constexpr float TOP_MARGIN = 0.35f;
  // Vertical spacing of the path points down the face (m).
  static constexpr float STEP = 1.0f;
  // Seconds of the unroll, while nobody can grab the rope.
  static constexpr float UNROLL_TIME = 1.3f;
  static constexpr const char* HINT = "Верёвка от друга: держись и жми Shift — руки поедут вверх";

  // An edge found in one direction from a fire.
  struct Edge {
    // The last ground point before the drop.
    eng::Vector3 top{0.0f};
    // Horizontal, unit, out over the edge.
    eng::Vector3 out_dir{0.0f, 0.0f, 1.0f};
    // From the edge to the ground below, at most MAX_DROP (m).
    float drop = 0.0f;
    // Of the last ground point from the fire (m).
    float distance = 0.0f;
    // From the lip down to the foot.
    std::vector<eng::Vector3> path;
  };

  explicit DropRope(std::string name = "DropRope");
  ~DropRope() override;

  // --- set before it enters the scene -------------------------------------------------------
  // The climber who lit the camp; empty reads "друга" on the label.
  std::string owner_name;
  eng::Handle<Campfire> fire;
  // Hauling runs only while this team has the authority (or without a team).
  eng::Handle<Team> team;
  eng::Vector3 top{0.0f};
  eng::Vector3 out_dir{0.0f, 0.0f, 1.0f};
  std::vector<eng::Vector3> path;
  // Thrown before this peer came: it hangs whole from the start, without the unroll's sound.
  bool unrolled = false;

  // Throws a rope from the best edge round a fire in the scene and adds it, named
  // "DropRope_<camp id>", beside the team (under the fire's parent without one); none when the
  // fire is missing or out of the scene, or no direction has an edge.
  static DropRope* drop_at(Campfire* fire, Team* team, const std::string& name = "", bool unrolled = false);
  // The best of nine directions fanned round the fire's way out from the nearer mountain's
  // axis: most drop (counted to 30 m), least turn and nearest edge; the earlier tried wins a tie.
  static std::optional<Edge> best_edge(eng::PhysicsWorld& space, const eng::Vector3& fire_position);
  // The edge in one horizontal unit direction from a fire: none when the way rises over 1 m,
  // there is no ground at 0.6 m, no edge within 9 m, or the drop is under 2.5 m.
  static std::optional<Edge> probe(eng::PhysicsWorld& space, const eng::Vector3& fire_position,
                                   const eng::Vector3& dir);
  // min(drop, 30) - 6 |angle| - 0.4 distance.
  static float score(float drop, float angle, float distance);

  // Total length of the path (0 without one).
  float length() const;
  // The point that far along the path (clamped to its ends).
  eng::Vector3 point_at(float distance) const;
  // How far along the path lies the path point nearest to a point.
  float s_of(const eng::Vector3& point) const;

  // --- inspection -----------------------------------------------------------------------------
  // Unroll progress 0..1; at 1 the rope can be gripped.
  float progress() const { return _progress; }
  Hold* hold() const { return _hold.get(); }
  // One per path segment, from the top down.
  std::vector<eng::MeshInstance3D*> segments() const;
  ControlLabel* label() const { return _label.get(); }
  const std::vector<float>& path_s() const { return _path_s; }

  std::string_view net_type() const override { return "drop_rope"; }

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  void _show_segments();
  void _haul(double dt);

  float _progress = 0.0f;
  std::vector<float> _path_s;
  eng::Handle<Hold> _hold;
  std::vector<eng::Handle<eng::MeshInstance3D>> _segments;
  eng::Handle<ControlLabel> _label;
};

}  // namespace tez
