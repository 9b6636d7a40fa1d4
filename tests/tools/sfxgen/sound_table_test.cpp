#include "tools/sfxgen/sound_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/sound_assets.h"
#include "tools/sfxgen/wav_file.h"
#include "engine/audio/wav_reader.h"

namespace {

using sfxgen::SoundSpec;
using sfxgen::SoundTable;

// The sounds the game plays by name; (L) ones it loops.
const std::vector<std::string> kGameSounds = {
    "amb_birds", "amb_mine", "bump", "cable", "chain", "chest_open", "chime", "clank", "crack", "creak",
    "fanfare", "fire", "firework_launch", "firework_pop", "flag", "gust", "hey", "hiss", "ice_crack",
    "ice_shatter", "ignite", "kick", "lever", "menu_theme", "puff", "pulley", "race_beep", "race_go",
    "ratchet", "rock_fall", "rock_grind", "shout", "sizzle", "snap", "steam", "ui_tap", "unlock", "unroll",
    "untie", "water", "waterfall", "wheel", "whistle", "whoosh_up", "wind", "wind_high", "yelp"};
const std::set<std::string> kLooped = {"amb_birds", "amb_mine", "cable", "creak", "fire", "gust", "menu_theme",
                                       "pulley", "water", "waterfall", "wheel", "wind", "wind_high"};

double db(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

// The n-th quantile of |x[i+1] - x[i]| (order 1) or |x[i+1] - 2x[i] + x[i-1]| (order 2).
double step_quantile(const std::vector<std::int16_t>& x, int order, double q) {
  std::vector<double> d;
  for (std::size_t i = 1; i + 1 < x.size(); ++i)
    d.push_back(order == 1 ? std::fabs(double(x[i + 1]) - x[i]) : std::fabs(double(x[i + 1]) - 2.0 * x[i] + x[i - 1]));
  std::sort(d.begin(), d.end());
  return d[std::size_t(q * double(d.size() - 1))];
}

TEST(SoundTable, HoldsEveryGameSoundOnce) {
  std::vector<std::string> names;
  for (const SoundSpec& s : SoundTable::all()) names.push_back(s.name);
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << "a name twice";
  EXPECT_EQ(sorted, kGameSounds);
  for (const SoundSpec& s : SoundTable::all()) {
    EXPECT_EQ(s.looped, kLooped.count(s.name) == 1) << s.name;
    EXPECT_NE(eng::SoundAssets::asset_name(s.name), "") << s.name;
    EXPECT_TRUE(s.rate == 22050 || s.rate == 44100) << s.name;
  }
}

TEST(SoundTable, RecipesAreDeterministic) {
  for (const char* name : {"fire", "hey", "ice_shatter", "menu_theme"}) {
    const SoundSpec* s = SoundTable::find(name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SoundTable::pcm(*s), SoundTable::pcm(*s)) << name;
  }
}

// Every game sound has its packaged file, and the file is what the recipe makes today
// (within a rounding step, for other maths libraries): run `ninja sfx_update` after
// changing a recipe.
TEST(PackagedSounds, EachNameHasItsFileMatchingTheRecipe) {
  std::size_t total = 0;
  for (const SoundSpec& s : SoundTable::all()) {
    std::string error;
    auto stream = eng::SoundAssets::load(s.name, &error);
    ASSERT_NE(stream, nullptr) << s.name << ": " << error;
    EXPECT_EQ(stream->sample_rate(), s.rate) << s.name;
    EXPECT_EQ(stream->channels(), 1) << s.name;
    const std::vector<std::int16_t> now = SoundTable::pcm(s);
    ASSERT_EQ(stream->samples().size(), now.size()) << s.name << " changed length: refresh audio/";
    int worst = 0;
    for (std::size_t i = 0; i < now.size(); ++i) worst = std::max(worst, std::abs(int(now[i]) - stream->samples()[i]));
    EXPECT_LE(worst, 2) << s.name << " differs from its recipe: refresh audio/";
    total += stream->samples().size() * 2;
  }
  EXPECT_LT(total, 15u << 20);  // the packaged sounds stay modest
}

TEST(PackagedSounds, LevelsAreSane) {
  for (const SoundSpec& s : SoundTable::all()) {
    auto stream = eng::SoundAssets::load(s.name);
    ASSERT_NE(stream, nullptr) << s.name;
    const auto& x = stream->samples();
    double peak = 0, energy = 0;
    for (std::int16_t v : x) {
      peak = std::max(peak, std::fabs(v / 32768.0));
      energy += (v / 32768.0) * (v / 32768.0);
    }
    const double rms = std::sqrt(energy / double(x.size()));
    EXPECT_LE(db(peak), -0.5) << s.name << " too close to clipping";
    EXPECT_GE(db(peak), -8.0) << s.name << " too quiet";
    EXPECT_GE(db(rms), -32.0) << s.name << " nearly silent";
    EXPECT_LE(db(rms), -5.0) << s.name << " a wall of noise";
    const double len = stream->length_seconds();
    if (s.looped) EXPECT_GE(len, 1.5) << s.name;
    else EXPECT_LE(len, 3.0) << s.name;
    if (!s.looped) {  // one-shots start and end at rest: no click at either end
      EXPECT_LE(std::abs(int(x.front())), 64) << s.name;
      EXPECT_LE(std::abs(int(x.back())), 64) << s.name;
    }
  }
}

// A loop's last sample runs into its first like any other pair of neighbours: the step and
// the bend across the seam are no larger than the largest ordinary ones inside the sound.
TEST(PackagedSounds, LoopsJoinWithoutAClick) {
  for (const SoundSpec& s : SoundTable::all()) {
    if (!s.looped) continue;
    const std::vector<std::int16_t> x = SoundTable::pcm(s);
    const std::size_t n = x.size();
    const double step = std::fabs(double(x[0]) - x[n - 1]);
    const double bend_a = std::fabs(double(x[0]) - 2.0 * x[n - 1] + x[n - 2]);
    const double bend_b = std::fabs(double(x[1]) - 2.0 * x[0] + x[n - 1]);
    EXPECT_LE(step, step_quantile(x, 1, 0.999)) << s.name;
    EXPECT_LE(std::max(bend_a, bend_b), step_quantile(x, 2, 0.999)) << s.name;
    // The loudness either side of the seam matches (within 6 dB over 50 ms).
    const std::size_t w = std::size_t(0.05 * s.rate);
    double head = 0, tail = 0;
    for (std::size_t i = 0; i < w; ++i) {
      head += double(x[i]) * x[i];
      tail += double(x[n - 1 - i]) * x[n - 1 - i];
    }
    EXPECT_LE(std::fabs(10.0 * std::log10((head + 1) / (tail + 1))), 6.0) << s.name;
  }
}

TEST(PackagedSounds, SeamCheckCatchesAClick) {
  // The check above is not vacuous: a loop cut at a random point fails it.
  const SoundSpec* s = SoundTable::find("menu_theme");
  ASSERT_NE(s, nullptr);
  std::vector<std::int16_t> x = SoundTable::pcm(*s);
  std::size_t cut = x.size() / 3;
  while (std::abs(int(x[cut])) < 8000) ++cut;
  x.resize(cut);
  EXPECT_GT(std::fabs(double(x[0]) - x[x.size() - 1]), step_quantile(x, 1, 0.999));
}

TEST(WavFile, EncodesWhatTheEngineReads) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
  const std::vector<std::uint8_t> bytes = sfxgen::WavFile::encode(22050, samples);
  auto s = eng::WavReader::parse(bytes.data(), bytes.size());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->sample_rate(), 22050);
  EXPECT_EQ(s->samples(), samples);
}

}  // namespace
