/*
 * Walks the chunks of a WAVE file held in memory, noting the format, where the samples lie and a
 * loop, and converts nothing until the walk is over. The format is then checked as a whole, each
 * sample is brought to 16 bits, and the result moves into an AudioStream. Because of this order,
 * "data" may come before "fmt ".
 */
#include "engine/audio/wav_reader.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace eng {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t u16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift; a high byte shifted by 24 as a plain int could overflow.
std::uint32_t u32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

struct Format {
  std::uint16_t tag = 0;
  int channels = 0;
  std::uint32_t rate = 0;
  int bits = 0;
  int block = 0;
};

// Integer samples keep their top 16 bits: 24-bit drops the lowest byte, 32-bit the lowest two.
// 8-bit WAV samples are unsigned around 128, so 128 gives 0 and 255 gives 32512.
std::int16_t to16(const std::uint8_t* p, const Format& f) {
  if (f.tag == kFormatFloat) {
    float v;
    std::uint32_t bits = u32(p);
    std::memcpy(&v, &bits, 4);
    // NaN and infinity become silence, since the clamp below would let NaN through to the integer
    // conversion.
    if (!std::isfinite(v)) return 0;
    v = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
    return std::int16_t(std::lround(v * 32767.0f));
  }
  switch (f.bits) {
    case 8: return std::int16_t((int(p[0]) - 128) << 8);
    case 16: return std::int16_t(u16(p));
    case 24: return std::int16_t(u16(p + 1));
    default: return std::int16_t(u16(p + 2));
  }
}

}  // namespace

std::optional<AudioStream> WavReader::parse(const std::uint8_t* data, std::size_t size, std::string* error) {
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    fail(error, "not a RIFF/WAVE file");
    return std::nullopt;
  }
  // A RIFF size that overstates the file is tolerated: the chunks are bounded by the file.
  std::size_t end = size;
  const std::uint32_t riff = u32(data + 4);
  // The RIFF size leaves out the 8 bytes before its own count. Bytes past the stated end are not
  // read as chunks.
  if (std::size_t(riff) + 8 < end) end = std::size_t(riff) + 8;

  Format fmt;
  bool have_fmt = false;
  const std::uint8_t* pcm = nullptr;
  std::size_t pcm_bytes = 0;
  bool have_loop = false;
  std::uint32_t loop_start = 0, loop_last = 0;

  std::size_t pos = 12;
  while (pos + 8 <= end) {
    const std::uint8_t* chunk = data + pos;
    const std::uint32_t len = u32(chunk + 4);
    const std::size_t body = pos + 8;
    const std::size_t avail = end - body;
    // Only the n bytes really present may be read, whatever the chunk claims.
    const std::size_t n = len < avail ? len : avail;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (n < 16) {
        fail(error, "short fmt chunk");
        return std::nullopt;
      }
      const std::uint8_t* b = data + body;
      fmt.tag = u16(b);
      fmt.channels = u16(b + 2);
      fmt.rate = u32(b + 4);
      fmt.block = u16(b + 12);
      fmt.bits = u16(b + 14);
      if (fmt.tag == kFormatExtensible) {
        if (n < 40) {
          fail(error, "short extensible fmt chunk");
          return std::nullopt;
        }
        fmt.tag = u16(b + 24);  // the sub-format GUID starts with the plain format tag
      }
      have_fmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      pcm = data + body;
      pcm_bytes = n;
    } else if (std::memcmp(chunk, "smpl", 4) == 0 && n >= 36) {
      const std::uint8_t* b = data + body;
      const std::uint32_t loops = u32(b + 28);
      // A 36-byte header and one whole 24-byte loop record must be present before the record is
      // read.
      if (loops > 0 && n >= 36 + 24) {
        const std::uint8_t* l = b + 36;
        if (u32(l + 4) == 0) {  // forward loop
          have_loop = true;
          loop_start = u32(l + 8);
          loop_last = u32(l + 12);
        }
      }
    }
    // A chunk cut short by the end of the file is the last one, but the part of it that is there
    // still counts.
    if (len > avail) break;
    pos = body + len + (len & 1u);  // chunks are padded to even sizes
  }

  if (!have_fmt) {
    fail(error, "no fmt chunk");
    return std::nullopt;
  }
  if (!pcm) {
    fail(error, "no data chunk");
    return std::nullopt;
  }
  const bool pcm_ok = fmt.tag == kFormatPcm && (fmt.bits == 8 || fmt.bits == 16 || fmt.bits == 24 || fmt.bits == 32);
  const bool float_ok = fmt.tag == kFormatFloat && fmt.bits == 32;
  if (!pcm_ok && !float_ok) {
    fail(error, "unsupported sample format");
    return std::nullopt;
  }
  if (fmt.channels < 1 || fmt.channels > 2) {
    fail(error, "only mono and stereo are supported");
    return std::nullopt;
  }
  if (fmt.rate < 1000 || fmt.rate > 384000) {
    fail(error, "sample rate out of range");
    return std::nullopt;
  }
  const int bytes_per_sample = fmt.bits / 8;
  // This match keeps every sample read below within pcm_bytes, and makes the block size non-zero
  // for the division.
  if (fmt.block != bytes_per_sample * fmt.channels) {
    fail(error, "block size does not match the format");
    return std::nullopt;
  }
  // Rounds down, so 10 bytes of 4-byte frames give 2 frames.
  const std::size_t frames = pcm_bytes / std::size_t(fmt.block);
  if (frames == 0) {
    fail(error, "no samples");
    return std::nullopt;
  }
  std::vector<std::int16_t> samples(frames * std::size_t(fmt.channels));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = to16(pcm + i * std::size_t(bytes_per_sample), fmt);

  AudioStream stream(int(fmt.rate), fmt.channels, std::move(samples));
  // The file's loop end is inclusive, hence the + 1. set_loop() turns an empty region into a
  // whole-stream loop, so a loop that is inverted or starts past the end is dropped here instead.
  if (have_loop && loop_start <= loop_last && loop_start < frames) stream.set_loop(loop_start, std::size_t(loop_last) + 1);
  return stream;
}

}  // namespace eng
