// The whole world built for a test: assets read from the source tree, and the touch mode
// (which the build reads) at its default. Call reset_after_built_level() when the test ends.
#pragma once

#include <cstdlib>

#include "core/touch_mode.h"
#include "engine/scene/node.h"
#include "world/level_builder.h"

namespace tez::test {

inline LevelBuilder* build_level(eng::Node& parent) {
  ::setenv("TEZ_ASSET_ROOT", TEZ_SOURCE_DIR, 0);
  TouchMode::reset_for_tests();
  return parent.make_child<LevelBuilder>();
}

inline void reset_after_built_level() { TouchMode::reset_for_tests(); }

}  // namespace tez::test
