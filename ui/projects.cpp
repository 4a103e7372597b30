/*
 * Turns pointer movement over a strip at the right edge of the view into a scroll offset and draws
 * icons shifted by it. step finds a tapped icon by inverting the position draw uses, Y + scroll +
 * dY * i, so the two must stay in agreement. Addresses and pictures come from ctr, matched by
 * index.
 */
#include "ui/projects.h"

#include <algorithm>
#include <cmath>

#include "core/ctr.h"
#include "platform/draw.h"
#include "platform/url.h"
#include "ui/settings.h"

namespace ond {

OND_OBJECT(o_projectsPlacer, "");

namespace {

constexpr double kHalfWidth = 60;   // the column is 120 px wide
constexpr double kDragAfter = 15;   // px: a longer movement is a drag, never a tap
constexpr double kIsDrag = 999;
constexpr double kFadeBeyond = 50;  // icons fade out over this beyond the band

bool settings_open() { return engine().exists<obj_backSettings>(); }

}  // namespace

o_projectsPlacer::o_projectsPlacer() {
  expose("alpha", &alpha);
  expose("cancreate", &cancreate);
  expose("scale", &scale);
  expose("dY", &dY);
  expose("scroll", &scroll);
  expose("lastScroll", &lastScroll);
  expose("scrollY", &scrollY);
  expose("isMoved", &isMoved);
  expose("yMin", &yMin);
  expose("yMax", &yMax);
  expose("Y", &Y);
  expose("minScroll", &minScroll);
}

double o_projectsPlacer::half_height() const { return 58 * image_yscale; }

bool o_projectsPlacer::on_column(double px, double py) const {
  return std::fabs(px - x) <= kHalfWidth && std::fabs(py - y) <= half_height();
}

void o_projectsPlacer::create() {
  ctr* c = CTR_or_null();
  const size_t n = c ? c->projUrls.size() : 0;
  if (n == 0) {
    engine().instance_destroy(this);
    return;
  }
  const double h = half_height();
  yMin = y - h + 100;
  yMax = y + h - 100;
  Y = yMin;
  // The scroll runs from minScroll to 0. With h = 580 and 12 icons it is 1160 - 13 * 120 = -400;
  // with 5 icons the sum is positive, so 0 leaves nothing to scroll.
  minScroll = std::min(0.0, 2 * h - (static_cast<double>(n) + 1) * dY);
}

void o_projectsPlacer::step() {
  Engine& e = engine();
  ctr& C = CTR();
  const ViewDef& v = e.view();
  x = v.x + v.w - 60;
  if (cancreate == 1) alpha = std::min(1.0, alpha + 0.015 * C.c);
  if (settings_open()) return;

  const size_t n = C.projUrls.size();
  minScroll = std::min(0.0, 2 * half_height() - (static_cast<double>(n) + 1) * dY);
  // A modal over the menu owns every press; the column waits under it.
  const bool input = C.clickable_layer == 0;
  const double px = e.mouse_x(), py = e.mouse_y();
  if (input && e.mouse_pressed() && on_column(px, py)) {
    scrollY = py;
    // A press stops a glide still running.
    lastScroll = 0;
  }
  if (input && e.mouse_down() && scrollY != 0 && on_column(px, py)) {
    lastScroll = py - scrollY;
    scrollY = py;
    scroll += lastScroll;
    if (isMoved != kIsDrag) {
      isMoved += lastScroll;
      // Stays at 999 until the button is up, so dragging back to the start is still no tap.
      if (std::fabs(isMoved) > kDragAfter) isMoved = kIsDrag;
    }
  }
  if (input && e.mouse_released() && isMoved != kIsDrag && scrollY != 0 && on_column(px, py)) {
    // Rounds to the nearest icon: 250 px below the first gives 2.08, so 2; 70 px above it gives
    // -1, which is rejected.
    const long k = std::lround((py - Y - scroll) / dY);
    if (k >= 0 && static_cast<size_t>(k) < n) url::open_url(C.projUrls[static_cast<size_t>(k)]);
  }
  // Cleared after the tap test, which needs both values on release.
  if (!e.mouse_down()) {
    scrollY = 0;
    isMoved = 0;
  }
  if (scrollY == 0) {
    if (lastScroll != 0) {
      // A last drag step of 20 glides on by 16, 12.8 and so on.
      lastScroll -= lastScroll / 5;
      if (std::fabs(lastScroll) < 0.01) lastScroll = 0;
      scroll += lastScroll;
    }
    // A drag may overshoot either limit; once let go, a fifth of the excess is removed each step.
    if (scroll > 0) scroll -= scroll / 5;
    if (scroll < minScroll) scroll += (minScroll - scroll) / 5;
  }
}

void o_projectsPlacer::draw() {
  ctr* c = CTR_or_null();
  if (!c) return;
  const size_t n = std::min(c->projUrls.size(), c->projImages.size());
  for (size_t i = 0; i < n; ++i) {
    const int spr = c->projImages[i];
    if (spr < 0 || !gfx::sprite_exists(spr)) continue;
    const double y2 = Y + scroll + dY * static_cast<double>(i);
    // An icon 20 px outside the band is drawn at 0.6 of alpha.
    const double d = y2 < yMin ? yMin - y2 : (y2 > yMax ? y2 - yMax : 0);
    const double a = alpha * std::max(0.0, 1 - d / kFadeBeyond);
    if (a <= 0) continue;
    gfx::draw_sprite_ext(spr, 0, x, y2, scale, scale, 0, gfx::c_white, a);
  }
}

}  // namespace ond
