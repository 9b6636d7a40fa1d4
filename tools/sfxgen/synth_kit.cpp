/*
 * Building blocks that recipes layer into a sound: struck partials, noise bursts, plucked strings,
 * gliding tones and a simple voice. The generators add to what the buffer already holds, starting
 * at t0 and stopping at their own length or at the buffer's end, whichever comes first, so layers
 * may overlap and a late one is cut off. Curves are read in seconds since t0, not since the start
 * of the buffer. Generators that take a Noise advance it, so reordering calls that share one
 * changes the samples.
 */
#include "tools/sfxgen/synth_kit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/sfxgen/biquad.h"

namespace sfxgen {

void SynthKit::ping(SoundBuffer& b, double t0, double hz, double decay, double amp, double attack) {
  const std::size_t start = b.index(t0);
  // After seven decay times the level is e^-7, about 0.0009, so stopping there is hard to hear. A
  // decay of 0.5 s runs for 3.5 s; the 30 s cap takes over above roughly 4.3 s.
  const std::size_t n = std::size_t(std::min(decay * 7.0, 30.0) * b.rate());
  for (std::size_t i = 0; i < n && start + i < b.size(); ++i) {
    const double t = double(i) / b.rate();
    const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
    b[start + i] += amp * env * std::sin(2.0 * M_PI * hz * t);
  }
}

// Rings one ping per partial, all from the same moment. The three arrays must hold at least count
// entries. Partials at or above 0.45 of the rate (9922.5 Hz at 22050) are left out, as they would
// come close to folding back as false tones.
void SynthKit::modal(SoundBuffer& b, double t0, double base_hz, const double* ratios, const double* decays,
                     const double* amps, int count, double amp) {
  for (int k = 0; k < count; ++k)
    if (base_hz * ratios[k] < b.rate() * 0.45) ping(b, t0, base_hz * ratios[k], decays[k], amp * amps[k], 0.0005);
}

void SynthKit::burst(SoundBuffer& b, Noise& rng, double t0, double dur, double lo, double hi, double attack,
                     double decay, double amp) {
  // Two filters of each kind in series give steeper edges to the band than one would.
  Biquad h1, h2, l1, l2;
  h1.highpass(lo, 0.707, b.rate());
  h2.highpass(lo, 0.707, b.rate());
  l1.lowpass(hi, 0.707, b.rate());
  l2.lowpass(hi, 0.707, b.rate());
  const std::size_t start = b.index(t0), n = std::size_t(dur * b.rate());
  for (std::size_t i = 0; i < n && start + i < b.size(); ++i) {
    const double t = double(i) / b.rate();
    // The decay counts from the end of the attack, so a long attack still reaches full level. An
    // attack of zero skips the ramp and its division.
    double env = (attack > 0 ? std::min(1.0, t / attack) : 1.0) * std::exp(-std::max(0.0, t - attack) / decay);
    const double tail = dur - t;
    // The exponential never reaches zero by itself, so the last 4 ms are ramped down to avoid a
    // click.
    if (tail < 0.004) env *= tail / 0.004;
    const double x = l2.process(l1.process(h2.process(h1.process(rng.white()))));
    b[start + i] += amp * env * x;
  }
}

void SynthKit::thud(SoundBuffer& b, double t0, double f0, double f1, double dur, double amp) {
  const std::size_t start = b.index(t0), n = std::size_t(dur * b.rate());
  double phase = 0;
  for (std::size_t i = 0; i < n && start + i < b.size(); ++i) {
    const double t = double(i) / b.rate(), u = t / dur;
    const double hz = f1 + (f0 - f1) * std::exp(-6.0 * u);
    // Phase is summed in cycles because the pitch moves; multiplying the current hz by t would
    // bend the glide. From 120 to 50 Hz, the pitch is already near 53.5 halfway through.
    phase += hz / b.rate();
    const double env = std::min(1.0, t / 0.002) * std::pow(1.0 - u, 2.0) * std::exp(-4.0 * u);
    b[start + i] += amp * env * std::sin(2.0 * M_PI * phase);
  }
}

void SynthKit::pluck(SoundBuffer& b, Noise& rng, double t0, double hz, double dur, double amp, double damp) {
  // The line holds one cycle, so pitch moves in whole-sample steps: 440 Hz at 44100 gives 100.2,
  // rounded to 100. At least two cells are needed for the averaging below to have a neighbour.
  const int period = std::max(2, int(std::lround(b.rate() / hz)));
  std::vector<double> line(static_cast<std::size_t>(period));
  double prev = 0;
  for (double& v : line) {  // a softened noise burst
    const double w = rng.white();
    v = 0.5 * (w + prev);
    prev = w;
  }
  const std::size_t start = b.index(t0), n = std::size_t(dur * b.rate());
  std::size_t p = 0;
  for (std::size_t i = 0; i < n && start + i < b.size(); ++i) {
    const std::size_t q = (p + 1) % line.size();
    const double out = line[p];
    // Averaging neighbours on each pass wears away the high partials first, as on a real string. A
    // damp below 1 shortens the note; above 1 the low partials could grow.
    line[p] = damp * 0.5 * (line[p] + line[q]);
    p = q;
    const double t = double(i) / b.rate();
    const double tail = dur - t;
    b[start + i] += amp * out * (tail < 0.05 ? tail / 0.05 : 1.0) * std::min(1.0, t / 0.003);
  }
}

void SynthKit::tone(SoundBuffer& b, double t0, double dur, const Curve& hz, double amp, const double* harmonics,
                    int count, double attack, double release, double vibrato_depth, double vibrato_hz) {
  const std::size_t start = b.index(t0), n = std::size_t(dur * b.rate());
  double phase = 0;
  for (std::size_t i = 0; i < n && start + i < b.size(); ++i) {
    const double t = double(i) / b.rate();
    const double f = hz(t) * (1.0 + vibrato_depth * std::sin(2.0 * M_PI * vibrato_hz * t));
    phase += f / b.rate();
    // Dropping whole cycles keeps the phase small and precise, and is inaudible because the
    // harmonics are whole multiples of it.
    phase -= std::floor(phase);
    double env = 1.0;
    if (attack > 0 && t < attack) env = 0.5 - 0.5 * std::cos(M_PI * t / attack);
    // Multiplied rather than assigned, so a note too short for both ramps still starts and ends at
    // zero.
    if (release > 0 && dur - t < release) env *= 0.5 - 0.5 * std::cos(M_PI * (dur - t) / release);
    double v = 0;
    for (int k = 0; k < count; ++k)
      if (f * (k + 1) < b.rate() * 0.45) v += harmonics[k] * std::sin(2.0 * M_PI * (k + 1) * phase);
    b[start + i] += amp * env * v;
  }
}

// There is no fade built in: level has to bring the edges down itself, or the noise starts and
// stops abruptly.
void SynthKit::band_noise(SoundBuffer& b, Noise& rng, double t0, double dur, const Curve& centre, double q,
                          const Curve& level) {
  Biquad f1, f2;
  const std::size_t start = b.index(t0), n = std::size_t(dur * b.rate());
  for (std::size_t i = 0; i < n && start + i < b.size(); ++i) {
    const double t = double(i) / b.rate();
    // Retuning every 16 samples, about 0.7 ms at 22050, saves work while still following the
    // curve. Sample 0 qualifies, so the filters are set before their first use.
    if (i % 16 == 0) {
      f1.bandpass(centre(t), q, b.rate());
      f2.bandpass(centre(t), q, b.rate());
    }
    b[start + i] += level(t) * f2.process(f1.process(rng.white())) * 2.0;
  }
}

void SynthKit::rumble(SoundBuffer& b, Noise& rng, double t0, double dur, const Curve& cutoff, const Curve& level) {
  Biquad l1, l2;
  double brown = 0;
  const std::size_t start = b.index(t0), n = std::size_t(dur * b.rate());
  for (std::size_t i = 0; i < n && start + i < b.size(); ++i) {
    const double t = double(i) / b.rate();
    if (i % 16 == 0) {
      l1.lowpass(cutoff(t), 0.707, b.rate());
      l2.lowpass(cutoff(t), 0.707, b.rate());
    }
    const double w = rng.white();
    // A leaky running sum that favours the lows: a steady input is raised about 8.3 times, the
    // fastest alternation cut to about 0.13. The leak is per sample, so its corner doubles with
    // the rate.
    brown = 0.97 * brown + 0.25 * w;
    b[start + i] += level(t) * l2.process(l1.process(0.6 * brown + 0.4 * w));
  }
}

Formants SynthKit::vowel(char v) {
  switch (v) {
    case 'a': return {800, 1250, 2600};
    case 'e': return {550, 1850, 2550};
    case 'i': return {320, 2300, 3000};
    case 'o': return {500, 850, 2500};
    // Any other character, capitals included, lands here.
    default: return {350, 700, 2400};
  }
}

// Halfway from 'a' to 'i' gives 560, 1775 and 2800. Values of t outside 0 to 1 hold the nearer
// end.
Formants SynthKit::mix(const Formants& a, const Formants& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.f1 + (b.f1 - a.f1) * t, a.f2 + (b.f2 - a.f2) * t, a.f3 + (b.f3 - a.f3) * t};
}

// Eases from 0 at a to 1 at b with no slope at either end; a quarter of the way gives about 0.16.
// a and b must differ, and passing a above b makes a falling curve.
double SynthKit::smooth(double x, double a, double b) {
  const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// A buzzing source mixed with breath noise runs through three parallel bands placed at the vowel's
// formants. pitch must stay above zero, since the harmonic count divides by it.
void SynthKit::voice(SoundBuffer& b, Noise& rng, double t0, double dur, const Curve& pitch,
                     const std::function<Formants(double)>& vowel_at, const Curve& level, const Curve& breath) {
  Biquad bp[3];
  const double gains[3] = {1.0, 0.6, 0.3};
  const std::size_t start = b.index(t0), n = std::size_t(dur * b.rate());
  double phase = 0, jitter = 0;
  for (std::size_t i = 0; i < n && start + i < b.size(); ++i) {
    const double t = double(i) / b.rate();
    if (i % 32 == 0) {
      const Formants f = vowel_at(t);
      bp[0].bandpass(f.f1, 6.0, b.rate());
      bp[1].bandpass(f.f2, 9.0, b.rate());
      bp[2].bandpass(f.f3, 12.0, b.rate());
      // A slow random drift, scaled to 0.01 below, keeps the pitch from sounding mechanical.
      jitter = 0.9 * jitter + 0.1 * rng.white();
    }
    const double f0 = pitch(t) * (1.0 + 0.01 * jitter);
    phase += f0 / b.rate();
    phase -= std::floor(phase);
    // A glottal-like source: band-limited harmonics falling off with their number.
    double src = 0;
    // At 22050, a 500 Hz pitch gets 19 harmonics, while 220 Hz would allow 45 and is held to 40.
    const int harmonics = std::min(40, int(0.45 * b.rate() / f0));
    for (int k = 1; k <= harmonics; ++k) src += std::sin(2.0 * M_PI * k * phase) / std::pow(double(k), 1.1);
    // Drawn even when breath is zero, so changing the breath curve leaves the later noise sequence
    // as it was.
    const double air = rng.white() * 3.0;
    const double br = breath(t);
    const double x = (1.0 - br) * src + br * air;
    double y = 0;
    for (int k = 0; k < 3; ++k) y += gains[k] * bp[k].process(x);
    b[start + i] += level(t) * y;
  }
}

}  // namespace sfxgen
