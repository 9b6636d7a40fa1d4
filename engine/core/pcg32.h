// The seeded random stream behind the world's layout and every other seeded draw: PCG32
// (XSH-RR output, 64-bit LCG state). Every peer must draw the same numbers, so nothing here
// may use std:: distributions (their results differ between library implementations).
#pragma once

#include <cstdint>

namespace eng {

class Pcg32 {
 public:
  static constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
  static constexpr std::uint64_t kDefaultIncrement = 1442695040888963407ULL;

  // Seeded with 0.
  Pcg32();
  explicit Pcg32(std::uint64_t seed);

  // Restarts the stream: state 0, increment (kDefaultIncrement << 1) | 1, one step, the seed
  // added to the state, another step.
  void seed(std::uint64_t seed);

  // The next 32 random bits.
  std::uint32_t next_u32();
  // Uniform in [0, 1): one output w1, then (only when w1 != 0) a second w2; see unit_float.
  float randf();
  // 0 when w1 == 0, otherwise ldexpf(float(w2 | 0x80000001), -32 - clz32(w1)), so small
  // values keep full precision. The rare w2 that rounds up to 1.0 (w1 >= 2^31, w2 near 2^32)
  // gives the largest float below 1 instead, keeping the result inside [0, 1).
  static float unit_float(std::uint32_t w1, std::uint32_t w2);
  // a + (b - a) * randf(), in float arithmetic.
  float randf_range(float a, float b);
  // Integer in [a, b] inclusive (the bounds are swapped when b < a): a + next_u32() % (b - a + 1),
  // always exactly one output drawn. Slightly biased for spans that do not divide 2^32.
  std::int64_t randi_range(std::int64_t a, std::int64_t b);

  // A seed from the whole part of a sum (a position's weighted coordinates): truncated toward
  // zero into a signed 64-bit integer whose two's-complement bits become the seed, so a
  // negative sum never goes straight into the unsigned seed; a non-finite sum or one beyond
  // ±9e18 gives 0.
  static std::uint64_t whole_seed(double sum);

  // The raw state, to save and restore a stream.
  std::uint64_t state() const { return _state; }
  std::uint64_t increment() const { return _inc; }
  void set_state(std::uint64_t state, std::uint64_t increment) {
    _state = state;
    _inc = increment | 1u;
  }

  // One process-wide generator for cosmetic randomness (sound pitch, sparks), seeded from the
  // clock and the address space on first use. Never use it for anything peers must agree on;
  // main thread only.
  static Pcg32& cosmetic();

 private:
  std::uint64_t _state = 0;
  std::uint64_t _inc = (kDefaultIncrement << 1) | 1u;
};

}  // namespace eng
