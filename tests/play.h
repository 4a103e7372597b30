#pragma once
// Plays the game as a player would: taps arrows and things, closes remarks,
// takes items into the hand through the inventory window. Shared by the
// playthrough tests and the benchmark, so both walk the same path.
#include <functional>
#include <initializer_list>
#include <string>

#include "tests/harness.h"

namespace ondplay {

using ondtest::Game;

// Something the player could not do: the path is broken at `what`.
struct Stuck {
  std::string what;
};

void frames(Game& g, int n);
// Throws Stuck with the place and frame.
[[noreturn]] void stuck(Game& g, const std::string& what);
void need(Game& g, bool ok, const std::string& what);
bool wait_for(Game& g, const std::function<bool()>& pred, int max_frames);
// Waits until no fade runs; throws Stuck when the room is not `room`.
void expect_room(Game& g, const std::string& room, int max_frames = 400);

// From a new start on saved files: the main menu, then its Continue.
void continue_from_menu(Game& g);

// Taps the centre of the k-th instance of an object (visible or not).
void tap(Game& g, const std::string& object, int k = 0);
// Taps the arrow of a type in this room and lets the walk finish.
void arrow(Game& g, int type);
// Taps the arrows in turn and expects to end in `to`.
void walk(Game& g, std::initializer_list<int> arrows, const std::string& to);
// Taps an instance of `object` whose field `name` is `value`.
void tap_where(Game& g, const std::string& object, const std::string& name, int value);
// Takes a loose item with a tap and closes what it says.
void take(Game& g, const std::string& object, int item);
// Crafts a and b and takes the result into the inventory.
void craft(Game& g, int a, int b, int result);
// Is a dialog box open?
bool remark_open(Game& g);
// Waits for a dialog box and taps its OK; throws when none comes.
void close_remark(Game& g, int max_wait = 200);
// Closes every dialog box that is open now (or comes within `wait` frames).
void close_remarks(Game& g, int wait = 20);

// Puts an item in the hand: the item goes onto quick cell `quick` in the
// inventory window, the window closes and the quick cell is tapped.
void hold(Game& g, int item, int quick = 0);
// Drags an item from the inventory rows into craft input `input` (0 or 1).
void to_craft(Game& g, int item, int input);
// Drags the craft output back into the inventory.
void take_craft_output(Game& g);
void open_inventory(Game& g);
void close_inventory(Game& g);

// From the main menu (or any front-end room) into a level: Select level,
// its card, Play; ends on the level's story page.
void start_level(Game& g, int level);

// Where an item lies in the rows the window shows: row*100+slot, or -1.
int find_item(int item);
bool has_item(int item);

}  // namespace ondplay
