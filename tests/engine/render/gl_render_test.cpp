// Headless images of small scenes (EGL surfaceless), checked by what they must show.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/gl/gl_context.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/gl_test_scene.h"

namespace eng {
namespace {

// Size of the images under test. Pixel positions below are worked out from it, and the fog test
// also relies on its 4:3 shape.
constexpr int W = 160;
constexpr int H = 120;

// Plain mean of the three channels, without weighting for the eye; alpha is left out.
float brightness(const Color& c) { return (c.r + c.g + c.b) / 3.0f; }

class GlRenderTest : public GlTestScene {};

TEST_F(GlRenderTest, OutlinePassDrawsADarkRingAroundABox) {
  renderer->environment().clear_color = Color(0.8f, 0.8f, 0.8f);
  auto* sun = world->make_child<DirectionalLight3D>();
  sun->look_at(Vector3(-0.3f, -1.0f, -0.5f));
  add_camera(Vector3(0, 0, 4), Vector3(0, 0, 0));
  auto mat = StandardMaterials::lit(Color(1.0f, 0.6f, 0.2f));
  mat->next_pass = StandardMaterials::outline(Color(0.05f, 0.02f, 0.04f), 0.08f);
  add_mesh(PrimitiveMesh::box(Vector3(1, 1, 1)), mat, Vector3(0, 0, 0));
  Image img = draw("render_outline.png");
  // Walk right from the centre: orange box, then a dark ring, then the light background.
  const int y = H / 2;
  // -1 means not found. box_end ends as the last orange column, ring_start is the first dark
  // column after some orange was seen, and ring_end the last dark one.
  int box_end = -1, ring_start = -1, ring_end = -1;
  for (int x = W / 2; x < W; ++x) {
    const Color c = img.pixel(x, y);
    const bool orange = c.r > 0.5f && c.b < 0.4f;
    const bool dark = brightness(c) < 0.2f;
    if (orange) box_end = x;
    if (dark && ring_start < 0 && box_end >= 0) ring_start = x;
    if (dark) ring_end = x;
  }
  ASSERT_GT(box_end, W / 2 + 5);
  // Also fails when no ring was found, as ring_start is then still -1. A dark column before the
  // last orange one fails too, so the ring must lie outside the box.
  ASSERT_GT(ring_start, box_end - 1);
  // A difference of 1 means that the ring covers at least two columns.
  EXPECT_GE(ring_end - ring_start, 1) << "outline thickness in pixels";
  EXPECT_GT(brightness(img.pixel(W - 3, y)), 0.7f);
}


TEST_F(GlRenderTest, SunCastsAShadowOnTheGroundUnderABox) {
  auto* sun = add_sun();
  auto* cam = add_camera(Vector3(0, 6, 6), Vector3(0, 0, 0));
  add_mesh(PrimitiveMesh::plane(Vector2(20, 20)), StandardMaterials::lit(Color(0.8f, 0.8f, 0.8f)), Vector3(0, 0, 0));
  add_mesh(PrimitiveMesh::box(Vector3(1, 1, 1)), StandardMaterials::lit(Color(0.2f, 0.4f, 1.0f)), Vector3(2.5f, 1.5f, 0));
  Image img = draw("render_shadow.png");
  const Vector2 size(W, H);
  // Straight under the floating box the ground is in shade; the same ground further off is lit.
  const Vector2 under = cam->unproject_position(Vector3(2.5f, 0.0f, 0.22f), size);
  const Vector2 open = cam->unproject_position(Vector3(-2.5f, 0.0f, 0.22f), size);
  // A 3 by 3 patch centred on the projected pixel evens out noise at single pixels. The same patch
  // is read again after shadows are switched off.
  const float shade = brightness(img.average(int(under.x) - 1, int(under.y) - 1, 3, 3));
  const float lit = brightness(img.average(int(open.x) - 1, int(open.y) - 1, 3, 3));
  EXPECT_LT(shade, lit * 0.6f) << "shade " << shade << " lit " << lit;
  EXPECT_GT(renderer->stats().shadow_casters, 0);

  // Without shadows the same spot is as bright as the open ground.
  sun->shadow_enabled = false;
  Image no_shadow = draw();
  const float unshadowed = brightness(no_shadow.average(int(under.x) - 1, int(under.y) - 1, 3, 3));
  // Compared with the open ground of the first image: turning shadows off must lift the shaded
  // spot to that level and not change the lighting otherwise.
  EXPECT_NEAR(unshadowed, lit, 0.05f);
}

TEST_F(GlRenderTest, FarShadowsFollowTheViewWhenItTurns) {
  // The far splits keep their maps a few frames while those still cover the view: a view
  // turned around must get maps drawn for it, and a still view keeps correct ones.
  add_sun();
  add_mesh(PrimitiveMesh::plane(Vector2(160, 160)), StandardMaterials::lit(Color(0.8f, 0.8f, 0.8f)), Vector3(0, 0, 0));
  // Floating boxes whose shade falls in the middle split (about 10 m off) and the last one
  // (about 32 m off).
  add_mesh(PrimitiveMesh::box(Vector3(2, 1, 2)), StandardMaterials::lit(Color(0.2f, 0.4f, 1.0f)), Vector3(-2, 1.5f, -10));
  add_mesh(PrimitiveMesh::box(Vector3(5, 1, 5)), StandardMaterials::lit(Color(0.2f, 0.4f, 1.0f)), Vector3(4, 2.0f, -32));
  auto* cam = add_camera(Vector3(0, 7, 0), Vector3(0, 0, 30));  // facing away
  // Three frames facing away let the far splits fill their maps for the wrong direction, so that
  // the turn below starts from maps that do not cover the new view.
  draw(nullptr, 3);
  cam->look_at(Vector3(0, 0, -30));
  const Vector2 size(W, H);
  // Each pair shares its z, so both points lie at the same depth along the view and fall under the
  // same split. They differ only in x, by 4 m for the near pair and 10 m for the far one.
  const struct {
    Vector3 shaded, open;
  } spots[2] = {{{-2, 0, -9.8f}, {-6, 0, -9.8f}}, {{4, 0, -31.7f}, {-6, 0, -31.7f}}};
  // One frame after the turn the shadows must already be right. Four more frames then check that
  // they stay right while maps are being kept.
  for (int frames : {1, 4}) {
    Image img = draw(frames == 1 ? "render_shadow_turned.png" : nullptr, frames);
    for (const auto& s : spots) {
      const Vector2 a = cam->unproject_position(s.shaded, size), b = cam->unproject_position(s.open, size);
      const float shade = brightness(img.average(int(a.x) - 1, int(a.y) - 1, 3, 3));
      const float lit = brightness(img.average(int(b.x) - 1, int(b.y) - 1, 3, 3));
      EXPECT_LT(shade, lit * 0.7f) << "at " << s.shaded.z << " after " << frames << " frames: shade " << shade << " lit " << lit;
    }
  }
}

TEST_F(GlRenderTest, GlowingSphereOutshinesAPlainOneAfterBloom) {
  Environment& env = renderer->environment();
  env.clear_color = Color(0.1f, 0.1f, 0.12f);
  env.glow_enabled = true;
  env.glow_intensity = 0.8f;
  env.tonemap = Environment::Tonemap::FILMIC;
  env.tonemap_white = 6.0f;
  add_camera(Vector3(0, 0, 6), Vector3(0, 0, 0));
  // Both spheres have the same size and base colour, at mirrored places, so the glow material is
  // the only difference between the two sides.
  add_mesh(PrimitiveMesh::sphere(0.5f, 16, 8), StandardMaterials::glow(Color(1.0f, 0.8f, 0.3f), 3.0f), Vector3(-1.2f, 0, 0));
  add_mesh(PrimitiveMesh::sphere(0.5f, 16, 8), StandardMaterials::unshaded(Color(1.0f, 0.8f, 0.3f)), Vector3(1.2f, 0, 0));
  Image img = draw("render_bloom.png");
  // Glow spills into the background around the glowing sphere, not around the plain one.
  const int y = H / 2;
  // Sums a patch above and one below the sphere. The centres are taken as 30 pixels from the
  // middle for 1.2 units, about 25 pixels a unit, so a radius of 0.5 is about 12 pixels. Patches
  // that begin 18 or more pixels from the centre row therefore show background, and light in them
  // comes from the glow.
  auto halo = [&](int centre_x) {
    return brightness(img.average(centre_x - 2, y - 22, 5, 4)) + brightness(img.average(centre_x - 2, y + 18, 5, 4));
  };
  const int glow_x = W / 2 - 30, plain_x = W / 2 + 30;
  EXPECT_GT(brightness(img.pixel(glow_x, y)), brightness(img.pixel(plain_x, y)));
  EXPECT_GT(halo(glow_x), halo(plain_x) + 0.1f);

  env.glow_enabled = false;
  Image flat = draw();
  // The same background patch is read in both images, so the drop in brightness comes from
  // switching the glow off.
  EXPECT_LT(brightness(flat.average(glow_x - 2, y - 22, 5, 4)), brightness(img.average(glow_x - 2, y - 22, 5, 4)));
}

TEST_F(GlRenderTest, OcclusionCullingLeavesThePictureAsItWasWithLessDrawn) {
  renderer->environment().clear_color = Color(0.6f, 0.7f, 0.8f);
  auto* sun = world->make_child<DirectionalLight3D>();
  sun->look_at(Vector3(-0.3f, -1.0f, -0.4f));
  sun->shadow_enabled = true;
  add_camera(Vector3(2, 3, 12), Vector3(0, 2, 0), 60.0f);
  // Two rock slabs, one low and near, one high and far; a wall of holds in front of them and
  // a hundred more tucked behind the near one.
  auto rock = StandardMaterials::lit(Color(0.6f, 0.5f, 0.45f));
  add_mesh(PrimitiveMesh::box({8, 3, 1}), rock, Vector3(0, 1.5f, 4))->set_occluder(true);
  add_mesh(PrimitiveMesh::cylinder(3, 2, 6, 12)->flat_shaded(), rock, Vector3(1, 5, -6))->set_occluder(true);
  auto hold = StandardMaterials::lit(Color(0.9f, 0.3f, 0.2f));
  hold->next_pass = StandardMaterials::outline(Color(0.05f, 0.05f, 0.05f), 0.03f);
  const auto sphere = PrimitiveMesh::sphere(0.25f, 8, 5);
  for (int i = 0; i < 100; ++i) {
    // Front wall: 20 columns by 5 rows at z = 6, between the camera and the near slab at z = 4, so
    // these must stay visible. Even ones are static here and odd ones in the hidden group, so both
    // kinds are tested on both sides.
    add_mesh(sphere, hold, Vector3(float(i % 20) * 0.9f - 8.5f, float(i / 20) * 1.6f + 0.3f, 6.0f))->set_static(i % 2 == 0);
    // Hidden group: 10 columns by 5 rows, x from -3.2 to 3.1 and y from 0.5 to 2.3. The first 50
    // stand at z = 2.5 and the rest at z = 1, in both cases beyond the near slab.
    add_mesh(sphere, hold, Vector3(float(i % 10) * 0.7f - 3.2f, float(i / 10 % 5) * 0.45f + 0.5f, i < 50 ? 2.5f : 1.0f))
        ->set_static(i % 2 == 1);
  }
  Image culled = draw("render_occlusion.png");
  // Copied before the second draw, which replaces the statistics.
  const std::int64_t culled_elements = renderer->stats().elements;
  EXPECT_GT(renderer->stats().occluded, 20);
  renderer->set_occlusion_culling(false);
  Image plain = draw("render_no_occlusion.png");
  // Means that culling drew less than two thirds of the elements; multiplying both sides keeps the
  // comparison in whole numbers.
  EXPECT_LT(culled_elements * 3, renderer->stats().elements * 2) << "the holds behind the slab are left out";
  int off = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Color a = culled.pixel(x, y), b = plain.pixel(x, y);
      // The sum of the three channel differences is compared with 0.02 first, and the result picks
      // 1 or 0, so a pixel counts at most once however much it differs.
      off += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.02f ? 1 : 0;
    }
  EXPECT_EQ(off, 0) << "pixels that changed";
}

TEST_F(GlRenderTest, FogThickensWithDistance) {
  Environment& env = renderer->environment();
  env.clear_color = Color(0.9f, 0.9f, 0.9f);
  env.fog_enabled = true;
  // Same colour as the background, so a post fades towards 0.9 with distance. The posts are black
  // and unshaded, which leaves fog as the source of their brightness.
  env.fog_color = Color(0.9f, 0.9f, 0.9f);
  env.fog_density = 0.08f;
  env.fog_sky_affect = 1.0f;
  add_camera(Vector3(0, 0, 0), Vector3(0, 0, -1), 60.0f);
  // Three black posts ever further away.
  const float depths[3] = {3.0f, 10.0f, 30.0f};
  const float xs[3] = {-0.9f, 0.0f, 0.9f};
  for (int i = 0; i < 3; ++i) {
    auto* mi = add_mesh(PrimitiveMesh::box(Vector3(0.5f, 0.5f, 0.5f)), StandardMaterials::unshaded(Color(0, 0, 0)),
                        Vector3(xs[i] * depths[i] / 3.0f, 0, -depths[i]));
    // Scale and sideways offset both grow with depth, so the posts look equally large and evenly
    // spaced. At depth 30 the scale is 10 and the offset 9, the same ratio of 0.3 as 0.9 at depth
    // 3.
    mi->set_scale(Vector3(depths[i] / 3.0f));
  }
  Image img = draw("render_fog.png");
  float b[3];
  for (int i = 0; i < 3; ++i) {
    // Projects a post's centre by hand. Half the view is tan(30°) * 4/3 = 0.77 wide at depth 1, so
    // a ratio of 0.3 lands 0.3 / 0.77 * 80 = 31 pixels from the middle: columns 48, 80 and 111.
    const int x = int(W / 2 + xs[i] / 3.0f / (std::tan(glm::radians(30.0f)) * 4.0f / 3.0f) * (W / 2));
    b[i] = brightness(img.average(x - 1, H / 2 - 1, 3, 3));
  }
  EXPECT_LT(b[0], b[1]);
  EXPECT_LT(b[1], b[2]);
  EXPECT_LT(b[0], 0.5f);
  EXPECT_GT(b[2], 0.75f);
}

TEST_F(GlRenderTest, PointLightLightsOnlyWithinItsRange) {
  // Ambient light is removed so that the lamp is the only light on the floor; the near-black
  // limits of 0.02 below depend on it.
  renderer->environment().ambient_from_sky = false;
  renderer->environment().ambient_energy = 0.0f;
  renderer->environment().clear_color = Color(0, 0, 0);
  // The eye stands half a metre off the vertical, because looking straight down would leave the
  // camera's sideways axis undefined with y as up.
  auto* cam = add_camera(Vector3(0, 8, 0.5f), Vector3(0, 0, 0), 60.0f);
  add_mesh(PrimitiveMesh::plane(Vector2(12, 12)), StandardMaterials::lit(Color(1, 1, 1)), Vector3(0, 0, 0));
  auto* lamp = world->make_child<OmniLight3D>();
  lamp->set_position(Vector3(-2.0f, 0.6f, 0.0f));
  lamp->range = 2.0f;
  lamp->energy = 3.0f;
  lamp->color = Color(1.0f, 0.8f, 0.5f);
  Image img = draw("render_omni.png");
  // This point is 0.6 from the lamp, well within its range of 2. The other one is 4.5 across and
  // 0.6 down, about 4.54 away, and must get nothing.
  const Vector2 below = cam->unproject_position(Vector3(-2.0f, 0.0f, 0.0f), Vector2(W, H));
  const Vector2 beyond = cam->unproject_position(Vector3(2.5f, 0.0f, 0.0f), Vector2(W, H));
  EXPECT_GT(brightness(img.average(int(below.x) - 1, int(below.y) - 1, 3, 3)), 0.3f);
  EXPECT_LT(brightness(img.average(int(beyond.x) - 1, int(beyond.y) - 1, 3, 3)), 0.02f);
  // Toggled off (energy 0) the floor goes dark.
  lamp->energy = 0.0f;
  Image off = draw();
  EXPECT_LT(brightness(off.average(int(below.x) - 1, int(below.y) - 1, 3, 3)), 0.02f);
}

TEST_F(GlRenderTest, ProceduralSkyShowsGradientAndSun) {
  Environment& env = renderer->environment();
  env.background = Environment::Background::SKY;
  env.sky.top_color = Color(0.3f, 0.55f, 0.93f);
  env.sky.horizon_color = Color(0.74f, 0.87f, 0.99f);
  env.sky.curve = 0.13f;
  env.sky.ground_bottom_color = Color(0.36f, 0.55f, 0.42f);
  env.sky.ground_horizon_color = Color(0.74f, 0.87f, 0.99f);
  auto* sun = world->make_child<DirectionalLight3D>();
  // The light travels along this direction, so the sun is seen the opposite way, towards (0, 0.5,
  // -1).
  sun->look_at(Vector3(0.0f, -0.5f, 1.0f));  // the sun stands ahead of the camera, low
  sun->energy = 1.5f;
  add_camera(Vector3(0, 0, 0), Vector3(0, 0, -1), 90.0f);
  Image img = draw("render_sky.png");
  // Rows count downwards, so row 2 is sky near the top and H - 3 is ground. Column W / 4 keeps
  // both samples away from the sun, which is in the middle column.
  const Color top = img.pixel(W / 4, 2), ground = img.pixel(W / 4, H - 3);
  EXPECT_GT(top.b, top.r + 0.2f) << "blue above";
  EXPECT_GT(ground.g, ground.b) << "green below";
  // The sun is at 26.6 degrees up, straight ahead: brightest there.
  const int sun_y = int(H / 2 - std::tan(std::atan(0.5f)) * (H / 2));
  EXPECT_GT(brightness(img.pixel(W / 2, sun_y)), 0.9f);
  // The second sample is in the same row but 60 columns to the left, so the extra brightness must
  // come from the sun and not from the vertical gradient.
  EXPECT_GT(brightness(img.pixel(W / 2, sun_y)), brightness(img.pixel(W / 8, sun_y)) + 0.05f);
}

TEST_F(GlRenderTest, DynamicMeshIsUploadedAgainWhenRebuilt) {
  renderer->environment().clear_color = Color(0, 0, 0);
  add_camera(Vector3(0, 0, 5), Vector3(0, 0, 0));
  auto mesh = std::make_shared<Mesh>(PrimitiveMesh::quad_arrays(Vector2(1, 1)), true);
  add_mesh(mesh, StandardMaterials::unshaded(Color(1, 1, 1)), Vector3(0, 0, 0));
  Image a = draw();
  EXPECT_GT(brightness(a.pixel(W / 2, H / 2)), 0.9f);
  MeshArrays moved = PrimitiveMesh::quad_arrays(Vector2(1, 1));
  // The quad is 1 wide, so after a shift of 1.5 its left edge is at x = 1 and the centre pixel
  // shows the black background. If the old vertices were still in use, it would stay white.
  for (Vector3& p : moved.positions) p.x += 1.5f;
  mesh->set_arrays(std::move(moved));
  Image b = draw();
  EXPECT_LT(brightness(b.pixel(W / 2, H / 2)), 0.05f);
  EXPECT_GE(renderer->stats().uploads, 1);
}

TEST_F(GlRenderTest, BrokenShaderIsReportedAndSkipped) {
  add_camera(Vector3(0, 0, 5), Vector3(0, 0, 0));
  // Creating the shader succeeds even with the undefined name in its source; the error appears
  // when the first frame needs the program.
  auto shader = Shader::from_source("test/broken", "@fragment\nvoid main() { frag_color = undefined_thing; }\n");
  ASSERT_NE(shader, nullptr);
  add_mesh(PrimitiveMesh::box(Vector3(1, 1, 1)), Material::make(shader), Vector3(0, 0, 0));
  tree.frame(1.0 / 60.0);
  EXPECT_EQ(renderer->stats().shader_errors, 1);
  // The error text has to carry the name given to the shader, so that the failing one can be
  // found.
  EXPECT_NE(renderer->last_error().find("test/broken"), std::string::npos);
  tree.frame(1.0 / 60.0);
  EXPECT_EQ(renderer->stats().shader_errors, 1) << "a failed shader is built once";
}

TEST_F(GlRenderTest, ScreenshotIsWrittenAsPng) {
  add_camera(Vector3(0, 0, 5), Vector3(0, 0, 0));
  // A frame has to be drawn first, as the read-back takes its pixels from the renderer.
  tree.frame(1.0 / 60.0);
  const std::string path = ::testing::TempDir() + "render_shot.png";
  std::string error;
  ASSERT_TRUE(renderer->read_back_png(path, &error)) << error;
  // Loading the file again shows that it is a readable image of the right size; the pixels
  // themselves are not compared.
  Image back = Image::load(path, &error);
  EXPECT_EQ(back.width(), W);
  EXPECT_EQ(back.height(), H);
}

}  // namespace
}  // namespace eng
