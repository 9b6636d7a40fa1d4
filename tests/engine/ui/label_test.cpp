// Label sizes: one line, line breaks, word wrap at the width with a minimum width, sizes that
// change every frame, and the theme's font size down a subtree with overrides.
#include "engine/ui/label.h"

#include <gtest/gtest.h>

#include "engine/ui/v_box_container.h"
#include "ui_fixture.h"

namespace {

using eng::Label;
using eng::Vector2;

class LabelTest : public tez_test::UiFixture {};

TEST_F(LabelTest, MinimumSizeFollowsTextSizeAndLines) {
  auto* label = layer->make_child<Label>("L", "Вершина");
  label->font_size = 20.0f;
  const Vector2 small = label->combined_minimum_size();
  EXPECT_GT(small.x, 40.0f);
  label->font_size = 40.0f;  // changed from one frame to the next
  const Vector2 big = label->combined_minimum_size();
  EXPECT_NEAR(big.x / small.x, 2.0f, 0.1f);
  label->text = "Вершина\nВершина";
  EXPECT_NEAR(label->combined_minimum_size().y, big.y * 2.0f, big.y * 0.4f);
  EXPECT_EQ(label->line_count(), 2);
}

TEST_F(LabelTest, WordWrapUsesTheWidthAndNeverGoesBelowTheMinimum) {
  auto* box = layer->make_child<eng::VBoxContainer>();
  box->set_size(Vector2(200, 10));
  auto* label = box->make_child<Label>("Help", "Держи ЛКМ или ПКМ, чтобы поймать уступ в полёте и не упасть");
  label->font_size = 18.0f;
  label->autowrap = true;
  label->wrap_min_width = 120.0f;
  layout();
  EXPECT_EQ(label->size().x, 200.0f);
  const int lines_200 = label->line_count();
  EXPECT_GE(lines_200, 3);
  for (const eng::TextLine& l : label->text_layout().lines) EXPECT_LE(l.width, 200.0f);
  // The box grew to the wrapped height.
  EXPECT_GE(box->size().y, label->text_layout().size.y);
  box->set_size(Vector2(50, 10));  // narrower than the minimum width: the box grows to 120
  layout();
  EXPECT_EQ(label->size().x, 120.0f);
  EXPECT_GT(label->line_count(), lines_200);
  for (const eng::TextLine& l : label->text_layout().lines) EXPECT_LE(l.width, 120.0f);
}

TEST_F(LabelTest, ThemeFontSizeAppliesDownTheSubtreeAndOverridesWin) {
  auto theme = eng::Theme::make();
  theme->font_size = 30.0f;
  theme->outline_size = 4.0f;
  auto* box = layer->make_child<eng::VBoxContainer>();
  box->set_theme(theme);
  auto* a = box->make_child<Label>("A", "a");
  auto* b = box->make_child<Label>("B", "b");
  b->font_size = 12.0f;
  auto* outside = layer->make_child<Label>("C", "c");
  EXPECT_EQ(a->resolved_font_size(), 30.0f);
  EXPECT_EQ(a->resolved_effects().outline_width, 4.0f);
  EXPECT_EQ(b->resolved_font_size(), 12.0f);
  EXPECT_EQ(outside->resolved_font_size(), *eng::Theme::fallback().font_size);
  a->overrides().font_size = 50.0f;
  EXPECT_EQ(a->resolved_font_size(), 50.0f);
}

}  // namespace
