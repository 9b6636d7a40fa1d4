#include "world/loot_cache.h"

#include <cmath>

#include "core/gear_catalog.h"
#include "core/juice.h"
#include "core/save_game.h"
#include "core/sfx.h"
#include "core/toon.h"
#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/label_3d.h"
#include "ui/i_hud.h"
#include "world/i_unlock_banner.h"
#include "world/world_kit.h"

namespace tez {

namespace {

const eng::Color C_WOOD{0.55f, 0.36f, 0.22f, 1.0f};
const eng::Color C_BAND{0.3f, 0.3f, 0.35f, 1.0f};
const eng::Color C_PACK{0.42f, 0.5f, 0.3f, 1.0f};
const eng::Color C_SPARKLE{1.0f, 0.9f, 0.5f, 1.0f};
// The lid's open angle about the hinge (rad, backwards).
constexpr float LID_OPEN = -1.9f;
// Sparkles circle at this radius (m) and rate (rad/s).
constexpr float SPARKLE_RADIUS = 0.5f;
constexpr float SPARKLE_RATE = 1.6f;
constexpr const char* SOURCE = "Командный тайник";
constexpr const char* ALL_OWNED = "Командный тайник открыт · всё уже есть в гардеробе";
// Dust of the opening: the plain dust of the mountain's foot (no height bands in this form).
const eng::Color OPEN_DUST{0.78f, 0.7f, 0.58f, 1.0f};

}  // namespace

LootCache::LootCache(std::string name) : eng::Node3D(std::move(name)) {}

LootCache::~LootCache() = default;

void LootCache::_ready() {
  if (kind == "pack")
    _build_pack();
  else
    _build_chest();
  auto* sparkles = make_child<eng::Node3D>("Sparkles");
  _sparkles = eng::Handle<eng::Node3D>(sparkles);
  auto glow = Toon::glow(C_SPARKLE, 3.0f);
  auto dot = WorldKit::sphere(0.035f, 6, 3);
  for (int i = 0; i < SPARKLES; ++i) {
    auto* s = sparkles->add_child(std::make_unique<eng::MeshInstance3D>(dot, glow, "Sparkle"));
    s->set_cast_shadow(false);
  }
  auto beam_material = eng::StandardMaterials::unshaded(eng::Color(1.0f, 0.95f, 0.7f, 0.12f));
  beam_material->blend = eng::Material::Blend::ADDITIVE;
  beam_material->depth_write = false;
  auto* beam = add_child(std::make_unique<eng::MeshInstance3D>(WorldKit::cylinder(0.22f, 3.0f, 10, 0.05f),
                                                                beam_material, "Beam"));
  beam->set_position(eng::Vector3(0.0f, 1.5f, 0.0f));
  beam->set_cast_shadow(false);
  _beam = eng::Handle<eng::MeshInstance3D>(beam);
  set_process(true);
  _process(0.0);
}

void LootCache::_build_chest() {
  const eng::Vector3 s = CHEST_SIZE;
  const float box_h = 0.7f * s.y;
  WorldKit::add_mesh(this, WorldKit::box(eng::Vector3(s.x, box_h, s.z)),
                     eng::Transform3D(eng::Vector3(0.0f, 0.5f * box_h, 0.0f)), C_WOOD, WorldKit::OUTLINE_PROP);
  // The lid hinges on the chest's back top edge.
  auto* lid = make_child<eng::Node3D>("Lid");
  lid->set_position(eng::Vector3(0.0f, box_h, -0.5f * s.z));
  _lid = eng::Handle<eng::Node3D>(lid);
  const float lid_h = s.y - box_h;
  WorldKit::add_mesh(lid, WorldKit::box(eng::Vector3(s.x, lid_h, s.z)),
                     eng::Transform3D(eng::Vector3(0.0f, 0.5f * lid_h, 0.5f * s.z)), C_WOOD, WorldKit::OUTLINE_PROP);
  for (float x : {-0.3f, 0.3f})
    WorldKit::add_mesh(this, WorldKit::box(eng::Vector3(0.05f, s.y + 0.01f, s.z + 0.01f)),
                       eng::Transform3D(eng::Vector3(x * s.x, 0.5f * s.y, 0.0f)), C_BAND, 0.0f);
}

void LootCache::_build_pack() {
  WorldKit::add_mesh(this, WorldKit::sphere(0.22f, 10, 6),
                     eng::Transform3D(eng::Basis::from_scale(eng::Vector3(1.0f, 1.3f, 0.8f)), eng::Vector3(0, 0.28f, 0)),
                     C_PACK, WorldKit::OUTLINE_PROP);
  auto* flap = make_child<eng::Node3D>("Lid");
  flap->set_position(eng::Vector3(0.0f, 0.52f, 0.0f));
  _lid = eng::Handle<eng::Node3D>(flap);
  WorldKit::add_mesh(flap, WorldKit::box(eng::Vector3(0.3f, 0.05f, 0.28f)), eng::Transform3D(), C_PACK, 0.0f);
}

void LootCache::_process(double dt) {
  _time += dt;
  eng::Node3D* s = _sparkles.get();
  if (!s || !s->is_visible()) return;
  int i = 0;
  for (const auto& child : s->children()) {
    auto* n = dynamic_cast<eng::Node3D*>(child.get());
    if (!n) continue;
    const float a = static_cast<float>(_time) * SPARKLE_RATE + static_cast<float>(i) * static_cast<float>(eng::kTau) / SPARKLES;
    const float y = 0.45f + 0.15f * std::sin(static_cast<float>(_time) * 2.3f + static_cast<float>(i));
    n->set_position(eng::Vector3(std::cos(a) * SPARKLE_RADIUS, y, std::sin(a) * SPARKLE_RADIUS));
    ++i;
  }
}

void LootCache::open() {
  if (_open) return;
  if (!manual) {
    eng::Log::warning("LootCache \"%s\": only team caches (manual) open in this form", cache_id);
    return;
  }
  _open = true;
  SaveGame::mark_team_found(cache_id);
  std::vector<std::string> fresh;
  for (const std::string& item : team_items)
    if (SaveGame::unlock(item)) fresh.push_back(item);
  SaveGame::save();

  const eng::Vector3 here = global_position();
  Sfx::play(this, "chest_open", here + eng::Vector3(0.0f, 0.3f, 0.0f), 0.0f, 1.0f, 30.0f);
  if (eng::Node3D* lid = _lid.get(); lid && is_inside_tree()) {
    const eng::Handle<eng::Node3D> h(lid);
    auto tween = tree()->create_tween(lid);
    tween->set_process_physics(true);
    tween->tween_method(
        [h](double k) {
          if (eng::Node3D* l = h.get())
            l->set_basis(eng::Basis(eng::Vector3(1.0f, 0.0f, 0.0f), LID_OPEN * static_cast<float>(k)));
        },
        0.0, 1.0, LID_TIME);
  }
  if (eng::Node3D* s = _sparkles.get()) s->hide();
  if (eng::MeshInstance3D* b = _beam.get()) b->hide();
  if (Juice* j = Juice::of(this)) {
    const eng::Vector3 top = here + eng::Vector3(0.0f, 0.5f, 0.0f);
    j->sparks(top, 30, C_SPARKLE, 3.0f);
    j->confetti(top, 26);
    j->dust(here + eng::Vector3(0.0f, 0.1f, 0.0f), 5, OPEN_DUST);
  }
  _show_reveal();

  if (is_inside_tree()) {
    if (!fresh.empty()) {
      SaveGame::notify(tree(), "unlock");
      for (const std::string& item : fresh)
        tree()->broadcast<IUnlockBanner>("hud", [&](IUnlockBanner& hud) { hud.show_unlock(item, SOURCE); });
    } else {
      tree()->broadcast<IHud>("hud", [](IHud& hud) { hud.show_event(ALL_OWNED, 3.0f); });
    }
  }
  opened.emit(this);
}

void LootCache::_show_reveal() {
  if (!is_inside_tree()) return;
  std::string names;
  for (const std::string& item : team_items) {
    if (!names.empty()) names += " + ";
    names += GearCatalog::name_of(item);
  }
  auto* reveal = make_child<eng::Node3D>("Reveal");
  _reveal = eng::Handle<eng::Node3D>(reveal);
  auto* label = reveal->add_child(std::make_unique<eng::Label3D>("RevealLabel"));
  label->text = "★ " + names + " ★";
  label->billboard = eng::Label3D::Billboard::ENABLED;
  label->font_size = 48.0f;
  label->pixel_size = 0.0035f;
  label->outline_size = 10.0f;
  label->color = eng::Color(1.0f, 0.93f, 0.6f, 1.0f);
  label->outline_color = eng::Color(0.16f, 0.1f, 0.05f, 1.0f);
  label->set_position(eng::Vector3(0.0f, 0.45f, 0.0f));
  auto* token = reveal->add_child(std::make_unique<eng::MeshInstance3D>(WorldKit::sphere(0.09f, 10, 6),
                                                                         Toon::glow(C_SPARKLE, 2.0f), "ItemGlow"));
  token->set_cast_shadow(false);
  const eng::Handle<eng::Node3D> h(reveal);
  auto tween = tree()->create_tween(reveal);
  tween->set_process_physics(true);
  // Rises out of the chest, growing and spinning, then goes.
  tween->tween_method(
      [h](double k) {
        eng::Node3D* r = h.get();
        if (!r) return;
        const float f = static_cast<float>(k);
        const float grow = std::min(1.0f, 0.2f + f * 4.0f);
        r->set_transform(eng::Transform3D(eng::Basis(eng::Vector3(0, 1, 0), f * 9.0f) *
                                              eng::Basis::from_scale(eng::Vector3(grow)),
                                          eng::Vector3(0.0f, 0.5f + 0.6f * std::min(f * 3.0f, 1.0f), 0.0f)));
      },
      0.0, 1.0, REVEAL_TIME);
  tween->tween_callback([h] {
    if (eng::Node3D* r = h.get()) r->queue_free();
  });
}

}  // namespace tez
