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

  // Opens the folder for writing: creates it and its parents when missing, and clears the
  // temporary files of writes that died more than a minute ago. False (with the folder and
  // the reason) when it cannot.
  static bool ensure_data_dir(std::string* error = nullptr);

  // The file `name` (relative, see RelativePath) inside the folder, for reading: nothing is
  // created. Empty when the name is refused or no folder is known.
  static std::filesystem::path path_of(std::string_view name, std::string* error = nullptr);

  // The same for writing: the folder is opened (ensure_data_dir) first. Empty when the name
  // is refused or the folder cannot be made.
  static std::filesystem::path path_for_writing(std::string_view name, std::string* error = nullptr);
};

}  // namespace eng
