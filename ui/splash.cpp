#include "ui/splash.h"

#include "core/adverts.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "platform/ads.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "ui/privacy.h"

namespace ond {

OND_OBJECT(obj_companyname, "");

namespace {
constexpr const char* kMakerName = "Tarnwell";
constexpr double kEps = 1e-9;
}  // namespace

obj_companyname::obj_companyname() {
  image_alpha = 0;
  expose("image_alpha", &image_alpha);
  expose("timer", &timer);
  expose("loading_complete", &loading_complete);
  expose("circle_round", &circle_round);
}

void obj_companyname::step() {
  Engine& e = engine();
  ctr& c = CTR();
  x = e.room_width() / 2.0;
  y = e.room_height() / 2.0;
  image_alpha += (1 - image_alpha) * 0.04 * c.c;
  timer += 0.5 * c.c;
  // The menu's privacy prompt, if it opens, has its lines written a line a
  // frame while the splash shows, so its first frame writes none (not where
  // frames are drawn only when read, which gain nothing from it).
  // Then its picture, its panel's asked for meanwhile: the panel in a frame
  // of its own, its text in the next.
  if (gfx::decode_ahead_on() && !prompt_made_) {
    if (!prompt_written_) {
      prompt_written_ = write_privacy_lines_ahead(1) == 0;
      make_privacy_panel_ahead(false);
    } else if (!prompt_panel_) {
      prompt_panel_ = make_privacy_panel_ahead(true, false);
    } else {
      prompt_made_ = make_privacy_panel_ahead(true);
    }
  }

  if (timer >= 10 - kEps && loading_complete == 1) {
    if (c.firstAd == 0) {
      ad_interstitial_show();
    } else {
      // No advert before the player has started a level once.
      c.alarm[2] = -1;
      c.adReady = 1;
    }
    room_travel(room::kMainMenu);
    loading_complete = 2;
  }

  if (timer >= 10 - kEps) circle_round += 7;
  if (!sys::is_mobile()) {
    // The desktop waits for no advert and shows none here.
    if (timer >= 20 - kEps) room_travel(room::kMainMenu);
    return;
  }
  // What the next frame may do: an advert that has loaded lets the splash go.
  if (loading_complete != 2 && ads::interstitial_ready()) loading_complete = 1;
  if (timer >= 150 - kEps && loading_complete == 0) loading_complete = 1;
}

void obj_companyname::draw() {
  gfx::set_font(kSplashFont);
  gfx::set_colour(gfx::c_white);
  gfx::set_alpha(image_alpha);
  gfx::set_halign(gfx::Align::Center);
  gfx::set_valign(gfx::VAlign::Middle);
  gfx::draw_text_ext_transformed(x, y, kMakerName, -1, -1, 1.2, 1.2, 0);
  gfx::set_alpha(1);
  if (timer >= 10 - kEps) {
    const ViewDef& v = engine().view();
    int spr = gfx::sprite_find("spr_loading_circle");
    if (spr >= 0)
      gfx::draw_sprite_ext(spr, 0, v.x + v.w - 50, v.y + v.h - 50, 1, 1, circle_round,
                           gfx::c_white, 1);
  }
}

}  // namespace ond
