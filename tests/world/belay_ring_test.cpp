/*
 * Puts a belay ring into a scene tree and checks the clip point and wall normal it derives from
 * its frame, its group and default look, the glow's pulse and the switch between free and clipped
 * looks. The fixture's tree owns each ring, so tests hold plain pointers that stay good as long as
 * the tree does. Time passes only when a test calls tree.frame, which makes the phase of the pulse
 * exact. The clipped state is set both before and after a ring joins the tree, as either order
 * must end in the same look.
 */
#include "world/belay_ring.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/expect_vec_near.h"

namespace tez {
namespace {

using eng::Basis;
using eng::Transform3D;
using eng::Vector3;

class BelayRingTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test; the final 0 keeps a root that is already set in the
  // environment.
  static void SetUpTestSuite() { ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0); }

  BelayRing* add_ring(const Transform3D& at = Transform3D()) {
    auto ring = std::make_unique<BelayRing>();
    // Placed before it joins the tree, so the ring already has its frame when it becomes ready.
    ring->set_transform(at);
    return tree.root()->add_child(std::move(ring));
  }
  float glow_scale(const BelayRing& ring) { return ring.glow()->transform().basis.get_scale().x; }

  eng::SceneTree tree;
};

TEST_F(BelayRingTest, ClipPointAndWallNormalFollowTheRingsFrame) {
  BelayRing* at_origin = add_ring();
  EXPECT_VEC_NEAR(at_origin->get_clip_point(), Vector3(0.0f, -0.12f, 0.09f), 1e-6f);
  EXPECT_VEC_NEAR(at_origin->get_wall_normal(), Vector3(0, 0, 1), 1e-6f);

  // A ring on a wall facing +x, 3 m up: its z axis is the wall normal, and a scaled parent
  // frame still gives a unit normal.
  const Basis facing_x(Vector3(0, 1, 0), static_cast<float>(eng::kPi / 2.0));
  BelayRing* on_wall = add_ring(Transform3D(facing_x.scaled_local(Vector3(2.0f)), Vector3(5, 3, 1)));
  EXPECT_VEC_NEAR(on_wall->get_wall_normal(), Vector3(1, 0, 0), 1e-5f);
  // The local point (0, -0.12, 0.09) doubles to (0, -0.24, 0.18), the quarter turn takes z to x,
  // giving (0.18, -0.24, 0), and the origin (5, 3, 1) is added.
  EXPECT_VEC_NEAR(on_wall->get_clip_point(), Vector3(5.0f + 0.18f, 3.0f - 0.24f, 1.0f), 1e-5f);
}

TEST_F(BelayRingTest, JoinsItsGroupWhenReadyWithDefaults) {
  EXPECT_EQ(tree.group_size(BelayRing::GROUP), 0u);
  BelayRing* ring = add_ring();
  EXPECT_TRUE(ring->is_in_group("belay_rings"));
  EXPECT_EQ(ring->ring_name, "Кольцо");
  ASSERT_NE(ring->glow(), nullptr);
  EXPECT_FALSE(ring->glow()->cast_shadow());
  EXPECT_TRUE(ring->glow()->is_visible());
  EXPECT_FALSE(ring->clipped_look()->is_visible());
}

TEST_F(BelayRingTest, GlowPulsesWhileFreeAndStopsWhileClipped) {
  BelayRing* ring = add_ring();
  // 1 + 0.25 sin(4 t) at t = pi/8 (the peak) and t = 3 pi/8 (the trough).
  const double peak = eng::kPi / 8.0;
  tree.frame(peak);
  EXPECT_NEAR(glow_scale(*ring), 1.25f, 1e-4f);
  // frame takes a step, not a time: pi/8 + pi/4 = 3 pi/8, where sin(3 pi/2) = -1.
  tree.frame(eng::kPi / 4.0);
  EXPECT_NEAR(glow_scale(*ring), 0.75f, 1e-4f);

  ring->set_clipped(true);
  EXPECT_FALSE(ring->glow()->is_visible());
  EXPECT_TRUE(ring->clipped_look()->is_visible());
  // The clock reaches pi/2, where a running pulse would give 1 + 0.25 sin(2 pi) = 1, so a scale
  // still at 0.75 shows that nothing wrote it.
  tree.frame(eng::kPi / 8.0);
  EXPECT_NEAR(glow_scale(*ring), 0.75f, 1e-4f) << "a hidden glow keeps its scale";
  EXPECT_NEAR(ring->time(), 0.5 * eng::kPi, 1e-4) << "the pulse clock keeps running";

  ring->set_clipped(false);
  EXPECT_TRUE(ring->glow()->is_visible());
  EXPECT_FALSE(ring->clipped_look()->is_visible());
  tree.frame(eng::kPi / 8.0);  // t = 5 pi / 8: sin(5 pi / 2) = 1
  EXPECT_NEAR(glow_scale(*ring), 1.25f, 1e-4f);
}

TEST_F(BelayRingTest, TagTakesTheClippedColourAndBack) {
  BelayRing* ring = add_ring();
  const auto tag_colour = [&] { return ring->tag()->material()->param_color("albedo"); };
  // Compares the three colour channels to within 0.01 and leaves alpha out.
  const auto near = [](const eng::Color& a, const eng::Color& b) {
    return std::fabs(a.r - b.r) < 0.01f && std::fabs(a.g - b.g) < 0.01f && std::fabs(a.b - b.b) < 0.01f;
  };
  EXPECT_TRUE(near(tag_colour(), BelayRing::C_TAG_IDLE));
  ring->set_clipped(true);
  EXPECT_TRUE(near(tag_colour(), BelayRing::C_TAG_ON));
  ASSERT_NE(ring->tag()->material()->next_pass, nullptr) << "the tag keeps its outline";
  ring->set_clipped(false);
  EXPECT_TRUE(near(tag_colour(), BelayRing::C_TAG_IDLE));
}

TEST_F(BelayRingTest, CarabinerIsTurnedAboutYThenStretchedAlongTheRingsY) {
  BelayRing* ring = add_ring();
  const eng::Node3D* carabiner = nullptr;
  for (const auto& child : ring->clipped_look()->children())
    if (child->name() == "Carabiner") carabiner = dynamic_cast<const eng::Node3D*>(child.get());
  ASSERT_NE(carabiner, nullptr);
  const Transform3D& t = carabiner->transform();
  EXPECT_VEC_NEAR(t.origin, Vector3(0.0f, -0.1f, 0.08f), 1e-6f);
  // A quarter turn about y takes x to -z and z to x; the stretch lengthens only y.
  EXPECT_VEC_NEAR(t.basis.xform(Vector3(1, 0, 0)), Vector3(0, 0, -1), 1e-5f);
  EXPECT_VEC_NEAR(t.basis.xform(Vector3(0, 0, 1)), Vector3(1, 0, 0), 1e-5f);
  EXPECT_VEC_NEAR(t.basis.xform(Vector3(0, 1, 0)), Vector3(0, 1.5f, 0), 1e-5f);
}

TEST_F(BelayRingTest, ClippedBeforeReadyShowsTheClippedLook) {
  auto ring = std::make_unique<BelayRing>();
  // There is no tree yet, so the ring has to remember the state and apply it once it is ready.
  ring->set_clipped(true);
  BelayRing* added = tree.root()->add_child(std::move(ring));
  EXPECT_FALSE(added->glow()->is_visible());
  EXPECT_TRUE(added->clipped_look()->is_visible());
}

}  // namespace
}  // namespace tez
