// Per-climber cooldowns of a hazard that shoves climbers: climbers are kept as weak handles, so
// a climber that leaves the game never leaves a dangling entry; dead entries are dropped.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "player/climber.h"

namespace tez {

class HitCooldowns {
 public:
  // The value stored for the climber, or nullptr.
  double* find(const Climber* climber) {
    for (auto& [h, v] : _entries)
      if (h.refers_to(climber)) return &v;
    return nullptr;
  }
  void set(const Climber* climber, double value) {
    if (double* v = find(climber)) {
      *v = value;
      return;
    }
    prune();
    _entries.emplace_back(eng::Handle<Climber>(climber), value);
  }
  void erase(const Climber* climber) {
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [climber](const auto& e) { return e.first.refers_to(climber); }),
                   _entries.end());
  }
  // Drops the entries of climbers that are gone.
  void prune() {
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](const auto& e) { return !e.first.is_valid(); }),
                   _entries.end());
  }
  // Entries, dead ones included until the next prune.
  std::size_t size() const { return _entries.size(); }

 private:
  std::vector<std::pair<eng::Handle<Climber>, double>> _entries;
};

}  // namespace tez
