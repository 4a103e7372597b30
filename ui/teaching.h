#pragma once
// The level-0 tutorial: one instance for the whole game, like the controller.
#include <array>

#include "platform/engine.h"

namespace ond {

class obj_teaching1 : public Instance {
 public:
  obj_teaching1();
  void create() override;
  // Back to the start of the tutorial (the run reset).
  void reset();

  double timer = 0;
  int action = 0;
  double timer2 = 0;
  int tp_index = 0;
  int tp_index2 = 16;
  int act2 = 0;
  int tp_index3 = 0;
  int tp_index4 = 0;
  double tp3_timer = 0;
  std::array<int, 4> tp3_counter{};
};

}  // namespace ond
