#include "platform/png_file.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace ond::png {
namespace {

struct File {
  FILE* f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
};

// libpng reports a broken file by a long jump out of the read; nothing with
// a destructor lives between the jump and its landing.
bool read_rows(png_structp p, png_infop info, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(p))) return false;
  png_read_image(p, rows.data());
  png_read_end(p, info);
  return true;
}

bool read_header(png_structp p, png_infop info, FILE* f, png_uint_32& w, png_uint_32& h, int& depth,
                 int& colour, int& interlace) {
  if (setjmp(png_jmpbuf(p))) return false;
  png_init_io(p, f);
  png_read_info(p, info);
  png_get_IHDR(p, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
  return true;
}

bool set_layout(png_structp p, png_infop info, bool alpha) {
  if (setjmp(png_jmpbuf(p))) return false;
  // Bytes B, G, R, A in memory: ARGB8888 on a little-endian machine.
  png_set_bgr(p);
  if (!alpha) png_set_filler(p, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(p, info);
  return png_get_rowbytes(p, info) == png_get_image_width(p, info) * 4;
}

// A file this reader does not take is decoded the general way, which says
// what is wrong with it; libpng's own messages would only repeat that.
void quiet_warning(png_structp, png_const_charp) {}
void jump_on_error(png_structp p, png_const_charp) { png_longjmp(p, 1); }

}  // namespace

SDL_Surface* read_argb(const std::string& path, bool& alpha) {
  alpha = false;
  if (SDL_BYTEORDER != SDL_LIL_ENDIAN) return nullptr;
  File file;
  file.f = std::fopen(path.c_str(), "rb");
  if (!file.f) return nullptr;
  png_byte sig[8];
  if (std::fread(sig, 1, 8, file.f) != 8 || png_sig_cmp(sig, 0, 8) != 0) return nullptr;
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_on_error, quiet_warning);
  if (!p) return nullptr;
  png_infop info = png_create_info_struct(p);
  if (!info) {
    png_destroy_read_struct(&p, nullptr, nullptr);
    return nullptr;
  }
  png_set_sig_bytes(p, 8);
  SDL_Surface* s = nullptr;
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0, interlace = 0;
  bool ok = read_header(p, info, file.f, w, h, depth, colour, interlace) && depth == 8 &&
            interlace == PNG_INTERLACE_NONE &&
            (colour == PNG_COLOR_TYPE_RGB || colour == PNG_COLOR_TYPE_RGB_ALPHA) &&
            !png_get_valid(p, info, PNG_INFO_tRNS) && w > 0 && h > 0 && w <= 16384 && h <= 16384;
  alpha = colour == PNG_COLOR_TYPE_RGB_ALPHA;
  ok = ok && set_layout(p, info, alpha);
  if (ok) s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h), 32,
                                             SDL_PIXELFORMAT_ARGB8888);
  if (s) {
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = static_cast<png_bytep>(s->pixels) + y * s->pitch;
    if (!read_rows(p, info, rows)) {
      SDL_FreeSurface(s);
      s = nullptr;
    }
  }
  png_destroy_read_struct(&p, &info, nullptr);
  return s;
}

}  // namespace ond::png
