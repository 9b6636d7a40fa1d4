/*
 * Maps each sound's name to its recipe and settings, and turns an entry into finished audio. A
 * lookup in the table gives a spec; render() runs that spec's recipe at its rate and then levels
 * the result, and pcm() takes the same path one step further to 16-bit samples. The only shared
 * state is the constant table, so sounds can be rendered in any order.
 */
#include "tools/sfxgen/sound_table.h"

#include "tools/sfxgen/sound_recipes.h"

namespace sfxgen {

namespace {
using R = SoundRecipes;
// Half the samples of kHigh, at the price of holding nothing above 11025 Hz.
constexpr int kLow = 22050;   // beds, voices, wood and stone
constexpr int kHigh = 44100;  // bright sounds: glass, ice, bells, beeps, hisses
}  // namespace

const std::vector<SoundSpec>& SoundTable::all() {
  // Built on the first call and kept until the program ends, so references and pointers into it
  // stay valid. Fields follow the order of SoundSpec. The fourth is a level in decibels: -6 is
  // about 0.50 of full scale, -1 about 0.89.
  static const std::vector<SoundSpec> table = {
      {"amb_birds", true, kLow, -6, &R::amb_birds, "foot-zone bed: soft breeze and bird chirps"},
      {"amb_mine", true, kLow, -4, &R::amb_mine, "mining-belt bed: low rumble, far hum, echoing drips"},
      {"bump", false, kLow, -1, &R::bump, "a soft low thud (also an interface knock)"},
      {"cable", true, kLow, -4, &R::cable, "a cable line running: whine, hiss and roller ticks"},
      {"chain", false, kHigh, -2, &R::chain, "a short rattle of chain links"},
      {"chest_open", false, kLow, -1, &R::chest_open, "latch, hinge creak, rising sparkle"},
      {"chime", false, kHigh, -2, &R::chime, "two bell strikes, rising fifth"},
      {"clank", false, kLow, -1, &R::clank, "a heavy metal end-stop clank"},
      {"crack", false, kLow, -1, &R::crack, "a wooden beam cracking"},
      {"creak", true, kLow, -3, &R::creak, "wood under strain, swelling twice a loop"},
      {"fanfare", false, kLow, -2, &R::fanfare, "brass arpeggio up to a held major chord"},
      {"fire", true, kLow, -3, &R::fire, "campfire: soft roar with crackles and pops"},
      {"firework_launch", false, kLow, -2, &R::firework_launch, "rocket: ignition and a rising whistle"},
      {"firework_pop", false, kHigh, -1, &R::firework_pop, "a boom and crackling stars"},
      {"flag", false, kLow, -2, &R::flag, "pole planted, cloth snapping open"},
      {"gust", true, kLow, -3, &R::gust, "a swelling wind gust"},
      {"hey", false, kLow, -2, &R::hey, "a friendly call, \"e-he-hey!\""},
      {"hiss", false, kHigh, -3, &R::hiss, "a hiss of escaping pressure"},
      {"ice_crack", false, kHigh, -1, &R::ice_crack, "ice cracking with a ringing chirp"},
      {"ice_shatter", false, kHigh, -1, &R::ice_shatter, "ice breaking into tinkling shards"},
      {"ignite", false, kLow, -1, &R::ignite, "a fire catching: strike and whoomp"},
      {"kick", false, kLow, -1, &R::kick, "a boot kicking a rolled wooden ladder"},
      {"lever", false, kLow, -1, &R::lever, "a lever thrown: clack, ratchet, thunk"},
      {"menu_theme", true, kLow, -3, &R::menu_theme, "gentle theme in D: bass, pad, plucked arpeggio, tune"},
      {"puff", false, kLow, -3, &R::puff, "a soft puff of chalk dust"},
      {"pulley", true, kLow, -4, &R::pulley, "a turning pulley: squeak and knock each turn"},
      {"race_beep", false, kHigh, -3, &R::race_beep, "countdown beep"},
      {"race_go", false, kHigh, -2, &R::race_go, "start signal, higher and longer"},
      {"ratchet", false, kLow, -2, &R::ratchet, "a ratchet's quick clicks"},
      {"rock_fall", false, kLow, -1, &R::rock_fall, "a rock tumbling down"},
      {"rock_grind", false, kLow, -2, &R::rock_grind, "stone grinding on stone"},
      {"shout", false, kLow, -1, &R::shout, "a loud call for help, \"heaaa!\""},
      {"sizzle", false, kHigh, -3, &R::sizzle, "a hand on something hot: sizzle"},
      {"snap", false, kLow, -1, &R::snap, "a beam snapping"},
      {"steam", false, kHigh, -2, &R::steam, "a burst of steam"},
      {"ui_tap", false, kHigh, -3, &R::ui_tap, "a short soft interface click"},
      {"unlock", false, kHigh, -2, &R::unlock, "a key turning and a two-note chime"},
      {"unroll", false, kLow, -2, &R::unroll, "a rope ladder unrolling down the rock"},
      {"untie", false, kLow, -2, &R::untie, "a rope knot sliding loose, a drop"},
      {"water", true, kLow, -4, &R::water, "a small stream: trickle and bubbles"},
      {"waterfall", true, kLow, -3, &R::waterfall, "a waterfall's steady roar"},
      {"wheel", true, kLow, -3, &R::wheel, "a water wheel: paddle splashes, axle creak"},
      {"whistle", false, kHigh, -2, &R::whistle, "a human whistle, \"phew-it!\""},
      {"whoosh_up", false, kLow, -2, &R::whoosh_up, "a rising whoosh"},
      {"wind", true, kLow, -3, &R::wind, "snow-zone wind bed"},
      {"wind_high", true, kLow, -3, &R::wind_high, "ice-peak wind: harsher, whistling"},
      {"yelp", false, kLow, -2, &R::yelp, "a short pained \"ai!\""},
  };
  return table;
}

// Linear search by exact, case-sensitive name. If two entries shared a name, the later one could
// not be reached from here. The result points into the table, so the caller must not free it, and
// must check for null when the name is unknown.
const SoundSpec* SoundTable::find(std::string_view name) {
  for (const SoundSpec& s : all())
    if (name == s.name) return &s;
  return nullptr;
}

// The order of the steps matters. The offset goes first, because subtracting it after the fade
// would move the faded ends away from zero. The level is set last, because both earlier steps can
// change the peak.
SoundBuffer SoundTable::render(const SoundSpec& spec) {
  SoundBuffer b = spec.make(spec.rate);
  // Removing the offset evenly keeps a loop's seam as smooth as it was; only one-shots fade.
  b.remove_dc();
  // Fading a loop would make the sound dip each time it comes round.
  if (!spec.looped) b.fade_edges(0.0015, 0.02);
  b.normalize(spec.peak_db);
  return b;
}

// Nothing is cached: each call runs the whole recipe again.
std::vector<std::int16_t> SoundTable::pcm(const SoundSpec& spec) { return render(spec).to_pcm16(); }

}  // namespace sfxgen
