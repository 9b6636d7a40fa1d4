// The clock of a timed hazard (log pendulum, rock chute, steam pipe): advanced by every peer
// each physics tick, so every peer sees the same swings, falls and bursts. Kept in double so it
// keeps advancing after days of server uptime; it travels as a 32-bit float.
//
// Sync rule of a client against the host's clock: a difference above JUMP seconds jumps to the
// host's clock, a smaller one moves a quarter of the way.
#pragma once

#include <cmath>
#include <cstdint>

namespace tez {

class HazardClock {
 public:
  // A larger difference to the host's clock (s) is taken at once.
  static constexpr double JUMP = 0.4;
  // The fraction of a smaller difference taken per applied array.
  static constexpr double PULL = 0.25;
  // Largest clock magnitude (s) accepted from the network (about 115 days).
  static constexpr float MAX_NET_CLOCK = 1.0e7f;

  // Seconds since the hazard started (may be shifted below 0 by a host's clock).
  double time = 0.0;

  void advance(double dt) { time += dt; }
  // The clock as it is sent.
  float sent() const { return static_cast<float>(time); }
  // Applies the host's clock by the sync rule.
  void sync(double host) {
    const double d = host - time;
    if (std::fabs(d) > JUMP)
      time = host;
    else
      time += PULL * d;
  }

  // x modulo period in [0, period), also for negative x; 0 for a period that is not positive.
  static double positive_mod(double x, double period) {
    if (!(period > 0.0)) return 0.0;
    double m = std::fmod(x, period);
    if (m < 0.0) m += period;
    if (m >= period) m = 0.0;  // a tiny negative remainder rounds up to the period itself
    return m;
  }
  // The whole number of periods before x (a floor, so -0.1 is cycle -1); 0 for a period that is
  // not positive.
  static std::int64_t cycle_index(double x, double period) {
    if (!(period > 0.0)) return 0;
    return static_cast<std::int64_t>(std::floor(x / period));
  }
};

}  // namespace tez
