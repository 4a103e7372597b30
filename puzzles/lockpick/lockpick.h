#pragma once
// Picking a lock: five spring-loaded pins pushed one after another, right to
// left. Holding the button pushes the current pin down; letting go within 2
// pixels of its hidden set point sets it; pushing past the set point drops
// it back. Played on the sewer lock of level 2, where it ends the level, and
// again in level 3, where it opens a passage: `level` says which.
#include <array>

#include "platform/engine.h"

namespace ond {

constexpr int kLockPins = 5;

class zamok_controller : public Instance {
 public:
  zamok_controller();
  void create() override;
  void step() override;
  void draw() override;

  // Whether the button acts on the pins now: only while the lock's own
  // input layer holds (0 on a scene, 48 over level 3's plane).
  bool input_free() const;
  // Where a pin's set point lies (for tests and the dump).
  double set_point(int pin) const { return pup_sy[pin]; }

  int level = 2;        // 2 or 3
  int input_layer = 0;  // the clickable layer the lock belongs to
  std::array<double, kLockPins> pup_x{958, 1050, 1142, 1232, 1322};
  std::array<double, kLockPins> pup_fy{438, 438, 443, 443, 448};
  std::array<double, kLockPins> pup_y{};
  std::array<double, kLockPins> pup_sy{};
  std::array<double, kLockPins> dist{};
  std::array<double, kLockPins> rot{};
  std::array<double, kLockPins> hlx_ysc{};
  double hlx_y = 830;
  int N = kLockPins - 1;
  double otmych_x = 0, otmych_y = 0, otmych_a = 1;
  int win = 0;
  int pause = 0;
  int bbb = 0, send = 0, next = 0;
  double s_timer = 0, s_alpha = 1;

 private:
  void spring(int pin);
  void after_win();
  void level_end();
};

}  // namespace ond
