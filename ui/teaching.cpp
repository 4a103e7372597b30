#include "ui/teaching.h"

namespace ond {
OND_OBJECT(obj_teaching1, "");

obj_teaching1::obj_teaching1() {
  persistent = true;
  expose("timer", &timer);
  expose("action", &action);
  expose("timer2", &timer2);
  expose("tp_index", &tp_index);
  expose("tp_index2", &tp_index2);
  expose("act2", &act2);
  expose("tp_index3", &tp_index3);
  expose("tp_index4", &tp_index4);
  expose("tp3_timer", &tp3_timer);
  expose("tp3_counter", &tp3_counter);
}

void obj_teaching1::create() { reset(); }

void obj_teaching1::reset() {
  timer = 0;
  action = 0;
  timer2 = 0;
  tp_index = 0;
  tp_index2 = 16;
  act2 = 0;
  tp_index3 = 0;
  tp_index4 = 0;
  tp3_timer = 0;
  tp3_counter.fill(0);
}
}  // namespace ond
