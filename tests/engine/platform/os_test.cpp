// The mobile and web-on-phone queries: false on a desktop, forced on by their environment
// variables for tests.
#include "engine/platform/os.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Os, PhoneQueriesFollowTheirEnvironmentVariables) {
  struct Case {
    const char* mobile;  // nullptr: unset
    const char* web_phone;
    bool is_mobile, is_web_phone;
  };
  // Being set is not enough to force a query on: "1", "true" and "yes" count as true, while "0",
  // "2" and "no" count as false. The two variables act independently.
  const Case cases[] = {
      {nullptr, nullptr, false, false}, {"1", nullptr, true, false}, {nullptr, "1", false, true},
      {"0", "", false, false},          {"true", "yes", true, true}, {"2", "no", false, false},
  };
  for (const Case& c : cases) {
    if (c.mobile) setenv("TEZ_FORCE_MOBILE", c.mobile, 1);
    else unsetenv("TEZ_FORCE_MOBILE");
    if (c.web_phone) setenv("TEZ_FORCE_WEB_PHONE", c.web_phone, 1);
    else unsetenv("TEZ_FORCE_WEB_PHONE");
    EXPECT_EQ(eng::Os::is_mobile(), c.is_mobile) << (c.mobile ? c.mobile : "unset");
    EXPECT_EQ(eng::Os::is_web_phone(), c.is_web_phone) << (c.web_phone ? c.web_phone : "unset");
  }
  // The environment belongs to the whole process, so a forced value left here would change what
  // later tests see.
  unsetenv("TEZ_FORCE_MOBILE");
  unsetenv("TEZ_FORCE_WEB_PHONE");
}

TEST(Os, ClocksMoveForward) {
  const std::uint64_t ms = eng::Os::ticks_msec(), us = eng::Os::monotonic_usec();
  while (eng::Os::monotonic_usec() - us < 3000) {
  }
  // The bound is 1 ms below the 3 ms waited, which leaves room for rounding between the two
  // clocks.
  EXPECT_GE(eng::Os::ticks_msec(), ms + 2);
  EXPECT_GE(eng::Os::monotonic_usec(), us + 3000);
}

}  // namespace
