#pragma once
// Navigation arrows of the scene rooms of levels 0 to 2. A tap saves the run,
// gives the interstitial its chance and then acts by the arrow's type:
// travels with a footstep, refuses with a remark, or gives a hint in eye
// mode. The arrows show only while the HUD's hider is held, and for a while
// after it is let go.
#include "platform/engine.h"

namespace ond {

// The shared look, visibility and tap gate of the three arrow objects.
class goto_arrow : public Instance {
 public:
  goto_arrow();
  void create() override;
  void step() override;
  void draw() override;
  void mouse_released() override;

  int type = 0;
  double alpha = 0;
  double timer = 0;

 protected:
  // Extra gate of one level's arrows, tested with the shared one.
  virtual bool level_accepts() const { return true; }
  // What the arrow does once the tap is accepted and the run saved.
  virtual void act() {}
};

// Level 0 (rooms rm_ch1_*): gated by the tutorial and the story flags.
class obj_goto : public goto_arrow {
 protected:
  bool level_accepts() const override;
  void act() override;
};

// Level 1 (rooms rm_ch2_*): dark rooms until the lights are on; hints in
// eye mode.
class obj_goto2 : public goto_arrow {
 protected:
  void act() override;
};

// Level 2 (rooms rm_ch3_*).
class obj_goto3 : public goto_arrow {
 protected:
  void act() override;
};

// Sound 15 or 52, chosen at random.
void sfx_footsteps();
// The arrows' fade: in while the HUD's arrow button is held, out 90 frames
// after its release.
void arrow_fade(double& alpha, double& timer);
// The bobbing arrow of a way on, pointing at angle (0 right, 90 up).
void draw_point_arrow(double x, double y, double angle, double alpha);

}  // namespace ond
