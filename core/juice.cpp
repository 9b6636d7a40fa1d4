/*
 * Turns gameplay calls into short-lived effects. A spawn method fills slots of a pool and sets
 * their instance colours; `_update` then ages each living slot, moves it and writes its instance
 * transform. Footprints do not move, so their transform is written at the spawn. Rockets have a
 * list of their own but draw themselves through the spark pool, for the trail as well as the
 * burst. The pools are empty until `_ready` has run, and until then the spawn methods return
 * without doing anything. Random values come from one generator with a fixed seed, so the order of
 * the draws is part of the result.
 */
#include "core/juice.h"

#include <algorithm>
#include <cmath>

#include "core/i_trauma_receiver.h"
#include "core/sfx.h"
#include "core/toon.h"
#include "core/touch_mode.h"
#include "engine/core/hsv.h"
#include "engine/core/math_funcs.h"
#include "engine/input/system_notifications.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/standard_materials.h"
#include "engine/scene/scene_tree.h"

namespace tez {

namespace {

using eng::Basis;
using eng::Color;
using eng::Transform3D;
using eng::Vector3;

constexpr float kTau = static_cast<float>(2.0 * eng::kPi);
constexpr float kPi = static_cast<float>(eng::kPi);
constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Drag (1/s) of puffs and of sparks.
constexpr float kPuffDrag = 3.2f;
constexpr float kSparkDrag = 1.2f;
// Bits shrink to nothing over their last seconds.
constexpr float kBitShrink = 0.35f;
// `firework` computes its launch speed with 4.9, half of this value; change both together or
// rockets miss their height.
constexpr float kRocketGravity = 9.8f;

// Firework trail and burst sparks.
constexpr Color kTrailColor{1.8f, 1.3f, 0.7f, 1.0f};
constexpr Color kCoreColor{1.9f, 1.8f, 1.5f, 1.0f};
// A burst takes 84 + 28 = 112 slots of the spark pool, so eight bursts (896) fit into its 1000
// slots before the oldest sparks are overwritten, less what the trails use.
constexpr int kBurstOuter = 84;
constexpr int kBurstCore = 28;

// The effects node `of` found last (or that became ready last).
eng::Handle<Juice>& remembered() {
  static eng::Handle<Juice> juice;
  return juice;
}

// Lengths of 1e-6 or less give the fallback, which avoids a division by zero. `footprint` passes a
// zero vector as the fallback to recognise this case afterwards.
Vector3 normalized_or(const Vector3& v, const Vector3& fallback) {
  const float len_sq = glm::dot(v, v);
  return len_sq > 1e-12f ? v / std::sqrt(len_sq) : fallback;
}

Transform3D scaled_at(float scale, const Vector3& at) { return Transform3D(Basis::from_scale(Vector3(scale)), at); }

// Ages slot i of a pool by dt. A free slot stays as it is; one that runs out now is parked
// hidden. True while the slot still lives.
bool age(Juice::Slot& s, int i, float dt, eng::MultiMesh& mesh, const Transform3D& hidden) {
  // The hidden transform is written once, in the frame in which life reaches zero. After that this
  // test returns early, so a free slot costs no further mesh writes.
  if (s.life <= 0.0f) return false;
  s.life -= dt;
  if (s.life <= 0.0f) {
    mesh.set_instance_transform(i, hidden);
    return false;
  }
  return true;
}

// Builds one pool's mesh with every instance parked and white, then adds the node that draws it.
// The caller keeps the same mesh through `out` and moves the instances there. The bounds are fixed
// because the instances move every frame and may be anywhere in the world.
eng::MultiMeshInstance3D* add_pool(eng::Node* parent, const char* name, std::shared_ptr<eng::Mesh> mesh, int slots,
                                   std::shared_ptr<eng::Material> material, std::shared_ptr<eng::MultiMesh>& out) {
  out = eng::MultiMesh::make(std::move(mesh), slots);
  for (int i = 0; i < slots; ++i) {
    out->set_instance_transform(i, Juice::hidden_transform());
    out->set_instance_color(i, kWhite);
  }
  out->set_custom_aabb(Juice::big_aabb());
  auto* node = parent->make_child<eng::MultiMeshInstance3D>(out, std::move(material), name);
  node->set_cast_shadow(false);
  return node;
}

}  // namespace

const std::array<Color, 6> Juice::CONFETTI_COLORS = {
    Color{1.0f, 0.3f, 0.4f},  Color{1.0f, 0.8f, 0.2f},   Color{0.3f, 0.85f, 0.5f},
    Color{0.35f, 0.65f, 1.0f}, Color{0.8f, 0.45f, 1.0f}, Color{1.0f, 0.55f, 0.2f},
};

Juice::Juice(std::string name) : eng::Node3D(std::move(name)) {}

Juice::~Juice() = default;

Transform3D Juice::hidden_transform() { return scaled_at(HIDDEN_SCALE, HIDDEN_POSITION); }

// The remembered node is used only while it is inside the same tree as ref; otherwise the group is
// searched and the first match is remembered. A search without a match leaves the remembered node
// as it was.
Juice* Juice::of(const eng::Node* ref) {
  if (!ref || !ref->is_inside_tree()) return nullptr;
  eng::SceneTree* tree = ref->tree();
  Juice* known = remembered().get();
  if (known && known->is_inside_tree() && known->tree() == tree) return known;
  for (eng::Node* n : tree->nodes_in_group(GROUP)) {
    if (auto* juice = dynamic_cast<Juice*>(n)) {
      remembered() = juice;
      return juice;
    }
  }
  return nullptr;
}

void Juice::_ready() {
  add_to_group(GROUP);
  remembered() = this;
  _rng.seed(SEED);

  // Puffs, bits and prints: toon diffuse without highlight or rim; sparks unshaded, so
  // channels above 1 glow. The instance colour is the base colour.
  auto lit = Toon::material(kWhite, 0.0f, 0.0f, 0.0f);
  // Element i of each vector is drawn by instance i of its mesh, so the vector and the pool added
  // below must have the same number of slots.
  _puffs.assign(PUFFS, Puff{});
  _bits.assign(BITS, Bit{});
  _sparks.assign(SPARKS, Spark{});
  _prints.assign(PRINTS, Print{});
  // The meshes are one unit across, so an instance's scale is directly its size in metres: a
  // diameter for puffs and sparks, the edge lengths for bits.
  add_pool(this, "Puffs", eng::PrimitiveMesh::sphere(0.5f, 10, 6), PUFFS, lit, _puff_mm);
  add_pool(this, "Bits", eng::PrimitiveMesh::box(Vector3(1.0f)), BITS, lit, _bit_mm);
  add_pool(this, "Sparks", eng::PrimitiveMesh::sphere(0.5f, 6, 3), SPARKS, eng::StandardMaterials::unshaded(kWhite),
           _spark_mm);
  add_pool(this, "Prints", eng::PrimitiveMesh::cylinder(0.5f, 0.5f, 0.02f, 12, 1), PRINTS, lit, _print_mm);

  auto* flash = make_child<eng::OmniLight3D>("Flash");
  flash->range = FLASH_RANGE;
  flash->energy = 0.0f;
  flash->set_visible(false);
  _flash = flash;
  set_process(true);
}

void Juice::_exit_tree() {
  // Another effects node may have become ready since; its entry must survive this node's exit.
  if (remembered().refers_to(this)) remembered().reset();
}

// A frame of 0.5 s counts as 0.1 s, so after a stall the effects go on from where they were
// instead of jumping ahead.
void Juice::_process(double dt) { _update(static_cast<float>(std::min(dt, static_cast<double>(FRAME_CAP)))); }

// Returns the slot under the cursor and moves the cursor on, wrapping at the end: with 72 slots,
// 71 is followed by 0.
int Juice::_take(int& cursor, int slots) {
  const int slot = cursor;
  cursor = (cursor + 1) % slots;
  return slot;
}

// Picks a point in a box and normalizes it; the y range sets the tendency up or down. The three
// draws are separate statements because C++ leaves the order of evaluation of function arguments
// open, and another order would change the effects for the same seed.
Vector3 Juice::_random_direction(float y_lo, float y_hi) {
  const float x = _rng.randf_range(-1.0f, 1.0f);
  const float y = _rng.randf_range(y_lo, y_hi);
  const float z = _rng.randf_range(-1.0f, 1.0f);
  return normalized_or(Vector3(x, y, z), kUp);
}

// --- spawning ------------------------------------------------------------------------------

void Juice::dust(const Vector3& at, int count, const Color& color, float size, float spread, float rise) {
  if (_puffs.empty()) return;
  for (int i = 0; i < count; ++i) {
    const Vector3 d = _random_direction(-0.3f, 1.0f);
    const int n = _take(_puff_cursor, PUFFS);
    Puff& p = _puffs[n];
    // Starts up to 0.4 of the size away from the centre, so the cloud opens as a small ball and
    // not as a single point.
    p.position = at + d * (size * 0.4f);
    p.velocity = d * (_rng.randf_range(0.3f, 1.0f) * spread) + kUp * rise;
    p.life = p.max_life = _rng.randf_range(0.5f, 0.95f);
    p.size = size * _rng.randf_range(0.7f, 1.35f);
    p.color = color.lerp(kWhite, _rng.randf_range(0.0f, 0.15f));
    // Only the colour goes to the mesh here. The drawn size depends on the age, so the transform
    // follows in the next `_update`.
    _puff_mm->set_instance_color(n, p.color);
  }
}

// Common spawn of splinters and confetti, which differ in box, gravity and drag. Callers have
// already checked that the pool is not empty.
void Juice::_bit(const Vector3& at, const Vector3& velocity, const Vector3& box, float life, float gravity, float drag,
                 const Color& color) {
  const int n = _take(_bit_cursor, BITS);
  Bit& b = _bits[n];
  b.position = at;
  b.velocity = velocity;
  b.box = box;
  b.life = b.max_life = life;
  b.gravity = gravity;
  b.drag = drag;
  const float ex = _rng.randf_range(0.0f, kTau);
  const float ey = _rng.randf_range(0.0f, kTau);
  const float ez = _rng.randf_range(0.0f, kTau);
  b.orientation = Basis::from_euler(Vector3(ex, ey, ez));
  b.spin_axis = _random_direction(-1.0f, 1.0f);
  b.spin_rate = _rng.randf_range(5.0f, 14.0f);
  _bit_mm->set_instance_color(n, color);
}

void Juice::splinters(const Vector3& at, int count, const Color& color, float power, const Vector3& dir) {
  if (_bits.empty()) return;
  for (int i = 0; i < count; ++i) {
    const Vector3 d = _random_direction(0.2f, 1.2f);
    // dir is added after the scaling, so power does not change it.
    const Vector3 v = d * (_rng.randf_range(1.5f, 3.6f) * power) + dir;
    const float a = _rng.randf_range(-0.15f, 0.3f);  // below 0 lightens
    const Color c = color * (1.0f - a);
    const float bx = _rng.randf_range(0.018f, 0.03f);
    const float by = _rng.randf_range(0.018f, 0.03f);
    const float bz = _rng.randf_range(0.08f, 0.2f);
    const float life = _rng.randf_range(0.9f, 1.5f);
    // The chip starts 0.03 s ahead on its path: at 3 m/s that is 9 cm away from the point of
    // impact. Its drag of 0.6 stays below the flutter limit of 1 in `_update`.
    _bit(at + v * 0.03f, v, Vector3(bx, by, bz), life, 9.0f, 0.6f, c);
  }
}

void Juice::confetti(const Vector3& at, int count, float spread, float up) {
  if (_bits.empty()) return;
  for (int i = 0; i < count; ++i) {
    const float vx = _rng.randf_range(-1.0f, 1.0f) * spread;
    const float vy = _rng.randf_range(0.6f, 1.0f) * up;
    const float vz = _rng.randf_range(-1.0f, 1.0f) * spread;
    // 5 is the last index of the colour table; the two must change together.
    const Color c = CONFETTI_COLORS[static_cast<std::size_t>(_rng.randi_range(0, 5))];
    const float life = _rng.randf_range(3.0f, 5.0f);
    // The drag of 2.2 turns the flutter on and also limits the fall: with gravity 3.0 the speed
    // settles near 3.0 / 2.2, about 1.4 m/s.
    _bit(at, Vector3(vx, vy, vz), Vector3(0.07f, 0.006f, 0.045f), life, 3.0f, 2.2f, c);
  }
}

// Used by `sparks`, by rocket trails and by bursts, which therefore all compete for the same
// slots.
void Juice::_spark(const Vector3& at, const Vector3& velocity, float size, float life, float gravity,
                   const Color& color) {
  const int n = _take(_spark_cursor, SPARKS);
  Spark& s = _sparks[n];
  s.position = at;
  s.velocity = velocity;
  s.size = size;
  s.life = s.max_life = life;
  s.gravity = gravity;
  s.color = color;
  _spark_mm->set_instance_color(n, color);
}

void Juice::sparks(const Vector3& at, int count, const Color& color, float speed, float gravity, float size,
                   float life, float up) {
  if (_sparks.empty()) return;
  for (int i = 0; i < count; ++i) {
    const Vector3 d = _random_direction(-1.0f, 1.0f);
    const Vector3 v = d * (speed * _rng.randf_range(0.6f, 1.0f)) + kUp * up;
    const float s = size * _rng.randf_range(0.7f, 1.3f);
    const float l = life * _rng.randf_range(0.7f, 1.2f);
    _spark(at, v, s, l, gravity, color);
  }
}

void Juice::firework(const Vector3& from, float height, std::optional<Color> color) {
  // A rocket has no mesh of its own; without the spark pool it could not be seen.
  if (_sparks.empty()) return;
  const Color c = color ? *color : eng::color_from_hsv(_rng.randf_range(0.0f, 1.0f), 0.88f, 1.0f);
  // t is both the fuse and the flight time in the launch speed. For height 14 and t = 1 the rocket
  // starts at 14 + 4.9 = 18.9 m/s, loses 4.9 m to gravity in that second and bursts 14 m up, still
  // climbing at 9.1 m/s.
  const float t = _rng.randf_range(0.9f, 1.2f);
  const float vx = _rng.randf_range(-1.5f, 1.5f);
  const float vz = _rng.randf_range(-1.5f, 1.5f);
  // Under 9.8 m/s² this reaches height metres above from when the fuse ends.
  _rockets.push_back(Rocket{from, Vector3(vx, height / t + 4.9f * t, vz), t, c});
  Sfx::play(this, "firework_launch", from, -4.0f, _rng.randf_range(0.9f, 1.1f), 90.0f);
}

void Juice::_burst(const Rocket& rocket) {
  const Color main = rocket.color * 1.1f;
  // Half a turn round the colour wheel gives the contrasting hue; subtracting the floor brings it
  // back into 0..1, so 0.7 becomes 1.2 and then 0.2.
  float hue = eng::Hsv::from_color(rocket.color).h + 0.5f;
  hue -= std::floor(hue);
  const Color second = eng::color_from_hsv(hue, 0.8f, 1.0f) * 1.05f;
  for (int i = 0; i < kBurstOuter; ++i) {
    const Vector3 d = _random_direction(-1.0f, 1.0f);
    const float speed = _rng.randf_range(6.5f, 8.5f);
    const float size = _rng.randf_range(0.15f, 0.21f);
    const float life = _rng.randf_range(1.3f, 1.9f);
    // Every third spark takes the second colour: 28 of the 84, against 56 in the main one.
    _spark(rocket.position, d * speed, size, life, 2.0f, i % 3 == 0 ? second : main);
  }
  for (int i = 0; i < kBurstCore; ++i) {
    const Vector3 d = _random_direction(-1.0f, 1.0f);
    const float speed = _rng.randf_range(2.0f, 4.0f);
    const float life = _rng.randf_range(0.9f, 1.4f);
    _spark(rocket.position, d * speed, 0.08f, life, 1.2f, kCoreColor);
  }
  // There is one light for all bursts: a new burst moves it and recolours it even while the last
  // flash is still fading.
  if (eng::OmniLight3D* flash = _flash.get()) {
    flash->set_position(rocket.position);
    flash->color = rocket.color;
    flash->show();
  }
  // The light itself gets its energy in `_update`, where the flash step runs after the rockets and
  // so still in the same frame.
  _flash_energy = FLASH_ENERGY;
  Sfx::play(this, "firework_pop", rocket.position, 2.0f, _rng.randf_range(0.85f, 1.15f), 160.0f);
}

void Juice::footprint(const Vector3& at, const Vector3& normal, const Vector3& heading, float side) {
  if (_prints.empty()) return;
  const int n = _take(_print_cursor, PRINTS);
  // Removes the part of heading that points along the normal, so the print lies flat on a slope.
  // This needs a normal of unit length.
  Vector3 forward = normalized_or(heading - normal * glm::dot(heading, normal), Vector3(0.0f));
  // The squared length is either about 1 or exactly 0 here, so 0.5 separates the two cases. Zero
  // means that heading was zero or ran along the normal.
  if (glm::dot(forward, forward) < 0.5f) forward = Vector3(0.0f, 0.0f, -1.0f);
  Vector3 right = normalized_or(glm::cross(forward, normal), Vector3(0.0f));
  if (glm::dot(right, right) < 0.5f) {
    // The fallback forward runs along the normal too (a print on a wall facing z): any
    // direction across the normal will do.
    right = normalized_or(glm::cross(Vector3(0.0f, 1.0f, 0.0f), normal), Vector3(1.0f, 0.0f, 0.0f));
    forward = glm::cross(normal, right);
  }
  Print& p = _prints[n];
  // The unit disc becomes 11 cm wide and 17 cm long. It is moved 11 cm to the side of the foot and
  // lifted by 12 mm, just over half its 20 mm thickness, to keep it from sinking into the surface.
  p.transform = Transform3D(Basis(right * 0.11f, normal, forward * 0.17f), at + right * (side * 0.11f) + normal * 0.012f);
  p.position = p.transform.origin;
  p.velocity = Vector3(0.0f);
  p.life = p.max_life = PRINT_LIFE;
  // Must be written now: `_update` leaves a print's transform alone until its last PRINT_FADE
  // seconds.
  _print_mm->set_instance_transform(n, p.transform);
  _print_mm->set_instance_color(n, PRINT_COLOR);
}

// --- shake and vibration -------------------------------------------------------------------

void Juice::shake(float amount, int buzz_ms) {
  if (eng::SceneTree* t = tree())
    t->broadcast<ITraumaReceiver>(ITraumaReceiver::GROUP, [amount](ITraumaReceiver& rig) { rig.add_trauma(amount); });
  if (buzz_ms > 0) buzz(buzz_ms);
}

void Juice::buzz(int ms) {
  if (ms <= 0 || !TouchMode::enabled() || !TouchMode::is_mobile_device()) return;
  eng::SceneTree* t = tree();
  if (!t) return;
  // The service is optional; without it the call has no effect.
  if (auto* system = t->service<eng::SystemNotifications>()) system->vibrate(ms);
}

// --- the frame -----------------------------------------------------------------------------

void Juice::_update(float dt) {
  _time += dt;
  const Transform3D hidden = hidden_transform();

  for (int i = 0; i < static_cast<int>(_puffs.size()); ++i) {
    Puff& p = _puffs[i];
    if (!age(p, i, dt, *_puff_mm, hidden)) continue;
    // Exponential drag gives the same slowdown at any frame rate: two half steps multiply to the
    // same factor as one whole step.
    p.velocity *= std::exp(-kPuffDrag * dt);
    p.position += p.velocity * dt;
    // k runs from 0 at the spawn to 1 at the end. The puff widens while the sine lets it swell and
    // vanish: at k = 0.5 it is 2 * 1.25 * 0.97, about 2.4 times its size, across. From k = 0.87
    // the sine is zero and the 0.02 floor keeps the scale positive.
    const float k = 1.0f - p.life / p.max_life;
    const float swell = std::sin(std::min(1.15f * k, 1.0f) * kPi);
    const float diameter = p.size * 2.0f * (0.5f + 1.5f * k) * std::max(swell, 0.02f);
    _puff_mm->set_instance_transform(i, scaled_at(diameter, p.position));
  }

  for (int i = 0; i < static_cast<int>(_bits.size()); ++i) {
    Bit& b = _bits[i];
    if (!age(b, i, dt, *_bit_mm, hidden)) continue;
    b.velocity.y -= b.gravity * dt;
    b.velocity *= std::exp(-b.drag * dt);
    // Confetti sways sideways. The slot index shifts the phase, so neighbouring bits do not move
    // in step.
    if (b.drag > 1.0f) {
      const double n = i;
      b.velocity.x += static_cast<float>(std::sin(5.0 * _time + n)) * 1.2f * dt;
      b.velocity.z += static_cast<float>(std::cos(4.3 * _time + 1.7 * n)) * 1.2f * dt;
    }
    b.position += b.velocity * dt;
    // The new turn is multiplied from the left, which keeps the spin axis fixed in the world while
    // the bit tumbles.
    b.orientation = Basis(b.spin_axis, b.spin_rate * dt) * b.orientation;
    // f stays 1 until the last 0.35 s; with 0.175 s left it is 0.5. The scale goes only into the
    // drawn transform, so the stored orientation remains a pure rotation.
    const float f = std::clamp(b.life / kBitShrink, 0.0f, 1.0f);
    _bit_mm->set_instance_transform(i, Transform3D(b.orientation.scaled_local(b.box * f), b.position));
  }

  for (int i = 0; i < static_cast<int>(_sparks.size()); ++i) {
    Spark& s = _sparks[i];
    if (!age(s, i, dt, *_spark_mm, hidden)) continue;
    s.velocity.y -= s.gravity * dt;
    s.velocity *= std::exp(-kSparkDrag * dt);
    s.position += s.velocity * dt;
    // Here k falls from 1 to 0. A spark keeps its full size down to k = 0.625 and then shrinks; at
    // k = 0.25 it has 0.4 of it.
    const float k = s.life / s.max_life;
    const float diameter = s.size * 2.0f * std::clamp(1.6f * k, 0.0f, 1.0f);
    _spark_mm->set_instance_transform(i, scaled_at(diameter, s.position));
  }

  for (int i = 0; i < static_cast<int>(_prints.size()); ++i) {
    Print& p = _prints[i];
    if (!age(p, i, dt, *_print_mm, hidden)) continue;
    if (p.life < PRINT_FADE) {
      const float f = p.life / PRINT_FADE;
      // Shrinks a copy, because scaling the stored transform would compound from frame to frame.
      // Only width and length change: with 1 s left, f is 0.25.
      Transform3D t = p.transform;
      t.basis.set_column(0, t.basis.x() * f);
      t.basis.set_column(2, t.basis.z() * f);
      _print_mm->set_instance_transform(i, t);
    }
  }

  // Runs backwards so that erasing a rocket shifts only those already handled.
  for (std::size_t r = _rockets.size(); r-- > 0;) {
    Rocket& rocket = _rockets[r];
    rocket.fuse -= dt;
    rocket.velocity.y -= kRocketGravity * dt;
    rocket.position += rocket.velocity * dt;
    const float vx = _rng.randf_range(-0.3f, 0.3f);
    const float vz = _rng.randf_range(-0.3f, 0.3f);
    _spark(rocket.position, Vector3(vx, -1.0f, vz), 0.08f, 0.5f, 0.5f, kTrailColor);
    if (rocket.fuse <= 0.0f) {
      // The copy is needed because erasing invalidates the reference, and `_burst` still reads
      // position and colour.
      const Rocket done = rocket;
      _rockets.erase(_rockets.begin() + static_cast<std::ptrdiff_t>(r));
      _burst(done);
    }
  }

  if (_flash_energy > 0.0f) {
    // From 4.0 at 5.0 per second the flash is gone after 0.8 s. The energy counts down even when
    // the light node no longer exists.
    _flash_energy = std::max(_flash_energy - FLASH_FADE * dt, 0.0f);
    if (eng::OmniLight3D* flash = _flash.get()) {
      flash->energy = _flash_energy;
      flash->set_visible(_flash_energy > 0.01f);
    }
  }
}

}  // namespace tez
