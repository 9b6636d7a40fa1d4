// Anchors, offsets, presets and grow directions; modulate and scale through the tree.
#include "engine/ui/control.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/color_rect.h"
#include "ui_fixture.h"

namespace {

using eng::Control;
using eng::Rect2;
using eng::Vector2;
using tez_test::UiFixture;

// Checks how a control's rect follows from its anchors, offsets and minimum size, and how scale,
// modulate and visibility pass down to its children. The fixture's layer, 800 x 600 until a test
// calls set_view_size(), is the area the anchors refer to. Rects are read after layout(), and the
// drawing tests then render the layer into a Canvas and inspect its vertices.
class ControlTest : public UiFixture {};

struct PresetCase {
  Control::LayoutPreset preset;
  float margin;
  Rect2 expected;  // in an 800 x 600 layer, for a 100 x 40 minimum
};

// The margin pushes the box inward from the edges its preset touches: TOP_RIGHT with 10 gives x =
// 800 - 100 - 10 = 690, and CENTER_BOTTOM with 8 gives y = 600 - 40 - 8 = 552. FULL_RECT takes it
// off all four sides, so 20 leaves 760 x 560.
TEST_F(ControlTest, PresetsPlaceAMinimumSizedBoxAtTheirPlace) {
  using P = Control::LayoutPreset;
  const PresetCase cases[] = {
      {P::TOP_LEFT, 10, Rect2(10, 10, 100, 40)},      {P::TOP_RIGHT, 10, Rect2(690, 10, 100, 40)},
      {P::BOTTOM_LEFT, 0, Rect2(0, 560, 100, 40)},    {P::BOTTOM_RIGHT, 5, Rect2(695, 555, 100, 40)},
      {P::CENTER, 0, Rect2(350, 280, 100, 40)},       {P::CENTER_TOP, 24, Rect2(350, 24, 100, 40)},
      {P::CENTER_BOTTOM, 8, Rect2(350, 552, 100, 40)}, {P::FULL_RECT, 0, Rect2(0, 0, 800, 600)},
      {P::FULL_RECT, 20, Rect2(20, 20, 760, 560)},    {P::TOP_WIDE, 0, Rect2(0, 0, 800, 40)},
      {P::BOTTOM_WIDE, 0, Rect2(0, 560, 800, 40)},    {P::RIGHT_WIDE, 0, Rect2(700, 0, 100, 600)},
  };
  for (const PresetCase& c : cases) {
    auto* ctl = layer->make_child<Control>();
    ctl->custom_minimum_size = Vector2(100, 40);
    layout();
    // The minimum size is set before the preset here, while the next test sets it afterwards and
    // relies on the grow direction instead.
    ctl->set_anchors_and_offsets_preset(c.preset, c.margin);
    layout();
    EXPECT_EQ(ctl->rect(), c.expected) << "preset " << int(c.preset) << " margin " << c.margin << " got "
                                       << ctl->rect().position.x << "," << ctl->rect().position.y << " "
                                       << ctl->rect().size.x << "x" << ctl->rect().size.y;
    ctl->queue_free();
    tree.flush_frees();
  }
}

TEST_F(ControlTest, AnchoredBoxFollowsTheLayerSizeAndGrowsItsWayWhenTooSmall) {
  auto* ctl = layer->make_child<Control>();
  // No minimum is set yet, so the 60 x 20 set next has to be gained by growing: half of 60 goes to
  // either side of x = 400, giving 370.
  ctl->set_anchors_and_offsets_preset(Control::LayoutPreset::CENTER_TOP, 10);
  ctl->custom_minimum_size = Vector2(60, 20);
  layout();
  EXPECT_EQ(ctl->rect(), Rect2(370, 10, 60, 20));  // grows both ways about the centre
  ui->set_view_size(Vector2(1000, 500));
  layout();
  // The centre moves to 500, so x is 500 - 30 = 470; y stays 10 because the anchor is at the top.
  EXPECT_EQ(ctl->rect(), Rect2(470, 10, 60, 20));

  auto* right = layer->make_child<Control>();
  right->set_anchors_and_offsets_preset(Control::LayoutPreset::TOP_RIGHT);
  right->custom_minimum_size = Vector2(80, 30);  // larger than when the preset was set
  layout();
  EXPECT_EQ(right->rect(), Rect2(920, 0, 80, 30));  // grows leftward from the right edge

  right->set_grow_direction(Control::GrowDirection::END, Control::GrowDirection::END);
  layout();
  // Growing toward the end starts at the anchored edge, so the box lies wholly beyond the 1000
  // wide layer. Layout does not pull it back in.
  EXPECT_EQ(right->rect().position.x, 1000.0f);
}

TEST_F(ControlTest, SetPositionAndSizeKeepAnchorsAndMoveOffsets) {
  auto* ctl = layer->make_child<Control>();
  ctl->set_anchors_preset(Control::LayoutPreset::BOTTOM_RIGHT);
  ctl->set_position(Vector2(600, 500));
  ctl->set_size(Vector2(150, 70));
  layout();
  EXPECT_EQ(ctl->rect(), Rect2(600, 500, 150, 70));
  // Offsets are measured from the anchor, which is the right edge here: 600 - 800 = -200. Keeping
  // that offset is what gives 900 - 200 = 700 after the resize.
  EXPECT_FLOAT_EQ(ctl->offset(Control::Side::LEFT), -200.0f);
  ui->set_view_size(Vector2(900, 700));
  layout();
  EXPECT_EQ(ctl->rect(), Rect2(700, 600, 150, 70));  // stays at the bottom right corner
}

TEST_F(ControlTest, ScaleAboutPivotAndModulateApplyToTheSubtree) {
  auto* parent = layer->make_child<eng::ColorRect>("P", eng::Color(1, 1, 1, 1));
  parent->set_position(Vector2(100, 100));
  parent->set_size(Vector2(200, 100));
  parent->pivot_offset = Vector2(100, 50);
  parent->scale = Vector2(2, 2);
  parent->modulate = eng::Color(1, 0.5f, 1, 0.5f);
  parent->self_modulate = eng::Color(0, 0, 0, 1);
  auto* child = parent->make_child<eng::ColorRect>("C", eng::Color(1, 1, 1, 1));
  child->set_position(Vector2(10, 10));
  child->set_size(Vector2(20, 20));
  layout();
  // The parent doubles about its centre (200, 150): its rect spans 0..400 x 50..250.
  EXPECT_EQ(parent->global_rect(), Rect2(0, 50, 400, 200));
  // The child is scaled about the parent's pivot, not its own corner: its unscaled corner (110,
  // 110) goes to 200 + 2 * (110 - 200) = 20 and 150 + 2 * (110 - 150) = 70.
  EXPECT_EQ(child->global_rect(), Rect2(20, 70, 40, 40));

  eng::Canvas canvas;
  layer->draw(canvas);
  ASSERT_FALSE(canvas.vertices().empty());
  // The parent's own fill takes its self modulate; the child only the subtree modulate.
  bool parent_black = false, child_tinted = false;
  for (const auto& v : canvas.vertices()) {
    if (v.color.a <= 0.0f) continue;
    // White times modulate (1, 0.5, 1, 0.5) times self modulate (0, 0, 0, 1) is black at alpha
    // 0.5. The exact comparison works because these values have exact float forms.
    if (v.color.r == 0 && v.color.g == 0 && v.color.a == 0.5f) parent_black = true;
    if (v.color.r == 1 && v.color.g == 0.5f && v.color.a == 0.5f) {
      child_tinted = true;
      // The child spans x = 20..60 on screen, with one pixel of slack at either end, so this also
      // shows that the scale reaches the drawn vertices.
      EXPECT_GE(v.position.x, 19.0f);
      EXPECT_LE(v.position.x, 61.0f);
    }
  }
  EXPECT_TRUE(parent_black);
  EXPECT_TRUE(child_tinted);
}

TEST_F(ControlTest, HiddenParentHidesTheSubtree) {
  auto* parent = layer->make_child<eng::ColorRect>();
  parent->set_size(Vector2(50, 50));
  auto* child = parent->make_child<eng::ColorRect>();
  child->set_size(Vector2(10, 10));
  parent->hide();
  // The child itself was not hidden; the answer comes from its ancestors.
  EXPECT_FALSE(child->is_visible_in_tree());
  eng::Canvas canvas;
  layer->draw(canvas);
  EXPECT_TRUE(canvas.empty());
  // Shown again first, so that the layer's own flag is the one thing left that can hide the child.
  parent->show();
  layer->visible = false;
  EXPECT_FALSE(child->is_visible_in_tree());
}

}  // namespace
