// The streams between a real host and a client over loopback: the host streams snapshots of
// every climber every 4th tick and the lit camps once they change, only to clients that hold
// a place; the client's input moves its climber on the host, and its presses act once each.
#include <gtest/gtest.h>

#include "coop/climber_snapshot.h"
#include "coop/remote_input.h"
#include "tests/coop/coop_room_fixture.h"

namespace tez::test {
namespace {

using namespace coop_calls;

// Reads what the climber was fed in each tick, after the network layer fed it.
class FeedProbe : public eng::Node {
 public:
  explicit FeedProbe(Climber* climber) : eng::Node("FeedProbe"), climber(climber) {
    set_physics_process_priority(45);
    set_physics_process(true);
  }
  eng::Handle<Climber> climber;
  int jumps = 0, chalks = 0, clips = 0;
  float move_y = 0.0f;

 protected:
  void _physics_process(double) override {
    const Climber* c = climber.get();
    if (!c) return;
    jumps += c->last_input.jump_pressed ? 1 : 0;
    chalks += c->last_input.chalk_pressed ? 1 : 0;
    clips += c->last_input.clip_pressed ? 1 : 0;
    move_y = c->last_input.move.y;
  }
};

class CoopStreamsLoopbackTest : public CoopRoomFixture {
 protected:
  // Frames and physics ticks together, the peers polled between them.
  void step(int n) {
    for (int i = 0; i < n; ++i) {
      scene.tree.frame(scene.dt());
      scene.ticks(1);
      for (const auto& p : clients) p->poll();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
};

TEST_F(CoopStreamsLoopbackTest, TheHostStreamsToItsClientAndTakesItsInput) {
  ASSERT_EQ(session->begin_host(), CoopNet::Error::OK);
  WirePeer* peer = join_as("Друг");
  ASSERT_EQ(peer->slot, 1);
  WirePeer* stranger = connect_peer();  // connected, never said hello

  struct Heard {
    int snaps = 0, lits = 0;
    std::vector<std::int64_t> ticks;
    std::size_t slots = 0, floats = 0;
  };
  Heard heard, stranger_heard;
  for (auto [p, h] : {std::pair{peer, &heard}, std::pair{stranger, &stranger_heard}}) {
    p->dispatcher.on(H_SNAP, [h](eng::NetPeerId, Tick tick, const std::map<std::int32_t, Floats>& slots, const Floats&) {
      ++h->snaps;
      h->ticks.push_back(tick);
      h->slots = slots.size();
      h->floats = slots.empty() ? 0 : slots.begin()->second.size();
    });
    p->dispatcher.on(H_LIT, [h](eng::NetPeerId, const std::vector<Text>&, std::int32_t) { ++h->lits; });
  }
  session->start_game();
  Climber* remote = session->climber_at(1);
  ASSERT_TRUE(remote);
  FeedProbe* probe = scene.root()->add_child(std::make_unique<FeedProbe>(remote));

  step(300);  // 5 s
  EXPECT_GT(heard.snaps, 60);
  EXPECT_LE(heard.snaps, 76);
  for (std::int64_t t : heard.ticks) EXPECT_EQ(t % CoopStreams::SNAP_EVERY, 0);
  EXPECT_EQ(heard.slots, 2u);
  EXPECT_EQ(heard.floats, static_cast<std::size_t>(ClimberSnapshot::SIZE));
  EXPECT_EQ(heard.lits, 1) << "sent once at the first 120th tick, then only on a change";
  EXPECT_EQ(stranger_heard.snaps + stranger_heard.lits, 0) << "streams go only to places";

  // The client's input: a baseline, then three presses in one packet and the stick forward.
  PressCounters counters;
  ClimbInputFrame idle;
  peer->send(C_INPUT, counters.dict(idle));
  step(10);
  ClimbInputFrame jump, chalk, clip, forward;
  jump.jump_pressed = true;
  chalk.chalk_pressed = true;
  clip.clip_pressed = true;
  forward.move = eng::Vector2(0.0f, 1.0f);
  for (const ClimbInputFrame* f : {&jump, &chalk, &clip, &forward}) counters.count(*f, false);
  for (int i = 0; i < 5; ++i) {
    peer->send(C_INPUT, counters.dict(forward));  // repeated: the presses still act once
    step(2);
  }
  step(10);
  EXPECT_EQ(probe->jumps, 1);
  EXPECT_EQ(probe->chalks, 1);
  EXPECT_EQ(probe->clips, 1);
  EXPECT_FLOAT_EQ(probe->move_y, 1.0f);
  // A second later without input it stands still.
  step(70);
  EXPECT_FLOAT_EQ(probe->move_y, 0.0f);
}

}  // namespace
}  // namespace tez::test
