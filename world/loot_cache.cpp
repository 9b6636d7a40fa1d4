/*
 * Builds, places, opens and animates a loot cache: a chest or a pack with a hinged lid, a
 * sparkling marker and a floating display of its contents. Setup builds the meshes once and,
 * unless the cache is manual, restores the open state from the save. A non-manual cache then
 * searches once for ground round its anchor and afterwards tests for climbers in reach on each
 * physics tick; a manual one does neither on its own and waits for a call to open(). Opening
 * records the find before any effect, message or signal. Frame updates then drive the sparkles and
 * the reveal.
 */
#include "world/loot_cache.h"

#include <algorithm>
#include <cmath>

#include "core/gear_catalog.h"
#include "core/juice.h"
#include "core/phys_layers.h"
#include "core/save_game.h"
#include "core/sfx.h"
#include "core/toon.h"
#include "engine/core/format.h"
#include "engine/core/math_funcs.h"
#include "engine/core/stable_hash.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/scene_tree.h"
#include "player/climber_juice.h"
#include "player/outfit_kit.h"
#include "ui/i_hud.h"
#include "world/i_unlock_banner.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Color;
using eng::Transform3D;
using eng::Vector3;

const Vector3 UP{0.0f, 1.0f, 0.0f};
const Vector3 X_AXIS{1.0f, 0.0f, 0.0f};
constexpr float DEG = static_cast<float>(eng::kPi / 180.0);

// Every piece of the chest and the pack is outlined this thinly.
constexpr float OUTLINE = 0.012f;
const Color C_ROLL{0.3f, 0.45f, 0.85f};
const Color C_CUP{0.7f, 0.72f, 0.78f};
const Color C_DISC{0.35f, 0.62f, 0.3f};
const Color C_SPARKLE{1.0f, 0.92f, 0.5f};
constexpr float SPARKLE_ENERGY = 3.0f;
constexpr float SPARKLE_RADIUS = 0.045f;
const Color C_BEAM{1.0f, 0.9f, 0.5f, 0.16f};
constexpr float BEAM_HEIGHT = 2.2f;

// Ground search: the rings and the rays (m).
constexpr double RING_START = 0.45;
// Distance between search rings. Together with RING_START it gives radii 0.45, 0.85, 1.25 and so
// on when the search begins at the anchor.
constexpr double RING_STEP = 0.4;
// The ground ray starts this far above a candidate, so a ledge up to 1.3 m higher is met before
// the floor below it.
constexpr float RAY_ABOVE = 1.3f;
constexpr float RAY_BELOW = 1.8f;
// Starts just above the ground point so that the headroom ray does not report the ground the cache
// stands on.
constexpr float HEADROOM_FROM = 0.1f;
constexpr float HEADROOM_TO = 1.6f;
constexpr float FOOT_ABOVE = 0.3f;
// The ground under each corner of the footprint may lie at most this far below the middle; a
// deeper drop counts as an unsupported corner.
constexpr float FOOT_BELOW = 0.35f;

// The opening's effects.
const Color C_OPEN_SPARKS{2.2f, 1.9f, 0.8f};

// The reveal: spacing of the items (m), its start height and scale, its label.
constexpr float REVEAL_SPACING = 0.62f;
constexpr float REVEAL_Y = 0.35f;
constexpr float REVEAL_RISE = 0.6f;
constexpr float REVEAL_START_SCALE = 0.05f;
constexpr double REVEAL_GROW = 0.35;
// The reveal holds its full size until this age, then shrinks over REVEAL_FADE, reaching nothing
// at 2.6 + 0.5 = 3.1 s.
constexpr double REVEAL_FADE_AT = 2.6;
constexpr double REVEAL_FADE = 0.5;
constexpr double REVEAL_SPIN = 3.0;
const Color C_REVEAL_TEXT{1.0f, 0.92f, 0.45f};
const Color C_REVEAL_OUTLINE{0.18f, 0.1f, 0.05f};

constexpr const char* TEAM_SOURCE = "Командный тайник";
constexpr const char* TEAM_ALL_OWNED = "Командный тайник открыт · всё уже есть в гардеробе";
constexpr float MESSAGE_SECONDS = 3.0f;

// One piece of a model: scale, then the y-x-z rotation in degrees, then the position.
eng::MeshInstance3D* piece(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh, const Vector3& at, const Color& color,
                           const Vector3& scale = Vector3(1.0f), const Vector3& rotation_deg = Vector3(0.0f)) {
  return WorldKit::add_mesh(parent, std::move(mesh), OutfitKit::part_transform(at, scale, rotation_deg), color,
                            OUTLINE);
}

// A cylinder lying along x, its round side squashed to `flat` of its height.
Transform3D lying_along_x(const Vector3& at, float flat) {
  // The rotation applies first and the scale second, so the squash acts on the upright direction
  // of the lying cylinder. In the other order it would shorten the cylinder instead. With radius
  // 0.25 and flat 0.42 the half height becomes 0.105.
  return Transform3D(Basis::from_scale(Vector3(1.0f, flat, 1.0f)) * Basis(Vector3(0.0f, 0.0f, 1.0f), 0.5f * static_cast<float>(eng::kPi)),
                     at);
}

// How big each slot's item shows in the reveal.
float reveal_scale(std::string_view slot) {
  // This multiplies with the holder's own scale in ITEM_HOLDERS: a pack ends at 1.25 * 0.8 = 1.0,
  // gloves at 1.6 * 1.8 = 2.88. A slot not named here gets 1.6.
  if (slot == "rope") return 1.0f;
  if (slot == "pack") return 1.25f;
  return 1.6f;
}

// --- item models: the content of each slot's holder ------------------------------------------

void fill_gloves(eng::Node* holder, std::string_view id) {
  OutfitKit::build_cuff(holder, id);
  const Color palm = OutfitKit::palm_color(id);
  OutfitKit::part(holder, OutfitKit::sphere(0.058f), Vector3(0.0f, 0.05f, 0.0f), palm, Vector3(1.12f, 0.95f, 0.62f));
  for (float x : {-0.036f, 0.0f, 0.036f})
    OutfitKit::part(holder, OutfitKit::capsule(0.02f, 0.1f), Vector3(x, 0.12f, 0.0f), palm);
}

void fill_rope(eng::Node* holder, std::string_view id) {
  OutfitKit::build_coil(holder, id);
  OutfitKit::part(holder, OutfitKit::torus(0.02f, 0.045f), Vector3(0.0f, 0.2f, 0.0f), OutfitKit::carabiner_color(id),
                  Vector3(0.62f, 1.0f, 1.0f), Vector3(90.0f, 0.0f, 90.0f));
}

void fill_jacket(eng::Node* holder, std::string_view id) {
  const Color c = OutfitKit::jacket_color(id);
  OutfitKit::part(holder, OutfitKit::capsule(0.17f, 0.46f), Vector3(0.0f), c);
  // The sleeves mirror each other: turning each by 25 degrees towards its own side tips the upper
  // end in to the body and the lower end outwards.
  for (float side : {-1.0f, 1.0f})
    OutfitKit::part(holder, OutfitKit::capsule(0.065f, 0.36f), Vector3(0.24f * side, 0.0f, 0.0f), c, Vector3(1.0f),
                    Vector3(0.0f, 0.0f, 25.0f * side));
  // The collar keeps this green for every jacket id; only the body and sleeves take the item's
  // colour.
  OutfitKit::part(holder, OutfitKit::torus(0.09f, 0.15f), Vector3(0.0f, 0.2f, 0.0f), Color(0.36f, 0.78f, 0.5f));
}

// One row per slot: where the model sits in its holder, how large it is, and the function that
// adds its parts. The fill function works in unscaled holder space, because scale and position
// belong to the holder node.
struct ItemHolder {
  std::string_view slot;
  Vector3 position;
  float scale;
  void (*fill)(eng::Node*, std::string_view);
};

const ItemHolder ITEM_HOLDERS[] = {
    {"hat", Vector3(0.0f, -0.3f, 0.0f), 1.0f, &OutfitKit::build_hat},
    {"pack", Vector3(0.0f, 0.05f, -0.15f), 0.8f, &OutfitKit::build_pack},
    {"gloves", Vector3(0.0f), 1.8f, &fill_gloves},
    {"chalk", Vector3(0.0f, 0.1f, 0.0f), 1.8f, &OutfitKit::build_chalk},
    {"rope", Vector3(0.0f), 1.2f, &fill_rope},
    {"jacket", Vector3(0.0f), 1.0f, &fill_jacket},
};

}  // namespace

LootCache::LootCache(std::string name) : eng::Node3D(std::move(name)) {}

LootCache::~LootCache() = default;

// The meshes must exist before they are merged, and the lid must exist before a saved open state
// can turn it.
void LootCache::_ready() {
  // Manual caches stay out of this group, and further down they skip the saved state too, so they
  // start closed whatever the save says.
  if (!manual) add_to_group("loot_caches");
  if (kind == "chest")
    _build_chest();
  else
    _build_pack();
  _build_marker();
  // The box (or bag) and its lid (or flap) each move as one: one mesh per look. The box is
  // set on the ground once and never moves again.
  WorldKit::merge_meshes(this);
  WorldKit::fix_meshes(this);
  // The lid is merged under its own node so that it can still turn. The chest's lid hangs directly
  // on the cache, but the pack's flap hangs on the tilted body node, which needs a merge of its
  // own.
  if (eng::Node3D* lid = _lid.get()) {
    WorldKit::merge_meshes(lid);
    if (lid->parent() != this) WorldKit::merge_meshes(lid->parent());
  }
  SaveGame::ensure();
  if (!manual && SaveGame::is_found(cache_id)) {
    // Found in an earlier run: open from the start, quietly.
    _open = true;
    if (eng::Node3D* lid = _lid.get()) lid->set_basis(Basis(X_AXIS, kind == "chest" ? LID_OPEN : FLAP_OPEN));
    if (eng::Node3D* m = _marker.get()) m->hide();
  }
  // Frame updates run for manual caches too, since they also have sparkles and a reveal; only the
  // ground search and the climber test are switched off for them.
  set_process(true);
  set_physics_process(!manual);
  // A step of zero seconds puts the sparkles on their orbit at once; until then they all sit at
  // the marker's origin.
  _process(0.0);
}

void LootCache::_build_chest() {
  piece(this, WorldKit::box(Vector3(0.8f, 0.05f, 0.52f)), Vector3(0.0f, 0.025f, 0.0f), C_WOOD_DARK);
  piece(this, WorldKit::box(Vector3(0.78f, 0.4f, 0.5f)), Vector3(0.0f, 0.2f, 0.0f), C_WOOD);
  for (float x : {-0.3f, 0.3f})
    piece(this, WorldKit::box(Vector3(0.05f, 0.41f, 0.51f)), Vector3(x, 0.2f, 0.0f), C_BAND);
  // The inside, seen when the lid is up.
  piece(this, WorldKit::box(Vector3(0.7f, 0.012f, 0.42f)), Vector3(0.0f, 0.4f, 0.0f), C_WOOD_DARK);

  // The lid hinges along the top back edge; closed it reaches forward along +z.
  auto* lid = make_child<eng::Node3D>("Lid");
  // The lid keeps an unrotated basis here, because that is the closed pose: _swing_lid and the
  // saved open state replace the whole basis with a turn about x. Its pieces sit 0.25 forward of
  // the hinge, which centres them over the box.
  lid->set_position(Vector3(0.0f, 0.4f, -0.25f));
  _lid = eng::Handle<eng::Node3D>(lid);
  piece(lid, WorldKit::box(Vector3(0.78f, 0.1f, 0.5f)), Vector3(0.0f, 0.05f, 0.25f), C_WOOD);
  WorldKit::add_mesh(lid, WorldKit::cylinder(0.25f, 0.78f, 16), lying_along_x(Vector3(0.0f, 0.1f, 0.25f), 0.42f),
                     C_WOOD, OUTLINE);
  for (float x : {-0.3f, 0.3f}) {
    piece(lid, WorldKit::box(Vector3(0.05f, 0.104f, 0.51f)), Vector3(x, 0.05f, 0.25f), C_BAND);
    // The radius is slightly above the lid's 0.25, so the bands stand proud of the wood instead of
    // sharing its surface.
    WorldKit::add_mesh(lid, WorldKit::cylinder(0.257f, 0.05f, 16), lying_along_x(Vector3(x, 0.1f, 0.25f), 0.42f),
                       C_BAND, OUTLINE);
  }
  // The clasp is centred on the seam, reaching 0.075 above and below it, and its back touches the
  // lid's front face at z 0.5.
  piece(lid, WorldKit::box(Vector3(0.13f, 0.15f, 0.025f)), Vector3(0.0f, 0.0f, 0.5125f), C_GOLD);
  piece(lid, WorldKit::box(Vector3(0.7f, 0.012f, 0.42f)), Vector3(0.0f, -0.006f, 0.25f), C_WOOD_DARK);
}

void LootCache::_build_pack() {
  // Lying almost on its back, its top towards the cache's back and the pocket looking up.
  auto* body = make_child<eng::Node3D>("Body");
  // Leaning back by 78 degrees turns the body's local +y almost to the cache's -z and its local +z
  // almost straight up, so parts with positive z below end up on top.
  body->set_transform(Transform3D(Basis::from_euler(Vector3(-78.0f * DEG, 0.0f, 8.0f * DEG)), Vector3(0.0f, 0.2f, 0.0f)));
  piece(body, WorldKit::sphere(0.24f), Vector3(0.0f), C_PACK, Vector3(1.1f, 1.45f, 0.75f));
  piece(body, WorldKit::sphere(0.14f), Vector3(0.0f, -0.06f, 0.14f), OutfitKit::darkened(C_PACK, 0.15f),
        Vector3(1.1f, 0.85f, 0.55f));
  eng::MeshInstance3D* roll = WorldKit::add_mesh(body, WorldKit::cylinder(0.085f, 0.56f, 14),
                                                 lying_along_x(Vector3(0.0f, -0.31f, 0.02f), 1.0f), C_ROLL, OUTLINE);
  roll->set_name("Roll");
  for (float x : {-0.17f, 0.17f})
    piece(body, WorldKit::box(Vector3(0.04f, 0.19f, 0.19f)), Vector3(x, -0.31f, 0.02f), C_WOOD_DARK);
  // The flap hangs from the front edge of the bag's top and lies back over it; opening flips
  // it up and over.
  auto* flap = body->make_child<eng::Node3D>("Flap");
  // As with the chest's lid, the unrotated basis is the closed pose, here relative to the tilted
  // body.
  flap->set_position(Vector3(0.0f, 0.28f, 0.12f));
  _lid = eng::Handle<eng::Node3D>(flap);
  piece(flap, WorldKit::sphere(0.2f), Vector3(0.0f, 0.04f, -0.1f), C_PACK_FLAP, Vector3(0.95f, 0.35f, 0.7f));
  piece(flap, WorldKit::box(Vector3(0.07f, 0.06f, 0.025f)), Vector3(0.0f, 0.0f, 0.03f), C_GOLD);
  // Left beside it.
  piece(this, WorldKit::cylinder(0.045f, 0.07f, 12, 0.05f), Vector3(0.36f, 0.035f, 0.16f), C_CUP);
  // This and the cup are children of the cache, not of the tilted body; each is raised by half its
  // height to rest on y 0.
  piece(this, WorldKit::cylinder(0.07f, 0.015f, 14), Vector3(-0.34f, 0.0075f, 0.2f), C_DISC);
}

// Sparkles and beam share one parent, so hiding that node removes the whole marker, and _process
// skips the orbit while it is hidden.
void LootCache::_build_marker() {
  auto* marker = make_child<eng::Node3D>("Sparkles");
  _marker = eng::Handle<eng::Node3D>(marker);
  auto glow = Toon::glow(C_SPARKLE, SPARKLE_ENERGY);
  auto dot = WorldKit::sphere(SPARKLE_RADIUS, 8, 4);
  for (int i = 0; i < SPARKLES; ++i) {
    auto* s = marker->add_child(std::make_unique<eng::MeshInstance3D>(dot, glow, "Sparkle"));
    s->set_cast_shadow(false);
    _sparkles[i] = eng::Handle<eng::Node3D>(s);
  }
  auto material = eng::StandardMaterials::unshaded(C_BEAM);
  material->blend = eng::Material::Blend::ADDITIVE;
  // The beam only adds light; writing depth would let it cut off transparent things drawn later
  // behind it.
  material->depth_write = false;
  material->set_double_sided(true);
  auto cone = eng::Mesh::make(eng::PrimitiveMesh::cylinder_arrays(0.3f, 0.05f, BEAM_HEIGHT, 16, 0, false));
  auto* beam = marker->add_child(std::make_unique<eng::MeshInstance3D>(cone, material, "Beam"));
  // The mesh is centred on its origin, so half the height puts its lower end at the cache's base.
  beam->set_position(Vector3(0.0f, 0.5f * BEAM_HEIGHT, 0.0f));
  beam->set_cast_shadow(false);
  _beam = eng::Handle<eng::MeshInstance3D>(beam);
}

// --- the ground search ------------------------------------------------------------------------

std::vector<Vector3> LootCache::candidates(const Vector3& anchor, float search_min, float search_max,
                                           std::string_view cache_id) {
  // The order is the preference: the caller takes the first point that fits, so nearer rings win.
  // All points keep the anchor's height. With a range of 0 to 1.3 the list is the anchor plus
  // three rings of 8, 25 points in all.
  std::vector<Vector3> out;
  if (search_min <= 0.01f) out.push_back(anchor);
  // The id's hash picks the starting angle, from 0 to 6.27 rad, just under a full turn. The same
  // id thus gives the same points each time, while different ids can start in different
  // directions.
  const double a0 = static_cast<double>(eng::stable_hash(cache_id) % 628) * 0.01;
  for (double r = std::max<double>(search_min, RING_START); r <= search_max + 0.01; r += RING_STEP) {
    // The whole part of 7 r, kept from dropping a point when 7 r lands a hair under a whole number.
    const int n = std::clamp(static_cast<int>(std::floor(r * 7.0 + 1e-6)), 8, 18);
    for (int i = 0; i < n; ++i) {
      const double a = a0 + i * eng::kTau / n;
      out.push_back(anchor + Vector3(static_cast<float>(std::sin(a) * r), 0.0f, static_cast<float>(std::cos(a) * r)));
    }
  }
  return out;
}

// Returns true only when a candidate passes every test. Otherwise the cache goes upright onto the
// first candidate with acceptable ground, or stays where it is if there was none, and the result
// is false.
bool LootCache::place_on_ground() {
  if (!is_inside_tree()) return false;
  eng::PhysicsWorld* space = tree()->service<eng::PhysicsWorld>();
  if (!space) return false;
  const eng::QueryParams ground{.mask = PhysLayers::ENVIRONMENT};
  const eng::QueryParams solid{.mask = PhysLayers::SOLID_MASK};
  const eng::Shape room = eng::Shape::box(CLEARANCE);
  const auto yaw_at = [this](const Vector3& p) {
    const Vector3 d = face_to - p;
    // Within 0.1 m horizontally of the facing point the direction means little, so the yaw is 0.
    // Otherwise the cache's +z turns to that point: one lying due +x gives 90 degrees.
    return d.x * d.x + d.z * d.z < 0.01f ? 0.0f : std::atan2(d.x, d.z);
  };
  const Vector3 feet[4] = {{-FOOT_X, 0.0f, -FOOT_Z}, {FOOT_X, 0.0f, -FOOT_Z}, {-FOOT_X, 0.0f, FOOT_Z}, {FOOT_X, 0.0f, FOOT_Z}};

  bool has_fallback = false;
  Vector3 fallback{0.0f};
  for (const Vector3& p : candidates(anchor, search_min, search_max, cache_id)) {
    const auto hit = space->intersect_ray(p + UP * RAY_ABOVE, p - UP * RAY_BELOW, ground);
    if (!hit) continue;
    const Vector3 at = hit->position;
    if (hit->normal.y < MIN_NORMAL_Y || std::abs(at.y - anchor.y) > MAX_RISE) continue;
    // Remembered before the space tests, so a cramped but walkable spot can still serve if nothing
    // better turns up.
    if (!has_fallback) {
      has_fallback = true;
      fallback = at;
    }
    const float yaw = yaw_at(at);
    const Basis turn(UP, yaw);
    // One slot is enough, since only the presence of a blocker matters.
    eng::OverlapHit blocker[1];
    if (space->overlap_shape(room, Transform3D(turn, at + UP * CLEARANCE_Y), solid, blocker) > 0) continue;
    if (space->intersect_ray(at + UP * HEADROOM_FROM, at + UP * HEADROOM_TO, solid)) continue;
    const bool supported = std::all_of(std::begin(feet), std::end(feet), [&](const Vector3& foot) {
      // The corners turn with the yaw but stay level; the slope of the ground is left to the ray's
      // range above and below.
      const Vector3 c = at + turn.xform(foot);
      return space->intersect_ray(c + UP * FOOT_ABOVE, c - UP * FOOT_BELOW, ground).has_value();
    });
    if (!supported) continue;
    _set_ground(at, hit->normal, yaw);
    return true;
  }
  if (has_fallback) _set_ground(fallback, UP, yaw_at(fallback));
  return false;
}

// Builds a right-handed frame with y along the normal and z as close to the yaw direction as the
// slope allows. The normal must not be parallel to that level direction, or the cross product has
// no length to normalize. Any scale already on the node is kept.
void LootCache::_set_ground(const Vector3& point, const Vector3& normal, float yaw) {
  const Vector3 up = glm::normalize(normal);
  Vector3 front(std::sin(yaw), 0.0f, std::cos(yaw));
  const Vector3 right = glm::normalize(glm::cross(up, front));
  front = glm::normalize(glm::cross(right, up));
  const Vector3 scale = global_transform().basis.get_scale();
  set_global_transform(Transform3D(Basis(right, up, front).scaled_local(scale), point + up * LIFT));
  placed = true;
}

// --- ticks and frames -------------------------------------------------------------------------

void LootCache::_physics_process(double /*dt*/) {
  if (manual) return;
  if (!placed) {
    // The search runs once, on the second tick. The flag is set even if it fails, so it is not
    // repeated and the cache can still be opened where it stands. This comes before the open test
    // because caches restored as open need placing too.
    if (++_ticks >= 2) {
      place_on_ground();
      placed = true;
    }
    return;
  }
  if (_open) return;
  _check_climbers();
}

void LootCache::_check_climbers() {
  const Vector3 here = global_position();
  for (eng::Node3D* climber : tree()->members<eng::Node3D>("climbers")) {
    const Vector3 d = climber->global_position() - here;
    // The reach is an upright cylinder round the cache's origin, with both height limits measured
    // from that origin. The first climber inside opens it and ends the loop.
    if (d.x * d.x + d.z * d.z < OPEN_RADIUS * OPEN_RADIUS && d.y > OPEN_BELOW && d.y < OPEN_ABOVE) {
      open(climber);
      return;
    }
  }
}

void LootCache::_process(double dt) {
  _time += dt;
  const float t = static_cast<float>(_time);
  if (eng::Node3D* m = _marker.get(); m && m->is_visible()) {
    for (int i = 0; i < SPARKLES; ++i) {
      eng::Node3D* s = _sparkles[i].get();
      if (!s) continue;
      const float fi = static_cast<float>(i);
      // Neighbouring sparkles are a quarter turn apart and circle once in about 4.8 s. The phase
      // offsets below keep them from bobbing and pulsing together.
      const float a = 1.3f * t + fi * 0.5f * static_cast<float>(eng::kPi);
      const float y = 0.55f + 0.18f * std::sin(2.0f * t + 1.7f * fi) + 0.08f * fi;
      const float k = 0.7f + 0.5f * std::abs(std::sin(3.0f * t + fi));
      s->set_transform(Transform3D(Basis::from_scale(Vector3(k)), Vector3(std::cos(a) * 0.45f, y, std::sin(a) * 0.45f)));
    }
  }
  if (_reveal_age >= 0.0) {
    _reveal_age += dt;
    _animate_reveal();
  }
}

// --- opening ----------------------------------------------------------------------------------

void LootCache::open(eng::Node* /*by*/) {
  if (_open) return;
  // Set before anything else, so a second call, even one made from an effect or listener below,
  // returns at once and nothing is granted twice.
  _open = true;
  std::vector<std::string> fresh;
  bool new_find = false;
  bool new_item = false;
  if (manual) {
    SaveGame::mark_team_found(cache_id);
    for (const std::string& item : team_items)
      if (SaveGame::unlock(item)) fresh.push_back(item);
  } else {
    new_find = SaveGame::mark_found(cache_id);
    new_item = SaveGame::unlock(item_id);
  }
  // Saved before effects and messages, so the listeners notified below find the progress already
  // stored.
  SaveGame::save();

  const Vector3 here = global_position();
  Sfx::play(this, "chest_open", here + UP * 0.3f, 0.0f, 1.0f, 30.0f);
  _swing_lid();
  if (eng::Node3D* m = _marker.get()) m->hide();
  if (Juice* j = Juice::of(this)) {
    j->sparks(here + UP * 0.5f, 30, C_OPEN_SPARKS, 2.4f, 1.0f, 0.045f, 1.0f, 1.2f);
    j->confetti(here + UP * 0.6f, 26, 1.0f, 3.2f);
    j->dust(here + UP * 0.2f, 5, ClimberJuice::dust_color(here.y), 0.08f, 0.7f, 0.3f);
  }
  _show_reveal();
  if (manual)
    _tell_team(fresh);
  else
    _tell_solo(new_find, new_item);
  opened.emit(this);
}

void LootCache::_swing_lid() {
  eng::Node3D* lid = _lid.get();
  if (!lid || !is_inside_tree()) return;
  const bool chest = kind == "chest";
  const float to = chest ? LID_OPEN : FLAP_OPEN;
  // The tween holds a handle rather than the pointer, so a step that comes after the lid is gone
  // does nothing. The BACK curve runs past 1 before settling, so the lid swings slightly beyond
  // its open angle and returns.
  const eng::Handle<eng::Node3D> h(lid);
  auto tween = tree()->create_tween(lid);
  tween->tween_method(
           [h, to](double k) {
             if (eng::Node3D* l = h.get()) l->set_basis(Basis(X_AXIS, to * static_cast<float>(k)));
           },
           0.0, 1.0, chest ? LID_TIME : FLAP_TIME)
      .trans(eng::Tween::Trans::BACK)
      .ease(eng::Tween::Ease::OUT);
}

void LootCache::_tell_team(const std::vector<std::string>& fresh) {
  if (!is_inside_tree()) return;
  eng::SceneTree* t = tree();
  // The list holds only items that were not yet unlocked. An empty one gives a single message;
  // otherwise there is one "unlock" notice for the lot and a banner for each item.
  if (fresh.empty()) {
    t->broadcast<IHud>("hud", [](IHud& hud) { hud.show_event(TEAM_ALL_OWNED, MESSAGE_SECONDS); });
    return;
  }
  SaveGame::notify(t, "unlock");
  for (const std::string& item : fresh)
    t->broadcast<IUnlockBanner>("hud", [&](IUnlockBanner& hud) { hud.show_unlock(item, TEAM_SOURCE); });
}

void LootCache::_tell_solo(bool new_find, bool new_item) {
  if (!is_inside_tree()) return;
  eng::SceneTree* t = tree();
  // "found" first: the game flow's reward for the last find queues its banner ahead of ours.
  if (new_find) SaveGame::notify(t, "found");
  // Read after open() has marked this cache, so the count includes it: the third find reads as 3.
  const int finds = SaveGame::found_count();
  const int total = GearCatalog::total_caches();
  if (new_item) {
    SaveGame::notify(t, "unlock");
    const std::string source = eng::fmt("Тайник %d из %d", finds, total);
    t->broadcast<IUnlockBanner>("hud", [&](IUnlockBanner& hud) { hud.show_unlock(item_id, source); });
  } else if (new_find) {
    const std::string text = eng::fmt("Тайник %d из %d · «%s» уже в гардеробе", finds, total, GearCatalog::name_of(item_id));
    t->broadcast<IHud>("hud", [&](IHud& hud) { hud.show_event(text, MESSAGE_SECONDS); });
  }
}

// --- the reveal -------------------------------------------------------------------------------

void LootCache::_show_reveal() {
  const std::vector<std::string> items =
      manual && !team_items.empty() ? team_items : std::vector<std::string>{item_id};
  auto* reveal = make_child<eng::Node3D>("Reveal");
  _reveal = eng::Handle<eng::Node3D>(reveal);
  auto* model = reveal->make_child<eng::Node3D>("Model");
  _reveal_model = eng::Handle<eng::Node3D>(model);
  std::string names;
  // The list is never empty, as it falls back to item_id, so the unsigned subtraction cannot wrap.
  // Three items give mid 1 and x positions -0.62, 0 and 0.62, centred on the spin axis.
  const float mid = 0.5f * static_cast<float>(items.size() - 1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto* slot = model->make_child<eng::Node3D>("Item");
    // This scale needs its own node, because build_item_model sets the transform of the holder it
    // creates.
    slot->set_transform(Transform3D(Basis::from_scale(Vector3(reveal_scale(GearCatalog::slot_of(items[i])))),
                                    Vector3((static_cast<float>(i) - mid) * REVEAL_SPACING, 0.0f, 0.0f)));
    build_item_model(slot, items[i]);
    if (!names.empty()) names += " + ";
    names += GearCatalog::name_of(items[i]);
  }
  auto* label = reveal->make_child<eng::Label3D>("Label");
  _reveal_label = eng::Handle<eng::Label3D>(label);
  label->text = "★ " + names + " ★";
  label->billboard = eng::Label3D::Billboard::ENABLED;
  label->no_depth_test = true;
  label->font_size = 72.0f;
  label->pixel_size = 0.0032f;
  label->color = C_REVEAL_TEXT;
  label->outline_size = 16.0f;
  label->outline_color = C_REVEAL_OUTLINE;
  label->set_position(Vector3(0.0f, 0.75f, 0.0f));
  reveal->set_transform(Transform3D(Basis::from_scale(Vector3(REVEAL_START_SCALE)), Vector3(0.0f, REVEAL_Y, 0.0f)));
  // Zero starts the reveal; _process advances it from the next frame, which is why the starting
  // pose is set above.
  _reveal_age = 0.0;
}

void LootCache::_animate_reveal() {
  eng::Node3D* reveal = _reveal.get();
  const double k = _reveal_age;
  // Also ends the reveal if its node has vanished. The negative age stops _process from calling
  // this again.
  if (!reveal || k >= REVEAL_TIME) {
    if (reveal) reveal->queue_free();
    _reveal = {};
    _reveal_model = {};
    _reveal_label = {};
    _reveal_age = -1.0;
    return;
  }
  const double grow = std::clamp(k / REVEAL_GROW, 0.0, 1.0);
  // A cubic ease-out over 0.35 s times a bump that peaks at 1.15 at 0.3 s and is gone by 0.6 s. At
  // 0.175 s this is 0.875 * 1.119, about 0.98.
  const double size = (1.0 - std::pow(1.0 - grow, 3.0)) * (1.0 + 0.15 * std::sin(std::min(k, 0.6) * eng::kPi / 0.6));
  const double fade = k < REVEAL_FADE_AT ? 1.0 : std::clamp(1.0 - (k - REVEAL_FADE_AT) / REVEAL_FADE, 0.0, 1.0);
  // The floor keeps the scale above zero, since a zero scale would leave a basis that cannot be
  // inverted.
  const float scale = static_cast<float>(std::max(size * fade, 0.01));
  reveal->set_transform(Transform3D(Basis::from_scale(Vector3(scale)),
                                    Vector3(0.0f, REVEAL_Y + static_cast<float>(std::min(k, 1.0)) * REVEAL_RISE, 0.0f)));
  // Only the model node spins, at 3 rad/s or about 2.1 s a turn; the label is its sibling and
  // stays put.
  if (eng::Node3D* model = _reveal_model.get()) model->set_basis(Basis(UP, static_cast<float>(k * REVEAL_SPIN)));
}

// --- item models ------------------------------------------------------------------------------

eng::Node3D* LootCache::build_item_model(eng::Node* parent, std::string_view item_id) {
  if (!parent) return nullptr;
  auto* holder = parent->make_child<eng::Node3D>("ItemModel");
  const std::string slot = GearCatalog::slot_of(item_id);
  const auto row = std::find_if(std::begin(ITEM_HOLDERS), std::end(ITEM_HOLDERS),
                                [&](const ItemHolder& h) { return h.slot == slot; });
  // An item whose slot has no row yields an empty, untransformed holder, so the result is null
  // only for a null parent.
  if (row == std::end(ITEM_HOLDERS)) return holder;
  holder->set_transform(Transform3D(Basis::from_scale(Vector3(row->scale)), row->position));
  row->fill(holder, item_id);
  return holder;
}

}  // namespace tez
