/*
 * Builds the whole file in memory, a 44-byte header and then the samples, so that writing is a
 * single fwrite of finished bytes. The integers go out low byte first through shifts, which keeps
 * the result the same on a host of either byte order.
 */
#include "tools/sfxgen/wav_file.h"

#include <cstdio>

namespace sfxgen {

namespace {
void put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
void tag(std::vector<std::uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }
}  // namespace

std::vector<std::uint8_t> WavFile::encode(int rate, const std::vector<std::int16_t>& samples) {
  const std::uint32_t data_bytes = std::uint32_t(samples.size() * 2);
  std::vector<std::uint8_t> b;
  b.reserve(44 + data_bytes);
  tag(b, "RIFF");
  // This size leaves out the 8 bytes up to and including itself: 44 - 8 = 36, plus the data. Three
  // samples give 42 here, 6 in the data chunk and a 50-byte file.
  put32(b, 36 + data_bytes);
  tag(b, "WAVE");
  tag(b, "fmt ");
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, std::uint32_t(rate));
  put32(b, std::uint32_t(rate) * 2);
  put16(b, 2);
  put16(b, 16);
  tag(b, "data");
  put32(b, data_bytes);
  for (std::int16_t s : samples) put16(b, std::uint16_t(s));
  return b;
}

bool WavFile::write(const std::string& path, int rate, const std::vector<std::int16_t>& samples, std::string* error) {
  const std::vector<std::uint8_t> bytes = encode(rate, samples);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may reach the disk only at fclose, so a full disk can show up here after a
  // complete fwrite. The close runs even after a short write, which frees the handle.
  const bool closed = std::fclose(f) == 0;
  if (!(ok && closed)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace sfxgen
