#include "ui/inventory_window.h"

namespace ond {
OND_OBJECT(obj_UI_inventory, "");
OND_OBJECT(obj_preMouseDraw, "");
}  // namespace ond
