#include "puzzles/valves/valves.h"

namespace ond {
OND_OBJECT(obj_room1_render7Checker, "");
}  // namespace ond
