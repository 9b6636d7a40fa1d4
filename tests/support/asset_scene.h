// A small headless GL scene (see GlTestScene) that reads the game's own assets from the source
// tree: a picture of a given size and shadow map, and the font service ahead of the renderer
// where the pictures hold text (labels, plaques, signs).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>

#include "engine/text/font_service.h"
#include "tests/support/gl_test_scene.h"

namespace tez::test {

class AssetScene : public eng::GlTestScene {
 protected:
  AssetScene(int w, int h, int shadow_map, bool with_fonts) : _with_fonts(with_fonts) {
    width = w;
    height = h;
    shadow_map_size = shadow_map;
  }

  static void SetUpTestSuite() {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    eng::GlTestScene::SetUpTestSuite();
  }
  void SetUp() override {
    if (_with_fonts) {
      std::string error;
      auto made = eng::FontService::create_default(&error);
      ASSERT_NE(made, nullptr) << error;
      fonts = tree.add_service(std::move(made));
    }
    eng::GlTestScene::SetUp();
  }

  eng::FontService* fonts = nullptr;

 private:
  bool _with_fonts;
};

}  // namespace tez::test
