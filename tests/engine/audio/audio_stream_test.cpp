/*
 * Checks how a stream handles loop regions and malformed input: ranges are clamped to the sound,
 * and a looped copy leaves its source unchanged.
 */
#include "engine/audio/audio_stream.h"

#include <gtest/gtest.h>

namespace {

using eng::AudioStream;

TEST(AudioStream, LoopedCopyLoopsTheWholeLengthAndLeavesTheOriginal) {
  AudioStream s(22050, 1, std::vector<std::int16_t>(22050 * 3 / 2, 7));
  auto loop = s.looped_copy();
  EXPECT_TRUE(loop->is_looping());
  EXPECT_TRUE(loop->loops_whole());
  EXPECT_EQ(loop->loop_begin(), 0u);
  EXPECT_EQ(loop->loop_end(), 33075u);  // 1.5 s times the rate
  EXPECT_EQ(loop->samples(), s.samples());
  EXPECT_FALSE(s.is_looping());
}

TEST(AudioStream, LoopRegionsAreKeptInsideTheSound) {
  // 21 samples in two channels make 10 whole frames, so a loop end of 99 is clamped to 10.
  AudioStream s(8000, 2, std::vector<std::int16_t>(21, 0));  // the odd sample is dropped
  EXPECT_EQ(s.frame_count(), 10u);
  s.set_loop(4, 99);
  EXPECT_EQ(s.loop_begin(), 4u);
  EXPECT_EQ(s.loop_end(), 10u);
  EXPECT_FALSE(s.loops_whole());
  s.set_loop(6, 6);  // empty: the whole sound
  EXPECT_TRUE(s.loops_whole());
  s.clear_loop();
  EXPECT_FALSE(s.is_looping());
  // An unusable rate and channel count yield an empty stream, whose length is 0 despite the zero
  // rate.
  AudioStream bad(0, 3, {1, 2, 3});
  EXPECT_EQ(bad.frame_count(), 0u);
  EXPECT_EQ(bad.length_seconds(), 0.0);
}

}  // namespace
