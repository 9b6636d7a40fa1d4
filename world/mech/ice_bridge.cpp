/*
 * Builds a row of ice slabs that crack under climbers, shatter, and later grow back. Each slab
 * runs its own cycle of IDLE, CRACKING, BROKEN and REGROW in _mech_process, with one timer that
 * restarts at each change made there. _ready seeds a generator from the bridge's position and
 * builds the slabs in order, so peers with the same settings get the same marks and icicles.
 * shatter is the shared way into BROKEN, used by the local tick and by net_apply when the host is
 * ahead. Collision goes away in shatter and returns only when regrowth is complete.
 */
#include "world/mech/ice_bridge.h"

#include <algorithm>
#include <cmath>

#include "core/i_juice.h"
#include "core/phys_layers.h"
#include "core/toon.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "player/climber.h"
#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

namespace {

const eng::Vector3 UP(0.0f, 1.0f, 0.0f);
constexpr const char* HINT = "Ледяной мост трещит — беги, не останавливайся!";
constexpr const char* CRACK_TEXT = "Лёд трещит — беги, не останавливайся!";
constexpr float CRACK_TEXT_TIME = 1.6f;
constexpr eng::Color C_SHATTER_PUFF{0.85f, 0.95f, 1.0f, 0.85f};
// The ice toon material: outline, rim and gloss.
constexpr float ICE_OUTLINE = 0.018f;
constexpr float ICE_RIM = 0.45f;
constexpr float ICE_GLOSS = 0.7f;
// Crack marks: thickness, width, height above the top face.
constexpr float MARK_HEIGHT = 0.006f;
constexpr float MARK_WIDTH = 0.035f;
constexpr float MARK_LIFT = 0.004f;
// Smallest slab length kept when the gap eats the pitch (m).
constexpr float MIN_SLAB = 0.05f;
// Debris of a shattered slab.
constexpr float DEBRIS_LIFE = 3.0f;

// Shared by the whole slabs and their loose halves, so debris looks like the ice it came from.
std::shared_ptr<eng::Material> ice_material() { return Toon::material(IceBridge::C_ICE, ICE_OUTLINE, ICE_RIM, ICE_GLOSS); }

}  // namespace

IceBridge::IceBridge(std::string name) : Mechanism(std::move(name)) {}

IceBridge::~IceBridge() = default;

// A negative count, possible before _ready clamps it, is measured as an empty bridge.
float IceBridge::length() const { return static_cast<float>(std::max(slabs, 0)) * slab_length; }

eng::Vector3 IceBridge::slab_top(int i) const {
  // Slabs run toward negative x from the bridge's origin. For a slab_length of 2, slab 0 is
  // centred at x = -1 and slab 1 at x = -3.
  return eng::Vector3(-(static_cast<float>(i) + 0.5f) * slab_length, 0.0f, 0.0f);
}

std::uint64_t IceBridge::seed_for(const eng::Vector3& p) {
  // In double, so the sum is the same on every peer for the same float position.
  return eng::Pcg32::whole_seed(std::fabs(static_cast<double>(p.x)) * 53.0 + std::fabs(static_cast<double>(p.z)) * 29.0 +
                                static_cast<double>(p.y) * 11.0);
}

const IceBridge::Slab* IceBridge::_slab(int i) const {
  // The one bounds check behind the read accessors below: an index outside the built slabs yields
  // null, and each accessor turns that into a neutral value such as IDLE or a rate of 1.
  return i >= 0 && i < slab_count() ? &_slabs[static_cast<std::size_t>(i)] : nullptr;
}

IceBridge::Phase IceBridge::phase(int i) const {
  const Slab* s = _slab(i);
  return s ? s->phase : IDLE;
}
float IceBridge::timer(int i) const {
  const Slab* s = _slab(i);
  return s ? s->timer : 0.0f;
}
float IceBridge::crack_rate(int i) const {
  const Slab* s = _slab(i);
  return s ? s->rate : 1.0f;
}
int IceBridge::marks_shown(int i) const {
  const Slab* s = _slab(i);
  return s ? s->marks_shown : 0;
}
MechBody* IceBridge::body(int i) const {
  const Slab* s = _slab(i);
  return s ? s->body.get() : nullptr;
}
eng::MeshInstance3D* IceBridge::mesh(int i) const {
  const Slab* s = _slab(i);
  return s ? s->mesh.get() : nullptr;
}
eng::Node3D* IceBridge::visual(int i) const {
  const Slab* s = _slab(i);
  return s ? s->visual.get() : nullptr;
}
eng::MeshInstance3D* IceBridge::mark(int i, int j) const {
  const Slab* s = _slab(i);
  return s && j >= 0 && j < MARKS ? s->marks[static_cast<std::size_t>(j)].get() : nullptr;
}
eng::MeshInstance3D* IceBridge::icicle(int i, int j) const {
  const Slab* s = _slab(i);
  return s && j >= 0 && j < ICICLES ? s->icicles[static_cast<std::size_t>(j)].get() : nullptr;
}

eng::Vector3 IceBridge::_slab_size() const {
  // Only the ice shrinks by the gap; slab_top still spaces the centres by the full slab_length, so
  // the gap is split evenly between neighbours.
  return eng::Vector3(std::max(MIN_SLAB, slab_length - gap), thickness, slab_width);
}

// --- geometry ---------------------------------------------------------------------------------

void IceBridge::_ready() {
  // Clamped before the slabs are created, since the count also fixes the size of the network
  // array.
  if (slabs < 0 || slabs > MAX_SLABS) {
    eng::Log::warning("IceBridge: %d slabs is out of 0..%d; clamped", slabs, MAX_SLABS);
    slabs = std::clamp(slabs, 0, MAX_SLABS);
  }
  if (slab_length - gap < MIN_SLAB)
    eng::Log::warning("IceBridge: slab_length %.3f leaves no slab after the gap; slabs made %.2f m long",
                      static_cast<double>(slab_length), static_cast<double>(MIN_SLAB));
  // One generator serves all slabs in turn, so a draw added or moved in _build_slab changes
  // everything built after it. The bridge must already stand at its final place, as the seed comes
  // from its global position.
  eng::Pcg32 rng(seed_for(global_position()));
  _slabs.clear();
  _slabs.resize(static_cast<std::size_t>(slabs));
  for (int i = 0; i < slabs; ++i) _build_slab(i, rng);
}

void IceBridge::_build_slab(int i, eng::Pcg32& rng) {
  Slab& s = _slabs[static_cast<std::size_t>(i)];
  const eng::Vector3 size = _slab_size();

  auto b = std::make_unique<MechBody>(eng::fmt("IceSlab%d", i));
  b->mech = eng::Handle<eng::Node>(this);
  // The slab index is the tag, which lets loaders(i) and crowd(i) answer for one slab.
  b->mech_tag = i;
  // Sunk by half the thickness so that the top face is level with the bridge's origin.
  b->set_position(slab_top(i) - eng::Vector3(0.0f, thickness * 0.5f, 0.0f));
  b->set_meta("ice", eng::Variant(true));
  b->set_meta("hint", eng::Variant(std::string(HINT)));
  MechBody* body = add_child(std::move(b));
  body->add_box(size, eng::Transform3D());
  s.body = eng::Handle<MechBody>(body);

  // Regrowth scales this node instead of the body, leaving the collision box at full size. The ice
  // mesh is a separate child, so its trembling does not move the marks or icicles.
  auto* visual = body->make_child<eng::Node3D>("Visual");
  s.visual = eng::Handle<eng::Node3D>(visual);
  eng::MeshInstance3D* m = WorldKit::add_mesh(visual, WorldKit::box(size), eng::Transform3D(), C_ICE, ICE_OUTLINE);
  m->set_material(ice_material());
  s.mesh = eng::Handle<eng::MeshInstance3D>(m);

  // Crack marks, hidden until the slab cracks. Draw order is part of what peers share.
  for (int j = 0; j < MARKS; ++j) {
    const float len = rng.randf_range(0.35f, 0.8f);
    const float turn = rng.randf_range(-1.3f, 1.3f);
    const float along = rng.randf_range(-0.3f, 0.3f);
    const float across = rng.randf_range(-0.35f, 0.35f);
    // The mark is centred 0.004 above the top face and is 0.006 high, so its underside clears the
    // ice by 0.001 and the two surfaces do not flicker.
    eng::MeshInstance3D* mk = WorldKit::add_mesh(
        visual, WorldKit::box(eng::Vector3(len, MARK_HEIGHT, MARK_WIDTH)),
        eng::Transform3D(eng::Basis(UP, turn), eng::Vector3(along, thickness * 0.5f + MARK_LIFT, across)), C_CRACK,
        0.0f, false);
    mk->hide();
    s.marks[static_cast<std::size_t>(j)] = eng::Handle<eng::MeshInstance3D>(mk);
  }
  // Pointed icicles hanging under the slab.
  const float half_x = std::max(0.0f, size.x * 0.5f - 0.15f);
  const float half_z = std::max(0.0f, size.z * 0.5f - 0.15f);
  for (int j = 0; j < ICICLES; ++j) {
    const float len = rng.randf_range(0.25f, 0.6f);
    const float x = rng.randf_range(-half_x, half_x);
    const float z = rng.randf_range(-half_z, half_z);
    eng::MeshInstance3D* ic = WorldKit::add_mesh(
        visual, WorldKit::cylinder(0.0f, len, 6, 0.06f),
        eng::Transform3D(eng::Basis(), eng::Vector3(x, -thickness * 0.5f - len * 0.5f, z)), C_ICE_DEEP, 0.0f, false);
    s.icicles[static_cast<std::size_t>(j)] = eng::Handle<eng::MeshInstance3D>(ic);
  }
}

// --- the tick ---------------------------------------------------------------------------------

void IceBridge::_mech_process(double dt) {
  const float fdt = static_cast<float>(dt);
  bool any_cracking = false;
  for (int i = 0; i < slab_count(); ++i) {
    Slab& s = _slabs[static_cast<std::size_t>(i)];
    switch (s.phase) {
      case IDLE:
        if (!loaders(i).empty()) _begin_cracking(i);
        break;
      case CRACKING:
        _crack(i, fdt);
        break;
      case BROKEN:
        s.timer += fdt;
        // The slab stays hidden and without collision for regrow_time; REGROW_TIME is the separate
        // length of the growing phase that follows.
        if (s.timer >= regrow_time) _start_regrow(s);
        break;
      case REGROW: {
        s.timer += fdt;
        const float k = eng::clamp(s.timer / REGROW_TIME, 0.0f, 1.0f);
        if (eng::Node3D* v = s.visual.get()) v->set_scale(eng::Vector3(std::max(k, REGROW_MIN_SCALE)));
        if (k >= 1.0f) {
          if (eng::Node3D* v = s.visual.get()) v->set_scale(eng::Vector3(1.0f));
          // Given back only at full size, so climbers cannot stand on ice that still looks half
          // grown.
          if (MechBody* b = s.body.get()) b->set_collision_layer(PhysLayers::MECHANISMS);
          s.phase = IDLE;
          s.timer = 0.0f;
        }
        break;
      }
    }
    // Read after the switch, so a slab that started cracking this tick counts and one that just
    // shattered does not.
    any_cracking = any_cracking || s.phase == CRACKING;
  }
  // The warning is shared by the bridge: running across several slabs gives it once, and it arms
  // again when no slab is cracking.
  if (_said && !any_cracking) _said = false;
}

void IceBridge::_begin_cracking(int i) {
  Slab& s = _slabs[static_cast<std::size_t>(i)];
  s.phase = CRACKING;
  s.timer = 0.0f;
  // The rate is settled here from the climbers present at the first crack. Those who step on later
  // affect the speed only through crowd_rate.
  s.rate = 1.0f;
  for (Climber* c : loaders(i)) {
    // With an assisted and a hard climber on one slab, the later one decides.
    if (c->assist_active) s.rate = std::min(s.rate, ASSIST_RATE);
    else if (c->hard_active) s.rate = std::max(s.rate, HARD_RATE);
    if (!_said && is_here(c)) {
      _said = true;
      event(CRACK_TEXT, CRACK_TEXT_TIME);
    }
  }
  MechBody* b = s.body.get();
  sfx("ice_crack", -5.0f, eng::Pcg32::cosmetic().randf_range(0.95f, 1.25f),
      b ? b->global_position() : to_global(slab_top(i)));
}

void IceBridge::_crack(int i, float dt) {
  Slab& s = _slabs[static_cast<std::size_t>(i)];
  // While cracking, the timer counts scaled time, so break_time is in seconds only when both
  // factors are 1.
  s.timer += dt * s.rate * crowd_rate(crowd(i));
  // A break_time of 0 or less skips the division, counts as fully cracked and shatters in the same
  // call.
  const float k = break_time > 0.0f ? eng::clamp(s.timer / break_time, 0.0f, 1.0f) : 1.0f;
  // The first mark shows at once, then one more per quarter of the way: k = 0.5 gives 3. At k = 1
  // the formula reaches 5, hence the cap at MARKS.
  _show_marks(s, std::min(static_cast<int>(std::floor(4.0f * k)) + 1, MARKS));
  // The tremble is horizontal and grows with k up to 0.012 m. It moves the mesh alone, so footing
  // stays steady.
  if (eng::MeshInstance3D* m = s.mesh.get())
    m->set_position(eng::Vector3(std::sin(61.0f * s.timer), 0.0f, std::cos(47.0f * s.timer)) * (0.012f * k));
  if (s.timer >= break_time) shatter(i);
}

void IceBridge::_show_marks(Slab& s, int count) {
  // Only ever adds marks; a timer pulled back by the host leaves the shown ones in place until
  // _clear_cracks.
  while (s.marks_shown < count) {
    if (eng::MeshInstance3D* m = s.marks[static_cast<std::size_t>(s.marks_shown)].get()) m->show();
    ++s.marks_shown;
  }
}

void IceBridge::_clear_cracks(Slab& s) {
  for (auto& h : s.marks)
    if (eng::MeshInstance3D* m = h.get()) m->hide();
  s.marks_shown = 0;
  if (eng::MeshInstance3D* m = s.mesh.get()) m->set_position(eng::Vector3(0.0f));
}

void IceBridge::_start_regrow(Slab& s) {
  s.phase = REGROW;
  s.timer = 0.0f;
  if (MechBody* b = s.body.get()) b->show();  // still without collision
  if (eng::Node3D* v = s.visual.get()) v->set_scale(eng::Vector3(REGROW_MIN_SCALE));
  // The marks were left on when the slab broke, hidden along with its body; they must go now that
  // the body is visible again.
  _clear_cracks(s);
}

void IceBridge::shatter(int i) {
  // An index out of range is ignored, but the phase is not checked: calling this on a slab already
  // broken restarts its wait and throws debris again.
  if (i < 0 || i >= slab_count()) return;
  Slab& s = _slabs[static_cast<std::size_t>(i)];
  s.phase = BROKEN;
  s.timer = 0.0f;
  // Taken before the collision is removed below, while the climbers still stand on the slab.
  const std::vector<Climber*> on = loaders(i);
  const bool local = any_here(on);

  MechBody* body = s.body.get();
  const eng::Vector3 at = body ? body->global_position() : to_global(slab_top(i));
  eng::Pcg32& rng = eng::Pcg32::cosmetic();
  sfx("ice_shatter", 0.0f, rng.randf_range(0.9f, 1.1f), at);
  dust(at, 5, 0.09f, C_SHATTER_PUFF);
  if (IJuice* fx = juice()) {
    fx->splinters(at, 14, C_ICE, 1.2f);
    if (local) fx->shake(0.22f, 30);
  }

  if (body) {
    // Two loose halves, each placed by a node of its own that goes once handed over.
    const eng::Vector3 size = _slab_size();
    // Halves of a 2 m slab are 1 m long and centred 0.5 m to either side, a quarter of the length,
    // so together they fill the place of the whole one.
    const eng::Vector3 half(size.x * 0.5f, size.y, size.z);
    auto half_mesh = WorldKit::box(half);
    const eng::Transform3D slab_world = body->global_transform();
    const eng::Basis slab_basis = slab_world.basis.orthonormalized();
    const eng::Basis bridge = global_transform().basis.orthonormalized();
    const eng::Shape shape = boxs(half);
    for (float side : {-1.0f, 1.0f}) {
      eng::Node3D piece("IceHalf");
      piece.set_transform(eng::Transform3D(slab_basis, slab_world.origin + slab_basis.x() * (side * size.x * 0.25f)));
      piece.add_child(std::make_unique<eng::MeshInstance3D>(half_mesh, ice_material(), "Mesh"));
      // Each half drifts toward its own side while starting downward, so the slab seems to split
      // in the middle.
      const eng::Vector3 velocity = eng::Vector3(0.0f, -0.6f, 0.0f) + bridge.x() * (side * 0.5f);
      const eng::Vector3 spin = bridge.z() * (side * rng.randf_range(1.0f, 2.5f));
      spawn_debris(&piece, shape, eng::Transform3D(), velocity, spin, DEBRIS_LIFE);
    }
    // A climber standing on it loses its ground and falls.
    body->hide();
    // Hiding alone does not open the way, so the layer is cleared too. The two are undone at
    // different times: visibility when regrowth starts, collision when it ends.
    body->set_collision_layer(0);
  }
  if (eng::MeshInstance3D* m = s.mesh.get()) m->set_position(eng::Vector3(0.0f));
}

// --- network state ----------------------------------------------------------------------------

std::vector<float> IceBridge::net_state() const {
  std::vector<float> out;
  // Slab i occupies entries 2i and 2i + 1. The crack rate is not sent, and a bridge with no slabs
  // returns an empty array, which means it is not synced.
  out.reserve(_slabs.size() * 2);
  for (const Slab& s : _slabs) {
    out.push_back(static_cast<float>(s.phase));
    out.push_back(s.timer);
  }
  return out;
}

void IceBridge::net_apply(std::span<const float> state) {
  const auto r = NetStateReader::open(state, _slabs.size() * 2);
  if (!r) return;
  for (int i = 0; i < slab_count(); ++i) {
    Slab& s = _slabs[static_cast<std::size_t>(i)];
    const auto p = static_cast<Phase>(r->phase(static_cast<std::size_t>(2 * i), PHASE_COUNT));
    const float t = r->time(static_cast<std::size_t>(2 * i + 1));
    // The host has broken a slab that is still whole here, so the full shatter runs with its sound
    // and debris. If the host is already regrowing, the slab still begins at BROKEN and goes
    // through its own wait.
    if ((p == BROKEN || p == REGROW) && (s.phase == IDLE || s.phase == CRACKING)) {
      shatter(i);
    } else if (p == CRACKING && s.phase == IDLE) {
      // Set directly instead of through _begin_cracking, so there is no sound or message and the
      // rate is the plain 1.
      s.phase = CRACKING;
      s.rate = 1.0f;
    } else if (p == IDLE && s.phase == CRACKING) {
      // The host never saw this slab crack, so the local start is withdrawn and its marks are
      // hidden.
      s.phase = IDLE;
      _clear_cracks(s);
    }
    // A timer has meaning only within its phase. Where the phases still differ, for example REGROW
    // there and BROKEN here, the local one keeps running.
    if (p == s.phase) s.timer = t;
  }
}

}  // namespace tez
