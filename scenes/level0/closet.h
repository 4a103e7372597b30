#pragma once
// The closet corner of the corridor: the mop seen from afar, the closet with
// the duct tape, and the gap behind the closet.
#include "scenes/level0/level0a_state.h"

namespace ond {

// The mop as seen from the corridor's far end; gone once the mop is taken.
class obj_room1_render2_p0 : public Instance {
 public:
  void create() override;
  void begin_step() override;
};

// The closet: a tap opens it, the next one takes the duct tape.
class obj_room1_render2_p1 : public level0a_state_object {
 public:
  void create() override;
  void mouse_released() override;
};

// The gap behind the closet.
class obj_room1_render2_p6 : public Instance {
 public:
  void create() override;
  void mouse_released() override;
  void draw() override {}
};

}  // namespace ond
