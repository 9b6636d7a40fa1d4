// A fingerprint of a built world, for checking that every build gives the same world node for
// node: one stable hash over every node below the world (its path, class, transform rounded to
// a millimetre and 1e-4, a body's layer and mask, a mesh's vertex count, a shape's size) and
// the number of nodes of each class.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace eng {
class Node;
}

namespace tez {

struct WorldCensus {
  std::uint64_t hash = 0;
  int nodes = 0;
  // Collision bodies of every kind, and drawn meshes (mesh instances and multimesh instances).
  int bodies = 0;
  int meshes = 0;
  // Nodes per class name.
  std::map<std::string, int> counts;

  // Counts every node below root (root itself left out).
  static WorldCensus of(const eng::Node& root);
  // One line per class, then the hash and the node count.
  std::string text() const;
  bool operator==(const WorldCensus&) const = default;
};

}  // namespace tez
