#pragma once
// What the chair-room and closet-corner objects share: the small input and
// flag tests, and a hotspot whose state lives in the room's file (1 untouched,
// 2 its animation plays, 3 halted on the last frame, 4 emptied).
#include <string>

#include "platform/engine.h"

namespace ond {

namespace level0a {

// Level 0's flag i (0 when the run has no such slot).
double flag(int i);
void set_flag(int i, double v);
// A tap counts only while no overlay owns input and, when asked, the pointer
// is off the HUD.
bool tap_allowed(bool off_hud);

enum State { st_unread = 0, st_untouched = 1, st_running = 2, st_open = 3, st_emptied = 4 };

}  // namespace level0a

class level0a_state_object : public Instance {
 public:
  level0a_state_object();
  void begin_step() override;
  void draw() override;

  int checked = 0;

 protected:
  // Reads the room file's key while checked is 0; true in the frame it read.
  bool read_state();
  // Writes the state to the room file, once per change.
  void set_state(int v);
  // Starts the animation from its first frame.
  void start_animation();
  // One animation step: the running state advances a frame per step and
  // halts on the last one, recording 3 once.
  void animate();
  // Whether the picture is drawn; the hotspot reacts either way.
  virtual bool shown() const { return checked >= level0a::st_running; }
  // Whether the animation may start at the next tap: its frames are then
  // decoded ahead, as the emptied look is once the animation has run, so
  // the tap's frames find them ready.
  virtual bool may_start_soon() const { return true; }

  int anim_sprite_ = -1;   // the animation (its first frame doubles as mask)
  int empty_sprite_ = -1;  // the emptied look, -1: stay on the last frame

 private:
  void prepare_ahead();
  bool anim_asked_ = false, empty_asked_ = false;
};

}  // namespace ond
