#pragma once
// Objects of the interface and the scenes that the core refers to.
#include "puzzles/valves/valves.h"
#include "scenes/level3/travel_effect.h"
#include "ui/hud.h"
#include "ui/inventory_window.h"
#include "ui/items.h"
#include "ui/privacy.h"
#include "ui/settings.h"
#include "ui/teaching.h"
