#include "ui/privacy.h"

namespace ond {
OND_OBJECT(obj_PP_back, "");

void create_privacy_prompt(int type) {
  engine().instance_create(0, 0, -9000, "obj_PP_back", {{"type", type}});
}
}  // namespace ond
