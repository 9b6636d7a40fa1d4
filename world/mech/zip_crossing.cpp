/*
 * Keeps the set of climbers riding the crossing and settles how each ride ends. A climber enters
 * through mark(), called from a leg's rider_on signal or from the tick, which looks at the loaders
 * of running legs and at teammates on a taut rope. The tick then checks the riders' positions
 * against the mast deck and the cable height, dropping those who have landed and returning those
 * who have fallen. A teleport also ends a ride, through a signal hooked on the first mark.
 */
#include "world/mech/zip_crossing.h"

#include <algorithm>
#include <cmath>

#include "core/sfx.h"
#include "engine/scene/scene_tree.h"
#include "player/climber.h"
#include "world/mech/i_rope_unclip.h"

namespace tez {

ZipCrossing::ZipCrossing(std::string name) : eng::Node3D(std::move(name)) {
  set_physics_process(true);
  set_physics_process_priority(PRIORITY);
}

ZipCrossing::~ZipCrossing() = default;

void ZipCrossing::add_leg(ZipTrolley* leg) {
  if (!leg) return;
  _legs.emplace_back(leg);
  leg->rider_on.connect(this, [this](Climber* c) { mark(c); });
}

std::vector<ZipTrolley*> ZipCrossing::legs() const {
  std::vector<ZipTrolley*> out;
  for (const auto& h : _legs)
    if (ZipTrolley* l = h.get()) out.push_back(l);
  return out;
}

void ZipCrossing::_remove(const Climber* climber) { _riders.remove(climber); }

void ZipCrossing::_unclip(Climber& climber, const std::string& reason) {
  // The cast gives null both for no tether and for one that cannot be unclipped.
  auto* rope = dynamic_cast<IRopeUnclip*>(climber.tether.get());
  if (rope && rope->is_clipped()) rope->unclip(reason);
}

void ZipCrossing::mark(Climber* climber) {
  // The tick marks loaders again and again; the rider test makes the unclipping happen once per
  // ride.
  if (!climber || climber->puppet || climber->is_teleporting() || is_rider(climber)) return;
  _riders.add(climber);
  _hooked.prune();
  // _hooked outlives the ride, so a climber who rides again does not get a second connection. The
  // lambda keeps a handle instead of a pointer.
  if (_hooked.add(climber)) {
    const eng::Handle<Climber> who(climber);
    climber->teleported.connect(this, [this, who] {
      if (Climber* c = who.get()) _remove(c);
    });
  }
  _unclip(*climber, UNCLIP_REASON);
}

float ZipCrossing::cable_y(const eng::Vector3& p) const {
  if (_legs.empty()) return p.y;
  // The sign tells which side of the mast p is on. With dir along -z and the mast at z = -40, a
  // point at z = -30 gives -10 and takes the first leg.
  const bool first = _legs.size() == 1 || glm::dot(p - mast, dir) < 0.0f;
  ZipTrolley* leg = _legs[first ? 0 : 1].get();
  // Falling back to p.y makes the height difference zero, so without a usable leg nobody counts as
  // fallen.
  return leg && leg->is_active() ? leg->cable_y_over(p) : p.y;
}

bool ZipCrossing::_holds_a_handle(const Climber& climber) const {
  for (const auto& lh : _legs) {
    const ZipTrolley* leg = lh.get();
    const Hold* handle = leg ? leg->get_hold() : nullptr;
    if (!handle) continue;
    for (const HandGrip& h : climber.hands)
      if (h.is_gripped() && h.body.refers_to(handle)) return true;
  }
  return false;
}

void ZipCrossing::_physics_process(double dt) {
  (void)dt;
  // 1. Whoever loads a running leg rides.
  for (const auto& lh : _legs) {
    ZipTrolley* leg = lh.get();
    if (!leg || leg->phase != ZipTrolley::RUN) continue;
    for (Climber* c : leg->loaders()) mark(c);
  }
  _riders.prune();
  if (_riders.empty()) return;

  // 3. Teammates dangling on a taut team rope near a rider ride too.
  if (eng::SceneTree* t = tree()) {
    for (Climber* c : t->members<Climber>("climbers")) {
      if (!c->team_taut || c->grounded || is_rider(c)) continue;
      const eng::Vector3 p = c->global_position();
      // With drop at 9 the band is 17 m above or below the cable.
      if (std::abs(p.y - cable_y(p)) > drop + DRAG_BAND) continue;
      // Read again for each candidate, so a teammate marked earlier in this pass can bring in the
      // next one.
      const std::vector<Climber*> now = riders();
      const bool near = std::any_of(now.begin(), now.end(), [c, &p](Climber* r) {
        return r != c && glm::distance(r->global_position(), p) <= DRAG_REACH;
      });
      if (near) mark(c);
    }
  }

  // 4. Rides end on ground off the mast deck; falls far below the cable are rescued.
  for (Climber* c : riders()) {
    if (!c->is_inside_tree() || c->is_teleporting()) {
      _remove(c);
      continue;
    }
    const eng::Vector3 p = c->global_position();
    if (c->grounded) {
      // Standing on the ground with a hand still on a handle does not end the ride.
      if (_holds_a_handle(*c)) continue;
      const float horizontal = std::hypot(p.x - mast.x, p.z - mast.z);
      const bool on_deck = horizontal <= mast_radius && std::abs(p.y - mast.y) <= DECK_BAND;
      if (!on_deck) _remove(c);
    } else if (p.y < cable_y(p) - drop) {
      _rescue(c);
    }
  }
}

void ZipCrossing::_rescue(Climber* climber) {
  _remove(climber);
  _unclip(*climber, "");
  Sfx::play(this, "yelp", climber->global_position(), -2.0f, 1.0f, 40.0f);
  // The respawn point and yaw must be set before respawn() is called.
  climber->respawn_position = home;
  climber->respawn_yaw = home_yaw;
  climber->respawn();
  climber->knocked.emit(FALL_REASON);
}

}  // namespace tez
