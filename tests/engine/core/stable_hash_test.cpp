#include "engine/core/stable_hash.h"

#include <gtest/gtest.h>

TEST(StableHash, FixedValues) {
  // Published FNV-1a 64 vectors, plus a Cyrillic id hashed over its UTF-8 bytes: these values
  // must never change, saves and peers depend on them.
  struct Case {
    const char* text;
    std::uint64_t hash;
    std::uint32_t hash32;
  };
  const Case cases[] = {
      {"", 0xcbf29ce484222325ULL, 0x4fd0bfc1u},
      {"a", 0xaf63dc4c8601ec8cULL, 0x296230c0u},
      {"foobar", 0x85944171f73967e8ULL, 0x72ad2699u},
      {"Лагерь 3", 0x26033dc383d4d417ULL, 0xa5d7e9d4u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eng::stable_hash(c.text), c.hash) << c.text;
    EXPECT_EQ(eng::stable_hash32(c.text), c.hash32) << c.text;
  }
  static_assert(eng::stable_hash("foobar") == 0x85944171f73967e8ULL);
  EXPECT_EQ(eng::stable_hash("bar", eng::stable_hash("foo")), eng::stable_hash("foobar"));
}
