// The per-user data folder where the game keeps its save, settings and co-op preferences.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

class UserData {
 public:
  // $TEZ_DATA_DIR when set (tests point it at a scratch folder); otherwise
  // $XDG_DATA_HOME/tez0 when that is an absolute path, else ~/.local/share/tez0.
  // Empty when no home folder is known. Read from the environment on every call.
  static std::filesystem::path data_dir();

  // Creates the folder and its parents when missing. False (with the reason) when it cannot.
  static bool ensure_data_dir(std::string* error = nullptr);

  // The file `name` (relative, see RelativePath) inside the folder, which is created on
  // demand. Empty when the name is refused or the folder cannot be made.
  static std::filesystem::path path_of(std::string_view name, std::string* error = nullptr);
};

}  // namespace eng
