#pragma once
#include "platform/engine.h"

namespace ond {

// The valves puzzle's checker; the rewarded-video hint is given to it.
class obj_room1_render7Checker : public Instance {
 public:
  obj_room1_render7Checker() {
    expose("hint_given", &hint_given);
    expose("ready", &ready);
  }
  int hint_given = 0;
  int ready = 0;  // 1: the hint earned with a rewarded video may be used
};

}  // namespace ond
