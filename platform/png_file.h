#pragma once
// Reads the game's own picture files (8-bit RGB or RGBA PNG) straight into
// a surface in the drawing format, with no second copy converted from
// another layout: a full-screen picture decoded on a worker holds one
// picture's worth of memory, not two.
#include <string>

struct SDL_Surface;

namespace ond::png {

// A new ARGB8888 surface, or null when the file is not of that plain kind
// (palette, grey, 16 bits, interlaced, not a PNG) or cannot be read: the
// caller then decodes it the general way. `alpha` tells whether the file
// has an alpha channel (without one, every pixel is opaque).
SDL_Surface* read_argb(const std::string& path, bool& alpha);

}  // namespace ond::png
