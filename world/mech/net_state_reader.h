// The one decoder of network-state arrays (INetState::net_apply). open() accepts an array only
// when it has the layout's length (at least, or exactly) and every value of the layout is
// finite; the readers then clamp: phases to their enum's range, times and other values to the
// bounds the caller gives. Anything else about a host's array is the class's own rule.
//
//   auto r = NetStateReader::open(a, 2);
//   if (!r) return;                        // short or hostile: ignored
//   int p = r->phase(0, PHASE_COUNT);
//   float t = r->time(1);
//
// Header-only, so pieces outside the mechanisms' module use it without linking it.
#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

namespace tez {

class NetStateReader {
 public:
  // Largest time (s) a phase timer accepts from the network.
  static constexpr float MAX_TIME = 3600.0f;

  // The reader, or none when the array is shorter than size (with exact: not exactly size)
  // or one of its first size values is NaN or infinite.
  static std::optional<NetStateReader> open(std::span<const float> values, std::size_t size, bool exact = false) {
    if (values.size() < size || (exact && values.size() != size)) return std::nullopt;
    for (std::size_t i = 0; i < size; ++i)
      if (!std::isfinite(values[i])) return std::nullopt;
    return NetStateReader(values.first(size));
  }

  std::size_t size() const { return _v.size(); }
  // The value as sent (finite).
  float real(std::size_t i) const { return _v[i]; }
  // The value clamped to lo..hi.
  float clamped(std::size_t i, float lo, float hi) const {
    const float v = _v[i];
    return v < lo ? lo : (v > hi ? hi : v);
  }
  // A phase timer: clamped to 0..max_time.
  float time(std::size_t i, float max_time = MAX_TIME) const { return clamped(i, 0.0f, max_time); }
  // An enum value: rounded to the nearest whole number, clamped to 0..count-1.
  int phase(std::size_t i, int count) const {
    const float v = std::round(clamped(i, 0.0f, static_cast<float>(count - 1)));
    return static_cast<int>(v);
  }
  // A flag: true for any value of 0.5 or more.
  bool flag(std::size_t i) const { return _v[i] >= 0.5f; }

 private:
  explicit NetStateReader(std::span<const float> v) : _v(v) {}
  std::span<const float> _v;
};

}  // namespace tez
