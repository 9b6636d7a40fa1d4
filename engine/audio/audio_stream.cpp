/*
 * Builds a stream from whole frames and keeps its loop region inside its length.
 */
#include "engine/audio/audio_stream.h"

#include <utility>

namespace eng {

AudioStream::AudioStream(int sample_rate, int channels, std::vector<std::int16_t> samples) {
  // Bad arguments leave the defaults: zero channels, so frame_count() gives 0.
  if (sample_rate <= 0 || channels < 1 || channels > 2) return;
  _sample_rate = sample_rate;
  _channels = channels;
  _samples = std::move(samples);
  // Drops an incomplete last frame: 5 stereo samples become 4.
  _samples.resize(_samples.size() - _samples.size() % channels);
}

void AudioStream::set_loop(std::size_t begin, std::size_t end) {
  const std::size_t n = frame_count();
  if (end > n) end = n;
  if (begin >= end) {
    begin = 0;
    end = n;
  }
  _looping = true;
  _loop_begin = begin;
  _loop_end = end;
}

std::shared_ptr<AudioStream> AudioStream::looped_copy() const {
  auto copy = std::make_shared<AudioStream>(*this);
  copy->set_loop(0, frame_count());
  return copy;
}

}  // namespace eng
