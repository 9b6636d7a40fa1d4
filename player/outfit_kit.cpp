/*
 * Builds the wearable gear models by turning an item id into small mesh parts hung under a slot
 * node. Constant tables of Row values describe most models; a builder clears its slot, looks up
 * the item's colours, finds the table by id or falls back to a default one, and hands the rows to
 * add_rows. From there each row gets its mesh from a shared cache and its material from Toon, and
 * becomes a child node through part or part_m. A few pieces that need nesting, trigonometry or a
 * per-rope loop are placed in code after or instead of a table. The mesh cache is the one mutable
 * state that the builders share.
 */
#include "player/outfit_kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>
#include <unordered_map>
#include <utility>

#include "coop/team.h"
#include "core/gear_catalog.h"
#include "core/toon.h"
#include "engine/core/math_funcs.h"
#include "engine/render/primitive_mesh.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"

namespace tez {

namespace {

using eng::Color;
using eng::Vector3;

// Goes into the Toon::material call in part(), so it applies to table rows and hand-placed parts
// alike. Glowing rows bypass it, because they reach part_m with a Toon::glow material.
constexpr float kRim = 0.3f;

// --- the mesh cache --------------------------------------------------------------------------

struct KeyHash {
  using is_transparent = void;
  // Hashing through string_view, together with is_transparent and equal_to<>, lets find() take a
  // string_view without building a std::string first. OutfitKit::cached relies on this.
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The map is created on first call and lives until program exit. Nothing here erases entries, so a
// mesh stays loaded after the last part using it is gone and a rebuilt outfit finds it again.
std::unordered_map<std::string, std::shared_ptr<eng::Mesh>, KeyHash, std::equal_to<>>& mesh_cache() {
  static std::unordered_map<std::string, std::shared_ptr<eng::Mesh>, KeyHash, std::equal_to<>> meshes;
  return meshes;
}

// Runs make only on a miss and stores whatever it returns. The key must therefore spell out the
// shape and every parameter that make uses; leaving one out would hand back a mesh built for other
// sizes.
template <class Make>
std::shared_ptr<eng::Mesh> cached_or_made(const std::string& key, Make&& make) {
  auto& cache = mesh_cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::shared_ptr<eng::Mesh> mesh = make();
  cache.emplace(key, mesh);
  return mesh;
}

template <class... A>
std::string key_of(const char* format, A... args) {
  // snprintf returns the length the full text would have had, or a negative value on error. The
  // clamp turns that into 0 to 95, so a text that did not fit gives the 95 characters that were
  // written and an error gives an empty key.
  char buf[96];
  const int n = std::snprintf(buf, sizeof(buf), format, args...);
  return std::string(buf, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof(buf)) - 1)));
}

// --- part tables -----------------------------------------------------------------------------

enum class Shape { SPHERE, DOME, CAPSULE, CYLINDER, BOX, TORUS };
// C1 and C2 are resolved when a model is built, so one table serves whatever colours the catalogue
// holds for the item. FIXED ignores them.
enum class Source { C1, C2, FIXED };

// Where a part's colour comes from: the item's first or second colour, or a fixed one, then
// darkened or lightened.
struct Paint {
  Source source = Source::C1;
  Color fixed;
  // Zero means no change. If both were set, paint_color would darken first and then lighten the
  // result.
  float darken = 0.0f;
  float lighten = 0.0f;
};

constexpr Paint C1{Source::C1, {}, 0.0f, 0.0f};
constexpr Paint C2{Source::C2, {}, 0.0f, 0.0f};
constexpr Paint c1_dark(float d) { return {Source::C1, {}, d, 0.0f}; }
constexpr Paint c2_light(float d) { return {Source::C2, {}, 0.0f, d}; }
constexpr Paint fixed(const Color& c) { return {Source::FIXED, c, 0.0f, 0.0f}; }

// One part of an item model. Sizes: sphere/dome a = r; capsule a = r, b = total height;
// cylinder a = bottom r, b = h, c = top r (< 0: same as bottom); box a, b, c; torus a = inner,
// b = outer.
struct Row {
  // The row helpers fill these fields by position, so the order of the first seven must stay as it
  // is. Fields after paint keep their defaults until a modifier such as scaled() or turned()
  // changes them.
  Shape shape = Shape::SPHERE;
  float a = 0.0f;
  float b = 0.0f;
  // Negative is a marker rather than a size: a cylinder reads it as "top equals bottom", while 0
  // gives a true point. For a box this field is the z size.
  float c = -1.0f;
  int seg = 16;
  Vector3 at{0.0f};
  Paint paint;
  Vector3 scale{1.0f};
  Vector3 rot{0.0f};
  float outline = OutfitKit::OUTLINE;
  float glow = 0.0f;  // > 0: an unshaded glowing part of that energy, without outline

  // Like the modifiers below, returns a changed copy, so calls can be chained inside a table
  // initialiser and the original row is untouched.
  Row scaled(const Vector3& s) const {
    Row r = *this;
    r.scale = s;
    return r;
  }
  Row turned(const Vector3& degrees) const {
    Row r = *this;
    r.rot = degrees;
    return r;
  }
  // Only cylinders and cones read seg; mesh_of drops it for the other shapes, which have fixed
  // detail.
  Row sides(int n) const {
    Row r = *this;
    r.seg = n;
    return r;
  }
  Row lined(float width) const {
    Row r = *this;
    r.outline = width;
    return r;
  }
  Row bare() const { return lined(0.0f); }
  Row glowing(float energy) const {
    Row r = *this;
    r.glow = energy;
    r.outline = 0.0f;
    return r;
  }
};

Row sph(float r, const Vector3& at, const Paint& p) { return {Shape::SPHERE, r, 0.0f, -1.0f, 16, at, p}; }
Row dom(float r, const Vector3& at, const Paint& p) { return {Shape::DOME, r, 0.0f, -1.0f, 16, at, p}; }
Row cap(float r, float h, const Vector3& at, const Paint& p) { return {Shape::CAPSULE, r, h, -1.0f, 16, at, p}; }
Row cyl(float r, float h, const Vector3& at, const Paint& p) { return {Shape::CYLINDER, r, h, -1.0f, 16, at, p}; }
// The arguments run bottom radius, top radius, height, but Row stores height in b and top radius
// in c. cone(0.09, 0, 0.14) therefore becomes a = 0.09, b = 0.14, c = 0, a cone with its point up.
Row cone(float r1, float r2, float h, const Vector3& at, const Paint& p) {
  return {Shape::CYLINDER, r1, h, r2, 16, at, p};
}
Row tor(float inner, float outer, const Vector3& at, const Paint& p) { return {Shape::TORUS, inner, outer, -1.0f, 16, at, p}; }
Row bx(const Vector3& size, const Vector3& at, const Paint& p) {
  return {Shape::BOX, size.x, size.y, size.z, 16, at, p};
}

// Goes through the OutfitKit getters rather than PrimitiveMesh, so equal rows in different models
// share one mesh.
std::shared_ptr<eng::Mesh> mesh_of(const Row& r) {
  switch (r.shape) {
    case Shape::SPHERE: return OutfitKit::sphere(r.a);
    case Shape::DOME: return OutfitKit::dome(r.a);
    case Shape::CAPSULE: return OutfitKit::capsule(r.a, r.b);
    case Shape::CYLINDER: return OutfitKit::cylinder(r.a, r.b, r.c, r.seg);
    case Shape::BOX: return OutfitKit::box(Vector3(r.a, r.b, r.c));
    case Shape::TORUS: return OutfitKit::torus(r.a, r.b);
  }
  // Reached only if shape holds a value outside the enum; it also gives every path a return value.
  return OutfitKit::sphere(r.a);
}

Color paint_color(const Paint& p, const Color& c1, const Color& c2) {
  Color c = p.source == Source::C1 ? c1 : p.source == Source::C2 ? c2 : p.fixed;
  if (p.darken > 0.0f) c = OutfitKit::darkened(c, p.darken);
  if (p.lighten > 0.0f) c = OutfitKit::lightened(c, p.lighten);
  return c;
}

// The item's catalogue colours: c2 is c1 for items without a second colour; both white for
// an unknown id.
std::pair<Color, Color> item_colors(std::string_view id) {
  const Color c1 = GearCatalog::color_of(id);
  const GearItem* item = GearCatalog::item(id);
  const Color c2 = item && item->has_color2 ? item->color2 : c1;
  return {c1, c2};
}

// mirror_x: every row's x is negated (the rows carry no rotation where this is used).
void add_rows(eng::Node* slot, std::span<const Row> rows, const Color& c1, const Color& c2, bool mirror_x = false) {
  for (const Row& r : rows) {
    Vector3 at = r.at;
    // Only the position is flipped. A rotated row would keep its original tilt and look wrong on
    // the mirrored side, so tables used this way must stay unrotated.
    if (mirror_x) at.x = -at.x;
    const Color color = paint_color(r.paint, c1, c2);
    // A glowing row takes its material from Toon::glow and its outline field is not read at all.
    if (r.glow > 0.0f) {
      OutfitKit::part_m(slot, mesh_of(r), at, Toon::glow(color, r.glow), r.scale, r.rot);
    } else {
      OutfitKit::part(slot, mesh_of(r), at, color, r.scale, r.rot, r.outline);
    }
  }
}

// Holds views, not copies: the id is a literal and the rows point to a table with static lifetime.
struct ItemModel {
  std::string_view id;
  std::span<const Row> rows;
};

// A null result is normal and means the caller should use its default model, which is why the
// default tables are not listed under an id.
const ItemModel* find_model(std::span<const ItemModel> models, std::string_view id) {
  for (const ItemModel& m : models)
    if (m.id == id) return &m;
  return nullptr;
}

// --- hats ------------------------------------------------------------------------------------

const Row kHatPanama[] = {
    dom(0.207f, {0, 0.225f, 0}, C1).scaled({1, 0.82f, 1}),
    cyl(0.34f, 0.022f, {0, 0.232f, 0}, C1).sides(22).turned({-4, 0, 0}),
    cone(0.205f, 0.19f, 0.045f, {0, 0.262f, 0}, C2),
};

const Row kHatMiner[] = {
    dom(0.222f, {0, 0.205f, 0}, C1).scaled({1, 1.05f, 1.06f}),
    cyl(0.262f, 0.024f, {0, 0.212f, -0.02f}, C1).sides(22),
    tor(0.2f, 0.236f, {0, 0.28f, 0}, c1_dark(0.15f)).scaled({1, 0.6f, 1}),
    cyl(0.058f, 0.06f, {0, 0.33f, -0.2f}, fixed(OutfitKit::COL_DARK)).sides(12).turned({90, 0, 0}),
    cyl(0.046f, 0.012f, {0, 0.33f, -0.232f}, C2).sides(12).turned({90, 0, 0}).glowing(3.0f),
};

// The two ear flaps are a mirrored pair, so both x and the z rotation change sign. Change one and
// the other has to follow.
const Row kHatUshanka[] = {
    sph(0.222f, {0, 0.25f, 0}, C1).scaled({1, 0.72f, 1}),
    tor(0.19f, 0.262f, {0, 0.235f, 0}, C2).scaled({1, 1.6f, 1}),
    cap(0.075f, 0.24f, {0.205f, 0.11f, 0.01f}, C2).scaled({0.55f, 1, 1}).turned({0, 0, 8}),
    cap(0.075f, 0.24f, {-0.205f, 0.11f, 0.01f}, C2).scaled({0.55f, 1, 1}).turned({0, 0, -8}),
    bx({0.26f, 0.1f, 0.05f}, {0, 0.3f, -0.205f}, C2).turned({-18, 0, 0}),
};

// Each eye is three spheres that shrink while moving towards -z: 0.072, 0.052, then 0.026. Each
// one pokes out of the one before, which is what makes the white and the pupil visible.
const Row kHatFrog[] = {
    dom(0.216f, {0, 0.215f, 0}, C1).scaled({1, 1.02f, 1}),
    tor(0.18f, 0.226f, {0, 0.225f, 0}, c1_dark(0.2f)),
    sph(0.072f, {0.095f, 0.41f, -0.07f}, C1),
    sph(0.052f, {0.095f, 0.425f, -0.115f}, C2).bare(),
    sph(0.026f, {0.095f, 0.43f, -0.158f}, fixed(OutfitKit::COL_DARK)).bare(),
    sph(0.072f, {-0.095f, 0.41f, -0.07f}, C1),
    sph(0.052f, {-0.095f, 0.425f, -0.115f}, C2).bare(),
    sph(0.026f, {-0.095f, 0.43f, -0.158f}, fixed(OutfitKit::COL_DARK)).bare(),
    tor(0.012f, 0.03f, {0, 0.34f, -0.19f}, fixed({0.95f, 0.4f, 0.45f})).scaled({1.6f, 1, 0.6f}).turned({90, 0, 0}).bare(),
};

// The horns are built in code.
const Row kHatViking[] = {
    dom(0.222f, {0, 0.21f, 0}, C1).scaled({1, 1.08f, 1}),
    tor(0.2f, 0.238f, {0, 0.222f, 0}, fixed(OutfitKit::COL_GOLD)).scaled({1, 1.3f, 1}),
    bx({0.035f, 0.24f, 0.03f}, {0, 0.31f, -0.205f}, fixed(OutfitKit::COL_GOLD)).turned({-25, 0, 0}),
};

// The band is a sleeve just outside the crown. At its centre height of 0.315 the crown's radius is
// about 0.151, against 0.154 to 0.157 for the band, so the surfaces do not coincide and flicker.
const Row kHatTop[] = {
    cyl(0.27f, 0.022f, {0, 0.27f, 0}, C1).sides(24).turned({-3, 0, 0}),
    cone(0.15f, 0.162f, 0.32f, {0, 0.44f, 0}, C1).sides(20),
    cone(0.154f, 0.157f, 0.055f, {0, 0.315f, 0}, C2).sides(20).bare(),
    bx({0.06f, 0.05f, 0.02f}, {0.06f, 0.315f, -0.155f}, c2_light(0.3f)).bare(),
};

// "hat_yin" as written; "hat_yang" is its mirror image.
const Row kHatYin[] = {
    dom(0.212f, {0, 0.22f, 0}, C1),
    tor(0.17f, 0.226f, {0, 0.23f, 0}, C2),
    sph(0.085f, {0.06f, 0.4f, 0}, C2).scaled({1, 0.9f, 1}),
    sph(0.06f, {-0.075f, 0.37f, 0}, C1).scaled({1, 0.9f, 1}),
    sph(0.05f, {0.07f, 0.31f, -0.17f}, C2).scaled({1, 1, 0.45f}).bare(),
    sph(0.018f, {0.07f, 0.31f, -0.192f}, C1).bare(),
};

// The five points are built in code.
const Row kHatCrown[] = {
    cone(0.175f, 0.19f, 0.1f, {0, 0.33f, 0}, C1).sides(20).turned({-6, 0, 0}),
    sph(0.03f, {0, 0.335f, -0.19f}, C2).glowing(1.6f),
    sph(0.02f, {0.11f, 0.335f, -0.155f}, fixed({0.3f, 0.7f, 1.0f})).glowing(1.4f),
    sph(0.02f, {-0.11f, 0.335f, -0.155f}, fixed({0.3f, 0.7f, 1.0f})).glowing(1.4f),
};

// The default hat. It has no entry in kHats, so build_hat uses it for any id that the list lacks.
const Row kHatPompom[] = {
    dom(0.212f, {0, 0.22f, 0}, C1),
    tor(0.17f, 0.225f, {0, 0.23f, 0}, c1_dark(0.17f)),
    sph(0.07f, {0, 0.45f, 0}, C2),
};

const ItemModel kHats[] = {
    {"hat_panama", kHatPanama}, {"hat_miner", kHatMiner}, {"hat_ushanka", kHatUshanka},
    {"hat_frog", kHatFrog},     {"hat_viking", kHatViking}, {"hat_top", kHatTop},
    {"hat_yin", kHatYin},       {"hat_yang", kHatYin},     {"hat_crown", kHatCrown},
};

// Each horn is two segments on nested pivots. A segment is raised by half its height (0.06 of
// 0.12, 0.065 of 0.13) so that its base sits on its pivot. The factor s mirrors the offset and
// both angles for the second horn.
void add_viking_horns(eng::Node* slot, const Color& c2) {
  for (float s : {1.0f, -1.0f}) {
    auto* pivot = slot->make_child<eng::Node3D>("Horn");
    pivot->set_transform(OutfitKit::part_transform({0.2f * s, 0.3f, 0}, Vector3(1.0f), {0, 0, -62.0f * s}));
    OutfitKit::part(pivot, OutfitKit::cylinder(0.05f, 0.12f, 0.036f), {0, 0.06f, 0}, c2);
    auto* tip = pivot->make_child<eng::Node3D>("HornTip");
    // The tip's pivot is a child of the tilted one and sits at the first segment's end, y = 0.12.
    // Its 38 degrees work against the parent's 62, so the tip leans 24 degrees from upright and
    // the horn curves upwards.
    tip->set_transform(OutfitKit::part_transform({0, 0.12f, 0}, Vector3(1.0f), {0, 0, 38.0f * s}));
    OutfitKit::part(tip, OutfitKit::cylinder(0.036f, 0.13f, 0.0f), {0, 0.065f, 0}, c2);
  }
}

// Five cones 72 degrees apart on a circle of radius 0.17, shifted by -0.01 in z. For i = 0 the
// sine is 0 and the cosine 1, giving x = 0, z = 0.16.
void add_crown_points(eng::Node* slot, const Color& c1) {
  for (int i = 0; i < 5; ++i) {
    const float a = eng::deg_to_rad(72.0f * static_cast<float>(i));
    const float x = 0.17f * std::sin(a);
    const float z = 0.17f * std::cos(a) - 0.01f;
    // A top radius of 0 makes a cone. It is 0.11 high around y = 0.43, so its point is at 0.485,
    // hidden inside the ball centred at 0.49.
    OutfitKit::part(slot, OutfitKit::cylinder(0.04f, 0.11f, 0.0f, 8), {x, 0.43f, z}, c1);
    OutfitKit::part(slot, OutfitKit::sphere(0.018f), {x, 0.49f, z}, OutfitKit::COL_WHITE, Vector3(1.0f),
                    Vector3(0.0f), 0.0f);
  }
}

// --- packs -----------------------------------------------------------------------------------

const Row kPackBox[] = {
    bx({0.44f, 0.5f, 0.3f}, {0, -0.1f, 0.18f}, C1).lined(0.014f),
    bx({0.455f, 0.03f, 0.31f}, {0, -0.28f, 0.18f}, C2).bare(),
    bx({0.455f, 0.03f, 0.31f}, {0, -0.1f, 0.18f}, C2).bare(),
    bx({0.455f, 0.03f, 0.31f}, {0, 0.08f, 0.18f}, C2).bare(),
    bx({0.04f, 0.51f, 0.315f}, {0.2f, -0.1f, 0.18f}, C2).bare(),
    bx({0.04f, 0.51f, 0.315f}, {-0.2f, -0.1f, 0.18f}, C2).bare(),
    bx({0.12f, 0.12f, 0.02f}, {0, -0.05f, 0.34f}, fixed({0.95f, 0.9f, 0.75f})).turned({0, 0, 45}).bare(),
    bx({0.48f, 0.05f, 0.33f}, {0, 0.17f, 0.18f}, C2),
};

// The hoops reach a radius of 0.215 against the barrel's 0.2, so they stand out from its side.
const Row kPackBarrel[] = {
    cyl(0.2f, 0.56f, {0, -0.1f, 0.19f}, C1),
    tor(0.19f, 0.215f, {0, -0.32f, 0.19f}, C2).scaled({1, 1.4f, 1}).bare(),
    tor(0.19f, 0.215f, {0, -0.1f, 0.19f}, C2).scaled({1, 1.4f, 1}).bare(),
    tor(0.19f, 0.215f, {0, 0.12f, 0.19f}, C2).scaled({1, 1.4f, 1}).bare(),
    cyl(0.17f, 0.02f, {0, 0.185f, 0.19f}, c1_dark(0.25f)),
    cyl(0.025f, 0.05f, {0.08f, 0.2f, 0.19f}, C2).sides(8),
};

const Row kPackTurtle[] = {
    sph(0.27f, {0, -0.1f, 0.17f}, C1).scaled({1, 1.15f, 0.62f}),
    tor(0.25f, 0.29f, {0, -0.1f, 0.14f}, C2).scaled({1, 1.15f, 1}).turned({90, 0, 0}),
    sph(0.07f, {0, -0.02f, 0.33f}, C2).scaled({1, 1, 0.35f}).lined(0.006f),
    sph(0.07f, {-0.12f, -0.18f, 0.3f}, C2).scaled({1, 1, 0.35f}).lined(0.006f),
    sph(0.07f, {0.12f, -0.18f, 0.3f}, C2).scaled({1, 1, 0.35f}).lined(0.006f),
    sph(0.07f, {-0.12f, 0.1f, 0.29f}, C2).scaled({1, 1, 0.35f}).lined(0.006f),
    sph(0.07f, {0.12f, 0.1f, 0.29f}, C2).scaled({1, 1, 0.35f}).lined(0.006f),
    sph(0.07f, {0, -0.28f, 0.28f}, C2).scaled({1, 1, 0.35f}).lined(0.006f),
};

// Per tank x: tank, nose, nozzle, flame and fin; then the plate and the status light.
const std::array<Row, 12> kPackRocket = [] {
  // Two tanks of five rows plus two shared rows fill exactly 12 slots. Adding a row means raising
  // the array size too, since n is not checked against it.
  std::array<Row, 12> rows;
  std::size_t n = 0;
  for (float x : {0.105f, -0.105f}) {
    rows[n++] = cyl(0.09f, 0.46f, {x, -0.08f, 0.18f}, C1).sides(14);
    rows[n++] = cone(0.09f, 0.0f, 0.14f, {x, 0.22f, 0.18f}, C2).sides(14);
    rows[n++] = cone(0.055f, 0.075f, 0.08f, {x, -0.35f, 0.18f}, fixed(OutfitKit::COL_DARK)).sides(12);
    // The bottom radius is 0 and the top 0.05, so the flame points down, away from the nozzle
    // above it.
    rows[n++] = cone(0.0f, 0.05f, 0.14f, {x, -0.45f, 0.18f}, fixed({1.0f, 0.6f, 0.2f})).sides(10).glowing(2.6f);
    // Multiplying by 1.85 moves the fin to x = 0.194 on either side, right at the tank's outer
    // edge of 0.105 + 0.09 = 0.195.
    rows[n++] = bx({0.02f, 0.14f, 0.12f}, {1.85f * x, -0.25f, 0.18f}, C2);
  }
  rows[n++] = bx({0.16f, 0.3f, 0.06f}, {0, -0.08f, 0.12f}, fixed(OutfitKit::COL_METAL));
  rows[n++] = sph(0.022f, {0, 0, 0.155f}, fixed({0.3f, 1.0f, 0.5f})).glowing(2.0f);
  return rows;
}();

// The default pack, used for ids that kPacks does not list.
const Row kPackHiker[] = {
    cap(0.2f, 0.62f, {0, -0.12f, 0.14f}, C1).scaled({1.05f, 1, 0.7f}),
    bx({0.28f, 0.17f, 0.08f}, {0, -0.26f, 0.28f}, c1_dark(0.3f)),
    bx({0.3f, 0.05f, 0.25f}, {0, 0.16f, 0.15f}, c1_dark(0.3f)),
    cyl(0.085f, 0.52f, {0, 0.25f, 0.13f}, C2).sides(14).turned({0, 0, 90}),
};

const ItemModel kPacks[] = {
    {"pack_box", kPackBox},
    {"pack_barrel", kPackBarrel},
    {"pack_turtle", kPackTurtle},
    {"pack_rocket", kPackRocket},
};

struct CoilPoint {
  std::string_view pack;
  Vector3 point;
};

// Points lie in the pack slot's space, near the face away from the straps. The box, for example,
// ends at z = 0.18 + 0.15 = 0.33 and its point is at 0.34. Changing a pack's depth means
// revisiting its entry here.
const CoilPoint kCoilPoints[] = {
    {"pack_box", {0, 0.08f, 0.34f}},
    {"pack_barrel", {0, 0.06f, 0.38f}},
    {"pack_turtle", {0, 0.02f, 0.38f}},
    {"pack_rocket", {0, 0.02f, 0.32f}},
};
// Matches the default pack and is returned for ids without an entry.
const Vector3 kDefaultCoilPoint{0, 0.08f, 0.31f};

// --- cuffs and chalk bags --------------------------------------------------------------------

const Row kCuffPuffy[] = {
    sph(0.075f, {0, -0.012f, 0}, C1).scaled({1.12f, 0.62f, 0.95f}),
    tor(0.05f, 0.07f, {0, 0.01f, 0}, C2).scaled({1.05f, 1, 0.85f}).bare(),
};

// The colour roles are swapped compared with the puffy cuff: the sleeve takes the second colour
// and the ring the first.
const Row kCuffSticky[] = {
    cone(0.062f, 0.058f, 0.08f, {0, -0.02f, 0}, C2).scaled({1.05f, 1, 0.82f}),
    tor(0.052f, 0.066f, {0, 0.018f, 0}, C1).scaled({1.05f, 1, 0.82f}).bare(),
};

// Default cuff for gloves that have no model of their own.
const Row kCuffMitts[] = {
    cyl(0.058f, 0.045f, {0, -0.005f, 0}, C1).scaled({1.05f, 1, 0.8f}),
};

const ItemModel kCuffs[] = {{"gloves_puffy", kCuffPuffy}, {"gloves_sticky", kCuffSticky}};

// Added by build_chalk before the bag, whichever bag is chosen, so it must not be repeated in the
// bag tables.
const Row kChalkClip[] = {
    bx({0.018f, 0.05f, 0.012f}, {0, -0.01f, 0}, fixed(OutfitKit::COL_BELT)),
};

const Row kChalkBig[] = {
    cone(0.082f, 0.072f, 0.15f, {0, -0.115f, 0}, C1),
    tor(0.066f, 0.09f, {0, -0.045f, 0}, fixed(OutfitKit::COL_WHITE)),
    sph(0.072f, {0, -0.045f, 0}, fixed(OutfitKit::COL_CHALK)).scaled({1, 0.45f, 1}).bare(),
    bx({0.06f, 0.06f, 0.012f}, {0, -0.12f, 0.083f}, fixed(OutfitKit::COL_WHITE)).bare(),
    bx({0.03f, 0.03f, 0.014f}, {0, -0.12f, 0.088f}, c1_dark(0.3f)).turned({0, 0, 45}).bare(),
};

// Default bag for ids missing from kChalks.
const Row kChalkStd[] = {
    cyl(0.052f, 0.09f, {0, -0.085f, 0}, C1),
    tor(0.042f, 0.06f, {0, -0.04f, 0}, fixed(OutfitKit::COL_WHITE)),
    sph(0.045f, {0, -0.04f, 0}, fixed(OutfitKit::COL_CHALK)).scaled({1, 0.45f, 1}).bare(),
    bx({0.03f, 0.04f, 0.01f}, {0, -0.09f, 0.052f}, fixed(OutfitKit::COL_WHITE)).bare(),
};

const ItemModel kChalks[] = {{"chalk_big", kChalkBig}};

// --- ropes -----------------------------------------------------------------------------------

const Color kStripesGold[] = {{1.0f, 0.78f, 0.22f}, {0.98f, 0.97f, 0.92f}};
// More than two stripes sends build_coil down its one-ring-per-colour path.
const Color kStripesRainbow[] = {{0.96f, 0.26f, 0.3f}, {1.0f, 0.6f, 0.18f}, {1.0f, 0.9f, 0.25f},
                                 {0.36f, 0.86f, 0.4f}, {0.3f, 0.62f, 1.0f},  {0.66f, 0.4f, 0.95f}};
const Color kStripesNeon[] = {{0.35f, 1.0f, 0.4f}, {1.0f, 0.3f, 0.85f}};
const Color kStripesStd[] = {{1.0f, 0.42f, 0.16f}, {1.0f, 0.93f, 0.55f}};

// stripes needs at least two entries, because build_coil reads the first two without checking.
struct RopeLook {
  std::string_view id;
  std::span<const Color> stripes;
  Color carabiner;
};

const RopeLook kRopes[] = {
    {"rope_gold", kStripesGold, OutfitKit::COL_GOLD},
    {"rope_rainbow", kStripesRainbow, {0.66f, 0.4f, 0.95f}},
    {"rope_neon", kStripesNeon, {0.35f, 1.0f, 0.4f}},
};
const RopeLook kRopeStd{"rope_std", kStripesStd, OutfitKit::COL_METAL};

// The reference points into a static table, or to kRopeStd for an unknown id, so it stays valid
// and callers need no null check.
const RopeLook& rope_look(std::string_view id) {
  for (const RopeLook& r : kRopes)
    if (r.id == id) return r;
  return kRopeStd;
}

}  // namespace

// --- parts -------------------------------------------------------------------------------------

eng::Transform3D OutfitKit::part_transform(const eng::Vector3& position, const eng::Vector3& scale,
                                           const eng::Vector3& rotation_deg) {
  const Vector3 radians(eng::deg_to_rad(rotation_deg.x), eng::deg_to_rad(rotation_deg.y),
                        eng::deg_to_rad(rotation_deg.z));
  // Scale is applied first, along the part's own axes, and the rotation then turns the scaled
  // shape. An ushanka flap is thus squeezed to 0.55 across its own width and tilted by 8 degrees
  // afterwards; the other order would skew it.
  return eng::Transform3D(eng::Basis::from_euler(radians) * eng::Basis::from_scale(scale), position);
}

eng::MeshInstance3D* OutfitKit::part(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh, const eng::Vector3& position,
                                     const eng::Color& color, const eng::Vector3& scale,
                                     const eng::Vector3& rotation_deg, float outline) {
  return part_m(parent, std::move(mesh), position, Toon::material(color, outline, kRim, 0.0f), scale, rotation_deg);
}

eng::MeshInstance3D* OutfitKit::part_m(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh,
                                       const eng::Vector3& position, std::shared_ptr<eng::Material> material,
                                       const eng::Vector3& scale, const eng::Vector3& rotation_deg) {
  // The parent takes ownership through add_child. The returned pointer is a plain view that dies
  // with the node, for instance after clear(). The parent must not be null.
  auto node = std::make_unique<eng::MeshInstance3D>(std::move(mesh), std::move(material), "Part");
  node->set_transform(part_transform(position, scale, rotation_deg));
  return parent->add_child(std::move(node));
}

// --- the mesh cache ----------------------------------------------------------------------------

std::shared_ptr<eng::Mesh> OutfitKit::sphere(float r) {
  // The leading letter keeps shapes apart in the shared map. Sizes are rounded to three decimals,
  // so radii 0.0701 and 0.0704 both give "s0.070" and share the mesh made first.
  return cached_or_made(key_of("s%.3f", double(r)), [&] { return eng::PrimitiveMesh::sphere(r, 16, 8); });
}

std::shared_ptr<eng::Mesh> OutfitKit::dome(float r) {
  return cached_or_made(key_of("d%.3f", double(r)), [&] { return eng::PrimitiveMesh::hemisphere(r, 18, 6); });
}

std::shared_ptr<eng::Mesh> OutfitKit::capsule(float r, float h) {
  // A capsule cannot be shorter than its two round ends, so r = 0.2 with h = 0.1 is built 0.4
  // high. The key keeps the requested height.
  return cached_or_made(key_of("c%.3f|%.3f", double(r), double(h)),
                        [&] { return eng::PrimitiveMesh::capsule(r, std::max(h, 2.0f * r), 14, 4); });
}

std::shared_ptr<eng::Mesh> OutfitKit::cylinder(float r, float h, float top, int seg) {
  // The key holds the raw top and seg, so top = -1 and top = r are separate entries with equal
  // geometry. Fewer than 3 sides would not enclose a volume, hence the lower limit.
  return cached_or_made(key_of("y%.3f|%.3f|%.3f|%d", double(r), double(h), double(top), seg), [&] {
    return eng::PrimitiveMesh::cylinder(r, top < 0.0f ? r : top, h, std::max(seg, 3), 1);
  });
}

std::shared_ptr<eng::Mesh> OutfitKit::box(const eng::Vector3& size) {
  return cached_or_made(key_of("b%g,%g,%g", double(size.x), double(size.y), double(size.z)),
                        [&] { return eng::PrimitiveMesh::box(size); });
}

std::shared_ptr<eng::Mesh> OutfitKit::torus(float inner, float outer) {
  return cached_or_made(key_of("t%.3f|%.3f", double(inner), double(outer)),
                        [&] { return eng::PrimitiveMesh::torus(inner, outer, 18, 8); });
}

// Looks up without creating and returns null on a miss. The key must match the getters' format
// exactly, such as "t0.170|0.226" for a torus.
std::shared_ptr<eng::Mesh> OutfitKit::cached(std::string_view key) {
  auto& cache = mesh_cache();
  auto it = cache.find(key);
  return it == cache.end() ? nullptr : it->second;
}

std::size_t OutfitKit::cache_size() { return mesh_cache().size(); }

// Detaches the children at once, last first, so the slot is empty and can be refilled in the same
// call. The shared_ptr lets the deferred lambda be copied, which a vector of unique_ptr would
// prevent. Outside a tree the parts are destroyed on return.
void OutfitKit::clear(eng::Node* slot) {
  if (!slot || slot->child_count() == 0) return;
  auto removed = std::make_shared<std::vector<std::unique_ptr<eng::Node>>>();
  while (slot->child_count() > 0) removed->push_back(slot->remove_child(slot->child(slot->child_count() - 1)));
  // Inside a tree the old parts live until the end of the frame, as queued frees would.
  if (eng::SceneTree* tree = slot->tree()) tree->call_deferred([removed] { removed->clear(); });
}

// --- colours -----------------------------------------------------------------------------------

eng::Dictionary OutfitKit::full_outfit(const eng::Dictionary& outfit) {
  // Starts from the defaults and overlays the outfit, so missing slots keep their default item.
  // Values that are not strings are skipped instead of replacing a default.
  eng::Dictionary full = GearCatalog::default_equipped();
  for (const auto& [key, value] : outfit)
    if (value.is_string()) full.set(key, value);
  return full;
}

std::string OutfitKit::item_in(const eng::Dictionary& outfit, std::string_view slot) {
  // A missing slot and a non-string value both come back as an empty string.
  const eng::Variant* v = outfit.get(slot);
  return v && v->is_string() ? v->string_ref() : std::string();
}

eng::Color OutfitKit::darkened(const eng::Color& c, float d) { return c.darkened(d); }

eng::Color OutfitKit::lightened(const eng::Color& c, float d) { return c.lightened(d); }

eng::Color OutfitKit::jacket_color(std::string_view item_id, int team_slot) {
  // The team colour needs a slot of 0 or more. With a negative one the team jacket falls through
  // to its catalogue colour, or to DEFAULT_JACKET if the catalogue does not know the id.
  if (item_id == "jacket_team" && team_slot >= 0) return Team::color_of(team_slot);
  if (GearCatalog::has_item(item_id)) return GearCatalog::color_of(item_id);
  return DEFAULT_JACKET;
}

eng::Color OutfitKit::palm_color(std::string_view gloves_id) {
  // Other gloves, including unknown ids, leave the palm skin-coloured.
  return gloves_id == "gloves_sticky" ? GearCatalog::color_of("gloves_sticky") : COL_SKIN;
}

std::vector<eng::Color> OutfitKit::rope_colors(std::string_view rope_id) {
  const auto stripes = rope_look(rope_id).stripes;
  // Returns a copy, so the caller may change the list without touching the table.
  return {stripes.begin(), stripes.end()};
}

bool OutfitKit::is_rare_rope(std::string_view rope_id) { return rope_id == "rope_rainbow" || rope_id == "rope_neon"; }

eng::Color OutfitKit::carabiner_color(std::string_view rope_id) { return rope_look(rope_id).carabiner; }

eng::Vector3 OutfitKit::pack_coil_point(std::string_view pack_id) {
  for (const CoilPoint& p : kCoilPoints)
    if (p.pack == pack_id) return p.point;
  return kDefaultCoilPoint;
}

// --- item models -------------------------------------------------------------------------------

void OutfitKit::build_hat(eng::Node* slot, std::string_view item_id) {
  if (!slot) return;
  // Clearing first makes a repeated call replace the model rather than stack a second one on it.
  // The other builders do the same.
  clear(slot);
  const auto [c1, c2] = item_colors(item_id);
  const ItemModel* model = find_model(kHats, item_id);
  if (!model) {
    add_rows(slot, kHatPompom, c1, c2);
    return;
  }
  // Both ids share the kHatYin rows; the flag flips x for "hat_yang" only. The code-built extras
  // come after the table rows and get the catalogue colours unmirrored.
  add_rows(slot, model->rows, c1, c2, item_id == "hat_yang");
  if (item_id == "hat_viking") add_viking_horns(slot, c2);
  if (item_id == "hat_crown") add_crown_points(slot, c1);
}

void OutfitKit::build_pack(eng::Node* slot, std::string_view item_id) {
  if (!slot) return;
  clear(slot);
  const auto [c1, c2] = item_colors(item_id);
  const Color strap = item_id == "pack_rocket" ? COL_DARK : darkened(c1, 0.3f);
  for (float x : {0.12f, -0.12f}) part(slot, box({0.04f, 0.52f, 0.03f}), {x, -0.12f, -0.03f}, strap);
  const ItemModel* model = find_model(kPacks, item_id);
  // The explicit span gives both branches of the conditional one type; a bare array would not
  // match model->rows directly.
  add_rows(slot, model ? model->rows : std::span<const Row>(kPackHiker), c1, c2);
  // The turtle shell is wider (radius 0.27) than the box (half width 0.22), so the side panel
  // moves out. On the box it spans x = -0.23 to -0.2 and shows by 0.01.
  const float side_x = item_id == "pack_turtle" ? -0.26f : -0.215f;
  part(slot, box({0.03f, 0.3f, 0.05f}), {side_x, -0.12f, 0.16f}, darkened(c1, 0.3f));
}

void OutfitKit::build_cuff(eng::Node* slot, std::string_view item_id) {
  if (!slot) return;
  clear(slot);
  const auto [c1, c2] = item_colors(item_id);
  const ItemModel* model = find_model(kCuffs, item_id);
  add_rows(slot, model ? model->rows : std::span<const Row>(kCuffMitts), c1, c2);
}

void OutfitKit::build_chalk(eng::Node* slot, std::string_view item_id) {
  if (!slot) return;
  clear(slot);
  const auto [c1, c2] = item_colors(item_id);
  add_rows(slot, kChalkClip, c1, c2);
  const ItemModel* model = find_model(kChalks, item_id);
  add_rows(slot, model ? model->rows : std::span<const Row>(kChalkStd), c1, c2);
}

void OutfitKit::build_coil(eng::Node* slot, std::string_view rope_id) {
  if (!slot) return;
  clear(slot);
  const std::vector<Color> stripes = rope_colors(rope_id);
  const bool gold = rope_id == "rope_gold";
  // Gold is enlarged by 12 percent: its first ring's outer radius becomes 0.155 x 1.12 = 0.174.
  // The binding box uses the same factor in y to stay on the ring.
  const float k = gold ? 1.12f : 1.0f;
  if (stripes.size() > 2) {
    for (std::size_t i = 0; i < stripes.size(); ++i) {
      const float fi = static_cast<float>(i);
      // Each ring is shifted 0.014 in z and turned a further 30 degrees, with odd ones nudged 0.01
      // in x so the coil looks loose. With six colours the last ring sits at z = 0.07, turned by
      // 150.
      part(slot, torus(0.098f * k, 0.15f * k), {0.01f * static_cast<float>(i % 2), 0, 0.014f * fi}, stripes[i],
           Vector3(1.0f), {90, 0, 30.0f * fi});
    }
    part(slot, box({0.06f, 0.06f, 0.08f}), {0, 0.125f * k, 0.03f}, stripes[2]);
    return;
  }
  // Two-colour ropes alternate a, b, a in slightly different sizes and offsets so the rings do not
  // coincide. Gold adds a fourth ring in b further out.
  const Color a = stripes[0];
  const Color b = stripes[1];
  part(slot, torus(0.1f * k, 0.155f * k), {0, 0, 0}, a, Vector3(1.0f), {90, 0, 0});
  part(slot, torus(0.095f * k, 0.15f * k), {0.012f, -0.01f, 0.022f}, b, Vector3(1.0f), {90, 0, 18});
  part(slot, torus(0.1f * k, 0.152f * k), {-0.01f, 0.008f, 0.042f}, a, {1, 1, 0.96f}, {90, 0, -12});
  if (gold) part(slot, torus(0.095f * k, 0.148f * k), {0, 0, 0.062f}, b, Vector3(1.0f), {90, 0, 40});
  part(slot, box({0.06f, 0.06f, 0.08f}), {0, 0.125f * k, 0.02f}, b);
}

}  // namespace tez
