// The zone registry and sampling: sums of winds and pushes, the largest wetness, shelters
// cancelling wind and ground push, and the box test in the zone's own frame.
#include "world/env/env_zone.h"

#include <gtest/gtest.h>

#include "engine/core/math_funcs.h"
#include "engine/scene/scene_tree.h"

namespace tez {
namespace {

using eng::Vector3;

class Gust : public EnvZone {
 public:
  Gust(Vector3 wind, Vector3 push, float wet) : wind(wind), push(push), wet(wet) {}
  Vector3 wind_at(const Vector3&) const override { return wind; }
  Vector3 push_at(const Vector3&) const override { return push; }
  float wet_at(const Vector3&) const override { return wet; }
  Vector3 wind, push;
  float wet;
};

class Shelter : public EnvZone {
 public:
  bool is_shelter() const override { return true; }
};

TEST(EnvZoneTest, TheRegistryHoldsTheZonesInTheTree) {
  eng::SceneTree tree;
  EXPECT_TRUE(EnvZone::all().empty());
  auto* a = tree.root()->make_child<Gust>(Vector3(1, 0, 0), Vector3(0.0f), 0.0f);
  auto* b = tree.root()->make_child<Shelter>();
  ASSERT_EQ(EnvZone::all().size(), 2u);
  EXPECT_EQ(EnvZone::all()[0], a);
  EXPECT_EQ(EnvZone::all()[1], b);
  tree.root()->remove_child(a);
  EXPECT_EQ(EnvZone::all().size(), 1u);
  b->queue_free();
  tree.flush_frees();
  EXPECT_TRUE(EnvZone::all().empty());
  const EnvSample s = EnvZone::sample(Vector3(0.0f));
  EXPECT_EQ(s.wind, Vector3(0.0f));
  EXPECT_FALSE(s.ground);
  EXPECT_EQ(EnvZone::wet_point(Vector3(0.0f)), 0.0f);
}

TEST(EnvZoneTest, SamplingSumsWindAndPushAndTakesTheLargestWetness) {
  eng::SceneTree tree;
  auto* wind = tree.root()->make_child<Gust>(Vector3(3, 0, 0), Vector3(0, -1, 0), 0.2f);
  auto* fall = tree.root()->make_child<Gust>(Vector3(0.0f), Vector3(0, -6, 0), 1.0f);
  fall->ground_push = true;  // no counted wind: does not make "ground"
  wind->ground_push = false;
  EnvSample s = EnvZone::sample(Vector3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(s.wind, Vector3(3, 0, 0));
  EXPECT_EQ(s.push, Vector3(0, -7, 0));
  EXPECT_EQ(s.wet, 1.0f);
  EXPECT_FALSE(s.ground);
  wind->ground_push = true;
  EXPECT_TRUE(EnvZone::sample(Vector3(0.0f)).ground);
  // Outside every box (bounds inclusive).
  EXPECT_EQ(EnvZone::sample(Vector3(1.0f, 1.0f, 1.0f)).wet, 1.0f);
  s = EnvZone::sample(Vector3(1.01f, 0.0f, 0.0f));
  EXPECT_EQ(s.wind, Vector3(0.0f));
  EXPECT_EQ(s.wet, 0.0f);

  // A shelter cancels wind and ground push, keeps push and wetness.
  auto* shelter = tree.root()->make_child<Shelter>();
  shelter->half = Vector3(0.5f);
  s = EnvZone::sample(Vector3(0.2f, 0.0f, 0.0f));
  EXPECT_TRUE(s.shelter);
  EXPECT_EQ(s.wind, Vector3(0.0f));
  EXPECT_FALSE(s.ground);
  EXPECT_EQ(s.push, Vector3(0, -7, 0));
  EXPECT_EQ(EnvZone::wet_point(Vector3(0.2f, 0.0f, 0.0f)), 1.0f);
  EXPECT_FALSE(EnvZone::sample(Vector3(0.8f, 0.0f, 0.0f)).shelter);
}

TEST(EnvZoneTest, TheBoxIsTestedInTheZonesOwnFrame) {
  eng::SceneTree tree;
  auto* zone = tree.root()->make_child<Gust>(Vector3(1, 0, 0), Vector3(0.0f), 0.5f);
  zone->half = Vector3(2.0f, 0.5f, 0.5f);
  zone->set_transform(eng::Transform3D(eng::Basis(Vector3(0, 1, 0), static_cast<float>(eng::kPi / 2)), Vector3(10, 0, 0)));
  // Its long x axis now lies along world z.
  EXPECT_TRUE(zone->contains(Vector3(10, 0, 1.9f)));
  EXPECT_FALSE(zone->contains(Vector3(11.9f, 0, 0)));
  EXPECT_NEAR(EnvZone::wet_point(Vector3(10, 0.4f, -1.5f)), 0.5f, 1e-6f);
}

}  // namespace
}  // namespace tez
