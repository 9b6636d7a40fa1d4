// The second mountain, the needle "ТЕЗ-1 «Игла»" beyond the main summit, reached by a two-leg
// zip crossing from the station on the main summit. Its statics are read across the game: the
// overlay names the peak and its height near it, the level builder picks its axis for points
// near it, the finale and the summit plaque use its title and height.
//
// A plain object: the level builder makes it and runs `build` once, last of its steps, since
// the crossing starts at the observatory. Nothing of it changes after the build; the zip
// trolleys, the crossing supervisor, the wind zones, camps and the summit do the playing.
//
// One generator seeded with SEED draws, in order: each tier's yaw and band offsets and heights,
// each plank of the station, boardwalk and landing decks (sink, then width), the mast's nine
// band heights, the summit's cairn (Vorn2Summit::build) and the snow spots (size, then for a
// spot left standing its icicle draw and, when taken, the icicle's length). The route on its
// tiers draws from its own generator only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/pcg32.h"
#include "engine/core/transform3d.h"
#include "engine/scene/node3d.h"
#include "world/level_builder.h"

namespace tez {

class Checkpoint;
class SpiralRoute;
class Vorn2Summit;
class WindZone;
class ZipCrossing;
class ZipTrolley;

class Vorn2 {
 public:
  using Tier = LevelBuilder::Tier;

  static constexpr std::uint64_t SEED = 20261121;
  static constexpr std::uint64_t ROUTE_SEED = 20261122;

  // The mountain's axis at ground level.
  static constexpr eng::Vector3 CENTER{49.3f, 0.0f, -154.7f};
  // The peak's name; written upper-cased on signs.
  static constexpr std::string_view TITLE = "ТЕЗ-1 «Игла»";
  // Summit height in metres (the sum of its tier heights).
  static constexpr float HEIGHT = 204.0f;
  // Title of the checkpoint at the zip station on the main summit.
  static constexpr std::string_view STATION_TITLE = "Канатная станция у вершины";
  // Horizontal distance from CENTER below which a point counts as near: tier 0's radius + 6 m.
  static constexpr float NEAR_RADIUS = 42.0f;

  static constexpr int TIER_COUNT = 6;
  // The stacked prisms, from the ground up; each narrows to LevelBuilder::TAPER at its top,
  // except tier 0.
  static constexpr std::array<Tier, TIER_COUNT> TIERS = {{
      {36.0f, 56.0f, 9, {0.4f, 0.42f, 0.52f}, {0.62f, 0.66f, 0.74f}},
      {29.0f, 50.0f, 8, {0.43f, 0.47f, 0.6f}, {0.86f, 0.9f, 0.95f}},
      {22.0f, 42.0f, 8, {0.46f, 0.54f, 0.7f}, {0.96f, 0.98f, 1.0f}},
      {16.0f, 20.0f, 6, {0.5f, 0.6f, 0.8f}, {0.97f, 0.98f, 1.0f}},
      {12.0f, 20.0f, 6, {0.56f, 0.68f, 0.88f}, {0.98f, 0.99f, 1.0f}},
      {9.0f, 16.0f, 5, {0.74f, 0.88f, 0.98f}, {0.92f, 0.97f, 1.0f}},
  }};
  // The crossing lands on this tier's top ledge; the top of TOP_TIER is the summit.
  static constexpr int LAND_TIER = 2;
  static constexpr int TOP_TIER = 5;
  // Added to a tier's index wherever a tier number is shown (tiers 2 to 5 read 9 to 12).
  static constexpr int TIER_LABEL = 7;
  // The mast's distance from the main mountain's axis along the crossing (m).
  static constexpr float MAST_DIST = 60.0f;

  static constexpr eng::Color C_WOOD{0.78f, 0.5f, 0.27f};
  static constexpr eng::Color C_WOOD_DARK{0.55f, 0.35f, 0.2f};
  static constexpr eng::Color C_PLANK_A{0.74f, 0.5f, 0.3f};
  static constexpr eng::Color C_PLANK_B{0.66f, 0.43f, 0.25f};
  static constexpr eng::Color C_IRON{0.36f, 0.36f, 0.42f};
  static constexpr eng::Color C_ROCK{0.4f, 0.42f, 0.5f};
  static constexpr eng::Color C_SNOW{0.96f, 0.97f, 1.0f};
  static constexpr eng::Color C_ICE{0.74f, 0.9f, 1.0f};

  static constexpr std::string_view LAND_TITLE = "Лагерь «Тросовая полка»";
  static constexpr std::string_view SUMMIT_TITLE = "Лагерь «Вершина Иглы»";
  static constexpr std::string_view SUMMIT_WAYPOINT = "Вершина Иглы";
  static constexpr std::string_view DECK_HINT = "Деревянный настил — здесь не скользко";

  explicit Vorn2(LevelBuilder& builder);
  ~Vorn2();
  Vorn2(const Vorn2&) = delete;
  Vorn2& operator=(const Vorn2&) = delete;

  // The point lies horizontally within NEAR_RADIUS of the axis.
  static bool is_near(const eng::Vector3& point);
  // Base height of the tier plus its height.
  static float top_y(int tier);

  // Builds everything once: body, crossing, route, summit, snow, then clears the main world's
  // decoration off the mountain's foot, the mast and the station.
  void build();

  // --- what the build made -------------------------------------------------------------------
  LevelBuilder* lb = nullptr;
  eng::Handle<eng::Node3D> root;  // "Route_Vorn2"
  eng::Handle<eng::Node3D> body;  // "Mountain2"
  std::unique_ptr<SpiralRoute> route;
  eng::Pcg32 rng{SEED};
  std::vector<float> tier_yaw;
  std::vector<float> tier_base;
  eng::Handle<ZipCrossing> crossing;
  std::array<eng::Handle<ZipTrolley>, 2> legs;
  eng::Handle<WindZone> wind;  // "CrossingWind"
  eng::Handle<Vorn2Summit> summit;
  // Horizontal unit direction of the crossing, from the main summit toward this axis.
  eng::Vector3 dir{0.0f, 0.0f, -1.0f};
  // The angle about this axis that points toward the station.
  float phi_land = 0.0f;
  // The station point on the main summit (at 162 m).
  eng::Vector3 p0{0.0f};
  eng::Vector3 station_spawn{0.0f};
  float station_yaw = 0.0f;
  // Centre of the mast platform's deck.
  eng::Vector3 mast_top{0.0f};
  eng::Vector3 land_spawn{0.0f};
  eng::Vector3 summit_spawn{0.0f};
  float summit_phi = 0.0f;
  eng::Handle<Checkpoint> land_checkpoint;

  // A spot where decoration must not stand: near one of the route's keep-outs within the
  // height band, or near the landing's spawn.
  bool blocked(const eng::Vector3& p, float extent, float band) const;

 private:
  void _body();
  void _crossing();
  void _mast(const eng::Basis& frame);
  void _route();
  void _summit();
  void _snow();
  void _clean_decor();
  // A plank deck: an invisible collider whose top lies at centre, planks along the frame's z.
  void _deck(eng::Node3D* parent, std::string_view name, const eng::Vector3& centre, const eng::Basis& frame,
             float width, float length);
  // Two posts, braces, crossbar and hanger over a cable end at anchor.
  void _gallows(eng::Node3D* parent, const eng::Vector3& anchor, const eng::Basis& frame, float deck_y,
                float half_width);
};

}  // namespace tez
