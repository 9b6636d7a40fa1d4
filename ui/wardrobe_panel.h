// The wardrobe: six slot tabs, the chosen slot's items as a grid of cards, the hero doll
// turning on a lit stand in the current outfit, and the details of the selected item (what it
// is, what it changes, where a locked one is found). Pressing an unlocked card wears it at
// once and saves; a locked one only shows its details. The menu layer shows it as a screen and
// hears back_pressed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.h"
#include "engine/render/sub_viewport.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/viewport_control.h"
#include "ui/item_card.h"

namespace tez {

class HeroDoll;

class WardrobePanel : public eng::Control {
 public:
  static constexpr int PREVIEW_WIDTH = 520;
  static constexpr int PREVIEW_HEIGHT = 640;
  static constexpr float START_YAW = -0.35f;
  static constexpr float DRAG_TURN = 0.012f;  // radians per pixel
  static constexpr double HOLD_OFF = 2.5;    // seconds of rest after a drag
  static constexpr float AUTO_TURN = 0.35f;   // radians per second
  static constexpr float SOUND_DB = -6.0f;
  static constexpr int COLUMNS = 4;

  explicit WardrobePanel(std::string name = "WardrobePanel");

  // Redraws tabs, counter, cards and details from the save.
  void refresh();
  // Shows that slot's cards and selects the item worn in it.
  void set_slot(std::string_view slot);
  // Wears an unlocked item: saved, told to the save listeners, shown on the doll.
  void equip(std::string_view item_id);

  eng::Signal<> back_pressed;

  // --- inspection -----------------------------------------------------------------------------
  const std::string& slot() const { return _slot; }
  const std::string& selected() const { return _selected; }
  std::vector<eng::Button*> tabs() const;
  std::vector<ItemCard*> cards() const;
  ItemCard* card(std::string_view item_id) const;
  eng::Label* counter() const { return _counter.get(); }
  eng::Label* name_label() const { return _name.get(); }
  eng::Label* desc_label() const { return _desc.get(); }
  eng::Label* effect_label() const { return _effect.get(); }
  eng::Label* source_label() const { return _source.get(); }
  eng::Button* equip_button() const { return _equip.get(); }
  eng::Button* back_button() const { return _back.get(); }
  eng::ViewportControl* preview() const { return _preview.get(); }
  eng::SubViewport* preview_viewport() const { return _viewport.get(); }
  HeroDoll* doll() const;
  float yaw() const { return _yaw; }
  double hold_off() const { return _hold; }
  bool is_dragging() const { return _dragging; }

 protected:
  void _ready() override;
  void _process(double dt) override;

 private:
  void _build_left(eng::Control* column);
  void _build_right(eng::Control* column);
  void _build_stage();
  void _card_pressed(const std::string& item_id);
  void _refresh_tabs();
  void _refresh_details();
  bool _preview_input(const eng::InputEvent& event);
  void _turn_by(float pixels);

  std::string _slot = "hat";
  std::string _selected;
  float _yaw = START_YAW;
  bool _dragging = false;
  double _hold = 0.0;
  std::vector<eng::Handle<eng::Button>> _tabs;
  std::vector<eng::Handle<ItemCard>> _cards;
  eng::Handle<eng::Label> _counter;
  eng::Handle<eng::GridContainer> _grid;
  eng::Handle<eng::ScrollContainer> _scroll;
  eng::Handle<eng::Button> _back;
  eng::Handle<eng::ViewportControl> _preview;
  eng::Handle<eng::SubViewport> _viewport;
  eng::Handle<eng::Node> _doll;
  eng::Handle<eng::Label> _name;
  eng::Handle<eng::Label> _desc;
  eng::Handle<eng::Label> _effect;
  eng::Handle<eng::Label> _source;
  eng::Handle<eng::Button> _equip;
};

}  // namespace tez
