#pragma once
// Pictures drawn over a level-0 room's one background once a story flag says
// the thing they show has changed: the wrists free of their bands in the
// front view, the keyed door without its padlock.
#include <string>

#include "platform/engine.h"

namespace ond {

class level0a_flag_picture : public Instance {
 public:
  void create() override;
  void begin_step() override;

 protected:
  explicit level0a_flag_picture(int kind);  // its row in the table of kinds

 private:
  std::string picture_;
  int flag_ = -1;      // condition[0][flag_]
  double from_ = 1;    // shown while the flag is at least this
};

class obj_room1_hands_free : public level0a_flag_picture {
 public:
  obj_room1_hands_free();
};

class obj_room2_door_unlocked : public level0a_flag_picture {
 public:
  obj_room2_door_unlocked();
};

}  // namespace ond
