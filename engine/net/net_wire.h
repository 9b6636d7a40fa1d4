// The byte form of remote-call arguments. Every value starts with a one-byte kind; integers
// are zig-zag base-128 varints, floats 32-bit IEEE little-endian, texts and counts a varint
// then the bytes or the entries. A packet is a 16-bit little-endian call id, then its values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <type_traits>
#include <vector>

namespace eng {

enum class NetKind : std::uint8_t {
  NIL = 0,
  FALSE_BOOL = 1,
  TRUE_BOOL = 2,
  INT = 3,
  FLOAT = 4,
  TEXT = 5,         // UTF-8, no NUL, at most max_text_bytes
  VECTOR2 = 6,
  VECTOR3 = 7,
  FLOATS = 8,       // a counted array of 32-bit floats
  LIST = 9,         // a counted list of values of any kinds
  TEXT_RECORD = 10, // a counted list of (text key, value) entries, keys unique
  INT_RECORD = 11,  // a counted list of (integer key, value) entries, keys unique
  INVALID = 255,    // not a kind: what peek() answers at the end or after a failure
};

// What a reader accepts and a writer agrees to write; both ends of one build use the same.
struct NetLimits {
  std::size_t max_text_bytes = 1024;
  std::size_t max_float_count = 4096;
  std::size_t max_list_count = 1024;    // entries of one list
  std::size_t max_record_count = 256;   // entries of one record
  std::size_t max_depth = 8;            // lists and records nested inside each other
};

namespace net_detail {
// Which argument types the typed read and write templates treat as counted arrays and records.
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_map : std::false_type {};
template <class K, class V, class C, class A>
struct is_map<std::map<K, V, C, A>> : std::true_type {};
}  // namespace net_detail

}  // namespace eng
