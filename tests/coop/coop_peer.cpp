// A headless player of a network climb for process tests: the whole game without window, GL or
// sound, either opening a room or joining one by address, its own player driven by a scripted
// input track. It takes commands on stdin, one a line ("start" and "light" on a host: begin the
// climb, light the first unlit camp; "leave" on a client; "quit"), and ends at the end of its
// input. It prints one line per event and pose sample on stdout:
//   ready <port>                 the room is open (host) or the join was sent (client)
//   started                      the host began the climb
//   slot <n>                     this player's place
//   roster <count> <filled 0..3> every roster change, e.g. "roster 3 1110"
//   ended <reason>               the connection ended for good
//   lit <camp>                   a camp fire burns here
//   pose <ms> <slot> <x> <y> <z> a climber's place, <ms> on the machine's monotonic clock
//
//   coop_peer host <port> <discovery port> [track]
//   coop_peer client <host port> <name> [track]
// A track is "action:from:to,..." in seconds since the climb began here, e.g.
// "move_forward:1:3,jump:2:2.1".
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "coop/coop_net.h"
#include "coop/coop_session.h"
#include "engine/input/input.h"
#include "engine/platform/main_loop.h"
#include "engine/scene/scene_tree.h"
#include "game/game_flow.h"
#include "player/climber.h"
#include "tests/coop/headless_game.h"
#include "world/campfire.h"

namespace {

struct Press {
  std::string action;
  double from = 0.0, to = 0.0;
};

std::vector<Press> read_track(const char* text) {
  std::vector<Press> track;
  std::string all = text ? text : "";
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find(',', at);
    if (end == std::string::npos) end = all.size();
    const std::string item = all.substr(at, end - at);
    const std::size_t a = item.find(':'), b = item.rfind(':');
    if (a != std::string::npos && b != a)
      track.push_back({item.substr(0, a), std::atof(item.substr(a + 1, b - a - 1).c_str()), std::atof(item.substr(b + 1).c_str())});
    at = end + 1;
  }
  return track;
}

long long now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: coop_peer host <port> <discovery port> [track] | client <port> <name> [track]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
  const bool host = std::string(argv[1]) == "host";
  const int port = std::atoi(argv[2]);
  const std::vector<Press> track = read_track(argc > 4 ? argv[4] : nullptr);

  eng::SceneTree tree;
  eng::MainLoop* loop = tez::build_headless_game(tree);
  auto* input = tree.service<eng::Input>();
  const double dt = tree.physics_dt();
  for (int i = 0; i < 10; ++i) loop->iterate(dt);

  auto* flow = tez::GameFlow::get_active();
  tez::CoopSession* session = flow ? flow->coop() : nullptr;
  if (!session) {
    std::printf("ended no session\n");
    return 1;
  }
  flow->start_new();
  for (int i = 0; i < 60; ++i) loop->iterate(dt);

  tez::CoopNet* net = session->_ensure_net();
  net->settings.bind_ip = "127.0.0.1";
  net->settings.beacon_ip = "127.255.255.255";
  net->ended.connect([](const std::string& reason) { std::printf("ended %s\n", reason.c_str()); });
  session->changed.connect([session] {
    std::string filled;
    for (int s = 0; s < tez::CoopSession::MAX; ++s) filled += session->is_filled(s) ? '1' : '0';
    std::printf("roster %d %s\n", session->count(), filled.c_str());
  });
  tez::CoopNet::Error err;
  if (host) {
    net->settings.port = port;
    net->settings.discovery_port = std::atoi(argv[3]);
    err = session->begin_host();
  } else {
    session->player_name = argv[3];
    err = session->begin_client_address("127.0.0.1", port);
  }
  if (err != tez::CoopNet::Error::OK) {
    std::printf("ended open failed %d\n", static_cast<int>(err));
    return 1;
  }
  std::printf("ready %d\n", net->port);

  std::vector<std::string> lit_seen;
  for (tez::Campfire* f : flow->fires())
    if (f->lit) lit_seen.push_back(f->camp_id);
  int said_slot = -2;
  long long climb_t0 = -1;
  std::string commands;
  for (long tick = 0;; ++tick) {
    char buf[256];
    const ssize_t got = ::read(0, buf, sizeof buf);
    if (got == 0) break;
    if (got > 0) commands.append(buf, static_cast<std::size_t>(got));
    bool quit = false;
    for (std::size_t nl; (nl = commands.find('\n')) != std::string::npos;) {
      const std::string cmd = commands.substr(0, nl);
      commands.erase(0, nl + 1);
      if (cmd == "quit") quit = true;
      if (cmd == "leave" && !host) {
        session->leave();
        std::printf("left\n");
      }
      if (cmd == "start" && host) {
        session->start_game();
        std::printf("started\n");
      }
      if (cmd == "light" && host)
        for (tez::Campfire* f : flow->fires())
          if (!f->lit) {
            f->set_lit(true);
            break;
          }
    }
    if (quit) break;
    if (session->in_game && climb_t0 < 0) climb_t0 = now_ms();
    const double t = climb_t0 < 0 ? -1.0 : (now_ms() - climb_t0) / 1000.0;
    for (const Press& p : track) {
      if (t >= p.from && t < p.to && !input->is_action_pressed(p.action)) input->action_press(p.action);
      if (t >= p.to && input->is_action_pressed(p.action)) input->action_release(p.action);
    }
    const long long before = now_ms();
    loop->iterate(dt);
    if (session->local_slot != said_slot && session->is_filled(session->local_slot)) {
      said_slot = session->local_slot;
      std::printf("slot %d\n", said_slot);
    }
    if (tick % 15 == 0) {
      for (tez::Campfire* f : flow->fires())
        if (f->lit && std::find(lit_seen.begin(), lit_seen.end(), f->camp_id) == lit_seen.end()) {
          lit_seen.push_back(f->camp_id);
          std::printf("lit %s\n", f->camp_id.c_str());
        }
    }
    if (tick % 6 == 0 && session->in_game) {
      for (int s = 0; s < tez::CoopSession::MAX; ++s)
        if (const tez::Climber* c = session->climber_at(s)) {
          const eng::Vector3 p = c->global_position();
          std::printf("pose %lld %d %.3f %.3f %.3f\n", now_ms(), s, p.x, p.y, p.z);
        }
    }
    // Real time: the peers and the relay keep their own clocks.
    const long long spent = now_ms() - before;
    const long long want = static_cast<long long>(dt * 1000.0);
    if (spent < want) {
      timespec nap{0, static_cast<long>((want - spent) * 1000000)};
      nanosleep(&nap, nullptr);
    }
  }
  std::printf("bye\n");
  return 0;
}
