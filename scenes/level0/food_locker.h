#pragma once
// The food locker of the maniac's room: a tool opens it (its film plays), the
// next tap takes the dog food out.
#include "scenes/level0/spot_b.h"

namespace ond {

class obj_room4_openBox : public level0b_spot {
 public:
  obj_room4_openBox();
  void mouse_released() override;

 private:
  void start_opening();
};

}  // namespace ond
