#pragma once
// The "Item received" banner: slides down from above the view, stays five
// seconds and slides back up. Each newer banner pushes the older ones down.
#include "platform/engine.h"

namespace ond {

class obj_showItem : public Instance {
 public:
  obj_showItem();
  void create() override;
  void step() override;
  void draw() override;

  int index = 0;    // the item named
  int sprite = -1;  // its picture; -1: the item's default one
  double yy = 200;  // slide offset: 200 above its place, 0 in place
  double yUp = 0, yUpCheck = 0;  // downward shift and its target
  double time = 0;
  int action = 0;   // 0 shown, 1 leaving
  int stacked = 0;  // banners already shown when this one came

  // Where the strip's centre stands in the room, through the view.
  void place();
};

// Shows a banner for the item, pushing the ones already shown 45 px down.
obj_showItem* show_item_banner(int item_id, int sprite);

}  // namespace ond
