/*
 * Finds the per-user folder and builds paths inside it. Names pass through RelativePath::normalize
 * before they are joined to the folder, and path_for_writing adds the step that creates it. No
 * path is cached, so a changed environment variable takes effect at the next call.
 */
#include "engine/storage/user_data.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "engine/storage/file_io.h"
#include "engine/storage/relative_path.h"

namespace eng {

namespace {

// A variable that is set but empty counts as unset.
const char* env(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}

std::filesystem::path home_dir() {
  if (const char* home = env("HOME")) return home;
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with found null when the user has no entry, so both are tested. The
  // strings of pw lie in buffer; the returned path copies pw_dir before buffer is freed.
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir) {
    return found->pw_dir;
  }
  return {};
}

}  // namespace

std::filesystem::path UserData::data_dir() {
  if (const char* dir = env("TEZ_DATA_DIR")) return dir;
  if (const char* xdg = env("XDG_DATA_HOME")) {
    const std::filesystem::path p(xdg);
    // A relative XDG_DATA_HOME is invalid and ignored.
    if (p.is_absolute()) return p / "tez0";
  }
  const std::filesystem::path home = home_dir();
  if (home.empty()) return {};
  return home / ".local" / "share" / "tez0";
}

bool UserData::ensure_data_dir(std::string* error) {
  const std::filesystem::path dir = data_dir();
  if (dir.empty()) {
    if (error) *error = "no home folder for the user data";
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
      if (error) *error = "cannot create " + dir.string() + ": " + (ec ? ec.message() : "something else is there");
      return false;
    }
  }
  // Runs on every successful call, not only when the folder was just created.
  FileIO::remove_stale_temporaries(dir);
  return true;
}

// With the folder /tmp/t, the name a//./b gives /tmp/t/a/b.
std::filesystem::path UserData::path_of(std::string_view name, std::string* error) {
  const std::optional<std::string> rel = RelativePath::normalize(name);
  if (!rel) {
    if (error) *error = "refused file name: " + std::string(name);
    return {};
  }
  const std::filesystem::path dir = data_dir();
  if (dir.empty()) {
    if (error) *error = "no home folder for the user data";
    return {};
  }
  return dir / *rel;
}

std::filesystem::path UserData::path_for_writing(std::string_view name, std::string* error) {
  std::filesystem::path path = path_of(name, error);
  // The name is checked first, so a refused one creates no folder.
  if (path.empty() || !ensure_data_dir(error)) return {};
  return path;
}

}  // namespace eng
