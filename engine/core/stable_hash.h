// A text hash that is the same on every machine, build and run: 64-bit FNV-1a over the
// UTF-8 bytes. For anything peers or saves must agree on (the mechanism hash, seeds taken
// from ids); std::hash gives no such promise.
#pragma once

#include <cstdint>
#include <string_view>

namespace eng {

inline constexpr std::uint64_t kStableHashBasis = 14695981039346656037ULL;
inline constexpr std::uint64_t kStableHashPrime = 1099511628211ULL;

// Continues a hash from state (start with kStableHashBasis), so pieces hash like their
// concatenation: stable_hash("ab") == stable_hash("b", stable_hash("a")).
constexpr std::uint64_t stable_hash(std::string_view text, std::uint64_t state = kStableHashBasis) {
  for (char c : text) {
    state ^= static_cast<std::uint8_t>(c);
    state *= kStableHashPrime;
  }
  return state;
}

// The 64-bit hash folded to 32 bits (high half xor low half), for 32-bit seeds.
constexpr std::uint32_t stable_hash32(std::string_view text) {
  const std::uint64_t h = stable_hash(text);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace eng
