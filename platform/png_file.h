#pragma once
// Reads the game's own picture files (8-bit RGB or RGBA PNG) straight into
// pixels in the drawing format, with no second copy converted from another
// layout: a full-screen picture decoded on a worker holds one picture's
// worth of memory, not two.
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;

namespace ond::png {

// A file opened and its header read; its rows are read once, into memory
// the caller provides (a texture's own pixels, say).
class Reader {
 public:
  Reader();
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  // False when the file is not of the plain kind read here (palette, grey,
  // 16 bits, interlaced, not a PNG) or cannot be read: the caller then
  // decodes it the general way.
  bool open(const std::string& path);
  int width() const;
  int height() const;
  // Without an alpha channel every pixel is opaque.
  bool alpha() const;
  // Every row, ARGB8888, `pitch` bytes apart; once.
  bool read(uint8_t* pixels, int pitch);

 private:
  struct Impl;
  std::unique_ptr<Impl> p_;
};

// A new ARGB8888 surface, or null as when Reader::open fails. `alpha` tells
// whether the file has an alpha channel.
SDL_Surface* read_argb(const std::string& path, bool& alpha);

}  // namespace ond::png
