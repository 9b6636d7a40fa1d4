// Viewports: split-screen rectangles over the main world with their own cameras, and an
// offscreen icon target with its own world, a transparent background and 4x MSAA that
// renders once and says so.
#include <gtest/gtest.h>

#include "engine/render/directional_light_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/standard_materials.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/world_environment.h"
#include "tests/support/gl_test_scene.h"

namespace eng {
namespace {

class SubViewportTest : public GlTestScene {};

TEST_F(SubViewportTest, TwoScreenViewportsShowTheMainWorldThroughTwoCameras) {
  renderer->environment().clear_color = Color(0.2f, 0.2f, 0.2f);
  add_mesh(world, PrimitiveMesh::box({2, 2, 2}), StandardMaterials::unshaded(Color(1, 0, 0)), Vector3(-20, 0, 0));
  add_mesh(world, PrimitiveMesh::box({2, 2, 2}), StandardMaterials::unshaded(Color(0, 0, 1)), Vector3(20, 0, 0));
  add_camera(world, Vector3(0, 0, 10), Vector3(0, 0, 0));  // the main camera sees neither
  SubViewport* views[2];
  for (int i = 0; i < 2; ++i) {
    views[i] = tree.root()->make_child<SubViewport>("View");
    views[i]->own_world = false;
    views[i]->set_screen_rect({i * width / 2, 0, width / 2, height});
    const float x = i == 0 ? -20.0f : 20.0f;
    Camera3D* cam = add_camera(views[i], Vector3(x, 0, 6), Vector3(x, 0, 0));
    EXPECT_TRUE(cam->is_current());
  }
  EXPECT_FALSE(views[0]->camera() == views[1]->camera());
  renderer->set_3d_enabled(false);
  Image img = draw("render_split.png");
  EXPECT_EQ(renderer->stats().viewports, 2);
  const Color left = img.pixel(width / 4, height / 2), right = img.pixel(3 * width / 4, height / 2);
  EXPECT_GT(left.r, 0.9f);
  EXPECT_LT(left.b, 0.1f);
  EXPECT_GT(right.b, 0.9f);
  EXPECT_LT(right.r, 0.1f);
  // Around each box, that view's own background from the main world's environment.
  EXPECT_NEAR(img.pixel(2, 2).r, 0.2f, 0.03f);
  EXPECT_NEAR(img.pixel(width - 3, 2).r, 0.2f, 0.03f);
  // A hidden view is neither drawn nor shown: the main output keeps its black.
  views[1]->visible = false;
  img = draw();
  EXPECT_EQ(renderer->stats().viewports, 1);
  EXPECT_LT(img.pixel(3 * width / 4, height / 2).b, 0.05f);
  // With the main 3D back on and no views on screen, the main camera's grey shows.
  views[0]->set_screen_rect({});
  renderer->set_3d_enabled(true);
  img = draw();
  EXPECT_NEAR(img.pixel(width / 4, height / 2).r, 0.2f, 0.03f);
}

TEST_F(SubViewportTest, ViewsFacingApartEachKeepTheirOwnFarShadows) {
  // Two views of one sunlit world, back to back: each reuses its far shadow splits over a
  // few frames, and those must be the ones drawn for it, not the other view's.
  add_sun();
  add_mesh(world, PrimitiveMesh::plane(Vector2(160, 160)), StandardMaterials::lit(Color(0.8f, 0.8f, 0.8f)), Vector3(0, 0, 0));
  // Floating boxes whose shade falls in the middle split (about 10 m off) and the last one
  // (about 32 m off), on either side of the eye.
  for (float side : {-1.0f, 1.0f}) {
    add_mesh(world, PrimitiveMesh::box(Vector3(2, 1, 2)), StandardMaterials::lit(Color(0.2f, 0.4f, 1.0f)), Vector3(-2, 1.5f, side * 10));
    add_mesh(world, PrimitiveMesh::box(Vector3(5, 1, 5)), StandardMaterials::lit(Color(0.2f, 0.4f, 1.0f)), Vector3(4, 2.0f, side * 32));
  }
  add_camera(world, Vector3(0, 7, 0), Vector3(0, 0, -30));
  SubViewport* views[2];
  Camera3D* cams[2];
  for (int i = 0; i < 2; ++i) {
    views[i] = tree.root()->make_child<SubViewport>("View");
    views[i]->own_world = false;
    views[i]->set_screen_rect({i * width / 2, 0, width / 2, height});
    cams[i] = add_camera(views[i], Vector3(0, 7, 0), Vector3(0, 0, i == 0 ? -30.0f : 30.0f));
  }
  renderer->set_3d_enabled(false);
  for (int frames : {1, 2, 3, 4, 5}) {
    draw(frames == 1 ? "render_split_shadows.png" : nullptr);
    for (int i = 0; i < 2; ++i) {
      Image img;
      ASSERT_TRUE(views[i]->read_back(img));
      const Vector2 size(float(img.width()), float(img.height()));
      const float z = i == 0 ? -1.0f : 1.0f;
      const struct {
        Vector3 shaded, open;
      } spots[2] = {{{-2, 0, z * 9.8f}, {1.5f, 0, z * 9.8f}}, {{4, 0, z * 31.7f}, {-6, 0, z * 31.7f}}};
      for (const auto& s : spots) {
        const Vector2 a = cams[i]->unproject_position(s.shaded, size), b = cams[i]->unproject_position(s.open, size);
        const Color shade = img.average(int(a.x) - 1, int(a.y) - 1, 3, 3), lit = img.average(int(b.x) - 1, int(b.y) - 1, 3, 3);
        EXPECT_LT(shade.r + shade.g + shade.b, (lit.r + lit.g + lit.b) * 0.7f)
            << "view " << i << " at " << s.shaded.z << ", frame " << frames;
      }
    }
  }
}

TEST_F(SubViewportTest, IconTargetRendersOnceWithTransparentCornersAndAnOpaqueCentre) {
  renderer->environment().clear_color = Color(0, 1, 0);
  add_camera(world, Vector3(0, 0, 5), Vector3(0, 0, 0));
  auto* studio = tree.root()->make_child<SubViewport>("IconStudio");
  studio->set_size(96, 96);
  studio->transparent_background = true;
  studio->msaa = 4;
  studio->update_mode = SubViewport::UpdateMode::DISABLED;
  studio->use_own_environment = true;
  studio->environment.ambient_from_sky = false;
  studio->environment.ambient_color = Color(0.75f, 0.78f, 0.9f);
  studio->environment.ambient_energy = 0.6f;
  auto* key = studio->make_child<DirectionalLight3D>();
  key->set_rotation(Vector3(glm::radians(35.0f), glm::radians(-40.0f), 0));
  key->energy = 1.25f;
  auto* model = add_mesh(studio, PrimitiveMesh::sphere(0.8f, 24, 12), StandardMaterials::lit(Color(0.9f, 0.5f, 0.2f)),
                         Vector3(0, 0, 0));
  model->set_static(true);  // icon worlds are not batched: drawn as it is
  add_camera(studio, Vector3(0, 0.4f, 3.2f), Vector3(0, 0, 0), 30.0f);

  int notices = 0;
  studio->frame_drawn.connect([&] { ++notices; });
  Image main = draw();
  EXPECT_EQ(studio->frames_drawn(), 0u) << "disabled until asked";
  Image none;
  EXPECT_FALSE(studio->read_back(none));
  // The icon world never shows in the main output.
  EXPECT_GT(main.pixel(width / 2, height / 2).g, 0.9f);

  studio->render_once();
  draw();
  draw();
  EXPECT_EQ(studio->frames_drawn(), 1u);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(studio->update_mode, SubViewport::UpdateMode::DISABLED);
  Image icon;
  std::string error;
  ASSERT_TRUE(studio->read_back(icon, &error)) << error;
  ASSERT_TRUE(studio->read_back_png("/tmp/render_icon.png", &error)) << error;
  ASSERT_EQ(icon.width(), 96);
  ASSERT_EQ(icon.height(), 96);
  for (const auto& [x, y] : {std::pair{0, 0}, {95, 0}, {0, 95}, {95, 95}, {6, 6}})
    EXPECT_EQ(icon.pixel(x, y).a, 0.0f) << x << "," << y;
  const Color centre = icon.pixel(48, 48);
  EXPECT_EQ(centre.a, 1.0f);
  EXPECT_GT(centre.r, centre.b + 0.2f) << "lit orange";
  // Antialiased rim: some pixels partly covered.
  int partial = 0;
  for (int x = 0; x < 96; ++x) {
    const float a = icon.pixel(x, 48).a;
    partial += a > 0.05f && a < 0.95f ? 1 : 0;
  }
  EXPECT_GE(partial, 1);
  // Asked again, it draws again.
  studio->render_once();
  draw();
  EXPECT_EQ(studio->frames_drawn(), 2u);
}

TEST_F(SubViewportTest, NullRendererDrawsViewportsButHasNoImages) {
  SceneTree t;
  Renderer* r = t.add_service(Renderer::create_null());
  auto* vp = t.root()->make_child<SubViewport>();
  vp->update_mode = SubViewport::UpdateMode::ALWAYS;
  auto* cam = vp->make_child<Camera3D>();
  cam->set_position({0, 0, 5});
  vp->make_child<MeshInstance3D>(PrimitiveMesh::box({1, 1, 1}), nullptr);
  t.frame(0.016);
  EXPECT_EQ(r->stats().viewports, 1);
  EXPECT_EQ(r->stats().draw_calls, 1);
  EXPECT_EQ(r->stats().items, 0) << "the viewport's world is not the main one";
  EXPECT_EQ(vp->camera(), cam) << "first camera under it";
  Image img;
  std::string error;
  EXPECT_FALSE(vp->read_back(img, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace eng
