/*
 * Moves pictures between files, plain RGBA memory and sprites, and edits them in memory. load
 * fills an Image, tint and blend_over change its pixels in place, and to_sprite copies the result
 * into a surface for the drawing code. Images are tightly packed while SDL surfaces may pad their
 * rows, so both directions copy row by row.
 */
#include "platform/pixels.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/draw.h"
#include "platform/log.h"

namespace ond::pixels {

// rgba is sized from the members w and h, already clamped, not from the arguments; this relies on
// their being declared first. Image(-3, 5) gets w 0, h 5 and no bytes.
Image::Image(int width, int height)
    : w(width > 0 ? width : 0),
      h(height > 0 ? height : 0),
      rgba(static_cast<size_t>(w) * h * 4, 0) {}

bool load(const std::string& path, Image& out) {
  // Emptied first, so that each failure below leaves an empty image and not the previous picture.
  out = Image();
  const std::string full = !path.empty() && path[0] == '/' ? path : gfx::asset_dir() + "/" + path;
  SDL_Surface* raw = IMG_Load(full.c_str());
  if (!raw) {
    log_warn("cannot read picture " + full);
    return false;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) {
    log_warn("cannot convert picture " + full);
    return false;
  }
  out = Image(s->w, s->h);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(out.at(0, y), static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                static_cast<size_t>(s->w) * 4);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return true;
}

int to_sprite(const Image& img, int ox, int oy) {
  if (img.empty()) return -1;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.w, img.h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return -1;
  SDL_LockSurface(s);
  for (int y = 0; y < img.h; ++y)
    std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch, img.at(0, y),
                static_cast<size_t>(img.w) * 4);
  SDL_UnlockSurface(s);
  return gfx::sprite_add_surface(s, ox, oy);  // takes the surface
}

void tint(Image& img, uint32_t colour) {
  // Red, green and blue in the order the pixels store them; alpha is left alone. A factor of 255
  // changes nothing, and 200 tinted by 128 gives 25600 / 255 = 100, rounded down.
  const int m[3] = {int((colour >> 16) & 255), int((colour >> 8) & 255), int(colour & 255)};
  for (size_t i = 0; i < img.rgba.size(); i += 4)
    for (int k = 0; k < 3; ++k) img.rgba[i + k] = static_cast<uint8_t>(img.rgba[i + k] * m[k] / 255);
}

void blend_over(Image& dst, const Image& src, int dx, int dy) {
  for (int y = 0; y < src.h; ++y) {
    const int ty = y + dy;
    // Rows and columns that fall outside dst are skipped, so dx and dy may be negative or too
    // large.
    if (ty < 0 || ty >= dst.h) continue;
    for (int x = 0; x < src.w; ++x) {
      const int tx = x + dx;
      if (tx < 0 || tx >= dst.w) continue;
      const uint8_t* s = src.at(x, y);
      if (s[3] == 0) continue;
      uint8_t* d = dst.at(tx, ty);
      // In both cases the result is exactly the source pixel, so the arithmetic is skipped.
      if (s[3] == 255 || d[3] == 0) {
        std::memcpy(d, s, 4);
        continue;
      }
      const double sa = s[3] / 255.0, da = d[3] / 255.0;
      // The colours are weighted by alpha and divided by the joint alpha, as straight alpha needs.
      // Source 200 at alpha 128 over an opaque 100 gives oa = 1 and a colour of 150. oa is above
      // zero because s[3] is not zero here.
      const double oa = sa + da * (1 - sa);
      for (int k = 0; k < 3; ++k)
        d[k] = static_cast<uint8_t>((s[k] * sa + d[k] * da * (1 - sa)) / oa + 0.5);
      d[3] = static_cast<uint8_t>(oa * 255 + 0.5);
    }
  }
}

}  // namespace ond::pixels
