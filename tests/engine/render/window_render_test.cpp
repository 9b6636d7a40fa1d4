// The renderer drawing in an SDL window's context (offscreen video driver) and presenting to
// the window's framebuffer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/window.h"
#include "engine/render/camera_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/scene_tree.h"

namespace eng {
namespace {

TEST(WindowRenderTest, DrawsIntoTheWindowContextAndFollowsItsSize) {
  // The final 0 leaves a driver already chosen in the environment in place; offscreen is just the
  // fallback for a machine without a display.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Window::Options options;
  options.width = 96;
  options.height = 64;
  options.hidden = true;
  options.vsync = false;
  std::string error;
  auto window = Window::create(options, &error);
  ASSERT_NE(window, nullptr) << error;
  {
    // The inner block closes before window goes out of scope, so the tree and the renderer it
    // holds are destroyed while the window's GL context still exists.
    SceneTree tree;
    Renderer::Settings s;
    window->drawable_size(&s.width, &s.height);
    s.shadow_map_size = 256;
    s.present_to_default_framebuffer = true;
    Renderer* r = tree.add_service(Renderer::create_gl(s, &error));
    ASSERT_NE(r, nullptr) << error;
    r->environment().clear_color = Color(0, 0, 0);
    auto* cam = tree.root()->make_child<Camera3D>();
    cam->set_position({0, 0, 3});
    tree.root()->make_child<MeshInstance3D>(PrimitiveMesh::box({1, 1, 1}), StandardMaterials::unshaded(Color(0, 1, 0)));
    // The lambda holds the raw renderer pointer, so the signal must not fire after the tree is
    // gone.
    window->resized.connect([r](int w, int h) { r->set_output_size(w, h); });
    tree.frame(1.0 / 60.0);
    window->swap_buffers();
    Image img;
    ASSERT_TRUE(r->read_back(img, &error)) << error;
    EXPECT_EQ(img.width(), 96);
    // The unit box seen from 3 units away covers the centre of the 96x64 image but not its corner,
    // which keeps the black clear colour.
    EXPECT_GT(img.pixel(48, 32).g, 0.9f);
    EXPECT_LT(img.pixel(2, 2).g, 0.1f);

    // The resize event is built by hand and passed straight to the window. SDL puts the new width
    // in data1 and the height in data2, and windowID must name this window.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->id();
    e.window.event = SDL_WINDOWEVENT_RESIZED;
    e.window.data1 = 120;
    e.window.data2 = 80;
    window->handle_event(e);
    tree.frame(1.0 / 60.0);
    ASSERT_TRUE(r->read_back(img, &error));
    EXPECT_EQ(img.width(), 120);
    EXPECT_EQ(img.height(), 80);
  }
}

}  // namespace
}  // namespace eng
