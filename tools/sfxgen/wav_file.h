// Writes 16-bit mono PCM WAV files (the packaged sound format).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sfxgen {

class WavFile {
 public:
  // The whole file's bytes.
  static std::vector<std::uint8_t> encode(int rate, const std::vector<std::int16_t>& samples);
  // False with error when the file cannot be written.
  static bool write(const std::string& path, int rate, const std::vector<std::int16_t>& samples, std::string* error);
};

}  // namespace sfxgen
