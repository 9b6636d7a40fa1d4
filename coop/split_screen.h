// Local split-screen play on one screen: one view per climber, side by side for two and in
// quarters for three or four, each a viewport of the main world through a camera that follows
// that climber's rig, with the climber's aim gauge, a name line (in its team colour, with the
// device it plays on) and a hint line (its state and the overlay's hint, in gamepad words on
// gamepad views). With three climbers the fourth quarter watches the whole team. While the
// views exist the main output draws no 3D of its own.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/render/sub_viewport.h"
#include "engine/ui/ui_layer.h"

namespace eng {
class Camera3D;
class Control;
class Label;
class ViewportControl;
}  // namespace eng

namespace tez {

class Climber;
class HudGauge;
class OrbitCamera;

class SplitScreen : public eng::UiLayer {
 public:
  // Under the regular overlay; updated after the cameras have moved.
  static constexpr int LAYER = -1;
  static constexpr int PRIORITY = 100;
  static constexpr int MAX_VIEWS = 4;
  // Half the gap between two views, px.
  static constexpr int HALF_GAP = 2;
  static constexpr float NEAR = 0.05f;
  static constexpr float FAR = 2500.0f;
  // Seconds between hint refreshes.
  static constexpr float HINT_EVERY = 0.25f;
  static constexpr std::string_view KEYBOARD = "клавиатура и мышь";
  static constexpr eng::Color HINT_COLOR{1.0f, 0.95f, 0.75f, 1.0f};
  // The team view: its field of view (degrees), how far out from the mountain's axis and how
  // high above the team's mean it stands, and how high above the mean it looks (m).
  static constexpr std::string_view OVERVIEW_LABEL = "Вся команда";
  static constexpr float OVERVIEW_FOV = 55.0f;
  static constexpr float OVERVIEW_OUT = 16.0f;
  static constexpr float OVERVIEW_UP = 6.0f;
  static constexpr float OVERVIEW_LOOK_UP = 0.8f;

  // Keyboard words of the overlay's hints and what a gamepad player reads instead; where two
  // would match at one place, the earlier one wins.
  struct Wording {
    std::string_view keyboard;
    std::string_view pad;
  };
  static constexpr std::array<Wording, 13> PAD_WORDING{{
      {"ЛКМ / ПКМ", "LT / RT"},
      {"ЛКМ/ПКМ", "LT/RT"},
      {"Ctrl / Q", "X"},
      {"W/S", "стик ↑↓"},
      {"A/D", "стик ←→"},
      {"WASD", "стик"},
      {"Space", "A"},
      {"Shift", "LB"},
      {"E — ", "B — "},
      {"C — ", "Y — "},
      {"(C)", "(Y)"},
      {"T — ", "крестовина ↑ — "},
      {"R — ", "Back — "},
  }};

  explicit SplitScreen(std::string name = "SplitScreen");
  ~SplitScreen() override;

  // The climbers shown, one view each in this order, and their camera rigs.
  std::vector<eng::Handle<Climber>> climbers;
  std::vector<eng::Handle<OrbitCamera>> rigs;

  // Builds the views (in the tree: the main output stops drawing 3D).
  void setup(const std::vector<Climber*>& shown, const std::vector<OrbitCamera*>& their_rigs);
  // The main output draws 3D again (in the tree) and the view is freed.
  void teardown();

  // A hint in gamepad words: every keyboard word of the table replaced.
  static std::string pad_text(std::string_view text);
  // Where view `index` of `views` sits on a window of that size.
  static eng::SubViewport::Rect layout_rect(int index, int views, int width, int height);
  // The place of a view on the screen now; empty for an index out of range.
  eng::SubViewport::Rect view_rect(int index) const;

  // Views made: one per climber, and the team view with three climbers.
  int view_count() const { return static_cast<int>(_views.size()); }
  bool has_overview() const { return _has_overview; }
  // A view's parts (null out of range or once freed).
  eng::Camera3D* view_camera(int index) const;
  eng::SubViewport* viewport(int index) const;
  eng::Label* name_line(int index) const;
  eng::Label* hint_line(int index) const;
  HudGauge* gauge(int index) const;

  // One rendered frame's work (the per-frame callback calls it).
  void update(float dt);

 protected:
  void _ready() override;
  void _exit_tree() override;
  void _process(double dt) override;

 private:
  struct View {
    eng::Handle<eng::ViewportControl> box;
    eng::Handle<eng::SubViewport> viewport;
    eng::Handle<eng::Camera3D> camera;
    eng::Handle<HudGauge> gauge;
    eng::Handle<eng::Label> name;
    eng::Handle<eng::Label> hint;
  };
  View* _view(int index);
  const View* _view(int index) const;
  View _make_view(int index);
  void _set_main_3d(bool on);
  eng::Vector2 _window_size() const;
  void _layout();
  void _refresh_hints();
  void _follow_rigs();
  void _place_overview();

  eng::Handle<eng::Control> _root;
  std::vector<View> _views;
  bool _has_overview = false;
  float _hint_timer = 0.0f;
  eng::Vector2 _laid_out_for{-1.0f};
  std::vector<eng::SubViewport::Rect> _rects;
};

}  // namespace tez
