#pragma once
#include "platform/engine.h"

namespace ond {

// The privacy and consent prompt: type 0 the full form, 1 the notice.
class obj_PP_back : public Instance {
 public:
  obj_PP_back() { expose("type", &type); }
  int type = 0;
};

void create_privacy_prompt(int type);

}  // namespace ond
