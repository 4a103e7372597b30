#pragma once
// Level 1 played from the level chooser to the story page of level 2, by
// taps only, as a player who reads the remarks would play it.
#include <functional>
#include <string>

#include "tests/play.h"

namespace ondplay {

enum class BoxRoute {
  knife,    // the locked box forced with the knife early on
  old_key,  // the box left shut until the cabinet gives the old key
};

struct Level1Options {
  BoxRoute box = BoxRoute::knife;
  // Called after each step with its number (see play_level1); a
  // playthrough can check the saves there, or stop by returning false.
  std::function<bool(int)> after_step;
};

// The last step of the route.
constexpr int kLevel1Steps = 19;

// From the main menu (or any front-end room) into level 1: Select level,
// the second card, Play; the story page begins step 1.
void start_level1(Game& g);

// Steps `from` to kLevel1Steps; returns the last step done. The steps are
// those of the knife route; with the old key the box waits (step 10 only
// takes the sheet) and is opened, and the sudoku played, after step 18.
int play_level1(Game& g, const Level1Options& o = {}, int from = 1);

}  // namespace ondplay
