#include "engine/storage/user_data.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/engine/storage/scratch_dir.h"

using eng::UserData;

class UserDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("TEZ_DATA_DIR");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", (scratch / "home").c_str(), 1);
  }
  ScratchDir scratch;
};

TEST_F(UserDataTest, FolderFollowsOverrideThenXdgThenHome) {
  EXPECT_EQ(UserData::data_dir(), scratch / "home" / ".local" / "share" / "tez0");
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(UserData::data_dir(), scratch / "home" / ".local" / "share" / "tez0");
  ::setenv("XDG_DATA_HOME", (scratch / "xdg").c_str(), 1);
  EXPECT_EQ(UserData::data_dir(), scratch / "xdg" / "tez0");
  ::setenv("TEZ_DATA_DIR", (scratch / "override").c_str(), 1);
  EXPECT_EQ(UserData::data_dir(), scratch / "override");
}

TEST_F(UserDataTest, PathOfCreatesTheFolderOnDemand) {
  const std::filesystem::path dir = scratch / "deep" / "er" / "tez0";
  ::setenv("TEZ_DATA_DIR", dir.c_str(), 1);
  ASSERT_FALSE(std::filesystem::exists(dir));
  std::string error;
  EXPECT_EQ(UserData::path_of("save.cfg", &error), dir / "save.cfg") << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  // The file itself is not made.
  EXPECT_FALSE(std::filesystem::exists(dir / "save.cfg"));
}

TEST_F(UserDataTest, PathOfRefusesEscapingNames) {
  ::setenv("TEZ_DATA_DIR", (scratch / "data").c_str(), 1);
  for (const char* name : {"../save.cfg", "/tmp/save.cfg", "a/../../b", ""}) {
    std::string error;
    EXPECT_TRUE(UserData::path_of(name, &error).empty()) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

TEST_F(UserDataTest, FolderThatCannotBeMadeIsReported) {
  ScratchDir::write(scratch / "plain_file", "x");
  ::setenv("TEZ_DATA_DIR", (scratch / "plain_file" / "tez0").c_str(), 1);
  std::string error;
  EXPECT_FALSE(UserData::ensure_data_dir(&error));
  EXPECT_NE(error.find("plain_file"), std::string::npos) << error;
  EXPECT_TRUE(UserData::path_of("save.cfg").empty());
}
