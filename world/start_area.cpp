/*
 * Builds the playable start of the level: the boulder, the bars, the deck, the cliff with its
 * roof, the first shelf, the training spots, the camp and the mine. Each builder makes a named
 * group under the route or the decoration node, fills it through WorldKit and LevelBuilder
 * helpers, and in most cases ends with _settle, which marks the finished meshes static. The
 * builders share the level's cliff_z, its random stream and the handles to the base checkpoint and
 * fire. boulder() has to run before base_camp(), which links the two, and a changed call order
 * also changes the random numbers each builder draws.
 */
#include "world/start_area.h"

#include <cmath>
#include <memory>

#include "engine/render/omni_light_3d.h"
#include "engine/render/primitive_mesh.h"
#include "game/game_flow.h"
#include "world/belay_ring.h"
#include "world/camera_zone.h"
#include "world/campfire.h"
#include "world/checkpoint.h"
#include "world/level_builder.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Color;
using eng::Transform3D;
using eng::Vector3;
using K = Hold::Kind;

constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);
constexpr Vector3 kFront(0.0f, 0.0f, 1.0f);

constexpr float LIP_RADIUS = 0.07f;
constexpr float BAR_RADIUS = 0.07f;
constexpr Color C_METAL{0.75f, 0.77f, 0.82f};
constexpr Color C_IRON{0.36f, 0.36f, 0.42f};
constexpr Color C_DARK{0.07f, 0.05f, 0.06f};

// A hold of the tables: kind, point on the wall, width (<= 0: the kind's own), hard.
struct HoldSpot {
  K kind;
  float x, y;
  float width;
  // In table_hold this selects the colour and nothing else; how a hold grips comes from its kind.
  bool hard;
};

// Station 1's face at z = 10, left to right: jugs, a knob, crimps.
constexpr HoldSpot BOULDER_HOLDS[] = {
    {K::JUG, -2.2f, 1.3f, 0.0f, false},  {K::JUG, -2.2f, 2.15f, 0.0f, false}, {K::KNOB, 0.0f, 1.75f, 0.0f, false},
    {K::CRIMP, 2.2f, 1.4f, 0.0f, true}, {K::CRIMP, 2.2f, 2.3f, 0.0f, true},
};
// Bars over the stream: z and height, first to last.
constexpr float BARS[][2] = {{5.4f, 4.3f}, {4.4f, 4.3f}, {3.4f, 4.3f}, {2.0f, 4.3f}, {0.5f, 4.3f}, {-2.5f, 4.5f}};
// Tier 0's face from the deck up to the roof.
constexpr HoldSpot CLIFF_HOLDS[] = {
    {K::JUG, -0.55f, 4.85f, 0.0f, false}, {K::JUG, 0.55f, 4.95f, 0.0f, false}, {K::KNOB, -0.35f, 5.75f, 0.0f, false},
    {K::JUG, 0.45f, 6.6f, 0.0f, false},   {K::CRIMP, -0.4f, 7.35f, 0.0f, true}, {K::JUG, 0.3f, 7.95f, 0.0f, false},
};
// Under the roof: x and distance out from the face.
constexpr float ROOF_JUGS[][2] = {{-0.3f, 0.55f}, {0.3f, 1.5f}, {-0.3f, 2.45f}, {0.3f, 3.4f}, {0.0f, 4.0f}};
// The roof's lip and front jug use literal heights and distances (9.22, 8.9, 4.35) that fit these
// values, so a change here has to be carried over to cliff_and_roof(). ROOF_OUT also has to stay
// beyond the last of the ROOF_JUGS, at 4.0.
constexpr float ROOF_BOTTOM = 8.6f;
constexpr float ROOF_TOP = 9.2f;
constexpr float ROOF_OUT = 4.4f;
constexpr HoldSpot ABOVE_ROOF[] = {{K::JUG, -0.4f, 10.35f, 0.0f, false}, {K::JUG, 0.4f, 11.15f, 0.0f, false}};

// The signs of the start area.
struct SignSpot {
  const char* text;
  Vector3 at;
  float yaw_deg;
  eng::Vector2 board;
};

// The ramp from the ground to the deck's gate.
constexpr Vector3 DECK_RAMP_LOW{12.5f, 0.0f, -6.0f};
// Both ends share one z, which _ramp_support relies on. The ramp climbs 3.6 over 8.5, about 23
// degrees.
constexpr Vector3 DECK_RAMP_HIGH{4.0f, 3.6f, -6.0f};
constexpr float DECK_RAMP_WIDTH = 2.4f;
constexpr float DECK_RAMP_THICKNESS = 0.25f;

Hold* table_hold(eng::Node* parent, const HoldSpot& s, float wall_z, eng::Pcg32& rng) {
  return WorldKit::hold(parent, s.kind, Vector3(s.x, s.y, wall_z), kFront,
                        s.hard ? LevelBuilder::C_HOLD_HARD : LevelBuilder::C_HOLD, rng, s.width);
}

// A grabbable bar that can also be stood on.
Hold* bar(eng::Node* parent, const Vector3& a, const Vector3& b, float radius, const Color& color) {
  // The cast is unchecked. It relies on the grip flag being true; timber passes false and keeps
  // the plain body instead.
  return static_cast<Hold*>(WorldKit::beam(parent, a, b, radius, color, true, WorldKit::OUTLINE_HOLD, true));
}

// A post, frame or brace: collision, no grip.
eng::StaticBody* timber(eng::Node* parent, const Vector3& a, const Vector3& b, float radius,
                        const Color& color = LevelBuilder::C_WOOD_DARK) {
  return WorldKit::beam(parent, a, b, radius, color, false, WorldKit::OUTLINE_PROP);
}

void sign(LevelBuilder& w, const SignSpot& s) {
  // Signs hang under the decoration node and not in a station's group, so the station's own
  // _settle would miss them and each is settled here. The position is therefore also in that
  // node's space.
  StartArea::_settle(WorldKit::sign_post(w._decor.get(), s.at, s.yaw_deg, s.text, s.board));
}

}  // namespace

void StartArea::_settle(eng::Node* node) {
  // Returning here skips the node's whole subtree, so the meshes of fires and rings keep their own
  // setting. A null node is accepted, which lets callers pass on a helper's result directly.
  if (!node || dynamic_cast<Campfire*>(node) || dynamic_cast<BelayRing*>(node)) return;
  if (auto* mesh = dynamic_cast<eng::MeshInstance3D*>(node)) mesh->set_static(true);
  // Meshes added after this walk are not marked, so builders call it once the group is complete.
  for (const auto& child : node->children()) _settle(child.get());
}

eng::Node3D* StartArea::_station(const char* name) { return _w._route->make_child<eng::Node3D>(name); }

Hold* StartArea::_lip(eng::Node* parent, const Vector3& a, const Vector3& b) {
  auto* h = static_cast<Hold*>(WorldKit::beam(parent, a, b, LIP_RADIUS, LevelBuilder::C_HOLD, true,
                                               WorldKit::OUTLINE_HOLD, false));
  // The beam becomes a lip afterwards, and the grip multiplier is set with the kind because it is
  // a separate field.
  h->kind = K::LIP;
  h->grip_multiplier = Hold::default_multiplier(K::LIP);
  return h;
}

void StartArea::_camera_zone(eng::Node* parent, const Vector3& center, const Vector3& size, float extra) {
  auto zone = std::make_unique<CameraZone>();
  zone->size = size;
  zone->extra_distance = extra;
  zone->set_position(center);
  // Ownership passes to the parent here, so size, distance and position are set before the move.
  parent->add_child(std::move(zone));
}

// --- station 1 -------------------------------------------------------------------------------

void StartArea::boulder() {
  eng::Node3D* g = _station("1_Boulder");
  const Color rock = LevelBuilder::C_ROUTE_ROCK;
  // The box spans x from -5 to 5 and z from 6 to 10 with its top at y = 3. The strata, the hold
  // table, the ramp and the lip all repeat these faces as numbers and have to move with it.
  WorldKit::solid_box(g, Vector3(10.0f, 3.0f, 4.0f), WorldKit::xf(Vector3(0.0f, 1.5f, 8.0f)), rock);
  _w._strata(g, Vector3(0.0f, 1.5f, 10.0f), 10.0f, 3.0f, kFront, rock.darkened(0.14f));
  _w._strata(g, Vector3(-5.0f, 1.5f, 8.0f), 4.0f, 3.0f, Vector3(-1.0f, 0.0f, 0.0f), rock.darkened(0.14f));
  // The ramp meets the top edge at x = 5, giving a walk up the side that has no strata.
  WorldKit::ramp(g, Vector3(13.5f, 0.0f, 8.0f), Vector3(5.0f, 3.0f, 8.0f), 4.0f, 0.5f, rock.darkened(0.08f));
  for (const HoldSpot& s : BOULDER_HOLDS) table_hold(g, s, 10.0f, _w._rng);
  // With a radius of 0.07, the centre at z = 9.93 brings the lip's front flush with the face at z
  // = 10.
  _lip(g, Vector3(-4.6f, 3.02f, 9.93f), Vector3(4.6f, 3.02f, 9.93f));
  sign(_w, {"1. ВАЛУН\nЛКМ/ПКМ — хват\nW — шаг ногами\nSpace у кромки — вылезти", Vector3(-4.2f, 0.0f, 12.5f), 20.0f,
            eng::Vector2(1.9f, 1.0f)});
  // The handle is kept because base_camp() later attaches its fire to this checkpoint.
  _w.base_checkpoint = eng::Handle<Checkpoint>(_w._checkpoint("Базовый лагерь", BASE_CHECKPOINT, Vector3(4.0f, 2.5f, 4.0f)));
  _settle(g);
}

// --- station 2 -------------------------------------------------------------------------------

void StartArea::bars() {
  eng::Node3D* g = _station("2_Bars");
  auto strap = WorldKit::box(Vector3(0.05f, 0.5f, 0.05f));
  for (const auto& b : BARS) {
    // The gaps along z grow from 1.0 to 1.4, 1.5 and finally 3.0, and the last bar is also 0.2
    // higher, so the row ends with its longest leap.
    const float z = b[0], y = b[1];
    bar(g, Vector3(-1.6f, y, z), Vector3(1.6f, y, z), BAR_RADIUS, LevelBuilder::C_WOOD);
    // The straps hang just outside the bar's ends at 1.6 and rise 0.5 from the bar towards the
    // side beams.
    for (float x : {-1.66f, 1.66f})
      WorldKit::add_mesh(g, strap, WorldKit::xf(Vector3(x, y + 0.25f, z)), LevelBuilder::C_WOOD_DARK, 0.01f);
  }
  for (float x : {-1.75f, 1.75f}) {
    timber(g, Vector3(x, 4.75f, 5.95f), Vector3(x, 4.75f, -3.3f), 0.11f);
    // The posts end at 4.86, the top of the side beam: its axis at 4.75 plus its radius of 0.11.
    for (float z : {5.85f, 1.2f, -3.2f}) timber(g, Vector3(x, 0.0f, z), Vector3(x, 4.86f, z), 0.12f);
    for (float z : {5.85f, -3.2f}) timber(g, Vector3(x, 0.6f, z), Vector3(x, 4.3f, 1.2f), 0.06f);
  }
  // The zone covers z from -3.5 to 6.5, the whole frame with a small margin at both ends.
  _camera_zone(g, Vector3(0.0f, 4.0f, 1.5f), Vector3(6.0f, 7.0f, 10.0f), 1.3f);
  sign(_w, {"2. ПЕРЕКЛАДИНЫ\nWASD — раскачка\nSpace — прыжок-динамо", Vector3(-3.6f, 3.0f, 6.6f), 0.0f,
            eng::Vector2(1.9f, 0.85f)});
  _settle(g);
}

// --- the prospectors' deck -------------------------------------------------------------------

void StartArea::_railing(eng::Node* parent, const Vector3& a, const Vector3& b) {
  const Vector3 d = b - a;
  const float length = glm::length(d);
  // The negated test rejects coinciding points and also a NaN length, before the division below.
  if (!(length > 1e-4f)) return;
  const Vector3 along = d / length;
  // The cross product needs a rail that is not vertical, since a vertical one would give a zero
  // vector to normalize. The basis is square only for level rails, which is what deck() passes.
  const Vector3 side = glm::normalize(glm::cross(kUp, along));
  // One box blocks the whole run, so the handrail and posts below are added as looks on top of it.
  // Its local z lies along the rail, and it is raised by half its height to stand on the line from
  // a to b.
  WorldKit::collider_box(parent, Vector3(0.12f, 1.0f, length),
                         Transform3D(Basis(side, kUp, along), (a + b) * 0.5f + kUp * 0.5f));
  WorldKit::stick(parent, a + kUp * 0.9f, b + kUp * 0.9f, 0.05f, LevelBuilder::C_WOOD, WorldKit::OUTLINE_PROP * 0.5f);
  // This keeps gaps below 1.5 and yields at least one, so the division in the loop cannot hit
  // zero. A rail of 3.2 gives 3 gaps of about 1.07.
  const int gaps = static_cast<int>(std::floor(length / 1.5f)) + 1;
  auto post = WorldKit::cylinder(0.05f, 0.95f, 8);
  // The inclusive bound puts a post at both ends, one more than there are gaps.
  for (int i = 0; i <= gaps; ++i) {
    const Vector3 at = a + d * (static_cast<float>(i) / static_cast<float>(gaps));
    WorldKit::add_mesh(parent, post, WorldKit::xf(at + kUp * 0.475f), LevelBuilder::C_WOOD_DARK,
                             WorldKit::OUTLINE_PROP * 0.5f);
  }
}

// Under the deck's ramp at x: two legs at its sides and a cross beam under it. A support whose
// place falls on the mine's track moves just clear of the sleepers, so no leg stands on the
// rails or in the cart.
void StartArea::_ramp_support(eng::Node* parent, float x) {
  const float clear = TRACK_HALF_WIDTH + 0.2f;
  // The shift comes before the height is worked out, so a moved support still meets the slope at
  // its new place. An x exactly on MINE_X goes to the far side.
  if (std::abs(x - MINE_X) < clear) x = x < MINE_X ? MINE_X - clear : MINE_X + clear;
  const Vector3 run = DECK_RAMP_HIGH - DECK_RAMP_LOW;
  const float t = (x - DECK_RAMP_LOW.x) / run.x;
  // The ramp's thickness is measured square to its slope, so its vertical depth is larger: 0.25 /
  // 0.921 is about 0.27. At x = 9.3125, t is 0.375, the surface is at 1.35 and the underside near
  // 1.08.
  const float slope_cos = std::abs(run.x) / glm::length(run);
  const float under = DECK_RAMP_LOW.y + run.y * t - DECK_RAMP_THICKNESS / slope_cos;
  const float half = DECK_RAMP_WIDTH * 0.5f - 0.15f;
  const float z = DECK_RAMP_LOW.z;
  // Lowering the beam by its own radius of 0.07 lets it touch the underside from below.
  const float beam_y = under - 0.07f;
  for (float dz : {-half, half}) timber(parent, Vector3(x, 0.0f, z + dz), Vector3(x, beam_y, z + dz), 0.08f);
  // The extra 0.08 is the legs' radius, so the beam ends level with their outer sides.
  timber(parent, Vector3(x, beam_y, z - half - 0.08f), Vector3(x, beam_y, z + half + 0.08f), 0.07f);
}

void StartArea::deck() {
  eng::Node3D* g = _station("3_Deck");
  const float cliff = _w.cliff_z;
  const float depth = DECK_FRONT_Z - cliff;
  const float mid_z = (DECK_FRONT_Z + cliff) * 0.5f;
  // A single box with its top at DECK_TOP is what bodies stand on. The planks are meshes without
  // collision, so their gaps and sideways jitter cannot be felt.
  WorldKit::collider_box(g, Vector3(2.0f * DECK_HALF_WIDTH, 0.3f, depth),
                         WorldKit::xf(Vector3(0.0f, DECK_TOP - 0.15f, mid_z)));
  auto plank = WorldKit::box(Vector3(8.1f, 0.16f, 0.47f));
  int i = 0;
  // Planks 0.47 deep at steps of 0.5 leave gaps of 0.03. The loop follows cliff_z, and each plank
  // draws one random number, so a deck of another depth shifts what later builders draw.
  for (float z = -3.25f; z > cliff + 0.2f; z -= 0.5f, ++i) {
    const float across = _w._rng.randf_range(-0.05f, 0.05f);
    WorldKit::add_mesh(g, plank, WorldKit::xf(Vector3(across, DECK_TOP - 0.08f, z)),
                             i % 2 == 0 ? LevelBuilder::C_PLANK_A : LevelBuilder::C_PLANK_B);
  }
  const float post_top = 3.35f;
  for (float x : {-3.8f, 0.0f, 3.8f})
    for (float z : {-2.8f, mid_z, cliff + 0.4f}) timber(g, Vector3(x, 0.0f, z), Vector3(x, post_top, z), 0.14f);
  // The outer rows are braced from the feet of the front and back posts up to the middle post; the
  // centre row has none.
  for (float x : {-3.8f, 3.8f}) {
    timber(g, Vector3(x, 0.4f, -2.8f), Vector3(x, post_top - 0.2f, mid_z), 0.07f);
    timber(g, Vector3(x, 0.4f, cliff + 0.4f), Vector3(x, post_top - 0.2f, mid_z), 0.07f);
  }
  const float hx = DECK_HALF_WIDTH;
  _railing(g, Vector3(-hx, DECK_TOP, DECK_FRONT_Z), Vector3(-hx, DECK_TOP, cliff));
  // The right side is railed in two pieces, leaving the opening between GATE_FRONT_Z and
  // GATE_BACK_Z for the ramp. The front edge gets no rail, so the deck stays open towards the
  // bars.
  _railing(g, Vector3(hx, DECK_TOP, DECK_FRONT_Z), Vector3(hx, DECK_TOP, GATE_FRONT_Z));
  _railing(g, Vector3(hx, DECK_TOP, GATE_BACK_Z), Vector3(hx, DECK_TOP, cliff));

  WorldKit::ramp(g, DECK_RAMP_LOW, DECK_RAMP_HIGH, DECK_RAMP_WIDTH, DECK_RAMP_THICKNESS, LevelBuilder::C_PLANK_B);
  // These fractions are the middles of four equal quarters. They give x = 11.4375, 9.3125, 7.1875
  // and 5.0625 before any shift away from the track.
  for (float f : {0.125f, 0.375f, 0.625f, 0.875f})
    _ramp_support(g, DECK_RAMP_LOW.x + (DECK_RAMP_HIGH.x - DECK_RAMP_LOW.x) * f);

  _w._checkpoint("Настил старателей", Vector3(0.0f, DECK_TOP, -6.5f), Vector3(6.0f, 2.5f, 4.0f));
  sign(_w, {"3. КОЗЫРЁК\nВис без опоры = маятник\nShift — подтянуться", Vector3(-3.2f, DECK_TOP, -4.2f), 0.0f,
            eng::Vector2(1.9f, 0.85f)});

  // The lamp: a warm light over the deck's back, its bulb hanging from an arm on a post.
  const Vector3 bulb(2.8f, 5.0f, -9.5f);
  auto* light = g->make_child<eng::OmniLight3D>("DeckLamp");
  light->set_position(bulb);
  light->color = Color(1.0f, 0.8f, 0.5f);
  light->energy = 0.8f;
  light->range = 7.0f;
  // The light and the visible bulb are separate nodes, so both are placed from the same point.
  _w._glow(g, WorldKit::sphere(0.12f, 10, 6), WorldKit::xf(bulb), Color(1.0f, 0.82f, 0.45f), 3.0f);
  const Vector3 foot(2.8f, DECK_TOP, -10.3f);
  const Vector3 top(2.8f, 5.4f, -10.3f);
  timber(g, foot, top, 0.06f);
  WorldKit::stick(g, top, Vector3(bulb.x, top.y, bulb.z), 0.03f, LevelBuilder::C_WOOD_DARK, 0.01f);
  // The wire ends 0.1 above the bulb's centre, inside its radius of 0.12, so no gap shows.
  WorldKit::stick(g, Vector3(bulb.x, top.y, bulb.z), bulb + kUp * 0.1f, 0.008f, C_IRON, 0.0f, 4);
  _settle(g);
}

// --- station 3 -------------------------------------------------------------------------------

void StartArea::cliff_and_roof() {
  eng::Node3D* g = _station("4_CliffAndRoof");
  const float cliff = _w.cliff_z;
  for (const HoldSpot& s : CLIFF_HOLDS) table_hold(g, s, cliff, _w._rng);
  // The slab starts 0.3 behind the face, so it is sunk into the rock and its back is not left
  // lying on the cliff's surface.
  const float roof_back = cliff - 0.3f;
  const float roof_front = cliff + ROOF_OUT;
  WorldKit::solid_box(g, Vector3(6.0f, ROOF_TOP - ROOF_BOTTOM, roof_front - roof_back),
                      WorldKit::xf(Vector3(0.0f, (ROOF_BOTTOM + ROOF_TOP) * 0.5f, (roof_front + roof_back) * 0.5f)),
                      LevelBuilder::C_ROUTE_ROCK.darkened(0.05f));
  // These jugs face straight down from the underside. They run from 0.55 to 4.0 out from the face
  // in steps of 0.95, with a shorter last step of 0.6.
  for (const auto& r : ROOF_JUGS)
    WorldKit::hold(g, K::JUG, Vector3(r[0], ROOF_BOTTOM, cliff + r[1]), -kUp, LevelBuilder::C_HOLD, _w._rng, 0.5f);
  // This jug sits on the front face at mid-height between 8.6 and 9.2 and is wider than the
  // others, linking the underside to the lip above.
  WorldKit::hold(g, K::JUG, Vector3(0.0f, 8.9f, roof_front), kFront, LevelBuilder::C_HOLD, _w._rng, 0.9f);
  _lip(g, Vector3(-2.6f, 9.22f, cliff + 4.35f), Vector3(2.6f, 9.22f, cliff + 4.35f));
  for (const HoldSpot& s : ABOVE_ROOF) table_hold(g, s, cliff, _w._rng);
  // The second lip belongs to the shelf at y = 12.0, where first_shelf() puts its checkpoint; it
  // lies 0.02 above that, as the boulder's does above its top.
  _lip(g, Vector3(-3.0f, 12.02f, cliff - 0.05f), Vector3(3.0f, 12.02f, cliff - 0.05f));
  _camera_zone(g, Vector3(0.0f, 8.5f, cliff + 3.5f), Vector3(9.0f, 10.0f, 8.0f), 1.8f);
  _settle(g);
}

void StartArea::cliff_ring() {
  eng::Node3D* g = _station("4b_CliffRing");
  const float cliff = _w.cliff_z;
  // This group is not passed to _settle, which would in any case stop at a BelayRing.
  _w._ring(g, "Кольцо у козырька", Vector3(1.0f, 6.05f, cliff), kFront, Vector3(0.9f, 4.3f, cliff + 1.4f), 0.0f);
}

void StartArea::first_shelf() {
  _station("5_Shelf");
  const float cliff = _w.cliff_z;
  // The checkpoint lies 2.6 behind the line of the face, so it is reached after climbing over the
  // top lip.
  _w._checkpoint("Первая полка", Vector3(0.0f, 12.0f, cliff - 2.6f), Vector3(6.0f, 2.5f, 3.0f));
  sign(_w, {"ПЕРВАЯ ПОЛКА\nСпираль · участок 1 →\nE — пристегнуться к кольцу", Vector3(-2.4f, 12.0f, cliff - 3.4f),
            0.0f, eng::Vector2(2.0f, 0.85f)});
}

void StartArea::training_bars() {
  eng::Node3D* g = _station("Training");
  // Only y and z of these vectors are read; the x of 0 is a filler, and the bars' span along x is
  // fixed below.
  for (const auto& b : {Vector3(0.0f, 1.85f, 17.0f), Vector3(0.0f, 2.6f, 14.0f)}) {
    bar(g, Vector3(-10.6f, b.y, b.z), Vector3(-7.4f, b.y, b.z), 0.06f, C_METAL);
    // The posts stand 0.1 beyond the bar's ends and rise 0.15 above it.
    for (float x : {-10.7f, -7.3f}) timber(g, Vector3(x, 0.0f, b.z), Vector3(x, b.y + 0.15f, b.z), 0.09f, C_METAL.darkened(0.2f));
  }
  sign(_w, {"ТУРНИК\nвис, раскачка,\nподтягивание", Vector3(-12.2f, 0.0f, 16.0f), 40.0f, eng::Vector2(1.5f, 0.75f)});
  _settle(g);
}

// --- base camp, mine and scaffold ------------------------------------------------------------

void StartArea::base_camp() {
  auto* camp = _w._decor->make_child<eng::Node3D>("Camp");
  // From here on, positions of the camp's children are relative to this point; the fire at (-3, 0,
  // -3) ends up at (5.5, 0, 17).
  camp->set_position(Vector3(8.5f, 0.0f, 20.0f));

  auto* tent = WorldKit::collider_box(camp, Vector3(2.2f, 1.4f, 2.8f), WorldKit::xf(Vector3(0.0f, 0.7f, 0.0f), Vector3(0.0f, -25.0f, 0.0f)));
  tent->set_name("Tent");
  // The canvas is a child of the rotated collider, so it turns with it. Its centre is at 0.7 +
  // 0.15 = 0.85, half its height of 1.7, so it rests on the ground.
  WorldKit::add_mesh(tent, eng::PrimitiveMesh::prism(Vector3(2.4f, 1.7f, 2.8f)), WorldKit::xf(Vector3(0.0f, 0.15f, 0.0f)),
                     Color(0.98f, 0.45f, 0.32f), WorldKit::OUTLINE_PROP);
  // The flap straddles the tent's front at 1.4 and stands out by 0.015, which prevents two faces
  // in one plane from flickering.
  WorldKit::add_mesh(tent, eng::PrimitiveMesh::prism(Vector3(0.7f, 1.0f, 0.02f)), WorldKit::xf(Vector3(0.0f, -0.2f, 1.405f)),
                     Color(0.4f, 0.16f, 0.14f));

  auto fire = std::make_unique<Campfire>("Campfire_Base");
  fire->camp_id = std::string(Campfire::BASE_ID);
  fire->title = "Базовый лагерь";
  fire->big = true;
  fire->lit = true;
  fire->spawn_point = GameFlow::BASE_SPAWN;
  fire->spawn_yaw = 0.0f;
  fire->set_position(Vector3(-3.0f, 0.0f, -3.0f));
  // The camp now owns the fire, and base is a plain pointer for making the handles below.
  Campfire* base = camp->add_child(std::move(fire));
  _w.base_fire = eng::Handle<Campfire>(base);
  // If boulder() has not run yet, the handle is empty and the link is skipped without any message.
  if (Checkpoint* cp = _w.base_checkpoint.get()) cp->campfire = eng::Handle<Campfire>(base);

  timber(camp, Vector3(-4.6f, 0.2f, -2.0f), Vector3(-4.2f, 0.2f, -4.2f), 0.2f, LevelBuilder::C_WOOD);
  timber(camp, Vector3(-2.0f, 0.2f, -1.4f), Vector3(-0.6f, 0.2f, -2.6f), 0.2f, LevelBuilder::C_WOOD);
  const Color crate(0.8f, 0.58f, 0.34f);
  // Each pair is a position and a rotation in degrees. The crates are 0.7 cubes: two rest on the
  // ground at 0.35, and the third at 1.05 stands on them.
  const Vector3 crates[][2] = {{{2.0f, 0.35f, 1.2f}, {0.0f, 10.0f, 0.0f}},
                               {{2.7f, 0.35f, 0.4f}, {0.0f, -12.0f, 0.0f}},
                               {{2.3f, 1.05f, 0.8f}, {0.0f, 30.0f, 0.0f}}};
  for (const auto& c : crates) WorldKit::solid_box(camp, Vector3(0.7f), WorldKit::xf(c[0], c[1]), crate, WorldKit::OUTLINE_PROP);
  auto* barrel = WorldKit::static_body(camp, WorldKit::xf(Vector3(1.6f, 0.45f, -1.2f)), LevelBuilder::_cyl_shape(0.35f, 0.9f));
  WorldKit::add_mesh(barrel, WorldKit::cylinder(0.35f, 0.9f, 12), Transform3D(), Color(0.6f, 0.38f, 0.22f), WorldKit::OUTLINE_PROP);
  // The hoops are 0.01 wider in radius than the barrel, so they show around it.
  for (float y : {-0.3f, 0.3f})
    WorldKit::add_mesh(barrel, WorldKit::cylinder(0.36f, 0.05f, 12), WorldKit::xf(Vector3(0.0f, y, 0.0f)), C_IRON);

  sign(_w, {"ТЕЗ-0: СПИРАЛЬ\nОбсерватория — 162 м ↑", Vector3(-3.0f, 0.0f, 15.5f), -15.0f, eng::Vector2(1.8f, 0.7f)});
  _settle(camp);
}

void StartArea::mine_and_scaffold() {
  const float cliff = _w.cliff_z;
  auto* mine = _w._decor->make_child<eng::Node3D>("MineEntrance");
  // With the origin on the face, local z reads as the distance out from the cliff.
  mine->set_position(Vector3(MINE_X, 0.0f, cliff));
  const Color wood = LevelBuilder::C_WOOD_DARK;
  WorldKit::add_mesh(mine, WorldKit::box(Vector3(2.6f, 3.0f, 0.02f)), WorldKit::xf(Vector3(0.0f, 1.5f, 0.01f)), C_DARK);
  for (float x : {-1.4f, 1.4f}) timber(mine, Vector3(x, 0.0f, 0.15f), Vector3(x, 3.3f, 0.15f), 0.13f, wood);
  timber(mine, Vector3(-1.6f, 3.2f, 0.15f), Vector3(1.6f, 3.2f, 0.15f), 0.14f, wood);
  // The track: sleepers every 0.85 m and two rails on them, 7.5 m out from the face.
  auto sleeper = WorldKit::box(Vector3(2.0f * TRACK_HALF_WIDTH, 0.08f, 0.22f));
  // Nine sleepers run from 0.4 to 7.2, inside the 7.5 length of the rails.
  for (int k = 0; k < 9; ++k)
    WorldKit::add_mesh(mine, sleeper, WorldKit::xf(Vector3(0.0f, 0.04f, 0.4f + 0.85f * static_cast<float>(k))), wood);
  // The rails' undersides are at 0.115 - 0.035 = 0.08, exactly the top of the sleepers.
  for (float x : {-0.45f, 0.45f})
    WorldKit::add_mesh(mine, WorldKit::box(Vector3(0.06f, 0.07f, 7.5f)), WorldKit::xf(Vector3(x, 0.115f, 3.75f)), C_IRON);
  // The cart stands on the track under the deck's ramp.
  auto* cart = WorldKit::solid_box(mine, Vector3(1.0f, 0.6f, 1.3f), WorldKit::xf(Vector3(0.0f, 0.55f, 5.0f)),
                                   Color(0.45f, 0.47f, 0.52f), WorldKit::OUTLINE_PROP);
  cart->set_name("MineCart");
  // The cylinder is turned 90 degrees about z so that its axle lies across the track. The wheels
  // are placed from the cart's centre, not from the mine's origin.
  auto wheel = WorldKit::cylinder(0.12f, 0.06f, 10);
  for (float x : {-0.48f, 0.48f})
    for (float z : {-0.4f, 0.4f})
      WorldKit::add_mesh(cart, wheel, WorldKit::xf(Vector3(x, -0.25f, z), Vector3(0.0f, 0.0f, 90.0f)), C_IRON);
  // The lump is centred on the cart's top face, so its lower half disappears into the solid box
  // and the rest looks like a load.
  WorldKit::add_mesh(cart, WorldKit::faceted(*WorldKit::sphere(0.22f, 6, 3)), WorldKit::xf(Vector3(0.08f, 0.3f, 0.0f)),
                           Color(0.35f, 0.33f, 0.36f));
  // Boarded up: two boards crossed and one level board, the sign, and a collider.
  auto board = WorldKit::box(Vector3(3.1f, 0.24f, 0.05f));
  for (float a : {34.0f, -34.0f})
    WorldKit::add_mesh(mine, board, WorldKit::xf(Vector3(0.0f, 1.5f, 0.06f), Vector3(0.0f, 0.0f, a)), LevelBuilder::C_WOOD);
  // The layers step outwards: crossed boards at 0.06, this board at 0.1 with its front at 0.125,
  // and the lettering at 0.13, so none of them hides the text.
  WorldKit::add_mesh(mine, WorldKit::box(Vector3(2.9f, 0.34f, 0.05f)), WorldKit::xf(Vector3(0.0f, 2.55f, 0.1f)),
                           LevelBuilder::C_PLANK_A);
  WorldKit::label(mine, "ЗАВАЛЕНО", WorldKit::xf(Vector3(0.0f, 2.55f, 0.13f)), 56.0f, Color(0.95f, 0.9f, 0.8f));
  // The boards are meshes without collision; this box alone closes the doorway between the posts.
  WorldKit::collider_box(mine, Vector3(2.7f, 3.0f, 0.2f), WorldKit::xf(Vector3(0.0f, 1.5f, 0.1f)));

  auto* scaffold = _w._decor->make_child<eng::Node3D>("Scaffold");
  // The floors are 2.4 deep, so this offset leaves 0.2 between their back edge and the cliff.
  scaffold->set_position(Vector3(-9.5f, 0.0f, cliff + 1.4f));
  for (float x : {-1.5f, 1.5f})
    for (float z : {-1.0f, 1.0f}) timber(scaffold, Vector3(x, 0.0f, z), Vector3(x, 12.4f, z), 0.12f, wood);
  float below = 0.0f;
  // Each h is the walking surface, with the box centred half its thickness lower. The brace starts
  // 0.3 above the previous floor, which below remembers: from 0.3 to 2.75, then from 3.3 to 5.95.
  // below therefore changes only after the brace is built.
  for (float h : {3.0f, 6.2f, 9.4f, 12.2f}) {
    WorldKit::solid_box(scaffold, Vector3(3.4f, 0.15f, 2.4f), WorldKit::xf(Vector3(0.0f, h - 0.075f, 0.0f)),
                        LevelBuilder::C_PLANK_A, WorldKit::OUTLINE_PROP * 0.5f);
    timber(scaffold, Vector3(-1.5f, below + 0.3f, 1.0f), Vector3(1.5f, h - 0.25f, 1.0f), 0.06f, wood);
    below = h;
  }
  _settle(mine);
  _settle(scaffold);
}

// --- practice area ---------------------------------------------------------------------------

void StartArea::practice() {
  eng::Node3D* g = _station("Practice");
  // The centre is lower than the radius, so the sphere is partly sunk and its collision shape tops
  // out at 1.8.
  const Vector3 center(-13.5f, 0.45f, 6.5f);
  const float r = 1.35f;
  auto* dome = WorldKit::static_body(g, WorldKit::xf(center), LevelBuilder::_sphere_shape(r));
  dome->set_name("SloperBoulder");
  // The mesh is flattened to 0.95 in height while the collision shape stays a full sphere, so the
  // two differ slightly near the top.
  WorldKit::add_mesh(dome, WorldKit::sphere(r, 20, 10), Transform3D(Basis::from_scale(Vector3(1.0f, 0.95f, 1.0f)), Vector3(0.0f)),
                     LevelBuilder::C_SLOPER.darkened(0.12f), WorldKit::OUTLINE_PROP * 0.5f);
  for (const Vector3& d : {Vector3(-0.45f, 0.3f, 0.84f), Vector3(0.4f, 0.55f, 0.73f), Vector3(0.0f, 0.88f, 0.47f)}) {
    // The directions are not quite of unit length. Normalizing puts each sloper exactly on the
    // radius and gives it a proper outward normal; the last one lands at a height of about 1.64.
    const Vector3 n = glm::normalize(d);
    _w._sloper(g, center + r * n, n, 0.26f);
  }
  const Vector3 a(-17.4f, 2.15f, 10.5f), b(-13.6f, 1.8f, 10.5f);
  auto* log = static_cast<Hold*>(WorldKit::beam(g, a, b, 0.11f, LevelBuilder::C_WET_LOG, true, WorldKit::OUTLINE_HOLD, true));
  // The beam is made like any other grip bar and becomes a wet one through these fields. The log
  // also drops from 2.15 to 1.8 along its length.
  log->surface = Hold::Surface::SLIPPERY;
  log->slide_speed = 0.1f;
  WorldKit::recolor(log, LevelBuilder::C_WET_LOG, WorldKit::OUTLINE_HOLD, 0.85f, 0.3f);
  // The posts stand 0.3 behind the log and rise 0.25 above its ends, leaving its front free for
  // the hands.
  for (const Vector3& end : {a, b}) timber(g, Vector3(end.x, 0.0f, end.z - 0.3f), Vector3(end.x, end.y + 0.25f, end.z - 0.3f), 0.09f);
  sign(_w, {"ТРЕНИРОВКА\nпокатый валун · мокрое бревно\nC — магнезия на ладони", Vector3(-10.6f, 0.0f, 9.4f), 35.0f,
            eng::Vector2(1.9f, 0.85f)});
  _settle(g);
}

}  // namespace tez
