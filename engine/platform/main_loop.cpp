/*
 * Turns elapsed time into fixed ticks and one frame per iterate call, which run repeats until the
 * loop quits. The signal handler only sets a flag that run reads between iterations, so a stop
 * request lets the current frame finish and then goes through quit.
 */
#include "engine/platform/main_loop.h"

#include <chrono>
#include <csignal>
#include <thread>

#include "engine/platform/event_pump.h"

namespace eng {

namespace {
volatile std::sig_atomic_t g_stop_signal = 0;
extern "C" void on_stop_signal(int) { g_stop_signal = 1; }
}  // namespace

MainLoop::MainLoop(SceneTree& tree, Options options) : _tree(tree), _options(options) {}

int MainLoop::iterate(double real_dt) {
  if (EventPump* pump = _tree.service<EventPump>()) pump->poll();
  const double tick_dt = _tree.physics_dt();
  _accumulator += real_dt;
  int ticks = 0;
  // The 1e-9 lets a sum that rounding left just short count as a full tick. With ticks of 1/60 s,
  // 0.04 s runs two and keeps about 0.0067 s for the next frame.
  while (_accumulator + 1e-9 >= tick_dt && ticks < _options.max_ticks_per_frame) {
    _accumulator -= tick_dt;
    _tree.tick(tick_dt);
    ++ticks;
  }
  if (_accumulator >= tick_dt) _accumulator = 0.0;  // dropped ticks: do not catch up later
  _tree.frame(real_dt);
  ++_frames;
  if (_options.frame_limit > 0 && static_cast<int>(_frames) >= _options.frame_limit) quit(_exit_code);
  return ticks;
}

int MainLoop::run() {
  // Cleared so that a signal caught in an earlier run does not end this one.
  g_stop_signal = 0;
  auto old_int = std::signal(SIGINT, on_stop_signal);
  auto old_term = std::signal(SIGTERM, on_stop_signal);
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  auto next_tick = last;
  while (!_quitting) {
    if (g_stop_signal) {
      quit(0);
      break;
    }
    if (_options.headless) {
      const double dt = _tree.physics_dt();
      if (_options.real_time) {
        // Counted from the previous deadline, not from now, so late wake-ups do not add up to
        // drift.
        next_tick += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(dt));
        const auto now = clock::now();
        if (next_tick > now) std::this_thread::sleep_until(next_tick);
        else if (now - next_tick > std::chrono::seconds(1)) next_tick = now;  // fell far behind
      }
      iterate(dt);
    } else {
      const auto now = clock::now();
      double dt = std::chrono::duration<double>(now - last).count();
      last = now;
      // A long stall counts as a quarter of a second at most.
      if (dt > 0.25) dt = 0.25;
      iterate(dt);
    }
  }
  std::signal(SIGINT, old_int);
  std::signal(SIGTERM, old_term);
  return _exit_code;
}

void MainLoop::quit(int exit_code) {
  if (_quitting) return;
  _exit_code = exit_code;
  about_to_quit.emit();
  _quitting = true;
}

}  // namespace eng
