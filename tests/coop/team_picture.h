// The team's headless pictures: the figure pictures' set-up, with the fonts that name tags,
// bubbles and labels need and a renderer on the scene's tree.
#pragma once

#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "tests/player/figure_picture.h"

namespace tez::test {

class TeamPictureTest : public FigurePictureTest {
 protected:
  // Fonts and a renderer of that size on the tree; none, with a failure noted, when either
  // cannot be made.
  static eng::Renderer* add_picture(eng::SceneTree& tree, int width, int height) {
    std::string error;
    auto fonts = eng::FontService::create_default(&error);
    EXPECT_NE(fonts, nullptr) << error;
    if (!fonts) return nullptr;
    tree.add_service(std::move(fonts));
    return add_renderer(tree, width, height, 1024);
  }
};

}  // namespace tez::test
