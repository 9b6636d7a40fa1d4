/*
 * Decodes a packet one value at a time, each value led by a byte naming its kind. A typed read
 * checks that kind, fetches the raw bytes with a get_ helper and reports to _nesting, which counts
 * down the entries open containers still expect. read_variant chooses the typed read from the kind
 * it peeks, and lists and text records recurse through it. fail() keeps the first message, so the
 * error names the original cause.
 */
#include "engine/net/net_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/net/wire_text.h"

namespace eng {

bool NetReader::fail(const char* message) {
  if (_error.empty()) _error = message;
  return false;
}

bool NetReader::read_call(std::uint16_t& id) {
  if (!ok()) return false;
  if (_pos != 0) return fail("the call id must come first");
  if (_bytes.size() < 2) return fail("no call id");
  // Low byte first: the bytes 0x34 0x12 give the id 0x1234.
  id = static_cast<std::uint16_t>(_bytes[0] | (_bytes[1] << 8));
  _pos = 2;
  return true;
}

NetKind NetReader::peek() const {
  // Peeking consumes nothing and records no error; the caller decides what INVALID means.
  if (!ok() || _pos >= _bytes.size()) return NetKind::INVALID;
  const std::uint8_t k = _bytes[_pos];
  if (k > static_cast<std::uint8_t>(NetKind::INT_RECORD)) return NetKind::INVALID;
  return static_cast<NetKind>(k);
}

bool NetReader::begin_value() {
  if (!ok()) return false;
  // Without this, the bytes of a key would be taken for the kind of a value.
  if (_nesting.key_pending()) return fail("a record entry needs its key first");
  if (_pos >= _bytes.size()) return fail("truncated: a value is missing");
  return true;
}

bool NetReader::take_kind(NetKind expected) {
  if (!begin_value()) return false;
  if (_bytes[_pos] != static_cast<std::uint8_t>(expected)) return fail("a value of another kind");
  ++_pos;
  return true;
}

// Seven bits per byte, lowest group first, with the high bit set while more follow. The bytes 0xAC
// 0x02 give 44 + (2 << 7) = 300.
bool NetReader::get_varint(std::uint64_t& out) {
  std::uint64_t value = 0;
  for (int i = 0; i < 10; ++i) {
    if (_pos >= _bytes.size()) return fail("truncated: a number is cut off");
    const std::uint8_t b = _bytes[_pos++];
    // Nine bytes supply 63 bits, so the tenth has room for a single bit; anything larger would be
    // shifted out and lost.
    if (i == 9 && b > 1) return fail("a number is too large");
    value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) {
      out = value;
      return true;
    }
  }
  return fail("a number is too long");
}

bool NetReader::get_zigzag(std::int64_t& out) {
  std::uint64_t u = 0;
  if (!get_varint(u)) return false;
  // The lowest bit carries the sign, and the right-hand side becomes all zeros or all ones. So 4
  // gives 2, and 3 gives 1 with every bit flipped, which is -2.
  out = static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
  return true;
}

bool NetReader::get_float(float& out) {
  if (remaining() < 4) return fail("truncated: a float is cut off");
  std::uint32_t bits = 0;
  // Built byte by byte, lowest first, so the result does not depend on the machine's byte order.
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(_bytes[_pos + i]) << (8 * i);
  _pos += 4;
  std::memcpy(&out, &bits, sizeof out);
  // out is already overwritten when this fails, which is why the single-value and vector reads
  // decode into a local first.
  if (!std::isfinite(out)) return fail("a float is not finite");
  return true;
}

bool NetReader::get_text(std::string& out) {
  std::uint64_t size = 0;
  if (!get_varint(size)) return false;
  if (size > _limits.max_text_bytes) return fail("a text is too long");
  // Comparing with what remains, rather than adding size to _pos, cannot overflow for a huge size.
  if (size > remaining()) return fail("truncated: a text is cut off");
  const auto* start = reinterpret_cast<const char*>(_bytes.data() + _pos);
  const std::string_view text(start, static_cast<std::size_t>(size));
  if (!is_valid_wire_text(text)) return fail("a text is not valid UTF-8");
  out.assign(text);
  _pos += static_cast<std::size_t>(size);
  return true;
}

bool NetReader::read_nil() {
  if (!take_kind(NetKind::NIL)) return false;
  _nesting.value_done();
  return true;
}

bool NetReader::read_bool(bool& out) {
  if (!begin_value()) return false;
  const std::uint8_t k = _bytes[_pos];
  if (k != static_cast<std::uint8_t>(NetKind::FALSE_BOOL) && k != static_cast<std::uint8_t>(NetKind::TRUE_BOOL))
    return fail("a value of another kind");
  ++_pos;
  out = k == static_cast<std::uint8_t>(NetKind::TRUE_BOOL);
  _nesting.value_done();
  return true;
}

bool NetReader::read_int(std::int64_t& out) {
  std::int64_t v = 0;
  if (!take_kind(NetKind::INT) || !get_zigzag(v)) return false;
  out = v;
  _nesting.value_done();
  return true;
}

// The wide read has consumed the value by the time the range is checked. An out-of-range number
// leaves out untouched but still puts the reader in error.
bool NetReader::read_int(std::int32_t& out) {
  std::int64_t v = 0;
  if (!read_int(v)) return false;
  if (!fits<std::int32_t>(v)) return fail("integer out of range");
  out = static_cast<std::int32_t>(v);
  return true;
}

bool NetReader::read_float(float& out) {
  float v = 0;
  if (!take_kind(NetKind::FLOAT) || !get_float(v)) return false;
  out = v;
  _nesting.value_done();
  return true;
}

bool NetReader::read_text(std::string& out) {
  if (!take_kind(NetKind::TEXT) || !get_text(out)) return false;
  _nesting.value_done();
  return true;
}

bool NetReader::read_vector2(Vector2& out) {
  Vector2 v(0.0f);
  if (!take_kind(NetKind::VECTOR2) || !get_float(v.x) || !get_float(v.y)) return false;
  out = v;
  _nesting.value_done();
  return true;
}

bool NetReader::read_vector3(Vector3& out) {
  Vector3 v(0.0f);
  if (!take_kind(NetKind::VECTOR3) || !get_float(v.x) || !get_float(v.y) || !get_float(v.z)) return false;
  out = v;
  _nesting.value_done();
  return true;
}

bool NetReader::read_floats(std::vector<float>& out) {
  std::uint64_t count = 0;
  if (!take_kind(NetKind::FLOATS) || !get_varint(count)) return false;
  if (count > _limits.max_float_count) return fail("a float array is too long");
  if (count * 4 > remaining()) return fail("truncated: a float array is cut off");
  // Resized after both tests, so a count the packet has no bytes for allocates nothing. If a later
  // float is bad, out stays partly filled.
  out.resize(static_cast<std::size_t>(count));
  for (float& f : out)
    if (!get_float(f)) return false;
  _nesting.value_done();
  return true;
}

// Reads the kind and entry count, checks them, then opens the container in _nesting. Nothing
// closes it by hand: its last entry does, and one with no entries counts as a finished value at
// once.
bool NetReader::begin_container(NetKind kind, std::size_t cap, std::size_t& count) {
  std::uint64_t n = 0;
  if (!take_kind(kind) || !get_varint(n)) return false;
  if (n > cap) return fail("too many entries");
  // Every value takes at least one byte, every record entry at least two.
  const std::uint64_t least = kind == NetKind::LIST ? n : 2 * n;
  if (least > remaining()) return fail("truncated: entries are missing");
  // The test comes before the container opens and bounds the recursion of read_variant. An empty
  // container at the limit is refused as well.
  if (_nesting.depth() + 1 > _limits.max_depth) return fail("nested too deep");
  count = static_cast<std::size_t>(n);
  _nesting.open(kind, count);
  return true;
}

bool NetReader::read_list(std::size_t& count) { return begin_container(NetKind::LIST, _limits.max_list_count, count); }
bool NetReader::read_text_record(std::size_t& count) {
  return begin_container(NetKind::TEXT_RECORD, _limits.max_record_count, count);
}
bool NetReader::read_int_record(std::size_t& count) {
  return begin_container(NetKind::INT_RECORD, _limits.max_record_count, count);
}

bool NetReader::read_key(std::string& key) {
  if (!ok()) return false;
  // Keys carry no kind byte, so the open record's kind decides which read_key overload fits. Once
  // the key is taken, _nesting expects a value before the next key.
  if (!_nesting.key_expected(NetKind::TEXT_RECORD))
    return fail("a text key where none belongs");
  if (!get_text(key)) return false;
  _nesting.key_taken();
  return true;
}

bool NetReader::read_key(std::int64_t& key) {
  if (!ok()) return false;
  if (!_nesting.key_expected(NetKind::INT_RECORD))
    return fail("an integer key where none belongs");
  if (!get_zigzag(key)) return false;
  _nesting.key_taken();
  return true;
}

// Items gather in a local, so out changes only when the whole list has been read.
bool NetReader::read_array(Array& out) {
  std::size_t count = 0;
  if (!read_list(count)) return false;
  Array items;
  items.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Variant item;
    if (!read_variant(item)) return false;
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return true;
}

bool NetReader::read_dictionary(Dictionary& out) {
  std::size_t count = 0;
  if (!read_text_record(count)) return false;
  std::vector<Dictionary::Entry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string key;
    Variant item;
    if (!read_key(key) || !read_variant(item)) return false;
    entries.emplace_back(std::move(key), std::move(item));
  }
  // A repeated key is found by sorting the keys, so a record of many keys costs no more than
  // reading it.
  std::vector<std::string_view> keys;
  keys.reserve(entries.size());
  // The views point at the strings inside entries, so entries must not grow or move until the
  // check is done.
  for (const Dictionary::Entry& e : entries) keys.push_back(e.first);
  std::sort(keys.begin(), keys.end());
  if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) return fail("a record key repeats");
  // Sorting touched the views alone, so the entries keep their order from the packet.
  out = Dictionary::from_distinct(std::move(entries));
  return true;
}

bool NetReader::read_variant(Variant& out) {
  // Reads a value of the type of `value` and makes it the Variant.
  auto take = [&](auto value) {
    if (!read(value)) return false;
    out = Variant(std::move(value));
    return true;
  };
  switch (peek()) {
    case NetKind::NIL:
      if (!read_nil()) return false;
      out = Variant();
      return true;
    case NetKind::FALSE_BOOL:
    // Only the type of the argument matters here: it picks the read overload, and the value is
    // overwritten, so false serves for both kinds.
    case NetKind::TRUE_BOOL: return take(false);
    case NetKind::INT: return take(std::int64_t{0});
    case NetKind::FLOAT: return take(0.0f);
    case NetKind::TEXT: return take(std::string());
    case NetKind::VECTOR2: return take(Vector2(0.0f));
    case NetKind::VECTOR3: return take(Vector3(0.0f));
    case NetKind::FLOATS: {
      // As a Variant the array is a list: it obeys the list's count and depth, so whatever is
      // read here can be written on again.
      if (_nesting.depth() + 1 > _limits.max_depth) return fail("nested too deep");
      std::vector<float> floats;
      if (!read_floats(floats)) return false;
      if (floats.size() > _limits.max_list_count) return fail("too many entries");
      Array items;
      items.reserve(floats.size());
      for (float f : floats) items.emplace_back(f);
      out = Variant(std::move(items));
      return true;
    }
    case NetKind::LIST: return take(Array());
    case NetKind::TEXT_RECORD: return take(Dictionary());
    case NetKind::INT_RECORD: return fail("an integer-keyed record has no Variant form");
    case NetKind::INVALID: break;
  }
  // INVALID also covers an earlier error and the end of the bytes. begin_value handles those, so
  // what is left is a kind byte that is not known.
  if (!begin_value()) return false;
  return fail("an unknown value kind");
}

bool NetReader::skip_value() {
  switch (peek()) {
    // read_variant refuses integer-keyed records, so they are walked here. The keys must be read
    // too, or _nesting would reject the values.
    case NetKind::INT_RECORD: {
      std::size_t count = 0;
      if (!read_int_record(count)) return false;
      for (std::size_t i = 0; i < count; ++i) {
        std::int64_t key = 0;
        if (!read_key(key) || !skip_value()) return false;
      }
      return true;
    }
    default: {
      // Other kinds are decoded in full and dropped, so a skipped value meets the same limits and
      // checks as one that is used.
      Variant ignored;
      return read_variant(ignored);
    }
  }
}

}  // namespace eng
