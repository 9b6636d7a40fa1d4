// The physical coupling of a climbing team in one physics tick: hands that hold teammates'
// handles (hand links), team ropes between members and the arms of hands on rock, solved
// together by position iterations and a velocity pass whose link forces are capped, with the
// pull shared by anchored members, rope friction around corners that spares the upper
// climber, and ground friction that lets a strong pull drag a standing climber along.
//
// The solver reads the members' bodies and grips, writes their positions and velocities and
// the solver outputs of the climber (team_tension, team_tension_dir, team_taut, team_rope_dir,
// team_drag and each hand's team_load). Links are found anew each tick from the grips.
#pragma once

#include <array>
#include <span>
#include <utility>

#include "engine/core/transform3d.h"

namespace tez {

class Climber;
class HandGrip;
class TeamRope;

class LinkSolver {
 public:
  static constexpr int MAX_MEMBERS = 4;
  // Position iterations per tick.
  static constexpr int ITERATIONS = 6;
  // Cap on a hand link's force, in body weights of the holding climber.
  static constexpr float HAND_PEAK = 4.5f;
  // Ground friction of a standing climber, while its stick is pushed, and on ice.
  static constexpr float FRICTION_STILL = 1.15f;
  static constexpr float FRICTION_MOVE = 0.6f;
  static constexpr float FRICTION_ICE = 0.22f;
  // Deceleration of a dragged climber in g (times 0.3 on ice).
  static constexpr float FRICTION_SLIDE = 0.75f;
  // A hand link breaks when stretched this far beyond the holder's arm rope (m).
  static constexpr float BREAK_DISTANCE = 1.6f;
  // Seconds a strong pull keeps a standing climber sliding.
  static constexpr float DRAG_TIME = 0.3f;
  // The weight constant of loads (m/s²).
  static constexpr float G = 9.8f;

  // Clears the solver's outputs on a climber.
  static void reset_outputs(Climber& climber);

  // One tick of dt seconds over the live members in slot order (at most four, none null) and
  // the team ropes between them in order (loose ones stay out). Hands on handles of a climber
  // that is not among them, or on their own, let go.
  void solve(std::span<Climber* const> members, std::span<TeamRope* const> ropes, float dt);

 private:
  struct HandLink {
    int a = 0;  // holder
    int b = 0;  // held
    HandGrip* hand = nullptr;
    // The grip point relative to b's position, fixed for the tick.
    eng::Vector3 offset{0.0f};
  };
  struct RopeLink {
    int a = 0;
    int b = 0;
    TeamRope* rope = nullptr;
  };
  struct Arm {
    int m = 0;
    HandGrip* hand = nullptr;
  };

  void _gather_hand_links();
  void _gather_rope_links(std::span<TeamRope* const> ropes);
  void _take_bodies();
  void _gather_arms();
  void _break_overstretched();
  void _iterate_hand_links();
  void _iterate_rope_links();
  void _iterate_arms();
  void _hand_link_forces(float dt);
  void _rope_forces(float dt);
  void _arm_velocities();
  void _ground_friction(float dt);
  void _write_back();

  // From the grip point on the held member to the holder's shoulder, at the working positions.
  eng::Vector3 _link_vector(const HandLink& link) const;
  // From the rock anchor to the member's shoulder, at its working position.
  eng::Vector3 _arm_vector(const Arm& arm) const;
  int _index_of(const Climber* climber) const;
  // The share of its own weight a holding member carries on each gripping hand.
  float _own_share(int m) const;
  bool _anchored(int m) const;
  // The shares of a rope's pull that reach end a and end b: friction around the corners
  // spares the upper end (a on a tie).
  std::pair<float, float> _capstan_factors(const RopeLink& link) const;

  std::array<Climber*, MAX_MEMBERS> _members{};
  int _count = 0;
  // Working values of the tick, index = place in _members.
  std::array<eng::Vector3, MAX_MEMBERS> _p{};
  std::array<eng::Vector3, MAX_MEMBERS> _v{};
  std::array<eng::Vector3, MAX_MEMBERS> _w{};
  std::array<eng::Vector3, MAX_MEMBERS> _felt{};
  std::array<HandLink, 2 * MAX_MEMBERS> _links{};
  int _link_count = 0;
  std::array<RopeLink, MAX_MEMBERS - 1> _ropes{};
  int _rope_count = 0;
  std::array<Arm, 2 * MAX_MEMBERS> _arms{};
  int _arm_count = 0;
};

}  // namespace tez
