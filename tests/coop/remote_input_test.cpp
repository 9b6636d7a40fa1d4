// Presses travel as counters: several within one packet act once each, a first packet only sets
// the baseline, lost packets lose no press, and input that stops coming goes still but keeps
// its grips. The dictionary a client sends never holds a one-shot key.
#include "coop/remote_input.h"

#include <gtest/gtest.h>

#include "engine/core/pcg32.h"

namespace tez {
namespace {

constexpr double TICK = 1.0 / 60.0;
const eng::Vector3 AT(0.0f, 1.0f, 0.0f);

StreamCheck::Input sent(const PressCounters& counters, const ClimbInputFrame& frame) {
  auto in = StreamCheck::input(counters.dict(frame));
  EXPECT_TRUE(in);
  return *in;
}

TEST(RemoteInput, PressesInOnePacketActOnceEachAndTheFirstPacketPressesNothing) {
  PressCounters client;
  RemoteInput host;
  // Presses before the first packet (a rejoining client's counters are high).
  for (int i = 0; i < 3; ++i) {
    ClimbInputFrame f;
    f.jump_pressed = f.chalk_pressed = true;
    client.count(f, false);
  }
  host.receive(sent(client, ClimbInputFrame()));
  auto first = host.feed(TICK, AT);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->jump_pressed || first->chalk_pressed || first->clip_pressed);

  ClimbInputFrame jump, chalk, clip;
  jump.jump_pressed = true;
  chalk.chalk_pressed = true;
  clip.clip_pressed = true;
  client.count(jump, false);
  client.count(jump, false);  // the same frame again is counted once
  client.count(chalk, false);
  client.count(clip, false);
  host.receive(sent(client, ClimbInputFrame()));
  auto pressed = host.feed(TICK, AT);
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(pressed->jump_pressed && pressed->chalk_pressed && pressed->clip_pressed);
  EXPECT_FALSE(pressed->respawn_pressed || pressed->warp_pressed);
  auto after = host.feed(TICK, AT);
  EXPECT_FALSE(after->jump_pressed || after->chalk_pressed || after->clip_pressed);
}

TEST(RemoteInput, SeededLossLosesNoPress) {
  eng::Pcg32 rng(51);
  PressCounters client;
  RemoteInput host;
  int pressed = 0, acted = 0;
  for (int t = 0; t < 6000; ++t) {
    ClimbInputFrame f;
    f.jump_pressed = rng.randf_range(0.0f, 1.0f) < 0.05f;
    pressed += f.jump_pressed ? 1 : 0;
    client.count(f, false);
    const bool first = t == 0;
    if (t % 2 == 0 && (first || rng.randf_range(0.0f, 1.0f) > 0.3f)) host.receive(sent(client, f));
    if (auto fed = host.feed(TICK, AT)) acted += fed->jump_pressed ? 1 : 0;
    if (first) pressed = 0;  // the baseline
  }
  host.receive(sent(client, ClimbInputFrame()));
  acted += host.feed(TICK, AT)->jump_pressed ? 1 : 0;
  // Several presses between two packets act as one jump; none is lost outright.
  EXPECT_GT(pressed, 200);
  EXPECT_GT(acted, 0);
  EXPECT_LE(acted, pressed);
  EXPECT_GE(acted, pressed * 6 / 10);
}

TEST(RemoteInput, StaleInputStopsMotionAndPullButKeepsGrips) {
  PressCounters client;
  RemoteInput host;
  ClimbInputFrame f;
  f.move = eng::Vector2(0.0f, 1.0f);
  f.move_world = eng::Vector3(0.0f, 0.0f, -1.0f);
  f.pull = f.grab_left = f.grab_right = true;
  host.receive(sent(client, f));
  for (int t = 0; t < 58; ++t) host.feed(TICK, AT);
  auto fresh = host.feed(TICK, AT);
  EXPECT_TRUE(fresh->pull);
  EXPECT_FLOAT_EQ(fresh->move.y, 1.0f);
  host.feed(0.1, AT);
  auto stale = host.feed(TICK, AT);
  EXPECT_FALSE(stale->pull);
  EXPECT_EQ(stale->move, eng::Vector2(0.0f));
  EXPECT_EQ(stale->move_world, eng::Vector3(0.0f));
  EXPECT_TRUE(stale->grab_left && stale->grab_right);
}

TEST(RemoteInput, EmotesKeepTheirKindAndALookOriginFarOffReadsAsNone) {
  PressCounters client;
  RemoteInput host;
  host.receive(sent(client, ClimbInputFrame()));
  ClimbInputFrame wave;
  wave.emote = ClimbInputFrame::EMOTE_WAVE;
  wave.look_origin = AT + eng::Vector3(0.0f, 0.0f, 25.0f);
  client.count(wave, false);
  host.receive(sent(client, wave));
  auto fed = host.feed(TICK, AT);
  EXPECT_EQ(fed->emote, ClimbInputFrame::EMOTE_WAVE);
  EXPECT_EQ(fed->look_origin, eng::Vector3(0.0f));
  EXPECT_EQ(host.feed(TICK, AT)->emote, ClimbInputFrame::EMOTE_NONE);
}

TEST(PressCounters, TheDictionaryHasNoOneShotKeysAndALocalClipMovesNoCounter) {
  PressCounters client;
  ClimbInputFrame f;
  f.clip_pressed = f.jump_pressed = true;
  client.count(f, true);
  const eng::Dictionary d = client.dict(f);
  for (std::string_view key : StreamCheck::COUNTER_KEYS) EXPECT_FALSE(d.has(key)) << key;
  EXPECT_LE(d.size(), StreamCheck::MAX_INPUT_KEYS);
  EXPECT_EQ(client.counters()[RemoteInput::CLIP], 0);
  EXPECT_EQ(client.counters()[RemoteInput::JUMP], 1);
}

}  // namespace
}  // namespace tez
