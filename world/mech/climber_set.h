// Climbers a mechanism remembers across ticks (a cycle's riders, a trip's hangers): weak
// handles, each climber once, in the order they were added. A climber that leaves the game
// leaves a dead entry that reads as nobody.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "engine/core/object.h"
#include "player/climber.h"

namespace tez {

class ClimberSet {
 public:
  // Adds the climber unless it is already in; whether it was new.
  bool add(Climber* climber) {
    if (!climber || contains(climber)) return false;
    _entries.emplace_back(climber);
    return true;
  }
  // Adds each climber not yet in, keeping their order.
  void add(std::span<Climber* const> climbers) {
    for (Climber* c : climbers) add(c);
  }
  bool contains(const Climber* climber) const {
    return std::any_of(_entries.begin(), _entries.end(), [climber](const auto& h) { return h.refers_to(climber); });
  }
  // Takes the climber out (and every dead entry with it).
  void remove(const Climber* climber) {
    std::erase_if(_entries, [climber](const auto& h) { return !h.get() || h.refers_to(climber); });
  }
  // Drops the entries of climbers that are gone.
  void prune() {
    std::erase_if(_entries, [](const auto& h) { return !h.get(); });
  }
  void clear() { _entries.clear(); }
  // No entry at all (dead entries count until pruned).
  bool empty() const { return _entries.empty(); }
  // The climbers still in the game, in order.
  std::vector<Climber*> live() const {
    std::vector<Climber*> out;
    out.reserve(_entries.size());
    for (const auto& h : _entries)
      if (Climber* c = h.get()) out.push_back(c);
    return out;
  }
  // The entries as stored, dead ones included.
  const std::vector<eng::Handle<Climber>>& handles() const { return _entries; }

 private:
  std::vector<eng::Handle<Climber>> _entries;
};

}  // namespace tez
