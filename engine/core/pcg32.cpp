/*
 * Every draw goes through next_u32, which advances _state, so the number and order of calls decide
 * all later results. Changing how many words a method consumes shifts everything drawn after it
 * from the same stream.
 */
#include "engine/core/pcg32.h"

#include <bit>
#include <chrono>
#include <cmath>

namespace eng {

Pcg32::Pcg32() { seed(0); }

std::uint64_t Pcg32::whole_seed(double sum) {
  // The limit stays below 2^63 (about 9.22e18), since casting a larger double to int64 is
  // undefined. A sum of -2.7 becomes -2, then 2^64 - 2.
  if (!std::isfinite(sum) || std::fabs(sum) >= 9.0e18) return 0;
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::trunc(sum)));
}

Pcg32::Pcg32(std::uint64_t seed_value) { seed(seed_value); }

void Pcg32::seed(std::uint64_t seed_value) {
  _state = 0;
  _inc = (kDefaultIncrement << 1) | 1u;
  next_u32();
  _state += seed_value;
  next_u32();
}

std::uint32_t Pcg32::next_u32() {
  const std::uint64_t old = _state;
  _state = old * kMultiplier + _inc;
  // The output is mixed from the state before the step; its top five bits choose a rotation of 0
  // to 31.
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return std::rotr(xorshifted, static_cast<int>(rot));
}

float Pcg32::randf() {
  const std::uint32_t w1 = next_u32();
  if (w1 == 0) return 0.0f;
  return unit_float(w1, next_u32());
}

float Pcg32::unit_float(std::uint32_t w1, std::uint32_t w2) {
  if (w1 == 0) return 0.0f;
  // With w1 = 0x80000000 there are no leading zeros, so the exponent is -32 and the result is at
  // least 0.5; each further leading zero halves it.
  const float u = std::ldexp(static_cast<float>(w2 | 0x80000001u), -32 - std::countl_zero(w1));
  return u < 1.0f ? u : 0x1.fffffep-1f;
}

float Pcg32::randf_range(float a, float b) { return a + (b - a) * randf(); }

std::int64_t Pcg32::randi_range(std::int64_t a, std::int64_t b) {
  if (b < a) {
    const std::int64_t t = a;
    a = b;
    b = t;
  }
  // Unsigned arithmetic wraps where a signed difference could overflow. For -2 to 3 the span is 6,
  // so a draw of 10 gives offset 4 and result 2.
  const std::uint64_t span = static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a) + 1u;
  const std::uint64_t r = next_u32();
  // span == 0 means the full 64-bit range: any 32-bit draw fits.
  const std::uint64_t offset = span == 0 ? r : r % span;
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + offset);
}

Pcg32& Pcg32::cosmetic() {
  static Pcg32 generator = [] {
    static int anchor = 0;
    const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return Pcg32(ticks ^ (reinterpret_cast<std::uintptr_t>(&anchor) << 16));
  }();
  return generator;
}

}  // namespace eng
