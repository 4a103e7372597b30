#pragma once
// The card reader on the workbench wall: with the power on it takes the pass
// card and opens the corridor's carded door.
#include "scenes/level0/spot_b.h"

namespace ond {

class obj_room6_cardInsetr : public level0b_spot {
 public:
  obj_room6_cardInsetr();
  void mouse_released() override;
};

}  // namespace ond
