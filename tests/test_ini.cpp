// Save area, atomic writes and the INI layer, each test in its own empty save area.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/files.h"
#include "platform/ini.h"
#include "tests/harness.h"

namespace fs = std::filesystem;
using namespace ond::ini;
using ond::files::save_path;

namespace {

// Every test runs in its own directory. The save directory, the armed write fault and the open INI
// file belong to the process and not to the fixture object, so SetUp and TearDown both put them
// back to a known state. Background writing is not reset here: a test that turns it on turns it
// off itself.
class IniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps runs that go on side by side apart, and the test name keeps tests of
    // one run apart, as in ondrel-ini-4711-RealsParseStrictly.
    dir_ = fs::temp_directory_path() /
           ("ondrel-ini-" + std::to_string(::getpid()) + "-" + info->name());
    // Process ids come round again, so a directory left by a run that died may have this very
    // name.
    fs::remove_all(dir_);
    ond::files::set_save_dir(dir_.string());
    ond::files::set_write_fault_after(-1);
  }
  void TearDown() override {
    // Some tests end with a changed or open file. Closing can write, so it comes first, while the
    // save directory still points at this test's area and before that area is removed.
    ini_close();
    ond::files::set_write_fault_after(-1);
    // An empty name drops the chosen directory, after which the next use settles on one anew, as
    // the environment test below relies on.
    ond::files::set_save_dir("");
    fs::remove_all(dir_);
  }

  // The result of the read is ignored, so a missing file and an empty one both give an empty
  // string. The deletion checks compare with "" for that reason.
  std::string disk(const std::string& name) {
    std::string text;
    ond::files::read_file(save_path(name), text);
    return text;
  }
  // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
  // on.
  void put(const std::string& name, const std::string& text) {
    ASSERT_TRUE(ond::files::write_file_atomic(save_path(name), text));
  }
  // A set, because directory order is unspecified. Comparing the whole listing also catches a
  // temporary file left behind by an atomic write. The iterator throws if the directory does not
  // exist, so call this after something has been saved.
  std::set<std::string> listing() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  // Splits at line feeds only, so a carriage return stays in its line. Blank lines are dropped,
  // which keeps the checks independent of spacing between sections and lets callers look at the
  // first character of each line.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (!l.empty()) out.push_back(l);
    return out;
  }

  fs::path dir_;
};

struct StringCase {
  std::string section, key, value;
};

TEST_F(IniTest, StringsAndRealsRoundTripInWriteOrder) {
  // The keys hold unbalanced brackets, commas and blanks, which must come through unescaped.
  // section2 and notes appear in several entries but may produce just one header each, and the
  // empty value must still count as a stored key.
  const std::vector<StringCase> strings = {
      {"section_room", "savedLevel", "rm_ch1_4"},
      {"section2", "cell_index[0,3", "12"},
      {"section2", "cell_sprite[0,3", "spr_knife"},
      {"section_lev", "point[0, 0]", "3"},
      {"levels", "openLevel[0, 1]", "1"},
      {"section3", "condition[0,15]", ""},
      {"notes", "unicode", "Ünïcødé — 日本語 🕯"},
      {"notes", "padded", "  two blanks each side  "},
      {"notes", "punctuation", "a=b; #c [d] 'e'"},
  };
  struct RealCase {
    std::string key;
    double value;
    const char* on_disk;
  };
  // Each value has an exact binary form and needs no more than six decimals, so the round trip can
  // be compared with plain equality: -0.25 becomes "-0.250000" and reads back as -0.25.
  const std::vector<RealCase> reals = {
      {"zero", 0, "0.000000"},          {"one", 1, "1.000000"},
      {"minus", -1, "-1.000000"},       {"sprite", 46, "46.000000"},
      {"half", 0.5, "0.500000"},        {"quarter", -0.25, "-0.250000"},
      {"big", 2147483647, "2147483647.000000"},
  };

  ASSERT_TRUE(ini_open("savedata.ini"));
  for (const auto& c : strings) ini_write_string(c.section, c.key, c.value);
  for (const auto& c : reals) ini_write_real("numbers", c.key, c.value);
  const std::string text = ini_close();
  // Closing returns the text it wrote, so the layout checks below can work on that string.
  EXPECT_EQ(text, disk("savedata.ini"));

  // The engine's layout: quoted values, keys exactly as given, sections in first-write order.
  const auto l = lines(text);
  // Whole lines are compared, so a blank around the equals sign or a missing quote would fail too.
  EXPECT_NE(std::find(l.begin(), l.end(), "cell_index[0,3=\"12\""), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "point[0, 0]=\"3\""), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "one=\"1.000000\""), l.end());
  std::vector<std::string> headers;
  for (const auto& line : l)
    if (line[0] == '[') headers.push_back(line);
  EXPECT_EQ(headers, (std::vector<std::string>{"[section_room]", "[section2]", "[section_lev]",
                                               "[levels]", "[section3]", "[notes]",
                                               "[numbers]"}));
  for (const auto& c : reals)
    EXPECT_NE(std::find(l.begin(), l.end(), c.key + "=\"" + c.on_disk + "\""), l.end()) << c.key;

  ASSERT_TRUE(ini_open("savedata.ini"));
  for (const auto& c : strings) {
    // Existence is checked apart from the value, because condition[0,15] holds an empty string and
    // must not be taken for a missing key.
    EXPECT_TRUE(ini_key_exists(c.section, c.key)) << c.key;
    EXPECT_EQ(ini_read_string(c.section, c.key, "missing"), c.value) << c.key;
  }
  // The default -99 is none of the stored numbers, so a lookup that fell back to it could not
  // pass.
  for (const auto& c : reals) EXPECT_EQ(ini_read_real("numbers", c.key, -99), c.value) << c.key;
  // A real reads back as its text too, and a stored number string reads as a real.
  EXPECT_EQ(ini_read_string("numbers", "sprite", ""), "46.000000");
  EXPECT_EQ(ini_read_real("section2", "cell_index[0,3", -1), 12);
}

// Goes through three states in turn: no file open, a file open that does not exist on disk, and a
// real file lacking some of the keys asked for.
TEST_F(IniTest, MissingFilesSectionsAndKeysGiveDefaults) {
  // Nothing open: everything is a harmless no-op.
  EXPECT_FALSE(ini_is_open());
  EXPECT_EQ(ini_read_string("s", "k", "def"), "def");
  EXPECT_EQ(ini_read_real("s", "k", 7), 7);
  EXPECT_FALSE(ini_key_exists("s", "k"));
  EXPECT_FALSE(ini_section_exists("s"));
  ini_write_string("s", "k", "lost");
  ini_write_real("s", "r", 1);
  ini_key_delete("s", "k");
  ini_section_delete("s");
  EXPECT_EQ(ini_close(), "");

  // A missing file opens empty and, left unchanged, is not created.
  ASSERT_TRUE(ini_open("Teaching.ini"));
  EXPECT_TRUE(ini_is_open());
  EXPECT_EQ(ini_read_string("level1", "timer", "def"), "def");
  EXPECT_EQ(ini_read_real("level1", "timer", 5), 5);
  EXPECT_FALSE(ini_key_exists("level1", "timer"));
  EXPECT_FALSE(ini_section_exists("level1"));
  EXPECT_EQ(ini_close(), "");
  EXPECT_FALSE(ini_is_open());
  EXPECT_FALSE(ond::files::file_exists("Teaching.ini"));

  put("Teaching.ini", "[level1]\ntimer=\"4\"\n");
  ASSERT_TRUE(ini_open("Teaching.ini"));
  EXPECT_EQ(ini_read_real("level1", "timer", 0), 4);
  // Here the section exists and the key does not; the next line asks for a section that is absent
  // altogether. Both give the caller's default.
  EXPECT_EQ(ini_read_real("level1", "action", 9), 9);
  EXPECT_EQ(ini_read_string("level2", "timer", "def"), "def");
  EXPECT_TRUE(ini_section_exists("level1"));
  EXPECT_FALSE(ini_section_exists("level2"));
}

// Three openings: the first stores the keys, the second deletes and looks at the result in memory,
// the third proves that the deletions reached the disk.
TEST_F(IniTest, KeyAndSectionDeletePersist) {
  ASSERT_TRUE(ini_open("rm_ch1_4.ini"));
  ini_write_real("current", "obj_door_able", 2);
  ini_write_real("current", "obj_lamp_able", 3);
  ini_write_real("rm_ch1_4", "item0placed", 0);
  ini_close();

  ASSERT_TRUE(ini_open("rm_ch1_4.ini"));
  ini_key_delete("current", "obj_door_able");
  ini_section_delete("rm_ch1_4");
  // Deleting absent names must leave the neighbours alone; obj_lamp_able still reads 3 after
  // reopening.
  ini_key_delete("current", "never_there");
  ini_section_delete("never_there");
  EXPECT_FALSE(ini_key_exists("current", "obj_door_able"));
  EXPECT_FALSE(ini_section_exists("rm_ch1_4"));
  ini_close();

  ASSERT_TRUE(ini_open("rm_ch1_4.ini"));
  EXPECT_FALSE(ini_key_exists("current", "obj_door_able"));
  // The default 1 differs from the deleted value 2, so getting 1 means that the key is gone. The
  // same holds for item0placed below, stored as 0.
  EXPECT_EQ(ini_read_real("current", "obj_door_able", 1), 1);
  EXPECT_EQ(ini_read_real("current", "obj_lamp_able", 1), 3);
  EXPECT_TRUE(ini_section_exists("current"));
  EXPECT_FALSE(ini_section_exists("rm_ch1_4"));
  EXPECT_EQ(ini_read_real("rm_ch1_4", "item0placed", 1), 1);
}

TEST_F(IniTest, UnchangedFileIsNotRewritten) {
  // Hand-written layout the writer would never produce: survives a read-only visit.
  const std::string hand = "; kept\n[game]\ngotGeo = 1\nshow_PP=\"0\"\n";
  put("KVT_setting", hand);
  ASSERT_TRUE(ini_open("KVT_setting"));
  // The parser accepts a bare value with blanks around the equals sign, though the writer itself
  // puts values in quotes.
  EXPECT_EQ(ini_read_real("game", "gotGeo", 0), 1);
  ini_write_string("game", "show_PP", "0");  // same value
  ini_key_delete("game", "need_gdpr");       // not there
  ini_section_delete("other");
  ini_close();
  // Compared byte for byte: a rewrite would have put quotes around the 1 of gotGeo, so equality
  // shows that none took place.
  EXPECT_EQ(disk("KVT_setting"), hand);
}

TEST_F(IniTest, OnlyOneFileIsOpenAtATime) {
  ASSERT_TRUE(ini_open("savedata.ini"));
  ini_write_real("plane", "currenPlane", 2);
  // Opening the next file saves and closes the first.
  ASSERT_TRUE(ini_open("settings_save.ini"));
  EXPECT_TRUE(ini_is_open());
  EXPECT_TRUE(ond::files::file_exists("savedata.ini"));
  // The second file starts from its own contents; nothing of the first stays in memory.
  EXPECT_FALSE(ini_key_exists("plane", "currenPlane"));
  ini_write_real("settings", "music_volume", 0.5);
  EXPECT_NE(ini_close(), "");
  EXPECT_FALSE(ini_is_open());
  // With nothing open any more, a second close gives an empty string, unlike the close before it,
  // which had a change to save.
  EXPECT_EQ(ini_close(), "");

  ASSERT_TRUE(ini_open("savedata.ini"));
  EXPECT_EQ(ini_read_real("plane", "currenPlane", 0), 2);
  EXPECT_FALSE(ini_section_exists("settings"));
  // Opened with savedata.ini still open but unchanged, so the switch must also work when there is
  // nothing to save.
  ASSERT_TRUE(ini_open("settings_save.ini"));
  EXPECT_EQ(ini_read_real("settings", "music_volume", 0), 0.5);
  EXPECT_FALSE(ini_section_exists("plane"));
}

TEST_F(IniTest, HostileValuesRoundTripWithoutInjection) {
  // The values try to end their line early, to close the quotes, or to look like an escape, a
  // header, a comment or another key. The one with a nul is built with its length, 10, since a
  // plain literal would stop after three characters.
  const std::vector<std::string> values = {
      "x\n[evil]\nevil=\"1\"",
      "x\r\n[evil]\r\nevil=1",
      "x\r[evil]",
      "[evil]",
      "\n[evil]\n",
      "\"\nevil=\"1",
      "\"",
      "\"\"",
      "ends with a backslash\\",
      "\\n is not a line break",
      "\\\"",
      "\\x41 stays as typed",
      "tab\there",
      std::string("nul\0inside", 10),
      "\x01\x1f\x7f",
      "<<<END_OF_TEXT",
      "; not a comment",
      "# not a comment",
      "  padded  ",
      "=",
      "evil=1",
  };
  for (const auto& value : values) {
    SCOPED_TRACE(::testing::PrintToString(value));
    ASSERT_TRUE(ini_open("hostile.ini"));
    ini_write_string("s", "k", value);
    // Written behind the value under test, so a value that spilled over its line or swallowed the
    // next one would damage this key.
    ini_write_string("s", "after", "sentinel");
    const std::string text = ini_close();
    // One header and two keys, whatever the value held.
    EXPECT_EQ(lines(text).size(), 3u) << text;

    ASSERT_TRUE(ini_open("hostile.ini"));
    EXPECT_EQ(ini_read_string("s", "k", "missing"), value);
    EXPECT_EQ(ini_read_string("s", "after", "missing"), "sentinel");
    EXPECT_FALSE(ini_section_exists("evil"));
    EXPECT_FALSE(ini_key_exists("s", "evil"));
    ini_close();
    // Each value starts from a missing file, so a result cannot be left over from the value
    // before. The ASSERT also confirms that closing created the file.
    ASSERT_TRUE(ond::files::file_delete("hostile.ini"));
  }
}

TEST_F(IniTest, HostileKeysAndSectionsRoundTrip) {
  // Names that a careless parser would cut, trim or take for something else. The empty section
  // stands for keys outside any header; it is written after other sections, yet must not be read
  // back as part of one of them.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"a]b", "k"},        {" padded ", "k"},    {"line\n[evil]", "k"}, {"", "top level"},
      {"s", "=k"},         {"s", "k=v"},         {"s", "[evil]"},       {"s", ";k"},
      {"s", "#k"},         {"s", " k "},         {"s", "k\n[evil]"},    {"s", "back\\slash"},
      {"s", "quote\"d"},   {"s", "point[0, 0]"}, {"[evil", "k"},
  };
  ASSERT_TRUE(ini_open("names.ini"));
  // Each name gets its own value, v0 to v14, so two names that fell together on disk would show up
  // as a wrong number and not just as a missing key.
  for (size_t i = 0; i < names.size(); ++i)
    ini_write_string(names[i].first, names[i].second, "v" + std::to_string(i));
  ini_close();

  ASSERT_TRUE(ini_open("names.ini"));
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(ini_read_string(names[i].first, names[i].second, "missing"), "v" + std::to_string(i))
        << ::testing::PrintToString(names[i]);
  // None of these was written. They would exist only if a name had been broken up: "a]b" cut to a,
  // "k=v" or " k " reduced to k, or a line break let through to start an evil header or key.
  EXPECT_FALSE(ini_section_exists("evil"));
  EXPECT_FALSE(ini_section_exists("a"));
  EXPECT_FALSE(ini_key_exists("s", "k"));
  EXPECT_FALSE(ini_key_exists("s", "evil"));
}

TEST_F(IniTest, InterruptedWriteKeepsOldFile) {
  ASSERT_TRUE(ini_open("savedata.ini"));
  ini_write_string("section_room", "savedLevel", "rm_ch1_0");
  ini_write_real("plane", "currenPlane", 1);
  ini_close();
  const std::string old = disk("savedata.ini");
  ASSERT_FALSE(old.empty());

  // The fault comes before the first byte, early, midway, one byte short of the end, and far past
  // it. Old and new text are equally long, as only rm_ch1_0 turns into rm_ch2_0, so the old size
  // measures the new text as well. The cast gives the braced list a single type.
  for (long after : {0L, 1L, 20L, static_cast<long>(old.size()) - 1, 100000L}) {
    SCOPED_TRACE(after);
    ond::files::set_write_fault_after(after);
    ASSERT_TRUE(ini_open("savedata.ini"));
    // The failed write left rm_ch1_0 in the file, so this is a real change on each pass. Storing
    // an equal value would cause no write, and the fault would stay armed.
    ini_write_string("section_room", "savedLevel", "rm_ch2_0");
    // Closing returns the new text even though the write failed, so its result does not tell
    // whether the save reached the disk.
    EXPECT_NE(ini_close().find("rm_ch2_0"), std::string::npos);
    EXPECT_EQ(disk("savedata.ini"), old);
    // No partly written temporary file may stay beside the old one.
    EXPECT_EQ(listing(), (std::set<std::string>{"savedata.ini"}));
  }

  // The fault is spent: the direct call fails once, then writes go through.
  ond::files::set_write_fault_after(3);
  // "new" is three bytes long, so the fault strikes once all of the text is out, and even then the
  // old file must not be replaced.
  EXPECT_FALSE(ond::files::write_file_atomic(save_path("savedata.ini"), "new"));
  EXPECT_EQ(disk("savedata.ini"), old);
  ASSERT_TRUE(ini_open("savedata.ini"));
  ini_write_string("section_room", "savedLevel", "rm_ch3_0");
  ini_close();
  ASSERT_TRUE(ini_open("savedata.ini"));
  EXPECT_EQ(ini_read_string("section_room", "savedLevel", ""), "rm_ch3_0");
  ini_close();
  EXPECT_EQ(listing(), (std::set<std::string>{"savedata.ini"}));
}

// The whole text must be one finite decimal number, with blanks allowed around it; otherwise the
// caller's default is returned. There is no partial result: "12abc" gives the default and not 12.
TEST_F(IniTest, RealsParseStrictly) {
  // C's strtod would accept several of these, such as nan, inf and 0x10. "1e999" is well formed
  // but too large for a double, and the last entry has quotes as part of its value.
  const std::vector<std::string> bad = {"abc", "",     " ",   "12abc", "1.2.3", "nan", "inf",
                                        "-inf", "1e999", "0x10", "+-3",  "--1",  "1,5", "\"3\""};
  const std::vector<std::pair<std::string, double>> good = {
      {"42", 42}, {" 3.5 ", 3.5}, {"+2", 2}, {"-0.25", -0.25}, {"1e3", 1000}, {"1.000000", 1}};
  ASSERT_TRUE(ini_open("reals.ini"));
  // Stored as strings, so that the reader gets the text exactly as listed. The index serves as the
  // key.
  for (size_t i = 0; i < bad.size(); ++i) ini_write_string("bad", std::to_string(i), bad[i]);
  for (size_t i = 0; i < good.size(); ++i)
    ini_write_string("good", std::to_string(i), good[i].first);
  ini_close();

  ASSERT_TRUE(ini_open("reals.ini"));
  // The default -7.5 is not among the good values, so the two lists cannot be confused.
  for (size_t i = 0; i < bad.size(); ++i)
    EXPECT_EQ(ini_read_real("bad", std::to_string(i), -7.5), -7.5) << bad[i];
  for (size_t i = 0; i < good.size(); ++i)
    EXPECT_EQ(ini_read_real("good", std::to_string(i), -7.5), good[i].second) << good[i].first;
}

TEST_F(IniTest, CorruptAndForeignFilesOpenAsWhateverParses) {
  std::string binary;
  unsigned state = 12345;
  for (int i = 0; i < 8192; ++i) {
    // A fixed start value gives the same 8192 bytes on every run, so a failure can be repeated.
    // Unsigned arithmetic wraps by definition, and the byte is taken from bits 16 to 23 because
    // the low bits of such a generator repeat quickly.
    state = state * 1103515245u + 12345u;
    binary += static_cast<char>(state >> 16);
  }
  // An empty expect means that no particular value is promised: the file need only open, survive a
  // read and accept a write.
  struct Case {
    const char* what;
    std::string text;
    std::string section, key;
    std::optional<std::string> expect;
  };
  // A bad line costs only itself. In the unterminated header case the first k belongs to no
  // section s, so the answer is "2", from a last line without a line break. A nul ends a line,
  // which lets [t] count as a header. A single quote has no partner and is kept as the value.
  const std::vector<Case> cases = {
      {"binary", binary, "s", "k", std::nullopt},
      {"unterminated header", "[unterminated\nk=\"1\"\n[s]\nk=\"2\"", "s", "k", "2"},
      {"lines without equals", "no equals\n[s]\nk\nj=\"3\"\n", "s", "j", "3"},
      {"byte order mark", "\xEF\xBB\xBF[s]\nk=\"bom\"\n", "s", "k", "bom"},
      {"nul in the middle", std::string("[s]\nk=\"1\"") + '\0' + "[t]\nj=\"2\"\n", "t", "j", "2"},
      {"unquoted and spaced", "[s]\r\nplain = 12 \r\n", "s", "plain", "12"},
      {"lone quote", "[s]\nk=\"\n", "s", "k", "\""},
      {"empty key", "[s]\n=\"x\"\nk=\"4\"\n", "s", "k", "4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put("odd.ini", c.text);
    ASSERT_TRUE(ini_open("odd.ini"));
    const std::string got = ini_read_string(c.section, c.key, "missing");
    if (c.expect) {
      EXPECT_EQ(got, *c.expect);
    }
    // The result does not matter; odd text just has to get through the number parser.
    ini_read_real(c.section, c.key, 0);
    // This change forces the file to be written again in the writer's own layout. The second
    // reading then checks that the values parsed from the odd text survived that.
    ini_write_string("fresh", "key", "value");
    ini_close();
    ASSERT_TRUE(ini_open("odd.ini"));
    EXPECT_EQ(ini_read_string("fresh", "key", ""), "value");
    if (c.expect) {
      EXPECT_EQ(ini_read_string(c.section, c.key, "missing"), *c.expect);
    }
    ini_close();
  }
}

TEST_F(IniTest, SavePathTakesPlainNamesOnly) {
  // Refused are empty names, both kinds of slash, and two dots in a row even inside a name, as in
  // "a..b". The last name is built with its length, or it would end at the nul and pass as "a".
  const std::vector<std::string> bad = {
      "", ".", "..", "../savedata.ini", "a/b", "/etc/passwd", "a\\b", "..\\x", "a..b",
      std::string("a\0b", 3),
  };
  for (const auto& name : bad) {
    SCOPED_TRACE(::testing::PrintToString(name));
    EXPECT_EQ(save_path(name), "");
    EXPECT_FALSE(ond::files::file_exists(name));
    EXPECT_FALSE(ond::files::file_delete(name));
    // A missing file with a plain name opens empty and returns true, so false here is down to the
    // name alone.
    EXPECT_FALSE(ini_open(name));
    EXPECT_FALSE(ini_is_open());
  }
  for (const std::string name : {"savedata.ini", "KVT_setting", "rm_ch3_2_2.ini", "Teaching.ini"})
    EXPECT_EQ(save_path(name), (dir_ / name).string());

  EXPECT_FALSE(ond::files::file_delete("savedata.ini"));  // missing is not an error
  put("savedata.ini", "x");
  EXPECT_TRUE(ond::files::file_exists("savedata.ini"));
  EXPECT_TRUE(ond::files::file_delete("savedata.ini"));
  EXPECT_FALSE(ond::files::file_exists("savedata.ini"));

  // A failed read leaves the caller's string as it was.
  std::string out = "untouched";
  EXPECT_FALSE(ond::files::read_file(dir_.string(), out));  // a directory is not a file
  EXPECT_FALSE(ond::files::read_file((dir_ / "nope").string(), out));
  EXPECT_EQ(out, "untouched");
}

TEST_F(IniTest, SaveAreaComesFromEnvironmentAndIsCreated) {
  // Neither level exists yet and one has a blank in its name, so the parent has to be created too.
  const fs::path wanted = dir_ / "from env" / "deeper";
  ::setenv("ONDREL_SAVE_DIR", wanted.c_str(), 1);
  ond::files::set_save_dir("");
  // Asking for the directory settles it. The variable is removed straight after, yet the file
  // saved below still lands there, so the choice is kept and not looked up on each use.
  const std::string got = ond::files::save_dir();
  ::unsetenv("ONDREL_SAVE_DIR");
  EXPECT_EQ(got, wanted.string());
  EXPECT_TRUE(fs::is_directory(wanted));

  ASSERT_TRUE(ini_open("settings_save.ini"));
  ini_write_real("language", "lan", 1);
  ini_close();
  EXPECT_TRUE(fs::is_regular_file(wanted / "settings_save.ini"));
}

}  // namespace

TEST_F(IniTest, SavesWrittenInTheBackgroundLandInOrderAndReadsSeeTheLatest) {
  ond::files::set_background_writes(true);
  // Saved again and again, faster than the disk takes them, as a run of
  // moves saves each one.
  for (int k = 0; k < 20; ++k) {
    ASSERT_TRUE(ini_open("savedata.ini"));
    ini_write_real("section1", "moves", k);
    ini_close();
    ASSERT_TRUE(ini_open("settings_save.ini"));
    // A second file is saved in between, so the reopened one has writes of another file mixed in
    // with its own.
    ini_write_real("section1", "volume", 100 - k);
    ini_close();
    // Opened again before its write is made, the file holds what was saved.
    ASSERT_TRUE(ini_open("savedata.ini"));
    EXPECT_EQ(ini_read_real("section1", "moves", -1), k);
    ini_close();
  }
  EXPECT_TRUE(ond::files::file_exists("savedata.ini"));
  // The text on disk is final only after this wait. The last round has k = 19, hence moves 19 and
  // volume 100 - 19 = 81.
  ond::files::finish_writes();
  // The closing quote is left out of the search because the number is stored with decimals, as
  // "19.000000".
  EXPECT_NE(disk("savedata.ini").find("moves=\"19"), std::string::npos) << disk("savedata.ini");
  EXPECT_NE(disk("settings_save.ini").find("volume=\"81"), std::string::npos);
  EXPECT_EQ(listing(), (std::set<std::string>{"savedata.ini", "settings_save.ini"}));

  // A write that fails in the background keeps the old file, as at once.
  const std::string old = disk("savedata.ini");
  ond::files::set_write_fault_after(5);
  ASSERT_TRUE(ini_open("savedata.ini"));
  ini_write_real("section1", "moves", 99);
  ini_close();
  EXPECT_EQ(disk("savedata.ini"), old);

  // Deleted while its write waits, the file stays deleted.
  ASSERT_TRUE(ini_open("settings_save.ini"));
  ini_write_real("section1", "volume", 7);
  ini_close();
  EXPECT_TRUE(ond::files::file_delete("settings_save.ini"));
  // Waiting gives a write still in the queue its chance to bring the file back, which is what must
  // not happen.
  ond::files::finish_writes();
  EXPECT_FALSE(ond::files::file_exists("settings_save.ini"));
  ond::files::set_background_writes(false);
}

TEST_F(IniTest, ManyFilesDeletedAtOnceGoAsEachDeletedAlone) {
  ond::files::set_background_writes(true);
  // How each file stands when the delete comes: on disk, only queued, on disk with newer text
  // queued, absent, or on disk but left out of the list and therefore to be kept.
  enum Before { on_disk, write_waiting, rewritten_waiting, missing, not_named };
  struct Case {
    std::string name;
    Before before;
  };
  // The names kept are close to names deleted: rm_ch1_4.ini beside rm_ch1_49.ini, and a .bak
  // beside rm_ch1_3.ini. Names must match as a whole.
  const std::vector<Case> cases = {
      {"rm_ch1_3.ini", on_disk},          {"rm_ch3_7_2.ini", on_disk},
      {"rm_ch1_5.ini", write_waiting},    {"rm_ch2_0.ini", rewritten_waiting},
      {"rm_ch1_49.ini", missing},         {"rm_ch1_4.ini", not_named},
      {"savedata.ini", not_named},        {"rm_ch1_3.ini.bak", not_named},
  };
  std::vector<std::string> named = {"../rm_ch1_4.ini", "", "rm_ch1_3.ini"};  // a hostile name, a blank one, one twice
  // Writes queued ahead keep the waiting ones below waiting while the delete runs.
  for (int k = 0; k < 30; ++k) ond::files::write_file_later(save_path("filler" + std::to_string(k)), "x");
  int there = 0;
  for (const Case& c : cases) {
    if (c.before == on_disk || c.before == not_named || c.before == rewritten_waiting)
      ond::files::write_file_atomic(save_path(c.name), "[section1]\nkey=\"old\"\n");
    if (c.before == write_waiting || c.before == rewritten_waiting)
      ond::files::write_file_later(save_path(c.name), "[section1]\nkey=\"new\"\n");
    if (c.before != not_named) named.push_back(c.name);
    // Comes to 4: two on disk, one only queued, one both. A file with an old and a queued version
    // counts once, and so does rm_ch1_3.ini, though it is named twice.
    if (c.before != missing && c.before != not_named) ++there;
  }
  EXPECT_EQ(ond::files::files_delete(named), there);
  // Gone at once for whoever looks, their deletes made in the background.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ond::files::file_exists(c.name), c.before == not_named);
    if (c.before != not_named) {
      ASSERT_TRUE(ini_open(c.name));  // opens empty, as a missing file does
      EXPECT_FALSE(ini_section_exists("section1"));
      // Closing the unchanged empty file writes nothing, so this look does not bring the deleted
      // file back.
      ini_close();
    }
  }
  // A room saved again right after, as a new run saves it, keeps its save.
  ond::files::write_file_later(save_path("rm_ch1_3.ini"), "again");
  ond::files::finish_writes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The delete was queued before the new save, so keeping the order leaves "again" on disk.
    EXPECT_EQ(ond::files::file_exists(c.name), c.before == not_named || c.name == "rm_ch1_3.ini");
    EXPECT_EQ(disk(c.name), c.before == not_named     ? "[section1]\nkey=\"old\"\n"
                            : c.name == "rm_ch1_3.ini" ? "again"
                                                       : "");
  }
  // Of all the names in the list only rm_ch1_3.ini exists again, hence 1.
  EXPECT_EQ(ond::files::files_delete(named), 1);
  ond::files::finish_writes();
  EXPECT_FALSE(ond::files::file_exists("rm_ch1_3.ini"));
  ond::files::set_background_writes(false);
  // Deleted at once, as tests run.
  for (const char* name : {"rm_ch1_3.ini", "rm_ch2_0.ini"}) ond::files::write_file_atomic(save_path(name), "old");
  EXPECT_EQ(ond::files::files_delete(named), 2);
  EXPECT_FALSE(ond::files::file_exists("rm_ch1_3.ini"));
  EXPECT_FALSE(ond::files::file_exists("rm_ch2_0.ini"));
  // Named only through "../rm_ch1_4.ini", it has outlasted all three deletes.
  EXPECT_TRUE(ond::files::file_exists("rm_ch1_4.ini"));
  ond::files::set_background_writes(false);
}

// Does without the fixture, as the game harness brings its own save directory.
TEST(BackgroundSaves, LeavingTheScreenWritesTheQueuedSavesAtOnce) {
  // A phone may end the game soon after it leaves the screen: what was saved
  // must be on the disk by the time the game is told.
  ondtest::Boot b;
  b.background_saves = true;
  ondtest::Game g(b);
  for (int k = 1; k <= 5; ++k) {
    ASSERT_TRUE(ini_open("savedata.ini"));
    ini_write_real("section1", "moves", k);
    ini_close();
  }
  SDL_Event e{};
  e.type = SDL_APP_WILLENTERBACKGROUND;
  // No frame runs and nothing waits for the queue after this, so the saves must be on disk when
  // the push returns. SDL calls event filters and watches from within SDL_PushEvent, which makes
  // that possible.
  SDL_PushEvent(&e);
  // Read with a plain stream, because the file layer could answer from a save that is still
  // queued.
  std::ifstream f(g.save_dir() + "/savedata.ini");
  std::stringstream text;
  text << f.rdbuf();
  EXPECT_NE(text.str().find("moves=\"5"), std::string::npos) << text.str();
}
