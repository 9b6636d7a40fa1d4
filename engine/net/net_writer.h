// Builds one packet: a call id, then its argument values (see net_wire.h). It refuses what a
// reader would reject (non-finite floats, bad or over-long text, too many entries, too deep,
// entries not matching the counts given): ok() turns false and stays false.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/transform3d.h"
#include "engine/core/variant.h"
#include "engine/net/net_nesting.h"
#include "engine/net/net_wire.h"

namespace eng {

class NetWriter {
 public:
  explicit NetWriter(const NetLimits& limits = {}) : _limits(limits) {}

  // The call id; must come first.
  void write_call(std::uint16_t id);

  void write_nil();
  void write_bool(bool value);
  void write_int(std::int64_t value);
  void write_float(float value);
  void write_text(std::string_view text);
  void write_vector2(const Vector2& value);
  void write_vector3(const Vector3& value);
  void write_floats(std::span<const float> values);
  // Containers: give the count, then exactly that many values (records: a key before each).
  void begin_list(std::size_t count);
  void begin_text_record(std::size_t count);
  void begin_int_record(std::size_t count);
  void write_key(std::string_view key);
  void write_key(std::int64_t key);
  // Nil, bool, int, float, text, 2- and 3-vectors, arrays (lists) and dictionaries (text
  // records). A colour has no wire form and fails.
  void write_variant(const Variant& value);

  // Any of the above by its C++ type; std::vector<float> is a float array, other vectors are
  // lists, std::map a record keyed by text or by integer.
  template <class T>
  void write(const T& value);

  bool ok() const { return _error.empty(); }
  const std::string& error() const { return _error; }
  // ok() and every list and record has all its entries.
  bool complete() const { return ok() && _nesting.empty(); }
  const std::vector<std::uint8_t>& bytes() const { return _bytes; }
  void clear();

 private:
  bool begin_value();
  void begin_container(NetKind kind, std::size_t count, std::size_t cap);
  void fail(std::string message);
  void put_varint(std::uint64_t value);
  void put_zigzag(std::int64_t value);
  void put_float(float value);
  void put_text(std::string_view text);

  NetLimits _limits;
  std::vector<std::uint8_t> _bytes;
  NetNesting _nesting;
  std::string _error;
};

template <class T>
void NetWriter::write(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    write_bool(value);
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
      if (value > static_cast<T>(INT64_MAX)) return fail("integer out of range");
    }
    write_int(static_cast<std::int64_t>(value));
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    write_float(static_cast<float>(value));
  } else if constexpr (std::is_same_v<T, Vector2>) {
    write_vector2(value);
  } else if constexpr (std::is_same_v<T, Vector3>) {
    write_vector3(value);
  } else if constexpr (std::is_same_v<T, Variant>) {
    write_variant(value);
  } else if constexpr (std::is_same_v<T, Array> || std::is_same_v<T, Dictionary>) {
    write_variant(Variant(value));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    write_text(std::string_view(value));
  } else if constexpr (std::is_same_v<T, std::vector<float>>) {
    write_floats(value);
  } else if constexpr (net_detail::is_vector<T>::value) {
    begin_list(value.size());
    for (const auto& item : value) write(item);
  } else if constexpr (net_detail::is_map<T>::value) {
    using Key = typename T::key_type;
    if constexpr (std::is_same_v<Key, std::string>) {
      begin_text_record(value.size());
    } else {
      static_assert(std::is_integral_v<Key> && !std::is_same_v<Key, bool>, "record keys are text or integers");
      begin_int_record(value.size());
    }
    for (const auto& [key, item] : value) {
      if constexpr (std::is_same_v<Key, std::string>) write_key(std::string_view(key));
      else write_key(static_cast<std::int64_t>(key));
      write(item);
    }
  } else {
    static_assert(sizeof(T) == 0, "this type has no wire form");
  }
}

}  // namespace eng
