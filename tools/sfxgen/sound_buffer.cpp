/*
 * Shapes a finished buffer in place (edges, loop seam, offset, level) and converts it to 16-bit
 * samples. Both loop methods shorten the buffer to the loop length, and leave it alone when that
 * length rounds to zero or nothing lies beyond it.
 */
#include "tools/sfxgen/sound_buffer.h"

#include <algorithm>
#include <cmath>

namespace sfxgen {

void SoundBuffer::fade_edges(double in_seconds, double out_seconds) {
  const std::size_t n = _data.size();
  // Each ramp is capped at the buffer length; in a short sound the two overlap and multiply.
  const std::size_t a = std::min(n, std::size_t(in_seconds * _rate)), b = std::min(n, std::size_t(out_seconds * _rate));
  for (std::size_t i = 0; i < a; ++i) _data[i] *= 0.5 - 0.5 * std::cos(M_PI * double(i) / a);
  for (std::size_t i = 0; i < b; ++i) _data[n - 1 - i] *= 0.5 - 0.5 * std::cos(M_PI * double(i) / b);
}

void SoundBuffer::loop_crossfade(double loop_seconds) {
  const std::size_t n = std::size_t(loop_seconds * _rate + 0.5);
  if (n == 0 || n >= _data.size()) return;
  const std::size_t fade = _data.size() - n;
  // Sample n naturally follows n - 1, so a head that starts as the tail hides the seam. Squared
  // sine and cosine sum to 1, holding the power of unrelated noise steady.
  for (std::size_t i = 0; i < fade && i < n; ++i) {
    const double t = (double(i) + 0.5) / double(fade);
    _data[i] = _data[i] * std::sin(0.5 * M_PI * t) + _data[n + i] * std::cos(0.5 * M_PI * t);
  }
  _data.resize(n);
}

void SoundBuffer::loop_wrap(double loop_seconds) {
  const std::size_t n = std::size_t(loop_seconds * _rate + 0.5);
  if (n == 0 || n >= _data.size()) return;
  // The modulo lets a tail longer than one loop wrap repeatedly.
  for (std::size_t i = n; i < _data.size(); ++i) _data[i % n] += _data[i];
  _data.resize(n);
}

void SoundBuffer::normalize(double peak_db) {
  const double p = peak();
  // Silence has no peak to divide by.
  if (p <= 0) return;
  const double g = std::pow(10.0, peak_db / 20.0) / p;
  for (double& v : _data) v *= g;
}

void SoundBuffer::remove_dc() {
  if (_data.empty()) return;
  double sum = 0;
  for (double v : _data) sum += v;
  const double mean = sum / double(_data.size());
  for (double& v : _data) v -= mean;
}

double SoundBuffer::peak() const {
  double p = 0;
  for (double v : _data) p = std::max(p, std::fabs(v));
  return p;
}

double SoundBuffer::rms() const {
  if (_data.empty()) return 0;
  double e = 0;
  for (double v : _data) e += v * v;
  return std::sqrt(e / double(_data.size()));
}

std::vector<std::int16_t> SoundBuffer::to_pcm16() const {
  std::vector<std::int16_t> out(_data.size());
  for (std::size_t i = 0; i < _data.size(); ++i) {
    // Full scale maps to 32767 both ways, so -32768 never occurs.
    const double v = std::clamp(_data[i], -1.0, 1.0) * 32767.0;
    out[i] = std::int16_t(std::lround(v));
  }
  return out;
}

}  // namespace sfxgen
