#include "core/kept_panel.h"

#include <algorithm>
#include <cmath>

#include "platform/draw.h"

namespace ond {

bool KeptPanel::make(const std::string& what, double x, double y, int w, int h,
                     const std::function<void()>& draw) {
  return make(what, x, y, w, h, draw, {});
}

namespace {

// The boxes of the parts changed, each grown to hold its old drawing too;
// overlapping ones merged, to be made again as one.
std::vector<KeptPart> changed_boxes(const std::vector<KeptPart>& now, const std::vector<KeptPart>& was) {
  std::vector<KeptPart> boxes;
  for (size_t i = 0; i < now.size(); ++i) {
    const KeptPart &a = now[i], &o = was[i];
    if (a.what == o.what) continue;
    KeptPart b{"", std::min(a.l, o.l), std::min(a.t, o.t), std::max(a.r, o.r), std::max(a.b, o.b)};
    for (auto it = boxes.begin(); it != boxes.end();) {
      if (it->l < b.r && b.l < it->r && it->t < b.b && b.t < it->b) {
        b = {"", std::min(b.l, it->l), std::min(b.t, it->t), std::max(b.r, it->r), std::max(b.b, it->b)};
        boxes.erase(it);
        it = boxes.begin();
      } else {
        ++it;
      }
    }
    boxes.push_back(b);
  }
  return boxes;
}

}  // namespace

// What the box b of a panel showing `shows_` holds: every part reaching into it.
std::string KeptPanel::box_key(const KeptPart& b, const std::vector<KeptPart>& parts) const {
  std::string key = shows_ + '#' + std::to_string(b.l) + ',' + std::to_string(b.t) + ',' +
                    std::to_string(b.r) + ',' + std::to_string(b.b);
  for (size_t i = 0; i < parts.size(); ++i) {
    const KeptPart& p = parts[i];
    if (p.l < b.r && b.l < p.r && p.t < b.b && b.t < p.b)
      key += '|' + std::to_string(i) + ':' + p.what;
  }
  return key;
}

bool KeptPanel::make(const std::string& what, double x, double y, int w, int h,
                     const std::function<void()>& draw, const std::vector<KeptPart>& parts) {
  if (layer_ >= 0 && (w != w_ || h != h_)) release();
  if (layer_ < 0) {
    layer_ = gfx::kept_create(w, h);
    if (layer_ < 0) return false;
    w_ = w;
    h_ = h;
    revive();
  }
  const std::string key = what + '@' + std::to_string(std::lround(x * 64)) + ',' +
                          std::to_string(std::lround(y * 64));
  bool made = false;
  if (key == shows_ && parts.size() == parts_.size()) {
    // Only the parts changed are drawn again; a box showing again what it
    // showed before (a cell's look before a drag) is put back as it was.
    made = true;
    for (KeptPart b : changed_boxes(parts, parts_)) {
      b.l = std::max(b.l, 0);
      b.t = std::max(b.t, 0);
      b.r = std::min(b.r, w);
      b.b = std::min(b.b, h);
      if (b.r <= b.l || b.b <= b.t) continue;
      if (keep_looks) {
        gfx::kept_keep_part(layer_, box_key(b, parts_), b.l, b.t, b.r - b.l, b.b - b.t);
        if (gfx::kept_put_part(layer_, x, y, box_key(b, parts))) continue;
      }
      if (!gfx::kept_begin_part(layer_, x, y, b.l, b.t, b.r - b.l, b.b - b.t)) {
        made = false;
        break;
      }
      draw();
      gfx::kept_end();
    }
  }
  if (!made) {
    shows_.clear();
    if (!gfx::kept_begin(layer_, x, y)) return false;
    draw();
    gfx::kept_end();
  }
  x_ = x;
  y_ = y;
  shows_ = key;
  parts_ = parts;
  int ix = 0, iy = 0, iw = 0, ih = 0;
  opaque_ = gfx::kept_inside(layer_, ix, iy, iw, ih);
  l_ = ix + static_cast<int>(std::floor(x));
  t_ = iy + static_cast<int>(std::floor(y));
  r_ = l_ + iw;
  b_ = t_ + ih;
  return true;
}

bool KeptPanel::draw(double cx, double cy, double f, double alpha) {
  if (shows_.empty()) return false;
  const bool ok = f == 1 && alpha >= 1
                      ? gfx::draw_kept(layer_, x_, y_)
                      : gfx::draw_kept_ext(layer_, cx + (x_ - cx) * f, cy + (y_ - cy) * f, f, f, alpha);
  if (!ok) shows_.clear();
  return ok;
}

void KeptPanel::veil(double l, double t, double r, double b, uint32_t colour, double a, double cx,
                     double cy, double f, double alpha) const {
  // In whole pixels a pixel inside the box, as the picture may be scaled.
  const int bl = static_cast<int>(std::ceil(cx + (l_ - cx) * f)) + 1;
  const int bt = static_cast<int>(std::ceil(cy + (t_ - cy) * f)) + 1;
  const int br = static_cast<int>(std::floor(cx + (r_ - cx) * f)) - 1;
  const int bb = static_cast<int>(std::floor(cy + (b_ - cy) * f)) - 1;
  if (shows_.empty() || !opaque_ || alpha < 1 || br <= bl || bb <= bt || bl < l || br > r ||
      bt < t || bb > b) {
    gfx::draw_rectangle_colour(l, t, r, b, colour, a, false);
    return;
  }
  gfx::draw_rectangle_colour(l, t, r, bt - 1, colour, a, false);
  gfx::draw_rectangle_colour(l, bb, r, b, colour, a, false);
  gfx::draw_rectangle_colour(l, bt, bl - 1, bb - 1, colour, a, false);
  gfx::draw_rectangle_colour(br, bt, r, bb - 1, colour, a, false);
}

bool KeptPanel::draw_veiled(double l, double t, double r, double b, uint32_t colour, double a,
                            double cx, double cy, double f, double alpha) {
  if (!shows_.empty() &&
      (f == 1 ? gfx::draw_kept_veiled(layer_, x_, y_, alpha, l, t, r, b, colour, a)
              : gfx::draw_kept_veiled_ext(layer_, cx + (x_ - cx) * f, cy + (y_ - cy) * f, f, alpha,
                                          l, t, r, b, colour, a)))
    return true;
  veil(l, t, r, b, colour, a, cx, cy, f, alpha);
  return draw(cx, cy, f, alpha);
}

void KeptPanel::prepare(double f, double alpha) const {
  if (!shows_.empty() && f != 1) gfx::prepare_kept_scaled(layer_, f, alpha);
}

namespace {

// Panels freed lately, by the making their picture comes from: the layer
// keeps its pixels a while for the next one of its size (a window opened
// again), which then needs making again only where it shows otherwise.
struct Parked {
  long version;
  std::string shows;
  std::vector<KeptPart> parts;
};
std::vector<Parked>& parked() {
  static std::vector<Parked> p;
  return p;
}
constexpr size_t kParked = 4;

}  // namespace

void KeptPanel::revive() {
  const long v = gfx::kept_version(layer_);
  auto& list = parked();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->version != v) continue;
    if (gfx::kept_revive(layer_, v)) {
      shows_ = std::move(it->shows);
      parts_ = std::move(it->parts);
    }
    list.erase(it);
    return;
  }
}

void KeptPanel::release() {
  if (layer_ >= 0) {
    if (!shows_.empty()) {
      auto& list = parked();
      if (list.size() >= kParked) list.erase(list.begin());
      list.push_back({gfx::kept_version(layer_), shows_, parts_});
    }
    gfx::kept_free(layer_);
  }
  layer_ = -1;
  shows_.clear();
  parts_.clear();
}

}  // namespace ond
