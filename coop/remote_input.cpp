/*
 * Carries button presses from a client to the host as running totals. PressCounters adds up the
 * presses of each new frame and sends the totals; RemoteInput::receive() compares them with the
 * previous ones and marks what rose, and feed() puts the marks into one tick's frame and clears
 * them. A total still shows a press when the input that first carried it never arrived.
 */
#include "coop/remote_input.h"

namespace tez {

void RemoteInput::receive(const StreamCheck::Input& input) {
  if (_counters) {
    // The first input only sets the baseline. A rise from 3 to 5 marks one press, not two, and a
    // negative earlier total marks none.
    for (std::size_t i = 0; i < StreamCheck::COUNTERS; ++i) {
      const std::int64_t before = (*_counters)[i];
      if (before >= 0 && input.counters[i] > before) _pending[i] = true;
    }
  }
  if (_pending[EMOTE]) _emote_kind = input.emote_kind != ClimbInputFrame::EMOTE_NONE ? input.emote_kind
                                                                                     : ClimbInputFrame::EMOTE_SMART;
  _frame = input.frame;
  _counters = input.counters;
  _age = 0.0;
}

std::optional<ClimbInputFrame> RemoteInput::feed(double dt, const eng::Vector3& position) {
  if (!_frame) return std::nullopt;
  _age += dt;
  ClimbInputFrame f = *_frame;
  // The stored frame is reused until a newer one arrives, so its one-shot fields are overwritten
  // from the marks each tick.
  f.jump_pressed = _pending[JUMP];
  f.respawn_pressed = _pending[RESPAWN];
  f.chalk_pressed = _pending[CHALK];
  f.clip_pressed = _pending[CLIP];
  f.warp_pressed = _pending[WARP];
  f.emote = _pending[EMOTE] ? _emote_kind : ClimbInputFrame::EMOTE_NONE;
  _pending.fill(false);
  if (_age > STALE_AFTER) {
    f.move = eng::Vector2(0.0f);
    f.move_world = eng::Vector3(0.0f);
    f.pull = false;
  }
  if (glm::length(f.look_origin - position) > MAX_LOOK_REACH) f.look_origin = eng::Vector3(0.0f);
  return f;
}

void PressCounters::count(const ClimbInputFrame& frame, bool clip_local) {
  // The same frame may be offered more than once; its serial keeps its presses from being counted
  // twice.
  if (frame.serial() == _last_serial) return;
  _last_serial = frame.serial();
  using P = RemoteInput::Press;
  _counters[P::JUMP] += frame.jump_pressed ? 1 : 0;
  _counters[P::RESPAWN] += frame.respawn_pressed ? 1 : 0;
  _counters[P::CHALK] += frame.chalk_pressed ? 1 : 0;
  _counters[P::WARP] += frame.warp_pressed ? 1 : 0;
  _counters[P::CLIP] += frame.clip_pressed && !clip_local ? 1 : 0;
  if (frame.emote != ClimbInputFrame::EMOTE_NONE) {
    ++_counters[P::EMOTE];
    _emote_kind = frame.emote;
  }
}

eng::Dictionary PressCounters::dict(const ClimbInputFrame& frame) const {
  eng::Dictionary d = frame.to_dict();
  for (std::string_view key : StreamCheck::COUNTER_KEYS) d.erase(key);
  eng::Dictionary n;
  for (std::size_t i = 0; i < StreamCheck::COUNTERS; ++i) n.set(StreamCheck::COUNTER_KEYS[i], _counters[i]);
  d.set("ek", _emote_kind);
  d.set("n", n);
  return d;
}

}  // namespace tez
