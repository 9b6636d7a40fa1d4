// A one-shot countdown made by SceneTree::create_timer; emits timeout once.
#pragma once

#include "engine/core/signal.h"

namespace eng {

class SceneTreeTimer {
 public:
  SceneTreeTimer(double seconds, bool process_always, bool in_physics)
      : _time_left(seconds), _process_always(process_always), _in_physics(in_physics) {}

  double time_left() const { return _time_left; }
  bool is_done() const { return _done; }
  // Stops the timer without firing.
  void cancel() { _done = true; }
  bool process_always() const { return _process_always; }
  bool in_physics() const { return _in_physics; }

  Signal<> timeout;

  // Advances; fires when time runs out. Returns false once done.
  bool advance(double dt) {
    if (_done) return false;
    _time_left -= dt;
    if (_time_left <= 0.0) {
      _time_left = 0.0;
      _done = true;
      timeout.emit();
      return false;
    }
    return true;
  }

 private:
  double _time_left;
  bool _process_always;
  bool _in_physics;
  bool _done = false;
};

}  // namespace eng
