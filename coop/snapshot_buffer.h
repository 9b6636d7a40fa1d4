// A client's view of the host's clock and the climber snapshots and world states it has heard,
// so that it can pose everyone a fixed moment behind the host, through lost, early and late
// packets. The clock offset (host time minus local time) follows the earliest arrivals quickly
// and the later ones slowly, jumps when it is far off and otherwise slews gently.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace tez {

class SnapshotBuffer {
 public:
  static constexpr double INTERP_DELAY = 0.075;
  static constexpr std::size_t MAX_SNAPSHOTS = 40;
  static constexpr std::size_t MAX_WORLD = 20;
  // How far the goal moves toward an earlier and a later estimate, per packet.
  static constexpr double GOAL_EARLY = 0.25;
  static constexpr double GOAL_LATE = 0.02;
  // Off by more than this (s) the offset jumps; else it slews at most SLEW s per second.
  static constexpr double JUMP = 0.25;
  static constexpr double SLEW = 0.03;
  // Past the newest snapshot a pose runs on at most this long (s).
  static constexpr double MAX_EXTRAPOLATION = 0.1;

  struct Snapshot {
    double time = 0.0;
    std::map<int, std::vector<float>> slots;
    std::vector<float> ropes;
  };
  // The pair to pose from: a and b with the blend k between them, and the time run past b.
  struct Pose {
    const Snapshot* a = nullptr;
    const Snapshot* b = nullptr;
    double k = 0.0;
    double extra = 0.0;
  };
  using States = std::vector<std::vector<float>>;

  bool locked() const { return _locked; }
  double offset() const { return _offset; }
  double goal() const { return _goal; }
  // Host time minus local time the clock would use for an arrival now (0 before a lock).
  double estimate(double local_time) const { return _locked ? local_time + _offset : 0.0; }

  // A snapshot sent at host time `host_time` arrived at `local_time`: the clock learns from it,
  // and it is kept unless it is not newer than the newest kept. Answers whether it was kept.
  bool add(double host_time, double local_time, std::map<int, std::vector<float>> slots, std::vector<float> ropes);
  // One client tick of dt seconds: the offset moves toward the goal.
  void slew(double dt);
  double render_time(double local_time) const { return local_time + _offset - INTERP_DELAY; }
  // The pair for render time rt, trimming all but one snapshot older than it; none when empty.
  std::optional<Pose> pose(double rt);

  void add_world(double host_time, States states);
  // Takes every world state due by rt and answers the last of them.
  std::optional<States> take_world(double rt);

  // Buffers emptied and the clock unlocked.
  void clear();
  const std::deque<Snapshot>& snapshots() const { return _snaps; }
  std::size_t world_size() const { return _world.size(); }

 private:
  std::deque<Snapshot> _snaps;
  std::deque<std::pair<double, States>> _world;
  bool _locked = false;
  double _offset = 0.0;
  double _goal = 0.0;
};

}  // namespace tez
