/*
 * Checks that sound names map to files in the audio folder, that unsuitable names map to an empty
 * string, and that loading reports failure through a null result and an error text.
 */
#include "engine/audio/sound_assets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using eng::SoundAssets;

TEST(SoundAssets, NamesMapIntoTheAudioFolderAndNothingElse) {
  EXPECT_EQ(SoundAssets::asset_name("ui_tap"), "audio/ui_tap.wav");
  for (const char* bad : {"", "../save", "a/b", "fire.wav", "ui tap", "\xd0\xb0", "x\n"})
    EXPECT_EQ(SoundAssets::asset_name(bad), "") << bad;
  EXPECT_EQ(SoundAssets::asset_name(std::string(65, 'a')), "");
}

TEST(SoundAssets, MissingSoundGivesNothing) {
  std::string error;
  EXPECT_EQ(SoundAssets::load("no_such_sound_here", &error), nullptr);
  EXPECT_FALSE(error.empty());
  // The error argument is optional, and a name with a path in it loads nothing.
  EXPECT_EQ(SoundAssets::load("../CMakeLists"), nullptr);
}

TEST(SoundAssets, LoadsAPackagedSound) {
  std::string error;
  auto s = SoundAssets::load("ui_tap", &error);
  ASSERT_NE(s, nullptr) << error;
  EXPECT_GT(s->frame_count(), 0u);
  EXPECT_EQ(s->channels(), 1);
  EXPECT_FALSE(s->is_looping());
}

}  // namespace
