// The game's entry point: reads the command line, sets up the engine's services (window or
// headless drawing, input, sound) around one scene tree and runs it.
//
//   tez0                      a window
//   tez0 --screenshot P.png   draws with no window, saves the last frame, exits
//   tez0 --server [IPv4]      the dedicated server: no window, GL or sound device; the room
//                             code is made from the address when one is given
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/audio_server.h"
#include "engine/input/input.h"
#include "engine/input/system_notifications.h"
#include "engine/platform/event_pump.h"
#include "engine/platform/main_loop.h"
#include "engine/platform/os.h"
#include "engine/platform/window.h"
#include "engine/render/gl/gl_context.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "engine/ui/ui_service.h"
#include "game/game_flow.h"
#include "game/launch_options.h"
#include "main_scene.h"

namespace {

constexpr int kDefaultScreenshotFrames = 180;

void print_help() {
  std::printf(
      "tez0: a 3D physics climbing game\n\n"
      "Usage: tez0 [options]\n"
      "%s"
      "  --server [IPv4]    run the dedicated server (no window, GL or sound); the room code\n"
      "                     is made from the address when one is given\n",
      eng::Os::engine_help().c_str());
}

// With TEZ_STARTUP_TIMES set, the way to the first drawn title menu is timed and printed in
// one line (the startup benchmark reads it): GL and fonts, the world, the glyphs of the first
// menu layout and that first frame.
struct StartupClock {
  bool on = std::getenv("TEZ_STARTUP_TIMES") != nullptr;
  std::uint64_t start = eng::Os::monotonic_usec();
  std::uint64_t last = start;
  double lap() {
    const std::uint64_t now = eng::Os::monotonic_usec();
    const double ms = double(now - last) / 1000.0;
    last = now;
    return ms;
  }
  double total() const { return double(eng::Os::monotonic_usec() - start) / 1000.0; }
};

}  // namespace

int main(int argc, char** argv) {
  StartupClock clock;
  eng::Os::set_command_line(argc, argv);
  const eng::Os::EngineFlags& flags = eng::Os::engine_flags();
  if (flags.help) {
    print_help();
    return 0;
  }
  const tez::LaunchOptions launch = tez::LaunchOptions::read(flags, eng::Os::cmdline_user_args());
  if (!launch.ok()) {
    std::fprintf(stderr, "%s\n", launch.error.c_str());
    return launch.exit_code;
  }
  const bool screenshot = !flags.screenshot_path.empty();
  const bool server = launch.server;
  // The game flow knows it is the server before it enters the tree, so the player's own save
  // is never read or written by a server.
  tez::GameFlow::server_mode = server;
  tez::GameFlow::server_ip_hint = launch.ip_hint;
  // A log file or a pipe sees each of the server's lines at once.
  if (server) std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const bool headless = screenshot || server || flags.headless;

  // The GL context and window outlive the tree, whose renderer uses them.
  std::unique_ptr<eng::GlContext> gl_context;
  std::unique_ptr<eng::Window> window;
  std::string error;
  int exit_code = 0;
  {
    eng::SceneTree tree;
    auto* pump = tree.add_service(std::make_unique<eng::EventPump>());
    auto* input = tree.add_service(std::make_unique<eng::Input>(&tree));
    input->listen(*pump);
    auto* system = tree.add_service(std::make_unique<eng::SystemNotifications>());
    system->listen(*pump);

    eng::Renderer::Settings render_settings;
    eng::Renderer* renderer = nullptr;
    if (screenshot) {
      gl_context = eng::GlContext::create_headless(&error);
      if (!gl_context) {
        std::fprintf(stderr, "tez0: no headless OpenGL: %s\n", error.c_str());
        return 1;
      }
    } else if (!headless) {
      eng::Window::Options window_options;
      window_options.require_display = true;
      window = eng::Window::create(window_options, &error);
      if (!window) {
        std::fprintf(stderr, "tez0: cannot open a window: %s; try --screenshot PATH or --headless\n", error.c_str());
        return 1;
      }
      window->listen(*pump);
      window->drawable_size(&render_settings.width, &render_settings.height);
      render_settings.present_to_default_framebuffer = true;
    }
    if (gl_context || window) {
      auto gl = eng::Renderer::create_gl(render_settings, &error);
      if (!gl) {
        std::fprintf(stderr, "tez0: cannot draw: %s\n", error.c_str());
        return 1;
      }
      renderer = tree.add_service(std::move(gl));
    }

    if (renderer) {
      auto fonts = eng::FontService::create_default(&error);
      if (!fonts) {
        std::fprintf(stderr, "tez0: %s\n", error.c_str());
        return 1;
      }
      tree.add_service(std::move(fonts));
    }
    // The interface hears input before the scene and draws over the 3D view.
    auto* ui = tree.add_service(std::make_unique<eng::UiService>(tree));

    eng::AudioServer::Options audio;
    if (headless) audio.output = eng::AudioServer::Output::NONE;
    tree.add_service(std::make_unique<eng::AudioServer>(audio));

    eng::MainLoop::Options loop_options;
    loop_options.headless = headless;
    if (screenshot) {
      loop_options.real_time = false;
      loop_options.frame_limit = flags.frames > 0 ? flags.frames : kDefaultScreenshotFrames;
    }
    auto* loop = tree.add_service(std::make_unique<eng::MainLoop>(tree, loop_options));
    system->close_requested.connect([loop] { loop->quit(0); });
    if (window) {
      window->resized.connect([&](int, int) {
        int w = 0, h = 0;
        window->drawable_size(&w, &h);
        if (renderer) renderer->set_output_size(w, h);
      });
      // Present after the renderer drew the frame.
      struct Present : eng::TreeService {
        eng::Window* window;
        explicit Present(eng::Window* w) : window(w) {}
        void on_frame(eng::SceneTree&, double) override { window->swap_buffers(); }
      };
      tree.add_service(std::make_unique<Present>(window.get()));
    }

    const double gl_fonts_ms = clock.lap();
    // The server has no overlay: nobody looks at it.
    tez::build_main_scene(tree, !server);
    if (clock.on) {
      const double world_ms = clock.lap();
      // The first tick finishes the game's set-up (the title menu opens); laying the menu out
      // draws its glyphs; then the first frame is drawn.
      tree.tick();
      ui->build_canvases();
      const double glyphs_ms = clock.lap();
      loop->iterate(tree.physics_dt());
      const double frame_ms = clock.lap();
      std::printf("tez0: startup ms: gl+fonts %.1f, world %.1f, glyphs %.1f, first menu frame %.1f, total %.1f\n",
                  gl_fonts_ms, world_ms, glyphs_ms, frame_ms, clock.total());
      std::fflush(stdout);
    }
    exit_code = loop->is_quitting() ? loop->exit_code() : loop->run();

    if (screenshot && renderer) {
      if (!renderer->read_back_png(flags.screenshot_path, &error)) {
        std::fprintf(stderr, "tez0: cannot write %s: %s\n", flags.screenshot_path.c_str(), error.c_str());
        exit_code = 1;
      } else {
        std::printf("tez0: wrote %s\n", flags.screenshot_path.c_str());
      }
    }
  }
  window.reset();
  gl_context.reset();
  return exit_code;
}
