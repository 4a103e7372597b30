/*
 * Turns a player's actions into taps and drags on the running game, and reads the live instances
 * and CTR().cell_index to find where to press and whether it worked. Small helpers look up a cell,
 * a button or an arrow; larger ones such as hold and craft chain them with bounded waits counted
 * in frames. A step that cannot go on throws Stuck, so callers need not test results, apart from
 * wait_for, which returns a bool.
 */
#include "tests/play.h"

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "platform/engine.h"
#include "scenes/arrows.h"
#include "ui/hud.h"
#include "ui/inventory_window.h"
#include "ui/items.h"
#include "ui/main_menu.h"

namespace ondplay {

using namespace ond;

// The message carries the place as well as the cause, for example "no arrow of type 3 (in
// rm_ch1_2, frame 512)".
void stuck(Game& g, const std::string& what) {
  throw Stuck{what + " (in " + g.room() + ", frame " + std::to_string(g.e().frame_count()) + ")"};
}

void need(Game& g, bool ok, const std::string& what) {
  if (!ok) stuck(g, what);
}

namespace {

Instance* centre_tap(Game& g, Instance* i) {
  Instance::Box b = i->bbox();
  g.tap((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  return i;
}

// Type and num match the two indexes of cell_index: rows 0 and 2 hold the inventory, 1 the quick
// cells, 3 the craft cells (0 and 1 in, 2 out). Null when no such cell exists at the moment.
obj_Cell* cell(Game& g, int type, int num) {
  obj_Cell* out = nullptr;
  g.e().with<obj_Cell>([&](obj_Cell& c) {
    if (c.type == type && c.num == num) out = &c;
  });
  return out;
}

obj_Asker_Button* ok_button(Game& g) {
  obj_Asker_Button* b = nullptr;
  // The newest box is the one that takes presses.
  g.e().with<obj_Asker_Button>([&](obj_Asker_Button& x) {
    if (x.type == 0) b = &x;
  });
  return b;
}

// Needs the inventory window open, since the cells are looked up as live instances before the
// pointer moves.
void drag_cells(Game& g, int st, int sn, int tt, int tn) {
  obj_Cell* s = cell(g, st, sn);
  obj_Cell* t = cell(g, tt, tn);
  if (!s || !t) stuck(g, "no inventory cell to drag");
  g.drag(s->x, s->y, t->x, t->y, 6);
  g.frames(6);  // the ghost lets go a few frames after the release
}

// The first empty cell the window shows for an item of this size.
bool free_cell(int size, int& row, int& slot) {
  ctr& c = CTR();
  // Small items look in row 0 with its 8 slots, others in row 2 with 2. An id of 0 marks an empty
  // cell; on false, slot is past the end and must not be used.
  row = size == hipe_small ? 0 : 2;
  int n = row == 0 ? 8 : 2;
  for (slot = 0; slot < n; ++slot)
    if (c.cell_index[row][slot] == 0) return true;
  return false;
}

}  // namespace

void frames(Game& g, int n) { g.frames(n); }

bool wait_for(Game& g, const std::function<bool()>& pred, int max_frames) {
  return g.run_until(pred, max_frames);
}

void expect_room(Game& g, const std::string& room, int max_frames) {
  // Both must hold in the same frame: the room's name alone is not enough while the travel still
  // runs.
  if (!g.run_until([&] { return g.room() == room && !g.e().exists<obj_smoothTravel>(); },
                   max_frames))
    stuck(g, "expected room " + room);
}

void tap(Game& g, const std::string& object, int k) {
  Instance* i = g.find(object, k);
  if (!i) stuck(g, "nothing to tap: " + object);
  centre_tap(g, i);
}

// Does not check where the walk ended, so the caller follows it with expect_room, as walk does
// after its last arrow.
void arrow(Game& g, int type) {
  goto_arrow* found = nullptr;
  g.e().with<goto_arrow>([&](goto_arrow& a) {
    if (a.type == type) found = &a;
  });
  if (!found) stuck(g, "no arrow of type " + std::to_string(type));
  centre_tap(g, found);
  g.frames(2);
  g.settle(200);
}

bool remark_open(Game& g) { return g.e().exists<obj_Asker>(); }

void close_remark(Game& g, int max_wait) {
  if (!g.run_until([&] {
        // The last box in the list is the one waited for, and it must have faded in fully before
        // its button is pressed.
        obj_Asker* a = g.e().find<obj_Asker>(g.e().count<obj_Asker>() - 1);
        return a && a->alpha >= 1 && ok_button(g);
      },
                   max_wait))
    stuck(g, "no remark to close");
  g.frames(1);
  obj_Asker_Button* ok = ok_button(g);
  // Boxes can be stacked, so success is the count falling, not reaching zero: with two open, one
  // left is enough.
  const int before = g.e().count<obj_Asker>();
  g.tap(ok->px, ok->py);
  if (!g.run_until([&] { return g.e().count<obj_Asker>() < before; }, 60))
    stuck(g, "the remark did not close");
  g.frames(1);
}

// Each closed box starts a new wait, so a remark that follows another is caught too. No box at all
// is fine here, unlike in close_remark.
void close_remarks(Game& g, int wait) {
  while (g.run_until([&] { return remark_open(g); }, wait)) close_remark(g);
}

// Row and slot are packed in one number: slot 1 of row 2 gives 201, which callers split again with
// 201 / 100 = 2 and 201 % 100 = 1.
int find_item(int item) {
  ctr& c = CTR();
  for (int slot = 0; slot < 8; ++slot)
    if (c.cell_index[0][slot] == item) return slot;
  for (int slot = 0; slot < 2; ++slot)
    if (c.cell_index[2][slot] == item) return 200 + slot;
  return -1;
}

bool has_item(int item) { return find_item(item) >= 0; }

// Does nothing when the window is already open, so helpers can call it freely one after another.
void open_inventory(Game& g) {
  if (g.e().exists<obj_UI_inventory>()) return;
  tap(g, "obj_UI_inv");
  if (!g.run_until(
          [&] {
            obj_UI_inventory* w = g.e().find<obj_UI_inventory>();
            return w && w->alpha >= 1;
          },
          60))
    stuck(g, "the inventory window did not open");
  g.frames(2);
}

void close_inventory(Game& g) {
  obj_UI_inventory* w = g.e().find<obj_UI_inventory>();
  if (!w) return;
  // A tap on the darkened scene beside the window closes it.
  Instance::Box b = w->back_box();
  // Taps left of the window when there is room, else right of it: a left edge of 200 gives x = 30,
  // a left edge of 40 gives the right edge plus 30.
  g.tap(b.left > 60 ? 30 : b.right + 30, 450);
  if (!g.run_until([&] { return !g.e().exists<obj_UI_inventory>(); }, 60))
    stuck(g, "the inventory window did not close");
  g.frames(2);
}

void hold(Game& g, int item, int quick) {
  int at = find_item(item);
  if (at < 0) stuck(g, "item " + std::to_string(item) + " is not in the inventory");
  open_inventory(g);
  drag_cells(g, at / 100, at % 100, 1, quick);
  close_inventory(g);
  ctr& c = CTR();
  // The tap is skipped when the quick cell is already the chosen one; the check at the end covers
  // both cases.
  if (c.choosed_follow_cell != quick) {
    obj_UI_fastcell* f = nullptr;
    g.e().with<obj_UI_fastcell>([&](obj_UI_fastcell& x) {
      if (x.type == quick) f = &x;
    });
    if (!f) stuck(g, "no quick cell " + std::to_string(quick));
    centre_tap(g, f);
    g.frames(2);
  }
  if (c.choosed_follow_cell != quick) stuck(g, "item " + std::to_string(item) + " not in hand");
}

// Leaves the window open, so the second ingredient can follow directly.
void to_craft(Game& g, int item, int input) {
  int at = find_item(item);
  if (at < 0) stuck(g, "item " + std::to_string(item) + " is not in the inventory");
  open_inventory(g);
  drag_cells(g, at / 100, at % 100, 3, input);
}

void take_craft_output(Game& g) {
  open_inventory(g);
  ctr& c = CTR();
  int id = c.cell_index[3][2];
  if (id == 0) stuck(g, "the craft output is empty");
  const ItemInfo* info = item_info(id);
  int row, slot;
  // An item without an ItemInfo is treated as small and goes to row 0.
  if (!free_cell(info ? info->size : hipe_small, row, slot)) stuck(g, "no room for the craft output");
  drag_cells(g, 3, 2, row, slot);
}

void walk(Game& g, std::initializer_list<int> arrows, const std::string& to) {
  for (int a : arrows) arrow(g, a);
  expect_room(g, to);
}

void tap_where(Game& g, const std::string& object, const std::string& name, int value) {
  for (Instance* i : g.e().instances_of(object)) {
    // Fields that are not numbers are passed over, and the first match ends the search, so one
    // call makes one tap.
    nlohmann::json v = i->get_field(name);
    if (v.is_number() && v.get<double>() == value) {
      centre_tap(g, i);
      return;
    }
  }
  stuck(g, "no " + object + " with " + name + " " + std::to_string(value));
}

void start_level(Game& g, int level) {
  CTR().Show_PP = 1;  // the privacy prompt is played by its own tests
  if (g.room() != "rm_mainMenu") {
    // The result is ignored because expect_room just below throws if the menu never came.
    wait_for(g, [&] { return g.room() == "rm_mainMenu"; }, 600);
    expect_room(g, "rm_mainMenu");
  }
  g.frames(160);  // the buttons fade in
  tap_where(g, "obj_menu_button", "type", menu_select_level);
  expect_room(g, "rm_LevelChooser");
  g.frames(40);
  tap_where(g, "obj_MapList", "type", level);
  g.frames(10);
  tap(g, "obj_Chooser_Button");
  expect_room(g, "rm_StoryPage", 200);
}

void take(Game& g, const std::string& object, int item) {
  tap(g, object);
  g.frames(3);
  close_remarks(g, 10);
  need(g, has_item(item), "item " + std::to_string(item) + " not taken from " + object);
}

// The order of a and b decides their inputs, 0 and 1. The window stays open afterwards, so a
// caller going back to the scene must close it.
void craft(Game& g, int a, int b, int result) {
  to_craft(g, a, 0);
  to_craft(g, b, 1);
  g.frames(3);
  close_remarks(g, 10);
  open_inventory(g);
  take_craft_output(g);
  close_remarks(g, 10);
  need(g, has_item(result), "craft of " + std::to_string(a) + " and " + std::to_string(b));
}

void continue_from_menu(Game& g) {
  ond::CTR().Show_PP = 1;  // the privacy prompt is played by its own tests
  if (!g.run_until([&] { return g.room() == "rm_mainMenu"; }, 600)) throw Stuck{"no main menu"};
  g.frames(160);  // the buttons fade in
  tap_where(g, "obj_menu_button", "type", 7);  // Continue
  // Leaving the menu is not checked here; the caller has to test which room it got.
  g.run_until([&] { return g.room() != "rm_mainMenu"; }, 300);
  g.settle(200);
}

}  // namespace ondplay
