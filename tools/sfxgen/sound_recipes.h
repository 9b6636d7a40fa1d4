// How each of the game's sounds is made. Every recipe draws its noise from a generator
// seeded by the sound's name, so a recipe gives the same samples on every run.
#pragma once

#include "tools/sfxgen/sound_buffer.h"

namespace sfxgen {

class SoundRecipes {
 public:
  // Looping beds (the buffer comes back exactly one loop long).
  static SoundBuffer amb_birds(int rate);
  static SoundBuffer amb_mine(int rate);
  static SoundBuffer cable(int rate);
  static SoundBuffer creak(int rate);
  static SoundBuffer fire(int rate);
  static SoundBuffer gust(int rate);
  static SoundBuffer menu_theme(int rate);
  static SoundBuffer pulley(int rate);
  static SoundBuffer water(int rate);
  static SoundBuffer waterfall(int rate);
  static SoundBuffer wheel(int rate);
  static SoundBuffer wind(int rate);
  static SoundBuffer wind_high(int rate);
  // One-shots.
  static SoundBuffer bump(int rate);
  static SoundBuffer chain(int rate);
  static SoundBuffer chest_open(int rate);
  static SoundBuffer chime(int rate);
  static SoundBuffer clank(int rate);
  static SoundBuffer crack(int rate);
  static SoundBuffer fanfare(int rate);
  static SoundBuffer firework_launch(int rate);
  static SoundBuffer firework_pop(int rate);
  static SoundBuffer flag(int rate);
  static SoundBuffer hey(int rate);
  static SoundBuffer hiss(int rate);
  static SoundBuffer ice_crack(int rate);
  static SoundBuffer ice_shatter(int rate);
  static SoundBuffer ignite(int rate);
  static SoundBuffer kick(int rate);
  static SoundBuffer lever(int rate);
  static SoundBuffer puff(int rate);
  static SoundBuffer race_beep(int rate);
  static SoundBuffer race_go(int rate);
  static SoundBuffer ratchet(int rate);
  static SoundBuffer rock_fall(int rate);
  static SoundBuffer rock_grind(int rate);
  static SoundBuffer shout(int rate);
  static SoundBuffer sizzle(int rate);
  static SoundBuffer snap(int rate);
  static SoundBuffer steam(int rate);
  static SoundBuffer ui_tap(int rate);
  static SoundBuffer unlock(int rate);
  static SoundBuffer unroll(int rate);
  static SoundBuffer untie(int rate);
  static SoundBuffer whistle(int rate);
  static SoundBuffer whoosh_up(int rate);
  static SoundBuffer yelp(int rate);
};

}  // namespace sfxgen
