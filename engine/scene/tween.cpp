/*
 * Plays queued setters, waits and callbacks as a list of steps, where the tweeners inside one step
 * run side by side. The builder calls all end in _push, which picks the step a new tweener joins.
 * After that, advance walks the steps from _current, feeds eased progress to the setters and
 * carries unused time onward. Validity is checked again after user code runs, since that code may
 * kill the tween or destroy the bound node.
 */
#include "engine/scene/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/scene/node.h"

namespace eng {

namespace {
// The "in" curve of each transition; out and in-out are derived from it.
double ease_in(Tween::Trans trans, double t) {
  // BACK dips below 0 on the way: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088. Setters
  // must therefore cope with values outside their from..to range.
  switch (trans) {
    case Tween::Trans::LINEAR: return t;
    case Tween::Trans::SINE: return 1.0 - std::cos(t * kPi / 2.0);
    case Tween::Trans::QUAD: return t * t;
    case Tween::Trans::CUBIC: return t * t * t;
    case Tween::Trans::QUART: return t * t * t * t;
    case Tween::Trans::QUINT: return t * t * t * t * t;
    case Tween::Trans::EXPO: return t <= 0.0 ? 0.0 : std::pow(2.0, 10.0 * (t - 1.0));
    case Tween::Trans::CIRC: return 1.0 - std::sqrt(std::max(0.0, 1.0 - t * t));
    case Tween::Trans::BACK: {
      const double s = 1.70158;
      return t * t * ((s + 1.0) * t - s);
    }
    case Tween::Trans::ELASTIC: {
      if (t <= 0.0 || t >= 1.0) return t;
      return -std::pow(2.0, 10.0 * (t - 1.0)) * std::sin((t - 1.075) * (2.0 * kPi) / 0.3);
    }
    case Tween::Trans::BOUNCE: {
      const double u = 1.0 - t;  // bounce is defined as an out curve
      double out;
      if (u < 1.0 / 2.75) out = 7.5625 * u * u;
      else if (u < 2.0 / 2.75) { const double v = u - 1.5 / 2.75; out = 7.5625 * v * v + 0.75; }
      else if (u < 2.5 / 2.75) { const double v = u - 2.25 / 2.75; out = 7.5625 * v * v + 0.9375; }
      else { const double v = u - 2.625 / 2.75; out = 7.5625 * v * v + 0.984375; }
      // Flips the out curve back: t = 0.5 gives u = 0.5, the second arc, out = 0.765625 and a
      // result of 0.234375.
      return 1.0 - out;
    }
  }
  return t;
}
}  // namespace

double Tween::ease_value(Trans trans, Ease ease, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (ease) {
    case Ease::IN: return ease_in(trans, t);
    // Mirrors the in curve in both axes: QUAD at t = 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
    case Ease::OUT: return 1.0 - ease_in(trans, 1.0 - t);
    case Ease::IN_OUT:
      return t < 0.5 ? ease_in(trans, 2.0 * t) * 0.5 : 1.0 - ease_in(trans, 2.0 - 2.0 * t) * 0.5;
    case Ease::OUT_IN:
      return t < 0.5 ? (1.0 - ease_in(trans, 1.0 - 2.0 * t)) * 0.5 : 0.5 + ease_in(trans, 2.0 * t - 1.0) * 0.5;
  }
  return t;
}

// Shares the node's token rather than keeping a bare node pointer, so is_valid can still ask about
// the node after it is gone.
Tween::Tween(const Node* bound) : _owner(bound ? bound->token() : nullptr) {}

Tween::Tweener& Tween::_push(Tweener t) {
  // The first tweener opens a step, and chain() beats both parallel settings. Adding A, B,
  // parallel(), C gives the steps {A} and {B, C}. No step is ever left empty, which the
  // back().back() calls rely on.
  const bool join = !_steps.empty() && !_next_chain && (_parallel_all || _next_parallel);
  _next_parallel = false;
  _next_chain = false;
  if (!join) _steps.emplace_back();
  _steps.back().push_back(std::move(t));
  return _steps.back().back();
}

Tween& Tween::_add(std::function<void(double)> apply, double duration) {
  Tweener t;
  t.apply = std::move(apply);
  t.duration = std::max(0.0, duration);
  // Defaults are copied in now, so a later set_trans or set_ease leaves this tweener alone.
  t.trans = _default_trans;
  t.ease = _default_ease;
  _push(std::move(t));
  return *this;
}

Tween& Tween::tween_method(std::function<void(double)> setter, double from, double to, double duration) {
  return _add([setter = std::move(setter), from, to](double k) { setter(from + (to - from) * k); }, duration);
}

Tween& Tween::tween_interval(double duration) {
  Tweener t;
  t.duration = std::max(0.0, duration);
  _push(std::move(t));
  return *this;
}

Tween& Tween::tween_callback(std::function<void()> fn) {
  Tweener t;
  t.callback = std::move(fn);
  _push(std::move(t));
  return *this;
}

Tween& Tween::set_trans(Trans trans) {
  _default_trans = trans;
  return *this;
}
Tween& Tween::set_ease(Ease ease) {
  _default_ease = ease;
  return *this;
}
Tween& Tween::trans(Trans trans) {
  if (!_steps.empty()) _steps.back().back().trans = trans;
  return *this;
}
Tween& Tween::ease(Ease ease) {
  if (!_steps.empty()) _steps.back().back().ease = ease;
  return *this;
}
Tween& Tween::delay(double seconds) {
  if (!_steps.empty()) _steps.back().back().delay = std::max(0.0, seconds);
  return *this;
}
Tween& Tween::set_parallel(bool parallel) {
  _parallel_all = parallel;
  return *this;
}
Tween& Tween::parallel() {
  _next_parallel = true;
  return *this;
}
Tween& Tween::chain() {
  _next_chain = true;
  return *this;
}
Tween& Tween::set_loops(int loops) {
  _loops = std::max(0, loops);
  return *this;
}
Tween& Tween::set_process_physics(bool physics) {
  _physics = physics;
  return *this;
}

bool Tween::is_valid() const {
  if (_killed) return false;
  if (_owner && !_owner->object) return false;
  return true;
}

bool Tween::can_advance(bool tree_paused) const {
  // Must come first: it ensures the owner's object is not null before the cast below.
  if (!is_valid()) return false;
  if (_owner) return static_cast<const Node*>(_owner->object)->can_process();
  return !tree_paused;
}

void Tween::_reset_steps() {
  for (auto& step : _steps)
    for (auto& t : step) {
      t.elapsed = 0.0;
      t.done = false;
    }
  _current = 0;
}

bool Tween::advance(double dt) {
  if (!is_valid() || _finished) return false;
  // Time left over when a step ends flows into the next one.
  int guard = 0;
  // The guard bounds a looping sequence whose steps take no time, where the leftover would never
  // shrink.
  while (_current < _steps.size() && guard++ < 100000) {
    auto& step = _steps[_current];
    double leftover = dt;
    bool all_done = true;
    for (std::size_t i = 0; i < step.size(); ++i) {
      Tweener& t = step[i];
      if (t.done) continue;
      t.elapsed += dt;
      const double active = t.elapsed - t.delay;
      if (active >= 0.0) {
        if (t.callback) {
          t.done = true;
          t.callback();
          if (!is_valid()) return false;
          // The smallest leftover wins, so the slowest tweener sets the step's end. With dt 0.5
          // and fresh durations 0.3 and 0.1, 0.2 flows on.
          leftover = std::min(leftover, active);
          continue;
        }
        // A zero duration jumps straight to the end value and avoids dividing by zero.
        const double k = t.duration > 0.0 ? std::min(1.0, active / t.duration) : 1.0;
        if (t.apply) t.apply(ease_value(t.trans, t.ease, k));
        if (!is_valid()) return false;
        if (active >= t.duration) {
          t.done = true;
          leftover = std::min(leftover, active - t.duration);
          continue;
        }
      }
      all_done = false;
    }
    if (!all_done) return true;
    ++_current;
    dt = leftover;
    if (_current >= _steps.size()) {
      ++_loops_done;
      // With set_loops(3) the steps are reset after passes one and two, and the third ends the
      // tween.
      if (_loops == 0 || _loops_done < _loops) {
        _reset_steps();
        if (dt <= 0.0) return true;
      }
    }
  }
  // Set before the signal, so listeners already see is_running() as false.
  _finished = true;
  finished.emit();
  return false;
}

}  // namespace eng
