#pragma once
// The keypad of level 3: a display and twelve keys on one plane. It works
// only with the power on and until the passcode is typed.
#include <string>

#include "scenes/level3/story.h"

namespace ond {

class obj_pass_show : public plane_bound {
 public:
  obj_pass_show();
  void create() override;
  void step() override;
  void draw() override;
  void check_code();

  int data_index = 0;
  std::string pass;
  int active = 0;
  double timer = 0;       // the error blink
  double timer_pass = 0;  // the success blink
};

class obj_pass_button : public plane_bound {
 public:
  obj_pass_button();
  void step() override;
  void draw() override {}

  int button_code = 0;  // 1-9 digits, 10 clears, 11 "*", 12 only clicks
  int active = 0;
};

}  // namespace ond
