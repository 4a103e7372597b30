// The inventory scripts driven through the real game: adding and removing
// items, the item in hand, every crafting recipe, the "Item received"
// banners, the flying item, the data tables and the item pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/sound.h"
#include "tests/harness.h"
#include "text/txt.h"
#include "ui/hud.h"
#include "ui/item_banner.h"
#include "ui/item_effect.h"
#include "ui/items.h"

using namespace ond;
using ondtest::Game;
namespace fs = std::filesystem;

namespace {

// A level-1 room with nothing in it, an empty inventory and no sound playing.
void stand_in_play_room(Game& g, const std::string& room = "rm_ch2_2") {
  // The room id and level are set before the jump, so the room's objects are created with these
  // values already in place.
  ctr& c = CTR();
  c.currentGlava = 0;
  c.currentLevel = 1;
  g.e().room_goto(room);
  g.frames(1);
  // A failed ASSERT in a void helper returns from the helper alone. The calling test goes on, so
  // later failures in the same test may just follow from this one.
  ASSERT_EQ(g.room(), room);
  inventory_reset(c);
  // The first small cell is emptied by hand after the reset, index and picture together, so that
  // tests can count on slot 0 of row 0 being free.
  c.cell_index[0][0] = 0;
  c.cell_sprite[0][0] = kEmptyCellSprite;
  c.clickable_layer = 1;  // as while the inventory window is open
  // Silence at the start means that a later is_playing check can be met only by a sound started
  // after this point.
  audio::stop_all();
}

// Puts an item straight into a cell, as the window's drag and drop would.
void put(int row, int slot, int id) {
  // Writes the three arrays of a cell directly and so bypasses item_add: no free-slot search, no
  // check of the row, no sound, banner or save. Row comes first here, while item_delete takes the
  // slot first.
  ctr& c = CTR();
  const ItemInfo* info = item_info(id);
  ASSERT_NE(info, nullptr) << "item " << id;
  c.cell_index[row][slot] = id;
  // A negative sprite number in the table means the item has none of its own there, so the picture
  // is looked up by name instead.
  c.cell_sprite[row][slot] = info->sprite >= 0 ? info->sprite : gfx::sprite_find(info->sprite_name);
  c.cell_hipe[row][slot] = info->size;
}

// Fills a row's first n slots with copies of one item.
void fill(int row, int n, int id) {
  // With n at 0 the loop does nothing, which the case tables use to say that a row stays empty.
  // Slots are filled from the left, so fill(0, 8, 1) occupies slots 0 to 7.
  for (int i = 0; i < n; ++i) put(row, i, id);
}

int banners(Game& g) { return g.e().count<obj_showItem>(); }

// One run value from savedata.ini, as the game would read it back.
double saved(const std::string& section, const std::string& key) {
  ini::ini_open("savedata.ini");
  // The default of -999 is a value no test expects, so a missing file or key fails the comparison
  // instead of passing for an empty cell, which is stored as 0.
  double v = ini::ini_read_real(section, key, -999);
  ini::ini_close();
  return v;
}
double saved_cell(int row, int slot) {
  // The key has no closing bracket: slot 1 of row 0 is read as "cell_index[0,1". The spelling must
  // match the one in the save exactly, and it differs from the condition keys, which do close the
  // bracket.
  return saved("section2", "cell_index[" + std::to_string(row) + "," + std::to_string(slot));
}

// Deleting the file first turns save_written into a test of what happened since: if the file
// exists again, something has saved in between.
void forget_save() { files::file_delete("savedata.ini"); }
bool save_written() { return files::file_exists("savedata.ini"); }

// A screenshot read back once, to look at many pixels cheaply.
class Shot {
 public:
  // If the screenshot, the loading or the conversion fails, img_ stays null. Tests must therefore
  // assert ok() first, because rgb would report plain black and a check for darkness would pass on
  // no picture at all.
  Shot(Game& g, const std::string& path) {
    if (!g.screenshot(path)) return;
    if (SDL_Surface* raw = IMG_Load(path.c_str())) {
      // Converting to RGBA32 fixes the byte order in memory to red, green, blue, alpha on every
      // platform, whatever format the file was loaded in. rgb depends on this when it reads bytes
      // 0 to 2.
      img_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Shot() {
    if (img_) SDL_FreeSurface(img_);
  }
  // The object owns the surface and frees it in its destructor, so a copy would free the same
  // surface twice.
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;
  bool ok() const { return img_ != nullptr; }
  // Red, green and blue of one pixel; black outside the frame.
  void rgb(int x, int y, int& r, int& g, int& b) const {
    r = g = b = 0;
    if (!img_ || x < 0 || y < 0 || x >= img_->w || y >= img_->h) return;
    // The row offset uses pitch, which is in bytes and may include padding, while the column
    // offset is 4 bytes per pixel. Pixel (10, 2) is at 2 * pitch + 40.
    const Uint8* p = static_cast<const Uint8*>(img_->pixels) + y * img_->pitch + x * 4;
    r = p[0];
    g = p[1];
    b = p[2];
  }
  // The result runs from 0 for black to 765 for white, so a limit of 60 means about 20 per
  // channel.
  int sum(int x, int y) const {
    int r, g, b;
    rgb(x, y, r, g, b);
    return r + g + b;
  }
  bool white(int x, int y) const {
    int r, g, b;
    rgb(x, y, r, g, b);
    return r > 200 && g > 200 && b > 200;
  }

 private:
  SDL_Surface* img_ = nullptr;
};

// Returns the button whose type is 0, or null when there is none. If several match, the last one
// visited wins, as the search does not stop at the first.
obj_Asker_Button* ok_button(Game& g) {
  obj_Asker_Button* b = nullptr;
  g.e().with<obj_Asker_Button>([&](obj_Asker_Button& x) {
    if (x.type == 0) b = &x;
  });
  return b;
}

}  // namespace

// ------------------------------------------------------------------ data

TEST(ItemsData, EveryItemHasItsSizeNameAndPicture) {
  Game g;
  // Collects the identifiers seen so far. insert reports false in its second member when the
  // identifier is already there, which is how a duplicate is caught.
  std::set<std::string> idents;
  for (int id = 1; id <= kItemCount; ++id) {
    SCOPED_TRACE("item " + std::to_string(id));
    const ItemInfo* it = item_info(id);
    ASSERT_NE(it, nullptr);
    EXPECT_TRUE(idents.insert(it->ident).second) << "identifier used twice: " << it->ident;
    EXPECT_FALSE(item_name(id).empty());
    const int spr = gfx::sprite_find(it->sprite_name);
    ASSERT_GE(spr, 0) << it->sprite_name << " is not in the sprite table";
    // A table entry may leave its number negative and rely on the name alone. Where a number is
    // given, it must lead to the same sprite as the name, or an item would change its picture
    // depending on which one was used.
    if (it->sprite >= 0) EXPECT_EQ(spr, it->sprite) << "the number givers pass";
    EXPECT_EQ(item_default_sprite(id), spr);
    // Big items get a larger picture, as their cells are larger.
    const int want = it->size == hipe_big ? 180 : 120;
    EXPECT_EQ(gfx::sprite_width(spr), want);
    EXPECT_EQ(gfx::sprite_height(spr), want);
  }
  // This list is kept by hand, apart from the table, so that a size changed there by mistake shows
  // up here. A new big item has to be added in both places.
  const std::set<int> big = {4, 5, 6, 7, 15, 20, 21, 50, 51, 52};
  for (int id = 1; id <= kItemCount; ++id)
    EXPECT_EQ(item_info(id)->size, big.count(id) ? hipe_big : hipe_small) << "item " << id;
  // Ids start at 1, because 0 marks an empty cell, and 58 lies past the last item. Both must give
  // null, and the name lookup an empty string, rather than read outside the table.
  EXPECT_EQ(item_info(0), nullptr);
  EXPECT_EQ(item_info(58), nullptr);
  EXPECT_EQ(item_name(58), "");
  // A save naming no known picture falls back as before.
  EXPECT_EQ(item_default_sprite(0), kEmptyCellSprite);
  EXPECT_EQ(item_default_sprite(kKnifeItem), kKnifeSprite);
  EXPECT_EQ(item_default_sprite(999), kEmptyCellSprite);
}

TEST(ItemsData, BrokenTablesAreLoggedAndLeftOut) {
  const std::string dir = ondtest::temp_dir("items-data");
  // The text of a case is written as the recipe file and again as the item file. None of the texts
  // holds a usable item list, so the item table must come back empty each time.
  struct Case {
    const char* what;
    const char* text;  // nullptr: no file at all
    size_t recipes;
  } cases[] = {
      {"missing file", nullptr, 0},
      {"not JSON", "{ \"recipes\": [", 0},
      {"no recipe list", "{\"recipes\": 5}", 0},
      {"bad entries left out, good one kept",
       R"({"recipes": [
            {"n": 1, "inputs": [4, 5], "output": {"id": 6, "sprite": 52, "size": 1}},
            {"n": 2, "inputs": [4], "output": {"id": 6}},
            {"n": 3, "inputs": [4, 99], "output": {"id": 6}},
            {"n": 4, "inputs": [4, 5], "output": {"id": 6},
             "effects": [{"when": "later", "set": {"group": 0, "index": 1, "value": 1}}]},
            {"n": 5, "inputs": [4, 5], "output": {"id": 6},
             "effects": [{"when": "before", "set": {"group": 0, "index": 40, "value": 1}}]},
            "junk"]})",
       1},
  };
  // In the last case only recipe 1 survives: 2 has a single input, 3 names item 99, 4 has an
  // unknown "when", 5 points at flag index 40, and the last entry is a string, not an object.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/recipes.json";
    fs::remove(path);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the loader opens the file.
    if (c.text) std::ofstream(path) << c.text;
    RecipeBook book = load_recipe_book(path);
    EXPECT_EQ(book.recipes.size(), c.recipes);
    // Even a book without a single recipe must carry the standard message, since the craft step
    // shows it when a pair makes nothing.
    EXPECT_EQ(book.mismatch_message, kCantCraftMessage);
    if (c.text) std::ofstream(dir + "/items.json") << c.text;
    EXPECT_TRUE(load_item_table(dir + (c.text ? "/items.json" : "/none.json")).empty());
  }
  fs::remove_all(dir);
}

// ------------------------------------------------------------------ adding

TEST(ItemsAdd, StoresInTheFirstFreeSlotWithSoundBannerAndSave) {
  Game g;
  stand_in_play_room(g);
  ctr& c = CTR();
  put(0, 0, kKnifeItem);
  // Slots 0 and 2 are taken, which leaves a gap at 1. The adds below must fill slots 1, 3 and 4 in
  // that order, so each expected slot depends on the calls before it.
  put(0, 2, 3);
  forget_save();
  EXPECT_TRUE(item_add(12, 0, 65, 0));
  EXPECT_EQ(c.cell_index[0][1], 12) << "the gap before the hammer is the first free slot";
  EXPECT_EQ(c.cell_sprite[0][1], 65);
  EXPECT_EQ(c.cell_hipe[0][1], 0);
  EXPECT_TRUE(audio::is_playing(kItemSound));
  ASSERT_EQ(banners(g), 1);
  EXPECT_EQ(g.e().find<obj_showItem>()->index, 12);
  EXPECT_EQ(saved_cell(0, 1), 12);

  // Without effects: no sound, no banner, but saved all the same.
  audio::stop_all();
  forget_save();
  EXPECT_TRUE(item_add_woeffect(13, 0, 67, 0));
  EXPECT_EQ(c.cell_index[0][3], 13);
  EXPECT_FALSE(audio::is_playing(kItemSound));
  // No frame has run since the first add, so its banner is still there. The count staying at 1
  // shows that the second add made none.
  EXPECT_EQ(banners(g), 1);
  EXPECT_EQ(saved_cell(0, 3), 13);

  // A picture that does not exist gives way to the item's own.
  EXPECT_TRUE(item_add_woeffect(14, 0, 987654, 0));
  EXPECT_EQ(c.cell_sprite[0][4], 70);
  // A giver naming the wrong home row still lands the item where it shows.
  EXPECT_TRUE(item_add_woeffect(5, 0, 51, 1));
  // Item 5 is a big one, so its home is row 2 although the caller passed row 0. Slot 5 of the
  // small row, the next free one there, must stay empty.
  EXPECT_EQ(c.cell_index[2][0], 5);
  EXPECT_EQ(c.cell_index[0][5], 0);
}

TEST(ItemsAdd, RefusedItemsLeaveNoTrace) {
  // Each case names what fills the rows beforehand and then the four arguments of the add call, in
  // the order id, row, sprite, size.
  struct Case {
    const char* what;
    int prefill_row, prefill_n, prefill_id;  // prefill_n 0: nothing
    int id, row, sprite, size;
  } cases[] = {
      {"small row full", 0, 8, 3, 12, 0, 65, 0},
      {"both big cells filled", 2, 2, 15, 5, 2, 51, 1},
      {"craft cells filled", 3, 3, 1, 6, 3, 52, 1},
      {"the quick row holds no items", 0, 0, 0, 12, 1, 65, 0},
      {"no such row", 0, 0, 0, 12, 7, 65, 0},
      {"id 0 is no item", 0, 0, 0, 0, 0, 46, 0},
      {"id past the last item", 0, 0, 0, 58, 0, 46, 0},
      {"negative id", 0, 0, 0, -3, 0, 46, 0},
  };
  Game g;
  for (const Case& k : cases) {
    // Both functions must refuse for the same reasons, so each case runs through both, with the
    // room set up afresh in between.
    for (bool effects : {true, false}) {
      SCOPED_TRACE(std::string(k.what) + (effects ? ", item_add" : ", item_add_woeffect"));
      stand_in_play_room(g);
      ctr& c = CTR();
      fill(k.prefill_row, k.prefill_n, k.prefill_id);
      // The whole grid is copied before the call, so that an item landing in any wrong row or slot
      // is noticed, not just one in the row asked for.
      const auto before = c.cell_index;
      const int shown = banners(g);
      // Room is checked only where the row itself is the reason for the refusal. In the cases with
      // a bad id or a missing row there is nothing to say about a full row.
      if (k.prefill_n > 0 || k.row == 1) EXPECT_FALSE(item_row_has_room(k.row));
      forget_save();
      EXPECT_FALSE(effects ? item_add(k.id, k.row, k.sprite, k.size)
                           : item_add_woeffect(k.id, k.row, k.sprite, k.size));
      EXPECT_EQ(c.cell_index, before);
      EXPECT_FALSE(audio::is_playing(kItemSound));
      EXPECT_EQ(banners(g), shown);
      EXPECT_FALSE(save_written());
    }
  }
}

TEST(ItemsAdd, BigItemsGoOnlyWhereTheWindowShowsThem) {
  Game g;
  stand_in_play_room(g);
  ctr& c = CTR();
  EXPECT_TRUE(item_row_has_room(2));
  EXPECT_TRUE(item_add(15, 2, 72, 1));
  // Row 2 takes two items although its array has eight slots, so slots 0 and 1 are now used up.
  // The third add is refused, and slots 2 to 7 must stay 0.
  EXPECT_TRUE(item_add(51, 2, 58, 1));
  EXPECT_FALSE(item_row_has_room(2));
  EXPECT_FALSE(item_add(50, 2, 264, 1));
  EXPECT_EQ(c.cell_index[2][0], 15);
  EXPECT_EQ(c.cell_index[2][1], 51);
  for (int s = 2; s < 8; ++s) EXPECT_EQ(c.cell_index[2][s], 0) << "slot " << s;
  EXPECT_EQ(banners(g), 2);
  // Freeing a cell makes room again.
  item_delete(0, 2);
  EXPECT_TRUE(item_add(50, 2, 264, 1));
  EXPECT_EQ(c.cell_index[2][0], 50);
}

// ------------------------------------------------------------------ in hand

TEST(ItemsInHand, UseDeleteAndLinks) {
  Game g;
  stand_in_play_room(g);
  ctr& c = CTR();
  put(0, 0, kKnifeItem);
  put(0, 3, 13);
  put(2, 1, 7);

  // No quick cell is selected yet, so having the knife in the grid is not enough: item_used asks
  // about the selected item, not about what is owned.
  EXPECT_FALSE(item_used(kKnifeItem)) << "nothing in hand";
  c.cell_follow_index[0] = 3;  // quick cell 0 -> small slot 3
  c.cell_follow_type[0] = 0;
  c.cell_follow_index[2] = 1;  // quick cell 2 -> big slot 1
  c.cell_follow_type[2] = 2;
  c.choosed_follow_cell = 0;
  // The answer is found in steps: the selected quick cell 0 links to slot 3 of row type 0, and
  // cell_index[0][3] holds 13. With quick cell 2 the same path ends at cell_index[2][1], which
  // holds 7.
  EXPECT_TRUE(item_used(13));
  EXPECT_FALSE(item_used(kKnifeItem));
  EXPECT_FALSE(item_used(0)) << "an empty cell is no item in hand";
  c.choosed_follow_cell = 2;
  EXPECT_TRUE(item_used(7));

  // Removing a cell's item keeps the link on the cell; it now offers nothing.
  forget_save();
  // The slot comes first and the row second, so this empties slot 1 of row 2, the cell that put(2,
  // 1, 7) filled.
  item_delete(1, 2);
  EXPECT_EQ(c.cell_index[2][1], 0);
  EXPECT_EQ(c.cell_sprite[2][1], kEmptyCellSprite);
  EXPECT_EQ(c.cell_follow_index[2], 1);
  EXPECT_EQ(c.cell_follow_type[2], 2);
  EXPECT_EQ(c.choosed_follow_cell, 2);
  EXPECT_FALSE(item_used(7));
  EXPECT_TRUE(save_written());
  forget_save();
  item_delete(1, 2);  // already empty: stays empty, still saves
  EXPECT_EQ(c.cell_index[2][1], 0);
  EXPECT_TRUE(save_written());

  // Consuming the item in hand clears its cell, its link and the selection,
  // and no other link.
  c.choosed_follow_cell = 0;
  forget_save();
  // The selection still points to quick cell 0, which links to slot 3 of the small row. All three
  // parts must be cleared together, or the quick cell would offer whatever item lands in that slot
  // next.
  item_used_delete();
  EXPECT_EQ(c.cell_index[0][3], 0);
  EXPECT_EQ(c.cell_follow_index[0], -1);
  EXPECT_EQ(c.cell_follow_type[0], -1);
  EXPECT_EQ(c.choosed_follow_cell, -1);
  EXPECT_EQ(c.cell_follow_index[2], 1);
  EXPECT_EQ(c.cell_index[0][0], kKnifeItem);
  EXPECT_EQ(saved_cell(0, 3), 0);
  EXPECT_EQ(saved("section2", "choosed_follow_cell"), -1);

  // With nothing in hand it changes nothing.
  const auto cells = c.cell_index;
  item_used_delete();
  EXPECT_EQ(c.cell_index, cells);

  // Bad cells are refused without harm.
  for (auto [slot, row] : {std::pair{8, 0}, {-1, 0}, {0, 4}, {0, -1}}) item_delete(slot, row);
  // The four pairs are one step outside the valid range on each side, slots 8 and -1 and rows 4
  // and -1. Comparing the whole grid shows that no neighbouring cell was written either.
  EXPECT_EQ(c.cell_index, cells);
}

TEST(ItemsInHand, RemovalByIdClearsEverySmallCopyAndKeepsLinks) {
  Game g;
  stand_in_play_room(g);
  ctr& c = CTR();
  put(0, 1, 38);
  put(0, 5, 38);
  // A copy in a craft cell, to show that removal by id does not reach into the crafting row.
  put(3, 0, 38);
  put(0, 2, 41);
  c.cell_follow_index[1] = 5;
  c.cell_follow_type[1] = 0;
  item_delete_id(38);
  EXPECT_EQ(c.cell_index[0][1], 0);
  EXPECT_EQ(c.cell_index[0][5], 0);
  EXPECT_EQ(c.cell_index[3][0], 38) << "only the small row is searched";
  EXPECT_EQ(c.cell_index[0][2], 41);
  EXPECT_EQ(c.cell_follow_index[1], 5);
}

// ------------------------------------------------------------------ crafting

namespace {

// One story flag, condition[group][index], with the value it must hold after the craft.
struct Flag {
  int group, index;
  double value;
};

// One expected craft: recipe number, the two input ids, then id, picture and size class of the
// result, and the flags it sets. An empty list of flags means the recipe must leave them alone.
struct RecipeCase {
  int n, a, b;
  int result, sprite, size;
  std::vector<Flag> sets;
};

// The table repeats the recipes by hand instead of reading them from the data file, so a wrong
// edit to that file fails the test. A recipe added there needs a row here too.
const RecipeCase kRecipes[] = {
    {1, 4, 5, 6, 52, 1, {}},
    {2, 6, 1, 7, 53, 1, {}},
    {3, 7, 16, 5, 51, 1, {}},
    {4, 14, 17, 19, 77, 0, {}},
    {5, 18, 5, 20, 78, 1, {}},
    {6, 20, 19, 21, 79, 1, {{0, 15, 1}}},
    {7, 27, 28, 29, 81, 0, {}},
    {8, 30, 26, 33, 83, 0, {}},
    {9, 35, 8, 30, 94, 0, {}},
    {10, 38, 41, 45, 89, 0, {}},
    {11, 45, 42, 46, 269, 0, {}},
    {12, 46, 43, 47, 268, 0, {{2, 14, 0}, {2, 9, 1}}},
    {13, 41, 43, 48, 255, 0, {}},
    {14, 45, 43, 49, 262, 0, {}},
    {15, 38, 48, 49, 262, 0, {}},
    {16, 49, 42, 47, 268, 0, {{2, 14, 0}, {2, 9, 1}}},
};

std::string flag_key(const Flag& f) {
  return "condition[" + std::to_string(f.group) + "," + std::to_string(f.index) + "]";
}

// Runs the window's per-frame craft duties: its step, then the output cell's
// end step, for n frames.
void window_frames(Game& g, int n, double& timer, int& sw) {
  // The order matters: the wait step runs before the craft attempt, and the frame comes last. The
  // caller owns timer and sw, so the countdown carries on from one call to the next, and 20 frames
  // followed by 1 count as 21.
  for (int i = 0; i < n; ++i) {
    craft_wait_step(timer, sw);
    const auto& craft = CTR().cell_index[3];
    // Crafting is tried only with both input cells filled, and its result is ignored here, because
    // a refusal is a normal outcome that the wait step deals with.
    if (craft[0] != 0 && craft[1] != 0) item_craft();
    g.frames(1);
  }
}

}  // namespace

TEST(ItemsCraft, EveryRecipeInEitherOrder) {
  Game g;
  // An equal count, together with the loop below, means that no recipe in the game's data goes
  // untested.
  ASSERT_EQ(recipe_book().recipes.size(), std::size(kRecipes));
  for (const RecipeCase& r : kRecipes) {
    for (bool swapped : {false, true}) {
      SCOPED_TRACE("recipe " + std::to_string(r.n) + (swapped ? ", inputs swapped" : ""));
      stand_in_play_room(g);
      ctr& c = CTR();
      // The starting value must not be 0, so that recipes 12 and 16, which set this flag to 0, can
      // be told apart from the others, which must leave it at 3.
      c.condition[2][14] = 3;  // torch parts picked up
      put(3, 0, swapped ? r.b : r.a);
      put(3, 1, swapped ? r.a : r.b);
      const int shown = banners(g);
      forget_save();
      EXPECT_TRUE(craft_ready());
      ASSERT_TRUE(item_craft());
      EXPECT_EQ(c.cell_index[3][2], r.result);
      EXPECT_EQ(c.cell_sprite[3][2], r.sprite);
      EXPECT_EQ(c.cell_hipe[3][2], r.size) << "the output keeps the result's size class";
      EXPECT_EQ(c.cell_index[3][0], 0);
      EXPECT_EQ(c.cell_index[3][1], 0);
      EXPECT_EQ(c.cell_sprite[3][0], kEmptyCellSprite);
      for (const Flag& f : r.sets) {
        EXPECT_EQ(c.condition[f.group][f.index], f.value) << flag_key(f);
        // Flags of group 0 are saved under section3 and the others used here, all of group 2,
        // under section4.
        EXPECT_EQ(saved(f.group == 0 ? "section3" : "section4", flag_key(f)), f.value)
            << flag_key(f) << " is in the save";
      }
      if (r.sets.empty()) EXPECT_EQ(c.condition[2][14], 3) << "no flag of another recipe";
      EXPECT_EQ(saved_cell(3, 2), r.result);
      // Recipe 9 uses the knife but hands it back to the small row. That is why slot 0 holds it
      // afterwards and a second banner appears beside the one for the result.
      const bool knife_back = r.n == 9;
      EXPECT_EQ(c.cell_index[0][0], knife_back ? kKnifeItem : 0);
      EXPECT_EQ(banners(g), shown + (knife_back ? 2 : 1));
      // Crafted once: the output now blocks the same call.
      EXPECT_FALSE(item_craft());
    }
  }
}

// Several changes of one step go to the disk as one save, made at the end of
// the outermost batch; a batch in which nothing asked for a save writes none.
TEST(ItemsSave, ABatchSavesOnceAtItsEndWithTheLatestState) {
  Game g;
  for (bool asked : {true, false}) {
    SCOPED_TRACE(asked ? "saves asked" : "no save asked");
    stand_in_play_room(g);
    forget_save();
    {
      SaveBatch outer;
      put(0, 0, 30);
      {
        SaveBatch inner;
        // A request in the inner batch must outlive that batch: closing it writes nothing while
        // the outer one is still open.
        if (asked) game_ini_save();
        put(0, 1, 31);
      }
      EXPECT_FALSE(save_written()) << "written before the outer batch ended";
      if (asked) game_ini_save();
      // This change comes after the last request, yet slot 2 must be saved as 32. The batch writes
      // the state as it is at its end, not as it was when the save was asked for.
      put(0, 2, 32);
    }
    EXPECT_EQ(save_written(), asked);
    if (!asked) continue;
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(saved_cell(0, slot), 30 + slot) << "slot " << slot;
    // Out of any batch a save goes at once again.
    forget_save();
    game_ini_save();
    EXPECT_TRUE(save_written());
  }
}

TEST(ItemsCraft, AFilledOutputHoldsTheRecipeBack) {
  Game g;
  stand_in_play_room(g);
  ctr& c = CTR();
  put(3, 0, 4);
  put(3, 1, 5);
  // The output cell already holds an item, so the valid pair 4 and 5 has to wait instead of
  // overwriting it.
  put(3, 2, 29);
  double timer = 0;
  int sw = 0;
  // Forty frames are well beyond the 21 after which a hopeless pair gets its message, so a message
  // wrongly given to a waiting pair would have appeared by now.
  window_frames(g, 40, timer, sw);
  EXPECT_EQ(c.cell_index[3][0], 4);
  EXPECT_EQ(c.cell_index[3][1], 5);
  EXPECT_EQ(c.cell_index[3][2], 29);
  EXPECT_EQ(g.e().count<obj_Asker>(), 0) << "a waiting pair gets no message";
  item_delete(2, 3);  // the player drags the battery out
  window_frames(g, 1, timer, sw);
  EXPECT_EQ(c.cell_index[3][2], 6);
  EXPECT_EQ(c.cell_index[3][0], 0);
}

TEST(ItemsCraft, APairThatMakesNothingIsToldOnceThenGoesHome) {
  // The last two fields tell whether each input is still in its craft cell at the end. An input
  // that may not stay must turn up in its home row.
  struct Case {
    const char* what;
    int a, b;
    int fill_row, fill_n;  // a full home row keeps its input in the craft cell
    bool a_stays, b_stays;
  } cases[] = {
      {"small and big, both rows free", 3, 15, 0, 0, false, false},
      {"small row full", 3, 15, 0, 8, true, false},
      {"big row full", 3, 15, 2, 2, false, true},
      // The shoes and the knife make laces only while the knife has a cell
      // to go back to.
      {"recipe 9 with the small row full", 35, 8, 0, 8, true, true},
  };
  Game g;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    stand_in_play_room(g);
    ctr& c = CTR();
    // Row 2 is filled with big item 51 and the small row with small item 1, so the fillers fit
    // their row and differ from the items under test.
    fill(k.fill_row, k.fill_n, k.fill_row == 2 ? 51 : 1);
    put(3, 0, k.a);
    put(3, 1, k.b);
    double timer = 0;
    int sw = 0;
    // One frame short of the limit, to pin the message to exactly the 21st frame with the single
    // step that follows.
    window_frames(g, 20, timer, sw);
    EXPECT_EQ(g.e().count<obj_Asker>(), 0) << "no message in the first 20 frames";
    forget_save();
    window_frames(g, 1, timer, sw);
    ASSERT_EQ(g.e().count<obj_Asker>(), 1) << "the message comes on the 21st frame";
    EXPECT_EQ(g.e().find<obj_Asker>()->myText, ask_text(kCantCraftMessage));
    EXPECT_EQ(c.cant_craft, 1);
    EXPECT_TRUE(save_written());
    window_frames(g, 30, timer, sw);
    EXPECT_EQ(c.cell_index[3][0], k.a) << "nothing moves while the message is open";
    EXPECT_EQ(c.cell_index[3][1], k.b);

    obj_Asker_Button* ok = ok_button(g);
    ASSERT_NE(ok, nullptr);
    g.tap(ok->px, ok->py);
    // The box needs some frames to close. The bound of 60 turns a box that stays open into a
    // failed assertion instead of an endless loop.
    for (int i = 0; i < 60 && g.e().count<obj_Asker>() > 0; ++i) g.frames(1);
    ASSERT_EQ(g.e().count<obj_Asker>(), 0);
    // Puts the click layer back to that of an open inventory window, so the following frames run
    // as they would for a player who stayed in it.
    c.clickable_layer = 1;
    window_frames(g, 40, timer, sw);
    EXPECT_EQ(c.cell_index[3][0], k.a_stays ? k.a : 0);
    EXPECT_EQ(c.cell_index[3][1], k.b_stays ? k.b : 0);
    EXPECT_EQ(c.cell_index[3][2], 0) << "nothing was crafted";
    EXPECT_EQ(g.e().count<obj_Asker>(), 0) << "the message is not shown twice";
    auto home_has = [&](int id) {
      // The home row is the size class times 2: small items have size 0 and go to row 0, big ones
      // have size 1 and go to row 2.
      const int row = item_info(id)->size * 2;
      for (int s = 0; s < 8; ++s)
        if (c.cell_index[row][s] == id) return true;
      return false;
    };
    if (!k.a_stays) EXPECT_TRUE(home_has(k.a));
    if (!k.b_stays) EXPECT_TRUE(home_has(k.b));
  }
}

TEST(ItemsCraft, RecipeNineCraftsOnceTheKnifeHasRoomAgain) {
  Game g;
  stand_in_play_room(g);
  ctr& c = CTR();
  // All eight small cells are taken, so the knife that recipe 9 gives back has no place to go. The
  // craft must then be refused as a whole, with both inputs left in place.
  fill(0, 8, 1);
  put(3, 0, 35);
  put(3, 1, 8);
  EXPECT_FALSE(craft_ready());
  EXPECT_FALSE(item_craft());
  EXPECT_EQ(c.cell_index[3][0], 35);
  EXPECT_EQ(c.cell_index[3][1], 8);

  // Refused once already: the pair still crafts when a small cell frees up.
  c.cant_craft = 1;
  // These values put the window's wait in a state where it has already run, as after an earlier
  // refusal. The craft must depend on the cells alone, not on a fresh countdown.
  double timer = 2;
  int sw = 1;
  // Frees slot 6 of the small row, the one place where the knife can land below.
  item_delete(6, 0);
  window_frames(g, 1, timer, sw);
  EXPECT_EQ(c.cell_index[3][2], 30);
  EXPECT_EQ(c.cell_index[0][6], kKnifeItem);
  EXPECT_EQ(c.cell_index[3][0], 0);
  EXPECT_EQ(c.cell_index[3][1], 0);
  EXPECT_EQ(c.cant_craft, 0);
}

// ------------------------------------------------------------------ banner

TEST(ItemsBanner, NewestOnTopOlderPushedDownThenLeaves) {
  Game g;
  stand_in_play_room(g);
  ASSERT_TRUE(item_add(9, 0, 56, 0));
  g.frames(60);
  obj_showItem* first = g.e().find<obj_showItem>();
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->y, 60, 0.5) << "slid into place under the view's top";
  ASSERT_TRUE(item_add(10, 0, 59, 0));
  ASSERT_EQ(banners(g), 2);
  // Index 1 picks the second banner in order of creation. The pointer first stays valid meanwhile,
  // as its banner lives for about 300 frames.
  obj_showItem* second = g.e().find<obj_showItem>(1);
  EXPECT_EQ(second->index, 10);
  EXPECT_EQ(first->yUpCheck, 45);
  EXPECT_EQ(second->yUpCheck, 0);
  g.frames(90);
  EXPECT_NEAR(second->y, 60, 0.5) << "the newest stands at the top";
  EXPECT_NEAR(first->y - second->y, 45, 0.5) << "the older one 45 px below";
  EXPECT_LT(second->depth, first->depth) << "the newer is drawn over the older";

  // A third pushes both further down.
  ASSERT_TRUE(item_add(11, 0, 63, 0));
  // Counted from the first banner, 60, 90 and 120 frames have now passed, 270 in all. The waits
  // below depend on this sum, so changing one means changing the others.
  g.frames(120);
  obj_showItem* third = g.e().find<obj_showItem>(2);
  ASSERT_NE(third, nullptr);
  EXPECT_NEAR(second->y - third->y, 45, 0.5);
  EXPECT_NEAR(first->y - third->y, 90, 0.5);

  // Each keeps its own clock: the first leaves 300 frames after it came
  // (270 frames have passed) and is gone within about 36 more.
  g.frames(25);
  EXPECT_EQ(banners(g), 3);
  // This is frame 345 for the first banner, past its end at about 336. The second came 60 frames
  // later and is at frame 285, so it must still be there.
  g.frames(50);
  EXPECT_EQ(banners(g), 2);
  EXPECT_EQ(g.e().find<obj_showItem>()->index, 10);
}

TEST(ItemsBanner, DrawsADarkStripWithPictureAndName) {
  Game g;
  stand_in_play_room(g);
  ASSERT_TRUE(item_add(13, 0, 67, 0));
  // Waits until the banner has finished sliding in, so that its position matches the pixels in the
  // picture.
  g.frames(80);
  const std::string dir = ondtest::temp_dir("items-banner");
  Shot shot(g, dir + "/banner.png");
  ASSERT_TRUE(shot.ok());
  obj_showItem* b = g.e().find<obj_showItem>();
  ASSERT_NE(b, nullptr);
  // Over the text line there are white pixels; beyond the text the strip is
  // near black.
  const std::string text = TXT().get("inv_word", 4) + ": " + TXT().get("inv_name", 13);
  // string_width measures with the font in force, so the banner's font has to be selected before
  // the width is taken.
  draw_preset(TXT().mainFont, gfx::c_white, 1, 1, 1);
  // The strip is the text at scale 0.53 plus 46 px of picture and 8 px of gap, halved. A text 200
  // px wide gives 106 + 54 = 160, so half is 80, and the letters run from bx - 26 to bx + 80.
  const int half = int((gfx::string_width(text) * 0.53 + 46 + 8) / 2);
  const int bx = int(b->x), by = int(b->y);
  int white = 0;
  for (int x = bx - half + 54; x < bx + half; ++x)
    for (int y = by - 10; y <= by + 10; ++y) white += shot.white(x, y);
  EXPECT_GT(white, 40) << "the name is written in white";
  EXPECT_LT(shot.sum(bx + half + 5, by + 15), 60) << "the strip is dark";
  // The pass card's picture sits at the strip's left end.
  int lit = 0;
  for (int x = bx - half; x < bx - half + 46; ++x)
    for (int y = by - 15; y <= by + 15; ++y) lit += shot.sum(x, y) > 240;
  EXPECT_GT(lit, 80) << "the item's picture is shown";
  fs::remove_all(dir);
}

// ------------------------------------------------------------------ flying item

TEST(ItemsEffect, FliesIntoTheInventoryButtonAndMakesItPulse) {
  Game g;
  stand_in_play_room(g);
  hud_create();
  g.frames(3);
  obj_UI_inv* button = g.e().find<obj_UI_inv>();
  ASSERT_NE(button, nullptr);
  forget_save();
  create_item_effect(300, 700, 65);
  EXPECT_TRUE(save_written()) << "the pick-up's state is saved at once";
  obj_eff_item* fx = g.e().find<obj_eff_item>();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->depth, -100);
  EXPECT_EQ(fx->sprite_index, 65);
  EXPECT_NEAR(fx->check_ff, std::hypot(button->x - 300, button->y - 700), 1);
  bool pulsed = false, dipped = false;
  // The effect is looked up again on each pass, because it destroys itself on arrival and an older
  // pointer would dangle. The limit of 200 frames stops the loop if it should never arrive.
  for (int i = 0; i < 200 && g.e().exists<obj_eff_item>(); ++i) {
    g.frames(1);
    if (obj_eff_item* f = g.e().find<obj_eff_item>()) dipped = dipped || f->y2 > 100;
    // The pulse is over quickly, so it is remembered from any frame rather than read once at the
    // end.
    pulsed = pulsed || button->press2 != 0;
  }
  EXPECT_FALSE(g.e().exists<obj_eff_item>()) << "it fades out on arrival";
  EXPECT_TRUE(dipped) << "the path dips below the straight line";
  EXPECT_TRUE(pulsed);
}

TEST(ItemsEffect, WithoutAHudItFadesWhereItIs) {
  Game g;
  stand_in_play_room(g);
  // With no button in the room the effect has no target, which is the situation under test.
  for (Instance* hud : g.e().instances_of("obj_UI_inv")) g.e().instance_destroy(hud);
  g.frames(1);
  create_item_effect(500, 400, 72);
  obj_eff_item* fx = g.e().find<obj_eff_item>();
  ASSERT_NE(fx, nullptr);
  // The distance to fly is 0, so the effect counts as arrived from the start and goes straight on
  // to fading. After 3 frames it is still alive, which lets the test read its position before it
  // vanishes.
  EXPECT_EQ(fx->check_ff, 0);
  g.frames(3);
  EXPECT_EQ(fx->x, 500);
  EXPECT_EQ(fx->y, 400);
  EXPECT_EQ(fx->death, 1);
  g.frames(30);
  EXPECT_FALSE(g.e().exists<obj_eff_item>());
}

// ------------------------------------------------------------------ pictures

namespace {

// Draws every item picture on a dark cell, as the inventory shows them.
class items_test_sheet : public Instance {
 public:
  void draw() override {
    for (int id = 1; id <= kItemCount; ++id) {
      // Ten pictures to a row, 160 px apart across and 150 px down. Item 23 gives column 2 and row
      // 2, so its centre is at (400, 380). The test below repeats this sum and must change along
      // with it.
      const int col = (id - 1) % 10, row = (id - 1) / 10;
      const double cx = 80 + col * 160, cy = 80 + row * 150;
      gfx::draw_rectangle_colour(cx - 72, cy - 68, cx + 72, cy + 68, gfx::rgb(24, 22, 20), 1, false);
      gfx::draw_rectangle_colour(cx - 72, cy - 68, cx + 72, cy + 68, gfx::rgb(90, 84, 74), 1, true);
      const int spr = item_default_sprite(id);
      // A big picture of 180 px is scaled by 0.72 to about 130 px, so it fits the cell of 144 by
      // 136 px. Small ones of 120 px keep their size.
      const double s = item_info(id) && item_info(id)->size == hipe_big ? 0.72 : 1.0;
      gfx::draw_sprite_ext(spr, 0, cx, cy, s, s, 0, gfx::c_white, 1);
    }
  }
};
// Registers the class under its name, which is what lets the test create it through
// instance_create with a string.
OND_OBJECT(items_test_sheet, "");

}  // namespace

TEST(ItemsArt, EveryPictureStandsOutOnADarkCell) {
  // Set ONDREL_ITEM_SHEET to a path to keep the sheet for a look.
  Game g;
  stand_in_play_room(g);
  // The very low depth puts the sheet in front of the room, since objects with a lower depth are
  // drawn over the others.
  g.e().instance_create(0, 0, -20000, "items_test_sheet");
  g.frames(1);
  const char* keep = std::getenv("ONDREL_ITEM_SHEET");
  const std::string dir = ondtest::temp_dir("items-art");
  // A path taken from the environment lies outside the temporary folder unless it is chosen there,
  // so removing that folder at the end leaves the kept sheet in place.
  Shot shot(g, keep ? std::string(keep) : dir + "/items.png");
  ASSERT_TRUE(shot.ok());
  for (int id = 1; id <= kItemCount; ++id) {
    SCOPED_TRACE("item " + std::to_string(id));
    const int col = (id - 1) % 10, row = (id - 1) / 10;
    const int cx = 80 + col * 160, cy = 80 + row * 150;
    int visible = 0, bright = 0, total = 0;
    // The scan covers 128 by 120 px around the centre, 15360 pixels in all. It stays inside the
    // cell's outline at 72 and 68 px, so the outline is not counted as part of the picture.
    for (int y = cy - 60; y < cy + 60; ++y)
      for (int x = cx - 64; x < cx + 64; ++x) {
        int r, gr, b;
        shot.rgb(x, y, r, gr, b);
        ++total;
        // Adds up how far the three channels are from the cell's fill colour (24, 22, 20). A pixel
        // of (50, 45, 40) differs by 26 + 23 + 20 = 69 and counts as visible.
        if (std::abs(r - 24) + std::abs(gr - 22) + std::abs(b - 20) > 60) ++visible;
        // An approximate brightness that weighs green most and blue least, in tenths. A grey pixel
        // of 120 gives 1200 / 10 = 120 and counts as bright.
        if ((r * 3 + gr * 6 + b) / 10 > 100) ++bright;
      }
    // With 15360 pixels scanned, more than 384 must be visible, and more than 76 must be bright
    // for the next check.
    EXPECT_GT(visible, total / 40) << "the picture covers too little of its cell";
    EXPECT_GT(bright, total / 200) << "the picture has no light parts to read by";
  }
  fs::remove_all(dir);
}
