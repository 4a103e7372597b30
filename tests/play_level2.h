#pragma once
// Level 2 played from its story page to the story page of level 3, by taps,
// as a player who reads the remarks would play it.
#include <functional>
#include <string>

#include "tests/play.h"

namespace ondplay {

struct Level2Options {
  // Take the picklock lying in the pump room (else the sewer lock offers
  // one for a watched video).
  bool take_picklock = true;
  // Called after each step (1 to 14) with its number; return false to stop.
  std::function<bool(int)> after_step;
};

// From the main menu into level 2 (unlocked here): Select level, its card,
// Play; ends on the story page.
void start_level2(Game& g);

// Steps `from` to 14 of the route; returns the last step done (14 when the
// level was finished).
int play_level2(Game& g, const Level2Options& o = {}, int from = 1);

// Straight into a level-2 room (no fade), the run standing in level 2 and
// input on the scene.
void enter_room(Game& g, const std::string& room);

// Single steps the tests also take on their own.
// Sets every pipe tile to its answer by taps.
void solve_pipes(Game& g);
// Picks the lock on the lock close-up by holding and letting go.
void pick_lock(Game& g);
// Forces the lift door once the door game is open: waits for the marker to
// near the target and presses.
void force_door(Game& g);

}  // namespace ondplay
