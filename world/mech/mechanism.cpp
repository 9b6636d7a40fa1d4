/*
 * Gathers the loads that holds and bodies report and gives mechanisms a stable view of them for
 * one tick. Reports land in one buffer through on_load; each physics tick swaps it in before
 * _mech_process runs, and the load queries read only the swapped-in buffer. The remaining methods
 * are shared helpers: messages, sounds and effects that do nothing outside the tree, and builders
 * for holds, bodies, cables and sticks.
 */
#include "world/mech/mechanism.h"

#include <algorithm>
#include <cmath>

#include "coop/i_team_credit.h"
#include "core/i_juice.h"
#include "core/phys_layers.h"
#include "core/sfx.h"
#include "engine/core/math_funcs.h"
#include "engine/core/pcg32.h"
#include "engine/physics/collision_shape.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "player/i_local_input_root.h"
#include "ui/i_hud.h"
#include "world/mech/mech_body.h"
#include "world/world_kit.h"

namespace tez {

// Russian number words for one to four people, instrumental here and genitive below. The position
// is the count, so the order matters.
const std::array<std::string_view, 5> Mechanism::CROWD_WORDS{"", "одним", "двоими", "троими", "четверыми"};
const std::array<std::string_view, 5> Mechanism::CROWD_NUM{"", "одного", "двоих", "троих", "четверых"};

namespace {

// A negative tag selects the reports of all parts.
bool tag_matches(const Mechanism::LoadReport& r, int tag) { return tag < 0 || r.tag == tag; }

const eng::Vector3 UP(0.0f, 1.0f, 0.0f);
// The horizontal share of a cable's direction must be at least this.
constexpr float MIN_HORIZONTAL = 1e-4f;

}  // namespace

Mechanism::Mechanism(std::string name) : eng::Node3D(std::move(name)) {
  add_to_group("mechanisms");
  set_physics_process(true);
}

Mechanism::~Mechanism() = default;

// The swap must come first, so that _mech_process sees what was reported since the last tick. A
// report made during _mech_process waits for the next one.
void Mechanism::_physics_process(double dt) {
  take_loads();
  _mech_process(dt);
}

// --- loads ------------------------------------------------------------------------------------

void Mechanism::on_load(const eng::Vector3& point, const eng::Vector3& force, eng::Node* who, int tag) {
  _fresh.push_back(LoadReport{point, force, eng::Handle<eng::Node>(who), tag});
}

// After the swap _fresh holds the previous tick's reports, which are then cleared. A second call
// in the same tick would therefore discard the current loads.
const std::vector<Mechanism::LoadReport>& Mechanism::take_loads() {
  std::swap(_loads, _fresh);
  _fresh.clear();  // keeps its capacity: no allocation in steady state
  return _loads;
}

// Adds up magnitudes, not vectors: forces of 300 and 400 give 700 whatever their directions.
float Mechanism::total_load(int tag) const {
  float sum = 0.0f;
  for (const LoadReport& r : _loads)
    if (tag_matches(r, tag)) sum += glm::length(r.force);
  return sum;
}

// Returns the first matching climber in report order. Reports whose sender is gone or is no
// climber are skipped here, yet their force still counts in total_load.
Climber* Mechanism::loaded_by_player(int tag) const {
  for (const LoadReport& r : _loads)
    if (tag_matches(r, tag))
      if (auto* c = dynamic_cast<Climber*>(r.who.get())) return c;
  return nullptr;
}

std::vector<Climber*> Mechanism::loaders(int tag) const {
  std::vector<Climber*> out;
  for (const LoadReport& r : _loads) {
    if (!tag_matches(r, tag)) continue;
    auto* c = dynamic_cast<Climber*>(r.who.get());
    // One climber can report several times in a tick, so repeats are dropped; the order of first
    // reports is kept.
    if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  return out;
}

float Mechanism::load_units(int tag) const { return total_load(tag) / UNIT_WEIGHT; }

int Mechanism::crowd(int tag) const {
  bool any = false;
  for (const LoadReport& r : _loads)
    if (tag_matches(r, tag)) { any = true; break; }
  if (!any) return 0;
  const int by_count = static_cast<int>(loaders(tag).size());
  // Weight can stand in for people: one climber with a load of 1.8 units gives floor(2.1) = 2. The
  // larger of the two counts wins, up to 4.
  const int by_weight = static_cast<int>(std::floor(load_units(tag) + 0.3f));
  return std::clamp(std::max(by_count, by_weight), 0, 4);
}

float Mechanism::crowd_rate(int n) { return CROWD_RATE[static_cast<std::size_t>(std::clamp(n, 0, 4))]; }

// True for a climber played on this machine. A puppet is ruled out first, even if it is marked
// primary; a climber who is not primary counts when its parent takes local input.
bool Mechanism::is_here(const eng::Node* node) {
  const auto* c = dynamic_cast<const Climber*>(node);
  if (!c || c->puppet) return false;
  if (c->is_primary) return true;
  const auto* root = dynamic_cast<const ILocalInputRoot*>(c->parent());
  return root && root->takes_local_input();
}

bool Mechanism::any_here(std::span<Climber* const> climbers) {
  return std::any_of(climbers.begin(), climbers.end(), [](const Climber* c) { return is_here(c); });
}

// --- talking to the players ---------------------------------------------------------------------

void Mechanism::credit_team(std::span<Climber* const> climbers, std::string_view key) const {
  if (!is_inside_tree() || climbers.empty()) return;
  tree()->broadcast<ITeamCredit>("team", [&](ITeamCredit& team) { team.credit(climbers, key); });
}

// Handles whose climber is gone are left out; if none remain, the other overload returns without
// crediting.
void Mechanism::credit_team(const std::vector<eng::Handle<Climber>>& climbers, std::string_view key) const {
  std::vector<Climber*> live;
  live.reserve(climbers.size());
  for (const auto& h : climbers)
    if (Climber* c = h.get()) live.push_back(c);
  credit_team(std::span<Climber* const>(live), key);
}

void Mechanism::sfx(std::string_view sound, float volume_db, float pitch, std::optional<eng::Vector3> at) const {
  if (!is_inside_tree()) return;
  Sfx::play(this, sound, at.value_or(global_position()), volume_db, pitch);
}

void Mechanism::event(std::string_view text, float time) const {
  if (!is_inside_tree()) return;
  tree()->broadcast<IHud>("hud", [&](IHud& hud) { hud.show_event(text, time); });
}

// Can be null inside the tree too, so callers must check the result.
IJuice* Mechanism::juice() const {
  if (!is_inside_tree()) return nullptr;
  for (eng::Node* n : tree()->nodes_in_group("juice"))
    if (auto* j = dynamic_cast<IJuice*>(n)) return j;
  return nullptr;
}

// The parent for dust and debris, which must neither move with the mechanism nor vanish with it.
eng::Node* Mechanism::loose_root() const {
  if (!is_inside_tree()) return nullptr;
  eng::SceneTree* t = tree();
  return t->current_scene() ? t->current_scene() : t->root();
}

void Mechanism::dust(const eng::Vector3& point, int count, float size, const eng::Color& color) {
  eng::Node* root = loose_root();
  if (!root || count <= 0) return;
  eng::Pcg32& rng = eng::Pcg32::cosmetic();
  // All puffs share one mesh and material; the fade goes through the instance colour, so each puff
  // fades on its own.
  auto mesh = WorldKit::sphere(size, 6, 3);
  auto material = eng::StandardMaterials::unshaded(eng::Color(1.0f, 1.0f, 1.0f, 1.0f));
  material->blend = eng::Material::Blend::ALPHA;
  // Without depth writes, overlapping translucent puffs do not cut holes in one another.
  material->depth_write = false;
  for (int i = 0; i < count; ++i) {
    const eng::Vector3 offset =
        eng::Vector3(rng.randf_range(-1.0f, 1.0f), rng.randf_range(-0.4f, 0.6f), rng.randf_range(-1.0f, 1.0f)) * 2.0f *
        size;
    const float life = rng.randf_range(0.6f, 1.1f);
    const float grow = rng.randf_range(2.2f, 3.4f);
    const eng::Vector3 from = point + offset;
    // Each puff drifts outward to 2.5 times its starting offset and rises a little, while it grows
    // and its alpha falls to zero.
    const eng::Vector3 to = point + offset * 2.5f + eng::Vector3(0.0f, rng.randf_range(0.15f, 0.5f), 0.0f);
    auto puff = std::make_unique<eng::MeshInstance3D>(mesh, material, "DustPuff");
    puff->set_cast_shadow(false);
    puff->set_instance_color(color);
    puff->set_position(from);
    eng::MeshInstance3D* p = root->add_child(std::move(puff));
    const eng::Handle<eng::MeshInstance3D> handle(p);
    auto tween = tree()->create_tween(p);
    tween->set_process_physics(true);  // puffs go with the ticks, so headless runs free them too
    tween->tween_method(
        [handle, from, to, grow, color](double k) {
          // The handle is looked up on each step because the puff can be freed before its tween
          // ends.
          eng::MeshInstance3D* m = handle.get();
          if (!m) return;
          const float f = static_cast<float>(k);
          m->set_transform(eng::Transform3D(eng::Basis::from_scale(eng::Vector3(1.0f + (grow - 1.0f) * f)),
                                            from + (to - from) * f));
          eng::Color c = color;
          c.a = color.a * (1.0f - f);
          m->set_instance_color(c);
        },
        0.0, 1.0, life);
    tween->tween_callback([handle] {
      if (eng::MeshInstance3D* m = handle.get()) m->queue_free();
    });
  }
}

// Copies the source's look into a free body and leaves the source itself untouched; hiding or
// removing it is up to the caller. Returns null without a source or outside the tree.
eng::DebrisBody* Mechanism::spawn_debris(const eng::Node3D* source, const eng::Shape& shape,
                                         const eng::Transform3D& shape_transform, const eng::Vector3& velocity,
                                         const eng::Vector3& spin, double life) {
  eng::Node* root = source ? loose_root() : nullptr;
  if (!root) return nullptr;
  auto body = std::make_unique<eng::DebrisBody>(life, "Debris");
  body->set_mass(DEBRIS_MASS);
  // The debris sits on no layer and its mask names only the environment.
  body->set_collision_layer(0);
  body->set_collision_mask(PhysLayers::ENVIRONMENT);
  body->set_linear_velocity(velocity);
  body->set_angular_velocity(spin);
  // Under a plain root or a scene at the origin the local transform is the world one.
  const auto* root3d = dynamic_cast<const eng::Node3D*>(root);
  const eng::Transform3D world = source->global_transform();
  body->set_transform(root3d ? root3d->global_transform().inverse() * world : world);
  auto shape_node = std::make_unique<eng::CollisionShape>("CollisionShape", shape);
  shape_node->set_transform(shape_transform);
  body->add_child(std::move(shape_node));
  // Only direct mesh children are copied; meshes nested deeper are left out.
  for (const auto& child : source->children()) {
    const auto* mesh = dynamic_cast<const eng::MeshInstance3D*>(child.get());
    if (!mesh) continue;
    auto copy = std::make_unique<eng::MeshInstance3D>(mesh->mesh(), mesh->material(), mesh->name());
    copy->set_transform(mesh->transform());
    copy->set_cast_shadow(mesh->cast_shadow());
    copy->set_instance_color(mesh->instance_color());
    // Pieces that are hidden on the source still show on the debris.
    copy->set_visible(true);
    body->add_child(std::move(copy));
  }
  return root->add_child(std::move(body));
}

// --- builders ---------------------------------------------------------------------------------

void Mechanism::set_hold_enabled(Hold* hold, bool enabled) {
  if (hold) hold->set_hold_enabled(enabled);
}

// The parent must not be null. The fields are set before add_child, so the hold enters the tree
// with its kind, owner and tag in place.
Hold* Mechanism::make_hold(eng::Node* parent, Mechanism* mechanism, int tag, const eng::Shape& shape,
                           const eng::Transform3D& transform, Hold::Kind kind, bool solid) {
  auto hold = std::make_unique<Hold>("Hold");
  hold->kind = kind;
  hold->grip_multiplier = Hold::default_multiplier(kind);
  hold->solid = solid;
  hold->mech = eng::Handle<eng::Node>(mechanism);
  hold->mech_tag = tag;
  hold->set_transform(transform);
  Hold* h = parent->add_child(std::move(hold));
  h->add_child(std::make_unique<eng::CollisionShape>("CollisionShape", shape));
  return h;
}

// With this as owner, a load on the body comes back through on_load under the given tag, which is
// how the load queries tell one part from another.
MechBody* Mechanism::make_body(std::string name, int tag) {
  auto* body = make_child<MechBody>(std::move(name));
  body->mech = eng::Handle<eng::Node>(this);
  body->mech_tag = tag;
  return body;
}

// Turns +y to +x, for meshes modelled along y; the next method turns +y to +z.
eng::Basis Mechanism::lying_along_x() {
  return eng::Basis(eng::Vector3(0.0f, 0.0f, 1.0f), -static_cast<float>(eng::kPi) * 0.5f);
}

eng::Basis Mechanism::lying_along_z() {
  return eng::Basis(eng::Vector3(1.0f, 0.0f, 0.0f), static_cast<float>(eng::kPi) * 0.5f);
}

eng::Color Mechanism::darkened(const eng::Color& c, float d) { return c.darkened(d); }

eng::Color Mechanism::lightened(const eng::Color& c, float d) { return c.lightened(d); }

// Rejects ends that coincide, are not finite or lie almost straight above each other: a 10 m cable
// needs more than 1 mm of horizontal run. This guards carrier_frame, which normalizes the
// horizontal part unchecked.
bool Mechanism::cable_stations_ok(const eng::Vector3& a, const eng::Vector3& b) {
  const eng::Vector3 d = b - a;
  const float len = glm::length(d);
  // Written as a negated comparison so that a NaN length fails as well.
  if (!(len > 1e-4f) || !std::isfinite(len)) return false;
  return std::hypot(d.x, d.z) / len > MIN_HORIZONTAL;
}

// Drops the slope of the direction, so the carrier stays upright on an inclined cable.
eng::Basis Mechanism::carrier_frame(const eng::Vector3& dir) {
  const eng::Vector3 x = glm::normalize(eng::Vector3(dir.x, 0.0f, dir.z));
  return eng::Basis(x, UP, glm::cross(x, UP));
}

// A quarter smoothstep and three quarters linear: it starts and ends at 0.75 of the mean speed and
// peaks at 1.125 in the middle. For u = 0.25 it gives 0.039 + 0.1875, about 0.227.
float Mechanism::rail_ease(float u) {
  const float c = eng::clamp(u, 0.0f, 1.0f);
  return 0.25f * (3.0f * c * c - 2.0f * c * c * c) + 0.75f * c;
}

// The two vectors are normalized but not made perpendicular; the caller must pass them level and
// at right angles, or the frame is skewed.
eng::Basis Mechanism::rail_frame(const eng::Vector3& right, const eng::Vector3& out) {
  return eng::Basis(unit_or(right, eng::Vector3(1.0f, 0.0f, 0.0f)), UP, unit_or(out, eng::Vector3(0.0f, 0.0f, 1.0f)));
}

eng::Vector3 Mechanism::unit_or(const eng::Vector3& v, const eng::Vector3& fallback) {
  const float len = glm::length(v);
  return len > 1e-6f && std::isfinite(len) ? v / len : fallback;
}

// The length of 1 lets place_stick use the distance in metres directly as the scale.
eng::MeshInstance3D* Mechanism::unit_stick(eng::Node* parent, float radius, const eng::Color& color, int sides) {
  return WorldKit::add_mesh(parent, WorldKit::cylinder(radius, 1.0f, sides), eng::Transform3D(), color, 0.0f, false);
}

void Mechanism::place_stick(eng::MeshInstance3D* mesh, const eng::Vector3& a, const eng::Vector3& b) {
  if (!mesh) return;
  const eng::Vector3 d = b - a;
  const float len = glm::length(d);
  // Ends this close give no usable direction, so the stick is hidden until a later call moves them
  // apart.
  if (len < 0.001f) {
    mesh->hide();
    return;
  }
  mesh->show();
  eng::Basis basis = WorldKit::basis_y_to(d);
  // Only the y column is stretched, which keeps the thickness. From (0, 0, 0) to (0, 3, 0) the
  // column becomes (0, 3, 0) and the centre (0, 1.5, 0), in the frame of the mesh's parent.
  basis.set_column(1, basis.y() * len);
  mesh->set_transform(eng::Transform3D(basis, (a + b) * 0.5f));
}

}  // namespace tez
