/*
 * Checks a TOML-backed settings store: typed values grouped in ordered sections, written to and
 * read from disk. The main promises are that what is saved loads back the same and in the same
 * order, and that a file which cannot be parsed is reported with line and column, leaves the
 * object empty and is moved aside before a save replaces it. A failed save must leave the old file
 * as it was. The last test mutates a sample text many times to check the parse and rewrite rules
 * on damaged input.
 */
#include "engine/storage/config_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "tests/engine/storage/scratch_dir.h"

using eng::ConfigFile;
using eng::ConfigValue;
using eng::StringDict;
using Status = ConfigFile::LoadStatus;

namespace {

// A save of the game's shape, with texts that stress the writer.
ConfigFile sample_save() {
  ConfigFile c;
  c.set_int("meta", "version", 1);
  c.set_string_list("progress", "lit_camps", {"t2", "t1", "Лагерь «Север»"});
  c.set_string("progress", "last_camp", "t1");
  c.set_float("progress", "run_time", 1234.5678);
  c.set_bool("progress", "climbing", true);
  c.set_bool("progress", "run_hard", false);
  c.set_string_list("finds", "found", {});
  c.set_string_list("finds", "team_found", {"say \"hi\"", "back\\slash", "new\nline"});
  // The dictionary carries an empty value as well, which must come back as a present key and not
  // vanish.
  c.set_string_dict("wardrobe", "equipped", {{"hat", "hat_top"}, {"jacket", "Куртка \"Альпы\""}, {"boots", ""}});
  c.set_int("records", "summits", 12);
  // 0.1 has no exact binary form, so the writer must print enough digits for the same double to be
  // read back.
  c.set_float("records", "best_time", 0.1);
  c.set_int("settings", "difficulty", -1);
  return c;
}

// Getters without a default return an optional, so each comparison fails both on a wrong value and
// on a missing or mistyped key. Floats are compared exactly on purpose.
void expect_sample(const ConfigFile& c) {
  EXPECT_EQ(c.get_int("meta", "version"), 1);
  EXPECT_EQ(c.get_string_list("progress", "lit_camps"), (std::vector<std::string>{"t2", "t1", "Лагерь «Север»"}));
  EXPECT_EQ(c.get_string("progress", "last_camp"), "t1");
  EXPECT_EQ(c.get_float("progress", "run_time"), 1234.5678);
  EXPECT_EQ(c.get_bool("progress", "climbing"), true);
  EXPECT_EQ(c.get_bool("progress", "run_hard"), false);
  EXPECT_EQ(c.get_string_list("finds", "found"), std::vector<std::string>{});
  EXPECT_EQ(c.get_string_list("finds", "team_found"),
            (std::vector<std::string>{"say \"hi\"", "back\\slash", "new\nline"}));
  EXPECT_EQ(c.get_string_dict("wardrobe", "equipped"),
            (StringDict{{"hat", "hat_top"}, {"jacket", "Куртка \"Альпы\""}, {"boots", ""}}));
  EXPECT_EQ(c.get_int("records", "summits"), 12);
  EXPECT_EQ(c.get_float("records", "best_time"), 0.1);
  EXPECT_EQ(c.get_int("settings", "difficulty"), -1);
}

class ConfigFileTest : public ::testing::Test {
 protected:
  // The file does not exist until a test creates it; the scratch folder around it is shared with
  // the other paths a test makes.
  std::filesystem::path file() const { return scratch / "save.cfg"; }
  ScratchDir scratch;
};

}  // namespace

TEST_F(ConfigFileTest, EveryTypeRoundTripsThroughTheFile) {
  const ConfigFile written = sample_save();
  const ConfigFile::SaveResult saved = written.save(file());
  ASSERT_TRUE(saved.ok) << saved.error;
  // There was no earlier file, so nothing had to be moved aside.
  EXPECT_TRUE(saved.moved_aside.empty());
  // Cyrillic is stored as UTF-8, not escaped.
  EXPECT_NE(ScratchDir::read(file()).find("Лагерь «Север»"), std::string::npos);

  ConfigFile read;
  const ConfigFile::LoadResult loaded = read.load(file());
  ASSERT_EQ(loaded.status, Status::OK) << loaded.error;
  expect_sample(read);
  // Comparing the texts also covers what the getters do not show, such as the order of sections
  // and keys.
  EXPECT_EQ(read.to_text(), written.to_text());
}

TEST_F(ConfigFileTest, SectionsAndKeysKeepTheOrderWritten) {
  ConfigFile c;
  c.set_int("settings", "zeta", 1);
  c.set_int("settings", "alpha", 2);
  c.set_int("meta", "version", 1);
  // The section is reopened after another one was started; the key joins the existing "settings"
  // and no second section appears.
  c.set_int("settings", "mid", 3);
  c.set_int("settings", "zeta", 9);  // rewriting keeps the place
  ASSERT_TRUE(c.save(file()).ok);
  ConfigFile back;
  ASSERT_EQ(back.load(file()).status, Status::OK);
  EXPECT_EQ(back.sections(), (std::vector<std::string>{"settings", "meta"}));
  EXPECT_EQ(back.keys("settings"), (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_EQ(back.get_int("settings", "zeta"), 9);
  const StringDict order = {{"z", "1"}, {"b", "2"}, {"y", "3"}};
  back.set_string_dict("meta", "dict", order);
  ASSERT_TRUE(back.save(file()).ok);
  ASSERT_EQ(back.load(file()).status, Status::OK);
  EXPECT_EQ(back.get_string_dict("meta", "dict"), order);
}

// Covers forms the writer need not produce itself: comments, a trailing comma, literal strings, a
// date and a dotted header.
TEST_F(ConfigFileTest, HandWrittenFileKeepsItsOrderAndForms) {
  const char* text =
      "top = \"before any section\"\n"
      "[zz]\n"
      "b = 1\n"
      "a = 2 # comment\n"
      "[aa]\n"
      "when = 1979-05-27T07:32:00Z\n"
      "list = [\n  \"x\",\n  \"y\",\n]\n"
      "[wardrobe.equipped]\n"
      "hat = \"hat_top\"\n"
      "boots = \"boots_red\"\n"
      "[wardrobe]\n"
      "seen = ['lit\"eral', \"x\"]\n";
  ConfigFile c;
  const ConfigFile::LoadResult r = c.parse(text);
  ASSERT_EQ(r.status, Status::OK) << r.error;
  // Keys ahead of any header live in the section with the empty name. [wardrobe.equipped] makes no
  // section of its own but opens "wardrobe", which takes its place from that first mention.
  EXPECT_EQ(c.sections(), (std::vector<std::string>{"", "zz", "aa", "wardrobe"}));
  EXPECT_EQ(c.get_string_list("wardrobe", "seen"), (std::vector<std::string>{"lit\"eral", "x"}));
  EXPECT_EQ(c.keys("zz"), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(c.get_string("", "top"), "before any section");
  EXPECT_EQ(c.get_string_list("aa", "list"), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(c.get_string_dict("wardrobe", "equipped"), (StringDict{{"hat", "hat_top"}, {"boots", "boots_red"}}));
  // The sub-table counts as a key of "wardrobe", and comes first because its header stood above
  // the plain one.
  EXPECT_EQ(c.keys("wardrobe"), (std::vector<std::string>{"equipped", "seen"}));
  ASSERT_NE(c.get_raw("aa", "when"), nullptr);
  // A date has no typed getter here, but it is kept as a raw value so that a save does not lose
  // it.
  EXPECT_EQ(c.get_raw("aa", "when")->kind(), ConfigValue::Kind::OTHER);
  // Written back in our own form, it reads the same.
  ConfigFile again;
  ASSERT_EQ(again.parse(c.to_text()).status, Status::OK) << c.to_text();
  EXPECT_EQ(again.to_text(), c.to_text());
  EXPECT_EQ(*again.get_raw("aa", "when"), *c.get_raw("aa", "when"));
}

TEST_F(ConfigFileTest, MissingAndUnreadableFilesAreTold) {
  ConfigFile c;
  // Set beforehand to show that load drops the old content even when there is no file to read.
  c.set_int("x", "y", 1);
  ConfigFile::LoadResult r = c.load(file());
  EXPECT_EQ(r.status, Status::MISSING);
  // No file is the normal state before the first save, so it counts as ok, unlike a file that
  // exists and cannot be read.
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(c.empty());

  ScratchDir::write(scratch / "plain", "x");
  // A plain file stands where a folder is needed, so nothing can exist below it: that is reported
  // as missing too.
  EXPECT_EQ(c.load(scratch / "plain" / "save.cfg").status, Status::MISSING);

  // A folder at the path exists but cannot be read as a file, which gives the other status.
  std::filesystem::create_directory(file());
  r = c.load(file());
  EXPECT_EQ(r.status, Status::UNREADABLE);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("save.cfg"), std::string::npos) << r.error;
}

TEST_F(ConfigFileTest, BrokenFilesReportWhereParsingStopped) {
  const std::string good = sample_save().to_text();
  // Cuts inside a string of the "lit_camps" list, so the text ends with quote and bracket still
  // open.
  const std::size_t cut = good.find("Север");
  ASSERT_NE(cut, std::string::npos);
  const int cut_line = 1 + static_cast<int>(std::count(good.begin(), good.begin() + cut, '\n'));
  const struct {
    const char* name;
    std::string text;
    int line;  // 0: any line
  } cases[] = {
      {"truncated in a string", good.substr(0, cut), cut_line},
      {"truncated in a header", "[meta]\nversion = 1\n[prog", 3},
      {"garbage bytes", std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16), 1},
      {"unterminated list", "[a]\nk = [\"x\", \"y\"\n", 0},
      {"repeated key", "[a]\nk = 1\nk = 2\n", 3},
      {"value missing", "[a]\n\nk = \n", 3},
  };
  for (const auto& c : cases) {
    ConfigFile cfg;
    ScratchDir::write(file(), c.text);
    const ConfigFile::LoadResult r = cfg.load(file());
    EXPECT_EQ(r.status, Status::CORRUPT) << c.name;
    EXPECT_FALSE(r.ok()) << c.name;
    // Nothing read before the error is kept: "version = 1" parses well in the truncated header
    // case, and still the result is empty.
    EXPECT_TRUE(cfg.empty()) << c.name;
    EXPECT_GE(r.line, 1) << c.name;
    EXPECT_GE(r.column, 1) << c.name;
    if (c.line) {
      EXPECT_EQ(r.line, c.line) << c.name << ": " << r.error;
    }
    const std::string where = file().string() + ":" + std::to_string(r.line) + ":" + std::to_string(r.column) + ": ";
    // rfind with position 0 looks only at the start, so the message must begin with
    // "path:line:column: ". The size check after it makes sure that a reason follows.
    EXPECT_EQ(r.error.rfind(where, 0), 0u) << c.name << ": " << r.error;
    EXPECT_GT(r.error.size(), where.size()) << c.name;
  }
}

// Non-ASCII text is fine in strings and comments of every form, and refused with a place
// elsewhere, where it is not TOML.
TEST(ConfigFileText, NonAsciiOnlyInStringsAndComments) {
  // Line and column are used only by the refused cases. Both count from 1, and columns count
  // characters: in b = "x"Ж the closing quote is column 7 and the letter 8.
  const struct {
    const char* text;
    bool ok;
    int line;
    int column;
  } cases[] = {
      {"# Сохранение\n[a] # «комментарий»\nb = \"Ж\" # ещё\nc = 'Ж'\nd = \"\"\"\nЖ\"\"\"\ne = '''Ж\n'''\n", true, 0, 0},
      {"\xEF\xBB\xBF[a]\nb = \"Ж\"\n", true, 0, 0},
      {"[a]\nd = \"\"\"\\\n  x Ж\"\"\"\n", true, 0, 0},
      {"[a]\nd = \"\"\"Ж\"\"\"\"\ne = 1\n", true, 0, 0},
      // Text right after a line-ending backslash (the parser's white-space test once failed here).
      {"[a]\nd = \"\"\"x\\\n   Жаль\"\"\"\n", true, 0, 0},
      {"[a]\nb = Ж\n", false, 2, 5},
      {"[a]\nb = trЖ\n", false, 2, 7},
      {"[a]\nb = \"x\"Ж\n", false, 2, 8},
      {"[a]\nЖ = 1\n", false, 2, 1},
      {"[a]\nd = \"\"\"x\\Ж\"\"\"\n", false, 2, 10},
      {"[a]\nd = \"\"\"x\\  Жаль\"\"\"\n", false, 2, 12},
      // The parser's own earlier error wins over a later refusal.
      {"[a\nb = Ж\n", false, 1, 3},
  };
  for (const auto& c : cases) {
    ConfigFile cfg;
    // parse reads from memory; the second argument is the name shown in messages.
    const ConfigFile::LoadResult r = cfg.parse(c.text, "t.cfg");
    EXPECT_EQ(r.ok(), c.ok) << c.text << "\n" << r.error;
    if (!c.ok) {
      EXPECT_EQ(r.line, c.line) << c.text << "\n" << r.error;
      EXPECT_EQ(r.column, c.column) << c.text << "\n" << r.error;
    }
  }
  ConfigFile cfg;
  ASSERT_TRUE(cfg.parse(cases[0].text).ok());
  // TOML drops a newline directly after the opening triple quotes, so the value is the letter
  // alone. The one before the closing quotes is content and stays in "e".
  EXPECT_EQ(cfg.get_string("a", "d"), "Ж");
  EXPECT_EQ(cfg.get_string("a", "e"), "Ж\n");
  ASSERT_TRUE(cfg.parse(cases[4].text).ok());
  // The backslash at the line end swallows the newline and the three spaces, which joins both
  // parts.
  EXPECT_EQ(cfg.get_string("a", "d"), "xЖаль");
}

TEST_F(ConfigFileTest, BrokenFileIsMovedAsideBeforeItIsReplaced) {
  // Ends in the middle of a string, as a write cut short would leave it.
  const std::string first_bad = "[progress]\nlit_camps = [\"t1\", \"t";
  ScratchDir::write(file(), first_bad);
  ConfigFile c;
  ASSERT_EQ(c.load(file()).status, Status::CORRUPT);

  // The game plays on defaults and later saves: the broken file survives beside.
  c.set_string("progress", "last_camp", "base");
  // save looks at the file on disk before replacing it: one that does not parse is first renamed
  // to the ".bad" path, and the result tells where it went.
  const ConfigFile::SaveResult saved = c.save(file());
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_EQ(saved.moved_aside, ConfigFile::bad_path_of(file()));
  EXPECT_EQ(ScratchDir::read(scratch / "save.cfg.bad"), first_bad);
  ConfigFile back;
  ASSERT_EQ(back.load(file()).status, Status::OK);
  EXPECT_EQ(back.get_string("progress", "last_camp"), "base");

  // A good file is simply replaced: nothing more is moved.
  EXPECT_TRUE(c.save(file()).moved_aside.empty());
  EXPECT_EQ(scratch.listing(), (std::vector<std::string>{"save.cfg", "save.cfg.bad"}));

  // A second breakage: the latest is ".bad", the one before ".bad.1".
  const std::string second_bad = "garbage \x01\x02";
  ScratchDir::write(file(), second_bad);
  // The existing ".bad" has to be shifted to ".bad.1" first; otherwise the new rename would
  // overwrite it.
  ASSERT_TRUE(c.save(file()).ok);
  EXPECT_EQ(ScratchDir::read(scratch / "save.cfg.bad"), second_bad);
  EXPECT_EQ(ScratchDir::read(scratch / "save.cfg.bad.1"), first_bad);
  EXPECT_EQ(scratch.listing(), (std::vector<std::string>{"save.cfg", "save.cfg.bad", "save.cfg.bad.1"}));
}

TEST_F(ConfigFileTest, BrokenFileIsNeverOverwrittenWhenItCannotBeMoved) {
  const std::string broken = "[a\n";
  ScratchDir::write(file(), broken);
  ScratchDir::write(scratch / "save.cfg.bad", "older");
  // ".bad.1" is a folder with something in it: the older ".bad" cannot be shifted there.
  std::filesystem::create_directories(scratch / "save.cfg.bad.1" / "x");
  // Every step depends on the one before: the older copy cannot move, so the broken file cannot
  // take its place, so the save gives up and changes neither.
  const ConfigFile::SaveResult saved = sample_save().save(file());
  EXPECT_FALSE(saved.ok);
  EXPECT_FALSE(saved.error.empty());
  EXPECT_EQ(ScratchDir::read(file()), broken);
  EXPECT_EQ(ScratchDir::read(scratch / "save.cfg.bad"), "older");
}

TEST_F(ConfigFileTest, WriteLeavesNoTemporaryFile) {
  ASSERT_TRUE(sample_save().save(file()).ok);
  // The second save replaces an existing file, the first creates it; neither may leave anything
  // beside it.
  ASSERT_TRUE(sample_save().save(file()).ok);
  EXPECT_EQ(scratch.listing(), std::vector<std::string>{"save.cfg"});
}

TEST_F(ConfigFileTest, FailedWriteKeepsTheOldFile) {
  // Parent is a plain file: nothing can be created there.
  ScratchDir::write(scratch / "plain", "x");
  ConfigFile::SaveResult r = sample_save().save(scratch / "plain" / "save.cfg");
  EXPECT_FALSE(r.ok);
  // The message names the path, so that a player or a log can tell which file failed.
  EXPECT_NE(r.error.find("plain"), std::string::npos) << r.error;
  EXPECT_EQ(ScratchDir::read(scratch / "plain"), "x");

  // A folder stands at the path: the rename fails, the folder and its content stay.
  std::filesystem::create_directories(scratch / "dir.cfg" / "inner");
  // A file cannot be renamed over a folder, so the failure comes at the last step, after the new
  // content has been written elsewhere.
  r = sample_save().save(scratch / "dir.cfg");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(std::filesystem::is_directory(scratch / "dir.cfg" / "inner"));

  // The disk fills up in the middle of the write (a file size limit stands in for it).
  ConfigFile small;
  small.set_int("meta", "version", 1);
  ASSERT_TRUE(small.save(file()).ok);
  const std::string before = ScratchDir::read(file());
  ConfigFile big = sample_save();
  // At least 100000 bytes of text, far above the 4096 allowed below, so the write is certain to
  // break off partway.
  big.set_string("finds", "padding", std::string(100000, 'x'));
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it turns into
  // an ordinary write error that save can report.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old;
  // Only the soft limit is lowered; the hard one stays, so the process may raise the soft one
  // again afterwards.
  limit.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  r = big.save(file());
  ::setrlimit(RLIMIT_FSIZE, &old);
  // The limit and the handler belong to the whole process. Both are put back before the checks, so
  // that a failed check leaves no trace in later tests or in their output files.
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(ScratchDir::read(file()), before);
  // The partly written temporary file is gone as well: only what stood here before the failed
  // saves is listed.
  EXPECT_EQ(scratch.listing(), (std::vector<std::string>{"dir.cfg", "plain", "save.cfg"}));
}

TEST_F(ConfigFileTest, ReadModifyWriteKeepsOtherSectionsAndKeys) {
  ScratchDir::write(scratch / "settings.cfg",
                    "[graphics]\nfov = 70\nname = \"Экран\"\n\n[controls]\nsensitivity = 0.5\ntouch = false\n"
                    "bindings = [\"w\", \"a\"]\n\n[audio]\nvolume = 0.8\n");
  ConfigFile c;
  ASSERT_EQ(c.load(scratch / "settings.cfg").status, Status::OK);
  // The key exists already, so its value changes in place between "sensitivity" and "bindings";
  // everything else goes back as it was loaded.
  c.set_bool("controls", "touch", true);
  ASSERT_TRUE(c.save(scratch / "settings.cfg").ok);

  ConfigFile back;
  ASSERT_EQ(back.load(scratch / "settings.cfg").status, Status::OK);
  EXPECT_EQ(back.sections(), (std::vector<std::string>{"graphics", "controls", "audio"}));
  EXPECT_EQ(back.keys("controls"), (std::vector<std::string>{"sensitivity", "touch", "bindings"}));
  EXPECT_EQ(back.get_bool("controls", "touch"), true);
  EXPECT_EQ(back.get_int("graphics", "fov"), 70);
  EXPECT_EQ(back.get_string("graphics", "name"), "Экран");
  EXPECT_EQ(back.get_float("controls", "sensitivity"), 0.5);
  EXPECT_EQ(back.get_string_list("controls", "bindings"), (std::vector<std::string>{"w", "a"}));
  EXPECT_EQ(back.get_float("audio", "volume"), 0.8);
}

// A typed getter never converts silently: on a mismatch it gives no value, or the default when one
// is passed, and get_raw still shows what the file holds.
TEST_F(ConfigFileTest, ValueOfAnotherTypeStaysReadableRaw) {
  ConfigFile c;
  ASSERT_EQ(c.parse("[progress]\n"
                    "lit_camps = \"t1\"\n"
                    "found = [\"c1\", 3, true, 2.5]\n"
                    "run_time = 12\n"
                    "climbing = 1\n"
                    "[wardrobe]\n"
                    "equipped = [\"hat_top\"]\n"
                    "seen = { a = 1 }\n"
                    "[records]\n"
                    "summits = 2.5\n"
                    "name = 7\n")
                .status,
            Status::OK);
  EXPECT_FALSE(c.get_string_list("progress", "lit_camps").has_value());
  EXPECT_EQ(c.get_raw("progress", "lit_camps")->as_string(), "t1");
  // One element that is not a string rejects the whole list; the good ones are not returned alone.
  EXPECT_FALSE(c.get_string_list("progress", "found").has_value());
  std::vector<std::string> as_texts;
  // to_text gives the bare content of a value, so a string comes without quotes, while to_toml
  // below gives the written form.
  for (const ConfigValue& v : c.get_raw("progress", "found")->as_array()) as_texts.push_back(v.to_text());
  EXPECT_EQ(as_texts, (std::vector<std::string>{"c1", "3", "true", "2.5"}));
  EXPECT_EQ(c.get_float("progress", "run_time"), 12.0);  // an integer is a fine float
  // The number 1 is not accepted as true, although an integer is accepted where a float is asked
  // for.
  EXPECT_FALSE(c.get_bool("progress", "climbing").has_value());
  EXPECT_EQ(c.get_bool("progress", "climbing", false), false);
  EXPECT_FALSE(c.get_string_dict("wardrobe", "equipped").has_value());
  // A table is the right shape, but its value is an integer, so it is not a dictionary of strings.
  EXPECT_FALSE(c.get_string_dict("wardrobe", "seen").has_value());
  EXPECT_EQ(c.get_raw("wardrobe", "seen")->to_toml(), "{ a = 1 }");
  // 2.5 is not cut down to 2: a fraction counts as another type.
  EXPECT_FALSE(c.get_int("records", "summits").has_value());
  EXPECT_EQ(c.get_int("records", "summits", -5), -5);
  EXPECT_EQ(c.get_raw("records", "summits")->kind(), ConfigValue::Kind::FLOAT);
  EXPECT_EQ(c.get_string("records", "name", "?"), "?");
  EXPECT_EQ(c.get_raw("records", "name")->to_text(), "7");
  // A null pointer is the answer for an absent key and for an absent section alike, so callers
  // need one check for both.
  EXPECT_EQ(c.get_raw("records", "absent"), nullptr);
  EXPECT_EQ(c.get_raw("absent", "summits"), nullptr);
}

TEST_F(ConfigFileTest, EraseAndQueries) {
  ConfigFile c = sample_save();
  EXPECT_TRUE(c.has_section("wardrobe"));
  EXPECT_TRUE(c.has_key("progress", "climbing"));
  EXPECT_FALSE(c.has_key("progress", "nope"));
  EXPECT_FALSE(c.has_key("nope", "climbing"));
  EXPECT_TRUE(c.erase("progress", "climbing"));
  // erase returns whether something was removed, so the second call on the same key gives false.
  EXPECT_FALSE(c.erase("progress", "climbing"));
  EXPECT_EQ(c.keys("progress"), (std::vector<std::string>{"lit_camps", "last_camp", "run_time", "run_hard"}));
  EXPECT_TRUE(c.erase_section("finds"));
  EXPECT_FALSE(c.erase_section("finds"));
  // Asking for the keys of a section that is gone gives an empty list and does not create the
  // section.
  EXPECT_TRUE(c.keys("finds").empty());
  EXPECT_EQ(c.sections(), (std::vector<std::string>{"meta", "progress", "wardrobe", "records", "settings"}));
  // An emptied section is kept and written.
  c.erase("meta", "version");
  ConfigFile back;
  ASSERT_EQ(back.parse(c.to_text()).status, Status::OK);
  // has_section and keys together tell an empty section from an absent one: "meta" is there
  // without keys, "finds" is not there.
  EXPECT_TRUE(back.has_section("meta"));
  EXPECT_TRUE(back.keys("meta").empty());
  EXPECT_FALSE(back.has_section("finds"));
}

// Damaged and hand-edited files: whatever parses is written back in a form that reads the
// same; whatever does not parse is refused with a place. Never a crash.
TEST(ConfigFileFuzz, MutatedFilesParseOrFailCleanly) {
  // The seed text should hold as many syntax forms as possible, since each edit changes only a few
  // bytes of it. The sample is widened with a key outside any section, a date with fraction and
  // offset, and a table inside an array whose key needs quotes.
  ConfigFile base = sample_save();
  base.set_string("", "top", "x");
  base.set("records", "when", ConfigValue::of_toml_literal("1979-05-27T07:32:00.999999-07:00"));
  base.set("records", "nested", ConfigValue::of_array({ConfigValue::of_table({{"a b", ConfigValue::of_float(1.5)}})}));
  // These forms are appended as raw text: a quoted empty section name, a dotted header, and
  // literal and multi-line strings with escapes and quotes inside.
  const std::string seed_text = base.to_text() +
                                "[\"\"]\nempty_name = 1\n[x.y]\nz = 'lit'\nml = \"\"\"\\\n  Жар \\\" \"\"\"\n"
                                "mll = '''\nЛит ''\n''' # Ж\n";
  // Mostly characters that carry meaning in TOML, plus the two bytes of one Cyrillic letter, which
  // alone are broken UTF-8, and 0xff, which UTF-8 never contains.
  const char alphabet[] = "[]{}=\"'\\\n.,#-_+:0123456789aeEtfxnuU \t\xd0\xb0\xff";
  // A fixed start makes every run produce the same files, so a failure can be repeated. It must
  // not be zero, since the shifts and xors below would then give zero for ever.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state]() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  int parsed = 0;
  for (int round = 0; round < 10000; ++round) {
    std::string text = seed_text;
    // One or two edits: with more, few texts would still parse and the rewrite check would rarely
    // be reached.
    const int edits = 1 + static_cast<int>(next() % 2);
    // Cutting at position 0 leaves no text, and the next edit would then take a remainder by zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = next() % text.size();
      // One less than the array size, so the terminating zero is never picked.
      const char c = alphabet[next() % (sizeof alphabet - 1)];
      switch (next() % 4) {
        case 0: text[at] = c; break;
        case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        // Removes one to three bytes; near the end erase simply stops at the end of the string.
        case 2: text.erase(at, 1 + next() % 3); break;
        case 3: text.resize(at); break;
      }
    }
    ConfigFile c;
    const ConfigFile::LoadResult r = c.parse(text, "fuzz.cfg");
    // A refused text must give a place and leave nothing behind. There is nothing to write back,
    // so the round ends here.
    if (r.status == Status::CORRUPT) {
      ASSERT_GE(r.line, 1) << text;
      ASSERT_GE(r.column, 1) << text;
      ASSERT_TRUE(c.empty());
      continue;
    }
    ASSERT_EQ(r.status, Status::OK) << text;
    ++parsed;
    // The rewritten text may differ from the input in layout and comments. What must hold is that
    // reading and writing it once more changes nothing.
    const std::string written = c.to_text();
    ConfigFile again;
    const ConfigFile::LoadResult r2 = again.parse(written, "rewritten.cfg");
    ASSERT_EQ(r2.status, Status::OK) << r2.error << "\n--- input\n" << text << "\n--- written\n" << written;
    ASSERT_EQ(again.to_text(), written) << text;
    ASSERT_EQ(again.sections(), c.sections()) << text;
    for (const std::string& s : c.sections()) {
      ASSERT_EQ(again.keys(s), c.keys(s)) << text;
      // Equal text alone could hide a value that was already altered on the first write, so each
      // value is also compared with the one parsed from the mutated input.
      for (const std::string& k : c.keys(s)) ASSERT_EQ(*again.get_raw(s, k), *c.get_raw(s, k)) << s << "." << k;
    }
  }
  // The mutations must leave enough valid files for the rewrite check to mean something.
  EXPECT_GT(parsed, 250) << parsed;
}
