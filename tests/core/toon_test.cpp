/*
 * Checks the materials that Toon builds and caches, first by their parameters and then by drawn
 * pixels. Toon rounds its arguments to a key and returns the same material for equal keys, from a
 * cache that lasts for the whole process. Tests therefore depend on which request for a key comes
 * first, and use colours of their own where that matters. The picture tests need a GL context and
 * read the frame back, to compare bands, outline and batched colours. Both fixtures set the asset
 * root before materials are requested.
 */
#include "core/toon.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <string>

#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/gl_test_context.h"

namespace tez {
namespace {

using eng::Color;

class ToonTest : public ::testing::Test {
 protected:
  // Runs once for the suite, and the 0 lets an asset root from the environment win.
  static void SetUpTestSuite() { ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0); }
};

// One set of arguments for Toon::material, in the order in which it takes them.
struct ToonArgs {
  Color color;
  float outline;
  float rim;
  float gloss;
};

// Two requests made one after the other, and whether the second must return the material of the
// first.
struct SharingCase {
  const char* what;
  ToonArgs first;
  ToonArgs second;
  bool shared;
};

// Each row uses colours of its own, so rows never meet in the process-wide cache.
TEST_F(ToonTest, RequestsShareAMaterialExactlyWhenTheirRoundedKeysMatch) {
  // One step of an 8-bit colour channel, the grain of the colour key.
  const float step = 1.0f / 255.0f;
  // The rows sit on both sides of each rounding limit. Red 100.3 steps rounds to 100 and shares,
  // while a whole step more does not. Rims 0.201 and 0.204 both round to 0.20, outlines 0.0221 and
  // 0.0224 both to 0.022. Reds 1.5 and 2.2 both clamp to 1.
  const SharingCase cases[] = {
      {"same arguments", {{0.10f, 0.20f, 0.30f}, 0.022f, 0.12f, 0.0f}, {{0.10f, 0.20f, 0.30f}, 0.022f, 0.12f, 0.0f}, true},
      {"colour within half a step",
       {{100.0f * step, 0.11f, 0.31f}, 0.0f, 0.25f, 0.0f},
       {{100.3f * step, 0.11f, 0.31f}, 0.0f, 0.25f, 0.0f},
       true},
      {"colour a whole step apart", {{0.40f, 0.12f, 0.32f}, 0.0f, 0.25f, 0.0f}, {{0.40f + step, 0.12f, 0.32f}, 0.0f, 0.25f, 0.0f}, false},
      {"alpha differs", {{0.41f, 0.13f, 0.33f, 1.0f}, 0.0f, 0.25f, 0.0f}, {{0.41f, 0.13f, 0.33f, 0.5f}, 0.0f, 0.25f, 0.0f}, false},
      {"rims 0.201 and 0.204", {{0.42f, 0.14f, 0.34f}, 0.0f, 0.201f, 0.0f}, {{0.42f, 0.14f, 0.34f}, 0.0f, 0.204f, 0.0f}, true},
      {"rims 0.20 and 0.21", {{0.43f, 0.15f, 0.35f}, 0.0f, 0.20f, 0.0f}, {{0.43f, 0.15f, 0.35f}, 0.0f, 0.21f, 0.0f}, false},
      {"outlines equal to 3 decimals", {{0.44f, 0.16f, 0.36f}, 0.0221f, 0.25f, 0.0f}, {{0.44f, 0.16f, 0.36f}, 0.0224f, 0.25f, 0.0f}, true},
      {"outlines 0.022 and 0.023", {{0.45f, 0.17f, 0.37f}, 0.022f, 0.25f, 0.0f}, {{0.45f, 0.17f, 0.37f}, 0.023f, 0.25f, 0.0f}, false},
      {"gloss 0.40 and 0.45", {{0.46f, 0.18f, 0.38f}, 0.0f, 0.25f, 0.40f}, {{0.46f, 0.18f, 0.38f}, 0.0f, 0.25f, 0.45f}, false},
      {"channels above 1 clamp", {{1.5f, 0.19f, 0.39f}, 0.0f, 0.25f, 0.0f}, {{2.2f, 0.19f, 0.39f}, 0.0f, 0.25f, 0.0f}, true},
  };
  for (const SharingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters: the first request fills the cache entry that the second may then hit.
    auto a = Toon::material(c.first.color, c.first.outline, c.first.rim, c.first.gloss);
    auto b = Toon::material(c.second.color, c.second.outline, c.second.rim, c.second.gloss);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a == b, c.shared);
    // A shared material keeps the exact values of the first request.
    EXPECT_EQ(b->param_color("albedo"), c.shared ? c.first.color : c.second.color);
    // The rims 0.201 and 0.204 show the effect: the second caller gets 0.201, not the value it
    // asked for.
    EXPECT_FLOAT_EQ(b->param_float("rim_amount"), c.shared ? c.first.rim : c.second.rim);
  }
}

TEST_F(ToonTest, ColourKeyClampsAndRoundsEachChannelToEightBits) {
  // The key is red, green, blue, alpha in hex. 0.5 * 255 is 127.5, which rounds up to 128, or 80.
  EXPECT_EQ(Toon::color_key(Color(1.0f, 0.5f, 0.0f, 1.0f)), "ff8000ff");
  // 2.2 clamps to ff and -0.3 to 00, while 0.13 * 255 = 33.15 rounds to 33, or 21. Alpha 0 is kept
  // as 00.
  EXPECT_EQ(Toon::color_key(Color(2.2f, -0.3f, 0.13f, 0.0f)), "ff002100");
}

TEST_F(ToonTest, ToonMaterialSetsItsUniformsOnThePackagedShaders) {
  // An outline of 0 means no second pass at all, not a pass of zero width.
  auto plain = Toon::material(Color(0.6f, 0.3f, 0.1f), 0.0f, 0.12f, 0.3f);
  ASSERT_NE(plain->shader(), nullptr);
  EXPECT_EQ(plain->shader()->name(), "shaders/toon");
  EXPECT_EQ(plain->next_pass, nullptr);
  EXPECT_EQ(plain->param_color("albedo"), Color(0.6f, 0.3f, 0.1f));
  EXPECT_FLOAT_EQ(plain->param_float("rim_amount"), 0.12f);
  EXPECT_FLOAT_EQ(plain->param_float("gloss"), 0.3f);

  // Only the outline differs from the request above, so it alone must separate the two cache
  // entries.
  auto outlined = Toon::material(Color(0.6f, 0.3f, 0.1f), 0.022f, 0.12f, 0.3f);
  EXPECT_NE(outlined, plain);
  ASSERT_NE(outlined->next_pass, nullptr);
  const eng::Material& pass = *outlined->next_pass;
  EXPECT_EQ(pass.shader()->name(), "shaders/outline");
  EXPECT_FLOAT_EQ(pass.param_float("outline_width"), 0.022f);
  EXPECT_EQ(pass.param_color("outline_color"), Toon::OUTLINE_COLOR);
  EXPECT_EQ(Toon::OUTLINE_COLOR, Color(0.13f, 0.09f, 0.12f));
  // With front faces culled, only the far side of the widened shape is drawn, so it shows as a rim
  // around the object instead of covering it.
  EXPECT_EQ(pass.cull, eng::Material::Cull::FRONT);
  // A negative width counts as no outline, the same as 0.
  EXPECT_EQ(Toon::material(Color(0.6f, 0.3f, 0.1f), -1.0f)->next_pass, nullptr);
}

TEST_F(ToonTest, UniqueGivesIndependentCopiesOfTheSharedMaterial) {
  const Color c(0.21f, 0.52f, 0.73f);
  auto a = Toon::unique(c, 0.012f, 0.2f, 0.1f);
  auto b = Toon::unique(c, 0.012f, 0.2f, 0.1f);
  auto shared = Toon::material(c, 0.012f, 0.2f, 0.1f);
  EXPECT_NE(a, b);
  EXPECT_NE(a, shared);
  EXPECT_EQ(a->shader(), shared->shader());
  EXPECT_FLOAT_EQ(a->param_float("rim_amount"), 0.2f);
  ASSERT_NE(a->next_pass, nullptr);
  // Changes one copy in place. If the parameters were shared, the new white would turn up in the
  // other copy and in every user of the cached material.
  a->set_param("albedo", Color(1, 1, 1));
  EXPECT_EQ(b->param_color("albedo"), c);
  EXPECT_EQ(shared->param_color("albedo"), c);
  // Making copies does not grow the shared cache.
  const std::size_t before = Toon::cache_size();
  // The cache already holds an entry for these arguments, so the count could only grow if the copy
  // were stored as an entry of its own.
  Toon::unique(c, 0.012f, 0.2f, 0.1f);
  EXPECT_EQ(Toon::cache_size(), before);
}

TEST_F(ToonTest, EachKindHasItsOwnKeySpaceAndItsOwnLook) {
  // One colour for all four kinds, so only the kind can keep their cache entries apart.
  const Color c(0.15f, 0.55f, 0.85f, 0.6f);
  auto toon = Toon::material(c);
  auto vcol = Toon::vertex_colored(c);
  auto glow = Toon::glow(c);
  auto water = Toon::water(c);
  EXPECT_NE(toon, vcol);
  EXPECT_NE(toon, glow);
  EXPECT_NE(toon, water);
  EXPECT_NE(vcol, glow);
  EXPECT_NE(vcol, water);
  EXPECT_NE(glow, water);
  EXPECT_EQ(Toon::vertex_colored(c), vcol);
  EXPECT_EQ(Toon::water(c), water);

  EXPECT_EQ(vcol->shader()->name(), "shaders/toon_double");
  EXPECT_TRUE(vcol->is_double_sided());
  // The pointer must be checked before it is dereferenced below, where std::get also throws if the
  // parameter holds another type than bool.
  ASSERT_NE(vcol->param("use_vertex_color"), nullptr);
  EXPECT_TRUE(std::get<bool>(*vcol->param("use_vertex_color")));
  EXPECT_EQ(vcol->next_pass, nullptr);
  // Only the colour was passed, so this pins the default rim; the glow energy of 2.0 below is a
  // default too.
  EXPECT_FLOAT_EQ(vcol->param_float("rim_amount"), 0.2f);
  EXPECT_TRUE(water->is_transparent());
  EXPECT_FLOAT_EQ(glow->param_float("emission_energy"), 2.0f);
}

TEST_F(ToonTest, GlowsThatDifferOnlyAboveOneShareTheFirstColour) {
  // Both reds clamp to ff in the key, so the second request hits the first entry and gets its
  // unclamped 2.2. A glow's brightness above 1 thus depends on who asked first.
  auto first = Toon::glow(Color(2.2f, 0.7f, 0.2f), 3.0f);
  auto second = Toon::glow(Color(1.5f, 0.7f, 0.2f), 3.0f);
  EXPECT_EQ(first, second);
  EXPECT_FLOAT_EQ(second->param_color("albedo").r, 2.2f);
  // The energy is part of the key, so 3.5 gets a material of its own.
  EXPECT_NE(Toon::glow(Color(2.2f, 0.7f, 0.2f), 3.5f), first);
}

// The toon materials drawn for real, on a headless GL context.
class ToonPictureTest : public eng::GlTestContext {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    // This function hides the base's one of the same name, and the test framework calls just this
    // one, so the base's set-up has to be called by hand.
    eng::GlTestContext::SetUpTestSuite();
  }
};

// A toon sphere shows two flat bands with a hard terminator (not a Lambert gradient) and its
// outline pass a dark ring of about the given width.
TEST_F(ToonPictureTest, ToonSphereIsBandedAndOutlined) {
  constexpr int W = 160, H = 120;
  eng::SceneTree tree;
  auto* renderer = add_renderer(tree, W, H, 256);
  ASSERT_NE(renderer, nullptr);
  // A light background, so that the dark ring stands out against it.
  renderer->environment().clear_color = Color(0.85f, 0.85f, 0.85f);
  auto* world = tree.root()->make_child<eng::Node3D>("World");
  auto* sun = world->make_child<eng::DirectionalLight3D>();
  sun->look_at(eng::Vector3(1.0f, 0.0f, 0.0f));  // light from -x: the left half lit
  auto* cam = world->make_child<eng::Camera3D>();
  cam->set_position(eng::Vector3(0, 0, 4));
  cam->look_at(eng::Vector3(0, 0, 0));
  cam->fov = 40.0f;
  cam->make_current();
  // Rim and gloss are 0, so neither adds light that would disturb the flat bands measured below.
  world->make_child<eng::MeshInstance3D>(eng::PrimitiveMesh::sphere(1.0f, 48, 24),
                                         Toon::material(Color(0.9f, 0.3f, 0.2f), 0.06f, 0.0f, 0.0f));
  const eng::Image img = draw(tree, renderer, "toon_sphere.png");

  // Plain mean of the three channels, enough to tell light from dark.
  auto lum = [&](int x, int y) {
    const Color c = img.pixel(x, y);
    return (c.r + c.g + c.b) / 3.0f;
  };
  // The samples lie on the middle row, left and right of the sphere's centre column.
  const int y = H / 2;
  // Across the lit half the light is one band: Lambert would fall off towards the edge.
  const float lit_centre = lum(W / 2 - 4, y), lit_edge = lum(W / 2 - 28, y);
  EXPECT_NEAR(lit_centre, lit_edge, 0.03f);
  // The shadowed half is one darker band.
  const float dark = lum(W / 2 + 20, y);
  EXPECT_LT(dark, lit_centre - 0.1f);
  EXPECT_NEAR(dark, lum(W / 2 + 8, y), 0.03f);
  // Past the sphere's edge on the right: a dark ring, then the background.
  int ring = 0;
  // Starts inside the shadowed half and runs to the right border, counting pixels below 0.15. The
  // shadow band must stay above that limit, or it would be counted as ring.
  for (int x = W / 2 + 20; x < W; ++x) {
    const Color c = img.pixel(x, y);
    if ((c.r + c.g + c.b) / 3.0f < 0.15f) ++ring;
  }
  EXPECT_GE(ring, 1);
  // Three pixels from the border the background shows again: 0.85, well above 0.7. This rules out
  // a picture that is dark all the way.
  EXPECT_GT(lum(W - 3, y), 0.7f);
}

// Static batches bake a toon material's albedo into their vertex colours, so boxes that differ
// only in colour merge into one batch, and the picture stays what each box drawn on its own
// gives. The double-sided material may ignore its vertex colours and is never merged that way.
TEST_F(ToonPictureTest, StaticBatchesMergeToonColoursWithoutChangingTheLook) {
  EXPECT_TRUE(Toon::material(Color(0.3f, 0.5f, 0.7f), 0.02f)->shader()->albedo_tints_vertex_color());
  EXPECT_FALSE(Toon::vertex_colored(Color(0.3f, 0.5f, 0.7f))->shader()->albedo_tints_vertex_color());

  constexpr int W = 240, H = 120;
  eng::SceneTree tree;
  auto* renderer = add_renderer(tree, W, H, 256);
  ASSERT_NE(renderer, nullptr);
  std::string error;
  renderer->environment().clear_color = Color(0.85f, 0.85f, 0.85f);
  auto* world = tree.root()->make_child<eng::Node3D>("World");
  auto* sun = world->make_child<eng::DirectionalLight3D>();
  sun->look_at(eng::Vector3(0.6f, -0.5f, -1.0f));
  auto* cam = world->make_child<eng::Camera3D>();
  // All inside one cell of the batching grid (cells start at the origin).
  const eng::Vector3 centre(4.0f, 2.0f, 2.0f);
  cam->set_position(centre + eng::Vector3(0, 0, 6));
  cam->look_at(centre);
  cam->fov = 50.0f;
  cam->make_current();
  // Each colour has one strongest channel, which the hue check below relies on.
  const Color colours[] = {{0.9f, 0.2f, 0.2f}, {0.2f, 0.8f, 0.3f}, {0.2f, 0.4f, 0.95f},
                           {0.95f, 0.85f, 0.2f}, {0.7f, 0.3f, 0.9f}, {0.95f, 0.55f, 0.15f}};
  const auto box = eng::PrimitiveMesh::box(eng::Vector3(0.6f));
  for (int i = 0; i < 6; ++i) {
    auto* mi = world->make_child<eng::MeshInstance3D>(box, Toon::material(colours[i], 0.03f, 0.12f, 0.0f));
    // The centres run from x = 1.5 to 6.5 in steps of 1, around the point the camera looks at.
    mi->set_position(centre + eng::Vector3(-2.5f + float(i), 0.0f, 0.0f));
    mi->set_rotation(eng::Vector3(0.5f, 0.6f, 0.0f));
    // Without shadows a box's colour does not depend on its neighbours.
    mi->set_cast_shadow(false);
    mi->set_static(true);
  }

  // The picture without batching is the reference and is read back first. Scene and camera stay as
  // they are, so a difference in the second picture comes from the merging.
  renderer->set_static_batching(false);
  tree.frame(1.0 / 60.0);
  eng::Image alone;
  ASSERT_TRUE(renderer->read_back(alone, &error)) << error;
  EXPECT_EQ(renderer->stats().static_batches, 0);

  renderer->set_static_batching(true);
  tree.frame(1.0 / 60.0);
  eng::Image merged;
  ASSERT_TRUE(renderer->read_back(merged, &error)) << error;
  EXPECT_EQ(renderer->stats().shader_errors, 0) << renderer->last_error();
  EXPECT_EQ(renderer->stats().static_members, 6);
  // A batch for each colour would make 18 in the same three passes, so 3 shows that colour no
  // longer splits them.
  EXPECT_EQ(renderer->stats().static_batches, 3) << "six colours of one look share a batch, their depth and their outline";
  merged.save_png("/tmp/toon_merged_boxes.png");

  // Every box still shows its own colour, and no pixel moved by more than rounding.
  const eng::Vector2 view(W, H);
  for (int i = 0; i < 6; ++i) {
    // Projects the box's centre to a pixel, which lies on the box's visible face.
    const eng::Vector2 c = cam->unproject_position(centre + eng::Vector3(-2.5f + float(i), 0.0f, 0.0f), view);
    const Color a = alone.pixel(int(c.x), int(c.y)), b = merged.pixel(int(c.x), int(c.y));
    SCOPED_TRACE(i);
    const Color& want = colours[i];
    // The box's hue survives: its strongest channel stays its strongest.
    const int strongest = want.r >= want.g && want.r >= want.b ? 0 : (want.g >= want.b ? 1 : 2);
    // Indexed like strongest: 0 red, 1 green, 2 blue. {0.2, 0.4, 0.95} picks 2, so blue must
    // exceed the other two.
    const float ch[3] = {b.r, b.g, b.b};
    for (int k = 0; k < 3; ++k)
      if (k != strongest) { EXPECT_GT(ch[strongest], ch[k]); }
    // 0.02 is about five steps of an 8-bit channel.
    EXPECT_NEAR(a.r, b.r, 0.02f);
    EXPECT_NEAR(a.g, b.g, 0.02f);
    EXPECT_NEAR(a.b, b.b, 0.02f);
  }
  int off = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Color a = alone.pixel(x, y), b = merged.pixel(x, y);
      if (std::fabs(a.r - b.r) > 0.02f || std::fabs(a.g - b.g) > 0.02f || std::fabs(a.b - b.b) > 0.02f) ++off;
    }
  // The limit is 144 of 28800 pixels, or half a percent, which leaves room for single pixels that
  // change along edges.
  EXPECT_LE(off, W * H / 200) << "pixels that changed when the boxes were merged";
}

}  // namespace
}  // namespace tez
