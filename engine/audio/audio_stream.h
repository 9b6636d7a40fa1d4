// A decoded sound held in memory: 16-bit PCM frames (mono or stereo) at a sample rate, with
// an optional forward loop. Streams are shared read-only between players.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class AudioStream {
 public:
  // samples are interleaved when channels is 2. channels outside 1..2 or a rate of 0 give an
  // empty stream.
  AudioStream(int sample_rate, int channels, std::vector<std::int16_t> samples);

  int sample_rate() const { return _sample_rate; }
  int channels() const { return _channels; }
  // Sample frames (one sample per channel).
  std::size_t frame_count() const { return _channels ? _samples.size() / _channels : 0; }
  double length_seconds() const { return _sample_rate ? double(frame_count()) / _sample_rate : 0.0; }
  const std::vector<std::int16_t>& samples() const { return _samples; }

  bool is_looping() const { return _looping; }
  // Loop region in frames, [loop_begin, loop_end); meaningful while looping.
  std::size_t loop_begin() const { return _loop_begin; }
  std::size_t loop_end() const { return _loop_end; }
  // Loops forward over [begin, end) frames after playing up to end once; end is cut to the
  // length, and an empty or inverted region loops the whole stream.
  void set_loop(std::size_t begin, std::size_t end);
  void clear_loop() { _looping = false; }
  // True when the loop covers the stream from its first frame to its last.
  bool loops_whole() const { return _looping && _loop_begin == 0 && _loop_end == frame_count(); }

  // A copy that loops forward from frame 0 to its length; this stream is left as it is.
  std::shared_ptr<AudioStream> looped_copy() const;

 private:
  int _sample_rate = 0;
  int _channels = 0;
  std::vector<std::int16_t> _samples;
  bool _looping = false;
  std::size_t _loop_begin = 0;
  std::size_t _loop_end = 0;
};

}  // namespace eng
