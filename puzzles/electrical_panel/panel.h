#pragma once
// The electrical panel of level 1: sixteen switches, five of which must be
// thrown in the run's drawn order (ctr.r2_keypart) to bring the lights on. A
// wrong switch throws them all off; after a right one it also shorts out.
#include "platform/engine.h"

namespace ond {

class obj_room2_render1_co : public Instance {
 public:
  obj_room2_render1_co();
  void create() override;
  void step() override;
  void draw() override;

  int mystep = 0;      // switches of the run now on
  int show_help = 0;   // 1 while the hint marks the five
  double help_time = 30;
};

class obj_room2_render1_p1 : public Instance {
 public:
  obj_room2_render1_p1();
  void create() override;
  void mouse_pressed() override;
  void draw() override;

  int type = 0;  // the switch's number, 0 to 15
};

}  // namespace ond
