/*
 * Lets the player browse gear by slot, put it on and see it on a turning figure. _ready builds the
 * tabs and card grid, the preview with its details, and a separate 3D stage, then opens the first
 * slot. What is unlocked and worn lives in SaveGame, while the panel keeps just the open slot, the
 * selection and the doll's turn. Card presses and the equip button change the save through equip,
 * and refresh then rewrites tabs, counter and details from it. _process turns the doll while the
 * panel is visible.
 */
#include "ui/wardrobe_panel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/gear_catalog.h"
#include "core/save_game.h"
#include "core/sfx.h"
#include "engine/core/format.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/canvas.h"
#include "engine/ui/flow_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/v_box_container.h"
#include "player/hero_doll.h"
#include "ui/icon_studio.h"
#include "ui/menu_theme.h"

namespace tez {

namespace {

using eng::Control;

constexpr eng::Color BACKDROP{0.03f, 0.04f, 0.08f, 0.82f};
constexpr eng::Color EFFECT{0.5f, 0.95f, 0.55f, 1.0f};
constexpr eng::Color DISC{0.2f, 0.22f, 0.28f, 1.0f};
constexpr eng::Color RING{1.0f, 0.78f, 0.3f, 1.0f};

// Turns a text with line breaks into one running line, as the details need it.
std::string spaced(std::string_view text) {
  std::string s(text);
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

// Made empty; _refresh_details writes the text once something is selected.
eng::Label* wrapped(eng::Node* parent, const char* name, float size, const eng::Color& colour) {
  eng::Label* l = MenuTheme::label(parent, name, "", size, colour);
  l->autowrap = true;
  return l;
}

}  // namespace

// Stops the pointer from reaching what lies behind the panel, and keeps processing while the scene
// tree is paused.
WardrobePanel::WardrobePanel(std::string name) : eng::Control(std::move(name)) {
  mouse_filter = MouseFilter::STOP;
  set_process_mode(ProcessMode::ALWAYS);
}

// Null once the node is gone or before the stage is built, so callers test the result.
HeroDoll* WardrobePanel::doll() const { return dynamic_cast<HeroDoll*>(_doll.get()); }

void WardrobePanel::_ready() {
  set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
  // The preview's picture is laid under the interface, so the backdrop leaves its window open.
  auto* back = make_child<Control>("Backdrop");
  back->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
  back->mouse_filter = MouseFilter::IGNORE;
  // The hook looks up _preview at each draw, so the backdrop can be made before the preview
  // exists. Without a visible preview it covers the whole panel.
  back->draw_hook = [this](Control& self, eng::Canvas& canvas) {
    const eng::Vector2 full = self.size();
    eng::ViewportControl* view = _preview.get();
    if (!view || !view->is_visible_in_tree()) {
      canvas.draw_rect(eng::Rect2(eng::Vector2(0.0f), full), BACKDROP);
      return;
    }
    // Global rectangle turned into the panel's own coordinates, in which the canvas draws.
    const eng::Rect2 r(view->global_rect().position - self.global_rect().position, view->global_rect().size);
    // Four strips frame the window without overlapping, as the half-transparent colour would show
    // darker where two met. With a 1600x900 panel and a 600x500 window at (900, 50): top 1600x50,
    // bottom 1600x350 from y 550, left 900x500, right 100x500 from x 1500.
    canvas.draw_rect(eng::Rect2(eng::Vector2(0.0f), eng::Vector2(full.x, r.position.y)), BACKDROP);
    canvas.draw_rect(eng::Rect2(eng::Vector2(0.0f, r.end().y), eng::Vector2(full.x, full.y - r.end().y)), BACKDROP);
    canvas.draw_rect(eng::Rect2(eng::Vector2(0.0f, r.position.y), eng::Vector2(r.position.x, r.size.y)), BACKDROP);
    canvas.draw_rect(eng::Rect2(eng::Vector2(r.end().x, r.position.y), eng::Vector2(full.x - r.end().x, r.size.y)),
                     BACKDROP);
  };

  auto* margins = make_child<eng::MarginContainer>("Margins");
  margins->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
  margins->margin[0] = 40.0f;
  margins->margin[1] = 28.0f;
  margins->margin[2] = 40.0f;
  margins->margin[3] = 28.0f;
  margins->mouse_filter = MouseFilter::IGNORE;
  auto* columns = margins->make_child<eng::HBoxContainer>("Columns");
  columns->separation = 30.0f;
  columns->mouse_filter = MouseFilter::IGNORE;
  auto* left = columns->make_child<eng::VBoxContainer>("Left");
  left->separation = 14.0f;
  left->size_flags_horizontal = SIZE_EXPAND_FILL;
  left->size_flags_stretch_ratio = 1.25f;
  left->mouse_filter = MouseFilter::IGNORE;
  auto* right = columns->make_child<eng::VBoxContainer>("Right");
  right->separation = 8.0f;
  right->size_flags_horizontal = SIZE_EXPAND_FILL;
  right->mouse_filter = MouseFilter::IGNORE;
  _build_left(left);
  _build_right(right);
  // Has to come after _build_right, because it hands its viewport to the _preview made there.
  _build_stage();

  // Every icon is asked for now; the open slot's go first (set_slot).
  if (IconStudio* studio = IconStudio::studio()) {
    for (const GearItem& item : GearCatalog::ITEMS) IconStudio::icon(item.id);
    studio->icon_ready.connect(this, [this](const std::string&) {
      // The cards draw their icon every frame from the cache; nothing more to do than let
      // the details follow a selection whose icon just came.
      _refresh_details();
    });
  }
  // Comes last: it fills the grid, the details and the doll, which all have to exist by now.
  set_slot("hat");
  set_process(true);
}

void WardrobePanel::_build_left(Control* col) {
  MenuTheme::heading(col, "Heading", "ГАРДЕРОБ И СНАРЯЖЕНИЕ", 40.0f);
  _counter = eng::Handle<eng::Label>(MenuTheme::label(col, "Counter", "", 20.0f, MenuTheme::DIM));
  auto* tabs = col->make_child<eng::FlowContainer>("Tabs");
  tabs->h_separation = 8.0f;
  tabs->v_separation = 8.0f;
  tabs->mouse_filter = MouseFilter::IGNORE;
  // Tabs are added in the order of SLOTS, and _refresh_tabs pairs the two by index. The id is
  // copied into the callback because it outlives the loop.
  for (std::string_view slot : GearCatalog::SLOTS) {
    const std::string id(slot);
    eng::Button* tab = MenuTheme::small_button(tabs, "Tab_" + id, GearCatalog::slot_name(slot), 0.0f,
                                               [this, id] { set_slot(id); }, 54.0f, 21.0f);
    // The pressed look marks the open slot; _refresh_tabs sets it anew from _slot, so a click
    // cannot leave two tabs lit.
    tab->toggle_mode = true;
    _tabs.emplace_back(tab);
  }
  auto* scroll = col->make_child<eng::ScrollContainer>("Scroll");
  scroll->size_flags_vertical = SIZE_EXPAND_FILL;
  _scroll = eng::Handle<eng::ScrollContainer>(scroll);
  auto* grid = scroll->make_child<eng::GridContainer>("Grid", COLUMNS);
  grid->h_separation = 14.0f;
  grid->v_separation = 14.0f;
  grid->mouse_filter = MouseFilter::IGNORE;
  _grid = eng::Handle<eng::GridContainer>(grid);
  eng::Button* back = MenuTheme::small_button(col, "Back", "‹  Назад", 220.0f, [this] { back_pressed.emit(); }, 60.0f);
  back->size_flags_horizontal = SIZE_SHRINK_BEGIN;
  _back = eng::Handle<eng::Button>(back);
}

void WardrobePanel::_build_right(Control* col) {
  auto* frame = col->make_child<eng::PanelContainer>("Frame");
  eng::StyleBox frame_box = MenuTheme::panel();
  // Only the border is drawn: a filled centre would cover the preview picture, which lies under
  // the interface.
  frame_box.draw_center = false;
  frame->style = frame_box;
  frame->size_flags_vertical = SIZE_EXPAND_FILL;
  frame->mouse_filter = MouseFilter::IGNORE;
  auto* view = frame->make_child<eng::ViewportControl>("Preview");
  view->size_flags_vertical = SIZE_EXPAND_FILL;
  view->forward_input = [this](const eng::InputEvent& e) { return _preview_input(e); };
  _preview = eng::Handle<eng::ViewportControl>(view);
  auto* hint = MenuTheme::label(col, "Hint", "Потяни, чтобы покрутить героя", 17.0f, MenuTheme::DIM);
  hint->horizontal_alignment = eng::TextAlign::CENTER;

  auto* info = col->make_child<eng::PanelContainer>("Info");
  info->style = MenuTheme::panel();
  info->custom_minimum_size = eng::Vector2(0.0f, 230.0f);
  info->mouse_filter = MouseFilter::IGNORE;
  auto* lines = info->make_child<eng::VBoxContainer>("Lines");
  lines->separation = 6.0f;
  lines->mouse_filter = MouseFilter::IGNORE;
  auto* row = lines->make_child<eng::HBoxContainer>("Row");
  row->separation = 12.0f;
  row->mouse_filter = MouseFilter::IGNORE;
  _name = eng::Handle<eng::Label>(wrapped(row, "Name", 28.0f, MenuTheme::TEXT));
  _name->size_flags_horizontal = SIZE_EXPAND_FILL;
  _equip = eng::Handle<eng::Button>(MenuTheme::small_button(row, "Equip", "Надеть", 200.0f, [this] {
    // The selection is read at the moment of the press, not when the button is built, and an empty
    // one does nothing.
    if (!_selected.empty()) equip(_selected);
  }, 52.0f, 20.0f, false));
  _equip->size_flags_vertical = SIZE_SHRINK_CENTER;
  _desc = eng::Handle<eng::Label>(wrapped(lines, "Desc", 19.0f, MenuTheme::DIM));
  _effect = eng::Handle<eng::Label>(wrapped(lines, "Effect", 19.0f, EFFECT));
  _source = eng::Handle<eng::Label>(wrapped(lines, "Source", 19.0f, MenuTheme::GOLD));
}

void WardrobePanel::_build_stage() {
  auto* vp = make_child<eng::SubViewport>("PreviewWorld");
  vp->set_size(PREVIEW_WIDTH, PREVIEW_HEIGHT);
  // A world of its own keeps the stage's lights and meshes apart from the game's scene.
  vp->own_world = true;
  // Laid onto the screen as it is (the engine does not blend a viewport's picture), so the
  // stage has a night-blue backdrop of its own rather than a see-through one.
  vp->transparent_background = false;
  vp->msaa = 4;
  // Works together with _process, which sets the viewport's visible flag from the panel's own
  // visibility.
  vp->update_mode = eng::SubViewport::UpdateMode::WHEN_VISIBLE;
  vp->use_own_environment = true;
  vp->environment.background = eng::Environment::Background::CLEAR_COLOR;
  vp->environment.clear_color = eng::Color(0.06f, 0.08f, 0.14f, 1.0f);
  vp->environment.ambient_from_sky = false;
  vp->environment.ambient_color = eng::Color(0.55f, 0.62f, 0.85f, 1.0f);
  vp->environment.ambient_energy = 0.55f;
  _viewport = eng::Handle<eng::SubViewport>(vp);
  _preview->set_viewport(vp);

  auto* key = vp->make_child<eng::DirectionalLight3D>("Key");
  key->set_rotation(eng::Vector3(-0.75f, 0.45f, 0.0f));
  key->energy = 1.2f;
  key->shadow_enabled = true;
  key->shadow_max_distance = 12.0f;
  auto* rim = vp->make_child<eng::DirectionalLight3D>("Rim");
  rim->set_rotation(eng::Vector3(-0.3f, float(std::numbers::pi) - 0.5f, 0.0f));
  rim->color = eng::Color(0.6f, 0.75f, 1.0f, 1.0f);
  rim->energy = 0.45f;
  auto* cam = vp->make_child<eng::Camera3D>("Camera");
  cam->fov = 30.0f;
  // From 3.75 away and 0.24 above the point it looks at, the camera tilts down by about 3.7
  // degrees.
  cam->set_position(eng::Vector3(0.0f, 0.92f, 3.75f));
  cam->look_at(eng::Vector3(0.0f, 0.68f, 0.0f));
  vp->set_camera(cam);

  auto* disc = vp->make_child<eng::MeshInstance3D>(eng::PrimitiveMesh::cylinder(0.6f, 0.55f, 0.08f, 48),
                                                   eng::StandardMaterials::lit(DISC), "Turntable");
  // The disc is 0.08 high, so with its centre at -0.04 its top face lies at y = 0, where the doll
  // stands.
  disc->set_position(eng::Vector3(0.0f, -0.04f, 0.0f));
  auto* ring = vp->make_child<eng::MeshInstance3D>(eng::PrimitiveMesh::torus(0.55f, 0.61f, 64, 8),
                                                   eng::StandardMaterials::glow(RING, 2.0f), "Ring");
  ring->set_cast_shadow(false);
  // Squashed to a quarter of its height into a flat band; equal x and z scales keep it round.
  ring->set_transform(eng::Transform3D(eng::Basis::from_scale(eng::Vector3(1.0f, 0.25f, 1.0f)), eng::Vector3(0.0f)));
  auto* doll = vp->make_child<HeroDoll>("Doll");
  doll->pose = "stand";
  // Lets the doll keep moving while the tree is paused, like the panel itself.
  doll->set_process_mode(ProcessMode::ALWAYS);
  _doll = eng::Handle<eng::Node>(doll);
  // The half turn on top of _yaw is repeated in _turn_by and _process. All three must use the same
  // offset, or the doll would jump when one takes over from another.
  doll->set_rotation(eng::Vector3(0.0f, _yaw + float(std::numbers::pi), 0.0f));
}

// Tabs that no longer exist are skipped, so an index in the result need not match one in SLOTS.
std::vector<eng::Button*> WardrobePanel::tabs() const {
  std::vector<eng::Button*> out;
  for (const auto& h : _tabs)
    if (eng::Button* b = h.get()) out.push_back(b);
  return out;
}

std::vector<ItemCard*> WardrobePanel::cards() const {
  std::vector<ItemCard*> out;
  for (const auto& h : _cards)
    if (ItemCard* c = h.get()) out.push_back(c);
  return out;
}

// Finds cards of the open slot only, as set_slot replaces the cards with each change; anything
// else gives null.
ItemCard* WardrobePanel::card(std::string_view item_id) const {
  for (ItemCard* c : cards())
    if (c->item_id == item_id) return c;
  return nullptr;
}

// Does nothing for an unknown slot or before the grid is built. Opening the slot that is already
// open rebuilds its cards and puts the selection back on the worn item.
void WardrobePanel::set_slot(std::string_view slot) {
  if (!GearCatalog::is_slot(slot) || !_grid) return;
  _slot = std::string(slot);
  // Runs before _cards is cleared, since cards() reads the handles kept there.
  for (ItemCard* c : cards()) _grid->remove_child(c);
  _cards.clear();
  const std::vector<std::string> ids = GearCatalog::items_in(_slot);
  for (const std::string& id : ids) {
    auto* c = _grid->add_child(std::make_unique<ItemCard>(id));
    c->pressed.connect(c, [this, id] { _card_pressed(id); });
    _cards.emplace_back(c);
  }
  // Selects what is worn in this slot; if that is empty, _refresh_details blanks the details.
  _selected = SaveGame::equipped_in(_slot);
  // Moves this slot's icons ahead of the others requested in _ready.
  if (IconStudio* studio = IconStudio::studio()) studio->prioritize(ids);
  if (_scroll) _scroll->set_scroll_vertical(0.0f);
  refresh();
}

// Rewrites everything that depends on the save, without rebuilding the cards. The save is ensured
// first because all counts below read it.
void WardrobePanel::refresh() {
  SaveGame::ensure();
  // A save loaded or reset while the panel was away shows on the doll too.
  if (HeroDoll* d = doll(); d && d->is_inside_tree()) d->apply_outfit(SaveGame::equipped);
  _refresh_tabs();
  int open = 0;
  int all = 0;
  // Counts across every slot, not just the open one, so the counter stays the same when tabs
  // change.
  for (std::string_view slot : GearCatalog::SLOTS) {
    for (const std::string& id : GearCatalog::items_in(slot)) {
      ++all;
      open += SaveGame::is_unlocked(id) ? 1 : 0;
    }
  }
  if (_counter)
    _counter->text = eng::fmt("Открыто %d из %d · тайники %d/%d", open, all, SaveGame::found_count(),
                              GearCatalog::total_caches());
  _refresh_details();
}

void WardrobePanel::_refresh_tabs() {
  // Bounded by both lists, so it also copes with a call made before the tabs are built.
  for (std::size_t i = 0; i < _tabs.size() && i < GearCatalog::SLOTS.size(); ++i) {
    eng::Button* tab = _tabs[i].get();
    if (!tab) continue;
    const std::string_view slot = GearCatalog::SLOTS[i];
    int open = 0;
    int fresh = 0;
    const std::vector<std::string> ids = GearCatalog::items_in(slot);
    for (const std::string& id : ids) {
      open += SaveGame::is_unlocked(id) ? 1 : 0;
      fresh += SaveGame::is_new(id) ? 1 : 0;
    }
    // With 3 of 7 items unlocked and at least one new, the slot's name is followed by "3/7" and a
    // dot; with none new the dot is left out.
    tab->text = eng::fmt("%s %d/%d%s", GearCatalog::slot_name(slot), open, int(ids.size()), fresh > 0 ? "  •" : "");
    tab->set_pressed(slot == _slot);
  }
}

void WardrobePanel::_refresh_details() {
  // Stands for all the detail widgets, which _build_right makes together.
  if (!_name) return;
  const GearItem* item = _selected.empty() ? nullptr : GearCatalog::item(_selected);
  // Reached with nothing selected or with an id the catalogue does not know.
  if (!item) {
    _name->text.clear();
    _desc->text.clear();
    _effect->text.clear();
    _source->text.clear();
    _equip->hide();
    return;
  }
  const bool open = SaveGame::is_unlocked(_selected);
  _name->text = open ? std::string(item->name) : std::string("??? — ещё не найдено");
  _desc->text = open ? std::string(item->desc) : std::string();
  // Shown for locked items too, unlike the name and description. The source line is the reverse
  // and appears only while the item is locked.
  _effect->text = item->effect.empty() ? std::string() : "Снаряжение: " + spaced(item->effect);
  _source->text = open ? std::string() : "Где найти: " + GearCatalog::source_of(_selected);
  _equip->set_visible(open);
  // Compares with the item's own slot. A worn item keeps its button visible but disabled, so it
  // cannot be put on twice.
  const bool worn = SaveGame::equipped_in(GearCatalog::slot_of(_selected)) == _selected;
  _equip->text = worn ? "Надето ✓" : "Надеть";
  _equip->set_disabled(worn);
}

void WardrobePanel::_card_pressed(const std::string& item_id) {
  // Set before the lock is checked, so that a locked card still shows its details and where to
  // find it.
  _selected = item_id;
  if (SaveGame::is_unlocked(item_id)) {
    equip(item_id);
    return;
  }
  Sfx::ui(this, "bump", SOUND_DB);
  refresh();
}

void WardrobePanel::equip(std::string_view item_id) {
  _selected = std::string(item_id);
  // When the save turns the item down, the selection still changes, but nothing is stored or
  // announced and the doll does not react.
  if (!SaveGame::equip(item_id)) {
    refresh();
    return;
  }
  // Written out before the notification, so listeners are told of a change that has already been
  // through save().
  SaveGame::save();
  SaveGame::notify(tree(), "equip");
  if (HeroDoll* d = doll()) {
    d->apply_outfit(SaveGame::equipped);
    d->wave();
  }
  Sfx::ui(this, MenuTheme::TAP, SOUND_DB);
  refresh();
}

bool WardrobePanel::_preview_input(const eng::InputEvent& e) {
  using Kind = eng::InputEvent::Kind;
  switch (e.kind) {
    case Kind::MOUSE_BUTTON:
      // Only a left press starts a drag; a release, or a press of another button, ends it.
      _dragging = e.pressed && e.mouse_button == eng::MouseButton::LEFT;
      return true;
    case Kind::TOUCH:
      _dragging = e.pressed;
      return true;
    case Kind::MOUSE_MOTION:
      // Plain hovering is left unhandled; motion counts only during a drag.
      if (!_dragging) return false;
      _turn_by(e.relative.x);
      return true;
    case Kind::DRAG:
      // Needs no check of _dragging, because a touch drag implies a finger that is already down.
      _turn_by(e.relative.x);
      return true;
    default:
      return false;
  }
}

void WardrobePanel::_turn_by(float pixels) {
  _yaw += pixels * DRAG_TURN;
  // Each movement restarts the pause, so the automatic turn comes back only after HOLD_OFF seconds
  // without dragging.
  _hold = HOLD_OFF;
  if (HeroDoll* d = doll()) d->set_rotation(eng::Vector3(0.0f, _yaw + float(std::numbers::pi), 0.0f));
}

void WardrobePanel::_process(double dt) {
  const bool shown = is_visible_in_tree();
  if (_viewport) _viewport->visible = shown;
  // While hidden, both the turn and the pause stand still and go on from the same values later.
  if (!shown) return;
  if (_hold > 0.0) {
    // Clamped at zero so that a long frame cannot leave a negative rest; the automatic turn starts
    // on the next frame.
    _hold = std::max(0.0, _hold - dt);
  } else {
    _yaw += float(AUTO_TURN * dt);
  }
  if (HeroDoll* d = doll()) d->set_rotation(eng::Vector3(0.0f, _yaw + float(std::numbers::pi), 0.0f));
}

}  // namespace tez
