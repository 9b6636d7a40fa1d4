/*
 * Checks where UserData places its folder, when it creates it and which leftovers it removes. The
 * fixture points HOME into a scratch folder and clears the two overriding variables, then each
 * test sets what it needs before calling UserData. The expected paths are thus built from the
 * scratch folder, and the scratch folder's destructor clears up whatever was made.
 */
#include "engine/storage/user_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <system_error>

#include "tests/engine/storage/scratch_dir.h"

using eng::UserData;

class UserDataTest : public ::testing::Test {
 protected:
  // The home folder is only named, not created, so a test can tell whether UserData made it.
  // Clearing the variables keeps the caller's environment out of the results and undoes what an
  // earlier test in the same process set.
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
  // A relative XDG_DATA_HOME is passed over, so the answer is still the one under HOME.
  EXPECT_EQ(UserData::data_dir(), scratch / "home" / ".local" / "share" / "tez0");
  ::setenv("XDG_DATA_HOME", (scratch / "xdg").c_str(), 1);
  EXPECT_EQ(UserData::data_dir(), scratch / "xdg" / "tez0");
  ::setenv("TEZ_DATA_DIR", (scratch / "override").c_str(), 1);
  // The override is the folder itself: no "tez0" is appended, unlike under XDG_DATA_HOME.
  EXPECT_EQ(UserData::data_dir(), scratch / "override");
}

TEST_F(UserDataTest, ReadingCreatesNothingAndWritingCreatesTheFolder) {
  const std::filesystem::path dir = scratch / "deep" / "er" / "tez0";
  ::setenv("TEZ_DATA_DIR", dir.c_str(), 1);
  std::string error;
  EXPECT_EQ(UserData::path_of("save.cfg", &error), dir / "save.cfg") << error;
  // The topmost new component is checked, so even a partly created path would be noticed.
  EXPECT_FALSE(std::filesystem::exists(scratch / "deep")) << "reading made a folder";
  EXPECT_EQ(UserData::path_for_writing("save.cfg", &error), dir / "save.cfg") << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  // The file itself is not made.
  EXPECT_FALSE(std::filesystem::exists(dir / "save.cfg"));
  // Nor is the home folder's, when that is where the folder lives.
  ::unsetenv("TEZ_DATA_DIR");
  EXPECT_FALSE(UserData::path_of("settings.cfg").empty());
  EXPECT_FALSE(std::filesystem::exists(scratch / "home"));
}

TEST_F(UserDataTest, OpeningTheFolderRemovesOnlyOurOwnStaleTemporaryFiles) {
  const std::filesystem::path dir = scratch / "data";
  ::setenv("TEZ_DATA_DIR", dir.c_str(), 1);
  std::filesystem::create_directories(dir);
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
  struct Case {
    const char* name;
    bool old;
    bool removed;
  };
  const Case cases[] = {
      {".save.cfg.tmp-a1B2c3", true, true},        // a save killed mid-write
      {".settings.cfg.tmp-XyZ789", true, true},
      {".save.cfg.tmp-q9w8e7", false, false},      // a write that may still be running
      {"save.cfg", true, false},                    // the save itself
      {"save.cfg.tmp-a1B2c3", true, false},         // not hidden: not ours
      {".save.cfg.tmp-a1B2", true, false},          // too short a suffix
      {".save.cfg.bak", true, false},
  };
  for (const Case& k : cases) {
    ScratchDir::write(dir / k.name, "x");
    // The time is set after the write, since writing stamps the file with the current time.
    if (k.old) std::filesystem::last_write_time(dir / k.name, old);
  }
  std::string error;
  // Asking for a writing path is what triggers the cleanup; the returned path itself matters only
  // as a sign of success.
  ASSERT_FALSE(UserData::path_for_writing("save.cfg", &error).empty()) << error;
  for (const Case& k : cases) EXPECT_EQ(std::filesystem::exists(dir / k.name), !k.removed) << k.name;
}

TEST_F(UserDataTest, PathOfRefusesEscapingNames) {
  ::setenv("TEZ_DATA_DIR", (scratch / "data").c_str(), 1);
  for (const char* name : {"../save.cfg", "/tmp/save.cfg", "a/../../b", ""}) {
    std::string error;
    EXPECT_TRUE(UserData::path_of(name, &error).empty()) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

TEST_F(UserDataTest, FolderThatCannotBeMadeIsReportedWithItsPathAndTheReason) {
  // A plain file in the parent's place makes folder creation fail for every user, whereas
  // permission bits would not stop root.
  ScratchDir::write(scratch / "plain_file", "x");
  const std::filesystem::path dir = scratch / "plain_file" / "tez0";
  ::setenv("TEZ_DATA_DIR", dir.c_str(), 1);
  std::string error;
  EXPECT_FALSE(UserData::ensure_data_dir(&error));
  EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
  // The expected text is taken from the standard library, so the check does not hard-code the
  // platform's wording.
  EXPECT_NE(error.find(std::make_error_code(std::errc::not_a_directory).message()), std::string::npos) << error;
  // Without this the last check could pass on the message left by ensure_data_dir.
  error.clear();
  EXPECT_TRUE(UserData::path_for_writing("save.cfg", &error).empty());
  EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
}
