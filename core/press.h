#pragma once
// The shared feel of every button: a pressed button shrinks to 0.9 of its size,
// acts, and grows back to 1.

namespace ond {

struct PressAnim {
  int press = 0;       // 0 idle, 1 shrinking, 2 acted and growing back
  double scale = 1;
  double speed = 0.03; // per frame, times ctr.c
  double low = 0.9;

  bool idle() const { return press == 0; }
  void start() {
    if (press == 0) press = 1;
  }
  // One frame; true in the frame in which the button acts.
  bool update(double c = 1) {
    if (press == 1) {
      scale -= speed * c;
      if (scale <= low + 1e-9) {
        scale = low;
        press = 2;
        return true;
      }
    } else if (press == 2) {
      scale += speed * c;
      if (scale >= 1 - 1e-9) {
        scale = 1;
        press = 0;
      }
    }
    return false;
  }
};

// Whether the pointer (design-screen coordinates) lies on a sprite drawn with
// its centre at (cx, cy) and the given scale; a missing sprite counts as w x h.
bool gui_hit_centred(int sprite, double cx, double cy, double scale, double w = 300,
                     double h = 90);
// Draws a sprite with its centre at (cx, cy), whatever its origin.
void draw_centred(int sprite, double cx, double cy, double scale, double alpha);

}  // namespace ond
