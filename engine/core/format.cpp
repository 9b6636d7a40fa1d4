/*
 * Expands a printf-style format by scanning it once from left to right. Plain bytes are copied;
 * each conversion is parsed into a Spec and handed, with the next argument, to emit_arg(), which
 * picks an emitter by conversion letter and then by argument kind. The emitters build the text
 * without padding and finish in emit_padded(), the one place where width is applied. Numbers go
 * through std::to_chars, which does not look at the locale.
 */
#include "engine/core/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "engine/core/utf8.h"

namespace eng {

namespace detail {
void format_literal_is_malformed() {}
void format_argument_count_mismatch() {}
}  // namespace detail

namespace {

// One parsed conversion. Emitters take it as const; a case that needs other settings changes its
// own copy.
struct Spec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool zero = false;
  bool alt = false;
  int width = 0;
  int precision = -1;  // -1: none given
  char conv = 0;
};

// The parser caps both width and precision at this value, so a huge number in a format cannot ask
// for unbounded padding.
constexpr int kMaxWidth = 1024;
// Limit for reals only. The longest fixed form, 309 digits, a dot and 100 decimals, still fits the
// 512-byte buffer in emit_real().
constexpr int kMaxPrecision = 100;

// Pads body to the width: spaces on the left (or right with '-'), or zeros after the sign
// and any 0x prefix when zero padding applies. Width counts code points.
void emit_padded(std::string& out, std::string_view body, const Spec& spec, bool zero_pad_ok, std::size_t prefix_len) {
  const std::size_t len = Utf8::length(body);
  const std::size_t width = static_cast<std::size_t>(spec.width);
  if (len >= width) {
    out += body;
    return;
  }
  const std::size_t fill = width - len;
  if (spec.left) {
    out += body;
    out.append(fill, ' ');
  } else if (spec.zero && zero_pad_ok) {
    // The prefix is written before the zeros: "-5" at width 4 becomes "-005", not "00-5".
    out += body.substr(0, prefix_len);
    out.append(fill, '0');
    out += body.substr(prefix_len);
  } else {
    out.append(fill, ' ');
    out += body;
  }
}

// Returns the number of bytes put in front, which emit_padded() needs to place zeros after them. A
// minus wins over '+', and '+' over a space.
std::size_t sign_prefix(std::string& body, bool negative, const Spec& spec) {
  if (negative) {
    body.insert(body.begin(), '-');
    return 1;
  }
  if (spec.plus) {
    body.insert(body.begin(), '+');
    return 1;
  }
  if (spec.space) {
    body.insert(body.begin(), ' ');
    return 1;
  }
  return 0;
}

// Takes the sign apart from the magnitude, so signed and unsigned values share one path. The order
// is digits, precision zeros, prefix, then width: "%#06x" with 255 goes from "ff" to "0xff" to
// "0x00ff".
void emit_unsigned_magnitude(std::string& out, std::uint64_t magnitude, bool negative, const Spec& spec, int base,
                             bool upper) {
  // A 64-bit value needs at most 20 digits in base 10 or 16, so the conversion cannot run out of
  // room.
  char buf[72];
  auto res = std::to_chars(buf, buf + sizeof(buf), magnitude, base);
  std::string digits(buf, res.ptr);
  if (upper)
    for (char& c : digits)
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  if (spec.precision >= 0) {
    // An explicit precision is the minimum digit count; zero with precision 0 prints nothing.
    if (spec.precision == 0 && magnitude == 0) digits.clear();
    if (digits.size() < static_cast<std::size_t>(spec.precision))
      digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
  }
  std::size_t prefix = 0;
  if (base == 16) {
    if (spec.alt && magnitude != 0) {
      digits.insert(0, upper ? "0X" : "0x");
      prefix = 2;
    }
  } else {
    prefix = sign_prefix(digits, negative, spec);
  }
  // An explicit precision turns zero padding off, as in C: "%05.3d" with 7 gives two spaces and
  // "007".
  emit_padded(out, digits, spec, spec.precision < 0, prefix);
}

void emit_signed(std::string& out, std::int64_t v, const Spec& spec) {
  const bool negative = v < 0;
  // Negating as unsigned also works for the lowest 64-bit value, whose magnitude, 2^63, does not
  // fit a signed integer.
  const std::uint64_t magnitude = negative ? (0u - static_cast<std::uint64_t>(v)) : static_cast<std::uint64_t>(v);
  emit_unsigned_magnitude(out, magnitude, negative, spec, 10, false);
}

void emit_real(std::string& out, double v, const Spec& spec) {
  const bool upper = spec.conv == 'F' || spec.conv == 'E' || spec.conv == 'G';
  std::string body;
  // signbit() rather than v < 0, so that negative zero keeps its minus. The digits are then made
  // from the magnitude and the sign is added last.
  const bool negative = std::signbit(v);
  const double mag = std::fabs(v);
  if (std::isnan(v) || std::isinf(v)) {
    body = std::isnan(v) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    sign_prefix(body, negative, spec);
    // Not zero-padded: "%05f" with infinity gives two spaces and "inf".
    emit_padded(out, body, spec, false, 0);
    return;
  }
  const int precision = spec.precision < 0 ? 6 : std::min(spec.precision, kMaxPrecision);
  char buf[512];
  std::to_chars_result res{};
  switch (spec.conv) {
    case 'e': case 'E':
      res = std::to_chars(buf, buf + sizeof(buf), mag, std::chars_format::scientific, precision);
      break;
    case 'g': case 'G':
      // For %g the precision counts significant digits, and C treats 0 as 1.
      res = std::to_chars(buf, buf + sizeof(buf), mag, std::chars_format::general, precision == 0 ? 1 : precision);
      break;
    default:
      res = std::to_chars(buf, buf + sizeof(buf), mag, std::chars_format::fixed, precision);
      break;
  }
  body.assign(buf, res.ec == std::errc() ? res.ptr : buf);
  if (spec.alt && body.find('.') == std::string::npos && (spec.conv == 'f' || spec.conv == 'F')) body += '.';
  if (upper)
    for (char& c : body)
      if (c == 'e') c = 'E';
  const std::size_t prefix = sign_prefix(body, negative, spec);
  emit_padded(out, body, spec, true, prefix);
}

void emit_text(std::string& out, std::string_view text, const Spec& spec) {
  // Cuts before padding, at a code point boundary, so "%5.2s" with "abc" gives three spaces and
  // "ab".
  if (spec.precision >= 0) text = text.substr(0, Utf8::byte_offset(text, static_cast<std::size_t>(spec.precision)));
  emit_padded(out, text, spec, false, 0);
}

// Every conversion accepts every kind of argument; a mismatch is converted or printed as text, so
// no value is read as a type it does not hold.
void emit_arg(std::string& out, const FormatArg& arg, const Spec& spec) {
  using Kind = FormatArg::Kind;
  switch (spec.conv) {
    case 'd': case 'i':
      switch (arg.kind()) {
        case Kind::Signed: emit_signed(out, arg.as_signed(), spec); return;
        case Kind::Unsigned: case Kind::Bool:
          emit_unsigned_magnitude(out, arg.as_unsigned(), false, spec, 10, false);
          return;
        case Kind::Real: {
          const double d = arg.as_real();
          // Casting a real outside the 64-bit range, or NaN, to an integer is undefined, so these
          // are printed as reals with no decimals. The upper bound is excluded because 2^63 itself
          // does not fit; -2^63 does.
          if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
            Spec real = spec;
            real.conv = 'f';
            real.precision = 0;
            emit_real(out, d, real);
          } else {
            emit_signed(out, static_cast<std::int64_t>(d), spec);
          }
          return;
        }
        case Kind::Text: emit_text(out, arg.as_text(), spec); return;
      }
      return;
    case 'u': case 'x': case 'X': {
      const int base = spec.conv == 'u' ? 10 : 16;
      const bool upper = spec.conv == 'X';
      switch (arg.kind()) {
        case Kind::Signed:
          // A negative number shows as its 64-bit two's complement, so -1 with %x prints sixteen
          // f's whatever its type was.
          emit_unsigned_magnitude(out, static_cast<std::uint64_t>(arg.as_signed()), false, spec, base, upper);
          return;
        case Kind::Unsigned: case Kind::Bool:
          emit_unsigned_magnitude(out, arg.as_unsigned(), false, spec, base, upper);
          return;
        case Kind::Real: {
          const double d = arg.as_real();
          // Reals that would not fit after truncation, and NaN, print as 0. Values between -1 and
          // 0 truncate to 0 as well.
          const std::uint64_t u = (std::isfinite(d) && d > -1.0 && d < 18446744073709551616.0)
                                      ? static_cast<std::uint64_t>(d < 0 ? 0.0 : d)
                                      : 0u;
          emit_unsigned_magnitude(out, u, false, spec, base, upper);
          return;
        }
        case Kind::Text: emit_text(out, arg.as_text(), spec); return;
      }
      return;
    }
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
      switch (arg.kind()) {
        case Kind::Signed: emit_real(out, static_cast<double>(arg.as_signed()), spec); return;
        case Kind::Unsigned: case Kind::Bool: emit_real(out, static_cast<double>(arg.as_unsigned()), spec); return;
        case Kind::Real: emit_real(out, arg.as_real(), spec); return;
        case Kind::Text: emit_text(out, arg.as_text(), spec); return;
      }
      return;
    case 's':
      switch (arg.kind()) {
        case Kind::Text: emit_text(out, arg.as_text(), spec); return;
        case Kind::Bool: emit_text(out, arg.as_unsigned() ? "true" : "false", spec); return;
        case Kind::Signed: {
          Spec s = spec;
          // For text a precision is a maximum length, but the integer emitter would take it as a
          // minimum digit count, so it is dropped.
          s.precision = -1;
          emit_signed(out, arg.as_signed(), s);
          return;
        }
        case Kind::Unsigned: {
          Spec s = spec;
          s.precision = -1;
          emit_unsigned_magnitude(out, arg.as_unsigned(), false, s, 10, false);
          return;
        }
        case Kind::Real: {
          // A real shown as text: the shortest form that reads back the same.
          char buf[64];
          auto res = std::to_chars(buf, buf + sizeof(buf), arg.as_real());
          Spec s = spec;
          s.precision = -1;
          emit_text(out, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), s);
          return;
        }
      }
      return;
    // A number is taken as a code point, masked to 21 bits, which is enough for all of Unicode; a
    // text gives its first character. Precision is dropped so that "%.0c" still prints.
    case 'c': {
      std::string ch;
      switch (arg.kind()) {
        case Kind::Signed: ch = Utf8::encode(static_cast<char32_t>(arg.as_signed() & 0x1FFFFF)); break;
        case Kind::Unsigned: case Kind::Bool: ch = Utf8::encode(static_cast<char32_t>(arg.as_unsigned() & 0x1FFFFF)); break;
        case Kind::Real: ch = Utf8::encode(static_cast<char32_t>(static_cast<std::int64_t>(std::isfinite(arg.as_real()) ? arg.as_real() : 0) & 0x1FFFFF)); break;
        case Kind::Text: ch = std::string(arg.as_text().substr(0, Utf8::byte_offset(arg.as_text(), 1))); break;
      }
      Spec s = spec;
      s.precision = -1;
      emit_text(out, ch, s);
      return;
    }
    default:
      return;
  }
}

}  // namespace

std::string format_args(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  std::size_t next_arg = 0;
  std::size_t i = 0;
  const std::size_t n = format.size();
  while (i < n) {
    const char c = format[i];
    // Copying byte by byte keeps UTF-8 whole, as the byte for '%' does not occur inside a
    // multi-byte character.
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    // Remembers where the '%' stood, so a malformed conversion can be copied out in full.
    const std::size_t start = i;
    ++i;
    if (i < n && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Spec spec;
    for (; i < n; ++i) {
      const char f = format[i];
      if (f == '-') spec.left = true;
      else if (f == '+') spec.plus = true;
      else if (f == ' ') spec.space = true;
      else if (f == '0') spec.zero = true;
      else if (f == '#') spec.alt = true;
      else break;
    }
    while (i < n && format[i] >= '0' && format[i] <= '9') {
      // Capping at each digit keeps the int from overflowing on a long run of digits.
      spec.width = std::min(spec.width * 10 + (format[i] - '0'), kMaxWidth);
      ++i;
    }
    if (i < n && format[i] == '.') {
      ++i;
      // A dot with no digits after it means precision 0, as in C.
      spec.precision = 0;
      while (i < n && format[i] >= '0' && format[i] <= '9') {
        spec.precision = std::min(spec.precision * 10 + (format[i] - '0'), kMaxWidth);
        ++i;
      }
    }
    // Length modifiers carry no information here: FormatArg already holds integers at 64 bits and
    // knows their kind.
    while (i < n && (format[i] == 'h' || format[i] == 'l' || format[i] == 'z' || format[i] == 'j' ||
                     format[i] == 't' || format[i] == 'L'))
      ++i;
    // The format ended inside a conversion, so the rest is kept as written: "100%" stays "100%".
    if (i >= n) {
      out += format.substr(start);
      break;
    }
    spec.conv = format[i];
    ++i;
    switch (spec.conv) {
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'f': case 'F': case 'e': case 'E':
      case 'g': case 'G': case 's': case 'c':
        if (next_arg < args.size()) emit_arg(out, args[next_arg], spec);
        ++next_arg;
        break;
      default:
        // An unknown letter uses up no argument, so later conversions still get theirs.
        out += format.substr(start, i - start);
        break;
    }
  }
  return out;
}

}  // namespace eng
