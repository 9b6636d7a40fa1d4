/*
 * Carries a running co-op climb between the host and its clients. The host's tick feeds received
 * inputs to the climbers and sends snapshots, mechanism states and lit camps at fixed intervals,
 * while signals of hooked climbers send one-off events in between. A client checks what arrives
 * and places most of it on the host's timeline (tick divided by tick rate); client_frame then
 * poses puppets and runs queued events at one render time. Lit camps, race, finale and team caches
 * skip that timeline and apply on arrival. on_game_started builds the mechanism list both sides
 * compare by hash, and close drops what belongs to the room.
 */
#include "coop/coop_streams.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "coop/climber_snapshot.h"
#include "coop/coop_calls.h"
#include "coop/coop_net.h"
#include "coop/coop_session.h"
#include "coop/coop_wire.h"
#include "coop/team.h"
#include "coop/team_handle.h"
#include "coop/team_handles.h"
#include "coop/team_rope.h"
#include "core/phys_layers.h"
#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_tree.h"
#include "player/belay_rope.h"
#include "player/climber.h"
#include "player/i_interactable.h"
#include "ui/i_hud.h"
#include "world/belay_ring.h"
#include "world/campfire.h"
#include "world/loot_cache.h"
#include "world/mech/team_cache.h"

namespace tez {

using namespace coop_calls;

namespace {

constexpr std::string_view HUD_GROUP = "hud";
constexpr std::string_view TEAM_CACHES = "team_caches";
constexpr std::string_view MECH_WARNING =
    "CoopNet: механизмы у хоста и гостя различаются — синхронизация мира выключена";
// Longest a team message may stay on screen (s).
constexpr float MAX_TEXT_SECONDS = 30.0f;

bool finite(const Vector3& v) { return StreamCheck::finite(v); }

// The cut comes after CoopWire::reason, so the byte limit holds for the text as it is finally
// stored.
std::string bounded(const eng::Variant& v, std::size_t max_bytes) {
  return eng::Utf8::truncate(CoopWire::reason(v.string_ref()), max_bytes);
}

}  // namespace

CoopStreams::CoopStreams(CoopNet& net) : _net(net) {}

// A clock that is set replaces the steady clock. The steady one does not jump when the system time
// is changed, which would upset the estimate of the host's time.
double CoopStreams::local_time() const {
  if (clock) return clock();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

CoopSession* CoopStreams::_session() const { return _net.session.get(); }

// False on a host without clients too, so the senders that ask it build no message nobody would
// get.
bool CoopStreams::_members() const { return _net.is_host() && !_net.peer_slots.empty(); }

// Turns ticks into seconds: at 60 per second, tick 120 is 2.0 s. A client divides the host's ticks
// by its own tree's rate, so both machines have to run the same physics rate.
double CoopStreams::_tick_rate() const {
  return _net.is_inside_tree() ? static_cast<double>(_net.tree()->physics_ticks_per_second()) : 60.0;
}

// The stamp of events. Snapshots carry the number given to tick() instead, and a client lays both
// on one timeline, so the two must count the same frames.
std::int64_t CoopStreams::_now_tick() const {
  return _net.is_inside_tree() ? static_cast<std::int64_t>(_net.tree()->physics_frames()) : 0;
}

// --- calls ---------------------------------------------------------------------------------------

void CoopStreams::register_calls() {
  using eng::NetPeerId;
  eng::NetDispatcher& d = _net.dispatcher();
  d.on(C_INPUT, [this](NetPeerId from, const Dictionary& dict) {
    // The place is looked up from the sending peer and not read from the message, so a client's
    // input reaches no climber but its own.
    const auto it = _net.peer_slots.find(from);
    if (_net.is_host() && it != _net.peer_slots.end()) on_input(it->second, dict);
  });
  d.on(H_SNAP, [this](NetPeerId, Tick tick, const std::map<std::int32_t, Floats>& slots, const Floats& ropes) {
    on_snap(tick, slots, ropes);
  });
  d.on(H_WORLD, [this](NetPeerId, Tick tick, std::int64_t hash, const std::vector<Floats>& states) {
    on_world(tick, hash, states);
  });
  d.on(H_EVENT, [this](NetPeerId, std::int32_t slot, const Text& name, const Array& args, Tick tick) {
    // Checked before queuing, since _apply_event reads args[0] and args[1] without looking at the
    // size.
    if (!CoopWire::valid_slot(slot) || !StreamCheck::event(name, args)) return;
    _queue_at(tick, [this, slot, name, args] { _apply_event(slot, name, args); });
  });
  d.on(H_GRIP, [this](NetPeerId, std::int32_t slot, std::int32_t side, const Array& target, const Vector3& la,
                      const Vector3& ln, const Vector3& wa, const Vector3& wn, Tick tick) {
    const auto t = StreamCheck::grip_target(target);
    if (!CoopWire::valid_slot(slot) || !StreamCheck::valid_side(side) || !t || !finite(la) || !finite(ln) ||
        !finite(wa) || !finite(wn))
      return;
    // Everything is captured by value: the call runs later, when the message's arguments no longer
    // exist.
    _queue_at(tick, [this, slot, side, t = *t, la, ln, wa, wn] { _apply_grip(slot, side, t, la, ln, wa, wn); });
  });
  d.on(H_FX, [this](NetPeerId, const Text& kind, const Vector3& at, Tick tick) {
    if ((kind != "cloud" && kind != "jerk") || !finite(at)) return;
    // The team is looked up when the effect is due, not when it arrives, because it may have gone
    // in the meantime.
    _queue_at(tick, [this, kind, at] {
      CoopSession* s = _session();
      Team* team = s ? s->team.get() : nullptr;
      if (!team) return;
      if (kind == "cloud") team->_chalk_cloud(at);
      else TeamRope::creak(team, at);
    });
  });
  d.on(H_TEXT, [this](NetPeerId, const Text& text, float seconds, Tick tick) {
    // NaN compares false with both bounds, so the clamp below would let it through. Finite values
    // are limited there: 45 becomes 30 and -2 becomes 0.
    if (!std::isfinite(seconds)) return;
    const std::string shown = CoopWire::reason(text);
    const float time = std::clamp(seconds, 0.0f, MAX_TEXT_SECONDS);
    _queue_at(tick, [this, shown, time] {
      if (_net.is_inside_tree())
        _net.tree()->broadcast<IHud>(HUD_GROUP, [&](IHud& hud) { hud.show_event(shown, time); });
    });
  });
  d.on(H_LIT, [this](NetPeerId, const std::vector<Text>& ids, std::int32_t) {
    CoopSession* s = _session();
    // A list that is too long is dropped whole, while a malformed id below costs just itself.
    if (!s || ids.size() > CoopWire::MAX_CAMPS) return;
    std::vector<std::string> ok;
    for (const std::string& id : ids)
      if (CoopWire::valid_id(id)) ok.push_back(id);
    // The place in the message is ignored and -1 handed on, the same value send_lit sends.
    s->client_lit(ok, -1);
  });
  d.on(H_RACE, [this](NetPeerId, std::int32_t phase, float time, std::int32_t winner) {
    CoopSession* s = _session();
    Team* team = s ? s->team.get() : nullptr;
    if (team && CoopWire::valid_race(Array{phase, static_cast<double>(time), winner}))
      team->apply_race(phase, time, winner);
  });
  d.on(H_FINALE, [this](NetPeerId, const Dictionary& dict) {
    CoopSession* s = _session();
    Team* team = s ? s->team.get() : nullptr;
    if (!team) return;
    if (auto summary = summary_from_dict(dict)) team->apply_finale(*summary);
  });
  d.on(H_TEAM_CACHE, [this](NetPeerId, const Text& id, const std::vector<std::int32_t>& slots) {
    // More than four openers reject the message; a single place out of range is merely skipped.
    if (!CoopWire::valid_id(id) || slots.size() > 4 || !_net.is_inside_tree()) return;
    std::vector<int> openers;
    for (std::int32_t slot : slots)
      if (CoopWire::valid_slot(slot)) openers.push_back(slot);
    // The loop does not stop at the first match: each cache in the group with this id opens.
    for (eng::Node* node : _net.tree()->nodes_in_group(TEAM_CACHES))
      if (auto* cache = dynamic_cast<TeamCache*>(node); cache && cache->cache_id == id) cache->open_remote(openers);
  });
}

// --- the tick ------------------------------------------------------------------------------------

void CoopStreams::tick(std::uint64_t tick, double dt) {
  CoopSession* s = _session();
  if (!s || !s->in_game) return;
  if (_net.is_host()) {
    // Comes before the member check and the snapshot, so a snapshot of this tick is packed after
    // the inputs were handed to the climbers.
    _feed_inputs(dt);
    if (!_members()) return;
    const auto t = static_cast<std::int64_t>(tick);
    // The intervals are tested on the shared tick number and not on separate counters, so streams
    // that fall due together describe the same tick, with the snapshot first.
    if (t % SNAP_EVERY == 0) send_snapshot(t);
    if (t % WORLD_EVERY == 0) send_world(t);
    if (t % LIT_EVERY == 0) send_lit();
  } else if (_net.is_client()) {
    // Puppets are posed and due events run before the own input is read, so find_interactable in
    // send_input sees the world of this frame.
    client_frame(dt);
    send_input(tick);
  }
}

// Needs a session, which tick has checked. A place that has received no frame is skipped and
// nothing is pushed to its climber, so a climber steered on this machine is left alone.
void CoopStreams::_feed_inputs(double dt) {
  CoopSession* s = _session();
  for (int slot = 0; slot < 4; ++slot) {
    RemoteInput& in = _inputs[static_cast<std::size_t>(slot)];
    Climber* c = s->climber_at(slot);
    if (!c || !in.has_frame()) continue;
    if (auto frame = in.feed(dt, c->global_position())) c->push_input(*frame);
  }
}

void CoopStreams::on_input(int slot, const eng::Dictionary& dict) {
  if (!CoopWire::valid_slot(slot)) return;
  // An input the check refuses changes nothing; the place goes on with what it received earlier.
  if (auto in = StreamCheck::input(dict)) _inputs[static_cast<std::size_t>(slot)].receive(*in);
}

void CoopStreams::send_snapshot(std::int64_t tick) {
  CoopSession* s = _session();
  if (!s) return;
  std::map<std::int32_t, Floats> slots;
  for (int slot = 0; slot < 4; ++slot)
    if (const Climber* c = s->climber_at(slot)) slots[slot] = ClimberSnapshot::pack(*c);
  // Three numbers per rope: length, loose as 1 or 0, tension. A rope that is gone still writes
  // three zeros, which keeps the positions fixed: rope 1 sits at indices 3 to 5 whether or not
  // rope 0 exists.
  Floats ropes;
  if (const Team* team = s->team.get()) {
    for (const auto& handle : team->ropes) {
      const TeamRope* r = handle.get();
      ropes.push_back(r ? r->length : 0.0f);
      ropes.push_back(r && r->loose ? 1.0f : 0.0f);
      ropes.push_back(r ? r->tension : 0.0f);
    }
  }
  _net.send_to_members(H_SNAP, tick, slots, ropes);
}

void CoopStreams::send_world(std::int64_t tick) {
  // The hash goes with each message, so a client can tell at any time whether the states fit its
  // own list.
  if (_mechs.empty()) return;
  _net.send_to_members(H_WORLD, tick, _mechs.hash(), _mechs.states());
}

std::vector<std::string> CoopStreams::_lit_ids() const {
  std::vector<std::string> ids;
  if (!_net.is_inside_tree()) return ids;
  for (eng::Node* node : _net.tree()->nodes_in_group(Campfire::GROUP))
    if (const auto* fire = dynamic_cast<const Campfire*>(node); fire && fire->lit) ids.push_back(fire->camp_id);
  // Group order says nothing about the camps; sorted lists compare equal in send_lit whenever the
  // same camps are lit.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Sends the full list, and only when it differs from the last one sent. After on_game_started
// there is no last one, so the first call sends even an empty list.
void CoopStreams::send_lit() {
  std::vector<std::string> ids = _lit_ids();
  if (_last_lit && *_last_lit == ids) return;
  _last_lit = ids;
  _net.send_to_members(H_LIT, ids, -1);
}

// --- client ----------------------------------------------------------------------------------------

void CoopStreams::on_snap(std::int64_t tick, const std::map<std::int32_t, std::vector<float>>& slots,
                          const std::vector<float>& ropes) {
  const double now = local_time();
  if (slots.size() > StreamCheck::MAX_SLOTS) return;
  // Once the clock is locked, a tick far from the estimated host time is refused, as it would pull
  // the timeline away. Before that there is nothing to compare with, and any tick from 0 up is
  // taken.
  if (_buffer.locked() ? !StreamCheck::tick_near(tick, _tick_rate(), _buffer.estimate(now)) : tick < 0) return;
  std::map<int, std::vector<float>> checked;
  for (const auto& [slot, snap] : slots) {
    // A bad place or snapshot drops out alone; the other climbers of the same tick are still used.
    if (!CoopWire::valid_slot(slot)) continue;
    if (auto s = StreamCheck::snapshot(snap)) checked[slot] = std::move(*s);
  }
  // An unusable rope list becomes an empty one. client_frame then finds too few values and leaves
  // the ropes as they are, while the climbers still move.
  std::vector<float> r = StreamCheck::ropes(ropes).value_or(std::vector<float>{});
  _buffer.add(static_cast<double>(tick) / _tick_rate(), now, std::move(checked), std::move(r));
}

void CoopStreams::on_world(std::int64_t tick, std::int64_t hash, const std::vector<std::vector<float>>& states) {
  // The states are bare numbers without names, so they mean something only for an equal mechanism
  // list. One mismatch turns the sync off until on_game_started turns it on again.
  if (hash != _mechs.hash()) {
    world_sync_on = false;
    return;
  }
  if (tick < 0 || states.size() > StreamCheck::MAX_MECHANISMS) return;
  if (_buffer.locked() && !StreamCheck::tick_near(tick, _tick_rate(), _buffer.estimate(local_time()))) return;
  // One bad state rejects the message: leaving out just that one would shift all those behind it.
  if (!std::all_of(states.begin(), states.end(), [](const auto& s) { return StreamCheck::world_state(s); })) return;
  _buffer.add_world(static_cast<double>(tick) / _tick_rate(), states);
}

// Gives a call its host time and appends it in order of arrival. client_frame looks at the front
// alone, so a call waits behind earlier arrivals even if its own time has come. A full queue
// refuses new calls and keeps the old ones.
void CoopStreams::_queue_at(std::int64_t tick, std::function<void()> apply) {
  if (tick < 0 || _queue.size() >= StreamCheck::MAX_QUEUED) return;
  if (_buffer.locked() && !StreamCheck::tick_near(tick, _tick_rate(), _buffer.estimate(local_time()))) return;
  _queue.push_back(Timed{static_cast<double>(tick) / _tick_rate(), std::move(apply)});
}

void CoopStreams::client_frame(double dt) {
  // Without a locked clock there is no render time. Calls may already be queued by now and wait
  // for it.
  if (!_buffer.locked()) return;
  _buffer.slew(dt);
  const double rt = render_time();
  if (world_sync_on) {
    if (auto states = _buffer.take_world(rt)) _mechs.apply(*states);
  }
  while (!_queue.empty() && _queue.front().time <= rt) {
    // Moved out and popped before it runs: popping destroys the entry, and a call that empties the
    // queue, as close does, must not find it half processed.
    std::function<void()> apply = std::move(_queue.front().apply);
    _queue.pop_front();
    apply();
  }
  // An event queued before the clock knew the host's time may lie far ahead: it goes.
  while (!_queue.empty() && _queue.front().time > rt + StreamCheck::MAX_LEAD) _queue.pop_front();

  const auto pose = _buffer.pose(rt);
  CoopSession* s = _session();
  if (!pose || !s) return;
  const SnapshotBuffer::Snapshot& a = *pose->a;
  const SnapshotBuffer::Snapshot& b = *pose->b;
  // The newer snapshot decides which places are posed. A place missing from the older one uses its
  // new snapshot for both ends, so a climber who has just appeared stands there at once and is not
  // blended from nothing. Climbers that are no puppets are left out.
  for (const auto& [slot, snap] : b.slots) {
    Climber* c = s->climber_at(slot);
    if (!c || !c->puppet) continue;
    const auto from = a.slots.find(slot);
    ClimberSnapshot::apply(*c, from != a.slots.end() ? from->second : snap, snap, static_cast<float>(pose->k),
                           static_cast<float>(pose->extra), static_cast<float>(b.time - a.time));
  }
  if (Team* team = s->team.get()) {
    for (std::size_t r = 0; r < team->ropes.size(); ++r) {
      TeamRope* rope = team->ropes[r].get();
      // Undoes the layout of send_snapshot: rope 1 needs at least 6 values and reads indices 3, 4
      // and 5. The values come from the newer snapshot without blending.
      if (!rope || b.ropes.size() < 3 * (r + 1)) continue;
      rope->length = b.ropes[3 * r];
      rope->loose = b.ropes[3 * r + 1] > 0.5f;
      rope->tension = b.ropes[3 * r + 2];
    }
  }
}

void CoopStreams::send_input(std::uint64_t tick) {
  CoopSession* s = _session();
  Climber* c = s ? s->local_climber() : nullptr;
  if (!c) return;
  const ClimbInputFrame& frame = c->last_input;
  bool clip_local = false;
  // last_input may still be the frame of the tick before. Without the test for a counted frame,
  // one press would interact again on each tick until a new frame comes.
  if (frame.clip_pressed && !_counters.counted(frame)) {
    if (IInteractable* it = c->find_interactable(); it && it->is_local_only()) {
      it->interact(*c);
      clip_local = true;
    }
  }
  // Runs on every tick, ahead of the interval test below, so that a press between two sends is
  // still in the counters when the next one goes out. It must follow the counted() test above,
  // which would otherwise find this frame already counted.
  _counters.count(frame, clip_local);
  if (tick % INPUT_EVERY != 0 || !_net.transport() || !_net.welcomed()) return;
  _net.dispatcher().send(*_net.transport(), eng::kNetHostPeer, C_INPUT, _counters.dict(frame));
}

// --- events, host side -------------------------------------------------------------------------------

void CoopStreams::hook_climber(Climber* climber, int slot) {
  if (!_net.is_host() || !climber || !CoopWire::valid_slot(slot)) return;
  // Climbers are known by object id, so the maps hold no pointer that could outlive its climber.
  const eng::ObjectId id = climber->object_id();
  // Hooking again is harmless, but a climber already hooked keeps the place it was first given.
  if (_hooked.count(id)) return;
  _hooked[id] = slot;
  // The climber's signals are connected once for its whole life; after a close and a new room
  // they reach the clients again once it is hooked again.
  if (!_connected.insert(id).second) return;
  // The place is looked up when a signal fires, not fixed at connection. After close it gives -1
  // and the relay stays silent; hooked again under another place, the same connections send the
  // new one.
  const auto slot_of = [this, id]() -> int {
    const auto it = _hooked.find(id);
    return it == _hooked.end() ? -1 : it->second;
  };
  const auto relay = [this, slot_of](std::string_view name, Array args) {
    if (const int slot = slot_of(); slot >= 0) _send_event(slot, name, std::move(args));
  };
  const eng::Object* owner = &_net;
  climber->jumped.connect(owner, [relay](int kind) { relay("jumped", {kind}); });
  climber->hand_slipped.connect(owner, [relay](int side) { relay("hand_slipped", {side}); });
  climber->chalked.connect(owner, [relay](int side) { relay("chalked", {side}); });
  climber->chalk_denied.connect(owner, [relay] { relay("chalk_denied", {}); });
  climber->knocked.connect(owner, [relay](const std::string& why) { relay("knocked", {why}); });
  climber->respawned.connect(owner, [relay] { relay("respawned", {}); });
  climber->hand_burned.connect(owner, [relay](int side) { relay("hand_burned", {side}); });
  climber->feet_blown.connect(owner, [relay] { relay("feet_blown", {}); });
  climber->interacted.connect(owner, [relay](const std::string& kind) { relay("interacted", {kind}); });
  climber->exhausted_changed.connect(owner, [relay](bool on) { relay("exhausted_changed", {on}); });
  // A node cannot travel, so the giver goes as its place, or -1 when it has none. The client turns
  // it back with climber_at, which gives no climber for -1.
  climber->dusted.connect(owner, [this, relay](eng::Node* giver) {
    CoopSession* s = _session();
    relay("dusted", {s ? s->slot_of_node(giver) : -1});
  });
  climber->hand_released.connect(owner, [relay](int side) { relay("hand_released", {side}); });
  climber->emoted.connect(owner, [relay](int kind, const Vector3& at) { relay("emoted", {kind, at}); });
  // A weak handle, since the connection lives on the climber itself and must not count on it being
  // there.
  eng::Handle<Climber> held(climber);
  // The signal's anchor is not used: _send_grip reads the complete grip from the hand, so the hand
  // has to be filled in before the signal fires.
  climber->hand_gripped.connect(owner, [this, slot_of, held](int side, const Vector3&) {
    if (Climber* c = held.get(); c && slot_of() >= 0) _send_grip(*c, slot_of(), side);
  });
  // The belay rope must already be the climber's tether here, because its signals are connected in
  // this one pass.
  if (auto* rope = dynamic_cast<BelayRope*>(climber->tether.get())) {
    eng::Handle<BelayRope> r(rope);
    rope->clipped_to.connect(owner, [relay, r](const std::string&) {
      const BelayRope* br = r.get();
      const BelayRing* ring = br ? br->ring.get() : nullptr;
      // Sends the ring's clip point instead of a name; the client picks its own ring nearest to
      // that point. If the ring is gone, the origin is sent.
      relay("tclip", {ring ? ring->get_clip_point() : Vector3(0.0f)});
    });
    rope->unclipped.connect(owner, [relay](const std::string& why) { relay("tunclip", {why}); });
    rope->caught.connect(owner, [relay](float fall) { relay("tcaught", {static_cast<double>(fall)}); });
  }
}

void CoopStreams::_send_event(int slot, std::string_view name, eng::Array args) {
  if (!_members()) return;
  _net.send_to_members(H_EVENT, slot, std::string(name), args, _now_tick());
}

// Describes what the hand holds in one of three forms: a team handle as "team", owner's place and
// part; another body as "path", node path and position; or an empty array when there is neither.
void CoopStreams::_send_grip(Climber& climber, int slot, int side) {
  if (!_members() || !StreamCheck::valid_side(side)) return;
  const HandGrip& hand = climber.hands[static_cast<std::size_t>(side)];
  Array target;
  // Tested first, because a team handle is a body as well and would otherwise go out as a path. If
  // its owner has no place, the target stays empty.
  if (const auto* handle = dynamic_cast<const TeamHandle*>(hand.body.get())) {
    CoopSession* s = _session();
    const int owner = s ? s->slot_of_node(handle->climber.get()) : -1;
    if (owner >= 0) target = Array{"team", owner, static_cast<int>(handle->part)};
  } else if (const eng::Node3D* body = hand.body.get()) {
    // The position lets the client check that the path leads to the same body there, and guides
    // its search if it does not.
    target = Array{"path", body->path(), body->global_position()};
  }
  _net.send_to_members(H_GRIP, slot, side, target, hand.local_anchor, hand.local_normal, hand.anchor_world,
                       hand.anchor_normal, _now_tick());
}

// --- events, client side -------------------------------------------------------------------------------

void CoopStreams::_apply_event(int slot, const std::string& name, const eng::Array& args) {
  // Replays a host event on this machine's climber by emitting the same signal, so its listeners
  // react as on the host. Some events also change the rope, a hand or net_target first. The
  // climber is looked up now, as it may have left while the event waited.
  CoopSession* s = _session();
  Climber* c = s ? s->climber_at(slot) : nullptr;
  if (!c) return;
  auto* rope = dynamic_cast<BelayRope*>(c->tether.get());
  // Reads the first argument as a whole number; "jumped" uses it too, for its kind. It is called
  // only in branches whose event carries that argument.
  const auto side = [&] { return static_cast<int>(args[0].as_int(0)); };
  if (name == "tclip") {
    if (!rope || !_net.is_inside_tree()) return;
    const Vector3 at = args[0].as_vector3();
    BelayRing* best = nullptr;
    // The search starts at the reach, so only a ring strictly nearer than that can win. With none
    // in reach, the rope is not clipped.
    float best_d = RING_REACH;
    for (eng::Node* node : _net.tree()->nodes_in_group(BelayRing::GROUP)) {
      auto* ring = dynamic_cast<BelayRing*>(node);
      if (!ring) continue;
      const float d = glm::length(ring->get_clip_point() - at);
      if (d < best_d) {
        best_d = d;
        best = ring;
      }
    }
    if (best) rope->clip(best);
  } else if (name == "tunclip") {
    if (rope) rope->unclip(args[0].as_string());
  } else if (name == "tcaught") {
    if (rope) rope->caught.emit(static_cast<float>(args[0].as_float()));
  } else if (name == "dusted") {
    c->dusted.emit(s->climber_at(static_cast<int>(args[0].as_int(-1))));
  } else if (name == "hand_released") {
    // The body goes before the signal, so listeners already see a hand that holds nothing.
    c->hands[static_cast<std::size_t>(side())].body.reset();
    c->hand_released.emit(side());
  } else if (name == "respawned") {
    c->net_target = Vector3(0.0f);
    c->respawned.emit();
  } else if (name == "jumped") {
    c->jumped.emit(side());
  } else if (name == "hand_slipped") {
    c->hand_slipped.emit(side());
  } else if (name == "chalked") {
    c->chalked.emit(side());
  } else if (name == "chalk_denied") {
    c->chalk_denied.emit();
  } else if (name == "knocked") {
    c->knocked.emit(args[0].as_string());
  } else if (name == "hand_burned") {
    c->hand_burned.emit(side());
  } else if (name == "feet_blown") {
    c->feet_blown.emit();
  } else if (name == "interacted") {
    c->interacted.emit(args[0].as_string());
  } else if (name == "exhausted_changed") {
    c->exhausted_changed.emit(args[0].as_bool());
  } else if (name == "emoted") {
    c->emoted.emit(static_cast<int>(args[0].as_int(0)), args[1].as_vector3());
  }
}

// Finds this machine's counterpart of the body gripped on the host: a team handle by place and
// part, else the body at the sent path, else the best match round the anchor. Null is a valid
// answer, and _apply_grip copes with it.
eng::Node3D* CoopStreams::_resolve_grip(const StreamCheck::GripTarget& target, const Vector3& world_anchor) const {
  CoopSession* s = _session();
  if (!s || target.kind == StreamCheck::GripTarget::NONE) return nullptr;
  if (target.kind == StreamCheck::GripTarget::TEAM) {
    // A team target ends here, found or not. The search further down excludes handles and could
    // only return some unrelated body.
    const Climber* c = s->climber_at(target.slot);
    const auto* handles = c ? dynamic_cast<const TeamHandles*>(c->handles.get()) : nullptr;
    return handles ? handles->handle(target.part) : nullptr;
  }
  // Accepts null and answers null, so a path that leads nowhere needs no check of its own.
  // Climbers and their handles are refused, since a body near the anchor could otherwise be a
  // teammate instead of the wall.
  const auto grippable = [](const eng::Node* node) -> eng::CollisionObject* {
    auto* body = dynamic_cast<eng::CollisionObject*>(const_cast<eng::Node*>(node));
    if (!body || dynamic_cast<const TeamHandle*>(node) || dynamic_cast<const Climber*>(node)) return nullptr;
    return (body->collision_layer() & PhysLayers::REACH_MASK) != 0 ? body : nullptr;
  };
  const eng::Node* world = s->main.get();
  if (world && _net.is_inside_tree()) {
    eng::Node* node = _net.tree()->root()->get_node(target.path);
    auto* body = grippable(node);
    // The same path can lead to a different body here, so the node must also lie under the main
    // scene and stand close to the position the host sent.
    if (body && world->is_ancestor_of(body) && glm::length(body->global_position() - target.position) < GRIP_TRUST)
      return body;
  }
  // Not found where the host said: the nearest grippable body round the anchor.
  Climber* any = s->climber_at(s->local_slot);
  // The physics world is reached through the own climber; without one there is no search and the
  // grip has no body.
  eng::PhysicsWorld* space = any ? any->physics_world() : nullptr;
  if (!space) return nullptr;
  std::array<eng::OverlapHit, GRIP_SEARCH_HITS> hits{};
  eng::QueryParams params;
  params.mask = PhysLayers::REACH_MASK;
  // Collects bodies round the anchor, but the loop ranks them by how close their origin is to the
  // position the host sent. Of two hits 0.2 and 1.5 away from it, the first wins, even if the hand
  // is nearer to the second.
  const std::size_t n = space->overlap_sphere(world_anchor, GRIP_SEARCH_RADIUS, params, hits);
  eng::CollisionObject* best = nullptr;
  float best_d = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    eng::CollisionObject* body = grippable(hits[i].body);
    if (!body) continue;
    const float d = glm::length(body->global_position() - target.position);
    if (!best || d < best_d) {
      best = body;
      best_d = d;
    }
  }
  return best;
}

void CoopStreams::_apply_grip(int slot, int side, const StreamCheck::GripTarget& target, const Vector3& local_anchor,
                              const Vector3& local_normal, const Vector3& world_anchor, const Vector3& world_normal) {
  CoopSession* s = _session();
  Climber* c = s ? s->climber_at(slot) : nullptr;
  if (!c) return;
  HandGrip& hand = c->hands[static_cast<std::size_t>(side)];
  // May be empty. The hand still counts as gripping, and the world anchor and normal below come
  // from the host and need no body.
  hand.body = eng::Handle<eng::Node3D>(_resolve_grip(target, world_anchor));
  hand.local_anchor = local_anchor;
  hand.local_normal = local_normal;
  hand.anchor_world = world_anchor;
  hand.anchor_normal = world_normal;
  // Starts at the new anchor, so the distance from the previous hold does not show up as movement
  // of this one.
  hand.prev_anchor = world_anchor;
  hand.grip_time = 0.0f;
  hand.phase = HandGrip::GRIPPED;
  // Comes last, so listeners read a hand that is completely filled in.
  c->hand_gripped.emit(side, world_anchor);
}

// --- game start ----------------------------------------------------------------------------------------

void CoopStreams::on_game_started(const eng::Dictionary& info) {
  // Cleared even though a list may exist, because mech_hash builds only into an empty one and the
  // mechanisms may be those of an earlier climb.
  _mechs.clear();
  if (_net.is_inside_tree()) _mechs.build(*_net.tree());
  _buffer.clear();
  _queue.clear();
  world_sync_on = true;
  if (_net.is_client()) {
    // A missing hash, or one that is not an integer, leaves the sync on; on_world compares again
    // with each message and turns it off if needed.
    if (const eng::Variant* hash = info.get("mech_hash"); hash && hash->is_int() && hash->as_int() != _mechs.hash()) {
      eng::Log::warning("%s", std::string(MECH_WARNING));
      world_sync_on = false;
    }
  }
  // Makes the next send_lit send whatever is lit, changed or not.
  _last_lit.reset();
}

// Builds the list on demand, so the hash can be asked for before on_game_started has run.
std::int64_t CoopStreams::mech_hash() {
  if (_mechs.empty() && _net.is_inside_tree()) _mechs.build(*_net.tree());
  return _mechs.hash();
}

// Does not clear _connected, because the signal connections outlive the room: forgetting them
// would connect a climber twice when it is hooked again, and each event would go out double.
// Emptying _hooked is what silences them.
void CoopStreams::close() {
  _inputs = {};
  _buffer.clear();
  _queue.clear();
  _hooked.clear();
  _mechs.clear();
}

// --- what the team sends --------------------------------------------------------------------------------

void CoopStreams::send_text(std::string_view text, float seconds) {
  if (_members()) _net.send_to_members(H_TEXT, std::string(text), seconds, _now_tick());
}

// Carries no tick, unlike texts and effects: the client applies it as soon as it arrives, ahead of
// the delayed picture.
void CoopStreams::send_race(int phase, float time, int winner) {
  if (_members()) _net.send_to_members(H_RACE, phase, time, winner);
}

void CoopStreams::send_finale(const TeamSummary& summary) {
  if (_members()) _net.send_to_members(H_FINALE, summary_to_dict(summary));
}

void CoopStreams::send_team_cache(std::string_view cache_id, std::span<const int> slots) {
  if (_members()) _net.send_to_members(H_TEAM_CACHE, std::string(cache_id), std::vector<std::int32_t>(slots.begin(), slots.end()));
}

void CoopStreams::send_fx(std::string_view kind, const Vector3& point) {
  if (_members()) _net.send_to_members(H_FX, std::string(kind), point, _now_tick());
}

// The keys must match those summary_from_dict reads, since a missing one falls back to a default
// there or rejects the summary.
eng::Dictionary CoopStreams::summary_to_dict(const TeamSummary& summary) {
  Array cards;
  for (const TeamSummary::Card& c : summary.cards) {
    Array lines(c.lines.begin(), c.lines.end());
    cards.push_back(Dictionary{{"slot", c.slot}, {"name", c.name}, {"place", c.place}, {"time", c.time},
                               {"title", c.title}, {"desc", c.desc}, {"lines", lines}});
  }
  return Dictionary{{"mode", summary.mode}, {"winner", summary.winner}, {"time", summary.time}, {"cards", cards}};
}

// Rejects the whole summary for an unknown mode, more than four cards, or a card with an invalid
// place in the roster or the ranking. Other bad values are replaced or cut so that the finale can
// still be shown.
std::optional<TeamSummary> CoopStreams::summary_from_dict(const eng::Dictionary& d) {
  TeamSummary out;
  const auto mode = CoopWire::mode(d.value("mode").string_ref());
  if (!mode) return std::nullopt;
  out.mode = *mode;
  const std::int64_t winner = d.value("winner").as_int(-1);
  // A winner out of range means none: 7 becomes -1.
  out.winner = CoopWire::valid_slot(winner) ? static_cast<int>(winner) : -1;
  const double time = d.value("time").as_float(0.0);
  // Finiteness is tested first because std::max with NaN as its first argument returns NaN. A time
  // of -3.5 becomes 0.
  out.time = std::isfinite(time) ? std::max(time, 0.0) : 0.0;
  const Array& cards = d.value("cards").array_ref();
  if (cards.size() > 4) return std::nullopt;
  for (const eng::Variant& v : cards) {
    const Dictionary& c = v.dictionary_ref();
    TeamSummary::Card card;
    const std::int64_t slot = c.value("slot").as_int(-1);
    const std::int64_t place = c.value("place").as_int(0);
    // Roster places run from 0 to 3, rankings from 1 to 4. The defaults above, -1 and 0, lie just
    // outside, so a card lacking either key fails here.
    if (!CoopWire::valid_slot(slot) || place < 1 || place > 4) return std::nullopt;
    card.slot = static_cast<int>(slot);
    card.place = static_cast<int>(place);
    // Needs the checked slot for the default name: an empty name in slot 2 becomes "Игрок 3".
    card.name = CoopSession::clean_name(c.value("name").string_ref(), card.slot);
    const double t = c.value("time").as_float(-1.0);
    // -1 stands for no time. 0 is kept as a real time, while -5, NaN and infinity all become -1.
    card.time = std::isfinite(t) && t >= 0.0 ? t : -1.0;
    card.title = bounded(c.value("title"), MAX_CARD_TEXT);
    card.desc = bounded(c.value("desc"), MAX_CARD_TEXT);
    const Array& lines = c.value("lines").array_ref();
    // Surplus lines are left off and do not reject the card.
    for (std::size_t i = 0; i < lines.size() && i < MAX_CARD_LINES; ++i)
      card.lines.push_back(bounded(lines[i], MAX_CARD_TEXT));
    out.cards.push_back(std::move(card));
  }
  return out;
}

}  // namespace tez
