// A chest on a ledge that only a climbing team opens: two levers hang from the wall beside it,
// and the chest opens once two different climbers have hung on both levers at the same time
// for 1.2 s. Opening unlocks the chest's two wardrobe items, credits each opener with "caches"
// and tells all players who opened it. The decision is taken on the peer with the team's
// authority and reaches the others as a broadcast (open_remote) and in the network state.
//
// Directions are in the parent's frame (the cache's own node is not rotated); the origin is on
// the ledge floor in front of the wall. Lever i carries hold tag i + 1. Network state:
// [1 when open else 0, progress].
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/text/label_3d.h"
#include "world/mech/mechanism.h"

namespace tez {

class LootCache;

class TeamCache : public Mechanism {
 public:
  // Seconds both levers must be held by two different climbers.
  static constexpr float HOLD_NEED = 1.2f;
  // How far a lever's handle sinks at full pull (m).
  static constexpr float PULL = 0.35f;
  // Load (climber weights) on one lever from which it counts as held.
  static constexpr float MIN_UNITS = 0.6f;
  static constexpr eng::Color C_IRON{0.3f, 0.3f, 0.35f, 1.0f};
  static constexpr eng::Color C_WOOD{0.55f, 0.36f, 0.22f, 1.0f};
  // Lever 0 orange, lever 1 blue (the colours of team slots 0 and 1).
  static constexpr std::array<eng::Color, 2> LEVER_COLORS{eng::Color(1.0f, 0.56f, 0.2f, 1.0f),
                                                          eng::Color(0.35f, 0.74f, 1.0f, 1.0f)};
  static constexpr eng::Color LAMP_OFF{0.3f, 0.12f, 0.1f, 1.0f};

  explicit TeamCache(std::string name = "TeamCache");
  ~TeamCache() override;

  // --- construction fields (set before entering the scene) -------------------------------
  // The catalogue row's id: key of the team find in the save and of the co-op broadcast.
  std::string cache_id;
  // The items the chest unlocks.
  std::vector<std::string> items;
  // The row's place caption (not shown).
  std::string where;
  // Per lever: the hinge point on the wall (relative to the origin), the wall's outward
  // horizontal normal, and its horizontal tangent.
  std::vector<eng::Vector3> lever_wall;
  std::vector<eng::Vector3> lever_out;
  std::vector<eng::Vector3> lever_right;
  // The chest's front direction and its right-hand direction along the wall.
  eng::Vector3 chest_out{0.0f, 0.0f, 1.0f};
  eng::Vector3 chest_right{1.0f, 0.0f, 0.0f};

  // --- live state -------------------------------------------------------------------------
  // Final for the run.
  bool is_open = false;
  // Seconds accumulated with both levers held; HOLD_NEED once open.
  float progress = 0.0f;

  // The manual loot cache child.
  LootCache* chest() const { return _chest.get(); }
  // Each lever's pull 0..1.
  float pull(int i) const { return _pull[static_cast<std::size_t>(i)]; }
  bool lever_held(int i) const { return _held[static_cast<std::size_t>(i)]; }
  Hold* lever_hold(int i) const { return _levers[static_cast<std::size_t>(i)].hold.get(); }
  // The lamp's colour now.
  eng::Color lamp_color(int i) const;
  eng::Label3D* label() const { return _label.get(); }
  // The label text for the current state.
  std::string label_text() const;

  // Opens as another peer decided: the local opening without credit, broadcast or message.
  void open_remote(std::span<const int> opener_slots);

  // --- network state ----------------------------------------------------------------------
  std::string_view net_type() const override { return "team_cache"; }
  std::vector<float> net_state() const override { return {is_open ? 1.0f : 0.0f, progress}; }
  // Open: open locally; else while closed take the host's progress.
  void net_apply(std::span<const float> state) override;

 protected:
  void _ready() override;
  void _mech_process(double dt) override;

 private:
  struct Lever {
    eng::Vector3 wall{0.0f};
    eng::Vector3 out{0.0f, 0.0f, 1.0f};
    eng::Vector3 right{1.0f, 0.0f, 0.0f};
    eng::Handle<eng::MeshInstance3D> arm;
    eng::Handle<eng::MeshInstance3D> chain;
    eng::Handle<eng::Node3D> handle;
    eng::Handle<Hold> hold;
    std::shared_ptr<eng::Material> lamp;
  };

  void _build_lever(int i);
  void _place_lever(int i, float k);
  bool _distinct() const;
  void _open_by_team();
  void _open_local(std::span<const int> opener_slots);
  void _update_label();

  std::array<float, 2> _pull{0.0f, 0.0f};
  std::array<bool, 2> _held{false, false};
  bool _said_one = false;
  bool _was_both = false;
  std::array<Lever, 2> _levers;
  eng::Handle<LootCache> _chest;
  eng::Handle<eng::Label3D> _label;
};

}  // namespace tez
