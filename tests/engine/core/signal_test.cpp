#include "engine/core/signal.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Receiver : eng::Object {};

TEST(Signal, ConnectionDiesWithOwnerOrSignal) {
  eng::Signal<int> s;
  int sum = 0;
  auto owner = std::make_unique<Receiver>();
  s.connect(owner.get(), [&](int v) { sum += v; });
  eng::Connection c = s.connect([&](int v) { sum += 10 * v; });
  s.emit(1);
  EXPECT_EQ(sum, 11);
  owner.reset();
  s.emit(1);
  EXPECT_EQ(sum, 21);
  c.disconnect();
  s.emit(1);
  EXPECT_EQ(sum, 21);
  EXPECT_EQ(s.connection_count(), 0u);
  {
    eng::Signal<> gone;
    c = gone.connect([] {});
  }
  c.disconnect();  // the signal is gone: harmless
  EXPECT_FALSE(c.connected());
}

TEST(Signal, ReentrantEmitDisconnectAndSelfDestruction) {
  auto s = std::make_unique<eng::Signal<>>();
  std::vector<int> log;
  eng::Connection second;
  s->connect([&] {
    log.push_back(1);
    second.disconnect();  // a later handler disconnected mid-emit is not called
    s->connect([&] { log.push_back(3); });  // added mid-emit: runs from the next emit
  });
  second = s->connect([&] { log.push_back(2); });
  s->emit();
  EXPECT_EQ(log, (std::vector<int>{1}));
  log.clear();
  s->emit();
  EXPECT_EQ(log, (std::vector<int>{1, 3}));
  // A handler that destroys the signal itself.
  eng::Signal<>* raw = s.get();
  raw->connect([&] { s.reset(); });
  raw->connect([&] { log.push_back(7); });
  log.clear();
  raw->emit();
  EXPECT_EQ(s, nullptr);
}

}  // namespace
