// Items lying in the scenes, taken by taps in the real game: what each gives
// and records, that a taken one stays gone across visits, restarts and
// Continue, that the HUD and hiding shield them, that a full row leaves them
// lying, the flags saved at once, the saw, the picklock, the paper, and the
// table-driven pick-ups of level 3.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/ini.h"
#include "tests/harness.h"
#include "text/txt.h"
#include "ui/hud.h"
#include "ui/item_banner.h"
#include "ui/items.h"
#include "ui/pickups.h"
#include "ui/teaching.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

// Taps are tried in freshly built games: add_rooms or add_planes registers small rooms, go enters
// one, and the outcome is read back from CTR(), the room's saved values and the ini files. The
// order matters. A room is added before it is entered, a flag or plane that counts on entry is set
// before go, and empty_inventory runs before the tap so that the item counts start from nothing.
// The level 3 tests place a single object type, obj_inventory_item, whose data_index field picks
// its entry in a table.
const char* const kRoom = "rm_test_pickups";
const char* const kOther = "rm_test_elsewhere";
const char* const kLevel3 = "rm_test_planes";

// Two bare rooms: one holding the given pick-ups, one to walk away to.
void add_rooms(Game& g, const std::vector<PlacedInstance>& placed) {
  // Both rooms have a single layer called "Instances", the name that at() writes into each placed
  // instance; the two must stay the same for the pick-ups to have a layer to lie on.
  RoomDef a;
  a.number = 910;
  a.name = kRoom;
  a.layers = {{"Instances", 0, true}};
  a.instances = placed;
  g.e().add_room(a);
  RoomDef b;
  b.number = 911;
  b.name = kOther;
  b.layers = {{"Instances", 0, true}};
  g.e().add_room(b);
}

// The room change is given two frames before it is checked. A failed ASSERT_EQ leaves only this
// helper, so the calling test carries on and its own checks then fail as well.
void go(Game& g, const std::string& room) {
  g.e().room_goto(room);
  g.frames(2);
  ASSERT_EQ(g.room(), room);
}

// The first cell of row 0 is cleared by hand after the reset, so whatever the reset leaves there
// cannot use up a place or disturb a count.
void empty_inventory() {
  ctr& c = CTR();
  inventory_reset(c);
  c.cell_index[0][0] = 0;
  c.cell_sprite[0][0] = kEmptyCellSprite;
}

// Each comparison adds 0 or 1, so an item given twice yields 2 and fails a check for 1, which a
// plain "is it there" test would miss.
int count_in(int row, int id) {
  int n = 0;
  for (int s = 0; s < 8; ++s) n += CTR().cell_index[row][s] == id;
  return n;
}

// Writes the cells directly instead of going through the game's own way of adding items, so a row
// can be made full in one step. For example fill_row(2, 2, 51) puts item 51 into the first two
// cells of row 2 and sets cell_hipe to 1 there, while row 0 gets 0.
void fill_row(int row, int n, int id) {
  ctr& c = CTR();
  for (int s = 0; s < n; ++s) {
    c.cell_index[row][s] = id;
    c.cell_sprite[row][s] = item_default_sprite(id);
    c.cell_hipe[row][s] = row == 2 ? 1 : 0;
  }
}

// Reads the file and not the live state: saved_flag(1, 15) looks up condition[1,15] in section4,
// saved_flag(0, 2) looks up condition[0,2] in section3. A key that was never written comes back as
// -1, so it cannot be mistaken for a saved 0.
double saved_flag(int g, int i) {
  ini::ini_open("savedata.ini");
  // Level 0's flags have a section of their own.
  double v = ini::ini_read_real(g == 0 ? "section3" : "section4", "condition[" + std::to_string(g) + "," + std::to_string(i) + "]", -1);
  ini::ini_close();
  return v;
}

PlacedInstance at(const std::string& object, double x, double y, nlohmann::json fields = nullptr) {
  PlacedInstance p;
  p.object = object;
  p.x = x;
  p.y = y;
  p.layer = "Instances";
  p.fields = fields;
  return p;
}

// The search starts afresh after each removal, so several stacked dialogs all go. The loop ends
// only because remove_now takes the dialog out of what find sees at once; a removal put off to the
// next frame would keep it spinning.
void close_dialogs(Game& g) {
  while (obj_Asker* a = g.e().find<obj_Asker>()) a->remove_now();
  g.frames(1);
}

}  // namespace

// ------------------------------------------------------------------ taking

TEST(PickupsTake, EachKindGivesItsItemRecordsItAndRaisesItsFlags) {
  struct Case {
    const char* object;
    int item, row, sprite;  // sprite -1: the pick-up's own picture
    int flag_g, flag_i;     // -1: no flag
    double flag_value;
  } cases[] = {
      {"obj_item17", 17, 0, 75, -1, 0, 0},          // taken on release
      {"obj_item4", 4, 2, -1, -1, 0, 0},            // big, own picture
      {"obj_item9", 9, 0, 56, 0, 2, 1},             // on press
      {"obj_item15", 15, 2, 72, -1, 0, 0},          // big, on press
      {"obj_item24", 24, 0, 93, 1, 15, 1},          // a counter
      {"obj_item38", 38, 0, 299, 2, 2, 2},          // the bleeding worsens
      {"obj_item43", 43, 0, 240, 2, 14, 1},         // a torch part
  };
  // A new Game for each case keeps flags from adding up between them, which is why the counter in
  // condition[1][15] is expected to be exactly 1 after obj_item24.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.object);
    Game g;
    add_rooms(g, {at(k.object, 500, 420)});
    go(g, kRoom);
    empty_inventory();
    Instance* p = g.find(k.object);
    ASSERT_NE(p, nullptr);
    // The picture is noted before the tap because a successful take removes the instance, and p
    // must not be read after that.
    const int own = p->sprite_index;
    EXPECT_GE(own, 0) << "it lies there as a picture";
    g.tap(k.object);
    g.frames(1);
    EXPECT_EQ(g.find(k.object), nullptr) << "gone from the scene";
    EXPECT_EQ(count_in(k.row, k.item), 1) << "in its home row";
    // The picture is checked in whichever cell the item landed; the test fixes the row but not the
    // place within it.
    for (int s = 0; s < 8; ++s)
      if (CTR().cell_index[k.row][s] == k.item)
        EXPECT_EQ(CTR().cell_sprite[k.row][s], k.sprite >= 0 ? k.sprite : own);
    EXPECT_EQ(room_save_read(kRoom, k.object, 1), 2) << "<object>_able = 2 in the room's file";
    EXPECT_EQ(g.e().count<obj_showItem>(), 1) << "the banner";
    EXPECT_TRUE(g.e().instance_exists("obj_eff_item")) << "the flying picture";
    if (k.flag_g >= 0) {
      EXPECT_EQ(CTR().condition[k.flag_g][k.flag_i], k.flag_value);
      EXPECT_EQ(saved_flag(k.flag_g, k.flag_i), k.flag_value) << "saved with the take";
    }
  }
}

TEST(PickupsTake, TheMopCountsForTheMovementLessonAndTheRebarSpeaks) {
  Game g;
  add_rooms(g, {at("obj_item6", 400, 420), at("obj_item38", 900, 420)});
  go(g, kRoom);
  empty_inventory();
  obj_teaching1* t = g.e().find<obj_teaching1>();
  ASSERT_NE(t, nullptr);
  // Compared as a difference, so the check holds whatever the lesson had counted before the tap.
  const int before = t->tp3_counter[0];
  g.tap("obj_item6");
  EXPECT_EQ(t->tp3_counter[0], before + 1);
  EXPECT_EQ(CTR().condition[0][1], 1);
  // The object's number is not the item's number here: obj_item6 gives item 7, the mop that the
  // saw test puts into row 2.
  EXPECT_EQ(count_in(2, 7), 1);
  g.frames(2);
  g.tap("obj_item38");
  ASSERT_TRUE(g.e().exists<obj_Asker>());
  EXPECT_EQ(g.e().find<obj_Asker>()->myText, ask_text(103));
}

// ------------------------------------------------------------------ staying gone

TEST(PickupsPersist, ATakenPickupStaysGoneOnReturnAndAfterARestartAndContinue) {
  // Both runs share this folder, and the first Game goes out of scope before the second is built,
  // so the second knows only what was written to the files.
  const std::string dir = ondtest::temp_dir("pickups-persist");
  {
    Boot b;
    b.save_dir = dir;
    Game g(b);
    add_rooms(g, {at("obj_item17", 500, 420), at("obj_item25", 900, 420)});
    go(g, kRoom);
    empty_inventory();
    g.tap("obj_item17");
    ASSERT_EQ(count_in(0, 17), 1);
    // The room's definition still lists obj_item17 when it is entered again, so its absence has to
    // come from what was recorded at the take.
    go(g, kOther);
    go(g, kRoom);
    EXPECT_EQ(g.find("obj_item17"), nullptr) << "gone on the next visit";
    EXPECT_NE(g.find("obj_item25"), nullptr) << "the other one still lies there";
    // Walked on into a scene of the game, which saves the run there.
    go(g, "rm_ch2_2");
    game_ini_save();
  }
  {
    Boot b;
    b.save_dir = dir;
    Game g(b);  // a new start on the same saves
    add_rooms(g, {at("obj_item17", 500, 420), at("obj_item25", 900, 420)});
    // The inventory is deliberately not emptied in this run, since that would wipe the item the
    // load is meant to bring back.
    game_ini_load();  // Continue
    EXPECT_EQ(count_in(0, 17), 1) << "the item came back with the run";
    go(g, kRoom);
    EXPECT_EQ(g.find("obj_item17"), nullptr);
    EXPECT_NE(g.find("obj_item25"), nullptr);
  }
  std::filesystem::remove_all(dir);
}

// ------------------------------------------------------------------ shields

TEST(PickupsShield, ATapOnAQuickCellOverAPickupDoesNotTakeIt) {
  for (const char* object : {"obj_item9", "obj_item17"}) {  // press, release
    SCOPED_TRACE(object);
    Game g;
    // The room starts bare because the pick-up must lie exactly under a quick cell, and that
    // cell's position is known only once the HUD has been created.
    add_rooms(g, {});
    go(g, kRoom);
    hud_create();
    g.frames(2);
    obj_UI_fastcell* q = g.e().find<obj_UI_fastcell>();
    ASSERT_NE(q, nullptr);
    Instance* p = g.e().instance_create(q->x, q->y, 0, object);
    ASSERT_NE(p, nullptr);
    g.frames(1);
    empty_inventory();
    g.tap(q->x, q->y);
    g.frames(1);
    EXPECT_NE(g.find(object), nullptr);
    EXPECT_EQ(room_save_read(kRoom, object, 1), 1);
    EXPECT_EQ(CTR().cell_index[0][0], 0);
  }
}

TEST(PickupsShield, HiddenOrUnderAnOverlayItStaysWhereItIs) {
  for (const char* object : {"obj_item9", "obj_item17"}) {
    SCOPED_TRACE(object);
    Game g;
    add_rooms(g, {at(object, 500, 420)});
    go(g, kRoom);
    empty_inventory();
    Instance* p = g.find(object);
    ASSERT_NE(p, nullptr);
    // The same instance is tapped three times. The last tap, with both shields lifted, takes it,
    // which shows that the first two were refused by the shields and did not simply miss.
    p->visible = false;
    g.tap(object);
    EXPECT_NE(g.find(object), nullptr) << "hidden";
    p->visible = true;
    CTR().clickable_layer = 1;
    g.tap(object);
    EXPECT_NE(g.find(object), nullptr) << "an overlay owns input";
    CTR().clickable_layer = 0;
    g.tap(object);
    EXPECT_EQ(g.find(object), nullptr) << "taken once the scene has input";
  }
}

TEST(PickupsShield, AFullRowLeavesThePickupLyingAndSaysNothing) {
  // The capacity is the number of cells that makes the row full: eight in row 0 but two in row 2.
  // The fillers, 3 and 51, differ from the items the pick-ups would give.
  struct Case {
    const char* object;
    int row, capacity, filler;
  } cases[] = {
      {"obj_item17", 0, 8, 3},
      {"obj_item9", 0, 8, 3},
      {"obj_item15", 2, 2, 51},
      {"obj_item24", 0, 8, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.object);
    Game g;
    add_rooms(g, {at(k.object, 500, 420)});
    go(g, kRoom);
    empty_inventory();
    fill_row(k.row, k.capacity, k.filler);
    // Only obj_item24 would raise this counter when taken; for the other cases the check just
    // confirms that nothing else touched it.
    const double sheets = CTR().condition[1][15];
    g.tap(k.object);
    g.frames(2);
    EXPECT_NE(g.find(k.object), nullptr);
    EXPECT_EQ(room_save_read(kRoom, k.object, 1), 1);
    EXPECT_EQ(g.e().count<obj_showItem>(), 0);
    EXPECT_FALSE(g.e().exists<obj_Asker>());
    EXPECT_FALSE(g.e().instance_exists("obj_eff_item"));
    EXPECT_EQ(CTR().condition[1][15], sheets) << "no flag changes";
  }
}

// ------------------------------------------------------------------ flags saved at once

TEST(PickupsSave, FlagsOfMagnetScrewdriverAndSawAreInTheFilesRightAway) {
  struct Case {
    const char* object;
    int g, i;
  } cases[] = {{"obj_item26", 1, 18}, {"obj_item27", 1, 17}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.object);
    Game g;
    add_rooms(g, {at(k.object, 500, 420)});
    go(g, kRoom);
    empty_inventory();
    g.tap(k.object);
    // Read straight after the tap with no further frames run, so a save put off until later or
    // until the room is left would fail here.
    EXPECT_EQ(saved_flag(k.g, k.i), 1);
  }
  Game g;
  add_rooms(g, {at("obj_item16", 500, 420)});
  go(g, kRoom);
  empty_inventory();
  // With this flag at 0 and nothing in hand the saw refuses to be taken, and there would be no
  // lesson to look for in the file.
  CTR().condition[0][11] = 1;  // steam off
  g.tap("obj_item16");
  ASSERT_EQ(g.find("obj_item16"), nullptr);
  ini::ini_open("Teaching.ini");
  EXPECT_EQ(ini::ini_read_real("level1", "act2", 0), 1) << "the eye lesson will come";
  ini::ini_close();
}

// ------------------------------------------------------------------ the saw, picklock, paper

TEST(PickupsSaw, TakenOnlyOnceTheSteamIsOffOrWithTheMopInHand) {
  struct Case {
    const char* what;
    double steam_off;
    bool mop_in_hand;
    bool taken;
    int message;
  } cases[] = {
      {"steam on, empty hand", 0, false, false, 12},
      {"steam on, mop in hand", 0, true, true, 46},
      {"steam off", 1, false, true, 35},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Game g;
    add_rooms(g, {at("obj_item16", 500, 420)});
    go(g, kRoom);
    empty_inventory();
    ctr& c = CTR();
    c.condition[0][11] = k.steam_off;
    // The mop lies in the row in all three cases, so the refused one proves that owning it is not
    // enough. Follow type 2 and index 0 below point at this same cell, cell_index[2][0].
    c.cell_index[2][0] = 7;
    c.cell_sprite[2][0] = 53;
    c.cell_hipe[2][0] = 1;
    if (k.mop_in_hand) {
      c.cell_follow_type[0] = 2;
      c.cell_follow_index[0] = 0;
      c.choosed_follow_cell = 0;
    }
    obj_teaching1* t = g.e().find<obj_teaching1>();
    ASSERT_NE(t, nullptr);
    // Cleared first so that a 1 afterwards can only come from this take.
    t->act2 = 0;
    g.tap("obj_item16");
    EXPECT_EQ(g.find("obj_item16") == nullptr, k.taken);
    EXPECT_EQ(count_in(0, 16), k.taken ? 1 : 0);
    EXPECT_EQ(t->act2, k.taken ? 1 : 0);
    EXPECT_EQ(c.cell_index[2][0], 7) << "the mop stays";
    ASSERT_TRUE(g.e().exists<obj_Asker>());
    EXPECT_EQ(g.e().find<obj_Asker>()->myText, ask_text(k.message));
  }
}

TEST(PickupsPicklock, SeenOnlyWhenTheTorchWasLitAsTheRoomWasEntered) {
  Game g;
  add_rooms(g, {at("obj_item40", 500, 420)});
  CTR().condition[2][10] = 0;
  go(g, kRoom);
  empty_inventory();
  Instance* p = g.find("obj_item40");
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->visible);
  CTR().condition[2][10] = 1;  // lit while here
  g.frames(5);
  EXPECT_FALSE(p->visible) << "stays hidden for this visit";
  g.tap("obj_item40");
  EXPECT_NE(g.find("obj_item40"), nullptr) << "cannot be taken unseen";
  go(g, kOther);
  go(g, kRoom);
  // Looked up again because the earlier pointer belonged to the instance of the previous visit.
  p = g.find("obj_item40");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->visible);
  g.tap("obj_item40");
  EXPECT_EQ(count_in(0, 40), 1);
  EXPECT_EQ(CTR().condition[2][12], 1);
}

TEST(PickupsPaper, AReleaseUnderADialogLeavesItButStillMarksTheSettings) {
  Game g;
  add_rooms(g, {at("obj_item37", 500, 420)});
  go(g, kRoom);
  empty_inventory();
  create_asker(3);
  g.frames(2);
  g.tap("obj_item37");
  EXPECT_NE(g.find("obj_item37"), nullptr);
  ini::ini_open("settings_save.ini");
  EXPECT_EQ(ini::ini_read_real("special", "self_delete", 0), 1);
  ini::ini_close();
  close_dialogs(g);
  // The dialog was removed directly and not answered, so the input layer is put back by hand
  // before the tap that should succeed.
  CTR().clickable_layer = 0;
  g.tap("obj_item37");
  EXPECT_EQ(count_in(0, 37), 1);
}

// ------------------------------------------------------------------ level 3

namespace {

// A room of two planes; the layer names carry the plane in characters 7-8.
void add_planes(Game& g, const std::vector<PlacedInstance>& placed) {
  // This defines kOther a second time, under another number, so a Game should use either
  // add_planes or add_rooms and not both.
  RoomDef d;
  d.number = 912;
  d.name = kLevel3;
  d.layers = {{"plane_01", 0, true}, {"plane_02", 0, true}};
  d.instances = placed;
  g.e().add_room(d);
  RoomDef b;
  b.number = 913;
  b.name = kOther;
  b.layers = {{"Instances", 0, true}};
  g.e().add_room(b);
}

PlacedInstance on_plane(int plane, double x, double y, nlohmann::json fields) {
  PlacedInstance p;
  p.object = "obj_inventory_item";
  p.x = x;
  p.y = y;
  p.layer = plane == 1 ? "plane_01" : "plane_02";
  p.fields = fields;
  return p;
}

}  // namespace

TEST(PickupsLevel3, TheTableGivesEveryEntryItsItemAndFlag) {
  Game g;
  const auto& t = level3_pickups();
  ASSERT_EQ(t.size(), 8u);
  // The position in these arrays is the data_index used by placed instances. Entry 5, for example,
  // gives item 55 and flag 16, which the test with the twin pick-ups relies on.
  const int items[] = {50, 51, 52, 53, 54, 55, 56, 57};
  const int flags[] = {3, 26, 5, 6, 9, 16, 17, 18};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(t[k].number, items[k]);
    EXPECT_EQ(t[k].condition_inf, flags[k]);
    // An item of size 1 gets type 2 and one of size 0 gets type 0, the same numbers as the
    // inventory rows.
    EXPECT_EQ(t[k].type, item_info(items[k])->size * 2);
    EXPECT_TRUE(gfx::sprite_exists(t[k].item_sprite)) << "entry " << k;
    EXPECT_TRUE(gfx::sprite_exists(t[k].self_sprite)) << "entry " << k;
  }
  EXPECT_EQ(plane_of_layer("plane_12"), 12);
  EXPECT_EQ(plane_of_layer("plane_x"), -1);
}

TEST(PickupsLevel3, ABrokenTableGivesNothingAndSaysWhy) {
  const std::string dir = ondtest::temp_dir("l3table");
  const std::string path = dir + "/pickups_level3.json";
  {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the table is loaded. The three entries are a good one, one with an unknown item number and
    // one that is not an object at all.
    std::ofstream(path) << "{\"entries\": [{\"number\": 50, \"hipe\": 1, \"condition_inf\": 3}, "
                           "{\"number\": 999}, 7]}";
  }
  Game g;
  auto t = load_level3_pickups(path);
  // Bad entries stay as blanks with number 0. Dropping them would shift the later ones, and each
  // data_index behind the gap would then name the wrong item.
  ASSERT_EQ(t.size(), 3u) << "entry numbers keep their places";
  EXPECT_EQ(t[0].number, 50);
  EXPECT_EQ(t[1].number, 0);
  EXPECT_EQ(t[2].number, 0);
  EXPECT_TRUE(load_level3_pickups(dir + "/missing.json").empty());
  std::filesystem::remove_all(dir);
}

TEST(PickupsLevel3, AnEntryPlacedTwiceGoesFromBothPlanesWhenTakenAtOne) {
  Game g;
  add_planes(g, {on_plane(1, 500, 400, {{"data_index", 5}}), on_plane(2, 700, 400, {{"data_index", 5}})});
  CTR().current_plane = 1;
  go(g, kLevel3);
  empty_inventory();
  ASSERT_EQ(g.e().count<obj_inventory_item>(), 2);
  obj_inventory_item* a = g.e().find<obj_inventory_item>(0);
  obj_inventory_item* b = g.e().find<obj_inventory_item>(1);
  EXPECT_TRUE(a->visible);
  EXPECT_FALSE(b->visible) << "not on the shown plane";
  const double before = CTR().condition[4][16];
  g.tap(a->x, a->y);
  g.frames(1);
  EXPECT_EQ(count_in(0, 55), 1);
  EXPECT_EQ(CTR().condition[4][16], before + 1);
  // The record is kept by table entry and not by instance, which is how the twin on the other
  // plane can learn that it has been taken.
  EXPECT_EQ(room_item_placed(kLevel3, 5), 0);
  EXPECT_EQ(g.e().count<obj_inventory_item>(), 1);
  CTR().current_plane = 2;
  g.frames(2);
  EXPECT_EQ(g.e().count<obj_inventory_item>(), 0) << "the twin goes when its plane shows";
  go(g, kOther);
  CTR().current_plane = 1;
  go(g, kLevel3);
  g.frames(2);
  EXPECT_EQ(g.e().count<obj_inventory_item>(), 0) << "and stays gone";
}

TEST(PickupsLevel3, TheRuleHidesTheRustedKeyUntilTheDialIsSolved) {
  for (double dial : {0.0, 1.0}) {
    SCOPED_TRACE(dial);
    Game g;
    // conditionPart 4 and saveConditionNum 11 name condition[4][11], the flag set below before the
    // room is entered. At 0 no instance is left after a frame, at 1 it stays.
    add_planes(g, {on_plane(1, 500, 400,
                            {{"data_index", 6}, {"conditionPart", 4}, {"saveConditionNum", 11},
                             {"saveConditionValue", 1}, {"moreThenN", 0}})});
    CTR().current_plane = 1;
    CTR().condition[4][11] = dial;
    go(g, kLevel3);
    g.frames(1);
    EXPECT_EQ(g.e().count<obj_inventory_item>(), dial == 1 ? 1 : 0);
  }
}

TEST(PickupsLevel3, AFullRowOrATapOnAnotherPlaneTakesNothing) {
  Game g;
  add_planes(g, {on_plane(1, 500, 400, {{"data_index", 3}}), on_plane(2, 900, 400, {{"data_index", 4}})});
  CTR().current_plane = 1;
  go(g, kLevel3);
  empty_inventory();
  fill_row(0, 8, 3);
  obj_inventory_item* a = g.e().find<obj_inventory_item>(0);
  obj_inventory_item* b = g.e().find<obj_inventory_item>(1);
  g.tap(a->x, a->y);
  EXPECT_EQ(a->picked, 0);
  EXPECT_EQ(room_item_placed(kLevel3, 3), 1);
  // With room in the row again, the second refusal can only be due to the plane.
  empty_inventory();
  g.tap(b->x, b->y);
  EXPECT_EQ(b->picked, 0) << "its plane is not shown";
}
