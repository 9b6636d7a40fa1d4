// One value of a config file as it was stored: an integer, float, bool, text, list or table,
// whatever type the caller expects. Readers that find another type than they asked for use
// this to apply their own repair (for instance, turning list elements into texts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

// Text keys to text values, in the order they were written.
using StringDict = std::vector<std::pair<std::string, std::string>>;

class ConfigValue {
 public:
  // OTHER is a TOML date or time, kept as its TOML text and written back unchanged.
  enum class Kind { INT, FLOAT, BOOL, STRING, ARRAY, TABLE, OTHER };
  using Entry = std::pair<std::string, ConfigValue>;

  ConfigValue();  // the integer 0
  static ConfigValue of_int(std::int64_t v);
  static ConfigValue of_float(double v);
  static ConfigValue of_bool(bool v);
  static ConfigValue of_string(std::string v);
  static ConfigValue of_array(std::vector<ConfigValue> items);
  // A repeated key keeps the position of its first entry and the value of its last.
  static ConfigValue of_table(std::vector<Entry> entries);
  static ConfigValue of_string_list(const std::vector<std::string>& items);
  static ConfigValue of_string_dict(const StringDict& entries);
  // A TOML date or time literal such as "1979-05-27T07:32:00Z", taken as is.
  static ConfigValue of_toml_literal(std::string text);

  Kind kind() const { return _kind; }
  bool is_int() const { return _kind == Kind::INT; }
  bool is_float() const { return _kind == Kind::FLOAT; }
  bool is_bool() const { return _kind == Kind::BOOL; }
  bool is_string() const { return _kind == Kind::STRING; }
  bool is_array() const { return _kind == Kind::ARRAY; }
  bool is_table() const { return _kind == Kind::TABLE; }

  // Each gives the value of its own kind and a zero/empty value for any other kind, except
  // as_float, which also converts an integer.
  std::int64_t as_int() const { return _kind == Kind::INT ? _int : 0; }
  double as_float() const;
  bool as_bool() const { return _kind == Kind::BOOL && _bool; }
  const std::string& as_string() const;
  const std::vector<ConfigValue>& as_array() const { return _array; }
  const std::vector<Entry>& as_table() const { return _table; }
  // The entry of a table, nullptr when absent or not a table.
  const ConfigValue* find(std::string_view key) const;

  // An array whose elements are all texts; nullopt for anything else.
  std::optional<std::vector<std::string>> to_string_list() const;
  // A table whose values are all texts; nullopt for anything else.
  std::optional<StringDict> to_string_dict() const;

  // The value as inline TOML: `"a \"b\""`, `1.5`, `["x", 2]`, `{ k = "v" }`.
  std::string to_toml() const;
  // A text's own characters; any other value its TOML text.
  std::string to_text() const;

  // Same kind and value; tables compare entries in order. NaN equals NaN here, so a stored
  // value compares equal to what was read back.
  bool operator==(const ConfigValue& other) const;

  // A TOML basic string: quotes, backslashes and control characters escaped, valid UTF-8
  // kept as is, each invalid UTF-8 byte replaced by U+FFFD (so the file always parses).
  static std::string quote_string(std::string_view text);
  // A TOML key: bare when it is only ASCII letters, digits, '_' and '-', quoted otherwise.
  static std::string quote_key(std::string_view key);

 private:
  Kind _kind = Kind::INT;
  std::int64_t _int = 0;
  double _float = 0.0;
  bool _bool = false;
  std::string _text;  // STRING's text or OTHER's literal
  std::vector<ConfigValue> _array;
  std::vector<Entry> _table;
};

}  // namespace eng
