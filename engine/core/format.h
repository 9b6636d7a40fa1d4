// printf-style text formatting that ignores the process locale: "%.1f" always prints a dot,
// whatever LC_NUMERIC says. Numbers are printed as printf prints them in the "C" locale.
//
//   eng::fmt("Высота %d м", 42)        -> "Высота 42 м"
//   eng::fmt("%.1f м", 3.25)           -> "3.2 м" (round half to even on exact ties, like printf)
//   eng::fmt("%02d:%02d", 5, 7)        -> "05:07"
//
// Conversions: %d %i %u %x %X %f %F %e %E %g %G %s %c %%, with the flags - + space 0 #,
// a width and a precision (no '*'); length modifiers (h l ll z j t L) are accepted and
// ignored. %s and %c count width and precision in code points, not bytes, so Cyrillic text
// pads and cuts like ASCII and never splits a character.
//
// The format is always a literal from code: fmt() checks it while compiling (a bad
// conversion or a wrong number of arguments does not build). Outside text (names, chat,
// file contents) goes in as an argument to "%s", never as the format.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/format_arg.h"

namespace eng {

namespace detail {
// Called only when a format literal is malformed: not constexpr, so the build stops there.
void format_literal_is_malformed();
void format_argument_count_mismatch();

// The number of arguments a format takes; -1 when it is malformed.
consteval int count_format_arguments(const char* s) {
  int count = 0;
  for (std::size_t i = 0; s[i] != '\0'; ++i) {
    if (s[i] != '%') continue;
    ++i;
    if (s[i] == '%') continue;
    while (s[i] == '-' || s[i] == '+' || s[i] == ' ' || s[i] == '0' || s[i] == '#') ++i;
    while (s[i] >= '0' && s[i] <= '9') ++i;
    if (s[i] == '.') {
      ++i;
      while (s[i] >= '0' && s[i] <= '9') ++i;
    }
    while (s[i] == 'h' || s[i] == 'l' || s[i] == 'z' || s[i] == 'j' || s[i] == 't' || s[i] == 'L') ++i;
    switch (s[i]) {
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'f': case 'F': case 'e': case 'E':
      case 'g': case 'G': case 's': case 'c':
        ++count;
        break;
      default:
        return -1;
    }
  }
  return count;
}
}  // namespace detail

// A format literal checked at compile time against the number of arguments.
template <class... Args>
struct FormatString {
  template <std::size_t N>
  consteval FormatString(const char (&s)[N]) : text(s) {
    const int n = detail::count_format_arguments(s);
    if (n < 0) detail::format_literal_is_malformed();
    if (n != static_cast<int>(sizeof...(Args))) detail::format_argument_count_mismatch();
  }
  const char* text;
};

// Formats with arguments already gathered. A missing argument prints nothing, extra ones are
// ignored, a malformed conversion is copied out as written; numbers convert between kinds
// (a real for %d is truncated toward zero, an integer for %f widened) and a text for a
// number conversion prints the text. Never undefined behaviour, whatever the format.
std::string format_args(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string fmt(FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};  // the extra one keeps the array non-empty
  return format_args(format.text, std::span<const FormatArg>(list, sizeof...(Args)));
}

// For formats picked at run time from the game's own tables of literals (a catalog row, a
// message table). Never pass outside text here.
template <class... Args>
std::string fmt_table(std::string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return format_args(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

}  // namespace eng
