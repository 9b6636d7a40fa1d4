/*
 * Furnishes a mountain top and runs its celebration. Building lays a boardwalk, cairn, flagpole,
 * plaque, bench and snow under the node, then merges the still pieces and leaves the flag's pivot
 * free to turn. Every frame the pivot eases downwind and the cloth material gets the wind's
 * strength. Lighting the linked campfire saves one more ascent, shows the banner and starts a
 * timed run of fireworks. Plank widths and the celebration draw from one generator, seeded at the
 * start of building.
 */
#include "world/summit/vorn2_summit.h"

#include <cmath>
#include <utility>

#include "core/juice.h"
#include "core/save_game.h"
#include "core/sfx.h"
#include "engine/core/format.h"
#include "engine/core/math_funcs.h"
#include "engine/core/utf8.h"
#include "engine/core/variant.h"
#include "engine/render/primitive_mesh.h"
#include "engine/scene/scene_tree.h"
#include "ui/i_zone_banner.h"
#include "world/campfire.h"
#include "world/control_label.h"
#include "world/env/wind_zone.h"
#include "world/level_builder.h"
#include "world/summit/flag_material.h"
#include "world/summit/prop_baker.h"
#include "world/vorn2.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Color;
using eng::Transform3D;
using eng::Vector2;
using eng::Vector3;

constexpr float kPi = float(eng::kPi);
constexpr Vector3 kUp(0.0f, 1.0f, 0.0f);
constexpr Color C_POLE{0.9f, 0.9f, 0.94f};
constexpr Color C_MUG{0.25f, 0.5f, 0.9f};
constexpr float kOutline = 0.02f;
constexpr float kLevelNoZone = 0.3f;
constexpr float kFlagWindMin = 0.32f;
// Added to the minimum this makes 1.0, so level 0 gives 0.32, the zoneless 0.3 gives 0.524 and
// level 1 gives full wind.
constexpr float kFlagWindSpan = 0.68f;
constexpr Vector2 kFlagSize{2.0f, 1.2f};
constexpr float kPivotY = 5.65f;

Transform3D at(const Vector3& p) { return Transform3D(Basis(), p); }

// A static mesh the batcher may merge with its neighbours.
eng::MeshInstance3D* solid(eng::Node* parent, std::shared_ptr<eng::Mesh> mesh, const Transform3D& t, const Color& c,
                           bool shadows = true) {
  eng::MeshInstance3D* m = WorldKit::add_mesh(parent, std::move(mesh), t, c, kOutline, shadows);
  m->set_static(true);
  return m;
}

}  // namespace

// Processing is on from construction, so frames may run before build; the pivot and flag material
// are therefore tested before use.
Vorn2Summit::Vorn2Summit(std::string name) : eng::Node3D(std::move(name)) { set_process(true); }

// The fire's handler captures this node, so the link is cut before the node goes.
Vorn2Summit::~Vorn2Summit() { _fire_link.disconnect(); }

// The node must already be placed, since the starting yaw is read in global space. The caller's
// generator is used by the cairn alone, three draws a stone, so changing that count shifts
// whatever the caller draws next.
void Vorn2Summit::build(LevelBuilder& lb, eng::Pcg32& rng) {
  _rng.seed(SEED);
  _boardwalk(lb);
  _cairn(lb, rng);
  _flagpole(lb);
  _plaque();
  _bench();
  _drifts();
  // The still pieces draw as a few merged meshes; the flag stays on its own.
  PropBaker::bake(this, {_flag_pivot.get()}, WorldKit::PROP_RIM);
  // Starting from the pivot's present heading lets the first frames ease from there instead of
  // from zero.
  if (eng::Node3D* p = _flag_pivot.get()) _flag_yaw = p->global_transform().basis.get_euler().y;
}

void Vorn2Summit::_boardwalk(LevelBuilder&) {
  const Vector3 from(0.0f, 0.0f, 6.3f);
  const Vector3 to(0.0f, 0.0f, 0.9f);
  const float width = 1.4f;
  const float length = from.z - to.z;
  const Vector3 mid = (from + to) * 0.5f;
  // One box spans the whole run, so the gaps between planks don't reach the collision. Its centre
  // sits half its thickness below WALK_Y, which puts the top face exactly there.
  auto* walk = WorldKit::collider_box(this, Vector3(width, 0.06f, length), at(mid + kUp * (WALK_Y - 0.03f)));
  walk->set_name("Boardwalk");
  walk->set_meta("hint", eng::Variant(std::string(Vorn2::DECK_HINT)));
  // The 5.4 m run gives 18 planks of 0.3 m, each drawn 0.27 m deep to leave a 3 cm gap. The
  // minimum of 1 keeps the division below valid if the run is made very short.
  const int planks = std::max(int(length / 0.3f), 1);
  const float share = length / float(planks);
  for (int i = 0; i < planks; ++i) {
    const float w = width * _rng.randf_range(0.94f, 1.0f);
    const Vector3 c(0.0f, WALK_Y - 0.03f, from.z - (float(i) + 0.5f) * share);
    solid(this, WorldKit::box(Vector3(w, 0.06f, share - 0.03f)), at(c),
          i % 2 == 0 ? LevelBuilder::C_PLANK_A : LevelBuilder::C_PLANK_B);
  }
}

void Vorn2Summit::_cairn(LevelBuilder&, eng::Pcg32& rng) {
  auto* body = WorldKit::static_body(this, at(CAIRN_P + kUp * 0.8f), LevelBuilder::_cyl_shape(0.95f, 1.6f));
  body->set_name("Cairn");
  float h = 0.0f;
  for (int k = 0; k < 5; ++k) {
    const float r = 0.95f - 0.15f * float(k);
    // Half the stone's height once flattened; the factor must match the y scale applied to the
    // basis below.
    const float flat = 0.62f * r;
    const Color shade = C_STONE.darkened(0.06f * float(k % 3));
    // Named locals fix the order of the draws; as arguments of one call they could be evaluated in
    // any order and give different cairns.
    const float tilt_x = rng.randf_range(-6.0f, 6.0f);
    const float yaw = rng.randf_range(0.0f, 360.0f);
    const float tilt_z = rng.randf_range(-6.0f, 6.0f);
    Transform3D t = WorldKit::xf(CAIRN_P + kUp * (h + 0.75f * flat), Vector3(tilt_x, yaw, tilt_z));
    t.basis = t.basis.scaled_local(Vector3(1.0f, 0.62f, 1.0f));
    solid(this, WorldKit::faceted(*WorldKit::sphere(r, 9, 5)), t, shade);
    // Rising by less than a full height sinks each stone into the one below, so tilting opens no
    // gaps. The first has flat 0.589 and tops out at 1.03, while the second's underside is near
    // 0.55.
    h += 1.15f * flat;
  }
  solid(this, WorldKit::cylinder(0.3f, 0.08f, 9), at(CAIRN_P + kUp * (h + 0.02f)), Vorn2::C_SNOW, false);
}

void Vorn2Summit::_flagpole(LevelBuilder&) {
  auto* pole = WorldKit::static_body(this, at(CAIRN_P + kUp * (POLE_H * 0.5f)), LevelBuilder::_cyl_shape(0.09f, POLE_H));
  pole->set_name("Flagpole");
  solid(pole, WorldKit::cylinder(0.07f, POLE_H, 10, 0.045f), Transform3D(), C_POLE);
  solid(this, WorldKit::sphere(0.11f, 10, 5), at(CAIRN_P + kUp * POLE_H), C_BRASS);

  // The pivot lies on the pole's axis, so turning it swings the cloth around the pole.
  auto* pivot = make_child<eng::Node3D>("FlagPivot");
  pivot->set_position(CAIRN_P + kUp * kPivotY);
  _flag_pivot = pivot;
  flag_mat = FlagMaterial::make(kFlagSize.x, FLAG_FIELD, FLAG_STRIPE);
  auto flag = std::make_unique<eng::MeshInstance3D>(eng::PrimitiveMesh::plane(kFlagSize, 18, 8), flag_mat, "Flag");
  // The plane faces +y: stood upright facing +z, its near edge 0.06 m off the pole, top at the pivot.
  flag->set_transform(Transform3D(Basis(Vector3(1, 0, 0), kPi * 0.5f),
                                  Vector3(0.06f + kFlagSize.x * 0.5f, -kFlagSize.y * 0.5f, 0.0f)));
  flag->set_cast_shadow(false);
  pivot->add_child(std::move(flag));
}

void Vorn2Summit::_plaque() {
  const Vector3 p(0.0f, 1.0f, 0.26f);
  solid(this, WorldKit::box(Vector3(1.5f, 0.52f, 0.05f)), at(p), C_BRASS);
  const std::string text =
      eng::fmt("%s · %d м\nвыше только небо", eng::Utf8::to_upper(Vorn2::TITLE).c_str(), int(Vorn2::HEIGHT));
  // The board's front face is at z 0.285 and the text at 0.29, far enough out not to flicker
  // against the brass.
  ControlLabel* label = WorldKit::label(this, text, at(p + Vector3(0.0f, 0.0f, 0.03f)), 36.0f);
  label->set_name("Plaque");
  label->fit_width = 0.92f * 1.5f;
  label->fit();
}

void Vorn2Summit::_bench() {
  auto* bench = make_child<eng::Node3D>("Bench");
  // Everything below is in the bench's own frame, so the collider turns by the same 25 degrees.
  bench->set_transform(WorldKit::xf(BENCH_P, Vector3(0.0f, 25.0f, 0.0f)));
  const Color wood = LevelBuilder::C_WOOD;
  const Color dark = LevelBuilder::C_WOOD_DARK;
  solid(bench, WorldKit::box(Vector3(1.25f, 0.07f, 0.42f)), at(Vector3(0.0f, 0.46f, 0.0f)), wood);
  // The seat's top is at 0.495, where this snow and the mug both have their undersides.
  solid(bench, WorldKit::box(Vector3(1.15f, 0.04f, 0.34f)), at(Vector3(0.0f, 0.515f, 0.0f)), Vorn2::C_SNOW, false);
  solid(bench, WorldKit::box(Vector3(1.25f, 0.32f, 0.05f)), at(Vector3(0.0f, 0.78f, -0.22f)), wood);
  for (float x : {-0.52f, 0.52f})
    solid(bench, WorldKit::box(Vector3(0.08f, 0.43f, 0.36f)), at(Vector3(x, 0.215f, 0.0f)), dark);
  WorldKit::collider_box(bench, Vector3(1.25f, 0.5f, 0.45f), at(Vector3(0.0f, 0.25f, 0.0f)))->set_name("BenchBody");
  solid(bench, WorldKit::cylinder(0.045f, 0.1f, 10), at(Vector3(0.42f, 0.545f, 0.05f)), C_MUG);
}

void Vorn2Summit::_drifts() {
  for (int k = 0; k < 4; ++k) {
    const float a = 0.7f + float(k) * kPi * 0.5f;
    const Vector3 p = CAIRN_P + Vector3(std::sin(a), 0.0f, std::cos(a)) * 1.15f;
    // The turn points local +z away from the cairn, so the 1.7 stretch runs along its rim. At 0.4
    // height the lower half lies below the cairn's foot level.
    Transform3D t(Basis(kUp, a).scaled_local(Vector3(1.7f, 0.4f, 0.9f)), p);
    solid(this, WorldKit::faceted(*WorldKit::sphere(0.55f, 8, 4)), t, Vorn2::C_SNOW, false);
  }
}

// --- the celebration -------------------------------------------------------------------------

void Vorn2Summit::set_fire(Campfire* fire) {
  // Dropping the old link first keeps an earlier fire from celebrating too; passing null just
  // detaches.
  _fire_link.disconnect();
  _fire = eng::Handle<Campfire>(fire);
  if (fire) _fire_link = fire->ignited.connect(this, [this](Campfire*) { celebrate(); });
}

std::string Vorn2Summit::banner_title() { return eng::fmt("%s ПОКОРЁН!", eng::Utf8::to_upper(Vorn2::TITLE).c_str()); }

// The tally appears from the second ascent on; a count of 1 leaves the tail empty.
std::string Vorn2Summit::banner_subtitle(long long count) {
  const std::string tail = count > 1 ? eng::fmt(" · покорений: %d", count) : std::string();
  return eng::fmt("%d м · выше только небо%s", int(Vorn2::HEIGHT), tail.c_str());
}

// Lighting the fire again mid-party restarts the full PARTY_TIME and counts another ascent. The
// zero countdown fires the first rocket on the next frame.
void Vorn2Summit::celebrate() {
  celebrating = true;
  _clock = 0.0;
  _countdown = 0.0;
  SaveGame::ensure();
  // Raised before the banner is made, so the subtitle includes this ascent.
  SaveGame::vorn2_summits += 1;
  SaveGame::save();

  const Vector3 spawn = world(SPAWN_P) + kUp * 0.7f;
  Sfx::play(this, "fanfare", spawn + kUp, 0.0f, 1.0f, 60.0f);
  if (Juice* juice = Juice::of(this)) {
    for (int i = 0; i < 3; ++i) {
      const float x = _rng.randf_range(-1.5f, 1.5f);
      const float z = _rng.randf_range(-1.5f, 1.5f);
      juice->confetti(spawn + Vector3(x, 2.5f, z), 50, 2.2f, 3.5f);
    }
    juice->shake(0.25f, 60);
  }
  if (eng::SceneTree* t = tree()) {
    const std::string title = banner_title();
    const std::string subtitle = banner_subtitle(SaveGame::vorn2_summits);
    t->broadcast<IZoneBanner>("hud", [&](IZoneBanner& hud) { hud.show_zone(title, subtitle); });
  }
}

void Vorn2Summit::_process(double dt) {
  const float fdt = float(dt);
  eng::Node3D* pivot = _flag_pivot.get();
  const WindZone* zone = wind.get();
  const float level = zone ? zone->level : kLevelNoZone;
  Vector3 d(1.0f, 0.0f, 0.0f);
  if (zone && pivot) d = zone->dir_at(pivot->global_position());
  // With no horizontal wind the last heading is kept, as atan2 of two zeros would pull the flag
  // towards yaw 0. Wind along +z gives -90 degrees, which carries +x onto +z. At 60 frames a
  // second each step closes 2.5% of the angle, and the clamp prevents overshoot on long frames.
  if (pivot && (d.x != 0.0f || d.z != 0.0f)) {
    // The yaw that turns the pivot's +x downwind, approached the short way round.
    _flag_yaw = eng::lerp_angle(_flag_yaw, std::atan2(-d.z, d.x), eng::clamp01(1.5f * fdt));
    // Set globally, so the node's own rotation doesn't skew the flag's heading.
    pivot->set_global_transform(Transform3D(Basis(kUp, _flag_yaw), pivot->global_position()));
  }
  if (flag_mat) flag_mat->set_param("wind", eng::clamp01(kFlagWindMin + kFlagWindSpan * level));

  if (!celebrating) return;
  _clock += dt;
  _countdown -= dt;
  // At most one firework per frame, however long the frame; the next follows 0.35 to 0.8 s later,
  // from a ring 6 m around the node.
  if (_countdown <= 0.0) {
    _countdown = _rng.randf_range(0.35f, 0.8f);
    if (Juice* juice = Juice::of(this)) {
      const float a = _rng.randf() * float(eng::kTau);
      juice->firework(global_position() + Vector3(6.0f * std::sin(a), 1.0f, 6.0f * std::cos(a)),
                      _rng.randf_range(12.0f, 18.0f));
    }
  }
  if (_clock >= PARTY_TIME) celebrating = false;
}

}  // namespace tez
