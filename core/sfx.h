// The game's sounds by name, each loaded once from the packaged "audio/<name>.wav" (a name
// without a file is remembered as silence and never looked up again), played three ways: a
// positional one-shot placed in the world with a little pitch jitter, a positional loop
// attached to a node, or a non-positional interface sound. The players reach the tree's
// audio service; a tree without one (the dedicated server) stays silent.
#pragma once

#include <memory>
#include <string_view>

#include "engine/audio/audio_player_3d.h"
#include "engine/audio/audio_stream.h"
#include "engine/core/transform3d.h"
#include "engine/scene/node.h"
#include "engine/scene/node3d.h"

namespace tez {

class Sfx {
 public:
  Sfx() = delete;

  // Reference distances (metres) of the attenuation: one-shots and attached loops.
  static constexpr float ONE_SHOT_UNIT_SIZE = 7.0f;
  static constexpr float LOOP_UNIT_SIZE = 5.0f;
  // A one-shot's pitch is scaled by a factor drawn uniformly from this range.
  static constexpr float PITCH_JITTER_MIN = 0.94f;
  static constexpr float PITCH_JITTER_MAX = 1.06f;

  // The loaded sound, or nullptr when there is no such asset.
  static std::shared_ptr<const eng::AudioStream> stream(std::string_view sound);
  // A copy of the sound that loops forward over its whole length (the sound itself stays a
  // one-shot); nullptr when missing.
  static std::shared_ptr<const eng::AudioStream> looped_stream(std::string_view sound);

  // A positional one-shot at a world position; ref only gives the tree. Nothing happens when
  // ref is absent or outside a tree, the tree has no audio service, or the sound is missing.
  static void play(const eng::Node* ref, std::string_view sound, const eng::Vector3& position, float volume_db = 0.0f,
                   float pitch = 1.0f, float max_dist = 45.0f);
  // A looping positional player at local_pos under parent (nullptr without a parent), starting
  // by itself once in the tree; a missing sound gives a player that plays silence. The caller
  // may hold it (a weak handle) to change its volume or free it; it goes with the parent.
  static eng::AudioPlayer3D* loop(eng::Node3D* parent, std::string_view sound,
                                  const eng::Vector3& local_pos = eng::Vector3(0.0f), float volume_db = -8.0f,
                                  float max_dist = 26.0f);
  // A non-positional one-shot (no jitter); same conditions as play.
  static void ui(const eng::Node* ref, std::string_view sound, float volume_db = 0.0f, float pitch = 1.0f);

  // Back to empty caches, so assets are looked up again. For tests.
  static void reset_for_tests();
};

}  // namespace tez
