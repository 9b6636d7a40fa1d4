// A cache of wardrobe items: a wooden chest whose lid swings open, or a pack. While closed it
// shows four circling sparkles and a faint upward beam of light. Opening it records the find,
// unlocks its items, saves, and plays its reveal.
//
// This form serves the team cache: the manual mode, which joins no group, never searches the
// ground, never opens by proximity, always starts closed and opens only through open(). Its
// transform and scale are its creator's.
#pragma once

#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node3d.h"

namespace tez {

class LootCache : public eng::Node3D {
 public:
  // Size of the chest (right, up, out), m.
  static constexpr eng::Vector3 CHEST_SIZE{0.78f, 0.4f, 0.5f};
  // Seconds of the lid's swing and of the item reveal.
  static constexpr double LID_TIME = 0.55;
  static constexpr double REVEAL_TIME = 3.1;
  static constexpr int SPARKLES = 4;

  explicit LootCache(std::string name = "LootCache");
  ~LootCache() override;

  // --- fields its creator sets before it enters the scene --------------------------------
  // Team-cache mode (see above).
  bool manual = false;
  // The find's key in the save.
  std::string cache_id;
  // Items unlocked together in manual mode.
  std::vector<std::string> team_items;
  // The single item of an ordinary cache.
  std::string item_id;
  // "chest" or "pack".
  std::string kind = "chest";
  // True skips the ground search.
  bool placed = false;

  // Fired last by the opening.
  eng::Signal<LootCache*> opened;

  bool is_open() const { return _open; }
  // Opens once; later calls do nothing. In manual mode: records the team find, unlocks the
  // team items not yet unlocked, saves, plays the sound, lid, sparks, confetti and dust, shows
  // the reveal, then the unlock banners (or the "all owned" message) on the hud, then opened.
  void open();

  // The lid (a chest's), the sparkles' node and the beam.
  eng::Node3D* lid() const { return _lid.get(); }
  eng::Node3D* sparkles() const { return _sparkles.get(); }
  eng::MeshInstance3D* beam() const { return _beam.get(); }
  // The reveal label while it shows, else none.
  eng::Node3D* reveal() const { return _reveal.get(); }

 protected:
  void _ready() override;
  void _process(double dt) override;

 private:
  void _build_chest();
  void _build_pack();
  void _show_reveal();

  bool _open = false;
  double _time = 0.0;
  eng::Handle<eng::Node3D> _lid;
  eng::Handle<eng::Node3D> _sparkles;
  eng::Handle<eng::MeshInstance3D> _beam;
  eng::Handle<eng::Node3D> _reveal;
};

}  // namespace tez
