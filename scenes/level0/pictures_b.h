#pragma once
// Far pictures of the maniac's room that go once their item is taken, and the
// spots of level 0 that only speak.
#include "scenes/level0/spot_b.h"

namespace ond {

// A picture that removes itself for good once level 0's flag `gone_flag` is 1.
class level0b_far_picture : public level0b_spot {
 public:
  void begin_step() override;

 protected:
  int gone_flag_ = -1;
};

class obj_room1_render3_p1 : public level0b_far_picture {  // the grease
 public:
  obj_room1_render3_p1();
};

class obj_room1_render3_p2 : public level0b_far_picture {  // the screwdriver
 public:
  obj_room1_render3_p2();
};

class obj_room1_render3_p3 : public level0b_far_picture {  // the torn note
 public:
  obj_room1_render3_p3();
};

// A spot that shows one remark when tapped.
class level0b_remark_spot : public level0b_spot {
 public:
  void mouse_released() override;

 protected:
  int remark_ = -1;
};

class obj_room1_dialog1 : public level0b_remark_spot {  // the code scratched into the wall
 public:
  obj_room1_dialog1();
};

class obj_room1_dialog2 : public level0b_remark_spot {  // the taunt
 public:
  obj_room1_dialog2();
};

}  // namespace ond
