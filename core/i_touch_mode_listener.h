// Members of the group "touch_mode_listeners": told when touch controls are switched.
#pragma once

namespace tez {

class ITouchModeListener {
 public:
  virtual ~ITouchModeListener() = default;
  virtual void on_touch_mode_changed(bool on) = 0;
};

}  // namespace tez
