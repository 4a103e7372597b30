#pragma once
// The last door of level 0 (rm_ch1_18): five linked levers, the checker that
// opens the door once all five are down, and the end of the level.
#include <array>
#include <vector>

#include "platform/engine.h"

namespace ond {

constexpr int kLeverCount = 5;
constexpr int kLastDoorMessage = 20;

// Lever `type` and the levers it moves along with itself (one way only).
const std::array<std::vector<int>, kLeverCount>& lever_links();

class obj_room1_render8Checker : public Instance {
 public:
  obj_room1_render8Checker();
  void create() override;
  void step() override;
  void draw() override;

  int switches = kLeverCount;  // levers not yet down
  double time = 0;             // the pause after the last lever
  int ended = 0;               // 1 once this instance ran the level end

 private:
  void end_level();
};

class obj_room1_render8p1 : public Instance {
 public:
  obj_room1_render8p1();
  void create() override;
  void step() override;
  void mouse_released() override;

  // Moves this lever alone and keeps the checker's count.
  void move();

  int type = 0;
  int flip = 0;  // 1 pulled down, 0 up
};

// The end of level 0, shared by every way to finish it: counts the pass,
// reports the door, unlocks level 1 and travels on (once per run while
// globalRestore is 0).
void level0_finish();

}  // namespace ond
