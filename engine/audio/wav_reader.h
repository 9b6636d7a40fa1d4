// Decodes RIFF/WAVE files (which may come from anywhere: every length is checked) into
// AudioStreams: PCM of 8, 16, 24 or 32 bits or 32-bit float, mono or stereo, and the first
// forward loop of a "smpl" chunk when there is one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/audio/audio_stream.h"

namespace eng {

class WavReader {
 public:
  // The decoded stream, or nullopt with the reason in error.
  static std::optional<AudioStream> parse(const std::uint8_t* data, std::size_t size, std::string* error = nullptr);
};

}  // namespace eng
