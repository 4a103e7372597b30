#pragma once
// The wake-up scene: the hero comes round tied to the chair, the room swims,
// a remark, then on to the chair room.
#include "platform/engine.h"

namespace ond {

class obj_start_room1 : public Instance {
 public:
  obj_start_room1();
  void create() override;
  void step() override;

  double timer = 0;
  int action = 0;
};

}  // namespace ond
