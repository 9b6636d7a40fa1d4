// The banner that announces each newly unlocked item: its icon, a head with the reason, the
// item's name in its own colour and a foot that says which slot it fills, what it changes and
// where to put it on. Announcements wait in arrival order (the same item twice shows twice);
// one shows for TIME seconds, popping in and fading out. While the overlay is held (a menu,
// the summit view) the showing banner hides with its time frozen and resumes afterwards.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture_rect.h"

namespace tez {

class UnlockBanner : public eng::PanelContainer {
 public:
  static constexpr double TIME = 4.8;
  static constexpr double POP_TIME = 0.35;
  static constexpr double FADE_IN = 0.2;
  static constexpr double FADE_OUT = 0.5;
  static constexpr float LEFT = 24.0f;
  static constexpr float TOP = 150.0f;
  static constexpr float ICON_SIZE = 104.0f;
  static constexpr float SOUND_DB = -3.0f;

  explicit UnlockBanner(std::string name = "UnlockBanner");

  // Queues an announcement of a catalogue item (other ids are ignored); makes sure an icon
  // studio exists (as a sibling) and asks for the icon at once.
  void show_unlock(std::string_view item_id, std::string_view reason = "");
  // One rendered frame; held: a menu or the summit view is up.
  void advance(double dt, bool held);

  // The head and foot texts for an item as the banner writes them.
  static std::string head_for(std::string_view reason);
  static std::string foot_for(std::string_view item_id, bool touch_mode);
  static eng::Color name_color_for(std::string_view item_id);

  // --- inspection -----------------------------------------------------------------------------
  bool is_current() const { return !_current.empty(); }
  const std::string& current_item() const { return _current; }
  double banner_time() const { return _time; }
  const std::deque<std::pair<std::string, std::string>>& queue() const { return _queue; }
  eng::Label* head() const { return _head.get(); }
  eng::Label* name_label() const { return _name.get(); }
  eng::Label* foot() const { return _foot.get(); }
  eng::TextureRect* icon_rect() const { return _icon.get(); }

 protected:
  void _ready() override;

 private:
  void _begin_next();
  void _fit();

  std::deque<std::pair<std::string, std::string>> _queue;
  std::string _current;
  double _time = 0.0;
  eng::Handle<eng::TextureRect> _icon;
  eng::Handle<eng::Label> _head;
  eng::Handle<eng::Label> _name;
  eng::Handle<eng::Label> _foot;
};

}  // namespace tez
