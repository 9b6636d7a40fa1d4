/*
 * Builds the parts of a fire once, then turns it on and off by showing, hiding and recolouring
 * them. _apply is where the built parts switch state: set_lit reaches it quietly, while
 * on_climber_arrived adds the effects, the save and the messages. _process drives the flame growth
 * and the spark timer while the fire burns. A state set before _ready is only kept in lit, and
 * _ready applies it once the parts exist.
 */
#include "world/campfire.h"

#include <cmath>

#include "coop/i_team_camps.h"
#include "core/juice.h"
#include "core/save_game.h"
#include "core/sfx.h"
#include "core/toon.h"
#include "engine/core/math_funcs.h"
#include "engine/core/stable_hash.h"
#include "engine/render/camera_3d.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "game/i_game_flow.h"
#include "player/belay_rope.h"
#include "player/climber.h"
#include "ui/i_hud.h"
#include "world/world_kit.h"

namespace tez {

namespace {

using eng::Color;
using eng::Vector3;

constexpr int STONES = 8;
constexpr int LOGS = 3;
const Color C_EMBER{0.9f, 0.25f, 0.1f, 1.0f};
const Color C_FLAME_OUTER{1.0f, 0.45f, 0.12f, 1.0f};
const Color C_FLAME_INNER{1.0f, 0.88f, 0.35f, 1.0f};
const Color C_LIGHT{1.0f, 0.62f, 0.3f, 1.0f};
const Color C_IGNITE_SPARK{2.2f, 1.2f, 0.35f, 1.0f};
const Color C_IGNITE_DUST{0.45f, 0.42f, 0.42f, 1.0f};
const Color C_SPARK{2.0f, 1.1f, 0.3f, 1.0f};
constexpr float LOG_OUTLINE = 0.01f;
constexpr float LOG_RIM = 0.3f;

}  // namespace

Campfire::Campfire(std::string name) : eng::Node3D(std::move(name)) {}

Campfire::~Campfire() = default;

void Campfire::_ready() {
  add_to_group(GROUP);
  add_to_group("interactables");
  // The generator starts from the camp id alone, so fires with different ids do not throw their
  // sparks in step.
  _rng.seed(eng::stable_hash(camp_id));
  _build();
  SaveGame::ensure();
  // Comes after _build, whose parts it switches, and after the save is ensured. Either the maker's
  // flag or the save is enough to start burning, at full size and without the lighting effects.
  _apply(lit || SaveGame::is_lit(camp_id));
  set_process(true);
}

void Campfire::_build() {
  const float k = _k();
  auto stone = WorldKit::faceted(*WorldKit::sphere(0.15f * k, 8, 5));
  for (int i = 0; i < STONES; ++i) {
    // Eight stones stand 45° apart: at k = 1, stone 2 has the angle 90° and lands at (0, 0.07,
    // 0.48).
    const float a = static_cast<float>(i) * static_cast<float>(eng::kTau) / STONES;
    WorldKit::add_mesh(this, stone, eng::Transform3D(Vector3(std::cos(a) * 0.48f * k, 0.07f, std::sin(a) * 0.48f * k)),
                       C_STONE)
        ->set_static(true);
  }
  // Three logs lying across each other at 60° steps.
  auto* logs = make_child<eng::Node3D>("Logs");
  _logs = eng::Handle<eng::Node3D>(logs);
  auto log = WorldKit::cylinder(0.06f * k, 0.8f * k, 8);
  for (int i = 0; i < LOGS; ++i) {
    // The right-hand turn acts first: it tips the upright cylinder onto the x axis, then the left
    // one turns it by 0°, 60° or 120° about the vertical. In the other order each log would only
    // spin about its own axis and all three would coincide.
    const eng::Basis lying = eng::Basis(Vector3(0, 1, 0), static_cast<float>(i) * static_cast<float>(eng::kPi) / 3.0f) *
                             eng::Basis(Vector3(0, 0, 1), 0.5f * static_cast<float>(eng::kPi));
    // Still: lighting the fire only recolours them, so they are drawn with the still world.
    WorldKit::add_mesh(logs, log, eng::Transform3D(lying, Vector3(0.0f, 0.11f, 0.0f)), C_CHAR, LOG_OUTLINE)
        ->set_static(true);
  }

  auto embers = std::make_unique<eng::MeshInstance3D>(WorldKit::faceted(*WorldKit::sphere(0.2f * k, 8, 5)),
                                                      Toon::glow(C_EMBER, 0.9f), "Embers");
  embers->set_transform(eng::Transform3D(eng::Basis::from_scale(Vector3(1.0f, 0.35f, 1.0f)), Vector3(0.0f, 0.1f, 0.0f)));
  embers->set_cast_shadow(false);
  _embers = eng::Handle<eng::MeshInstance3D>(add_child(std::move(embers)));

  // Both cones hang under one node at the fire's origin, so scaling that node makes them grow
  // together from the ground.
  auto* flames = make_child<eng::Node3D>("Flames");
  _flames = eng::Handle<eng::Node3D>(flames);
  auto outer = flames->add_child(std::make_unique<eng::MeshInstance3D>(
      WorldKit::cylinder(0.25f * k, 0.62f * k, 10, 0.0f), Toon::glow(C_FLAME_OUTER, 2.5f), "OuterFlame"));
  outer->set_position(Vector3(0.0f, 0.42f * k, 0.0f));
  outer->set_cast_shadow(false);
  auto inner = flames->add_child(std::make_unique<eng::MeshInstance3D>(
      WorldKit::cylinder(0.13f * k, 0.4f * k, 8, 0.0f), Toon::glow(C_FLAME_INNER, 3.0f), "InnerFlame"));
  inner->set_position(Vector3(0.03f, 0.38f * k, 0.02f));
  inner->set_cast_shadow(false);

  auto* light = make_child<FlickerLight>("Light");
  light->set_position(Vector3(0.0f, 0.9f, 0.0f));
  light->color = C_LIGHT;
  light->range = big ? 7.0f : 6.5f;
  _light = eng::Handle<FlickerLight>(light);
  _built = true;
}

void Campfire::_apply(bool on) {
  lit = on;
  if (eng::Node3D* f = _flames.get()) f->set_visible(on);
  if (FlickerLight* l = _light.get()) l->set_visible(on);
  if (eng::MeshInstance3D* e = _embers.get()) e->set_visible(!on);
  WorldKit::recolor(_logs.get(), on ? C_LOG : C_CHAR, LOG_OUTLINE, 0.0f, LOG_RIM);
  // Testing _sound makes repeated calls harmless: a burning fire does not start a second loop.
  // Going out removes the player and clears the handle, so the next lighting starts a new one.
  if (on && !_sound) {
    _sound = eng::Handle<eng::AudioPlayer3D>(
        Sfx::loop(this, "fire", Vector3(0.0f, 0.4f, 0.0f), big ? -8.0f : -9.0f, 16.0f));
  } else if (!on && _sound) {
    if (eng::Node* p = _sound->parent()) p->remove_child(_sound.get());
    _sound.reset();
  }
}

void Campfire::set_lit(bool on) {
  if (camp_id == BASE_ID) on = true;
  // Ends a growth that is still running, so the flames stand at full size.
  _growth = 1.0f;
  if (!_built) {
    lit = on;
    return;
  }
  _apply(on);
  // Written here too, so the flames do not keep an old size until the next _process.
  if (eng::Node3D* f = _flames.get()) f->set_basis(eng::Basis::from_scale(flame_scale(_growth, _t)));
}

void Campfire::on_climber_arrived(Climber& climber) {
  // The signal and broadcasts below run other objects' code, which may free this fire; the handle
  // shows whether it still exists before it is handed to the team.
  const eng::Handle<Campfire> self(this);
  climber.set_camp(spawn_point, spawn_yaw, title);
  // Read before the lighting below changes lit.
  const bool first = !lit;
  if (first) {
    if (_built) _apply(true);
    else lit = true;
    // _process raises this from 0 to 1 in about 0.7 s (1 / 1.4).
    _growth = 0.0f;
    _ignite_effects();
  }
  // Separate from first: a fire already burning through set_lit can still be new to the save. It
  // then gets the toast and the signal, but no ignition effects and no team message.
  const bool fresh = SaveGame::light_camp(camp_id);
  SaveGame::save();
  eng::SceneTree* t = tree();
  SaveGame::notify(t, "camps");
  if (first || fresh) {
    if (t) t->broadcast<IHud>("hud", [](IHud& hud) { hud.show_event(LIT_TOAST, LIT_TOAST_SECONDS); });
    ignited.emit(this);
  }
  if (first && self && t)
    t->broadcast<ITeamCamps>("team", [this, &climber](ITeamCamps& team) { team.on_camp_lit(*this, climber); });
}

void Campfire::_ignite_effects() {
  if (!is_inside_tree()) return;
  const Vector3 here = global_position();
  Sfx::play(this, "ignite", here + Vector3(0.0f, 0.3f, 0.0f), 0.0f, 1.0f, 30.0f);
  if (Juice* j = Juice::of(this)) {
    j->sparks(here + Vector3(0.0f, 0.35f, 0.0f), 26, C_IGNITE_SPARK, 2.6f, -1.2f, 0.05f, 1.3f, 1.6f);
    j->dust(here + Vector3(0.0f, 0.25f, 0.0f), 6, C_IGNITE_DUST, 0.12f, 0.6f, 0.6f);
  }
}

eng::Vector3 Campfire::flame_scale(float g, double t) {
  // The swell fattens the flames halfway through their growth: at g = 0.5 it is 1.35, so the depth
  // is 0.5 * 1.35 = 0.675. At g = 1 it is gone, and only the idle motion remains: height within
  // 10% and width within 3% of full size.
  const float swell = g < 1.0f ? 1.0f + 0.35f * std::sin(g * static_cast<float>(eng::kPi)) : 1.0f;
  const float wobble = static_cast<float>(1.0 + 0.06 * std::sin(7.0 * t) + 0.04 * std::sin(13.0 * t + 1.0));
  const float sway = static_cast<float>(1.0 + 0.03 * std::sin(5.0 * t));
  return Vector3(g * swell * sway, std::max(g, 0.01f) * swell * wobble, g * swell);
}

void Campfire::_process(double dt) {
  if (!lit) return;
  _t += dt;
  if (_growth < 1.0f) _growth = std::min(_growth + GROWTH_RATE * static_cast<float>(dt), 1.0f);
  if (eng::Node3D* f = _flames.get()) f->set_basis(eng::Basis::from_scale(flame_scale(_growth, _t)));
  _spark_timer -= static_cast<float>(dt);
  if (_spark_timer <= 0.0f) {
    // Set afresh rather than added to, so a long frame gives one spark and not a burst. The timer
    // also restarts when _spark finds no camera near.
    _spark_timer = _rng.randf_range(0.25f, 0.6f);
    _spark();
  }
}

void Campfire::_spark() {
  auto* renderer = tree()->service<eng::Renderer>();
  eng::Camera3D* camera = renderer ? renderer->current_camera() : nullptr;
  const Vector3 here = global_position();
  if (!camera || glm::distance(camera->global_position(), here) > SPARK_CAMERA_RANGE) return;
  Juice* j = Juice::of(this);
  if (!j) return;
  const float x = _rng.randf_range(-0.15f, 0.15f);
  const float z = _rng.randf_range(-0.15f, 0.15f);
  j->sparks(here + Vector3(x, 0.6f, z), 1, C_SPARK, 0.3f, -1.4f, 0.03f, 1.1f, 0.4f);
}

bool Campfire::can_interact(const Climber& climber) const {
  if (!lit || !is_inside_tree()) return false;
  const std::vector<IGameFlow*> flows = tree()->members<IGameFlow>(IGameFlow::GROUP);
  // Only the first member of the group is asked; with no member the fire cannot be used.
  if (flows.empty() || !flows.front()->menu_available()) return false;
  // The same key clips the belay rope when a ring is in reach.
  if (const auto* rope = dynamic_cast<const BelayRope*>(climber.tether.get()); rope && rope->nearest_ring_in_reach())
    return false;
  return true;
}

eng::Vector3 Campfire::get_interact_point() const { return global_position() + Vector3(0.0f, 0.4f, 0.0f); }

std::string Campfire::interact(Climber& climber) {
  (void)climber;
  if (eng::SceneTree* t = tree()) {
    const eng::Handle<Campfire> self(this);
    // The fire may be freed or leave the tree before the deferred call runs, so it captures a
    // handle and checks both. The id is copied so that it stays valid even if opening the menu
    // frees the fire.
    t->call_deferred([self] {
      Campfire* fire = self.get();
      if (!fire || !fire->is_inside_tree()) return;
      const std::string id = fire->camp_id;
      fire->tree()->broadcast<IGameFlow>(IGameFlow::GROUP, [&id](IGameFlow& flow) { flow.open_camps_menu(id); });
    });
  }
  return "campfire";
}

}  // namespace tez
