// The on-screen touch controls as the overlay that owns them reaches them: its child
// "TouchControls" implements this.
#pragma once

namespace tez {

class TouchInput;

class ITouchControls {
 public:
  virtual ~ITouchControls() = default;
  // A menu covers the game: the controls hide and let go of every finger.
  virtual void set_suspended(bool on) = 0;
  // The touch assistant of the local player the controls drive, or none yet.
  virtual TouchInput* touch_assistant() const = 0;
};

}  // namespace tez
