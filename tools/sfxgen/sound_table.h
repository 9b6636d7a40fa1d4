// Every sound the game plays, one WAV each under assets/audio: its name, whether the game
// loops it, the rate it is written at, its peak level and the recipe that makes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sfxgen/sound_buffer.h"

namespace sfxgen {

struct SoundSpec {
  const char* name;
  bool looped;        // played as a seamless loop (the file loops over its whole length)
  int rate;           // Hz
  double peak_db;     // peak level, dB below full scale
  SoundBuffer (*make)(int rate);
  const char* what;   // what it should sound like
};

class SoundTable {
 public:
  static const std::vector<SoundSpec>& all();
  static const SoundSpec* find(std::string_view name);
  // The finished sound: the recipe's output, DC removed, one-shot edges faded, at its peak.
  static SoundBuffer render(const SoundSpec& spec);
  // The 16-bit samples as written to the WAV file.
  static std::vector<std::int16_t> pcm(const SoundSpec& spec);
  // Where the packaged sounds live under the asset root.
  static constexpr const char* kFolder = "assets/audio";
};

}  // namespace sfxgen
