// The wind sock hangs limp in still air, lifts from a level of 0.83 up and points downwind.
#include "world/env/wind_sock.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/scene/scene_tree.h"

namespace tez {
namespace {

using eng::Vector3;

// The sock's axis in the world (its pivot's -z).
Vector3 axis_of(const WindSock& sock) {
  return glm::normalize(sock.pivot()->global_transform().basis.m * Vector3(0, 0, -1));
}

float droop_of(const WindSock& sock) { return std::asin(-axis_of(sock).y); }

TEST(WindSockTest, DroopAndHeadingFollowTheZone) {
  eng::SceneTree tree;
  auto* zone = tree.root()->make_child<WindZone>();
  zone->half = Vector3(10.0f);
  zone->dir = glm::normalize(Vector3(-1.0f, 0.0f, 1.0f));
  auto* sock = tree.root()->make_child<WindSock>();
  sock->set_position(Vector3(1.0f, 2.0f, 0.0f));
  sock->zone = eng::Handle<WindZone>(zone);
  ASSERT_NE(sock->pivot(), nullptr);
  EXPECT_EQ(sock->pivot()->child_count(), 4u);

  struct Case {
    float level;
    float droop;  // rad below the horizontal, flutter aside
    float slack;  // the flutter's reach at that level
  };
  const Case cases[] = {
      {0.0f, 1.25f, 1e-5f},
      {0.5f, 1.25f - 1.2f * 0.6f, 0.04f + 1e-4f},
      {0.84f, 0.05f, 0.08f * 0.84f + 1e-4f},
      {1.0f, 0.05f, 0.08f + 1e-4f},
  };
  for (const Case& c : cases) {
    zone->level = c.level;
    for (int i = 0; i < 40; ++i) {
      tree.frame(1.0 / 60.0);
      EXPECT_NEAR(droop_of(*sock), c.droop, c.slack) << c.level;
      // Downwind, give or take the flutter's swing of the heading.
      const Vector3 a = axis_of(*sock);
      const Vector3 flat = glm::normalize(Vector3(a.x, 0.0f, a.z));
      EXPECT_NEAR(std::acos(std::min(1.0f, glm::dot(flat, zone->dir))), 0.0f, 0.12f * c.level + 1e-3f) << c.level;
    }
  }
  EXPECT_NEAR(WindSock::droop_at(1.0f / 1.2f), 0.05f, 1e-6f);
  EXPECT_NEAR(WindSock::droop_at(0.82f), 0.05f + 1.2f * (1.0f - 1.2f * 0.82f), 1e-5f);

  // Without a zone: a faint breeze along +x.
  sock->zone = eng::Handle<WindZone>();
  tree.frame(1.0 / 60.0);
  EXPECT_NEAR(droop_of(*sock), 1.25f - 1.2f * 0.06f, 0.005f);
  const Vector3 a = axis_of(*sock);
  EXPECT_GT(a.x, 0.0f);
  EXPECT_NEAR(a.z, 0.0f, 0.01f);

  // A vertical wind gives no heading: the sock faces forward (-z).
  auto* up = tree.root()->make_child<WindZone>();
  up->dir = Vector3(0, 1, 0);
  up->level = 0.0f;
  sock->zone = eng::Handle<WindZone>(up);
  tree.frame(1.0 / 60.0);
  EXPECT_LT(axis_of(*sock).z, 0.0f);
  EXPECT_NEAR(axis_of(*sock).x, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace tez
