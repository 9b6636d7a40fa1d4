// A dynamically typed value: node metadata, input-frame dictionaries, config values.
// Not a wire format by itself. Copies are deep (value semantics).
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/transform3d.h"

namespace eng {

class Variant;

using Array = std::vector<Variant>;

// A map from string keys to values that keeps insertion order. Lookup is a linear scan:
// meant for the small maps the game uses (a few dozen keys at most).
class Dictionary {
 public:
  using Entry = std::pair<std::string, Variant>;
  using const_iterator = std::vector<Entry>::const_iterator;
  using iterator = std::vector<Entry>::iterator;

  Dictionary();
  Dictionary(std::initializer_list<Entry> entries);  // a repeated key keeps its last value
  Dictionary(const Dictionary&);
  Dictionary(Dictionary&&) noexcept;
  Dictionary& operator=(const Dictionary&);
  Dictionary& operator=(Dictionary&&) noexcept;
  ~Dictionary();

  // Inserts at the end, or replaces the value of an existing key in place (its position stays).
  void set(std::string_view key, Variant value);
  // The entries as they stand, in order, without a lookup per key: the keys must all differ.
  static Dictionary from_distinct(std::vector<Entry> entries);
  // nullptr when the key is absent.
  const Variant* get(std::string_view key) const;
  Variant* get(std::string_view key);
  // The value, or a shared nil when the key is absent.
  const Variant& value(std::string_view key) const;
  bool has(std::string_view key) const;
  // False when the key was absent. Later entries keep their order.
  bool erase(std::string_view key);
  void clear();

  std::size_t size() const;
  bool empty() const;
  std::vector<std::string> keys() const;

  const_iterator begin() const;
  const_iterator end() const;
  iterator begin();
  iterator end();

  // Same keys with equal values; the order of the keys does not matter.
  bool operator==(const Dictionary& other) const;

 private:
  std::vector<Entry> _entries;
};

class Variant {
 public:
  enum class Type : std::uint8_t { Nil, Bool, Int, Float, String, Vector2, Vector3, Color, Array, Dictionary };

  Variant() = default;
  Variant(std::nullptr_t) {}
  // Defined out of line: keeps the heavy std::variant code in one place.
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant();
  Variant(bool v) : _data(v) {}
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Variant(T v) : _data(static_cast<std::int64_t>(v)) {}
  Variant(float v) : _data(static_cast<double>(v)) {}
  Variant(double v) : _data(v) {}
  Variant(const char* v) : _data(std::string(v ? v : "")) {}
  Variant(std::string_view v) : _data(std::string(v)) {}
  Variant(std::string v) : _data(std::move(v)) {}
  Variant(const eng::Vector2& v) : _data(v) {}
  Variant(const eng::Vector3& v) : _data(v) {}
  Variant(const eng::Color& v) : _data(v) {}
  Variant(eng::Array v) : _data(std::move(v)) {}
  Variant(eng::Dictionary v) : _data(std::move(v)) {}

  // A shared nil value, for functions that return a reference to "nothing".
  static const Variant& nil();
  static const char* type_name(Type type);

  Type type() const { return static_cast<Type>(_data.index()); }
  bool is_nil() const { return type() == Type::Nil; }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_int() const { return type() == Type::Int; }
  bool is_float() const { return type() == Type::Float; }
  // Int or Float.
  bool is_number() const { return is_int() || is_float(); }
  bool is_string() const { return type() == Type::String; }
  bool is_vector2() const { return type() == Type::Vector2; }
  bool is_vector3() const { return type() == Type::Vector3; }
  bool is_color() const { return type() == Type::Color; }
  bool is_array() const { return type() == Type::Array; }
  bool is_dictionary() const { return type() == Type::Dictionary; }

  // Typed reads: the fallback when the value has another type. Numbers convert between Int
  // and Float (a Float read as Int truncates toward zero; a non-finite or out-of-range Float
  // gives the fallback). Nothing else converts.
  bool as_bool(bool fallback = false) const;
  std::int64_t as_int(std::int64_t fallback = 0) const;
  double as_float(double fallback = 0.0) const;
  std::string as_string(std::string_view fallback = {}) const;
  eng::Vector2 as_vector2(eng::Vector2 fallback = eng::Vector2(0.0f)) const;
  eng::Vector3 as_vector3(eng::Vector3 fallback = eng::Vector3(0.0f)) const;
  eng::Color as_color(eng::Color fallback = eng::Color()) const;

  // References into the value; a shared empty one when the type differs.
  const std::string& string_ref() const;
  const eng::Array& array_ref() const;
  const eng::Dictionary& dictionary_ref() const;
  // Mutable access; nullptr when the type differs.
  eng::Array* array_ptr();
  eng::Dictionary* dictionary_ptr();

  // Same type and equal value (1 and 1.0 differ; NaN is unequal to itself).
  bool operator==(const Variant& other) const { return _data == other._data; }

  // Readable text: null, true, 42, 0.5, 1.0, the string itself at the top level, vectors as
  // (x, y, z), colours as (r, g, b, a), arrays as [1, "a"], dictionaries as {"k": 1}.
  // Strings inside arrays and dictionaries are quoted with \" \\ \n \t escaped.
  std::string to_string() const;

 private:
  void append_text(std::string& out, bool quote_strings) const;

  std::variant<std::monostate, bool, std::int64_t, double, std::string, eng::Vector2, eng::Vector3, eng::Color,
               eng::Array, eng::Dictionary>
      _data;
};

}  // namespace eng
