// One argument of a printf-style format (see format.h): a number, a text or a flag,
// held by value or as a view. A view must outlive the formatting call only.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class FormatArg {
 public:
  enum class Kind : std::uint8_t { Signed, Unsigned, Real, Text, Bool };

  template <std::signed_integral T>
  FormatArg(T v) : _kind(Kind::Signed), _i(static_cast<std::int64_t>(v)) {}
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
  FormatArg(T v) : _kind(Kind::Unsigned), _u(static_cast<std::uint64_t>(v)) {}
  FormatArg(bool v) : _kind(Kind::Bool), _u(v ? 1u : 0u) {}
  FormatArg(float v) : _kind(Kind::Real), _d(static_cast<double>(v)) {}
  FormatArg(double v) : _kind(Kind::Real), _d(v) {}
  FormatArg(long double v) : _kind(Kind::Real), _d(static_cast<double>(v)) {}
  // A null pointer prints as "(null)".
  FormatArg(const char* v) : _kind(Kind::Text), _s(v ? std::string_view(v) : std::string_view("(null)")) {}
  FormatArg(std::string_view v) : _kind(Kind::Text), _s(v) {}
  FormatArg(const std::string& v) : _kind(Kind::Text), _s(v) {}

  Kind kind() const { return _kind; }
  std::int64_t as_signed() const { return _i; }
  std::uint64_t as_unsigned() const { return _u; }
  double as_real() const { return _d; }
  std::string_view as_text() const { return _s; }

 private:
  Kind _kind;
  union {
    std::int64_t _i;
    std::uint64_t _u;
    double _d;
  };
  std::string_view _s;
};

}  // namespace eng
