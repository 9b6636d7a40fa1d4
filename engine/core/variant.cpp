#include "engine/core/variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace eng {

// --- Dictionary ------------------------------------------------------------------------------

Dictionary::Dictionary() = default;
Dictionary::Dictionary(std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) set(e.first, e.second);
}
Dictionary::Dictionary(const Dictionary&) = default;
Dictionary::Dictionary(Dictionary&&) noexcept = default;
Dictionary& Dictionary::operator=(const Dictionary&) = default;
Dictionary& Dictionary::operator=(Dictionary&&) noexcept = default;
Dictionary::~Dictionary() = default;

void Dictionary::set(std::string_view key, Variant value) {
  if (Variant* existing = get(key)) {
    *existing = std::move(value);
    return;
  }
  _entries.emplace_back(std::string(key), std::move(value));
}

Dictionary Dictionary::from_distinct(std::vector<Entry> entries) {
  Dictionary d;
  d._entries = std::move(entries);
  return d;
}

const Variant* Dictionary::get(std::string_view key) const {
  for (const Entry& e : _entries)
    if (e.first == key) return &e.second;
  return nullptr;
}

Variant* Dictionary::get(std::string_view key) {
  for (Entry& e : _entries)
    if (e.first == key) return &e.second;
  return nullptr;
}

const Variant& Dictionary::value(std::string_view key) const {
  const Variant* v = get(key);
  return v ? *v : Variant::nil();
}

bool Dictionary::has(std::string_view key) const { return get(key) != nullptr; }

bool Dictionary::erase(std::string_view key) {
  auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.first == key; });
  if (it == _entries.end()) return false;
  _entries.erase(it);
  return true;
}

void Dictionary::clear() { _entries.clear(); }
std::size_t Dictionary::size() const { return _entries.size(); }
bool Dictionary::empty() const { return _entries.empty(); }

std::vector<std::string> Dictionary::keys() const {
  std::vector<std::string> out;
  out.reserve(_entries.size());
  for (const Entry& e : _entries) out.push_back(e.first);
  return out;
}

Dictionary::const_iterator Dictionary::begin() const { return _entries.begin(); }
Dictionary::const_iterator Dictionary::end() const { return _entries.end(); }
Dictionary::iterator Dictionary::begin() { return _entries.begin(); }
Dictionary::iterator Dictionary::end() { return _entries.end(); }

bool Dictionary::operator==(const Dictionary& other) const {
  if (_entries.size() != other._entries.size()) return false;
  for (const Entry& e : _entries) {
    const Variant* o = other.get(e.first);
    if (!o || !(*o == e.second)) return false;
  }
  return true;
}

// --- Variant ---------------------------------------------------------------------------------

Variant::Variant(const Variant& other) = default;
Variant::Variant(Variant&& other) noexcept = default;
Variant& Variant::operator=(const Variant& other) = default;
Variant& Variant::operator=(Variant&& other) noexcept = default;
Variant::~Variant() = default;

const Variant& Variant::nil() {
  static const Variant value;
  return value;
}

const char* Variant::type_name(Type type) {
  switch (type) {
    case Type::Nil: return "nil";
    case Type::Bool: return "bool";
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "string";
    case Type::Vector2: return "Vector2";
    case Type::Vector3: return "Vector3";
    case Type::Color: return "Color";
    case Type::Array: return "Array";
    case Type::Dictionary: return "Dictionary";
  }
  return "?";
}

bool Variant::as_bool(bool fallback) const {
  const bool* v = std::get_if<bool>(&_data);
  return v ? *v : fallback;
}

std::int64_t Variant::as_int(std::int64_t fallback) const {
  if (const auto* v = std::get_if<std::int64_t>(&_data)) return *v;
  if (const auto* d = std::get_if<double>(&_data)) {
    // 2^63 is exactly representable; anything at or past it does not fit.
    if (!std::isfinite(*d) || *d >= 9223372036854775808.0 || *d < -9223372036854775808.0) return fallback;
    return static_cast<std::int64_t>(*d);
  }
  return fallback;
}

double Variant::as_float(double fallback) const {
  if (const auto* d = std::get_if<double>(&_data)) return *d;
  if (const auto* v = std::get_if<std::int64_t>(&_data)) return static_cast<double>(*v);
  return fallback;
}

std::string Variant::as_string(std::string_view fallback) const {
  if (const auto* s = std::get_if<std::string>(&_data)) return *s;
  return std::string(fallback);
}

Vector2 Variant::as_vector2(Vector2 fallback) const {
  const auto* v = std::get_if<Vector2>(&_data);
  return v ? *v : fallback;
}

Vector3 Variant::as_vector3(Vector3 fallback) const {
  const auto* v = std::get_if<Vector3>(&_data);
  return v ? *v : fallback;
}

Color Variant::as_color(Color fallback) const {
  const auto* v = std::get_if<Color>(&_data);
  return v ? *v : fallback;
}

const std::string& Variant::string_ref() const {
  static const std::string empty;
  const auto* s = std::get_if<std::string>(&_data);
  return s ? *s : empty;
}

const Array& Variant::array_ref() const {
  static const Array empty;
  const auto* a = std::get_if<Array>(&_data);
  return a ? *a : empty;
}

const Dictionary& Variant::dictionary_ref() const {
  static const Dictionary empty;
  const auto* d = std::get_if<Dictionary>(&_data);
  return d ? *d : empty;
}

Array* Variant::array_ptr() { return std::get_if<Array>(&_data); }
Dictionary* Variant::dictionary_ptr() { return std::get_if<Dictionary>(&_data); }

namespace {

// Shortest text that reads back to the same number; integral values keep a ".0".
template <class F>
void append_real(std::string& out, F value) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof(buf), value);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// "(a, b, ...)", each number written by append_real.
void append_tuple(std::string& out, std::initializer_list<float> values) {
  out += '(';
  bool first = true;
  for (float v : values) {
    if (!first) out += ", ";
    first = false;
    append_real(out, v);
  }
  out += ')';
}

void append_quoted(std::string& out, const std::string& s) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  out += '"';
}

}  // namespace

void Variant::append_text(std::string& out, bool quote_strings) const {
  switch (type()) {
    case Type::Nil: out += "null"; break;
    case Type::Bool: out += std::get<bool>(_data) ? "true" : "false"; break;
    case Type::Int: {
      char buf[32];
      auto res = std::to_chars(buf, buf + sizeof(buf), std::get<std::int64_t>(_data));
      out.append(buf, res.ptr);
      break;
    }
    case Type::Float: append_real(out, std::get<double>(_data)); break;
    case Type::String:
      if (quote_strings)
        append_quoted(out, std::get<std::string>(_data));
      else
        out += std::get<std::string>(_data);
      break;
    case Type::Vector2: {
      const Vector2& v = std::get<Vector2>(_data);
      append_tuple(out, {v.x, v.y});
      break;
    }
    case Type::Vector3: {
      const Vector3& v = std::get<Vector3>(_data);
      append_tuple(out, {v.x, v.y, v.z});
      break;
    }
    case Type::Color: {
      const Color& c = std::get<Color>(_data);
      append_tuple(out, {c.r, c.g, c.b, c.a});
      break;
    }
    case Type::Array: {
      out += '[';
      bool first = true;
      for (const Variant& v : std::get<Array>(_data)) {
        if (!first) out += ", ";
        first = false;
        v.append_text(out, true);
      }
      out += ']';
      break;
    }
    case Type::Dictionary: {
      out += '{';
      bool first = true;
      for (const auto& [key, v] : std::get<Dictionary>(_data)) {
        if (!first) out += ", ";
        first = false;
        append_quoted(out, key);
        out += ": ";
        v.append_text(out, true);
      }
      out += '}';
      break;
    }
  }
}

std::string Variant::to_string() const {
  std::string out;
  append_text(out, false);
  return out;
}

}  // namespace eng
