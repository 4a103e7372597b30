#pragma once
// One pixel blended as SDL blends a picture: each channel (s·a >> 8) +
// (d·(255 − a) >> 8), the alpha's own taken as 255.
#include <SDL.h>

namespace ond::gfx {

// sp at alpha a over dp.
inline Uint32 blend_px(Uint32 sp, Uint32 dp, Uint32 a) {
  const Uint32 b = 255 - a, sx = sp | 0xFF000000u;
  const Uint32 rb = (((sx & 0xFF00FF) * a >> 8) & 0xFF00FF) + (((dp & 0xFF00FF) * b >> 8) & 0xFF00FF);
  const Uint32 ag =
      ((((sx >> 8) & 0xFF00FF) * a >> 8) & 0xFF00FF) + ((((dp >> 8) & 0xFF00FF) * b >> 8) & 0xFF00FF);
  return rb | (ag << 8);
}

// A straight-alpha pixel over dp: alpha 0 leaves dp, 255 takes sp.
inline Uint32 blend_over(Uint32 sp, Uint32 dp) {
  const Uint32 a = sp >> 24;
  return a == 0 ? dp : a == 255 ? sp : blend_px(sp, dp, a);
}

}  // namespace ond::gfx
