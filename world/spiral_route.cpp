/*
 * Lays a climbing route round a tiered mountain as scene nodes and records. build() takes an angle
 * from tier to tier: start_tier() turns it into a cursor (face fr, x cx, height cy), the recipe's
 * segments and fill() carry the cursor up, and seg_topout() returns the angle of the exit, from
 * which camp and shortcuts are set. The builders share that cursor, the node current that receives
 * their pieces and one seeded rng, so group() has to come before the pieces and the order of calls
 * shapes the result. The summit comes last because it reads the waypoints recorded on the way.
 */
#include "world/spiral_route.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "engine/core/variant.h"
#include "engine/render/mesh_instance_3d.h"
#include "world/level_builder.h"
#include "world/mech/mechanism.h"
#include "world/mech/wobbly_rock.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Color;
using eng::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTau = 2.0f * kPi;
constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);

constexpr Color C_PLAQUE{0.86f, 0.66f, 0.42f, 1.0f};
constexpr Color C_LANTERN_CORE{1.0f, 0.75f, 0.35f, 1.0f};
constexpr Color C_LANTERN_BOX{0.2f, 0.18f, 0.17f, 1.0f};
constexpr float kPlankOutline = 0.012f;
constexpr float kRockOutline = 0.02f;
constexpr const char* kIceHint = "Лёд скользит — натри руки (C) и не задерживайся";

using Seg = SpiralRoute::Segment;
using Kind = SpiralRoute::SegKind;

// The method that lays each kind, in SegKind order.
using SegMethod = void (SpiralRoute::*)(const Seg&);
// Aggregate initialisation fills a missing tail with null pointers without a compile error, so a
// new SegKind needs its method added here at the same position.
constexpr std::array<SegMethod, SpiralRoute::SEG_KIND_COUNT> kMethods{
    &SpiralRoute::seg_climb,     &SpiralRoute::seg_trapeze,  &SpiralRoute::seg_rotten,   &SpiralRoute::seg_boards,
    &SpiralRoute::seg_sinkers,   &SpiralRoute::seg_hoist,    &SpiralRoute::seg_twin,     &SpiralRoute::seg_hooks,
    &SpiralRoute::seg_cradle,    &SpiralRoute::seg_wheel,    &SpiralRoute::seg_pipes,    &SpiralRoute::seg_waterfall,
    &SpiralRoute::seg_wind,      &SpiralRoute::seg_icicles,  &SpiralRoute::seg_pendulum, &SpiralRoute::seg_rockfall,
    &SpiralRoute::seg_ice_bridge,
};

const Seg kTier2[] = {Seg::climb(4.5f, "pegs"), Seg::of(Kind::TRAPEZE), Seg::of(Kind::ROTTEN),
                      Seg::climb(5.0f, "mixed"), Seg::of(Kind::BOARDS)};
const Seg kTier3[] = {Seg::climb(5.0f, "wobbly"), Seg::of(Kind::BOARDS), Seg::sized(Kind::WATERFALL, 4.5f),
                      Seg::of(Kind::ROTTEN), Seg::sized(Kind::PIPES, 7.0f)};
const Seg kTier4[] = {Seg::of(Kind::HOIST), Seg::sized(Kind::PIPES, 6.0f), Seg::counted(Kind::SINKERS, 4),
                      Seg::of(Kind::TWIN)};
const Seg kTier5[] = {Seg::climb(4.0f, "pegs"), Seg::hooks(9.0f, 4.0f, false), Seg::cradle(8.0f, 4.0f),
                      Seg::hooks(7.5f, 3.5f, true), Seg::climb(3.0f, "mixed")};
const Seg kTier6[] = {Seg::climb(4.0f, "pegs"), Seg::wheel(2.8f, "wheel"), Seg::sized(Kind::WATERFALL, 4.0f),
                      Seg::wheel(2.4f, "gear"), Seg::wheel(2.6f, "wheel")};
const Seg kTier7[] = {Seg::climb(4.5f, "wobbly"), Seg::wheel(2.0f, "gear"), Seg::counted(Kind::SINKERS, 2),
                      Seg::hooks(3.5f, 2.0f, true), Seg::sized(Kind::WIND, 6.3f), Seg::climb(4.0f, "ice")};
const Seg kTier8[] = {Seg::of(Kind::ICICLES), Seg::climb(4.5f, "ice")};

// Node names may not hold path and meta characters.
std::string node_name(std::string_view title) {
  std::string out(title);
  for (char& c : out)
    if (c == '/' || c == ':' || c == '.' || c == '@' || c == '%' || c == '"') c = '_';
  return out.empty() ? std::string("Group") : out;
}

eng::Transform3D at(const eng::Basis& basis, const Vector3& origin) { return eng::Transform3D(basis, origin); }

}  // namespace

std::span<const SpiralRoute::Segment> SpiralRoute::recipe(int tier) {
  switch (tier) {
    case 2: return kTier2;
    case 3: return kTier3;
    case 4: return kTier4;
    case 5: return kTier5;
    case 6: return kTier6;
    case 7: return kTier7;
    case 8: return kTier8;
    default: return {};
  }
}

// The tier tables are copied, so later changes in the builder do not reach the route, while lb is
// kept as a plain pointer and the builder has to outlive the route's use of it.
SpiralRoute::SpiralRoute(LevelBuilder& builder) : MC(LevelBuilder::MOUNTAIN_CENTER), lb(&builder) {
  tiers.assign(LevelBuilder::TIERS.begin(), LevelBuilder::TIERS.end());
  tier_yaw.assign(builder.tier_yaw.begin(), builder.tier_yaw.end());
  tier_base.assign(builder.tier_base.begin(), builder.tier_base.end());
  for (std::size_t i = 0; i < kMethods.size(); ++i)
    segment_builders[i] = [method = kMethods[i]](SpiralRoute& route, const Segment& entry) { (route.*method)(entry); };
}

SpiralRoute::~SpiralRoute() = default;

// Replaces the copied geometry, not the builder's own. The three lists are indexed by tier
// together, so they need the same length, and the call belongs before build(), which reads them
// throughout.
void SpiralRoute::use_mountain(const Vector3& centre, std::vector<Tier> new_tiers, std::vector<float> yaws,
                               std::vector<float> bases) {
  MC = centre;
  tiers = std::move(new_tiers);
  tier_yaw = std::move(yaws);
  tier_base = std::move(bases);
}

std::string SpiralRoute::camp_id(int t) const {
  auto it = camp_ids.find(t);
  return it != camp_ids.end() ? it->second : eng::fmt("t%d", t);
}

// --- geometry --------------------------------------------------------------------------------

FaceFrame SpiralRoute::frame(int t, int k) const {
  const Tier& row = tiers[std::size_t(t)];
  return FaceFrame::create(t, k, tier_yaw[std::size_t(t)], tier_base[std::size_t(t)], row.radius, row.height,
                           row.sides, MC);
}

FaceFrame SpiralRoute::face_at_angle(int t, float phi) const {
  // Face k covers the angles from the tier's yaw plus k spans to one span more. With 8 sides and
  // yaw 0, phi = -0.1 wraps to 6.183, which divided by 0.7854 gives 7.87, so it is face 7.
  const int n = tiers[std::size_t(t)].sides;
  const float span = kTau / float(n);
  // Just right of corner 0 the wrap may round up to a full turn, which is face 0 again.
  const int k = int(std::floor(eng::wrap(phi - tier_yaw[std::size_t(t)], 0.0f, kTau) / span)) % n;
  return frame(t, k);
}

float SpiralRoute::top_y(int t) const { return tier_base[std::size_t(t)] + tiers[std::size_t(t)].height; }

// Distances from the mountain's axis to the ledge's inner wall and to its outer edge at angle phi.
// A face is flat, so its distance is the apothem at its middle and grows by 1 / cos of the angle
// from there: an apothem of 10 m gives 11.55 m at 30 degrees off. The top tier has no wall above
// it, and its inner radius is 0.
SpiralRoute::LedgeRadii SpiralRoute::ledge_radii(int t, float phi) const {
  const float y = top_y(t);
  auto radius = [&](int of) {
    const FaceFrame f = face_at_angle(of, phi);
    return f.ap(y) / std::cos(eng::wrap_angle(phi - f.alpha));
  };
  return LedgeRadii{t >= _top_tier() ? 0.0f : radius(t + 1), radius(t)};
}

// Angles run from +z towards +x: phi = 0 gives (0, 0, 1) and a quarter turn gives (1, 0, 0).
// tangent() is the derivative, so it points to growing phi, which is also growing x on a face.
Vector3 SpiralRoute::radial(float phi) { return Vector3(std::sin(phi), 0.0f, std::cos(phi)); }

Vector3 SpiralRoute::tangent(float phi) { return Vector3(std::cos(phi), 0.0f, -std::sin(phi)); }

Vector3 SpiralRoute::ledge_point(int t, float phi, float r) const { return MC + radial(phi) * r + kUp * top_y(t); }

// --- records ---------------------------------------------------------------------------------

eng::Node3D* SpiralRoute::group(std::string_view title) {
  current = root->add_child(std::make_unique<eng::Node3D>(node_name(title)));
  return current;
}

void SpiralRoute::keepout(const Vector3& point, float radius) { keepouts.push_back(Keepout{point, radius}); }

void SpiralRoute::waypoint(std::string_view name, const Vector3& point, float yaw) {
  waypoints.push_back(Waypoint{std::string(name), point, yaw});
}

void SpiralRoute::add_mech(std::string_view kind, eng::Node* node) {
  auto it = mechs.find(kind);
  if (it == mechs.end()) it = mechs.emplace(std::string(kind), std::vector<eng::Handle<eng::Node>>{}).first;
  it->second.emplace_back(node);
}

const SpiralRoute::Waypoint* SpiralRoute::find_waypoint(std::string_view name) const {
  for (auto it = waypoints.rbegin(); it != waypoints.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

std::vector<const SpiralRoute::Waypoint*> SpiralRoute::waypoints_named(std::string_view name) const {
  std::vector<const Waypoint*> out;
  for (const Waypoint& w : waypoints)
    if (w.name == name) out.push_back(&w);
  return out;
}

const SpiralRoute::CampRecord* SpiralRoute::camp_record(int t) const {
  auto it = camp_info.find(t);
  return it == camp_info.end() ? nullptr : &it->second;
}

std::vector<eng::Node*> SpiralRoute::mechs_of(std::string_view kind) const {
  std::vector<eng::Node*> out;
  auto it = mechs.find(kind);
  if (it == mechs.end()) return out;
  for (const auto& h : it->second)
    if (eng::Node* n = h.get()) out.push_back(n);
  return out;
}

const SpiralRoute::DeckRecord* SpiralRoute::find_deck(std::string_view title) const {
  for (const DeckRecord& d : decks)
    if (d.title == title) return &d;
  return nullptr;
}

// --- the driver ------------------------------------------------------------------------------

void SpiralRoute::build() {
  // Seeding here makes repeated builds draw the same random numbers. The builders share this one
  // generator, so an extra draw in one of them shifts the planks, rock bands and holds laid after
  // it.
  rng.seed(seed);
  eng::Node* parent = lb->_route ? static_cast<eng::Node*>(lb->_route.get()) : static_cast<eng::Node*>(lb);
  root = parent->add_child(std::make_unique<eng::Node3D>("Route_Spiral"));
  current = root;

  // The shortcuts below the spiral, on the faces that look at the start area.
  {
    const FaceFrame f0 = frame(0, 0);
    eng::Node3D* g = group("T0_shortcut_cradle");
    _cradle_at(g, f0, -12.8f, 0.0f, top_y(0), "Люлька к Первой полке", eng::Vector2(1.3f, 1.2f));
    const FaceFrame f1 = frame(1, 0);
    shortcut_ladder(1, f1.angle_of_x(-11.0f, top_y(1)), "Лестница к Второй полке");
  }

  // Where the first spiral section ends: world x -4.2, 1.45 m in from tier 1's top edge.
  const float z_top = LevelBuilder::_tier1_face_z(26.0f);
  float phi = std::atan2(-4.2f, z_top - 1.45f - MC.z);

  for (int t = 2; t <= 8 && t < int(tiers.size()); ++t) {
    start_tier(t, phi);
    for (const Segment& entry : recipe(t)) _run(entry);
    fill(t >= 7 ? "ice" : "mixed");
    phi = seg_topout();
    if (t > 7) continue;

    camp(t, phi, CAMPS[std::size_t(t)], NEXT_TEXTS[std::size_t(t)]);
    const LedgeRadii lr = ledge_radii(t, phi);
    // The camp spreads from the exit towards growing angles, so the shortcuts go 6.2 m the other
    // way. The metres are taken on the ledge's outer edge: with an outer radius of 31 m that is
    // 0.2 rad.
    const float phi_s = phi - 6.2f / lr.outer;
    if (t % 2 == 1)
      shortcut_ladder(t, phi_s, eng::fmt("Лестница яруса %d", t));
    else
      shortcut_cradle(t, phi_s, eng::fmt("Люлька яруса %d", t));
    for (const LiftSpot& spot : LIFT_SPOTS)
      if (spot.tier == t) counterweight_lift(t, phi_s + spot.s / lr.outer, eng::fmt("Противовес яруса %d", t));
    for (const GearTeamCache& record : GearCatalog::TEAM_CACHES)
      if (record.tier == t) team_cache(record);
    // The next tier starts 0.3 m to the left of the exit, measured on its own wall, which is the
    // inner radius of this ledge.
    phi -= 0.3f / lr.inner;
  }
  _summit(phi);
}

// --- cursor ----------------------------------------------------------------------------------

void SpiralRoute::start_tier(int t, float phi) {
  tier = t;
  seg = 0;
  fr = face_at_angle(t, phi);
  cy = tier_base[std::size_t(t)];
  // The start lies 0.3 m left of the given angle or 1 m in from the right corner, whichever is
  // further left. The route then works towards smaller x until corner() takes it to the next face.
  cx = std::min(fr.x_at_angle(phi, cy) - 0.3f, fr.hw(cy) - 1.0f);
}

// Makes sure that a segment w wide and rise high has room to the left of the cursor, turning the
// corner if it has not. It has to run before a segment reads fr or cx, since corner() changes
// both. One turn is tried: a segment too wide for the next face as well is reported, and the
// cursor stays on that face.
void SpiralRoute::fit(float w, float rise) {
  // A segment that ends on the limit itself fits; the margin absorbs rounding.
  constexpr float kOnLimit = 1e-4f;
  // The smaller half-width of the two heights counts, as the face can narrow upwards. With 6.0 m
  // and 5.8 m the limit is -5.5, so from cx = -2 a width of 3.5 m still fits and 3.6 m turns the
  // corner. It is a lambda because the second test must use the new face.
  auto limit = [&] { return -std::min(fr.hw(cy), fr.hw(cy + rise)) + 0.3f; };
  if (cx - w >= limit() - kOnLimit) return;
  corner();
  if (cx - w >= limit() - kOnLimit) return;
  eng::Log::warning("SpiralRoute: сегмент %.1f м не помещается на грани яруса %d", w, fr.tier);
}

// Carries the floor round the left edge of the face at the cursor's height: a deck over what is
// left of this face, a prism across the corner and a 1.2 m deck on the next face, at whose left
// end the cursor then stands. The height does not change.
void SpiralRoute::corner() {
  const float y = cy;
  const FaceFrame f2 = fr.left();
  const float hw = fr.hw(y);
  group(eng::fmt("T%d_corner_%d", tier, seg));
  ++seg;

  if (cx + hw > 0.05f) deck(fr, -hw, cx + 0.2f, y, 2.0f);

  // The floor round the edge, from 0.4 m inside the tier's edge to where the deck fronts meet.
  const float half_turn = kPi / float(fr.n);
  const float phi_c = fr.alpha - half_turn;
  const Vector3 u = radial(phi_c);
  // Both deck fronts run 2 m out from their faces and meet on the corner's bisector, at the
  // apothem plus 2 m over cos(half_turn). With 8 sides and an apothem of 10 m that is 12 / 0.924 =
  // 12.99 m, and the inner point lies at 10.82 - 0.4 = 10.42 m.
  const Vector3 c_out = MC + u * ((fr.ap(y) + 2.0f) / std::cos(half_turn)) + kUp * y;
  const Vector3 v_in = MC + u * (fr.ap(y) / std::cos(half_turn) - 0.4f) + kUp * y;
  const Vector3 e1 = fr.p(-hw, y, 2.0f);
  const Vector3 e2 = f2.p(f2.hw(y), y, 2.0f);
  const std::array<Vector3, 4> outline{v_in, e1, c_out, e2};
  prism(outline, 0.16f, LevelBuilder::C_PLANK_A.darkened(0.05f));

  const Vector3 lift(0.0f, 0.02f, 0.0f);
  const Vector3 c_lip = c_out - u * 0.04f + lift;
  const Vector3 e1_lip = e1 - fr.nh * 0.04f + lift;
  lip(e1_lip + glm::normalize(c_lip - e1_lip) * 0.02f, c_lip);
  lip(c_lip, e2 - f2.nh * 0.04f + lift);

  if (y > fr.base + 1.2f) {
    const float ys = y - 1.5f;
    const Vector3 foot = MC + u * fr.radius_at(ys) + kUp * ys;
    fix(WorldKit::stick(current, foot, c_out - u * 0.2f - kUp * 0.2f, 0.08f, LevelBuilder::C_WOOD_DARK));
  }

  const float x2 = f2.hw(y) - 1.2f;
  deck(f2, x2, f2.hw(y), y, 2.0f);

  const Vector3 mid = (c_out + v_in) * 0.5f;
  waypoint(eng::fmt("T%d угол", tier), mid + kUp * 0.72f, phi_c);
  keepout(mid, 2.5f);

  fr = f2;
  cx = x2;
}

std::string SpiralRoute::sec_name(std::string_view text) const {
  return eng::fmt("%d.%d %s", shown_tier(), seg, text);
}

void SpiralRoute::_run(const Segment& entry) {
  const int i = int(entry.kind);
  if (i < 0 || i >= SEG_KIND_COUNT) return;
  if (const SegmentBuilder& builder = segment_builders[std::size_t(i)]) builder(*this, entry);
}

void SpiralRoute::fill(std::string_view style) {
  // Heights are sums of metres in floats: a gap of FILL_GAP give or take rounding is no gap.
  constexpr float kRounding = 1e-4f;
  while (top_y(tier) - cy > FILL_GAP + kRounding) {
    const float before = cy;
    // Each column is asked for FILL_MAX at most and leaves FILL_LEAVE below the top for
    // seg_topout(). The test after it is written as !(cy > before) so that a column which adds no
    // height, or a NaN, ends the loop instead of repeating for ever.
    _run(Segment::climb(std::min(FILL_MAX, top_y(tier) - cy - FILL_LEAVE), style));
    if (!(cy > before)) {
      eng::Log::warning("SpiralRoute: колонна не подняла маршрут на ярусе %d, до верха осталось %.1f м", tier,
                        top_y(tier) - cy);
      return;
    }
  }
}

// Sets the climb from the cursor to the tier's top and returns the angle where it comes out, 0.8 m
// right of cx. The cursor stays where it was; start_tier() sets it again for the next tier.
float SpiralRoute::seg_topout() {
  group(eng::fmt("T%d_%d_topout", tier, seg));
  const float y = cy;
  const float yt = top_y(tier);
  const float x0 = cx + 0.8f;
  const Vector3 n = fr.normal();

  ring(eng::fmt("Кольцо под выходом %d", shown_tier()), fr.p(cx + 1.75f, y + 1.6f, 0.0f), n,
       fr.p(cx + 1.4f, y + 0.72f, 1.0f), fr.facing_yaw());

  const float lo = y + 1.3f;
  const float hi = yt - 0.42f;
  if (hi > lo) {
    // The holds are spaced 0.58 m at most. A span of 2 m gives ceil(3.45) = 4 rows, so 5 holds 0.5
    // m apart, counting both ends. When the top is 1.72 m or less above the floor no holds are
    // set, and the lip alone remains.
    const int rows = std::max(int(std::ceil((hi - lo) / 0.58f)), 1);
    for (int i = 0; i <= rows; ++i) {
      const float h = lo + (hi - lo) * (float(i) / float(rows));
      const float x = i % 2 == 0 ? x0 + 0.4f : x0 - 0.4f;
      const Hold::Kind kind = i % 3 == 2 ? Hold::Kind::KNOB : Hold::Kind::JUG;
      fix(WorldKit::hold(current, kind, fr.p(x, h, 0.0f), n, LevelBuilder::C_HOLD, rng));
    }
  }

  const float xa = std::max(cx - 0.5f, -fr.hw(yt) + 0.1f);
  lip(fr.p(xa, yt + 0.03f, 0.03f), fr.p(cx + 2.1f, yt + 0.03f, 0.03f), LevelBuilder::C_HOLD);

  const float phi_exit = fr.angle_of_x(x0, yt);
  keepout(fr.p(x0, yt, 0.0f), 3.0f);
  keepout(fr.p(x0, (y + yt) * 0.5f, 0.0f), 2.5f);
  return phi_exit;
}

// --- shared builders -------------------------------------------------------------------------

void SpiralRoute::fix(eng::Node* node) {
  if (!node) return;
  if (auto* mesh = dynamic_cast<eng::MeshInstance3D*>(node)) {
    mesh->set_static(true);
    return;
  }
  for (const auto& child : node->children())
    if (auto* mesh = dynamic_cast<eng::MeshInstance3D*>(child.get())) mesh->set_static(true);
}

eng::Transform3D SpiralRoute::upright(float x, float y, float z) const { return at(fr.flat(), fr.p(x, y, z)); }

std::shared_ptr<eng::Mesh> SpiralRoute::_box(const Vector3& size) {
  // Millimetres are fine enough to tell two pieces apart.
  const std::array<int, 3> key{int(std::lround(size.x * 1000.0f)), int(std::lround(size.y * 1000.0f)),
                               int(std::lround(size.z * 1000.0f))};
  auto& mesh = _boxes[key];
  if (!mesh) mesh = WorldKit::box(size);
  return mesh;
}

Hold* SpiralRoute::lip(const Vector3& a, const Vector3& b, const Color& color, float radius) {
  // The argument true asks beam() for a hold, and static_cast checks nothing, so the two have to
  // stay together. The kind is set afterwards, so the grip multiplier must be set to match.
  auto* h = static_cast<Hold*>(WorldKit::beam(current, a, b, radius, color, true, WorldKit::OUTLINE_HOLD, false));
  h->kind = Hold::Kind::LIP;
  h->grip_multiplier = Hold::default_multiplier(Hold::Kind::LIP);
  fix(h);
  return h;
}

Hold* SpiralRoute::lip(const Vector3& a, const Vector3& b) { return lip(a, b, LevelBuilder::C_WOOD); }

eng::StaticBody* SpiralRoute::solid_beam(const Vector3& a, const Vector3& b, float radius, const Color& color) {
  eng::StaticBody* body = WorldKit::beam(current, a, b, radius, color, false, 0.015f);
  fix(body);
  return body;
}

eng::StaticBody* SpiralRoute::solid_beam(const Vector3& a, const Vector3& b, float radius) {
  return solid_beam(a, b, radius, LevelBuilder::C_WOOD_DARK);
}

void SpiralRoute::deck(const FaceFrame& face, float xl, float xr, float y, float depth, std::string_view title) {
  if (xl > xr) std::swap(xl, xr);
  const float w = xr - xl;
  const float xm = (xl + xr) * 0.5f;
  const eng::Basis flat = face.flat();

  // The floor: from 0.25 m inside the face out to the depth, its top at y.
  WorldKit::collider_box(current, Vector3(w, 0.16f, depth + 0.25f),
                         at(flat, face.p(xm, y, (depth - 0.25f) * 0.5f) - kUp * 0.08f));

  // Planks are 0.42 m wide at most, gaps of 3 cm included: a 3 m deck gets ceil(7.14) = 8 at a
  // pitch of 0.375 m. The collider is the single box above, so the random lift of up to 6 mm shows
  // on the planks but leaves the floor level.
  const int n = std::max(int(std::ceil(w / 0.42f)), 1);
  const float pitch = w / float(n);
  const auto plank = _box(Vector3(pitch - 0.03f, 0.16f, depth + 0.22f));
  for (int i = 0; i < n; ++i) {
    const float lift = rng.randf_range(-0.006f, 0.006f);
    const float x = xl + (float(i) + 0.5f) * pitch;
    const Color& c = i % 2 == 0 ? LevelBuilder::C_PLANK_A : LevelBuilder::C_PLANK_B;
    fix(WorldKit::add_mesh(current, plank, at(flat, face.p(x, y - 0.08f + lift, (depth - 0.22f) * 0.5f)), c,
                           kPlankOutline));
  }

  if (y - face.base >= 1.2f) {
    fix(WorldKit::add_mesh(current, _box(Vector3(w, 0.12f, 0.12f)),
                           at(flat, face.p(xm, y - 0.22f, depth - 0.12f)), LevelBuilder::C_WOOD_DARK,
                           kPlankOutline));
    const int between = int(w / 2.4f);
    const int struts = 2 + between;
    for (int i = 0; i < struts; ++i) {
      const float x = (xl + 0.18f) + (w - 0.36f) * (float(i) / float(struts - 1));
      fix(WorldKit::stick(current, face.p(x, y - 1.35f, 0.0f), face.p(x, y - 0.2f, depth - 0.15f), 0.065f,
                          LevelBuilder::C_WOOD_DARK));
    }
  }

  lip(face.p(xl + 0.05f, y + 0.02f, depth - 0.04f), face.p(xr - 0.05f, y + 0.02f, depth - 0.04f));

  const Vector3 centre = face.p(xm, y, depth * 0.5f);
  keepout(centre, w * 0.5f + 0.8f);
  if (!title.empty())
    waypoint(title, face.p(xm, y + 0.72f, std::min(0.55f * depth, 1.2f)), face.facing_yaw());
  decks.push_back(DeckRecord{face.tier, face.k, xl, xr, y, depth, std::string(title), centre});
}

eng::StaticBody* SpiralRoute::prism(std::span<const Vector3> points, float thickness, const Color& color) {
  // The outline has to be convex: the mesh is a fan from the average of the points and the
  // collider is their convex hull, so a notch would be filled in the collider. Fewer than three
  // points give null.
  if (points.size() < 3) return nullptr;
  // Turn the outline so that its fan from the centroid faces up: the sign of its area decides,
  // not its first three points (which may lie on one line).
  std::vector<Vector3> top(points.begin(), points.end());
  Vector3 c(0.0f);
  for (const Vector3& p : top) c += p;
  c /= float(top.size());
  float area = 0.0f;
  for (std::size_t i = 0; i < top.size(); ++i) {
    const Vector3 a = top[i] - c;
    const Vector3 b = top[(i + 1) % top.size()] - c;
    // This is the y part of a × b, twice the signed area of one fan triangle seen from above. a =
    // (0, 0, 1) and b = (1, 0, 0) give +1, which faces up; a negative sum reverses the outline.
    area += a.z * b.x - a.x * b.z;
  }
  if (area < 0.0f) std::reverse(top.begin(), top.end());

  const Vector3 down = kUp * thickness;
  const Vector3 cb = c - down;
  eng::MeshArrays arrays;
  auto tri = [&](const Vector3& a, const Vector3& b, const Vector3& d) {
    arrays.positions.push_back(a);
    arrays.positions.push_back(b);
    arrays.positions.push_back(d);
  };
  for (std::size_t i = 0; i < top.size(); ++i) {
    const Vector3& a = top[i];
    const Vector3& b = top[(i + 1) % top.size()];
    tri(c, a, b);
    tri(cb, b - down, a - down);
    tri(a, b - down, b);
    tri(a, a - down, b - down);
  }
  const auto mesh = WorldKit::faceted(*eng::Mesh::make(std::move(arrays)));
  std::vector<Vector3> hull = top;
  for (const Vector3& p : top) hull.push_back(p - down);
  eng::StaticBody* body = WorldKit::static_body(current, eng::Transform3D(), eng::Shape::convex_hull(hull));
  fix(WorldKit::add_mesh(body, mesh, eng::Transform3D(), color, kPlankOutline));
  return body;
}

// Builds a rock block standing out from the face between y0 and y1, and returns the distance of
// its front from the mountain's axis, the kind of value face_hold() takes as rf. Unlike deck(), it
// does not swap its ends, so xl must be the smaller.
float SpiralRoute::buttress(const FaceFrame& face, float xl, float xr, float y0, float y1, float out) {
  // The front is one upright plane, set by the apothem 0.8 m above y0, while the back reaches 0.45
  // m behind the face at y1. Apothems of 20.0 m and 19.4 m with out = 1 give 21.0 and 18.95, a
  // block 2.05 m deep.
  const float rf = face.ap(y0 + 0.8f) + out;
  const float rb = face.ap(y1) - 0.45f;
  const Color tint = LevelBuilder::C_ROUTE_ROCK.darkened(rng.randf_range(0.0f, 0.1f));
  const float w = xr - xl;
  const float xm = (xl + xr) * 0.5f;
  const float ym = (y0 + y1) * 0.5f;
  const eng::Basis flat = face.flat();
  fix(WorldKit::solid_box(current, Vector3(w, y1 - y0, rf - rb), at(flat, face.q(xm, ym, (rf + rb) * 0.5f)), tint,
                          kRockOutline));

  const int rows = std::max(int((y1 - y0) / 0.55f), 1);
  const Color band = tint.darkened(0.18f);
  for (int row = 0; row < rows; ++row) {
    const float h = y0 + (float(row) + 0.5f) * (y1 - y0) / float(rows) + rng.randf_range(-0.06f, 0.06f);
    const float len = w * rng.randf_range(0.25f, 0.6f);
    const float x = rng.randf_range(xl + len * 0.5f, xr - len * 0.5f);
    const float th = rng.randf_range(0.035f, 0.07f);
    fix(WorldKit::add_mesh(current, WorldKit::box(Vector3(len, th, 0.03f)), at(flat, face.q(x, h, rf + 0.01f)), band,
                           0.0f, false));
  }

  // Height picks the cap's colour. Grass darkens from 0.05 at 60 m to 0.30 at 140 m, and snow
  // blends in from 95 m to 125 m: at 110 m it is grass darkened by about 0.21, mixed half and half
  // with snow.
  const float grass = 0.05f + 0.25f * std::clamp((y1 - 60.0f) / 80.0f, 0.0f, 1.0f);
  const float snow = std::clamp((y1 - 95.0f) / 30.0f, 0.0f, 1.0f);
  const Color g = LevelBuilder::C_GRASS.darkened(grass);
  const Color cap = g.lerp(C_SNOW, snow);
  const float r_cap = face.ap(y1) - 0.05f;
  fix(WorldKit::add_mesh(current, WorldKit::box(Vector3(w + 0.06f, 0.08f, rf + 0.03f - r_cap)),
                         at(flat, face.q(xm, y1 + 0.005f, (rf + 0.03f + r_cap) * 0.5f)), cap, 0.0f, false));

  lip(face.q(xl + 0.06f, y1 + 0.02f, rf - 0.04f), face.q(xr - 0.06f, y1 + 0.02f, rf - 0.04f), LevelBuilder::C_HOLD);
  keepout(face.q(xm, ym, rf), w * 0.5f + 1.0f);
  return rf;
}

BelayRing* SpiralRoute::ring(std::string_view title, const Vector3& point, const Vector3& normal, const Vector3& spawn,
                             float yaw) {
  return lb->_ring(current, std::string(title), point, normal, spawn, yaw);
}

BelayRing* SpiralRoute::ring_here(std::string_view title, float offset, float depth) {
  const float x = cx + offset;
  return ring(title, fr.p(x, cy + 1.65f, 0.0f), fr.normal(), fr.p(x + 0.2f, cy + 0.7f, depth), fr.facing_yaw());
}

void SpiralRoute::plaque(const FaceFrame& face, float x, float y, std::string_view text, const eng::Vector2& size) {
  const eng::Basis wall = face.wall();
  const Vector3 centre = face.p(x, y, 0.035f);
  fix(WorldKit::add_mesh(current, _box(Vector3(size.x, size.y, 0.05f)), at(wall, centre), C_PLAQUE,
                         WorldKit::OUTLINE_PROP * 0.6f));
  const auto rivet = WorldKit::sphere(0.025f, 8, 4);
  for (float side : {-1.0f, 1.0f}) {
    const Vector3 p = centre + wall.x() * (side * (size.x * 0.5f - 0.08f)) + wall.y() * (size.y * 0.5f - 0.08f) +
                      wall.z() * 0.025f;
    fix(WorldKit::add_mesh(current, rivet, eng::Transform3D(p), C_IRON, 0.0f, false));
  }
  ControlLabel* label = WorldKit::label(current, std::string(text), at(wall, centre + wall.z() * 0.03f), 36.0f);

  // Long lines get smaller letters, so every wording stays on the board.
  label->fit_width = 0.92f * size.x;
  label->fit();
}

void SpiralRoute::lantern(const FaceFrame& face, float x, float y) {
  const Vector3 wall_point = face.p(x, y, 0.0f);
  const Vector3 end = face.p(x, y, 0.32f);
  fix(WorldKit::stick(current, wall_point, end, 0.02f, C_IRON, 0.0f, 6));
  const eng::Basis flat = face.flat();
  fix(WorldKit::add_mesh(current, _box(Vector3(0.14f, 0.2f, 0.14f)), at(flat, end - kUp * 0.14f),
                         C_LANTERN_BOX, 0.01f));
  fix(lb->_glow(current, _box(Vector3(0.09f, 0.12f, 0.09f)), at(flat, end - kUp * 0.14f), C_LANTERN_CORE,
                2.2f));
}

Hold* SpiralRoute::peg(const Vector3& point, const Vector3& normal, const Vector3& along, float half) {
  const Vector3 out = normal * 0.11f;
  auto* h = static_cast<Hold*>(WorldKit::beam(current, point - along * half + out, point + along * half + out, 0.05f,
                                              LevelBuilder::C_WOOD, true, WorldKit::OUTLINE_HOLD, false));
  fix(h);
  for (float side : {-0.8f, 0.8f}) {
    const Vector3 p = point + along * (half * side);
    fix(WorldKit::stick(current, p, p + out, 0.022f, LevelBuilder::C_WOOD_DARK, 0.0f, 6));
  }
  return h;
}

// Varies the hold by style and by its number i. One hold is returned even where two pieces are
// laid: with wobbly the firm jug and not the rock, in the mixed pattern the sloper and not the
// knob beside it. A style without a branch of its own falls through to the mixed pattern.
Hold* SpiralRoute::face_hold(const FaceFrame& face, std::string_view style, float x, float y, float rf, int i) {
  const Vector3 point = face.q(x, y, rf);
  const Vector3& n = face.nh;
  auto hold = [&](Hold::Kind kind, const Vector3& p, const Color& c, float width = -1.0f) {
    Hold* h = WorldKit::hold(current, kind, p, n, c, rng, width);
    fix(h);
    return h;
  };
  if (style == "pegs") return peg(point, n, face.t, 0.26f);
  if (style == "ice") {
    if (i % 3 == 2) return hold(Hold::Kind::JUG, point, LevelBuilder::C_HOLD, 0.5f);
    Hold* h = hold(Hold::Kind::KNOB, point, C_ICE_HOLD);
    h->surface = Hold::Surface::SLIPPERY;
    h->slide_speed = 0.04f;
    h->set_meta("hint", eng::Variant(std::string(kIceHint)));
    WorldKit::recolor(h, C_ICE_HOLD, WorldKit::OUTLINE_HOLD, 0.6f, 0.4f);
    fix(h);
    return h;
  }
  if (style == "wobbly") {
    if (i % 2 == 0) return hold(Hold::Kind::JUG, point, LevelBuilder::C_HOLD, 0.5f);
    auto rock = std::make_unique<WobblyRock>();
    rock->set_transform(at(face.flat(), point));
    add_mech("wobbly", current->add_child(std::move(rock)));
    const float side = i % 4 == 1 ? 0.62f : -0.62f;
    return hold(Hold::Kind::JUG, point + face.t * side + kUp * 0.12f, LevelBuilder::C_HOLD, 0.42f);
  }
  switch (i % 5) {
    case 1: return hold(Hold::Kind::KNOB, point, LevelBuilder::C_HOLD);
    case 2: return hold(Hold::Kind::CRIMP, point, LevelBuilder::C_HOLD_HARD, 0.45f);
    case 4: {
      Hold* s = lb->_sloper(current, point, n, 0.27f);
      fix(s);
      // Slopers come at i = 4, 9, 14, so the parity changes from one to the next and the knob
      // swaps sides: right at 4, left at 9.
      hold(Hold::Kind::KNOB, point + face.t * (i % 2 == 0 ? 0.55f : -0.55f), LevelBuilder::C_HOLD);
      return s;
    }
    default: return hold(Hold::Kind::JUG, point, LevelBuilder::C_HOLD);
  }
}

}  // namespace tez
