/*
 * Simulates a fixed pool of particle slots and hands the live ones to a multimesh for drawing.
 * _process drives advance, which cuts the frame time into steps; each step ages and moves live
 * particles, then fills free slots from a fractional emission debt. After the last step
 * _update_instances packs the live particles to the front of the multimesh, and collect submits it
 * as one item.
 */
#include "engine/render/cpu_particles_3d.h"

#include <algorithm>
#include <cmath>

#include "engine/render/standard_materials.h"

namespace eng {

namespace {

constexpr float PRESIMULATE_STEP = 1.0f / 30.0f;
// Splits a long frame into several steps: a dt of 0.25 runs as about 0.1, 0.1 and 0.05.
constexpr float MAX_STEP = 0.1f;

// A unit vector within `spread` radians of dir, evenly over the cone's solid angle.
Vector3 cone_direction(const Vector3& dir, float spread, Pcg32& rng) {
  const float cos_max = std::cos(std::clamp(spread, 0.0f, 3.14159265f));
  // Equal steps of the cosine cover equal areas of a sphere, so the cosine is drawn uniformly; a
  // uniform angle would crowd the axis. A spread of 180 degrees gives cos_max = -1, the whole
  // sphere.
  const float cos_t = 1.0f - rng.randf() * (1.0f - cos_max);
  const float sin_t = std::sqrt(std::max(0.0f, 1.0f - cos_t * cos_t));
  const float phi = rng.randf() * 6.2831853f;
  const Vector3 z = glm::length(dir) > 1e-6f ? glm::normalize(dir) : Vector3(1, 0, 0);
  // The helper must not be parallel to z, or the cross product would vanish and normalize to NaN.
  const Vector3 helper = std::abs(z.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
  const Vector3 x = glm::normalize(glm::cross(helper, z));
  const Vector3 y = glm::cross(z, x);
  return z * cos_t + (x * std::cos(phi) + y * std::sin(phi)) * sin_t;
}

// Draws no random number when a equals b, so opening up a range shifts the sequence that later
// draws receive for the same seed.
float range(Pcg32& rng, float a, float b) { return a == b ? a : rng.randf_range(a, b); }

}  // namespace

CpuParticles3D::CpuParticles3D(std::string name)
    : VisualInstance3D(std::move(name)), _multimesh(MultiMesh::make()) {
  set_amount(8);
}

void CpuParticles3D::set_amount(int amount) {
  _particles.assign(std::size_t(std::clamp(amount, 0, 100000)), Particle());
  _multimesh->set_instance_count(int(_particles.size()));
  // A debt of one releases the first particle on the next step instead of after a full interval.
  _emit_debt = 1.0;
  _update_instances();
}

void CpuParticles3D::set_emitting(bool on) {
  if (on == _emitting) return;
  _emitting = on;
  // With particles still in flight, emission simply resumes; pre-simulating would jump them ahead.
  if (on && alive_count() == 0) {
    _emit_debt = 1.0;
    _presimulate();
  }
}

void CpuParticles3D::restart() {
  for (Particle& p : _particles) p.alive = false;
  _emitting = true;
  _emit_debt = 1.0;
  _presimulate();
}

int CpuParticles3D::alive_count() const {
  return int(std::count_if(_particles.begin(), _particles.end(), [](const Particle& p) { return p.alive; }));
}

void CpuParticles3D::_ready() {
  set_process(true);
  if (_emitting && alive_count() == 0) _presimulate();
}

void CpuParticles3D::_process(double dt) { advance(dt); }

void CpuParticles3D::_presimulate() { _simulate(std::max(preprocess, 0.0f), PRESIMULATE_STEP); }

void CpuParticles3D::advance(double dt) { _simulate(float(std::max(dt, 0.0)), MAX_STEP); }

void CpuParticles3D::_simulate(float seconds, float max_step) {
  while (seconds > 1e-6f) {
    const float step = std::min(seconds, max_step);
    _step(step);
    seconds -= step;
  }
  // Runs even for zero seconds, so restart clears the drawn instances when preprocess is 0.
  _update_instances();
}

void CpuParticles3D::_spawn(Particle& p) {
  const float life = std::max(lifetime, 0.001f);
  p.alive = true;
  p.age = 0.0f;
  p.life = life;
  Vector3 local(0.0f);
  if (emission_shape == EmissionShape::BOX)
    local = Vector3(range(_rng, -1, 1) * emission_box_extents.x, range(_rng, -1, 1) * emission_box_extents.y,
                    range(_rng, -1, 1) * emission_box_extents.z);
  const float speed = range(_rng, initial_velocity_min, initial_velocity_max);
  const Vector3 dir = cone_direction(direction, glm::radians(spread_degrees), _rng);
  if (world_space) {
    const Transform3D& t = global_transform();
    p.position = t.xform(local);
    const Vector3 world_dir = t.basis.xform(dir);
    // Renormalized so that a scaled emitter changes the direction but not the speed.
    p.velocity = glm::length(world_dir) > 1e-9f ? glm::normalize(world_dir) * speed : Vector3(0.0f);
  } else {
    p.position = local;
    p.velocity = dir * speed;
  }
  p.damping_pick = _rng.randf();
  p.scale_pick = _rng.randf();
  p.spin_pick = _rng.randf();
  p.angle = glm::radians(range(_rng, angle_min, angle_max));
  p.start_color = initial_color_ramp.is_empty() ? color : initial_color_ramp.sample(_rng.randf()) * color;
}

void CpuParticles3D::_step(float dt) {
  for (Particle& p : _particles) {
    if (!p.alive) continue;
    p.age += dt;
    // Expiry comes before emission, so a slot freed here can be refilled within the same step.
    if (p.age >= p.life) {
      p.alive = false;
      continue;
    }
    p.velocity += gravity * dt;
    const float damping = damping_min + (damping_max - damping_min) * p.damping_pick;
    if (damping > 0.0f) {
      const float speed = glm::length(p.velocity);
      // Takes off speed without reversing the motion: speed 2, damping 5 and dt 0.1 give a factor
      // of 1.5 / 2 = 0.75.
      if (speed > 1e-6f) p.velocity *= std::max(speed - damping * dt, 0.0f) / speed;
    }
    p.position += p.velocity * dt;
    p.angle += glm::radians(angular_velocity_min + (angular_velocity_max - angular_velocity_min) * p.spin_pick) * dt;
  }
  if (!_emitting || _particles.empty()) return;
  // Evenly over a lifetime: amount particles per lifetime, into free slots (the first one
  // as soon as emission starts).
  _emit_debt += double(dt) * double(_particles.size()) / double(std::max(lifetime, 0.001f));
  // A pool of 26 with a lifetime of 4 gains 0.65 per step of 0.1. The cap stops a very short
  // lifetime from owing more than the pool holds.
  _emit_debt = std::min(_emit_debt, double(_particles.size()));
  for (Particle& p : _particles) {
    if (_emit_debt < 1.0) break;
    if (p.alive) continue;
    _spawn(p);
    _emit_debt -= 1.0;
  }
  // Keeps only the fraction; whole particles carried over would burst out once slots came free.
  if (_emit_debt >= 1.0) _emit_debt = std::fmod(_emit_debt, 1.0);  // no free slot: pool full
}

void CpuParticles3D::_update_instances() {
  std::vector<Transform3D> transforms;
  std::vector<Color> colors;
  transforms.reserve(_particles.size());
  colors.reserve(_particles.size());
  for (const Particle& p : _particles) {
    if (!p.alive) continue;
    const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    const float s = (scale_min + (scale_max - scale_min) * p.scale_pick) * scale_curve.sample(t);
    Basis b;
    if (align_y_to_velocity && glm::length(p.velocity) > 1e-5f) {
      const Vector3 y = glm::normalize(p.velocity);
      const Vector3 helper = std::abs(y.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
      const Vector3 x = glm::normalize(glm::cross(y, helper));
      b = Basis(x, y, glm::cross(x, y));
    }
    // Multiplied on the right, so the spin is about the particle's own y axis, after any alignment
    // to velocity.
    if (p.angle != 0.0f) b = b * Basis(Vector3(0, 1, 0), p.angle);
    transforms.emplace_back(b.scaled_local(Vector3(s)), p.position);
    colors.push_back(p.start_color * color_ramp.sample(t));
  }
  const int n = int(transforms.size());
  // Padded back to the pool size so the instance count stays as set_amount left it; the visible
  // count n keeps the padding from being drawn.
  transforms.resize(_particles.size());
  colors.resize(_particles.size(), Color(1, 1, 1, 1));
  _multimesh->set_instances(std::move(transforms), std::move(colors));
  _multimesh->set_visible_instance_count(n);
}

void CpuParticles3D::collect(RenderFrame& frame) const {
  const MultiMesh& mm = *_multimesh;
  if (!mm.mesh() || mm.mesh()->is_empty() || mm.drawn_instance_count() == 0) return;
  RenderFrame::Item item;
  // The item takes raw pointers, so the mesh, material and multimesh must stay alive until the
  // frame has been drawn.
  item.mesh = mm.mesh().get();
  item.multimesh = &mm;
  item.material = _material ? _material.get() : StandardMaterials::default_material().get();
  // World-space particles already hold world positions, so the node's transform must not be
  // applied again.
  const Transform3D model = world_space ? Transform3D() : global_transform();
  item.model = model.to_mat4();
  item.world_aabb = mm.aabb().transformed(model);
  item.cast_shadow = _cast_shadow;
  frame.items.push_back(item);
}

}  // namespace eng
