/*
 * Checks how Sfx finds, caches and plays sounds, by calling its static functions on a scene tree
 * that the fixture owns. Sfx keeps what it has looked up for the whole process, hits and misses
 * alike, so the fixture resets it before and after each test. Tests that expect a player first add
 * an audio server without output. One-shots are then looked for among the root's children, and a
 * loop under the node it was given. Sounds come from the source tree by default; one test puts a
 * temporary asset root in its place.
 */
#include "core/sfx.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_player.h"
#include "engine/audio/audio_server.h"
#include "engine/scene/scene_tree.h"

namespace tez {
namespace {

namespace fs = std::filesystem;

// Points the asset root at a fresh folder with an empty "audio/" for one test.
class TempAssetRoot {
 public:
  TempAssetRoot() {
    // The value is copied because setenv below may invalidate the pointer from getenv. An unset
    // variable stays nullopt, so the destructor can tell it from one set to an empty string.
    if (const char* old = std::getenv("TEZ_ASSET_ROOT")) _old = old;
    std::string tmpl = (fs::temp_directory_path() / "tez0-sfx-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable buffer. The iterators
    // leave out the terminating zero, which is added by hand.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) _path = buf.data();
    fs::create_directories(_path / "audio");
    ::setenv("TEZ_ASSET_ROOT", _path.c_str(), 1);
  }
  ~TempAssetRoot() {
    if (_old) ::setenv("TEZ_ASSET_ROOT", _old->c_str(), 1);
    else ::unsetenv("TEZ_ASSET_ROOT");
    // With an error_code a failed removal is ignored. The throwing overload would end the process,
    // since a destructor is noexcept by default.
    std::error_code ec;
    fs::remove_all(_path, ec);
  }
  // Packages one of the game's own sounds under another name.
  void add_sound(const std::string& name, const std::string& from = "bump") const {
    fs::copy_file(fs::path(TEZ_SOURCE_DIR) / "audio" / (from + ".wav"), _path / "audio" / (name + ".wav"));
  }

 private:
  fs::path _path;
  std::optional<std::string> _old;
};

class SfxTest : public ::testing::Test {
 protected:
  // The last argument 0 of setenv keeps an asset root that is already in the environment.
  void SetUp() override {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    Sfx::reset_for_tests();
  }
  void TearDown() override { Sfx::reset_for_tests(); }

  // Not part of SetUp, because one test needs a tree without the service.
  void add_audio() {
    eng::AudioServer::Options o;
    o.output = eng::AudioServer::Output::NONE;
    tree.add_service(std::make_unique<eng::AudioServer>(o));
  }
  // Looks at direct children only, so a loop attached to another node is not found. The tree keeps
  // ownership of the returned pointers.
  template <class T>
  std::vector<T*> under_root() const {
    std::vector<T*> out;
    for (const auto& c : tree.root()->children())
      if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
    return out;
  }

  eng::SceneTree tree;
};

TEST_F(SfxTest, AMissingSoundIsLookedUpOnceAndThenStaysSilent) {
  TempAssetRoot root;
  root.add_sound("present");
  EXPECT_NE(Sfx::stream("present"), nullptr);
  EXPECT_EQ(Sfx::stream("absent"), nullptr);
  // The file turning up later changes nothing: the miss was remembered.
  root.add_sound("absent");
  EXPECT_EQ(Sfx::stream("absent"), nullptr);
  EXPECT_EQ(Sfx::looped_stream("absent"), nullptr);
  // With a server present, the zero child count below can only be due to the missing sound.
  add_audio();
  Sfx::play(tree.root(), "absent", eng::Vector3(0.0f));
  Sfx::ui(tree.root(), "absent");
  EXPECT_EQ(tree.root()->child_count(), 0u);
  // A loop of a missing sound still hands back its (silent) player.
  auto* holder = tree.root()->make_child<eng::Node3D>("Holder");
  eng::AudioPlayer3D* silent = Sfx::loop(holder, "absent");
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(silent->parent(), holder);
  EXPECT_EQ(silent->stream(), nullptr);
  // After a reset the asset is found.
  Sfx::reset_for_tests();
  EXPECT_NE(Sfx::stream("absent"), nullptr);
}

TEST_F(SfxTest, OneNameServesAsOneShotAndAsWholeLoop) {
  // The looped form is requested first, so the checks below also show that its loop settings do
  // not leak into the one-shot.
  auto looped = Sfx::looped_stream("wheel");
  auto one_shot = Sfx::stream("wheel");
  ASSERT_NE(looped, nullptr);
  ASSERT_NE(one_shot, nullptr);
  EXPECT_TRUE(looped->loops_whole());
  EXPECT_EQ(looped->loop_end(), one_shot->frame_count());
  EXPECT_FALSE(one_shot->is_looping());
  EXPECT_EQ(looped->samples(), one_shot->samples());
  EXPECT_EQ(Sfx::looped_stream("wheel"), looped);
  EXPECT_EQ(Sfx::stream("wheel"), one_shot);
}

TEST_F(SfxTest, PlayPlacesAJitteredPositionalOneShotUnderTheRoot) {
  add_audio();
  auto* ref = tree.root()->make_child<eng::Node3D>("Ref");
  ref->set_position(eng::Vector3(50, 0, 0));  // the sound does not follow its reference
  float low = 10.0f, high = 0.0f;
  // Pitch 2.0 with a jitter of 6 percent gives 1.88 to 2.12. Many plays are needed to see a
  // spread.
  for (int i = 0; i < 24; ++i) Sfx::play(ref, "clank", eng::Vector3(1, 2, 3), -6.0f, 2.0f, 30.0f);
  const auto players = under_root<eng::AudioPlayer3D>();
  ASSERT_EQ(players.size(), 24u);
  for (eng::AudioPlayer3D* p : players) {
    EXPECT_EQ(p->global_position(), eng::Vector3(1, 2, 3));
    EXPECT_EQ(p->stream(), Sfx::stream("clank"));
    EXPECT_FLOAT_EQ(p->volume_db(), -6.0f);
    // The call passes no unit size, so 7.0 is what play sets by itself.
    EXPECT_FLOAT_EQ(p->unit_size(), 7.0f);
    EXPECT_FLOAT_EQ(p->max_distance(), 30.0f);
    EXPECT_TRUE(p->free_when_finished());
    EXPECT_TRUE(p->is_playing());
    EXPECT_GE(p->pitch_scale(), 2.0f * 0.94f - 1e-5f);
    EXPECT_LE(p->pitch_scale(), 2.0f * 1.06f + 1e-5f);
    low = std::min(low, p->pitch_scale());
    high = std::max(high, p->pitch_scale());
  }
  EXPECT_GT(high - low, 0.01f) << "the pitch is jittered";
}

TEST_F(SfxTest, InterfaceSoundsPlayAtTheirExactPitch) {
  add_audio();
  Sfx::ui(tree.root(), "ui_tap", -3.0f, 1.25f);
  const auto players = under_root<eng::AudioPlayer>();
  ASSERT_EQ(players.size(), 1u);
  EXPECT_FLOAT_EQ(players[0]->pitch_scale(), 1.25f);
  EXPECT_FLOAT_EQ(players[0]->volume_db(), -3.0f);
  EXPECT_TRUE(players[0]->free_when_finished());
  EXPECT_TRUE(players[0]->is_playing());
}

TEST_F(SfxTest, InterfaceSoundsGoOnWhileTheGameIsPaused) {
  add_audio();
  tree.set_paused(true);
  Sfx::ui(tree.root(), "ui_tap");
  const auto players = under_root<eng::AudioPlayer>();
  ASSERT_EQ(players.size(), 1u);
  // Three frames make 0.05 s. The bound of 0.02 leaves slack, but a player held by the pause would
  // stay at 0.
  for (int i = 0; i < 3; ++i) tree.frame(1.0 / 60.0);
  EXPECT_GT(players[0]->playback_position(), 0.02) << "a menu's tap is heard in the pause menu";
}

TEST_F(SfxTest, NothingPlaysWithoutATreeOrAnAudioService) {
  // Three separate reasons for silence follow: a node outside any tree, a null node, and a tree
  // without an audio server.
  eng::Node3D loose("Loose");
  Sfx::play(&loose, "clank", eng::Vector3(0.0f));
  Sfx::ui(&loose, "clank");
  Sfx::play(nullptr, "clank", eng::Vector3(0.0f));
  Sfx::ui(nullptr, "clank");
  Sfx::play(tree.root(), "clank", eng::Vector3(0.0f));  // no audio service (the server)
  Sfx::ui(tree.root(), "clank");
  EXPECT_EQ(tree.root()->child_count(), 0u);
  EXPECT_EQ(loose.child_count(), 0u);
}

TEST_F(SfxTest, LoopIsAnAttachedSelfStartingLoopingPlayer) {
  add_audio();
  auto* car = tree.root()->make_child<eng::Node3D>("Car");
  car->set_position(eng::Vector3(10, 0, 0));
  eng::AudioPlayer3D* p = Sfx::loop(car, "pulley", eng::Vector3(0, 1, 0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->parent(), car);
  // The offset is added to the parent's position: (10, 0, 0) plus (0, 1, 0).
  EXPECT_EQ(p->global_position(), eng::Vector3(10, 1, 0));
  EXPECT_EQ(p->stream(), Sfx::looped_stream("pulley"));
  EXPECT_TRUE(p->stream()->loops_whole());
  // The call names only node, sound and offset, so these four values pin the defaults of loop.
  EXPECT_FLOAT_EQ(p->volume_db(), -8.0f);
  EXPECT_FLOAT_EQ(p->unit_size(), 5.0f);
  EXPECT_FLOAT_EQ(p->max_distance(), 26.0f);
  EXPECT_FLOAT_EQ(p->pitch_scale(), 1.0f);
  EXPECT_TRUE(p->autoplay());
  EXPECT_TRUE(p->is_playing());
  EXPECT_EQ(Sfx::loop(nullptr, "pulley"), nullptr);
}

}  // namespace
}  // namespace tez
