// A network climb of real processes: a host and its clients, each a headless game of its own
// with its own data folder, the clients reaching the host only through a relay on loopback that
// loses and delays datagrams (seeded). A short climb on the real world: players join and one is
// refused, a camp lit on the host burns everywhere, one client leaves and one dies, the others
// see both go, one joins late, and every client shows its teammates where the host has them.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "coop/coop_net.h"
#include "engine/core/format.h"
#include "engine/net/net_transport.h"
#include "tests/engine/storage/scratch_dir.h"
#include "tests/support/spawn_args.h"

namespace tez {
namespace {

using Clock = std::chrono::steady_clock;

int free_port() {
  eng::NetTransportConfig config;
  config.bind_ip = "127.0.0.1";
  eng::NetTransport::OpenResult probe = eng::NetTransport::host(0, 1, config);
  return probe.transport ? probe.transport->port() : 0;
}

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

int udp_socket() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in any = loopback(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any);
  return fd;
}

int port_of(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// Stands between the clients and the host: each client gets a socket of its own toward the host,
// and every datagram either way is held a seeded while and, once the client's first second is
// over, dropped with a seeded chance. The join itself goes through whole: the room gives a
// silent newcomer half a second to say hello, less than the transport's first resend.
class LossyRelay {
 public:
  static constexpr double LOSS = 0.05;
  static constexpr int DELAY_MIN_MS = 10;
  static constexpr int DELAY_MAX_MS = 40;
  static constexpr auto JOIN_GRACE = std::chrono::seconds(1);

  LossyRelay(int host_port, std::uint32_t seed) : _host(loopback(host_port)), _rng(seed) {
    _front = udp_socket();
    port = port_of(_front);
    _thread = std::thread([this] { run(); });
  }
  ~LossyRelay() {
    _stop = true;
    _thread.join();
    ::close(_front);
    for (auto& [key, up] : _up) ::close(up.fd);
  }

  int port = 0;
  std::atomic<int> dropped{0}, passed{0};

 private:
  struct Up {
    int fd = -1;
    sockaddr_in client{};
    Clock::time_point since;
  };
  struct Held {
    Clock::time_point at;
    int fd;
    sockaddr_in to;
    std::string bytes;
  };

  void hold(const Up& up, int fd, const sockaddr_in& to, std::string bytes) {
    const bool lossy = Clock::now() - up.since > JOIN_GRACE;
    if (std::uniform_real_distribution<double>(0.0, 1.0)(_rng) < LOSS && lossy) {
      ++dropped;
      return;
    }
    const int ms = std::uniform_int_distribution<int>(DELAY_MIN_MS, DELAY_MAX_MS)(_rng);
    _held.push_back({Clock::now() + std::chrono::milliseconds(ms), fd, to, std::move(bytes)});
  }

  void run() {
    char buf[4096];
    while (!_stop) {
      std::vector<pollfd> fds{{_front, POLLIN, 0}};
      for (auto& [key, up] : _up) fds.push_back({up.fd, POLLIN, 0});
      ::poll(fds.data(), fds.size(), 1);
      sockaddr_in from{};
      socklen_t len = sizeof from;
      for (ssize_t n; (n = ::recvfrom(_front, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len)) > 0;
           len = sizeof from) {
        const std::uint64_t key = (std::uint64_t(from.sin_addr.s_addr) << 16) | from.sin_port;
        Up& up = _up[key];
        if (up.fd < 0) {
          up.fd = udp_socket();
          up.client = from;
          up.since = Clock::now();
        }
        hold(up, up.fd, _host, std::string(buf, static_cast<std::size_t>(n)));
      }
      for (auto& [key, up] : _up)
        for (ssize_t n; (n = ::recv(up.fd, buf, sizeof buf, 0)) > 0;)
          hold(up, _front, up.client, std::string(buf, static_cast<std::size_t>(n)));
      const Clock::time_point now = Clock::now();
      for (auto it = _held.begin(); it != _held.end();) {
        if (it->at > now) {
          ++it;
          continue;
        }
        ::sendto(it->fd, it->bytes.data(), it->bytes.size(), 0, reinterpret_cast<const sockaddr*>(&it->to),
                 sizeof it->to);
        ++passed;
        it = _held.erase(it);
      }
    }
  }

  sockaddr_in _host;
  std::mt19937 _rng;
  int _front = -1;
  std::map<std::uint64_t, Up> _up;
  std::deque<Held> _held;
  std::atomic<bool> _stop{false};
  std::thread _thread;
};

// One peer program: commands down its standard input, its lines read as they come.
class Peer {
 public:
  Peer(const std::vector<std::string>& args, const std::filesystem::path& data_dir) {
    std::filesystem::create_directories(data_dir);
    const test::SpawnArgs spawn(COOP_PEER_PATH, args, data_dir.string(),
                                {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"});
    const std::string err_path = (data_dir / "stderr.txt").string();

    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&_pid, spawn.path(), &actions, nullptr, spawn.argv(), spawn.envp()) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    _in = in[1];
    _out = out[0];
    ::fcntl(_out, F_SETFL, ::fcntl(_out, F_GETFL) | O_NONBLOCK);
  }
  ~Peer() {
    if (_in >= 0) ::close(_in);
    if (_pid > 0 && !_reaped) {
      ::kill(_pid, SIGKILL);
      ::waitpid(_pid, nullptr, 0);
    }
    if (_out >= 0) ::close(_out);
  }

  void say(const std::string& command) {
    const std::string line = command + "\n";
    if (_in >= 0 && ::write(_in, line.data(), line.size()) < 0) {
    }
  }
  void kill() {
    ::kill(_pid, SIGKILL);
    ::waitpid(_pid, nullptr, 0);
    _reaped = true;
  }
  // Takes in what has come.
  void pump() {
    char buf[8192];
    for (ssize_t n; _out >= 0 && (n = ::read(_out, buf, sizeof buf)) > 0;) _partial.append(buf, static_cast<std::size_t>(n));
    for (std::size_t nl; (nl = _partial.find('\n')) != std::string::npos;) {
      lines.push_back(_partial.substr(0, nl));
      _partial.erase(0, nl + 1);
    }
  }
  // The first line from `from` on that starts with the prefix, or -1.
  int find(std::string_view prefix, std::size_t from = 0) const {
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].starts_with(prefix)) return static_cast<int>(i);
    return -1;
  }

  std::vector<std::string> lines;

 private:
  pid_t _pid = -1;
  int _in = -1, _out = -1;
  bool _reaped = false;
  std::string _partial;
};

struct Pose {
  long long ms;
  int slot;
  float x, y, z;
};

std::vector<Pose> poses(const Peer& p) {
  std::vector<Pose> out;
  for (const std::string& l : p.lines) {
    Pose s{};
    if (std::sscanf(l.c_str(), "pose %lld %d %f %f %f", &s.ms, &s.slot, &s.x, &s.y, &s.z) == 5) out.push_back(s);
  }
  return out;
}

int slot_of(const Peer& p) {
  const int i = p.find("slot ");
  return i < 0 ? -1 : std::atoi(p.lines[static_cast<std::size_t>(i)].c_str() + 5);
}

// Walks round a square, a side every 3.5 s, through the whole climb, so teammates are seen on
// the move; Vera starts at another side and jumps now and then.
std::string square_walk(int first_side, bool jumps) {
  static constexpr std::array<const char*, 4> SIDES{"move_forward", "move_left", "move_back", "move_right"};
  std::string track;
  for (int i = 0; i < 16; ++i) {
    const double from = 0.5 + 3.5 * i;
    track += eng::fmt("%s%s:%.1f:%.1f", track.empty() ? "" : ",", SIDES[(first_side + i) % 4], from, from + 3.5);
    if (jumps && i % 2 == 1) track += eng::fmt(",jump:%.1f:%.1f", from + 1.0, from + 1.1);
  }
  return track;
}

class CoopProcessesClimb : public ::testing::Test {
 protected:
  // A peer that died closes its input: writing to it must not end the test.
  void SetUp() override { ::signal(SIGPIPE, SIG_IGN); }
  // Pumps every peer until the condition holds; the bound only keeps a broken build from
  // hanging the suite.
  bool until(const std::function<bool()>& cond, double seconds = 25.0) {
    const auto end = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (Clock::now() < end) {
      for (Peer* p : peers) p->pump();
      if (cond()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  Peer* add(std::unique_ptr<Peer> p) {
    owned.push_back(std::move(p));
    peers.push_back(owned.back().get());
    return peers.back();
  }
  Peer* client(const std::string& name, const std::string& track = "") {
    return add(std::make_unique<Peer>(std::vector<std::string>{"client", std::to_string(relay->port), name, track},
                                      dir / name));
  }

  ScratchDir dir;
  std::unique_ptr<LossyRelay> relay;
  std::vector<std::unique_ptr<Peer>> owned;
  std::vector<Peer*> peers;
};

TEST_F(CoopProcessesClimb, HostAndClientsClimbTogetherThroughLossAndDelay) {
  const int host_port = free_port();
  ASSERT_GT(host_port, 0);
  Peer* host = add(std::make_unique<Peer>(
      std::vector<std::string>{"host", std::to_string(host_port), std::to_string(free_port()), square_walk(0, false)},
      dir / "host"));
  ASSERT_TRUE(until([&] { return host->find("ready") >= 0 || host->find("ended") >= 0; }, 40.0));
  ASSERT_GE(host->find("ready"), 0) << host->lines.back();
  relay = std::make_unique<LossyRelay>(host_port, 51);

  // Three join: the room is full.
  Peer* anna = client("Anna");
  Peer* boris = client("Boris");
  Peer* vera = client("Vera", square_walk(1, true));
  ASSERT_TRUE(until([&] { return host->find("roster 4 1111") >= 0; }, 40.0));
  ASSERT_TRUE(until([&] { return slot_of(*anna) >= 1 && slot_of(*boris) >= 1 && slot_of(*vera) >= 1; }));
  const int a = slot_of(*anna), b = slot_of(*boris), v = slot_of(*vera);
  EXPECT_NE(a, b);
  EXPECT_NE(b, v);
  EXPECT_NE(a, v);

  // A fifth is told why not.
  Peer* gleb = client("Gleb");
  ASSERT_TRUE(until([&] { return gleb->find("ended") >= 0; }));
  const std::string& refused = gleb->lines[static_cast<std::size_t>(gleb->find("ended"))];
  EXPECT_NE(refused.find(CoopNet::REFUSED_FULL), std::string::npos) << refused;
  EXPECT_LT(gleb->find("slot"), 0);

  // The climb: the host and Vera walk, a camp is lit on the host and burns on every client.
  host->say("start");
  ASSERT_TRUE(until([&] { return vera->find("pose") >= 0 && anna->find("pose") >= 0 && boris->find("pose") >= 0; }));
  ASSERT_TRUE(until([&] { return poses(*vera).size() > 100; }));  // some 4 s of climbing
  host->say("light");
  ASSERT_TRUE(until([&] { return host->find("lit ") >= 0; }));
  const std::string lit = host->lines[static_cast<std::size_t>(host->find("lit "))];
  ASSERT_TRUE(until([&] { return anna->find(lit) >= 0 && boris->find(lit) >= 0 && vera->find(lit) >= 0; }));

  // Anna leaves, Boris dies; the host and Vera see both places free.
  auto only_vera = [&](const Peer& p) {
    for (std::size_t i = p.lines.size(); i-- > 0;) {
      const std::string& l = p.lines[i];
      if (!l.starts_with("roster ")) continue;
      return l.size() == 13 && l[7] == '2' && l[9 + a] == '0' && l[9 + b] == '0' && l[9 + v] == '1' && l[9] == '1';
    }
    return false;
  };
  anna->say("leave");
  boris->kill();
  ASSERT_TRUE(until([&] { return only_vera(*host) && only_vera(*vera); }, 20.0));
  // Vera no longer shows them.
  const std::size_t gone_at = vera->lines.size();
  ASSERT_TRUE(until([&] { return vera->lines.size() > gone_at + 40; }));
  for (std::size_t i = gone_at + 20; i < vera->lines.size(); ++i) {
    Pose p{};
    if (std::sscanf(vera->lines[i].c_str(), "pose %lld %d", &p.ms, &p.slot) == 2) {
      EXPECT_TRUE(p.slot != a && p.slot != b) << "slot " << p.slot << " still shown";
    }
  }

  // Dina joins the running climb, in a freed place, and finds the camp burning.
  Peer* dina = client("Dina");
  ASSERT_TRUE(until([&] { return slot_of(*dina) >= 1 && dina->find("pose") >= 0; }));
  EXPECT_TRUE(slot_of(*dina) == a || slot_of(*dina) == b);
  ASSERT_TRUE(until([&] { return dina->find(lit) >= 0; }));
  ASSERT_TRUE(until([&] { return host->find("roster 3") >= 0 && poses(*dina).size() > 150; }));

  // The host's climber and Vera's (driven by her input through the relay) really moved.
  const std::vector<Pose> host_poses = poses(*host);
  auto travel = [](const std::vector<Pose>& all, int slot) {
    const Pose* first = nullptr;
    float most = 0.0f;
    for (const Pose& p : all) {
      if (p.slot != slot) continue;
      if (!first) first = &p;
      most = std::max(most, std::hypot(p.x - first->x, p.z - first->z));
    }
    return most;
  };
  EXPECT_GT(travel(host_poses, 0), 1.0f);
  EXPECT_GT(travel(host_poses, v), 1.0f);

  // Each client shows its teammates close to where the host had them a moment before (its own view runs some 75 ms behind the host, plus the relay's delay).
  auto host_at = [&](int slot, long long from, long long to, float x, float y, float z, float* spread) {
    float best = 1e9f, lo = 1e9f, hi = -1e9f;
    for (const Pose& h : host_poses) {
      if (h.slot != slot || h.ms < from || h.ms > to) continue;
      best = std::min(best, std::hypot(h.x - x, h.y - y, h.z - z));
      lo = std::min(lo, h.x + h.z);
      hi = std::max(hi, h.x + h.z);
    }
    *spread = hi - lo;
    return best;
  };
  int moving = 0;
  for (Peer* p : {vera, dina}) {
    const int own = slot_of(*p);
    const std::vector<Pose> seen = poses(*p);
    ASSERT_FALSE(seen.empty());
    const long long settled = seen.front().ms + 1500;
    int checked = 0, far = 0;
    for (const Pose& s : seen) {
      if (s.slot == own || s.ms < settled) continue;
      float spread = 0.0f;
      const float best = host_at(s.slot, s.ms - 600, s.ms + 100, s.x, s.y, s.z, &spread);
      ++checked;
      moving += spread > 0.5f ? 1 : 0;
      if (best > 0.5f) ++far;
    }
    EXPECT_GT(checked, 20);
    EXPECT_LE(far, checked / 20) << far << " of " << checked << " puppet poses far from the host's";
  }
  EXPECT_GT(moving, 20);  // and teammates were seen on the move, not only standing
  EXPECT_GT(relay->dropped.load(), 0);

  for (Peer* p : peers) p->say("quit");
}

}  // namespace
}  // namespace tez
