// The overlay fixture drawing for real: a headless GL context per suite and a 1280 x 720 GL
// renderer over a plain sky, added before the interface service, with frames drawn and read
// back into pictures under /tmp.
#pragma once

#include <string>

#include "engine/render/image.h"
#include "tests/ui/hud_fixture.h"
#include "tests/ui/ui_picture.h"

namespace tez::test {

class HudPictureFixture : public UiPicture<HudFixture> {
 public:
  void add_services() override { add_sky_renderer(scene.tree, int(W), int(H)); }
  // Draws n frames and reads the picture back, saved as /tmp/<name>.
  eng::Image shot(const std::string& name, int n = 1) {
    frames(n);
    return picture(name);
  }
};

}  // namespace tez::test
