#pragma once
#include "platform/engine.h"

namespace ond {

// The fade between two planes of level 3; taps wait while one exists.
class obj_travel_effect : public Instance {};

}  // namespace ond
