// Finding nodes of one class below a node, for tests that inspect what a builder made.
#pragma once

#include <vector>

#include "engine/scene/node.h"

namespace tez::test {

// The direct children of n that are a T, in child order.
template <class T>
std::vector<T*> children_of(const eng::Node* n) {
  std::vector<T*> out;
  for (const auto& c : n->children())
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

// Every node below n that is a T, depth first in child order.
template <class T>
std::vector<T*> descendants_of(const eng::Node* n) {
  std::vector<T*> out;
  for (const auto& c : n->children()) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (T* d : descendants_of<T>(c.get())) out.push_back(d);
  }
  return out;
}

}  // namespace tez::test
