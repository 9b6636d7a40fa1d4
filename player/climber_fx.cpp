/*
 * Runs two fixed particle pools on the CPU, each slot owning one mesh that is shown, moved and
 * hidden but not recreated. Requests claim the first slot whose life has run out, and the
 * per-frame advance ages, moves and scales the live ones until they expire and become free again.
 * The life value alone decides whether a slot is free, so visibility must follow it. Positions are
 * in world space because the node is detached from its parent's transform.
 */
#include "player/climber_fx.h"

#include <algorithm>
#include <cmath>

#include "core/toon.h"
#include "engine/core/math_funcs.h"
#include "engine/render/primitive_mesh.h"

namespace tez {

using eng::Vector3;

namespace {

constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};
constexpr float kStartScale = 0.01f;

int count_live(const auto& pool) {
  return static_cast<int>(std::count_if(pool.begin(), pool.end(), [](const auto& s) { return s.life > 0.0f; }));
}

void show_at(ClimberFx::Slot& slot, const eng::Basis& basis) {
  if (auto* m = slot.mesh.get()) {
    m->set_transform(eng::Transform3D(basis, slot.position));
    m->set_visible(true);
  }
}

// Setting life to exactly zero makes the slot available to the next request, even if its mesh no
// longer exists.
void free_slot(ClimberFx::Slot& slot) {
  slot.life = 0.0f;
  if (auto* m = slot.mesh.get()) m->set_visible(false);
}

}  // namespace

ClimberFx::ClimberFx(std::string name) : eng::Node3D(std::move(name)) {}

void ClimberFx::_ready() {
  set_as_top_level(true);
  set_global_transform(eng::Transform3D());
  _build();
  set_process(true);
}

void ClimberFx::_build() {
  // A request can come before _ready, so both paths call this and the flag keeps the pools from
  // being filled twice.
  if (_built) return;
  _built = true;
  const auto drop_mesh = eng::PrimitiveMesh::sphere(0.026f, 10, 6);
  const auto drop_mat = Toon::material(SWEAT_COLOR, 0.006f, 0.5f, 0.9f);
  const auto puff_mesh = eng::PrimitiveMesh::sphere(0.5f, 10, 6);
  const auto puff_mat = Toon::material(PUFF_COLOR, 0.0f, 0.1f);
  auto make = [this](Slot& slot, const std::shared_ptr<eng::Mesh>& mesh, const std::shared_ptr<eng::Material>& mat,
                     const char* name) {
    auto* m = make_child<eng::MeshInstance3D>(mesh, mat, name);
    m->set_cast_shadow(false);
    m->set_visible(false);
    slot.mesh = m;
  };
  for (Slot& s : _sweat) make(s, drop_mesh, drop_mat, "Drop");
  for (Slot& s : _puffs) make(s, puff_mesh, puff_mat, "Puff");
}

Vector3 ClimberFx::_direction(float y_lo, float y_hi) {
  const float x = _rng.randf_range(-1.0f, 1.0f);
  const float y = _rng.randf_range(y_lo, y_hi);
  const float z = _rng.randf_range(-1.0f, 1.0f);
  return glm::normalize(Vector3(x, y, z));  // y is at least y_lo > 0
}

void ClimberFx::sweat(const Vector3& head, float rate, float dt) {
  // The negated comparisons also turn away NaN, which would otherwise stay in the accumulator for
  // good.
  if (!(rate > 0.0f) || !(dt > 0.0f)) return;
  _build();
  // Whole drops are paid out and the fraction waits: rate 8 with dt 0.05 adds 0.4 per call, so the
  // third call reaches 1.2, releases one drop and keeps 0.2.
  _sweat_acc += rate * dt;
  while (_sweat_acc >= 1.0f) {
    _sweat_acc -= 1.0f;
    auto it = std::find_if(_sweat.begin(), _sweat.end(), [](const Slot& s) { return s.life <= 0.0f; });
    if (it == _sweat.end()) return;  // this drop is lost; the rest stays owed
    const Vector3 d = _direction(0.2f, 1.0f);
    it->position = head + d * 0.2f;
    const float speed = _rng.randf_range(0.9f, 1.6f);
    const float up = _rng.randf_range(0.6f, 1.2f);
    it->vel = d * speed + kUp * up;
    it->max = _rng.randf_range(0.55f, 0.8f);
    it->life = it->max;
    show_at(*it, eng::Basis::from_scale(Vector3(kStartScale)));
  }
}

void ClimberFx::puff(const Vector3& point, int count, float size, float spread) {
  _build();
  for (int i = 0; i < count; ++i) {
    auto it = std::find_if(_puffs.begin(), _puffs.end(), [](const Slot& s) { return s.life <= 0.0f; });
    if (it == _puffs.end()) return;
    Vector3 d(_rng.randf_range(-1.0f, 1.0f), _rng.randf_range(-0.2f, 1.0f), _rng.randf_range(-1.0f, 1.0f));
    const float len = glm::length(d);
    // Unlike the sweat direction, y may be zero or negative here, so the random vector can be
    // almost zero; straight up replaces it rather than dividing by nothing.
    d = len > 1e-6f ? d / len : kUp;
    it->position = point + d * 0.03f;
    it->vel = d * (_rng.randf_range(0.3f, 1.0f) * spread) + kUp * 0.35f;
    it->max = _rng.randf_range(0.6f, 1.0f);
    it->life = it->max;
    it->size = size * _rng.randf_range(0.7f, 1.3f);
    show_at(*it, eng::Basis::from_scale(Vector3(kStartScale)));
  }
}

void ClimberFx::_process(double dt) { advance(static_cast<float>(dt)); }

void ClimberFx::advance(float frame_dt) {
  // A negative step counts as zero, and a 0.25 s hitch moves things by only 0.1 s.
  const float dt = eng::clamp(frame_dt, 0.0f, FRAME_CAP);
  for (Slot& s : _sweat) {
    if (s.life <= 0.0f) continue;
    s.life -= dt;
    if (s.life <= 0.0f) {
      free_slot(s);
      continue;
    }
    s.vel += Vector3(0.0f, -DROP_GRAVITY * dt, 0.0f);
    s.position += s.vel * dt;
    const float k = s.life / s.max;
    // Here k is the share of life left. The first factor grows the drop to full size over the
    // first sixth of its life while the second shrinks it toward 0.4; at k = 0.9 that gives 0.6 *
    // 0.94 = 0.564.
    const float size = std::min(1.0f, 6.0f * (1.0f - k)) * eng::lerp(0.4f, 1.0f, k);
    const float speed = glm::length(s.vel);
    const Vector3 y = speed > 0.1f ? s.vel / speed : Vector3(0.0f, -1.0f, 0.0f);
    // The drop's long axis follows its velocity. Crossing it with the z axis fails when the two
    // are nearly parallel, so the x axis takes over from 0.9 on.
    const Vector3 x = std::abs(y.z) >= 0.9f ? glm::normalize(glm::cross(y, Vector3(1, 0, 0)))
                                             : glm::normalize(glm::cross(y, Vector3(0, 0, -1)));
    const Vector3 z = glm::cross(x, y);
    show_at(s, eng::Basis(x * size, y * (1.7f * size), z * size));
  }
  for (Slot& s : _puffs) {
    if (s.life <= 0.0f) continue;
    s.life -= dt;
    if (s.life <= 0.0f) {
      free_slot(s);
      continue;
    }
    // Exponential drag gives the same slowdown at any frame rate: about 37% of the speed is left
    // after a third of a second.
    s.vel *= std::exp(-3.0f * dt);
    s.position += s.vel * dt;
    const float k = 1.0f - s.life / s.max;
    // Here k is the age share. The sine peaks near k = 0.43 and is back at zero near 0.87, where
    // the floor of 0.02 below keeps the scale above zero until the slot expires.
    const float grow = std::sin(std::min(1.15f * k, 1.0f) * static_cast<float>(eng::kPi));
    const float scale = s.size * (0.4f + 1.6f * k) * std::max(grow, 0.02f);
    show_at(s, eng::Basis::from_scale(Vector3(scale)));
  }
}

int ClimberFx::live_sweat() const { return count_live(_sweat); }
int ClimberFx::live_puffs() const { return count_live(_puffs); }

}  // namespace tez
