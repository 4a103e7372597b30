#pragma once
// The level-2 countdowns on screen (the bleeding and the sewer lock), the red
// pulse of the open wound, the heartbeat and the water ambience. One
// instance lives for the whole game.
#include <string>

#include "platform/engine.h"

namespace ond {

// The open wound's red pulse over a room of w x h, pulse from 0 to 1.
// small=false draws it at full size, as a reference.
void draw_wound_pulse(double pulse, double w, double h, bool small = true);

class obj_room3_dead_timer : public Instance {
 public:
  obj_room3_dead_timer();
  void step() override;
  void draw() override;
  void cleanup() override;

  // The text of the bleeding box ("label: 0:60") and of the lock box.
  static std::string bleeding_text(const std::string& label, int minutes, double seconds);
  static std::string lock_text(const std::string& label, double seconds);
  // Which boxes are drawn now.
  bool bleeding_box_shown() const;
  bool lock_box_shown() const;

  int active = 0;
  double yy = 0;
  int s_emmi = -1;  // the heartbeat's voice, -1 while silent
  int heartbeat = 0;  // 1 while the heartbeat plays

 private:
  void stop_sounds();
  void heartbeat_step(bool on, double pitch);
};

}  // namespace ond
