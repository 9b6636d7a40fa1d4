// The building blocks the sound recipes mix into a buffer: decaying sine pings, metal modes,
// filtered noise bursts and beds, pitch-dropping thuds, plucked strings, soft tones and a
// small formant voice. Times are seconds from the buffer's start; amplitudes linear.
#pragma once

#include <cmath>
#include <functional>

#include "tools/sfxgen/noise.h"
#include "tools/sfxgen/sound_buffer.h"

namespace sfxgen {

using Curve = std::function<double(double)>;  // of seconds since the event's start

struct Formants {
  double f1, f2, f3;
};

class SynthKit {
 public:
  // A sine that starts after a short attack and decays exponentially (time constant decay).
  static void ping(SoundBuffer& b, double t0, double hz, double decay, double amp, double attack = 0.002);
  // A struck metal or glass body: partials at base * ratio[i], each with its own decay.
  static void modal(SoundBuffer& b, double t0, double base_hz, const double* ratios, const double* decays,
                    const double* amps, int count, double amp);
  // Band-limited noise between lo and hi Hz: attack, then exponential decay, cut after dur.
  static void burst(SoundBuffer& b, Noise& rng, double t0, double dur, double lo, double hi, double attack,
                    double decay, double amp);
  // A low body hit: a sine sliding from f0 to f1 while it decays.
  static void thud(SoundBuffer& b, double t0, double f0, double f1, double dur, double amp);
  // A plucked string (Karplus-Strong); damp near 1 rings longer.
  static void pluck(SoundBuffer& b, Noise& rng, double t0, double hz, double dur, double amp, double damp);
  // A soft tone of a few harmonics (amps of harmonics 1..n) with attack and release ramps
  // and an optional vibrato (depth as a frequency fraction, rate in Hz).
  static void tone(SoundBuffer& b, double t0, double dur, const Curve& hz, double amp, const double* harmonics,
                   int count, double attack, double release, double vibrato_depth = 0, double vibrato_hz = 5);
  // Noise shaped by a moving band-pass: centre(t) Hz, q, level(t), over [t0, t0 + dur).
  static void band_noise(SoundBuffer& b, Noise& rng, double t0, double dur, const Curve& centre, double q,
                         const Curve& level);
  // Pink-ish noise bed low-passed at cutoff(t) with level(t).
  static void rumble(SoundBuffer& b, Noise& rng, double t0, double dur, const Curve& cutoff, const Curve& level);
  // A voice: harmonics of pitch(t) through three formants moving along vowel(t), with
  // breath (aspiration noise) mixed by breath(t) and loudness level(t).
  static void voice(SoundBuffer& b, Noise& rng, double t0, double dur, const Curve& pitch,
                    const std::function<Formants(double)>& vowel, const Curve& level, const Curve& breath);

  // Vowel formants: 'a', 'e', 'i', 'o', 'u'.
  static Formants vowel(char v);
  static Formants mix(const Formants& a, const Formants& b, double t);
  // Smooth 0..1 step between edges a and b.
  static double smooth(double x, double a, double b);
  static double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
};

}  // namespace sfxgen
