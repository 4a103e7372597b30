#pragma once
// Forcing the jammed lift door with the rebar: a marker swings along a
// gauge, and a press while it is near the target levers the door open. Two
// misses and the game closes; a new try draws a new target.
#include "platform/engine.h"

namespace ond {

class obj_minigame_opendoor : public Instance {
 public:
  obj_minigame_opendoor();
  void create() override;
  void step() override;
  void draw_gui() override;

  // The marker's swing at a time in milliseconds.
  static double swing(double t_ms);
  // Strictly nearer than 55 pixels.
  static bool near_target(double red, double blue);

  int red_point = 0;
  double blue_point = 0;
  int can_pass = 0;
  int pressed = 0;
  double timer = 5;
  int tries = 0;
  int death = 0;
  double alpha = 0;
};

}  // namespace ond
