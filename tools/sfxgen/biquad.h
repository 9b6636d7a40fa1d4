// A second-order filter section (the usual audio cookbook forms): low-pass, high-pass,
// band-pass with 0 dB peak, and a resonator. Coefficients may change between samples.
#pragma once

#include <cmath>

namespace sfxgen {

// Holds one section's coefficients and its last two inputs and outputs. A fresh section passes its
// input through unchanged until a design method is called.
class Biquad {
 public:
  void lowpass(double hz, double q, double rate) { _design(hz, q, rate, 0); }
  void highpass(double hz, double q, double rate) { _design(hz, q, rate, 1); }
  void bandpass(double hz, double q, double rate) { _design(hz, q, rate, 2); }

  double process(double x) {
    // The stored history is plain past input and output, independent of the coefficients, so a
    // redesign between samples keeps it valid.
    const double y = _b0 * x + _b1 * _x1 + _b2 * _x2 - _a1 * _y1 - _a2 * _y2;
    _x2 = _x1;
    _x1 = x;
    _y2 = _y1;
    _y1 = y;
    return y;
  }

 private:
  void _design(double hz, double q, double rate, int kind) {
    const double nyq = rate * 0.5;
    // The frequency stays between 5 Hz and 95% of half the rate, 20947.5 Hz at 44100, which keeps
    // s and alpha above zero.
    if (hz > nyq * 0.95) hz = nyq * 0.95;
    if (hz < 5.0) hz = 5.0;
    const double w = 2.0 * M_PI * hz / rate, c = std::cos(w), s = std::sin(w), alpha = s / (2.0 * q);
    double b0, b1, b2;
    if (kind == 0) {
      b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
    } else if (kind == 1) {
      b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
    } else {
      b0 = alpha, b1 = 0, b2 = -alpha;
    }
    const double a0 = 1 + alpha;
    // Dividing by a0 here saves process() a division per sample.
    _b0 = b0 / a0, _b1 = b1 / a0, _b2 = b2 / a0, _a1 = -2 * c / a0, _a2 = (1 - alpha) / a0;
  }

  double _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
  double _x1 = 0, _x2 = 0, _y1 = 0, _y2 = 0;
};

}  // namespace sfxgen
