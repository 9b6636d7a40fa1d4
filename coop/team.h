// The co-op climbing team of one game (local split screen or network): up to four climbers in
// fixed slots, each with its colour, name tag and grab handles. Every physics tick it places
// the handles and, on the peer with the authority, couples the members physically: hands on
// teammates' handles, and the arms of hands on rock, solved together by the link solver.
// No team exists in solo play.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "coop/link_solver.h"
#include "engine/core/color.h"
#include "engine/scene/node.h"

namespace tez {

class Campfire;
class Climber;
class Emotes;

class Team : public eng::Node {
 public:
  // Slots.
  static constexpr int MAX = 4;
  // Default rest length of a team rope (m).
  static constexpr float ROPE_LENGTH = 6.5f;
  // The link solver's tuning (see LinkSolver).
  static constexpr int ITERATIONS = LinkSolver::ITERATIONS;
  static constexpr float HAND_PEAK = LinkSolver::HAND_PEAK;
  static constexpr float FRICTION_STILL = LinkSolver::FRICTION_STILL;
  static constexpr float FRICTION_MOVE = LinkSolver::FRICTION_MOVE;
  static constexpr float FRICTION_ICE = LinkSolver::FRICTION_ICE;
  static constexpr float FRICTION_SLIDE = LinkSolver::FRICTION_SLIDE;
  static constexpr float BREAK_DISTANCE = LinkSolver::BREAK_DISTANCE;

  explicit Team(std::string name = "Team");
  ~Team() override;

  // Index = slot; a freed climber is an empty slot.
  std::array<eng::Handle<Climber>, MAX> members;
  // True on the peer that runs the team's logic (one screen, or the network host).
  bool authority = true;
  // Consecutive members are tied into team ropes, each rope_length long at rest.
  bool rope_mode = false;
  float rope_length = ROPE_LENGTH;
  // The team ropes, rope i between the i-th and the next live member in slot order.
  std::vector<eng::Handle<eng::Node>> ropes;
  // The "Emotes" child, made when the team is ready.
  eng::Handle<Emotes> emotes;

  // The live team node, or none when no team exists or it has left the scene.
  static Team* get_active();
  // The colour of a slot (clamped to 0..3): orange, blue, green, pink.
  static eng::Color color_of(int slot);
  // A race is counting down or running (never outside race mode).
  static bool race_active();

  // Live members.
  int count() const;
  // Live members in slot order.
  std::vector<Climber*> list() const;
  // The climber's slot, or -1 for one outside the team.
  int slot_of(const Climber* climber) const;
  // The live climber in a slot, or none (also outside 0..3).
  Climber* member(int slot) const;
  // The name on tags and in messages: player_name, else "Игрок N" (slot + 1); "Друг" for none.
  std::string name_of(const Climber* climber) const;

  // Puts a climber into a slot 0..3 (others are ignored), replacing whoever held it: the
  // climber's handles become grabbable, its events reach the team and the ropes follow.
  void add_member(Climber* climber, int slot);
  // Empties the climber's slot (a climber outside the team is ignored): hands on its handles
  // let go, its handles switch off and its input thaws.
  void remove_member(Climber* climber);
  // A floating name tag in the slot's colour on every member; a member's own tag (the primary
  // climber of this machine) shows only with all.
  void show_tags(bool all);
  // Switches the team ropes on or off with their rest length.
  void set_rope_mode(bool on, float length = ROPE_LENGTH);
  // Frees every team rope and ties the live members again when rope mode is on.
  void rebuild_ropes();

  // The camp a climber is offered to warp to, or none.
  Campfire* warp_offer_for(const Climber* climber) const;
  // Seconds since the last warp offer was made (infinite without one).
  float offer_age() const;

 protected:
  void _enter_tree() override;
  void _ready() override;
  void _exit_tree() override;
  void _physics_process(double dt) override;

  // The members' events, bound to the member that raised them.
  virtual void _on_hand_gripped(int side, const eng::Vector3& point, Climber& climber);
  virtual void _on_chalked(int side, Climber& climber);
  virtual void _on_respawned(Climber& climber);
  virtual void _on_emoted(int kind, const eng::Vector3& point, Climber& climber);
  virtual void _on_member_checkpoint(const std::string& title, Climber& climber);

 private:
  // Live members in slot order into out; returns how many.
  int _live(std::array<Climber*, MAX>& out) const;
  // Connects the climber's events to the team once, however often it joins.
  void _connect_events(Climber& climber);
  // Takes every latched warp press of the members.
  void _serve_warps(std::span<Climber* const> live);

  LinkSolver _solver;
  // Climbers whose events are connected.
  std::vector<eng::Handle<Climber>> _connected;
};

}  // namespace tez
