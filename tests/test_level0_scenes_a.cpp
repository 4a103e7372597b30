// The chair room and the closet corner of level 0, played by taps in the real
// rooms: the wake-up, the hand bands, the word on the wall, the bloodstained
// door, the closet, the jammed door and the planks; what each says, gives and
// records in the room's file and in savedata.ini, and what a full row refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/ini.h"
#include "platform/preload.h"
#include "platform/sound.h"
#include "scenes/back.h"
#include "tests/harness.h"
#include "text/txt.h"
#include "ui/item_banner.h"
#include "ui/items.h"
#include "ui/teaching.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

// Object names are kept here because they serve two purposes: finding the object in the room, and
// as the key of its state in the room's file.
constexpr const char* kDoor = "obj_room1_render2_p3";
constexpr const char* kPlanks = "obj_room1_render2_p4";
constexpr const char* kCloset = "obj_room1_render2_p1";

// Most tests here read only state, so they run without drawing. The ones that look at pictures
// start the game with drawing on.
Boot quiet() {
  Boot b;
  b.draw = false;
  return b;
}

// Into a level-0 room, outside the tutorial (which would speak on its own).
void go(Game& g, const std::string& room) {
  // Both values are set before the jump, so the objects created in the room already see them.
  CTR().currentGlava = -1;
  CTR().currentLevel = -1;
  g.e().room_goto(room);
  g.frames(2);
  ASSERT_EQ(g.room(), room);
}

// Leaves and comes back: every object is made anew from the saved values.
void reenter(Game& g, const std::string& room) {
  // The detour through another room is what destroys the objects. Story flags held in memory stay
  // as they are, while each object's own state has to come back from the room's file.
  g.e().room_goto("rm_ch1_6");
  g.frames(2);
  go(g, room);
}

void empty_inventory() {
  ctr& c = CTR();
  inventory_reset(c);
  c.cell_index[0][0] = 0;
  c.cell_sprite[0][0] = kEmptyCellSprite;
}

// Puts item id into a free small cell and takes it in hand through quick cell 0.
void hold(int id) {
  // Sets up the whole chain that the in-hand check follows: an item in a small cell, quick cell 0
  // linked to that cell, and quick cell 0 selected. It needs a free small cell and writes no save.
  ctr& c = CTR();
  int s = 0;
  while (s < 8 && c.cell_index[0][s] != 0) ++s;
  ASSERT_LT(s, 8);
  c.cell_index[0][s] = id;
  c.cell_sprite[0][s] = item_default_sprite(id);
  c.cell_hipe[0][s] = 0;
  c.cell_follow_index[0] = s;
  c.cell_follow_type[0] = 0;
  c.choosed_follow_cell = 0;
}

// Drops the selection but keeps the item and its link, so setting choosed_follow_cell back to 0 is
// enough to take the same item in hand again.
void hold_nothing() { CTR().choosed_follow_cell = -1; }

int count_small(int id) {
  int n = 0;
  for (int s = 0; s < 8; ++s) n += CTR().cell_index[0][s] == id;
  return n;
}

// Overwrites all eight small cells, including items put there earlier, so a test must not rely on
// an item it held before.
void fill_small_row(int id) {
  for (int s = 0; s < 8; ++s) {
    CTR().cell_index[0][s] = id;
    CTR().cell_sprite[0][s] = item_default_sprite(id);
  }
}

double flag13() { return CTR().condition[0][13]; }

// The newest remark's text, "" when none is open.
std::string remark(Game& g) {
  obj_Asker* a = nullptr;
  // Each visit replaces the pointer, so the last remark visited is the one returned.
  g.e().with<obj_Asker>([&](obj_Asker& b) { a = &b; });
  return a ? a->myText : std::string();
}

void close_remarks(Game& g) {
  while (obj_Asker* a = g.e().find<obj_Asker>()) a->remove_now();
  // Closing the boxes by force skips the normal way out, so the click layer is put back by hand.
  // Otherwise the next tap might not reach the room's objects.
  CTR().clickable_layer = 0;
  g.frames(1);
}

int room_key(const std::string& room, const std::string& object) {
  // The default of -1 tells an object without an entry apart from one whose state was written, as
  // the states checked here start at 1.
  return room_save_read(room, object, -1);
}

double saved_flag(int i) {
  ini::ini_open("savedata.ini");
  double v = ini::ini_read_real("section3", "condition[0," + std::to_string(i) + "]", -1);
  ini::ini_close();
  return v;
}

int saved_small(int id) {
  int n = 0;
  ini::ini_open("savedata.ini");
  for (int s = 0; s < 8; ++s)
    n += static_cast<int>(ini::ini_read_real("section2", "cell_index[0," + std::to_string(s), -1)) == id;
  ini::ini_close();
  return n;
}

int field_int(Game& g, const std::string& object, const std::string& name) {
  return g.field(object, name).get<int>();
}

bool playing(int snd) { return audio::is_playing(snd); }

// The tutorial object must exist, as the result is dereferenced without a check. It is looked up
// on each call, so no reference is held across a change of room.
obj_teaching1& teaching() { return *engine().find<obj_teaching1>(); }

}  // namespace

// ------------------------------------------------------------------ wake-up

TEST(Level0Wakeup, RemarkAfter250FramesTravelOnly100FramesAfterItCloses) {
  Game g(quiet());
  go(g, "rm_ch1_19");
  ASSERT_NE(g.find("obj_start_room1"), nullptr);
  EXPECT_TRUE(playing(13)) << "the waking sound";
  double lowest = 0, highest = 0;
  int waited = 0;
  // The condition also gathers data on each pass: it follows the room's vertical drift and counts
  // the passes. The limit of 300 leaves 50 frames beyond the expected 250.
  ASSERT_TRUE(g.run_until([&] {
    double y = g.field("obj_back", "sp_y").get<double>();
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
    ++waited;
    return !remark(g).empty();
  }, 300));
  EXPECT_NEAR(waited, 250, 4);
  EXPECT_EQ(remark(g), ask_text(26));
  // The tiny addition allows for rounding in the computed wave, whose peak is 4.
  EXPECT_LE(highest, 4.0 + 1e-9);
  EXPECT_GT(highest - lowest, 1.0) << "the room swims";

  // The remark holds the clock: no travel however long it stays open.
  g.frames(400);
  EXPECT_EQ(g.room(), "rm_ch1_19");
  EXPECT_FALSE(g.e().instance_exists("obj_smoothTravel"));
  close_remarks(g);
  // close_remarks has run one frame itself, so this makes 96, just short of the limit. The 10
  // frames below carry it past 100.
  g.frames(95);
  EXPECT_FALSE(g.e().instance_exists("obj_smoothTravel")) << "not before 100 frames";
  g.frames(10);
  EXPECT_TRUE(playing(17)) << "the gasp";
  g.settle(60);
  EXPECT_EQ(g.room(), "rm_ch1_1");
}

TEST(Level0Wakeup, ScreenshotOfTheRemarkOverTheSwimmingRoom) {
  Game g;  // drawn: the scene is looked at
  go(g, "rm_ch1_19");
  // Moves the timer close to its end, so the remark comes within 20 frames instead of after about
  // 250.
  g.find("obj_start_room1")->set_field("timer", 24.5);
  ASSERT_TRUE(g.run_until([&] { return !remark(g).empty(); }, 20));
  g.frames(30);  // the box fades in
  const auto shot = std::filesystem::temp_directory_path() / "ondrel-wakeup.png";
  EXPECT_TRUE(g.screenshot(shot.string()));
}

// ------------------------------------------------------------------ bands

TEST(Level0Bands, KnifeCutsOnlyAtTheCuttingStepAndTheFourthWrongPressTears) {
  Game g(quiet());
  empty_inventory();
  hold(kKnifeItem);
  go(g, "rm_ch1_2");
  const char* band = "obj_room1_render1_p1";
  EXPECT_FALSE(g.find(band)->visible) << "the uncut band is the room's picture";

  // One step before the cutting step. The knife is in hand, so the tutorial step alone must hold
  // the tap back, and it must not count as a failed try.
  teaching().tp_index = 6;
  g.tap(band);
  EXPECT_EQ(field_int(g, band, "checked"), 1) << "before the step nothing, not even a try";
  EXPECT_EQ(field_int(g, band, "tries"), 0);

  teaching().tp_index = 7;
  g.tap(band);
  EXPECT_EQ(field_int(g, band, "checked"), 2);
  EXPECT_TRUE(g.find(band)->visible);
  // This flag counts the freed hands: 1 after this band, 2 after the other one further down.
  EXPECT_EQ(CTR().condition[0][0], 1);
  EXPECT_EQ(room_key("rm_ch1_2", band), 2);
  EXPECT_TRUE(playing(19));
  EXPECT_EQ(count_small(kKnifeItem), 1) << "the knife is kept";

  // Cut in an earlier visit: shown at once, and counts nothing more.
  reenter(g, "rm_ch1_2");
  // The state 2 comes from the room's file, since the object itself was made anew. A second tap
  // must leave the count at 1, or one band could free both hands.
  EXPECT_TRUE(g.find(band)->visible);
  g.tap(band);
  EXPECT_EQ(CTR().condition[0][0], 1);

  // The other hand, without the knife: three shakes, then the fourth tears it.
  hold_nothing();
  go(g, "rm_ch1_3");
  const char* other = "obj_room1_render1_p2";
  EXPECT_EQ(field_int(g, other, "checked"), 1) << "a key of its own";
  // Each of the first three presses adds a try and shakes the view but leaves the band whole. The
  // 25 frames in between let one shake pass before the next press.
  for (int k = 1; k <= 3; ++k) {
    g.tap(other);
    EXPECT_EQ(field_int(g, other, "tries"), k);
    EXPECT_GT(g.field("camera", "shaking").get<double>(), 0) << "the view shakes";
    EXPECT_EQ(field_int(g, other, "checked"), 1);
    g.frames(25);
  }
  g.tap(other);
  EXPECT_EQ(field_int(g, other, "checked"), 2);
  EXPECT_EQ(CTR().condition[0][0], 2);
  EXPECT_EQ(room_key("rm_ch1_3", other), 2);
}

// ------------------------------------------------------------------ chair room

TEST(Level0ChairRoom, TheWordSpeaksAndMovesTheTutorialTheBloodyDoorOnlyInItsStage) {
  Game g(quiet());
  go(g, "rm_ch1_1");
  Instance* word = g.find("obj_room1_render1_p3");
  ASSERT_NE(word, nullptr);
  EXPECT_NEAR((word->bbox().left + word->bbox().right) / 2, 1088, 1);
  EXPECT_NEAR((word->bbox().top + word->bbox().bottom) / 2, 290, 1);
  // The word speaks at any of these steps, but only step 8 is moved on, to 9. Step 5 must stay as
  // it is.
  for (int step : {5, 8}) {
    SCOPED_TRACE(step);
    teaching().tp_index = step;
    g.tap("obj_room1_render1_p3");
    EXPECT_EQ(remark(g), ask_text(21));
    EXPECT_TRUE(playing(32));
    EXPECT_EQ(teaching().tp_index, step == 8 ? 9 : step);
    close_remarks(g);
  }

  go(g, "rm_ch1_4");
  for (int stage : {0, 1, 2, 3}) {
    SCOPED_TRACE(stage);
    // The stage is set directly, and stage 2 is the only one in which the door has something to
    // say.
    CTR().teaching3 = stage;
    g.tap("obj_room1_render1_p4");
    EXPECT_EQ(remark(g), stage == 2 ? ask_text(24) : std::string());
    close_remarks(g);
  }
  // The far mop goes once the mop is taken.
  ASSERT_NE(g.find("obj_room1_render2_p0"), nullptr);
  CTR().condition[0][1] = 1;
  // The object checks the flag in its own step, so one frame must pass before it is gone.
  g.frames(1);
  EXPECT_EQ(g.find("obj_room1_render2_p0"), nullptr);
}

// ------------------------------------------------------------------ closet

TEST(Level0Closet, OpensThenGivesTheTapeOnceAndRefusesItWithAFullRow) {
  Game g(quiet());
  empty_inventory();
  go(g, "rm_ch1_5");
  g.tap(kCloset);
  EXPECT_EQ(field_int(g, kCloset, "checked"), 2);
  EXPECT_EQ(room_key("rm_ch1_5", kCloset), 2);
  EXPECT_TRUE(playing(16));
  g.tap(kCloset);  // during the animation: nothing
  EXPECT_EQ(count_small(2), 0);
  // State 2 is the opening animation and 3 the open closet. The change happens by itself, and the
  // new state must be on file at once.
  ASSERT_TRUE(g.run_until([&] { return field_int(g, kCloset, "checked") == 3; }, 20));
  EXPECT_EQ(room_key("rm_ch1_5", kCloset), 3);

  // A full row: the tape stays on its shelf, nothing is counted or said.
  fill_small_row(14);
  g.tap(kCloset);
  EXPECT_EQ(field_int(g, kCloset, "checked"), 3);
  EXPECT_EQ(room_key("rm_ch1_5", kCloset), 3);
  // The tutorial's count belongs to taking the tape, so a refused take must not raise it. If it
  // did, the tutorial would run ahead of the inventory.
  EXPECT_EQ(teaching().tp3_counter[0], 0);
  EXPECT_EQ(g.e().count<obj_showItem>(), 0);

  // Frees slot 5, and the same tap now succeeds: refusal has left the closet in state 3, ready to
  // be tried again.
  CTR().cell_index[0][5] = 0;
  g.tap(kCloset);
  EXPECT_EQ(count_small(2), 1);
  EXPECT_EQ(field_int(g, kCloset, "checked"), 4);
  EXPECT_EQ(room_key("rm_ch1_5", kCloset), 4);
  EXPECT_EQ(teaching().tp3_counter[0], 1);
  EXPECT_EQ(saved_small(2), 1) << "the run save holds the tape";
  EXPECT_NE(g.read_save("Teaching.ini").find("tp3_counter[0]"), std::string::npos);
  g.tap(kCloset);
  EXPECT_EQ(count_small(2), 1) << "emptied";

  reenter(g, "rm_ch1_5");
  // State 4, the emptied closet, is read from the file, so no second tape can be had by leaving
  // and coming back.
  EXPECT_EQ(field_int(g, kCloset, "checked"), 4);
  EXPECT_EQ(g.find(kCloset)->sprite_index, gfx::sprite_find("spr_room1_renrer_2p1_2"));
}

TEST(Level0Closet, TheGapBehindTheClosetSpeaksUntilThePassageIsOpen) {
  Game g(quiet());
  go(g, "rm_ch1_5");
  // Flag 13 holds the progress at the door and the planks. Every value below 5 leaves the passage
  // shut, so the remark is due for 0, 3 and 4 but not for 5.
  for (int f : {0, 3, 4, 5}) {
    SCOPED_TRACE(f);
    CTR().condition[0][13] = f;
    g.tap("obj_room1_render2_p6");
    EXPECT_EQ(remark(g), f < 5 ? ask_text(36) : std::string());
    close_remarks(g);
  }
}

// ------------------------------------------------------------------ jammed door

TEST(Level0JammedDoor, WhatEachItemDoesBeforeTheDoorOpens) {
  // Each case gives the flag and the item before the tap, then the flag, the remark and the item's
  // fate after it. Key and grease each take the flag one step on, whichever comes first, while the
  // pickaxe is used up without any progress.
  struct Case {
    const char* what;
    double flag;
    int item;  // 0: nothing in hand
    double flag_after;
    int remark;  // -1: none
    bool consumed;
  } cases[] = {
      {"key at 0", 0, 22, 1, 16, true},
      {"grease at 0", 0, 10, 1, 67, true},
      {"pickaxe at 0", 0, 15, 0, 38, true},
      {"knife at 0", 0, kKnifeItem, 0, 91, false},
      {"screwdriver at 0", 0, 11, 0, 91, false},
      {"nothing at 0", 0, 0, 0, 14, false},
      {"grease at 1", 1, 10, 2, -1, true},
      {"key at 1", 1, 22, 2, 16, false},
      {"pickaxe at 1", 1, 15, 1, 38, true},
      {"nothing at 1", 1, 0, 1, 15, false},
      {"rope at 1", 1, 18, 1, 15, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new game for every case, so that no flag, remark or item is left over from the one before.
    Game g(quiet());
    empty_inventory();
    go(g, "rm_ch1_5");
    CTR().condition[0][13] = k.flag;
    if (k.item) hold(k.item); else hold_nothing();
    g.tap(kDoor);
    EXPECT_EQ(flag13(), k.flag_after);
    EXPECT_EQ(remark(g), k.remark >= 0 ? ask_text(k.remark) : std::string());
    if (k.item) {
      EXPECT_EQ(count_small(k.item), k.consumed ? 0 : 1);
      if (k.consumed) EXPECT_EQ(CTR().choosed_follow_cell, -1) << "the hand is empty";
    }
    // The save is checked only where the tap changed something. Where nothing changed there may be
    // no entry, and the read would give -1.
    if (k.flag_after != k.flag || k.consumed) EXPECT_EQ(saved_flag(13), k.flag_after) << "saved at once";
    EXPECT_EQ(count_small(23), 0) << "no crowbar yet";
  }
}

TEST(Level0JammedDoor, KeyAndGreaseOpenItOnceAndTheCrowbarIsGiven) {
  Game g(quiet());
  empty_inventory();
  go(g, "rm_ch1_5");
  hold(22);
  g.tap(kDoor);
  // The key's remark is closed before the next tap, so that the empty remark checked below can
  // only mean that the grease caused none.
  close_remarks(g);
  hold(10);
  g.tap(kDoor);  // the release sets 2; the door starts in the next frame
  EXPECT_EQ(flag13(), 2);
  EXPECT_EQ(remark(g), "") << "no remark: the door opens";
  g.frames(1);
  EXPECT_EQ(field_int(g, kDoor, "checked"), 2);
  EXPECT_EQ(room_key("rm_ch1_5", kDoor), 2);
  EXPECT_TRUE(playing(44));
  EXPECT_EQ(field_int(g, kDoor, "audio_play"), 1);
  g.tap(kDoor);  // during the animation: nothing
  EXPECT_EQ(count_small(23), 0);
  ASSERT_TRUE(g.run_until([&] { return field_int(g, kDoor, "checked") == 3; }, 20));
  EXPECT_EQ(room_key("rm_ch1_5", kDoor), 3);

  // Halted open: the room file is left alone frame after frame.
  const std::string file = g.save_dir() + "/rm_ch1_5.ini";
  ASSERT_TRUE(std::filesystem::exists(file));
  // With the file gone, any write during the next 120 frames would create it again. Its absence
  // shows that the halted door does not save in every frame.
  std::filesystem::remove(file);
  g.frames(120);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(field_int(g, kDoor, "checked"), 3);

  hold_nothing();
  g.tap(kDoor);
  EXPECT_EQ(count_small(23), 1);
  // The item, the flag, the door's state and both files must agree after one tap. If one of them
  // lagged behind, a reload could give a second crowbar or none.
  EXPECT_EQ(flag13(), 3);
  EXPECT_EQ(field_int(g, kDoor, "checked"), 4);
  EXPECT_EQ(room_key("rm_ch1_5", kDoor), 4);
  EXPECT_EQ(saved_flag(13), 3);
  EXPECT_EQ(saved_small(23), 1);
  g.frames(5);
  g.tap(kDoor);
  EXPECT_EQ(count_small(23), 1) << "one crowbar";
  EXPECT_EQ(g.find(kDoor)->sprite_index, gfx::sprite_find("spr_room1_renrer_2p3_2"));
}

TEST(Level0JammedDoor, OpenButNotEmptiedItSwingsAgainOnEachEntryAndWaitsForRoom) {
  Game g(quiet());
  empty_inventory();
  go(g, "rm_ch1_5");
  CTR().condition[0][13] = 2;
  // Puts the door on file as open while the flag is still 2, the state left by a player who opened
  // it and walked away without the crowbar.
  room_save_write("rm_ch1_5", kDoor, 3);
  reenter(g, "rm_ch1_5");
  EXPECT_EQ(field_int(g, kDoor, "checked"), 2) << "opens again on entry";
  EXPECT_TRUE(playing(44));
  ASSERT_TRUE(g.run_until([&] { return field_int(g, kDoor, "checked") == 3; }, 20));
  g.frames(30);
  EXPECT_EQ(field_int(g, kDoor, "checked"), 3) << "once per entry";
  EXPECT_EQ(room_key("rm_ch1_5", kDoor), 3);

  fill_small_row(14);
  g.tap(kDoor);
  // Flag and file both stay as they were, so the crowbar can still be taken once slot 2 is freed
  // below.
  EXPECT_EQ(flag13(), 2) << "no room: the crowbar stays";
  EXPECT_EQ(room_key("rm_ch1_5", kDoor), 3);
  EXPECT_EQ(g.e().count<obj_showItem>(), 0);
  CTR().cell_index[0][2] = 0;
  g.tap(kDoor);
  EXPECT_EQ(flag13(), 3);
  EXPECT_EQ(count_small(23), 1);
}

// ------------------------------------------------------------------ planks

TEST(Level0Planks, CrowbarPriesThemThenRemovesThemAndThePassageLeadsOn) {
  Game g(quiet());
  empty_inventory();
  go(g, "rm_ch1_5");
  // Flag 3 means the crowbar has been taken from the door. From here the planks carry the same
  // flag on: 4 when pried, 5 when removed.
  CTR().condition[0][13] = 3;
  g.frames(1);
  EXPECT_FALSE(g.find(kPlanks)->visible);
  EXPECT_FALSE(g.find("obj_room1_render9p1")->visible);

  hold_nothing();
  g.tap(kPlanks);  // without the crowbar nothing happens
  EXPECT_EQ(flag13(), 3);
  EXPECT_EQ(remark(g), "");

  hold(23);
  g.tap(kPlanks);
  EXPECT_EQ(flag13(), 4);
  EXPECT_EQ(room_key("rm_ch1_5", kPlanks), 2);
  EXPECT_EQ(saved_flag(13), 4);
  EXPECT_TRUE(playing(5));
  EXPECT_TRUE(g.find(kPlanks)->visible);
  // The other object follows the flag in its own step, so it shows one frame after the tap, while
  // the planks themselves change at once.
  g.frames(1);
  EXPECT_TRUE(g.find("obj_room1_render9p1")->visible);
  g.tap(kPlanks);  // still coming loose: nothing
  EXPECT_EQ(flag13(), 4);
  EXPECT_EQ(remark(g), "");
  ASSERT_TRUE(g.run_until([&] { return field_int(g, kPlanks, "checked") == 3; }, 20));
  EXPECT_EQ(room_key("rm_ch1_5", kPlanks), 3);

  hold_nothing();
  g.tap(kPlanks);
  EXPECT_EQ(remark(g), ask_text(18));
  close_remarks(g);
  // The first tap with an empty hand has only spoken. This one does no more either, so the planks
  // stay in place until a tool is in hand.
  g.tap(kPlanks);
  close_remarks(g);
  // The link made by hold(23) is still there, since hold_nothing cleared only the selection.
  CTR().choosed_follow_cell = 0;  // the crowbar in hand again
  g.tap(kPlanks);
  EXPECT_EQ(remark(g), ask_text(19));
  EXPECT_EQ(flag13(), 5);
  EXPECT_EQ(saved_flag(13), 5);
  EXPECT_EQ(room_key("rm_ch1_5", kPlanks), 4);
  EXPECT_TRUE(playing(18));
  EXPECT_EQ(count_small(23), 1) << "the crowbar is kept";
  close_remarks(g);
  g.frames(1);
  EXPECT_TRUE(g.find("obj_room1_render2p5")->visible);

  // With flag 13 at 5 the same object serves as the way through, so this tap travels instead of
  // speaking.
  g.tap(kPlanks);
  g.settle(60);
  EXPECT_EQ(g.room(), "rm_ch1_17");
}

TEST(Level0Planks, ThePickaxeAlsoRemovesThemOncePried) {
  Game g(quiet());
  empty_inventory();
  go(g, "rm_ch1_5");
  CTR().condition[0][13] = 4;
  // Prepares planks already pried, on file as 3 with the flag at 4, so the pickaxe is tried only
  // for the second half of the work.
  room_save_write("rm_ch1_5", kPlanks, 3);
  reenter(g, "rm_ch1_5");
  hold(15);
  g.tap(kPlanks);
  EXPECT_EQ(flag13(), 5);
  // Unlike at the jammed door, where the pickaxe is used up, it stays in the inventory here.
  EXPECT_EQ(count_small(15), 1);
}

TEST(Level0JammedDoor, AnOpenDoorOnFileGivesNoSecondCrowbarOnceItIsTaken) {
  Game g(quiet());
  empty_inventory();
  go(g, "rm_ch1_5");
  CTR().condition[0][13] = 3;
  // File and flag disagree on purpose: the file says open with the crowbar inside, the flag says
  // it is taken. The flag must win, so the door comes up in state 4 and gives nothing.
  room_save_write("rm_ch1_5", kDoor, 3);
  reenter(g, "rm_ch1_5");
  EXPECT_EQ(field_int(g, kDoor, "checked"), 4);
  g.tap(kDoor);
  EXPECT_EQ(count_small(23), 0);
  EXPECT_EQ(flag13(), 3);
}

TEST(Level0CornerPictures, WhatTheNextTapShowsIsDecodedWhileTheCornerStandsStill) {
  // Drawn every frame (so decoding ahead): the closet's opening, the door's
  // swing and the planks' prying are decoded before the tap that starts
  // them, once that tap can; the emptied closet once it stands open.
  struct Case {
    double flag;          // flag 13
    int closet, door;     // their states on file
    bool opening, swing, prying, emptied;
  };
  const Case cases[] = {
      {0, 1, 1, true, false, false, false},
      {1, 1, 1, true, true, false, false},
      {3, 3, 4, false, false, true, true},
  };
  // The order must match that of want below, as both are read with the same index: closet opening,
  // door swing, planks prying, emptied closet.
  const char* kinds[] = {"spr_room1_render2_p1", "spr_room1_render2_p3", "spr_room1_render2_p4",
                         "spr_room1_renrer_2p1_2"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    Boot b;
    b.draw_every_frame = true;
    Game g(b);
    // Starts in another room, so that the flag and the states on file can be set before the
    // corner's objects are created and read them.
    go(g, "rm_ch1_4");
    // What the game asked ahead as it started is done, as long before here.
    ASSERT_TRUE(g.run_until(gfx::preload::idle, 3000));
    CTR().condition[0][13] = c.flag;
    room_save_write("rm_ch1_5", kCloset, c.closet);
    room_save_write("rm_ch1_5", kDoor, c.door);
    go(g, "rm_ch1_5");
    const bool want[] = {c.opening, c.swing, c.prying, c.emptied};
    // A sprite counts as ready only when each of its frames is decoded, since an animation needs
    // them all.
    auto all_ready = [&](int spr) {
      for (int f = 0; f < gfx::sprite_info(spr).frames; ++f)
        if (!gfx::sprite_ready(spr, f)) return false;
      return true;
    };
    EXPECT_TRUE(ondtest::wait_done([&] {
      for (int k = 0; k < 4; ++k)
        if (want[k] && !all_ready(gfx::sprite_find(kinds[k]))) return false;
      return true;
    })) << "never decoded";
    // A few more frames give a sprite that should not be decoded yet the chance to show up, so the
    // check below does not pass merely by being early.
    g.frames(3);
    // The open closet's last frame shows, and the frames after it are read.
    for (int k = c.closet == 3 ? 1 : 0; k < 4; ++k)
      if (!want[k]) EXPECT_FALSE(gfx::sprite_ready(gfx::sprite_find(kinds[k]), 1)) << kinds[k] << ": not yet needed";
  }
}
