/*
 * Builds, queries, compares and prints ConfigValue, a tagged value in which _kind says which data
 * member counts while the others keep their defaults. The factories set the tag together with its
 * member. That is why as_array and as_table can skip the tag test: for another kind their vectors
 * are empty. Arrays and tables own their children, so printing and comparing work by recursion.
 */
#include "engine/storage/config_value.h"

#include <charconv>
#include <cmath>

#include "engine/core/utf8.h"

namespace eng {

namespace {

// Lives as long as the program, so as_string can return a reference to it for a value that is not
// a text.
const std::string kEmpty;

void append_float(std::string& out, double v) {
  // NaN and the infinities leave early because their texts hold neither a point nor an e: the
  // suffix test at the end would turn inf into inf.0, which is not TOML.
  if (std::isnan(v)) {
    out += "nan";
    return;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
    return;
  }
  // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of room
  // here.
  char buffer[64];
  const auto res = std::to_chars(buffer, buffer + sizeof buffer, v);
  const std::string_view digits(buffer, static_cast<std::size_t>(res.ptr - buffer));
  out += digits;
  // TOML reads "3" as an integer: a float always carries a fraction or an exponent.
  if (digits.find_first_of(".e") == std::string_view::npos) out += ".0";
}

}  // namespace

ConfigValue::ConfigValue() = default;

ConfigValue ConfigValue::of_int(std::int64_t v) {
  ConfigValue c;
  c._kind = Kind::INT;
  c._int = v;
  return c;
}

ConfigValue ConfigValue::of_float(double v) {
  ConfigValue c;
  c._kind = Kind::FLOAT;
  c._float = v;
  return c;
}

ConfigValue ConfigValue::of_bool(bool v) {
  ConfigValue c;
  c._kind = Kind::BOOL;
  c._bool = v;
  return c;
}

ConfigValue ConfigValue::of_string(std::string v) {
  ConfigValue c;
  c._kind = Kind::STRING;
  c._text = std::move(v);
  return c;
}

ConfigValue ConfigValue::of_array(std::vector<ConfigValue> items) {
  ConfigValue c;
  c._kind = Kind::ARRAY;
  c._array = std::move(items);
  return c;
}

ConfigValue ConfigValue::of_table(std::vector<Entry> entries) {
  ConfigValue c;
  c._kind = Kind::TABLE;
  // Each entry is searched for among those already kept, so the cost grows with the square of the
  // number of keys. Entries a=1, b=2, a=3 end up as a=3, b=2.
  for (Entry& e : entries) {
    bool replaced = false;
    for (Entry& have : c._table) {
      if (have.first == e.first) {
        have.second = std::move(e.second);
        replaced = true;
        break;
      }
    }
    if (!replaced) c._table.push_back(std::move(e));
  }
  return c;
}

ConfigValue ConfigValue::of_string_list(const std::vector<std::string>& items) {
  std::vector<ConfigValue> values;
  values.reserve(items.size());
  for (const std::string& s : items) values.push_back(of_string(s));
  return of_array(std::move(values));
}

ConfigValue ConfigValue::of_string_dict(const StringDict& entries) {
  std::vector<Entry> values;
  values.reserve(entries.size());
  for (const auto& [k, v] : entries) values.emplace_back(k, of_string(v));
  return of_table(std::move(values));
}

ConfigValue ConfigValue::of_toml_literal(std::string text) {
  ConfigValue c;
  c._kind = Kind::OTHER;
  c._text = std::move(text);
  return c;
}

// An integer beyond 2^53 in size may be rounded by the conversion.
double ConfigValue::as_float() const {
  if (_kind == Kind::FLOAT) return _float;
  if (_kind == Kind::INT) return static_cast<double>(_int);
  return 0.0;
}

const std::string& ConfigValue::as_string() const { return _kind == Kind::STRING ? _text : kEmpty; }

// The pointer leads into _table, so it holds only while this value lives and is not assigned to.
const ConfigValue* ConfigValue::find(std::string_view key) const {
  if (_kind != Kind::TABLE) return nullptr;
  for (const Entry& e : _table) {
    if (e.first == key) return &e.second;
  }
  return nullptr;
}

// One element of another kind refuses the whole list rather than being skipped. An empty array
// gives an empty list, not nullopt.
std::optional<std::vector<std::string>> ConfigValue::to_string_list() const {
  if (_kind != Kind::ARRAY) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(_array.size());
  for (const ConfigValue& v : _array) {
    if (!v.is_string()) return std::nullopt;
    out.push_back(v._text);
  }
  return out;
}

std::optional<StringDict> ConfigValue::to_string_dict() const {
  if (_kind != Kind::TABLE) return std::nullopt;
  StringDict out;
  out.reserve(_table.size());
  for (const Entry& e : _table) {
    if (!e.second.is_string()) return std::nullopt;
    out.emplace_back(e.first, e.second._text);
  }
  return out;
}

std::string ConfigValue::to_toml() const {
  std::string out;
  switch (_kind) {
    case Kind::INT:
      out = std::to_string(_int);
      break;
    case Kind::FLOAT:
      append_float(out, _float);
      break;
    case Kind::BOOL:
      out = _bool ? "true" : "false";
      break;
    case Kind::STRING:
      out = quote_string(_text);
      break;
    case Kind::OTHER:
      out = _text;
      break;
    case Kind::ARRAY:
      out = "[";
      for (std::size_t i = 0; i < _array.size(); ++i) {
        if (i) out += ", ";
        out += _array[i].to_toml();
      }
      out += "]";
      break;
    case Kind::TABLE:
      if (_table.empty()) {
        out = "{}";
        break;
      }
      out = "{ ";
      for (std::size_t i = 0; i < _table.size(); ++i) {
        if (i) out += ", ";
        out += quote_key(_table[i].first);
        out += " = ";
        out += _table[i].second.to_toml();
      }
      out += " }";
      break;
  }
  return out;
}

std::string ConfigValue::to_text() const { return _kind == Kind::STRING ? _text : to_toml(); }

// Kinds are compared first, so the integer 1 and the float 1.0 differ even though as_float gives
// the same number for both.
bool ConfigValue::operator==(const ConfigValue& other) const {
  if (_kind != other._kind) return false;
  switch (_kind) {
    case Kind::INT:
      return _int == other._int;
    case Kind::FLOAT:
      return _float == other._float || (std::isnan(_float) && std::isnan(other._float));
    case Kind::BOOL:
      return _bool == other._bool;
    case Kind::STRING:
    case Kind::OTHER:
      return _text == other._text;
    case Kind::ARRAY:
      return _array == other._array;
    case Kind::TABLE:
      return _table == other._table;
  }
  return false;
}

std::string ConfigValue::quote_string(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // Plain char may be signed, and bytes from 0x80 up would then be negative and miss the range
    // tests below.
    const auto u = static_cast<unsigned char>(c);
    // The continue skips the ++i at the end of the loop, so moving i past the sequence is left to
    // decode.
    if (u >= 0x80) {
      Utf8::append(out, Utf8::decode(text, i));  // an invalid byte becomes U+FFFD
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 0xF];
        } else {
          out += c;
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

// An empty key has no bare form, so it is written as "". A key such as a.b needs quotes too: bare,
// TOML would read it as key b inside a table a.
std::string ConfigValue::quote_key(std::string_view key) {
  bool bare = !key.empty();
  for (const char c : key) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) {
      bare = false;
      break;
    }
  }
  return bare ? std::string(key) : quote_string(key);
}

}  // namespace eng
