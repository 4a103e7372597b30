#pragma once
// The keys on the body in the cell beside the code pad: out of reach until
// the fishing rod fishes the key off them.
#include "scenes/level0/spot_b.h"

namespace ond {

// The keys hanging on the body, seen until they are fished out.
class obj_room1_render4_p2 : public level0b_spot {
 public:
  obj_room1_render4_p2();
  void begin_step() override;
};

// The place to tap on the keys.
class obj_room1_render4_p3 : public level0b_spot {
 public:
  obj_room1_render4_p3();
  void mouse_released() override;
};

}  // namespace ond
