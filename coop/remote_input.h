// One remote climber's controls on the host: the latest frame its client sent, and the presses
// found by comparing the client's press counters with the ones before. Each press acts in
// exactly one tick; a frame that stops coming goes still after a second.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "coop/stream_check.h"
#include "player/input/climb_input_frame.h"

namespace tez {

class RemoteInput {
 public:
  static constexpr double STALE_AFTER = 1.0;
  // A look origin farther than this from the climber (m) reads as none.
  static constexpr float MAX_LOOK_REACH = 20.0f;
  enum Press : int { JUMP = 0, RESPAWN, CHALK, CLIP, WARP, EMOTE };

  // A checked input dictionary arrived.
  void receive(const StreamCheck::Input& input);
  // One host tick of dt for a climber at `position`: the frame to push, with the pending
  // presses in it; none before the first frame.
  std::optional<ClimbInputFrame> feed(double dt, const eng::Vector3& position);

  bool has_frame() const { return _frame.has_value(); }
  double age() const { return _age; }

 private:
  std::optional<ClimbInputFrame> _frame;
  std::optional<std::array<std::int64_t, StreamCheck::COUNTERS>> _counters;
  std::array<bool, StreamCheck::COUNTERS> _pending{};
  int _emote_kind = ClimbInputFrame::EMOTE_SMART;
  double _age = 0.0;
};

// The client's side: every press of its own climber counted once, and the dictionary it sends.
class PressCounters {
 public:
  // Counts the presses of `frame` unless it was counted already; a clip press that was used on
  // something local (`clip_local`) moves no counter.
  void count(const ClimbInputFrame& frame, bool clip_local);
  bool counted(const ClimbInputFrame& frame) const { return frame.serial() == _last_serial; }
  // The frame as the host reads it: no one-shot keys, the counters and the latest emote kind.
  eng::Dictionary dict(const ClimbInputFrame& frame) const;

  const std::array<std::int64_t, StreamCheck::COUNTERS>& counters() const { return _counters; }
  int emote_kind() const { return _emote_kind; }

 private:
  std::array<std::int64_t, StreamCheck::COUNTERS> _counters{};
  int _emote_kind = ClimbInputFrame::EMOTE_NONE;
  std::uint64_t _last_serial = 0;
};

}  // namespace tez
