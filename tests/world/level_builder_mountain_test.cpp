// The main mountain as the world builds it: nine tiers with their heights, sides and yaws (tiers
// 0 and 1 square to the start area, the rest from the main stream), a solid rock face and a
// walkable cap on each, and rock meshes the renderer may batch and cull behind.
#include "world/level_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/phys_layers.h"
#include "engine/physics/physics_world.h"
#include "tests/support/physics_scene.h"
#include "world/face_frame.h"

namespace tez {
namespace {

using eng::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;

class MountainTest : public ::testing::Test {
 protected:
  MountainTest() { world = scene.root()->make_child<LevelBuilder>(); }
  test::PhysicsScene scene;
  LevelBuilder* world = nullptr;
};

struct TierCase {
  int tier;
  float base;
  float top;
  int sides;
  float yaw;
};

// Yaws of tiers 2 to 8 as the main stream gives them with its seed and draw order.
constexpr TierCase kTiers[] = {
    {0, 0.0f, 12.0f, 12, -kPi / 12.0f},  {1, 12.0f, 26.0f, 11, -kPi / 11.0f}, {2, 26.0f, 42.0f, 11, 1.688742f},
    {3, 42.0f, 60.0f, 10, 3.254230f},    {4, 60.0f, 80.0f, 10, 1.821815f},    {5, 80.0f, 102.0f, 9, 0.840241f},
    {6, 102.0f, 126.0f, 9, 4.402107f},   {7, 126.0f, 148.0f, 8, 4.911535f},   {8, 148.0f, 162.0f, 8, 4.059761f},
};

TEST_F(MountainTest, TiersStandWhereTheTableAndTheMainStreamPutThem) {
  ASSERT_EQ(world->tier_yaw.size(), 9u);
  ASSERT_EQ(world->tier_base.size(), 9u);
  for (const TierCase& c : kTiers) {
    SCOPED_TRACE(c.tier);
    const LevelBuilder::Tier& row = LevelBuilder::TIERS[static_cast<std::size_t>(c.tier)];
    EXPECT_FLOAT_EQ(world->tier_base[c.tier], c.base);
    EXPECT_FLOAT_EQ(world->tier_base[c.tier] + row.height, c.top);
    EXPECT_EQ(row.sides, c.sides);
    EXPECT_NEAR(world->tier_yaw[c.tier], c.yaw, 2e-6f);
  }
}

TEST_F(MountainTest, RaysFindEachCapJustAboveItsTopAndEachFaceAlongItsNormal) {
  auto* physics = scene.world;
  // The rocks and snow drips lying on the caps are not the mountain.
  std::vector<eng::ObjectId> decor;
  for (const auto& child : world->_decor->children()) decor.push_back(child->object_id());
  // Nor are the holds of the start area and the route on the faces.
  const eng::QueryParams mountain_only{.mask = PhysLayers::ENVIRONMENT, .exclude = decor};
  for (const TierCase& c : kTiers) {
    SCOPED_TRACE(c.tier);
    const LevelBuilder::Tier& row = LevelBuilder::TIERS[static_cast<std::size_t>(c.tier)];
    const FaceFrame face = FaceFrame::create(c.tier, 0, world->tier_yaw[c.tier], c.base, row.radius, row.height,
                                             row.sides, LevelBuilder::MOUNTAIN_CENTER);
    // Down onto the cap at the face's top edge, just inside the rim.
    const Vector3 on_cap = face.q(0.0f, c.top + 5.0f, face.ap(c.top) - 0.3f);
    auto down = physics->intersect_ray(on_cap, on_cap - Vector3(0.0f, 10.0f, 0.0f), mountain_only);
    ASSERT_TRUE(down);
    EXPECT_NEAR(down->position.y, c.top + 0.01f, 1e-3f);
    EXPECT_EQ(down->body->name(), "Tier" + std::to_string(c.tier));

    // Into the face at mid height, coming in along its outward normal.
    const float mid = c.base + row.height * 0.5f;
    const Vector3 on_face = face.p(0.0f, mid);
    const Vector3 n = face.normal();
    auto in = physics->intersect_ray(on_face + 3.0f * n, on_face - 3.0f * n, mountain_only);
    ASSERT_TRUE(in);
    EXPECT_NEAR(glm::distance(in->position, on_face), 0.0f, 2e-3f);
    EXPECT_GT(glm::dot(in->normal, n), 0.9999f);
  }
}

TEST_F(MountainTest, TheFirstTwoTiersShowAFaceSquarelyTowardTheStartArea) {
  for (int tier : {0, 1}) {
    const LevelBuilder::Tier& row = LevelBuilder::TIERS[static_cast<std::size_t>(tier)];
    const FaceFrame face = FaceFrame::create(tier, 0, world->tier_yaw[tier], world->tier_base[tier], row.radius,
                                             row.height, row.sides, LevelBuilder::MOUNTAIN_CENTER);
    EXPECT_NEAR(face.nh.x, 0.0f, 1e-6f);
    EXPECT_NEAR(face.nh.z, 1.0f, 1e-6f);
  }
  EXPECT_NEAR(world->cliff_z, -11.772f, 1e-3f);
  // The cliff plane is where a ray from the start area meets tier 0.
  auto hit = scene.world->intersect_ray(Vector3(3.0f, 5.0f, 0.0f), Vector3(3.0f, 5.0f, -30.0f));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->position.z, world->cliff_z, 1e-3f);
}

TEST_F(MountainTest, EveryMountainMeshIsAStaticOccluder) {
  eng::Node* mountain = world->get_node("Mountain");
  ASSERT_NE(mountain, nullptr);
  ASSERT_EQ(mountain->child_count(), 9u);
  int meshes = 0;
  for (std::size_t i = 0; i < mountain->child_count(); ++i) {
    eng::Node* tier = mountain->child(i);
    EXPECT_EQ(tier->name(), "Tier" + std::to_string(i));
    for (const auto& child : tier->children()) {
      if (auto* m = dynamic_cast<eng::MeshInstance3D*>(child.get())) {
        ++meshes;
        EXPECT_TRUE(m->is_static()) << m->path();
        EXPECT_TRUE(m->is_occluder()) << m->path();
      }
    }
  }
  EXPECT_EQ(meshes, 18);  // rock and cap of each tier
}

}  // namespace
}  // namespace tez
