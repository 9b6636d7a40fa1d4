// The switch between PC controls (keyboard, mouse, gamepads) and touch controls. Its first
// value comes from the device, a stored player choice in "settings.cfg" overrides it, and
// every later switch is stored there. `text` rewrites PC control phrases for touch.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace eng {
class SceneTree;
}

namespace tez {

// One rewrite of the touch filter.
struct TouchSwap {
  std::string_view pc;
  std::string_view touch;
};

class TouchMode {
 public:
  TouchMode() = delete;

  static constexpr std::string_view CFG_NAME = "settings.cfg";
  static constexpr std::string_view LISTENERS = "touch_mode_listeners";
  // World labels whose text names controls (see IControlText).
  static constexpr std::string_view CONTROL_TEXT_GROUP = "control_text";
  static constexpr std::string_view PC_TEXT_META = "pc_text";

  // The 31 phrase pairs, applied in this order.
  static const std::span<const TouchSwap> SWAPS;

  // Touch controls are on.
  static bool enabled() { return _enabled; }
  // The touch assistant may take the easy-difficulty assist: always.
  static bool assist() { return true; }

  // Once per run: the device default, then the stored choice when the settings file has one.
  static void init_default();
  // A mobile operating system, or a web build in a phone's browser.
  static bool is_mobile_device();
  // Switches the mode; with persist, stores it in the settings file; with a tree, rewrites
  // the world labels and then tells the listeners.
  static void set_enabled(bool value, eng::SceneTree* tree = nullptr, bool persist = true);
  // s with the PC phrases rewritten while touch mode is on; s unchanged otherwise.
  static std::string text(std::string_view s);

  // "settings.cfg" in the per-user data folder, for reading (nothing is created); empty when
  // no folder is known.
  static std::filesystem::path cfg_path();

  // Back to the start of a run: off and not initialised. For tests.
  static void reset_for_tests();

 private:
  static bool _enabled;
  static bool _initialised;
};

}  // namespace tez
