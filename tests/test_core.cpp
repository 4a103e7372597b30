// The game core driven headless: start-up, the fade, music, the level-2
// countdowns and deaths, the eye, and the dialog box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/ads.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/ini.h"
#include "platform/notice.h"
#include "platform/sound.h"
#include "tests/harness.h"
#include "tests/look.h"
#include "text/txt.h"
#include "ui/hud.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;
using ondtest::rooms::go;

namespace {

// The result adds as 0 or 1, which is how the music test counts the tracks that sound at the same
// time.
bool playing(const std::string& name) { return audio::is_playing(audio::sound_find(name)); }

// Null when no such box is open, so the tests compare it with nullptr to tell that a dialog has
// closed.
obj_Asker* box(Game& g, int k = 0) { return g.e().find<obj_Asker>(k); }

// Taps the k-th button of the newest dialog (0 accept, 1 decline) and lets
// the press animation act.
void press_button(Game& g, int type) {
  // Stacked boxes put several buttons of one type on the same spot, so the highest id is taken as
  // the newest. Starting at -1 lets an id of 0 win too.
  obj_Asker_Button* b = nullptr;
  int best = -1;
  g.e().with<obj_Asker_Button>([&](obj_Asker_Button& x) {
    if (x.type == type && x.id > best) {
      best = x.id;
      b = &x;
    }
  });
  // A failed ASSERT in a helper leaves only the helper: the test goes on without the tap, and its
  // later checks may fail as a consequence.
  ASSERT_NE(b, nullptr) << "no dialog button of type " << type;
  g.tap(b->px, b->py);
  g.frames(8);
}

}  // namespace

// The first checks read the controller before a single frame has run, so they see what creation
// alone sets. Frames are then run to see what comes later.
TEST(CoreStartup, FirstStartGivesStartValuesAndSendsBothRequests) {
  Game g;
  ctr& c = CTR();
  EXPECT_EQ(c.cell_index[0][0], 8);
  EXPECT_EQ(c.cell_sprite[0][0], 55);
  EXPECT_EQ(c.cell_sprite[2][3], 46);
  EXPECT_EQ(c.currentLevel, -1);
  EXPECT_EQ(c.currentGlava, -1);
  EXPECT_EQ(c.savedLevel, "empty");
  EXPECT_EQ(c.openLevel[0][0], 1);
  EXPECT_EQ(c.openLevel[0][1], 0);
  EXPECT_EQ(c.openLevel[1][4], 2);
  EXPECT_EQ(c.openChapter[0], 1);
  EXPECT_EQ(c.openChapter[1], 0);
  EXPECT_EQ(c.r3_2timer, 60);
  EXPECT_EQ(c.eye_open, 360);
  EXPECT_EQ(c.platform, "pc");
  // Group 3 is left out of the zero check; the other groups up to 4 must start all zero.
  for (int gi : {0, 1, 2, 4})
    for (double v : c.condition[gi]) EXPECT_EQ(v, 0);
  EXPECT_GT(c.geoRequest, 0) << "the country is asked for during creation";
  // Here -1 stands for a request not sent yet; it turns positive once the request goes out, within
  // the three frames below.
  EXPECT_EQ(c.pojsJson, -1);
  g.frames(3);
  EXPECT_GT(c.pojsJson, 0) << "the feed is asked for two frames later";
  EXPECT_EQ(g.room(), "rm_logoShow");
  // The language choice writes its marker at the first start.
  std::string settings = g.read_save("settings_save.ini");
  EXPECT_NE(settings.find("saved_lan"), std::string::npos);
  // The electrical panel's numbers: five different integers 0-15.
  EXPECT_EQ(c.r2_changestep, 5);
  // A set drops duplicates, so its size proves the numbers differ: 3, 7, 7, 1, 0 would leave only
  // four keys.
  std::set<int> keys(c.r2_keypart.begin(), c.r2_keypart.end());
  EXPECT_EQ(keys.size(), 5u);
  for (int k : keys) EXPECT_TRUE(k >= 0 && k <= 15);
}

// Each case starts the game twice on one save folder. The first start has no stored choice and
// takes the system language, with Japanese ending at 1 just as French does; the second must read
// the stored one.
TEST(CoreStartup, LanguageComesFromTheSystemAtTheFirstStartOnly) {
  struct Case { const char* sys; int lan; };
  for (Case cs : {Case{"ru", 0}, Case{"de", 2}, Case{"fr", 1}, Case{"ja", 1}}) {
    Boot b;
    b.system_lang = cs.sys;
    // A new folder for each case, or the language stored by the case before would be read and this
    // would not be a first start.
    std::string dir = ondtest::temp_dir("lang");
    b.save_dir = dir;
    {
      // The inner scope ends this game before the next one starts on the same folder.
      Game g(b);
      EXPECT_EQ(TXT().lan, cs.lan) << cs.sys;
      EXPECT_FALSE(TXT().get("menu_word", 0).empty());
    }
    // A later start keeps the stored language whatever the system says.
    b.system_lang = "de";
    {
      // If the system were asked again, "de" would give 2, which the ru, fr and ja cases would
      // catch. The de case expects 2 either way and cannot tell the difference.
      Game g(b);
      EXPECT_EQ(TXT().lan, cs.lan) << cs.sys;
    }
    std::filesystem::remove_all(dir);
  }
}

// A kill between writing a save's temp file and renaming it leaves the temp
// file; the next start removes every such file and keeps the saves.
TEST(CoreStartup, TempFilesOfCutShortSavesAreRemoved) {
  namespace fs = std::filesystem;
  const fs::path dir = ondtest::temp_dir("stale-tmp");
  auto put = [&](const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the game starts.
    std::ofstream(dir / name) << text;
  };
  // Kept in a variable because the save is compared with it byte for byte below: start-up may read
  // this file but must not rewrite it.
  const std::string run = "[section_room]\nsavedLevel=\"rm_ch1_5\"\n";
  put("savedata.ini", run);
  put("savedata.ini.tmp", "[section_room]\nsavedLev");
  put("Teaching.ini.tmp", "");
  put("rm_ch1_4.ini.tmp", "[current]\n");
  put("notes.txt", "kept");
  // A folder whose name ends like a temp file, to show that the clean-up looks at the kind of
  // entry and not at the name alone.
  fs::create_directory(dir / "cache.tmp");
  Boot b;
  b.draw = false;
  b.save_dir = dir.string();
  {
    Game g(b);
    EXPECT_EQ(CTR().savedLevel, "rm_ch1_5");
    for (const char* gone : {"savedata.ini.tmp", "Teaching.ini.tmp", "rm_ch1_4.ini.tmp"})
      EXPECT_FALSE(fs::exists(dir / gone)) << gone;
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
    EXPECT_TRUE(fs::is_directory(dir / "cache.tmp")) << "only files are removed";
    EXPECT_EQ(g.read_save("savedata.ini"), run);
  }
  fs::remove_all(dir);
}

// A run saved by an older version names a room that is gone: on Windows and
// the desktop a notice says so over the splash for a few seconds, without
// stopping the game; phones show nothing.
TEST(CoreStartup, OldSaveNoticeOnTheDesktopOnly) {
  struct Case {
    const char* platform;
    bool shown;
  } cases[] = {{"desktop", true}, {"windows", true}, {"android", false}, {"ios", false}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.platform);
    const std::string dir = ondtest::temp_dir("old-save");
    std::ofstream(dir + "/savedata.ini") << "[section_room]\nsavedLevel=\"rm_ch4_cellar\"\n";
    // Only one case is drawn, for the screenshot; the others check the notice's text without
    // drawing.
    const bool look = std::string(cs.platform) == "desktop";
    Boot b;
    b.save_dir = dir;
    b.platform = cs.platform;
    b.draw = look;
    {
      Game g(b);
      // The old save is detected on every platform listed; only the notice depends on the
      // platform.
      EXPECT_EQ(CTR().old_save_detect, 1);
      EXPECT_EQ(notice::current(), cs.shown ? "Old savedata detected!" : "");
      if (look) {
        g.frames(1);
        const std::string shot = ondtest::temp_dir("old-save-shot") + "/notice.png";
        EXPECT_TRUE(g.screenshot(shot));
        std::printf("old-save notice: %s\n", shot.c_str());
        // The picture is taken, so the remaining 260 frames run without drawing.
        g.e().drawing_enabled = false;
      }
      // At 60 frames a second the four seconds are 240 frames. The checks after about 200 and 260
      // frames lie on either side of that.
      g.frames(200);
      EXPECT_EQ(notice::current(), cs.shown ? "Old savedata detected!" : "") << "still up";
      EXPECT_NE(g.room(), "startroom") << "the game goes on under it";
      g.frames(60);
      EXPECT_EQ(notice::current(), "") << "gone after four seconds";
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(CoreTravel, FadeTakesTenFramesEachWayAndIgnoresASecondRequest) {
  Game g;
  g.frames(2);
  // The second request comes while the first fade is still alive. It must neither add a fade
  // object nor change the destination, which is why the test ends in the main menu.
  room_travel(room::kMainMenu);
  room_travel(room::kLevelChooser);
  EXPECT_EQ(g.e().count<obj_smoothTravel>(), 1);
  int changed_at = -1;
  // One frame at a time, to note the exact frame of the room change. The limit of 25 leaves five
  // frames beyond the expected 20 before the test gives up.
  for (int f = 1; f <= 25; ++f) {
    g.frames(1);
    if (changed_at < 0 && g.room() != "rm_logoShow") changed_at = f;
    if (g.e().count<obj_smoothTravel>() == 0) {
      EXPECT_EQ(changed_at, 10);
      EXPECT_EQ(f, 20);
      EXPECT_EQ(g.room(), "rm_mainMenu");
      return;
    }
  }
  FAIL() << "the fade never ended";
}

// All rooms are visited in one game, so a change of track must also stop the one before: the list
// goes from menu to music1, to music2, back to music1 and to the menu again.
TEST(CoreMusic, EachRoomPlaysItsOneTrack) {
  Game g;
  ctr& c = CTR();
  struct Case { const char* room; int glava, level; const char* track; };
  const Case cases[] = {
      {"rm_mainMenu", -1, -1, "mus_abm_menu"},
      {"rm_ch1_3", 0, 0, "snd_music1"},
      {"rm_ch2_5", 0, 1, "snd_music1"},
      {"rm_ch3_2", 0, 2, "snd_music2"},
      {"rm_ch1_location4", -1, 3, "snd_music1"},
      {"rm_LevelChooser", -1, -1, "mus_abm_menu"},
  };
  for (const Case& cs : cases) {
    // The chapter and level are set before the room is entered, so the room starts with the values
    // that belong to it.
    c.currentGlava = cs.glava;
    c.currentLevel = cs.level;
    go(g, cs.room);
    g.frames(1);
    int count = 0;
    for (const char* t : {"mus_abm_menu", "snd_music1", "snd_music2"}) count += playing(t);
    EXPECT_TRUE(playing(cs.track)) << cs.room;
    EXPECT_EQ(count, 1) << "only one track in " << cs.room;
  }
  // Turning music off must silence whatever plays within one frame.
  c.music_play = 0;
  g.frames(1);
  for (const char* t : {"mus_abm_menu", "snd_music1", "snd_music2"}) EXPECT_FALSE(playing(t));
}

TEST(CoreCountdown, BleedingRunsSixtySecondsThenMessageThenDeath) {
  Game g;
  ctr& c = CTR();
  c.currentGlava = 0;
  c.currentLevel = 2;
  go(g, "rm_ch3_2");
  // Set after the room is entered, so that the frames counted below start with the bleeding itself
  // and not with the journey.
  c.condition[2][2] = 1;
  c.cell_index[0][3] = 12;  // to see the run reset
  // One frame short of 60 x 60 = 3600, so the next single frame pins the end exactly.
  g.frames(3599);
  EXPECT_GT(c.r3_timer, 0);
  g.frames(1);
  EXPECT_EQ(c.r3_timer, 0) << "60 seconds are exactly 3600 frames";
  // The timer reaches zero on one frame and the message opens on the next.
  g.frames(1);
  ASSERT_NE(box(g), nullptr) << "the bleeding message";
  EXPECT_EQ(box(g)->myText, ask_text(110));
  EXPECT_EQ(c.condition[2][6], 1);
  g.frames(12);
  // Countdowns pause under a dialog; closing it kills the player.
  press_button(g, 0);
  g.frames(12);
  g.settle();
  EXPECT_EQ(g.room(), "rm_ch3_1");
  EXPECT_EQ(c.condition[2][2], 1);
  // The 12 put in before the countdown is gone, which shows that the death reset the run.
  EXPECT_EQ(c.cell_index[0][3], 0);
  EXPECT_EQ(c.eye_activate, 1) << "the eye stays after a bleeding death";
  // The timer counts seconds, so a value above 59 means it was refilled and has lost less than one
  // second since.
  EXPECT_GT(c.r3_timer, 59) << "the countdown started again";
  // The reset run was saved at once, recording the level-2 room.
  std::string run = g.read_save("savedata.ini");
  EXPECT_NE(run.find("rm_ch3_"), std::string::npos) << run.substr(0, 400);
  // The marker 12 must be missing from the file as well: a save made before the reset would still
  // hold it.
  EXPECT_EQ(run.find("cell_index[0,3=\"12"), std::string::npos);
}

TEST(CoreCountdown, BleedingNeverKillsOutsideItsRooms) {
  Game g;
  ctr& c = CTR();
  c.currentGlava = 0;
  c.currentLevel = 2;
  c.condition[2][2] = 1;
  // Bleeding with no time left is the state that brings the message in a level-2 room. Here it
  // must do nothing for 30 frames.
  c.r3_timer = 0;
  go(g, "rm_mainMenu");
  c.Show_PP = 3;  // keep the privacy prompt out of the way
  g.frames(30);
  EXPECT_EQ(box(g), nullptr);
  EXPECT_EQ(g.room(), "rm_mainMenu");
}

TEST(CoreCountdown, DrowningShowsItsMessageThenSendsBackToThePipes) {
  Game g;
  ctr& c = CTR();
  c.currentGlava = 0;
  c.currentLevel = 2;
  go(g, "rm_ch3_10");
  // The drowning timer starts at 60 seconds, so it is empty after 3600 frames; the message is
  // given two more.
  g.frames(3600);
  EXPECT_EQ(c.r3_2timer, 0);
  g.frames(2);
  ASSERT_NE(box(g), nullptr);
  EXPECT_EQ(box(g)->myText, ask_text(132));
  EXPECT_EQ(c.condition[2][13], 1);
  g.frames(12);
  press_button(g, 0);
  g.frames(12);
  g.settle();
  EXPECT_EQ(g.e().room(), room::kPipes);
}

TEST(CoreEye, RechargesAndHintModeLastsFourHundredFiftyFrames) {
  Game g;
  ctr& c = CTR();
  go(g, "rm_ch1_3");
  // The eye is created by hand here, before the values it works on are set.
  g.e().instance_create(0, 0, 0, "obj_UI_eye");
  c.open_eyes = 1;
  // The look runs from 360 to 0 in 450 frames, 0.8 a frame on average. Hint mode is still on at
  // frame 449, the look is empty at 450 and the mode ends at 451.
  c.eye_look = 360;
  c.eye_open = 100;
  g.frames(449);
  EXPECT_EQ(c.open_eyes, 1);
  g.frames(1);
  EXPECT_EQ(c.eye_look, 0);
  g.frames(1);
  EXPECT_EQ(c.open_eyes, 0);
  EXPECT_EQ(c.eye_open, 100) << "no recharge in hint mode";
  g.frames(10);
  EXPECT_DOUBLE_EQ(c.eye_collector, 0.5);
  double before = c.eye_open;
  g.frames(60);
  // A tolerance is needed because 0.4 has no exact binary form and the difference of two doubles
  // carries rounding.
  EXPECT_NEAR(c.eye_open - before, 0.4, 1e-9) << "0.4 a second once the collector is full";
}

TEST(CoreDialog, MessageTakesInputAndGivesItBack) {
  Game g;
  ctr& c = CTR();
  go(g, "rm_ch1_3");
  struct Case { int layer_before; };
  // A layer other than 0 shows that the box remembers the layer it found and does not simply reset
  // it.
  for (Case cs : {Case{0}, Case{111}}) {
    c.clickable_layer = cs.layer_before;
    create_asker(12);
    // Input is taken at creation, before any frame runs, so nothing underneath can be tapped while
    // the box fades in.
    EXPECT_EQ(c.clickable_layer, 10);
    g.frames(12);
    EXPECT_EQ(box(g)->alpha, 1);
    press_button(g, 0);
    g.frames(12);
    EXPECT_EQ(box(g), nullptr);
    EXPECT_EQ(c.clickable_layer, cs.layer_before);
  }
}

TEST(CoreDialog, StackedBoxesCloseOneAtATime) {
  Game g;
  ctr& c = CTR();
  go(g, "rm_ch1_3");
  create_asker(12);
  g.frames(2);
  // This box opens while the layer is already 10, so closing it gives back 10 and the first box
  // keeps the input. Closing the first then gives back 0.
  create_asker(13);
  g.frames(12);
  ASSERT_EQ(g.e().count<obj_Asker>(), 2);
  press_button(g, 0);  // both OK buttons lie on one spot
  g.frames(12);
  EXPECT_EQ(g.e().count<obj_Asker>(), 1) << "one tap closes only the newest box";
  EXPECT_EQ(c.clickable_layer, 10);
  press_button(g, 0);
  g.frames(12);
  EXPECT_EQ(g.e().count<obj_Asker>(), 0);
  EXPECT_EQ(c.clickable_layer, 0);
}

TEST(CoreDialog, ExitToMenuSavesTravelsAndOffersContinue) {
  Game g;
  ctr& c = CTR();
  c.Show_PP = 1;  // consent answered: no prompt takes input in the menu
  c.currentGlava = 0;
  c.currentLevel = 0;
  go(g, "rm_ch1_5");
  create_asker_kind(ask_exit_to_menu);
  g.frames(12);
  press_button(g, 0);
  // The level is left as soon as the button acts, while the room changes only after the fade that
  // settle() waits for.
  EXPECT_EQ(c.currentLevel, -1);
  g.settle();
  EXPECT_EQ(g.room(), "rm_mainMenu");
  EXPECT_EQ(c.savedLevel, "rm_ch1_5");
  EXPECT_EQ(c.clickable_layer, 0);
}

TEST(CoreDialog, ExitWhileAFinishedLevelWaitsStillSaves) {
  Game g;
  ctr& c = CTR();
  c.currentGlava = 0;
  c.currentLevel = 1;
  // Marks a finished level whose reset is still pending. The 17 below is a leftover of that run,
  // there to show whether the reset happened.
  c.globalRestore = 1;
  c.cell_index[0][2] = 17;
  go(g, "rm_roomInformation");
  create_asker_kind(ask_exit_to_menu);
  g.frames(12);
  press_button(g, 0);
  g.settle();
  EXPECT_EQ(c.globalRestore, 0);
  EXPECT_EQ(c.cell_index[0][2], 0) << "the pending reset ran";
  // No level is left to continue, unlike an exit in the middle of a level, which records its room.
  EXPECT_NE(g.read_save("savedata.ini").find("savedLevel=\"empty\""), std::string::npos);
}

TEST(CoreDialog, DeclineOfTheResetQuestionReturnsToTheSettingsPanel) {
  Game g;
  ctr& c = CTR();
  go(g, "rm_mainMenu");
  c.Show_PP = 3;
  // The layer of the open settings panel, set by hand. Declining must return to 1, not to 0.
  c.clickable_layer = 1;
  create_asker_kind(ask_reset_progress);
  g.frames(12);
  press_button(g, 1);
  g.frames(12);
  EXPECT_EQ(c.clickable_layer, 1);
}

TEST(CoreDialog, ResetOfAllProgressRestartsAndKeepsConsent) {
  Game g;
  ctr& c = CTR();
  c.Show_PP = 1;
  c.can_show = 1;
  // Consent is written out before the reset, so that the new controller has something to find.
  write_consent(c);
  c.currentLevel = 0;
  go(g, "rm_ch1_5");
  game_ini_save();
  settings_ini_save();
  // Without a save on disk the reset would have nothing to clear, so the test stops here if saving
  // failed.
  ASSERT_TRUE(files::file_exists("savedata.ini"));
  create_asker_kind(ask_reset_progress);
  g.frames(12);
  press_button(g, 0);
  g.frames(2);
  // The restart replaces the controller, so CTR() is asked again; the reference c belongs to the
  // old one and must not be used from here on.
  EXPECT_EQ(CTR().currentLevel, -1) << "a new controller";
  EXPECT_EQ(CTR().Show_PP, 1) << "consent survives";
  EXPECT_TRUE(files::file_exists("KVT_setting"));
  EXPECT_NE(g.room(), "rm_ch1_5");
}

TEST(CoreDialog, VideoOfferWithoutAVideoOnlyAsksForOne) {
  Game g;
  ctr& c = CTR();
  go(g, "rm_ch1_3");
  // No video is available from here on, so accepting cannot give the reward and must leave the box
  // and its layer alone.
  ads::set_fill(false);
  create_asker_kind(ask_video_hint, ask_text(99));
  g.frames(12);
  press_button(g, 0);
  EXPECT_NE(box(g), nullptr) << "the box stays open";
  EXPECT_EQ(c.clickable_layer, 10);
  press_button(g, 1);
  g.frames(12);
  EXPECT_EQ(box(g), nullptr);
  // Put back for the tests that follow. The checks above are EXPECTs, so this line is reached even
  // when one of them fails.
  ads::set_fill(true);
}

TEST(CoreDialog, DesktopEyeRefillFillsTheEye) {
  Game g;
  ctr& c = CTR();
  go(g, "rm_ch1_3");
  c.eye_open = 20;
  create_asker_kind(ask_eye_empty, ask_text(2));
  g.frames(12);
  // The refill button has a type of its own, so it is looked up directly and not through
  // press_button.
  obj_Asker_Reward* r = g.e().find<obj_Asker_Reward>();
  ASSERT_NE(r, nullptr);
  g.tap(r->px, r->py);
  g.frames(10);
  EXPECT_EQ(c.eye_open, 360);
  EXPECT_EQ(box(g), nullptr);
  EXPECT_EQ(c.clickable_layer, 0);
}

TEST(CoreDialogLook, EnglishHindiAndJapaneseTextsWrapInsideTheBox) {
  struct Case { int lan; int font; const char* text; const char* file; };
  const Case cases[] = {
      {1, 5, nullptr, "dialog-en.png"},
      {9, 0,
       "दरवाज़ा बाहर से बंद है। किसी ने जानबूझकर मुझे यहाँ छोड़ दिया है, और मुझे रस्सियों "
       "के निशान अपनी कलाइयों पर अब भी महसूस हो रहे हैं। मुझे चाबी या कोई औज़ार ढूँढना होगा, "
       "इससे पहले कि वह लौट आए।",
       "dialog-hi.png"},
      {10, 1,
       "扉は外から閉ざされている。誰かがわざと私をここに置き去りにしたのだ。手首にはまだ縄の跡が"
       "残っている。あの男が戻ってくる前に、鍵か道具を見つけなければならない。急がないと、"
       "ここから二度と出られないかもしれない。",
       "dialog-ja.png"},
  };
  std::filesystem::create_directories("shots");
  for (const Case& cs : cases) {
    Game g;
    go(g, "rm_ch1_3");
    // Language and font come first: ask_text below reads the English text by language, and the box
    // must open with the font that suits its script.
    TXT().lan = cs.lan;
    TXT().mainFont = cs.font;
    std::string text = cs.text ? cs.text : ask_text(12);
    create_asker_kind(ask_message, text);
    g.frames(14);
    ASSERT_TRUE(g.screenshot(std::string("shots/") + cs.file));
    // Every wrapped line fits the box (909 px at scale 0.53, plus one cluster).
    for (const std::string& line : wrap_type(text, 909))
      EXPECT_LE(gfx::string_width(line), 909 + 64) << line;
    // The two long texts must really break into at least two lines, or the width check would prove
    // little. The English one needs only one line.
    EXPECT_GT(wrap_type(text, 909).size(), cs.text ? 1u : 0u);
  }
}

namespace {

// The remark texts numbered, one after another.
std::string remark_of(const std::vector<int>& texts) {
  std::string out;
  // The space goes in only once there is text, so {12, 3, 3} gives three texts with single spaces
  // between them and none in front.
  for (int n : texts) out += (out.empty() ? "" : " ") + ask_text(n);
  return out;
}

// A remark opened in rm_ch1_6 after another shown and closed (none when
// `before` is empty: the same frames go by either way); `area` gets the
// pixels its picture was made of from its opening on.
std::vector<pixels::Image> remark_after(const std::vector<int>& before, const std::vector<int>& text,
                                        const std::vector<ondtest::Shot>& shots, long& area) {
  Boot b;
  b.draw_every_frame = true;  // the remark before is drawn too
  Game g(b);
  go(g, "rm_ch1_6");
  if (!before.empty()) create_asker_kind(ask_message, remark_of(before));
  g.frames(12);
  // Closes the earlier remark without a tap. With no remark before, nothing happens here, yet the
  // same 24 frames pass, so both runs are photographed at the same frame.
  if (obj_Asker* a = box(g)) a->death = 1;
  g.frames(12);
  EXPECT_EQ(box(g), nullptr);
  // Read after the earlier remark has closed, so that the difference taken at the end counts only
  // this remark's pixels.
  const long made = gfx::kept_made_area();
  create_asker_kind(ask_message, remark_of(text));
  gfx::set_font(TXT().mainFont);
  EXPECT_FALSE(wrap_type(remark_of(text), 909).empty());
  std::vector<pixels::Image> out = ondtest::photos(g, shots, [](int) {});
  // The photos must be taken first: pixels made while the remark fades in belong to the count.
  area = gfx::kept_made_area() - made;
  return out;
}

}  // namespace

TEST(CoreDialogLook, ARemarkAfterAnotherShowsWhatTheFirstRemarkShows) {
  // Opened soon after another, a remark takes back that one's picture and
  // makes again only the band of its text: every frame shows exactly what
  // the first remark of a game shows.
  const std::vector<ondtest::Shot> shots = {
      {1, "fading in", 0, 0, 0}, {5, "half faded in", 0, 0, 0}, {20, "shown", 0, 0, 0}};
  const std::vector<int> one = {12}, three = {12, 3, 3};
  struct Case {
    const char* what;
    std::vector<int> before, text;
    bool some_made;
  };
  const Case cases[] = {
      {"a longer remark before", three, one, true},
      {"a shorter remark before", one, three, true},
      {"the same remark again", one, one, false},
  };
  // Each text shown first once.
  std::map<std::vector<int>, std::pair<std::vector<pixels::Image>, long>> firsts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // try_emplace adds an entry only for a text not seen yet. The single remark is the text of two
    // cases, so its first showing is made once and compared twice.
    auto [it, fresh] = firsts.try_emplace(c.text);
    if (fresh) it->second.first = remark_after({}, c.text, shots, it->second.second);
    const long first = it->second.second;
    long again = 0;
    ondtest::expect_alike(shots, remark_after(c.before, c.text, shots, again), it->second.first);
    EXPECT_GT(first, 0);
    if (c.some_made) {
      EXPECT_GT(again, 0);
      // Less than half the first area: with 1000 pixels at first, 499 pass and 500 fail. Doubling
      // avoids a rounded division.
      EXPECT_LT(again * 2, first) << "only the text's band made again";
    } else {
      // The same text again needs no new pixels at all: the kept picture is used as it is.
      EXPECT_EQ(again, 0);
    }
  }
}

TEST(CorePrivacy, PhonesShowTheFullFormUnlessTheCountryIsKnownOutsideTheEu) {
  struct Case { const char* platform; int country_known, geo_eu, want_type, want_show; };
  const Case cases[] = {
      {"android", 0, 0, 0, 1},  // no answer yet: the full form
      {"android", 1, 1, 0, 1},  // in the EU
      {"ios", 1, 0, 1, 2},      // known to be outside: the notice
      {"desktop", 1, 0, 0, 1},  // the desktop always shows the form
  };
  for (const Case& cs : cases) {
    Boot b;
    b.platform = cs.platform;
    Game g(b);
    ctr& c = CTR();
    // The answer about the country is set before the menu opens, because the prompt chooses its
    // form when it is raised.
    c.country_known = cs.country_known;
    c.geoQuest = cs.geo_eu;
    go(g, "rm_mainMenu");
    g.frames(1);
    Instance* pp = g.find("obj_PP_back");
    ASSERT_NE(pp, nullptr) << cs.platform;
    EXPECT_EQ(pp->get_field("type"), cs.want_type) << cs.platform << " " << cs.country_known;
    EXPECT_EQ(c.Show_PP, cs.want_show);
    // A few more frames in the menu must not raise a second prompt over the first.
    g.frames(3);
    EXPECT_EQ(g.e().instance_number("obj_PP_back"), 1) << "raised once";
  }
}

TEST(CoreStoryPage, AFinishedLevelIsClearedAndTheClearedRunSaved) {
  Game g;
  ctr& c = CTR();
  c.currentGlava = 0;
  c.currentLevel = 1;
  go(g, "rm_ch1_18");
  c.cell_index[0][4] = 21;
  // Saved with the item and the level still in place, so the checks on the file below can pass
  // only if it is written again after the clearing.
  game_ini_save();
  c.globalRestore = 1;  // the end of level 0
  go(g, "rm_StoryPage");
  // The clearing and its save must both be done within two frames of the page, with no tap from
  // the player.
  g.frames(2);
  EXPECT_EQ(c.globalRestore, 0);
  EXPECT_EQ(c.cell_index[0][4], 0);
  std::string run = g.read_save("savedata.ini");
  EXPECT_NE(run.find("savedLevel=\"empty\""), std::string::npos);
  EXPECT_EQ(run.find("cell_index[0,4=\"21"), std::string::npos);
}
