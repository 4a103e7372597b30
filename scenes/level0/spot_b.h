#pragma once
// What the scene objects of the power, the keys on the body, the food locker,
// the dog and the card reader share: a rectangular tap area of their own, a
// picture drawn apart from it, and the small tests they all make.
#include <string>

#include "platform/engine.h"

namespace ond {

class ctr;

namespace level0b {

// Level 0's flag i (0 for a slot the run does not have).
double flag(int i);
void set_flag(int i, double v);
// Taps on scene objects count only while no overlay owns input.
bool scene_input();

}  // namespace level0b

// A hotspot: its tap area is `hit_w` x `hit_h` centred on (x, y), whatever
// picture it shows; `picture` is a sprite name drawn at (x, y) while visible.
// With both sizes 0 the picture's own box is the area.
class level0b_spot : public Instance {
 public:
  level0b_spot();
  void create() override;
  void draw() override;

  double hit_w = 120, hit_h = 120;
  std::string picture;

 protected:
  // Applies hit_w / hit_h to the tap mask; called again if they change.
  void fit_mask();
  int picture_sprite_ = -1;
};

}  // namespace ond
