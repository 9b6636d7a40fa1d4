// The command line as the game reads it before building anything: the engine's own options and
// the dedicated server's one optional address, each bad form refused with its argument named.
#include "game/launch_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/os.h"

namespace tez {
namespace {

// One command line and what reading it must give. In a row with a non-zero exit_code, server and
// hint are not compared, so their values there carry no meaning.
struct Case {
  std::vector<std::string> args;
  bool server;
  std::string hint;
  int exit_code;
  std::string named;  // what the error line must name; empty when there is no error
};

// Goes through the process-wide command line, which stays set after the return: callers can go on
// querying eng::Os, and must clear it when done.
LaunchOptions read_args(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"tez0"};
  // Taken by reference because argv only borrows the characters; a copy made per pass would leave
  // dangling pointers.
  for (const std::string& a : args) argv.push_back(a.c_str());
  eng::Os::set_command_line(int(argv.size()), argv.data());
  return LaunchOptions::read(eng::Os::engine_flags(), eng::Os::cmdline_user_args());
}

TEST(LaunchOptionsTest, ArgumentsGiveTheModeTheAddressOrOneClearRefusal) {
  const std::vector<Case> cases = {
      {{}, false, "", 0, ""},
      {{"--server"}, true, "", 0, ""},
      {{"--server", "203.0.113.7"}, true, "203.0.113.7", 0, ""},
      {{"203.0.113.7", "--server"}, true, "203.0.113.7", 0, ""},
      {{"--server", "0.0.0.0"}, true, "0.0.0.0", 0, ""},
      {{"--server", "255.255.255.255"}, true, "255.255.255.255", 0, ""},
      {{"--headless", "--server", "10.0.0.2"}, true, "10.0.0.2", 0, ""},
      {{"--server", "1.2.3"}, false, "", 2, "\"1.2.3\""},
      {{"--server", "999.1.1.1"}, false, "", 2, "\"999.1.1.1\""},
      {{"--server", "1.2.3.4.5"}, false, "", 2, "\"1.2.3.4.5\""},
      {{"--server", "1.2.3.x"}, false, "", 2, "\"1.2.3.x\""},
      {{"--server", " 1.2.3.4"}, false, "", 2, "\" 1.2.3.4\""},
      {{"--server", "1.2.3.4", "5.6.7.8"}, false, "", 2, "\"5.6.7.8\""},
      {{"--server", "--bogus"}, false, "", 2, "\"--bogus\""},
      {{"--server", "--server"}, false, "", 2, "\"--server\""},
      {{"--frames", "abc"}, false, "", 2, "--frames"},
      {{"--frames", "0"}, false, "", 2, "--frames"},
      {{"--frames", "12x"}, false, "", 2, "\"12x\""},
      {{"--frames"}, false, "", 2, "--frames"},
      {{"--screenshot"}, false, "", 2, "--screenshot"},
      {{"--screenshot", "--frames", "3"}, false, "", 2, "--screenshot"},
      {{"--server", "--frames", "abc"}, false, "", 2, "--frames"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += "[" + a + "]";
    const LaunchOptions got = read_args(c.args);
    EXPECT_EQ(got.exit_code, c.exit_code) << label;
    if (c.exit_code == 0) {
      EXPECT_TRUE(got.ok()) << label;
      EXPECT_EQ(got.server, c.server) << label;
      EXPECT_EQ(got.ip_hint, c.hint) << label;
      EXPECT_TRUE(got.error.empty()) << label;
    } else {
      EXPECT_FALSE(got.ok()) << label;
      EXPECT_NE(got.error.find(c.named), std::string::npos) << label << ": " << got.error;
      EXPECT_NE(got.error.find(LaunchOptions::USAGE), std::string::npos) << label << ": " << got.error;
      EXPECT_EQ(got.error.find('\n'), std::string::npos) << label << ": one line";
    }
  }
  eng::Os::set_command_line(0, nullptr);
}

TEST(LaunchOptionsTest, EngineOptionsThatReadWellStillWork) {
  // Called for its effect on eng::Os; the returned options are not needed.
  read_args({"--screenshot", "/tmp/shot.png", "--frames", "7", "--server"});
  const eng::Os::EngineFlags& flags = eng::Os::engine_flags();
  EXPECT_EQ(flags.screenshot_path, "/tmp/shot.png");
  EXPECT_EQ(flags.frames, 7);
  EXPECT_TRUE(flags.error.empty());
  // Both engine options are taken out together with their values, leaving one of the five
  // arguments.
  EXPECT_EQ(eng::Os::cmdline_user_args(), std::vector<std::string>{"--server"});
  eng::Os::set_command_line(0, nullptr);
}

}  // namespace
}  // namespace tez
