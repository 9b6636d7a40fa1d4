/*
 * Smooths the host clock from packet arrivals and keeps two queues that are read by render time.
 * add() moves only the goal, slew() then carries the offset toward it, and render_time() turns
 * that offset into the time that pose() and take_world() are asked for.
 */
#include "coop/snapshot_buffer.h"

#include <algorithm>
#include <cmath>

namespace tez {

bool SnapshotBuffer::add(double host_time, double local_time, std::map<int, std::vector<float>> slots,
                         std::vector<float> ropes) {
  const double e = host_time - local_time;
  if (!_locked) {
    _offset = _goal = e;
    _locked = true;
  } else {
    // From a goal of 10.00, an estimate of 10.04 raises it by 0.01, while 9.96 lowers it by only
    // 0.0008.
    _goal += (e > _goal ? GOAL_EARLY : GOAL_LATE) * (e - _goal);
  }
  // Checked after the clock has learned, so a repeated or late packet still counts there. The
  // strictly rising times let pose() stop at the first later snapshot.
  if (!_snaps.empty() && host_time <= _snaps.back().time) return false;
  _snaps.push_back(Snapshot{host_time, std::move(slots), std::move(ropes)});
  while (_snaps.size() > MAX_SNAPSHOTS) _snaps.pop_front();
  return true;
}

void SnapshotBuffer::slew(double dt) {
  const double d = _goal - _offset;
  if (std::fabs(d) > JUMP) {
    _offset = _goal;
  } else {
    const double step = SLEW * dt;
    _offset += std::clamp(d, -step, step);
  }
}

std::optional<SnapshotBuffer::Pose> SnapshotBuffer::pose(double rt) {
  if (_snaps.empty()) return std::nullopt;
  std::ptrdiff_t i0 = -1;
  for (std::size_t i = 0; i < _snaps.size(); ++i) {
    if (_snaps[i].time <= rt) i0 = static_cast<std::ptrdiff_t>(i);
    else break;
  }
  // Stops at i0 = 1, keeping one snapshot before a.
  while (i0 > 1) {
    _snaps.pop_front();
    --i0;
  }
  Pose p;
  if (i0 < 0) {
    p.a = p.b = &_snaps.front();
  } else if (static_cast<std::size_t>(i0) + 1 == _snaps.size()) {
    p.a = p.b = &_snaps.back();
    p.extra = std::clamp(rt - p.b->time, 0.0, MAX_EXTRAPOLATION);
  } else {
    p.a = &_snaps[static_cast<std::size_t>(i0)];
    p.b = &_snaps[static_cast<std::size_t>(i0) + 1];
    // With a at 10.00, b at 10.05 and rt 10.02, k is 0.4.
    p.k = std::clamp((rt - p.a->time) / std::max(p.b->time - p.a->time, 0.0001), 0.0, 1.0);
  }
  return p;
}

void SnapshotBuffer::add_world(double host_time, States states) {
  _world.emplace_back(host_time, std::move(states));
  while (_world.size() > MAX_WORLD) _world.pop_front();
}

std::optional<SnapshotBuffer::States> SnapshotBuffer::take_world(double rt) {
  std::optional<States> last;
  while (!_world.empty() && _world.front().first <= rt) {
    last = std::move(_world.front().second);
    _world.pop_front();
  }
  return last;
}

void SnapshotBuffer::clear() {
  _snaps.clear();
  _world.clear();
  _locked = false;
  _offset = _goal = 0.0;
}

}  // namespace tez
