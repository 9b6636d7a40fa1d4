// Cost of the physics tick and queries on a mountain of holds: 3,000 static boxes on a cone,
// a ground slab and four climber-like capsules driven by integration callbacks.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>

#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/static_body.h"
#include "engine/scene/scene_tree.h"

namespace {

using namespace eng;

// Bits, so they combine. Each hold carries HOLDS and ENVIRONMENT: a query masked with ENVIRONMENT
// can meet ground and holds, one masked with HOLDS leaves the ground out.
constexpr std::uint32_t PLAYER = 1, ENVIRONMENT = 2, HOLDS = 4;
constexpr int kHolds = 3000;

// Stays positive only below y = 40. The top hold, at y = 35.988, still gets a radius of about 1.2.
float cone_radius(float y) { return 12.0f - 0.3f * y; }

// The holds wind up one spiral, about 17 to a turn (0.37 rad each) and 0.2 higher after every
// turn. BM_RestContact repeats these factors, so change them together.
Vector3 hold_position(int i) {
  const float a = i * 0.37f, y = i * 0.012f;
  return Vector3(std::cos(a) * cone_radius(y), y, std::sin(a) * cone_radius(y));
}

struct Mountain {
  SceneTree tree;
  // The tree owns the world and this pointer only borrows it; tree must stay declared first
  // because this initialiser uses it.
  PhysicsWorld* world = tree.add_service(std::make_unique<PhysicsWorld>());
  std::array<RigidBody*, 4> climbers{};
  std::array<ObjectId, 4> ids{};
  double time = 0.0;

  Mountain() {
    auto* ground = tree.root()->make_child<StaticBody>("Ground");
    ground->set_collision_layer(ENVIRONMENT);
    ground->set_collision_mask(0);
    ground->set_position(Vector3(0, -0.5f, 0));
    ground->make_child<CollisionShape>("Shape", Shape::box(Vector3(120, 1, 120)));
    auto* holds = tree.root()->make_child<Node3D>("Holds");
    for (int i = 0; i < kHolds; ++i) {
      auto* h = holds->make_child<StaticBody>("Hold");
      h->set_collision_layer(HOLDS | ENVIRONMENT);
      h->set_collision_mask(0);
      const float a = i * 0.37f;
      // Turning by -a points the box's local x axis straight out from the mountain, so its 1.0
      // side runs radially and its 0.8 side along the face.
      h->set_transform(Transform3D(Basis(Vector3(0, 1, 0), -a), hold_position(i)));
      h->make_child<CollisionShape>("Shape", Shape::box(Vector3(1.0f, 0.5f, 0.8f)));
    }
    for (int k = 0; k < 4; ++k) {
      auto* c = tree.root()->make_child<RigidBody>("Climber");
      // Each climber starts 0.6 outside the cone, a quarter turn from the last: k = 0 gives y = 20
      // and r = 6 + 0.6.
      const float y = 20.0f + k, r = cone_radius(y) + 0.6f;
      c->set_position(Vector3(std::cos(k * 1.57f) * r, y, std::sin(k * 1.57f) * r));
      c->set_collision_layer(PLAYER);
      c->set_collision_mask(ENVIRONMENT);
      c->set_mass(55.0f);
      c->set_lock_rotation(true);
      c->set_ccd_enabled(true);
      c->set_friction(0.0f);
      c->make_child<CollisionShape>("Shape", Shape::capsule(0.25f, 1.2f));
      // Walks around the mountain pressing inwards, drifting up and down, cancelling gravity.
      c->set_integrate_callback([this](PhysicsWorld&, BodyState& s, double dt) {
        const Vector3 p = s.transform.origin;
        const Vector3 radial = glm::normalize(Vector3(p.x, 0, p.z));
        // The velocity is set afresh, not added to, so speed can't build up. The sine integrates
        // to 5 * (1 - cos(0.2t)): unobstructed, a climber rises up to 10 and returns after about
        // 31 s, staying below the top hold.
        s.linear_velocity = Vector3(-radial.z, 0, radial.x) * 2.0f - radial * 0.5f +
                            Vector3(0, std::sin(time * 0.2) * 1.0f, 0) - s.total_gravity * static_cast<float>(dt);
      });
      climbers[k] = c;
      ids[k] = c->object_id();
    }
    world->flush();
    // Ticks run here fall outside every timed loop.
    for (int i = 0; i < 10; ++i) tick();
  }

  void tick() {
    tree.tick();
    // Advanced after the tick, so all four callbacks of one tick read the same time.
    time += tree.physics_dt();
  }
};

// Built on the first call and then shared, so repeated benchmark runs don't pay for 3,000 holds
// again. The climbers keep the positions left by earlier ticks.
Mountain& mountain() {
  static Mountain m;
  return m;
}

void BM_PhysicsTick_3000Holds4Climbers(benchmark::State& state) {
  Mountain& m = mountain();
  for (auto _ : state) m.tick();
  state.counters["bodies"] = static_cast<double>(m.world->body_count());
}
BENCHMARK(BM_PhysicsTick_3000Holds4Climbers)->Unit(benchmark::kMicrosecond);

void BM_Ray(benchmark::State& state) {
  Mountain& m = mountain();
  int i = 0, hits = 0;
  for (auto _ : state) {
    // y reads i after its increment: the first ray has a = 0 and y = 6. Heights cover 5 to 34,
    // within the spiral, and each ray runs level to the axis.
    const float a = (i++ % 1000) * 0.01f, y = 5.0f + (i % 30);
    auto hit = m.world->intersect_ray(Vector3(std::cos(a) * 20, y, std::sin(a) * 20), Vector3(0, y, 0),
                                      {.mask = HOLDS, .exclude = m.ids});
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_rate"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Ray)->Unit(benchmark::kMicrosecond);

void BM_RestContact(benchmark::State& state) {
  Mountain& m = mountain();
  int i = 0, found = 0;
  for (auto _ : state) {
    const int k = i++ % kHolds;
    // Probes 0.5 outside the centre of hold k: k = 1000 gives y = 12 and r = 8.4 + 0.5.
    const float y = k * 0.012f, a = k * 0.37f, r = cone_radius(y) + 0.5f;
    auto c = m.world->rest_contact(Vector3(std::cos(a) * r, y, std::sin(a) * r), 0.2125f,
                                   {.mask = ENVIRONMENT, .exclude = m.ids});
    found += c.has_value();
    benchmark::DoNotOptimize(c);
  }
  state.counters["hit_rate"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RestContact)->Unit(benchmark::kMicrosecond);

// What two climbers' probes and two ropes' draping chains ask in one tick: 200 queries.
void BM_MixedQueries200(benchmark::State& state) {
  Mountain& m = mountain();
  std::array<OverlapHit, 4> out{};
  int n = 0;
  for (auto _ : state) {
    ++n;
    for (int q = 0; q < 200; ++q) {
      // The 200 queries of one iteration pick different holds, as 199 * 13 = 2587 is below 3000.
      // The 37 shifts the set each iteration.
      const int k = (n * 37 + q * 13) % kHolds;
      const Vector3 h = hold_position(k);
      const Vector3 out_dir = glm::normalize(Vector3(h.x, 0, h.z));
      const Vector3 p = h + out_dir * 0.6f;
      // Gives 80 overlaps and 40 each of rays, rest contacts and sphere casts.
      switch (q % 5) {
        case 0:
        case 1:  // rope particles
          benchmark::DoNotOptimize(m.world->overlap_sphere(p, 0.05f, {.mask = ENVIRONMENT | HOLDS}, out));
          break;
        case 2:  // aim, arm, feet rays
          // Starts 3 outside p and ends 2 inside it, so the line passes through the hold's centre,
          // 0.6 inside p.
          benchmark::DoNotOptimize(m.world->intersect_ray(p + out_dir * 3.0f, p - out_dir * 2.0f,
                                                          {.mask = ENVIRONMENT | HOLDS, .exclude = m.ids}));
          break;
        case 3:  // ground and grip-assist spheres
          benchmark::DoNotOptimize(m.world->rest_contact(p, 0.24f, {.mask = HOLDS, .exclude = m.ids}));
          break;
        default:  // camera arm
          benchmark::DoNotOptimize(m.world->cast_sphere(p, p + out_dir * 4.0f, 0.2f, {.mask = ENVIRONMENT}));
          break;
      }
    }
  }
}
BENCHMARK(BM_MixedQueries200)->Unit(benchmark::kMicrosecond);

}  // namespace
