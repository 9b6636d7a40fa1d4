// CPU particles: the live count over time, pre-simulation, emission on and off, and where
// the particles go (direction, spread, gravity, damping, world space), scale and colour.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera_3d.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/scene_tree.h"

namespace eng {
namespace {

class CpuParticlesTest : public ::testing::Test {
 protected:
  CpuParticles3D* add(int amount, float lifetime, float preprocess = 0.0f, bool emitting = true) {
    auto p = std::make_unique<CpuParticles3D>();
    p->set_mesh(PrimitiveMesh::sphere(0.05f, 5, 2));
    p->set_amount(amount);
    p->lifetime = lifetime;
    p->preprocess = preprocess;
    p->set_emitting(emitting);
    return tree.root()->add_child(std::move(p));
  }
  void run(double seconds) {
    const int frames = int(std::lround(seconds * 60.0));
    for (int i = 0; i < frames; ++i) tree.frame(1.0 / 60.0);
  }
  SceneTree tree;
};

TEST_F(CpuParticlesTest, CountGrowsEvenlyToTheAmountAndHoldsThere) {
  CpuParticles3D* p = add(20, 2.0f);
  EXPECT_EQ(p->alive_count(), 0);
  // One at once, then one every lifetime / amount = 0.1 s.
  run(0.5);
  EXPECT_NEAR(p->alive_count(), 6, 1);
  run(0.5);
  EXPECT_NEAR(p->alive_count(), 11, 1);
  run(2.0);
  EXPECT_GE(p->alive_count(), 19);
  for (int i = 0; i < 60; ++i) {
    tree.frame(1.0 / 60.0);
    EXPECT_GE(p->alive_count(), 18) << "steady state dips";
  }
  EXPECT_EQ(p->multimesh()->drawn_instance_count(), p->alive_count());
}

TEST_F(CpuParticlesTest, PresimulationStartsFullAndSwitchingOffLetsParticlesFinish) {
  CpuParticles3D* full = add(30, 1.0f, 1.0f);
  EXPECT_GE(full->alive_count(), 29) << "pre-simulated on entering the tree";
  CpuParticles3D* off = add(30, 1.0f, 1.0f, false);
  EXPECT_EQ(off->alive_count(), 0) << "starts switched off";

  full->set_emitting(false);
  int last = full->alive_count();
  for (int i = 0; i < 30; ++i) {
    tree.frame(1.0 / 60.0);
    EXPECT_LE(full->alive_count(), last) << "no new particles while off";
    last = full->alive_count();
  }
  EXPECT_GT(last, 5) << "live ones go on to the end of their life";
  run(0.6);
  EXPECT_EQ(full->alive_count(), 0);

  off->set_emitting(true);  // from rest: pre-simulated at once
  EXPECT_GE(off->alive_count(), 29);
  // Back on while particles still live: no burst of pre-simulation.
  full->set_emitting(true);
  run(0.2);
  full->set_emitting(false);
  const int alive = full->alive_count();
  full->set_emitting(true);
  EXPECT_EQ(full->alive_count(), alive);
}

TEST_F(CpuParticlesTest, MotionFollowsDirectionGravityDampingAndWorldSpace) {
  auto* emitter = tree.root()->make_child<Node3D>("Emitter");
  emitter->set_position({10, 0, 0});
  auto* p = emitter->add_child(std::make_unique<CpuParticles3D>());
  p->set_mesh(PrimitiveMesh::box({0.1f, 0.1f, 0.1f}));
  p->set_amount(1);
  p->lifetime = 10.0f;
  p->direction = {0, 1, 0};
  p->spread_degrees = 0.0f;
  p->initial_velocity_min = p->initial_velocity_max = 2.0f;
  p->gravity = {0, 0, 0};
  run(1.0);  // released at once, then a second of flight
  ASSERT_EQ(p->alive_count(), 1);
  Vector3 at = p->multimesh()->instance_transform(0).origin;
  EXPECT_NEAR(at.x, 10.0f, 1e-4f);
  EXPECT_NEAR(at.y, 2.0f, 0.05f);
  // World space: moving the emitter leaves the particle where it is.
  emitter->set_position({-10, 0, 0});
  run(0.5);
  at = p->multimesh()->instance_transform(0).origin;
  EXPECT_NEAR(at.x, 10.0f, 1e-4f);
  EXPECT_NEAR(at.y, 3.0f, 0.05f);
  // Damping of 4 m/s² stops a 2 m/s particle in half a second, 0.5 m further on.
  p->damping_min = p->damping_max = 4.0f;
  p->restart();
  run(1.0);
  at = p->multimesh()->instance_transform(0).origin;
  EXPECT_NEAR(at.x, -10.0f, 1e-4f);
  EXPECT_NEAR(at.y, 0.5f, 0.06f);
  // Gravity changed while running pulls from now on (damping off again).
  p->damping_min = p->damping_max = 0.0f;
  p->gravity = {0, -2, 0};
  run(1.0);
  EXPECT_NEAR(p->multimesh()->instance_transform(0).origin.y, 0.5f - 1.0f, 0.06f);
}

TEST_F(CpuParticlesTest, SpreadScaleCurveColourRampAndAlignment) {
  CpuParticles3D* p = add(200, 1.0f, 0.5f);
  p->set_seed(7);
  p->direction = {1, 0, 0};
  p->spread_degrees = 30.0f;
  p->initial_velocity_min = 1.0f;
  p->initial_velocity_max = 3.0f;
  p->gravity = {0, 0, 0};
  p->scale_min = p->scale_max = 2.0f;
  p->scale_curve = Curve::line(1.0f, 0.0f);
  p->color_ramp = ColorRamp({{0.0f, Color(1, 1, 1, 1)}, {1.0f, Color(1, 1, 1, 0)}});
  p->initial_color_ramp = ColorRamp::even({Color(1, 0, 0), Color(0, 0, 1)});
  p->align_y_to_velocity = true;
  p->restart();
  run(0.25);
  const MultiMesh& mm = *p->multimesh();
  ASSERT_GT(mm.drawn_instance_count(), 100);
  float min_cos = 1.0f;
  for (int i = 0; i < mm.drawn_instance_count(); ++i) {
    const Transform3D t = mm.instance_transform(i);
    const Vector3 y = t.basis.y();
    const float len = glm::length(y);
    ASSERT_GT(len, 0.0f);
    ASSERT_LE(len, 2.0f + 1e-4f) << "scale shrinks over life";
    // Y along the velocity, which stays within the spread of +x.
    min_cos = std::min(min_cos, y.x / len);
    const Color c = mm.instance_color(i);
    EXPECT_LT(c.g, 0.01f) << "start colour between red and blue";
    EXPECT_NEAR(c.r + c.b, 1.0f, 0.01f);
    // Alpha and scale fall together from 1 at birth to 0 at death.
    EXPECT_NEAR(c.a, len / 2.0f, 0.02f);
  }
  EXPECT_GT(min_cos, std::cos(glm::radians(30.0f)) - 1e-3f);
  EXPECT_LT(min_cos, std::cos(glm::radians(20.0f))) << "spread used";
}

TEST_F(CpuParticlesTest, DrawnAsOneInstancedItemThroughTheRenderer) {
  Renderer* r = tree.add_service(Renderer::create_null());
  auto* cam = tree.root()->make_child<Camera3D>();
  cam->set_position({0, 0, 10});
  cam->make_current();
  CpuParticles3D* p = add(50, 1.0f, 1.0f);
  p->set_material(StandardMaterials::unshaded(Color(1, 1, 1)));
  tree.frame(1.0 / 60.0);
  ASSERT_EQ(r->last_frame().items.size(), 1u);
  EXPECT_EQ(r->last_frame().items[0].multimesh, p->multimesh().get());
  EXPECT_EQ(r->stats().draw_calls, 1);
  p->set_emitting(false);
  run(1.1);
  EXPECT_EQ(r->last_frame().items.size(), 0u);
}

}  // namespace
}  // namespace eng
