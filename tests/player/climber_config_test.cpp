/*
 * Checks the field table of ClimberConfig from three sides: access by name, section order with
 * default values, and agreement with the gear catalogue. The tests walk FIELDS, whose entries pair
 * a name and a section with a member pointer, and compare what get and set do by name with the
 * member itself. GEAR_KEYS is then held against both the config and the modifiers of the gear
 * items, so a key renamed in just one of these places fails a test.
 */
#include "player/climber_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/gear_catalog.h"

namespace tez {
namespace {

TEST(ClimberConfig, EveryFieldIsReachableByItsOwnName) {
  EXPECT_EQ(ClimberConfig::FIELDS.size(), 94u);
  std::set<std::string> names;
  for (const ClimberConfig::Field& f : ClimberConfig::FIELDS) {
    // insert reports false for a name already seen, so two entries sharing one name fail here.
    EXPECT_TRUE(names.insert(std::string(f.name)).second) << f.name;
    EXPECT_GE(f.section, 0);
    EXPECT_LT(f.section, 12);
  }
  // Writing one field by name changes that field and no other (a crossed member pointer
  // would show here).
  for (const ClimberConfig::Field& f : ClimberConfig::FIELDS) {
    ClimberConfig c;
    const ClimberConfig defaults;
    ASSERT_TRUE(c.set(f.name, 1234.5f)) << f.name;
    EXPECT_EQ(c.*(f.member), 1234.5f) << f.name;
    EXPECT_EQ(c.get(f.name), 1234.5f) << f.name;
    for (const ClimberConfig::Field& other : ClimberConfig::FIELDS) {
      if (other.name == f.name) continue;
      EXPECT_EQ(c.*(other.member), defaults.*(other.member)) << f.name << " / " << other.name;
    }
    // rope_iterations is an integer kept outside FIELDS, so the loop above can't cover it; it must
    // stay at its default 4 whichever field is written.
    EXPECT_EQ(c.rope_iterations, 4);
  }
  ClimberConfig c;
  EXPECT_EQ(c.get("rope_iterations"), 4.0f);
  EXPECT_TRUE(c.set("rope_iterations", 6.0f));
  EXPECT_EQ(c.rope_iterations, 6);
  // NaN has no integer value, so the write is refused.
  EXPECT_FALSE(c.set("rope_iterations", std::nanf("")));
  EXPECT_FALSE(c.get("no_such_key").has_value());
  EXPECT_FALSE(c.set("no_such_key", 1.0f));
}

TEST(ClimberConfig, SectionsStartWhereTheRecordSaysAndDefaultsHold) {
  // Fields come in record order, so section numbers never go down.
  int last = 0;
  for (const ClimberConfig::Field& f : ClimberConfig::FIELDS) {
    EXPECT_GE(f.section, last) << f.name;
    last = f.section;
  }
  EXPECT_EQ(last, 11);
  const ClimberConfig c;
  EXPECT_EQ(c.mass, 55.0f);
  EXPECT_EQ(c.kill_height, -30.0f);
  EXPECT_EQ(c.hand_max_strength, 100.0f);
  EXPECT_EQ(c.rope_max_length, 45.0f);
  EXPECT_EQ(c.clip_radius, 1.5f);
  EXPECT_EQ(c.wet_chalk_wash, 1.0f);
  EXPECT_EQ(ClimberConfig::SECTIONS.front(), "Тело");
  EXPECT_EQ(ClimberConfig::SECTIONS.back(), "Снаряжение");
}

TEST(ClimberConfig, GearKeysMatchTheCatalogModifiers) {
  const ClimberConfig c;
  for (std::string_view key : ClimberConfig::GEAR_KEYS) EXPECT_TRUE(c.get(key).has_value()) << key;
  for (std::string_view key : ClimberConfig::GEAR_ABSOLUTE) {
    EXPECT_NE(std::find(ClimberConfig::GEAR_KEYS.begin(), ClimberConfig::GEAR_KEYS.end(), key),
              ClimberConfig::GEAR_KEYS.end());
  }
  EXPECT_TRUE(ClimberConfig::is_gear_absolute("clip_radius"));
  EXPECT_FALSE(ClimberConfig::is_gear_absolute("chalk_time"));
  // Every modifier any item carries names one of the gear keys, and together they cover all.
  std::set<std::string_view> modded;
  for (const GearItem& it : GearCatalog::ITEMS) {
    for (const GearMod& m : it.mods) {
      EXPECT_NE(std::find(ClimberConfig::GEAR_KEYS.begin(), ClimberConfig::GEAR_KEYS.end(), m.key),
                ClimberConfig::GEAR_KEYS.end())
          << m.key;
      modded.insert(m.key);
    }
  }
  // Each modifier key was looked up in GEAR_KEYS above, so equal counts mean no gear key is left
  // without an item that uses it.
  EXPECT_EQ(modded.size(), ClimberConfig::GEAR_KEYS.size());
}

}  // namespace
}  // namespace tez
