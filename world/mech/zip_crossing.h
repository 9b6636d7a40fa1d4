// The supervisor of a zip-line crossing made of legs (two, joined at a mast with a deck
// between them). A plain node, not synced: each peer runs its own over the climbers it
// simulates (puppets are ignored). It marks every climber that rides a leg as a rider and takes
// it off its belay rope (no belay on the cable), marks teammates dragged along on a taut team
// rope, ends a ride when the rider stands on ground off the mast deck or teleports, and sends a
// rider who falls drop metres below the cable back to the start station.
//
// It ticks at PRIORITY, after the legs (default priority) in the same tick, so it sees each
// leg's current phase and loaders; the legs' rider_on reaches it synchronously.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/node3d.h"
#include "world/mech/climber_set.h"
#include "world/mech/zip_trolley.h"

namespace tez {

class Climber;

class ZipCrossing : public eng::Node3D {
 public:
  // Fixed-rate priority: after the mechanisms (0), before the co-op layer (40).
  static constexpr int PRIORITY = 10;
  // A dragged teammate counts within this height band beyond drop (m) and this distance of a
  // rider (m).
  static constexpr float DRAG_BAND = 8.0f;
  static constexpr float DRAG_REACH = 9.0f;
  // Height band of the mast deck (m).
  static constexpr float DECK_BAND = 2.5f;

  static constexpr const char* UNCLIP_REASON = "Карабин отстёгнут — на канатке без страховки";
  static constexpr const char* FALL_REASON = "Сорвался с канатки — назад на вершину!";

  explicit ZipCrossing(std::string name = "ZipCrossing");
  ~ZipCrossing() override;

  // --- configuration (set before entering the scene) ------------------------------------
  // A rider this far below the cable has fallen (m).
  float drop = 9.0f;
  // Where a fallen rider is returned (world) and its facing after the return.
  eng::Vector3 home{0.0f};
  float home_yaw = 0.0f;
  // Centre of the mast deck between leg 1 and leg 2 (world) and its horizontal radius (m).
  eng::Vector3 mast{0.0f};
  float mast_radius = 2.6f;
  // Horizontal direction of the crossing, from the start toward the far end.
  eng::Vector3 dir{0.0f, 0.0f, -1.0f};

  // Appends a leg (in crossing order) and listens to its rider_on.
  void add_leg(ZipTrolley* leg);
  // The live legs in crossing order.
  std::vector<ZipTrolley*> legs() const;

  // Marks a climber as a rider (ignoring none, puppets, pending teleports and riders), and
  // unclips its belay rope with UNCLIP_REASON.
  void mark(Climber* climber);
  // The current riders (live ones) and whether a climber is one.
  std::vector<Climber*> riders() const { return _riders.live(); }
  bool is_rider(const Climber* climber) const { return _riders.contains(climber); }
  // The crossing's cable height over a world point.
  float cable_y(const eng::Vector3& p) const;

 protected:
  void _physics_process(double dt) override;

 private:
  void _remove(const Climber* climber);
  void _rescue(Climber* climber);
  bool _holds_a_handle(const Climber& climber) const;
  static void _unclip(Climber& climber, const std::string& reason);

  std::vector<eng::Handle<ZipTrolley>> _legs;
  ClimberSet _riders;
  // Climbers whose teleport signal this crossing already listens to.
  ClimberSet _hooked;
};

}  // namespace tez
