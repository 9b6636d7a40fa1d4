// A config file of sections and typed keys (the save, the settings, the co-op preferences),
// stored as TOML. Sections and keys keep the order in which they were first written.
//
// Safety of the player's files:
// - `load` tells a missing file (empty config, fine) from an unreadable or unparsable one
//   (error with the reason; a parse error gives its line and column).
// - `save` writes atomically (temporary file in the same folder, fsync, rename, fsync of the
//   folder): the file on disk is always either the old one or the new one, whole.
// - `save` never overwrites a file that does not parse: it first moves it aside to
//   "<name>.bad" (an older "<name>.bad" becomes "<name>.bad.1", so the two latest broken
//   files are kept). When the move fails, nothing is written.
//
// Keys at the top of a file before any section header (and those under a header [""]) live
// in the section "", which always comes first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/storage/config_value.h"

namespace eng {

class ConfigFile {
 public:
  enum class LoadStatus {
    OK,          // read and parsed
    MISSING,     // no file at the path: the config is empty
    UNREADABLE,  // the file exists but could not be read (a folder, permissions, too large)
    CORRUPT,     // the file was read but is not valid TOML
  };

  struct LoadResult {
    LoadStatus status = LoadStatus::OK;
    // UNREADABLE: the system's reason; CORRUPT: "<file>:<line>:<column>: <description>".
    std::string error;
    int line = 0;    // CORRUPT: where the parser stopped (1-based)
    int column = 0;
    // The config holds what the file holds (nothing when MISSING).
    bool ok() const { return status == LoadStatus::OK || status == LoadStatus::MISSING; }
  };

  struct SaveResult {
    bool ok = false;
    std::string error;
    // Where a broken file that stood at the path was moved before writing; empty otherwise.
    std::filesystem::path moved_aside;
  };

  struct MoveAsideResult {
    bool ok = false;
    std::filesystem::path bad_path;  // the new place of the file
    std::string error;
  };

  // Replaces the contents with the file's. On any failure the config is left empty.
  LoadResult load(const std::filesystem::path& path);
  // Replaces the contents with the TOML text; source_name prefixes error messages.
  LoadResult parse(std::string_view text, std::string_view source_name = "config");
  // Writes the whole config over the file, see the header comment.
  SaveResult save(const std::filesystem::path& path) const;
  // The TOML text that `save` writes.
  std::string to_text() const;

  // Moves the file at `path` to "<path>.bad", shifting an older "<path>.bad" to
  // "<path>.bad.1" first.
  static MoveAsideResult move_aside(const std::filesystem::path& path);
  static std::filesystem::path bad_path_of(const std::filesystem::path& path);

  // --- sections and keys ------------------------------------------------------------------
  bool has_section(std::string_view section) const;
  bool has_key(std::string_view section, std::string_view key) const;
  std::vector<std::string> sections() const;
  // Empty when the section is absent.
  std::vector<std::string> keys(std::string_view section) const;
  // False when it was absent. An emptied section stays (and is written as an empty header).
  bool erase(std::string_view section, std::string_view key);
  bool erase_section(std::string_view section);
  void clear() { _sections.clear(); }
  bool empty() const { return _sections.empty(); }

  // The value as stored, of whatever type; nullptr when absent.
  const ConfigValue* get_raw(std::string_view section, std::string_view key) const;

  // Typed reads: nullopt when the key is absent or holds another type (get_raw still reads
  // it). A float key also accepts an integer. A string list is an array of texts only; a
  // string dictionary a table of texts only.
  std::optional<std::int64_t> get_int(std::string_view section, std::string_view key) const;
  std::optional<double> get_float(std::string_view section, std::string_view key) const;
  std::optional<bool> get_bool(std::string_view section, std::string_view key) const;
  std::optional<std::string> get_string(std::string_view section, std::string_view key) const;
  std::optional<std::vector<std::string>> get_string_list(std::string_view section,
                                                          std::string_view key) const;
  std::optional<StringDict> get_string_dict(std::string_view section, std::string_view key) const;

  // The same with a fallback for an absent key or another type.
  std::int64_t get_int(std::string_view section, std::string_view key, std::int64_t fallback) const;
  double get_float(std::string_view section, std::string_view key, double fallback) const;
  bool get_bool(std::string_view section, std::string_view key, bool fallback) const;
  std::string get_string(std::string_view section, std::string_view key,
                         std::string_view fallback) const;

  // Writes keep the key's place when it exists, else append it (and the section) at the end.
  void set(std::string_view section, std::string_view key, ConfigValue value);
  void set_int(std::string_view section, std::string_view key, std::int64_t v);
  void set_float(std::string_view section, std::string_view key, double v);
  void set_bool(std::string_view section, std::string_view key, bool v);
  void set_string(std::string_view section, std::string_view key, std::string v);
  void set_string_list(std::string_view section, std::string_view key,
                       const std::vector<std::string>& v);
  void set_string_dict(std::string_view section, std::string_view key, const StringDict& v);

 private:
  struct Section {
    std::string name;
    std::vector<ConfigValue::Entry> entries;
  };

  const Section* find_section(std::string_view name) const;
  Section& section_for_write(std::string_view name);

  std::vector<Section> _sections;
};

}  // namespace eng
