// The co-op climbing team of one game (local split screen or network): up to four climbers in
// fixed slots, each with its colour, name tag and grab handles. Every physics tick it places
// the handles and, on the peer with the authority, couples the members physically: hands on
// teammates' handles, and the arms of hands on rock, solved together by the link solver.
// No team exists in solo play.
//
// The team is also the referee: on the authority it announces catches, holds and chalk
// clouds, shares a newly lit camp with a warp offer, counts every climber's statistics, runs
// the race to the observatory and starts the finale once the team has arrived. A client
// keeps the same team only to replay what the host sends.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "coop/i_team_camps.h"
#include "coop/i_team_credit.h"
#include "coop/link_solver.h"
#include "coop/team_stats.h"
#include "coop/team_summary.h"
#include "engine/core/color.h"
#include "engine/scene/node.h"
#include "world/mech/i_climbing_team.h"

namespace tez {

class Campfire;
class Climber;
class DropRope;
class Emotes;
class TeamRope;

class Team : public eng::Node, public IClimbingTeam, public ITeamCredit, public ITeamCamps {
 public:
  // Race phases, sent as the number.
  enum RacePhase : int { OFF = 0, COUNTDOWN = 1, RUN = 2, DONE = 3 };
  static constexpr std::string_view COOP_MODE = "coop";
  static constexpr std::string_view RACE_MODE = "race";
  // Seconds of the race countdown.
  static constexpr double COUNTDOWN_TIME = 3.6;
  // Mates whose chests are this close share a chalk cloud (m).
  static constexpr float CHALK_RADIUS = 2.4f;
  // A member makes a chalk cloud at most this often (ms).
  static constexpr std::int64_t CHALK_COOLDOWN_MS = 700;
  // A grabbed teammate falling faster than this (m/s) and not secure is caught.
  static constexpr float CATCH_SPEED = 4.0f;
  // A climber this close to a shared camp's fire is offered no warp (m).
  static constexpr float OFFER_MIN_DISTANCE = 6.0f;
  // Side spacing of team warps at a camp (m).
  static constexpr float WARP_SPACING = 0.9f;
  // An anchor carries more than this share of its body weight.
  static constexpr float ANCHOR_SHARE = 0.35f;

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
  std::vector<eng::Handle<TeamRope>> ropes;
  // The "Emotes" child, made when the team is ready.
  eng::Handle<Emotes> emotes;

  // "coop" (team mode) or "race".
  std::string mode{COOP_MODE};
  RacePhase race_phase = OFF;
  // The time left while counting down, the race time while running, the winner's once done.
  double race_time = 0.0;
  // The winner's slot, or -1.
  int race_winner = -1;
  // Seconds of team play, counted on the authority.
  double play_time = 0.0;
  // Index = slot; blank at first.
  std::array<TeamStats::Record, MAX> pstats;
  // Slots that reached the summit, in order of arrival.
  std::vector<int> arrivals;
  // The finale has run (once per team in team mode, once per race in a race).
  bool finale_done = false;
  // The last shared camp and the slot of the climber who lit it (-1 without one).
  eng::Handle<Campfire> offer_fire;
  int offer_by = -1;
  // The rope thrown at each shared camp, by camp id: at most one per camp while the team
  // lives; they hang beside the team and go with it when it ends.
  std::map<std::string, eng::Handle<DropRope>, std::less<>> drop_ropes;
  // The millisecond clock of cooldowns and offers (the program's clock; tests set their own).
  std::function<std::uint64_t()> clock_msec;

  // The live team node, or none when no team exists or it has left the scene.
  static Team* get_active();
  // The colour of a slot (clamped to 0..3): orange, blue, green, pink.
  static eng::Color color_of(int slot);
  // The live team is in a race that is counting down or running.
  static bool race_active();

  // Live members.
  int count() const;
  // Live members in slot order.
  std::vector<Climber*> list() const;
  // The climber's slot, or -1 for one outside the team.
  int slot_of(const Climber* climber) const override;
  // The live climber in a slot, or none (also outside 0..3).
  Climber* member(int slot) const;
  // The name on tags and in messages: player_name, else "Игрок N" (slot + 1); "Друг" for none.
  std::string name_of(const Climber* climber) const override;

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

  // The camp a climber is offered to warp to, or none: not in a race, not to whoever lit
  // it, not within 6 m of its fire.
  Campfire* warp_offer_for(const Climber* climber) const;
  // The rope thrown at a shared camp, or none.
  DropRope* drop_rope(std::string_view camp_id) const;
  // Seconds since the last warp offer was made (infinite without one).
  float offer_age() const;
  // A team warp to the camp, each slot at its place across the camp's facing; false without
  // a campfire or a climber.
  bool warp_to_fire(Climber* climber, Campfire* fire);

  // Begins a race: countdown, ropes off, stats, arrivals and offer cleared, members frozen on
  // the authority.
  void start_race();
  // A client takes over the host's race state.
  void apply_race(int phase, double time, int winner);
  // On the authority, sends the race state to the clients.
  void _send_race();
  // On the authority, once: builds the summary, applies it and sends it to the clients.
  void start_finale();
  // The finale on this peer: to the game flow, or without one to the team overlay.
  void apply_finale(const TeamSummary& summary);
  // A member reached the summit (authority only).
  void on_member_summit(Climber* climber);
  // 1 plus the live members standing strictly higher.
  int height_rank(const Climber* climber) const;
  // A chalk cloud at a point; the authority has the clients play it too.
  void _chalk_cloud(const eng::Vector3& point);
  // A team message on the authority: the overlay's toast here and on every client.
  void _say(std::string_view text, float seconds);
  // The camp title without "Лагерь " and the guillemets.
  static std::string short_title(std::string_view title);

  // IClimbingTeam
  bool race_running() const override;
  // Adds amount to a member's statistic (a key the record lacks starts from 0); only on the
  // authority and only for members.
  void note(Climber* climber, std::string_view key, float amount = 1.0f) override;
  void say(std::string_view text, float seconds) override { _say(text, seconds); }
  // ITeamCredit
  void credit(std::span<Climber* const> climbers, std::string_view key) override;
  // ITeamCamps: a camp lit for everybody with two or more live members, outside a race and
  // never the base camp: the warp offer, a drop rope down from the camp and the message.
  void on_camp_lit(Campfire& fire, Climber& climber) override;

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
  // Takes every latched warp press of the members; with two or more, warps them to offers.
  void _serve_warps(std::span<Climber* const> live);
  void _tick_race(std::span<Climber* const> live, double dt);
  void _tick_stats(std::span<Climber* const> live, double dt);
  void _check_all_arrived();
  std::uint64_t _now_msec() const;

  LinkSolver _solver;
  // Climbers whose events are connected.
  std::vector<eng::Handle<Climber>> _connected;
  // When the warp offer was made (ms); none before the first.
  std::uint64_t _offer_msec = 0;
  bool _offered = false;
  // Titles of the camps some member has reached (the first of each is credited).
  std::vector<std::string> _camp_firsts;
  // Each member's last chalk cloud (ms).
  std::vector<std::pair<eng::Handle<Climber>, std::int64_t>> _clouds;
};

}  // namespace tez
