#include "scenes/level3/travel_effect.h"

namespace ond {
OND_OBJECT(obj_travel_effect, "");
}  // namespace ond
