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

  // Widest the text may be (m; 0: any width): a longer wording gets smaller letters, down
  // from full_pixel_size, whenever it is shown (measured where a font service lays it out).
  float fit_width = 0.0f;
  float full_pixel_size = 0.0f;
  // Sets the letter size for the text now shown.
  void fit();

  // IControlText
  void set_control_text(const std::string& shown) override {
    text = shown;
    fit();
  }
};

}  // namespace tez
