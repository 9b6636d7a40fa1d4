// One sound being synthesised: mono float samples at a rate, with the few operations the
// recipes share (mixing events in, fades, seamless loops, level and 16-bit output).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sfxgen {

class SoundBuffer {
 public:
  SoundBuffer(int rate, double seconds) : _rate(rate), _data(std::size_t(seconds * rate + 0.5), 0.0) {}

  int rate() const { return _rate; }
  std::size_t size() const { return _data.size(); }
  double seconds() const { return double(_data.size()) / _rate; }
  double& operator[](std::size_t i) { return _data[i]; }
  double operator[](std::size_t i) const { return _data[i]; }
  // Adds v at sample i when i is inside the buffer.
  void add(std::ptrdiff_t i, double v) {
    if (i >= 0 && std::size_t(i) < _data.size()) _data[std::size_t(i)] += v;
  }
  double time(std::size_t i) const { return double(i) / _rate; }
  std::size_t index(double t) const { return t <= 0 ? 0 : std::size_t(t * _rate + 0.5); }

  // Short raised-cosine ramps at both ends so a one-shot starts and stops without a click.
  void fade_edges(double in_seconds, double out_seconds);
  // Makes a seamless loop of `loop_seconds` from a buffer rendered that long plus a
  // crossfade tail: the tail is faded into the head (equal power, for noisy beds).
  void loop_crossfade(double loop_seconds);
  // Makes a loop of `loop_seconds` for material that repeats with that period: whatever
  // rings on past the end is folded back onto the start.
  void loop_wrap(double loop_seconds);
  // Scales so the largest magnitude is at `peak_db` below full scale.
  void normalize(double peak_db);
  // Removes any constant offset.
  void remove_dc();

  double peak() const;
  double rms() const;
  std::vector<std::int16_t> to_pcm16() const;

 private:
  int _rate;
  std::vector<double> _data;
};

}  // namespace sfxgen
