/*
 * Draws a strip with an item's picture and name that slides in from above the view, waits and
 * slides out again. show_item_banner raises the shift target of the banners already up before it
 * creates the new one, so the newcomer takes the top place. After that each banner runs by itself:
 * step eases its slide offset and its shift, place turns the two into room coordinates, and draw
 * lays the strip out around that point.
 */
#include "ui/item_banner.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/ctr.h"
#include "platform/draw.h"
#include "text/txt.h"
#include "ui/items.h"

namespace ond {

namespace {
constexpr double kStay = 30;       // `time` at which it leaves (300 frames)
constexpr double kTextScale = 0.53;
constexpr double kStripH = 40;
constexpr double kPad = 10;
// Larger than kStripH by 6, so a square picture stands out 3 px above and below the strip.
constexpr double kPicture = 46;    // the item's picture fits this square
constexpr double kGap = 8;

double frame_factor() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}
}  // namespace

OND_OBJECT(obj_showItem, "");

obj_showItem::obj_showItem() {
  depth = -1500;
  expose("index", &index);
  expose("sprite", &sprite);
  expose("yy", &yy);
  expose("yUp", &yUp);
  expose("yUpCheck", &yUpCheck);
  expose("time", &time);
  expose("action", &action);
  expose("stacked", &stacked);
}

void obj_showItem::create() {
  stacked = std::max(0, engine().count<obj_showItem>() - 1);
  depth = -1500 - stacked;
  if (sprite < 0 || !gfx::sprite_exists(sprite)) sprite = item_default_sprite(index);
  place();
}

void obj_showItem::place() {
  const ViewDef& v = engine().view();
  x = v.x + v.w / 2;
  // With no shift, yy 200 puts the centre at v.y - 140, above the view, and yy 0 at v.y + 60.
  y = v.y + 60 - yy + yUp;
}

void obj_showItem::step() {
  const double k = frame_factor();
  depth = -1500 - stacked;
  if (action == 0) {
    yy += (0 - yy) * 0.1 * k;
    time += 0.1 * k;
    // The clock adds tenths, so allow for rounding at the 300th frame.
    if (time >= kStay - 1e-9) action = 1;
  } else {
    // Easing only nears 200 ever more slowly, so the banner is removed at 195 instead of waiting
    // for the full way.
    yy += (200 - yy) * 0.1 * k;
    if (yy >= 195) {
      engine().instance_destroy(this);
      return;
    }
  }
  if (yUp != yUpCheck) {
    yUp += (yUpCheck - yUp) * 0.075 * k;
    // Without the snap the two values would hardly ever become equal and the easing would go on
    // for the banner's whole life.
    if (std::abs(yUpCheck - yUp) < 0.01) yUp = yUpCheck;
  }
  place();
}

void obj_showItem::draw() {
  txt* t = TXT_or_null();
  const std::string text =
      t ? t->get("inv_word", 4) + ": " + t->get("inv_name", index) : std::string();
  draw_preset(t ? t->mainFont : 5, gfx::c_white, 1, 1, 1);
  // Measured after the preset has set the font, then scaled as the text will be. A text 200 wide
  // gives 106, so content is 160 and the strip runs from x - 90 to x + 90.
  const double text_w = gfx::string_width(text) * kTextScale;
  const double content = kPicture + kGap + text_w;
  const double left = x - content / 2;

  // A dark strip with a dim rust edge, so it reads over any scene.
  gfx::draw_rectangle_colour(left - kPad, y - kStripH / 2, left + content + kPad, y + kStripH / 2,
                             gfx::c_black, 0.88, false);
  gfx::draw_rectangle_colour(left - kPad, y - kStripH / 2, left + content + kPad, y + kStripH / 2,
                             gfx::rgb(92, 70, 52), 0.9, true);

  if (gfx::sprite_exists(sprite)) {
    const int w = std::max(1, gfx::sprite_width(sprite));
    const int h = std::max(1, gfx::sprite_height(sprite));
    const double s = kPicture / std::max(w, h);
    const gfx::SpriteInfo info = gfx::sprite_info(sprite);
    // Centre the picture in its square whatever the sprite's origin.
    const double cx = left + kPicture / 2, cy = y;
    // A 64 by 32 picture with its origin at 0, 0 gets scale 46 / 64 and is drawn at cx - 23, cy -
    // 11.5, which puts its middle on cx, cy.
    gfx::draw_sprite_ext(sprite, 0, cx + (info.origin_x - w / 2.0) * s,
                         cy + (info.origin_y - h / 2.0) * s, s, s, 0, gfx::c_white, 1);
  }

  draw_preset(t ? t->mainFont : 5, gfx::c_white, 1, 1, 1);
  gfx::draw_text_ext_transformed(left + kPicture + kGap + text_w / 2, y, text, -1, -1, kTextScale,
                                 kTextScale, 0);
  gfx::set_alpha(1);
}

obj_showItem* show_item_banner(int item_id, int sprite) {
  Engine& e = engine();
  // Done before the new banner exists, so it is not pushed itself. Targets add up: two quick
  // arrivals leave the oldest with 90 to travel.
  e.with<obj_showItem>([](obj_showItem& b) { b.yUpCheck += 45; });
  Instance* i = e.instance_create(0, 0, -1500, "obj_showItem", {{"index", item_id}, {"sprite", sprite}});
  return i ? static_cast<obj_showItem*>(i) : nullptr;
}

}  // namespace ond
