// The power, the keys on the body, the food locker, the dog and the card
// reader of level 0, played by taps in their own rooms: each with and without
// the right item in hand, what the run save and the room file hold after, and
// the items that stay where they are while the small row is full.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/ini.h"
#include "platform/preload.h"
#include "platform/sound.h"
#include "tests/harness.h"
#include "text/txt.h"
#include "ui/items.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

constexpr int kNone = -1;

Boot quiet() {
  Boot b;
  b.draw = false;
  return b;
}

// Into a room of level 0 with an empty inventory and no overlay.
void enter(Game& g, const std::string& room) {
  g.e().room_goto(room);
  g.frames(2);
  ASSERT_EQ(g.room(), room);
  ctr& c = CTR();
  c.currentLevel = 0;
  c.currentGlava = 0;
  inventory_reset(c);
  c.cell_index[0][0] = 0;
  c.cell_sprite[0][0] = kEmptyCellSprite;
  c.clickable_layer = 0;
  c.mouseOnUI = 0;
}

// Puts the item in the first free small cell; with `select` it is in hand
// (quick cell 0 points to it and is selected). Returns the slot.
int give(int id, bool select = true) {
  ctr& c = CTR();
  int slot = 0;
  while (slot < 8 && c.cell_index[0][slot] != 0) ++slot;
  if (slot == 8) return -1;
  c.cell_index[0][slot] = id;
  c.cell_sprite[0][slot] = item_default_sprite(id);
  c.cell_hipe[0][slot] = 0;
  c.cell_follow_index[0] = slot;
  c.cell_follow_type[0] = 0;
  c.choosed_follow_cell = select ? 0 : -1;
  return slot;
}

// Fills every free small cell with stones of no use here (the lamp, 14).
void fill_small_row() {
  ctr& c = CTR();
  for (int s = 0; s < 8; ++s)
    if (c.cell_index[0][s] == 0) {
      c.cell_index[0][s] = 14;
      c.cell_sprite[0][s] = item_default_sprite(14);
    }
}

int count_of(int id) {
  int n = 0;
  for (int s = 0; s < 8; ++s) n += CTR().cell_index[0][s] == id;
  return n;
}

double& flag(int i) { return CTR().condition[0][i]; }

double saved_flag(int i) {
  ini::ini_open("savedata.ini");
  const double v = ini::ini_read_real("section3", "condition[0," + std::to_string(i) + "]", -1);
  ini::ini_close();
  return v;
}

// The remark now open (its number), kNone without one; closes it.
int remark(Game& g) {
  obj_Asker* a = g.e().find<obj_Asker>();
  if (!a) return kNone;
  int n = kNone;
  for (int k = 0; k < 200 && n == kNone; ++k)
    if (ask_text(k) == a->myText) n = k;
  while (obj_Asker* b = g.e().find<obj_Asker>()) b->remove_now();
  CTR().clickable_layer = 0;
  g.frames(1);
  return n;
}

bool sound_on(int snd) { return audio::is_playing(snd); }

}  // namespace

// ------------------------------------------------------------------ the wires

TEST(Level0Power, TheWiresWaitForTheDoorThenTakeTheTapeOnce) {
  Game g(quiet());
  enter(g, "rm_ch1_10");
  ASSERT_EQ(g.e().instance_number("obj_room1_render4_p1"), 1);

  // The door is still shut: the tape in hand does nothing.
  give(2);
  g.tap("obj_room1_render4_p1");
  EXPECT_EQ(remark(g), kNone);
  EXPECT_EQ(count_of(2), 1);
  EXPECT_EQ(flag(6), 0);
  EXPECT_FALSE(g.find("obj_room1_render4_p1")->visible) << "nothing to see behind a shut door";

  // The door open (its film over), nothing in hand: the live wires.
  flag(5) = 1;
  if (Instance* film = g.find("obj_fullAnimation1")) film->set_field("action", 1);
  CTR().choosed_follow_cell = -1;
  g.frames(1);
  EXPECT_TRUE(g.find("obj_room1_render4_p1")->visible) << "the loose ends hang in the doorway";
  g.tap("obj_room1_render4_p1");
  EXPECT_EQ(remark(g), 6);

  // Another item in hand is no help either.
  give(8);
  g.tap("obj_room1_render4_p1");
  EXPECT_EQ(remark(g), 6);
  EXPECT_EQ(count_of(8), 1);

  // The tape in hand joins them.
  inventory_reset(CTR());
  const int slot = give(2);
  g.tap("obj_room1_render4_p1");
  EXPECT_TRUE(sound_on(33));
  EXPECT_EQ(remark(g), 25);
  EXPECT_EQ(flag(6), 1);
  EXPECT_EQ(CTR().cell_index[0][slot], 0) << "the tape is used up";
  EXPECT_EQ(CTR().choosed_follow_cell, -1);
  EXPECT_EQ(CTR().cell_follow_index[0], -1);
  EXPECT_EQ(room_save_read("rm_ch1_10", "obj_room1_render4_p1", 1), 2);
  EXPECT_EQ(saved_flag(6), 1) << "the power is in the run save with the tape gone";

  // Taped: a second tape is not spent, and the joint looks reliable.
  give(2);
  g.tap("obj_room1_render4_p1");
  EXPECT_EQ(remark(g), kNone);
  EXPECT_EQ(count_of(2), 1);
  CTR().choosed_follow_cell = -1;
  g.tap("obj_room1_render4_p1");
  EXPECT_EQ(remark(g), 152);
}

TEST(Level0Power, TapedWiresShowAsTapedOnTheNextVisit) {
  Game g(quiet());
  room_save_write("rm_ch1_10", "obj_room1_render4_p1", 2);
  flag(5) = 1;
  flag(6) = 1;
  enter(g, "rm_ch1_10");
  Instance* w = g.find("obj_room1_render4_p1");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->get_field("checked"), 2);
  EXPECT_TRUE(w->visible);
}

TEST(Level0Power, TheWiresNextLookIsDecodedWhileTheRoomShows) {
  // Drawn every frame (so decoding ahead): the loose ends while the door is
  // shut, the taped wires once it stands open; neither before it is needed.
  for (double open : {0.0, 1.0}) {
    SCOPED_TRACE(open);
    Boot b;
    b.draw_every_frame = true;
    Game g(b);
    enter(g, "rm_ch1_4");
    ASSERT_TRUE(g.run_until(gfx::preload::idle, 3000));
    flag(5) = open;
    enter(g, "rm_ch1_10");
    const int loose = gfx::sprite_find("spr_l0b_wires_loose"), taped = gfx::sprite_find("spr_l0b_wires_taped");
    const int next = open ? taped : loose;
    EXPECT_TRUE(ondtest::wait_done([&] { return gfx::sprite_ready(next); })) << "never decoded";
    if (!open) EXPECT_FALSE(gfx::sprite_ready(taped)) << "not yet needed";
  }
}

TEST(Level0Power, ThePowerPicturesFollowTheFlag) {
  Game g(quiet());
  for (int power : {0, 1, 2}) {
    SCOPED_TRACE(power);
    flag(6) = power;
    enter(g, "rm_ch1_5");
    Instance* on = g.find("obj_room1_render2_p2");
    Instance* open = g.find("obj_room1_render2p3");
    ASSERT_NE(on, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(on->visible, power == 1);
    EXPECT_EQ(open->visible, power == 2);
    enter(g, "rm_ch1_4");
  }
}

// ------------------------------------------------------------------ keys on the body

TEST(Level0BodyKeys, OnlyTheRodReachesThemAndItStays) {
  struct Case {
    int held;  // 0: nothing in hand
    int remark;
    bool fished;
  } cases[] = {
      {0, 37, false},
      {8, 37, false},   // the knife
      {7, 59, false},   // the mop would knock them down
      {21, 17, true},   // the fishing rod
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.held);
    Game g(quiet());
    enter(g, "rm_ch1_10");
    if (k.held) give(k.held);
    EXPECT_TRUE(g.find("obj_room1_render4_p2")->visible);
    g.tap("obj_room1_render4_p3");
    EXPECT_EQ(remark(g), k.remark);
    EXPECT_EQ(flag(12), k.fished ? 1 : 0);
    EXPECT_EQ(count_of(22), k.fished ? 1 : 0);
    if (k.held) EXPECT_EQ(count_of(k.held), 1) << "the tool is kept";
    if (k.fished) {
      for (int s = 0; s < 8; ++s)
        if (CTR().cell_index[0][s] == 22) EXPECT_EQ(CTR().cell_sprite[0][s], 69);
      EXPECT_EQ(saved_flag(12), 1);
      EXPECT_FALSE(g.find("obj_room1_render4_p2")->visible) << "the keys are gone from the body";
      g.tap("obj_room1_render4_p3");
      EXPECT_EQ(remark(g), kNone) << "silent once fished";
      EXPECT_EQ(count_of(22), 1);
    }
  }
}

// ------------------------------------------------------------------ food locker

TEST(Level0FoodLocker, AToolInHandOpensItThenTheFoodComesOut) {
  for (int tool : {11, 8}) {  // the screwdriver, the knife
    SCOPED_TRACE(tool);
    Game g(quiet());
    enter(g, "rm_ch1_13");
    // The tool in a quick cell but not in hand: still locked.
    give(tool, false);
    g.tap("obj_room4_openBox");
    EXPECT_EQ(remark(g), 7);
    CTR().choosed_follow_cell = 0;
    g.tap("obj_room4_openBox");
    EXPECT_EQ(remark(g), kNone);
    EXPECT_TRUE(sound_on(22));
    Instance* film = g.find("obj_fullAnimation2");
    if (film) {
      EXPECT_EQ(film->get_field("action"), 1);
      // During the film a bare tap still hears that it is locked.
      CTR().choosed_follow_cell = -1;
      g.tap("obj_room4_openBox");
      EXPECT_EQ(remark(g), 7);
      EXPECT_EQ(flag(8), 0);
      ASSERT_TRUE(g.run_until([] { return CTR().condition[0][8] == 1; }, 200));
    }
    EXPECT_EQ(flag(8), 1);
    EXPECT_EQ(count_of(tool), 1) << "the tool is kept";
    g.tap("obj_room4_openBox");
    EXPECT_EQ(flag(8), 2);
    EXPECT_EQ(count_of(12), 1) << "the dog food";
    EXPECT_EQ(saved_flag(8), 2);
    g.tap("obj_room4_openBox");
    EXPECT_EQ(remark(g), kNone);
    EXPECT_EQ(count_of(12), 1) << "only one tin";
  }
}

// ------------------------------------------------------------------ the dog

TEST(Level0Dog, TheBowlTakesOnlyTheFoodAndThatFreesTheCard) {
  Game g(quiet());
  enter(g, "rm_ch1_9");
  EXPECT_FALSE(g.find("obj_room1_render5_p2")->visible) << "an empty bowl";

  g.tap("obj_room1_render5_p4");
  EXPECT_EQ(remark(g), 31) << "the dog";
  g.tap("obj_room1_render5_p1");
  EXPECT_EQ(remark(g), 8) << "guarded";

  give(8);  // the knife is no food
  g.tap("obj_room5_feedDog");
  EXPECT_EQ(remark(g), 9);
  EXPECT_EQ(count_of(8), 1);
  CTR().choosed_follow_cell = -1;
  g.tap("obj_room5_feedDog");
  EXPECT_EQ(remark(g), 9);

  give(12);
  g.tap("obj_room5_feedDog");
  EXPECT_EQ(remark(g), kNone);
  EXPECT_TRUE(sound_on(42));
  EXPECT_EQ(flag(9), 1);
  EXPECT_EQ(count_of(12), 0) << "the food went into the bowl";
  EXPECT_EQ(saved_flag(9), 1);
  g.frames(1);
  EXPECT_TRUE(g.find("obj_room1_render5_p2")->visible);
  g.tap("obj_room5_feedDog");
  EXPECT_EQ(remark(g), kNone) << "silent once fed";

  g.tap("obj_room1_render5_p1");
  EXPECT_EQ(flag(9), 2);
  EXPECT_EQ(count_of(13), 1) << "the pass card";
  EXPECT_EQ(saved_flag(9), 2);
  g.frames(1);
  EXPECT_EQ(g.find("obj_room1_render5_p1"), nullptr) << "gone from the floor";

  enter(g, "rm_ch1_8");
  enter(g, "rm_ch1_9");
  EXPECT_EQ(g.find("obj_room1_render5_p1"), nullptr) << "and stays gone";
  EXPECT_TRUE(g.find("obj_room1_render5_p2")->visible) << "the food still in the bowl";
}

TEST(Level0Dog, TheCardWaitsUnderAnOpenOverlay) {
  Game g(quiet());
  flag(9) = 2;
  enter(g, "rm_ch1_9");
  CTR().clickable_layer = 1;
  g.e().room_goto("rm_ch1_9");
  g.frames(2);
  EXPECT_NE(g.find("obj_room1_render5_p1"), nullptr) << "not while an overlay is open";
  CTR().clickable_layer = 0;
  g.frames(1);
  EXPECT_EQ(g.find("obj_room1_render5_p1"), nullptr);
}

// ------------------------------------------------------------------ card reader

TEST(Level0CardReader, NeedsPowerThenTakesTheCard) {
  Game g(quiet());
  enter(g, "rm_ch1_12");
  give(13);
  g.tap("obj_room6_cardInsetr");
  EXPECT_EQ(remark(g), 11) << "no power";
  EXPECT_EQ(count_of(13), 1);
  EXPECT_EQ(flag(6), 0);

  flag(6) = 1;
  CTR().choosed_follow_cell = -1;
  g.tap("obj_room6_cardInsetr");
  EXPECT_EQ(remark(g), 10) << "power, but no card in hand";

  CTR().choosed_follow_cell = 0;
  g.tap("obj_room6_cardInsetr");
  EXPECT_TRUE(sound_on(23));
  EXPECT_EQ(remark(g), 33);
  EXPECT_EQ(flag(6), 2);
  EXPECT_EQ(count_of(13), 0) << "the card stays in the reader";
  EXPECT_EQ(CTR().choosed_follow_cell, -1);
  EXPECT_EQ(saved_flag(6), 2);

  g.tap("obj_room6_cardInsetr");
  EXPECT_EQ(remark(g), 151);
}

// ------------------------------------------------------------------ a full row

TEST(Level0Givers, AFullSmallRowLeavesEveryItemWhereItIsAndSaysNothing) {
  struct Case {
    const char* room;
    const char* object;
    int held;       // in hand, 0 none
    int flag_i;
    double before;  // the flag as the tap finds it, unchanged after
    int item;       // what would be given
  } cases[] = {
      {"rm_ch1_10", "obj_room1_render4_p3", 21, 12, 0, 22},
      {"rm_ch1_13", "obj_room4_openBox", 0, 8, 1, 12},
      {"rm_ch1_9", "obj_room1_render5_p1", 0, 9, 1, 13},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.object);
    Game g(quiet());
    flag(k.flag_i) = k.before;
    enter(g, k.room);
    if (k.held) give(k.held);
    fill_small_row();
    game_ini_save();
    g.tap(k.object);
    EXPECT_EQ(remark(g), kNone);
    EXPECT_FALSE(sound_on(kItemSound));
    EXPECT_EQ(flag(k.flag_i), k.before);
    EXPECT_EQ(saved_flag(k.flag_i), k.before);
    EXPECT_EQ(count_of(k.item), 0);
    EXPECT_NE(g.find(k.object), nullptr) << "still there to take later";
    // A cell freed, the same tap gives it.
    CTR().cell_index[0][7] = 0;
    g.tap(k.object);
    EXPECT_EQ(count_of(k.item), 1);
    remark(g);
  }
}

// ------------------------------------------------------------------ pictures and spots

TEST(Level0FarPictures, EachGoesForGoodOnceItsItemIsTaken) {
  struct Case {
    const char* object;
    int flag_i;
  } cases[] = {{"obj_room1_render3_p1", 3}, {"obj_room1_render3_p2", 4}, {"obj_room1_render3_p3", 7}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.object);
    Game g(quiet());
    enter(g, "rm_ch1_8");
    EXPECT_NE(g.find(k.object), nullptr);
    flag(k.flag_i) = 1;
    g.frames(1);
    EXPECT_EQ(g.find(k.object), nullptr);
    for (const Case& other : cases)
      if (other.flag_i != k.flag_i) EXPECT_NE(g.find(other.object), nullptr);
  }
}

TEST(Level0Spots, TheyOnlySpeakAndOnlyWithoutAnOverlay) {
  struct Case {
    const char* room;
    const char* object;
    int remark;
  } cases[] = {{"rm_ch1_7", "obj_room1_dialog1", 60}, {"rm_ch1_4", "obj_room1_dialog2", 61}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.object);
    Game g(quiet());
    enter(g, k.room);
    CTR().clickable_layer = 1;
    g.tap(k.object);
    EXPECT_EQ(remark(g), kNone);
    CTR().clickable_layer = 0;
    g.tap(k.object);
    EXPECT_EQ(remark(g), k.remark);
    if (k.remark == 60)
      EXPECT_NE(ask_text(60).find("5926"), std::string::npos) << "the clue carries the pad's code";
  }
}

// ------------------------------------------------------------------ placements

TEST(Level0Placements, EveryTapAreaStandsInItsRoomClearOfTheArrows) {
  struct Case {
    const char* room;
    const char* object;
  } cases[] = {
      {"rm_ch1_10", "obj_room1_render4_p1"}, {"rm_ch1_10", "obj_room1_render4_p3"},
      {"rm_ch1_13", "obj_room4_openBox"},    {"rm_ch1_9", "obj_room5_feedDog"},
      {"rm_ch1_9", "obj_room1_render5_p1"},  {"rm_ch1_9", "obj_room1_render5_p4"},
      {"rm_ch1_12", "obj_room6_cardInsetr"}, {"rm_ch1_7", "obj_room1_dialog1"},
      {"rm_ch1_4", "obj_room1_dialog2"},
  };
  Game g(quiet());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.object);
    enter(g, k.room);
    ASSERT_EQ(g.e().instance_number(k.object), 1) << "placed once";
    const Instance::Box b = g.find(k.object)->bbox();
    EXPECT_GT(b.right - b.left, 20);
    EXPECT_GE(b.left, 0);
    EXPECT_LE(b.right, 1600);
    EXPECT_GE(b.top, 0);
    EXPECT_LE(b.bottom, 900);
    // A tap on both would walk away and speak at once.
    for (Instance* a : g.e().instances_of("obj_goto")) {
      const Instance::Box o = a->bbox();
      const bool apart = o.right <= b.left || b.right <= o.left || o.bottom <= b.top || b.bottom <= o.top;
      EXPECT_TRUE(apart) << "arrow type " << a->get_field("type");
    }
  }
}

// ------------------------------------------------------------------ looks

TEST(Level0Looks, TheFoodAndTheCardAreDrawnWhereTheyLie) {
  const char* env = std::getenv("ONDREL_SHOT_DIR");
  const std::string dir = env && *env ? env : ondtest::temp_dir("level0b-shots");
  std::filesystem::create_directories(dir);
  Game g;
  enter(g, "rm_ch1_9");
  if (!g.e().instance_exists("obj_back")) g.e().instance_create(800, 450, 900, "obj_back");
  g.frames(3);
  const uint32_t bowl_hungry = gfx::read_pixel(640, 688);
  const uint32_t card_lying = gfx::read_pixel(935, 700);
  flag(9) = 1;
  g.frames(2);
  EXPECT_NE(gfx::read_pixel(640, 688), bowl_hungry) << "food in the bowl";
  ASSERT_TRUE(g.screenshot(dir + "/rm_ch1_9_fed.png"));
  flag(9) = 2;
  g.frames(2);
  EXPECT_EQ(g.find("obj_room1_render5_p1"), nullptr);
  EXPECT_NE(gfx::read_pixel(935, 700), card_lying) << "the card gone from the floor";
}

// ------------------------------------------------------------------ the chain

namespace {

// Closes what the room said on entry, taps the arrow of that type and waits
// out the fade.
void walk(Game& g, int type) {
  remark(g);
  for (Instance* a : g.e().instances_of("obj_goto"))
    if (a->get_field("type") == type) {
      const Instance::Box b = a->bbox();
      g.tap((b.left + b.right) / 2, (b.top + b.bottom) / 2);

      g.settle();
      g.frames(2);
      return;
    }
  ADD_FAILURE() << "no arrow of type " << type << " in " << g.room();
}

// Links quick cell q to the small cell holding the item and selects it.
void take_in_hand(int id, int q) {
  ctr& c = CTR();
  for (int s = 0; s < 8; ++s)
    if (c.cell_index[0][s] == id) {
      c.cell_follow_index[q] = s;
      c.cell_follow_type[q] = 0;
      c.choosed_follow_cell = q;
    }
}

}  // namespace

TEST(Level0Chain, LockerDogAndReaderByTapsThenContinueKeepsItAll) {
  const std::string dir = ondtest::temp_dir("level0b-chain");
  {
    Boot b = quiet();
    b.save_dir = dir;
    Game g(b);
    // Taped wires from an earlier visit, the screwdriver in hand.
    enter(g, "rm_ch1_10");
    flag(5) = 1;
    if (Instance* film = g.find("obj_fullAnimation1")) film->set_field("action", 1);
    give(2);
    g.frames(1);
    g.tap("obj_room1_render4_p1");
    ASSERT_EQ(remark(g), 25);
    enter(g, "rm_ch1_13");
    give(11);

    g.tap("obj_room4_openBox");
    ASSERT_TRUE(g.run_until([] { return CTR().condition[0][8] == 1; }, 200));
    g.tap("obj_room4_openBox");
    ASSERT_EQ(count_of(12), 1);

    walk(g, 12);
    ASSERT_EQ(g.room(), "rm_ch1_8");
    walk(g, 13);
    ASSERT_EQ(g.room(), "rm_ch1_9");
    take_in_hand(12, 1);
    g.tap("obj_room5_feedDog");
    EXPECT_EQ(flag(9), 1);
    g.tap("obj_room1_render5_p1");
    ASSERT_EQ(count_of(13), 1);

    walk(g, 12);
    walk(g, 14);
    ASSERT_EQ(g.room(), "rm_ch1_12");
    take_in_hand(13, 2);
    g.tap("obj_room6_cardInsetr");
    EXPECT_EQ(remark(g), 33);
    EXPECT_EQ(flag(6), 2);
  }
  {
    Boot b = quiet();
    b.save_dir = dir;
    Game g(b);
    game_ini_load();  // Continue
    EXPECT_EQ(flag(6), 2);
    EXPECT_EQ(flag(8), 2);
    EXPECT_EQ(flag(9), 2);
    EXPECT_EQ(count_of(11), 1) << "the screwdriver kept";
    EXPECT_EQ(count_of(12) + count_of(13) + count_of(2), 0) << "food, card and tape all used";
    g.e().room_goto("rm_ch1_9");
    g.frames(2);
    EXPECT_EQ(g.find("obj_room1_render5_p1"), nullptr);
    EXPECT_TRUE(g.find("obj_room1_render5_p2")->visible);
    g.e().room_goto("rm_ch1_10");
    g.frames(2);
    EXPECT_EQ(g.find("obj_room1_render4_p1")->get_field("checked"), 2);
  }
  std::filesystem::remove_all(dir);
}
