// The built game run as the dedicated server, a child process with no display and a scratch
// data folder, its room kept to loopback: what it prints, how it ends, and that it leaves the
// player's own save alone.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coop/coop_net.h"
#include "engine/core/format.h"
#include "engine/net/net_transport.h"
#include "tests/engine/storage/scratch_dir.h"
#include "tests/support/spawn_args.h"

namespace tez {
namespace {

constexpr std::string_view ROOM_LINE = "ТЕЗ-0 dedicated server: комната открыта, порт";

int free_port() {
  eng::NetTransportConfig config;
  config.bind_ip = "127.0.0.1";
  eng::NetTransport::OpenResult probe = eng::NetTransport::host(0, 1, config);
  return probe.transport ? probe.transport->port() : 0;
}

// One run of the server: its output read through pipes as it comes.
class ServerProcess {
 public:
  ServerProcess(const std::vector<std::string>& args, const std::string& data_dir, int port) {
    const test::SpawnArgs spawn(TEZ0_PATH, args, data_dir,
                                {"TEZ_COOP_PORT=" + std::to_string(port),
                                 "TEZ_COOP_DISCOVERY_PORT=" + std::to_string(free_port()),
                                 "TEZ_COOP_BIND_IP=127.0.0.1", "TEZ_COOP_BEACON_IP=127.255.255.255",
                                 "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"});

    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    if (posix_spawn(&_pid, spawn.path(), &actions, nullptr, spawn.argv(), spawn.envp()) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    _out = out[0];
    _err = err[0];
  }
  ~ServerProcess() {
    if (_pid > 0 && !_status) {
      ::kill(_pid, SIGKILL);
      ::waitpid(_pid, nullptr, 0);
    }
    if (_out >= 0) ::close(_out);
    if (_err >= 0) ::close(_err);
  }

  bool started() const { return _pid > 0; }

  // The next whole line of the standard output; nothing once the process has closed it. The
  // minute's bound only keeps a broken build from hanging the suite.
  std::optional<std::string> next_out_line() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (true) {
      if (const std::size_t nl = out.find('\n', _taken); nl != std::string::npos) {
        std::string line = out.substr(_taken, nl - _taken);
        _taken = nl + 1;
        return line;
      }
      if (std::chrono::steady_clock::now() > until || !pump(200)) return std::nullopt;
    }
  }

  // Sends the signal (if any) and waits for the end; the exit code, or -1 for a death by signal.
  int finish(int signal = 0) {
    if (signal) ::kill(_pid, signal);
    while (pump(200)) {
    }
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _status = status;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string out;
  std::string err;

 private:
  // Reads what is there within ms; false once both pipes are closed.
  bool pump(int ms) {
    pollfd fds[2] = {{_out, POLLIN, 0}, {_err, POLLIN, 0}};
    if (_out < 0 && _err < 0) return false;
    if (::poll(fds, 2, ms) < 0) return false;
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? _out : _err;
      if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) {
        ::close(fd);
        fd = -1;
      } else {
        (i == 0 ? out : err).append(buf, std::size_t(n));
      }
    }
    return _out >= 0 || _err >= 0;
  }

  pid_t _pid = -1;
  int _out = -1;
  int _err = -1;
  std::size_t _taken = 0;
  std::optional<int> _status;
};

TEST(ServerProcessTest, TheRoomLineComesFirstSigtermEndsWithZeroAndTheSaveStaysAsItWas) {
  struct Case {
    std::vector<std::string> args;
    std::string code_ip;  // the address the code must be made from; empty for the machine's own
  };
  for (const Case& c : std::vector<Case>{{{"--server", "203.0.113.7"}, "203.0.113.7"}, {{"--server"}, ""}}) {
    SCOPED_TRACE(c.args.size());
    ScratchDir data;
    const std::string save = "[progress]\nsummits=3\nlit_camps=\"base,t2\"\n# the player's own climb\n";
    ScratchDir::write(data.path() / "save.cfg", save);
    const int port = free_port();
    ServerProcess server(c.args, data.path().string(), port);
    ASSERT_TRUE(server.started());
    const std::optional<std::string> first = server.next_out_line();
    ASSERT_TRUE(first.has_value()) << server.err;
    const std::string ip = c.code_ip.empty() ? CoopNet::local_ip() : c.code_ip;
    EXPECT_EQ(*first, eng::fmt("%s %d, код %s", ROOM_LINE, port, CoopNet::ip_to_code(ip, port)));
    EXPECT_EQ(server.finish(SIGTERM), 0) << server.err;
    EXPECT_EQ(ScratchDir::read(data.path() / "save.cfg"), save) << "byte for byte";
  }
}

TEST(ServerProcessTest, AllPortsTakenWritesTheErrorLineAndExitsWithOne) {
  ScratchDir data;
  const int port = free_port();
  eng::NetTransportConfig config;
  config.bind_ip = "127.0.0.1";
  std::vector<std::unique_ptr<eng::NetTransport>> squatters;
  for (int k = 0; k < CoopNet::PORT_TRIES; ++k)
    squatters.push_back(eng::NetTransport::host(std::uint16_t(port + 2 * k), 1, config).transport);
  ServerProcess server({"--server"}, data.path().string(), port);
  ASSERT_TRUE(server.started());
  EXPECT_EQ(server.finish(), 1);
  EXPECT_NE(server.err.find(eng::fmt("ТЕЗ-0 сервер: не удалось открыть комнату (порт занят?) — %d\n",
                                     int(CoopNet::Error::CANT_CREATE))),
            std::string::npos)
      << server.err;
  EXPECT_EQ(server.out.find(ROOM_LINE), std::string::npos);
}

TEST(ServerProcessTest, BadArgumentsGetOneLineAndExitCodeTwo) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--server", "999.1.1.1"}, {"--server", "1.2.3.4", "--bogus"}, {"--frames", "abc", "--server"}}) {
    SCOPED_TRACE(args.back());
    ScratchDir data;
    ServerProcess server(args, data.path().string(), free_port());
    ASSERT_TRUE(server.started());
    EXPECT_EQ(server.finish(), 2);
    EXPECT_EQ(server.out, "");
    EXPECT_EQ(std::count(server.err.begin(), server.err.end(), '\n'), 1) << server.err;
    EXPECT_NE(server.err.find("usage: tez0"), std::string::npos) << server.err;
    EXPECT_TRUE(std::filesystem::is_empty(data.path())) << "nothing was built";
  }
}

}  // namespace
}  // namespace tez
