/*
 * Sends each line to the installed sink or, without one, to stdout or stderr. One mutex guards
 * both the sink and the writing, so lines from different threads do not mix.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace eng {

namespace {
std::mutex& log_mutex() {
  static std::mutex m;
  return m;
}
Log::Sink& log_sink() {
  static Log::Sink sink;
  return sink;
}
}  // namespace

void Log::write(Level level, std::string_view text) {
  // Held while the sink runs, so a sink must not call write() or set_sink() itself.
  std::lock_guard<std::mutex> lock(log_mutex());
  if (const Sink& sink = log_sink()) {
    sink(level, text);
    return;
  }
  std::FILE* stream = level == Level::Info ? stdout : stderr;
  const char* prefix = level == Level::Info ? "" : (level == Level::Warning ? "WARNING: " : "ERROR: ");
  std::fputs(prefix, stream);
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

Log::Sink Log::set_sink(Sink sink) {
  std::lock_guard<std::mutex> lock(log_mutex());
  Sink previous = std::move(log_sink());
  log_sink() = std::move(sink);
  return previous;
}

Log::Capture::Capture() {
  // The sink keeps this object's address until the destructor puts the previous sink back, so
  // nested captures must end in reverse order.
  _previous = set_sink([this](Level level, std::string_view text) { _lines.emplace_back(level, std::string(text)); });
}

Log::Capture::~Capture() { set_sink(std::move(_previous)); }

bool Log::Capture::contains(Level level, std::string_view text) const {
  for (const auto& [l, line] : _lines)
    if (l == level && line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace eng
