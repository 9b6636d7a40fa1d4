/*
 * Builds WAV files byte by byte in memory and checks what the reader makes of them. The helpers
 * append little-endian fields to a byte vector, and wav() joins them into a complete file, with
 * room for extra chunks before the data. The tests cover sample conversion, chunk skipping,
 * sampler loops, refusal of broken files and random damage.
 */
#include "engine/audio/wav_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using eng::WavReader;

// Low byte first, as WAV requires: 0x1234 is stored as 34 12.
void put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
// Copies exactly four characters without a terminator, so the text must have at least four.
void tag(std::vector<std::uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }

// A WAV file with one fmt chunk, optional extra chunks before the data, and the data bytes.
std::vector<std::uint8_t> wav(unsigned format, unsigned channels, unsigned rate, unsigned bits,
                              const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& extra = {}) {
  std::vector<std::uint8_t> b;
  tag(b, "RIFF");
  // A placeholder for the RIFF size, filled in once the total length is known. That size leaves
  // out the first 8 bytes, the tag and the field itself.
  put32(b, 0);
  tag(b, "WAVE");
  tag(b, "fmt ");
  put32(b, 16);
  put16(b, format);
  put16(b, channels);
  put32(b, rate);
  // Bytes per second, then bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
  put32(b, rate * channels * bits / 8);
  put16(b, channels * bits / 8);
  put16(b, bits);
  b.insert(b.end(), extra.begin(), extra.end());
  tag(b, "data");
  put32(b, std::uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  const std::uint32_t riff = std::uint32_t(b.size() - 8);
  std::memcpy(b.data() + 4, &riff, 4);
  return b;
}

std::vector<std::uint8_t> pcm16(std::initializer_list<int> v) {
  std::vector<std::uint8_t> b;
  // Going through the 16-bit types keeps the two's complement pattern: -32768 becomes 0x8000,
  // stored as 00 80.
  for (int x : v) put16(b, unsigned(std::uint16_t(std::int16_t(x))));
  return b;
}

TEST(WavReader, DecodesEachSampleFormatTo16Bit) {
  std::vector<std::uint8_t> f32;
  for (float f : {0.5f, -1.0f, 2.0f}) {
    std::uint32_t u;
    // Copies the bits of the float, since a cast would convert its value.
    std::memcpy(&u, &f, 4);
    put32(f32, u);
  }
  // 8-bit samples are unsigned around 128, so 255 becomes 127 << 8. 24-bit samples lose their
  // lowest byte: 0x123400 becomes 0x1234. Floats are scaled by 32767 and clipped: 0.5 gives
  // 16383.5, rounded to 16384, and 2.0 stops at 32767.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    std::vector<std::int16_t> expected;
  } cases[] = {
      {"16-bit", wav(1, 1, 22050, 16, pcm16({0, 1000, -32768, 32767})), {0, 1000, -32768, 32767}},
      {"8-bit", wav(1, 1, 22050, 8, {128, 255, 0}), {0, 127 << 8, -32768}},
      {"24-bit", wav(1, 1, 22050, 24, {0x00, 0x34, 0x12, 0xFF, 0xFF, 0xFF}), {0x1234, -1}},
      {"float, clipped", wav(3, 1, 22050, 32, f32), {16384, -32767, 32767}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto s = WavReader::parse(c.file.data(), c.file.size(), &error);
    ASSERT_TRUE(s) << c.what << ": " << error;
    EXPECT_EQ(s->samples(), c.expected) << c.what;
    EXPECT_EQ(s->sample_rate(), 22050);
    EXPECT_FALSE(s->is_looping());
  }
}

TEST(WavReader, StereoFramesAndSkippedChunks) {
  std::vector<std::uint8_t> list;
  tag(list, "LIST");
  put32(list, 3);  // odd length: padded to 4
  // The last byte is padding that the chunk size does not count. A reader that advanced by only 3
  // would miss the data tag that follows.
  list.insert(list.end(), {'a', 'b', 'c', 0});
  const auto file = wav(1, 2, 44100, 16, pcm16({1, 2, 3, 4, 5, 6}), list);
  auto s = WavReader::parse(file.data(), file.size());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->channels(), 2);
  EXPECT_EQ(s->frame_count(), 3u);
  EXPECT_NEAR(s->length_seconds(), 3.0 / 44100, 1e-12);
}

TEST(WavReader, ReadsTheForwardLoopOfASamplerChunk) {
  std::vector<std::uint8_t> smpl;
  tag(smpl, "smpl");
  // Nine 32-bit fields take 36 bytes, and the single loop entry adds six more, or 24 bytes.
  put32(smpl, 36 + 24);
  for (int i = 0; i < 7; ++i) put32(smpl, 0);
  put32(smpl, 1);  // one loop
  put32(smpl, 0);
  put32(smpl, 0);  // cue id
  put32(smpl, 0);  // forward
  put32(smpl, 2);  // first frame
  put32(smpl, 4);  // last frame, inclusive
  put32(smpl, 0);
  put32(smpl, 0);
  const auto file = wav(1, 1, 8000, 16, pcm16({0, 1, 2, 3, 4, 5, 6}), smpl);
  auto s = WavReader::parse(file.data(), file.size());
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->is_looping());
  EXPECT_EQ(s->loop_begin(), 2u);
  // The file's last frame, 4, is inclusive while loop_end() is exclusive, hence 5.
  EXPECT_EQ(s->loop_end(), 5u);
}

TEST(WavReader, RefusesBrokenFiles) {
  const auto good = wav(1, 1, 22050, 16, pcm16({1, 2, 3, 4}));
  // The intact file has 44 header bytes and 8 data bytes. Cutting at 12 leaves only the RIFF
  // header, at 36 it ends after the fmt chunk, and at 44 the data chunk has its header but no
  // samples.
  auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"not RIFF", std::vector<std::uint8_t>(64, 'x')},
      {"header only", cut(12)},
      {"no data chunk", cut(36)},
      {"no samples", cut(44)},
      {"unsupported format", wav(2, 1, 22050, 4, {1, 2})},
      {"six channels", wav(1, 6, 22050, 16, pcm16({1, 2, 3, 4, 5, 6}))},
      {"zero rate", wav(1, 1, 0, 16, pcm16({1}))},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(WavReader::parse(c.file.data(), c.file.size(), &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // A data chunk that claims more than the file holds keeps the whole frames there are.
  auto s = WavReader::parse(good.data(), good.size() - 3);
  ASSERT_TRUE(s);
  // Five of the eight data bytes remain: two 16-bit frames and one odd byte that is dropped.
  EXPECT_EQ(s->frame_count(), 2u);
}

TEST(WavReader, SurvivesMangledFiles) {
  const auto good = wav(1, 2, 22050, 16, pcm16({1, 2, 3, 4, 5, 6, 7, 8}));
  // The fixed seed makes every run produce the same damaged files, so a failure can be repeated.
  std::uint32_t state = 12345;
  auto next = [&] { return state = state * 1664525u + 1013904223u; };
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> f = good;
    const int flips = 1 + int(next() % 6);
    for (int k = 0; k < flips; ++k) f[next() % f.size()] = std::uint8_t(next() >> 24);
    // Any length from empty to full size can result.
    f.resize(next() % (f.size() + 1));
    auto s = WavReader::parse(f.data(), f.size());
    // Refusal is a valid outcome. An accepted file must hold sound, and since a sample takes at
    // least one byte, there can't be more samples than file bytes, whatever the damaged header
    // claims.
    if (s) {
      EXPECT_GT(s->frame_count(), 0u);
      EXPECT_LE(s->samples().size(), f.size());
    }
  }
}

}  // namespace
