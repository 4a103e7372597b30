/*
 * Flies an item's picture to the HUD's inventory button. The picture first grows in place, then
 * eases toward the button along a sine dip; on arrival it sets the button's press2 once and fades
 * while still closing in. If no button is found it fades where it is.
 */
#include "ui/item_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/ctr.h"
#include "platform/draw.h"

namespace ond {

namespace {
// The HUD's inventory button, looked up by kind so the effect works in rooms
// without a HUD.
Instance* inventory_button() { return engine().instance_find("obj_UI_inv"); }
}  // namespace

OND_OBJECT(obj_eff_item, "");

obj_eff_item::obj_eff_item() {
  depth = -100;
  expose("scale", &scale);
  expose("alpha", &alpha);
  expose("death", &death);
  expose("check_ff", &check_ff);
  expose("y2", &y2);
}

void obj_eff_item::create() {
  if (Instance* b = inventory_button()) check_ff = std::hypot(b->x - x, b->y - y);
}

void obj_eff_item::step() {
  ctr* c = CTR_or_null();
  const double k = c ? c->c : 1;
  scale += (0.7 - scale) * 0.2 * k;
  if (death == 0) {
    alpha += (1 - alpha) * 0.2 * k;
  } else {
    alpha -= 0.1 * k;
    if (alpha <= 0) {
      engine().instance_destroy(this);
      return;
    }
  }
  Instance* b = inventory_button();
  if (!b) {
    death = 1;
    return;
  }
  // The flight waits for the growth, about 30 frames from scale 0 at factor 1.
  if (scale >= 0.699) {
    x += (b->x - x) * 0.1 * k;
    y += (b->y - y) * 0.1 * k;
    const double d = std::hypot(b->x - x, b->y - y);
    // The dip is 0 at the start, where d equals check_ff, 150 at half the distance and back near 0
    // at the button.
    y2 = check_ff > 0 ? 150 * std::sin(std::numbers::pi * d / check_ff) : 0;
    if (d < 15 && !arrived) {
      arrived = 1;
      death = 1;
      b->set_field("press2", 1);
    }
  }
}

void obj_eff_item::draw() {
  if (!gfx::sprite_exists(sprite_index)) return;
  gfx::draw_sprite_ext(sprite_index, 0, x, y + y2, scale, scale, 0, gfx::c_white,
                       std::clamp(alpha, 0.0, 1.0));
}

}  // namespace ond
