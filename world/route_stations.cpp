// The stations the spiral route sets on each ledge: the camp with its fire, checkpoint, plaque,
// furniture and flag; the shortcuts up a tier (a rope ladder kicked down from the top, a
// cradle untied from the top); the counterweight lift with its own ladder; the team caches
// beside the camps; and the summit with its wind, observatory, finale and checkpoint.
//
// Every mechanism, zone, fire and checkpoint here builds itself when it enters the tree, so
// all its fields are set before it is added.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/variant.h"
#include "engine/render/primitive_mesh.h"
#include "world/campfire.h"
#include "world/checkpoint.h"
#include "world/env/wind_zone.h"
#include "world/level_builder.h"
#include "world/loot_cache.h"
#include "world/mech/cargo_cradle.h"
#include "world/mech/counterweight_lift.h"
#include "world/mech/rope_ladder.h"
#include "world/mech/team_cache.h"
#include "world/spiral_route.h"
#include "world/summit/binoculars.h"
#include "world/summit/finale.h"
#include "world/summit/summit.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Color;
using eng::Transform3D;
using eng::Vector2;
using eng::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);

constexpr Color C_FLAG{0.7f, 0.7f, 0.72f, 1.0f};
constexpr Color C_POLE{0.85f, 0.85f, 0.88f, 1.0f};
constexpr Color C_CRATE{0.62f, 0.44f, 0.26f, 1.0f};
constexpr float kCrateOutline = 0.02f;

constexpr const char* kLadderPlaque = "КОРОТКИЙ ПУТЬ ↑\nлестницу сбрасывают сверху";
constexpr const char* kCradlePlaque = "КОРОТКИЙ ПУТЬ ↑\nлюльку отвязывают сверху";
constexpr const char* kLiftPlaque = "ПРОТИВОВЕС ↑\nвисни на гире — друзья\nна платформе взлетят";
constexpr const char* kLiftLadder = "Лестница у противовеса";
constexpr const char* kSummitTitle = "Вершина · Обсерватория";
constexpr const char* kViewTitle = "Смотровая площадка";
constexpr const char* kIceHint = "Лёд! Скользко — разгоняйся и тормози плавно, держись настилов";

// The camp spot: the first candidate wider than the best so far by more than this wins.
constexpr float kSpotMargin = 0.05f;

// The upper-case form of an ASCII camp id ("t2" -> "T2").
std::string upper(std::string_view id) {
  std::string out(id);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// The face's slant height from base to y: the vertical rise over the wall's up axis.
float slant(const FaceFrame& f, float base, float y) { return (y - base) / f.wall().y().y; }

// A rope ladder hanging down the face from its top edge at face x, with a hold lip 1.1 m long
// along the edge above it; registered under kind.
RopeLadder* hang_ladder(SpiralRoute& r, const FaceFrame& f, float x, float base, float y, std::string_view title,
                        std::string_view kind) {
  auto made = std::make_unique<RopeLadder>();
  // The length is measured along the leaning face, not straight down. A rise of 10 m on a wall
  // whose up axis has y = 0.98 gives 10.20 m, and the 0.25 m taken off leaves 9.95 m, so the
  // bottom end stops short of the base.
  made->length = slant(f, base, y) - 0.25f;
  made->title = std::string(title);
  made->set_transform(Transform3D(f.wall(), f.p(x, y, 0.0f)));
  // Ladder and lip both go into r.current, so the caller must have opened its group() first.
  // add_child() takes the ownership; the registry and the caller share the plain pointer it
  // returns.
  RopeLadder* ladder = r.current->add_child(std::move(made));
  r.add_mech(kind, ladder);
  r.lip(f.p(x - 0.55f, y + 0.03f, 0.03f), f.p(x + 0.55f, y + 0.03f, 0.03f), LevelBuilder::C_HOLD);
  return ladder;
}

// A flat triangular flag on a pole, standing at foot in the axes of basis (its tip along +x).
eng::MeshInstance3D* camp_flag(eng::Node3D* parent, const Basis& axes, const Vector3& foot) {
  auto* flag = parent->make_child<eng::Node3D>("Flag");
  flag->set_transform(Transform3D(axes, foot));
  WorldKit::add_mesh(flag, WorldKit::cylinder(0.04f, 2.2f, 8), Transform3D(Vector3(0.0f, 1.1f, 0.0f)), C_POLE, 0.01f);
  return WorldKit::add_mesh(flag, eng::PrimitiveMesh::prism(Vector3(0.5f, 0.7f, 0.03f)),
                            Transform3D(Basis(Vector3(0.0f, 0.0f, 1.0f), -0.5f * kPi), Vector3(0.36f, 1.9f, 0.0f)),
                            C_FLAG, Checkpoint::FLAG_OUTLINE);
}

// A wooden crate of that edge standing on floor (its bottom centre), turned by yaw.
void crate(eng::Node3D* parent, float edge, const Vector3& floor, float yaw) {
  const Basis turn(kUp, yaw);
  WorldKit::solid_box(parent, Vector3(edge), Transform3D(turn, floor + kUp * (edge * 0.5f)), C_CRATE, kCrateOutline);
  // Dark battens across the front and back faces.
  const auto batten = WorldKit::box(Vector3(edge * 1.02f, edge * 0.12f, edge * 1.02f));
  WorldKit::add_mesh(parent, batten, Transform3D(turn, floor + kUp * (edge * 0.5f)), LevelBuilder::C_WOOD_DARK, 0.0f,
                     false);
}

}  // namespace

// --- camp --------------------------------------------------------------------------------------

float SpiralRoute::camp_spot(float phi_exit, float r_out, const std::function<float(float)>& width) {
  // The start value, 4 m along the outer edge from the exit, is returned just when no candidate is
  // wider than kSpotMargin, since best_w begins at 0.
  float best = phi_exit + 4.0f / r_out;
  float best_w = 0.0f;
  for (int i = 0; i < CAMP_CANDIDATES; ++i) {
    const float a = phi_exit + (2.8f + 0.3f * float(i)) / r_out;
    const float w = width(a);
    // The margin keeps the camp near the exit unless going further gains real width. With widths
    // 3.00, 3.04 and 3.08 the second does not count, and the third does, as it is compared with
    // 3.00 and not with 3.04.
    if (w > best_w + kSpotMargin) {
      best = a;
      best_w = w;
    }
  }
  return best;
}

// Lays one camp on the ledge of tier t, on the side of growing angle from the exit. The pieces on
// the ledge are placed from its centre line or its inner wall at angle b, along the tangent tg and
// outward along u. The fire has to enter the tree first: the camp record and the checkpoint both
// hold a handle to it, and team_cache() finds the camp through that record.
void SpiralRoute::camp(int t, float phi_exit, std::string_view name, std::string_view next) {
  group(eng::fmt("T%d_camp", t));
  const float y = top_y(t);
  const float big_r = ledge_radii(t, phi_exit).outer;
  const float b = camp_spot(phi_exit, big_r, [&](float a) {
    const LedgeRadii lr = ledge_radii(t, a);
    return lr.outer - lr.inner;
  });
  const LedgeRadii lr = ledge_radii(t, b);
  const float w = lr.outer - lr.inner;
  const Vector3 u = radial(b);
  const Vector3 tg = tangent(b);
  const Vector3 c = ledge_point(t, b, (lr.inner + lr.outer) * 0.5f);
  // The title is also the waypoint's name, and is_camp_waypoint() counts camps for the finale by
  // its first word, so the two have to change together.
  const std::string title = eng::fmt("Лагерь «%s»", name);

  // The fire.
  const std::string id = camp_id(t);
  auto made = std::make_unique<Campfire>("Campfire_" + upper(id));
  made->camp_id = id;
  made->title = title;
  made->tier = t + tier_label_offset;
  const Vector3 fire_at = c + tg * 0.9f + u * std::min(0.25f, 0.1f * w);
  made->set_position(fire_at);
  made->spawn_point = c - tg * 1.0f + kUp * 0.7f;
  made->spawn_yaw = b;
  Campfire* fire = current->add_child(std::move(made));
  // Its stone ring: climbers bump into it rather than walk through the fire.
  WorldKit::static_body(current, Transform3D(Basis(), fire_at + kUp * 0.12f), LevelBuilder::_cyl_shape(0.62f, 0.24f))
      ->set_name("Campfire");

  camp_info[t] = CampRecord{eng::Handle<eng::Node>(fire), ledge_point(t, b, lr.inner + 0.55f) + tg * 4.4f,
                            c + tg * 4.4f, std::string(name)};

  // Furniture: a log bench along the inner wall, a log across the ledge, two stacked crates.
  const Vector3 bench = ledge_point(t, b, lr.inner + 0.42f) + kUp * 0.2f;
  solid_beam(bench + tg * 0.1f, bench + tg * 1.75f, 0.19f);
  const Vector3 across = c + tg * 2.45f + kUp * 0.2f;
  solid_beam(across - u * (w * 0.5f - 0.35f), across + u * (w * 0.5f - 0.55f), 0.19f);
  const Vector3 crate_at = ledge_point(t, b, lr.inner + 0.4f) + tg * 3.3f;
  crate(current, 0.6f, crate_at, b + 0.2f);
  crate(current, 0.45f, crate_at + kUp * 0.6f, b - 0.3f);

  // The plaque and two lanterns on the wall of the tier above.
  if (t < _top_tier()) {
    const FaceFrame fw = face_at_angle(t + 1, b);
    const float xw = fw.x_at_angle(b, y);
    plaque(fw, xw + 0.6f, y + 1.75f,
           eng::fmt("ЛАГЕРЬ «%s»\nвысота %d м · отдых у костра\n%s", name, int(std::trunc(y)), next),
           Vector2(2.0f, 0.78f));
    lantern(fw, xw - 0.9f, y + 2.1f);
    lantern(fw, xw + 2.3f, y + 2.1f);
  }

  // The checkpoint along the ledge, and the camp's flag that turns gold on arrival.
  const Basis axes(tg, kUp, u);
  const Vector3 spawn = c - tg * 1.0f;
  auto cp = std::make_unique<Checkpoint>("Checkpoint");
  cp->checkpoint_name = title;
  // The axes put x along the ledge and z across it, so the zone is 5.5 m long and covers the
  // ledge's width less 0.2 m. The floor of 1.4 m takes over on ledges narrower than 1.6 m.
  cp->size = Vector3(5.5f, 2.5f, std::max(w - 0.2f, 1.4f));
  cp->spawn_yaw = b;
  cp->campfire = eng::Handle<Campfire>(fire);
  cp->flag_mesh = eng::Handle<eng::MeshInstance3D>(
      camp_flag(current, axes, ledge_point(t, b, lr.inner + 0.35f) - tg * 1.9f));
  cp->set_transform(Transform3D(axes, spawn));
  current->add_child(std::move(cp));

  waypoint(title, spawn + kUp * 0.72f, b);
  keepout(c + tg * 1.2f, 4.2f);
}

// --- shortcuts ---------------------------------------------------------------------------------

RopeLadder* SpiralRoute::shortcut_ladder(int t, float phi, std::string_view title) {
  group(eng::fmt("T%d_shortcut_ladder", t));
  const float y = top_y(t);
  const float base = tier_base[std::size_t(t)];
  const FaceFrame f = face_at_angle(t, phi);
  const float edge = f.hw(y) - 0.9f;
  // The clamp holds the ladder 0.9 m from the face's corners, which leaves room for its lip,
  // reaching 0.55 m to either side. std::clamp needs ordered bounds, so the face must have hw(y)
  // of at least 0.9.
  const float x = std::clamp(f.x_at_angle(phi, y), -edge, edge);

  RopeLadder* ladder = hang_ladder(*this, f, x, base, y, title, "ladder");
  plaque(f, x + 1.3f, base + 1.7f, kLadderPlaque, Vector2(1.5f, 0.5f));
  keepout(f.p(x, y, 0.0f), 2.2f);
  keepout(f.p(x, base, 0.6f), 2.2f);
  // The word in brackets matters: on_fallback_path() drops waypoints that carry it, so the tops of
  // the shortcuts stay out of the finale's path.
  waypoint(eng::fmt("%s (верх)", title), f.p(x, y + 0.72f, -0.8f), f.facing_yaw() + kPi);
  return ladder;
}

CargoCradle* SpiralRoute::shortcut_cradle(int t, float phi, std::string_view title, const Vector2& car) {
  eng::Node3D* g = group(eng::fmt("T%d_shortcut_cradle", t));
  const float y = top_y(t);
  const FaceFrame f = face_at_angle(t, phi);
  const float hw = f.hw(y);
  // The right side keeps 2.0 m free against 1.4 m on the left, because the stopper stands right of
  // the car: 1.1 m from x for a 1.3 m wide car. The bounds stay ordered as long as hw is at least
  // 1.7.
  const float x = std::clamp(f.x_at_angle(phi, y), -hw + 1.4f, hw - 2.0f);
  return _cradle_at(g, f, x, tier_base[std::size_t(t)], y, title, car);
}

CargoCradle* SpiralRoute::_cradle_at(eng::Node3D* g, const FaceFrame& f, float x, float base, float y,
                                     std::string_view title, const Vector2& car) {
  // The plaque below is added to current, so current is pointed at g even if another group has
  // been opened since g was made.
  current = g;
  // A distance out from the face, in spite of the name: half of car.y plus a gap of 0.08 m, so
  // 0.68 m for a car.y of 1.2 m. The bottom and the top use the same value, so the car has the
  // same gap at both ends.
  const float lift = car.y * 0.5f + 0.08f;
  auto made = std::make_unique<CargoCradle>();
  made->car_size = car;
  made->title = std::string(title);
  made->right = f.t;
  made->out = f.nh;
  made->bottom = f.p(x, base, lift);
  made->top = f.p(x, y, lift);
  made->stopper = f.p(x + car.x * 0.5f + 0.45f, y, -0.75f);
  made->speed = 1.8f;
  CargoCradle* cradle = g->add_child(std::move(made));
  add_mech("cargo", cradle);

  plaque(f, x + car.x * 0.5f + 1.4f, base + 1.7f, kCradlePlaque, Vector2(1.5f, 0.5f));
  keepout(f.p(x, y, 0.0f), 2.6f);
  keepout(f.p(x, base, 0.8f), 2.6f);
  waypoint(eng::fmt("%s (верх)", title), f.p(x + car.x * 0.5f + 0.45f, y + 0.72f, -1.4f), f.facing_yaw() + kPi);
  return cradle;
}

// --- counterweight lift --------------------------------------------------------------------------

std::vector<float> SpiralRoute::lift_column_heights(float base, float top) {
  std::vector<float> out;
  for (int i = 0;; ++i) {
    // Each height is worked out from i rather than added up, so rounding does not accumulate. Base
    // 0 and top 10 give 3, 5.5 and 8; 10.5 ends the loop, and a height equal to top is left out.
    const float h = base + 3.0f + 2.5f * float(i);
    if (!(h < top)) break;
    out.push_back(h);
  }
  return out;
}

CounterweightLift* SpiralRoute::counterweight_lift(int t, float phi, std::string_view title) {
  group(eng::fmt("T%d_counterweight", t));
  const float y = top_y(t);
  const float base = tier_base[std::size_t(t)];
  const FaceFrame f = face_at_angle(t, phi);
  const float x = f.x_at_angle(phi, y);
  // The lift node stands at o without rotation, so each point it is given below is a position on
  // the face less o. The directions right and out need no such shift.
  const Vector3 o = f.p(x, base, 0.0f);

  auto made = std::make_unique<CounterweightLift>(eng::fmt("CounterweightLift_T%d", t));
  made->title = std::string(title);
  made->car_size = Vector2(2.0f, 1.3f);
  made->set_position(o);
  made->right = f.t;
  made->out = f.nh;
  made->bottom = f.p(x, base, 0.73f) - o;
  made->top = f.p(x, y, 0.73f) - o;
  made->bar_rest = f.p(x + 2.4f, base + 3.3f, 1.15f) - o;
  made->drum = f.p(x + 1.5f, base + 5.0f, 0.3f) - o;
  CounterweightLift* lift = current->add_child(std::move(made));
  add_mech("counterweight", lift);

  hang_ladder(*this, f, x + 2.4f, base, y, kLiftLadder, "lift_ladder");
  plaque(f, x + 4.6f, base + 2.75f, kLiftPlaque, Vector2(1.6f, 0.62f));

  keepout(f.p(x, base, 0.8f), 2.0f);
  keepout(f.p(x + 2.4f, base, 1.0f), 2.2f);
  keepout(f.p(x + 4.4f, base, 1.0f), 1.8f);
  keepout(f.p(x + 1.0f, y, -0.7f), 2.6f);
  for (float h : lift_column_heights(base, y)) keepout(f.p(x + 0.8f, h, 0.6f), 2.2f);
  return lift;
}

// --- team cache ----------------------------------------------------------------------------------

TeamCache* SpiralRoute::team_cache(const GearTeamCache& record) {
  const int t = record.tier;
  const CampRecord* camp = camp_record(t);
  // camp() must have run for this tier, since the fire it recorded supplies the angle. The test
  // against the top tier is needed for the wall on t + 1, and it also keeps r_in off the 0 that
  // ledge_radii() gives there, which the divisions below could not take.
  const auto* fire = camp ? dynamic_cast<const Campfire*>(camp->fire.get()) : nullptr;
  if (!fire || t + 1 > _top_tier()) {
    eng::Log::warning("SpiralRoute: командный тайник %s на ярусе %d без лагеря — пропущен", record.id, t);
    return nullptr;
  }
  group(eng::fmt("T%d_team_cache", t));
  const float b = fire->spawn_yaw;
  const float y = top_y(t);
  const float r_in = ledge_radii(t, b).inner;
  const float s = record.s;
  // s is metres along the inner wall, turned into an angle by its radius. With s = 3 and r_in = 30
  // the chest is 0.1 rad from the camp, and the levers, 1.8 m to either side, are at 0.04 and 0.16
  // rad.
  const float phi = b + s / r_in;
  const FaceFrame f = face_at_angle(t + 1, phi);
  const Vector3 o = f.p(f.x_at_angle(phi, y), y, 0.62f);

  auto made = std::make_unique<TeamCache>(eng::fmt("TeamCache_%s", record.id));
  made->cache_id = std::string(record.id);
  for (std::string_view item : record.items) made->items.emplace_back(item);
  made->where = std::string(record.where);
  made->set_position(o);
  made->chest_out = f.nh;
  made->chest_right = f.t;
  for (float d : {-1.8f, 1.8f}) {
    const float a = b + (s + d) / r_in;
    // Each lever looks up its own face, because near a corner it may land on the neighbour of the
    // chest's face. The three lever lists are filled in step: one index describes one lever in all
    // of them.
    const FaceFrame fl = face_at_angle(t + 1, a);
    const float xl = fl.x_at_angle(a, y);
    made->lever_wall.push_back(fl.p(xl, y + 3.4f, 0.0f) - o);
    made->lever_out.push_back(fl.nh);
    made->lever_right.push_back(fl.t);
    keepout(fl.p(xl, y, 1.0f), 1.5f);
  }
  TeamCache* cache = current->add_child(std::move(made));
  add_mech("team_cache", cache);
  keepout(o, 1.6f);
  return cache;
}

// --- summit ----------------------------------------------------------------------------------------

bool SpiralRoute::on_fallback_path(std::string_view name) {
  // shortcut_ladder() and _cradle_at() both append the last word to their waypoints; the first two
  // also drop other waypoints named after a ladder or a cradle. The comparison is by bytes, so it
  // depends on case.
  for (std::string_view skip : {"Лестница", "Люлька", "(верх)"})
    if (name.find(skip) != std::string_view::npos) return false;
  return true;
}

bool SpiralRoute::is_camp_waypoint(std::string_view name) { return name.starts_with("Лагерь"); }

// Runs last in build(): the loop at its end reads the waypoints recorded so far, so those of the
// camps and of the summit itself have to exist by then. Wind, observatory and finale are made in
// this order because each is handed something from the one before.
void SpiralRoute::_summit(float phi) {
  const int top = _top_tier();
  eng::Node3D* g = group("Summit");
  const float y = top_y(top);
  const Vector3 u = radial(phi);
  const Vector3 tg = tangent(phi);

  if (eng::Node* body = lb->get_node(eng::fmt("Mountain/Tier%d", top))) {
    body->set_meta("ice", eng::Variant(true));
    body->set_meta("hint", eng::Variant(std::string(kIceHint)));
  }

  WindZone* wind = g->add_child(WindZone::summit_ring("SummitWind", MC, top_y(top - 1) + 2.5f, y + 14.0f, 14.0f));
  add_mech("wind", wind);

  auto obs_made = std::make_unique<Summit>("Observatory");
  obs_made->set_transform(Transform3D(Basis(tg, kUp, u), MC + kUp * (y + 0.01f)));
  obs_made->wind = eng::Handle<WindZone>(wind);
  Summit* obs = g->add_child(std::move(obs_made));
  // build() comes before the finale is made, since obs->binoculars is read for it; the finale and
  // the binoculars then hold handles to each other.
  obs->build();

  auto fin_made = std::make_unique<Finale>("Finale");
  fin_made->lb = eng::Handle<LevelBuilder>(lb);
  fin_made->center = MC;
  fin_made->binoculars = obs->binoculars;
  Finale* finale = g->add_child(std::move(fin_made));
  if (Binoculars* bino = obs->binoculars.get()) bino->finale = eng::Handle<Finale>(finale);
  obs->finale = eng::Handle<Finale>(finale);
  summit = eng::Handle<eng::Node3D>(obs);

  const Vector3 p = obs->to_global(Vector3(0.0f, 0.0f, 4.4f));
  auto cp = std::make_unique<Checkpoint>("Checkpoint");
  cp->checkpoint_name = kSummitTitle;
  cp->size = Vector3(4.0f, 2.5f, 2.4f);
  cp->spawn_yaw = phi + kPi;
  cp->set_transform(Transform3D(Basis(tg, kUp, u), p));
  g->add_child(std::move(cp));
  waypoint(kSummitTitle, p + kUp * 0.72f, phi + kPi);
  // atan2(x, z) is the inverse of radial(), so this yaw looks against the tangent: a quarter turn
  // below phi.
  waypoint(kViewTitle, obs->to_global(Summit::view_spot()) + kUp * 0.81f, std::atan2(-tg.x, -tg.z));

  finale->fallback_path.clear();
  finale->camps_total = 0;
  for (const Waypoint& w : waypoints) {
    if (on_fallback_path(w.name)) finale->fallback_path.push_back(w.pos);
    if (is_camp_waypoint(w.name)) ++finale->camps_total;
  }

  keepout(MC + kUp * y, 4.6f);
  keepout(obs->to_global(Summit::PLATFORM_C), 2.0f);
  keepout(obs->to_global(Summit::MAST_P), 1.2f);
  keepout(p, 2.5f);
}

}  // namespace tez
