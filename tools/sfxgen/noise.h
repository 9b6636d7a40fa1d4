// The synthesiser's random numbers: a small fixed generator (SplitMix64), so every run on
// every machine draws the same noise for the same seed.
#pragma once

#include <cstdint>
#include <string_view>

namespace sfxgen {

class Noise {
 public:
  explicit Noise(std::uint64_t seed) : _state(seed) {}
  // A seed from a text, so each sound has its own stream: FNV-1a steps from a start value of
  // its own (not the usual basis, nor eng::stable_hash: changing it would change every sound).
  static std::uint64_t seed_of(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
  }

  std::uint64_t next() {
    std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
  // Uniform in [-1, 1).
  double white() { return 2.0 * unit() - 1.0; }

 private:
  std::uint64_t _state;
};

}  // namespace sfxgen
