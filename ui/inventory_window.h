#pragma once
#include "platform/engine.h"

namespace ond {

// The inventory window; while it is open the level-2 countdowns pause.
class obj_UI_inventory : public Instance {};

// The drag ghost of the inventory window; `click` is not 0 while dragging.
class obj_preMouseDraw : public Instance {
 public:
  obj_preMouseDraw() { expose("click", &click); }
  int click = 0;
};

}  // namespace ond
