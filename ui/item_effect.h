#pragma once
// The flying item: a picture of a picked-up item grows where it lay, then
// dips along an arc into the HUD's inventory button and makes it pulse.
#include "platform/engine.h"

namespace ond {

class obj_eff_item : public Instance {
 public:
  obj_eff_item();
  void create() override;
  void step() override;
  void draw() override;

  double scale = 0;
  double alpha = 0.5;
  int death = 0;
  double check_ff = 0;  // distance to the button at creation, 0 without one
  double y2 = 0;        // the arc's dip below the straight path
  int arrived = 0;
};

}  // namespace ond
