/*
 * Runs a beam through four phases: idle until loaded, cracking, broken, then growing back. The
 * time _t is shared by the last three and restarts at each change, so its meaning depends on the
 * phase. While cracking, it advances at a rate set by the number of climbers and drives the bend,
 * the crack stages and the final snap. The beam is two nested halves, the outer a child of the
 * inner, so turning or scaling the inner one carries both. Network states steer the same phases,
 * reusing the local snap and otherwise correcting phase and time.
 */
#include "world/mech/rotten_beam.h"

#include <algorithm>
#include <cmath>

#include "core/i_juice.h"
#include "core/sfx.h"
#include "engine/audio/audio_player_3d.h"
#include "engine/core/format.h"
#include "engine/core/math_funcs.h"
#include "engine/core/pcg32.h"
#include "player/climber.h"
#include "world/mech/net_state_reader.h"
#include "world/world_kit.h"

namespace tez {

namespace {

const eng::Vector3 UP(0.0f, 1.0f, 0.0f);
const eng::Vector3 DOWN(0.0f, -1.0f, 0.0f);
const eng::Vector3 X_AXIS(1.0f, 0.0f, 0.0f);
constexpr const char* HINT = "Гнилая балка трещит — перехватывайся быстрее!";

}  // namespace

RottenBeam::RottenBeam(std::string name) : Mechanism(std::move(name)) {}

RottenBeam::~RottenBeam() = default;

// Builds a frame with y along the beam and x level, so a positive turn about x bends a beam that
// sticks out downwards. For direction (0, 0, 1), x is (1, 0, 0) and z is (0, -1, 0). Within about
// 1.8 degrees of vertical the cross product is too short to normalize, and the world x axis is
// used; a zero direction counts as up.
eng::Basis RottenBeam::basis_for(const eng::Vector3& direction) {
  const float len = glm::length(direction);
  const eng::Vector3 y = len > 0.0f ? direction / len : UP;
  eng::Vector3 x = glm::cross(UP, y);
  x = glm::dot(x, x) < 0.001f ? X_AXIS : glm::normalize(x);
  const eng::Vector3 z = glm::normalize(glm::cross(x, y));
  return eng::Basis(x, y, z);
}

// --- geometry ---------------------------------------------------------------------------------

void RottenBeam::_ready() {
  const float half = length * 0.5f;
  auto* inner = make_child<eng::Node3D>("Inner");
  auto* outer = inner->make_child<eng::Node3D>("Outer");
  // The outer half's origin is the joint, so its own rotation folds the beam in the middle.
  outer->set_position(eng::Vector3(0.0f, half, 0.0f));
  _halves = {eng::Handle<eng::Node3D>(inner), eng::Handle<eng::Node3D>(outer)};

  const eng::Transform3D piece(eng::Basis(), eng::Vector3(0.0f, half * 0.5f, 0.0f));
  auto piece_mesh = WorldKit::cylinder(radius, half, 7);
  for (int i = 0; i < 2; ++i) {
    eng::Node3D* h = _halves[i].get();
    Hold* hold = make_hold(h, this, 0, cyl(radius, half), piece, Hold::Kind::BEAM, false);
    hold->grip_multiplier = 1.0f;
    hold->set_meta("hint", eng::Variant(std::string(HINT)));
    _holds[i] = eng::Handle<Hold>(hold);
    WorldKit::add_mesh(h, piece_mesh, piece, C_ROT, WorldKit::OUTLINE_HOLD);
  }
  // The dark ring at the joint.
  WorldKit::add_mesh(outer, WorldKit::cylinder(1.06f * radius, 0.035f, 7), eng::Transform3D(), C_ROT_DARK, 0.0f,
                     false);
  // Rot spots, each on the half that covers its height; drawn from the beam's position, so
  // every build and every peer puts them in the same places.
  const eng::Vector3 home = global_position();
  // The seed comes from the world position, so the beam must stand in its final place before it
  // becomes ready.
  eng::Pcg32 rng(eng::Pcg32::whole_seed(std::fabs(double(home.x)) * 97.0 + std::fabs(double(home.z)) * 31.0 +
                                        double(home.y) * 13.0));
  auto spot = WorldKit::sphere(0.55f * radius, 6, 3);
  for (int i = 0; i < 3; ++i) {
    // The maximum keeps the range valid for a beam shorter than 0.2 m.
    const float at = rng.randf_range(0.1f, std::max(0.1f, length - 0.1f));
    const bool on_outer = at >= half;
    eng::Node3D* h = _halves[on_outer ? 1 : 0].get();
    // Heights are measured from the wall, but the outer half starts at the joint: on a beam of
    // length 2, a spot at 1.4 sits at 0.4 on the outer half.
    const eng::Vector3 p(rng.randf_range(-0.3f, 0.3f) * radius, on_outer ? at - half : at, 0.85f * radius);
    WorldKit::add_mesh(h, spot, eng::Transform3D(eng::Basis::from_scale(eng::Vector3(1.2f, 1.6f, 0.5f)), p),
                       C_ROT_DARK, 0.0f, false);
  }
  // The pale cap at the tip.
  WorldKit::add_mesh(outer, WorldKit::cylinder(0.92f * radius, 0.02f, 7),
                     eng::Transform3D(eng::Basis(), eng::Vector3(0.0f, half, 0.0f)), eng::Color(0.72f, 0.6f, 0.45f),
                     0.0f, false);
  // The flattened plate on the wall.
  const eng::Color plate = darkened(C_ROT_DARK, 0.2f);
  WorldKit::add_mesh(this, WorldKit::faceted(*WorldKit::sphere(2.0f * radius, 7, 4)),
                     eng::Transform3D(eng::Basis::from_scale(eng::Vector3(1.0f, 0.25f, 1.0f)), eng::Vector3(0.0f)),
                     plate, 0.0f, false);
  // Comes last because it marks only the meshes that exist when it walks the tree.
  _set_still(true);
}

eng::Vector3 RottenBeam::middle() const { return to_global(eng::Vector3(0.0f, length * 0.5f, 0.0f)); }

// Assist wins over hard mode. It is evaluated anew on each cracking tick, so assist switched on
// midway moves the limit at once, and the beam snaps in that tick if its time is already past it.
float RottenBeam::break_limit() const {
  if (_assist_on) {
    const float lo = _cfg ? _cfg->assist_rotten_min : ASSIST_MIN_DEFAULT;
    const float hi = _cfg ? _cfg->assist_rotten_max : ASSIST_MAX_DEFAULT;
    return eng::clamp(break_time * ASSIST_FACTOR, lo, hi);
  }
  if (_hard_on) return break_time * (_cfg ? _cfg->hard_rotten_factor : HARD_FACTOR_DEFAULT);
  return break_time;
}

// --- the tick ---------------------------------------------------------------------------------

void RottenBeam::_mech_process(double dt) {
  const float fdt = static_cast<float>(dt);
  switch (phase) {
    case IDLE:
      if (!current_loads().empty()) _start_cycle();
      break;
    case CRACKING:
      _crack(fdt);
      break;
    case BROKEN:
      _t += fdt;
      if (_t >= respawn_time) {
        phase = REGROW;
        _t = 0.0f;
        // The halves still have the bend they broke with, so they are straightened before being
        // shown again.
        _straighten();
        for (auto& h : _halves)
          if (eng::Node3D* n = h.get()) n->show();
        if (eng::Node3D* inner = _halves[0].get()) inner->set_scale(eng::Vector3(0.05f));
      }
      break;
    case REGROW: {
      _t += fdt;
      const float k = eng::clamp(_t / REGROW_TIME, 0.0f, 1.0f);
      // The scale stops at 0.05 because a scale of zero would leave a basis that cannot be
      // inverted.
      if (eng::Node3D* inner = _halves[0].get()) inner->set_scale(eng::Vector3(std::max(k, 0.05f)));
      if (k >= 1.0f) {
        if (eng::Node3D* inner = _halves[0].get()) inner->set_scale(eng::Vector3(1.0f));
        // The holds come back only at full size, so nobody can grip a beam that is still growing.
        for (auto& h : _holds) set_hold_enabled(h.get(), true);
        phase = IDLE;
      }
      break;
    }
  }
  // Only an idle beam is drawn as static. Loading it ends this in the same tick, before the first
  // bend is applied in the next.
  _set_still(phase == IDLE);
}

void RottenBeam::_set_still(bool on) {
  // The tick calls this every time, so the walk over the whole subtree is done only on a change.
  if (on == _still) return;
  _still = on;
  std::vector<eng::Node*> open{this};
  while (!open.empty()) {
    eng::Node* n = open.back();
    open.pop_back();
    if (auto* mesh = dynamic_cast<eng::MeshInstance3D*>(n)) mesh->set_static(on);
    for (const auto& c : n->children()) open.push_back(c.get());
  }
}

void RottenBeam::_start_cycle() {
  phase = CRACKING;
  _t = 0.0f;
  _cracks = 0;
  // Starting at 1 means a lone climber gets no crowd message; the first comes with two.
  _crowd_said = 1;
  _riders.clear();
  // Collects everyone who loads the beam during the cycle, including those who let go early, for
  // the credit given at the snap.
  _riders.add(loaders());
  Climber* who = loaded_by_player();
  _player_on = who != nullptr;
  _assist_on = who && who->assist_active;
  _hard_on = who && who->hard_active && !_assist_on;
  // Without assist or hard mode the config is left alone, as the limit then does not read it.
  if (_assist_on || _hard_on) _cfg = who->config;
  sfx("crack", -2.0f, 1.1f);
  _creak_start();
}

// Nothing here goes back to idle when the climbers let go: a cycle once begun ends in the snap or
// is cancelled by the network.
void RottenBeam::_crack(float dt) {
  crowd_now = crowd();
  _t += dt * crowd_rate(crowd_now);
  const std::vector<Climber*> now = loaders();
  _riders.add(now);

  if (crowd_now > _crowd_said && crowd_now >= 2) {
    // Noted even if no local climber is on the beam, so each size is announced at most once per
    // cycle, and only while growing. The word table is indexed by the head count itself and needs
    // an entry for every size that can occur.
    _crowd_said = crowd_now;
    if (any_here(now)) {
      event(eng::fmt("Балка трещит под %s!", CROWD_WORDS[static_cast<std::size_t>(crowd_now)]), 1.8f);
      sfx("crack", 1.0f, 0.8f, middle());
    }
  }

  if (Climber* who = loaded_by_player()) {
    _player_on = true;
    // Assist can join a running cycle but is not taken away again before the snap; hard mode is
    // decided at the start only.
    if (who->assist_active && !_assist_on) {
      _assist_on = true;
      _cfg = who->config;
    }
  }

  const float limit = break_limit();
  // A limit of zero or less counts as full progress, which avoids the division, and the beam snaps
  // in this same tick.
  const float k = limit > 0.0f ? eng::clamp(_t / limit, 0.0f, 1.0f) : 1.0f;

  // Two sine waves make the beam tremble, the faster one growing with progress. Apart from that
  // tremor the inner half bends from 0.05 to 0.17 rad and the outer from 0.08 to 0.38 on top of
  // it, so the tip ends at 0.55 rad, about 31 degrees.
  const float j = 0.025f * k * std::sin(47.0f * _t) + 0.012f * std::sin(23.0f * _t);
  if (eng::Node3D* inner = _halves[0].get())
    inner->set_basis(eng::Basis(X_AXIS, 0.05f + 0.12f * k * k + 0.3f * j).scaled_local(inner->scale()));
  if (eng::Node3D* outer = _halves[1].get()) outer->set_basis(eng::Basis(X_AXIS, 0.08f + 0.3f * k * k + j));

  // At most one stage fires per tick. The count is checked before it is used as an index and
  // raised before the call, so the stages arrive as 1, 2 and 3.
  if (_cracks < 3 && k >= CRACK_STAGES[static_cast<std::size_t>(_cracks)]) _crack_stage(++_cracks);

  if (_t >= limit) snap();
}

void RottenBeam::_crack_stage(int s) {
  const eng::Vector3 mid = middle();
  const float fs = static_cast<float>(s);
  sfx("crack", -1.0f + fs, 0.9f + 0.1f * fs, mid);
  dust(mid, 2, 0.05f, eng::Color(0.55f, 0.42f, 0.3f, 0.8f));
  if (IJuice* fx = juice()) {
    // Each stage is stronger than the last: 5, 7, then 9 splinters.
    fx->splinters(mid, 3 + 2 * s, eng::Color(0.62f, 0.46f, 0.3f), 0.6f + 0.25f * fs);
    if (_player_on) fx->shake(0.06f + 0.04f * fs, 15 * s);
  }
}

void RottenBeam::snap() {
  // A network state can snap an idle beam outside the tick, while its meshes are still static.
  _set_still(false);
  // The credit must be given before the list of riders is cleared.
  credit_team(_riders.handles(), "beams");
  _riders.clear();
  crowd_now = 0;
  phase = BROKEN;
  _t = 0.0f;
  _creak_stop();

  const eng::Vector3 mid = middle();
  sfx("snap", 2.0f, 1.0f, mid);
  dust(mid, 6, 0.08f, eng::Color(0.6f, 0.47f, 0.33f, 0.85f));
  if (IJuice* fx = juice()) {
    fx->splinters(mid, 16, eng::Color(0.66f, 0.48f, 0.3f), 1.3f);
    fx->dust(mid, 5, eng::Color(0.62f, 0.5f, 0.38f), 0.09f, 1.0f, 0.2f);
    if (_player_on) fx->shake(0.3f, 40);
  }

  for (auto& h : _holds) set_hold_enabled(h.get(), false);
  if (_player_on) event("Гнилая балка сломалась!", 1.6f);
  // Cleared only after the shake and the message above have used them.
  _player_on = _assist_on = _hard_on = false;

  // Both halves fall away as loose pieces, spinning about the beam's level axis.
  const float half = length * 0.5f;
  const eng::Shape piece = cyl(radius, half);
  const eng::Transform3D piece_xf(eng::Basis(), eng::Vector3(0.0f, half * 0.5f, 0.0f));
  // Orthonormalized so that scale in the beam's transform does not change the debris speeds.
  const eng::Basis world = global_transform().basis.orthonormalized();
  const eng::Vector3 out = world.y();
  const eng::Vector3 axis = world.x();
  eng::Pcg32& rng = eng::Pcg32::cosmetic();
  if (const eng::Node3D* outer = _halves[1].get())
    spawn_debris(outer, piece, piece_xf, DOWN * 1.0f + out * 0.6f, axis * rng.randf_range(-4.0f, -2.0f));
  if (const eng::Node3D* inner = _halves[0].get())
    spawn_debris(inner, piece, piece_xf, DOWN * 0.3f + out * 1.2f, axis * rng.randf_range(-2.0f, -1.0f));
  // Hidden, not removed: the debris starts from the halves' bent pose, and the same nodes return
  // when the beam regrows.
  for (auto& h : _halves)
    if (eng::Node3D* n = h.get()) n->hide();
}

void RottenBeam::_straighten() {
  // Resets the rotation but keeps the scale.
  if (eng::Node3D* inner = _halves[0].get()) inner->set_basis(eng::Basis::from_scale(inner->scale()));
  if (eng::Node3D* outer = _halves[1].get()) outer->set_basis(eng::Basis());
}

// Reached only from cracking, when the holds are still enabled, so they need no restoring.
void RottenBeam::_cancel() {
  phase = IDLE;
  _t = 0.0f;
  crowd_now = 0;
  _straighten();
  _creak_stop();
}

void RottenBeam::_creak_start() {
  // The loop is made on the first crack and replayed later. The flag, not the handle, records
  // this, so the creation is tried just once.
  if (!_creak_made) {
    _creak_made = true;
    _creak = eng::Handle<eng::AudioPlayer3D>(
        Sfx::loop(this, "creak", eng::Vector3(0.0f, length * 0.5f, 0.0f), -4.0f, 22.0f));
    return;
  }
  if (eng::AudioPlayer3D* p = _creak.get()) p->play();
}

void RottenBeam::_creak_stop() {
  if (eng::AudioPlayer3D* p = _creak.get()) p->stop();
}

// --- network state ----------------------------------------------------------------------------

std::vector<float> RottenBeam::net_state() const { return {static_cast<float>(phase), _t}; }

void RottenBeam::net_apply(std::span<const float> state) {
  const auto r = NetStateReader::open(state, 2);
  if (!r) return;
  const auto p = static_cast<Phase>(r->phase(0, PHASE_COUNT));
  const float t = r->time(1);
  const bool local_whole = phase == IDLE || phase == CRACKING;
  // A beam still whole here snaps at once if the sender's is broken or regrowing. One already
  // broken here ignores an idle or cracking state and regrows on its own time.
  if ((p == BROKEN || p == REGROW) && local_whole) {
    snap();
  } else if (p == CRACKING && phase == IDLE) {
    phase = CRACKING;
    _cracks = 0;
    _t = t;
  } else if (p == IDLE && phase == CRACKING) {
    _cancel();
  }
  // Time is taken over only when both sides are now in the same phase: after a snap caused by a
  // broken state at 0.3 s, _t goes from 0 to 0.3. Regrowth keeps its local time.
  if (p == phase && p != REGROW) _t = t;
}

}  // namespace tez
