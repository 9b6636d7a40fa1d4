// A hidden find on the mountain: a wooden chest or a lost backpack holding one wardrobe item.
// On its second physics tick it settles on a flat, clear, fully supported spot near its anchor,
// its front turned towards a facing point. While closed it shows four circling sparkles and a
// faint column of light. The first climber to come within OPEN_RADIUS opens it: the find and
// the item go into the save, the overlay shows a banner or a short message, the lid swings open
// and a small model of the item rises out of it.
//
// The team cache holds one in manual mode: it never searches for ground, never opens by
// proximity, ignores the save at start and opens only through open(), unlocking every item of
// team_items. Its transform and scale are its creator's.
//
// Own frame: y up, +z the front (the lock plate), origin on the ground under the centre.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node3d.h"
#include "engine/text/label_3d.h"

namespace tez {

class LootCache : public eng::Node3D {
 public:
  // A climber nearer than this horizontally opens it (m).
  static constexpr float OPEN_RADIUS = 1.25f;
  // The band of heights, relative to the cache, in which a climber opens it (strictly inside).
  static constexpr float OPEN_BELOW = -0.5f;
  static constexpr float OPEN_ABOVE = 1.7f;

  static constexpr eng::Color C_WOOD{0.74f, 0.47f, 0.26f};
  static constexpr eng::Color C_WOOD_DARK{0.5f, 0.3f, 0.17f};
  static constexpr eng::Color C_BAND{0.36f, 0.34f, 0.4f};
  static constexpr eng::Color C_GOLD{1.0f, 0.8f, 0.25f};
  static constexpr eng::Color C_PACK{0.86f, 0.36f, 0.3f};
  static constexpr eng::Color C_PACK_FLAP{0.92f, 0.78f, 0.5f};

  // Open angles about x (rad) and swing times (s): a chest's lid tips back, a pack's flap flips.
  static constexpr float LID_OPEN = -1.8326f;  // -105°
  static constexpr double LID_TIME = 0.55;
  static constexpr float FLAP_OPEN = 2.0944f;  // +120°
  static constexpr double FLAP_TIME = 0.5;
  // The reveal's life (s).
  static constexpr double REVEAL_TIME = 3.1;
  static constexpr int SPARKLES = 4;

  // --- the ground search ------------------------------------------------------------------
  // Slopes steeper than this normal y are no ground (about 35°).
  static constexpr float MIN_NORMAL_Y = 0.82f;
  // Ground farther above or below the anchor than this is not taken (m).
  static constexpr float MAX_RISE = 1.1f;
  // The room the cache needs: a box this size centred CLEARANCE_Y above the ground.
  static constexpr eng::Vector3 CLEARANCE{0.85f, 0.5f, 0.62f};
  static constexpr float CLEARANCE_Y = 0.4f;
  // The corners that must stand on ground (±x, ±z).
  static constexpr float FOOT_X = 0.38f;
  static constexpr float FOOT_Z = 0.24f;
  // The cache floats this far above the ground (m).
  static constexpr float LIFT = 0.005f;

  explicit LootCache(std::string name = "LootCache");
  ~LootCache() override;

  // --- fields its creator sets before it enters the scene --------------------------------
  // The find's key in the save ("g_tent", "c_t5", "tc_t3", ...).
  std::string cache_id;
  // The item inside (for a team cache the first of its items, or empty).
  std::string item_id;
  // "chest" builds a chest, anything else a backpack.
  std::string kind = "chest";
  // Where it lies, as the player reads it ("Базовый лагерь — за палаткой").
  std::string where;
  // Where the ground search centres, in world space.
  eng::Vector3 anchor{0.0f};
  // The point the front turns towards.
  eng::Vector3 face_to{0.0f};
  // The search rings' inner radius (at or below 0.01 the anchor itself is tried first) and
  // outer limit (m).
  float search_min = 0.0f;
  float search_max = 2.0f;
  // Team-cache mode (see above).
  bool manual = false;
  // Manual mode: every item it unlocks.
  std::vector<std::string> team_items;
  // The ground search has run; a manual cache is created with true.
  bool placed = false;

  // Fired last by the opening.
  eng::Signal<LootCache*> opened;

  bool is_open() const { return _open; }
  // Runs the ground search and moves the cache: true when a spot passed every test. Failing
  // that it stands upright at the first flat enough ground, or stays where it is.
  bool place_on_ground();
  // Opens once; later calls do nothing. `by` (the climber or mechanism) plays no part.
  void open(eng::Node* by = nullptr);

  // The search's candidate points in the order they are tried.
  static std::vector<eng::Vector3> candidates(const eng::Vector3& anchor, float search_min, float search_max,
                                              std::string_view cache_id);
  // Builds the model of a wardrobe item in a new holder node under parent and returns the
  // holder (left empty for an id the catalogue lacks).
  static eng::Node3D* build_item_model(eng::Node* parent, std::string_view item_id);

  // The chest's lid or the pack's flap, the marker, its beam and sparkle i.
  eng::Node3D* lid() const { return _lid.get(); }
  eng::Node3D* marker() const { return _marker.get(); }
  eng::MeshInstance3D* beam() const { return _beam.get(); }
  eng::Node3D* sparkle(int i) const { return _sparkles[static_cast<std::size_t>(i)].get(); }
  // The rising item and its label while the reveal shows, else none.
  eng::Node3D* reveal() const { return _reveal.get(); }
  eng::Label3D* reveal_label() const { return _reveal_label.get(); }
  // Seconds since the reveal began, -1 when none shows.
  double reveal_age() const { return _reveal_age; }

 protected:
  void _ready() override;
  void _physics_process(double dt) override;
  void _process(double dt) override;

 private:
  void _build_chest();
  void _build_pack();
  void _build_marker();
  void _set_ground(const eng::Vector3& point, const eng::Vector3& normal, float yaw);
  void _check_climbers();
  void _swing_lid();
  void _show_reveal();
  void _animate_reveal();
  void _tell_team(const std::vector<std::string>& fresh);
  void _tell_solo(bool new_find, bool new_item);

  bool _open = false;
  int _ticks = 0;
  double _time = 0.0;
  double _reveal_age = -1.0;
  eng::Handle<eng::Node3D> _lid;
  eng::Handle<eng::Node3D> _marker;
  eng::Handle<eng::MeshInstance3D> _beam;
  eng::Handle<eng::Node3D> _sparkles[SPARKLES];
  eng::Handle<eng::Node3D> _reveal;
  eng::Handle<eng::Node3D> _reveal_model;
  eng::Handle<eng::Label3D> _reveal_label;
};

}  // namespace tez
