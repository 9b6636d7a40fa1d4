// A rope ladder lying rolled up at the top edge of a wall: a shortcut. A climber who got to the
// top another way kicks the roll over the edge (the interact key, kind "kick"); the roll
// tumbles down and unrolls, its rungs becoming holds one after another as the roll passes
// them. Once down it stays, and everybody is told that the shortcut is open.
//
// The ladder's own frame: origin at the top edge of the wall, y up along the wall, z out of the
// wall (the ledge above lies behind the edge, at negative z). Network state: [1 when unrolled
// or unrolling else 0, progress].
#pragma once

#include <memory>

#include "engine/scene/scene_tree_timer.h"
#include "player/i_interactable.h"
#include "world/mech/mechanism.h"

namespace tez {

class RopeLadder : public Mechanism, public IInteractable {
 public:
  static constexpr eng::Color C_ROPE{0.86f, 0.74f, 0.5f, 1.0f};
  static constexpr eng::Color C_RUNG{0.82f, 0.56f, 0.3f, 1.0f};
  static constexpr float INTERACT_RADIUS = 2.2f;
  // Seconds from the kick to the unrolling sound.
  static constexpr double UNROLL_SOUND_DELAY = 0.15;

  // One rung: its hold, its two side-rope pieces and the progress at which it opens.
  struct Rung {
    eng::Handle<Hold> hold;
    eng::Handle<eng::MeshInstance3D> mesh;
    std::array<eng::Handle<eng::MeshInstance3D>, 2> ropes;
    // The fraction of the ladder above the rung.
    float threshold = 0.0f;
    bool open = false;
  };

  explicit RopeLadder(std::string name = "RopeLadder");
  ~RopeLadder() override;

  // --- configuration (set before entering the scene) ------------------------------------
  // Length of the unrolled ladder down the wall (m).
  float length = 14.0f;
  // Rung pitch along the ladder (m); 0 or less gives no rungs (warned).
  float rung_step = 0.42f;
  // Width of the ladder, the length of a rung (m).
  float width = 0.56f;
  // The ladder's name in the announcement.
  std::string title = "Лестница";

  // --- state ------------------------------------------------------------------------------
  // Fully down; final.
  bool unrolled = false;

  bool is_unrolling() const { return _unrolling; }
  // Unrolling progress 0..1.
  float progress() const { return _u; }
  const std::vector<Rung>& rungs() const { return _rungs; }
  eng::Node3D* roll() const { return _roll.get(); }
  // The number of rungs a ladder of that length and pitch has (0 for a pitch of 0 or less).
  static int rung_count(float length, float rung_step);
  // Starts the unrolling now (a kick's deferred start, or the host's array); nothing when it
  // already unrolls or is down.
  void start();

  // --- interaction (group "interactables") ----------------------------------------------
  float interact_radius() const override { return INTERACT_RADIUS; }
  // While neither unrolled nor unrolling (any climber).
  bool can_interact(const Climber& climber) const override;
  // On the ledge above, 0.7 m behind the edge.
  eng::Vector3 get_interact_point() const override;
  std::string get_interact_hint() const override { return "пнуть свёрнутую лестницу вниз (короткий путь)"; }
  // Schedules the start for the end of the current frame (the climber calls it from inside its
  // step) and returns "kick" at once.
  std::string interact(Climber& climber) override;

  // --- network state ----------------------------------------------------------------------
  std::string_view net_type() const override { return "rope_ladder"; }
  std::vector<float> net_state() const override;
  // A first value above 0.5 starts a local unrolling; the host's progress is not used.
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  void _place_roll();

  bool _unrolling = false;
  bool _kick_pending = false;
  bool _announced = false;
  float _u = 0.0f;
  std::vector<Rung> _rungs;
  eng::Handle<eng::Node3D> _roll;
  std::shared_ptr<eng::SceneTreeTimer> _sound_timer;
};

}  // namespace tez
