#pragma once
// The chest's ring lock: three rings of digits drawn as curved strips,
// each turned by dragging sideways; the right three digits open the drawer.
#include <array>
#include <string>

#include "platform/engine.h"

namespace ond {

struct RingAnswer {
  std::array<int, 3> target{6, 7, 3};
  std::array<int, 3> start{2, 9, 5};
};
// data/puzzles.json "ring_lock" and "ring_lock_start", read once.
const RingAnswer& ring_answer();
RingAnswer load_ring_answer(const std::string& path);

int PrevNum(int n);
int NextNum(int n);
int PrevNum2(int n);
int NextNum2(int n);

class o_lock : public Instance {
 public:
  o_lock();
  void create() override;
  void step() override;
  void draw() override;
  void cleanup() override;
  void CheckComplete();

  std::array<double, 3> rot{};
  std::array<int, 3> num{};
  std::array<int, 3> targNum{};
  double xRot = 0;
  std::array<double, 3> yRot{};
  int rotating = 0;  // the dragged ring + 1, or 0
  double rotatingX = 0;
  int open = 0;
  int closing = 0;
  double alpha = 1, black_alpha = 0;
  int introStage = 0;
  double introA = 0, introW = 200, introX = 0;

 private:
  void step_ring(int ring, int dir);
  void draw_ring(int ring) const;
  void free_tiles();
  std::array<std::array<int, 10>, 3> tile_{};  // prepared tile pictures
};

}  // namespace ond
