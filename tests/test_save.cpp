// The run, settings, tutorial and per-scene files, the two resets and the
// migration of old saves, on a bare engine and a controller made by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ctr.h"
#include "core/save.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "ui/items.h"
#include "ui/teaching.h"

namespace fs = std::filesystem;
using namespace ond;

namespace {

// The position in this list becomes the room's number, so "startroom" is room 0. Tests also lean
// on what is absent: rm_nowhere and rm_ch4_cellar must stay out, because they stand for names the
// engine does not know.
const std::vector<std::string> kRooms = {
    "startroom",        "rm_logoShow",      "rm_mainMenu",     "rm_NotesList",
    "rm_GlavaChooser",  "rm_StoryPage",     "rm_roomInformation", "rm_roomInformation2",
    "rm_LevelChooser",  "rm_OtherProjects", "rm_ch1_0",        "rm_ch1_5",
    "rm_ch1_8",         "rm_ch1_location4", "rm_ch2_0",        "rm_ch2_puzzle1",
    "rm_ch3_0",         "rm_ch3_1_1",       "rm_ch3_2_2",      "rm_ch3_load"};

// Gives each test an empty save directory and an engine that knows the rooms of kRooms.
// Controllers are not made here: a test builds its own ctr on the stack and passes it to the save
// functions.
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep test processes that run side by side out of each
    // other's files.
    dir_ = fs::temp_directory_path() /
           ("ondrel-save-" + std::to_string(::getpid()) + "-" + info->name());
    // A directory left by a run that died before TearDown would otherwise supply stale saves to
    // tests that expect missing files.
    fs::remove_all(dir_);
    files::set_save_dir(dir_.string());
    engine_ = std::make_unique<Engine>();
    for (size_t n = 0; n < kRooms.size(); ++n) {
      RoomDef d;
      d.number = static_cast<int>(n);
      d.name = kRooms[n];
      engine_->add_room(d);
    }
    // A test that never calls go() therefore saves from "startroom", which is stored as savedLevel
    // "empty".
    go("startroom");
  }
  void TearDown() override {
    // A test that ends early may leave an ini open. It is closed while the save directory is still
    // set, and the directory is removed last.
    ini::ini_close();
    engine_.reset();
    files::set_save_dir("");
    fs::remove_all(dir_);
  }

  // Enters a room; the tutorial object is made anew there on request.
  void go(const std::string& room) { engine_->start(engine_->room_number(room)); }
  obj_teaching1* tutorial() { return engine_->create<obj_teaching1>(0, 0, 0); }

  // The result of the read is ignored, so a missing file does not fail here but in the comparison
  // made on the returned text.
  std::string disk(const std::string& name) {
    std::string text;
    files::read_file(files::save_path(name), text);
    return text;
  }
  void put(const std::string& name, const std::string& text) {
    // ASSERT returns from this helper only. The calling test is marked as failed but runs on.
    ASSERT_TRUE(files::write_file_atomic(files::save_path(name), text));
  }
  // Changes one key and leaves the rest of the file, creating the file if needed; several calls
  // can thus build up one file. The ini functions work on one current file, so it is closed again
  // before the code under test opens its own.
  void patch(const std::string& file, const std::string& sec, const std::string& key,
             const std::string& value) {
    ini::ini_open(file);
    ini::ini_write_string(sec, key, value);
    ini::ini_close();
  }

  fs::path dir_;
  std::unique_ptr<Engine> engine_;
};

// Plain substring search. Numbers are stored with six decimals, so the checks usually stop before
// the closing quote: feedbackRate="3 matches feedbackRate="3.000000", but it would also match 30.
bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// A run unlike the start values in every saved field.
void fill_run(ctr& c) {
  // The values must differ from the defaults and still be valid, since loading replaces bad ones;
  // planes 0 and 29, for example, both come back as 1.
  c.current_plane = 17;
  c.currentGlava = 0;
  c.currentLevel = 2;
  c.feedbackRate = 3;
  c.passLevel[0][0] = 4;
  for (int i = 0; i < 7; ++i) c.puzzle_state[i] = i % 3;
  for (int i = 0; i < 8; ++i) {
    c.cell_index[0][i] = 1 + i;
    c.cell_sprite[0][i] = 300 + i;
    // The size class has to suit the row or loading empties the cell: row 0 takes 0, row 2 takes
    // 1, and row 3 takes either, hence the i % 2 below.
    c.cell_hipe[0][i] = 0;
    c.cell_index[2][i] = 20 + i;
    c.cell_sprite[2][i] = 320 + i;
    c.cell_hipe[2][i] = 1;
    // Links run backwards, quick cell 0 to slot 7 and cell 3 to slot 4, so swapped indices show
    // up. The type names the row, 0 or 2; a link to row 1 would be dropped on load.
    c.cell_follow_index[i] = 7 - i;
    c.cell_follow_type[i] = i % 2 ? 2 : 0;
  }
  for (int i = 0; i < 3; ++i) {
    c.cell_index[3][i] = 40 + i;
    c.cell_sprite[3][i] = 340 + i;
    c.cell_hipe[3][i] = i % 2;
  }
  // Must be a quick cell that has a link, otherwise loading turns the selection into -1.
  c.choosed_follow_cell = 2;
  c.teaching3 = 5;
  // Each slot gets its own number, such as 4 * 100 + 28 + 0.25 = 428.25 for [4][28], so a value
  // stored under the wrong key cannot pass. The rows differ in length, and row 3 is empty.
  for (int g = 0; g < 5; ++g)
    for (size_t i = 0; i < c.condition[g].size(); ++i) c.condition[g][i] = g * 100 + i + 0.25;
  // The five numbers must be different whole numbers below 16. One bad entry makes loading discard
  // all five together with r2_changestep.
  c.r2_keypart = {3, 9, 0, 15, 7};
  c.r2_changestep = 5;
  for (int i = 0; i < 23; ++i) c.sudoku_num[i] = 1 + i % 6;
  c.eye_activate = 1;
  c.eye_open = 123.5;
  c.open_eyes = 1;
  c.eye_look = 77.25;
  c.eye_activate_count = 6;
}

// Names for get_field, used to compare a saved controller with a loaded one. passLevel is left out
// because only [0][0] is stored, and savedLevel because game_ini_load does not fill it.
const std::vector<std::string> kRunFields = {
    "current_plane", "currentGlava",  "currentLevel",      "feedbackRate",     "puzzle_state",
    "cell_index",    "cell_sprite",   "cell_hipe",         "cell_follow_index", "cell_follow_type",
    "choosed_follow_cell", "teaching3", "condition",       "r2_keypart",       "r2_changestep",
    "sudoku_num",    "eye_activate",  "eye_open",          "open_eyes",        "eye_look",
    "eye_activate_count"};

const std::vector<std::string> kTeachFields = {"timer",    "action",    "timer2",   "tp_index",
                                               "tp_index2", "act2",     "tp_index3", "tp_index4",
                                               "tp3_timer"};

}  // namespace

// ---------------------------------------------------------------- the run file

TEST_F(SaveTest, RunRoundTripRestoresEveryFieldUnderItsKey) {
  // The saved room is taken from the engine, not from the controller, so the room has to be
  // entered before saving.
  go("rm_ch1_5");
  obj_teaching1* t = tutorial();
  t->timer = 11.5;
  t->action = 2;
  t->timer2 = 3.25;
  t->tp_index = 4;
  t->tp_index2 = 5;
  t->act2 = 6;
  t->tp_index3 = 7;
  t->tp_index4 = 8;
  t->tp3_timer = 9.5;
  t->tp3_counter[0] = 10;
  ctr a;
  fill_run(a);
  a.passLevel[0][1] = 9;  // only level 0's count is kept
  game_ini_save(a);
  EXPECT_EQ(a.show_saving, 1);

  // Clears the live tutorial object, so the values checked after the load can only have come from
  // Teaching.ini.
  t->reset();
  ctr b;
  game_ini_load(b);
  for (const std::string& f : kRunFields) EXPECT_EQ(a.get_field(f), b.get_field(f)) << f;
  EXPECT_EQ(b.passLevel[0][0], 4);
  EXPECT_EQ(b.passLevel[0][1], 0);
  EXPECT_EQ(b.savedLevel, "empty") << "Continue reads the room itself";
  EXPECT_EQ(read_saved_level(), "rm_ch1_5");
  EXPECT_EQ(t->timer, 11.5);
  EXPECT_EQ(t->tp_index2, 5);
  EXPECT_EQ(t->tp3_timer, 9.5);
  EXPECT_EQ(t->tp3_counter[0], 10);

  const std::string run = disk("savedata.ini");
  // Pins the key spellings, odd ones included: the keys of the cell tables have no closing
  // bracket, and currenPlane lacks a t. Existing saves are found by these exact strings, so
  // correcting one would lose its value. The numbers follow from fill_run: cell_index[0,3 holds 1
  // + 3 = 4 and cell_follow_index[3] holds 7 - 3 = 4.
  for (const char* key :
       {"[plane]\ncurrenPlane=\"17", "currentGlava=", "feedbackRate=\"3", "savedLevel=\"rm_ch1_5\"",
        "[section_lev]\npoint[0, 0]=\"4", "state[6]=", "cell_index[0,3=\"4", "cell_sprite[2,7=",
        "cell_hipe[3,0=", "cell_follow_index[3]=\"4", "cell_follow_type[7]=",
        "choosed_follow_cell=\"2", "[section_teach]\nteaching3=\"5", "condition[0,15]=",
        "r2_keypart[4]=\"7", "r2_changestep=", "sudoku_num[22]=", "condition[1,19]=",
        "condition[2,15]=", "condition[4,28]=\"428.25", "eye_ac_count=\"6"})
    EXPECT_TRUE(has(run, key)) << key;
  // Keys that must not appear: the count set for level 1 above, the empty condition row 3, an
  // index past the last stored one of row 0, and the cell key with its bracket closed.
  for (const char* key : {"point[0, 1]", "condition[3,", "condition[0,16]", "cell_index[0,3]"})
    EXPECT_FALSE(has(run, key)) << key;
  size_t last = 0;
  for (const char* sec : {"[plane]", "[section1]", "[section_room]", "[section_lev]",
                          "[section_puzzle]", "[section2]", "[section_teach]", "[section3]",
                          "[section_su]", "[section4]", "[section5]"}) {
    size_t at = run.find(sec);
    ASSERT_NE(at, std::string::npos) << sec;
    // The + 1 lets the first section pass: it may stand at offset 0, and last also starts at 0.
    // Later sections have different names, so they cannot share an offset and the test stays
    // strict.
    EXPECT_GT(at + 1, last) << sec << " out of order";
    last = at;
  }
  // teaching3 sits in both section_teach and section3.
  EXPECT_TRUE(has(run.substr(run.find("[section3]")), "teaching3=\"5"));

  const std::string teach = disk("Teaching.ini");
  for (const char* key : {"[level1]", "timer=\"11.5", "tp_index2=\"5", "tp3_counter[0]=\"10"})
    EXPECT_TRUE(has(teach, key)) << key;
}

TEST_F(SaveTest, RunSaveRewritesTheFileWhole) {
  // A key that a save from a new controller does not write, so it can survive only if the old
  // content is merged instead of replaced.
  patch("savedata.ini", "section2", "cell_index[1,9", "3");
  patch("savedata.ini", "other", "kept", "1");
  ctr c;
  game_ini_save(c);
  const std::string run = disk("savedata.ini");
  EXPECT_FALSE(has(run, "cell_index[1,9")) << "stale key of a run section";
  EXPECT_TRUE(has(run, "cell_index[0,0=\"8"));
}

// A value in section_teach wins over one in section3: 4 and 6 give 6, while 4 alone gives 4. Both
// sections are written on save, but a file may hold just one of them.
TEST_F(SaveTest, TeachingStageComesFromSectionTeachElseSection3) {
  struct Case {
    const char* section3;
    const char* section_teach;  // nullptr: the section is missing
    int expect;
  };
  for (const Case& k : {Case{"4", nullptr, 4}, Case{"4", "6", 6}, Case{nullptr, "2", 2}}) {
    // patch() adds to an existing file, so without this the section_teach value of one case would
    // leak into the next.
    files::file_delete("savedata.ini");
    if (k.section3) patch("savedata.ini", "section3", "teaching3", k.section3);
    if (k.section_teach) patch("savedata.ini", "section_teach", "teaching3", k.section_teach);
    ctr c;
    game_ini_load(c);
    EXPECT_EQ(c.teaching3, k.expect) << (k.section3 ? k.section3 : "-") << "/"
                                     << (k.section_teach ? k.section_teach : "-");
  }
}

TEST_F(SaveTest, SavedRoomIsEmptyInMenusAndTheRoomInPlay) {
  struct Case {
    const char* room;
    int level;
    const char* expect;
  };
  const Case cases[] = {
      {"startroom", -1, "empty"},         {"rm_logoShow", -1, "empty"},
      {"rm_mainMenu", -1, "empty"},       {"rm_NotesList", -1, "empty"},
      {"rm_GlavaChooser", -1, "empty"},   {"rm_StoryPage", 1, "empty"},
      {"rm_roomInformation2", 0, "empty"}, {"rm_LevelChooser", -1, "empty"},
      // The rating interlude inside level 0 returns to its scene; after the
      // end of level 0 (level already 1) it is a menu like the others.
      {"rm_roomInformation", 0, "rm_ch1_8"}, {"rm_roomInformation", 1, "empty"},
      {"rm_ch1_5", 0, "rm_ch1_5"},         {"rm_ch1_location4", 3, "rm_ch1_location4"},
      {"rm_ch3_2_2", 2, "rm_ch3_2_2"}};
  for (const Case& k : cases) {
    // The stored name depends on two inputs: the engine's current room, set here, and the
    // controller's currentLevel, set below.
    go(k.room);
    ctr c;
    c.currentLevel = k.level;
    game_ini_save(c);
    ini::ini_open("savedata.ini");
    // The fallback "?" tells a key that was never written from one that was written as "empty".
    EXPECT_EQ(ini::ini_read_string("section_room", "savedLevel", "?"), k.expect)
        << k.room << " level " << k.level;
    ini::ini_close();
  }
}

TEST_F(SaveTest, SaveWhileGlobalRestoreKeepsRunFileButWritesTutorial) {
  go("rm_ch1_5");
  obj_teaching1* t = tutorial();
  ctr c;
  game_ini_save(c);
  const std::string before = disk("savedata.ini");
  // With this flag set, a save must leave the run file alone byte for byte, although the level and
  // a cell have changed since the first save. The tutorial's file is still written.
  c.globalRestore = 1;
  c.currentLevel = 1;
  c.cell_index[0][1] = 12;
  // The first save set this to 1. It is cleared so that the check below can tell whether the
  // blocked save sets it again.
  c.show_saving = 0;
  t->action = 7;
  game_ini_save(c);
  EXPECT_EQ(disk("savedata.ini"), before);
  EXPECT_EQ(c.show_saving, 0);
  EXPECT_TRUE(has(disk("Teaching.ini"), "action=\"7"));
}

TEST_F(SaveTest, SaveWithoutControllerOrEngineDoesNotFail) {
  obj_teaching1* t = tutorial();
  t->act2 = 3;
  game_ini_save();  // no controller: the tutorial's file alone
  EXPECT_FALSE(files::file_exists("savedata.ini"));
  EXPECT_TRUE(has(disk("Teaching.ini"), "act2=\"3"));
  // Without a controller these three calls have nothing to work on; the test only asks that they
  // return.
  game_ini_load();
  settings_ini_save();
  restore_room_saves();
  // From here on there is no engine and so no current room. A save with an explicit controller
  // must still write the run file, with "empty" as its room.
  engine_.reset();
  game_ini_save();
  ctr c;
  game_ini_save(c);
  EXPECT_TRUE(has(disk("savedata.ini"), "savedLevel=\"empty\""));
}

// ---------------------------------------------------------------- settings

TEST_F(SaveTest, SettingsRoundTripAndKeysOfOtherWritersStay) {
  // Both keys are planted before the save. settings_ini_save has to add its own keys around them,
  // unlike the run file, which is rewritten whole.
  patch("settings_save.ini", "language", "saved_lan", "1");
  patch("settings_save.ini", "special", "self_delete", "1");
  ctr a;
  a.music_play = 0;
  a.music_volume = 0.5;
  a.sfx_play = 0;
  a.sfx_volume = 0.25;
  a.adEnable = 0;
  a.adCloseShowed = 1;
  a.brightness = 1.75;
  a.firstAd = 0;
  for (int i = 0; i < 8; ++i) a.note[0][i] = i % 2;
  // 2 and not 1, because a stored 1 loads as 2 and the comparison at the end would fail.
  a.r3_videoError = 2;
  a.openChapter = {1, 1, 0, 1, 0};
  for (int ch = 0; ch < 4; ++ch)
    for (int j = 0; j < 5; ++j) a.openLevel[ch][j] = (ch + j) % 3;
  // The pattern (ch + j) % 3 stays within 0 to 2 and gives the values searched for below: [0][1]
  // is 1, and [3][4] is 7 % 3 = 1.
  settings_ini_save(a);

  const std::string text = disk("settings_save.ini");
  for (const char* key : {"saved_lan=", "self_delete=", "music_play=\"0", "note[0][7]=\"1",
                          "[special]", "r3_videoError=\"2", "openChapter[3]=\"1",
                          "openLevel[0, 1]=\"1", "openLevel[3, 4]=\"1"})
    EXPECT_TRUE(has(text, key)) << key;
  // The leading line break matters: a bare "lan=" would also be found inside "saved_lan=", which
  // this file does contain.
  EXPECT_FALSE(has(text, "\nlan=")) << "no text holder, no language";

  ctr b;
  settings_ini_load(b);
  for (const char* f : {"music_play", "music_volume", "sfx_play", "sfx_volume", "adEnable",
                        "adCloseShowed", "brightness", "firstAd", "note", "r3_videoError",
                        "openChapter", "openLevel"})
    EXPECT_EQ(a.get_field(f), b.get_field(f)) << f;
}

TEST_F(SaveTest, SettingsWriteTheLanguageOfTheTextHolder) {
  // The language lives in the instance named "txt" and not in the controller, so settings_ini_save
  // has to look it up in the engine.
  Instance* holder = engine_->instance_create(0, 0, 0, "txt");
  ASSERT_NE(holder, nullptr);
  holder->set_field("lan", 7);
  ctr c;
  settings_ini_save(c);
  // Starts at a value that is no language, so the 7 must have come from the file.
  int lan = -1;
  read_saved_language(&lan);
  EXPECT_EQ(lan, 7);
}

TEST_F(SaveTest, StoredFilmGuardOfOneLoadsAsTwo) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 2}, {2, 2}};
  for (auto [stored, expect] : cases) {
    patch("settings_save.ini", "special", "r3_videoError", std::to_string(stored));
    ctr c;
    settings_ini_load(c);
    EXPECT_EQ(c.r3_videoError, expect) << stored;
  }
}

TEST_F(SaveTest, MissingKeysKeepValuesExceptFeedbackRateAndFirstAd) {
  ctr c;
  c.brightness = 1.5;
  c.firstAd = 0;
  c.feedbackRate = 3;
  c.eye_open = 10;
  // The files exist but hold just a section header, so each lookup misses its key. The
  // controller's own values then stay, apart from firstAd, which becomes 1, and feedbackRate,
  // which becomes 0.
  put("settings_save.ini", "[settings]\n");
  put("savedata.ini", "[section1]\n");
  settings_ini_load(c);
  game_ini_load(c);
  EXPECT_EQ(c.brightness, 1.5);
  EXPECT_EQ(c.eye_open, 10);
  EXPECT_EQ(c.firstAd, 1);
  EXPECT_EQ(c.feedbackRate, 0);
}

// ---------------------------------------------------------------- the rating kept alone

TEST_F(SaveTest, FeedbackRateIsWrittenAloneAndReadBack) {
  EXPECT_EQ(read_feedback_rate(), 0) << "no file";
  go("rm_ch1_5");
  ctr c;
  fill_run(c);
  // Saved as 0 so that the line to be replaced is known exactly when the two files are compared.
  c.feedbackRate = 0;
  game_ini_save(c);
  const std::string before = disk("savedata.ini");
  write_feedback_rate(3);
  std::string after = disk("savedata.ini");
  EXPECT_EQ(read_feedback_rate(), 3);
  const std::string old_line = "feedbackRate=\"0.000000\"", new_line = "feedbackRate=\"3.000000\"";
  ASSERT_TRUE(has(after, new_line)) << after.substr(0, 200);
  // Puts the old line back into the new text. If the result equals the earlier file,
  // write_feedback_rate touched no other key, section or order.
  after.replace(after.find(new_line), new_line.size(), old_line);
  EXPECT_EQ(after, before) << "only that key changes";

  // A rating outside the accepted range counts as no rating and is not clamped to the nearest
  // valid one.
  patch("savedata.ini", "section1", "feedbackRate", "9");
  EXPECT_EQ(read_feedback_rate(), 0);
}

// ---------------------------------------------------------------- damaged files

TEST_F(SaveTest, DamagedRunFileGivesSafeValues) {
  go("rm_ch1_5");
  // A controller that loads back unchanged. Each case below saves it, damages one key and checks
  // what that single fault does, so the values here must all be valid.
  ctr base;
  base.cell_index[0][1] = 3;
  base.cell_sprite[0][1] = 301;
  base.cell_index[2][0] = 20;
  base.cell_sprite[2][0] = 320;
  base.cell_hipe[2][0] = 1;
  base.cell_index[3][0] = 41;
  base.cell_sprite[3][0] = 341;
  // Quick cell 0 points to slot 1 of row 0, cell 1 to slot 0 of row 2 and cell 2 to slot 0 of row
  // 0. -1 in both arrays means no link.
  base.cell_follow_index = {1, 0, 0, -1, -1, -1, -1, -1};
  base.cell_follow_type = {0, 2, 0, -1, -1, -1, -1, -1};
  // Rests on the link of quick cell 1. When the type of that link is damaged the link is dropped,
  // and the selection must go with it, so loading has to check links before the selection.
  base.choosed_follow_cell = 1;
  base.r2_keypart = {1, 2, 3, 4, 5};
  base.r2_changestep = 5;
  base.current_plane = 5;
  base.currentLevel = 2;

  // A cell is dropped as a whole: id, sprite and size class return to the empty state together, so
  // no sprite is left without an item.
  auto empty_cell = [](const ctr& c, int k, int i) {
    return c.cell_index[k][i] == 0 && c.cell_sprite[k][i] == kEmptyCellSprite &&
           c.cell_hipe[k][i] == 0;
  };
  // One bad switch discards the whole set and the step count. Storing 1 in [4] of {1, 2, 3, 4, 5}
  // repeats [0], so all five become -1 and r2_changestep goes from 5 to 0.
  auto panel_redrawn = [](const ctr& c) {
    return c.r2_changestep == 0 && c.r2_keypart == std::array<int, 5>{-1, -1, -1, -1, -1};
  };
  struct Case {
    const char* what;
    const char* sec;
    const char* key;
    const char* value;
    std::function<bool(const ctr&)> ok;
  };
  // The first entry writes a harmless value and proves that the base itself loads intact; without
  // it the others could pass for the wrong reason. Fallbacks differ by field: a bad sprite gives
  // the item's default picture and keeps the item, a bad level gives -1, a bad eye time 360, and a
  // bad condition 0.
  const Case cases[] = {
      {"undamaged", "section1", "currentGlava", "-1",
       [](const ctr& c) {
         return c.cell_index[0][1] == 3 && c.cell_sprite[0][1] == 301 && c.cell_index[2][0] == 20 &&
                c.cell_index[3][0] == 41 && c.condition[2][3] == 0 &&
                c.choosed_follow_cell == 1 && c.r2_keypart[4] == 5 && c.current_plane == 5;
       }},
      {"item id 99", "section2", "cell_index[0,1", "99", [&](const ctr& c) { return empty_cell(c, 0, 1); }},
      {"item id -4", "section2", "cell_index[0,1", "-4", [&](const ctr& c) { return empty_cell(c, 0, 1); }},
      {"big item in row 0", "section2", "cell_hipe[0,1", "1", [&](const ctr& c) { return empty_cell(c, 0, 1); }},
      {"small item in row 2", "section2", "cell_hipe[2,0", "0", [&](const ctr& c) { return empty_cell(c, 2, 0); }},
      {"size class 5 in row 3", "section2", "cell_hipe[3,0", "5",
       [&](const ctr& c) { return empty_cell(c, 3, 0); }},
      {"row 1 not empty", "section2", "cell_index[1,4", "5", [&](const ctr& c) { return empty_cell(c, 1, 4); }},
      {"unknown sprite of the knife", "section2", "cell_sprite[0,0", "spr_no_such_picture",
       [](const ctr& c) { return c.cell_index[0][0] == 8 && c.cell_sprite[0][0] == kKnifeSprite; }},
      {"unknown sprite of an empty cell", "section2", "cell_sprite[0,5", "spr_no_such_picture",
       [&](const ctr& c) { return empty_cell(c, 0, 5); }},
      {"unknown sprite of item 3", "section2", "cell_sprite[0,1", "???",
       [](const ctr& c) { return c.cell_index[0][1] == 3 && c.cell_sprite[0][1] == item_default_sprite(3); }},
      {"link to slot 9", "section2", "cell_follow_index[2]", "9",
       [](const ctr& c) { return c.cell_follow_index[2] == -1 && c.cell_follow_type[2] == -1; }},
      {"link to row 1", "section2", "cell_follow_type[0]", "1",
       [](const ctr& c) { return c.cell_follow_index[0] == -1 && c.cell_follow_type[0] == -1; }},
      {"selection on an unlinked cell", "section2", "choosed_follow_cell", "3",
       [](const ctr& c) { return c.choosed_follow_cell == -1; }},
      {"selection beyond the quick cells", "section2", "choosed_follow_cell", "5",
       [](const ctr& c) { return c.choosed_follow_cell == -1; }},
      {"selection on a link that was dropped", "section2", "cell_follow_type[1]", "3",
       [](const ctr& c) { return c.choosed_follow_cell == -1 && c.cell_follow_index[1] == -1; }},
      {"duplicate switch", "section3", "r2_keypart[4]", "1", panel_redrawn},
      {"switch 16", "section3", "r2_keypart[2]", "16", panel_redrawn},
      {"switch 2.5", "section3", "r2_keypart[2]", "2.5", panel_redrawn},
      {"plane 0", "plane", "currenPlane", "0", [](const ctr& c) { return c.current_plane == 1; }},
      {"plane 29", "plane", "currenPlane", "29", [](const ctr& c) { return c.current_plane == 1; }},
      {"level 7", "section1", "currentLevel", "7", [](const ctr& c) { return c.currentLevel == -1; }},
      {"level nan", "section1", "currentLevel", "nan", [](const ctr& c) { return c.currentLevel == -1; }},
      {"eye charge nan", "section5", "eye_open", "nan", [](const ctr& c) { return c.eye_open == 360; }},
      {"hint time inf", "section5", "eye_look", "inf", [](const ctr& c) { return c.eye_look == 360; }},
      {"condition -inf", "section4", "condition[2,3]", "-inf", [](const ctr& c) { return c.condition[2][3] == 0; }},
      {"condition nan", "section4", "condition[4,0]", "nan", [](const ctr& c) { return c.condition[4][0] == 0; }},
      {"item id text", "section2", "cell_index[2,0", "sword",
       [](const ctr& c) { return c.cell_index[2][0] == 0; }},
      {"huge number", "section_su", "sudoku_num[3]", "1e300", [](const ctr& c) { return c.sudoku_num[3] == 0; }},
  };
  for (const Case& k : cases) {
    // Starts each case from a new file, so that exactly one key is damaged at a time.
    files::file_delete("savedata.ini");
    game_ini_save(base);
    patch("savedata.ini", k.sec, k.key, k.value);
    ctr c;
    game_ini_load(c);
    EXPECT_TRUE(k.ok(c)) << k.what;
  }
}

TEST_F(SaveTest, SavedRoomMustNameAPlayRoom) {
  struct Case {
    const char* stored;
    const char* expect;
  };
  // Being known to the engine is not enough: the menus and rm_ch3_load are in kRooms and still
  // read as "empty". A puzzle room such as rm_ch2_puzzle1 counts as a play room.
  for (const Case& k : {Case{"startroom", "empty"}, Case{"rm_mainMenu", "empty"},
                        Case{"rm_ch3_load", "empty"}, Case{"rm_OtherProjects", "empty"},
                        Case{"rm_nowhere", "empty"}, Case{"", "empty"},
                        Case{"rm_ch1_0", "rm_ch1_0"}, Case{"rm_ch2_puzzle1", "rm_ch2_puzzle1"},
                        Case{"rm_ch1_location4", "rm_ch1_location4"},
                        Case{"rm_ch3_1_1", "rm_ch3_1_1"}}) {
    patch("savedata.ini", "section_room", "savedLevel", k.stored);
    EXPECT_EQ(read_saved_level(), k.expect) << k.stored;
  }
}

TEST_F(SaveTest, DamagedSettingsGiveSafeValues) {
  struct Case {
    const char* sec;
    const char* key;
    const char* value;
    std::function<bool(const ctr&)> ok;
  };
  // Brightness is clamped, 7 to 2 and -3 to 0, but nan has no nearest bound and gives 1. openLevel
  // is not clamped: 9 in [0][1] becomes 0 and -1 in [0][4] becomes 2, so the fallback depends on
  // the slot.
  const Case cases[] = {
      {"settings", "brightness", "7", [](const ctr& c) { return c.brightness == 2; }},
      {"settings", "brightness", "-3", [](const ctr& c) { return c.brightness == 0; }},
      {"settings", "brightness", "nan", [](const ctr& c) { return c.brightness == 1; }},
      {"levels", "openLevel[0, 1]", "9", [](const ctr& c) { return c.openLevel[0][1] == 0; }},
      {"levels", "openLevel[0, 4]", "-1", [](const ctr& c) { return c.openLevel[0][4] == 2; }},
      {"settings", "music_volume", "inf", [](const ctr& c) { return c.music_volume == 1; }},
      {"special", "r3_videoError", "5", [](const ctr& c) { return c.r3_videoError == 0; }},
  };
  for (const Case& k : cases) {
    files::file_delete("settings_save.ini");
    patch("settings_save.ini", k.sec, k.key, k.value);
    ctr c;
    settings_ini_load(c);
    EXPECT_TRUE(k.ok(c)) << k.key << "=" << k.value;
  }
}

TEST_F(SaveTest, SavedLanguageOutsideTheTablesIsEnglish) {
  struct Case {
    const char* saved_lan;  // nullptr: missing
    const char* lan;
    int expect_saved;
    int expect_lan;
  };
  // The return value reports saved_lan, -1 when missing, and the out parameter carries the
  // language. 0 and 12 are accepted; 44, -2, nan and the fraction 3.5 all end as 1.
  for (const Case& k : {Case{nullptr, nullptr, -1, 1}, Case{"1", "0", 1, 0}, Case{"1", "12", 1, 12},
                        Case{"1", "44", 1, 1}, Case{"1", "-2", 1, 1}, Case{"1", "nan", 1, 1},
                        Case{"1", "3.5", 1, 1}}) {
    files::file_delete("settings_save.ini");
    if (k.saved_lan) patch("settings_save.ini", "language", "saved_lan", k.saved_lan);
    if (k.lan) patch("settings_save.ini", "language", "lan", k.lan);
    int lan = 1;
    EXPECT_EQ(read_saved_language(&lan), k.expect_saved) << (k.lan ? k.lan : "-");
    EXPECT_EQ(lan, k.expect_lan) << (k.lan ? k.lan : "-");
  }
}

// ---------------------------------------------------------------- resets

TEST_F(SaveTest, RunResetDeletesLevelFilesAndResetsTheRun) {
  struct File {
    const char* name;
    bool deleted;
  };
  // Deletion goes by file name and not by the engine's rooms: rm_ch2_49 is not in kRooms, yet its
  // file must go. The false rows guard the limits, such as rm_ch1_50 and the files of rm_ch3_1_1
  // and rm_ch2_puzzle1, which stay.
  const File table[] = {{"rm_ch1_4.ini", true},        {"rm_ch1_0.ini", true},
                        {"rm_ch2_49.ini", true},       {"rm_ch3_2_2.ini", true},
                        {"rm_ch3_10.ini", true},       {"rm_ch1_location4.ini", true},
                        {"rm_ch3_1_1.ini", false},     {"rm_ch2_puzzle1.ini", false},
                        {"rm_ch1_50.ini", false},      {"savedata.ini", false},
                        {"settings_save.ini", false},  {"KVT_setting", false}};
  for (const File& f : table) put(f.name, "[current]\nx_able=\"2\"\n");
  obj_teaching1* t = tutorial();
  t->timer = 5;
  t->tp_index2 = 3;
  t->tp3_counter[0] = 2;
  ctr c;
  // Sets the fields to be cleared as well as those to be kept, so both halves of the checks below
  // start from values a reset would visibly change.
  fill_run(c);
  c.savedLevel = "rm_ch3_0";
  c.ad_condition[0][1] = 1;
  c.r3_timer = 12;
  c.r3_timer2 = 2;
  c.r3_2timer = 3;
  c.passLevel[0][1] = 2;
  c.openLevel[0][1] = 1;
  c.note[0][2] = 1;
  c.brightness = 0.5;
  c.r3_videoError = 2;

  restore_room_saves(c);

  for (const File& f : table) EXPECT_EQ(files::file_exists(f.name), !f.deleted) << f.name;
  // An untouched controller serves as the expected result, so a changed start value needs no edit
  // in this list.
  ctr fresh;
  for (const char* f : {"cell_index", "cell_sprite", "cell_hipe", "cell_follow_index",
                        "cell_follow_type", "choosed_follow_cell", "condition", "puzzle_state",
                        "r2_keypart", "r2_changestep", "sudoku_num", "teaching3", "eye_activate",
                        "current_plane", "savedLevel", "r3_timer", "r3_timer2"})
    EXPECT_EQ(c.get_field(f), fresh.get_field(f)) << f;
  // The first cell is also pinned by number, because the comparison with fresh would still pass if
  // both were wrong in the same way.
  EXPECT_EQ(c.cell_index[0][0], 8);
  EXPECT_EQ(c.cell_sprite[0][0], 55);
  EXPECT_EQ(c.r3_2timer, 40) << "not the 60 of a fresh start";
  EXPECT_EQ(c.ad_condition[0][1], 0);
  EXPECT_EQ(c.passLevel[0][0], 0);
  // Kept: position, unlocks, diary, settings, rating, eye charge, film guard.
  EXPECT_EQ(c.passLevel[0][1], 2);
  EXPECT_EQ(c.currentLevel, 2);
  EXPECT_EQ(c.currentGlava, 0);
  EXPECT_EQ(c.openLevel[0][1], 1);
  EXPECT_EQ(c.note[0][2], 1);
  EXPECT_EQ(c.brightness, 0.5);
  EXPECT_EQ(c.feedbackRate, 3);
  EXPECT_EQ(c.eye_open, 123.5);
  EXPECT_EQ(c.open_eyes, 1);
  EXPECT_EQ(c.eye_look, 77.25);
  EXPECT_EQ(c.r3_videoError, 2);
  // The reset must restore the row lengths as well as the values. Row 4 has 29 entries, matching
  // the last stored key condition[4,28].
  EXPECT_EQ(c.condition[3].size(), 0u);
  EXPECT_EQ(c.condition[4].size(), 29u);
  EXPECT_EQ(t->timer, 0);
  // The start value here is 16 and not 0, so zeroing the tutorial's fields would not be a correct
  // reset.
  EXPECT_EQ(t->tp_index2, 16);
  EXPECT_EQ(t->tp3_counter[0], 0);
}

TEST_F(SaveTest, ResetOfAllProgressKeepsOnlyConsentAndForeignFiles) {
  ctr c;
  fill_run(c);
  go("rm_ch1_5");
  tutorial();
  game_ini_save(c);
  settings_ini_save(c);
  // Consent has its own file, KVT_setting, written here so that its survival can be checked by
  // reading it back afterwards.
  c.Show_PP = 1;
  write_consent(c);
  put("rm_ch1_3.ini", "[current]\n");
  // Not among the level files that a reset deletes, so even the full reset leaves it in place.
  put("rm_ch3_1_1.ini", "[current]\n");
  restore_all_saves(c);
  for (const char* gone : {"savedata.ini", "settings_save.ini", "Teaching.ini", "rm_ch1_3.ini"})
    EXPECT_FALSE(files::file_exists(gone)) << gone;
  EXPECT_TRUE(files::file_exists("KVT_setting"));
  EXPECT_TRUE(files::file_exists("rm_ch3_1_1.ini"));
  ctr d;
  read_consent(d);
  EXPECT_EQ(d.Show_PP, 1);
  EXPECT_EQ(c.cell_index[0][1], 0) << "the run reset ran too";
}

TEST_F(SaveTest, ConsentFileKeysAndDefaults) {
  ctr c;
  // Set against the expected result: with no file yet, read_consent must actively set 1 and not
  // just leave the field as it was.
  c.FirstOpen = 0;
  read_consent(c);
  EXPECT_EQ(c.FirstOpen, 1);
  EXPECT_EQ(c.Show_PP, 0);
  c.Show_PP = 2;
  c.gdpr_need = 1;
  c.can_show = 1;
  c.FirstOpen = 0;
  write_consent(c);
  // Adds gotGeo to the file that write_consent has just written, and must not drop the keys
  // already there.
  write_geo_answered();
  const std::string text = disk("KVT_setting");
  for (const char* key : {"[game]", "show_PP=\"2", "need_gdpr=\"1", "first_open=\"0",
                          "can_show=\"1", "gotGeo=\"1"})
    EXPECT_TRUE(has(text, key)) << key;
  ctr d;
  read_consent(d);
  EXPECT_EQ(d.FirstOpen, 1) << "read from gotGeo, not first_open";
  EXPECT_EQ(d.Show_PP, 2);
  EXPECT_EQ(d.gdpr_need, 1);
  EXPECT_EQ(d.can_show, 1);
}

// ---------------------------------------------------------------- migration

TEST_F(SaveTest, OldSavedRoomMigratesByTheUnlocks) {
  struct Case {
    const char* what;
    const char* open1;  // nullptr: no settings file
    const char* open2;
    const char* expect;
  };
  // The unlocks are checked in order: level 2 counts only when level 1 is open too. So "1","1"
  // leads to rm_ch3_0, but "0","1" falls back to rm_ch1_0, as does a missing settings file.
  for (const Case& k : {Case{"no settings", nullptr, nullptr, "rm_ch1_0"},
                        Case{"level 1 open", "1", "0", "rm_ch2_0"},
                        Case{"level 1 open, 2 missing", "1", nullptr, "rm_ch2_0"},
                        Case{"levels 1 and 2 open", "1", "1", "rm_ch3_0"},
                        Case{"only level 2 open", "0", "1", "rm_ch1_0"}}) {
    files::file_delete("settings_save.ini");
    files::file_delete("savedata.ini");
    if (k.open1) patch("settings_save.ini", "levels", "openLevel[0, 1]", k.open1);
    if (k.open2) patch("settings_save.ini", "levels", "openLevel[0, 2]", k.open2);
    // A name the engine does not know marks the save as old. read_saved_level reports it as
    // "empty", so migrate_old_save cannot rely on that result and has to look at the stored name.
    patch("savedata.ini", "section_room", "savedLevel", "rm_ch4_cellar");
    put("rm_ch1_2.ini", "[current]\n");
    ctr c;
    // Something for the run reset inside the migration to clear; like the level file above, it
    // shows that the old progress is really gone.
    c.cell_index[0][3] = 5;
    c.savedLevel = read_saved_level();
    EXPECT_EQ(c.savedLevel, "empty") << k.what;
    migrate_old_save(c);
    EXPECT_EQ(c.old_save_detect, 1) << k.what;
    EXPECT_EQ(c.savedLevel, k.expect) << k.what;
    EXPECT_EQ(c.cell_index[0][3], 0) << k.what << ": the run was reset";
    EXPECT_FALSE(files::file_exists("rm_ch1_2.ini")) << k.what;
    // The closing quote is part of the search, so the whole stored name has to match.
    EXPECT_TRUE(has(disk("savedata.ini"), std::string("savedLevel=\"") + k.expect + "\""))
        << k.what;
    EXPECT_TRUE(has(disk("savedata.ini"), "cell_index[0,0=\"8")) << k.what << ": saved";
  }
}

TEST_F(SaveTest, KnownOrEmptySavedRoomIsNotMigrated) {
  // Three names that must not trigger the reset. rm_mainMenu is no play room and reads as "empty",
  // but the engine knows it, so the save is not an old one.
  for (const char* stored : {"empty", "rm_ch2_0", "rm_mainMenu"}) {
    patch("savedata.ini", "section_room", "savedLevel", stored);
    put("rm_ch1_2.ini", "[current]\n");
    ctr c;
    c.cell_index[0][3] = 5;
    migrate_old_save(c);
    EXPECT_EQ(c.old_save_detect, 0) << stored;
    EXPECT_EQ(c.cell_index[0][3], 5) << stored;
    EXPECT_TRUE(files::file_exists("rm_ch1_2.ini")) << stored;
  }
}

// ---------------------------------------------------------------- per-scene files

TEST_F(SaveTest, SceneFilesRoundTripWithDefaultOne) {
  // An object with no stored state reads as 1 unless the caller passes another default, and here
  // even the file is missing. A stored value wins over the default.
  EXPECT_EQ(room_save_read("rm_ch1_4", "obj_box"), 1);
  EXPECT_EQ(room_save_read("rm_ch1_4", "obj_box", 3), 3);
  room_save_write("rm_ch1_4", "obj_box", 2);
  room_save_write("rm_ch1_4", "obj_door", 4);
  EXPECT_EQ(room_save_read("rm_ch1_4", "obj_box"), 2);
  EXPECT_EQ(room_save_read("rm_ch1_4", "obj_door"), 4);
  EXPECT_EQ(room_save_read("rm_ch1_5", "obj_box"), 1) << "another room's file";

  // Items use the opposite sense to a "taken" flag: 1 means still in place, which is also the
  // answer before anything is stored, and taking the item writes 0.
  EXPECT_EQ(room_item_placed("rm_ch1_location4", 3), 1);
  room_item_taken("rm_ch1_location4", 3);
  EXPECT_EQ(room_item_placed("rm_ch1_location4", 3), 0);
  EXPECT_EQ(room_item_placed("rm_ch1_location4", 4), 1);

  // The two kinds of entry use different sections: object states go under [current] with the
  // suffix _able, and items under a section named after the room.
  EXPECT_TRUE(has(disk("rm_ch1_4.ini"), "[current]\nobj_box_able=\"2"));
  EXPECT_TRUE(has(disk("rm_ch1_location4.ini"), "[rm_ch1_location4]\nitem3placed=\"0"));
}
