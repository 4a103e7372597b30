/*
 * Keeps the controller's item cells and the rules for changing them. Both ways of adding go
 * through store_item, which picks row, slot and picture; item_add then brings sound and banner on
 * top, and each change that succeeds is saved. Item and recipe tables are read from JSON at first
 * use and kept for the rest of the run. Crafting is built from the same adds and deletes:
 * craft_ready decides, item_craft carries it out, and craft_wait_step deals with pairs that make
 * nothing by sending them home.
 */
#include "ui/items.h"

#include <algorithm>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "text/txt.h"
#include "ui/item_banner.h"
#include "ui/item_effect.h"

namespace ond {

namespace {

std::string data_file(const std::string& name) {
  std::string dir = options().data_dir;
  if (dir.empty()) dir = default_data_dir();
  return dir + "/" + name;
}

bool read_json(const std::string& path, nlohmann::json& out) {
  std::ifstream f(path);
  if (!f) {
    log_error("cannot open " + path);
    return false;
  }
  // The last argument turns parse exceptions off; broken text comes back as a discarded value,
  // which the next test catches.
  out = nlohmann::json::parse(f, nullptr, false);
  if (out.is_discarded() || !out.is_object()) {
    log_error(path + " is not a JSON object");
    return false;
  }
  return true;
}

bool valid_id(int id) { return id >= 1 && id <= kItemCount; }

bool valid_cell(int slot, int row) { return row >= 0 && row < 4 && slot >= 0 && slot < 8; }

// Does not check its indexes; callers test them with valid_cell first. The arrays go row first,
// while the functions here take the slot first.
void clear_cell(ctr& c, int slot, int row) {
  c.cell_index[row][slot] = 0;
  c.cell_sprite[row][slot] = kEmptyCellSprite;
  c.cell_hipe[row][slot] = 0;
}

// Looks only as far as the row's capacity, so big items use slots 0 and 1 of the eight. The quick
// row has capacity 0 and gives -1, as a full row does.
int first_free_slot(const ctr& c, int row) {
  for (int i = 0; i < item_row_capacity(row); ++i)
    if (c.cell_index[row][i] == 0) return i;
  return -1;
}

// The shared part of both adds; false when nothing was stored. `shown` gets
// the picture stored.
bool store_item(int item_id, int row, int sprite, int size, int* shown = nullptr) {
  ctr* c = CTR_or_null();
  if (!c) return false;
  if (!valid_id(item_id)) {
    log_warn("item_add: no item " + std::to_string(item_id));
    return false;
  }
  // Anything but hipe_big counts as small, so size * 2 below can only be row 0 or row 2. The craft
  // row is not redirected, since items of both sizes may lie there.
  size = size == hipe_big ? hipe_big : hipe_small;
  // A giver that names the wrong home row still lands the item where the
  // window can show it.
  if ((row == inv_row_small || row == inv_row_big) && row != size * 2) {
    log_once("item_row_" + std::to_string(item_id),
             "item " + std::to_string(item_id) + " sent to row " + std::to_string(row) +
                 ", stored in its home row");
    row = size * 2;
  }
  // The row is tested here because it comes unchecked from the caller. Nothing has been written
  // yet, so a failed add leaves the cells as they were.
  const int slot = row >= 0 && row < 4 ? first_free_slot(*c, row) : -1;
  if (slot < 0) return false;
  if (!gfx::sprite_exists(sprite)) sprite = item_default_sprite(item_id);
  c->cell_index[row][slot] = item_id;
  c->cell_sprite[row][slot] = sprite;
  c->cell_hipe[row][slot] = size;
  if (shown) *shown = sprite;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- item table

std::vector<ItemInfo> load_item_table(const std::string& path) {
  std::vector<ItemInfo> out;
  nlohmann::json j;
  if (!read_json(path, j) || !j.contains("items") || !j["items"].is_array()) {
    log_error("item table " + path + " unusable; items fall back to their default pictures");
    return out;
  }
  for (const auto& e : j["items"]) {
    if (!e.is_object()) continue;
    ItemInfo it;
    it.id = e.value("id", 0);
    if (!valid_id(it.id)) {
      log_warn("item table: entry without a valid id skipped");
      continue;
    }
    it.ident = e.value("ident", "");
    it.text = e.value("text", it.id);
    it.sprite_name = e.value("sprite", "spr_item_" + std::to_string(it.id));
    // Only a whole number is taken as a fixed sprite; a missing or other value leaves -1.
    it.sprite = e.contains("number") && e["number"].is_number_integer() ? e["number"].get<int>() : -1;
    it.size = e.value("size", 0) == 1 ? hipe_big : hipe_small;
    out.push_back(it);
  }
  return out;
}

const ItemInfo* item_info(int id) {
  // Loaded at the first call and never changed afterwards, so the pointers handed out stay valid.
  // A failed load is not tried again: the table then stays empty for the whole run.
  static const std::vector<ItemInfo> table = load_item_table(data_file("items.json"));
  for (const ItemInfo& it : table)
    if (it.id == id) return &it;
  return nullptr;
}

std::string item_name(int id) {
  txt* t = TXT_or_null();
  if (!t || !valid_id(id)) return "";
  const ItemInfo* info = item_info(id);
  // An item the table lacks uses its own id as the text index, so names still show when the table
  // could not be read.
  return t->get("inv_name", info ? info->text : id);
}

// ---------------------------------------------------------------- cells

int item_row_capacity(int row) {
  switch (row) {
    case inv_row_small: return 8;
    case inv_row_big: return 2;
    case inv_row_craft: return 3;
    default: return 0;
  }
}

bool item_row_has_room(int row) {
  ctr* c = CTR_or_null();
  return c && row >= 0 && row < 4 && first_free_slot(*c, row) >= 0;
}

bool item_add(int item_id, int row, int sprite, int size) {
  // Receives the picture really stored, so the banner shows the default one when the given sprite
  // does not exist.
  int shown = sprite;
  if (!store_item(item_id, row, sprite, size, &shown)) return false;
  sfx_audio_play(kItemSound, 1);
  show_item_banner(item_id, shown);
  game_ini_save();
  return true;
}

namespace {
// The core's rewards give items through item_add.
const bool kGiverSet = (set_item_giver(&item_add), true);
}  // namespace

bool item_add_woeffect(int item_id, int row, int sprite, int size) {
  if (!store_item(item_id, row, sprite, size)) return false;
  game_ini_save();
  return true;
}

void item_delete(int slot, int row) {
  ctr* c = CTR_or_null();
  if (!c) return;
  if (!valid_cell(slot, row)) {
    log_warn("item_delete: no cell " + std::to_string(slot) + "," + std::to_string(row));
    return;
  }
  clear_cell(*c, slot, row);
  game_ini_save();
}

void item_delete_id(int item_id) {
  ctr* c = CTR_or_null();
  // Empty cells hold 0, so an id of 0 would match each of them and save for nothing.
  if (!c || item_id == 0) return;
  for (int i = 0; i < 8; ++i)
    if (c->cell_index[0][i] == item_id) item_delete(i, 0);
}

bool item_used(int item_id) {
  ctr* c = CTR_or_null();
  if (!c) return false;
  const int q = c->choosed_follow_cell;
  if (q < 0 || q > 3) return false;
  const int slot = c->cell_follow_index[q], row = c->cell_follow_type[q];
  // A dropped link holds -1 and fails valid_cell before the array is read. A link to a cell that
  // was emptied finds 0 there, which is no item's id.
  return valid_cell(slot, row) && c->cell_index[row][slot] == item_id;
}

void item_used_delete() {
  ctr* c = CTR_or_null();
  if (!c) return;
  const int q = c->choosed_follow_cell;
  if (q < 0 || q > 3) return;
  // Copied before the link is cleared, since the cell is emptied only afterwards. In that order
  // the save made by item_delete already has the link and the selection gone; with no valid cell
  // the save is made here.
  const int slot = c->cell_follow_index[q], row = c->cell_follow_type[q];
  c->cell_follow_index[q] = -1;
  c->cell_follow_type[q] = -1;
  c->choosed_follow_cell = -1;
  if (valid_cell(slot, row))
    item_delete(slot, row);
  else
    game_ini_save();
}

void create_item_effect(double x, double y, int sprite) {
  game_ini_save();
  Instance* e = engine().instance_create(x, y, -100, "obj_eff_item");
  // Set after instance_create returns, so the effect's create cannot use the picture.
  if (e) e->sprite_index = sprite;
}

// ---------------------------------------------------------------- crafting

namespace {

// Fills out and returns whether the entry is usable; on false, out may be half filled and must be
// dropped. An entry with both set and give counts as a set.
bool parse_effect(const nlohmann::json& e, RecipeEffect& out) {
  const std::string when = e.value("when", "");
  if (when == "before") out.when = RecipeEffect::before;
  else if (when == "after_result") out.when = RecipeEffect::after_result;
  else if (when == "after_inputs") out.when = RecipeEffect::after_inputs;
  else return false;
  if (e.contains("set") && e["set"].is_object()) {
    const auto& s = e["set"];
    out.kind = RecipeEffect::set_flag;
    out.group = s.value("group", -1);
    out.index = s.value("index", -1);
    out.value = s.value("value", 0.0);
    // This range check is what lets apply_effects index the condition arrays without testing
    // again.
    return out.group >= 0 && out.group < 5 && out.index >= 0 &&
           out.index < ctr::kConditionSize[out.group];
  }
  if (e.contains("give") && e["give"].is_object()) {
    const auto& g = e["give"];
    out.kind = RecipeEffect::give_item;
    out.id = g.value("id", 0);
    out.size = g.value("size", 0) == 1 ? hipe_big : hipe_small;
    // Without a row the item goes to its home: size 1 gives row 2, size 0 gives row 0. Other rows
    // are refused, so a gift can never take a craft cell.
    out.row = g.value("row", out.size * 2);
    out.sprite = g.value("sprite", -1);
    return valid_id(out.id) && (out.row == 0 || out.row == 2);
  }
  return false;
}

// Runs the effects of one stage in the order of the recipe file. item_craft calls it once for each
// of the three stages.
void apply_effects(const Recipe& r, RecipeEffect::When when) {
  ctr& c = CTR();
  for (const RecipeEffect& e : r.effects) {
    if (e.when != when) continue;
    if (e.kind == RecipeEffect::set_flag)
      c.condition[e.group][e.index] = e.value;
    else
      item_add(e.id, e.row, e.sprite, e.size);
  }
}

}  // namespace

RecipeBook load_recipe_book(const std::string& path) {
  RecipeBook book;
  nlohmann::json j;
  if (!read_json(path, j) || !j.contains("recipes") || !j["recipes"].is_array()) {
    log_error("recipe table " + path + " unusable; nothing can be crafted");
    return book;
  }
  book.mismatch_message = j.value("mismatch_message", kCantCraftMessage);
  for (const auto& e : j["recipes"]) {
    Recipe r;
    bool ok = e.is_object() && e.contains("inputs") && e["inputs"].is_array() &&
              e["inputs"].size() == 2 && e.contains("output") && e["output"].is_object();
    if (ok) {
      r.number = e.value("n", 0);
      r.a = e["inputs"][0].is_number_integer() ? e["inputs"][0].get<int>() : 0;
      r.b = e["inputs"][1].is_number_integer() ? e["inputs"][1].get<int>() : 0;
      const auto& o = e["output"];
      r.result = o.value("id", 0);
      r.sprite = o.value("sprite", -1);
      r.size = o.value("size", 0) == 1 ? hipe_big : hipe_small;
      ok = valid_id(r.a) && valid_id(r.b) && valid_id(r.result);
      if (ok && e.contains("effects") && e["effects"].is_array())
        for (const auto& fx : e["effects"]) {
          RecipeEffect eff;
          if (!parse_effect(fx, eff)) {
            // One bad effect rejects the whole recipe, so no pair can craft with part of its
            // effects lost.
            ok = false;
            break;
          }
          r.effects.push_back(eff);
        }
    }
    if (!ok) {
      log_error("recipe table " + path + ": broken recipe " + e.dump() + " left out");
      continue;
    }
    book.recipes.push_back(r);
  }
  return book;
}

const RecipeBook& recipe_book() {
  static const RecipeBook book = load_recipe_book(data_file("recipes.json"));
  return book;
}

// If two recipes share a pair, the earlier one in the file wins. The pointer leads into the kept
// book and stays valid.
const Recipe* recipe_find(int a, int b) {
  for (const Recipe& r : recipe_book().recipes)
    if ((r.a == a && r.b == b) || (r.a == b && r.b == a)) return &r;
  return nullptr;
}

bool craft_ready() {
  ctr* c = CTR_or_null();
  if (!c) return false;
  const auto& craft = c->cell_index[inv_row_craft];
  // The filled output is tested first: until the player takes the last result away, a new pair
  // waits.
  if (craft[2] != 0 || craft[0] == 0 || craft[1] == 0) return false;
  const Recipe* r = recipe_find(craft[0], craft[1]);
  if (!r) return false;
  // Whatever the recipe hands back must have somewhere to go, or the pair
  // does not combine.
  for (const RecipeEffect& e : r->effects)
    if (e.kind == RecipeEffect::give_item && !item_row_has_room(e.row)) return false;
  return true;
}

bool item_craft() {
  if (!craft_ready()) return false;
  ctr& c = CTR();
  // The recipe must be fetched while both inputs are still in their cells. The pointer cannot be
  // null here, as craft_ready has just found the same pair.
  const Recipe r = *recipe_find(c.cell_index[3][0], c.cell_index[3][1]);
  // Saved once, as a whole: no save holds the result beside its inputs.
  SaveBatch batch;
  apply_effects(r, RecipeEffect::before);
  // Inputs still fill slots 0 and 1, so the first free craft slot is 2, the output. Deleting them
  // earlier would put the result into an input cell.
  item_add(r.result, inv_row_craft, r.sprite, r.size);
  apply_effects(r, RecipeEffect::after_result);
  item_delete(0, inv_row_craft);
  item_delete(1, inv_row_craft);
  apply_effects(r, RecipeEffect::after_inputs);
  // The flags set last go into the save too.
  game_ini_save();
  return true;
}

// Handles slots 0 and 1 only; a result in slot 2 is left where it is.
int craft_send_home() {
  ctr* c = CTR_or_null();
  if (!c) return 0;
  int stayed = 0;
  for (int slot = 0; slot < 2; ++slot) {
    const int id = c->cell_index[3][slot];
    if (id == 0) continue;
    const int size = c->cell_hipe[3][slot] == hipe_big ? hipe_big : hipe_small;
    // Stored at home first and removed from the craft cell after, so an item with no room at home
    // is not lost.
    if (item_add_woeffect(id, size * 2, c->cell_sprite[3][slot], size))
      item_delete(slot, inv_row_craft);
    else
      ++stayed;
  }
  return stayed;
}

// Goes through three stages: the timer fills, the message is shown and cant_craft marks it as
// shown, then the switch sends the inputs back. The mark lives on the controller, the timer and
// the switch with the caller.
void craft_wait_step(double& timer_cantcraft, int& cantcraft_switch) {
  ctr* c = CTR_or_null();
  if (!c) return;
  const auto& craft = c->cell_index[inv_row_craft];
  // A pair that combines now (say, after a small cell was freed for the
  // knife) is left to item_craft, even if it was refused before.
  if (craft[0] == 0 || craft[1] == 0 || craft_ready()) {
    c->cant_craft = 0;
    timer_cantcraft = 0;
    cantcraft_switch = 0;
    return;
  }
  if (craft[2] == 0) {
    // Twenty frames of tenths; the comparison allows for their rounding.
    if (timer_cantcraft < 2 - 1e-9) {
      // At factor 1 twenty calls bring the timer to 2, and the message comes on the call after
      // that. The min keeps a large factor from running past 2.
      timer_cantcraft = std::min(2.0, timer_cantcraft + 0.1 * c->c);
    } else if (c->cant_craft == 0) {
      c->cant_craft = 1;
      create_asker(recipe_book().mismatch_message);
      game_ini_save();
    }
  }
  // While layer 10 holds the input the pair stays in place.
  if (c->cant_craft == 1 && c->clickable_layer != 10) cantcraft_switch = 1;
  // The switch stays on, so with both home rows full this is tried again each frame until a cell
  // frees up. As soon as one input has left, the next call takes the reset branch above, and an
  // input that found no room stays in its craft cell.
  if (cantcraft_switch == 1) craft_send_home();
}

}  // namespace ond
