/*
 * Opens a chest once two different climbers have held its two levers long enough. Each tick turns
 * the load on each lever into a held flag and a visible pull, and progress grows while both are
 * held and drains otherwise. Only the peer with authority opens the cache from progress; it
 * credits the climbers and broadcasts the opening, which open_remote or net_apply carries out
 * elsewhere. All these ways end in _open_local, which acts once, and nothing here closes the cache
 * again.
 */
#include "world/mech/team_cache.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "world/loot_cache.h"
#include "world/mech/i_team_cache_net.h"
#include "world/mech/net_state_reader.h"
#include "world/mech/team_play.h"
#include "world/world_kit.h"

namespace tez {

namespace {

const eng::Vector3 UP(0.0f, 1.0f, 0.0f);
constexpr const char* HINT = "Рычаг тайника: повисни, а друг — на втором рычаге";
// Shown to a climber alone on the levers: a second one is needed on the other lever.
constexpr const char* ASK_SECOND = "Нужен второй — на другой рычаг тайника!";
// Fastest pull change per second (full travel in a third of a second).
constexpr float PULL_RATE = 3.0f;
// Load above which an unheld lever still sinks a little, and that small pull.
constexpr float TOUCH_UNITS = 0.05f;
constexpr float TOUCH_PULL = 0.3f;
constexpr float BAR_LENGTH = 0.56f;
constexpr float BAR_RADIUS = 0.045f;
constexpr int DOTS = 6;

}  // namespace

TeamCache::TeamCache(std::string name) : Mechanism(std::move(name)) {}

TeamCache::~TeamCache() = default;

void TeamCache::_ready() {
  add_to_group("team_caches");
  // Settled first, because the chest, the lock and the stand-by places of the levers are all laid
  // out from these two directions.
  chest_out = unit_or(chest_out, eng::Vector3(0.0f, 0.0f, 1.0f));
  chest_right = unit_or(chest_right, eng::Vector3(1.0f, 0.0f, 0.0f));
  const eng::Basis chest_basis(chest_right, UP, chest_out);

  auto chest = std::make_unique<LootCache>("Chest");
  chest->manual = true;
  chest->cache_id = cache_id;
  chest->team_items = items;
  chest->item_id = items.empty() ? std::string() : items.front();
  chest->kind = "chest";
  chest->placed = true;
  chest->set_transform(eng::Transform3D(chest_basis * eng::Basis::from_scale(eng::Vector3(1.15f)), eng::Vector3(0.0f)));
  // Ownership passes to the scene tree here; the handle is what _open_local later opens the chest
  // through.
  _chest = eng::Handle<LootCache>(add_child(std::move(chest)));

  // Raised by half its height, so the box stands on the cache's origin plane.
  WorldKit::collider_box(this, eng::Vector3(0.9f, 0.5f, 0.6f), eng::Transform3D(chest_basis, UP * 0.25f));

  const eng::Vector3 lock = -chest_out * 0.56f + UP * 1.15f;
  WorldKit::add_mesh(this, WorldKit::box(eng::Vector3(0.7f, 0.5f, 0.12f)), eng::Transform3D(chest_basis, lock),
                     C_IRON, 0.015f);
  std::array<eng::Vector3, 2> keyholes{};
  for (int i = 0; i < 2; ++i) {
    // The keyholes lie 0.15 m to either side of the lock's centre and 0.07 m forward, just proud
    // of the 0.12 m thick plate.
    keyholes[static_cast<std::size_t>(i)] =
        lock + chest_right * (static_cast<float>(i) * 0.3f - 0.15f) + chest_out * 0.07f;
    WorldKit::add_mesh(this, WorldKit::cylinder(0.07f, 0.06f, 10),
                       eng::Transform3D(chest_basis * lying_along_z(), keyholes[static_cast<std::size_t>(i)]),
                       LEVER_COLORS[static_cast<std::size_t>(i)], 0.0f);
  }

  // A wrong count is reported but not fatal. Each list is checked by itself below, so a lever with
  // a wall point but no directions takes the chest's, and entries past the second are ignored.
  if (lever_wall.size() != 2 || lever_out.size() != 2 || lever_right.size() != 2)
    eng::Log::warning("TeamCache \"%s\": expects two levers, got %d/%d/%d; missing ones stand beside the chest",
                      cache_id, static_cast<int>(lever_wall.size()), static_cast<int>(lever_out.size()),
                      static_cast<int>(lever_right.size()));
  for (int i = 0; i < 2; ++i) {
    const auto u = static_cast<std::size_t>(i);
    Lever& lever = _levers[u];
    lever.wall = u < lever_wall.size() ? lever_wall[u]
                                       : -chest_out * 0.5f + chest_right * (i == 0 ? -1.2f : 1.2f) + UP * 2.0f;
    lever.out = unit_or(u < lever_out.size() ? lever_out[u] : chest_out, chest_out);
    lever.right = unit_or(u < lever_right.size() ? lever_right[u] : chest_right, chest_right);
    _build_lever(i);
    // The pull rod ties the lever to the keyhole of its own colour; lever and keyhole share the
    // index.
    WorldKit::stick(this, lever.wall - UP * 0.2f, keyholes[u], 0.025f, lightened(C_IRON, 0.15f), 0.0f, 5);
  }

  auto label = std::make_unique<eng::Label3D>("Label");
  label->billboard = eng::Label3D::Billboard::ENABLED;
  label->font_size = 56.0f;
  label->pixel_size = 0.0034f;
  label->outline_size = 12.0f;
  label->color = eng::Color(1.0f, 0.93f, 0.6f, 1.0f);
  label->outline_color = eng::Color(0.16f, 0.1f, 0.05f, 1.0f);
  label->set_position(UP * 2.05f + chest_out * 0.2f);
  _label = eng::Handle<eng::Label3D>(add_child(std::move(label)));
  _update_label();
  // Each handle swings as one; the lock, keyholes, plates and pull rods stand still.
  for (const Lever& lever : _levers) WorldKit::merge_meshes(lever.handle.get());
  // Arms and chains are left out because _place_lever moves them every tick.
  WorldKit::fix_meshes(this, {_levers[0].arm.get(), _levers[0].chain.get(), _levers[1].arm.get(), _levers[1].chain.get()});
}

void TeamCache::_build_lever(int i) {
  Lever& lever = _levers[static_cast<std::size_t>(i)];
  const eng::Color color = LEVER_COLORS[static_cast<std::size_t>(i)];
  const eng::Basis b(lever.right, UP, lever.out);
  WorldKit::add_mesh(this, WorldKit::box(eng::Vector3(0.3f, 0.42f, 0.1f)),
                     eng::Transform3D(b, lever.wall + lever.out * 0.05f), C_IRON, 0.012f);
  lever.arm = eng::Handle<eng::MeshInstance3D>(unit_stick(this, 0.06f, C_WOOD, 6));
  lever.chain = eng::Handle<eng::MeshInstance3D>(unit_stick(this, 0.022f, lightened(C_IRON, 0.2f), 5));

  auto* handle = make_child<eng::Node3D>(eng::fmt("Handle%d", i));
  handle->set_basis(b);
  lever.handle = eng::Handle<eng::Node3D>(handle);
  // Hold ids start at 1: lever i is hold i + 1, the number that load_units and loaders are asked
  // for.
  Hold* hold = make_hold(handle, this, i + 1, cyl(BAR_RADIUS, BAR_LENGTH), eng::Transform3D(lying_along_x(), eng::Vector3(0.0f)));
  hold->set_meta("hint", eng::Variant(std::string(HINT)));
  lever.hold = eng::Handle<Hold>(hold);
  WorldKit::add_mesh(hold, WorldKit::cylinder(BAR_RADIUS, BAR_LENGTH, 8), eng::Transform3D(), color,
                     WorldKit::OUTLINE_HOLD);
  // The bar hangs from this point. Its height of 0.22 is repeated in _place_lever, where the chain
  // ends; change both together.
  const eng::Vector3 apex(0.0f, 0.22f, 0.0f);
  for (float x : {-0.5f * BAR_LENGTH, 0.5f * BAR_LENGTH})
    WorldKit::stick(handle, eng::Vector3(x, 0.0f, 0.0f), apex, 0.02f, C_IRON, 0.0f, 5);

  lever.lamp = eng::StandardMaterials::unshaded(LAMP_OFF);
  // The lamps change colour separately, so they must not share one material.
  lever.lamp->set_unique(true);
  auto* lamp = add_child(std::make_unique<eng::MeshInstance3D>(WorldKit::sphere(0.09f, 8, 4), lever.lamp, "Lamp"));
  lamp->set_position(lever.wall + UP * 0.35f + lever.out * 0.1f);
  lamp->set_cast_shadow(false);
  // Gives arm, chain and handle their rest pose; until now they have no proper place.
  _place_lever(i, 0.0f);
}

// Poses a lever for pull k, from 0 at rest to 1 fully down. The arm's tip sinks by 0.14 m and the
// handle by PULL, and the chain is stretched between them: 0.63 m long at rest, which is 0.85 less
// the 0.22 up to the apex.
void TeamCache::_place_lever(int i, float k) {
  Lever& lever = _levers[static_cast<std::size_t>(i)];
  const eng::Vector3 down = -UP;
  const eng::Vector3 tip = lever.wall + lever.out * 1.05f + down * 0.14f * k;
  place_stick(lever.arm.get(), lever.wall + lever.out * 0.08f, tip);
  const eng::Vector3 h = lever.wall + lever.out * 1.05f + down * (0.85f + PULL * k);
  if (eng::Node3D* handle = lever.handle.get()) handle->set_position(h);
  place_stick(lever.chain.get(), tip, h + UP * 0.22f);
}

eng::Color TeamCache::lamp_color(int i) const {
  const auto& m = _levers[static_cast<std::size_t>(i)].lamp;
  return m ? m->param_color("albedo", LAMP_OFF) : LAMP_OFF;
}

void TeamCache::_mech_process(double dt) {
  const float fdt = static_cast<float>(dt);
  for (int i = 0; i < 2; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const float units = load_units(i + 1);
    // Holding counts from the load at once, not from the pull, which only drives the picture.
    _held[u] = units >= MIN_UNITS;
    const float target = _held[u] ? 1.0f : (units > TOUCH_UNITS ? TOUCH_PULL : 0.0f);
    _pull[u] = eng::move_toward(_pull[u], target, PULL_RATE * fdt);
    _place_lever(i, _pull[u]);
    if (const auto& m = _levers[u].lamp)
      m->set_param("albedo", _held[u] ? lightened(LEVER_COLORS[u], 0.25f) * 1.6f : LAMP_OFF);
  }
  // Comes after the loop, so levers and lamps still answer to climbers once the cache is open.
  if (is_open) return;
  const bool both = _held[0] && _held[1] && _distinct();
  if (both) {
    // _was_both holds the last tick's answer, so the sound marks the moment the second climber
    // joins.
    if (!_was_both) sfx("lever", -2.0f, 1.0f, global_position() + UP * 1.2f);
    progress += fdt;
    // Without authority progress just counts on past HOLD_NEED, and the cache waits for the
    // network to open it.
    if (progress >= HOLD_NEED && TeamPlay::authority()) _open_by_team();
  } else {
    // Drains at twice the filling speed: one second of holding is lost in half a second, so a
    // short slip does not start the count afresh.
    progress = std::max(progress - 2.0f * fdt, 0.0f);
    // Asks once per attempt. The flag is cleared only when both levers are free, so changing grip
    // does not repeat the message. One climber holding both levers also gets here.
    if ((_held[0] || _held[1]) && !_said_one) {
      _said_one = true;
      if (any_here(loaders())) event(ASK_SECOND, 2.4f);
    } else if (!_held[0] && !_held[1]) {
      _said_one = false;
    }
  }
  _was_both = both;
  _update_label();
}

// Looks for one pair of different climbers across the levers. A on both gives false; A on one with
// A and B on the other gives true. An empty lever gives false.
bool TeamCache::_distinct() const {
  const std::vector<Climber*> a = loaders(1);
  const std::vector<Climber*> b = loaders(2);
  for (Climber* x : a)
    for (Climber* y : b)
      if (x != y) return true;
  return false;
}

void TeamCache::_open_by_team() {
  std::vector<Climber*> openers = loaders(1);
  // Adds only those not yet listed, so a climber on both levers is credited and named once: A, B
  // and B, C give A, B, C.
  for (Climber* c : loaders(2))
    if (std::find(openers.begin(), openers.end(), c) == openers.end()) openers.push_back(c);
  std::vector<int> slots;
  if (TeamPlay::team())
    for (Climber* c : openers) slots.push_back(TeamPlay::slot_of(c));
  credit_team(std::span<Climber* const>(openers), "caches");
  // Opened here before the broadcast, so an open_remote coming back in answer finds is_open set
  // and does nothing.
  _open_local(slots);
  if (is_inside_tree())
    tree()->broadcast<ITeamCacheNet>("coop_net", [&](ITeamCacheNet& net) {
      net.broadcast_team_cache(cache_id, std::span<const int>(slots));
    });
  if (TeamPlay::team()) {
    std::string names;
    for (const Climber* c : openers) {
      if (!names.empty()) names += " и ";
      names += TeamPlay::name_of(c);
    }
    TeamPlay::say(this, eng::fmt("%s открыли командный тайник!", names), 3.0f);
  }
}

void TeamCache::_open_local(std::span<const int> opener_slots) {
  (void)opener_slots;
  // The same opening can arrive by message and by network state; the second one must not sound or
  // open the chest again.
  if (is_open) return;
  is_open = true;
  progress = HOLD_NEED;
  sfx("lever", 1.0f, 0.8f, global_position() + UP * 1.2f);
  if (LootCache* c = _chest.get()) c->open();
  _update_label();
}

void TeamCache::open_remote(std::span<const int> opener_slots) { _open_local(opener_slots); }

void TeamCache::net_apply(std::span<const float> state) {
  const auto r = NetStateReader::open(state, 2);
  // An open cache ignores further state, so a late packet from before the opening cannot put
  // progress back.
  if (!r || is_open) return;
  // The flag travels as a float, hence the threshold. An opening learnt this way carries no slots.
  if (r->real(0) > 0.5f) {
    _open_local({});
    return;
  }
  progress = r->clamped(1, 0.0f, HOLD_NEED);
  _update_label();
}

std::string TeamCache::label_text() const {
  if (is_open) return "КОМАНДНЫЙ ТАЙНИК\nоткрыт!";
  if (progress > 0.01f) {
    // Rounded down, so the last dot fills only at full progress: half of HOLD_NEED shows 3 of 6,
    // and 90 percent shows 5. The clamp is needed because progress may run past HOLD_NEED.
    const int n = static_cast<int>(eng::clamp(progress / HOLD_NEED, 0.0f, 1.0f) * DOTS);
    std::string text = "ДЕРЖИТЕ!\n";
    for (int i = 0; i < DOTS; ++i) text += i < n ? "●" : "○";
    return text;
  }
  return "КОМАНДНЫЙ ТАЙНИК\nповисните вдвоём на рычагах";
}

void TeamCache::_update_label() {
  if (eng::Label3D* l = _label.get()) l->text = label_text();
}

}  // namespace tez
