/*
 * Checks how asset names become paths and file contents, and where the asset root is found. Names
 * are relative to the root, and one that leads out of it is refused before anything is read. The
 * root comes from TEZ_ASSET_ROOT when set, which is state of the whole process: the fixture sets
 * it for each test, and the root lookup test has to clear it first.
 */
#include "engine/storage/assets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/engine/storage/scratch_dir.h"

using eng::Assets;

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = scratch / "root";
    std::filesystem::create_directories(root / "shaders");
    ScratchDir::write(root / "shaders" / "sky.glsl", "void main() {}\n");
    // The length is given because the data holds zero bytes; without it the string would end at
    // the first one.
    ScratchDir::write(root / "blob.bin", std::string("\x00\xff\x01\n\x00", 5));
    ScratchDir::write(scratch / "secret.txt", "outside the root");
    ::setenv("TEZ_ASSET_ROOT", root.c_str(), 1);
  }
  ScratchDir scratch;
  std::filesystem::path root;
};

TEST_F(AssetsTest, ReadsFilesUnderTheRoot) {
  EXPECT_EQ(Assets::root(), root);
  EXPECT_TRUE(Assets::exists("shaders/sky.glsl"));
  EXPECT_FALSE(Assets::exists("shaders"));  // a folder is not an asset
  EXPECT_FALSE(Assets::exists("audio/missing.wav"));
  // Doubled slashes and "." parts are folded away before the name is joined to the root.
  EXPECT_EQ(Assets::path("shaders//./sky.glsl"), root / "shaders" / "sky.glsl");
  EXPECT_EQ(Assets::read_text("shaders/sky.glsl").value_or("?"), "void main() {}\n");
  const auto bytes = Assets::read_bytes("blob.bin");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{0x00, 0xff, 0x01, '\n', 0x00}));
  std::string error;
  EXPECT_FALSE(Assets::read_text("audio/missing.wav", &error).has_value());
  EXPECT_NE(error.find("audio/missing.wav"), std::string::npos) << error;
}

TEST_F(AssetsTest, NamesOutsideTheRootAreRefused) {
  // The file is really there, so the refusals below come from the name and not from a missing
  // file.
  ASSERT_TRUE(std::filesystem::exists(root / ".." / "secret.txt"));
  const std::string outside[] = {"../secret.txt", "shaders/../../secret.txt", (scratch / "secret.txt").string(),
                                 "..\\secret.txt", ""};
  for (const std::string& rel : outside) {
    EXPECT_TRUE(Assets::path(rel).empty()) << rel;
    EXPECT_FALSE(Assets::exists(rel)) << rel;
    std::string error;
    EXPECT_FALSE(Assets::read_text(rel, &error).has_value()) << rel;
    EXPECT_FALSE(Assets::read_bytes(rel).has_value()) << rel;
    // The error says "refused", which sets a bad name apart from a file that was not found.
    EXPECT_NE(error.find("refused"), std::string::npos) << rel << ": " << error;
  }
}

// Both fallbacks in one test: they touch the folder beside the test executable.
TEST(AssetsRoot, WithoutOverrideBesideTheExecutableThenSourceTree) {
  ::unsetenv("TEZ_ASSET_ROOT");
  char buffer[4096];
  // readlink adds no terminator, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  ASSERT_GT(n, 0);
  const std::filesystem::path exe_dir = std::filesystem::path(std::string(buffer, n)).parent_path();
  // A leftover "audio" folder would make the executable's own folder count as the root and spoil
  // the first fallback.
  ASSERT_FALSE(std::filesystem::exists(exe_dir / "audio"));
  EXPECT_EQ(Assets::root(), std::filesystem::path(TEZ_SOURCE_DIR));

  std::filesystem::create_directory(exe_dir / "audio");
  // Kept in a variable so that the folder is removed again before the result is checked.
  const std::filesystem::path beside = Assets::root();
  std::filesystem::remove(exe_dir / "audio");
  EXPECT_EQ(beside, exe_dir);
}
