/*
 * Checks how one frame of climbing input survives being turned into a dictionary and back, and
 * what happens when that dictionary is malformed. The from_dict route must reproduce a frame
 * exactly, while from_remote_dict also clamps, normalises or drops values. Frames are compared
 * with same_fields, which looks at the contents and ignores the serial that tells one frame object
 * from another. A busy frame with its fields moved off their defaults feeds both routes, so that a
 * lost field shows.
 */
#include "player/input/climb_input_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tez {
namespace {

using Frame = ClimbInputFrame;

Frame busy_frame() {
  Frame f;
  f.tick = 123456789012LL;
  // This stick has length 1 and the world one about 0.71, so neither is altered by the clamp when
  // the frame takes the remote route at the end.
  f.move = {0.6f, -0.8f};
  f.move_world = {0.1f, 0.0f, -0.7f};
  f.look_origin = {1.5f, 20.25f, -3.0f};
  f.look_dir = {0.3f, -0.2f, -2.5f};  // any length is kept on the trusted path
  f.look_yaw = -2.75f;
  f.grab_left = true;
  f.grab_right = true;
  f.pull = true;
  f.jump_pressed = true;
  f.respawn_pressed = true;
  f.chalk_pressed = true;
  f.clip_pressed = true;
  f.warp_pressed = true;
  f.tuck = true;
  f.emote = Frame::EMOTE_SMART;
  f.assist = true;
  f.hard = true;
  f.magnet = true;
  f.magnet_point = {-7.125f, 33.5f, 0.001f};
  return f;
}

TEST(ClimbInputFrame, DictionaryRoundTripIsExact) {
  const Frame f = busy_frame();
  const eng::Dictionary d = f.to_dict();
  // The keys are compared as an ordered list, so renaming, adding or reordering one fails here.
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"t", "m", "mw", "lo", "ld", "ly", "gl", "gr", "p", "j", "r",
                                                "c", "k", "w", "tk", "e", "as", "hd", "mg", "mp"}));
  EXPECT_TRUE(d.value("t").is_int());
  EXPECT_TRUE(d.value("m").is_vector2());
  EXPECT_TRUE(d.value("ld").is_vector3());
  EXPECT_TRUE(d.value("ly").is_float());
  EXPECT_TRUE(d.value("e").is_int());
  const Frame back = Frame::from_dict(d);
  EXPECT_TRUE(back.same_fields(f));
  EXPECT_EQ(back.tick, f.tick);
  EXPECT_EQ(back.magnet_point, f.magnet_point);
  EXPECT_EQ(back.to_dict(), d);

  // Each field on its own survives (a swapped key would show here).
  const Frame empty;
  const eng::Dictionary full = f.to_dict();
  // The full round trip can't show that from_dict mixes up two flags, since both are true. With gl
  // alone in the dictionary, reading it as gr would change two entries of the result.
  for (const auto& [key, value] : full) {
    eng::Dictionary one;
    one.set(key, value);
    const eng::Dictionary got = Frame::from_dict(one).to_dict();
    for (const auto& [k, v] : got) {
      // The key that was passed in keeps its value; each other key must equal that of a default
      // frame.
      EXPECT_EQ(v, k == key ? value : empty.to_dict().value(k)) << key << " -> " << k;
    }
  }
}

TEST(ClimbInputFrame, DefaultsAndConversions) {
  const Frame empty = Frame::from_dict({});
  EXPECT_TRUE(empty.same_fields(Frame()));
  EXPECT_EQ(empty.look_dir, eng::Vector3(0, 0, -1));
  EXPECT_EQ(empty.emote, 0);

  // A whole number stored as a float is accepted for the emote, while the unknown key in the next
  // frame is simply passed over.
  EXPECT_EQ(Frame::from_dict({{"e", 2.0}}).emote, 2);
  const Frame left = Frame::from_dict({{"gl", true}, {"unknown", 5}});
  Frame want;
  want.grab_left = true;
  EXPECT_TRUE(left.same_fields(want));
}

TEST(ClimbInputFrame, FramesAreToldApartBySerial) {
  const Frame a;
  const Frame b;
  const Frame copy = a;  // the same frame
  // Copying keeps the serial, but going through a dictionary makes a new frame: the serial is not
  // among the keys, so equal contents don't imply an equal serial.
  const Frame rebuilt = Frame::from_dict(a.to_dict());
  EXPECT_NE(a.serial(), b.serial());
  EXPECT_EQ(copy.serial(), a.serial());
  EXPECT_NE(rebuilt.serial(), a.serial());
  EXPECT_TRUE(rebuilt.same_fields(a));
}

TEST(ClimbInputFrame, HostileDictionaries) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each row pairs a dictionary with its check. The lambdas capture nothing, which is what lets
  // them be stored as plain function pointers.
  const struct {
    const char* name;
    eng::Dictionary dict;
    void (*check)(const Frame&);
  } rows[] = {
      {"wrong types give defaults",
       {{"t", "12"}, {"m", eng::Vector3(1, 0, 0)}, {"mw", 3}, {"gl", 1}, {"p", "yes"}, {"e", "9"}, {"ly", true}},
       [](const Frame& f) { EXPECT_TRUE(f.same_fields(Frame())); }},
      {"non-finite numbers are refused",
       {{"ly", std::nan("")}, {"lo", eng::Vector3(nan, 0, 0)}, {"mp", eng::Vector3(0, inf, 0)},
        {"m", eng::Vector2(inf, 0)}, {"e", std::numeric_limits<double>::infinity()}, {"ld", eng::Vector3(0, 0, nan)}},
       [](const Frame& f) { EXPECT_TRUE(f.same_fields(Frame())); }},
      {"stick vectors clamped to length 1",
       {{"m", eng::Vector2(30, 40)}, {"mw", eng::Vector3(0, 0, -5)}},
       [](const Frame& f) {
         // (30, 40) has length 50 and is scaled down to (0.6, 0.8): the direction is kept, not
         // each axis cut to 1.
         EXPECT_NEAR(f.move.x, 0.6f, 1e-6f);
         EXPECT_NEAR(f.move.y, 0.8f, 1e-6f);
         EXPECT_NEAR(glm::length(f.move_world), 1.0f, 1e-6f);
         EXPECT_NEAR(f.move_world.z, -1.0f, 1e-6f);
       }},
      {"short stick vectors kept", {{"m", eng::Vector2(0.3f, 0.4f)}},
       [](const Frame& f) { EXPECT_EQ(f.move, eng::Vector2(0.3f, 0.4f)); }},
      {"look_dir made unit", {{"ld", eng::Vector3(0, 3, 4)}},
       [](const Frame& f) {
         // (0, 3, 4) has length 5, which gives 0.6 and 0.8.
         EXPECT_NEAR(f.look_dir.y, 0.6f, 1e-6f);
         EXPECT_NEAR(f.look_dir.z, 0.8f, 1e-6f);
       }},
      {"zero look_dir keeps meaning 'use the facing'", {{"ld", eng::Vector3(0, 0, 0)}},
       [](const Frame& f) { EXPECT_EQ(f.look_dir, eng::Vector3(0, 0, 0)); }},
      {"look_dir too long to measure", {{"ld", eng::Vector3(3e38f, 3e38f, 0)}},
       [](const Frame& f) { EXPECT_TRUE(std::isfinite(glm::length(f.look_dir))); }},
      {"unknown emote becomes none", {{"e", 7}}, [](const Frame& f) { EXPECT_EQ(f.emote, 0); }},
      {"negative emote becomes none", {{"e", -1}}, [](const Frame& f) { EXPECT_EQ(f.emote, 0); }},
      {"huge emote becomes none", {{"e", std::int64_t{1} << 40}}, [](const Frame& f) { EXPECT_EQ(f.emote, 0); }},
      {"known emotes pass", {{"e", 9.0}}, [](const Frame& f) { EXPECT_EQ(f.emote, 9); }},
      {"nested junk ignored",
       {{"gl", eng::Array{true}}, {"mp", eng::Dictionary{{"x", 1}}}, {"gr", true}},
       [](const Frame& f) {
         // The list holding true is not unwrapped into a flag. Bad entries are dropped one by one,
         // so the good gr beside them still counts.
         EXPECT_FALSE(f.grab_left);
         EXPECT_TRUE(f.grab_right);
         EXPECT_EQ(f.magnet_point, eng::Vector3(0.0f));
       }},
  };
  for (const auto& row : rows) {
    // Adds the row's name to any failure, as the checks share one loop.
    SCOPED_TRACE(row.name);
    row.check(Frame::from_remote_dict(row.dict));
  }
  // A frame a client built honestly passes the checks unharmed (unit look, short stick).
  Frame honest = busy_frame();
  // The busy frame's look_dir is about 2.5 long and would be made unit on this route, so it is
  // replaced first; otherwise same_fields would fail.
  honest.look_dir = {0.0f, 0.0f, -1.0f};
  EXPECT_TRUE(Frame::from_remote_dict(honest.to_dict()).same_fields(honest));
}

}  // namespace
}  // namespace tez
