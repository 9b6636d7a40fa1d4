// How each container places its children: odd sizes, hidden children, expand ratios,
// alignment, wrapping, grids, margins, centring, panels that fit their content and scrolling.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/flow_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"
#include "ui_fixture.h"

namespace {

using eng::Control;
using eng::Rect2;
using eng::Vector2;

// Pins down the layout arithmetic of the box, margin, center, panel, flow, grid and scroll
// containers with sizes small enough to work out by hand. A test makes a container of a set size
// with container(), fills it through child(), changes fields directly and then calls layout()
// before reading the rects. After a later change to a size or a minimum it calls layout() again,
// since the rects it compares come from that pass. The expected numbers depend on the order in
// which the children were added.
class ContainerTest : public tez_test::UiFixture {
 protected:
  template <class T>
  T* container(Vector2 size) {
    auto* c = layer->make_child<T>();
    c->set_size(size);
    return c;
  }
  // The default flags are fill without expand, so such a child spans the room it is given but
  // claims no share of the spare length. Tests pass SIZE_EXPAND_FILL on the axis that should
  // stretch.
  static Control* child(Control* parent, Vector2 min, unsigned hflags = Control::SIZE_FILL,
                        unsigned vflags = Control::SIZE_FILL) {
    auto* c = parent->make_child<Control>();
    c->custom_minimum_size = min;
    c->size_flags_horizontal = hflags;
    c->size_flags_vertical = vflags;
    return c;
  }
};

// Half of 101 is 50.5, so the shared edge has to be rounded once and used by both children;
// rounding two widths separately could leave a gap or run past 101.
TEST_F(ContainerTest, HBoxSplitsAnOddWidthBetweenExpandersWithoutGapsAndSkipsHiddenChildren) {
  auto* box = container<eng::HBoxContainer>(Vector2(101, 30));
  box->separation = 0.0f;
  Control* a = child(box, Vector2(10, 10), Control::SIZE_EXPAND_FILL);
  // Far wider than the box on purpose: if a hidden child still counted, the minimum width below
  // would be 520 instead of 10 + 10 = 20.
  Control* hidden = child(box, Vector2(500, 10));
  hidden->hide();
  Control* b = child(box, Vector2(10, 10), Control::SIZE_EXPAND_FILL);
  layout();
  EXPECT_EQ(a->rect().position.x, 0.0f);
  EXPECT_EQ(a->rect().end().x, b->rect().position.x);  // no gap, no overlap
  EXPECT_EQ(b->rect().end().x, 101.0f);
  EXPECT_LE(std::abs(a->size().x - b->size().x), 1.0f);
  EXPECT_EQ(a->size().y, 30.0f);  // fills across
  EXPECT_EQ(box->combined_minimum_size(), Vector2(20, 10));
}

TEST_F(ContainerTest, VBoxStretchRatiosAndMinimumsOfExpanders) {
  auto* box = container<eng::VBoxContainer>(Vector2(50, 310));
  box->separation = 10.0f;
  Control* fixed = child(box, Vector2(0, 40));
  Control* one = child(box, Vector2(0, 0), Control::SIZE_FILL, Control::SIZE_EXPAND_FILL);
  Control* three = child(box, Vector2(0, 0), Control::SIZE_FILL, Control::SIZE_EXPAND_FILL);
  // The other expander keeps the default ratio, and the expected 1 : 3 split relies on that
  // default being 1.
  three->size_flags_stretch_ratio = 3.0f;
  layout();
  // 310 - 40 - 2 * 10 = 250 to share 1 : 3.
  EXPECT_EQ(fixed->rect(), Rect2(0, 0, 50, 40));
  // It starts at 40 + 10 = 50 and would end at 112.5. That edge rounds to 113, which makes the
  // height 63.
  EXPECT_EQ(one->rect(), Rect2(0, 50, 50, 63));  // 62.5 rounded at its edges
  EXPECT_EQ(three->rect().end().y, 310.0f);
  // An expander whose share is under its minimum keeps the minimum; the other takes the rest.
  one->custom_minimum_size = Vector2(0, 200);
  layout();
  EXPECT_EQ(one->size().y, 200.0f);
  // The 200 minimum comes out of the 250 first, so 50 is left, starting at 50 + 200 + 10 = 260.
  EXPECT_EQ(three->rect(), Rect2(0, 260, 50, 50));
}

TEST_F(ContainerTest, BoxAlignmentAndShrinkFlagsAcross) {
  struct Case {
    eng::BoxContainer::Alignment alignment;
    float first_x;
  };
  // The two children take 30 of the 100, and neither expands, so 70 is spare: none of it goes
  // before the first child for BEGIN, half (35) for CENTER and all of it for END.
  for (const Case& c : {Case{eng::BoxContainer::Alignment::BEGIN, 0.0f}, Case{eng::BoxContainer::Alignment::CENTER, 35.0f},
                        Case{eng::BoxContainer::Alignment::END, 70.0f}}) {
    auto* box = container<eng::HBoxContainer>(Vector2(100, 20));
    box->separation = 0.0f;
    box->alignment = c.alignment;
    Control* a = child(box, Vector2(15, 5), Control::SIZE_FILL, Control::SIZE_SHRINK_CENTER);
    child(box, Vector2(15, 5), Control::SIZE_FILL, Control::SIZE_SHRINK_END);
    layout();
    EXPECT_EQ(a->rect().position.x, c.first_x);
    EXPECT_EQ(a->rect(), Rect2(c.first_x, 7, 15, 5));  // floor((20 - 5) / 2)
    // SIZE_SHRINK_END puts the 5 high child against the far edge: 20 - 5 = 15.
    EXPECT_EQ(static_cast<Control*>(box->child(1))->rect().position.y, 15.0f);
    // The free is queued, so it is flushed here to have the box gone before the next case adds its
    // own to the same layer.
    box->queue_free();
    tree.flush_frees();
  }
}

TEST_F(ContainerTest, MarginCenterAndPanelContainer) {
  auto* margin = container<eng::MarginContainer>(Vector2(200, 100));
  // The indices run left, top, right, bottom. The inner rect shows it: it starts at (10, 5) and is
  // 200 - 10 - 20 = 170 by 100 - 5 - 15 = 80.
  margin->margin[0] = 10;
  margin->margin[1] = 5;
  margin->margin[2] = 20;
  margin->margin[3] = 15;
  Control* inner = child(margin, Vector2(30, 30));
  auto* center = container<eng::CenterContainer>(Vector2(101, 51));
  Control* centred = child(center, Vector2(20, 10));
  auto* panel = container<eng::PanelContainer>(Vector2(500, 500));
  eng::StyleBox box = eng::StyleBox::flat(eng::Color(0, 0, 0, 1));
  box.set_content_margin_all(8);
  panel->style = box;
  Control* content = child(panel, Vector2(60, 20));
  layout();
  EXPECT_EQ(inner->rect(), Rect2(10, 5, 170, 80));
  EXPECT_EQ(margin->combined_minimum_size(), Vector2(60, 50));
  // The exact centre would be (40.5, 20.5); the position is floored to whole pixels.
  EXPECT_EQ(centred->rect(), Rect2(40, 20, 20, 10));
  EXPECT_EQ(content->rect(), Rect2(8, 8, 484, 484));
  // Until this call the panel keeps its 500 x 500 and stretches the content to 484. Afterwards it
  // is the content minimum plus 8 on both sides: 60 + 16 = 76 by 20 + 16 = 36.
  panel->reset_size();  // shrinks to its content
  layout();
  EXPECT_EQ(panel->size(), Vector2(76, 36));
  EXPECT_EQ(content->rect(), Rect2(8, 8, 60, 20));
}

TEST_F(ContainerTest, FlowWrapsAtTheWidthWithGaps) {
  auto* flow = container<eng::FlowContainer>(Vector2(100, 10));
  flow->h_separation = 5.0f;
  flow->v_separation = 3.0f;
  std::vector<Control*> kids;
  for (float w : {40.0f, 40.0f, 40.0f, 95.0f, 10.0f}) kids.push_back(child(flow, Vector2(w, 10 + w / 10)));
  // If it were counted, 95 + 5 + 10 = 110 would overflow the third row and make a fourth line.
  kids[4]->hide();
  layout();
  // 40 + 5 + 40 = 85 fits, a third 40 does not; 95 takes a row of its own.
  EXPECT_EQ(flow->line_count(), 3);
  EXPECT_EQ(kids[1]->rect(), Rect2(45, 0, 40, 14));
  EXPECT_EQ(kids[2]->rect(), Rect2(0, 17, 40, 14));
  EXPECT_EQ(kids[3]->rect(), Rect2(0, 34, 95, 19.5f));
  // The minimum width is that of the widest visible child, while the height is that of the rows as
  // wrapped at the current width, so it depends on the last layout.
  EXPECT_EQ(flow->combined_minimum_size(), Vector2(95, 14 + 3 + 14 + 3 + 19.5f));
  flow->set_size(Vector2(200, 10));
  layout();
  // At 200 the three 40s fit in 130, but adding 5 + 95 gives 230, so the wide child still wraps.
  EXPECT_EQ(flow->line_count(), 2);
}

TEST_F(ContainerTest, GridColumnsRowsAndExpandingColumn) {
  auto* grid = container<eng::GridContainer>(Vector2(200, 100));
  grid->columns = 3;
  grid->h_separation = 4.0f;
  grid->v_separation = 2.0f;
  std::vector<Control*> k;
  k.push_back(child(grid, Vector2(10, 10)));
  k.push_back(child(grid, Vector2(30, 12), Control::SIZE_EXPAND_FILL));
  k.push_back(child(grid, Vector2(20, 8)));
  k.push_back(child(grid, Vector2(25, 5)));
  layout();
  // A column is as wide as its widest cell and a row as high as its tallest: 25 comes from the
  // fourth child, which wraps into column 0, and 8 is two gaps of 4.
  EXPECT_EQ(grid->combined_minimum_size(), Vector2(25 + 30 + 20 + 8, 12 + 5 + 2));
  EXPECT_EQ(k[0]->rect(), Rect2(0, 0, 25, 12));
  // The middle column takes the spare 200 - 83 = 117.
  EXPECT_EQ(k[1]->rect(), Rect2(29, 0, 147, 12));
  // The column after the expanding one is pushed along: 29 + 147 + 4 = 180. No row expands, so the
  // rows keep heights 12 and 5 although the grid is 100 high.
  EXPECT_EQ(k[2]->rect(), Rect2(180, 0, 20, 12));
  EXPECT_EQ(k[3]->rect(), Rect2(0, 14, 25, 5));
}

TEST_F(ContainerTest, ScrollShowsATallListAndScrollsToTheFocusedRow) {
  auto* scroll = container<eng::ScrollContainer>(Vector2(120, 100));
  auto* list = scroll->make_child<eng::VBoxContainer>();
  list->separation = 0.0f;
  std::vector<Control*> rows;
  for (int i = 0; i < 10; ++i) {
    rows.push_back(child(list, Vector2(0, 30)));
    rows.back()->focus_mode = Control::FocusMode::ALL;
  }
  layout();
  // The content can scroll, so its 300 height must not become the minimum height of the scroll
  // container.
  EXPECT_EQ(scroll->combined_minimum_size().y, 0.0f);
  EXPECT_EQ(list->rect(), Rect2(0, 0, 120, 300));
  EXPECT_EQ(scroll->max_scroll(), 200.0f);
  // The wheel over it scrolls (down is negative steps).
  feed(eng::InputEvent::make_mouse_motion(Vector2(60, 50), Vector2(0)));
  // The wheel event carries steps but no position, so the motion fed before it is what puts the
  // pointer over the list.
  EXPECT_TRUE(feed(eng::InputEvent::make_mouse_wheel(Vector2(0, -1))));
  EXPECT_EQ(scroll->scroll_vertical(), 48.0f);
  EXPECT_EQ(list->rect().position.y, -48.0f);
  scroll->set_scroll_vertical(1000.0f);
  // The request is clamped to the content height less the window height: 300 - 100 = 200.
  EXPECT_EQ(scroll->scroll_vertical(), 200.0f);
  // Focus moving to a row out of sight brings it in.
  scroll->set_scroll_vertical(0.0f);
  rows[6]->grab_focus();
  EXPECT_EQ(scroll->scroll_vertical(), 110.0f);  // row 6 spans 180..210, bottom at 100
  // Clipped rows are not hit outside the window.
  layout();
  // With the list scrolled by 110, y = 150 falls on content y = 260, inside row 8 (240..270). Only
  // the clip at the window's bottom edge, 100, keeps that row from being hit.
  EXPECT_EQ(ui->control_at(Vector2(60, 150)), nullptr);
}

}  // namespace
