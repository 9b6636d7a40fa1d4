/*
 * Reads, measures, cuts and re-encodes UTF-8 held in byte strings. All reading rests on
 * sequence_length, which accepts a whole valid sequence or reports 0. Counting, cutting and
 * decoding then treat an invalid byte as one unit, so their indices agree on broken text too. What
 * becomes of such a byte differs: is_valid stops, decode yields kReplacement, and the case mapping
 * copies it unchanged.
 */
#include "engine/core/utf8.h"

namespace eng {

namespace {

// Length of the valid sequence at pos, or 0 when the bytes there are not one.
std::size_t sequence_length(std::string_view s, std::size_t pos, char32_t* out) {
  // Reads without a bounds check, so callers must ensure pos < s.size().
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    if (out) *out = b0;
    return 1;
  }
  std::size_t len;
  char32_t cp;
  char32_t min;
  // Lead bytes 0xC0 and 0xC1 could only spell values below 0x80, and those above 0xF4 only values
  // past 0x10FFFF, so they are refused, as are stray continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  if (pos + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[pos + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates are not
  // valid in UTF-8 either.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (out) *out = cp;
  return len;
}

// Bytes taken by the unit at pos: a whole valid sequence, or one invalid byte.
std::size_t unit_length(std::string_view s, std::size_t pos) {
  const std::size_t len = sequence_length(s, pos, nullptr);
  return len == 0 ? 1 : len;
}

}  // namespace

bool Utf8::is_valid(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t len = sequence_length(text, pos, nullptr);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

std::size_t Utf8::length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += unit_length(text, pos)) ++count;
  return count;
}

std::size_t Utf8::byte_offset(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  // An index past the end stops at text.size(), which lets truncate and substr pass any index
  // without a range error. In "aé" (61 C3 A9), index 2 gives offset 3.
  for (std::size_t k = 0; k < index && pos < text.size(); ++k) pos += unit_length(text, pos);
  return pos;
}

std::string Utf8::truncate(std::string_view text, std::size_t max_code_points) {
  return std::string(text.substr(0, byte_offset(text, max_code_points)));
}

std::string Utf8::substr(std::string_view text, std::size_t start, std::size_t count) {
  const std::size_t from = byte_offset(text, start);
  const std::string_view rest = text.substr(from);
  return std::string(rest.substr(0, byte_offset(rest, count)));
}

char32_t Utf8::decode(std::string_view text, std::size_t& pos) {
  // Leaves pos alone at the end. An encoded U+0000 also returns 0 but advances pos, so loops
  // should test pos, not the result.
  if (pos >= text.size()) return 0;
  char32_t cp = 0;
  const std::size_t len = sequence_length(text, pos, &cp);
  if (len == 0) {
    // Skipping a single byte guarantees progress and resumes at the next possible lead: E2 82 41
    // gives two replacements, then 'A'.
    ++pos;
    return kReplacement;
  }
  pos += len;
  return cp;
}

std::u32string Utf8::to_code_points(std::string_view text) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count is an upper bound.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out += decode(text, pos);
  return out;
}

void Utf8::append(std::string& out, char32_t cp) {
  // These values have no UTF-8 form, so kReplacement is encoded instead.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E9 splits into 3 and 0x29, giving C3 A9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf8::encode(char32_t cp) {
  std::string out;
  append(out, cp);
  return out;
}

std::string Utf8::from_code_points(std::u32string_view cps) {
  std::string out;
  out.reserve(cps.size() * 2);
  for (char32_t cp : cps) append(out, cp);
  return out;
}

std::string Utf8::sanitize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Valid sequences come back byte for byte, since overlong spellings never pass decoding.
  for (std::size_t pos = 0; pos < text.size();) append(out, decode(text, pos));
  return out;
}

char32_t Utf8::to_upper(char32_t cp) {
  // Only ASCII and the Cyrillic ranges below are mapped; others, such as é, pass through. Each
  // mapping keeps the encoded length.
  if (cp >= U'a' && cp <= U'z') return cp - 32;
  if (cp >= 0x0430 && cp <= 0x044F) return cp - 0x20;  // а-я -> А-Я
  if (cp >= 0x0450 && cp <= 0x045F) return cp - 0x50;  // ѐ-џ (ё among them) -> Ѐ-Џ
  return cp;
}

char32_t Utf8::to_lower(char32_t cp) {
  if (cp >= U'A' && cp <= U'Z') return cp + 32;
  if (cp >= 0x0410 && cp <= 0x042F) return cp + 0x20;
  // Ё, 0x0401, becomes 0x0451.
  if (cp >= 0x0400 && cp <= 0x040F) return cp + 0x50;
  return cp;
}

namespace {
template <class Map>
std::string map_case(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = 0;
    const std::size_t len = sequence_length(text, pos, &cp);
    if (len == 0) {
      // Copying the raw byte, where decode would substitute kReplacement, keeps broken text
      // otherwise intact.
      out += text[pos];
      ++pos;
      continue;
    }
    Utf8::append(out, map(cp));
    pos += len;
  }
  return out;
}
}  // namespace

std::string Utf8::to_upper(std::string_view text) {
  // The lambda picks the code point overload; the bare overloaded name could not deduce Map.
  return map_case(text, [](char32_t cp) { return Utf8::to_upper(cp); });
}

std::string Utf8::to_lower(std::string_view text) {
  return map_case(text, [](char32_t cp) { return Utf8::to_lower(cp); });
}

}  // namespace eng
