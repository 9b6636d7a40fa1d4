// Name look-ups run aside: a dotted address is known at once, a name answers later without
// holding up the caller, and a forgotten look-up leaves no answer behind.
#include "engine/net/net_name_lookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

std::optional<std::string> wait_for(const eng::NetNameLookup& lookup) {
  for (int i = 0; i < 5000 && lookup.pending(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return lookup.result();
}

TEST(NetNameLookup, AnswersDottedAddressesAtOnceAndNamesLater) {
  eng::NetNameLookup lookup;
  EXPECT_FALSE(lookup.pending());
  EXPECT_FALSE(lookup.result()) << "none started";
  lookup.start("10.0.0.5");
  EXPECT_FALSE(lookup.pending());
  EXPECT_EQ(lookup.result(), "10.0.0.5");
  lookup.start("localhost");
  EXPECT_EQ(lookup.host(), "localhost");
  EXPECT_EQ(wait_for(lookup), "127.0.0.1");
  lookup.start("localhost");
  lookup.cancel();
  EXPECT_FALSE(lookup.pending());
  EXPECT_FALSE(lookup.result());
  EXPECT_EQ(lookup.host(), "");
}

}  // namespace
