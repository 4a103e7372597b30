#pragma once
// Level 0 played from the level chooser to the story page of level 1, by
// taps only, as a player who reads the remarks would play it.
#include <functional>
#include <string>

#include "tests/play.h"

namespace ondplay {

enum class SawRoute {
  valves,  // solve the valves, then the steam is gone and the saw is free
  mop,     // reach under the steam with the mop, valves never solved
};

struct Level0Options {
  SawRoute saw = SawRoute::valves;
  bool jigsaw = false;  // also put the torn note together
  // Called after each step of the route with the step's number (1 to 21);
  // a playthrough can check the saves there, or stop by returning false.
  std::function<bool(int)> after_step;
};

// From the main menu (or any front-end room) into level 0: Select level,
// the first card, Play, the story page and the intro.
void start_level0(Game& g);

// Steps `from` to 21 of the route (step 1 begins on the story page).
// Returns the last step done (21 when the level was finished).
int play_level0(Game& g, const Level0Options& o = {}, int from = 1);

}  // namespace ondplay
