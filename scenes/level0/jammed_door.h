#pragma once
// The jammed door beside the closet, which needs both the key and the grease
// and hides the crowbar; the planks over the hole, which the crowbar pries
// off; and the pictures of the hole once they are off.
#include "scenes/level0/level0a_state.h"

namespace ond {

class obj_room1_render2_p3 : public level0a_state_object {
 public:
  obj_room1_render2_p3();
  void create() override;
  void begin_step() override;
  void mouse_released() override;

  int audio_play = 0;

 protected:
  // One more of the key and the grease opens it.
  bool may_start_soon() const override;

 private:
  int seen_flag_ = -1;  // flag 13 as last seen, -1 before the first look
};

class obj_room1_render2_p4 : public level0a_state_object {
 public:
  void create() override;
  void begin_step() override;
  void mouse_released() override;

 protected:
  // The crowbar in hand pries them.
  bool may_start_soon() const override;
};

// The open passage, planks gone.
class obj_room1_render2p5 : public Instance {
 public:
  void create() override;
  void begin_step() override;
};

// The hole behind the planks, seen once they are pried.
class obj_room1_render9p1 : public Instance {
 public:
  void create() override;
  void begin_step() override;
};

}  // namespace ond
