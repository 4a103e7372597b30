#pragma once
// The things of level 1 that react to taps and items: remarks and hints, the
// locked box, the drain, the lift's key lock, the battery box and the
// cabinet, the lamp the paper is read under, two pictures that follow a
// flag, the arrival monologue and the hint markers.
#include "scenes/level0/spot_b.h"

namespace ond {

namespace level1 {

double flag(int i);
void set_flag(int i, double v);
bool hint_mode();

}  // namespace level1

// A remark on a tap: `plain` outside hint mode, `hint` in it (-1: nothing).
class level1_remark : public level0b_spot {
 public:
  level1_remark(int plain, int hint);
  void mouse_released() override;

 protected:
  virtual int hint_text() const { return hint_; }
  int plain_, hint_;
};

class obj_room2_dialog1 : public level1_remark {  // the dead dog
 public:
  obj_room2_dialog1() : level1_remark(44, 44) {}
};
class obj_room2_dialog6 : public level1_remark {  // the code on the hub's wall
 public:
  obj_room2_dialog6() : level1_remark(63, 63) {}
};
class obj_room2_dialog7 : public level1_remark {  // the four symbols
 public:
  obj_room2_dialog7() : level1_remark(64, 70) {}

 protected:
  // The symbols' values are given only once their door pad is open.
  int hint_text() const override;
};
class obj_room2_dialog8 : public level1_remark {  // the table with straps
 public:
  obj_room2_dialog8() : level1_remark(66, 66) {}
};
class obj_room2_dialog9 : public level1_remark {  // the code by the door pad
 public:
  obj_room2_dialog9() : level1_remark(77, 78) {}
};
class obj_room2_dialog10 : public level1_remark {  // the painted circle
 public:
  obj_room2_dialog10() : level1_remark(-1, 87) {}
};
class obj_room2_dialog11 : public level1_remark {  // the scratched symbols
 public:
  obj_room2_dialog11() : level1_remark(-1, 89) {}
};

// The locked box: opened with the old key or the knife, then the way into
// the sudoku room until the sheet is taken.
class obj_room2_dialog2 : public level0b_spot {
 public:
  obj_room2_dialog2();
  void mouse_released() override;
  void draw() override;
};

// The drain: with the magnet on a rope in hand, down to the rope game.
class obj_room2_dialog3 : public level0b_spot {
 public:
  obj_room2_dialog3();
  void mouse_released() override;
};

// The lift's key lock.
class obj_room2_dialog4 : public level0b_spot {
 public:
  obj_room2_dialog4();
  void mouse_released() override;
};

// The player's first thoughts on arriving, once a run.
class obj_room2_dialog5 : public Instance {
 public:
  void step() override;
  void draw() override {}
};

// The desk lamp: the paper in hand is read under it.
class obj_room2_dialog12 : public level0b_spot {
 public:
  obj_room2_dialog12();
  void mouse_released() override;
};

// The battery box: takes the battery, then leads to the hoops tower.
class obj_room2_render5_p1 : public level0b_spot {
 public:
  obj_room2_render5_p1();
  void mouse_pressed() override;
};

// The cabinet: its pad, its opening and the old key inside.
class obj_room2_render6_p1 : public level0b_spot {
 public:
  obj_room2_render6_p1();
  void mouse_pressed() override;
};

// A picture shown while a flag is 1 or more: the cabinet pad lit, the key
// in the lift's lock.
class level1_flag_picture : public level0b_spot {
 public:
  explicit level1_flag_picture(int flag);
  void create() override;
  void step() override;

 private:
  int flag_;
};

class obj_room2_render9_p1 : public level1_flag_picture {
 public:
  obj_room2_render9_p1();
};

class obj_room2_render10_p1 : public level1_flag_picture {
 public:
  obj_room2_render10_p1();
};

// A hint marker that shows in hint mode while its thing still matters.
class level1_help_point : public Instance {
 public:
  level1_help_point();
  void create() override;
  void step() override;
  void draw() override;

  double alpha = 0;

 protected:
  virtual bool active() const = 0;
};

class obj_room2_helpPoint1 : public level1_help_point {  // the switch room, lights on
 protected:
  bool active() const override;
};

class obj_room2_helpPoint2 : public level1_help_point {  // the magnet, the screwdriver
 protected:
  bool active() const override;
};

class obj_room2_helpPoint3 : public level1_help_point {  // the terminal, solved
 protected:
  bool active() const override;
};

}  // namespace ond
