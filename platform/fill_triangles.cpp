#include "platform/fill_triangles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/blend_px.h"

namespace ond::gfx {

namespace {

// A corner on SDL's grid of half pixels: its position cut to whole pixels
// toward zero, as the renderer takes it, then doubled.
struct Half {
  int x, y;
};

Half on_grid(const SDL_FPoint& p) { return {static_cast<int>(p.x) * 2, static_cast<int>(p.y) * 2}; }

// (b − a) × (c − a)
int64_t cross(const Half& a, const Half& b, int64_t cx, int64_t cy) {
  return int64_t(b.x - a.x) * (cy - a.y) - int64_t(b.y - a.y) * (cx - a.x);
}

// An edge whose pixel centres count as inside: a top edge or a left one.
bool top_left(const Half& a, const Half& b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// The triangle's pixels within the target, as SDL bounds and clips them;
// false when none.
bool box_of(const Half* d, int w, int h, SDL_Rect& r) {
  const int x0 = std::min({d[0].x, d[1].x, d[2].x}), x1 = std::max({d[0].x, d[1].x, d[2].x});
  const int y0 = std::min({d[0].y, d[1].y, d[2].y}), y1 = std::max({d[0].y, d[1].y, d[2].y});
  const SDL_Rect bounds{x0 >> 1, y0 >> 1, (x1 - x0) >> 1, (y1 - y0) >> 1};
  const SDL_Rect target{0, 0, w, h};
  return SDL_IntersectRect(&bounds, &target, &r) == SDL_TRUE;
}

// floor(a / b) for b > 0, by a double's quotient corrected to the exact
// one (cheaper than a 64-bit division; the values stay well inside a
// double's exact range). Cut toward zero it is at most one off, which the
// correction takes up, so it needs no call to floor.
int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(b));
  while (q * b > a) --q;
  while ((q + 1) * b <= a) ++q;
  return q;
}

// floor(value / d) of a value growing by a fixed step, kept as quotient
// and remainder, so each step costs no division.
struct Stepped {
  int64_t q = 0, rem = 0, dq = 0, drem = 0, d = 1;
  void start(int64_t value, int64_t step, int64_t divisor) {
    d = divisor;
    dq = floor_div(step, d);
    drem = step - dq * d;
    restart(value);
  }
  // At a new value, the same step: inside a triangle the values are never
  // negative, so the double's quotient needs at most a nudge.
  void restart(int64_t value, double inv = 0) {
    q = inv > 0 ? static_cast<int64_t>(static_cast<double>(value) * inv) : floor_div(value, d);
    while (q * d > value) --q;
    while ((q + 1) * d <= value) ++q;
    rem = value - q * d;
  }
  void next() {
    rem += drem;
    const bool carry = rem >= d;  // no branch: the carries fall at random
    q += dq + carry;
    rem -= carry ? d : 0;
  }
};

// Runs shorter than this are blended pixel by pixel here.
constexpr int kShortRun = 4;

// Alpha first: the channels in the order ARGB8888 packs them.
constexpr Uint8 SDL_Color::*kChannels[4] = {&SDL_Color::a, &SDL_Color::r, &SDL_Color::g,
                                            &SDL_Color::b};

}  // namespace

bool triangles_box(const SDL_Vertex* v, int n, int w, int h, SDL_Rect& box) {
  bool any = false;
  for (int i = 0; i + 2 < n; i += 3) {
    const Half d[3] = {on_grid(v[i].position), on_grid(v[i + 1].position), on_grid(v[i + 2].position)};
    if (cross(d[0], d[1], d[2].x, d[2].y) == 0) continue;
    SDL_Rect r;
    if (!box_of(d, w, h, r)) continue;
    if (any) {
      SDL_Rect u;
      SDL_UnionRect(&box, &r, &u);
      box = u;
    } else {
      box = r;
      any = true;
    }
  }
  return any;
}

bool has_uniform_pair(const SDL_Vertex* v, int n) {
  auto same = [](const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  };
  for (int i = 0; i + 5 < n; i += 3) {
    bool one = true;
    for (int k = 1; k < 6 && one; ++k) one = same(v[i].color, v[i + k].color);
    if (one) return true;
  }
  return false;
}

void fill_triangles(const SDL_Vertex* v, int n, int w, int h, Uint32* out, const SDL_Rect& at,
                    BlendRun blend) {
  std::vector<Uint32> px;
  for (int i = 0; i + 2 < n; i += 3) {
    const Half d[3] = {on_grid(v[i].position), on_grid(v[i + 1].position), on_grid(v[i + 2].position)};
    int64_t area = cross(d[0], d[1], d[2].x, d[2].y);
    if (area == 0) continue;
    SDL_Rect r;
    if (!box_of(d, w, h, r)) continue;
    const bool cw = area > 0;
    if (!cw) area = -area;
    // Edge k lies opposite corner k. Its weight at the box's first pixel
    // centre, its step a pixel across and a row down, all on the half grid.
    const Half* e[3][2] = {{&d[1], &d[2]}, {&d[2], &d[0]}, {&d[0], &d[1]}};
    const int64_t cx = int64_t(r.x) * 2 + 1, cy = int64_t(r.y) * 2 + 1;
    int64_t wrow[3], sx[3], sy[3];
    int bias[3];
    for (int k = 0; k < 3; ++k) {
      const Half& a = *e[k][0];
      const Half& b = *e[k][1];
      const int sign = cw ? 1 : -1;
      wrow[k] = sign * cross(a, b, cx, cy);
      sx[k] = sign * int64_t(a.y - b.y) * 2;
      sy[k] = sign * int64_t(b.x - a.x) * 2;
      bias[k] = top_left(a, b, cw) ? 0 : -1;
    }
    // A pixel is inside where each weight with its bias is at least 0: an
    // edge rising across bounds the run on the left, one falling on the
    // right, each bound stepped row by row.
    Stepped bound[3];
    int64_t flat_edge[3];
    for (int k = 0; k < 3; ++k) {
      flat_edge[k] = wrow[k] + bias[k];
      if (sx[k] != 0) bound[k].start(wrow[k] + bias[k], sy[k], sx[k] > 0 ? sx[k] : -sx[k]);
    }
    // The channels that differ between corners, each a weighted sum over
    // area stepped along the run; the rest are their one value.
    Uint32 fixed = 0;
    int shift[4];
    int64_t sum_row[4], sum_down[4], sum_across[4];
    int moving = 0;
    const SDL_Color* c[3] = {&v[i].color, &v[i + 1].color, &v[i + 2].color};
    for (int k = 0; k < 4; ++k) {
      const Uint8 SDL_Color::*m = kChannels[k];
      const int c0 = c[0]->*m, c1 = c[1]->*m, c2 = c[2]->*m;
      if (c0 == c1 && c1 == c2) {  // the weights sum to area: the value itself
        fixed |= static_cast<Uint32>(c0) << (24 - 8 * k);
        continue;
      }
      shift[moving] = 24 - 8 * k;
      sum_row[moving] = wrow[0] * c0 + wrow[1] * c1 + wrow[2] * c2;
      sum_down[moving] = sy[0] * c0 + sy[1] * c1 + sy[2] * c2;
      sum_across[moving] = sx[0] * c0 + sx[1] * c1 + sx[2] * c2;
      ++moving;
    }
    Stepped along[4];
    for (int k = 0; k < moving; ++k) along[k].start(0, sum_across[k], area);
    const double inv = 1.0 / static_cast<double>(area);
    px.resize(static_cast<size_t>(r.w));
    for (int y = 0; y < r.h; ++y) {
      int64_t lo = 0, hi = r.w - 1;
      for (int k = 0; k < 3; ++k) {
        if (sx[k] > 0) lo = std::max(lo, -bound[k].q);
        else if (sx[k] < 0) hi = std::min(hi, bound[k].q);
        else if (flat_edge[k] < 0) hi = -1;
      }
      if (lo <= hi) {
        const int count = static_cast<int>(hi - lo + 1);
        for (int k = 0; k < moving; ++k) along[k].restart(sum_row[k] + sum_across[k] * lo, inv);
        Uint32* o = px.data();
        Uint32* to = out + static_cast<size_t>(r.y + y - at.y) * at.w + (r.x + static_cast<int>(lo) - at.x);
        if (moving == 1 && count < kShortRun) {
          // A soft shape's slivers give a pixel or two a row: blended here,
          // as the blend given blends them, without a call for each row.
          Stepped a = along[0];
          for (int x = 0; x < count; ++x) {
            to[x] = blend_over(fixed | static_cast<Uint32>(a.q) << shift[0], to[x]);
            a.next();
          }
        } else if (moving == 1) {  // the usual: one colour fading towards the rim
          Stepped a = along[0];
          const int sh = shift[0];
          for (int x = 0; x < count; ++x) {
            o[x] = fixed | static_cast<Uint32>(a.q) << sh;
            a.next();
          }
        } else {
          for (int x = 0; x < count; ++x) {
            Uint32 p = fixed;
            for (int k = 0; k < moving; ++k) {
              p |= static_cast<Uint32>(along[k].q) << shift[k];
              along[k].next();
            }
            o[x] = p;
          }
        }
        if (moving != 1 || count >= kShortRun) blend(px.data(), to, count);
      }
      for (int k = 0; k < 3; ++k) {
        if (sx[k] != 0) bound[k].next();
        flat_edge[k] += sy[k];
      }
      for (int k = 0; k < moving; ++k) sum_row[k] += sum_down[k];
    }
  }
}

}  // namespace ond::gfx
