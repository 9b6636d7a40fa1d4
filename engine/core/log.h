// The game's log: information lines to stdout, warnings and errors to stderr, each one line,
// formatted like eng::fmt (a checked literal plus arguments). Tests capture lines instead.
// Never log secrets (session keys, passwords).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/format.h"

namespace eng {

class Log {
 public:
  enum class Level { Info, Warning, Error };
  // Receives each line without its level prefix or newline.
  using Sink = std::function<void(Level, std::string_view)>;

  template <class... Args>
  static void info(FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
    write(Level::Info, fmt<Args...>(format, args...));
  }
  template <class... Args>
  static void warning(FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
    write(Level::Warning, fmt<Args...>(format, args...));
  }
  template <class... Args>
  static void error(FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
    write(Level::Error, fmt<Args...>(format, args...));
  }

  // Writes a finished line: "text" to stdout for Info, "WARNING: text" / "ERROR: text" to
  // stderr, or hands it to the installed sink. Thread-safe.
  static void write(Level level, std::string_view text);
  // Installs a sink in place of the streams (an empty one restores them); returns the old one.
  static Sink set_sink(Sink sink);

  // While alive, every line goes into this capture instead of the streams; restores the
  // previous sink when destroyed. For tests.
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<std::pair<Level, std::string>>& lines() const { return _lines; }
    // Whether some line of that level contains the text.
    bool contains(Level level, std::string_view text) const;
    void clear() { _lines.clear(); }

   private:
    std::vector<std::pair<Level, std::string>> _lines;
    Sink _previous;
  };
};

}  // namespace eng
