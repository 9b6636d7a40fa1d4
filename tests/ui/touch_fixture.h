// The overlay's touch controls over a player rig, in touch mode at 1280 x 720 (scale 0.8):
// fingers go down, drag and lift through the input service the way the window feeds them.
#pragma once

#include "player/input/local_input_source.h"
#include "tests/ui/hud_fixture.h"
#include "ui/touch_controls.h"

namespace tez::test {

class TouchControlsFixture : public HudFixture {
 public:
  // The stick ring's radius on this screen.
  static constexpr float R = 95.0f * 0.8f;

  void build_touch(const eng::Vector3& at = eng::Vector3(0.0f, 1.0f, 0.0f)) {
    build(at);
    set_touch(true);
    frames();
  }
  TouchControls* controls() const { return dynamic_cast<TouchControls*>(hud->touch_controls.get()); }
  TouchInput* assistant() const { return player->input_source->touch.get(); }
  OrbitCamera* rig() const { return player->camera_rig.get(); }
  eng::Vector2 centre(int id) const { return controls()->button_centre(id); }

  void down(int finger, const eng::Vector2& at) { input->feed_event(eng::InputEvent::make_touch(finger, true, at)); }
  void up(int finger, const eng::Vector2& at = eng::Vector2(0.0f)) {
    input->feed_event(eng::InputEvent::make_touch(finger, false, at));
  }
  // A drag to a point; the motion is measured from the finger's last point.
  void drag(int finger, const eng::Vector2& to) {
    const eng::Vector2 from = input->touch_position(finger);
    input->feed_event(eng::InputEvent::make_drag(finger, to, to - from));
  }
};

}  // namespace tez::test
