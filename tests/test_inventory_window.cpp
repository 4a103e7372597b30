// The inventory window driven headless by drags, as a player would: every
// drop rule, the quick-cell links, crafting, the description, closing by a
// release outside, the input layer around its fade, and a look at it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/asker.h"
#include "core/ctr.h"
#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/ini.h"
#include "platform/pixels.h"
#include "platform/texture_memory.h"
#include "tests/harness.h"
#include "tests/look.h"
#include "text/txt.h"
#include "ui/hud.h"
#include "ui/inventory_window.h"
#include "ui/items.h"

using namespace ond;
using ondtest::Game;

namespace {

// A bare room for the window, so nothing of a scene lies under the drags.
void empty_room(Game& g, const std::string& name = "rm_test_inventory") {
  if (!g.e().room_def(name)) {
    RoomDef d;
    d.number = 901;
    d.name = name;
    d.layers = {{"Instances", 0, true}};
    g.e().add_room(d);
  }
  g.e().room_goto(name);
  g.frames(1);
  ASSERT_EQ(g.room(), name);
}

void clear_inventory() {
  ctr& c = CTR();
  inventory_reset(c);
  c.cell_index[0][0] = 0;
  c.cell_sprite[0][0] = kEmptyCellSprite;
  c.cant_craft = 0;
}

void put(int row, int slot, int id) {
  ctr& c = CTR();
  const ItemInfo* info = item_info(id);
  ASSERT_NE(info, nullptr) << "item " << id;
  c.cell_index[row][slot] = id;
  c.cell_sprite[row][slot] = info->sprite >= 0 ? info->sprite : gfx::sprite_find(info->sprite_name);
  c.cell_hipe[row][slot] = info->size;
}

void link(int q, int row, int slot) {
  CTR().cell_follow_type[q] = row;
  CTR().cell_follow_index[q] = slot;
}

// Opens the window the way the HUD's button does and waits for its fade-in.
obj_UI_inventory* open_window(Game& g) {
  CTR().clickable_layer = kInventoryLayer;
  g.e().instance_create(0, 0, 0, "obj_UI_inventory");
  g.frames(14);
  return g.e().find<obj_UI_inventory>();
}

obj_Cell* cell(Game& g, int type, int num) {
  obj_Cell* out = nullptr;
  g.e().with<obj_Cell>([&](obj_Cell& c) {
    if (c.type == type && c.num == num) out = &c;
  });
  return out;
}

void drag_cell(Game& g, int st, int sn, int tt, int tn) {
  obj_Cell* s = cell(g, st, sn);
  obj_Cell* t = cell(g, tt, tn);
  ASSERT_TRUE(s && t);
  g.drag(s->x, s->y, t->x, t->y, 6);
  g.frames(6);  // the ghost lets go five frames after the release
}

obj_Asker_Button* ok_button(Game& g) {
  obj_Asker_Button* b = nullptr;
  g.e().with<obj_Asker_Button>([&](obj_Asker_Button& x) {
    if (x.type == 0) b = &x;
  });
  return b;
}

void close_dialog(Game& g) {
  g.run_until([&] { return ok_button(g) && g.e().find<obj_Asker>()->alpha >= 1; }, 60);
  g.frames(1);
  obj_Asker_Button* ok = ok_button(g);
  ASSERT_NE(ok, nullptr);
  g.tap(ok->px, ok->py);
  g.run_until([&] { return g.e().count<obj_Asker>() == 0; }, 90);
}

struct Cellv {
  int row, slot, id;
};
struct Linkv {
  int q, row, slot;
};

std::string inventory_text() {
  const ctr& c = CTR();
  std::string s;
  for (int r : {0, 2, 3})
    for (int i = 0; i < (r == 0 ? 8 : r == 2 ? 2 : 3); ++i)
      if (c.cell_index[r][i]) s += "[" + std::to_string(r) + "," + std::to_string(i) + "]=" +
                                   std::to_string(c.cell_index[r][i]) + " ";
  for (int q = 0; q < 4; ++q)
    if (c.cell_follow_type[q] >= 0)
      s += "q" + std::to_string(q) + "->" + std::to_string(c.cell_follow_type[q]) + "," +
           std::to_string(c.cell_follow_index[q]) + " ";
  s += "sel=" + std::to_string(c.choosed_follow_cell);
  return s;
}

std::string expected_text(const std::vector<Cellv>& cells, const std::vector<Linkv>& links, int sel) {
  std::string s;
  for (int r : {0, 2, 3})
    for (int i = 0; i < 8; ++i)
      for (const Cellv& v : cells)
        if (v.row == r && v.slot == i)
          s += "[" + std::to_string(r) + "," + std::to_string(i) + "]=" + std::to_string(v.id) + " ";
  for (int q = 0; q < 4; ++q)
    for (const Linkv& l : links)
      if (l.q == q)
        s += "q" + std::to_string(q) + "->" + std::to_string(l.row) + "," + std::to_string(l.slot) + " ";
  s += "sel=" + std::to_string(sel);
  return s;
}

}  // namespace

// ------------------------------------------------------------------ drops

// Items: 3 hammer, 8 knife, 17 pliers (small); 4 mop head, 15 pickaxe,
// 51 ladder (big).
TEST(InvWindowDrop, EveryRuleAsATableOfDrags) {
  struct Case {
    const char* what;
    std::vector<Cellv> before;
    std::vector<Linkv> links_before;
    int sel_before;
    int st, sn, tt, tn;  // source and target cells (row, slot)
    std::vector<Cellv> after;
    std::vector<Linkv> links_after;
    int sel_after;
    int shown_type, shown_cell;  // what the description shows; -1: untouched
  };
  const std::vector<Case> cases = {
      {"small onto an empty small cell moves, its link follows",
       {{0, 0, 3}}, {{0, 0, 0}}, 0, 0, 0, 0, 5,
       {{0, 5, 3}}, {{0, 0, 5}}, 0, 0, 5},
      {"big from one big cell to the other moves",
       {{2, 0, 15}}, {}, -1, 2, 0, 2, 1,
       {{2, 1, 15}}, {}, -1, 2, 1},
      {"big onto an empty small cell lands in the first free big cell",
       {{2, 1, 15}}, {{2, 2, 1}}, -1, 2, 1, 0, 3,
       {{2, 0, 15}}, {{2, 2, 0}}, -1, 2, 0},
      {"big from a craft cell onto a small cell, big cell 0 taken",
       {{2, 0, 4}, {3, 0, 15}}, {}, -1, 3, 0, 0, 2,
       {{2, 0, 4}, {2, 1, 15}}, {}, -1, 2, 1},
      {"big onto a small cell with both big cells filled stays",
       {{2, 0, 4}, {2, 1, 51}, {3, 1, 15}}, {}, -1, 3, 1, 0, 0,
       {{2, 0, 4}, {2, 1, 51}, {3, 1, 15}}, {}, -1, 3, 1},
      {"small onto an empty big cell lands in the first free small cell",
       {{0, 0, 8}, {0, 6, 3}}, {{1, 0, 6}}, 1, 0, 6, 2, 1,
       {{0, 0, 8}, {0, 1, 3}}, {{1, 0, 1}}, 1, 0, 1},
      {"small onto a big cell with no small cell free stays",
       {{0, 0, 8}, {0, 1, 3}, {0, 2, 17}, {0, 3, 1}, {0, 4, 2}, {0, 5, 9}, {0, 6, 10},
        {0, 7, 11}, {3, 0, 14}},
       {}, -1, 3, 0, 2, 0,
       {{0, 0, 8}, {0, 1, 3}, {0, 2, 17}, {0, 3, 1}, {0, 4, 2}, {0, 5, 9}, {0, 6, 10},
        {0, 7, 11}, {3, 0, 14}},
       {}, -1, 3, 0},
      {"onto a link cell with nothing in hand: linked and taken in hand",
       {{0, 2, 8}}, {}, -1, 0, 2, 1, 2,
       {{0, 2, 8}}, {{2, 0, 2}}, 2, 0, 2},
      {"a linked item onto another link cell moves its link and the selection",
       {{0, 2, 8}}, {{0, 0, 2}}, 0, 0, 2, 1, 3,
       {{0, 2, 8}}, {{3, 0, 2}}, 3, 0, 2},
      {"onto the link cell of the item in hand: the new item is in hand",
       {{0, 0, 8}, {0, 1, 3}}, {{1, 0, 0}}, 1, 0, 1, 1, 1,
       {{0, 0, 8}, {0, 1, 3}}, {{1, 0, 1}}, 1, 0, 1},
      {"onto a link cell while another is in hand keeps the hand",
       {{0, 0, 8}, {0, 1, 3}}, {{1, 0, 0}}, 1, 0, 1, 1, 2,
       {{0, 0, 8}, {0, 1, 3}}, {{1, 0, 0}, {2, 0, 1}}, 1, 0, 1},
      {"from a craft cell onto a link cell: nothing",
       {{3, 0, 3}}, {}, -1, 3, 0, 1, 0,
       {{3, 0, 3}}, {}, -1, 3, 0},
      {"into an empty craft input: moved, link and hand gone",
       {{0, 4, 8}}, {{2, 0, 4}}, 2, 0, 4, 3, 1,
       {{3, 1, 8}}, {}, -1, 3, 1},
      {"a big item into an empty craft input",
       {{2, 1, 51}}, {}, -1, 2, 1, 3, 0,
       {{3, 0, 51}}, {}, -1, 3, 0},
      {"onto the empty craft output: nothing",
       {{0, 0, 8}}, {}, -1, 0, 0, 3, 2,
       {{0, 0, 8}}, {}, -1, 0, 0},
      {"two linked items swapped keep both links on their cells",
       {{0, 0, 8}, {0, 3, 3}}, {{0, 0, 0}, {1, 0, 3}}, 0, 0, 0, 0, 3,
       {{0, 0, 3}, {0, 3, 8}}, {{0, 0, 0}, {1, 0, 3}}, 0, 0, 3},
      {"a linked item swapped onto an unlinked one takes its link along",
       {{0, 0, 8}, {0, 3, 3}}, {{2, 0, 0}}, 2, 0, 0, 0, 3,
       {{0, 0, 3}, {0, 3, 8}}, {{2, 0, 3}}, 2, 0, 3},
      {"an unlinked item swapped onto a linked one: the link follows that item",
       {{0, 0, 8}, {0, 3, 3}}, {{2, 0, 3}}, 2, 0, 0, 0, 3,
       {{0, 0, 3}, {0, 3, 8}}, {{2, 0, 0}}, 2, 0, 3},
      {"swapped into a filled craft input an item keeps its link",
       {{0, 1, 8}, {3, 0, 3}}, {{1, 0, 1}}, 1, 0, 1, 3, 0,
       {{0, 1, 3}, {3, 0, 8}}, {{1, 3, 0}}, 1, 3, 0},
      {"onto a filled craft output of its size: a swap",
       {{0, 1, 8}, {3, 2, 19}}, {}, -1, 0, 1, 3, 2,
       {{0, 1, 19}, {3, 2, 8}}, {}, -1, 3, 2},
      {"big onto a filled small cell: nothing",
       {{0, 0, 8}, {2, 0, 15}}, {}, -1, 2, 0, 0, 0,
       {{0, 0, 8}, {2, 0, 15}}, {}, -1, 2, 0},
      {"small onto a filled big cell: nothing",
       {{0, 0, 8}, {2, 0, 15}}, {}, -1, 0, 0, 2, 0,
       {{0, 0, 8}, {2, 0, 15}}, {}, -1, 0, 0},
      {"a tap on a filled cell moves nothing and describes it",
       {{0, 6, 3}}, {{0, 0, 6}}, 0, 0, 6, 0, 6,
       {{0, 6, 3}}, {{0, 0, 6}}, 0, 0, 6},
      {"a drag from an empty cell moves nothing",
       {{0, 0, 8}}, {}, -1, 0, 4, 0, 0,
       {{0, 0, 8}}, {}, -1, 0, 4},
  };
  Game g;
  empty_room(g);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    clear_inventory();
    for (const Cellv& v : k.before) put(v.row, v.slot, v.id);
    for (const Linkv& l : k.links_before) link(l.q, l.row, l.slot);
    CTR().choosed_follow_cell = k.sel_before;
    obj_UI_inventory* w = open_window(g);
    ASSERT_NE(w, nullptr);
    drag_cell(g, k.st, k.sn, k.tt, k.tn);
    EXPECT_EQ(inventory_text(), expected_text(k.after, k.links_after, k.sel_after));
    EXPECT_EQ(w->show_type, k.shown_type);
    EXPECT_EQ(w->show_cell, k.shown_cell);
    // A move keeps the picture with the item.
    for (const Cellv& v : k.after) {
      const ItemInfo* info = item_info(v.id);
      const int want = info->sprite >= 0 ? info->sprite : gfx::sprite_find(info->sprite_name);
      EXPECT_EQ(CTR().cell_sprite[v.row][v.slot], want) << "cell " << v.row << "," << v.slot;
    }
    EXPECT_EQ(CTR().clickable_layer, kInventoryLayer) << "a drop inside keeps the window open";
    w->Close();
    g.run_until([&] { return !g.e().exists<obj_UI_inventory>(); }, 30);
    ASSERT_FALSE(g.e().exists<obj_UI_inventory>());
    EXPECT_EQ(g.e().count<obj_Cell>(), 0) << "the cells go with the window";
    EXPECT_EQ(g.e().count<obj_preMouseDraw>(), 0);
  }
}

TEST(InvWindowDrop, AMoveIsSavedAndTheGhostHoldsTheDragForFiveFrames) {
  Game g;
  empty_room(g);
  clear_inventory();
  put(0, 0, 8);
  obj_UI_inventory* w = open_window(g);
  ASSERT_NE(w, nullptr);
  obj_preMouseDraw* ghost = g.e().find<obj_preMouseDraw>();
  ASSERT_NE(ghost, nullptr);
  obj_Cell* s = cell(g, 0, 0);
  obj_Cell* t = cell(g, 0, 7);
  g.drag(s->x, s->y, t->x, t->y, 10);
  EXPECT_EQ(CTR().cell_index[0][7], 8);
  ini::ini_open("savedata.ini");
  EXPECT_EQ(ini::ini_read_real("section2", "cell_index[0,7", -1), 8)
      << "the move is in the run's file at once";
  ini::ini_close();
  int frames_held = 0;
  while (ghost->click == 1 && frames_held < 20) {
    g.frames(1);
    ++frames_held;
  }
  EXPECT_EQ(frames_held, 4) << "five frames, the release's own included";
}

TEST(InvWindowDrop, ReleasedOutsideTheWindowClosesItAndMovesNothing) {
  Game g;
  empty_room(g);
  clear_inventory();
  put(0, 0, 8);
  obj_UI_inventory* w = open_window(g);
  ASSERT_NE(w, nullptr);
  const Instance::Box b = w->back_box();
  obj_Cell* s = cell(g, 0, 0);
  // Just inside the picture's edge a release closes nothing.
  g.drag(s->x, s->y, b.right - 4, b.bottom - 4, 4);
  EXPECT_EQ(w->death, 0);
  g.frames(6);
  g.drag(s->x, s->y, b.right + 20, (b.top + b.bottom) / 2, 4);
  EXPECT_EQ(w->death, 1);
  EXPECT_EQ(CTR().clickable_layer, 0) << "input is back with the scene at once";
  EXPECT_EQ(CTR().cell_index[0][0], 8) << "the item stays where it was";
  g.run_until([&] { return !g.e().exists<obj_UI_inventory>(); }, 30);
  EXPECT_FALSE(g.e().exists<obj_UI_inventory>());
}

TEST(InvWindowDrop, TheCloseCrossClosesTheWindow) {
  Game g;
  empty_room(g);
  obj_UI_inventory* w = open_window(g);
  ASSERT_NE(w, nullptr);
  g.tap(w->wx(728), w->wy(-370));
  EXPECT_EQ(w->death, 1);
  EXPECT_EQ(CTR().clickable_layer, 0);
}

TEST(InvWindowDrop, CellsIgnoreInputWhileADialogIsOpen) {
  Game g;
  empty_room(g);
  clear_inventory();
  put(0, 0, 8);
  obj_UI_inventory* w = open_window(g);
  ASSERT_NE(w, nullptr);
  create_asker(3);
  g.frames(2);
  ASSERT_EQ(CTR().clickable_layer, 10);
  obj_Cell* s = cell(g, 0, 0);
  obj_Cell* t = cell(g, 0, 5);
  g.drag(s->x, s->y, t->x, t->y, 4);
  EXPECT_EQ(CTR().cell_index[0][0], 8);
  EXPECT_EQ(CTR().cell_index[0][5], 0);
  EXPECT_EQ(w->death, 0);
}

TEST(InvWindowDrop, TappingTheSudokuOpensItsSheetDraggingDoesNot) {
  if (!Registry::get().find("obj_room2_sudoku")) GTEST_SKIP() << "the sudoku sheet is not built yet";
  Game g;
  empty_room(g);
  clear_inventory();
  put(0, 2, 36);
  open_window(g);
  drag_cell(g, 0, 2, 0, 6);
  EXPECT_FALSE(g.e().instance_exists("obj_room2_sudoku"));
  ASSERT_EQ(CTR().cell_index[0][6], 36);
  obj_Cell* c = cell(g, 0, 6);
  g.tap(c->x, c->y);
  EXPECT_TRUE(g.e().instance_exists("obj_room2_sudoku"));
}

// ------------------------------------------------------------------ crafting

TEST(InvWindowCraft, APairDraggedInCraftsAtOnceInEitherOrder) {
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "stick first" : "mop head first");
    Game g;
    empty_room(g);
    clear_inventory();
    put(2, 0, 4);  // mop head
    put(2, 1, 5);  // stick
    open_window(g);
    drag_cell(g, 2, swapped ? 1 : 0, 3, 0);
    drag_cell(g, 2, swapped ? 0 : 1, 3, 1);
    const ctr& c = CTR();
    EXPECT_EQ(c.cell_index[3][2], 6) << "almost a mop in the output";
    EXPECT_EQ(c.cell_index[3][0], 0);
    EXPECT_EQ(c.cell_index[3][1], 0);
    EXPECT_EQ(g.e().count<obj_Asker>(), 0);
    // Out of the output and home.
    drag_cell(g, 3, 2, 2, 0);
    EXPECT_EQ(c.cell_index[2][0], 6);
    EXPECT_EQ(c.cell_index[3][2], 0);
  }
}

TEST(InvWindowCraft, AWrongPairIsRemarkedOnOnceAndGoesHome) {
  Game g;
  empty_room(g);
  clear_inventory();
  put(0, 0, 8);   // knife
  put(2, 0, 15);  // pickaxe
  obj_UI_inventory* w = open_window(g);
  ASSERT_NE(w, nullptr);
  drag_cell(g, 0, 0, 3, 0);
  obj_Cell* s = cell(g, 2, 0);
  obj_Cell* t = cell(g, 3, 1);
  g.drag(s->x, s->y, t->x, t->y, 3);
  // 20 frames of waiting from the frame the pair is complete.
  g.frames(19);
  EXPECT_EQ(g.e().count<obj_Asker>(), 0);
  g.run_until([&] { return g.e().count<obj_Asker>() > 0; }, 3);
  ASSERT_EQ(g.e().count<obj_Asker>(), 1);
  EXPECT_EQ(g.e().find<obj_Asker>()->myText, ask_text(kCantCraftMessage));
  close_dialog(g);
  g.frames(3);
  const ctr& c = CTR();
  EXPECT_EQ(c.clickable_layer, kInventoryLayer) << "the dialog gives input back to the window";
  EXPECT_EQ(c.cell_index[3][0], 0);
  EXPECT_EQ(c.cell_index[3][1], 0);
  EXPECT_EQ(c.cell_index[0][0], 8) << "both went home";
  EXPECT_EQ(c.cell_index[2][0], 15);
}

TEST(InvWindowCraft, AnAnsweredPairLeftInTheInputsGoesHomeAtTheNextOpening) {
  Game g;
  empty_room(g);
  clear_inventory();
  put(3, 0, 8);
  put(3, 1, 15);
  CTR().cant_craft = 1;  // the message was shown before the window closed
  open_window(g);
  EXPECT_EQ(g.e().count<obj_Asker>(), 0);
  EXPECT_EQ(CTR().cell_index[0][0], 8);
  EXPECT_EQ(CTR().cell_index[2][0], 15);
}

// ------------------------------------------------------------------ input layer

TEST(InvWindowLayer, ARemarkOpenedDuringTheFadeKeepsInput) {
  Game g;
  empty_room(g);
  obj_UI_inventory* w = open_window(g);
  ASSERT_NE(w, nullptr);
  w->Close();
  EXPECT_EQ(CTR().clickable_layer, 0);
  g.frames(3);
  ASSERT_TRUE(g.e().exists<obj_UI_inventory>()) << "still fading";
  create_asker(3);
  g.frames(1);
  ASSERT_EQ(CTR().clickable_layer, 10);
  g.run_until([&] { return !g.e().exists<obj_UI_inventory>(); }, 30);
  ASSERT_FALSE(g.e().exists<obj_UI_inventory>());
  EXPECT_EQ(CTR().clickable_layer, 10) << "the end of the fade leaves the dialog its input";
  close_dialog(g);
  EXPECT_EQ(CTR().clickable_layer, 0);
}

TEST(InvWindowLayer, ClosingUnderADialogLeavesTheDialogItsInputAndTheSceneAfterIt) {
  Game g;
  empty_room(g);
  obj_UI_inventory* w = open_window(g);
  ASSERT_NE(w, nullptr);
  create_asker(3);  // say, the cannot-craft remark
  g.frames(1);
  w->Close();
  EXPECT_EQ(CTR().clickable_layer, 10);
  g.run_until([&] { return !g.e().exists<obj_UI_inventory>(); }, 30);
  close_dialog(g);
  EXPECT_EQ(CTR().clickable_layer, 0) << "no layer is left to a window that is gone";
}

TEST(InvWindowLayer, TheHudButtonOpensTheWindowAndTheSameTapDoesNotCloseIt) {
  Game g;
  empty_room(g);
  hud_create();
  g.frames(2);
  obj_UI_inv* b = g.e().find<obj_UI_inv>();
  ASSERT_NE(b, nullptr);
  g.tap(b->x, b->y);
  obj_UI_inventory* w = g.e().find<obj_UI_inventory>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->death, 0);
  EXPECT_EQ(g.e().count<obj_Cell>(), 17);
  EXPECT_EQ(CTR().clickable_layer, kInventoryLayer);
  g.frames(12);
  // Once shown fully, a tap outside the picture (where the HUD button is) closes it.
  const Instance::Box bb = w->back_box();
  ASSERT_GT(b->x, bb.right);
  g.tap(b->x, b->y);
  EXPECT_EQ(w->death, 1);
  EXPECT_EQ(g.e().count<obj_UI_inventory>(), 1)
      << "the button does not open a second window under the closing one";
}

// ------------------------------------------------------------------ description and look

// A lit room of level 1 and several items, a link to each kind of cell.
TEST(InvWindowLayer, TheWindowsTitlesAreWrittenWhileTheBagShows) {
  // A line a frame while the bag shows: the window opened first finds its
  // titles written, and its first frame writes none of them.
  Game g;
  CTR().currentLevel = 1;
  g.e().room_goto("rm_ch2_2");
  g.frames(2);
  ASSERT_TRUE(g.e().exists<obj_UI_inv>());
  g.frames(6);
  txt& t = TXT();
  std::vector<std::string> titles;
  for (int k = 0; k < 4; ++k) titles.push_back(t.get("inv_word", k));
  gfx::set_font(t.mainFont);
  EXPECT_EQ(gfx::write_text_lines(titles, 4), 0);
}

static void several_items(Game& g) {
  ctr& c = CTR();
  c.currentGlava = 0;
  c.currentLevel = 1;
  g.e().room_goto("rm_ch2_2");
  g.frames(2);
  clear_inventory();
  put(0, 0, 8);
  put(0, 1, 3);
  put(0, 2, 17);
  put(0, 5, 26);
  put(2, 0, 15);
  put(3, 0, 14);
  link(0, 0, 0);
  link(2, 0, 5);
  c.choosed_follow_cell = 0;
}

// The window opened over several_items, not yet drawn.
static obj_UI_inventory* window_over_items(Game& g) {
  several_items(g);
  CTR().clickable_layer = kInventoryLayer;
  return static_cast<obj_UI_inventory*>(g.e().instance_create(0, 0, 0, "obj_UI_inventory"));
}

// Where a cell of the open window stands.
static std::pair<double, double> cell_at(Game& g, int type, int num) {
  obj_Cell* c = cell(g, type, num);
  return {c->x, c->y};
}

TEST(InvWindowLook, ScreenshotWithSeveralItems) {
  Game g;
  several_items(g);
  obj_UI_inventory* w = open_window(g);
  ASSERT_NE(w, nullptr);
  obj_Cell* knife = cell(g, 0, 0);
  // Press on the knife and hold it part-way to a quick cell.
  double gx = knife->x, gy = knife->y;
  g.e().pointer_down(gx, gy);
  g.frames(1);
  g.e().pointer_move(gx + 120, gy + 260);
  g.frames(12);
  EXPECT_EQ(w->show_type, 0);
  EXPECT_EQ(w->show_cell, 0);
  const std::string path = g.save_dir() + "/inventory_window.png";  // its own, as suites run side by side
  ASSERT_TRUE(g.screenshot(path));
  // The description panel carries text: light pixels inside it.
  pixels::Image shot;
  ASSERT_TRUE(pixels::load(path, shot));
  int light = 0;
  for (int yy = static_cast<int>(w->wy(-330)); yy < w->wy(-150); yy += 2)
    for (int xx = static_cast<int>(w->wx(330)); xx < w->wx(710); xx += 2) {
      const uint8_t* p = shot.at(xx, yy);
      if (p[0] > 170 && p[1] > 170) ++light;
    }
  EXPECT_GT(light, 30) << "name and description are drawn";
  g.e().pointer_up(gx + 120, gy + 260);
  g.frames(2);
}

// ---------------------------------------------------------------- drawing

namespace {

using ondtest::Shot;
using ondtest::photos;
using ondtest::expect_alike;

// The window opened over a room with items, an item chosen and a closing;
// drawn from its kept picture or piece by piece.
std::vector<pixels::Image> window_shots(bool layered, const std::vector<Shot>& shots) {
  Game g;
  obj_UI_inventory* w = window_over_items(g);
  w->use_layer = layered;
  return photos(g, shots, [&](int n) {
    // Settled: drawn piece by piece, what is left of the ease would put
    // some pieces a pixel off the size it settles at.
    if (n == 81) w->scale = obj_UI_inventory::kShownScale;
    // An item chosen (as a drop chooses the cell it lands in): its name
    // and description show.
    if (n == 101) {
      w->show_type = 0;
      w->show_cell = 1;
    }
    if (n == 111) w->Close();
  });
}

// A remark over the settled window, closed after 40 frames.
std::vector<pixels::Image> remark_shots(bool layered, const std::vector<Shot>& shots) {
  Game g;
  several_items(g);
  CTR().clickable_layer = kInventoryLayer;
  g.e().instance_create(0, 0, 0, "obj_UI_inventory");
  g.frames(80);
  obj_Asker* box = create_asker_kind(ask_message, ask_text(3) + " " + ask_text(3));
  box->use_layer = layered;
  return photos(g, shots, [&](int n) {
    if (n == 41) box->death = 1;
  });
}

// The settled window through taps, drags and drops, its picture made
// again where a part changed or whole; `area` gets the pixels made.
std::vector<pixels::Image> changing_window_shots(bool by_parts, const std::vector<Shot>& shots,
                                                 long& area) {
  Game g;
  obj_UI_inventory* w = window_over_items(g);
  w->by_parts = by_parts;
  g.frames(80);
  w->scale = obj_UI_inventory::kShownScale;
  const long made = gfx::kept_made_area();
  auto at = [&](int type, int num) { return cell_at(g, type, num); };
  std::vector<pixels::Image> out = photos(g, shots, [&](int n) {
    auto [kx, ky] = at(0, 0);
    auto [qx, qy] = at(1, 3);
    auto [ex, ey] = at(0, 3);
    auto [bx, by] = at(2, 0);
    auto [cx, cy] = at(3, 1);
    auto [px, py] = at(0, 2);
    switch (n) {
      case 0: g.e().pointer_down(kx, ky); break;  // the knife chosen, a drag begun
      case 4: g.e().pointer_move(qx, qy); break;
      case 6: g.e().pointer_up(qx, qy); break;  // a link to quick cell 4
      case 20: g.e().pointer_down(at(0, 1).first, at(0, 1).second); break;
      case 22: g.e().pointer_up(ex, ey); break;  // moved to an empty cell
      case 40: g.e().pointer_down(bx, by); break;  // a big item chosen
      case 41: g.e().pointer_up(bx, by); break;
      case 50: g.e().pointer_down(px, py); break;
      case 52: g.e().pointer_up(cx, cy); break;  // put in to be combined
      case 60: g.e().pointer_down(cx, cy); break;
      case 62: g.e().pointer_up(at(0, 6).first, at(0, 6).second); break;  // taken back out
      case 70: g.e().pointer_down(1580, 880); break;  // a press beside the cells
      default: break;
    }
  });
  area = gfx::kept_made_area() - made;
  return out;
}

}  // namespace

TEST(InvWindowLook, APartMadeAgainDrawsWhatTheWholeMadeAgainDraws) {
  // Made again only where cells or the description changed, the window
  // shows exactly what it shows made again whole, and far fewer pixels
  // are made.
  const std::vector<Shot> shots = {
      {2, "the knife chosen, dragged", 0, 0, 0},  {10, "a link made", 0, 0, 0},
      {30, "moved to an empty cell", 0, 0, 0},     {45, "a big item chosen", 0, 0, 0},
      {56, "put in to be combined", 0, 0, 0},      {66, "taken back out", 0, 0, 0},
      {76, "nothing chosen", 0, 0, 0},
  };
  long parts = 0, whole = 0;
  expect_alike(shots, changing_window_shots(true, shots, parts),
               changing_window_shots(false, shots, whole));
  EXPECT_GT(whole, 0);
  EXPECT_LT(parts * 2, whole) << "parts made again, not the whole window";
}

namespace {

// The settled window, drawn every frame, through the same taps done twice:
// each press starts the cells' pulse for a drag and chooses an item, each
// release ends it. `first` and `again` get the pixels made in each round.
std::vector<pixels::Image> tapped_twice_shots(bool by_parts, const std::vector<Shot>& shots,
                                              long& first, long& again) {
  ondtest::Boot b;
  b.draw_every_frame = true;
  Game g(b);
  obj_UI_inventory* w = window_over_items(g);
  w->by_parts = by_parts;
  g.frames(80);
  w->scale = obj_UI_inventory::kShownScale;
  g.frames(2);
  long made = gfx::kept_made_area();
  auto at = [&](int type, int num) { return cell_at(g, type, num); };
  std::vector<pixels::Image> out = photos(g, shots, [&](int n) {
    // The knife, then the fish, then a big item: pressed and let go.
    const std::pair<int, int> cells[] = {{0, 0}, {0, 1}, {2, 0}};
    const int k = (n % 60) / 20, step = n % 20;
    auto [x, y] = at(cells[k].first, cells[k].second);
    if (step == 0) g.e().pointer_down(x, y);
    if (step == 3) g.e().pointer_up(x, y);
    if (n == 60) {
      first = gfx::kept_made_area() - made;
      made = gfx::kept_made_area();
    }
  });
  again = gfx::kept_made_area() - made;
  return out;
}

}  // namespace

TEST(InvWindowLook, ABoxShowingAgainWhatItShowedDrawsWhatMakingItAgainDraws) {
  // Tapped again, the cells and the description show what they showed
  // before: their boxes are put back as they were made, and every frame
  // shows exactly what the window made again whole shows.
  const std::vector<Shot> shots = {
      {2, "the knife pressed, the cells pulsing", 0, 0, 0},
      {12, "let go", 0, 0, 0},
      {22, "another item pressed", 0, 0, 0},
      {32, "let go", 0, 0, 0},
      {42, "a big item pressed", 0, 0, 0},
      {62, "the knife pressed again", 0, 0, 0},
      {72, "let go", 0, 0, 0},
      {82, "the other item again", 0, 0, 0},
      {102, "the big item again", 0, 0, 0},
      {118, "let go", 0, 0, 0},
  };
  long first = 0, again = 0, whole_first = 0, whole_again = 0;
  expect_alike(shots, tapped_twice_shots(true, shots, first, again),
               tapped_twice_shots(false, shots, whole_first, whole_again));
  EXPECT_GT(first, 0);
  EXPECT_LT(again * 4, first) << "the second round puts back what the first made";
}

TEST(InvWindowLook, AnItemMovedKeepsItsDescriptionAsItWas) {
  // Dropped elsewhere, the item pressed is still the one described: only
  // the cells it left and landed in are made again, not the description.
  ondtest::Boot b;
  b.draw_every_frame = true;
  Game g(b);
  obj_UI_inventory* w = window_over_items(g);
  g.frames(80);
  w->scale = obj_UI_inventory::kShownScale;
  g.frames(2);
  const gfx::SpriteInfo desc = gfx::sprite_info(gfx::sprite_find("spr_descriptionDesc"));
  const long desc_area = static_cast<long>(desc.width * obj_UI_inventory::kShownScale) *
                         static_cast<long>(desc.height * obj_UI_inventory::kShownScale);
  struct Case { const char* what; int fr, fs, tr, ts; };
  const Case cases[] = {
      {"moved to an empty cell", 0, 1, 0, 3},
      {"swapped with another", 0, 3, 0, 2},
      {"taken out of the craft cells", 3, 0, 0, 4},
      {"put in to be combined", 0, 4, 3, 0},
  };
  for (const Case& c : cases) {
    const int id = CTR().cell_index[c.fr][c.fs];
    ASSERT_NE(id, 0) << c.what;
    auto [sx, sy] = cell_at(g, c.fr, c.fs);
    auto [tx, ty] = cell_at(g, c.tr, c.ts);
    g.e().pointer_down(sx, sy);
    g.frames(3);
    const long made = gfx::kept_made_area();
    g.e().pointer_move(tx, ty);
    g.frames(2);
    g.e().pointer_up(tx, ty);
    g.frames(10);
    EXPECT_EQ(CTR().cell_index[c.tr][c.ts], id) << c.what;
    EXPECT_EQ(CTR().cell_index[w->show_type][w->show_cell], id) << c.what;
    EXPECT_LT(gfx::kept_made_area() - made, desc_area) << c.what << ": the description made again";
  }
}

TEST(InvWindowLook, TheKeptPictureDrawsWhatThePiecesDraw) {
  // Growing, the kept picture is scaled a second time (a little softer, its
  // pieces placed within a pixel); fading, it fades as one picture, so the
  // window's back no longer shows through its cells. Settled, only rounding
  // differs, even in the room's darkest corners under the veil.
  const std::vector<Shot> shots = {
      {1, "fading in", 1, 16, 0.002},       {5, "half faded in", 3, 16, 0.04},
      {12, "growing", 2.5, 16, 0.03},        {45, "nearly settled", 2.5, 16, 0.03},
      {99, "settled", 0.25, 4, 0.0002},     {104, "an item chosen", 0.25, 4, 0.0002},
      {113, "closing", 5, 16, 0.08},
  };
  expect_alike(shots, window_shots(true, shots), window_shots(false, shots));
}

namespace {

// The window opened over a room with items, after `change`; with `again`
// it was open and closed just before, so its picture may come back.
// `area` gets the pixels made from its last opening on.
std::vector<pixels::Image> reopened_shots(bool again, const std::function<void()>& change,
                                          const std::vector<Shot>& shots, long& area) {
  ondtest::Boot b;
  b.draw_every_frame = true;  // the first opening is drawn too
  Game g(b);
  several_items(g);
  CTR().clickable_layer = kInventoryLayer;
  auto open = [&] { g.e().instance_create(0, 0, 0, "obj_UI_inventory"); };
  // The same frames go by either way, so the room under the window is the same.
  if (again) open();
  g.frames(30);
  if (obj_UI_inventory* w = g.e().find<obj_UI_inventory>()) w->Close();
  g.frames(15);
  EXPECT_FALSE(g.e().exists<obj_UI_inventory>());
  CTR().clickable_layer = kInventoryLayer;
  change();
  const long made = gfx::kept_made_area();
  open();
  std::vector<pixels::Image> out = photos(g, shots, [](int) {});
  area = gfx::kept_made_area() - made;
  return out;
}

}  // namespace

TEST(InvWindowLook, AWindowOpenedAgainShowsWhatAWindowOpenedFirstShows) {
  // Opened again within seconds, the window takes back its picture from
  // before and makes again only what changed meanwhile: every frame shows
  // exactly what a window opened for the first time shows.
  const std::vector<Shot> shots = {
      {2, "fading in", 0, 0, 0}, {12, "growing", 0, 0, 0}, {60, "settled", 0, 0, 0}};
  struct Case {
    const char* what;
    std::function<void()> change;
    bool some_made;
  };
  const Case cases[] = {
      {"nothing changed", [] {}, false},
      {"an item moved", [] { inventory_drop(0, 1, 0, 4, nullptr); }, true},
  };
  long whole = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    long again = 0;
    expect_alike(shots, reopened_shots(true, c.change, shots, again),
                 reopened_shots(false, c.change, shots, whole));
    EXPECT_GT(whole, 0);
    if (c.some_made) {
      EXPECT_GT(again, 0) << "what changed is made again";
      EXPECT_LT(again * 3, whole) << "only what changed";
    } else {
      EXPECT_EQ(again, 0) << "nothing made";
    }
  }
}

TEST(InvWindowLook, TheFirstOpeningMakesItsPictureOverMemoryMadeAsItOpens) {
  // Opened, the window's picture memory is made on other threads while the
  // room under it is drawn, and its first frame makes its picture over it;
  // opened again, it takes back its picture and asks for none.
  ondtest::Boot b;
  b.draw_every_frame = true;
  Game g(b);
  several_items(g);
  struct Case {
    const char* what;
    bool some;
  };
  const gfx::SpriteInfo back = gfx::sprite_info(gfx::sprite_find("spr_inventoryBack"));
  const size_t picture = static_cast<size_t>(std::ceil(back.width * obj_UI_inventory::kShownScale)) *
                         static_cast<size_t>(std::ceil(back.height * obj_UI_inventory::kShownScale)) * 4;
  for (const Case& c : {Case{"opened first", true}, Case{"opened again", false}}) {
    CTR().clickable_layer = kInventoryLayer;
    const size_t asked = gfx::memory_use().surfaces, taken = gfx::texture_memory::blocks_taken();
    g.e().instance_create(0, 0, 0, "obj_UI_inventory");
    const size_t ahead = gfx::memory_use().surfaces - asked;
    g.frames(1);
    if (c.some) {
      EXPECT_GE(ahead, picture) << c.what;
      EXPECT_GE(gfx::texture_memory::blocks_taken() - taken, 1u) << c.what;
    } else {
      EXPECT_EQ(ahead, 0u) << c.what;
    }
    g.frames(20);
    g.e().find<obj_UI_inventory>()->Close();
    g.run_until([&] { return !g.e().exists<obj_UI_inventory>(); }, 30);
  }
}

namespace {

// The window's first opening, drawn every frame as in play, its large
// pieces scaled on other threads as it is created or where its picture is
// made; `taken` gets how many were taken made ahead.
std::vector<pixels::Image> first_opening_shots(bool ahead, const std::vector<Shot>& shots, long& taken) {
  ondtest::Boot b;
  b.draw_every_frame = true;
  Game g(b);
  several_items(g);
  // The panel's picture decoded, as it is long before a player opens it.
  const int back = gfx::sprite_find("spr_inventoryBack");
  EXPECT_TRUE(ondtest::wait_done([&] {
    return gfx::sprite_ready(back) && gfx::sprite_ready(gfx::sprite_find("spr_descriptionDesc"));
  }));
  gfx::set_pieces_ahead(ahead);
  CTR().clickable_layer = kInventoryLayer;
  const long before = gfx::layer_pieces_ahead_taken();
  g.e().instance_create(0, 0, 0, "obj_UI_inventory");
  std::vector<pixels::Image> out = photos(g, shots, [](int) {});
  taken = gfx::layer_pieces_ahead_taken() - before;
  gfx::set_pieces_ahead(true);
  return out;
}

}  // namespace

TEST(InvWindowLook, PiecesScaledAheadDrawWhatPiecesScaledAsThePictureIsMadeDraw) {
  // The panel and the description's back, scaled while the room under the
  // window is drawn, give the very pixels they give scaled where the
  // window's picture is made.
  const std::vector<Shot> shots = {
      {2, "fading in", 0, 0, 0}, {6, "half faded in", 0, 0, 0}, {60, "settled", 0, 0, 0}};
  long ahead = 0, plain = 0;
  expect_alike(shots, first_opening_shots(true, shots, ahead), first_opening_shots(false, shots, plain));
  EXPECT_EQ(ahead, 2) << "the panel's and the description's";
  EXPECT_EQ(plain, 0);
}

TEST(InvWindowLook, EachFrameOfTheGrowAndFadeIsScaledWhileTheFrameBeforeShows) {
  // Drawn every frame, the window's picture is scaled and faded for the
  // next frame on another thread; only a frame whose picture was made
  // again (a tap) or whose ease could not be foreseen scales it itself.
  ondtest::Boot b;
  b.draw_every_frame = true;
  Game g(b);
  obj_UI_inventory* w = window_over_items(g);
  const long before = gfx::kept_scaled_ahead();
  int growing = 0;
  for (int n = 0; n < 40; ++n) {
    g.frames(1);
    if (n > 0) ++growing;
  }
  EXPECT_EQ(gfx::kept_scaled_ahead() - before, growing) << "every frame but the first, unseen";
  w->Close();
  const long open = gfx::kept_scaled_ahead();
  g.run_until([&] { return !g.e().exists<obj_UI_inventory>(); }, 30);
  EXPECT_GE(gfx::kept_scaled_ahead() - open, 8) << "the fade out, but its first frame";
}

TEST(InvWindowLook, ARemarkFromItsKeptPictureDrawsWhatItsPiecesDraw) {
  // Fading, the box and its text fade as one picture: the box no longer
  // shows through the letters.
  const std::vector<Shot> shots = {
      {2, "fading in", 2, 16, 0.02}, {5, "half faded in", 3, 16, 0.04},
      {20, "shown", 0.25, 4, 0.0002}, {44, "fading out", 3, 16, 0.04},
  };
  expect_alike(shots, remark_shots(true, shots), remark_shots(false, shots));
}
