// Particles simulated on the CPU in the tree's rendered frame and drawn as one multimesh:
// a pool of `amount` particles, each living `lifetime` seconds, released evenly over a
// lifetime from a point or box, with direction and spread, a speed range, gravity,
// damping, scale and spin. Every setting may change while it runs. Switching emission off
// lets the live particles finish; switching it on from rest pre-simulates `preprocess`
// seconds so an emitter can start full.
//
//   auto* smoke = node->make_child<CpuParticles3D>();
//   smoke->set_mesh(PrimitiveMesh::sphere(0.3f, 6, 3));
//   smoke->set_material(material);
//   smoke->set_amount(26); smoke->lifetime = 4; smoke->preprocess = 4;
//   smoke->direction = {0, 1, 0}; smoke->spread_degrees = 12;
//   smoke->scale_curve = Curve::line(0.5f, 2.6f);
//   smoke->color_ramp = ColorRamp({{0, {1, 1, 1, 0.65f}}, {1, {1, 1, 1, 0}}});
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/pcg32.h"
#include "engine/render/color_ramp.h"
#include "engine/render/curve.h"
#include "engine/render/material.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/visual_instance_3d.h"

namespace eng {

class CpuParticles3D : public VisualInstance3D {
 public:
  enum class EmissionShape { POINT, BOX };

  explicit CpuParticles3D(std::string name = "CpuParticles3D");

  // The pool size; changing it starts over empty.
  void set_amount(int amount);
  int amount() const { return int(_particles.size()); }
  // Seconds each particle lives (at least a millisecond).
  float lifetime = 1.0f;
  // Seconds simulated at once when emission starts from rest (or on entering the tree).
  float preprocess = 0.0f;
  // Particles stay where they were released when the emitter moves (else they follow it).
  bool world_space = true;

  EmissionShape emission_shape = EmissionShape::POINT;
  // Half extents of the release box, in the emitter's space.
  Vector3 emission_box_extents{1.0f, 1.0f, 1.0f};
  // The release direction in the emitter's space, and the cone around it (180: any way).
  Vector3 direction{1.0f, 0.0f, 0.0f};
  float spread_degrees = 45.0f;
  float initial_velocity_min = 0.0f;  // metres per second
  float initial_velocity_max = 0.0f;
  // World acceleration, metres per second squared (also in the emitter's space when it
  // is not world space: then applied in its frame).
  Vector3 gravity{0.0f, -9.8f, 0.0f};
  // Speed lost per second, picked per particle in this range.
  float damping_min = 0.0f;
  float damping_max = 0.0f;
  float scale_min = 1.0f;
  float scale_max = 1.0f;
  // Scale multiplier over each particle's life (empty: constant 1).
  Curve scale_curve;
  // Colour over the life (empty: white), multiplied by the start colour.
  ColorRamp color_ramp;
  // The start colour: `color`, or when this ramp has points, a random pick along it.
  Color color{1, 1, 1, 1};
  ColorRamp initial_color_ramp;
  // Spin about the particle's own y axis, degrees per second, and its starting angle.
  float angular_velocity_min = 0.0f;
  float angular_velocity_max = 0.0f;
  float angle_min = 0.0f;
  float angle_max = 0.0f;
  // Turns each particle's y axis along its velocity (streaks).
  bool align_y_to_velocity = false;

  void set_mesh(std::shared_ptr<Mesh> mesh) { _multimesh->set_mesh(std::move(mesh)); }
  const std::shared_ptr<Mesh>& mesh() const { return _multimesh->mesh(); }
  void set_material(std::shared_ptr<Material> material) { _material = std::move(material); }
  const std::shared_ptr<Material>& material() const { return _material; }
  bool cast_shadow() const { return _cast_shadow; }
  void set_cast_shadow(bool on) { _cast_shadow = on; }

  // Whether new particles are released; live ones always finish their life.
  void set_emitting(bool on);
  bool is_emitting() const { return _emitting; }
  // Kills every particle and starts emitting afresh (with pre-simulation).
  void restart();
  // Particles alive now.
  int alive_count() const;
  // Seeds the release randomness (same seed, same particles).
  void set_seed(std::uint64_t seed) { _rng.seed(seed); }

  // Advances the simulation (the tree calls this each frame; public for tools and tests).
  void advance(double dt);

  const std::shared_ptr<MultiMesh>& multimesh() const { return _multimesh; }
  void collect(RenderFrame& frame) const override;

 protected:
  void _ready() override;
  void _process(double dt) override;

 private:
  struct Particle {
    bool alive = false;
    float age = 0.0f;
    float life = 1.0f;
    Vector3 position{0.0f};
    Vector3 velocity{0.0f};
    // Each particle's place within the damping, scale and spin ranges, so that changing
    // a range applies to the live particles too.
    float damping_pick = 0.0f;
    float scale_pick = 0.0f;
    float spin_pick = 0.0f;
    float angle = 0.0f;  // radians
    Color start_color{1, 1, 1, 1};
  };

  // Steps the particles through these seconds, none longer than max_step, then updates the
  // instances.
  void _simulate(float seconds, float max_step);
  void _step(float dt);
  void _spawn(Particle& p);
  void _presimulate();
  void _update_instances();

  std::vector<Particle> _particles;
  std::shared_ptr<MultiMesh> _multimesh;
  std::shared_ptr<Material> _material;
  Pcg32 _rng;
  double _emit_debt = 0.0;
  bool _emitting = true;
  bool _cast_shadow = false;
};

}  // namespace eng
