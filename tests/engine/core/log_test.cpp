/*
 * Checks where log lines go: into the innermost active capture, or to stdout and stderr when there
 * is none. The second test redirects the process's real streams and has to restore them before it
 * reads the files.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

using eng::Log;

TEST(Log, CaptureCollectsFormattedLinesAndRestores) {
  {
    Log::Capture outer;
    {
      Log::Capture inner;
      Log::info("Высота %d м", 42);
      Log::warning("Тайник %s: нет точки маршрута «%s»", "c7", "T4 угол");
      Log::error("%.1f%%", 99.95);
      ASSERT_EQ(inner.lines().size(), 3u);
      EXPECT_EQ(inner.lines()[0], std::make_pair(Log::Level::Info, std::string("Высота 42 м")));
      EXPECT_TRUE(inner.contains(Log::Level::Warning, "«T4 угол»"));
      EXPECT_FALSE(inner.contains(Log::Level::Info, "Тайник"));
      // 99.95 rounds up to 100.0 at one decimal, and %% prints a single percent sign.
      EXPECT_TRUE(inner.contains(Log::Level::Error, "100.0%"));
    }
    Log::info("after");  // the inner capture is gone: back to the outer one
    ASSERT_EQ(outer.lines().size(), 1u);
    EXPECT_EQ(outer.lines()[0].second, "after");
  }
}

TEST(Log, WritesInfoToStdoutAndWarningsToStderr) {
  // Point both streams at files for the duration.
  const std::string dir = ::testing::TempDir();
  const std::string out_path = dir + "/log_out.txt";
  const std::string err_path = dir + "/log_err.txt";
  // Flushing first sends text already buffered to the original streams. The duplicated descriptors
  // keep those streams reachable, since freopen() closes the old ones.
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = dup(fileno(stdout));
  const int saved_err = dup(fileno(stderr));
  ASSERT_NE(std::freopen(out_path.c_str(), "w", stdout), nullptr);
  ASSERT_NE(std::freopen(err_path.c_str(), "w", stderr), nullptr);
  Log::info("plain %d", 1);
  Log::warning("careful %s", "now");
  Log::error("broken");
  // The buffers must reach the files before dup2() switches the descriptors back, or the lines
  // would come out on the original streams.
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, fileno(stdout));
  dup2(saved_err, fileno(stderr));
  close(saved_out);
  close(saved_err);

  auto read = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  EXPECT_EQ(read(out_path), "plain 1\n");
  EXPECT_EQ(read(err_path), "WARNING: careful now\nERROR: broken\n");
}
