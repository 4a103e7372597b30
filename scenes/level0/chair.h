#pragma once
// The chair room: the two bands round the hero's wrists, the word on the
// wall, and the bloodstained door of the corridor.
#include "scenes/level0/level0a_state.h"

namespace ond {

// A hand band. Only a press counts, and only at the tutorial's cutting step;
// the knife cuts it, and the fourth wrong press tears it anyway.
class room1_band : public level0a_state_object {
 public:
  room1_band();
  void create() override;
  void begin_step() override;
  void mouse_pressed() override;
  void mouse_released() override {}

  int tries = 0;

 private:
  void cut();
};

class obj_room1_render1_p1 : public room1_band {};
class obj_room1_render1_p2 : public room1_band {};

// The word on the wall.
class obj_room1_render1_p3 : public Instance {
 public:
  void create() override;
  void mouse_released() override;
  void draw() override {}
};

// The bloodstained door: speaks only in the movement lesson's second stage.
class obj_room1_render1_p4 : public Instance {
 public:
  void create() override;
  void mouse_released() override;
  void draw() override {}
};

}  // namespace ond
