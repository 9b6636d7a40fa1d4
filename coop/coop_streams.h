// The running side of the co-op network layer. The host feeds every remote climber from the
// input its client sends, and streams climber snapshots, mechanism states, lit camps and the
// climbers' events to the clients; a client poses everyone from the snapshots a fixed moment
// behind the host, replays the events when their moment comes, adopts the mechanisms' states
// and sends its own input with press counters. Everything a peer sends is checked first.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "coop/mech_list.h"
#include "coop/remote_input.h"
#include "coop/snapshot_buffer.h"
#include "coop/stream_check.h"
#include "coop/team_summary.h"
#include "engine/core/object.h"
#include "engine/core/variant.h"

namespace eng {
class Node3D;
}

namespace tez {

class Climber;
class CoopNet;
class CoopSession;

class CoopStreams {
 public:
  static constexpr int SNAP_EVERY = 4;
  static constexpr int WORLD_EVERY = 8;
  static constexpr int INPUT_EVERY = 2;
  static constexpr int LIT_EVERY = 120;
  // A remote grip target is taken as sent within this distance (m), else looked for nearby.
  static constexpr float GRIP_TRUST = 0.6f;
  static constexpr float GRIP_SEARCH_RADIUS = 0.18f;
  static constexpr int GRIP_SEARCH_HITS = 8;
  static constexpr float RING_REACH = 1.0f;
  // The finale's texts as a client takes them.
  static constexpr std::size_t MAX_CARD_TEXT = 160;
  static constexpr std::size_t MAX_CARD_LINES = 8;

  explicit CoopStreams(CoopNet& net);

  // The layer's calls of the streams.
  void register_calls();
  // One physics tick; `tick` is the tree's physics frame counter.
  void tick(std::uint64_t tick, double dt);
  void hook_climber(Climber* climber, int slot);
  void on_game_started(const eng::Dictionary& info);
  std::int64_t mech_hash();
  void close();

  double render_time() const { return _buffer.render_time(local_time()); }
  // Seconds of a monotonic clock; tests may set their own.
  std::function<double()> clock;
  double local_time() const;

  // What the climbing team and team caches ask to send (host with members only).
  void send_text(std::string_view text, float seconds);
  void send_race(int phase, float time, int winner);
  void send_finale(const TeamSummary& summary);
  void send_team_cache(std::string_view cache_id, std::span<const int> slots);
  void send_fx(std::string_view kind, const eng::Vector3& point);

  // The finale summary on the wire, and read back bounded.
  static eng::Dictionary summary_to_dict(const TeamSummary& summary);
  static std::optional<TeamSummary> summary_from_dict(const eng::Dictionary& dict);

  // --- state, for the layer and tests -----------------------------------------------------------
  const SnapshotBuffer& buffer() const { return _buffer; }
  const MechList& mechanisms() const { return _mechs; }
  bool world_sync() const { return world_sync_on; }
  std::size_t queued_events() const { return _queue.size(); }
  const PressCounters& counters() const { return _counters; }
  bool world_sync_on = true;

  // Host side.
  void on_input(int slot, const eng::Dictionary& dict);
  void send_snapshot(std::int64_t tick);
  void send_world(std::int64_t tick);
  void send_lit();
  // Client side.
  void on_snap(std::int64_t tick, const std::map<std::int32_t, std::vector<float>>& slots,
               const std::vector<float>& ropes);
  void on_world(std::int64_t tick, std::int64_t hash, const std::vector<std::vector<float>>& states);
  void client_frame(double dt);
  // Counts the own climber's presses (a clip on something local is used here) and every
  // second tick sends the input.
  void send_input(std::uint64_t tick);

 private:
  CoopSession* _session() const;
  bool _members() const;
  std::int64_t _now_tick() const;
  double _tick_rate() const;
  // Queues a timed event unless its tick lies far ahead or the queue is full.
  void _queue_at(std::int64_t tick, std::function<void()> apply);
  void _send_event(int slot, std::string_view name, eng::Array args);
  void _send_grip(Climber& climber, int slot, int side);
  void _apply_event(int slot, const std::string& name, const eng::Array& args);
  void _apply_grip(int slot, int side, const StreamCheck::GripTarget& target, const eng::Vector3& local_anchor,
                   const eng::Vector3& local_normal, const eng::Vector3& world_anchor,
                   const eng::Vector3& world_normal);
  eng::Node3D* _resolve_grip(const StreamCheck::GripTarget& target, const eng::Vector3& world_anchor) const;
  void _feed_inputs(double dt);
  std::vector<std::string> _lit_ids() const;

  struct Timed {
    double time = 0.0;
    std::function<void()> apply;
  };

  CoopNet& _net;
  std::array<RemoteInput, 4> _inputs;
  PressCounters _counters;
  SnapshotBuffer _buffer;
  std::deque<Timed> _queue;
  MechList _mechs;
  std::map<eng::ObjectId, int> _hooked;
  // Climbers whose signals are connected (never cleared: each is connected once).
  std::set<eng::ObjectId> _connected;
  std::optional<std::vector<std::string>> _last_lit;
};

}  // namespace tez
