#pragma once
// Shared by the tests of level 1's puzzles: a boot without drawing, a jump
// into a room ready for taps, and the box test of the tap areas.
#include <string>

#include "core/ctr.h"
#include "tests/harness.h"

namespace ondtest::level1 {

inline Boot quick() {
  Boot b;
  b.draw = false;
  return b;
}

// Straight into a room, past its fade, with input at the scene.
inline void go(Game& g, const std::string& room) {
  ond::CTR().Show_PP = 3;
  rooms::go(g, room);
  g.settle();
  ond::CTR().clickable_layer = 0;
}

inline bool overlap(const ond::Instance::Box& a, const ond::Instance::Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace ondtest::level1
