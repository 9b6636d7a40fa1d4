// The biome decoration: props scattered over the top ledges of the main mountain's tiers that
// give each height zone its look. Pines and bushes at the foot (tiers 0 to 2); mine adits with
// rails and carts, barrels, ore piles, lamp posts and wall pipes in the mining belt (3 to 5);
// snowy pines, snow drifts and ice crystals on the snowy cliffs (6 and 7); ice spikes on tier 7,
// grabbable icicles round the summit's rim, and a turning sea of clouds between 52 and 68 m.
//
// A plain object, not a node. The level builder makes one after the main route, the ledge decor
// and the loot caches and calls build once. Every prop goes where it blocks neither the route
// (its keep-outs) nor any body built before it, this pass's own props included, so it never gets
// in the climb's way. The layout follows only from SEED and the world built before it.
//
// Props are solid static bodies on the environment layer, one body per prop. Nothing of them
// moves, so every mesh they show (trunks, cones, balls, ice shards and tips, boxes, glows, and
// the cloud puffs) is an instance of one multimesh per mesh and material: a handful of draws
// for the whole mountain.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/pcg32.h"
#include "engine/core/transform3d.h"
#include "engine/scene/node3d.h"

namespace eng {
class PhysicsWorld;
}

namespace tez {

class LevelBuilder;
class SpiralRoute;

class BiomeDecor {
 public:
  static constexpr std::uint64_t SEED = 20261107;
  // Point lights made at most (adit lamps and lamp posts together).
  static constexpr int MAX_LIGHTS = 9;
  // Spot searches give up after this many angles.
  static constexpr int ATTEMPTS = 12;
  // Tiers 0 and 1 keep props this far (rad) from the side that faces the start area (+z).
  static constexpr float FRONT_CLEAR = 0.95f;

  static constexpr eng::Color C_TIMBER{0.45f, 0.3f, 0.19f};
  static constexpr eng::Color C_IRON{0.38f, 0.38f, 0.42f};
  static constexpr eng::Color C_RAIL{0.55f, 0.55f, 0.6f};
  static constexpr eng::Color C_ORE{0.33f, 0.3f, 0.32f};
  static constexpr eng::Color C_SNOW{0.96f, 0.97f, 1.0f};
  static constexpr eng::Color C_ICE{0.7f, 0.9f, 1.0f};
  static constexpr eng::Color C_ICE_DEEP{0.48f, 0.74f, 0.96f};

  // A place found on a ledge; `found` false means none.
  struct Spot {
    bool found = false;
    eng::Vector3 pos{0.0f};
    float phi = 0.0f;    // angle about the mountain's axis
    float r_in = 0.0f;   // the ledge's inner and outer radius there
    float r_out = 0.0f;
    float r = 0.0f;      // the point's radius
  };

  // Reads the level builder's route generator `spiral`, which must exist.
  explicit BiomeDecor(LevelBuilder& lb);
  ~BiomeDecor();

  LevelBuilder& lb;
  SpiralRoute& sp;
  // The group "BiomeDecor" under the level builder's decor group, made by build.
  eng::Node3D* root = nullptr;
  eng::Pcg32 rng{SEED};
  // Props placed by kind ("pine", "adit", ..., "rim_icicle", "cloud_puffs"); a kind of which
  // none was placed is absent, except "rim_icicle" and "cloud_puffs".
  std::map<std::string, int> placed;
  // Point lights made so far.
  int lights = 0;

  // Places everything, once.
  void build();

  // Whether a prop of that radius and height fits at p: clear of the route's keep-outs and of
  // every body and trigger volume above p other than the tiers themselves.
  bool is_free(const eng::Vector3& p, float radius, float height);
  // Up to ATTEMPTS angles on a tier's ledge for a free point that leaves the margins to both
  // edges; avoid_front skips angles near +z.
  Spot spot(int tier, float margin_in, float margin_out, float radius, float height, bool avoid_front);

  // --- props (p is the prop's point on its ledge; s its size) -----------------------------
  eng::Node3D* pine(eng::Node3D* parent, const eng::Vector3& p, float s, bool snowy);
  void bush(const eng::Vector3& p, float s, const eng::Color& color);
  eng::Node3D* barrel(eng::Node3D* parent, const eng::Vector3& p, float yaw);
  eng::Node3D* ore_pile(eng::Node3D* parent, const eng::Vector3& p, float s);
  eng::Node3D* lamp_post(eng::Node3D* parent, const eng::Vector3& p, bool with_light);
  eng::Node3D* drift(eng::Node3D* parent, const eng::Vector3& p, float r, float phi);
  eng::Node3D* crystal(eng::Node3D* parent, const eng::Vector3& p, float s);
  // The adit "Adit<number>" into the wall of tier + 1 at phi; nullptr when it does not fit.
  eng::Node3D* adit(int tier, float phi, int number);
  // A pipe along the wall of tier + 1 a few metres above the ledge at phi; nullptr when the
  // face is too narrow or the place is taken.
  eng::Node3D* wall_pipe(int tier, float phi);

 private:
  // One repeated mesh: where each copy goes and its colour.
  struct Batch {
    std::vector<eng::Transform3D> transforms;
    std::vector<eng::Color> colors;
    void add(const eng::Transform3D& t, const eng::Color& c) {
      transforms.push_back(t);
      colors.push_back(c);
    }
  };
  // The glows differ by energy: one batch each.
  enum BatchKind : int { CYLINDER, CONE, BALL, SHARD, TIP, BOX, GLOW_NUGGET, GLOW_GEM, GLOW_LAMP, BATCH_COUNT };
  // A unit copy (radius 1 and height 1, centred) scaled to size, turned by basis, at centre.
  void _put(BatchKind kind, const eng::Basis& basis, const eng::Vector3& size, const eng::Vector3& centre,
            const eng::Color& color);
  // A cylinder instance from a to b.
  void _rod(const eng::Vector3& a, const eng::Vector3& b, float radius, const eng::Color& color);
  void _count(const std::string& kind) { ++placed[kind]; }
  // A point light, while fewer than MAX_LIGHTS exist; whether it was made.
  bool _light(eng::Node3D* parent, const eng::Vector3& at, float energy);
  void _foot(int tier);
  void _mine(int tier);
  void _snow(int tier);
  void _ice_peak();
  void _rim_icicles();
  void _cloud_sea();
  void _flush_batches();

  eng::PhysicsWorld* _space = nullptr;
  std::array<Batch, BATCH_COUNT> _batches;
};

}  // namespace tez
