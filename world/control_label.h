// A world label whose text may name controls (keys, buttons): it keeps its PC wording as the
// node metadata "pc_text", sits in the group "control_text", and shows the touch-mode wording
// of it, rewritten by the touch-mode switch.
#pragma once

#include <string>

#include "core/i_control_text.h"
#include "engine/text/label_3d.h"

namespace tez {

class ControlLabel : public eng::Label3D, public IControlText {
 public:
  explicit ControlLabel(std::string name = "Label") : eng::Label3D(std::move(name)) {}

  // IControlText
  void set_control_text(const std::string& shown) override { text = shown; }
};

}  // namespace tez
