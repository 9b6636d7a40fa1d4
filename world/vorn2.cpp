/*
 * Builds a second mountain in the builder's world, with a two-leg cable ride to it from the main
 * summit, a spiral route over its upper tiers, a summit camp and rim snow. build() fixes the
 * station point and the crossing direction first, and the later steps read those along with what
 * earlier steps leave behind: tier angles, the mast top, the landing checkpoint and the route's
 * keepouts. One generator runs through body, decks, mast, cairn and snow, so the order and number
 * of its draws shape the scenery, while the spiral route is seeded apart. Apart from the tiers,
 * which hang under a node at the mountain's centre, positions are computed as world points.
 */
#include "world/vorn2.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/gear_catalog.h"
#include "core/phys_layers.h"
#include "core/toon.h"
#include "engine/core/format.h"
#include "engine/core/math_funcs.h"
#include "engine/core/utf8.h"
#include "engine/core/variant.h"
#include "engine/physics/collision_shape.h"
#include "engine/physics/static_body.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "world/campfire.h"
#include "world/checkpoint.h"
#include "world/control_label.h"
#include "world/env/wind_zone.h"
#include "world/flicker_light.h"
#include "world/mech/zip_crossing.h"
#include "world/mech/zip_trolley.h"
#include "world/spiral_route.h"
#include "world/start_nature.h"
#include "world/summit/summit.h"
#include "world/summit/vorn2_summit.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Color;
using eng::Transform3D;
using eng::Vector2;
using eng::Vector3;
using Seg = SpiralRoute::Segment;
using Kind = SpiralRoute::SegKind;

constexpr float kPi = float(eng::kPi);
constexpr float kTau = float(eng::kTau);
constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);
constexpr float kOutline = 0.02f;

constexpr const char* kIceHint = "Лёд! Скользко — разгоняйся и тормози плавно, держись настилов";
constexpr const char* kMastHint = "Мачта: передохни, натри руки (C) и хватай вторую ручку";
constexpr const char* kRailHint = "Порыв ветра — держись за поручень!";
constexpr const char* kMastBoard = "МАЧТА\nпередохни · натри руки (C)\nпрыгни и хватай вторую ручку";

// The main summit's points the crossing starts from (in the observatory's frame). The
// boardwalk leaves the observatory's walk 3.9 m out rather than 3.6 m: from 3.6 m its edge
// would cut 5 cm into the observatory's bench; from here it passes the bench 5 cm clear.
constexpr Vector3 kStationLocal{4.55f, 0.0f, 2.75f};
constexpr Vector3 kWalkStartLocal{0.75f, 0.0f, 3.9f};

// The route's recipes on tiers 3, 4 and 5.
const Seg kTier3[] = {Seg::climb(4.5f, "ice"), Seg::counted(Kind::PENDULUM, 3), Seg::hooks(7.0f, 4.0f, true),
                      Seg::counted(Kind::ROCKFALL, 2), Seg::climb(4.0f, "mixed")};
const Seg kTier4[] = {Seg::of(Kind::ICICLES),        Seg::counted(Kind::ICE_BRIDGE, 4), Seg::climb(4.5f, "ice"),
                      Seg::sized(Kind::WIND, 6.3f),  Seg::counted(Kind::PENDULUM, 2),   Seg::climb(4.0f, "ice")};
const Seg kTier5[] = {Seg::climb(4.0f, "ice"), Seg::counted(Kind::ICE_BRIDGE, 3), Seg::counted(Kind::ROCKFALL, 1),
                      Seg::climb(4.0f, "ice")};

// Drops the height, so that a direction built from the result stays level.
Vector3 flat(const Vector3& v) { return Vector3(v.x, 0.0f, v.z); }
float hdist(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
// Angles here run from +z toward +x: 0 gives +z and a quarter turn gives +x. That is why build()
// takes phi_land from atan2(x, z) with x first; swapping the arguments would mirror every point
// placed by angle.
Vector3 radial(float phi) { return Vector3(std::sin(phi), 0.0f, std::cos(phi)); }
Transform3D at(const Vector3& p) { return Transform3D(Basis(), p); }

void add_shape(eng::Node* body, const eng::Shape& shape, const Transform3D& t = Transform3D()) {
  body->make_child<eng::CollisionShape>("CollisionShape", shape)->set_transform(t);
}

// A mesh that never moves, so the batcher may merge it with its neighbours.
eng::MeshInstance3D* still(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh, const Transform3D& t, const Color& c,
                           bool shadows = true) {
  eng::MeshInstance3D* m = WorldKit::add_mesh(parent, std::move(mesh), t, c, kOutline, shadows);
  m->set_static(true);
  return m;
}

// A mesh-only rod from a to b.
void rod(eng::Node* parent, const Vector3& a, const Vector3& b, float radius, const Color& c) {
  WorldKit::stick(parent, a, b, radius, c, kOutline, 6)->set_static(true);
}

// A solid upright post standing on foot.
eng::StaticBody* post(eng::Node* parent, const Vector3& foot, float radius, float height, const Color& c) {
  // The shape and mesh are centred on the body, so the body is lifted by half its height to put
  // the lower end on foot. The body is returned so that a caller can replace the shared name, as
  // the mast lamp does.
  auto* body = WorldKit::static_body(parent, at(foot + kUp * (height * 0.5f)), LevelBuilder::_cyl_shape(radius, height));
  body->set_name("Post");
  still(body, WorldKit::cylinder(radius, height, 8), Transform3D(), c);
  return body;
}

// A sign post whose wording keeps to its board: long lines get smaller letters.
eng::Node3D* sign(eng::Node* parent, const Vector3& at_ground, float yaw_deg, const std::string& text,
                  const Vector2& board, const char* name) {
  eng::Node3D* root = WorldKit::sign_post(parent, at_ground, yaw_deg, text, board);
  root->set_name(name);
  for (const auto& child : root->children())
    if (auto* label = dynamic_cast<ControlLabel*>(child.get())) {
      // The width has to be set before fit() is called for it. A 2.2 m board leaves about 2.02 m
      // for the letters, a small border on either side.
      label->fit_width = 0.92f * board.x;
      label->fit();
    }
  return root;
}

// One instanced batch of a unit mesh in one colour, without shadows.
void batch(eng::Node* parent, const char* name, std::shared_ptr<eng::Mesh> mesh, const Color& c,
           std::vector<Transform3D> at_all) {
  auto mm = eng::MultiMesh::make(std::move(mesh));
  mm->set_instances(std::move(at_all), {});
  auto* node = parent->make_child<eng::MultiMeshInstance3D>(std::move(mm), Toon::material(c, 0.0f, WorldKit::PROP_RIM),
                                                          name);
  node->set_cast_shadow(false);
}

}  // namespace

Vorn2::Vorn2(LevelBuilder& builder) : lb(&builder) {}

Vorn2::~Vorn2() = default;

// Measured across the ground only, so a point high above the mountain counts as near too.
// Comparing squares avoids a root; a point exactly on the radius is outside.
bool Vorn2::is_near(const Vector3& point) {
  const float dx = point.x - CENTER.x;
  const float dz = point.z - CENTER.z;
  return dx * dx + dz * dz < NEAR_RADIUS * NEAR_RADIUS;
}

// Height of the tier's upper face above the mountain's foot, with the tier itself included. A tier
// of -1 gives 0, and an index past the last tier gives the full height.
float Vorn2::top_y(int tier) {
  float y = 0.0f;
  for (int i = 0; i <= tier && i < TIER_COUNT; ++i) y += TIERS[std::size_t(i)].height;
  return y;
}

// True when something of radius extent at p would reach into a keepout no more than band metres
// above or below it, or into the zip landing. The landing has its own limits, 4 m of height and 3
// m of clearance, whatever band says. Without a route, just the landing is tested.
bool Vorn2::blocked(const Vector3& p, float extent, float band) const {
  if (route)
    for (const SpiralRoute::Keepout& k : route->keepouts)
      if (std::abs(k.point.y - p.y) <= band && hdist(k.point, p) < k.radius + extent) return true;
  return std::abs(p.y - land_spawn.y) <= 4.0f && hdist(p, land_spawn) < extent + 3.0f;
}

// The order matters: _crossing sets the mast top and landing checkpoint, _route needs the tier
// angles from _body and links a fire to that checkpoint, _summit needs the angle where the route
// ends, _snow reads the keepouts, and _clean_decor measures from the station and the mast.
void Vorn2::build() {
  // Seeding here rather than in the constructor starts each build from the same draws.
  rng.seed(SEED);
  eng::Node* parent = lb->_route ? static_cast<eng::Node*>(lb->_route.get()) : static_cast<eng::Node*>(lb);
  root = eng::Handle<eng::Node3D>(parent->add_child(std::make_unique<eng::Node3D>("Route_Vorn2")));

  // The station point on the main summit, at the top of its last tier.
  const float main_top = lb->tier_base.empty()
                             ? 162.0f
                             : lb->tier_base.back() + LevelBuilder::TIERS.back().height;
  // Without a spiral route or a Summit at its top, the station falls back to the same offset taken
  // unrotated from the main mountain's centre, so the crossing is still built.
  const Summit* obs = lb->spiral ? dynamic_cast<const Summit*>(lb->spiral->summit.get()) : nullptr;
  p0 = obs ? obs->world(kStationLocal) : LevelBuilder::MOUNTAIN_CENTER + kStationLocal;
  // Just the ground position is kept from the line above; the height comes from the tiers, so
  // decks and posts start exactly on the main top face.
  p0.y = main_top;
  phi_land = std::atan2(p0.x - CENTER.x, p0.z - CENTER.z);
  // A level unit vector from the station toward this mountain's axis. Station, mast and landing
  // all lie along it, which puts both cable legs in one vertical plane.
  dir = -radial(phi_land);

  _body();
  _crossing();
  _route();
  _summit();
  _snow();
  _clean_decor();
}

// --- body ------------------------------------------------------------------------------------

void Vorn2::_body() {
  auto* m = lb->add_child(std::make_unique<eng::Node3D>("Mountain2"));
  m->set_position(CENTER);
  body = eng::Handle<eng::Node3D>(m);
  tier_yaw.clear();
  tier_base.clear();
  float y = 0.0f;
  for (int i = 0; i < TIER_COUNT; ++i) {
    const Tier& t = TIERS[std::size_t(i)];
    const float sides = float(t.sides);
    const float top = i == 0 ? t.radius : t.radius * LevelBuilder::TAPER;
    // Drawn even for the two tiers whose angle is replaced below, so the number of draws per tier
    // does not depend on which tiers are aligned.
    float yaw = rng.randf() * kTau;
    // Face 0 of the landing tier and the one above looks straight at the station.
    if (i == 2 || i == 3) yaw = phi_land - kPi / sides;
    // The middle of face 0 lies half a face past the yaw. With 12 sides that half is 15 degrees,
    // so a yaw of phi_land minus 15 degrees brings the middle of the face to phi_land.
    tier_yaw.push_back(yaw);
    tier_base.push_back(y);

    eng::StaticBody* b = LevelBuilder::_tier_body(m, i, t, top, yaw, y);
    if (i <= 2) {
      const int bands = std::max(int(t.height / 9.0f), 1);
      const Color dark = t.rock.darkened(0.12f);
      for (int k = 0; k < bands; ++k) {
        // Heights are relative to the tier's middle. A 27 m tier gets 3 bands, centred at -9, 0
        // and 9 m before up to 1.5 m of shift either way.
        const float by = -t.height * 0.5f + (float(k) + 0.5f) * t.height / float(bands) + rng.randf_range(-1.5f, 1.5f);
        const float bh = rng.randf_range(0.35f, 0.8f);
        // Follows the wall's taper at the band's height and adds 4 cm, so the band stands proud of
        // the rock instead of flickering in the same surface.
        const float r = eng::lerp(t.radius, top, (by + t.height * 0.5f) / t.height) + 0.04f;
        still(b, WorldKit::faceted(*WorldKit::cylinder(r, bh, t.sides)), at(Vector3(0.0f, by, 0.0f)), dark, false)
            ->set_name("Band");
      }
    }
    if (i == TOP_TIER) {
      b->set_meta("ice", eng::Variant(true));
      b->set_meta("hint", eng::Variant(std::string(kIceHint)));
    }
    y += t.height;
  }
}

// --- crossing --------------------------------------------------------------------------------

void Vorn2::_deck(eng::Node3D* parent, std::string_view name, const Vector3& centre, const Basis& frame, float width,
                  float length) {
  // centre is a point on the walking surface: the 12 cm box is lowered by half its thickness so
  // that its top passes through it. This single box is what is walked on; the planks below are
  // meshes and may be uneven without any effect on footing.
  auto* collider = WorldKit::collider_box(parent, Vector3(width, 0.12f, length), Transform3D(frame, centre - kUp * 0.06f));
  collider->set_name(std::string(name));
  collider->set_meta("hint", eng::Variant(std::string(DECK_HINT)));
  // Whole planks of about 0.34 m, stretched to fill the length. A 3.1 m deck gets 9, each with a
  // share of 0.344 m, of which 3 cm is left as a gap.
  const int planks = std::max(int(length / 0.34f), 1);
  const float share = length / float(planks);
  for (int i = 0; i < planks; ++i) {
    // Two draws are made per plank, here and for the width. Changing a deck's length can therefore
    // change the plank count and shift the later draws for the mast, cairn and snow.
    const float sink = 0.05f + rng.randf_range(-0.005f, 0.005f);
    const float w = width * rng.randf_range(0.95f, 1.0f);
    const Vector3 c = centre + frame.z() * (-length * 0.5f + (float(i) + 0.5f) * share) - kUp * sink;
    still(parent, WorldKit::box(Vector3(w, 0.1f, share - 0.03f)), Transform3D(frame, c),
          i % 2 == 0 ? C_PLANK_A : C_PLANK_B);
  }
}

// A frame that carries the cable end at anchor. The posts reach 0.4 m above it and the crossbar
// sits just below their tops; a thin hanger drops from the bar and stops 0.1 m over the anchor.
// The braces lean out against the direction of travel, so the side the rider leaves by stays
// clear.
void Vorn2::_gallows(eng::Node3D* parent, const Vector3& anchor, const Basis& frame, float deck_y, float half_width) {
  const Vector3 side = frame.x();
  const Vector3 along = frame.z();
  const float top = anchor.y + 0.4f;
  const float h = top - deck_y;
  for (float s : {-1.0f, 1.0f}) {
    const Vector3 foot = Vector3(anchor.x, deck_y, anchor.z) + side * (s * half_width);
    post(parent, foot, 0.09f, h, C_WOOD_DARK);
    rod(parent, foot + kUp * (h * 0.62f), foot - along * 0.7f + kUp * 0.05f, 0.04f, C_WOOD);
    still(parent, WorldKit::cylinder(0.12f, 0.06f, 8), at(foot + kUp * (h + 0.03f)), C_SNOW, false);
  }
  const Vector3 bar = Vector3(anchor.x, top - 0.08f, anchor.z);
  rod(parent, bar - side * (half_width + 0.15f), bar + side * (half_width + 0.15f), 0.06f, C_WOOD);
  rod(parent, bar, anchor + kUp * 0.1f, 0.025f, C_IRON);
}

void Vorn2::_crossing() {
  eng::Node3D* g = root->make_child<eng::Node3D>("Crossing");
  const Vector3 side = glm::normalize(glm::cross(kUp, dir));
  const Basis b(side, kUp, dir);
  // A turn of psi about the up axis carries local -z onto dir, the way the crossing runs. Both
  // checkpoints and both spawn yaws use it.
  const float psi = std::atan2(-dir.x, -dir.z);
  const float psi_deg = psi * 180.0f / kPi;
  const std::string title_up = eng::Utf8::to_upper(TITLE);

  // The trolley's own parking and stop margins, read off one that is never used.
  float park = 0.6f;
  float margin = 0.7f;
  {
    const ZipTrolley probe;
    park = probe.park;
    margin = probe.release_margin;
  }

  // The station on the main summit, and the boardwalk from the observatory's walk to it.
  const float deck_y = p0.y + 0.1f;
  // Shifted 0.6 m along dir, the 3.4 m deck runs from 1.1 m behind p0 to 2.3 m ahead. The
  // boardwalk below ends 1.05 m behind p0, so the two overlap by 5 cm and leave no gap, with a 4
  // cm step between their surfaces.
  const Vector3 station = Vector3(p0.x, deck_y, p0.z) + dir * 0.6f;
  _deck(g, "ZipStation", station, b, 2.2f, 3.4f);
  for (float s : {-0.9f, 0.9f}) {
    const Vector3 j = station + side * s - kUp * 0.16f;
    still(g, WorldKit::box(Vector3(0.1f, 0.08f, 3.3f)), Transform3D(b, j), C_WOOD_DARK);
    rod(g, j + dir * 1.4f, j + dir * 1.4f - kUp * 0.3f, 0.05f, C_WOOD_DARK);
  }
  const Summit* obs = lb->spiral ? dynamic_cast<const Summit*>(lb->spiral->summit.get()) : nullptr;
  Vector3 walk_from = obs ? obs->world(kWalkStartLocal) : p0 - dir * 4.0f;
  walk_from.y = p0.y + 0.06f;
  Vector3 walk_to = p0 - dir * 1.05f;
  walk_to.y = p0.y + 0.06f;
  const Vector3 wz = glm::normalize(flat(walk_to - walk_from));
  const Basis wb(glm::cross(kUp, wz), kUp, wz);
  _deck(g, "BoardwalkZip", (walk_from + walk_to) * 0.5f, wb, 1.2f, glm::length(walk_to - walk_from));

  // The cable starts 2.5 m above the station's deck, not above the ground, which lies another 0.1
  // m lower.
  const Vector3 a1 = p0 + dir * 1.2f + kUp * (deck_y - p0.y + 2.5f);
  _gallows(g, a1, b, deck_y, 1.0f);
  for (float s : {-1.04f, 1.04f}) {
    const Vector3 back = station + side * s - dir * 1.6f;
    const Vector3 front = station + side * s + dir * 0.55f;
    post(g, back, 0.05f, 0.95f, C_WOOD_DARK);
    post(g, front, 0.05f, 0.95f, C_WOOD_DARK);
    rod(g, back + kUp * 0.95f, front + kUp * 0.95f, 0.025f, C_WOOD);
  }
  sign(g, p0 - dir * 0.75f + side * 1.75f, psi_deg,
       eng::fmt("КАНАТКА НА %s ↗\nпрыгни и хватай ручку\nдержись ОБЕИМИ руками\nсорвёшься — вернёшься сюда",
                title_up.c_str()),
       Vector2(2.2f, 1.15f), "ZipSign");

  auto cp = std::make_unique<Checkpoint>("ZipStationCheckpoint");
  cp->checkpoint_name = std::string(STATION_TITLE);
  cp->size = Vector3(2.2f, 2.5f, 2.6f);
  cp->spawn_yaw = psi;
  const Vector3 cp_at = Vector3(p0.x, deck_y, p0.z) + dir * 0.1f;
  cp->set_transform(Transform3D(Basis(kUp, psi), cp_at));
  g->add_child(std::move(cp));
  station_spawn = cp_at + kUp * 0.7f;
  station_yaw = psi;

  // The landing on the middle of tier 2's face 0, which looks at the station.
  const float y2 = top_y(LAND_TIER);
  const Tier& t2 = TIERS[LAND_TIER];
  // Distance from the axis to the middle of a face at the tier's narrowed top. The radius reaches
  // the corners; the faces are nearer by cos(pi / sides), and measuring from the radius would push
  // the landing out over the edge.
  const float edge = t2.radius * LevelBuilder::TAPER * std::cos(kPi / float(t2.sides));
  const Vector3 u = radial(phi_land);
  const Vector3 rel2 = CENTER + u * (edge - 0.9f) + kUp * (y2 + 0.1f + 2.4f);
  // The 3.1 m deck is centred 1.55 m inside the edge, so its outer end is flush with the rim.
  // Changing the length alone would leave a gap or an overhang.
  const Vector3 land = CENTER + u * (edge - 1.55f) + kUp * (y2 + 0.1f);
  _deck(g, "ZipLanding", land, b, 2.4f, 3.1f);
  land_spawn = land + dir * 0.4f + kUp * 0.7f;
  auto lcp = std::make_unique<Checkpoint>("ZipLandingCheckpoint");
  lcp->checkpoint_name = std::string(LAND_TITLE);
  lcp->size = Vector3(2.6f, 2.5f, 4.2f);
  lcp->spawn_yaw = psi;
  lcp->set_transform(Transform3D(Basis(kUp, psi), land + dir * 0.4f));
  // Kept because its camp fire does not exist yet; _route() links the two once it has made the
  // camp.
  land_checkpoint = eng::Handle<Checkpoint>(g->add_child(std::move(lcp)));

  // The mast stands MAST_DIST from the main axis along the crossing, its deck 2.4 m under the cable.
  const Vector3 a1h = flat(a1);
  const float along = hdist(a1h, rel2);
  // MAST_DIST counts from the main mountain's axis, whereas the cable starts at a1, so a1's own
  // distance along dir is taken off. If a1 is 20 m out and the mast 60 m, dm is 40 m; on a 100 m
  // span falling 30 m, the cable there is 12 m below a1.
  const float dm = MAST_DIST - glm::dot(a1h - flat(LevelBuilder::MOUNTAIN_CENTER), dir);
  const float cable = a1.y + (rel2.y - a1.y) * dm / along;
  const Vector3 cm = a1h + dir * dm + kUp * (cable - 2.4f);
  mast_top = cm;
  // Must follow the assignment of mast_top, which _mast() reads for every height and position.
  _mast(b);

  // Leg 1 stops its trolley 0.5 m short of the mast's centre; leg 2's waits 0.95 m past it.
  const Vector3 rel1 = cm - dir * 0.5f + kUp * 2.4f;
  const Vector3 d1 = glm::normalize(rel1 - a1);
  auto leg1 = std::make_unique<ZipTrolley>("ZipLeg1");
  leg1->title = "Канатка к мачте";
  leg1->set_position(a1);
  leg1->a = Vector3(0.0f);
  // Ends are relative to the trolley's own position, hence the minus a1. The line runs on past
  // rel1 by the stop margin, so that the trolley, stopping that far before its end, halts at rel1
  // itself.
  leg1->b = rel1 + d1 * margin - a1;
  const Vector3 q2 = cm + dir * 0.95f + kUp * 2.4f;
  const Vector3 d2 = glm::normalize(rel2 - q2);
  auto leg2 = std::make_unique<ZipTrolley>("ZipLeg2");
  leg2->title = "Канатка к Игле";
  // The line begins a parking length behind q2, so the waiting trolley hangs at q2 and not farther
  // along.
  leg2->set_position(q2 - d2 * park);
  leg2->a = Vector3(0.0f);
  // Adding park cancels the shift of the start: the end in the world is rel2 + d2 * margin,
  // exactly the anchor given to the second gallows below. Dropping it would end the line short of
  // that frame.
  leg2->b = rel2 + d2 * (margin + park) - q2;
  legs[0] = eng::Handle<ZipTrolley>(g->add_child(std::move(leg1)));
  legs[1] = eng::Handle<ZipTrolley>(g->add_child(std::move(leg2)));
  _gallows(g, rel2 + d2 * margin, b, y2 + 0.1f, 1.05f);

  sign(g, Vector3(land.x, y2, land.z) + dir * 1.9f + side * 1.6f, psi_deg,
       eng::fmt("%s\nвысота %d м\n← маршрут к вершине", title_up.c_str(), int(std::trunc(y2))), Vector2(1.9f, 0.95f),
       "LandingSign");

  // Gusts over the whole span and the mast, 7 m clear of either station.
  auto zone = std::make_unique<WindZone>("CrossingWind");
  zone->shape = WindZone::BOX;
  // The box's z axis follows the crossing. A 100 m span gives a half length of 43 m, which leaves
  // 7 m free at either end; below 22 m the floor of 4 m takes over and the clearance shrinks.
  zone->half = Vector3(9.0f, 15.0f, std::max(along * 0.5f - 7.0f, 4.0f));
  // About 41 degrees off the line of travel: the wind pushes riders onward to the mountain and to
  // one side at once.
  zone->dir = glm::normalize(dir * 0.75f + side * 0.66f);
  zone->strength = 12.0f;
  zone->calm_min = 4.5f;
  zone->calm_max = 7.0f;
  zone->gust_min = 2.2f;
  zone->gust_max = 3.0f;
  zone->set_transform(Transform3D(b, (a1 + rel2) * 0.5f));
  wind = eng::Handle<WindZone>(g->add_child(std::move(zone)));

  auto sup = std::make_unique<ZipCrossing>("ZipCrossing");
  sup->home = station_spawn;
  sup->home_yaw = station_yaw;
  sup->mast = cm;
  sup->dir = dir;
  ZipCrossing* zc = g->add_child(std::move(sup));
  // The legs go in by order of travel, station to mast and then mast to landing.
  for (const auto& leg : legs) zc->add_leg(leg.get());
  crossing = eng::Handle<ZipCrossing>(zc);
}

void Vorn2::_mast(const Basis& b) {
  // Looks up the group by the name _crossing() gave it, so the two strings must stay the same.
  eng::Node3D* g = root->get_node_as<eng::Node3D>("Crossing");
  const Vector3 cm = mast_top;
  const Vector3 side = b.x();
  const Vector3 along = b.z();

  // The rock needle from the ground to just under the platform.
  const float h = cm.y - 0.45f;
  auto made = std::make_unique<eng::StaticBody>("MastNeedle");
  made->set_collision_layer(PhysLayers::ENVIRONMENT);
  made->set_collision_mask(0);
  made->set_transform(Transform3D(Basis(kUp, 0.4f), Vector3(cm.x, h * 0.5f, cm.z)));
  eng::StaticBody* needle = g->add_child(std::move(made));
  const auto prism = WorldKit::cylinder(7.0f, h, 7, 1.75f);
  // The collider is the hull of the same tapered prism that is drawn, 7 m at the foot and 1.75 m
  // at the top, so climbing contact matches the visible rock.
  add_shape(needle, WorldKit::convex_shape(*prism));
  still(needle, WorldKit::faceted(*prism), Transform3D(), C_ROCK)->set_occluder(true);
  const Color dark = C_ROCK.darkened(0.12f);
  for (int k = 0; k < 9; ++k) {
    const float f = (float(k) + 0.6f) / 9.0f;
    const float bh = rng.randf_range(0.5f, 1.1f);
    still(needle, WorldKit::faceted(*WorldKit::cylinder(eng::lerp(7.0f, 1.75f, f) + 0.04f, bh, 7)),
          at(Vector3(0.0f, -h * 0.5f + f * h, 0.0f)), dark, false);
  }
  still(needle, WorldKit::faceted(*WorldKit::cylinder(1.95f, 0.22f, 7)), at(Vector3(0.0f, h * 0.5f + 0.05f, 0.0f)),
        C_SNOW, false);

  // The platform with its planks and struts.
  auto* deck = WorldKit::static_body(g, at(cm - kUp * 0.08f), LevelBuilder::_cyl_shape(1.6f, 0.16f));
  deck->set_name("MastPlatform");
  deck->set_meta("hint", eng::Variant(std::string(kMastHint)));
  still(deck, WorldKit::cylinder(1.6f, 0.16f, 16), Transform3D(), C_PLANK_B);
  for (int k = -2; k <= 2; ++k)
    still(deck, WorldKit::box(Vector3(0.02f, 0.02f, 2.0f * std::sqrt(1.6f * 1.6f - 0.3f * 0.3f * float(k * k)))),
          Transform3D(b, side * (0.55f * float(k)) + kUp * 0.08f), C_WOOD_DARK, false);
  for (int k = 0; k < 6; ++k) {
    const Vector3 out = radial(float(k) * kTau / 6.0f);
    rod(g, cm + out * 1.35f - kUp * 0.16f, cm + out * 0.8f - kUp * 0.9f, 0.05f, C_WOOD_DARK);
  }

  // Rails both sides, a grabbable beam on each and an invisible fence under it.
  for (float s : {-1.42f, 1.42f}) {
    const Vector3 base = cm + side * s;
    const Vector3 back = base - along * 0.85f;
    const Vector3 front = base + along * 0.85f;
    post(g, back, 0.05f, 1.0f, C_WOOD_DARK);
    post(g, front, 0.05f, 1.0f, C_WOOD_DARK);
    // The beams run along the crossing at both sides, so the ends where the trolleys arrive and
    // leave stay open.
    eng::StaticBody* rail = WorldKit::beam(g, back + kUp * 1.0f, front + kUp * 1.0f, 0.045f, C_WOOD, true,
                                           WorldKit::OUTLINE_HOLD, false);
    rail->set_name("MastRail");
    rail->set_meta("hint", eng::Variant(std::string(kRailHint)));
    // Fills the space from the deck up to 0.95 m, just under the beam, whose lower side is at
    // 0.955 m. Without it the opening between the two posts would have no collider.
    WorldKit::collider_box(g, Vector3(0.08f, 0.95f, 1.7f), Transform3D(b, base + kUp * 0.475f))->set_name("MastFence");
  }

  // The lamp pole with its red light, and the board facing the platform.
  const Vector3 foot = cm + side * 1.3f - along * 0.25f;
  post(g, foot, 0.06f, 3.5f, C_IRON)->set_name("MastLamp");
  rod(g, foot + kUp * 1.1f, foot - side * 0.4f + along * 0.3f, 0.03f, C_IRON);
  rod(g, foot + kUp * 1.1f, foot - side * 0.4f - along * 0.3f, 0.03f, C_IRON);
  LevelBuilder::_glow(g, WorldKit::sphere(0.14f, 10, 5), at(foot + kUp * 3.5f), Color(1.0f, 0.25f, 0.2f), 3.0f);
  auto* light = g->make_child<FlickerLight>("MastLight");
  // Set 0.2 m above the centre of the glowing ball, whose radius is 0.14 m, so the light source is
  // outside the ball.
  light->set_position(foot + kUp * 3.7f);
  light->color = Color(1.0f, 0.4f, 0.3f);
  light->range = 7.0f;
  light->base_energy = 1.2f;
  light->amount = 0.2f;
  // Puts the board's front, +z, toward the middle of the platform, with its width along the
  // crossing.
  const Basis facing(along, kUp, -side);
  const Vector3 board = foot - side * 0.07f + kUp * 1.55f;
  still(g, WorldKit::box(Vector3(1.5f, 0.62f, 0.05f)), Transform3D(facing, board), Color(0.86f, 0.66f, 0.42f));
  // The board is 5 cm thick, so 3 cm from its centre puts the text 5 mm in front of its face; any
  // closer than 2.5 cm would bury it in the wood.
  ControlLabel* label = WorldKit::label(g, kMastBoard, Transform3D(facing, board - side * 0.03f), 34.0f);
  label->set_name("MastBoard");
  label->fit_width = 0.92f * 1.5f;
  label->fit();
}

// --- route -----------------------------------------------------------------------------------

void Vorn2::_route() {
  route = std::make_unique<SpiralRoute>(*lb);
  // The angles and base heights come from _body(), so the route is laid on the faces as they were
  // really turned.
  route->use_mountain(CENTER, std::vector<Tier>(TIERS.begin(), TIERS.end()), tier_yaw, tier_base);
  route->camp_ids = {{LAND_TIER, std::string(GearCatalog::VORN2_CAMP_IDS[0])},
                     {4, std::string(GearCatalog::VORN2_CAMP_IDS[1])}};
  route->tier_label_offset = TIER_LABEL;
  route->seed = ROUTE_SEED;
  // A generator of its own keeps the route's draws apart from the scenery's: extra planks or bands
  // do not change the climb.
  route->rng.seed(ROUTE_SEED);
  route->root = root->make_child<eng::Node3D>("Route_Vorn2Spiral");
  route->current = route->root;
  SpiralRoute& r = *route;

  const SpiralRoute::LedgeRadii lr = r.ledge_radii(LAND_TIER, phi_land);
  r.camp(LAND_TIER, phi_land + 1.0f / lr.outer, "Тросовая полка", "← дальше: маятники и камнепад");
  if (const SpiralRoute::CampRecord* rec = r.camp_record(LAND_TIER))
    if (Checkpoint* cp = land_checkpoint.get())
      cp->campfire = eng::Handle<Campfire>(dynamic_cast<Campfire*>(rec->fire.get()));

  // Lengths along a ledge become angles when divided by its radius: 3.2 m on a 16 m radius is 0.2
  // rad. The route starts on one side of the landing, while the camp stands 1 m to the other.
  float phi = phi_land - 3.2f / lr.inner;
  const std::span<const Seg> recipes[] = {kTier3, kTier4, kTier5};
  // Recipes are picked by t - 3, so TOP_TIER may not pass 5 without another entry in the table.
  // Each tier starts from the angle where the one before topped out.
  for (int t = 3; t <= TOP_TIER; ++t) {
    r.start_tier(t, phi);
    for (const Seg& entry : recipes[t - 3]) r._run(entry);
    r.fill("ice");
    phi = r.seg_topout();
    // The last tier gets no ledge camp or shortcut ladder, and phi stays untouched, so summit_phi
    // is exactly the angle at which the climber comes up.
    if (t == TOP_TIER) break;
    const SpiralRoute::LedgeRadii rr = r.ledge_radii(t, phi);
    if (t == 4) r.camp(4, phi, "Игольное ушко", "← дальше: к флагу на вершине!");
    r.shortcut_ladder(t, phi - 6.2f / rr.outer, eng::fmt("Лестница яруса %d", t + TIER_LABEL));
    phi -= 0.3f / rr.inner;
  }
  summit_phi = phi;
}

// --- summit camp -----------------------------------------------------------------------------

void Vorn2::_summit() {
  SpiralRoute& r = *route;
  eng::Node3D* g = r.group("Summit2");
  const float y = top_y(TOP_TIER);
  const Vector3 u = radial(summit_phi);
  const Vector3 tg(std::cos(summit_phi), 0.0f, -std::sin(summit_phi));
  const Basis frame(tg, kUp, u);
  const Vector3 c = CENTER + kUp * y;

  // The ring starts 2.5 m above the top of the tier below and reaches 14 m over the summit, so it
  // covers the end of the climb as well as the top.
  auto zone = WindZone::summit_ring("Vorn2Wind", CENTER, top_y(TOP_TIER - 1) + 2.5f, y + 14.0f, 16.0f);
  zone->set_position(c);
  WindZone* ring = g->add_child(std::move(zone));
  r.add_mech("wind", ring);

  auto made = std::make_unique<Vorn2Summit>("Vorn2Summit");
  made->set_transform(Transform3D(frame, c + kUp * 0.01f));
  made->wind = eng::Handle<WindZone>(ring);
  Vorn2Summit* top = g->add_child(std::move(made));
  // The wind is handed over before this call. The cairn takes its draws from the shared generator,
  // so a change in their number would alter all the snow that follows.
  top->build(*lb, rng);
  summit = eng::Handle<Vorn2Summit>(top);

  const float yaw = summit_phi + kPi;
  auto fire_made = std::make_unique<Campfire>("Campfire_V2C");
  fire_made->camp_id = std::string(GearCatalog::VORN2_CAMP_IDS[2]);
  fire_made->title = std::string(SUMMIT_TITLE);
  fire_made->tier = TOP_TIER + TIER_LABEL;
  // world() uses the summit's own transform, so the point is right only once that has been set.
  // Fire and checkpoint are placed from the same constants and turn together with the boardwalk.
  const Vector3 fire_at = top->world(Vorn2Summit::FIRE_P);
  fire_made->set_position(fire_at);
  fire_made->spawn_point = top->world(Vorn2Summit::SPAWN_P) + kUp * 0.7f;
  fire_made->spawn_yaw = yaw;
  Campfire* fire = g->add_child(std::move(fire_made));
  // Raised by half of its 0.24 m height, so the cylinder stands on the ground at the fire's point.
  WorldKit::static_body(g, at(fire_at + kUp * 0.12f), LevelBuilder::_cyl_shape(0.62f, 0.24f))->set_name("Campfire");

  auto cp = std::make_unique<Checkpoint>("Vorn2Checkpoint");
  cp->checkpoint_name = fire->title;
  cp->size = Vector3(4.6f, 2.5f, 3.0f);
  // The same 0.7 m lift that the fire's spawn point has, so the checkpoint and the fire bring the
  // player back to one spot.
  cp->spawn_offset = Vector3(0.0f, 0.7f, 0.0f);
  cp->spawn_yaw = yaw;
  cp->campfire = eng::Handle<Campfire>(fire);
  cp->set_transform(Transform3D(frame, top->world(Vorn2Summit::SPAWN_P)));
  g->add_child(std::move(cp));

  top->set_fire(fire);
  summit_spawn = fire->spawn_point;
  r.waypoint(SUMMIT_WAYPOINT, summit_spawn + kUp * 0.02f, yaw);
  // Registered before _snow() runs, which asks blocked() about every lump and so leaves the camp's
  // surroundings free.
  r.keepout(c, 5.0f);
}

// --- snow ------------------------------------------------------------------------------------

void Vorn2::_snow() {
  eng::Node3D* g = root->make_child<eng::Node3D>("Snow");
  std::vector<Transform3D> lumps;
  std::vector<Transform3D> icicles;
  for (int t = 2; t <= TOP_TIER; ++t) {
    const Tier& tier = TIERS[std::size_t(t)];
    const float sides = float(tier.sides);
    const float top = tier.radius * LevelBuilder::TAPER;
    for (int k = 0; k < tier.sides; ++k) {
      for (float o : {-0.28f, 0.24f}) {
        const float a = tier_yaw[std::size_t(t)] + (float(k) + 0.5f + o) * kTau / sides;
        // Follows the straight edge of the face instead of a circle. With 12 sides and a 20 m top
        // radius the middle of a face is 19.32 m out, and a lump 8.4 degrees aside of it sits at
        // 19.53 m.
        const float dist = top * std::cos(kPi / sides) / std::cos(o * kTau / sides);
        // The centre is sunk 0.42 m below the rim. Half heights run from 0.55 to 1.0 m, so between
        // 0.13 and 0.58 m shows above the edge.
        const Vector3 p = CENTER + radial(a) * dist + kUp * (top_y(t) - 0.42f);
        const float r = rng.randf_range(1.1f, 2.0f);
        // The size is drawn first because the test needs it. A blocked lump skips the two icicle
        // draws, so moving a keepout can change the sizes of the lumps after it.
        if (blocked(p, 1.6f * r + 0.6f, 3.5f)) continue;
        lumps.emplace_back(Basis(kUp, a).scaled_local(Vector3(1.6f * r, 0.5f * r, 0.45f * r)), p);
        if (rng.randf() < 0.5f) {
          const float len = rng.randf_range(0.5f, 1.3f);
          // Only the length is scaled, so short and long icicles are equally thick. The offset of
          // half the length plus 0.15 m hangs the root 0.15 m below the lump's centre, whatever
          // the length.
          icicles.emplace_back(Basis().scaled_local(Vector3(1.0f, len, 1.0f)),
                               p + radial(a) * 0.25f - kUp * (len * 0.5f + 0.15f));
        }
      }
    }
  }
  batch(g, "SnowLumps", WorldKit::faceted(*WorldKit::sphere(1.0f, 8, 5)), C_SNOW, std::move(lumps));
  // A unit cone, point down.
  batch(g, "Icicles", WorldKit::faceted(*WorldKit::cylinder(0.0f, 1.0f, 6, 0.08f)), C_ICE, std::move(icicles));
}

// --- clean-up of the main world's decoration -------------------------------------------------

void Vorn2::_clean_decor() {
  eng::Node3D* decor = lb->_decor.get();
  // A world without decoration has nothing to clear.
  if (!decor) return;
  std::vector<eng::Node*> gone;
  // Trees on this mountain's foot or under the mast. The mast is measured across the ground:
  // its top is far above any tree.
  if (auto* trees = decor->get_node_as<eng::Node3D>("Trees")) {
    for (const auto& child : trees->children())
      if (auto* tree = dynamic_cast<eng::Node3D*>(child.get())) {
        const Vector3 p = tree->global_position();
        // The 9.5 m is the needle's 7 m foot radius plus the same 2.5 m margin used around the
        // mountain.
        if (hdist(p, CENTER) < TIERS[0].radius + 2.5f || hdist(p, mast_top) < 9.5f) gone.push_back(tree);
      }
    // Removal waits until the search is over, because taking children out would disturb the list
    // being walked. The trees are redrawn afterwards, and only if some were removed.
    for (eng::Node* n : gone) trees->remove_child(n);
    if (!gone.empty()) StartNature::redraw_trees(*lb);
  }
  // Nothing of the ledge's rocks and drips stands on the zip station.
  gone.clear();
  for (const auto& child : decor->children()) {
    const std::string& name = child->name();
    if (!name.starts_with("LedgeRock") && !name.starts_with("SnowDrip")) continue;
    if (auto* n = dynamic_cast<eng::Node3D*>(child.get())) {
      const Vector3 p = n->global_position();
      // The height check matters as much as the distance: rocks on ledges far below may share the
      // station's ground position and have to stay.
      if (std::abs(p.y - p0.y) <= 2.5f && hdist(p, p0) < 3.6f) gone.push_back(n);
    }
  }
  for (eng::Node* n : gone) decor->remove_child(n);
}

}  // namespace tez
