// A viewport shown by a control: its screen rectangle follows the control (scale included)
// and goes when the control hides; pointer events reach it in the viewport's pixels.
#include "engine/ui/viewport_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui_fixture.h"

namespace {

using eng::Rect2;
using eng::SubViewport;
using eng::Vector2;

class ViewportControlTest : public tez_test::UiFixture {};

TEST_F(ViewportControlTest, ScreenRectFollowsTheControlAndInputIsForwarded) {
  auto* vp = tree.root()->make_child<SubViewport>("Left");
  auto* view = layer->make_child<eng::ViewportControl>("LeftView");
  view->set_anchor(eng::Control::Side::RIGHT, 0.5f, true);  // offsets stay 0
  view->set_anchor(eng::Control::Side::BOTTOM, 1.0f, true);
  view->set_viewport(vp);
  layout();
  EXPECT_EQ(view->rect(), Rect2(0, 0, 400, 600));
  SubViewport::Rect r = vp->screen_rect();
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.width, 400);
  EXPECT_EQ(r.height, 600);
  // A half-scale layer shows it at half size.
  layer->scale = Vector2(0.5f, 0.5f);
  layer->offset = Vector2(10, 20);
  layout();
  r = vp->screen_rect();
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, 20);
  EXPECT_EQ(r.width, 200);
  layer->scale = Vector2(1, 1);
  layer->offset = Vector2(0, 0);
  layout();

  std::vector<Vector2> seen;
  view->forward_input = [&](const eng::InputEvent& ev) {
    seen.push_back(ev.position);
    return true;
  };
  EXPECT_TRUE(click(Vector2(100, 300)));
  ASSERT_EQ(seen.size(), 2u);
  // The viewport's image is the screen rectangle's size: the same pixels here.
  EXPECT_EQ(seen[0], Vector2(100, 300));
  EXPECT_FALSE(click(Vector2(600, 300)));  // the other half has nothing

  view->hide();
  layout();
  EXPECT_FALSE(vp->has_screen_rect());
  view->show();
  layout();
  EXPECT_TRUE(vp->has_screen_rect());
  view->queue_free();
  tree.flush_frees();
  EXPECT_FALSE(vp->has_screen_rect());
}

}  // namespace
