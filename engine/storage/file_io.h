// Whole-file reads and atomic whole-file writes for the per-user files and packaged assets.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

class FileIO {
 public:
  enum class ReadStatus { OK, MISSING, FAILED };

  struct ReadResult {
    ReadStatus status = ReadStatus::FAILED;
    std::string data;   // the file's bytes when OK
    std::string error;  // why, when FAILED ("is a directory", "too large", the system's text)
  };

  // Reads the whole file. MISSING when nothing is at the path (or a parent is not a folder);
  // FAILED for a folder, an unreadable file or one larger than max_bytes.
  static ReadResult read(const std::filesystem::path& path, std::size_t max_bytes = kMaxReadBytes);

  // Replaces the file whole or not at all: writes a temporary file in the same folder,
  // flushes it to disk, renames it over the target and flushes the folder. On failure the
  // old file is untouched, no temporary file is left, and error (when given) says why.
  static bool write_atomic(const std::filesystem::path& path, std::string_view data,
                           std::string* error = nullptr);

  // Removes the temporary files write_atomic leaves behind when the process dies mid-write
  // (".NAME.tmp-XXXXXX" directly in dir) once they are older than max_age; younger ones may
  // belong to a write still running. Returns how many went.
  static int remove_stale_temporaries(const std::filesystem::path& dir,
                                      std::chrono::seconds max_age = std::chrono::seconds(60));

  static constexpr std::size_t kMaxReadBytes = 64u << 20;
};

}  // namespace eng
