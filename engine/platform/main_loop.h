// Drives a scene tree: each rendered frame polls events, runs as many fixed-rate ticks as
// the elapsed time holds (accumulator at the tree's tick rate), then the frame. Headless
// runs pace themselves in real time with one frame per tick. SIGINT and SIGTERM end run()
// cleanly with exit code 0.
#pragma once

#include <functional>

#include "engine/core/signal.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tree_service.h"

namespace eng {

class MainLoop : public TreeService {
 public:
  struct Options {
    bool headless = false;
    // Frames to run before stopping by itself (0: until quit).
    int frame_limit = 0;
    // Headless: sleep so ticks follow the wall clock; off runs as fast as possible.
    bool real_time = true;
    // More ticks than this in one frame are dropped (the game slows instead of spiralling).
    int max_ticks_per_frame = 8;
  };

  MainLoop(SceneTree& tree, Options options);

  // One frame of real_dt seconds. Returns the number of ticks it ran.
  int iterate(double real_dt);
  // Runs until quit() (or the frame limit); returns the exit code.
  int run();
  void quit(int exit_code = 0);
  bool is_quitting() const { return _quitting; }
  int exit_code() const { return _exit_code; }
  bool is_headless() const { return _options.headless; }
  std::uint64_t frames_run() const { return _frames; }

  // Emitted once when the loop is about to stop (save on the way out).
  Signal<> about_to_quit;

 private:
  SceneTree& _tree;
  Options _options;
  double _accumulator = 0.0;
  std::uint64_t _frames = 0;
  bool _quitting = false;
  int _exit_code = 0;
};

}  // namespace eng
