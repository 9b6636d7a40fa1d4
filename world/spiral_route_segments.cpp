// The table of the route's seventeen segment kinds and the frame every kind is laid in: room
// on the face, the group, the start deck and belay ring, then the plaque, the landing deck and
// the keep-out, and the cursor moved past the segment. What differs between the kinds sits
// in one row per kind; the seg_* methods (in the spiral_route_*.cpp files) build the obstacle
// between the two halves of the frame.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "world/mech/ice_bridge.h"
#include "world/mech/lift_pair.h"
#include "world/spiral_route.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Vector2;
using eng::Vector3;
using Seg = SpiralRoute::Segment;
using Kind = SpiralRoute::SegKind;
using Span = SpiralRoute::SegSpan;

// The deck a segment starts from: X(from)..X(-0.2); from < 0 lays none. The second title is
// the gear's (wheel kinds only); no title, no waypoint.
struct StartRow {
  float from = -1.0f;
  float depth = 0.0f;
  std::string_view title;
  std::string_view title_gear;
};
// The belay ring on the face at X(-offset) (ring_here's offset) with its respawn on the start deck; the two column
// kinds hang theirs on the column (column = true) and lay it themselves.
struct RingRow {
  std::string_view title;
  std::string_view title_gear;
  float offset = 0.0f;
  float depth = 1.0f;
  bool column = false;
};
// The plaque at X(x), y + height. The second text and size are those of the variant: the gear
// of a wheel, the hook line without logs; the lower height that of a small wheel or a narrow
// face (wind). No text: no plaque.
struct PlaqueRow {
  float x = 0.0f;
  float height = 0.0f;
  float height_low = 0.0f;
  Vector2 size{1.6f, 0.62f};
  std::string_view text;
  std::string_view text_variant;
  Vector2 size_variant{1.6f, 0.62f};
};
// The landing deck from X(advance) back towards the start over `length`, at the height the
// segment climbs to. Length 0: the kind lays its own landing or none.
struct LandingRow {
  float length = 0.0f;
  float depth = 2.0f;
  std::string_view title;
};
// The kind's own keep-out at face point (X(x + x_main·main), y + height + h_rise·rise +
// h_main·main, z), radius radius + r_main·main. Radius 0: none.
struct KeepoutRow {
  float x = 0.0f;
  float x_main = 0.0f;
  float height = 0.0f;
  float h_rise = 0.0f;
  float h_main = 0.0f;
  float z = 0.0f;
  float radius = 0.0f;
  float r_main = 0.0f;
};
struct KindRow {
  std::string_view name;
  std::string_view mech_key;
  Span (*span)(const Seg&);
  StartRow start;
  RingRow ring;
  PlaqueRow plaque;
  LandingRow landing;
  KeepoutRow keepout;
};

// One seated row of platforms, logs, lanes: how far the last lies from the cursor.
float sinker_run(int n) { return 1.7f + 1.75f * float(n - 1) + 1.15f; }
float pendulum_run(int n) { return 6.3f + 2.7f * float(n - 1); }
float rockfall_run(int n) { return 3.6f + 2.3f * float(n) + 1.5f * float(n - 1); }
float ice_bridge_run(int n) {
  IceBridge probe;
  probe.slabs = n;
  return 2.0f + probe.length() + 1.9f;
}

constexpr std::array<KindRow, SpiralRoute::SEG_KIND_COUNT> kRows{{
    {"climb", "",
     [](const Seg& e) { return Span{3.3f, e.size, 2.7f, e.size, 0.0f}; },
     {3.0f, 2.3f, "площадка у колонны", ""},
     {"", "", 0.0f, 1.0f, true},
     {},
     {},
     {}},
    {"trapeze", "swing",
     [](const Seg&) { return Span{9.8f, 0.4f, 9.6f, 0.4f, 0.0f}; },
     {1.2f, 1.9f, "старт трапеций", ""},
     {"Кольцо у трапеций", "", -0.5f, 1.0f, false},
     {0.5f, 2.6f, 2.6f, {1.5f, 0.62f}, "ТРАПЕЦИИ\nWASD — раскачка\nSpace — прыжок к следующей", "", {1.6f, 0.62f}},
     {2.6f, 2.0f, "после трапеций"},
     {4.0f, 0.0f, 2.5f, 0.0f, 0.0f, 1.0f, 3.5f, 0.0f}},
    {"rotten", "rotten",
     [](const Seg&) { return Span{7.8f, 0.6f, 7.6f, 0.5f, 0.0f}; },
     {},
     {"Кольцо у гнилых балок", "", 0.7f, 1.0f, false},
     {0.3f, 2.75f, 2.75f, {1.5f, 0.62f}, "ГНИЛЫЕ БАЛКИ\nтрещат и ломаются\nчерез 2 секунды!", "", {1.6f, 0.62f}},
     {2.4f, 2.0f, "после балок"},
     {3.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.8f, 3.0f, 0.0f}},
    {"boards", "board",
     [](const Seg&) { return Span{10.7f, 1.0f, 10.5f, 0.9f, 0.0f}; },
     {},
     {"Кольцо у досок-качелей", "", 0.7f, 1.0f, false},
     {0.3f, 2.8f, 2.8f, {1.6f, 0.62f}, "ДОСКИ НА ЦЕПЯХ\nкренятся к руке —\nдержись ближе к середине", "", {1.6f, 0.62f}},
     {2.2f, 2.0f, "после досок"},
     {4.6f, 0.0f, 2.5f, 0.0f, 0.0f, 0.8f, 4.0f, 0.0f}},
    {"sinkers", "sinker",
     [](const Seg& e) {
       const float d = sinker_run(e.count);
       const float up = 0.65f * float(e.count) + 0.5f;
       return Span{d + 2.0f, up, d + 2.0f, up, d};
     },
     {},
     {"Кольцо у тонущих платформ", "", 0.7f, 1.0f, false},
     {0.3f, 2.7f, 2.7f, {1.6f, 0.62f}, "ТОНУЩИЕ ПЛАТФОРМЫ\nпод весом уходят вниз —\nпрыгай дальше!", "", {1.6f, 0.62f}},
     {2.0f, 2.0f, "после платформ"},
     {0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f}},
    {"hoist", "hoist",
     [](const Seg&) { return Span{4.6f, 6.5f, 4.4f, 6.5f, 0.0f}; },
     {0.2f, 1.9f, "", ""},
     {"Кольцо у подъёмника", "", 0.5f, 1.0f, false},
     {-0.3f, 2.7f, 2.7f, {1.7f, 0.62f}, "ПОДЪЁМНИК\nвстань в кабину, держись за цепь\nи жми Shift", "", {1.6f, 0.62f}},
     {2.5f, 1.5f, "верх подъёмника"},
     {1.5f, 0.0f, 3.0f, 0.0f, 0.0f, 1.0f, 3.0f, 0.0f}},
    {"twin", "twin",
     [](const Seg&) { return Span{6.6f, 6.5f, 6.4f, 6.5f, 0.0f}; },
     {4.2f, 1.9f, "у кабин-близнецов", ""},
     {"Кольцо у кабин-близнецов", "", 0.5f, 1.0f, false},
     {-0.3f, 2.7f, 2.7f, {1.7f, 0.62f}, "КАБИНЫ-БЛИЗНЕЦЫ\nв левой — цепь: Shift — вверх,\nправая уедет вниз", "", {1.6f, 0.62f}},
     {2.35f, 1.6f, "верх кабин"},
     {2.2f, 0.0f, 3.0f, 0.0f, 0.0f, 1.0f, 3.5f, 0.0f}},
    {"hooks", "hooks",
     [](const Seg& e) { return Span{e.size + 2.8f, e.rise, e.size + 2.6f, e.rise - 0.5f, e.size}; },
     {2.6f, 2.2f, "станция крюков", ""},
     {"Кольцо у канатки", "", 0.5f, 1.1f, false},
     {-0.2f, 2.9f, 2.9f, {1.6f, 0.5f}, "КРЮКИ С БРЁВНАМИ\nприжми ноги: Ctrl / Q",
      "КАНАТКА С КРЮКАМИ\nпрыгни и хватай ручку —\nотпустит у станции", {1.6f, 0.62f}},
     {3.1f, 2.0f, "верхняя станция"},
     {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 1.0f, 1.0f, 0.5f}},
    {"cradle", "cradle",
     [](const Seg& e) { return Span{e.size + 4.7f, e.rise, e.size + 4.6f, e.rise, e.size}; },
     {1.0f, 2.0f, "станция люльки", ""},
     {"Кольцо у люльки", "", 0.4f, 1.0f, false},
     {-0.1f, 2.75f, 2.75f, {1.6f, 0.62f}, "ЛЮЛЬКА\nждёт на станции 3 секунды —\nзаходи и стой спокойно", "", {1.6f, 0.62f}},
     {2.2f, 2.0f, "после люльки"},
     {1.7f, 0.5f, 0.0f, 0.5f, 0.0f, 1.0f, 1.5f, 0.5f}},
    {"wheel", "wheel",
     [](const Seg& e) { return Span{e.size + 4.4f, e.size + 2.2f, e.size + 4.4f, e.size + 2.2f, e.size}; },
     {3.0f, 2.0f, "под колесом", "под шестернёй"},
     {"Кольцо у колеса", "Кольцо у шестерни", 0.4f, 1.2f, false},
     {-0.1f, 2.75f, 2.6f, {1.6f, 0.62f}, "КОЛЕСО\nхватай перекладину внизу,\nнаверху — Space на уступ",
      "ШЕСТЕРНЯ\nвиси на перекладине,\nсверху прыгай влево", {1.6f, 0.62f}},
     {2.5f, 2.0f, "после колеса"},
     {1.6f, 0.0f, 1.7f, 0.0f, 1.0f, 0.6f, 1.0f, 1.0f}},
    {"pipes", "steam",
     [](const Seg& e) { return Span{e.size + 0.3f, 0.3f, e.size + 0.3f, 0.3f, e.size}; },
     {1.4f, 2.0f, "у паровых труб", ""},
     {"Кольцо у паровых труб", "", 0.5f, 1.0f, false},
     {-0.1f, 2.75f, 2.75f, {1.6f, 0.62f}, "ПАРОВЫЕ ТРУБЫ\nшипит — сейчас обдаст паром!\nпережидай на вентилях", "", {1.6f, 0.62f}},
     {1.6f, 2.0f, "после паровых труб"},
     {0.0f, 0.5f, 1.5f, 0.0f, 0.0f, 0.8f, 0.8f, 0.5f}},
    {"waterfall", "waterfall",
     [](const Seg& e) { return Span{3.7f, e.size, 3.2f, e.size, 0.0f}; },
     {3.5f, 2.5f, "у водопада", ""},
     {"", "", 0.0f, 1.0f, true},
     {-0.1f, 2.6f, 2.6f, {1.7f, 0.62f}, "ВОДОПАД\nсмывает магнезию, рука скользит —\nпроходи быстро или сбоку по сухому", "", {1.6f, 0.62f}},
     {},
     {}},
    {"wind", "wind",
     [](const Seg& e) { return Span{e.size, 0.3f, e.size, 0.3f, e.size}; },
     {1.3f, 2.0f, "укрытие от ветра", ""},
     {"Кольцо у ветреного траверса", "", 0.45f, 1.0f, false},
     {-0.1f, 2.75f, 2.4f, {1.6f, 0.62f}, "ПОРЫВЫ ВЕТРА\nв порыв — держись двумя руками,\nпрыгай в затишье!", "", {1.6f, 0.62f}},
     {},
     {0.0f, 0.5f, 1.5f, 0.0f, 0.0f, 1.0f, 0.8f, 0.5f}},
    {"icicles", "icicle",
     [](const Seg&) { return Span{3.6f, 3.8f, 3.5f, 3.6f, 0.0f}; },
     {3.6f, 2.4f, "под ледяным карнизом", ""},
     {"Кольцо под сосульками", "", 0.4f, 1.1f, false},
     {-0.1f, 2.3f, 2.3f, {1.6f, 0.62f}, "СОСУЛЬКИ\nдержись как за шест — спокойно!\nс разгона — отломится", "", {1.6f, 0.62f}},
     {},
     // Round the middle of the cornice (X(3.5)..X(0.15)).
     {1.825f, 0.0f, 2.0f, 0.0f, 0.0f, 1.0f, 2.8f, 0.0f}},
    {"pendulum", "pendulum",
     [](const Seg& e) {
       const float l = pendulum_run(e.count);
       return Span{l, 0.3f, l, 0.0f, l};
     },
     {1.9f, 2.9f, "перед маятниками", ""},
     {"Кольцо у маятников", "", 0.5f, 1.0f, false},
     {0.4f, 2.5f, 2.5f, {1.6f, 0.62f}, "БРЁВНА-МАЯТНИКИ\nпроходи, когда бревно\nушло в сторону", "", {1.6f, 0.62f}},
     {1.9f, 2.9f, "после маятников"},
     {0.0f, 0.5f, 1.5f, 0.0f, 0.0f, 1.5f, 1.2f, 0.5f}},
    {"rockfall", "rockfall",
     [](const Seg& e) {
       const float l = rockfall_run(e.count);
       return Span{l, 0.3f, l, 0.0f, l};
     },
     {1.8f, 2.0f, "козырёк перед камнепадом", ""},
     {"Кольцо у камнепада", "", 0.5f, 1.0f, false},
     {0.4f, 1.75f, 1.75f, {1.7f, 0.62f}, "КАМНЕПАД\nгрохот и пыль — жди под козырьком,\nв затишье — бегом!", "", {1.6f, 0.62f}},
     {1.8f, 2.0f, "после камнепада"},
     {0.0f, 0.5f, 2.0f, 0.0f, 0.0f, 0.8f, 1.0f, 0.5f}},
    {"ice_bridge", "ice_bridge",
     [](const Seg& e) {
       const float l = ice_bridge_run(e.count);
       return Span{l, 0.3f, l, 0.0f, l};
     },
     {2.0f, 2.2f, "разбег перед ледяным мостом", ""},
     {"Кольцо у ледяного моста", "", 0.5f, 1.0f, false},
     {0.4f, 2.5f, 2.5f, {1.7f, 0.62f}, "ЛЕДЯНОЙ МОСТ\nплиты трещат под ногами —\nразбегись и не останавливайся!", "", {1.6f, 0.62f}},
     {1.9f, 2.2f, "после ледяного моста"},
     {0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f}},
}};

const KindRow& row_of(Kind kind) { return kRows[std::size_t(kind)]; }

// The gear of a wheel and the hook line without logs show their second texts.
bool is_variant(const Seg& e) {
  return (e.kind == Kind::WHEEL && e.style == "gear") || (e.kind == Kind::HOOKS && !e.logs);
}

}  // namespace

std::string_view SpiralRoute::kind_name(SegKind kind) {
  const int i = int(kind);
  return i >= 0 && i < SEG_KIND_COUNT ? kRows[std::size_t(i)].name : std::string_view();
}

std::string_view SpiralRoute::mech_key(SegKind kind) {
  const int i = int(kind);
  return i >= 0 && i < SEG_KIND_COUNT ? kRows[std::size_t(i)].mech_key : std::string_view();
}

SpiralRoute::SegSpan SpiralRoute::span_of(const Segment& entry) { return row_of(entry.kind).span(entry); }

SpiralRoute::SegSpan SpiralRoute::_open(const Segment& entry) {
  const KindRow& row = row_of(entry.kind);
  const SegSpan span = row.span(entry);
  fit(span.width, span.rise);
  const std::string name(entry.kind == SegKind::WHEEL ? entry.style : row.name);
  group(eng::fmt("T%d_%d_%s", tier, seg, name.c_str()));

  const bool variant = is_variant(entry);
  if (row.start.from >= 0.0f) {
    const std::string_view title = variant && !row.start.title_gear.empty() ? row.start.title_gear : row.start.title;
    deck(fr, X(row.start.from), X(-0.2f), cy, row.start.depth, title.empty() ? std::string() : sec_name(title));
  }
  if (!row.ring.column && !row.ring.title.empty())
    ring_here(variant && !row.ring.title_gear.empty() ? row.ring.title_gear : row.ring.title, row.ring.offset,
              row.ring.depth);
  return span;
}

void SpiralRoute::_close(const Segment& entry, const SegSpan& span, float y) {
  const KindRow& row = row_of(entry.kind);
  const bool variant = is_variant(entry);
  if (!row.plaque.text.empty()) {
    const PlaqueRow& p = row.plaque;
    bool low = false;
    if (entry.kind == SegKind::WHEEL) low = entry.size <= 2.2f;
    if (entry.kind == SegKind::WIND) low = !(fr.hw(y + p.height) > cx + 1.0f);
    const bool second = variant && !p.text_variant.empty();
    plaque(fr, X(p.x), y + (low ? p.height_low : p.height), second ? p.text_variant : p.text,
           second ? p.size_variant : p.size);
  }
  if (row.landing.length > 0.0f)
    deck(fr, X(span.advance), X(span.advance - row.landing.length), y + span.climb, row.landing.depth,
         sec_name(row.landing.title));
  const KeepoutRow& k = row.keepout;
  if (k.radius > 0.0f)
    keepout(fr.p(X(k.x + k.x_main * span.main), y + k.height + k.h_rise * span.rise + k.h_main * span.main, k.z),
            k.radius + k.r_main * span.main);
  ++seg;
  cx -= span.advance;
  cy = y + span.climb;
}

// --- pieces shared by the lifts and cable lines ----------------------------------------------

void SpiralRoute::_gallows(const LiftPair& lift) {
  const eng::Transform3D to_world = lift.global_transform();
  for (const Vector3& point : lift.pulley_points()) {
    const Vector3 p = fr.local_of(to_world.xform(point));
    const float arm = p.y + 0.5f;
    solid_beam(fr.p(p.x, arm, -0.15f), fr.p(p.x, arm, p.z + 0.25f), 0.07f);
    solid_beam(fr.p(p.x, p.y - 0.6f, -0.1f), fr.p(p.x, p.y + 0.45f, 0.7f * std::min(p.z, 1.2f)), 0.05f);
    fix(WorldKit::stick(current, fr.p(p.x, arm, p.z), fr.p(p.x, p.y + 0.12f, p.z), 0.025f, C_IRON, 0.0f, 6));
  }
}

void SpiralRoute::_station(const Vector3& cable_point, float deck_y) {
  const Vector3 c = fr.local_of(cable_point);
  const float top = c.y + 0.45f;
  solid_beam(fr.p(c.x, deck_y, 0.18f), fr.p(c.x, top + 0.1f, 0.18f), 0.09f);
  solid_beam(fr.p(c.x, top, 0.1f), fr.p(c.x, top, c.z + 0.12f), 0.07f);
  fix(WorldKit::stick(current, fr.p(c.x, top, c.z), fr.p(c.x, c.y + 0.12f, c.z), 0.025f, C_IRON, 0.0f, 6));
  fix(WorldKit::add_mesh(current, _box(Vector3(0.9f, 0.08f, 1.4f)), upright(c.x, top + 0.2f, 0.7f),
                         LevelBuilder::C_WOOD_DARK, 0.012f));
}

}  // namespace tez
