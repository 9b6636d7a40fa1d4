// The overlay's modes as the game flow, the team overlay and the touch controls reach them:
// members of the group "hud" that implement this answer; with no member nothing happens (and
// a caller that asks reads false).
#pragma once

namespace tez {

class IHudModes {
 public:
  virtual ~IHudModes() = default;
  // The game's title and its one-line goal as a banner, when a new climb starts.
  virtual void show_title() = 0;
  // A menu covers the game: the overlay hides and its touch controls rest.
  virtual void set_menu_mode(bool on) = 0;
  virtual bool is_menu_mode() const = 0;
  // The summit view runs (from finale_begin to finale_end).
  virtual bool is_finale() const = 0;
};

}  // namespace tez
