// Editing in a line edit: Cyrillic typed through text events, the code-point cap, caret keys,
// submit and focus loss.
#include "engine/ui/line_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/utf8.h"
#include "ui_fixture.h"

namespace {

using eng::InputEvent;
using eng::Key;
using eng::LineEdit;

class LineEditTest : public tez_test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    edit = layer->make_child<LineEdit>("Code");
    edit->set_rect(eng::Rect2(100, 100, 300, 40));
    edit->text_changed.connect([this](const std::string& t) { changes.push_back(t); });
  }
  LineEdit* edit = nullptr;
  std::vector<std::string> changes;
};

TEST_F(LineEditTest, CyrillicTypingAndEditingKeys) {
  EXPECT_TRUE(click(eng::Vector2(150, 120)));
  ASSERT_TRUE(edit->has_focus());
  EXPECT_TRUE(feed(InputEvent::make_text("Привет")));
  EXPECT_TRUE(feed(InputEvent::make_text(", мир")));
  EXPECT_EQ(edit->text(), "Привет, мир");
  EXPECT_EQ(edit->caret(), 11u);
  key(Key::BACKSPACE);  // one code point, two bytes
  EXPECT_EQ(edit->text(), "Привет, ми");
  key(Key::HOME);
  key(Key::DELETE);
  EXPECT_EQ(edit->text(), "ривет, ми");
  key(Key::RIGHT);
  feed(InputEvent::make_text("Ё"));
  EXPECT_EQ(edit->text(), "рЁивет, ми");
  key(Key::END);
  EXPECT_EQ(edit->caret(), eng::Utf8::length(edit->text()));
  // Control characters and bad bytes never land in the text.
  feed(InputEvent::make_text("a\nb\t\x01"));
  EXPECT_EQ(edit->text(), "рЁивет, миab");
  EXPECT_TRUE(eng::Utf8::is_valid(edit->text()));
  EXPECT_EQ(changes.size(), 6u);  // two typings, two erasures, Ё, "ab"
}

TEST_F(LineEditTest, MaxLengthCountsCodePointsAndNeverSplitsOne) {
  edit->max_length = 5;
  edit->grab_focus();
  feed(InputEvent::make_text("Щука"));
  feed(InputEvent::make_text("ЖЖЖ"));  // only one more fits
  EXPECT_EQ(edit->text(), "ЩукаЖ");
  EXPECT_EQ(changes.size(), 2u);
  feed(InputEvent::make_text("Я"));  // full: no change, no event
  EXPECT_EQ(edit->text(), "ЩукаЖ");
  EXPECT_EQ(changes.size(), 2u);
  edit->set_text("Длинный код");
  EXPECT_EQ(edit->text(), "Длинн");
}

TEST_F(LineEditTest, SubmitAndFocusLostCarryTheText) {
  std::vector<std::string> submitted, lost;
  edit->text_submitted.connect([&](const std::string& t) { submitted.push_back(t); });
  edit->focus_lost.connect([&](const std::string& t) { lost.push_back(t); });
  edit->grab_focus();
  feed(InputEvent::make_text("ABC1"));
  EXPECT_TRUE(key(Key::RETURN));
  EXPECT_EQ(submitted, std::vector<std::string>{"ABC1"});
  // Keys that type are taken while typing (they come again as text); others pass on.
  EXPECT_TRUE(key(Key::W));
  EXPECT_FALSE(key(Key::F1));
  // A press elsewhere ends the editing.
  click(eng::Vector2(700, 500));
  EXPECT_FALSE(edit->has_focus());
  EXPECT_EQ(lost, std::vector<std::string>{"ABC1"});
  // Without focus, text events are not taken.
  EXPECT_FALSE(feed(InputEvent::make_text("x")));
  EXPECT_EQ(edit->text(), "ABC1");
}

}  // namespace
