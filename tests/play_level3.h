#pragma once
// Level 3 played by taps: its planes, walked through their regions, and the
// tap spots on them.
#include <initializer_list>

#include "tests/play.h"

namespace ondplay {

// Straight into level 3 on a plane (no fade), input on the scene.
void enter_level3(Game& g, int plane = 1);
// The plane shown now.
int shown_plane();
// Taps the region of the shown plane that leads to `to` and waits for the
// walk to end; throws Stuck when it does not arrive.
void walk_plane(Game& g, int to);
// Walks the planes in turn.
void walk_planes(Game& g, std::initializer_list<int> route);
// Taps the tap spot `k` of the shown plane.
void tap_trigger(Game& g, int k);

}  // namespace ondplay
