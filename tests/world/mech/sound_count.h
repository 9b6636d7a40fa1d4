// A silent sound service in a test tree, and a count of the one-shots of one sound that have
// been placed under the tree's root (they stay there: the tests never run rendered frames).
#pragma once

#include <stdlib.h>

#include <memory>
#include <string_view>

#include "core/sfx.h"
#include "engine/audio/audio_player_3d.h"
#include "engine/audio/audio_server.h"
#include "engine/scene/scene_tree.h"

namespace tez::test {

class SoundCount {
 public:
  explicit SoundCount(eng::SceneTree& tree) : _tree(tree) {
    ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
    Sfx::reset_for_tests();
    eng::AudioServer::Options o;
    o.output = eng::AudioServer::Output::NONE;
    tree.add_service(std::make_unique<eng::AudioServer>(o));
  }
  ~SoundCount() { Sfx::reset_for_tests(); }

  // One-shots of that sound under the root so far.
  int count(std::string_view sound) const {
    const auto stream = Sfx::stream(sound);
    if (!stream) return -1;  // the asset is missing: a test counting it must fail
    int n = 0;
    for (const auto& c : _tree.root()->children())
      if (const auto* p = dynamic_cast<const eng::AudioPlayer3D*>(c.get()); p && p->stream() == stream) ++n;
    return n;
  }

 private:
  eng::SceneTree& _tree;
};

}  // namespace tez::test
