/*
 * Hit-tests and draws sprites by the centre of their box, so a button that shrinks while pressed
 * stays in place.
 */
#include "core/press.h"

#include "platform/draw.h"
#include "platform/engine.h"

namespace ond {

bool gui_hit_centred(int spr, double cx, double cy, double scale, double w, double h) {
  if (spr >= 0 && gfx::sprite_exists(spr)) {
    w = gfx::sprite_width(spr);
    h = gfx::sprite_height(spr);
  }
  double mx = engine().gui_mouse_x(), my = engine().gui_mouse_y();
  return mx >= cx - w * scale / 2 && mx < cx + w * scale / 2 && my >= cy - h * scale / 2 &&
         my < cy + h * scale / 2;
}

void draw_centred(int spr, double cx, double cy, double scale, double alpha) {
  if (spr < 0) return;
  gfx::SpriteInfo info = gfx::sprite_info(spr);
  // With the origin at the left edge, a 100-wide sprite at scale 0.9 is drawn 45 left of cx.
  gfx::draw_sprite_ext(spr, 0, cx - (info.width / 2.0 - info.origin_x) * scale,
                       cy - (info.height / 2.0 - info.origin_y) * scale, scale, scale, 0,
                       gfx::c_white, alpha);
}

}  // namespace ond
