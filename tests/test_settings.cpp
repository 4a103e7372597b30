// The settings and language panels driven headless as a player would: taps
// on the rows, the knob dragged, languages picked, and what survives a
// restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/ini.h"
#include "platform/sound.h"
#include "tests/harness.h"
#include "text/table.h"
#include "text/txt.h"
#include "ui/language_panel.h"
#include "ui/settings.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace ond {
// A plain grey scene picture, so the brightness pass has something to work on.
class test_grey_back : public Instance {
 public:
  // The fill covers the whole 1600 by 900 view with one flat value of 100, so a pixel read
  // anywhere the panel does not hide gives a known starting figure for the brightness test.
  void draw() override {
    gfx::draw_rectangle_colour(0, 0, 1600, 900, gfx::rgb(100, 100, 100), 1, false);
  }
};
OND_OBJECT(test_grey_back, "");
}  // namespace ond

namespace {

// Most checks need no pictures drawn.
Boot fast() {
  // Tests that read pixels or take screenshots start from a default Boot instead, because with
  // drawing off there would be no picture to look at.
  Boot b;
  b.draw = false;
  return b;
}

// Show_PP has to be set before the room change, or the menu could start with the prompt up. The
// ASSERT here ends only this helper: the calling test carries on after a failed room change, with
// the failure recorded.
void go(Game& g, const std::string& room) {
  // The privacy prompt stays away: it would take input in the main menu.
  CTR().Show_PP = 3;
  g.e().room_goto(room);
  g.frames(1);
  ASSERT_EQ(g.room(), room);
}

obj_backSettings* open_panel(Game& g) {
  obj_backSettings* p = open_settings_panel();
  g.frames(21);  // faded in
  return p;
}

// Gives null when no row has this type; with several matches the last one visited wins. The
// pointer is good only while the panel that owns the row is open, so look it up again after each
// opening.
obj_menu_settingsButton* row(Game& g, int type) {
  obj_menu_settingsButton* r = nullptr;
  g.e().with<obj_menu_settingsButton>([&](obj_menu_settingsButton& b) {
    if (b.type == type) r = &b;
  });
  return r;
}

// Taps a row and lets its press animation act and finish.
void tap_row(Game& g, int type) {
  obj_menu_settingsButton* r = row(g, type);
  ASSERT_NE(r, nullptr) << "no row " << type;
  g.tap(r->x, r->y);
  g.frames(8);
}

obj_menu_settingsButton_language* language_button(Game& g, int type) {
  obj_menu_settingsButton_language* r = nullptr;
  g.e().with<obj_menu_settingsButton_language>([&](obj_menu_settingsButton_language& b) {
    if (b.type == type) r = &b;
  });
  return r;
}

// Type 0 agrees to the question and type 1 declines it. The tap goes to px and py, unlike the
// settings rows, which are tapped at x and y.
void press_asker_button(Game& g, int type) {
  obj_Asker_Button* b = nullptr;
  g.e().with<obj_Asker_Button>([&](obj_Asker_Button& x) {
    if (x.type == type) b = &x;
  });
  ASSERT_NE(b, nullptr) << "no dialog button " << type;
  g.tap(b->px, b->py);
  g.frames(8);
}

// Waits up to 40 frames for the fade to finish and returns false if the panel is still there, so
// callers must check the result.
bool closed(Game& g) {
  return g.run_until([&] { return !g.e().exists<obj_backSettings>(); }, 40);
}

obj_menu_settingsPolzun* knob(Game& g) { return g.e().find<obj_menu_settingsPolzun>(); }

// The fallback of -99 keeps a missing key apart from a saved 0. With 0 as the fallback, a check
// that a switched-off setting was stored would pass even if nothing had been written.
double ini_value(const std::string& section, const std::string& key) {
  ini::ini_open("settings_save.ini");
  double v = ini::ini_read_real(section, key, -99);
  ini::ini_close();
  return v;
}

// Music voices are left out because music has its own switch and may go on playing when the sounds
// are turned off.
int non_music_voices() {
  int n = 0;
  for (const audio::VoiceInfo& v : audio::playing())
    if (!audio::is_music(v.sound)) ++n;
  return n;
}

}  // namespace

// ---------------------------------------------------------------- saving

TEST(SettingsPanel, EverySettingIsSavedOnCloseAndBackAfterARestart) {
  // Both games below share this folder. The braces end the first game before the second starts,
  // which makes the second a restart on the files the first one left.
  std::string dir = ondtest::temp_dir("settings-keep");
  Boot b = fast();
  b.save_dir = dir;
  {
    Game g(b);
    go(g, "rm_mainMenu");
    open_panel(g);
    // Both switches start on, so a single tap on each turns it to 0.
    tap_row(g, 0);
    tap_row(g, 1);
    EXPECT_EQ(CTR().music_play, 0);
    EXPECT_EQ(CTR().sfx_play, 0);
    obj_menu_settingsPolzun* k = knob(g);
    ASSERT_NE(k, nullptr);
    // The bar is 580 px long with brightness 1 at its middle, 290. Ending the drag at 435
    // therefore gives 435 / 290 = 1.5.
    g.drag(k->x, k->y, k->bar_left + 435, k->y, 6);
    g.frames(10);
    EXPECT_NEAR(CTR().brightness, 1.5, 1e-9);
    // Italian from the language panel.
    tap_row(g, 3);
    g.frames(21);
    obj_menu_settingsButton_language* it = language_button(g, 3);
    ASSERT_NE(it, nullptr);
    g.tap(it->x, it->y);
    ASSERT_TRUE(g.run_until([&] { return !g.e().exists<obj_backSettings_language>(); }, 40));
    EXPECT_EQ(ini_value("language", "lan"), 3) << "the language panel saves when it closes";
    // The settings panel is still open at this point, so its own closing save cannot be what put
    // the music value in the file.
    EXPECT_EQ(ini_value("settings", "music_play"), 0) << "its save writes every setting";
    tap_row(g, 5);
    ASSERT_TRUE(closed(g));
    EXPECT_EQ(CTR().clickable_layer, 0);
    EXPECT_EQ(ini_value("settings", "sfx_play"), 0);
    EXPECT_NEAR(ini_value("settings", "brightness"), 1.5, 1e-9);
  }
  {
    Game g(b);
    // No panel has been opened in this second game yet, so the values checked next come from
    // start-up alone.
    g.frames(2);
    EXPECT_EQ(CTR().music_play, 0);
    EXPECT_EQ(CTR().sfx_play, 0);
    EXPECT_NEAR(CTR().brightness, 1.5, 1e-9);
    EXPECT_EQ(TXT().lan, 3);
    go(g, "rm_mainMenu");
    open_panel(g);
    EXPECT_NEAR(knob(g)->xx, 435, 1e-9) << "the knob starts where the brightness is";
  }
  std::filesystem::remove_all(dir);
}

TEST(SettingsPanel, PressOutsideClosesAndSavesButLeavesATakenLayerAlone) {
  Game g(fast());
  go(g, "rm_mainMenu");
  open_panel(g);
  // The value is written directly rather than by tapping the row, so the file can only get it from
  // the save made on closing.
  CTR().music_play = 0;
  g.tap(60, 450);  // on the dark cover, well off the panel
  ASSERT_TRUE(closed(g));
  EXPECT_EQ(CTR().clickable_layer, 0);
  EXPECT_EQ(ini_value("settings", "music_play"), 0);

  // A dialog that takes input while the panel fades out keeps it.
  open_panel(g);
  tap_row(g, 5);
  // The order matters: row 5 has to be tapped first, since rows ignore presses while the layer is
  // 10, and the layer has to be taken before the fade ends. Closing may then give back only a
  // layer that is still the panel's own.
  CTR().clickable_layer = 10;
  ASSERT_TRUE(closed(g));
  EXPECT_EQ(CTR().clickable_layer, 10);
}

// ---------------------------------------------------------------- rows

TEST(SettingsPanel, FourthRowAsksToResetInTheMenuAndToLeaveInALevel) {
  // The same row, type 4, asks a different question depending on the room the panel was opened in.
  struct Case {
    const char* room;
    int ask;
  } cases[] = {{"rm_mainMenu", ask_reset_progress}, {"rm_ch1_5", ask_exit_to_menu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    Game g(fast());
    go(g, c.room);
    open_panel(g);
    tap_row(g, 4);
    obj_Asker* a = g.e().find<obj_Asker>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ask_type, c.ask);
    EXPECT_EQ(CTR().clickable_layer, 10);
    // Rows ignore presses while the question is open.
    int music = CTR().music_play;
    tap_row(g, 0);
    EXPECT_EQ(CTR().music_play, music);
  }
}

TEST(SettingsPanel, DeclinedResetLeavesThePanelUsable) {
  Game g(fast());
  go(g, "rm_mainMenu");
  open_panel(g);
  tap_row(g, 4);
  g.frames(12);
  press_asker_button(g, 1);
  // These frames let the dialog go away and hand input back, taking the layer from 10 to the
  // panel's own 1.
  g.frames(12);
  EXPECT_TRUE(g.e().exists<obj_backSettings>());
  EXPECT_EQ(CTR().clickable_layer, 1);
  tap_row(g, 0);
  EXPECT_EQ(CTR().music_play, 0) << "the rows answer again";
}

TEST(SettingsPanel, LeaveQuestionClosesThePanelWhateverTheAnswer) {
  // Answer 0 agrees and 1 declines. In a level even a refusal closes the panel, whereas declining
  // the reset in the main menu leaves it open.
  for (int answer : {0, 1}) {
    SCOPED_TRACE(answer);
    Game g(fast());
    CTR().currentLevel = 0;
    go(g, "rm_ch1_5");
    open_panel(g);
    tap_row(g, 4);
    g.frames(12);
    press_asker_button(g, answer);
    ASSERT_TRUE(closed(g));
    // The panel can be gone before a room change has finished, so the game settles before the room
    // is compared.
    g.settle();
    EXPECT_EQ(CTR().clickable_layer, 0);
    EXPECT_EQ(g.room(), answer == 0 ? "rm_mainMenu" : "rm_ch1_5");
  }
}

TEST(SettingsPanel, BackToMenuAtTheRatingStopClearsTheFinishedLevelFirst) {
  Game g(fast());
  ctr& C = CTR();
  // A run saved at the last door of level 0...
  C.currentGlava = 0;
  C.currentLevel = 0;
  go(g, "rm_ch1_18");
  // The run is saved while currentLevel is still 0 and the room is the last one, so savedata.ini
  // describes a run inside level 0. The changes that follow must come after it.
  game_ini_save();
  // ...which has just been opened: on the way to the story page.
  C.currentLevel = 1;
  C.globalRestore = 1;
  C.openLevel[0][1] = 1;
  // The saves start at non-zero values so that clearing them shows; left at 0, the later checks
  // would prove nothing.
  C.condition[0][14] = 2;
  C.condition[0][11] = 1;
  // Opened levels go to settings_save.ini, apart from the run in savedata.ini. That is how level 1
  // can stay open while the finished level's run is wiped.
  settings_ini_save();
  go(g, "rm_roomInformation");
  open_panel(g);
  tap_row(g, 4);
  obj_Asker* a = g.e().find<obj_Asker>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ask_type, ask_exit_to_menu) << "inside the level's run it leaves, not resets";
  g.frames(12);
  press_asker_button(g, 0);
  ASSERT_TRUE(closed(g));
  g.settle();
  EXPECT_EQ(g.room(), "rm_mainMenu");
  EXPECT_EQ(C.globalRestore, 0);
  EXPECT_EQ(C.condition[0][14], 0) << "the finished level's saves are cleared";
  // The run written on the way out no longer leads back into level 0.
  ini::ini_open("savedata.ini");
  // The two fallbacks work differently: "none" passes the check below, since having no saved level
  // is also a fine result, while -1 makes a missing door value fail.
  std::string saved = ini::ini_read_string("section_room", "savedLevel", "none");
  double door = ini::ini_read_real("section3", "condition[0,14]", -1);
  ini::ini_close();
  // Searching with rfind from position 0 tests only the start of the string. "rm_ch1_18" would
  // give 0 and fail; a name that starts otherwise gives npos.
  EXPECT_EQ(saved.rfind("rm_ch1_", 0), std::string::npos) << saved;
  EXPECT_EQ(door, 0);
  EXPECT_EQ(ini_value("levels", "openLevel[0, 1]"), 1) << "level 1 stays open";
}

TEST(SettingsPanel, ResetOfAllProgressFromThePanelRestartsWithTheSystemLanguage) {
  Game g(fast());
  CTR().openLevel[0][1] = 1;
  settings_ini_save();
  TXT().lan = 4;
  // Writing lan changes only the number; this event makes the text follow it. Language 4 is then
  // saved so that the reset has a choice other than English to undo.
  TXT().user_event(0);
  settings_ini_save();
  CTR().currentLevel = 0;
  CTR().savedLevel = "rm_ch1_5";
  game_ini_save();
  go(g, "rm_mainMenu");
  open_panel(g);
  tap_row(g, 4);
  g.frames(12);
  press_asker_button(g, 0);
  g.frames(3);
  EXPECT_FALSE(g.e().exists<obj_backSettings>());
  EXPECT_EQ(CTR().openLevel[0][1], 0);
  EXPECT_EQ(TXT().lan, 1) << "an English system chooses English again";
  EXPECT_EQ(CTR().clickable_layer, 0);
}

TEST(SettingsPanel, SoundOffSilencesEveryPlayingSound) {
  Game g(fast());
  go(g, "rm_ch1_5");
  sfx_audio_playLoop(40, 1);
  sfx_audio_play(29, 1);
  sfx_audio_playLoop(75, 0.5);
  // Two loops and a one-shot must really be playing first, or the later count of zero would hold
  // without the switch doing anything.
  ASSERT_GE(non_music_voices(), 3);
  open_panel(g);
  tap_row(g, 1);
  EXPECT_EQ(CTR().sfx_play, 0);
  EXPECT_EQ(non_music_voices(), 0);
  // Nothing plays while sounds are off, not even the row's own click.
  tap_row(g, 0);
  EXPECT_EQ(non_music_voices(), 0);
}

// ---------------------------------------------------------------- slider

TEST(SettingsSlider, KnobFollowsTheDragWithinTheBar) {
  struct Case {
    const char* what;
    double to;  // pointer's end, from the bar's start
    double xx;  // where the knob ends up
  } cases[] = {
      {"to the end", 580, 580},
      {"past the end", 800, 580},
      {"a quarter", 145, 145},
      // Steps of 39 px from the middle: the last one at or right of the
      // start was 17 px in.
      {"left past the start", -100, 17},
  };
  Game g(fast());
  go(g, "rm_mainMenu");
  open_panel(g);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    obj_menu_settingsPolzun* k = knob(g);
    // Every drag starts from the middle.
    k->xx = 290;
    CTR().brightness = 1;
    // The drag begins at the knob's x, so a frame runs first to let the knob take up the place
    // just written to xx.
    g.frames(1);
    // The two ends behave differently. Past the right end, ten steps of 51 px reach 290 + 5 * 51 =
    // 545, then 596, and the knob stops at 580. Past the left end, seven steps of 39 px reach 17;
    // the next would be -22 and is not taken, so the knob stays at 17 instead of going to 0.
    g.drag(k->x, k->y, k->bar_left + c.to, k->y, 10);
    g.frames(10);
    EXPECT_NEAR(k->xx, c.xx, 1e-9);
    EXPECT_NEAR(CTR().brightness, c.xx / 290, 1e-9);
    EXPECT_EQ(k->press, 0) << "let go after the release";
  }
}

TEST(SettingsSlider, PressOnTheBarAwayFromTheKnobDoesNotMoveIt) {
  Game g(fast());
  go(g, "rm_mainMenu");
  open_panel(g);
  obj_menu_settingsPolzun* k = knob(g);
  double before = k->xx;
  // At brightness 1 the knob stands at 290, so this press lands 250 px to its left. Only a press
  // that starts on the knob may move it.
  g.tap(k->bar_left + 40, k->y);
  g.frames(10);
  EXPECT_EQ(k->xx, before);
  EXPECT_EQ(CTR().brightness, 1);
}

TEST(SettingsSlider, BrightnessChangesTheDrawnScene) {
  Game g;
  go(g, "rm_ch1_5");
  // The depths place the picture, at 500, between the two shader objects at 1000 and -10000, so it
  // is drawn inside the brightness pass. Outside that range its grey would not change.
  g.e().instance_create(0, 0, 500, "test_grey_back");
  g.e().instance_create(0, 0, 1000, "obj_shaderStart");
  g.e().instance_create(0, 0, -10000, "obj_shaderEnd");
  g.frames(2);
  // One colour byte is enough, because the picture has the same value in all three channels.
  auto grey = [] { return (gfx::read_pixel(100, 850) >> 8) & 255; };
  unsigned neutral = grey();
  EXPECT_NEAR(neutral, 100, 2);
  // The panel is closed again before the caller reads a pixel, as its dark cover would otherwise
  // spoil the reading. Each opening puts the knob where the brightness is, so the second call
  // drags from 580 down to exactly 0 without overshooting the start.
  auto set_by_knob = [&](double to) {
    open_panel(g);
    obj_menu_settingsPolzun* k = knob(g);
    g.drag(k->x, k->y, k->bar_left + to, k->y, 8);
    tap_row(g, 5);
    EXPECT_TRUE(closed(g));
    g.frames(2);
  };
  set_by_knob(580);
  unsigned bright = grey();
  set_by_knob(0);
  unsigned dark = grey();
  EXPECT_GT(bright, neutral + 20) << "brightness 2 lifts the scene by 0.3";
  EXPECT_LT(dark, neutral - 20) << "brightness 0 dims it by 0.3";
}

TEST(SettingsSlider, KnobShowsTheValueWithTwoDecimals) {
  // Whole values lose their decimals and others are rounded to two: 17 / 290 is about 0.0586 and
  // shows as 0.06.
  EXPECT_EQ(brightness_label(1), "1");
  EXPECT_EQ(brightness_label(0), "0");
  EXPECT_EQ(brightness_label(2), "2");
  EXPECT_EQ(brightness_label(1.5), "1.50");
  EXPECT_EQ(brightness_label(17 / 290.0), "0.06");
}

// ---------------------------------------------------------------- languages

TEST(SettingsLanguage, EveryLanguageSwitchesTextAndFontAtOnce) {
  // Indexed by language number: languages 0 to 7 share font 5, and each of the last five has a
  // font of its own.
  const int kFonts[13] = {5, 5, 5, 5, 5, 5, 5, 5, 8, 0, 1, 9, 2};
  Game g(fast());
  go(g, "rm_mainMenu");
  open_panel(g);
  std::string err;
  auto english = text::load_table(options().text_dir + "/en.txt", &err);
  ASSERT_TRUE(english) << err;
  // The game starts in language 1 and goes to 12 first, so every pass picks a language other than
  // the current one and the wait for the switch cannot succeed before the tap has acted.
  for (int lan = 12; lan >= 0; --lan) {
    SCOPED_TRACE(lan);
    tap_row(g, 3);
    ASSERT_TRUE(g.e().exists<obj_backSettings_language>());
    EXPECT_EQ(CTR().clickable_layer, 2);
    g.frames(21);
    obj_menu_settingsButton_language* b = language_button(g, lan);
    ASSERT_NE(b, nullptr);
    g.tap(b->x, b->y);
    // The switch comes at the end of the press, before the panel fades.
    ASSERT_TRUE(g.run_until([&] { return TXT().lan == lan; }, 10));
    EXPECT_TRUE(g.e().exists<obj_backSettings_language>());
    EXPECT_EQ(TXT().mainFont, kFonts[lan]);
    // This follows the choice even when the language has no table of its own and English words are
    // shown.
    EXPECT_EQ(TXT().loaded_lan, lan);
    // Its own table once it exists; English until then.
    auto own = text::load_table(options().text_dir + "/" + language_code(lan) + ".txt", &err);
    const text::Table& shown = own ? *own : *english;
    EXPECT_EQ(TXT().get("setting_word", 0), text::text_of(shown, "setting_word[0][0]"));
    // The next pass taps a row of the settings panel, which answers only once the language panel
    // has gone and the layer is back to 1.
    ASSERT_TRUE(g.run_until([&] { return !g.e().exists<obj_backSettings_language>(); }, 30));
    EXPECT_EQ(CTR().clickable_layer, 1) << "input back to the settings panel";
    EXPECT_EQ(ini_value("language", "lan"), lan);
  }
}

// However long a language's wording, the switch rows' labels stay between
// the row's dot and its lamp: both look as they do under the English label.
TEST(SettingsLanguage, SwitchLabelsKeepClearOfTheRowsMarks) {
  Boot b;
  Game g(b);
  go(g, "rm_ch1_5");
  open_panel(g);
  // Takes 12 samples: two rows, two marks in each, three heights per mark. The sideways offsets
  // grow with the row's scale so that they stay on the marks. The frame run first draws the label
  // just chosen, so the pixels belong to that language.
  auto marks = [&] {
    std::vector<uint32_t> out;
    g.frames(1);
    const std::string shot = ondtest::temp_dir("switch-labels") + "/panel.png";
    EXPECT_TRUE(g.screenshot(shot));
    for (int type : {0, 1}) {
      obj_menu_settingsButton* r = row(g, type);
      // A missing row is skipped here and caught by the size checks outside, which expect 12
      // samples.
      if (!r) continue;
      for (double dx : {-117.0, 120.0})
        for (int oy : {-6, 0, 6})
          out.push_back(gfx::read_pixel(static_cast<int>(r->x + dx * r->scale), static_cast<int>(r->y) + oy));
    }
    return out;
  };
  TXT().lan = 1;
  TXT().user_event(0);
  const std::vector<uint32_t> english = marks();
  ASSERT_EQ(english.size(), 12u);
  for (int lan = 0; lan < 13; ++lan) {
    SCOPED_TRACE(language_code(lan));
    TXT().lan = lan;
    TXT().user_event(0);
    const std::vector<uint32_t> now = marks();
    ASSERT_EQ(now.size(), english.size());
    for (size_t i = 0; i < now.size(); ++i) {
      // The differences of the three colour bytes are added up, leaving out the top byte. A limit
      // of 60 allows, for example, just under 20 in each channel for small changes at the edges.
      int diff = 0;
      for (int sh : {0, 8, 16})
        diff += std::abs(int((now[i] >> sh) & 255) - int((english[i] >> sh) & 255));
      EXPECT_LT(diff, 60) << "a label runs over mark " << i;
    }
  }
}

TEST(SettingsLanguage, OutsidePressClosesOnlyTheLanguagePanel) {
  Game g(fast());
  go(g, "rm_mainMenu");
  open_panel(g);
  tap_row(g, 3);
  g.frames(21);
  g.tap(800, 880);  // below both panels
  ASSERT_TRUE(g.run_until([&] { return !g.e().exists<obj_backSettings_language>(); }, 30));
  EXPECT_TRUE(g.e().exists<obj_backSettings>()) << "the layer was 2, not 1";
  EXPECT_EQ(CTR().clickable_layer, 1);
  EXPECT_EQ(TXT().lan, 1);
  // The restored layer is not forced over one that was taken meanwhile.
  tap_row(g, 3);
  g.frames(21);
  g.tap(800, 880);
  // The layer is taken right after the tap, while the language panel is still fading; its closing
  // must then leave the 10 alone.
  CTR().clickable_layer = 10;
  ASSERT_TRUE(g.run_until([&] { return !g.e().exists<obj_backSettings_language>(); }, 30));
  EXPECT_EQ(CTR().clickable_layer, 10);
}

TEST(SettingsLanguage, NamesAreDrawnInTheirOwnScripts) {
  Game g;
  for (int lan = 0; lan < 13; ++lan) {
    SCOPED_TRACE(lan);
    const std::string& name = TXT().setting_language[lan];
    // The font goes with the name, not with the language in use, because the panel shows all 13
    // names together.
    int f = language_name_font(lan);
    EXPECT_TRUE(fonts::covers(f, name)) << name << " in font " << f;
    // An empty name could count as covered by any font; asking for more than 20 px of width rules
    // that out.
    EXPECT_GT(fonts::text_width(f, name), 20);
  }
  EXPECT_EQ(TXT().setting_language[2], "Deutsch");
  go(g, "rm_mainMenu");
  open_panel(g);
  tap_row(g, 3);
  g.frames(25);
  std::string shots = ondtest::temp_dir("shots");
  std::string shot = shots + "/language_panel.png";
  ASSERT_TRUE(g.screenshot(shot));
  // The panel is lit where the buttons stand and dark over the cover.
  for (int lan = 0; lan < 13; ++lan) {
    obj_menu_settingsButton_language* b = language_button(g, lan);
    ASSERT_NE(b, nullptr);
    // Just above the name, clear of its letters.
    uint32_t plate = gfx::read_pixel(static_cast<int>(b->x) + 60, static_cast<int>(b->y) - 26);
    EXPECT_GT((plate >> 16) & 255, 120u) << "button " << lan << " is a light plate";
  }
  // When set, the variable must name an existing folder. The copy has to be made before the
  // temporary folder is removed below.
  if (const char* keep = std::getenv("ONDREL_KEEP_SHOTS"))
    std::filesystem::copy_file(shot, std::string(keep) + "/language_panel.png",
                               std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove_all(shots);
}

// ---------------------------------------------------------------- back button

TEST(SettingsBackButton, LeavesTheChooserForTheMenu) {
  Game g(fast());
  // Both numbers start at real choices so that the return to -1 can be seen. Zero would not do as
  // the cleared value, since it is itself a valid level and a valid currentGlava.
  CTR().currentLevel = 2;
  CTR().currentGlava = 0;
  go(g, "rm_LevelChooser");
  Instance* b = g.e().instance_create(0, 0, 0, "obj_backbutton");
  g.frames(2);
  g.tap(b->x, b->y);
  g.frames(4);  // the press acts at the end of the shrink
  g.settle();
  EXPECT_EQ(g.room(), "rm_mainMenu");
  EXPECT_EQ(CTR().currentLevel, -1);
  EXPECT_EQ(CTR().currentGlava, -1);
}
