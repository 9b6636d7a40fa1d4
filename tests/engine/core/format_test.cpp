#include "engine/core/format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using eng::fmt;

namespace {

// What printf gives in the "C" locale, the reference for every number conversion.
template <class T>
std::string c_printf(const char* format, T value) {
  char buf[512];
  std::snprintf(buf, sizeof(buf), format, value);
  return buf;
}

// Switches LC_NUMERIC to a locale with a decimal comma, restoring "C" afterwards. When
// none is installed it compiles ru_RU into a temporary folder with localedef (about a
// second) and points glibc's LOCPATH there for the duration.
class CommaLocale {
 public:
  CommaLocale() {
    if (try_names()) return;
    if (std::system("command -v localedef >/dev/null 2>&1 && test -f /usr/share/i18n/locales/ru_RU") != 0) return;
    const std::string dir = ::testing::TempDir() + "tez_format_locales";
    const std::string cmd = "mkdir -p '" + dir + "' && localedef -i ru_RU -f UTF-8 '" + dir +
                            "/ru_RU.UTF-8' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return;
    setenv("LOCPATH", dir.c_str(), 1);
    _set_locpath = true;
    try_names();
  }
  ~CommaLocale() {
    std::setlocale(LC_NUMERIC, "C");
    if (_set_locpath) unsetenv("LOCPATH");
  }
  bool active() const { return _active; }

 private:
  bool try_names() {
    for (const char* name : {"ru_RU.UTF-8", "ru_RU.utf8", "ru_RU", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
      if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
        _active = true;
        return true;
      }
    }
    std::setlocale(LC_NUMERIC, "C");
    return false;
  }

  bool _active = false;
  bool _set_locpath = false;
};

}  // namespace

TEST(Format, NumbersMatchCPrintf) {
  std::setlocale(LC_NUMERIC, "C");
  const double reals[] = {0.0, -0.0, 3.25, 3.35, 2.5, -2.5, 0.05, 1e-7, 123456789.125, -1.5e300, 0.1 + 0.2};
  const char* real_formats[] = {"%f", "%.0f", "%.1f", "%.2f", "%8.3f", "%-8.1f|", "%+.1f", "%08.2f", "% .1f",
                                "%e", "%.3e", "%g", "%.3g", "%G", "%#.0f"};
  for (double v : reals)
    for (const char* f : real_formats) EXPECT_EQ(eng::fmt_table(f, v), c_printf(f, v)) << f << " " << v;
  for (double v : {INFINITY, -INFINITY, NAN})
    for (const char* f : {"%f", "%5.1f", "%F"}) EXPECT_EQ(eng::fmt_table(f, v), c_printf(f, v)) << f << " " << v;

  const long long ints[] = {0, 7, -7, 42, 123456, -2147483648LL, 9223372036854775807LL};
  const char* int_formats[] = {"%d", "%i", "%02d", "%5d", "%-5d|", "%+d", "% d", "%.3d", "%05d", "%x", "%X", "%#x"};
  for (long long v : ints)
    for (const char* f : int_formats) {
      std::string cf = f;
      cf.insert(cf.size() - (cf.back() == '|' ? 2 : 1), "ll");
      EXPECT_EQ(eng::fmt_table(f, v), c_printf(cf.c_str(), v)) << f << " " << v;
    }
}

TEST(Format, TextsAndMixedArguments) {
  EXPECT_EQ(fmt("%.1f м", 3.25), "3.2 м");
  EXPECT_EQ(fmt("%02d:%02d", 5, 7), "05:07");
  EXPECT_EQ(fmt("Тайник %s: нет точки маршрута «%s»", "c3", "T2 угол"), "Тайник c3: нет точки маршрута «T2 угол»");
  EXPECT_EQ(fmt("100%% %s", std::string("готово")), "100% готово");
  EXPECT_EQ(fmt("[%6s][%-6s]", "Ёж", "Ёж"), "[    Ёж][Ёж    ]");  // width in code points
  EXPECT_EQ(fmt("%.3s", "Вершина"), "Вер");                       // precision never splits a letter
  EXPECT_EQ(fmt("%c%c", 'A', 0x0416), "AЖ");
  EXPECT_EQ(fmt("%s %s", true, 12), "true 12");
  EXPECT_EQ(fmt("%d", 2.9), "2");     // a real for %d is truncated
  EXPECT_EQ(fmt("%.1f", 3), "3.0");   // an integer for %f is widened
  EXPECT_EQ(fmt("%u", 4000000000u), "4000000000");
  EXPECT_EQ(fmt("%ld/%zu", 5L, std::size_t{6}), "5/6");
  EXPECT_EQ(fmt("no conversions"), "no conversions");
  EXPECT_EQ(fmt("%s", static_cast<const char*>(nullptr)), "(null)");
}

TEST(Format, TableFormatsNeverMisbehave) {
  // Formats chosen at run time from tables are not checked while compiling; whatever they
  // hold, the result is defined.
  EXPECT_EQ(eng::fmt_table("%d and %d", 1), "1 and ");
  EXPECT_EQ(eng::fmt_table("%d", 1, 2, 3), "1");
  EXPECT_EQ(eng::fmt_table("%q %d", 4), "%q 4");
  EXPECT_EQ(eng::fmt_table("trailing %", 4), "trailing %");
  EXPECT_EQ(eng::fmt_table("%*d", 4), "%*d");
  EXPECT_EQ(eng::fmt_table("%d", "text"), "text");
  EXPECT_EQ(eng::fmt_table("%99999999999d", 1).size(), 1024u);  // the width is capped
  EXPECT_EQ(eng::fmt_table("%.500f", 1.0).size(), 102u);       // and so is the precision
}

TEST(Format, IgnoresTheProcessLocale) {
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%.1f", 3.5);
  ASSERT_STREQ(buf, "3,5");  // the locale really is in force for printf
  EXPECT_EQ(fmt("%.1f м", 3.5), "3.5 м");
  EXPECT_EQ(fmt("%g|%e", 0.25, 0.25), "0.25|2.500000e-01");
  EXPECT_EQ(fmt("%s", 0.25), "0.25");
}
