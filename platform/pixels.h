#pragma once
// Pictures as plain RGBA pixels in memory, for game code that cuts or joins
// pictures itself (the torn-note jigsaw), and the way back into a sprite.
#include <cstdint>
#include <string>
#include <vector>

namespace ond::pixels {

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;  // w * h * 4 bytes, row by row, straight alpha

  Image() = default;
  Image(int width, int height);  // transparent black
  bool empty() const { return w <= 0 || h <= 0; }
  uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
  uint8_t alpha(int x, int y) const { return at(x, y)[3]; }
};

// Reads a PNG or JPEG (a path under the asset directory, or absolute).
// False, with the image left empty, when the file is missing or broken.
bool load(const std::string& path, Image& out);

// A new one-frame sprite holding the image, origin (ox, oy); -1 on failure.
// Free it with gfx::sprite_delete.
int to_sprite(const Image& img, int ox, int oy);

// Multiplies every colour by `colour` (0xRRGGBB) as a tinted draw does, so a
// picture always drawn with one tint can be tinted once and copied.
void tint(Image& img, uint32_t colour);

// Draws src over dst with its top left at (dx, dy), straight-alpha "over".
void blend_over(Image& dst, const Image& src, int dx, int dy);

}  // namespace ond::pixels
