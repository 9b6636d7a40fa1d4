// The zone registry and sampling: sums of winds and pushes, the largest wetness, shelters
// cancelling wind and ground push, and the box test in the zone's own frame.
#include "world/env/env_zone.h"

#include <gtest/gtest.h>

#include "engine/core/math_funcs.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/expect_vec_near.h"
#include "world/env/shelter_zone.h"
#include "world/env/waterfall.h"
#include "world/env/wind_zone.h"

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

template <class T>
T* place(eng::Node* parent, const Vector3& at, const Vector3& half, float yaw = 0.0f) {
  auto z = std::make_unique<T>();
  z->set_transform(eng::Transform3D(eng::Basis(Vector3(0, 1, 0), yaw), at));
  z->half = half;
  return parent->add_child(std::move(z));
}

TEST(EnvZoneTest, TheKindsOfZoneSampledTogether) {
  eng::SceneTree tree;
  eng::Node* r = tree.root();
  // Two winds at x = 0, the second off the ground; at x = 20 one of them all but still; at
  // x = 40 a wind and a waterfall with a shelter over both; at x = 60 a waterfall whose wall
  // faces +x; at x = 80 a shelter alone.
  auto* a = place<WindZone>(r, Vector3(0, 0, 0), Vector3(3.0f));
  auto* b = place<WindZone>(r, Vector3(0, 0, 0), Vector3(3.0f));
  b->dir = Vector3(0, 0, 1);
  b->ground_push = false;
  auto* still = place<WindZone>(r, Vector3(20, 0, 0), Vector3(3.0f));
  auto* soft = place<WindZone>(r, Vector3(20, 0, 0), Vector3(3.0f));
  soft->ground_push = false;
  auto* sheltered = place<WindZone>(r, Vector3(40, 0, 0), Vector3(3.0f));
  auto* fall = place<Waterfall>(r, Vector3(40, 2, 0), Vector3(1.0f));
  place<ShelterZone>(r, Vector3(40, 0, 0), Vector3(1.0f));
  place<Waterfall>(r, Vector3(60, 2, 0), Vector3(1.0f), static_cast<float>(eng::kPi / 2));
  place<ShelterZone>(r, Vector3(80, 0, 0), Vector3(1.0f));
  a->level = b->level = sheltered->level = 0.8f;
  still->level = WindZone::STILL_LEVEL;
  soft->level = 0.5f;
  a->clock = b->clock = soft->clock = 0.3;

  // A waterfall pushes down by 6 plus 0.6 out of its wall, and soaks.
  const Vector3 fall_push(0.0f, -6.0f, 0.6f);
  struct Case {
    const char* what;
    Vector3 p;
    Vector3 wind;
    Vector3 push;
    float wet;
    bool ground;
    bool shelter;
  };
  const Vector3 p0(0.5f, 0.2f, -0.4f), p1(20.5f, 0.2f, -0.4f), p2(40.0f, 0.0f, 0.3f), p3(60.3f, 0.0f, 0.0f);
  const Case cases[] = {
      {"two winds add up", p0, a->wind_at(p0) + b->wind_at(p0), Vector3(0.0f), 0.0f, true, false},
      {"a wind at level 0.001 counts for nothing", p1, soft->wind_at(p1), Vector3(0.0f), 0.0f, false, false},
      {"a shelter stills the wind but not the water", p2, Vector3(0.0f), fall_push, 1.0f, false, true},
      {"under a turned waterfall", p3, Vector3(0.0f), Vector3(0.6f, -6.0f, 0.0f), 1.0f, false, false},
      {"a shelter alone", Vector3(80.2f, 0.0f, 0.0f), Vector3(0.0f), Vector3(0.0f), 0.0f, false, true},
  };
  for (const Case& c : cases) {
    const EnvSample s = EnvZone::sample(c.p);
    EXPECT_VEC_NEAR(s.wind, c.wind, 1e-5f);
    EXPECT_VEC_NEAR(s.push, c.push, 1e-5f);
    EXPECT_EQ(s.wet, c.wet) << c.what;
    EXPECT_EQ(s.ground, c.ground) << c.what;
    EXPECT_EQ(s.shelter, c.shelter) << c.what;
    EXPECT_EQ(EnvZone::wet_point(c.p), c.wet) << c.what;
  }
  EXPECT_GT(glm::length(a->wind_at(p0)), 10.0f);
  EXPECT_GT(glm::length(sheltered->wind_at(p2)), 10.0f) << "the sheltered wind blows: the shelter cancels it";

  // The waterfall's volume once ready: the whole fall (1 m wide, 4 m high by default) and the
  // space in front of it, from 0.25 m behind the sheet plane's wall to 1.35 m out.
  EXPECT_VEC_NEAR(fall->half, Vector3(0.6f, 2.15f, 0.8f), 1e-6f);
  struct Bound {
    Vector3 local;
    bool inside;
  };
  const Bound bounds[] = {
      {Vector3(0.0f, 0.15f, 0.0f), true},    {Vector3(0.0f, 0.16f, 0.0f), false},
      {Vector3(0.0f, -4.15f, 0.5f), true},   {Vector3(0.0f, -4.16f, 0.5f), false},
      {Vector3(0.0f, -2.0f, -0.25f), true},  {Vector3(0.0f, -2.0f, -0.26f), false},
      {Vector3(0.0f, -2.0f, 1.35f), true},   {Vector3(0.0f, -2.0f, 1.36f), false},
      {Vector3(-0.6f, -1.0f, 0.2f), true},   {Vector3(0.61f, -1.0f, 0.2f), false},
  };
  for (const Bound& q : bounds)
    EXPECT_EQ(fall->contains(fall->to_global(q.local)), q.inside) << q.local.x << " " << q.local.y << " " << q.local.z;
}

}  // namespace
}  // namespace tez
