/*
 * Dresses the tiers of the spiral route with scenery: pines and bushes on tiers 0 to 2, mine props
 * on 3 to 5, snow and ice on 6 and 7, then rim icicles and a ring of cloud. BiomeDecor::build
 * seeds one random generator and runs the zones in a fixed order, so an added or removed draw
 * shifts whatever is placed after it. Colliders, labels and lights become nodes as props are made,
 * while the visible pieces of props are queued by mesh kind. The last step turns those queues into
 * multimeshes under the shared root, so nothing may be queued after it.
 */
#include "world/biome_decor.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "core/phys_layers.h"
#include "core/toon.h"
#include "engine/core/format.h"
#include "engine/core/math_funcs.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/static_body.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/scene/scene_tree.h"
#include "world/cloud_sea.h"
#include "world/level_builder.h"
#include "world/mech/icicle.h"
#include "world/spiral_route.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Color;
using eng::Transform3D;
using eng::Vector3;

constexpr float kPi = static_cast<float>(eng::kPi);
constexpr float kTau = static_cast<float>(eng::kTau);
constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);

// --- free-space test ---------------------------------------------------------------------------
constexpr float KEEPOUT_PAD = 0.3f;
constexpr float KEEPOUT_BAND = 4.0f;
// Lifts the lowest test sphere 0.08 off the ledge, so the surface under a prop does not count as
// an obstacle by mere contact.
constexpr float COLUMN_FLOOR = 0.08f;
constexpr std::size_t QUERY_HITS = 4;
// Layers whose bodies make a spot occupied. is_free also asks for triggers, so a trigger volume
// blocks a prop just as a solid body does.
constexpr std::uint32_t FREE_MASK = PhysLayers::ENVIRONMENT | PhysLayers::HOLDS | PhysLayers::MECHANISMS |
                                    PhysLayers::TRIGGERS;
// Spare ledge width demanded beyond both margins, so the radius in spot is drawn from a range at
// least 0.2 wide and never from a reversed one.
constexpr float MIN_WIDTH_PAD = 0.2f;

// --- props -----------------------------------------------------------------------------------
constexpr std::array<Color, 3> PINE_GREEN = {{{0.16f, 0.5f, 0.36f}, {0.22f, 0.58f, 0.38f}, {0.3f, 0.66f, 0.4f}}};
constexpr std::array<Color, 3> PINE_SNOWY = {{{0.16f, 0.38f, 0.4f}, {0.2f, 0.44f, 0.44f}, {0.26f, 0.5f, 0.48f}}};
constexpr Color BUSH_DARK{0.3f, 0.62f, 0.3f};
constexpr Color BUSH_LIGHT{0.5f, 0.74f, 0.3f};
constexpr Color BARREL_WOOD{0.56f, 0.36f, 0.2f};
constexpr Color ORE_LIGHT{0.45f, 0.36f, 0.3f};
constexpr Color NUGGET_GOLD{1.0f, 0.82f, 0.3f};
constexpr Color NUGGET_BLUE{0.45f, 0.85f, 1.0f};
constexpr Color LANTERN_CORE{1.0f, 0.74f, 0.35f};
constexpr Color LAMP_LIGHT{1.0f, 0.7f, 0.4f};
constexpr Color PIPE_COLOR{0.5f, 0.42f, 0.36f};
constexpr float ICE_GLOSS = 0.6f;

// --- adits -----------------------------------------------------------------------------------
constexpr int ADITS_PER_TIER = 2;
// Angles tried on a tier before giving up on its adits; a tier may end with fewer than
// ADITS_PER_TIER.
constexpr int ADIT_ANGLE_DRAWS = 8;
constexpr float ADIT_MIN_LEDGE = 3.2f;
constexpr float ADIT_EDGE = 1.6f;
constexpr float ADIT_MAX_DEPTH = 3.6f;
constexpr Color ADIT_MOUTH{0.03f, 0.03f, 0.04f};
constexpr Color ADIT_LABEL{0.95f, 0.88f, 0.7f};
constexpr Color ADIT_GLOW{1.0f, 0.72f, 0.32f};
constexpr std::array<Color, 3> GEMS = {{{1.0f, 0.8f, 0.3f}, {0.4f, 0.8f, 1.0f}, {1.0f, 0.45f, 0.3f}}};
constexpr float SLEEPER_PITCH = 0.55f;

// --- wall pipes, rim icicles, cloud sea ------------------------------------------------------
constexpr int PIPES_PER_TIER = 2;
constexpr float PIPE_MIN_HALF = 1.5f;
constexpr float PIPE_OUT = 0.32f;
constexpr int RIM_TIER = 8;
constexpr std::array<float, 2> RIM_X = {-1.3f, 1.1f};
constexpr float RIM_KEEPOUT = 1.6f;
constexpr float RIM_BAND = 16.0f;
constexpr int CLOUD_CLUSTERS = 46;
constexpr float CLOUD_TURN_DEG = 0.35f;
constexpr Color CLOUD_COLOR{1.0f, 1.0f, 1.0f, 0.62f};
constexpr Color CLOUD_EMISSION{0.55f, 0.58f, 0.65f};

// What a spot pass puts on the spot it found.
enum class Prop { PINE, BUSH, BARREL, ORE, LAMP, SNOW_PINE, DRIFT, CRYSTAL, ICE_SPIKE };

// A pass that runs spot searches over tiers. Margins, radius and height are a + b * s, with s
// drawn before the search where the pass draws one then.
struct Lin {
  // With margin_in {0.9, 1.0} and s = 0.8 the pine margin is 0.9 + 0.8 = 1.7. Passes that draw no
  // size get s = 0, which leaves just a.
  float a;
  float b = 0.0f;
  float at(float s) const { return a + b * s; }
};
struct SpotPass {
  const char* kind;
  Prop prop;
  int first_tier;
  // Indexed by tier minus first_tier, so a pass may run on at most three tiers from its first. A
  // zero entry means no tries there.
  std::array<int, 3> tries;  // by tier from first_tier
  Lin margin_in, margin_out, radius, height;
  int avoid_front_below;     // tiers below this keep clear of +z
  float before_lo, before_hi;  // the size drawn before the search (equal: none)
};
constexpr SpotPass PINES{"pine", Prop::PINE, 0, {10, 12, 14}, {0.9f, 1.0f}, {0.8f, 0.8f}, {0.3f, 0.35f}, {0.0f, 4.5f},
                         2, 0.45f, 0.8f};
constexpr SpotPass BUSHES{"bush", Prop::BUSH, 0, {10, 12, 14}, {0.5f}, {0.6f}, {0.35f}, {0.5f}, 2, 0.0f, 0.0f};
constexpr SpotPass BARRELS{"barrel", Prop::BARREL, 3, {6, 6, 6}, {0.5f}, {0.7f}, {0.4f}, {1.0f}, 0, 0.0f, 0.0f};
constexpr SpotPass ORES{"ore", Prop::ORE, 3, {5, 5, 5}, {0.6f}, {0.9f}, {0.55f}, {0.7f}, 0, 0.0f, 0.0f};
constexpr SpotPass LAMPS{"lamp", Prop::LAMP, 3, {3, 3, 3}, {0.4f}, {1.0f}, {0.3f}, {2.4f}, 0, 0.0f, 0.0f};
constexpr SpotPass SNOW_PINES{"snow_pine", Prop::SNOW_PINE, 6, {9, 9, 0}, {0.8f, 1.0f}, {0.8f, 0.8f}, {0.3f, 0.35f},
                              {0.0f, 4.5f}, 0, 0.45f, 0.7f};
constexpr SpotPass DRIFTS{"drift", Prop::DRIFT, 6, {8, 8, 0}, {0.6f}, {0.8f}, {0.6f}, {0.6f}, 0, 0.0f, 0.0f};
constexpr SpotPass CRYSTALS{"crystal", Prop::CRYSTAL, 6, {6, 6, 0}, {0.5f}, {0.8f}, {0.4f}, {1.3f}, 0, 0.0f, 0.0f};
constexpr SpotPass ICE_SPIKES{"ice_spike", Prop::ICE_SPIKE, 7, {8, 0, 0}, {0.5f}, {0.9f}, {0.45f}, {1.8f}, 0, 0.0f,
                              0.0f};

// A static body on the environment layer with its one shape centred at `at`.
eng::StaticBody* prop_body(eng::Node3D* parent, const char* name, const Vector3& at, const eng::Shape& shape) {
  // The body is unrotated, so a prop's yaw has to be inside the shape itself, as ball_hull does,
  // and child offsets can be given along the parent's axes.
  auto* body = WorldKit::static_body(parent, Transform3D(Basis(), at), shape);
  body->set_name(name);
  return body;
}


// Every node below n that is a T.
template <class T>
std::vector<T*> descendants(eng::Node* n) {
  // Walks depth first and leaves out n itself. The pointers are borrowed from the tree and last
  // only as long as their nodes.
  std::vector<T*> out;
  for (const auto& c : n->children()) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (T* d : descendants<T>(c.get())) out.push_back(d);
  }
  return out;
}

// The convex hull of a unit ball's points under a transform.
eng::Shape ball_hull(const Transform3D& t) {
  // Same 8 by 5 sphere as the Balls mesh in _flush_batches, so the hull matches the flat-sided
  // shape on screen. Change both together. It is built once and kept for later calls.
  static const std::shared_ptr<eng::Mesh> ball = WorldKit::sphere(1.0f, 8, 5);
  std::vector<Vector3> points;
  for (const Vector3& v : ball->arrays().positions) points.push_back(t.xform(v));
  return eng::Shape::convex_hull(std::move(points));
}

}  // namespace

// Keeps references to the builder and its spiral, so both must exist here and outlive this object.
// A builder outside the tree leaves _space null, and is_free then relies on the builder's keepouts
// alone.
BiomeDecor::BiomeDecor(LevelBuilder& builder)
    : lb(builder),
      sp(*builder.spiral),
      _space(builder.is_inside_tree() ? builder.tree()->service<eng::PhysicsWorld>() : nullptr) {}

BiomeDecor::~BiomeDecor() = default;

void BiomeDecor::build() {
  // Seeding on each call starts the random sequence from the same point, which keeps the layout
  // repeatable.
  rng.seed(SEED);
  eng::Node3D* decor = lb._decor.get();
  // Batched pieces are placed in root's own frame, so root is left without a transform. If the
  // builder has no decor node, root hangs directly under the builder.
  root = (decor ? decor : static_cast<eng::Node3D*>(&lb))->make_child<eng::Node3D>("BiomeDecor");
  for (int t = 0; t <= 2; ++t) _foot(t);
  for (int t = 3; t <= 5; ++t) _mine(t);
  for (int t = 6; t <= 7; ++t) _snow(t);
  _ice_peak();
  _cloud_sea();
  _flush_batches();
}

// --- free space and ledge spots --------------------------------------------------------------

bool BiomeDecor::is_free(const Vector3& p, float radius, float height) {
  // The builder's keepout test runs first: it works without a physics world and spares the overlap
  // queries when it already rejects the point.
  if (lb._blocked(p, radius + KEEPOUT_PAD, KEEPOUT_BAND)) return false;
  if (!_space) return true;
  eng::QueryParams params;
  params.mask = FREE_MASK;
  params.include_triggers = true;
  std::array<eng::OverlapHit, QUERY_HITS> hits;
  const float low = radius + COLUMN_FLOOR;
  // Two spheres stand for the column, one at its foot and one at its top. Radius 0.4 and height
  // 1.3 give centres at 0.48 and 0.98. A column lower than two radii makes both centres equal.
  for (float up : {low, low + std::max(height - 2.0f * radius, 0.0f)}) {
    const std::size_t n = _space->overlap_sphere(p + kUp * up, radius, params, hits);
    // Bodies whose name starts with "Tier" are ignored, since a prop stands on or against them.
    // Renaming those bodies would make spots on them fail.
    for (std::size_t i = 0; i < n; ++i)
      if (hits[i].body && !hits[i].body->name().starts_with("Tier")) return false;
  }
  return true;
}

// Draws an angle and then a radius until a point passes, at most ATTEMPTS times. Rejected attempts
// use up random draws too, so a change to the margins or to the free-space test also moves later
// props.
BiomeDecor::Spot BiomeDecor::spot(int tier, float margin_in, float margin_out, float radius, float height,
                                  bool avoid_front) {
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    const float phi = rng.randf() * kTau;
    // Angle 0 points along +z, and wrap_angle brings angles just below a full turn close to zero,
    // so both sides of the front are kept clear.
    if (avoid_front && std::abs(eng::wrap_angle(phi)) < FRONT_CLEAR) continue;
    const SpiralRoute::LedgeRadii lr = sp.ledge_radii(tier, phi);
    if (lr.outer - lr.inner < margin_in + margin_out + MIN_WIDTH_PAD) continue;
    const float r = rng.randf_range(lr.inner + margin_in, lr.outer - margin_out);
    const Vector3 p = sp.ledge_point(tier, phi, r);
    if (is_free(p, radius, height)) return Spot{true, p, phi, lr.inner, lr.outer, r};
  }
  // The default Spot reports failure; callers must check found before using the position.
  return Spot{};
}

// --- zones -----------------------------------------------------------------------------------

namespace {

// Runs one spot pass over a tier: its tries, each a search and, on a spot, the prop.
template <class Place>
void run_pass(BiomeDecor& d, const SpotPass& pass, int tier, Place&& place) {
  // The tier must lie within the three entries of tries; the index is not checked.
  const int tries = pass.tries[static_cast<std::size_t>(tier - pass.first_tier)];
  for (int i = 0; i < tries; ++i) {
    // The size is drawn before the search because margins, radius and height depend on it. It is
    // drawn anew for each try, even when the search then finds nothing.
    const float s = pass.before_hi > pass.before_lo ? d.rng.randf_range(pass.before_lo, pass.before_hi) : 0.0f;
    const BiomeDecor::Spot at = d.spot(tier, pass.margin_in.at(s), pass.margin_out.at(s), pass.radius.at(s),
                                       pass.height.at(s), tier < pass.avoid_front_below);
    if (!at.found) continue;
    place(at, s);
    ++d.placed[pass.kind];
  }
}

}  // namespace

void BiomeDecor::_foot(int tier) {
  run_pass(*this, PINES, tier, [&](const Spot& at, float s) { pine(root, at.pos, s, false); });
  run_pass(*this, BUSHES, tier, [&](const Spot& at, float) {
    // Size and colour are drawn in separate statements, which fixes their order in the random
    // sequence.
    const float s = rng.randf_range(0.3f, 0.55f);
    bush(at.pos, s, BUSH_DARK.lerp(BUSH_LIGHT, rng.randf()));
  });
}

void BiomeDecor::_mine(int tier) {
  int adits = 0;
  // Adits go first in the zone: they need the most room, and they claim lights from the shared
  // budget before the lamp posts do. The number follows the adits already built, so tier 3 gets 31
  // and 32 even if some angles fail in between.
  for (int i = 0; i < ADIT_ANGLE_DRAWS && adits < ADITS_PER_TIER; ++i) {
    const float phi = rng.randf() * kTau;
    if (adit(tier, phi, tier * 10 + adits + 1)) ++adits;
  }
  run_pass(*this, BARRELS, tier, [&](const Spot& at, float) { barrel(root, at.pos, rng.randf_range(-kPi, kPi)); });
  run_pass(*this, ORES, tier, [&](const Spot& at, float) { ore_pile(root, at.pos, rng.randf_range(0.45f, 0.7f)); });
  run_pass(*this, LAMPS, tier, [&](const Spot& at, float) { lamp_post(root, at.pos, lights < MAX_LIGHTS); });
  // A pipe that does not fit returns null and is not retried, so a tier can have fewer than
  // PIPES_PER_TIER.
  for (int i = 0; i < PIPES_PER_TIER; ++i) wall_pipe(tier, rng.randf() * kTau);
}

void BiomeDecor::_snow(int tier) {
  run_pass(*this, SNOW_PINES, tier, [&](const Spot& at, float s) { pine(root, at.pos, s, true); });
  run_pass(*this, DRIFTS, tier, [&](const Spot& at, float) { drift(root, at.pos, rng.randf_range(0.6f, 1.0f), at.phi); });
  run_pass(*this, CRYSTALS, tier, [&](const Spot& at, float) { crystal(root, at.pos, rng.randf_range(0.7f, 1.1f)); });
}

void BiomeDecor::_ice_peak() {
  run_pass(*this, ICE_SPIKES, 7, [&](const Spot& at, float) { crystal(root, at.pos, rng.randf_range(1.1f, 1.6f)); });
  _rim_icicles();
}

void BiomeDecor::_rim_icicles() {
  int hung = 0;
  // A route with too few tiers simply gets no rim icicles, and the count below is stored as zero.
  if (RIM_TIER < static_cast<int>(sp.tiers.size())) {
    const float y = sp.top_y(RIM_TIER);
    const int faces = sp.tiers[RIM_TIER].sides;
    for (int k = 0; k < faces; ++k) {
      const FaceFrame fr = sp.frame(RIM_TIER, k);
      for (float x : RIM_X) {
        const Vector3 p = fr.p(x + rng.randf_range(-0.3f, 0.3f), y - 0.02f, 0.3f);
        // The column is tested from its foot, 2.6 below the rim, which is the longest icicle's
        // length. With radius 0.4 and height 2.2 the spheres sit 2.12 and 0.72 below the hanging
        // point.
        if (lb._blocked(p, RIM_KEEPOUT, RIM_BAND) || !is_free(p - kUp * 2.6f, 0.4f, 2.2f)) continue;
        auto icicle = std::make_unique<Icicle>("Icicle");
        icicle->length = rng.randf_range(1.8f, 2.6f);
        icicle->set_transform(Transform3D(fr.flat(), p));
        // root takes ownership; the raw pointer stays good for the mechanism registration below as
        // long as the node lives.
        Icicle* made = root->add_child(std::move(icicle));
        // Up on the rim they are too small to shade anything, and every caster is drawn again
        // for each shadow split.
        for (auto* m : descendants<eng::MeshInstance3D>(made)) m->set_cast_shadow(false);
        sp.add_mech("icicle_rim", made);
        ++hung;
      }
    }
  }
  placed["rim_icicle"] = hung;
}

void BiomeDecor::_cloud_sea() {
  auto* sea = root->make_child<CloudSea>("CloudSea");
  sea->speed_deg = CLOUD_TURN_DEG;
  sea->set_position(LevelBuilder::MOUNTAIN_CENTER);
  // This material gets its own blend mode and emission below, so it comes from Toon::unique and
  // not from the Toon::material call used for the batched props. The sea and its multimesh share
  // the one instance.
  auto mat = Toon::unique(CLOUD_COLOR, 0.0f, 0.0f, 0.0f);
  mat->blend = eng::Material::Blend::ALPHA;
  mat->cull = eng::Material::Cull::BACK;
  mat->set_param("emission_color", CLOUD_EMISSION);
  mat->set_param("emission_energy", 1.0f);
  sea->mat = mat;

  std::vector<Transform3D> puffs;
  for (int k = 0; k < CLOUD_CLUSTERS; ++k) {
    // Clusters stand 0.137 radians apart and shift by at most 0.05 each way, so neighbours keep
    // their order and no wide gap opens in the ring.
    const float a = kTau * static_cast<float>(k) / static_cast<float>(CLOUD_CLUSTERS) + rng.randf_range(-0.05f, 0.05f);
    const float y = rng.randf_range(52.0f, 68.0f);
    // The inner limit shrinks with height: 30.5 at y = 52 and 24.9 at y = 68. Cluster centres
    // start 12 beyond it, at 42.5 and 36.9.
    const float r_t = 34.0f - 0.35f * (y - 42.0f);
    const float d = rng.randf_range(r_t + 12.0f, 125.0f);
    const float yaw = rng.randf() * kTau;
    // Gives 3 to 5 puffs. The row below starts two steps to one side, so five puffs are centred on
    // the cluster and three reach from that side to its middle.
    const int count = 3 + static_cast<int>(rng.next_u32() % 3u);
    const Transform3D cluster(Basis(kUp, yaw), Vector3(d * std::sin(a), y, d * std::cos(a)));
    for (int j = 0; j < count; ++j) {
      const float radius = rng.randf_range(4.0f, 8.5f);
      const float up = rng.randf_range(-1.0f, 1.0f);
      const float across = rng.randf_range(-3.0f, 3.0f);
      const Vector3 at(static_cast<float>(j - 2) * 1.1f * radius, up, across);
      puffs.push_back(cluster * Transform3D(Basis::from_scale(Vector3(radius, 0.65f * radius, radius)), at));
    }
  }
  // The count is read before the vector is moved into the multimesh.
  placed["cloud_puffs"] = static_cast<int>(puffs.size());
  auto multimesh = eng::MultiMesh::make(WorldKit::sphere(1.0f, 12, 6));
  multimesh->set_instances(std::move(puffs));
  auto* node = sea->make_child<eng::MultiMeshInstance3D>(multimesh, mat, "Puffs");
  node->set_cast_shadow(false);
}

// --- props -----------------------------------------------------------------------------------

eng::Node3D* BiomeDecor::pine(eng::Node3D* parent, const Vector3& p, float s, bool snowy) {
  // The returned body is just the collider, a cylinder from the ledge to 2 s, so the wide crown
  // does not block. The visible pieces go to batches under root: parent must share root's frame,
  // and moving the body later leaves them behind.
  auto* body = prop_body(parent, "Pine", p + kUp * s, LevelBuilder::_cyl_shape(0.3f * s, 2.0f * s));
  _put(CYLINDER, Basis(), Vector3(0.22f * s, 1.6f * s, 0.22f * s), p + kUp * (0.8f * s), C_TIMBER);
  const std::array<Color, 3>& greens = snowy ? PINE_SNOWY : PINE_GREEN;
  for (int k = 0; k < 3; ++k) {
    const float fk = static_cast<float>(k);
    const float radius = (1.6f - 0.38f * fk) * s;
    // Cones are 1.7 s tall and 1.05 s apart, so neighbours overlap by 0.65 s. The lowest starts at
    // 1.05 s and hides the top of the trunk, which ends at 1.6 s.
    const Vector3 centre = p + kUp * ((1.9f + 1.05f * fk) * s);
    const Basis turn(kUp, rng.randf() * kTau);
    _put(CONE, turn, Vector3(radius, 1.7f * s, radius), centre, greens[static_cast<std::size_t>(k)]);
    // The cap spans 0.125 s to 0.875 s above the cone's centre, just past the green tip at 0.85 s.
    // Sharing the turn lines up the facets of both cones.
    if (snowy) _put(CONE, turn, Vector3(0.62f * radius, 0.75f * s, 0.62f * radius), centre + kUp * (0.5f * s), C_SNOW);
  }
  if (snowy) _put(CYLINDER, Basis(), Vector3(1.1f * s, 0.05f, 1.1f * s), p + kUp * 0.025f, C_SNOW);
  return body;
}

void BiomeDecor::bush(const Vector3& p, float s, const Color& color) {
  // A bush has no collider. Its centre is 0.3 s up with a vertical radius of 0.75 s, so the lower
  // part sinks into the ledge and no gap shows beneath.
  _put(BALL, Basis(), Vector3(1.2f * s, 0.75f * s, 1.1f * s), p + kUp * (0.3f * s), color);
}

eng::Node3D* BiomeDecor::barrel(eng::Node3D* parent, const Vector3& p, float yaw) {
  auto* body = prop_body(parent, "Barrel", p + kUp * 0.42f, LevelBuilder::_cyl_shape(0.3f, 0.84f));
  const Basis turn(kUp, yaw);
  _put(CYLINDER, turn, Vector3(0.3f, 0.84f, 0.3f), p + kUp * 0.42f, BARREL_WOOD);
  // Hoops are 0.015 wider than the barrel so they stand out from it, and sit 0.22 below and above
  // its middle.
  for (float h : {0.2f, 0.64f}) _put(CYLINDER, turn, Vector3(0.315f, 0.05f, 0.315f), p + kUp * h, C_IRON);
  return body;
}

eng::Node3D* BiomeDecor::ore_pile(eng::Node3D* parent, const Vector3& p, float s) {
  const float yaw = rng.randf() * kTau;
  const Color color = C_ORE.lerp(ORE_LIGHT, rng.randf());
  const Basis shape_basis = Basis(kUp, yaw) * Basis::from_scale(Vector3(1.3f * s, 0.55f * s, 1.0f * s));
  const Vector3 centre = kUp * (0.1f * s);
  // The hull carries turn and scale but no offset, because the body already stands at the pile's
  // centre.
  auto* body = prop_body(parent, "OrePile", p + centre, ball_hull(Transform3D(shape_basis, Vector3(0.0f))));
  _put(BALL, Basis(kUp, yaw), Vector3(1.3f * s, 0.55f * s, 1.0f * s), p + centre, color);
  // The flank point has length sqrt(0.81 + 0.25) = 1.03 on the unit ball, so after scaling it lies
  // about 3 percent outside the pile.
  for (int i = 0; i < 4; ++i) {
    const float a = rng.randf() * kTau;
    // Half way up the flank, a little proud of it.
    const Vector3 on_flank = shape_basis.xform(Vector3(0.9f * std::sin(a), 0.5f, 0.9f * std::cos(a)));
    _put(GLOW_NUGGET, Basis(kUp, a), Vector3(0.11f), p + centre + on_flank, i % 2 == 0 ? NUGGET_GOLD : NUGGET_BLUE);
  }
  return body;
}

eng::Node3D* BiomeDecor::lamp_post(eng::Node3D* parent, const Vector3& p, bool with_light) {
  // The body's origin lies half the pole up; the lantern and light are placed from there.
  auto* body = prop_body(parent, "LampPost", p + kUp * 1.1f, LevelBuilder::_cyl_shape(0.08f, 2.2f));
  _put(CYLINDER, Basis(), Vector3(0.08f, 2.2f, 0.08f), p + kUp * 1.1f, C_TIMBER);
  // The arm reaches away from the mountain; the lantern hangs under its end.
  Vector3 out = p - LevelBuilder::MOUNTAIN_CENTER;
  out.y = 0.0f;
  // A post right on the mountain's axis has no outward direction; +z stands in so that normalize
  // never divides by zero.
  out = glm::length(out) > 1e-4f ? glm::normalize(out) : Vector3(0.0f, 0.0f, 1.0f);
  _rod(p + kUp * 2.15f, p + kUp * 2.15f + out * 0.45f, 0.035f, C_TIMBER);
  const Vector3 lantern = p + out * 0.4f + kUp * 1.95f;
  _put(BOX, Basis(), Vector3(0.16f, 0.05f, 0.16f), lantern + kUp * 0.1f, C_IRON);
  _put(GLOW_LAMP, Basis(), Vector3(0.13f, 0.16f, 0.13f), lantern, LANTERN_CORE);
  // The offset is measured from the body's origin at 1.1, so the light is 1.7 above the ledge, a
  // little below the lantern. Without a light the lantern still glows.
  if (with_light) _light(body, out * 0.4f + kUp * (1.7f - 1.1f), 1.0f);
  return body;
}

eng::Node3D* BiomeDecor::drift(eng::Node3D* parent, const Vector3& p, float r, float phi) {
  // Turning by phi points local z outward, so the long x side runs along the ledge, with up to 0.4
  // radians of variation. The centre lies at ledge level, leaving the upper half in view.
  const Basis turn(kUp, phi + rng.randf_range(-0.4f, 0.4f));
  const Vector3 size(1.5f * r, 0.32f * r, 0.9f * r);
  auto* body = prop_body(parent, "SnowDrift", p, ball_hull(Transform3D(turn * Basis::from_scale(size), Vector3(0.0f))));
  _put(BALL, turn, size, p, C_SNOW);
  return body;
}

eng::Node3D* BiomeDecor::crystal(eng::Node3D* parent, const Vector3& p, float s) {
  auto* body = prop_body(parent, "IceCrystal", p + kUp * (0.55f * s), LevelBuilder::_cyl_shape(0.32f * s, 1.1f * s));
  for (int k = 0; k < 4; ++k) {
    float h = s * rng.randf_range(0.6f, 1.2f);
    // The first shard stays upright and is 1.4 times taller, the main spike of the cluster; the
    // other three lean.
    if (k == 0) h *= 1.4f;
    const float radius = s * rng.randf_range(0.09f, 0.14f);
    Basis tilt;
    if (k > 0) {
      // Three separate statements fix the order of the draws. C++ leaves the order of function
      // arguments open, so drawing inside the call could give other layouts on other compilers.
      const float rx = rng.randf_range(-25.0f, 25.0f);
      const float ry = rng.randf() * 360.0f;
      const float rz = rng.randf_range(-25.0f, 25.0f);
      tilt = WorldKit::xf(Vector3(0.0f), Vector3(rx, ry, rz)).basis;
    }
    // The shard covers 0 to 0.8 h and the tip 0.8 h to 1.1 h. Turning both centres about the foot
    // keeps them joined at any tilt.
    _put(SHARD, tilt, Vector3(radius, 0.8f * h, radius), p + tilt.xform(kUp * (0.4f * h)), C_ICE);
    _put(TIP, tilt, Vector3(radius, 0.3f * h, radius), p + tilt.xform(kUp * (0.95f * h)), C_ICE_DEEP);
  }
  return body;
}

// Builds a barred mine mouth in the wall of the next tier, with rails and a cart on this tier's
// ledge. The checks come before any node is made, so a null result leaves nothing behind.
eng::Node3D* BiomeDecor::adit(int tier, float phi, int number) {
  const float y = sp.top_y(tier);
  const SpiralRoute::LedgeRadii lr = sp.ledge_radii(tier, phi);
  const float width = lr.outer - lr.inner;
  if (width < ADIT_MIN_LEDGE) return nullptr;
  const FaceFrame fr = sp.face_at_angle(tier + 1, phi);
  // Keeps the mouth 1.6 from the face's ends. The floor of zero puts it in the middle of a narrow
  // face and keeps the bounds of std::clamp in order, as that function requires.
  const float edge = std::max(fr.hw(y) - ADIT_EDGE, 0.0f);
  const float x = std::clamp(fr.x_at_angle(phi, y), -edge, edge);
  // ADIT_MIN_LEDGE makes width at least 3.2, so depth runs from 2.3 to 3.6. The rails and cart
  // below count on that minimum.
  const float depth = std::min(width - 0.9f, ADIT_MAX_DEPTH);
  for (float z : {0.6f, depth * 0.5f + 0.3f, depth})
    if (!is_free(fr.p(x, y, z), 1.0f, 2.4f)) return nullptr;

  // Built in the mouth's frame: x across the wall, y up from the ledge, z out of the wall.
  auto* group = root->make_child<eng::Node3D>(eng::fmt("Adit%d", number));
  const Transform3D frame(fr.flat(), fr.p(x, y, 0.0f));
  group->set_transform(frame);
  // Batched pieces live in root's frame and must pass through this conversion. Colliders, the
  // label and the light are children of group and take the local coordinates directly.
  auto at = [&](float lx, float ly, float lz) { return frame.xform(Vector3(lx, ly, lz)); };
  const Basis b = fr.flat();
  _put(BOX, b, Vector3(1.7f, 2.2f, 0.04f), at(0.0f, 1.1f, 0.03f), ADIT_MOUTH);
  for (float side : {-0.95f, 0.95f}) _rod(at(side, 0.0f, 0.16f), at(side, 2.45f, 0.16f), 0.1f, C_TIMBER);
  _put(BOX, b, Vector3(2.4f, 0.26f, 0.32f), at(0.0f, 2.5f, 0.16f), C_TIMBER);
  for (int i = 0; i < 6; ++i) {
    const float bx = -0.72f + 0.29f * static_cast<float>(i);
    _rod(at(bx, 0.0f, 0.1f), at(bx, 2.2f, 0.1f), 0.025f, C_IRON);
  }
  for (float by : {0.7f, 1.6f}) _rod(at(-0.85f, by, 0.12f), at(0.85f, by, 0.12f), 0.03f, C_IRON);
  WorldKit::collider_box(group, Vector3(2.0f, 2.4f, 0.35f), Transform3D(Basis(), Vector3(0.0f, 1.2f, 0.175f)));
  // The beam's front is at z = 0.16 + 0.16 = 0.32, so the label at 0.33 floats just clear of it
  // and does not flicker.
  WorldKit::label(group, eng::fmt("ШТОЛЬНЯ №%d", number), Transform3D(Basis(), Vector3(0.0f, 2.5f, 0.33f)), 40.0f,
                  ADIT_LABEL);
  // Here the lantern is left out together with its light once the budget is spent, unlike on a
  // lamp post.
  if (lights < MAX_LIGHTS) {
    _put(GLOW_LAMP, b, Vector3(0.16f, 0.2f, 0.16f), at(0.7f, 2.25f, 0.42f), ADIT_GLOW);
    _light(group, Vector3(0.7f, 2.1f, 0.7f), 1.2f);
  }
  // Rails out of the mouth on sleepers.
  for (float side : {-0.38f, 0.38f}) _rod(at(side, 0.075f, 0.2f), at(side, 0.075f, depth), 0.025f, C_RAIL);
  // Depth 3.6 gives 6 sleepers, the last at 0.35 + 5 * 0.55 = 3.1, still under the rails.
  const int sleepers = static_cast<int>(std::floor(depth / SLEEPER_PITCH));
  for (int i = 0; i < sleepers; ++i)
    _put(BOX, b, Vector3(1.0f, 0.05f, 0.14f), at(0.0f, 0.025f, 0.35f + SLEEPER_PITCH * static_cast<float>(i)), C_TIMBER);
  // The mine cart with its load of ore and gems.
  const float cz = std::clamp(0.62f * depth, 1.2f, depth - 0.6f);
  auto* cart = WorldKit::collider_box(group, Vector3(0.95f, 0.6f, 1.2f), Transform3D(Basis(), Vector3(0.0f, 0.5f, cz)));
  cart->set_name("MineCart");
  _put(BOX, b, Vector3(0.95f, 0.6f, 1.2f), at(0.0f, 0.5f, cz), C_IRON);
  // Cylinders stand along y; a quarter turn about z lays them across the track as wheels.
  const Basis axle = b * Basis(Vector3(0.0f, 0.0f, 1.0f), 0.5f * kPi);
  for (float wx : {-0.5f, 0.5f})
    for (float wz : {-0.4f, 0.4f}) _put(CYLINDER, axle, Vector3(0.14f, 0.06f, 0.14f), at(wx, 0.16f, cz + wz), C_IRON);
  _put(BALL, b, Vector3(0.42f, 0.18f, 0.52f), at(0.0f, 0.8f, cz), C_ORE);
  const Basis gem_turn = b * Basis(glm::normalize(Vector3(1.0f, 1.0f, 0.0f)), 0.6f);
  for (const Color& color : GEMS) {
    const float gx = rng.randf_range(-0.3f, 0.3f);
    const float gz = rng.randf_range(-0.4f, 0.4f);
    _put(GLOW_GEM, gem_turn, Vector3(0.12f), at(gx, 0.88f, cz + gz), color);
  }
  // The keepout is centred halfway along the track and reaches 0.6 past both ends: for depth 3.6,
  // radius 2.4 around z = 1.8.
  sp.keepout(fr.p(x, y, depth * 0.5f), depth * 0.5f + 0.6f);
  _count("adit");
  return group;
}

eng::Node3D* BiomeDecor::wall_pipe(int tier, float phi) {
  const float y = sp.top_y(tier) + rng.randf_range(3.3f, 4.2f);
  const FaceFrame fr = sp.face_at_angle(tier + 1, phi);
  const float x = fr.x_at_angle(phi, y);
  // Half the pipe's length: at most 3.5 and at least PIPE_MIN_HALF, so pipes are 3 to 7 long.
  // Shorter ones are dropped.
  const float half = std::min(3.5f, fr.hw(y) - 0.8f);
  if (half < PIPE_MIN_HALF) return nullptr;
  const Vector3 a = fr.p(x - half, y, PIPE_OUT);
  const Vector3 b = fr.p(x + half, y, PIPE_OUT);
  for (const Vector3& q : {a, fr.p(x, y, PIPE_OUT), b})
    if (!is_free(q, 0.45f, 0.9f)) return nullptr;
  const Basis along = WorldKit::basis_y_to(b - a);
  eng::StaticBody* pipe = WorldKit::static_body(root, Transform3D(along, (a + b) * 0.5f),
                                                LevelBuilder::_cyl_shape(0.13f, glm::length(b - a)));
  pipe->set_name("WallPipe");
  _rod(a, b, 0.13f, PIPE_COLOR);
  for (int i = 0; i < 4; ++i) {
    // Spreads four brackets evenly, the outer two 0.3 in from the pipe's ends. For half = 3.5 they
    // sit at -3.2, -1.07, 1.07 and 3.2 from the middle.
    const float bx = eng::lerp(x - half + 0.3f, x + half - 0.3f, static_cast<float>(i) / 3.0f);
    _rod(fr.p(bx, y - 0.05f, 0.0f), fr.p(bx, y - 0.05f, PIPE_OUT), 0.03f, C_IRON);
    _put(CYLINDER, along, Vector3(0.16f, 0.07f, 0.16f), fr.p(bx, y, PIPE_OUT), C_IRON);
  }
  _count("wall_pipe");
  return pipe;
}

// --- shared pieces ---------------------------------------------------------------------------

void BiomeDecor::_put(BatchKind kind, const Basis& basis, const Vector3& size, const Vector3& centre,
                      const Color& color) {
  // size scales a unit mesh, so its meaning depends on the kind: radius, height, radius for
  // cylinders, cones, shards and tips; three radii for balls; full edge lengths for boxes and the
  // glowing kinds.
  _batches[static_cast<std::size_t>(kind)].add(Transform3D(basis * Basis::from_scale(size), centre), color);
}

void BiomeDecor::_rod(const Vector3& a, const Vector3& b, float radius, const Color& color) {
  const float length = glm::length(b - a);
  // Points that coincide give no direction to align with. The negated test also rejects a length
  // that is not a number.
  if (!(length > 1e-5f)) return;
  _put(CYLINDER, WorldKit::basis_y_to(b - a), Vector3(radius, length, radius), (a + b) * 0.5f, color);
}

bool BiomeDecor::_light(eng::Node3D* parent, const Vector3& at, float energy) {
  // Adits and lamp posts draw on one budget, so the limit holds for the whole decor whichever zone
  // asks.
  if (lights >= MAX_LIGHTS) return false;
  auto* light = parent->make_child<eng::OmniLight3D>("Light");
  light->color = LAMP_LIGHT;
  light->energy = energy;
  light->range = 5.0f;
  light->set_position(at);
  ++lights;
  return true;
}

void BiomeDecor::_flush_batches() {
  struct Look {
    const char* name;
    std::shared_ptr<eng::Mesh> mesh;
    std::shared_ptr<eng::Material> material;
    bool shadows;
  };
  const auto toon = Toon::material(Color(1.0f, 1.0f, 1.0f), 0.0f, WorldKit::PROP_RIM);
  const auto ice = Toon::material(Color(1.0f, 1.0f, 1.0f), 0.0f, WorldKit::PROP_RIM, ICE_GLOSS);
  // The three glowing kinds share this box but differ in glow strength, and a multimesh node takes
  // one material, so each needs its own batch.
  const auto glow_box = WorldKit::box(Vector3(1.0f));
  // Only the pines' cones cast shadows: each caster is drawn again for every shadow split.
  const std::array<Look, BATCH_COUNT> looks = {{
      {"Rods", WorldKit::cylinder(1.0f, 1.0f, 10), toon, false},
      {"Cones", WorldKit::faceted(*WorldKit::cylinder(1.0f, 1.0f, 7, 0.0f)), toon, true},
      {"Balls", WorldKit::faceted(*WorldKit::sphere(1.0f, 8, 5)), toon, false},
      {"IceShards", WorldKit::faceted(*WorldKit::cylinder(1.0f, 1.0f, 6)), ice, false},
      {"IceTips", WorldKit::faceted(*WorldKit::cylinder(1.0f, 1.0f, 6, 0.0f)), ice, false},
      {"Boxes", glow_box, toon, false},
      {"OreGlow", glow_box, Toon::glow(Color(1.0f, 1.0f, 1.0f), 1.4f), false},
      {"GemGlow", glow_box, Toon::glow(Color(1.0f, 1.0f, 1.0f), 1.6f), false},
      {"LampGlow", glow_box, Toon::glow(Color(1.0f, 1.0f, 1.0f), 2.4f), false},
  }};
  // A look and a batch are paired by index alone, so the table above must keep the order of
  // BatchKind.
  for (std::size_t i = 0; i < looks.size(); ++i) {
    Batch& batch = _batches[i];
    if (batch.transforms.empty()) continue;
    auto multimesh = eng::MultiMesh::make(looks[i].mesh);
    multimesh->set_instances(std::move(batch.transforms), std::move(batch.colors));
    auto* node = root->make_child<eng::MultiMeshInstance3D>(multimesh, looks[i].material, looks[i].name);
    node->set_cast_shadow(looks[i].shadows);
    // Moved-from vectors are in an unspecified state; a fresh Batch makes the queue surely empty,
    // so a second flush would not draw the pieces twice.
    batch = Batch{};
  }
}

}  // namespace tez
