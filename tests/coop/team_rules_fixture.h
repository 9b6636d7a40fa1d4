// A climbing team of named, floating climbers (no gravity, no ground, nobody secure) with
// recording receivers on every group the team talks to, and a hand-set millisecond clock.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tests/coop/team_fixture.h"
#include "tests/coop/team_receivers.h"

namespace tez::test {

class RulesScene {
 public:
  static constexpr std::array<const char*, 4> NAMES{"Аня", "Борис", "Вера", "Глеб"};

  // Members in slots 0.. at x = 0, 2, 4, 6 and y = 5; the authority or a client.
  explicit RulesScene(int members = 3, bool authority = true) {
    team().authority = authority;
    team().clock_msec = [this] { return now_ms; };
    hud = s.scene.root()->make_child<HudRecorder>();
    net = s.scene.root()->make_child<NetRecorder>();
    team_hud = s.scene.root()->make_child<TeamHudRecorder>();
    for (int i = 0; i < members; ++i) {
      Climber* c = s.climber(eng::Vector3(2.0f * static_cast<float>(i), 5.0f, 0.0f), 0.0f, 0.0f);
      c->player_name = NAMES[static_cast<std::size_t>(i)];
      s.team->add_member(c, i);
      m[static_cast<std::size_t>(i)] = c;
    }
  }

  Team& team() { return *s.team; }
  Climber& at(int slot) { return *m[static_cast<std::size_t>(slot)]; }

  // a's hand takes a part of b's handles and a reports the grip.
  void grab(int a, int b, int part, int side = Climber::RIGHT) {
    TeamScene::grip(at(a), side, at(b), part);
    at(a).hand_gripped.emit(side, at(a).hands[static_cast<std::size_t>(side)].anchor_world);
  }

  TeamScene s;
  HudRecorder* hud = nullptr;
  NetRecorder* net = nullptr;
  TeamHudRecorder* team_hud = nullptr;
  std::array<Climber*, 4> m{};
  std::uint64_t now_ms = 100000;
};

}  // namespace tez::test
