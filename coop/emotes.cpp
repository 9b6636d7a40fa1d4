/*
 * Turns a climber's signal into things seen and heard. on_emote picks the sender's team slot and
 * colour, then starts a bubble, a sound and a gesture, plus a world marker for a ping or a HUD
 * event for a call for help. Markers are children of this node, one per slot, while bubbles are
 * children of the climbers, one each, and are reused. Both keep their age in the node's metadata
 * "t", which _process advances every frame to animate, fade and end them. A repeated emote
 * therefore only has to set "t" back to zero.
 */
#include "coop/emotes.h"

#include <algorithm>
#include <cmath>

#include "coop/team.h"
#include "core/juice.h"
#include "core/sfx.h"
#include "engine/core/format.h"
#include "engine/render/material.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/text/label_3d.h"
#include "player/climber.h"
#include "player/climber_visual.h"
#include "ui/i_hud.h"

namespace tez {

namespace {

using eng::Color;
using eng::Vector3;

const Color WHITE(1.0f, 1.0f, 1.0f);
const Color HELP_COLOR(1.0f, 0.42f, 0.36f);
// Sounds start this far above the sender's origin (m).
constexpr float VOICE_HEIGHT = 0.45f;
constexpr float RING_ALPHA = 0.85f;
constexpr float BEAM_ALPHA = 0.45f;
constexpr float BEAM_HEIGHT = 3.2f;

// Unshaded, blended, over everything and seen from both sides.
std::shared_ptr<eng::Material> marker_material(const Color& color, float alpha, bool additive = false) {
  auto m = eng::StandardMaterials::unshaded(Color(color.r, color.g, color.b, alpha));
  m->blend = additive ? eng::Material::Blend::ADDITIVE : eng::Material::Blend::ALPHA;
  m->depth_test = false;
  m->depth_write = false;
  m->set_double_sided(true);
  m->render_priority = 4;
  m->set_unique(true);
  return m;
}

// Rewrites only the alpha of a mesh's albedo and keeps its colour. A null node, a node that is no
// mesh or a mesh without material is skipped, so callers can pass a find_child result unchecked.
void set_alpha(eng::Node* part, float alpha) {
  auto* mi = dynamic_cast<eng::MeshInstance3D*>(part);
  if (!mi || !mi->material()) return;
  Color c = mi->material()->param_color("albedo");
  c.a = alpha;
  mi->material()->set_param("albedo", c);
}

// Needs "t" to have been set on the node, which _place_marker and _show_bubble do when they make
// or restart one.
double age_of(const eng::Node& n) { return n.get_meta("t").as_float(); }

}  // namespace

// The fixed seed makes the sequence of voice pitches repeat from run to run.
Emotes::Emotes(std::string name) : eng::Node(std::move(name)), _rng(SEED) { set_process(true); }

// The scene tree drives the grow tweens, so they are stopped here. The labels they scale hang
// under the climbers and are not removed with this node.
Emotes::~Emotes() {
  for (Bubble& b : _bubbles)
    if (b.grow) b.grow->kill();
}

// The index is kind minus PING, so PING, WAVE and HELP must stay consecutive and in the order of
// LABELS.
std::string Emotes::label_of(int kind) {
  if (kind >= PING && kind <= HELP) return std::string(LABELS[static_cast<std::size_t>(kind - PING)]);
  return "Сигнал";
}

// Gives null for a slot out of range as well as for one whose marker has expired.
eng::Node3D* Emotes::marker(int slot) const {
  return slot >= 0 && slot < static_cast<int>(_markers.size()) ? _markers[static_cast<std::size_t>(slot)].get() : nullptr;
}

eng::Label3D* Emotes::bubble_of(const Climber* climber) const {
  for (const Bubble& b : _bubbles)
    if (climber && b.climber.refers_to(climber)) return b.label.get();
  return nullptr;
}

void Emotes::on_emote(int kind, const Vector3& point, Climber* climber) {
  if (!climber || climber->is_queued_for_deletion() || !is_inside_tree()) return;
  const Team* t = team.get();
  // Without a team, or with a negative slot from slot_of, the sender falls back to slot 0 and so
  // uses that slot's colour and marker.
  const int slot = std::max(t ? t->slot_of(climber) : 0, 0);
  const Color color = Team::color_of(slot);
  const Vector3 voice = climber->global_position() + Vector3(0.0f, VOICE_HEIGHT, 0.0f);
  const char* gesture = nullptr;
  switch (kind) {
    case PING:
      _place_marker(slot, point, color, t ? t->name_of(climber) : std::string());
      _show_bubble(*climber, "Фьють! Сюда!", color.lerp(WHITE, 0.25f));
      Sfx::play(this, "whistle", voice, 3.0f, 1.0f, 90.0f);
      gesture = "point";
      break;
    case WAVE:
      _show_bubble(*climber, "Эге-гей!", color.lerp(WHITE, 0.35f));
      Sfx::play(this, "hey", voice, 0.0f, _rng.randf_range(0.95f, 1.1f), 60.0f);
      gesture = "wave";
      break;
    case HELP: {
      _show_bubble(*climber, "Держи меня!", HELP_COLOR, true);
      Sfx::play(this, "shout", voice, 3.0f, _rng.randf_range(0.95f, 1.08f), 90.0f);
      gesture = "reach";
      // A primary climber alone gets no HUD line, as there is nobody else to read it. A call from
      // a climber that is not primary is announced even without a team.
      if (!climber->is_primary || (t && t->count() > 1)) {
        const std::string text = eng::fmt("%s: «Держи меня!»", t ? t->name_of(climber) : std::string("Друг"));
        tree()->broadcast<IHud>("hud", [&](IHud& hud) { hud.show_event(text, 2.2f); });
      }
      break;
    }
    // Returning here keeps unknown kinds from reaching the gesture call below with a null name.
    default:
      return;
  }
  if (auto* visual = dynamic_cast<ClimberVisual*>(climber->find_child("Visual"))) visual->play_gesture(gesture, point);
}

// --- ping markers ------------------------------------------------------------------------------

void Emotes::_drop_marker(int slot) {
  eng::Handle<eng::Node3D>& h = _markers[static_cast<std::size_t>(slot)];
  // Gone at once, so that the next marker of the slot takes its name.
  if (eng::Node3D* old = h.get(); old && old->parent()) old->parent()->remove_child(old);
  h.reset();
}

// The slot's earlier marker has to go first, because the new node takes the same "Ping<slot>"
// name. The child names "Ring", "Beam" and "Label" are what _update_markers looks up each frame.
void Emotes::_place_marker(int slot, const Vector3& point, const Color& color, const std::string& name) {
  _drop_marker(slot);
  auto* m = make_child<eng::Node3D>(eng::fmt("Ping%d", slot));
  m->set_global_position(point);
  m->set_meta("t", 0.0);

  m->make_child<eng::MeshInstance3D>(eng::PrimitiveMesh::sphere(0.11f, 10, 5), marker_material(color.lerp(WHITE, 0.2f), 0.95f),
                                     "Dot");
  m->make_child<eng::MeshInstance3D>(eng::PrimitiveMesh::torus(0.3f, 0.38f, 24, 6), marker_material(color, RING_ALPHA),
                                     "Ring");
  auto* beam = m->make_child<eng::MeshInstance3D>(
      eng::PrimitiveMesh::cylinder(0.06f, 0.015f, BEAM_HEIGHT, 8, 0, false), marker_material(color, BEAM_ALPHA, true),
      "Beam");
  // The cylinder is centred on its origin, so raising it by half its height, 1.6 of 3.2 m, stands
  // its foot on the pinged point.
  beam->set_position(Vector3(0.0f, BEAM_HEIGHT * 0.5f, 0.0f));

  auto* label = m->make_child<eng::Label3D>("Label");
  label->text = name.empty() ? std::string("▼") : eng::fmt("▼ %s", name);
  label->billboard = eng::Label3D::Billboard::ENABLED;
  label->no_depth_test = true;
  label->fixed_size = true;
  label->pixel_size = 0.0012f;
  label->font_size = 30.0f;
  label->outline_size = 10.0f;
  label->outline_color = Color(0.06f, 0.04f, 0.1f, 0.9f);
  label->color = color.lerp(WHITE, 0.3f);
  label->render_priority = 6;
  label->set_position(Vector3(0.0f, 0.55f, 0.0f));
  _markers[static_cast<std::size_t>(slot)] = eng::Handle<eng::Node3D>(m);

  if (Juice* j = Juice::of(this)) {
    // Doubling the channels can take them above 1, which makes the sparks brighter than the marker
    // itself.
    const Color bright(color.r * 2.0f, color.g * 2.0f, color.b * 2.0f, color.a);
    j->sparks(point, 14, bright, 1.6f, 0.6f, 0.03f, 0.5f, 0.7f);
  }
}

void Emotes::_update_markers(float dt) {
  for (int slot = 0; slot < static_cast<int>(_markers.size()); ++slot) {
    eng::Node3D* m = _markers[static_cast<std::size_t>(slot)].get();
    if (!m) {
      // The node was freed elsewhere, so the stale handle is cleared too.
      _markers[static_cast<std::size_t>(slot)].reset();
      continue;
    }
    const double age = age_of(*m) + dt;
    m->set_meta("t", age);
    if (age >= PING_TIME) {
      _drop_marker(slot);
      continue;
    }
    const auto a = static_cast<float>(age);
    // Phase of the current ring, 0 to 1. At an age of 2.75 s the remainder is 0.55 s, so k is 0.5:
    // the ring's scale is 1.25 and its alpha 0.45.
    const float k = std::fmod(a, RING_PERIOD) / RING_PERIOD;
    // Stays at 1 until one second is left, then falls evenly; at 5.4 s it is 0.6.
    const float fade = std::clamp(PING_TIME - a, 0.0f, 1.0f);
    if (auto* ring = dynamic_cast<eng::Node3D*>(m->find_child("Ring"))) {
      ring->set_scale(Vector3(0.6f + 1.3f * k));
      set_alpha(ring, (1.0f - k) * 0.9f * fade);
    }
    set_alpha(m->find_child("Beam"), BEAM_ALPHA * fade);
    if (auto* label = dynamic_cast<eng::Label3D*>(m->find_child("Label"))) label->alpha = fade;
    // The whole marker pulses by 8 percent either way, on top of the ring's own scale.
    m->set_scale(Vector3(1.0f + 0.08f * std::sin(9.0f * a)));
  }
}

// --- speech bubbles ----------------------------------------------------------------------------

void Emotes::_show_bubble(Climber& climber, std::string_view text, const Color& color, bool loud) {
  // Entries whose climber or label is gone are dropped before the search, so the label taken from
  // the found entry below is valid.
  std::erase_if(_bubbles, [](const Bubble& b) { return !b.climber.is_valid() || !b.label.is_valid(); });
  auto it = std::find_if(_bubbles.begin(), _bubbles.end(), [&](const Bubble& b) { return b.climber.refers_to(&climber); });
  if (it == _bubbles.end()) {
    auto* label = climber.make_child<eng::Label3D>("EmoteBubble");
    label->billboard = eng::Label3D::Billboard::ENABLED;
    label->no_depth_test = true;
    label->fixed_size = true;
    label->pixel_size = 0.0012f;
    label->outline_size = 12.0f;
    label->outline_color = Color(0.05f, 0.04f, 0.08f, 0.92f);
    label->render_priority = 7;
    _bubbles.push_back({eng::Handle<Climber>(&climber), eng::Handle<eng::Label3D>(label), nullptr});
    it = std::prev(_bubbles.end());
  }
  eng::Label3D* label = it->label.get();
  label->text = eng::fmt("«%s»", text);
  label->font_size = loud ? 40.0f : 34.0f;
  label->color = color;
  label->alpha = 1.0f;
  // Also undoes the sideways offset that an earlier shaking bubble may have left.
  label->set_position(Vector3(0.0f, BUBBLE_HEIGHT, 0.0f));
  label->set_scale(Vector3(0.4f));
  label->set_visible(true);
  label->set_meta("t", 0.0);
  label->set_meta("loud", loud);

  // Two tweens would otherwise both set the label's scale when emotes follow each other quickly.
  if (it->grow) it->grow->kill();
  // The callback holds a handle, not the raw pointer, because the climber may take the label with
  // it before the tween ends.
  const eng::Handle<eng::Label3D> target(label);
  it->grow = tree()->create_tween(label);
  it->grow->tween_method([target](double s) {
            if (eng::Label3D* l = target.get()) l->set_scale(Vector3(static_cast<float>(s)));
          },
          0.4, 1.0, BUBBLE_GROW)
      .trans(eng::Tween::Trans::BACK)
      .ease(eng::Tween::Ease::OUT);
}

void Emotes::_update_bubbles(float dt) {
  std::erase_if(_bubbles, [](const Bubble& b) { return !b.climber.is_valid() || !b.label.is_valid(); });
  for (Bubble& b : _bubbles) {
    eng::Label3D* label = b.label.get();
    // A hidden bubble stops ageing and waits for its climber's next emote.
    if (!label->is_visible()) continue;
    const double age = age_of(*label) + dt;
    label->set_meta("t", age);
    const auto a = static_cast<float>(age);
    if (label->get_meta("loud").as_bool())
      label->set_position(Vector3(0.015f * std::sin(40.0f * a), BUBBLE_HEIGHT, 0.0f));
    // Full until half a second is left; at 2.35 s the alpha is 0.5.
    label->alpha = std::clamp((BUBBLE_TIME - a) / 0.5f, 0.0f, 1.0f);
    if (age >= BUBBLE_TIME) label->set_visible(false);
  }
}

void Emotes::_process(double dt) {
  _update_markers(static_cast<float>(dt));
  _update_bubbles(static_cast<float>(dt));
}

}  // namespace tez
