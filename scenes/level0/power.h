#pragma once
// The live wires behind the door of the code pad, which the duct tape joins to
// bring the power on, and the corridor's pictures of the power states.
#include "scenes/level0/spot_b.h"

namespace ond {

class obj_room1_render4_p1 : public level0b_spot {
 public:
  obj_room1_render4_p1();
  void begin_step() override;
  void mouse_pressed() override;
  void draw() override;

  // Whether the door in front of the wires stands open (or is opening).
  static bool door_open();

  int checked = 0;  // the room file's state: 0 not read yet, 2 taped

 private:
  int loose_sprite_ = -1;
  int asked_ahead_ = 0;  // 1 the loose look decoded ahead, 2 the taped one too
};

// Shown while the power is on and the card is not yet in the reader.
class obj_room1_render2_p2 : public level0b_spot {
 public:
  obj_room1_render2_p2();
  void begin_step() override;
};

// Shown once the card is in the reader and the door beyond has opened.
class obj_room1_render2p3 : public level0b_spot {
 public:
  obj_room1_render2p3();
  void begin_step() override;
};

}  // namespace ond
