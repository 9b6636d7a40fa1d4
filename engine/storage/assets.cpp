/*
 * Maps asset names to files under a root folder that is looked up again on each call. Reads go
 * from read_bytes through read_text to path, which checks the name before joining it to root(). A
 * refused name becomes an empty path, and the callers treat that as failure.
 */
#include "engine/storage/assets.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "engine/storage/file_io.h"
#include "engine/storage/relative_path.h"

#ifndef TEZ_ASSET_SOURCE_DIR
#define TEZ_ASSET_SOURCE_DIR ""
#endif

namespace eng {

namespace {

std::filesystem::path exe_dir() {
  char buffer[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::filesystem::path(std::string(buffer, static_cast<std::size_t>(n))).parent_path();
}

bool holds_assets(const std::filesystem::path& dir) {
  std::error_code ec;
  // The error_code overload turns a failed lookup into false instead of an exception.
  return !dir.empty() && std::filesystem::is_directory(dir / "audio", ec);
}

}  // namespace

std::filesystem::path Assets::root() {
  // Taken as it is, without looking for `audio`; an empty variable counts as unset.
  if (const char* env = std::getenv("TEZ_ASSET_ROOT"); env && *env) return env;
  const std::filesystem::path exe = exe_dir();
  if (holds_assets(exe)) return exe;
  if (!exe.empty()) {
    // An executable in /opt/game/bin gives /opt/game/share/tez0; the ".." is resolved on the text
    // alone.
    const std::filesystem::path installed = (exe / ".." / "share" / "tez0").lexically_normal();
    if (holds_assets(installed)) return installed;
  }
  return TEZ_ASSET_SOURCE_DIR;
}

std::filesystem::path Assets::path(std::string_view rel) {
  const std::optional<std::string> clean = RelativePath::normalize(rel);
  if (!clean) return {};
  // Joining an absolute name would replace the root, so names are normalized first.
  return root() / *clean;
}

bool Assets::exists(std::string_view rel) {
  const std::filesystem::path p = path(rel);
  std::error_code ec;
  return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

std::optional<std::string> Assets::read_text(std::string_view rel, std::string* error) {
  const std::filesystem::path p = path(rel);
  if (p.empty()) {
    if (error) *error = "refused asset name: " + std::string(rel);
    return std::nullopt;
  }
  FileIO::ReadResult r = FileIO::read(p);
  if (r.status != FileIO::ReadStatus::OK) {
    if (error) {
      *error = "cannot read asset " + std::string(rel) + ": " +
               (r.status == FileIO::ReadStatus::MISSING ? std::string("no such file") : r.error);
    }
    return std::nullopt;
  }
  return std::move(r.data);
}

std::optional<std::vector<std::uint8_t>> Assets::read_bytes(std::string_view rel, std::string* error) {
  std::optional<std::string> text = read_text(rel, error);
  if (!text) return std::nullopt;
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

}  // namespace eng
