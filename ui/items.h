#pragma once
// The inventory held by the controller and the scripts that change it: adding
// and removing items, the item in hand, the flying-item effect and crafting.
#include <string>
#include <vector>

#include "core/ctr.h"

namespace ond {

constexpr int kItemCount = 57;    // ids 1..57; 0 is an empty cell
constexpr int kItemSound = 39;    // played when an item arrives
constexpr int kCantCraftMessage = 93;

// Rows of ctr's cell arrays.
enum InvRow { inv_row_small = 0, inv_row_quick = 1, inv_row_big = 2, inv_row_craft = 3 };
// Size classes; an item's home row is its class times two.
enum ItemSize { hipe_small = 0, hipe_big = 1 };

// ---------------------------------------------------------------- item table

struct ItemInfo {
  int id = 0;
  std::string ident;        // item_knife, ...
  int text = 0;             // index into inv_name / inv_desc
  std::string sprite_name;  // spr_item_<id>
  int sprite = -1;          // fixed sprite number, -1 when the table gives none
  int size = hipe_small;
};

// The 57 items from data/items.json (read once); null for an unknown id.
const ItemInfo* item_info(int id);
// Reads an item table; a missing or broken file gives an empty table and a
// logged reason.
std::vector<ItemInfo> load_item_table(const std::string& path);


// The player-visible name of an item ("" for an unknown id).
std::string item_name(int id);

// ---------------------------------------------------------------- cells

// How many slots of a row may hold an item: 8 small, 2 big (the window shows
// only two), 3 craft, none in the quick row.
int item_row_capacity(int row);
// Whether item_add into that row would store the item.
bool item_row_has_room(int row);

// Stores the item in the first free slot of the row with the item sound, a
// new "Item received" banner and a save. A full row, a bad row or an unknown
// id stores nothing and makes no sound, banner or save: returns false.
bool item_add(int item_id, int row, int sprite, int size);
// The same without sound and banner.
bool item_add_woeffect(int item_id, int row, int sprite, int size);

// Empties that cell and saves. Quick-cell links to it stay.
void item_delete(int slot, int row);
// Empties every cell of the small row that holds the id; links stay.
void item_delete_id(int item_id);

// Whether the item in hand (the selected quick cell's linked cell) is item_id.
bool item_used(int item_id);
// Consumes the item in hand: empties its cell, drops that link and the
// selection. Does nothing with nothing in hand.
void item_used_delete();

// Saves the run and sends a picture of the item flying to the inventory
// button from (x, y).
void create_item_effect(double x, double y, int sprite);

// ---------------------------------------------------------------- crafting

struct RecipeEffect {
  enum When { before, after_result, after_inputs } when = after_inputs;
  enum Kind { set_flag, give_item } kind = set_flag;
  int group = 0, index = 0;  // set_flag: ctr.condition[group][index] = value
  double value = 0;
  int id = 0, row = 0, sprite = -1, size = 0;  // give_item: item_add(...)
};

struct Recipe {
  int number = 0;
  int a = 0, b = 0;  // inputs, either order
  int result = 0, sprite = -1, size = 0;
  std::vector<RecipeEffect> effects;
};

struct RecipeBook {
  std::vector<Recipe> recipes;
  int mismatch_message = kCantCraftMessage;
};

// data/recipes.json, read once.
const RecipeBook& recipe_book();
// Reads a recipe file; a missing or broken file, or a broken entry, is logged
// and left out.
RecipeBook load_recipe_book(const std::string& path);
// The first recipe made of the two items, either order; null for none.
const Recipe* recipe_find(int a, int b);

// Whether the pair now in the craft inputs would craft: both inputs filled,
// the output empty, a recipe for them, and room for anything it gives back.
bool craft_ready();
// The recipe check the output cell runs every frame while both inputs hold
// an item: crafts when craft_ready(). Returns whether it crafted.
bool item_craft();
// Sends each craft input home (row 0 small, row 2 big) without effects; an
// input whose home row is full stays in its cell. Returns how many stayed.
int craft_send_home();
// The window's handling of a pair that makes nothing, once a frame while the
// window is open: after 20 frames the cannot-craft message (once per pair),
// then, once no dialog owns input, the inputs go home. The two counters live
// on the window.
void craft_wait_step(double& timer_cantcraft, int& cantcraft_switch);

}  // namespace ond
