// A world label in the group "control_text" whose text names controls. It keeps its PC
// wording as the node metadata "pc_text"; on a touch-mode switch it is handed that wording
// rewritten for the mode in force.
#pragma once

#include <string>

namespace tez {

class IControlText {
 public:
  virtual ~IControlText() = default;
  // Show this text in place of the current one.
  virtual void set_control_text(const std::string& text) = 0;
};

}  // namespace tez
