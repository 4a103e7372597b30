#pragma once
// The hoops tower of level 1 (rm_ch2_17): four hoops move one at a time
// between three pegs, never onto a smaller one, until they stand in order on
// the right-hand peg. Solved, it opens the battery box of rm_ch2_16, where
// the part of the paper sheet can then be taken.
#include <array>

#include "platform/engine.h"

namespace ond {

constexpr int kHoopsRewardItem = 34;
constexpr int kHoopsRewardSprite = 92;
constexpr int kBatteryBoxRoom = 64;

// The tower: its hoops, the selection, the success.
class obj_room2_render8_p1 : public Instance {
 public:
  obj_room2_render8_p1();
  void create() override;
  void step() override;
  void draw() override;
  // A release on peg p, as a player's tap on it.
  void release_on(int p);
  // Hoops on a peg (levels filled from the bottom).
  int height(int p) const;

  std::array<std::array<int, 4>, 3> chunk{};  // [peg][level]: hoop size 1..4, 0 none
  int buffer_type = -1;                        // selected peg
  int buffer_id = -1;                          // level of the selected hoop
  int sound = 0;                               // 1 once solved
};

// A peg: takes the taps for the tower.
class obj_room2_render8_p2 : public Instance {
 public:
  obj_room2_render8_p2();
  void create() override;
  void mouse_released() override;
  int type = 0;
};

// The reward inside the opened battery box (rm_ch2_16).
class obj_room2_render8_p3 : public Instance {
 public:
  obj_room2_render8_p3();
  void create() override;
  void step() override;
  void mouse_released() override;
};

// How many hoops stand on the right-hand peg.
class obj_room2_render8_p4 : public Instance {
 public:
  obj_room2_render8_p4();
  void create() override;
  void step() override;
};

}  // namespace ond
