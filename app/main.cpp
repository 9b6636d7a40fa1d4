// The game's entry point: reads the command line, builds the scene tree and runs it.
#include <cstdio>
#include <memory>

#include "engine/platform/event_pump.h"
#include "engine/platform/main_loop.h"
#include "engine/platform/os.h"
#include "engine/scene/scene_tree.h"

int main(int argc, char** argv) {
  eng::Os::set_command_line(argc, argv);
  if (eng::Os::engine_flags().help) {
    std::printf("tez0: a climbing game\n\nUsage: tez0 [options]\n%s  --server           run the dedicated server\n",
                eng::Os::engine_help().c_str());
    return 0;
  }
  eng::SceneTree tree;
  tree.add_service(std::make_unique<eng::EventPump>());
  eng::MainLoop::Options options;
  options.headless = true;  // until the window arrives
  auto* loop = tree.add_service(std::make_unique<eng::MainLoop>(tree, options));
  return loop->run();
}
