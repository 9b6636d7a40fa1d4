// Checks the relative names that callers use for packaged assets and per-user files, so that
// no name (which may come from a scene file or a packet) reaches outside its folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eng {

class RelativePath {
 public:
  // The name with "." and empty components dropped ("a//./b" -> "a/b"), or nullopt when it
  // is empty, absolute, has a ".." component, a backslash, a NUL or a control character.
  static std::optional<std::string> normalize(std::string_view name);
};

}  // namespace eng
