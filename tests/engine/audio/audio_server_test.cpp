/*
 * Plays generated tones through the audio server inside a scene tree and judges the result by
 * measuring the rendered samples. The AudioLoopback fixture owns the tree, steps it frame by frame
 * and renders the sound of each step into memory, so its tests depend on neither real time nor a
 * sound card. Most tests start a player, call run() and compare the level or frequency of the last
 * part, leaving out the frames in which a change settles. Separate tests cover a server with
 * output NONE, a tree without an audio service, and the SDL and DEVICE outputs opened on silent
 * drivers.
 */
#include "engine/audio/audio_server.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/audio_player.h"
#include "engine/audio/audio_player_3d.h"
#include "engine/scene/scene_tree.h"

namespace {

using eng::AudioPlayer;
using eng::AudioPlayer3D;
using eng::AudioServer;
using eng::AudioStream;
using eng::Node;
using eng::Node3D;
using eng::SceneTree;
using eng::Transform3D;
using eng::Vector3;

// Headless outputs, whether or not ctest set them (read at the first device open).
const bool kHeadlessEnv = [] {
  // The final 0 keeps a value that is already in the environment, so a caller can still choose
  // another driver.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  return true;
}();

// Tones are generated, rendered and measured at this one rate. If they differed, the measured
// frequency would be scaled by their ratio.
constexpr int kRate = 44100;
constexpr double kFrame = 1.0 / 60.0;

// Builds a mono 16-bit sine. Most callers that loop it pick a length holding whole cycles, such as
// 440 Hz for 1 s, so the end meets the start without a jump. The sample count is truncated, and
// the rate must stay equal to kRate for the pitch to be right.
std::shared_ptr<AudioStream> tone(double hz, double seconds, float amplitude = 0.5f) {
  const int n = int(seconds * kRate);
  std::vector<std::int16_t> s(n);
  for (int i = 0; i < n; ++i) s[i] = std::int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / kRate)));
  return std::make_shared<AudioStream>(kRate, 1, std::move(s));
}

struct Measure {
  double rms = 0.0;    // of the louder channel
  double hz = 0.0;     // from zero crossings of that channel
};

// A scene tree with a loopback audio service; frames are stepped and rendered by hand.
class AudioLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    // The small source limit matters to the test with 200 players, which has to exceed it. The
    // output is read back afterwards because a server that opened differently would make every
    // later measurement meaningless.
    AudioServer::Options o;
    o.output = AudioServer::Output::LOOPBACK;
    o.sample_rate = kRate;
    o.max_sources = 32;
    audio = tree.add_service(std::make_unique<AudioServer>(o));
    ASSERT_EQ(audio->output(), AudioServer::Output::LOOPBACK) << audio->open_error();
  }

  // Runs frames for `seconds`, rendering the sound of each; returns the last `keep` seconds.
  Measure run(double seconds, double keep = -1.0) {
    // One frame is 44100 / 60 = 735 samples per channel. With run(0.3, 0.2), 18 frames are stepped
    // and the last 12 kept, which gives 8820 samples per channel, or 0.2 s. Very short times still
    // run and keep one frame, and a negative `keep` keeps everything.
    const int per_frame = int(std::lround(kFrame * kRate));
    const int frames = std::max(1, int(std::lround(seconds / kFrame)));
    const int keep_frames = keep < 0 ? frames : std::max(1, int(std::lround(keep / kFrame)));
    std::vector<float> all;
    std::vector<float> buf(per_frame * 2);
    for (int f = 0; f < frames; ++f) {
      // The tree steps before rendering, so the samples belong to the state after this frame's
      // node updates.
      tree.frame(kFrame);
      audio->render(buf.data(), per_frame);
      if (f >= frames - keep_frames) all.insert(all.end(), buf.begin(), buf.end());
    }
    return measure(all);
  }

  // Takes interleaved stereo and gathers energy and sign changes for each channel separately.
  // Using the louder channel keeps a sound panned to one side measurable. On a tie the first
  // channel is used, and an empty buffer gives zeros instead of a division by zero.
  static Measure measure(const std::vector<float>& st) {
    const std::size_t n = st.size() / 2;
    double e[2] = {0, 0};
    int cross[2] = {0, 0};
    for (std::size_t i = 0; i < n; ++i)
      for (int c = 0; c < 2; ++c) {
        e[c] += double(st[2 * i + c]) * st[2 * i + c];
        // The first sample has no predecessor to compare with. Zero counts as positive, so pure
        // silence produces no crossings.
        if (i && (st[2 * i + c] >= 0) != (st[2 * (i - 1) + c] >= 0)) ++cross[c];
      }
    const int c = e[1] > e[0] ? 1 : 0;
    // A sine crosses zero twice per cycle: 176 crossings in 0.2 s give 176 / 2 / 0.2 = 440 Hz.
    return {n ? std::sqrt(e[c] / n) : 0.0, n ? cross[c] / 2.0 / (double(n) / kRate) : 0.0};
  }

  // A positional player set up before it enters the tree (autoplay starts it on entering).
  AudioPlayer3D* place(std::shared_ptr<const AudioStream> s, Vector3 at, float unit, float max, Node* parent = nullptr,
                       bool autoplay = false) {
    auto p = std::make_unique<AudioPlayer3D>();
    p->set_stream(std::move(s));
    p->set_position(at);
    p->set_unit_size(unit);
    p->set_max_distance(max);
    p->set_autoplay(autoplay);
    // Ownership passes to the parent, or to the root when none is given. The returned pointer only
    // borrows the player and dangles once the node is freed. The position set above is relative to
    // that parent.
    return (parent ? parent : tree.root())->add_child(std::move(p));
  }

  SceneTree tree;
  // Borrowed from the tree, which took ownership in add_service().
  AudioServer* audio = nullptr;
};

TEST_F(AudioLoopback, PositionalGainAtUnitSizeAndTwiceIt) {
  // Levels are compared with a non-positional player of the same tone, which cancels the tone's
  // amplitude and the centre panning. The expected ratio is unit size / distance, held at 1 inside
  // the unit size: 7 / 14 = 0.5, 7 / 28 = 0.25, and 1 at 3 m.
  auto s = tone(440, 1.0)->looped_copy();
  auto* flat = tree.root()->make_child<AudioPlayer>();
  flat->set_stream(s);
  flat->play();
  const double reference = run(0.3, 0.2).rms;
  ASSERT_GT(reference, 0.05);
  flat->queue_free();

  // The listener sits at the origin facing -z; sources straight ahead pan to the centre.
  struct Case {
    float distance;
    double expected;  // relative to the non-positional level
  } cases[] = {{7.0f, 1.0}, {14.0f, 0.5}, {3.0f, 1.0}, {28.0f, 0.25}};
  for (const Case& c : cases) {
    auto* p = place(s, Vector3(0, 0, -c.distance), 7.0f, 45.0f);
    p->play();
    const double level = run(0.3, 0.2).rms;
    EXPECT_NEAR(level / reference, c.expected, 0.03 * c.expected + 0.01) << "at " << c.distance << " m";
    p->queue_free();
    // Steps a few frames so the queued free takes effect. Otherwise the old player could still
    // sound during the next case.
    run(0.05);
  }
}

TEST_F(AudioLoopback, SilentPastTheMaximumDistance) {
  auto s = tone(440, 1.0)->looped_copy();
  // At 44 m the gain is 7 / 44, about 0.16. A centred tone measures about 0.25, so roughly 0.04
  // remains, well above the threshold.
  auto* p = place(s, Vector3(0, 0, -44.0f), 7.0f, 45.0f);
  p->play();
  EXPECT_GT(run(0.3, 0.2).rms, 0.01);  // just inside: clamped attenuation, still heard
  p->set_position(Vector3(0, 0, -45.5f));
  EXPECT_LT(run(0.2, 0.1).rms, 1e-6);
  EXPECT_TRUE(p->is_playing());  // parked, not stopped
  EXPECT_EQ(audio->active_voice_count(), 0u);
  // Coming back into range is enough to be heard again, with no second play(). The source is now
  // on the right, which is why the louder channel is the one measured.
  p->set_position(Vector3(30.0f, 0, 0));
  EXPECT_GT(run(0.2, 0.1).rms, 0.01);
}

TEST_F(AudioLoopback, PitchScalesFrequency) {
  auto s = tone(440, 2.0)->looped_copy();
  // Expects 440, 880 and 220 Hz. In a 0.4 s window one crossing is worth 1.25 Hz, far less than
  // the 3 % tolerance.
  for (float pitch : {1.0f, 2.0f, 0.5f}) {
    auto* p = tree.root()->make_child<AudioPlayer>();
    p->set_stream(s);
    p->set_pitch_scale(pitch);
    p->play();
    EXPECT_NEAR(run(0.5, 0.4).hz, 440.0 * pitch, 440.0 * pitch * 0.03) << "pitch " << pitch;
    p->queue_free();
    run(0.05);
  }
}

TEST_F(AudioLoopback, PitchAndVolumeChangeWhilePlaying) {
  auto* p = tree.root()->make_child<AudioPlayer>();
  p->set_stream(tone(440, 1.0)->looped_copy());
  p->play();
  const Measure before = run(0.3, 0.2);
  // 10^(-6.0206 / 20) is 0.5, so the level must halve, while pitch 1.5 moves 440 Hz to 660 Hz.
  // Neither change calls play() again.
  p->set_volume_db(-6.0206f);
  p->set_pitch_scale(1.5f);
  const Measure after = run(0.3, 0.2);
  EXPECT_NEAR(after.rms / before.rms, 0.5, 0.02);
  EXPECT_NEAR(after.hz, 660.0, 20.0);
}

TEST_F(AudioLoopback, MasterVolumeInDecibels) {
  auto* p = tree.root()->make_child<AudioPlayer>();
  p->set_stream(tone(440, 1.0)->looped_copy());
  p->play();
  const double full = run(0.3, 0.2).rms;
  // 10^(-12.0412 / 20) is 0.25. Setting 0 dB afterwards must bring back the full level, which
  // shows that the value is absolute and does not add to the previous one.
  audio->set_master_volume_db(-12.0412f);
  EXPECT_NEAR(run(0.3, 0.2).rms / full, 0.25, 0.01);
  audio->set_master_volume_db(0.0f);
  EXPECT_NEAR(run(0.3, 0.2).rms / full, 1.0, 0.02);
}

TEST_F(AudioLoopback, LoopStillPlaysAfterSeveralLengthsWhileAOneShotEnds) {
  auto once = tone(330, 0.25);
  auto* loop = tree.root()->make_child<AudioPlayer>();
  loop->set_stream(once->looped_copy());
  loop->play();
  auto* shot = tree.root()->make_child<AudioPlayer>();
  shot->set_stream(once);
  shot->set_free_when_finished(true);
  int finished = 0;
  shot->finished.connect([&] { ++finished; });
  // The player frees itself during the run below, so the raw pointer must not be used after it.
  // The handle can still be asked whether the node exists.
  eng::Handle<AudioPlayer> shot_handle(shot);
  shot->play();

  const Measure late = run(1.6, 0.2);  // six lengths and more
  EXPECT_TRUE(loop->is_playing());
  // A sine of amplitude 0.5 has an RMS of 0.354, and centre panning multiplies that by 0.7071,
  // giving 0.25. A one-shot still sounding would raise it.
  EXPECT_NEAR(late.rms, 0.5 / std::sqrt(2.0) * 0.7071, 0.05);  // the loop alone, centre-panned
  EXPECT_NEAR(late.hz, 330.0, 10.0);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(shot_handle.is_valid());  // freed when it finished
  EXPECT_FALSE(once->is_looping());       // the looped copy left the original alone
}

TEST_F(AudioLoopback, MissingSoundPlaysNothing) {
  // Covers both ways to start with a null stream: autoplay on entering the tree and an explicit
  // play(). Neither may count as playing or raise an AL error, and the one-shot must still free
  // itself so that a missing sound leaves no node behind.
  auto* loop = place(nullptr, Vector3(0, 0, -1), 5.0f, 26.0f, nullptr, true);
  auto* shot = tree.root()->make_child<AudioPlayer>();
  shot->set_free_when_finished(true);
  eng::Handle<AudioPlayer> h(shot);
  shot->play();
  EXPECT_LT(run(0.3).rms, 1e-7);
  EXPECT_FALSE(loop->is_playing());
  EXPECT_FALSE(h.is_valid());
  EXPECT_EQ(audio->al_error_count(), 0);
}

TEST_F(AudioLoopback, TwoHundredLoopsInTheWorldNeverRunOutOfSources) {
  auto fire = tone(220, 0.5)->looped_copy();
  auto wheel = tone(150, 0.7)->looped_copy();
  std::vector<AudioPlayer3D*> players;
  auto* world = tree.root()->make_child<Node3D>("World");
  for (int i = 0; i < 200; ++i) {
    // Along a 2 km climb, every ten metres, with autoplay like a placed loop.
    auto* p = place(i % 2 ? fire : wheel, Vector3(float(i) * 10.0f, 0, 0), 5.0f, 26.0f, world, true);
    p->set_volume_db(-8.0f);
    players.push_back(p);
  }
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(players[i]->is_playing());
  EXPECT_EQ(audio->player_count(), 200u);
  // Players stand 10 m apart and reach 26 m. At x = 125 those from 100 to 150 are in range, which
  // is six, and at x = 250 only the five from 230 to 270. That gives the limit of 6 active and at
  // least 194 parked.
  for (float x = 0.0f; x <= 2000.0f; x += 125.0f) {
    audio->set_listener_transform(Transform3D(Vector3(x, 0, 0)));
    const Measure m = run(0.1, 0.05);
    EXPECT_GT(m.rms, 0.005) << "near x = " << x;
    EXPECT_LE(audio->active_voice_count(), 6u);  // only those within 26 m
    EXPECT_GE(audio->parked_count(), 194u);
  }
  // Crowd them all into earshot: the voice limit holds and the nearest are heard.
  for (int i = 0; i < 200; ++i) players[i]->set_position(Vector3(0, 0, -1.0f - float(i) * 0.1f));
  // The players now lie between 1 m and 20.9 m from the listener, all inside their 26 m range, so
  // only the source limit can park them. With 32 sources that leaves 168 parked, and parked
  // players still report that they are playing.
  audio->set_listener_transform(Transform3D());
  EXPECT_GT(run(0.2).rms, 0.01);
  EXPECT_EQ(audio->active_voice_count(), std::size_t(audio->max_sources()));
  EXPECT_EQ(audio->parked_count(), 200u - std::size_t(audio->max_sources()));
  EXPECT_EQ(audio->al_error_count(), 0);
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(players[i]->is_playing());
}

TEST_F(AudioLoopback, PlayersFollowTheirNodesThroughPause) {
  auto s = tone(440, 1.0)->looped_copy();
  auto* game = tree.root()->make_child<AudioPlayer>("GameSound");
  game->set_stream(s);
  game->play();
  const double alone = run(0.3, 0.2).rms;
  tree.set_paused(true);
  // Read before any paused frame has run. The 0.03 s tolerance below allows for just under two
  // frames of drift while the pause takes hold.
  const double before = game->playback_position();
  EXPECT_LT(run(0.3, 0.2).rms, 1e-6);
  EXPECT_NEAR(game->playback_position(), before, 0.03);

  auto* ui = tree.root()->make_child<AudioPlayer>("Tap");
  ui->set_process_mode(Node::ProcessMode::ALWAYS);
  ui->set_stream(s);
  ui->play();
  EXPECT_NEAR(run(0.3, 0.2).rms, alone, alone * 0.03);  // only the interface sound
  // Stopped before unpausing, so the next level can only come from the game sound.
  ui->stop();
  tree.set_paused(false);
  EXPECT_NEAR(run(0.3, 0.2).rms, alone, alone * 0.03);
  // Playback resumes where it was held. It stood near 0.3 s and runs 0.3 s more, so the 1 s loop
  // has not wrapped and the positions can be compared directly.
  EXPECT_GT(game->playback_position(), before + 0.2);
}

TEST_F(AudioLoopback, ListenerFollowsItsNodeAndLoopsFollowTheirs) {
  auto s = tone(440, 1.0)->looped_copy();
  auto* camera = tree.root()->make_child<Node3D>("Camera");
  audio->set_listener_node(camera);
  auto* mech = tree.root()->make_child<Node3D>("Lift");
  mech->set_position(Vector3(100, 0, 0));
  auto* loop = place(s, Vector3(0, 2, 0), 5.0f, 26.0f, mech, true);
  EXPECT_TRUE(loop->is_playing());
  EXPECT_LT(run(0.2).rms, 1e-6);  // 100 m away

  // The sound is at (100, 2, 0), its parent's position plus its own offset, so the camera is now 5
  // m away, exactly the unit size.
  camera->set_position(Vector3(100, 2, 5));  // the camera comes close
  const double near = run(0.3, 0.2).rms;
  EXPECT_GT(near, 0.05);
  // The player itself is never moved. Only its parent is, which puts the sound 65 m from the
  // camera, past its 26 m range.
  mech->set_position(Vector3(100, 0, -60));  // the lift carries its sound away
  EXPECT_LT(run(0.2, 0.1).rms, 1e-6);
  mech->set_position(Vector3(100, 0, 0));  // and back: heard again, as before
  EXPECT_NEAR(run(0.3, 0.2).rms, near, near * 0.05);
  EXPECT_EQ(audio->listener_transform().origin, Vector3(100, 2, 5));

  mech->queue_free();  // freed with its parent
  run(0.1);
  EXPECT_EQ(audio->player_count(), 0u);
  EXPECT_LT(run(0.1).rms, 1e-6);
}

TEST_F(AudioLoopback, ReplayRestartsAndStopSilences) {
  auto* p = tree.root()->make_child<AudioPlayer>();
  p->set_stream(tone(440, 2.0));
  p->play();
  run(0.5);
  EXPECT_NEAR(p->playback_position(), 0.5, 0.05);
  // A second play() restarts from the given offset: 0.1 + 0.2 = 0.3 s. Had it carried on from the
  // first run, the position would be near 0.7 s.
  p->play(0.1);
  run(0.2);
  EXPECT_NEAR(p->playback_position(), 0.3, 0.05);
  p->stop();
  EXPECT_LT(run(0.2, 0.1).rms, 1e-6);
  EXPECT_FALSE(p->is_playing());
}

TEST(AudioServerWithoutDevice, OneShotsStillEndAndFree) {
  SceneTree tree;
  AudioServer::Options o;
  o.output = AudioServer::Output::NONE;
  auto* audio = tree.add_service(std::make_unique<AudioServer>(o));
  EXPECT_FALSE(audio->has_device());
  auto* shot = tree.root()->make_child<AudioPlayer3D>();
  shot->set_stream(tone(440, 0.5));
  shot->set_free_when_finished(true);
  shot->set_max_distance(45.0f);
  eng::Handle<AudioPlayer3D> h(shot);
  shot->play();
  auto* loop = tree.root()->make_child<AudioPlayer>();
  loop->set_stream(tone(440, 0.5)->looped_copy());
  loop->play();
  // With no device the frame time alone has to end the sound. After 24 frames, or 0.4 s, the 0.5 s
  // tone is still running. Twelve more make 0.6 s and it must be gone, while the loop goes on.
  for (int i = 0; i < 24; ++i) tree.frame(kFrame);
  EXPECT_TRUE(h.is_valid());
  for (int i = 0; i < 12; ++i) tree.frame(kFrame);
  EXPECT_FALSE(h.is_valid());
  EXPECT_TRUE(loop->is_playing());
}

TEST(AudioServerWithoutService, OneShotsEndAtOnce) {
  SceneTree tree;
  auto* shot = tree.root()->make_child<AudioPlayer>();
  shot->set_stream(tone(440, 0.5));
  shot->set_free_when_finished(true);
  eng::Handle<AudioPlayer> h(shot);
  // With no service to play it, the tone's 0.5 s length is not waited out: one frame is enough to
  // finish and free the player.
  shot->play();
  tree.frame(kFrame);
  EXPECT_FALSE(h.is_valid());
}

TEST(AudioServerOutputs, HeadlessDevicesOpen) {
  // The constant's initializer sets the driver variables before main() runs, ahead of the first
  // device opened here.
  ASSERT_TRUE(kHeadlessEnv);
  for (AudioServer::Output out : {AudioServer::Output::SDL, AudioServer::Output::DEVICE}) {
    SceneTree tree;
    AudioServer::Options o;
    o.output = out;
    auto* audio = tree.add_service(std::make_unique<AudioServer>(o));
    ASSERT_EQ(audio->output(), out) << audio->open_error();
    EXPECT_GT(audio->sample_rate(), 0);
    auto* p = tree.root()->make_child<AudioPlayer>();
    p->set_stream(tone(440, 0.05));
    p->play();
    float dummy[4];
    EXPECT_FALSE(audio->render(dummy, 2));  // only the loopback output renders by hand
    // Three frames are 0.05 s, the length of the tone.
    for (int i = 0; i < 3; ++i) tree.frame(kFrame);
    EXPECT_EQ(audio->al_error_count(), 0);
  }
}

}  // namespace
