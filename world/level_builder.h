// The world node ("World"): when it becomes ready it builds the whole world once, in a fixed
// order, from code, fixed tables and two seeded streams, so every run and every peer gets the
// same mountain node for node. After the build it keeps the constants, the records and the
// fixture builders that the other world builders, the game flow and co-op use.
//
// The build, step by step (steps marked "later" belong to the builders that plug in there;
// until they exist the step does nothing, and filling it moves no draw of an earlier step):
//   1 seed the main stream           9 seed the second stream
//   2 cliff_z                       10 cliff ring, first spiral section, practice
//   3 groups Environment, Route,    11 route generator
//     Decor                         12 ledge decoration
//   4 sky and light                 13 loot caches
//   5 ground                        14 biome decoration
//   6 main mountain                 15 height-zone director
//   7 start area                    16 second mountain
//   8 clouds
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/pcg32.h"
#include "engine/core/transform3d.h"
#include "engine/physics/shape.h"
#include "engine/physics/static_body.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/world_environment.h"
#include "engine/scene/node3d.h"
#include "world/hold.h"

namespace tez {

class BelayRing;
class Campfire;
class Checkpoint;
class BiomeDirector;
class SpiralRoute;
class Vorn2;
struct GearCache;

class LevelBuilder : public eng::Node3D {
 public:
  // --- constants -----------------------------------------------------------------------------
  static constexpr std::uint64_t SEED = 20261104;   // main stream
  static constexpr std::uint64_t SEED2 = 20261105;  // second stream (start-area holds, route slopers)

  // The main mountain's axis at ground level; the mountain rises behind the start area (-z).
  static constexpr eng::Vector3 MOUNTAIN_CENTER{0.0f, 0.0f, -62.0f};

  // One tier of the main mountain: a tapered prism (radius to the corners).
  struct Tier {
    float radius;
    float height;
    int sides;
    eng::Color rock;
    eng::Color cap;
  };
  static constexpr int TIER_COUNT = 9;
  // Bottom to top; the top of tier 8 is 162 m.
  static constexpr std::array<Tier, TIER_COUNT> TIERS = {{
      {52.0f, 12.0f, 12, {0.72f, 0.55f, 0.42f}, {0.47f, 0.77f, 0.36f}},
      {46.0f, 14.0f, 11, {0.68f, 0.54f, 0.44f}, {0.5f, 0.75f, 0.38f}},
      {40.0f, 16.0f, 11, {0.64f, 0.55f, 0.48f}, {0.52f, 0.7f, 0.38f}},
      {34.0f, 18.0f, 10, {0.62f, 0.48f, 0.38f}, {0.6f, 0.55f, 0.5f}},
      {28.0f, 20.0f, 10, {0.55f, 0.47f, 0.42f}, {0.58f, 0.54f, 0.5f}},
      {22.0f, 22.0f, 9, {0.58f, 0.54f, 0.55f}, {0.82f, 0.84f, 0.86f}},
      {16.0f, 24.0f, 9, {0.5f, 0.6f, 0.78f}, {0.97f, 0.98f, 1.0f}},
      {11.0f, 22.0f, 8, {0.58f, 0.7f, 0.88f}, {0.98f, 0.99f, 1.0f}},
      {7.0f, 14.0f, 8, {0.75f, 0.88f, 0.98f}, {0.92f, 0.97f, 1.0f}},
  }};
  // Every tier above the first narrows to this share of its bottom radius at its top.
  static constexpr float TAPER = 0.94f;
  // The top radius of tier i.
  static float tier_top_radius(int i);

  // Palette shared by every world builder.
  static constexpr eng::Color C_ROUTE_ROCK{0.76f, 0.56f, 0.43f};
  static constexpr eng::Color C_HOLD{1.0f, 0.8f, 0.26f};
  static constexpr eng::Color C_HOLD_HARD{1.0f, 0.47f, 0.32f};
  static constexpr eng::Color C_WOOD{0.78f, 0.5f, 0.27f};
  static constexpr eng::Color C_WOOD_DARK{0.55f, 0.35f, 0.2f};
  static constexpr eng::Color C_PLANK_A{0.74f, 0.5f, 0.3f};
  static constexpr eng::Color C_PLANK_B{0.66f, 0.43f, 0.25f};
  static constexpr eng::Color C_GRASS{0.47f, 0.78f, 0.36f};
  static constexpr eng::Color C_STONE{0.66f, 0.64f, 0.66f};
  static constexpr eng::Color C_WET{0.3f, 0.44f, 0.6f};
  static constexpr eng::Color C_WET_LOG{0.36f, 0.27f, 0.22f};
  static constexpr eng::Color C_WET_ROCK{0.5f, 0.42f, 0.42f};
  static constexpr eng::Color C_SLOPER{0.86f, 0.82f, 0.76f};
  static constexpr eng::Color C_WATER{0.55f, 0.82f, 1.0f, 0.55f};
  static constexpr eng::Color C_MOSS{0.36f, 0.62f, 0.3f};

  // --- records -------------------------------------------------------------------------------
  // A rock drawn for the ledge on top of a tier, turned into a body once the route exists.
  struct LedgeRock {
    int tier;
    float a;               // direction angle about the axis
    float s;               // size
    eng::Vector3 rot_deg;  // (tilt, turn, 0)
    eng::Color color;
  };
  // A snow drip under the cap of a face of tiers 4 to 8, turned into a body once the route exists.
  struct SnowDrip {
    int tier;
    float a;             // direction angle of the face's middle
    float size;
    eng::Vector3 pos;    // relative to MOUNTAIN_CENTER
    eng::Color color;
  };
  // Where a cache of the table goes: the point its ground search centres on, the point its
  // front turns to, and the ring it searches (m).
  struct CacheSpot {
    eng::Vector3 anchor{0.0f};
    eng::Vector3 face_to{0.0f};
    float search_min = 0.0f;
    float search_max = 0.0f;
  };
  // The facing point of the caches at fixed points: the base camp.
  static constexpr eng::Vector3 CACHE_FACE_TO{0.0f, 0.0f, 20.0f};
  // Waypoints of the route stand this far above the walking surface.
  static constexpr float WAYPOINT_LIFT = 0.72f;

  explicit LevelBuilder(std::string name = "World");
  ~LevelBuilder() override;

  // --- fields --------------------------------------------------------------------------------
  // z of tier 0's front face, the cliff plane of the start area.
  float cliff_z = 0.0f;
  std::vector<float> tier_yaw;
  std::vector<float> tier_base;
  // The route generator that laid the main route, kept after its build for its records.
  std::unique_ptr<SpiralRoute> spiral;
  // The second-mountain builder, kept after its build.
  std::unique_ptr<Vorn2> vorn2;
  eng::Handle<eng::WorldEnvironment> world_env;
  eng::Handle<eng::DirectionalLight3D> sun_light;
  eng::Handle<BiomeDirector> biome;
  // The base camp's fire ("base"), and its checkpoint, made with the boulder and joined to it.
  eng::Handle<Campfire> base_fire;
  eng::Handle<Checkpoint> base_checkpoint;
  // The biome decoration's counts by prop kind ("pine", "adit", ..., "cloud_puffs").
  std::map<std::string, int> decor_stats;
  // The group nodes "Environment", "Route_FirstAscent", "Decor", "Mountain" and "Finds".
  eng::Handle<eng::Node3D> _env;
  eng::Handle<eng::Node3D> _route;
  eng::Handle<eng::Node3D> _decor;
  eng::Handle<eng::Node3D> _mountain;
  eng::Handle<eng::Node3D> _finds;
  eng::Pcg32 _rng;
  eng::Pcg32 _rng2;
  std::vector<LedgeRock> _ledge_rocks;
  std::vector<SnowDrip> _snow_drips;
  // Seconds each build step took (index 0 is step 1), for the world benchmark.
  static constexpr int BUILD_STEPS = 16;
  std::array<double, BUILD_STEPS> step_seconds{};

  // The nearer mountain's axis point at ground level: the second mountain's near it, else
  // MOUNTAIN_CENTER.
  static eng::Vector3 center_near(const eng::Vector3& point);
  // Whether a piece of that extent at p would stand in one of the route's keep-outs: one whose
  // centre is within dy of p's height and horizontally closer than its radius plus extent.
  bool _blocked(const eng::Vector3& p, float extent, float dy) const;

  // --- steps after the route (run by the build; callable on a builder with a route of its own)
  // The recorded ledge rocks and snow drips become static bodies under "Decor" wherever the
  // route leaves room for them.
  void _build_ledge_decor();
  // One loot cache per row of the catalogue's table, in order, under a new group "Finds".
  void _build_caches();
  // Where a row of the cache table goes on this route (none: no route): nothing when the cache
  // is left out. A waypoint the route lacks and an anchor of no known form warn; a tier
  // without a camp is left out silently.
  static std::optional<CacheSpot> _cache_spot(const GearCache& row, const SpiralRoute* route);

  // --- fixture builders ----------------------------------------------------------------------
  // An empty node with that name under the builder.
  eng::Node3D* _group(const std::string& name);
  // A belay ring at point on a wall facing along normal; clipping gives the title, spawn, yaw.
  BelayRing* _ring(eng::Node* parent, const std::string& title, const eng::Vector3& point, const eng::Vector3& normal,
                   const eng::Vector3& spawn, float yaw = 0.0f);
  // An unrotated checkpoint of that title and box size at position under "Route_FirstAscent",
  // with a flag on a pole 0.3 m inside the box's +x edge; the flag turns gold on arrival.
  Checkpoint* _checkpoint(const std::string& title, const eng::Vector3& position, const eng::Vector3& size);
  // z along the normal, x level along the wall (world x for a vertical normal), y up the wall.
  static eng::Basis _wall_basis(const eng::Vector3& normal);
  // A mesh in the unshaded glowing material, casting no shadow.
  static eng::MeshInstance3D* _glow(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh, const eng::Transform3D& transform,
                                    const eng::Color& color, float energy);
  static eng::Shape _cyl_shape(float radius, float height);
  static eng::Shape _sphere_shape(float radius);
  // z of tier 1's front face at height y (extrapolated outside 12..26) and its outward normal.
  static float _tier1_face_z(float y);
  static eng::Vector3 _tier1_normal();
  // The point x across, y up on tier 1's front face.
  static eng::Vector3 _f1(float x, float y);
  // Draws one value of the second stream (the hold's roll).
  Hold* _sloper(eng::Node* parent, const eng::Vector3& point, const eng::Vector3& normal, float radius = 0.3f);
  // A grabbable, non-solid wooden rail 0.12 out from the wall on two dark blocks and bolts.
  Hold* _bracket(eng::Node* parent, const eng::Vector3& a, const eng::Vector3& b, const eng::Vector3& normal);
  // A slippery wet knob with a streak and two drops below it; three draws of the second stream.
  Hold* _wet_stone(eng::Node* parent, const eng::Vector3& point, const eng::Vector3& normal);
  // A slippery, non-solid wet log 0.17 out from the wall on two pins, with moss and drops.
  Hold* _wet_log(eng::Node* parent, const eng::Vector3& a, const eng::Vector3& b, const eng::Vector3& normal,
                 float slide = 0.1f);
  // A strip of water down tier 1's front face; meshes only.
  void _water_trickle(eng::Node* parent, float x, float top_y, float bottom_y, const eng::Vector3& normal,
                      float width = 0.1f);
  // A deck of planks across x0..x1 (swapped when given the wrong way round), one draw of the
  // second stream per plank, with one collider box; returns the collider (nullptr for an empty
  // span).
  eng::StaticBody* _planks(eng::Node* parent, float x0, float x1, float front_z, float back_z, float base_y,
                           float thickness = 0.08f);
  // Tier `index` of a mountain under parent ("Tier<index>"): the faceted prism in its rock
  // colour narrowing to top_radius, and its snow cap, both colliding, turned by yaw about the
  // vertical, the base at height y.
  static eng::StaticBody* _tier_body(eng::Node* parent, int index, const Tier& tier, float top_radius, float yaw,
                                     float y);
  // Decorative rock bands on a vertical face; 1 + 2 * 3 main-stream draws per row.
  void _strata(eng::Node* parent, const eng::Vector3& center, float width, float height, const eng::Vector3& normal,
               const eng::Color& color);

 protected:
  void _ready() override;

 private:
  void _build();
  void _build_sky();
  void _build_ground();
  void _build_mountain();
  void _build_clouds();
  bool _built = false;
};

}  // namespace tez
