// The marks the world puts on its bodies as node metadata ("ice", "hoist_car", "hot",
// "tuck_hint"): a tag is present with any value other than false or nil.
#pragma once

#include <string>

#include "engine/scene/node.h"

namespace tez {

class NodeTag {
 public:
  NodeTag() = delete;

  static bool has(const eng::Node& node, const std::string& key) {
    if (!node.has_meta(key)) return false;
    const eng::Variant& v = node.get_meta(key);
    return !(v.is_bool() && !v.as_bool()) && !v.is_nil();
  }
};

}  // namespace tez
