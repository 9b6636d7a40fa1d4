// Cost of the climbing team's update in one physics tick (handles placed, outputs cleared, the
// link solver), with four members in front of a wall of 3,000 holds. Two loads: every member
// hangs by one hand on rock and holds the next member with the other (four hand links, four
// arms on rock), and four members floating in a ring, each hand on a neighbour (eight hand
// links). Whole ticks run; "team_us" is the time spent in the team's update alone, measured
// between two hooks just before and just after it.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

#include "coop/team.h"
#include "coop/team_handles.h"
#include "player/climber.h"
#include "tests/support/hold_wall.h"
#include "tests/support/physics_scene.h"

namespace {

using eng::Vector3;
using tez::Climber;
using tez::ClimbInputFrame;
using tez::Team;
using tez::TeamHandle;
using tez::TeamHandles;

constexpr float kFace = tez::test::HoldWall::FACE_Z;  // the wall's face, looking along +z

class Hook : public eng::Node {
 public:
  Hook(int priority, std::function<void()> fn) : eng::Node("Hook"), _fn(std::move(fn)) {
    set_physics_process_priority(priority);
    set_physics_process(true);
  }

 protected:
  void _physics_process(double) override { _fn(); }

 private:
  std::function<void()> _fn;
};

struct TeamWall {
  tez::test::PhysicsScene scene;
  Team* team = nullptr;
  std::array<Climber*, 4> climbers{};
  std::chrono::steady_clock::time_point started;
  double team_seconds = 0.0;
  long team_ticks = 0;

  explicit TeamWall(bool ring) {
    tez::test::HoldWall::hold_face(scene.root());
    team = scene.root()->make_child<Team>();
    for (int i = 0; i < 4; ++i) {
      auto made = std::make_unique<Climber>();
      if (ring) made->config.gravity_scale = 0.0f;
      made->set_position(ring ? Vector3(0.55f * (i % 2 == 0 ? -1.0f : 1.0f), 6.0f, 0.55f * (i < 2 ? -1.0f : 1.0f))
                              : Vector3(-1.0f + 0.62f * i, 6.0f - 0.35f * i, kFace + 0.45f));
      climbers[static_cast<std::size_t>(i)] = scene.root()->add_child(std::move(made));
      team->add_member(climbers[static_cast<std::size_t>(i)], i);
    }
    for (int i = 0; i < 4; ++i) {
      Climber* c = climbers[static_cast<std::size_t>(i)];
      Climber* next = climbers[static_cast<std::size_t>((i + 1) % 4)];
      Climber* prev = climbers[static_cast<std::size_t>((i + 3) % 4)];
      if (ring) {
        grip(*c, Climber::RIGHT, *next, TeamHandle::HAND_L);
        grip(*c, Climber::LEFT, *prev, TeamHandle::HAND_R);
      } else {
        // The left hand on the hold above its left shoulder, the right on the next member.
        const Vector3 s = c->get_shoulder_world(Climber::LEFT);
        auto* hold = tez::test::HoldWall::hold(scene.root(), Vector3(s.x, s.y + 0.45f, kFace + 0.06f));
        c->hands[0].attach(hold, hold->global_position(), Vector3(0, 0, 1), 0.68f);
        if (i < 3) grip(*c, Climber::RIGHT, *next, TeamHandle::PACK);
      }
    }
    scene.root()->make_child<Hook>(49, [this] { started = std::chrono::steady_clock::now(); });
    scene.root()->make_child<Hook>(51, [this] {
      team_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      ++team_ticks;
    });
    for (int t = 0; t < 30; ++t) step();
    team_seconds = 0.0;
    team_ticks = 0;
  }

  static void grip(Climber& a, int side, const Climber& b, int part) {
    auto* handles = dynamic_cast<TeamHandles*>(b.handles.get());
    handles->place();
    TeamHandle* h = handles->handle(part);
    a.hands[static_cast<std::size_t>(side)].attach(h, h->global_position(), Vector3(0, 0, 1), 0.68f);
  }

  void step() {
    for (Climber* c : climbers) {
      // Fresh hands: the benchmark hangs far longer than any arm lasts.
      for (auto& h : c->hands) h.reset_fatigue(c->config.hand_max_strength);
      ClimbInputFrame f;
      f.grab_left = c->hands[0].is_gripped();
      f.grab_right = c->hands[1].is_gripped();
      c->push_input(f);
    }
    scene.ticks(1);
  }

  int links() const {
    int n = 0;
    for (const Climber* c : climbers)
      for (const auto& h : c->hands) n += h.is_gripped() && dynamic_cast<const TeamHandle*>(h.body.get()) ? 1 : 0;
    return n;
  }
  int rock_hands() const {
    int n = 0;
    for (const Climber* c : climbers)
      for (const auto& h : c->hands) n += h.is_gripped() && !dynamic_cast<const TeamHandle*>(h.body.get()) ? 1 : 0;
    return n;
  }
};

void run(benchmark::State& state, bool ring) {
  TeamWall wall(ring);
  for (auto _ : state) wall.step();
  state.counters["team_us"] = wall.team_ticks ? 1e6 * wall.team_seconds / static_cast<double>(wall.team_ticks) : 0.0;
  // At the end: the hands still on teammates and on rock.
  state.counters["hand_links"] = wall.links();
  state.counters["rock_hands"] = wall.rock_hands();
}

void BM_TeamTick_HangingChain(benchmark::State& state) { run(state, false); }
void BM_TeamTick_FloatingRing(benchmark::State& state) { run(state, true); }
// 50 s of play each: the floating ring slowly drifts apart over many minutes.
BENCHMARK(BM_TeamTick_HangingChain)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(5);
BENCHMARK(BM_TeamTick_FloatingRing)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(5);

}  // namespace
