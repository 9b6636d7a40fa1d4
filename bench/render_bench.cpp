// Cost of a frame of a scene the size of the whole world at 1280x720 on the machine's GL
// (llvmpipe here): a stepped mountain with 6,500 static meshes of mixed primitives in shared
// toon-like materials, most with outlines, 25 point lights at camps, a shadowed sun, fog and
// bloom. The rock of the tiers is marked as occluders, as the level's rock is. Reported per
// frame: milliseconds (the GPU waited for) and draw calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/frame_measure.h"
#include "engine/core/pcg32.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/gl/gl_context.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/standard_materials.h"
#include "engine/render/world_environment.h"
#include "engine/scene/scene_tree.h"

namespace {

using namespace eng;

constexpr int kMeshes = 6500;
constexpr int kLights = 25;
const Vector3 kCenter(0, 0, -62);
// Bottom radius and height of the mountain's nine tiers.
constexpr float kTierRadius[9] = {52, 46, 40, 34, 28, 22, 16, 11, 7};
constexpr float kTierHeight[9] = {12, 14, 16, 18, 20, 22, 24, 22, 14};
// Beyond this a 3 cm outline is under half a pixel at 1280x720 and 70 degrees (a 6 cm one
// at twice the distance): outlines stop there.
constexpr float kHoldOutlineDistance = 30.0f;

struct World {
  std::unique_ptr<GlContext> context;
  SceneTree tree;
  Renderer* renderer = nullptr;
  Camera3D* camera = nullptr;
  int meshes = 0;

  World(bool batching, bool shadows) {
    std::string error;
    context = GlContext::create_headless(&error);
    if (!context) return;
    Renderer::Settings s;
    s.width = 1280;
    s.height = 720;
    s.static_batching = batching;
    auto r = Renderer::create_gl(s, &error);
    if (!r) return;
    renderer = tree.add_service(std::move(r));
    build(shadows);
  }

  void build(bool shadows) {
    Node3D* root = tree.root()->make_child<Node3D>("World");
    auto* env = tree.root()->make_child<WorldEnvironment>();
    env->environment.background = Environment::Background::SKY;
    env->environment.fog_enabled = true;
    env->environment.fog_density = 0.004f;
    env->environment.glow_enabled = true;
    env->environment.tonemap = Environment::Tonemap::FILMIC;
    auto* sun = root->make_child<DirectionalLight3D>();
    sun->look_at(Vector3(-0.4f, -1.0f, -0.5f));
    sun->shadow_enabled = shadows;
    sun->shadow_max_distance = 100.0f;

    // Shared materials, as the game's are shared by colour: 36 colours, two in three outlined.
    Pcg32 rng(20261107);
    std::vector<std::shared_ptr<Material>> mats;
    for (int i = 0; i < 36; ++i) {
      auto m = StandardMaterials::lit(Color(rng.randf_range(0.2f, 1), rng.randf_range(0.2f, 1), rng.randf_range(0.2f, 1)));
      if (i % 3 != 2) {
        m->next_pass = StandardMaterials::outline(Color(0.08f, 0.06f, 0.05f), 0.03f);
        m->next_pass->max_distance = kHoldOutlineDistance;
      }
      mats.push_back(m);
    }
    const std::shared_ptr<Mesh> shapes[6] = {
        PrimitiveMesh::box({0.5f, 0.3f, 0.4f}),          PrimitiveMesh::sphere(0.25f, 8, 5)->flat_shaded(),
        PrimitiveMesh::cylinder(0.07f, 0.07f, 2.0f, 10), PrimitiveMesh::box({2.0f, 0.12f, 0.3f}),
        PrimitiveMesh::cylinder(0.6f, 0.0f, 1.7f, 8)->flat_shaded(), PrimitiveMesh::capsule(0.15f, 0.6f, 8, 2)};
    auto add = [&](std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, const Transform3D& t) {
      auto* mi = root->make_child<MeshInstance3D>(std::move(mesh), std::move(mat));
      mi->set_transform(t);
      mi->set_static(true);
      ++meshes;
      return mi;
    };
    add(PrimitiveMesh::box({900, 2, 900}), StandardMaterials::lit(Color(0.45f, 0.7f, 0.35f)), Transform3D(Vector3(0, -1, 0)));
    float base = 0;
    for (int t = 0; t < 9; ++t) {
      const float top = t < 8 ? kTierRadius[t + 1] * 0.95f : 4.0f;
      auto tier = PrimitiveMesh::cylinder(kTierRadius[t], top, kTierHeight[t], 12 - t / 2)->flat_shaded();
      auto rock = StandardMaterials::lit(Color(0.72f - 0.02f * t, 0.55f, 0.42f + 0.04f * t));
      rock->next_pass = StandardMaterials::outline(Color(0.1f, 0.08f, 0.06f), 0.06f);
      rock->next_pass->max_distance = 2.0f * kHoldOutlineDistance;
      add(tier, rock, Transform3D(kCenter + Vector3(0, base + kTierHeight[t] * 0.5f, 0)))->set_occluder(true);
      base += kTierHeight[t];
    }
    // Holds, props and decor on the tier faces and ledges, spiralling up.
    while (meshes < kMeshes - 400) {
      const float u = rng.randf();
      const int t = std::min(int(u * u * 9.0f), 8);
      float y0 = 0;
      for (int k = 0; k < t; ++k) y0 += kTierHeight[k];
      const float f = rng.randf();
      const float y = y0 + f * kTierHeight[t];
      const float radius = kTierRadius[t] + (kTierRadius[std::min(t + 1, 8)] * 0.95f - kTierRadius[t]) * f + 0.2f;
      const float a = rng.randf() * 6.2831853f;
      const Vector3 at = kCenter + Vector3(std::sin(a) * radius, y, std::cos(a) * radius);
      const Basis turn = Basis(Vector3(0, 1, 0), a) * Basis::from_euler(Vector3(rng.randf(), rng.randf(), rng.randf()));
      add(shapes[rng.randi_range(0, 5)], mats[std::size_t(rng.randi_range(0, 35))], Transform3D(turn, at));
    }
    // Trees and rocks on the ground around the start area.
    while (meshes < kMeshes) {
      const Vector3 at(rng.randf_range(-120, 120), 0.8f, rng.randf_range(-40, 120));
      add(shapes[4], mats[std::size_t(rng.randi_range(0, 5))], Transform3D(at));
    }
    // Camps up the mountain: warm point lights.
    for (int i = 0; i < kLights; ++i) {
      auto* l = root->make_child<OmniLight3D>();
      const float a = float(i) * 2.1f, y = float(i) * 6.0f;
      float r = 10.0f;
      float acc = 0;
      for (int k = 0; k < 9; ++k) {
        if (y < acc + kTierHeight[k]) {
          r = kTierRadius[k] + 1.0f;
          break;
        }
        acc += kTierHeight[k];
      }
      l->set_position(kCenter + Vector3(std::sin(a) * r, y + 1.0f, std::cos(a) * r));
      l->color = Color(1.0f, 0.7f, 0.4f);
      l->energy = 2.0f;
      l->range = 8.0f;
    }
    // A climber's camera: on tier 2, a few metres off the wall, looking along it and up.
    camera = root->make_child<Camera3D>();
    const float a = 0.6f;
    const Vector3 wall = kCenter + Vector3(std::sin(a) * 41.0f, 30.0f, std::cos(a) * 41.0f);
    camera->set_position(wall + Vector3(std::sin(a) * 7.0f, 2.0f, std::cos(a) * 7.0f) + Vector3(3, 0, 0));
    camera->look_at(wall + Vector3(0, 5, 0));
    camera->fov = 70.0f;
    camera->far = 2500.0f;
    camera->make_current();
  }
};

void run(benchmark::State& state, bool batching, bool shadows) {
  World w(batching, shadows);
  if (!w.renderer) {
    state.SkipWithError("no GL context");
    return;
  }
  bench::measure_frames(state, w.tree, *w.renderer);
  state.counters["meshes"] = w.meshes;
}

void BM_WholeWorldFrame(benchmark::State& state) { run(state, true, true); }
// The same without static batching: one draw per mesh and pass.
void BM_WholeWorldFrameUnbatched(benchmark::State& state) { run(state, false, true); }
// Without the sun's shadow splits: what the shadow maps cost.
void BM_WholeWorldFrameNoShadows(benchmark::State& state) { run(state, true, false); }

BENCHMARK(BM_WholeWorldFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_WholeWorldFrameUnbatched)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_WholeWorldFrameNoShadows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
