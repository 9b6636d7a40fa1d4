/*
 * Keeps sections of typed keys in ordered vectors and converts them to and from TOML text. Loading
 * reads the file and hands its text to parse, which rebuilds the sections; saving checks what
 * stands on disk, moves a broken file aside and then writes the output of to_text. Typed getters
 * all go through get_raw, and typed setters through set, so lookup and placement rules live in one
 * spot each. Lookups are linear scans.
 */
#include "engine/storage/config_file.h"

#include <cstdio>
#include <system_error>

#include "engine/storage/config_reader.h"
#include "engine/storage/file_io.h"

namespace eng {

ConfigFile::LoadResult ConfigFile::load(const std::filesystem::path& path) {
  // Clearing before the read means that each early return below leaves an empty config, not the
  // previous contents.
  clear();
  LoadResult result;
  const FileIO::ReadResult read = FileIO::read(path);
  if (read.status == FileIO::ReadStatus::MISSING) {
    result.status = LoadStatus::MISSING;
    return result;
  }
  if (read.status == FileIO::ReadStatus::FAILED) {
    result.status = LoadStatus::UNREADABLE;
    result.error = path.string() + ": " + read.error;
    return result;
  }
  // The path doubles as the source name, so parse errors point at the file.
  return parse(read.data, path.string());
}

ConfigFile::LoadResult ConfigFile::parse(std::string_view text, std::string_view source_name) {
  clear();
  LoadResult result;
  ConfigReader::Result parsed = ConfigReader::parse(text, source_name);
  if (!parsed.ok) {
    result.status = LoadStatus::CORRUPT;
    result.line = parsed.line;
    result.column = parsed.column;
    result.error = std::string(source_name) + ":" + std::to_string(parsed.line) + ":" +
                   std::to_string(parsed.column) + ": " + parsed.error;
    return result;
  }
  for (const ConfigValue::Entry& e : parsed.root.as_table()) {
    if (e.second.is_table() && !e.first.empty()) {
      // Added directly rather than through set, so a header with no keys under it still yields a
      // section.
      _sections.push_back(Section{e.first, e.second.as_table()});
    }
  }
  // Keys before the first header, and those of a header named "" (written back as keys
  // before the first header), form the section "".
  for (const ConfigValue::Entry& e : parsed.root.as_table()) {
    if (!e.second.is_table()) {
      set("", e.first, e.second);
    } else if (e.first.empty()) {
      // Both sources of the section "" merge through set: when they share a key, the one met later
      // in this loop replaces the value but keeps the earlier place.
      for (const ConfigValue::Entry& inner : e.second.as_table()) set("", inner.first, inner.second);
    }
  }
  return result;
}

std::string ConfigFile::to_text() const {
  std::string out;
  const auto write_entries = [&out](const Section& s) {
    for (const ConfigValue::Entry& e : s.entries) {
      out += ConfigValue::quote_key(e.first) + " = " + e.second.to_toml() + "\n";
    }
  };
  // Keys of the section "" go before the first header, unless one holds a table: there it
  // would read back as a section, so the section is written under the header [""].
  const Section* top = find_section("");
  bool top_has_table = false;
  if (top) {
    // One table among the keys is enough to move the whole section under its own header; the
    // section is not split.
    for (const ConfigValue::Entry& e : top->entries) top_has_table = top_has_table || e.second.is_table();
    if (!top_has_table) write_entries(*top);
  }
  for (const Section& s : _sections) {
    // Compares addresses, not names: this is the section already written above. When it holds a
    // table it was not written yet, so it goes through the loop like the others.
    if (&s == top && !top_has_table) continue;
    // Puts a blank line between sections but none at the top of the file.
    if (!out.empty()) out += "\n";
    out += "[" + ConfigValue::quote_key(s.name) + "]\n";
    write_entries(s);
  }
  return out;
}

std::filesystem::path ConfigFile::bad_path_of(const std::filesystem::path& path) {
  std::filesystem::path bad = path;
  // Appends to the full name instead of replacing the extension: "save.toml" becomes
  // "save.toml.bad".
  bad += ".bad";
  return bad;
}

ConfigFile::MoveAsideResult ConfigFile::move_aside(const std::filesystem::path& path) {
  MoveAsideResult result;
  const std::filesystem::path bad = bad_path_of(path);
  std::error_code ec;
  // symlink_status looks at the entry itself, so even a link with a missing target counts as an
  // older file to keep.
  if (std::filesystem::exists(std::filesystem::symlink_status(bad, ec))) {
    std::filesystem::path older = bad;
    older += ".1";
    // Has to happen before the second rename, which would otherwise replace the older ".bad" file.
    // A file already at ".bad.1" is replaced here.
    if (std::rename(bad.c_str(), older.c_str()) != 0) {
      result.error = "cannot keep the older " + bad.string() + ": " +
                     std::generic_category().message(errno);
      return result;
    }
  }
  // If this fails, the older broken file has already moved to ".bad.1", while the file at `path`
  // stays where it was.
  if (std::rename(path.c_str(), bad.c_str()) != 0) {
    result.error = "cannot move " + path.string() + " aside: " + std::generic_category().message(errno);
    return result;
  }
  result.ok = true;
  result.bad_path = bad;
  return result;
}

ConfigFile::SaveResult ConfigFile::save(const std::filesystem::path& path) const {
  SaveResult result;
  // Whatever stands at the path and cannot be read back as a config is the player's data we
  // failed to understand: keep it rather than write over it.
  std::error_code ec;
  // With no regular file at the path there is nothing to preserve, and control goes straight to
  // the write.
  if (std::filesystem::is_regular_file(path, ec)) {
    const FileIO::ReadResult old = FileIO::read(path);
    // A file that cannot be read counts as broken too, since its contents cannot be judged.
    bool broken = old.status == FileIO::ReadStatus::FAILED;
    if (old.status == FileIO::ReadStatus::OK) {
      // Only the verdict is used; the parsed values are dropped and this config's own contents
      // stay as they are.
      broken = !ConfigReader::parse(old.data, path.string()).ok;
    }
    if (broken) {
      const MoveAsideResult moved = move_aside(path);
      if (!moved.ok) {
        result.error = moved.error;
        // Returning here keeps the write from replacing a file that could not be moved.
        return result;
      }
      result.moved_aside = moved.bad_path;
    }
  }
  // moved_aside stays filled in even when this write fails, so the caller can still tell where the
  // broken file went.
  result.ok = FileIO::write_atomic(path, to_text(), &result.error);
  return result;
}

const ConfigFile::Section* ConfigFile::find_section(std::string_view name) const {
  for (const Section& s : _sections) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Finds or creates the section. Adding one can shift or reallocate the vector, so the returned
// reference should be used before another section is added.
ConfigFile::Section& ConfigFile::section_for_write(std::string_view name) {
  for (Section& s : _sections) {
    if (s.name == name) return s;
  }
  // The section "" is written first whatever its place, so it is kept first.
  if (name.empty()) return *_sections.insert(_sections.begin(), Section{std::string(), {}});
  _sections.push_back(Section{std::string(name), {}});
  return _sections.back();
}

bool ConfigFile::has_section(std::string_view section) const { return find_section(section) != nullptr; }

bool ConfigFile::has_key(std::string_view section, std::string_view key) const {
  return get_raw(section, key) != nullptr;
}

std::vector<std::string> ConfigFile::sections() const {
  std::vector<std::string> out;
  out.reserve(_sections.size());
  for (const Section& s : _sections) out.push_back(s.name);
  return out;
}

std::vector<std::string> ConfigFile::keys(std::string_view section) const {
  std::vector<std::string> out;
  // An absent section and one without keys both give an empty list; has_section tells them apart.
  if (const Section* s = find_section(section)) {
    out.reserve(s->entries.size());
    for (const ConfigValue::Entry& e : s->entries) out.push_back(e.first);
  }
  return out;
}

bool ConfigFile::erase(std::string_view section, std::string_view key) {
  for (Section& s : _sections) {
    if (s.name != section) continue;
    for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
      if (it->first == key) {
        s.entries.erase(it);
        // Returns at once because the erase has invalidated the iterator.
        return true;
      }
    }
    // The search ends at the first section with this name, whether or not it held the key.
    return false;
  }
  return false;
}

bool ConfigFile::erase_section(std::string_view section) {
  for (auto it = _sections.begin(); it != _sections.end(); ++it) {
    if (it->name == section) {
      _sections.erase(it);
      return true;
    }
  }
  return false;
}

// The pointer refers to the stored value itself. Overwriting that key with set changes what it
// points to, while adding or erasing keys in the section can leave it dangling.
const ConfigValue* ConfigFile::get_raw(std::string_view section, std::string_view key) const {
  const Section* s = find_section(section);
  if (!s) return nullptr;
  for (const ConfigValue::Entry& e : s->entries) {
    if (e.first == key) return &e.second;
  }
  return nullptr;
}

std::optional<std::int64_t> ConfigFile::get_int(std::string_view section, std::string_view key) const {
  const ConfigValue* v = get_raw(section, key);
  // Strict on type: a value stored as a float gives nullopt even when it is whole, such as 3.0.
  if (!v || !v->is_int()) return std::nullopt;
  return v->as_int();
}

std::optional<double> ConfigFile::get_float(std::string_view section, std::string_view key) const {
  const ConfigValue* v = get_raw(section, key);
  // Integers pass as well, so a key written as 1 instead of 1.0 still reads as a number.
  if (!v || !(v->is_float() || v->is_int())) return std::nullopt;
  return v->as_float();
}

std::optional<bool> ConfigFile::get_bool(std::string_view section, std::string_view key) const {
  const ConfigValue* v = get_raw(section, key);
  if (!v || !v->is_bool()) return std::nullopt;
  return v->as_bool();
}

std::optional<std::string> ConfigFile::get_string(std::string_view section, std::string_view key) const {
  const ConfigValue* v = get_raw(section, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->as_string();
}

std::optional<std::vector<std::string>> ConfigFile::get_string_list(std::string_view section,
                                                                    std::string_view key) const {
  const ConfigValue* v = get_raw(section, key);
  if (!v) return std::nullopt;
  // No type test here: the conversion itself decides whether the value qualifies as a list of
  // texts.
  return v->to_string_list();
}

std::optional<StringDict> ConfigFile::get_string_dict(std::string_view section, std::string_view key) const {
  const ConfigValue* v = get_raw(section, key);
  if (!v) return std::nullopt;
  return v->to_string_dict();
}

std::int64_t ConfigFile::get_int(std::string_view section, std::string_view key, std::int64_t fallback) const {
  // The fallback is only returned, never stored, so has_key still says false for an absent key
  // afterwards.
  return get_int(section, key).value_or(fallback);
}

double ConfigFile::get_float(std::string_view section, std::string_view key, double fallback) const {
  return get_float(section, key).value_or(fallback);
}

bool ConfigFile::get_bool(std::string_view section, std::string_view key, bool fallback) const {
  return get_bool(section, key).value_or(fallback);
}

std::string ConfigFile::get_string(std::string_view section, std::string_view key,
                                   std::string_view fallback) const {
  std::optional<std::string> v = get_string(section, key);
  // Moves from the local copy, so the stored text is untouched.
  return v ? std::move(*v) : std::string(fallback);
}

// Creates the section when needed. With keys a and b, setting a keeps the order a, b, while
// setting c gives a, b, c.
void ConfigFile::set(std::string_view section, std::string_view key, ConfigValue value) {
  Section& s = section_for_write(section);
  for (ConfigValue::Entry& e : s.entries) {
    if (e.first == key) {
      // The new value replaces the type along with the contents: after set_int on a key that held
      // text, get_string gives nullopt.
      e.second = std::move(value);
      return;
    }
  }
  s.entries.emplace_back(std::string(key), std::move(value));
}

void ConfigFile::set_int(std::string_view section, std::string_view key, std::int64_t v) {
  set(section, key, ConfigValue::of_int(v));
}

// The value is stored as a float even when whole, so get_int will not read it back but get_float
// will.
void ConfigFile::set_float(std::string_view section, std::string_view key, double v) {
  set(section, key, ConfigValue::of_float(v));
}

void ConfigFile::set_bool(std::string_view section, std::string_view key, bool v) {
  set(section, key, ConfigValue::of_bool(v));
}

// Takes the text by value and moves it on, so a caller passing a temporary avoids a copy.
void ConfigFile::set_string(std::string_view section, std::string_view key, std::string v) {
  set(section, key, ConfigValue::of_string(std::move(v)));
}

void ConfigFile::set_string_list(std::string_view section, std::string_view key,
                                 const std::vector<std::string>& v) {
  set(section, key, ConfigValue::of_string_list(v));
}

// A dictionary is stored as a table. Placed in the section "", it makes to_text write that section
// under a header of its own.
void ConfigFile::set_string_dict(std::string_view section, std::string_view key, const StringDict& v) {
  set(section, key, ConfigValue::of_string_dict(v));
}

}  // namespace eng
