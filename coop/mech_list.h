// The mechanisms both peers keep in step: every member of the group "mechanisms" that answers
// a network state (drop ropes aside, which every peer throws for itself), in the order of their
// keys "type|x|y|z" on a quarter-metre grid of their home points, and one hash over all keys
// that tells whether two peers built the same world.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/scene/node.h"

namespace eng {
class SceneTree;
}

namespace tez {

class INetState;

class MechList {
 public:
  static constexpr std::string_view GROUP = "mechanisms";

  static std::string key(std::string_view type, const eng::Vector3& home);

  // Builds the list from the tree's group as it stands now.
  void build(const eng::SceneTree& tree);
  void clear();
  bool empty() const { return _entries.empty(); }
  std::size_t size() const { return _entries.size(); }
  std::int64_t hash() const { return _hash; }
  const std::vector<std::string>& keys() const { return _keys; }

  // Each mechanism's state in list order (empty for one that is gone).
  std::vector<std::vector<float>> states() const;
  // State i to mechanism i, for as many as both have; gone ones and empty states are skipped.
  void apply(std::span<const std::vector<float>> states) const;

 private:
  struct Entry {
    eng::Handle<eng::Node> node;
    INetState* state = nullptr;
  };
  INetState* _alive(const Entry& entry) const;

  std::vector<Entry> _entries;
  std::vector<std::string> _keys;
  std::int64_t _hash = 0;
};

}  // namespace tez
