/*
 * Builds one packet by appending to _bytes, checking each value against the limits before any of
 * its bytes go in. The first failure is kept in _error and turns later writes into no-ops until
 * clear(), so a caller can write everything and test ok() once at the end. _nesting follows the
 * open lists and records: values report to it with value_done(), keys with key_taken(), and it
 * tells when a key is due.
 */
#include "engine/net/net_writer.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/net/wire_text.h"

namespace eng {

// Makes the writer reusable for another packet; the limits stay.
void NetWriter::clear() {
  _bytes.clear();
  _nesting.clear();
  _error.clear();
}

// Keeps only the first reason, since later ones tend to follow from it.
void NetWriter::fail(std::string message) {
  if (_error.empty()) _error = std::move(message);
}

// Seven bits per byte, lowest first, with the top bit set on all but the last: 300 becomes AC 02.
// A 64-bit value takes at most ten bytes.
void NetWriter::put_varint(std::uint64_t value) {
  while (value >= 0x80) {
    _bytes.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  _bytes.push_back(static_cast<std::uint8_t>(value));
}

// Folds the sign into the lowest bit so that small negatives stay short: 0, -1, 1, -2 become 0, 1,
// 2, 3. The shift is done unsigned, so the smallest int64 does not overflow.
void NetWriter::put_zigzag(std::int64_t value) {
  const std::uint64_t u = static_cast<std::uint64_t>(value);
  put_varint((u << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0));
}

// Shifting the bit pattern gives the low byte first on any machine: 1.0 is 3F800000 and goes out
// as 00 00 80 3F.
void NetWriter::put_float(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) _bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// The length is in bytes, not characters. Writes no kind and checks nothing; callers do both.
void NetWriter::put_text(std::string_view text) {
  put_varint(text.size());
  _bytes.insert(_bytes.end(), text.begin(), text.end());
}

void NetWriter::write_call(std::uint16_t id) {
  if (!ok()) return;
  // Also refuses a second id. The id goes low byte first: 0x0102 becomes 02 01.
  if (!_bytes.empty()) return fail("the call id must come first");
  _bytes.push_back(static_cast<std::uint8_t>(id & 0xFF));
  _bytes.push_back(static_cast<std::uint8_t>(id >> 8));
}

// The gate in front of every value: without the key test a record entry could go out without its
// key, and the reader would take the value's bytes for one.
bool NetWriter::begin_value() {
  if (!ok()) return false;
  if (_nesting.key_pending()) {
    fail("a record entry needs its key first");
    return false;
  }
  return true;
}

void NetWriter::write_nil() {
  if (!begin_value()) return;
  _bytes.push_back(static_cast<std::uint8_t>(NetKind::NIL));
  _nesting.value_done();
}

void NetWriter::write_bool(bool value) {
  if (!begin_value()) return;
  // The kind itself carries the value, so a bool is a single byte.
  _bytes.push_back(static_cast<std::uint8_t>(value ? NetKind::TRUE_BOOL : NetKind::FALSE_BOOL));
  _nesting.value_done();
}

void NetWriter::write_int(std::int64_t value) {
  if (!begin_value()) return;
  _bytes.push_back(static_cast<std::uint8_t>(NetKind::INT));
  put_zigzag(value);
  _nesting.value_done();
}

void NetWriter::write_float(float value) {
  if (!begin_value()) return;
  if (!std::isfinite(value)) return fail("a float is not finite");
  _bytes.push_back(static_cast<std::uint8_t>(NetKind::FLOAT));
  put_float(value);
  _nesting.value_done();
}

void NetWriter::write_text(std::string_view text) {
  if (!begin_value()) return;
  if (text.size() > _limits.max_text_bytes) return fail("a text is too long");
  if (!is_valid_wire_text(text)) return fail("a text is not valid UTF-8");
  _bytes.push_back(static_cast<std::uint8_t>(NetKind::TEXT));
  put_text(text);
  _nesting.value_done();
}

void NetWriter::write_vector2(const Vector2& value) {
  if (!begin_value()) return;
  if (!std::isfinite(value.x) || !std::isfinite(value.y)) return fail("a vector is not finite");
  _bytes.push_back(static_cast<std::uint8_t>(NetKind::VECTOR2));
  put_float(value.x);
  put_float(value.y);
  _nesting.value_done();
}

void NetWriter::write_vector3(const Vector3& value) {
  if (!begin_value()) return;
  if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
    return fail("a vector is not finite");
  _bytes.push_back(static_cast<std::uint8_t>(NetKind::VECTOR3));
  put_float(value.x);
  put_float(value.y);
  put_float(value.z);
  _nesting.value_done();
}

// Counts as one value however long it is, and its elements carry no kind byte.
void NetWriter::write_floats(std::span<const float> values) {
  if (!begin_value()) return;
  if (values.size() > _limits.max_float_count) return fail("a float array is too long");
  // A separate pass before the first byte, so a bad float late in the array does not leave half an
  // array behind.
  for (float v : values)
    if (!std::isfinite(v)) return fail("a float is not finite");
  _bytes.push_back(static_cast<std::uint8_t>(NetKind::FLOATS));
  put_varint(values.size());
  for (float v : values) put_float(v);
  _nesting.value_done();
}

// The count is fixed up front: the caller must then write exactly that many values, each after its
// key in a record.
void NetWriter::begin_container(NetKind kind, std::size_t count, std::size_t cap) {
  if (!begin_value()) return;
  if (count > cap) return fail("too many entries");
  // With max_depth 8, a container opened inside seven others passes and one inside eight fails.
  if (_nesting.depth() + 1 > _limits.max_depth) return fail("nested too deep");
  _bytes.push_back(static_cast<std::uint8_t>(kind));
  put_varint(count);
  _nesting.open(kind, count);
}

void NetWriter::begin_list(std::size_t count) { begin_container(NetKind::LIST, count, _limits.max_list_count); }
void NetWriter::begin_text_record(std::size_t count) {
  begin_container(NetKind::TEXT_RECORD, count, _limits.max_record_count);
}
void NetWriter::begin_int_record(std::size_t count) {
  begin_container(NetKind::INT_RECORD, count, _limits.max_record_count);
}

// A key has no kind byte, because the record's kind already tells which sort follows. Keys are not
// compared with earlier ones: the caller must supply unique ones, as the reader rejects a repeat.
void NetWriter::write_key(std::string_view key) {
  if (!ok()) return;
  if (!_nesting.key_expected(NetKind::TEXT_RECORD))
    return fail("a text key outside a text record");
  if (key.size() > _limits.max_text_bytes) return fail("a key is too long");
  if (!is_valid_wire_text(key)) return fail("a key is not valid UTF-8");
  put_text(key);
  _nesting.key_taken();
}

void NetWriter::write_key(std::int64_t key) {
  if (!ok()) return;
  if (!_nesting.key_expected(NetKind::INT_RECORD))
    return fail("an integer key outside an integer record");
  put_zigzag(key);
  _nesting.key_taken();
}

// Containers recurse, and begin_container's depth limit also bounds that recursion: past it the
// writer has failed and the loops below stop before going deeper.
void NetWriter::write_variant(const Variant& value) {
  switch (value.type()) {
    case Variant::Type::Nil: return write_nil();
    case Variant::Type::Bool: return write_bool(value.as_bool());
    case Variant::Type::Int: return write_int(value.as_int());
    case Variant::Type::Float: {
      const double d = value.as_float();
      // The range is tested on the double, before narrowing: 1e39 is finite here but has no finite
      // 32-bit form. Values in range may lose precision.
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return fail("a float is not finite as a 32-bit float");
      return write_float(static_cast<float>(d));
    }
    case Variant::Type::String: return write_text(value.string_ref());
    case Variant::Type::Vector2: return write_vector2(value.as_vector2());
    case Variant::Type::Vector3: return write_vector3(value.as_vector3());
    case Variant::Type::Color: return fail("a colour has no wire form");
    case Variant::Type::Array: {
      const Array& items = value.array_ref();
      begin_list(items.size());
      for (const Variant& item : items) {
        if (!ok()) return;
        write_variant(item);
      }
      return;
    }
    case Variant::Type::Dictionary: {
      const Dictionary& entries = value.dictionary_ref();
      begin_text_record(entries.size());
      for (const auto& [key, item] : entries) {
        if (!ok()) return;
        write_key(std::string_view(key));
        write_variant(item);
      }
      return;
    }
  }
  // Every case above returns, so only a type without a case gets here.
  fail("unknown value type");
}

}  // namespace eng
