#pragma once
// The dog in the maniac's room: it guards the pass card until its bowl holds
// the food.
#include "scenes/level0/spot_b.h"

namespace ond {

// The pass card lying in front of the dog's paws.
class obj_room1_render5_p1 : public level0b_spot {
 public:
  obj_room1_render5_p1();
  void create() override;
  void begin_step() override;
  void mouse_pressed() override;
};

// The dog's bowl.
class obj_room5_feedDog : public level0b_spot {
 public:
  obj_room5_feedDog();
  void mouse_released() override;
};

// The food in the bowl, seen once the dog is fed.
class obj_room1_render5_p2 : public level0b_spot {
 public:
  obj_room1_render5_p2();
  void begin_step() override;
};

// The dog itself: only a remark.
class obj_room1_render5_p4 : public level0b_spot {
 public:
  obj_room1_render5_p4();
  void mouse_released() override;
};

}  // namespace ond
