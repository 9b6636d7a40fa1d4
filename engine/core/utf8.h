// UTF-8 text helpers: validation, code point counting and cutting, decoding and encoding,
// and upper/lower case for ASCII and Cyrillic (Russian А-Я, а-я, Ё, ё and the rest of the
// basic Cyrillic block). All player-facing text in the game is UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

class Utf8 {
 public:
  // Stands in for bytes that do not form a valid sequence.
  static constexpr char32_t kReplacement = 0xFFFD;

  // Well-formed UTF-8: no stray continuation bytes, no truncated or overlong sequences, no
  // surrogates, nothing above U+10FFFF.
  static bool is_valid(std::string_view text);
  // Code points in the text; every byte of an invalid sequence counts as one.
  static std::size_t length(std::string_view text);
  // The byte offset of code point index (the text size when index is at or past the end).
  static std::size_t byte_offset(std::string_view text, std::size_t index);
  // The first max_code_points code points, never splitting a sequence.
  static std::string truncate(std::string_view text, std::size_t max_code_points);
  // count code points from code point start.
  static std::string substr(std::string_view text, std::size_t start, std::size_t count);

  // Decodes the code point at byte pos and moves pos past it; an invalid byte gives
  // kReplacement and moves pos by one. pos at or past the end gives 0 and leaves pos.
  static char32_t decode(std::string_view text, std::size_t& pos);
  static std::u32string to_code_points(std::string_view text);
  // Appends the encoding of cp; surrogates and values above U+10FFFF append kReplacement.
  static void append(std::string& out, char32_t cp);
  static std::string encode(char32_t cp);
  static std::string from_code_points(std::u32string_view cps);
  // The text with every invalid byte replaced by U+FFFD: safe to show and to pass on.
  static std::string sanitize(std::string_view text);

  static char32_t to_upper(char32_t cp);
  static char32_t to_lower(char32_t cp);
  // Invalid bytes are kept as they are.
  static std::string to_upper(std::string_view text);
  static std::string to_lower(std::string_view text);
};

}  // namespace eng
