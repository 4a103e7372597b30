// The things of level 1 played by taps in their rooms: the electrical panel,
// the remarks and hints, the locked box, the battery box, the cabinet, the
// drain, the lift's lock, the lamp, the arrival monologue and the hint
// markers; what they say, give, take and save.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "platform/engine.h"
#include "platform/ini.h"
#include "tests/harness.h"
#include "text/txt.h"
#include "ui/items.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

// T() turns this into "", which is also what remark() returns when no box is open, so one
// comparison covers a spoken text and silence alike.
constexpr int kNone = -1;

// For tests that check state alone. The screenshot test boots with the defaults instead, since it
// needs the picture.
Boot quiet() {
  Boot b;
  b.draw = false;
  return b;
}

// Into a room of level 1 with nothing but the knife and no overlay.
void enter(Game& g, const std::string& room) {
  // Flags and inventory are left alone here, so a test can set a flag before entering or carry an
  // item from room to room. Hint mode and the overlay layer are reset at the end, after the entry
  // has settled, so a test must set those after this call.
  CTR().Show_PP = 3;
  g.e().room_goto(room);
  g.frames(2);
  ASSERT_EQ(g.room(), room);
  g.settle();
  ctr& c = CTR();
  c.currentGlava = 0;
  c.currentLevel = 1;
  c.clickable_layer = 0;
  c.mouseOnUI = 0;
  c.open_eyes = 0;
  c.eye_look = 360;
}

// A reference into the live state, so tests both read and assign through it. The first index 1 is
// the row of this level.
double& flag(int i) { return CTR().condition[1][i]; }

// Reads the file, not memory, so it proves that the game wrote the change. saved_flag(7) looks up
// "condition[1,7]"; a key never written gives -1, which can't be mistaken for a saved 0.
double saved_flag(int i) {
  ini::ini_open("savedata.ini");
  const double v = ini::ini_read_real("section4", "condition[1," + std::to_string(i) + "]", -1);
  ini::ini_close();
  return v;
}

// Puts an item in a free small cell and in hand; returns its slot.
int hand(int id) {
  // The search stops at the first cell that is empty or already has this item. With the knife in
  // cell 0 and the rest empty, hand(8) reuses cell 0 and hand(28) takes cell 1, so repeated calls
  // in a loop don't pile up copies.
  ctr& c = CTR();
  int slot = 0;
  while (slot < 8 && c.cell_index[0][slot] != 0 && c.cell_index[0][slot] != id) ++slot;
  // No cell to use: nothing is changed, and whatever was in hand stays in hand.
  if (slot == 8) return -1;
  c.cell_index[0][slot] = id;
  c.cell_sprite[0][slot] = item_default_sprite(id);
  c.cell_hipe[0][slot] = 0;
  // Being in hand is a chain: the selected quick cell points to a small cell, and that one has the
  // item id. The selection therefore stores the quick cell's number, 0, whatever slot the item
  // went to.
  c.cell_follow_index[0] = slot;
  c.cell_follow_type[0] = 0;
  c.choosed_follow_cell = 0;
  return slot;
}

bool holds(int id) {
  for (int s = 0; s < 8; ++s)
    if (CTR().cell_index[0][s] == id) return true;
  return false;
}

// Fills empty cells and leaves the others, so an item given earlier keeps its place. Freeing one
// cell afterwards makes room for exactly one item.
void fill_small_row() {
  ctr& c = CTR();
  for (int s = 0; s < 8; ++s)
    if (c.cell_index[0][s] == 0) c.cell_index[0][s] = 14;
}

// A remark's text, "" for none.
std::string T(int n) { return n == kNone ? std::string() : ask_text(n); }

// The newest remark's text ("" without one); every box is closed.
std::string remark(Game& g) {
  std::string n;
  // The boxes are gathered first and removed in a later loop, so none disappears while the engine
  // is still walking over them, and the text is copied before its box goes.
  std::vector<obj_Asker*> open;
  g.e().with<obj_Asker>([&](obj_Asker& a) { open.push_back(&a); });
  for (obj_Asker* a : open)
    if (a->newest()) n = a->myText;
  for (obj_Asker* a : open) a->remove_now();
  // An open box or a test's own overlay would keep the next tap from the room. Callers that set
  // the layer to 1 must set it again after each call.
  CTR().clickable_layer = 0;
  g.frames(1);
  return n;
}

// A press and release on the k-th instance; the travel it starts finishes.
void tap(Game& g, const std::string& object, int k = 0) {
  g.tap(object, k);
  g.frames(2);
}

// All the switches are instances of one object and differ by their "type", so a switch is looked
// up by that number and not by its place in the list.
Instance* switch_of(Game& g, int type) {
  for (Instance* i : g.e().instances_of("obj_room2_render1_p1"))
    if (i->get_field("type") == type) return i;
  ADD_FAILURE() << "no switch " << type;
  return nullptr;
}

void press_switch(Game& g, int type) {
  // Taps the switch's own position. A missing switch has already been reported as a failure, so it
  // is just skipped here.
  if (Instance* s = switch_of(g, type)) g.tap(s->x, s->y);
  g.frames(1);
}

int switches_on(Game& g) {
  int n = 0;
  // The comparison adds 1 for a lit switch and 0 for a dark one; any image from 1 up counts as
  // lit.
  for (Instance* i : g.e().instances_of("obj_room2_render1_p1")) n += i->image_index >= 1;
  return n;
}

// Five different switches. 12 is not among them, so the tests use it as the wrong one.
const std::array<int, 5> kOrder = {3, 9, 0, 15, 7};

// The order is written after the room is entered, replacing whatever the run had, so the tests can
// name the right presses in advance.
void panel(Game& g) {
  enter(g, "rm_ch2_4");
  CTR().r2_keypart = kOrder;
  CTR().r2_changestep = 5;
}

}  // namespace

// ------------------------------------------------------------------ the panel

TEST(Level1Panel, SixteenSwitchesEachNumberOnce) {
  Game g(quiet());
  panel(g);
  std::vector<int> seen(16, 0);
  for (Instance* i : g.e().instances_of("obj_room2_render1_p1")) {
    const int t = i->get_field("type").get<int>();
    // The type is used as an index on the next line, so a value out of range must stop the test
    // here.
    ASSERT_TRUE(t >= 0 && t < 16);
    ++seen[t];
  }
  // Comparing the whole tally checks number and uniqueness together: a doubled type would show as
  // a 2, a missing one as a 0.
  EXPECT_EQ(seen, std::vector<int>(16, 1));
  EXPECT_EQ(g.e().instance_number("obj_room2_render1_co"), 1);
}

TEST(Level1Panel, TheRightOrderLightsTheLevelAndIsSavedAtOnce) {
  Game g(quiet());
  panel(g);
  for (int k = 0; k < 5; ++k) {
    press_switch(g, kOrder[k]);
    EXPECT_EQ(switches_on(g), k + 1);
  }
  g.frames(1);
  EXPECT_EQ(flag(0), 1);
  // Read before anything else happens in the room, so the save must come from the solving itself
  // and not from a later step or from leaving.
  EXPECT_EQ(saved_flag(0), 1) << "closed now, the lights must stay on";
  EXPECT_EQ(CTR().puzzle_state[2], 2);
  EXPECT_EQ(remark(g), T(43));
  // Solved, the switches no longer react.
  press_switch(g, 12);
  EXPECT_EQ(remark(g), T(kNone));
  // On an unsolved panel this press would throw all the switches off; five still lit shows that it
  // was ignored.
  EXPECT_EQ(switches_on(g), 5);
}

TEST(Level1Panel, AWrongSwitchThrowsAllOffAndShortsOnlyAfterARightOne) {
  // What matters is whether a right press came before the wrong one. {12} fails at the first step,
  // so there is text 57 and no sparks. In {3, 9, 9} the first two are right and the panel then
  // waits for 0, so the second 9 is wrong and shorts it.
  struct Case {
    const char* what;
    std::vector<int> presses;  // the last one is wrong
    int text;                  // shown the first time in a run
    bool sparks;
  } cases[] = {
      {"wrong first", {12}, 57, false},
      {"one right then wrong", {3, 12}, 42, true},
      {"four right then wrong", {3, 9, 0, 15, 12}, 42, true},
      {"a right one pressed twice", {3, 9, 9}, 42, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Game g(quiet());
    panel(g);
    for (int p : k.presses) press_switch(g, p);
    EXPECT_EQ(switches_on(g), 0);
    // The progress goes back to the start: after a mistake the whole order has to be entered
    // again.
    EXPECT_EQ(g.field("obj_room2_render1_co", "mystep"), 0);
    EXPECT_EQ(remark(g), T(k.text));
    EXPECT_EQ(g.e().instance_number("obj_effect_1"), k.sparks ? 20 : 0);
    EXPECT_EQ(g.e().instance_number("obj_effect_2"), k.sparks ? 1 : 0);
    EXPECT_EQ(flag(0), 0);
    if (k.sparks) {
      // The short is explained once a run.
      g.frames(40);
      press_switch(g, 3);
      press_switch(g, 12);
      EXPECT_EQ(remark(g), T(kNone));
      EXPECT_EQ(g.e().instance_number("obj_effect_1"), 20);
    }
  }
}

TEST(Level1Panel, TheHintMarksTheFiveThenSpeaksOnceNoDialogIsOpen) {
  Game g(quiet());
  panel(g);
  // Starts the hint directly on the panel's controller, without going through the interface.
  g.find("obj_room2_render1_co")->set_field("show_help", 1);
  // Solved while the marks show, the hint still follows.
  for (int t : kOrder) press_switch(g, t);
  g.frames(1);
  EXPECT_EQ(flag(0), 1);
  EXPECT_EQ(remark(g), T(43));
  // Long, but still short of the hint's end, so nothing is said yet. The 60 frames after the box
  // is opened carry it past that end, which is why it speaks within a few frames of the box
  // closing.
  g.frames(240);
  EXPECT_EQ(remark(g), T(kNone));
  create_asker(41);
  g.frames(60);
  EXPECT_EQ(g.field("obj_room2_render1_co", "show_help"), 1) << "waits behind the open box";
  EXPECT_EQ(remark(g), T(41));
  g.frames(2);
  EXPECT_EQ(remark(g), T(86));
  EXPECT_EQ(g.field("obj_room2_render1_co", "show_help"), 0);
}

// The panel's numbers (each switch's and the run's five) are a debugging
// aid: the game started with --debug shows them, a player's never does.
TEST(Level1Panel, ItsNumbersShowOnlyWithTheDebugOption) {
  const std::string dir = ondtest::temp_dir("panel-debug");
  // Runs the real program as a separate process, because the option is read from its command line.
  // Seed, room and frame count are the same for both runs and each has its own save folder, so the
  // option is what sets the pictures apart.
  auto brightest = [&](bool debug) {
    const std::string shot = dir + (debug ? "/debug.png" : "/plain.png");
    const std::string cmd = std::string(ONDREL_BIN_PATH) + " --headless --quiet --seed 3 --room rm_ch2_4" +
                            " --frames 40 --save-dir " + dir + (debug ? "/d" : "/p") +
                            " --screenshot " + shot + (debug ? " --debug" : "");
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    SDL_Surface* raw = IMG_Load(shot.c_str());
    if (!raw) return -1;
    // A fixed byte order is needed for the loop below, which takes bytes 0, 1 and 2 of a pixel as
    // red, green and blue.
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    int best = 0;
    // Where the run's five numbers are written, above the switches.
    for (int y = 230; y < 248; ++y)
      for (int x = 560; x < 700; ++x) {
        const uint8_t* p = static_cast<const uint8_t*>(img->pixels) + y * img->pitch + x * 4;
        // A pixel scores by its darkest channel, so bright colours don't pass for white: (255, 0,
        // 0) scores 0, while (220, 230, 240) scores 220.
        best = std::max(best, std::min({int(p[0]), int(p[1]), int(p[2])}));
      }
    SDL_FreeSurface(img);
    return best;
  };
  EXPECT_LT(brightest(false), 150) << "no white numbers on a player's panel";
  EXPECT_GT(brightest(true), 200) << "the numbers are written with --debug";
  std::filesystem::remove_all(dir);
}

// ------------------------------------------------------------------ remarks

TEST(Level1Remarks, EachSaysItsTextAndItsHintOnlyOnTheScene) {
  // Equal plain and hint numbers mean that hint mode changes nothing; kNone means silence in that
  // mode. The object with text 64 is listed twice because flag 13 decides whether it has a hint:
  // none at 0, text 70 at 1.
  struct Case {
    const char* room;
    const char* object;
    int plain, hint;
    double flag13;
  } cases[] = {
      {"rm_ch2_7", "obj_room2_dialog1", 44, 44, 0},  {"rm_ch2_2", "obj_room2_dialog6", 63, 63, 0},
      {"rm_ch2_9", "obj_room2_dialog8", 66, 66, 0},  {"rm_ch2_12", "obj_room2_dialog9", 77, 78, 0},
      {"rm_ch2_15", "obj_room2_dialog7", 64, kNone, 0}, {"rm_ch2_15", "obj_room2_dialog7", 64, 70, 1},
      {"rm_ch2_3", "obj_room2_dialog10", kNone, 87, 0}, {"rm_ch2_14", "obj_room2_dialog11", kNone, 89, 0},
  };
  Game g(quiet());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.object);
    enter(g, k.room);
    flag(13) = k.flag13;
    tap(g, k.object);
    EXPECT_EQ(remark(g), T(k.plain));
    CTR().open_eyes = 1;
    tap(g, k.object);
    EXPECT_EQ(remark(g), T(k.hint));
    // Hint mode is still on from the step above, so the overlay alone must silence the tap.
    CTR().clickable_layer = 1;
    tap(g, k.object);
    EXPECT_EQ(remark(g), T(kNone)) << "an overlay owns input";
  }
}

TEST(Level1Arrival, TheFirstThoughtsComeOnceARunAndAgainAfterARestart) {
  Game g(quiet());
  enter(g, "rm_ch2_1");
  g.frames(1);
  EXPECT_EQ(remark(g), T(62));
  EXPECT_EQ(flag(12), 1);
  enter(g, "rm_ch2_2");
  enter(g, "rm_ch2_1");
  g.frames(2);
  EXPECT_EQ(remark(g), T(kNone));
  // A restart of the level, made away from the monologue's room.
  enter(g, "rm_ch2_2");
  // The silence just before came from the monologue having been heard in this run; its return
  // below shows that the restart undoes that.
  restore_room_saves();
  enter(g, "rm_ch2_1");
  g.frames(1);
  EXPECT_EQ(remark(g), T(62));
}

// ------------------------------------------------------------------ the locked box

TEST(Level1LockedBox, OpensWithTheOldKeyOrTheKnifeThenLeadsOnWithTheNextTap) {
  // The old key is used up and the knife is kept. For the row with nothing in hand item_kept has
  // no meaning, and 0 is never passed to hand() because it marks an empty cell.
  struct Case {
    const char* what;
    int item;   // in hand, 0 none
    int text;
    bool opens, item_kept;
  } cases[] = {
      {"old key", 31, 50, true, false},
      {"knife", 8, 65, true, true},
      {"nothing", 0, 49, false, false},
      {"wrong item", 28, 49, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Game g(quiet());
    enter(g, "rm_ch2_13");
    if (k.item) hand(k.item);
    tap(g, "obj_room2_dialog2");
    EXPECT_EQ(remark(g), T(k.text));
    EXPECT_EQ(flag(7), k.opens ? 1 : 0);
    if (k.item) EXPECT_EQ(holds(k.item), k.item_kept);
    // A selection left behind would point to a cell that is now empty.
    if (k.item == 31) EXPECT_EQ(CTR().choosed_follow_cell, -1) << "nothing left in hand";
    if (k.item == 8) EXPECT_EQ(CTR().choosed_follow_cell, 0) << "the knife stays in hand";
    EXPECT_EQ(g.room(), "rm_ch2_13") << "the opening tap does not travel";
    if (k.opens) EXPECT_EQ(saved_flag(7), 1);
    // The second tap tells the cases apart: an opened box leads to rm_ch2_19, a shut one repeats
    // its text, and the last remark() closes that box.
    tap(g, "obj_room2_dialog2");
    g.settle();
    EXPECT_EQ(g.room(), k.opens ? "rm_ch2_19" : "rm_ch2_13");
    remark(g);
  }
}

TEST(Level1LockedBox, GivesAHintInHintModeAndNothingOnceTheSheetIsTaken) {
  Game g(quiet());
  enter(g, "rm_ch2_13");
  hand(8);
  // The knife in hand would open the box, so text 82 with the flag still 0 shows that hint mode
  // comes before the item.
  CTR().open_eyes = 1;
  tap(g, "obj_room2_dialog2");
  EXPECT_EQ(remark(g), T(82));
  EXPECT_EQ(flag(7), 0);
  CTR().open_eyes = 0;
  flag(7) = 2;
  tap(g, "obj_room2_dialog2");
  g.settle();
  EXPECT_EQ(remark(g), T(kNone));
  EXPECT_EQ(g.room(), "rm_ch2_13");
}

// ------------------------------------------------------------------ the battery box

TEST(Level1BatteryBox, TakesTheBatteryShowsItThenLeadsToTheTower) {
  Game g(quiet());
  enter(g, "rm_ch2_16");
  g.tap("obj_room2_render5_p1");
  EXPECT_EQ(remark(g), T(48));
  CTR().open_eyes = 1;
  g.tap("obj_room2_render5_p1");
  EXPECT_EQ(remark(g), T(84));
  CTR().open_eyes = 0;
  // From here one tap puts the battery in without travelling, and the next one, with flag 3 at 1,
  // leads to rm_ch2_17.
  hand(29);
  g.tap("obj_room2_render5_p1");
  g.frames(2);
  EXPECT_EQ(remark(g), T(47));
  EXPECT_EQ(flag(3), 1);
  EXPECT_FALSE(holds(29));
  EXPECT_EQ(saved_flag(3), 1);
  EXPECT_NE(g.field("obj_back", "location").get<std::string>().find("render_1.png"), std::string::npos)
      << "the room shows the battery in";
  EXPECT_EQ(g.room(), "rm_ch2_16");
  g.tap("obj_room2_render5_p1");
  g.settle();
  EXPECT_EQ(g.room(), "rm_ch2_17");
  // Solved, the box leads nowhere.
  flag(3) = 2;
  enter(g, "rm_ch2_16");
  g.tap("obj_room2_render5_p1");
  g.settle();
  EXPECT_EQ(g.room(), "rm_ch2_16");
  EXPECT_EQ(remark(g), T(kNone));
}

// ------------------------------------------------------------------ the cabinet

TEST(Level1Cabinet, PadThenAnimationThenTheOldKeyOnlyWithRoomForIt) {
  // Flag 6 is the cabinet's progress. At 0 a tap leads to the pad's room, at 1 it starts the door
  // animation, whose end sets 2, at 2 it gives the key if a small cell is free and sets 3, and at
  // 3 it does nothing more.
  Game g(quiet());
  enter(g, "rm_ch2_10");
  EXPECT_FALSE(g.find("obj_room2_render9_p1")->visible);
  g.tap("obj_room2_render6_p1");
  g.settle();
  EXPECT_EQ(g.room(), "rm_ch2_18");

  flag(6) = 1;
  enter(g, "rm_ch2_10");
  EXPECT_TRUE(g.find("obj_room2_render9_p1")->visible) << "the pad shows it is open";
  g.tap("obj_room2_render6_p1");
  g.frames(1);
  EXPECT_FALSE(holds(31)) << "no key before the doors are open";
  ASSERT_TRUE(g.run_until([] { return flag(6) == 2; }, 300)) << "the animation ends";

  fill_small_row();
  g.tap("obj_room2_render6_p1");
  g.frames(2);
  EXPECT_EQ(flag(6), 2) << "a full row leaves the key on its hook";
  CTR().cell_index[0][7] = 0;
  g.tap("obj_room2_render6_p1");
  g.frames(2);
  EXPECT_EQ(flag(6), 3);
  EXPECT_TRUE(holds(31));
  g.tap("obj_room2_render6_p1");
  g.frames(2);
  EXPECT_EQ(g.room(), "rm_ch2_10");
}

// ------------------------------------------------------------------ the drain and the lift

TEST(Level1Drain, TheRopeLeadsDownEveryTimeUntilTheGameIsWon) {
  Game g(quiet());
  enter(g, "rm_ch2_21");
  tap(g, "obj_room2_dialog3");
  EXPECT_EQ(remark(g), T(51));
  // Two rounds show that going down does not use up the way or the rope. The second hand(33) finds
  // the rope in its old cell.
  for (int round = 0; round < 2; ++round) {
    enter(g, "rm_ch2_21");
    hand(33);
    tap(g, "obj_room2_dialog3");
    g.settle();
    EXPECT_EQ(g.room(), "rm_ch2_puzzle1");
    EXPECT_TRUE(holds(33)) << "the rope is kept";
  }
  // The rope is in hand again below, so the flag alone must stop the travel, and the text for an
  // empty hand stays away too.
  flag(8) = 1;
  enter(g, "rm_ch2_21");
  hand(33);
  tap(g, "obj_room2_dialog3");
  g.settle();
  EXPECT_EQ(g.room(), "rm_ch2_21");
  EXPECT_EQ(remark(g), T(kNone));
}

TEST(Level1LiftLock, TakesTheLiftKeyOnceAndShowsItInTheLock) {
  Game g(quiet());
  enter(g, "rm_ch2_22");
  EXPECT_FALSE(g.find("obj_room2_render10_p1")->visible);
  tap(g, "obj_room2_dialog4");
  EXPECT_EQ(remark(g), T(55));
  hand(32);
  tap(g, "obj_room2_dialog4");
  EXPECT_EQ(remark(g), T(54));
  EXPECT_EQ(flag(9), 1);
  EXPECT_FALSE(holds(32));
  EXPECT_EQ(saved_flag(9), 1);
  g.frames(1);
  EXPECT_TRUE(g.find("obj_room2_render10_p1")->visible);
  // The lift key is gone and the hand is empty, which earlier gave text 55; with flag 9 set there
  // is silence.
  tap(g, "obj_room2_dialog4");
  EXPECT_EQ(remark(g), T(kNone));
}

// ------------------------------------------------------------------ the lamp

TEST(Level1Lamp, ThePaperReadUnderItFindsTheDiaryPageEachTime) {
  Game g(quiet());
  enter(g, "rm_ch2_8");
  // Cleared first, so the 1 found later must come from reading the paper here.
  CTR().note[0][1] = 0;
  hand(27);
  tap(g, "obj_room2_dialog12");
  EXPECT_EQ(remark(g), T(kNone)) << "only the paper is read here";
  for (int k = 0; k < 2; ++k) {
    hand(37);
    tap(g, "obj_room2_dialog12");
    EXPECT_EQ(remark(g), T(95));
    EXPECT_EQ(CTR().note[0][1], 1);
    EXPECT_TRUE(holds(37)) << "the paper is kept";
  }
  // The search text has no closing quote, so it matches the value written as 1 or with decimals,
  // such as 1.000000.
  EXPECT_NE(g.read_save("settings_save.ini").find("note[0][1]=\"1"), std::string::npos)
      << g.read_save("settings_save.ini");
}

// ------------------------------------------------------------------ hint markers

TEST(Level1HelpPoints, ShowInHintModeWhileTheirThingMatters) {
  // The flag works in opposite directions: the first two markers matter once it is 1, the last two
  // while it is still 0. Each row therefore names both values.
  struct Case {
    const char* room;
    const char* object;
    int flag;
    double active_value, other_value;
  } cases[] = {
      {"rm_ch2_1", "obj_room2_helpPoint1", 0, 1, 0},
      {"rm_ch2_11", "obj_room2_helpPoint3", 1, 1, 0},
      {"rm_ch2_8", "obj_room2_helpPoint2", 17, 0, 1},
      {"rm_ch2_5", "obj_room2_helpPoint2", 18, 0, 1},
  };
  Game g(quiet());
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.room) + " " + k.object);
    flag(12) = 1;  // no arrival monologue over the test
    flag(k.flag) = k.other_value;
    enter(g, k.room);
    CTR().open_eyes = 1;
    g.frames(30);
    EXPECT_LT(g.field(k.object, "alpha").get<double>(), 0.01);
    // With hint mode already on, the flag alone brings the marker in: from below 0.01 to above 0.9
    // within 30 frames.
    flag(k.flag) = k.active_value;
    g.frames(30);
    const double shown = g.field(k.object, "alpha").get<double>();
    EXPECT_GT(shown, 0.9);
    // Its thing gone while it shows, it stays as it was.
    flag(k.flag) = k.other_value;
    CTR().open_eyes = 0;
    g.frames(30);
    // The tolerance is tiny because the marker must stand still, not fade slowly, although hint
    // mode is off by now.
    EXPECT_NEAR(g.field(k.object, "alpha").get<double>(), shown, 1e-9);
    // With its thing mattering again and hint mode off, the marker resumes and fades out.
    flag(k.flag) = k.active_value;
    g.frames(60);
    EXPECT_LT(g.field(k.object, "alpha").get<double>(), 0.01);
  }
}

// ------------------------------------------------------------------ looks

// The level's things in their states as a player sees them (screenshots to
// look at; ONDREL_SHOT_DIR keeps them).
TEST(Level1Looks, ScreenshotsOfTheThingsInTheirStates) {
  const char* env = std::getenv("ONDREL_SHOT_DIR");
  // An empty variable counts as unset. The folder is not removed at the end, since its pictures
  // are meant for a person to look at.
  const std::string dir = env && *env ? env : ondtest::temp_dir("level1-shots");
  std::filesystem::create_directories(dir);
  Game g;
  auto shot = [&](const std::string& name) {
    g.frames(1);
    EXPECT_TRUE(g.screenshot(dir + "/" + name + ".png")) << name;
  };
  flag(12) = 1;
  panel(g);
  // Two right presses and a wrong one, so that the picture catches the short with its sparks.
  press_switch(g, kOrder[0]);
  press_switch(g, kOrder[1]);
  press_switch(g, 12);
  g.frames(2);
  shot("panel_short");
  remark(g);
  // The sparks must be gone before the next picture, which is to show the hint marks alone.
  g.frames(40);
  g.find("obj_room2_render1_co")->set_field("show_help", 1);
  shot("panel_hint");
  // Switched off by hand before solving, so the hint's own text can't open over the lit panel.
  g.find("obj_room2_render1_co")->set_field("show_help", 0);
  for (int t : kOrder) press_switch(g, t);
  g.frames(2);
  remark(g);
  shot("panel_lit");
  struct State {
    const char* room;
    std::vector<std::pair<int, double>> flags;
    const char* name;
  } states[] = {
      {"rm_ch2_13", {{7, 0}}, "box_shut"},     {"rm_ch2_13", {{7, 1}}, "box_open"},
      {"rm_ch2_10", {{6, 1}}, "cabinet_pad_open"}, {"rm_ch2_22", {{9, 1}}, "lift_key_in"},
      {"rm_ch2_8", {}, "office"},               {"rm_ch2_7", {}, "kennel"},
      {"rm_ch2_9", {}, "table_room"},           {"rm_ch2_21", {}, "drain_room"},
      {"rm_ch2_5", {}, "junction_lit"},
  };
  for (const State& s : states) {
    // Set before the room is entered, so it comes up in that state. Flags are not put back between
    // pictures, so a state with an empty list inherits those set before it, including the lit
    // level.
    for (auto [i, v] : s.flags) flag(i) = v;
    // A detour through another room, so that two states of the same room in a row, such as
    // box_shut and box_open, each get a fresh entry.
    enter(g, "rm_ch2_2");
    enter(g, s.room);
    g.frames(3);
    shot(s.name);
  }
  // A hint marker on the screwdriver while the eye is open.
  enter(g, "rm_ch2_8");
  CTR().open_eyes = 1;
  // Leaves the marker time to fade in before the picture is taken.
  g.frames(40);
  shot("office_hint");
  std::printf("level-1 screenshots in %s\n", dir.c_str());
}
