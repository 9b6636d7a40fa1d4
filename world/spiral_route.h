// The main climbing route: a cursor that walks the faces of the tiers from right to left,
// lays one segment after another (columns, swinging bars, lifts, cables, wheels, ...), turns
// the corners onto the next face with a deck, tops out each tier with holds, a lip and a
// ring, and sets the stations (camp, shortcuts, lifts, team caches, summit) on every ledge.
//
// A plain object, not a node. The level builder makes one and calls build once; the second
// mountain points another at its own tiers (use_mountain) and drives the cursor itself.
// Everything built goes into groups under `root`; what the rest of the world needs later
// (waypoints, keep-outs, camps, decks, mechanisms, the summit) stays recorded here.
//
// The layout follows only from the tier geometry, the tier yaws and the recipes; `rng` feeds
// cosmetic detail alone (plank jitter, rock tints, hold rolls), and slopers roll from the
// level builder's second stream.
//
// Face coordinates are those of FaceFrame: face point (x, y, z) is x along the face (growing
// with the azimuth), the absolute height y and z out from the face plane; radial point
// (x, y, r) is r metres from the axis.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/pcg32.h"
#include "engine/core/transform3d.h"
#include "engine/render/mesh.h"
#include "engine/scene/node3d.h"
#include "core/gear_catalog.h"
#include "world/belay_ring.h"
#include "world/face_frame.h"
#include "world/hold.h"
#include "world/level_builder.h"

namespace tez {

class CargoCradle;
class LiftPair;
class CounterweightLift;
class RopeLadder;
class TeamCache;

class SpiralRoute {
 public:
  static constexpr std::uint64_t SEED = 20261106;

  static constexpr eng::Color C_IRON{0.42f, 0.42f, 0.47f, 1.0f};
  static constexpr eng::Color C_SNOW{0.96f, 0.97f, 1.0f, 1.0f};
  static constexpr eng::Color C_ICE{0.74f, 0.9f, 1.0f, 1.0f};
  static constexpr eng::Color C_ICE_HOLD{0.62f, 0.86f, 1.0f, 1.0f};

  // Camp names of the main mountain by tier (tiers 0 and 1 have none).
  static constexpr std::array<std::string_view, 8> CAMPS{
      "", "", "Цирковой карниз", "Шаткий приют", "Подъёмная станция", "Канатный двор", "Мельничный уступ",
      "Ледяной карниз"};
  // What comes next, on each camp's plaque, by tier.
  static constexpr std::array<std::string_view, 8> NEXT_TEXTS{
      "",
      "",
      "← дальше: шаткие камни и доски",
      "← дальше: лифты и платформы",
      "← дальше: канатная дорога",
      "← дальше: мельничные колёса",
      "← дальше: ледяной карниз",
      "← дальше: к обсерватории!"};
  // Where a tier's counterweight lift stands: metres along the ledge's outer edge from the
  // tier's shortcut (negative: further in the route's direction).
  struct LiftSpot {
    int tier;
    float s;
  };
  static constexpr std::array<LiftSpot, 3> LIFT_SPOTS{{{2, -12.0f}, {4, -9.0f}, {6, -13.5f}}};
  // Fill columns stop this far below a tier's top; the last one leaves at least FILL_LEAVE.
  static constexpr float FILL_GAP = 5.6f;
  static constexpr float FILL_LEAVE = 3.2f;
  static constexpr float FILL_MAX = 4.5f;

  // One tier of a mountain: corner radius at the base, height, sides, rock and cap colours.
  using Tier = LevelBuilder::Tier;
  // A named standing point: pos 0.72 m above the floor, yaw the heading of someone there.
  struct Waypoint {
    std::string name;
    eng::Vector3 pos{0.0f};
    float yaw = 0.0f;
  };
  // An upright cylinder that decoration keeps out of.
  struct Keepout {
    eng::Vector3 point{0.0f};
    float radius = 0.0f;
  };
  // A tier's camp: its campfire, where its loot cache stands and what that cache faces.
  struct CampRecord {
    eng::Handle<eng::Node> fire;
    eng::Vector3 chest{0.0f};
    eng::Vector3 face{0.0f};
    std::string title;
  };
  // A plank floor as laid: face, extent in face x, floor height, depth out, title, centre.
  struct DeckRecord {
    int tier = 0;
    int face = 0;
    float xl = 0.0f;
    float xr = 0.0f;
    float y = 0.0f;
    float depth = 0.0f;
    std::string title;
    eng::Vector3 centre{0.0f};
  };
  // The ledge on top of a tier along one azimuth: foot of the next tier and the top edge.
  struct LedgeRadii {
    float inner = 0.0f;
    float outer = 0.0f;
  };

  // The segment kinds of the recipes.
  enum class SegKind : int {
    CLIMB, TRAPEZE, ROTTEN, BOARDS, SINKERS, HOIST, TWIN, HOOKS, CRADLE,
    WHEEL, PIPES, WATERFALL, WIND, ICICLES, PENDULUM, ROCKFALL, ICE_BRIDGE,
  };
  static constexpr int SEG_KIND_COUNT = 17;
  // A kind's text: "climb", "trapeze", ... (the group names use it).
  static std::string_view kind_name(SegKind kind);

  // One recipe entry: a kind and the arguments it takes (the others stay at their defaults).
  struct Segment {
    SegKind kind = SegKind::CLIMB;
    // Climb and waterfall: the height; hooks, cradle, pipes, wind: the length; wheel: radius.
    float size = 0.0f;
    // Hooks and cradle: the rise.
    float rise = 0.0f;
    // Hooks: logs hang over the line.
    bool logs = false;
    // Sinkers, pendulum, rockfall, ice bridge: how many platforms, logs, lanes or slabs.
    int count = 0;
    // Climb: the hold style ("pegs", "mixed", "wobbly", "ice"); wheel: "wheel" or "gear".
    std::string_view style;

    static Segment climb(float dy, std::string_view style) { return {SegKind::CLIMB, dy, 0, false, 0, style}; }
    static Segment of(SegKind kind) { return {kind, 0, 0, false, 0, {}}; }
    static Segment sized(SegKind kind, float size) { return {kind, size, 0, false, 0, {}}; }
    static Segment counted(SegKind kind, int count) { return {kind, 0, 0, false, count, {}}; }
    static Segment hooks(float length, float rise, bool logs) { return {SegKind::HOOKS, length, rise, logs, 0, {}}; }
    static Segment cradle(float length, float rise) { return {SegKind::CRADLE, length, rise, false, 0, {}}; }
    static Segment wheel(float radius, std::string_view style) { return {SegKind::WHEEL, radius, 0, false, 0, style}; }
  };
  // The main mountain's recipe for a tier 2..8 (empty for the others).
  static std::span<const Segment> recipe(int tier);

  // Builds one segment at the cursor; an empty builder lays nothing.
  using SegmentBuilder = std::function<void(SpiralRoute&, const Segment&)>;

  explicit SpiralRoute(LevelBuilder& lb);
  ~SpiralRoute();
  SpiralRoute(const SpiralRoute&) = delete;
  SpiralRoute& operator=(const SpiralRoute&) = delete;

  // --- mountain and configuration -----------------------------------------------------------
  // Points the generator at another mountain: its axis at ground level, tiers, yaws, bases.
  void use_mountain(const eng::Vector3& centre, std::vector<Tier> tiers, std::vector<float> yaws,
                    std::vector<float> bases);
  eng::Vector3 MC;
  std::vector<Tier> tiers;
  std::vector<float> tier_yaw;
  std::vector<float> tier_base;
  // Camp ids by tier; a tier without one gets "t%d" (camp_id).
  std::map<int, std::string> camp_ids;
  std::string camp_id(int tier) const;
  // Added to the tier number wherever one is shown (labels, waypoint and ring names).
  int tier_label_offset = 0;
  // What build seeds rng with.
  std::uint64_t seed = SEED;
  // The builders of the seventeen kinds, by SegKind; empty ones lay nothing.
  std::array<SegmentBuilder, SEG_KIND_COUNT> segment_builders;

  // Lays the whole main route.
  void build();

  // --- geometry -----------------------------------------------------------------------------
  FaceFrame frame(int tier, int k) const;
  // The face whose azimuth span holds phi.
  FaceFrame face_at_angle(int tier, float phi) const;
  // Height of the ledge on top of the tier.
  float top_y(int tier) const;
  // The ledge on the tier's top at azimuth phi; inner 0 on the top tier.
  LedgeRadii ledge_radii(int tier, float phi) const;
  static eng::Vector3 radial(float phi);
  static eng::Vector3 tangent(float phi);
  eng::Vector3 ledge_point(int tier, float phi, float r) const;

  // --- records ------------------------------------------------------------------------------
  // A new empty node under root, named after the title; it becomes the current group.
  eng::Node3D* group(std::string_view title);
  void keepout(const eng::Vector3& point, float radius);
  void waypoint(std::string_view name, const eng::Vector3& point, float yaw);
  void add_mech(std::string_view kind, eng::Node* node);

  std::vector<Waypoint> waypoints;
  std::vector<Keepout> keepouts;
  std::map<int, CampRecord> camp_info;
  std::vector<DeckRecord> decks;
  std::map<std::string, std::vector<eng::Handle<eng::Node>>, std::less<>> mechs;
  eng::Handle<eng::Node3D> summit;

  // The last waypoint of that name, or none.
  const Waypoint* find_waypoint(std::string_view name) const;
  // Every waypoint of that name, in creation order.
  std::vector<const Waypoint*> waypoints_named(std::string_view name) const;
  const CampRecord* camp_record(int tier) const;
  // The mechanisms registered under a kind, in order (gone ones skipped).
  std::vector<eng::Node*> mechs_of(std::string_view kind) const;
  // The first deck with that title, or none.
  const DeckRecord* find_deck(std::string_view title) const;

  // --- cursor -------------------------------------------------------------------------------
  // Puts the cursor at the foot of the tier where azimuth phi crosses it.
  void start_tier(int tier, float phi);
  // Makes room for a segment of width w and that rise, turning a corner when it needs to.
  void fit(float w, float rise = 0.0f);
  // Turns onto the face to the left, with a floor round the edge.
  void corner();
  // "shown tier.segment text".
  std::string sec_name(std::string_view text) const;
  // The face x s metres left of the cursor.
  float X(float s) const { return cx - s; }
  // Builds one recipe entry through its kind's seg_* method.
  void _run(const Segment& entry);

  // --- segment kinds (each opens its group at the cursor and moves the cursor past itself) --
  // A rock column with holds in a style up to dy above the floor; the cursor ends on its top.
  void seg_climb(const Segment& entry);
  // Two swinging bars across a gap to a deck 0.4 m higher.
  void seg_trapeze(const Segment& entry);
  // Six rotten beams sticking out of the face.
  void seg_rotten(const Segment& entry);
  // Three balance boards hung from arms.
  void seg_boards(const Segment& entry);
  // A rising row of count platforms that sink under weight.
  void seg_sinkers(const Segment& entry);
  // A lift car wound up 6.5 m by its chain.
  void seg_hoist(const Segment& entry);
  // Two cages on one rope; the left one has the chain.
  void seg_twin(const Segment& entry);
  // A cable with moving hooks, with logs under the hook path on request.
  void seg_hooks(const Segment& entry);
  // A cradle shuttling on a cable between two stations.
  void seg_cradle(const Segment& entry);
  // A turning wheel or gear with bars; the wheel has a flume over it.
  void seg_wheel(const Segment& entry);
  // Three steam pipes between four cold valve joints.
  void seg_pipes(const Segment& entry);
  // A column under a waterfall; the cursor ends on its top.
  void seg_waterfall(const Segment& entry);
  // A gusty traverse along a rail to an island, from a sheltered deck.
  void seg_wind(const Segment& entry);
  // An ice cornice over three icicles; the cursor ends on the cornice.
  void seg_icicles(const Segment& entry);
  // A narrow bridge under count swinging logs.
  void seg_pendulum(const Segment& entry);
  // A ledge under count rockfall lanes with roofs between them.
  void seg_rockfall(const Segment& entry);
  // A bridge of count breaking ice slabs.
  void seg_ice_bridge(const Segment& entry);
  // The timber gallows over each pulley of a lift.
  void _gallows(const LiftPair& lift);
  // The post, arm, hanger and roof of a cable station over a cable point, from the deck height.
  void _station(const eng::Vector3& cable_point, float deck_y);

  // What a segment kind takes up: the room fit asks for, the advance and climb of the cursor,
  // and the kind's main length (platform run, cable length, wheel radius, ...).
  struct SegSpan {
    float width = 0.0f;
    float rise = 0.0f;
    float advance = 0.0f;
    float climb = 0.0f;
    float main = 0.0f;
  };
  static SegSpan span_of(const Segment& entry);
  // The mechanism registry key of a kind.
  static std::string_view mech_key(SegKind kind);
  // Columns in that hold style up the rest of the face until at most FILL_GAP is left; stops
  // with a warning when a column does not raise the cursor.
  void fill(std::string_view style);
  // The climb from the cursor's floor up the bare face to the tier's top; the exit azimuth.
  float seg_topout();

  LevelBuilder* lb = nullptr;
  eng::Node3D* root = nullptr;
  eng::Pcg32 rng{SEED};
  FaceFrame fr;
  float cx = 0.0f;
  float cy = 0.0f;
  int tier = 0;
  int seg = 0;
  eng::Node3D* current = nullptr;

  // --- stations (camps, shortcuts, lifts, team caches, summit) ------------------------------
  // The camp of a tier on the ledge beyond the exit azimuth: fire, checkpoint, plaque, flag;
  // fills the tier's camp record.
  void camp(int tier, float phi_exit, std::string_view name, std::string_view next);
  // Where a camp stands beyond the exit: of CAMP_CANDIDATES azimuths 2.8 m to 7.0 m along the
  // outer edge (radius r_out), the first wider than 5 cm, or a later one more than 5 cm wider
  // still than the best so far; width gives the ledge's width at an azimuth.
  static constexpr int CAMP_CANDIDATES = 15;
  static float camp_spot(float phi_exit, float r_out, const std::function<float(float)>& width);
  // Heights of the keep-outs up a counterweight lift's column: base + 3.0, + 5.5, ... below top.
  static std::vector<float> lift_column_heights(float base, float top);
  // Whether the finale's fallback path runs through a waypoint of that name (no shortcut ones),
  // and whether the waypoint is a camp's.
  static bool on_fallback_path(std::string_view name);
  static bool is_camp_waypoint(std::string_view name);
  RopeLadder* shortcut_ladder(int tier, float phi, std::string_view title);
  CargoCradle* shortcut_cradle(int tier, float phi, std::string_view title,
                               const eng::Vector2& car = eng::Vector2(1.4f, 1.2f));
  CargoCradle* _cradle_at(eng::Node3D* group, const FaceFrame& face, float x, float base, float top,
                          std::string_view title, const eng::Vector2& car);
  CounterweightLift* counterweight_lift(int tier, float phi, std::string_view title);
  TeamCache* team_cache(const GearTeamCache& record);
  void _summit(float phi);

  // --- shared builders (all add to the current group) ---------------------------------------
  // A grabbable beam from a to b (holds layer only), kind LIP.
  Hold* lip(const eng::Vector3& a, const eng::Vector3& b, const eng::Color& color, float radius = 0.07f);
  Hold* lip(const eng::Vector3& a, const eng::Vector3& b);
  // A beam that climbers stand on and bump into but cannot grab.
  eng::StaticBody* solid_beam(const eng::Vector3& a, const eng::Vector3& b, float radius, const eng::Color& color);
  eng::StaticBody* solid_beam(const eng::Vector3& a, const eng::Vector3& b, float radius);
  // A plank floor from xl to xr with its top at y, reaching depth out from the face.
  void deck(const FaceFrame& face, float xl, float xr, float y, float depth, std::string_view title = {});
  // A flat slab whose top has that outline (any winding), thickness deep.
  eng::StaticBody* prism(std::span<const eng::Vector3> points, float thickness, const eng::Color& color);
  // A rock column out of the face from xl to xr and y0 to y1; the radial distance of its front.
  float buttress(const FaceFrame& face, float xl, float xr, float y0, float y1, float out = 1.0f);
  BelayRing* ring(std::string_view title, const eng::Vector3& point, const eng::Vector3& normal,
                  const eng::Vector3& spawn, float yaw);
  // A ring 1.65 m above the cursor's floor at face x cx + offset, respawn on the deck.
  BelayRing* ring_here(std::string_view title, float offset = 0.6f, float depth = 1.0f);
  void plaque(const FaceFrame& face, float x, float y, std::string_view text,
              const eng::Vector2& size = eng::Vector2(1.7f, 0.7f));
  void lantern(const FaceFrame& face, float x, float y);
  // A grabbable wooden peg along `along`, standing 0.11 m out along the normal.
  Hold* peg(const eng::Vector3& point, const eng::Vector3& normal, const eng::Vector3& along, float half = 0.28f);
  // The i-th hold of a column in a style, at radial point (x, y, rf); the main hold made.
  Hold* face_hold(const FaceFrame& face, std::string_view style, float x, float y, float rf, int i);
  // Marks the meshes of a piece that never moves as static: the mesh itself, or the meshes
  // directly under a body.
  static void fix(eng::Node* node);
  // The upright transform at face point (x, y, z) of the current face.
  eng::Transform3D upright(float x, float y, float z) const;

 private:
  int shown_tier() const { return tier + tier_label_offset; }
  // The common frame of every segment kind: fit, group, start deck and ring; then the
  // plaque, landing deck and keep-out, and the cursor moved on.
  SegSpan _open(const Segment& entry);
  void _close(const Segment& entry, const SegSpan& span, float y);
  // A box mesh of that size, one per size for the whole route.
  std::shared_ptr<eng::Mesh> _box(const eng::Vector3& size);
  std::map<std::array<int, 3>, std::shared_ptr<eng::Mesh>> _boxes;
  int _top_tier() const { return int(tiers.size()) - 1; }
};

}  // namespace tez
