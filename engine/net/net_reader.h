// Reads one packet written by NetWriter. It never reads past its buffer and never trusts a
// count: non-finite floats, invalid UTF-8, over-long texts and arrays, too many entries,
// nesting beyond the depth cap, duplicate record keys and values of the wrong kind all make
// it fail. A failure is sticky: every later read fails too and error() says the first reason.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/transform3d.h"
#include "engine/core/variant.h"
#include "engine/net/net_nesting.h"
#include "engine/net/net_wire.h"

namespace eng {

class NetReader {
 public:
  explicit NetReader(std::span<const std::uint8_t> bytes, const NetLimits& limits = {})
      : _bytes(bytes), _limits(limits) {}
  // The reader only looks at the bytes: they must outlive it.
  NetReader(std::vector<std::uint8_t>&&, const NetLimits& = {}) = delete;

  bool read_call(std::uint16_t& id);

  // The kind of the next value without reading it; INVALID at the end or after a failure.
  NetKind peek() const;
  bool read_nil();
  bool read_bool(bool& out);
  bool read_int(std::int64_t& out);
  // Fails when the value does not fit.
  bool read_int(std::int32_t& out);
  bool read_float(float& out);
  bool read_text(std::string& out);
  bool read_vector2(Vector2& out);
  bool read_vector3(Vector3& out);
  bool read_floats(std::vector<float>& out);
  // Containers: the count, then that many values (records: read_key before each).
  bool read_list(std::size_t& count);
  bool read_text_record(std::size_t& count);
  bool read_int_record(std::size_t& count);
  bool read_key(std::string& key);
  bool read_key(std::int64_t& key);
  // Any value with a Variant form: float arrays become lists of floats (held to the list
  // limits, so a value read can be written on), text records
  // dictionaries; an integer-keyed record fails.
  bool read_variant(Variant& out);
  // Skips one value of any kind, checking it like a read.
  bool skip_value();

  // Any readable C++ type, as NetWriter::write writes it.
  template <class T>
  bool read(T& out);

  bool ok() const { return _error.empty(); }
  const std::string& error() const { return _error; }
  // ok(), every byte read and every list and record read whole.
  bool at_end() const { return ok() && _pos == _bytes.size() && _nesting.empty(); }
  std::size_t remaining() const { return _bytes.size() - _pos; }

 private:
  bool fail(const char* message);
  bool take_kind(NetKind expected);
  bool begin_value();
  bool get_varint(std::uint64_t& out);
  bool get_zigzag(std::int64_t& out);
  bool get_float(float& out);
  bool get_text(std::string& out);
  bool begin_container(NetKind kind, std::size_t cap, std::size_t& count);
  bool read_dictionary(Dictionary& out);
  bool read_array(Array& out);
  // Whether v is a value of the integer type T.
  template <class T>
  static bool fits(std::int64_t v) {
    return v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
           (v <= 0 || static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(std::numeric_limits<T>::max()));
  }

  std::span<const std::uint8_t> _bytes;
  NetLimits _limits;
  std::size_t _pos = 0;
  NetNesting _nesting;
  std::string _error;
};

template <class T>
bool NetReader::read(T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    return read_bool(out);
  } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::int32_t>) {
    return read_int(out);
  } else if constexpr (std::is_integral_v<T>) {
    std::int64_t v = 0;
    if (!read_int(v)) return false;
    if (!fits<T>(v)) return fail("integer out of range");
    out = static_cast<T>(v);
    return true;
  } else if constexpr (std::is_same_v<T, float>) {
    return read_float(out);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return read_text(out);
  } else if constexpr (std::is_same_v<T, Vector2>) {
    return read_vector2(out);
  } else if constexpr (std::is_same_v<T, Vector3>) {
    return read_vector3(out);
  } else if constexpr (std::is_same_v<T, Variant>) {
    return read_variant(out);
  } else if constexpr (std::is_same_v<T, Dictionary>) {
    return read_dictionary(out);
  } else if constexpr (std::is_same_v<T, Array>) {
    return read_array(out);
  } else if constexpr (std::is_same_v<T, std::vector<float>>) {
    return read_floats(out);
  } else if constexpr (net_detail::is_vector<T>::value) {
    std::size_t count = 0;
    if (!read_list(count)) return false;
    out.clear();
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      typename T::value_type item{};
      if (!read(item)) return false;
      out.push_back(std::move(item));
    }
    return true;
  } else if constexpr (net_detail::is_map<T>::value) {
    using Key = typename T::key_type;
    std::size_t count = 0;
    if constexpr (std::is_same_v<Key, std::string>) {
      if (!read_text_record(count)) return false;
    } else {
      static_assert(std::is_integral_v<Key> && !std::is_same_v<Key, bool>, "record keys are text or integers");
      if (!read_int_record(count)) return false;
    }
    out.clear();
    for (std::size_t i = 0; i < count; ++i) {
      Key key{};
      if constexpr (std::is_same_v<Key, std::string>) {
        if (!read_key(key)) return false;
      } else {
        std::int64_t wide = 0;
        if (!read_key(wide)) return false;
        if (!fits<Key>(wide)) return fail("record key out of range");
        key = static_cast<Key>(wide);
      }
      typename T::mapped_type item{};
      if (!read(item)) return false;
      if (!out.emplace(std::move(key), std::move(item)).second) return fail("a record key repeats");
    }
    return true;
  } else {
    static_assert(sizeof(T) == 0, "this type has no wire form");
    return false;
  }
}

}  // namespace eng
