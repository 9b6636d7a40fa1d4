/*
 * Builds sounds from noise, tones and struck resonances, one recipe per sound, at the sample rate
 * asked for. A looping bed is rendered longer than its loop and cut to length by loop_crossfade,
 * while creak and menu_theme start from silence of the exact length. Separate events go into a
 * second buffer with room for their ringing, which add_periodic folds at the loop length and mixes
 * in last. One-shots draw straight into a single buffer. A recipe that needs noise seeds one
 * generator from its own text and passes it from call to call, so adding, removing or reordering a
 * draw changes the random values after it.
 */
#include "tools/sfxgen/sound_recipes.h"

#include <algorithm>
#include <cmath>

#include "tools/sfxgen/noise.h"
#include "tools/sfxgen/synth_kit.h"

namespace sfxgen {

namespace {

using K = SynthKit;

// Partial weights, strongest first. The number of entries to use is passed separately beside such
// a table, as with the 8 in fanfare, so the two must be kept in step.
const double kBrass[] = {1.0, 0.7, 0.55, 0.4, 0.3, 0.2, 0.15, 0.1};
// Entry k of this table and of the two below describes the same partial. All three need five
// entries, the count that bell passes on.
const double kBell[] = {1.0, 2.0, 2.76, 4.07, 5.4};
const double kBellDecay[] = {0.9, 0.6, 0.35, 0.2, 0.12};
const double kBellAmp[] = {1.0, 0.35, 0.5, 0.2, 0.12};

// The text is the seed, so a recipe repeats its stream at each render. Changing the string changes
// the sound's random details even if nothing else is touched.
Noise rng_for(const char* name) { return Noise(Noise::seed_of(name)); }

// The period is in seconds and the phase in whole turns, so a phase of 0.25 starts at the crest:
// wave(0, 2.3, 0.25) is 1. The result stays within -1 and 1.
double wave(double t, double period, double phase = 0) { return std::sin(2.0 * M_PI * (t / period + phase)); }

// Adds events rendered with ringing past the loop end, folded back so they repeat cleanly.
void add_periodic(SoundBuffer& loop, SoundBuffer& events) {
  // The loop's present length is taken as the period, so a bed must go through loop_crossfade
  // before it comes here. The events buffer is cut to that length too and is of no further use to
  // the caller.
  events.loop_wrap(loop.seconds());
  for (std::size_t i = 0; i < loop.size() && i < events.size(); ++i) loop[i] += events[i];
}

// Wood under strain: stick-slip pulses at rate(t) through the resonances of a beam.
void stick_slip(SoundBuffer& b, Noise& rng, double t0, double dur, const Curve& rate, const Curve& level,
                double body_hz) {
  // The phase counts pulses, so a changing rate bends their spacing smoothly. It starts at zero,
  // which puts the first pulse one period after t0: at 38 pulses a second, about 26 ms in. Both
  // curves are given the time since t0.
  double phase = 0;
  const double step = 1.0 / b.rate();
  for (double t = 0; t < dur; t += step) {
    phase += rate(t) * step;
    if (phase >= 1.0) {
      // Keeping the remainder, instead of setting the phase to zero, stops rounding to whole
      // samples from slowing the average rate. One pulse at most can fire per sample.
      phase -= 1.0;
      // One draw per pulse varies its level between 70% and 100%. A higher rate therefore also
      // uses up more of the shared stream.
      const double a = level(t) * (0.7 + 0.3 * rng.unit());
      K::ping(b, t0 + t, body_hz, 0.012, a, 0.0005);
      K::ping(b, t0 + t, body_hz * 2.3, 0.008, 0.6 * a, 0.0005);
      K::ping(b, t0 + t, body_hz * 3.9, 0.005, 0.35 * a, 0.0005);
    }
  }
}

// A water drop or bubble: a sine rising in pitch as it dies away.
void bubble(SoundBuffer& b, double t0, double hz, double decay, double amp, double rise) {
  // Six decay times are rendered, by which point the envelope is down to about 0.0025. A decay of
  // 0.025 s gives 0.15 s of sound, and a looping caller needs at least that much room past its
  // loop end.
  const std::size_t start = b.index(t0), n = std::size_t(decay * 6 * b.rate());
  double phase = 0;
  for (std::size_t i = 0; i < n && start + i < b.size(); ++i) {
    const double t = double(i) / b.rate();
    // Adding up the phase keeps the sine continuous while its pitch moves. With hz 1000 and rise
    // 0.6 the pitch reaches 1600 Hz after one decay time.
    phase += hz * (1.0 + rise * t / decay) / b.rate();
    // The first millisecond ramps up from zero, so the drop doesn't begin with a click.
    b[start + i] += amp * std::min(1.0, t / 0.001) * std::exp(-t / decay) * std::sin(2.0 * M_PI * phase);
  }
}

void crackles(SoundBuffer& b, Noise& rng, double from, double to, int count, double lo, double hi, double amp_lo,
              double amp_hi) {
  for (int i = 0; i < count; ++i) {
    // Start times fall evenly between from and to, but a crackle that starts near the end runs on
    // past it. A looping caller must leave a tail for that.
    const double t = rng.uniform(from, to);
    K::burst(b, rng, t, rng.uniform(0.002, 0.008), lo, hi, 0.0, rng.uniform(0.0008, 0.003), rng.uniform(amp_lo, amp_hi));
  }
}

// Three short, unevenly spaced modes give the dull body of wood, and a noise burst at half the
// level gives the contact. The burst takes the shared generator, so knocks affect later draws.
void wood_knock(SoundBuffer& b, Noise& rng, double t, double hz, double amp) {
  const double ratios[] = {1.0, 2.41, 3.9};
  const double decays[] = {0.035, 0.02, 0.012};
  const double amps[] = {1.0, 0.5, 0.3};
  K::modal(b, t, hz, ratios, decays, amps, 3, amp);
  K::burst(b, rng, t, 0.015, 300, 4000, 0.0, 0.004, amp * 0.5);
}

// The ring factor scales all six decays together: at 1.0 the longest is 0.25 s, at 0.1 it is 25
// ms. There is no noise in it, so it needs no generator and can be added to a recipe without
// disturbing the random stream.
void metal_hit(SoundBuffer& b, double t, double hz, double amp, double ring) {
  const double ratios[] = {1.0, 1.47, 2.09, 2.56, 3.9, 5.1};
  const double decays[] = {0.25 * ring, 0.18 * ring, 0.12 * ring, 0.1 * ring, 0.06 * ring, 0.04 * ring};
  const double amps[] = {1.0, 0.7, 0.55, 0.4, 0.3, 0.2};
  K::modal(b, t, hz, ratios, decays, amps, 6, amp);
}

void bell(SoundBuffer& b, double t, double hz, double amp, double ring = 1.0) {
  // Only the decays are scaled, so a shorter ring keeps the bell's partials and their balance. At
  // ring 0.5 the longest decay falls from 0.9 s to 0.45 s.
  const double decays[] = {kBellDecay[0] * ring, kBellDecay[1] * ring, kBellDecay[2] * ring, kBellDecay[3] * ring,
                           kBellDecay[4] * ring};
  K::modal(b, t, hz, kBell, decays, kBellAmp, 5, amp);
}

Curve constant(double v) {
  // The value is captured by copy because the curve is used after this call has returned.
  return [v](double) { return v; };
}

// An envelope: rise over a, hold, fall over r at the end of dur.
Curve swell(double dur, double a, double r, double peak = 1.0) {
  // Rise and fall are multiplied, so the full peak is held only if a + r is no more than dur. With
  // swell(0.5, 0.15, 0.2, 0.5) the level stays at 0.5 from 0.15 s to 0.3 s. The dur given here
  // should match the length of the event it shapes.
  return [=](double t) { return peak * K::smooth(t, 0, a) * (1.0 - K::smooth(t, dur - r, dur)); };
}

}  // namespace

// --- looping beds -------------------------------------------------------------------------

SoundBuffer SoundRecipes::amb_birds(int rate) {
  Noise rng = rng_for("amb_birds");
  const double loop = 8.0;
  // The extra 0.8 s is the tail that loop_crossfade blends into the start. It also lets the slow
  // waves below have periods such as 3.7 s that don't divide the 8 s loop, since the blend covers
  // the mismatch at the seam.
  SoundBuffer b(rate, loop + 0.8);
  K::rumble(b, rng, 0, b.seconds(), constant(700), [](double t) { return 0.05 * (1.0 + 0.3 * wave(t, 3.7)); });
  K::band_noise(b, rng, 0, b.seconds(), [](double t) { return 2200 + 400 * wave(t, 5.3); }, 0.7, constant(0.004));
  b.loop_crossfade(loop);
  // Calls can start right up to the loop end. The longest layout, four chirps or the two-note
  // call, lasts under 0.4 s, so a second of room holds it.
  SoundBuffer ev(rate, loop + 1.0);
  const double h1[] = {1.0, 0.12};
  for (int i = 0; i < 15; ++i) {
    const double t = rng.uniform(0.0, loop);
    // Time, pitch and level are drawn for each call before its kind is chosen. The 15 calls give
    // five of each kind.
    const double base = rng.uniform(2400, 3600);
    const double amp = rng.uniform(0.08, 0.2);
    switch (i % 3) {
      case 0: {  // a run of quick upward chirps
        // The draw is below 1, so n is 2, 3 or 4. Each chirp climbs by 36% over its 0.06 s, for
        // instance from 3000 to 4080 Hz.
        const int n = 2 + int(rng.unit() * 3);
        for (int k = 0; k < n; ++k)
          K::tone(ev, t + k * 0.1, 0.06, [base](double u) { return base * (1.0 + 6.0 * u); }, amp, h1, 2, 0.01, 0.03);
        break;
      }
      case 1:  // a warble
        K::tone(ev, t, 0.32, constant(base), amp * 0.8, h1, 2, 0.03, 0.08, 0.07, 23);
        break;
      default:  // a two-note call, falling
        K::tone(ev, t, 0.14, constant(base * 1.25), amp, h1, 2, 0.02, 0.04, 0.01, 30);
        K::tone(ev, t + 0.18, 0.2, [base](double u) { return base * (1.0 - 0.8 * u); }, amp, h1, 2, 0.02, 0.06);
    }
  }
  add_periodic(b, ev);
  return b;
}

SoundBuffer SoundRecipes::amb_mine(int rate) {
  Noise rng = rng_for("amb_mine");
  const double loop = 8.0;
  SoundBuffer b(rate, loop + 1.0);
  K::rumble(b, rng, 0, b.seconds(), [](double t) { return 160 + 40 * wave(t, 4.1); }, constant(0.35));
  K::band_noise(b, rng, 0, b.seconds(), constant(420), 2.0, [](double t) { return 0.015 * (1.0 + 0.5 * wave(t, 2.9)); });
  b.loop_crossfade(loop);
  SoundBuffer ev(rate, loop + 1.5);
  const double hum[] = {1.0, 0.5, 0.3, 0.15};
  // 55 Hz over 8 s is 440 full cycles, so the end meets the start in phase. Attack and release are
  // zero because a ramp would be heard as a dip at each repeat. A new loop length or pitch must
  // keep that product whole.
  K::tone(ev, 0, loop, constant(55), 0.025, hum, 4, 0, 0);  // a distant machine, whole cycles
  for (int i = 0; i < 9; ++i) {   // drips with their echoes down the gallery
    const double t = rng.uniform(0.0, loop), hz = rng.uniform(900, 1900), a = rng.uniform(0.12, 0.3);
    // The three echoes come 0.17 s apart at 1, 0.35 and about 0.12 of the first level. With the
    // last drop's own 0.15 s they need roughly half a second past the loop end.
    for (int e = 0; e < 3; ++e) bubble(ev, t + e * 0.17, hz, 0.025, a * std::pow(0.35, e), 0.6);
  }
  for (int i = 0; i < 3; ++i) wood_knock(ev, rng, rng.uniform(0, loop), rng.uniform(180, 260), 0.06);  // settling timbers
  add_periodic(b, ev);
  return b;
}

SoundBuffer SoundRecipes::cable(int rate) {
  Noise rng = rng_for("cable");
  const double loop = 4.0;
  SoundBuffer b(rate, loop + 0.6);
  K::band_noise(b, rng, 0, b.seconds(), [](double t) { return 900 + 150 * wave(t, 1.9); }, 1.5, constant(0.05));
  K::rumble(b, rng, 0, b.seconds(), constant(250), constant(0.08));
  b.loop_crossfade(loop);
  SoundBuffer ev(rate, loop + 0.5);
  const double whine[] = {1.0, 0.6, 0.4, 0.25, 0.15};
  // Both tones fit the 4 s loop in whole cycles, 720 at 180 Hz and 1444 at 361 Hz. The second lies
  // 1 Hz above twice the first, so against that octave it beats once a second, four full beats a
  // loop.
  K::tone(ev, 0, loop, constant(180), 0.06, whine, 5, 0, 0);
  K::tone(ev, 0, loop, constant(361), 0.02, whine, 2, 0, 0);
  // Eight seams 0.5 s apart fill the loop exactly: the last falls at 3.55 s and the next would be
  // at 4.05 s, which is the first one again. The pitch alternates between 1800 and 1840 Hz, and an
  // even count keeps that going across the seam.
  for (int i = 0; i < 8; ++i) K::ping(ev, i * 0.5 + 0.05, 1800 + 40 * (i % 2), 0.01, 0.08);  // the rollers' seams
  add_periodic(b, ev);
  return b;
}

SoundBuffer SoundRecipes::creak(int rate) {
  Noise rng = rng_for("creak");
  const double loop = 3.0;
  // This buffer stays silent and has no tail, because the sound is made of events alone. It only
  // gives add_periodic the length to fold to.
  SoundBuffer b(rate, loop);
  SoundBuffer ev(rate, loop + 0.3);
  // The strain swells twice per loop; the pulse rate integrates to whole pulses per loop.
  stick_slip(ev, rng, 0, loop, [](double t) { return 45.0 + 20.0 * wave(t, 1.5); },
             [](double t) { return 0.15 + 0.85 * std::pow(std::sin(M_PI * t / 1.5), 2.0); }, 430);
  add_periodic(b, ev);
  return b;
}

SoundBuffer SoundRecipes::fire(int rate) {
  Noise rng = rng_for("fire");
  const double loop = 6.0;
  SoundBuffer b(rate, loop + 0.6);
  // Two waves of unrelated periods keep the flutter from sounding regular. Together they move the
  // value between 240 and 600.
  K::rumble(b, rng, 0, b.seconds(), [](double t) { return 420 + 120 * wave(t, 0.7) + 60 * wave(t, 0.31); },
            [](double t) { return 0.32 * (0.8 + 0.2 * wave(t, 1.3)); });
  K::band_noise(b, rng, 0, b.seconds(), constant(2600), 0.7, constant(0.012));
  b.loop_crossfade(loop);
  SoundBuffer ev(rate, loop + 0.5);
  crackles(ev, rng, 0, loop, 110, 1500, 9000, 0.1, 0.7);
  for (int i = 0; i < 7; ++i) {  // bigger pops of sap
    const double t = rng.uniform(0, loop);
    // The burst and the thud share one start time so that they are heard as a single pop.
    K::burst(ev, rng, t, 0.02, 600, 6000, 0.0, 0.004, 0.9);
    K::thud(ev, t, 260, 90, 0.06, 0.25);
  }
  add_periodic(b, ev);
  return b;
}

SoundBuffer SoundRecipes::gust(int rate) {
  Noise rng = rng_for("gust");
  const double loop = 5.0;
  SoundBuffer b(rate, loop + 1.0);
  // The quarter-turn phase in the level curve starts it at its crest, 0.3, from where it sinks as
  // low as 0.09. No separate events follow, so the crossfaded bed is the whole sound.
  K::band_noise(b, rng, 0, b.seconds(), [](double t) { return 600 + 300 * wave(t, 2.6) + 150 * wave(t, 1.1); }, 0.9,
                [](double t) { return 0.3 * (0.65 + 0.35 * wave(t, 2.3, 0.25)); });
  K::rumble(b, rng, 0, b.seconds(), constant(220), constant(0.12));
  b.loop_crossfade(loop);
  return b;
}

SoundBuffer SoundRecipes::menu_theme(int rate) {
  Noise rng = rng_for("menu_theme");
  const double beat = 0.75;  // 80 beats a minute
  // 32 beats of 0.75 s make 24 s: four chords of eight beats each. The chords, the tune and this
  // length have to change together.
  const double loop = 32 * beat;
  SoundBuffer b(rate, loop);
  // Nothing is drawn into b directly. The last plucked note starts at 23.625 s and lasts 1.6 s, so
  // it runs past the loop end and is folded onto the opening.
  SoundBuffer ev(rate, loop + 4.0);
  // D, B minor, G, A: two bars each; chord tones as MIDI notes.
  const int chords[4][3] = {{50, 54, 57}, {47, 50, 54}, {43, 47, 50}, {45, 49, 52}};
  const double soft[] = {1.0, 0.25, 0.08};
  const double pad[] = {1.0, 0.4, 0.15, 0.05};
  for (int c = 0; c < 4; ++c) {
    const double t0 = c * 8 * beat;
    // Bass: the root on beats 1 and 3, then the fifth.
    for (int k = 0; k < 4; ++k) {
      // The root goes down an octave, and the odd steps add seven semitones for the fifth. For the
      // first chord that gives notes 38, 45, 38, 45.
      const int note = chords[c][0] - 12 + (k % 2 ? 7 : 0);
      K::tone(ev, t0 + k * 2 * beat, 1.9 * beat, constant(K::midi_hz(note)), 0.16, soft, 3, 0.02, 0.5);
    }
    // A soft pad of the chord over both bars.
    for (int n = 0; n < 3; ++n)
      K::tone(ev, t0, 8 * beat, constant(K::midi_hz(chords[c][n] + 12) * (1.0 + 0.002 * (n - 1))), 0.035, pad, 4,
              1.2, 1.5, 0.003, 4.5);
    // A plucked arpeggio in eighths: root, fifth, octave, third, octave, fifth...
    const int pattern[8] = {0, 2, 3, 1, 3, 2, 4, 2};
    for (int e = 0; e < 16; ++e) {
      const int p = pattern[e % 8];
      // Values below 3 pick a chord tone one octave up; 3 and 4 start the chord again two octaves
      // up. On the first chord the pattern plays 62, 69, 74, 66, 74, 69, 78, 69, twice over the
      // two bars.
      const int note = p < 3 ? chords[c][p] + 12 : chords[c][p - 3] + 24;
      K::pluck(ev, rng, t0 + e * beat / 2, K::midi_hz(note), 1.6, 0.12, 0.996);
    }
  }
  // The tune, in beats: (note, start, length); 0 is a rest.
  struct Note {
    int midi;
    double start, len;
  };
  // The last note ends on beat 32, the loop length. A rest is simply a gap between starts, as at
  // beat 15.
  const Note tune[] = {{81, 0, 2},  {78, 2, 1},  {76, 3, 1},  {74, 4, 2},  {76, 6, 1},  {78, 7, 1},
                       {78, 8, 2},  {83, 10, 1}, {81, 11, 1}, {78, 12, 3}, {79, 16, 2}, {83, 18, 1},
                       {86, 19, 1}, {83, 20, 2}, {81, 22, 1}, {79, 23, 1}, {76, 24, 2}, {81, 26, 1},
                       {85, 27, 1}, {81, 28, 2}, {78, 30, 1}, {79, 31, 1}};
  const double flute[] = {1.0, 0.3, 0.12, 0.05};
  // Each note is held a little past its written end so the line sounds joined. One beat is 0.75 s
  // but its tone lasts 1.0125 s, overlapping the next note by about a quarter of a second.
  for (const Note& n : tune)
    K::tone(ev, n.start * beat, n.len * beat * 0.95 + 0.3, constant(K::midi_hz(n.midi)), 0.09, flute, 4, 0.06, 0.35,
            0.004, 5.0);
  add_periodic(b, ev);
  return b;
}

SoundBuffer SoundRecipes::pulley(int rate) {
  Noise rng = rng_for("pulley");
  const double loop = 2.0;
  SoundBuffer b(rate, loop + 0.4);
  K::rumble(b, rng, 0, b.seconds(), constant(300), constant(0.1));
  K::band_noise(b, rng, 0, b.seconds(), constant(1300), 1.0, constant(0.03));
  b.loop_crossfade(loop);
  SoundBuffer ev(rate, loop + 0.5);
  const double sq[] = {1.0, 0.45, 0.2};
  // Four turns of 0.5 s fill the 2 s loop, so the squeaks stay evenly spaced over the seam.
  for (int r = 0; r < 4; ++r) {  // one squeak and one knock per turn of the wheel
    const double t = r * 0.5;
    // The squeak arches from 1350 Hz up to 1850 Hz halfway through its 0.2 s and back again.
    K::tone(ev, t + 0.05, 0.2, [](double u) { return 1350 + 500 * std::sin(M_PI * u / 0.2); }, 0.12, sq, 3, 0.03,
            0.06, 0.02, 30);
    wood_knock(ev, rng, t + 0.3, 260, 0.15);
  }
  add_periodic(b, ev);
  return b;
}

SoundBuffer SoundRecipes::water(int rate) {
  Noise rng = rng_for("water");
  const double loop = 6.0;
  SoundBuffer b(rate, loop + 0.6);
  K::band_noise(b, rng, 0, b.seconds(), [](double t) { return 1400 + 300 * wave(t, 1.7); }, 0.6, constant(0.03));
  K::rumble(b, rng, 0, b.seconds(), constant(350), constant(0.08));
  b.loop_crossfade(loop);
  SoundBuffer ev(rate, loop + 0.5);
  // The drops are many and short, so they merge into a babble instead of being heard singly. The
  // longest takes 0.15 s, well within the 0.5 s tail.
  for (int i = 0; i < 140; ++i)
    bubble(ev, rng.uniform(0, loop), rng.uniform(350, 1300), rng.uniform(0.008, 0.025), rng.uniform(0.03, 0.12),
           rng.uniform(0.3, 1.2));
  add_periodic(b, ev);
  return b;
}

SoundBuffer SoundRecipes::waterfall(int rate) {
  Noise rng = rng_for("waterfall");
  const double loop = 5.0;
  SoundBuffer b(rate, loop + 0.8);
  // Three layers of steady noise with only slight movement: the middle one's level varies by 15%,
  // between 0.102 and 0.138. There are no events to fold in.
  K::rumble(b, rng, 0, b.seconds(), [](double t) { return 2400 + 300 * wave(t, 1.3); }, constant(0.45));
  K::band_noise(b, rng, 0, b.seconds(), constant(650), 0.6, [](double t) { return 0.12 * (1.0 + 0.15 * wave(t, 0.9)); });
  K::band_noise(b, rng, 0, b.seconds(), constant(4200), 1.0, constant(0.03));
  b.loop_crossfade(loop);
  return b;
}

SoundBuffer SoundRecipes::wheel(int rate) {
  Noise rng = rng_for("wheel");
  const double loop = 4.0;
  SoundBuffer b(rate, loop + 0.5);
  K::band_noise(b, rng, 0, b.seconds(), constant(1100), 0.7, constant(0.025));
  K::rumble(b, rng, 0, b.seconds(), constant(280), constant(0.08));
  b.loop_crossfade(loop);
  SoundBuffer ev(rate, loop + 0.8);
  for (int p = 0; p < 8; ++p) {  // eight paddles a turn, each slapping the water
    // Slaps come every 0.5 s from 0.25 s, up to 10 ms early or late so they don't sound
    // mechanical. The offset of 0.25 s keeps even an early first slap after time zero, where
    // index() would clamp it.
    const double t = 0.25 + p * 0.5 + rng.uniform(-0.01, 0.01);
    K::burst(ev, rng, t, 0.3, 350, 5000, 0.008, 0.07, 0.35);
    K::thud(ev, t, 150, 85, 0.12, 0.25);
    for (int d = 0; d < 5; ++d) bubble(ev, t + rng.uniform(0.05, 0.35), rng.uniform(500, 1200), 0.012, 0.06, 0.8);
  }
  // This comes after the paddles so that its draws leave theirs unchanged. At 38 pulses a second
  // for 0.5 s it gives about 19 pulses.
  stick_slip(ev, rng, 1.3, 0.5, constant(38), swell(0.5, 0.15, 0.2, 0.5), 380);  // the axle's creak, once a turn
  add_periodic(b, ev);
  return b;
}

SoundBuffer SoundRecipes::wind(int rate) {
  Noise rng = rng_for("wind");
  const double loop = 8.0;
  SoundBuffer b(rate, loop + 1.5);
  // The two periods, 7.3 s and 2.9 s, drift against each other, so the wind doesn't seem to pulse.
  // They don't fit the 8 s loop, and the 1.5 s crossfade smooths over the jump.
  K::band_noise(b, rng, 0, b.seconds(), [](double t) { return 380 + 150 * wave(t, 7.3) + 80 * wave(t, 2.9); }, 0.6,
                [](double t) { return 0.3 * (0.7 + 0.3 * wave(t, 5.1)); });
  K::rumble(b, rng, 0, b.seconds(), constant(180), [](double t) { return 0.15 * (0.8 + 0.2 * wave(t, 3.3)); });
  b.loop_crossfade(loop);
  return b;
}

SoundBuffer SoundRecipes::wind_high(int rate) {
  Noise rng = rng_for("wind_high");
  const double loop = 8.0;
  SoundBuffer b(rate, loop + 1.5);
  // The whistle's level swings widely, from 0.018 to 0.09, so it comes and goes above the steadier
  // layers below.
  K::band_noise(b, rng, 0, b.seconds(), [](double t) { return 1150 + 350 * wave(t, 4.7) + 120 * wave(t, 1.3); }, 5.0,
                [](double t) { return 0.09 * (0.6 + 0.4 * wave(t, 3.1)); });  // whistling round the rocks
  K::band_noise(b, rng, 0, b.seconds(), [](double t) { return 1900 + 400 * wave(t, 6.1); }, 0.5,
                [](double t) { return 0.16 * (0.7 + 0.3 * wave(t, 2.3)); });
  K::rumble(b, rng, 0, b.seconds(), constant(300), constant(0.1));
  b.loop_crossfade(loop);
  return b;
}

// --- one-shots ----------------------------------------------------------------------------

SoundBuffer SoundRecipes::bump(int rate) {
  Noise rng = rng_for("bump");
  SoundBuffer b(rate, 0.3);
  // The thud carries the weight and the burst the contact, and both start at zero so they fuse
  // into one hit.
  K::thud(b, 0, 110, 55, 0.26, 0.8);
  K::burst(b, rng, 0, 0.04, 100, 900, 0.001, 0.012, 0.5);
  return b;
}

SoundBuffer SoundRecipes::chain(int rate) {
  Noise rng = rng_for("chain");
  SoundBuffer b(rate, 0.75);
  const double ratios[] = {1.0, 1.58, 2.31, 3.1};
  const double decays[] = {0.06, 0.04, 0.03, 0.02};
  const double amps[] = {1.0, 0.6, 0.4, 0.25};
  const double times[] = {0.0, 0.07, 0.16, 0.21, 0.32, 0.44};
  for (int i = 0; i < 6; ++i) {
    // The jitter of up to 12 ms is smaller than the closest spacing in the table, 50 ms, so the
    // links keep their order. Levels fall by a fifth each time, from 0.5 to about 0.16.
    const double t = times[i] + rng.uniform(0, 0.012), a = 0.5 * std::pow(0.8, i);
    K::modal(b, t, rng.uniform(1800, 2700), ratios, decays, amps, 4, a);
    K::burst(b, rng, t, 0.006, 2000, 9000, 0.0, 0.002, a);
  }
  return b;
}

SoundBuffer SoundRecipes::chest_open(int rate) {
  Noise rng = rng_for("chest_open");
  SoundBuffer b(rate, 1.3);
  K::burst(b, rng, 0.0, 0.012, 1500, 6000, 0.0, 0.003, 0.6);  // the latch
  metal_hit(b, 0.0, 1200, 0.15, 0.3);
  // The hinge speeds up from 30 to 51 pulses a second as the lid moves, which makes about 14
  // pulses in 0.35 s.
  stick_slip(b, rng, 0.06, 0.35, [](double t) { return 30 + 60 * t; }, swell(0.35, 0.05, 0.1, 0.25), 520);  // hinges
  const int notes[] = {84, 88, 91, 96};
  // Halving the frequency lowers each note an octave: note 84 sounds at about 523 Hz. The bells
  // enter 90 ms apart and ring over one another.
  for (int i = 0; i < 4; ++i) bell(b, 0.4 + 0.09 * i, K::midi_hz(notes[i]) / 2, 0.15, 0.5);
  return b;
}

SoundBuffer SoundRecipes::chime(int rate) {
  SoundBuffer b(rate, 1.8);
  // The two pitches are a fifth apart, and the second enters while the first still rings. Bells
  // use no noise, so no generator is made.
  bell(b, 0.0, 1318.5, 0.5);
  bell(b, 0.18, 1975.5, 0.4);
  return b;
}

SoundBuffer SoundRecipes::clank(int rate) {
  Noise rng = rng_for("clank");
  SoundBuffer b(rate, 0.7);
  metal_hit(b, 0, 310, 0.35, 1.0);
  K::burst(b, rng, 0, 0.04, 300, 5000, 0.0, 0.01, 0.6);
  K::thud(b, 0, 140, 70, 0.15, 0.4);
  return b;
}

SoundBuffer SoundRecipes::crack(int rate) {
  Noise rng = rng_for("crack");
  SoundBuffer b(rate, 0.45);
  // Bursts are 11 ms apart with at most 6 ms of jitter, so they can't change places. Their levels
  // drop from 1.0 to 0.4.
  for (int i = 0; i < 5; ++i)
    K::burst(b, rng, i * 0.011 + rng.uniform(0, 0.006), 0.02, 1200, 8000, 0.0, 0.004, 1.0 - 0.15 * i);
  K::burst(b, rng, 0.0, 0.2, 300, 2000, 0.002, 0.035, 0.3);
  K::ping(b, 0.0, 700, 0.03, 0.2);
  K::ping(b, 0.01, 1300, 0.02, 0.15);
  return b;
}

SoundBuffer SoundRecipes::fanfare(int rate) {
  SoundBuffer b(rate, 2.7);
  struct Note {
    int midi;
    double start, len;
  };
  // The first three notes start 0.2 s apart and last 0.18 s, which leaves a short gap between
  // them. The fourth is held until 1.1 s, just before the chord enters at 1.15 s; the chord ends
  // at 2.65 s, inside the buffer.
  const Note run[] = {{67, 0.0, 0.18}, {72, 0.2, 0.18}, {76, 0.4, 0.18}, {79, 0.6, 0.5}};
  for (const Note& n : run) K::tone(b, n.start, n.len, constant(K::midi_hz(n.midi)), 0.12, kBrass, 8, 0.03, 0.05, 0.004, 5.5);
  for (int midi : {72, 76, 79, 84})
    K::tone(b, 1.15, 1.5, constant(K::midi_hz(midi)), 0.07, kBrass, 8, 0.05, 0.7, 0.006, 5.5);
  return b;
}

SoundBuffer SoundRecipes::firework_launch(int rate) {
  Noise rng = rng_for("firework_launch");
  SoundBuffer b(rate, 1.3);
  K::burst(b, rng, 0, 0.08, 300, 3000, 0.0, 0.02, 0.6);
  const double h[] = {1.0, 0.2};
  // The exponential rise covers equal musical intervals in equal times, going from 700 to 2240 Hz.
  K::tone(b, 0.03, 1.15, [](double t) { return 700 * std::pow(3.2, t / 1.15); }, 0.22, h, 2, 0.05, 0.3, 0.01, 14);
  K::band_noise(b, rng, 0.02, 1.2, constant(3000), 0.7, [](double t) { return 0.25 * std::exp(-t / 0.5); });
  return b;
}

SoundBuffer SoundRecipes::firework_pop(int rate) {
  Noise rng = rng_for("firework_pop");
  SoundBuffer b(rate, 1.7);
  K::thud(b, 0, 90, 40, 0.55, 0.9);
  K::burst(b, rng, 0, 0.45, 60, 1500, 0.002, 0.12, 0.8);
  for (int i = 0; i < 70; ++i) {  // the stars crackle as they burn out
    // The power above 1 crowds the crackles toward the start: a draw of 0.5 gives about 0.63 s,
    // not the midpoint 0.825 s. Times stay below 1.4 s, so the fading factor 1.5 - t can't reach
    // zero.
    const double t = 0.25 + 1.15 * std::pow(rng.unit(), 1.6);
    K::burst(b, rng, t, 0.003, 2500, 12000, 0.0, 0.001, rng.uniform(0.1, 0.35) * (1.5 - t));
  }
  return b;
}

SoundBuffer SoundRecipes::flag(int rate) {
  Noise rng = rng_for("flag");
  SoundBuffer b(rate, 1.35);
  K::thud(b, 0, 150, 80, 0.12, 0.5);  // the pole goes in
  double t = 0.12;
  for (int i = 0; i < 9; ++i) {  // the cloth snaps open in the wind
    K::burst(b, rng, t, 0.09, 200, 2500, 0.005, 0.03, rng.uniform(0.3, 0.7) * (1.0 - 0.07 * i));
    // The irregular steps add up to at most 1.12 s before the ninth snap. It then starts no later
    // than 1.24 s and ends inside the buffer.
    t += rng.uniform(0.09, 0.14);
  }
  K::band_noise(b, rng, 0.05, 1.25, constant(700), 0.8, swell(1.25, 0.3, 0.6, 0.06));
  return b;
}

SoundBuffer SoundRecipes::hey(int rate) {
  Noise rng = rng_for("hey");
  SoundBuffer b(rate, 0.85);
  // "e-he-hey!": two short syllables and a long rising call.
  const Formants e = K::vowel('e'), i = K::vowel('i');
  // The last curve stays low for this syllable, which opens on a vowel. The two that begin with
  // "h" hold it at 0.9 for their first 35 or 40 ms.
  K::voice(b, rng, 0.0, 0.13, constant(235), [e](double) { return e; }, swell(0.13, 0.02, 0.04, 0.5), constant(0.05));
  K::voice(b, rng, 0.16, 0.13, constant(215), [e](double) { return e; }, swell(0.13, 0.01, 0.04, 0.45),
           [](double t) { return t < 0.035 ? 0.9 : 0.05; });
  // The long call climbs from 240 to 310 Hz in 0.15 s, then settles at 270 Hz while the vowel
  // moves from one shape to the other.
  K::voice(b, rng, 0.32, 0.5, [](double t) { return 240 + 70 * K::smooth(t, 0, 0.15) - 40 * K::smooth(t, 0.25, 0.5); },
           [e, i](double t) { return K::mix(e, i, K::smooth(t, 0.2, 0.45)); }, swell(0.5, 0.03, 0.15, 0.6),
           [](double t) { return t < 0.04 ? 0.9 : 0.05; });
  return b;
}

SoundBuffer SoundRecipes::hiss(int rate) {
  Noise rng = rng_for("hiss");
  SoundBuffer b(rate, 1.0);
  K::band_noise(b, rng, 0, 1.0, constant(5200), 0.5, swell(1.0, 0.03, 0.6, 0.5));
  // The higher band has half the level but a longer fall, so it begins to fade sooner.
  K::band_noise(b, rng, 0, 1.0, constant(9000), 0.8, swell(1.0, 0.02, 0.7, 0.25));
  return b;
}

SoundBuffer SoundRecipes::ice_crack(int rate) {
  Noise rng = rng_for("ice_crack");
  SoundBuffer b(rate, 0.6);
  for (int k = 0; k < 3; ++k) K::burst(b, rng, k * 0.009, 0.015, 2500, 14000, 0.0, 0.003, 1.0 - 0.2 * k);
  const double h[] = {1.0};
  for (int k = 0; k < 3; ++k) {  // the sheet rings with falling chirps
    const double t = 0.005 + 0.03 * k, f = 5200 - 600 * k;
    // Each chirp falls two octaves in 0.12 s, the first from 5200 to 1300 Hz. Later ones start
    // lower and quieter, at a half and a third of the first level.
    K::tone(b, t, 0.12, [f](double u) { return f * std::pow(0.25, u / 0.12); }, 0.25 / (1 + k), h, 1, 0.001, 0.1);
  }
  K::ping(b, 0.0, 2900, 0.08, 0.2);
  K::ping(b, 0.0, 4700, 0.05, 0.15);
  return b;
}

SoundBuffer SoundRecipes::ice_shatter(int rate) {
  Noise rng = rng_for("ice_shatter");
  SoundBuffer b(rate, 1.1);
  K::burst(b, rng, 0, 0.06, 800, 14000, 0.0, 0.015, 0.9);
  K::thud(b, 0, 200, 100, 0.15, 0.4);
  for (int i = 0; i < 45; ++i) {  // shards tinkling as they land
    // Raising the draw to 1.8 puts half the shards in about the first 0.26 s, and the rest thin
    // out. The factor 1.1 - t makes late shards softer and stays above zero.
    const double t = 0.9 * std::pow(rng.unit(), 1.8);
    K::ping(b, t, rng.uniform(2500, 7500), rng.uniform(0.015, 0.07), rng.uniform(0.05, 0.2) * (1.1 - t), 0.0005);
  }
  return b;
}

SoundBuffer SoundRecipes::ignite(int rate) {
  Noise rng = rng_for("ignite");
  SoundBuffer b(rate, 1.2);
  K::burst(b, rng, 0, 0.07, 2000, 8000, 0.0, 0.02, 0.35);  // the strike
  // The flame opens from 200 to 1800 within 0.22 s, then settles to 700 by 0.8 s.
  K::rumble(b, rng, 0.03, 1.15,
            [](double t) { return 200 + 1600 * K::smooth(t, 0, 0.22) - 1100 * K::smooth(t, 0.25, 0.8); },
            [](double t) { return 0.9 * K::smooth(t, 0, 0.12) * (0.35 + 0.65 * std::exp(-t / 0.3)) * (1.0 - K::smooth(t, 0.7, 1.15)); });
  crackles(b, rng, 0.3, 1.0, 14, 1500, 7000, 0.1, 0.4);
  return b;
}

SoundBuffer SoundRecipes::kick(int rate) {
  Noise rng = rng_for("kick");
  SoundBuffer b(rate, 0.4);
  K::thud(b, 0, 120, 60, 0.2, 0.9);
  wood_knock(b, rng, 0.0, 320, 0.4);
  wood_knock(b, rng, 0.08, 420, 0.2);  // the rungs rattle
  wood_knock(b, rng, 0.15, 380, 0.12);
  return b;
}

SoundBuffer SoundRecipes::lever(int rate) {
  Noise rng = rng_for("lever");
  SoundBuffer b(rate, 0.65);
  K::burst(b, rng, 0, 0.012, 1000, 6000, 0.0, 0.003, 0.6);
  metal_hit(b, 0, 900, 0.15, 0.2);
  // The clicks are 50 ms apart, and a ring of 0.1 keeps the longest decay at 25 ms, so they are
  // heard as separate teeth.
  for (int k = 0; k < 3; ++k) metal_hit(b, 0.08 + 0.05 * k, 1500, 0.1, 0.1);
  metal_hit(b, 0.3, 260, 0.35, 0.6);  // home with a thunk
  K::thud(b, 0.3, 130, 80, 0.15, 0.5);
  return b;
}

SoundBuffer SoundRecipes::puff(int rate) {
  Noise rng = rng_for("puff");
  SoundBuffer b(rate, 0.4);
  K::burst(b, rng, 0, 0.38, 150, 1400, 0.02, 0.08, 0.9);
  return b;
}

SoundBuffer SoundRecipes::race_beep(int rate) {
  SoundBuffer b(rate, 0.25);
  const double h[] = {1.0, 0.1, 0.05};
  K::tone(b, 0, 0.18, constant(880), 0.5, h, 3, 0.005, 0.03);
  return b;
}

SoundBuffer SoundRecipes::race_go(int rate) {
  SoundBuffer b(rate, 0.7);
  const double h[] = {1.0, 0.2, 0.1};
  K::tone(b, 0, 0.6, constant(1318.5), 0.4, h, 3, 0.005, 0.15);
  // The second tone is a fourth above the first and an octave above the 880 Hz of race_beep, so
  // the start signal relates to the countdown.
  K::tone(b, 0, 0.6, constant(1760), 0.2, h, 3, 0.005, 0.15);
  return b;
}

SoundBuffer SoundRecipes::ratchet(int rate) {
  Noise rng = rng_for("ratchet");
  SoundBuffer b(rate, 0.45);
  const double ratios[] = {1.0, 2.3, 3.7};
  const double decays[] = {0.015, 0.01, 0.006};
  const double amps[] = {1.0, 0.5, 0.3};
  for (int k = 0; k < 6; ++k) {
    // Strong and weak clicks alternate at an even 55 ms, the last one at 0.275 s, which leaves the
    // rest of the buffer for the ringing.
    const double t = k * 0.055, a = k % 2 ? 0.35 : 0.5;
    K::modal(b, t, 1400, ratios, decays, amps, 3, a);
    K::burst(b, rng, t, 0.006, 1500, 8000, 0.0, 0.0015, a);
  }
  return b;
}

SoundBuffer SoundRecipes::rock_fall(int rate) {
  Noise rng = rng_for("rock_fall");
  SoundBuffer b(rate, 1.7);
  K::rumble(b, rng, 0, 1.6, constant(300), swell(1.6, 0.05, 0.9, 0.3));
  double t = 0.0;
  for (int k = 0; k < 10; ++k) {  // tumbling down, bouncing, settling
    const double a = 0.9 * std::pow(0.85, k);
    K::thud(b, t, rng.uniform(90, 140), 50, 0.2, a);
    K::burst(b, rng, t, 0.09, 200, 4000, 0.0, 0.03, a * 0.6);
    // The gap grows by 10 ms with each hit while the level drops by 15%, so the tumble slows as it
    // quietens.
    t += 0.06 + 0.1 * rng.unit() + 0.01 * k;
  }
  return b;
}

SoundBuffer SoundRecipes::rock_grind(int rate) {
  Noise rng = rng_for("rock_grind");
  SoundBuffer b(rate, 1.3);
  // The envelope is built once, when the level curve is created, and kept inside it. Multiplying
  // waves of 13 and 7.3 cycles a second gives an uneven judder that moves the level between 0.2
  // and 1.0 of the envelope.
  K::band_noise(b, rng, 0, 1.3, [](double t) { return 350 + 80 * wave(t, 0.37); }, 1.2,
                [env = swell(1.3, 0.1, 0.3)](double t) { return 0.5 * env(t) * (0.6 + 0.4 * wave(t, 1.0 / 13) * wave(t, 1.0 / 7.3)); });
  K::rumble(b, rng, 0, 1.3, constant(200), swell(1.3, 0.1, 0.3, 0.3));
  crackles(b, rng, 0.05, 1.1, 40, 800, 5000, 0.05, 0.2);
  return b;
}

SoundBuffer SoundRecipes::shout(int rate) {
  Noise rng = rng_for("shout");
  SoundBuffer b(rate, 0.9);
  const Formants a = K::vowel('a'), e = K::vowel('e');
  // The pitch jumps from 300 to 370 Hz by 0.2 s and sinks to 260 Hz at the end.
  K::voice(b, rng, 0.0, 0.85, [](double t) { return 300 + 70 * K::smooth(t, 0.03, 0.2) - 110 * K::smooth(t, 0.45, 0.85); },
           [a, e](double t) { return K::mix(e, a, K::smooth(t, 0.04, 0.2)); }, swell(0.85, 0.05, 0.25, 0.8),
           [](double t) { return t < 0.06 ? 0.9 : 0.1; });
  return b;
}

SoundBuffer SoundRecipes::sizzle(int rate) {
  Noise rng = rng_for("sizzle");
  SoundBuffer b(rate, 1.2);
  K::band_noise(b, rng, 0, 1.2, constant(7000), 0.6, swell(1.2, 0.05, 0.7, 0.12));
  for (int i = 0; i < 400; ++i) {
    // Early times are favoured, and with 400 very short bursts the spits run together at first and
    // separate later. Times stay below 1.1 s, so the factor 1.2 - t remains positive.
    const double t = 1.1 * std::pow(rng.unit(), 1.3);
    K::burst(b, rng, t, 0.002, 3000, 15000, 0.0, 0.0006, rng.uniform(0.05, 0.25) * (1.2 - t));
  }
  return b;
}

SoundBuffer SoundRecipes::snap(int rate) {
  Noise rng = rng_for("snap");
  SoundBuffer b(rate, 0.4);
  K::burst(b, rng, 0, 0.012, 800, 9000, 0.0, 0.003, 1.0);
  // A second, weaker break 15 ms after the first roughens the snap.
  K::burst(b, rng, 0.015, 0.012, 800, 9000, 0.0, 0.003, 0.8);
  K::thud(b, 0, 180, 90, 0.12, 0.6);
  wood_knock(b, rng, 0.0, 600, 0.3);
  crackles(b, rng, 0.03, 0.22, 8, 1500, 8000, 0.1, 0.3);  // splinters
  return b;
}

SoundBuffer SoundRecipes::steam(int rate) {
  Noise rng = rng_for("steam");
  SoundBuffer b(rate, 1.6);
  // The band slides down from 3500 to 2700 as the pressure drops.
  K::band_noise(b, rng, 0, 1.6, [](double t) { return 3500 - 800 * K::smooth(t, 0.2, 1.5); }, 0.5, swell(1.6, 0.03, 0.5, 0.45));
  K::rumble(b, rng, 0, 1.6, constant(400), swell(1.6, 0.03, 0.5, 0.12));
  return b;
}

SoundBuffer SoundRecipes::ui_tap(int rate) {
  Noise rng = rng_for("ui_tap");
  SoundBuffer b(rate, 0.09);
  K::ping(b, 0, 1500, 0.012, 0.6, 0.001);
  // An octave above the first ping, at a third of its level and half its decay, this only
  // brightens the onset.
  K::ping(b, 0, 3000, 0.006, 0.2, 0.001);
  K::burst(b, rng, 0, 0.004, 2000, 10000, 0.0, 0.001, 0.2);
  return b;
}

SoundBuffer SoundRecipes::unlock(int rate) {
  SoundBuffer b(rate, 1.1);
  metal_hit(b, 0.0, 2000, 0.12, 0.1);  // the key turns
  metal_hit(b, 0.06, 2400, 0.15, 0.1);
  // The two bells are a fifth apart, and the later one rings slightly longer, so it closes the
  // sound.
  bell(b, 0.15, 784, 0.35, 0.45);
  bell(b, 0.28, 1174.7, 0.35, 0.55);
  return b;
}

SoundBuffer SoundRecipes::unroll(int rate) {
  Noise rng = rng_for("unroll");
  SoundBuffer b(rate, 1.15);
  K::band_noise(b, rng, 0, 1.0, constant(1500), 0.8,
                [env = swell(1.0, 0.05, 0.3)](double t) { return 0.12 * env(t) * (0.6 + 0.4 * wave(t, 0.09)); });
  double t = 0.0, gap = 0.16;
  for (int k = 0; k < 8; ++k) {  // rung after rung drops and knocks the rock
    wood_knock(b, rng, t, rng.uniform(550, 700), 0.35);
    K::thud(b, t, 140, 80, 0.08, 0.3);
    t += gap;
    // Each gap is 85% of the one before, so the rungs fall faster and faster: hits land at 0,
    // 0.16, 0.296 s and so on, the eighth at about 0.725 s.
    gap *= 0.85;
  }
  return b;
}

SoundBuffer SoundRecipes::untie(int rate) {
  Noise rng = rng_for("untie");
  SoundBuffer b(rate, 0.7);
  // Slides start 0.13 s apart and last 0.12 s, each one 300 higher than the last. The third ends
  // at 0.4 s, just before the thud at 0.45 s.
  for (int k = 0; k < 3; ++k)  // the knot slides loose
    K::band_noise(b, rng, 0.02 + k * 0.13, 0.12, constant(1800 + 300 * k), 1.0, swell(0.12, 0.02, 0.06, 0.25));
  K::thud(b, 0.45, 100, 60, 0.15, 0.6);
  K::burst(b, rng, 0.45, 0.05, 200, 2500, 0.0, 0.015, 0.3);
  return b;
}

SoundBuffer SoundRecipes::whistle(int rate) {
  Noise rng = rng_for("whistle");
  SoundBuffer b(rate, 0.75);
  // "Phew-it!": a quick glide up, a short hold, a slight fall.
  const Curve pitch = [](double t) { return 1000 + 1500 * K::smooth(t, 0.0, 0.25) - 200 * K::smooth(t, 0.45, 0.68); };
  const double h[] = {1.0, 0.08};
  // The tone and the breath noise share one pitch curve, start and length, so the breath follows
  // the whistle. A change to either call's timing belongs in both.
  K::tone(b, 0.02, 0.68, pitch, 0.45, h, 2, 0.04, 0.1, 0.01, 6);
  K::band_noise(b, rng, 0.02, 0.68, pitch, 6.0, swell(0.68, 0.04, 0.1, 0.05));
  return b;
}

SoundBuffer SoundRecipes::whoosh_up(int rate) {
  Noise rng = rng_for("whoosh_up");
  SoundBuffer b(rate, 1.1);
  // The sweep multiplies the pitch by 12 in 0.9 s, from 250 to 3000 Hz, and then holds. In the
  // level curve the cap at 1.0 keeps the sine from going negative, which the power of 1.5 would
  // turn into NaN.
  K::band_noise(b, rng, 0, 1.05, [](double t) { return 250 * std::pow(12.0, std::min(t, 0.9) / 0.9); }, 1.2,
                [](double t) { return 0.45 * std::pow(std::sin(M_PI * std::min(t / 1.05, 1.0)), 1.5); });
  K::rumble(b, rng, 0, 0.5, constant(200), swell(0.5, 0.05, 0.3, 0.2));
  return b;
}

SoundBuffer SoundRecipes::yelp(int rate) {
  Noise rng = rng_for("yelp");
  SoundBuffer b(rate, 0.45);
  // "Ai!": a jump up in pitch and a fall, opening to "i".
  const Formants a = K::vowel('a'), i = K::vowel('i');
  // The pitch leaps from 420 to 620 Hz in 70 ms and falls to 380 Hz by the end, ending below where
  // it began.
  K::voice(b, rng, 0.0, 0.42, [](double t) { return 420 + 200 * K::smooth(t, 0, 0.07) - 240 * K::smooth(t, 0.1, 0.42); },
           [a, i](double t) { return K::mix(a, i, K::smooth(t, 0.15, 0.35)); }, swell(0.42, 0.02, 0.12, 0.7),
           constant(0.1));
  return b;
}

}  // namespace sfxgen
