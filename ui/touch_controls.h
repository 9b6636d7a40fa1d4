// The on-screen controls of touch mode, a full-screen child of the overlay that never takes the
// pointer: a stick that appears where the left thumb lands, six round buttons in the bottom
// right (hands, jump, chalk, carabiner, auto step) and camera drag and pinch on the rest of the
// screen. Raw touches become presses, releases and the stick of the local player's touch
// assistant. It also shows what a player without a mouse needs: each hand's grip, latch and
// strength on its button, buttons that swell while their action is wanted, and a reticle on
// the hold the next grab goes for. Shown only in touch mode while no menu covers the game.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/i_touch_mode_listener.h"
#include "engine/core/color.h"
#include "engine/ui/control.h"
#include "player/input/touch_input.h"
#include "ui/i_touch_controls.h"

namespace tez {

class Climber;
class OrbitCamera;

class TouchControls : public eng::Control, public ITouchControls, public ITouchModeListener {
 public:
  enum class Role { STICK, CAMERA, BUTTON };

  // One round button: its caption, colour, radius (px at scale 1), size class and where its
  // centre sits, measured in from the bottom-right corner (px at scale 1).
  struct ButtonSpec {
    TouchInput::Btn id;
    std::string_view caption;
    eng::Color color;
    float radius;
    bool big;
    eng::Vector2 from_corner;
  };

  static constexpr eng::Color C_LEFT{1.0f, 0.6f, 0.24f, 1.0f};
  static constexpr eng::Color C_RIGHT{0.3f, 0.66f, 1.0f, 1.0f};
  static constexpr eng::Color C_JUMP{0.42f, 0.86f, 0.34f, 1.0f};
  static constexpr eng::Color C_CHALK{0.96f, 0.95f, 1.0f, 1.0f};
  static constexpr eng::Color C_CLIP{1.0f, 0.8f, 0.22f, 1.0f};
  static constexpr eng::Color C_STEP{0.74f, 0.52f, 1.0f, 1.0f};
  // The dark edge of every shape and text.
  static constexpr eng::Color OUTLINE{0.12f, 0.09f, 0.16f, 1.0f};
  // A gripping hand and a target in reach.
  static constexpr eng::Color C_GRIP{0.45f, 1.0f, 0.5f, 1.0f};
  // A tired or slipping hand.
  static constexpr eng::Color C_TIRED{1.0f, 0.36f, 0.3f, 1.0f};
  // A target out of reach, a hand on its way, a latched lock.
  static constexpr eng::Color C_GOLD{1.0f, 0.85f, 0.3f, 1.0f};

  // In button order; the index is the Btn id.
  static constexpr std::array<ButtonSpec, 6> BUTTONS = {{
      {TouchInput::LEFT, "Левая\nрука", C_LEFT, 74.0f, true, {300.0f, 104.0f}},
      {TouchInput::RIGHT, "Правая\nрука", C_RIGHT, 74.0f, true, {118.0f, 128.0f}},
      {TouchInput::JUMP, "Прыжок", C_JUMP, 64.0f, true, {212.0f, 272.0f}},
      {TouchInput::CHALK, "Магнезия", C_CHALK, 40.0f, false, {372.0f, 300.0f}},
      {TouchInput::CLIP, "Карабин", C_CLIP, 40.0f, false, {74.0f, 318.0f}},
      {TouchInput::STEP, "Авто-\nшаг", C_STEP, 46.0f, false, {462.0f, 150.0f}},
  }};

  // The screen height at which the layout has scale 1, and the scale's limits.
  static constexpr float DESIGN_HEIGHT = 900.0f;
  static constexpr float MIN_SCALE = 0.55f;
  static constexpr float MAX_SCALE = 2.0f;
  // Hit circles are this much larger than the drawn buttons.
  static constexpr float HIT_GROW = 1.2f;
  // The stick zone: the left share of the width, below the top share of the height.
  static constexpr float STICK_ZONE_WIDTH = 0.45f;
  static constexpr float STICK_ZONE_TOP = 0.3f;
  // Stick lengths up to this write zero.
  static constexpr float DEAD_ZONE = 0.12f;
  // A button finger that slides this far (px at scale 1) from where it went down lets go.
  static constexpr float SLIDE_OFF = 140.0f;
  // Glow change per second.
  static constexpr float GLOW_RATE = 4.0f;
  // Camera distance (m) per pixel of pinch at scale 1.
  static constexpr float PINCH_ZOOM = 0.012f;
  // Rendered frames a summit-view tap holds "jump".
  static constexpr int JUMP_HOLD_FRAMES = 2;
  static constexpr std::string_view JUMP_ACTION = "jump";
  static constexpr std::string_view STICK_HINT = "Джойстик";

  explicit TouchControls(std::string name = "TouchControls");
  ~TouchControls() override;

  // The bound assistant with its climber and camera rig (empty until a local input source exists).
  eng::Handle<TouchInput> touch;
  eng::Handle<Climber> climber;
  eng::Handle<OrbitCamera> camera_rig;
  // The owning overlay (set by it): asked whether the summit view runs and what lies under a finger.
  eng::Handle<eng::Node> hud;
  // Stick ring radius, px at scale 1.
  float stick_radius = 95.0f;

  // ITouchControls
  void set_suspended(bool on) override;
  TouchInput* touch_assistant() const override { return touch.get(); }
  bool suspended() const { return _suspended; }
  // ITouchModeListener
  void on_touch_mode_changed(bool on) override;

  // One rendered frame: the summit tap's release, binding, glows.
  void update(double dt);

  // --- layout ---------------------------------------------------------------------------------
  // The scale factor for a screen height.
  static float scale_for(float screen_height);
  // The screen the controls cover (the layer's size).
  eng::Vector2 screen_size() const;
  float layout_scale() const;
  // A button's centre and drawn radius on this screen now (by Btn id 0..5).
  eng::Vector2 button_centre(int id) const;
  float drawn_radius(int id) const;
  // The button whose hit circle holds the point (the nearest centre among several), or -1.
  int button_at(const eng::Vector2& p) const;

  // --- inspection -----------------------------------------------------------------------------
  std::optional<Role> finger_role(int index) const;
  std::size_t finger_count() const { return _fingers.size(); }
  int stick_finger() const { return _stick_finger; }
  eng::Vector2 stick_base() const { return _base; }
  eng::Vector2 stick_knob() const { return _knob; }
  float pinch_distance() const { return _pinch; }
  float glow(int id) const { return _glow[std::size_t(id)]; }
  void set_glow(int id, float value) { _glow[std::size_t(id)] = value; }
  float time() const { return _time; }
  void set_time(float t) { _time = t; }
  int jump_release_frames() const { return _jump_release; }
  // The caption a button shows now.
  std::string caption(int id) const;

 protected:
  void _ready() override;
  void _exit_tree() override;
  void _process(double dt) override;
  void _draw(eng::Canvas& canvas) override;

 private:
  struct Finger {
    int index = 0;
    Role role = Role::CAMERA;
    int button = -1;
    // BUTTON: where it went down; CAMERA: where it is now.
    eng::Vector2 point{0.0f};
  };

  bool _on_event(const eng::InputEvent& event);
  void _touch_down(int index, const eng::Vector2& p);
  void _touch_up(int index);
  void _drag(int index, const eng::Vector2& p, const eng::Vector2& relative);
  void _bind();
  void _release_all();
  void _refresh_visible();
  bool _finale() const;
  bool _over_ui(const eng::Vector2& p) const;
  Finger* _finger(int index);
  float _camera_pinch() const;
  void _write_stick(const eng::Vector2& v);

  void _draw_stick(eng::Canvas& canvas, float s, const eng::Vector2& screen);
  void _draw_button(eng::Canvas& canvas, int id, float s);
  void _draw_hand(eng::Canvas& canvas, int side, const eng::Vector2& centre, float r, float s);
  void _draw_lock(eng::Canvas& canvas, const eng::Vector2& at, float s, bool latched);
  void _draw_reticle(eng::Canvas& canvas, float s, const eng::Vector2& screen);
  void _draw_caption(eng::Canvas& canvas, std::string_view text, const eng::Vector2& centre, float size,
                     const eng::Color& color, float outline);

  bool _suspended = false;
  int _consumer = 0;
  // In the order the fingers went down.
  std::vector<Finger> _fingers;
  int _stick_finger = -1;
  eng::Vector2 _base{0.0f};
  eng::Vector2 _knob{0.0f};
  float _pinch = 0.0f;
  std::array<float, 6> _glow{};
  float _time = 0.0f;
  int _jump_release = 0;
};

}  // namespace tez
