// Method-based tweens: each tweener calls a setter with eased values over a duration. Tweeners
// run one after another in steps; parallel ones share a step. Made by SceneTree::create_tween.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/transform3d.h"

namespace eng {

class Node;

class Tween {
 public:
  enum class Trans { LINEAR, SINE, QUAD, CUBIC, QUART, QUINT, EXPO, CIRC, BACK, ELASTIC, BOUNCE };
  enum class Ease { IN, OUT, IN_OUT, OUT_IN };

  explicit Tween(const Node* bound = nullptr);

  // Calls setter(value) from `from` to `to` over duration seconds.
  Tween& tween_method(std::function<void(double)> setter, double from, double to, double duration);
  template <class T>
  Tween& tween_value(std::function<void(const T&)> setter, T from, T to, double duration) {
    return _add([setter = std::move(setter), from, to](double k) { setter(lerp_value(from, to, k)); }, duration);
  }
  Tween& tween_interval(double duration);
  Tween& tween_callback(std::function<void()> fn);

  // Defaults for the tweeners added after this call.
  Tween& set_trans(Trans trans);
  Tween& set_ease(Ease ease);
  // Changes the most recently added tweener.
  Tween& trans(Trans trans);
  Tween& ease(Ease ease);
  Tween& delay(double seconds);

  // true: every following tweener joins the current step.
  Tween& set_parallel(bool parallel = true);
  // The next tweener joins the current step.
  Tween& parallel();
  // The next tweener starts a new step.
  Tween& chain();
  // Repeats the whole sequence; 0 means forever.
  Tween& set_loops(int loops);
  // Advance with the physics tick instead of the rendered frame.
  Tween& set_process_physics(bool physics);
  bool process_physics() const { return _physics; }

  void kill() { _killed = true; }
  bool is_valid() const;
  bool is_running() const { return is_valid() && !_finished; }
  // True when the tween may advance now (its bound node can process).
  bool can_advance(bool tree_paused) const;

  Signal<> finished;

  // Advances by dt; returns false once finished or killed.
  bool advance(double dt);

  // Eased progress for t in [0, 1].
  static double ease_value(Trans trans, Ease ease, double t);

  static double lerp_value(double a, double b, double k) { return a + (b - a) * k; }
  static float lerp_value(float a, float b, double k) { return a + (b - a) * static_cast<float>(k); }
  static Vector2 lerp_value(const Vector2& a, const Vector2& b, double k) { return a + (b - a) * static_cast<float>(k); }
  static Vector3 lerp_value(const Vector3& a, const Vector3& b, double k) { return a + (b - a) * static_cast<float>(k); }
  static Color lerp_value(const Color& a, const Color& b, double k) { return a.lerp(b, static_cast<float>(k)); }

 private:
  struct Tweener {
    std::function<void(double)> apply;  // eased progress 0..1
    std::function<void()> callback;
    double duration = 0.0;
    double delay = 0.0;
    double elapsed = 0.0;
    Trans trans = Trans::LINEAR;
    Ease ease = Ease::IN_OUT;
    bool done = false;
  };
  Tween& _add(std::function<void(double)> apply, double duration);
  Tweener& _push(Tweener t);
  void _reset_steps();

  std::vector<std::vector<Tweener>> _steps;
  std::shared_ptr<detail::ObjectToken> _owner;  // the bound node's; null when unbound
  std::size_t _current = 0;
  Trans _default_trans = Trans::LINEAR;
  Ease _default_ease = Ease::IN_OUT;
  bool _parallel_all = false;
  bool _next_parallel = false;
  bool _next_chain = false;
  int _loops = 1;
  int _loops_done = 0;
  bool _physics = false;
  bool _killed = false;
  bool _finished = false;
};

}  // namespace eng
