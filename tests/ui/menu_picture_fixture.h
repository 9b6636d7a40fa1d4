// The menu fixture drawing for real: a headless GL context per suite and a 1280 x 720 GL
// renderer over a plain sky, added before the menu layer, with frames drawn and read back
// into pictures under /tmp.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/render/image.h"
#include "tests/ui/menu_fixture.h"
#include "tests/ui/ui_picture.h"

namespace tez::test {

class MenuPictureFixture : public UiPicture<MenuFixture> {
 public:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(add_sky_renderer(tree, int(W), int(H)));
    MenuFixture::SetUp();
  }
  // Draws n frames and reads the picture back, saved as /tmp/<name> when named.
  eng::Image shot(const std::string& name, int n = 1) {
    frames(double(n) / 60.0);
    return picture(name);
  }
};

}  // namespace tez::test
