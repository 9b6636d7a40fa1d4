/*
 * Steps the main loop by hand and through run() on small scene trees, then checks event delivery
 * order and command-line parsing. A service and a node push stage names into one shared vector, so
 * the order inside a tick can be read back as a list. Runs that must end early hold a small node
 * whose per-frame callback quits the loop or raises a signal. The parsed command line is
 * process-wide state, so it has to be set before it is queried.
 */
#include "engine/platform/main_loop.h"

#include <gtest/gtest.h>

#include <csignal>

#include "engine/platform/event_pump.h"
#include "engine/platform/os.h"

namespace {

using eng::MainLoop;
using eng::SceneTree;

// Records the order in which the tick's stages run.
struct StageLog : eng::TreeService {
  // Not owned: the test declares the vector before the tree, so it outlives the service that the
  // tree holds.
  std::vector<std::string>* log;
  explicit StageLog(std::vector<std::string>* l) : log(l) {}
  void on_tick_input(SceneTree&, double) override { log->push_back("input"); }
  void on_tick_begin(SceneTree&, double) override { log->push_back("integrate"); }
  void on_tick_end(SceneTree&, double) override { log->push_back("step"); }
  void on_frame(SceneTree&, double) override { log->push_back("frame"); }
};

struct Fixed : eng::Node {
  std::vector<std::string>* log;
  Fixed(std::vector<std::string>* l) : Node("Fixed"), log(l) { set_physics_process(true); }
  void _physics_process(double) override { log->push_back("fixed"); }
};

TEST(MainLoop, AccumulatorRunsWholeTicksInStageOrder) {
  std::vector<std::string> log;
  SceneTree tree;
  tree.add_service(std::make_unique<StageLog>(&log));
  tree.root()->make_child<Fixed>(&log);
  MainLoop loop(tree, {});
  // Half a tick of time runs no tick and returns 0, yet the frame stage still runs; the time is
  // kept for the next call.
  EXPECT_EQ(loop.iterate(0.5 / 60.0), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"frame"}));
  log.clear();
  EXPECT_EQ(loop.iterate(0.5 / 60.0), 1);  // the two halves add up to one tick
  EXPECT_EQ(log, (std::vector<std::string>{"input", "integrate", "fixed", "step", "frame"}));
  EXPECT_EQ(loop.iterate(3.0 / 60.0), 3);
  EXPECT_EQ(tree.physics_frames(), 4u);
  // A long stall runs at most the cap and does not owe the rest.
  EXPECT_EQ(loop.iterate(1.0), 8);
  EXPECT_EQ(loop.iterate(0.0), 0);
}

TEST(MainLoop, HeadlessRunStopsAtFrameLimitAndOnQuit) {
  SceneTree tree;
  MainLoop::Options o;
  o.headless = true;
  o.real_time = false;
  o.frame_limit = 5;
  MainLoop loop(tree, o);
  int announced = 0;
  loop.about_to_quit.connect([&] { ++announced; });
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(tree.physics_frames(), 5u);
  EXPECT_EQ(announced, 1);
  // The limit of 0 does not end this run, so it lasts until the node calls quit(3), and that code
  // becomes the return value of run().
  MainLoop quitter(tree, {true, 0, false, 8});
  struct Quit : eng::Node {
    MainLoop* loop;
    explicit Quit(MainLoop* l) : Node("Quit"), loop(l) { set_process(true); }
    void _process(double) override { loop->quit(3); }
  };
  tree.root()->make_child<Quit>(&quitter);
  EXPECT_EQ(quitter.run(), 3);
}

extern "C" void ignore_signal(int) {}

TEST(MainLoop, StopSignalsEndTheRunCleanlyAndGiveTheHandlersBack) {
  for (const int sig : {SIGINT, SIGTERM}) {
    SceneTree tree;
    // The limit of 1000 is a backstop. Reaching it would also return 0, so the count of 3 frames
    // is what shows that the signal ended the run.
    MainLoop loop(tree, {true, 1000, false, 8});
    struct Raiser : eng::Node {
      int sig;
      explicit Raiser(int s) : Node("Raiser"), sig(s) { set_process(true); }
      void _process(double) override {
        // The counter reads 0 in the first frame, so 2 means the third; that frame is still
        // counted in frames_run().
        if (tree()->process_frames() == 2) std::raise(sig);
      }
    };
    tree.root()->make_child<Raiser>(sig);
    int announced = 0;
    loop.about_to_quit.connect([&] { ++announced; });
    std::signal(sig, ignore_signal);
    EXPECT_EQ(loop.run(), 0) << sig;
    EXPECT_EQ(loop.frames_run(), 3u) << sig;
    EXPECT_EQ(announced, 1) << sig;
    // std::signal returns the handler it replaces, which shows whether run() put ignore_signal
    // back; the same call restores the default for later tests.
    EXPECT_EQ(std::signal(sig, SIG_DFL), &ignore_signal) << sig;
  }
}

TEST(EventPump, ListenersHearEventsInOrder) {
  eng::EventPump pump;
  std::vector<int> heard;
  // Lower numbers hear an event first, and equal ones keep the order of adding: -1 gives 1, then
  // the two at 5 give 2 and 3.
  pump.add_listener([&](const SDL_Event&) { heard.push_back(2); }, 5);
  const int first = pump.add_listener([&](const SDL_Event&) { heard.push_back(1); }, -1);
  pump.add_listener([&](const SDL_Event&) { heard.push_back(3); }, 5);
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  pump.deliver(e);
  pump.remove_listener(first);
  pump.deliver(e);
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 3, 2, 3}));
}

TEST(Os, EngineFlagsAreKeptApartFromTheUsersArguments) {
  // --screenshot and --frames each take the next argument as their value, so neither word of the
  // pair reaches the user's list. --server is no engine flag and stays there, as does the plain
  // word.
  const char* argv[] = {"tez0", "--server", "--screenshot", "/tmp/x.png", "--frames", "12", "10.0.0.7", "--help"};
  eng::Os::set_command_line(8, argv);
  EXPECT_EQ(eng::Os::cmdline_user_args(), (std::vector<std::string>{"--server", "10.0.0.7"}));
  EXPECT_EQ(eng::Os::engine_flags().screenshot_path, "/tmp/x.png");
  EXPECT_EQ(eng::Os::engine_flags().frames, 12);
  EXPECT_TRUE(eng::Os::engine_flags().help);
  EXPECT_TRUE(eng::Os::has_user_arg("--server"));
  const std::uint64_t t0 = eng::Os::monotonic_usec();
  EXPECT_GE(eng::Os::monotonic_usec(), t0);
}

}  // namespace
