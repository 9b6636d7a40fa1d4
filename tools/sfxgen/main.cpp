// sfxgen: writes every sound of the game as a WAV file.
//   sfxgen <folder> [names...]   writes <folder>/<name>.wav (all sounds when no names)
//   sfxgen --list                the sound names, one a line
//   sfxgen --stats [names...]    length, peak, loudness and the loop seam of each, as numbers
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/sfxgen/sound_table.h"
#include "tools/sfxgen/wav_file.h"

namespace {

using sfxgen::SoundSpec;
using sfxgen::SoundTable;

double db(double v) { return v > 0 ? 20.0 * std::log10(v) : -200.0; }

std::vector<const SoundSpec*> pick(int argc, char** argv, int first) {
  std::vector<const SoundSpec*> out;
  for (int i = first; i < argc; ++i) {
    if (const SoundSpec* s = SoundTable::find(argv[i])) out.push_back(s);
    else std::fprintf(stderr, "sfxgen: no sound named %s\n", argv[i]);
  }
  if (first >= argc)
    for (const SoundSpec& s : SoundTable::all()) out.push_back(&s);
  return out;
}

void stats(const SoundSpec& s) {
  const sfxgen::SoundBuffer b = SoundTable::render(s);
  double max_step = 0;
  for (std::size_t i = 1; i < b.size(); ++i) max_step = std::fmax(max_step, std::fabs(b[i] - b[i - 1]));
  const double seam = b.size() > 1 ? std::fabs(b[0] - b[b.size() - 1]) : 0;
  // Zero crossings per second over two: the pitch of a tone, the brightness of a noise.
  std::size_t crossings = 0;
  for (std::size_t i = 1; i < b.size(); ++i) crossings += (b[i] >= 0) != (b[i - 1] >= 0);
  // Where the energy sits in time: the loudest tenth of the sound.
  std::size_t tenth = 0;
  double best = -1;
  for (std::size_t k = 0; k < 10; ++k) {
    double e = 0;
    for (std::size_t i = k * b.size() / 10; i < (k + 1) * b.size() / 10; ++i) e += b[i] * b[i];
    if (e > best) best = e, tenth = k;
  }
  std::printf("%-16s %s %5d Hz %6.2f s  peak %6.1f dB  rms %6.1f dB", s.name, s.looped ? "loop" : "shot", s.rate,
              b.seconds(), db(b.peak()), db(b.rms()));
  std::printf("  zc %5.0f Hz  loudest tenth %zu", crossings / 2.0 / b.seconds(), tenth);
  if (s.looped) std::printf("  seam step %.4f (largest step %.4f)", seam, max_step);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help")) {
    std::printf("usage: sfxgen <folder> [names...] | --list | --stats [names...]\n");
    return argc < 2 ? 1 : 0;
  }
  if (!std::strcmp(argv[1], "--list")) {
    for (const SoundSpec& s : SoundTable::all()) std::printf("%s\n", s.name);
    return 0;
  }
  if (!std::strcmp(argv[1], "--stats")) {
    for (const SoundSpec* s : pick(argc, argv, 2)) stats(*s);
    return 0;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  int failures = 0;
  for (const SoundSpec* s : pick(argc, argv, 2)) {
    std::string error;
    if (!sfxgen::WavFile::write((folder / (std::string(s->name) + ".wav")).string(), s->rate, SoundTable::pcm(*s), &error)) {
      std::fprintf(stderr, "sfxgen: %s\n", error.c_str());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
