// The read-only files the game ships (sounds, shaders, fonts, scenes), found under the asset
// root. Names are relative to the root and never reach outside it.
//
// The asset root is the folder that holds the packaged folders (`audio/`, `shaders/`,
// `scenes/`), so names read "audio/wind.wav" and match the source tree. It is, first match
// wins (a folder counts when it holds `audio/`):
//   1. $TEZ_ASSET_ROOT when set (the tests set it to the source tree);
//   2. the executable's folder, when an `audio` folder sits beside the executable;
//   3. <exe_dir>/../share/tez0, when it holds an `audio` folder (an installed game);
//   4. the source tree the build came from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Assets {
 public:
  // Resolved on every call by the rule above.
  static std::filesystem::path root();

  // The full path of `rel` (which need not exist), or an empty path when the name is
  // refused: empty, absolute, with a ".." component or a backslash (see RelativePath).
  static std::filesystem::path path(std::string_view rel);

  // True when `rel` is an allowed name of a regular file under the root.
  static bool exists(std::string_view rel);

  // The file's contents, or nullopt with the reason in error (refused name, missing file).
  static std::optional<std::string> read_text(std::string_view rel, std::string* error = nullptr);
  static std::optional<std::vector<std::uint8_t>> read_bytes(std::string_view rel,
                                                             std::string* error = nullptr);
};

}  // namespace eng
