/*
 * Reads plain 8-bit RGB and RGBA PNG files through libpng directly into four-byte pixels in memory
 * the caller provides. Reader::open checks the signature and header and sets the output layout;
 * only after it succeeds does read deliver the rows, once. read_argb runs the two in order around
 * a new surface. Calls into libpng that may fail on file contents sit in small helpers that turn
 * its long jump into false.
 */
#include "platform/png_file.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace ond::png {
namespace {

// libpng reports a broken file by a long jump out of the read; nothing with
// a destructor lives between the jump and its landing.
bool read_rows(png_structp p, png_infop info, std::vector<png_bytep>& rows) {
  // Zero on the first pass; an error inside libpng comes back here with 1. Each helper sets its
  // own landing place, because one set in a helper that has returned can no longer be jumped to.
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
  // RGB rows hold three bytes a pixel; the added 0xFF makes the fourth, an opaque alpha.
  if (!alpha) png_set_filler(p, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(p, info);
  // Confirms four bytes a pixel after the transformations: a row 100 pixels wide must take 400
  // bytes.
  return png_get_rowbytes(p, info) == png_get_image_width(p, info) * 4;
}

// A file this reader does not take is decoded the general way, which says
// what is wrong with it; libpng's own messages would only repeat that.
void quiet_warning(png_structp, png_const_charp) {}
// An error handler must not return to libpng, so this one jumps straight to the helper's setjmp.
void jump_on_error(png_structp p, png_const_charp) { png_longjmp(p, 1); }

}  // namespace

// Owns the file and the libpng structures, and its destructor frees whichever exist. That lets
// open return early at each step without cleaning up.
struct Reader::Impl {
  FILE* f = nullptr;
  png_structp p = nullptr;
  png_infop info = nullptr;
  png_uint_32 w = 0, h = 0;
  bool alpha = false, ready = false;
  ~Impl() {
    if (p) png_destroy_read_struct(&p, info ? &info : nullptr, nullptr);
    if (f) std::fclose(f);
  }
};

Reader::Reader() : p_(std::make_unique<Impl>()) {}
Reader::~Reader() = default;

bool Reader::open(const std::string& path) {
  Impl& r = *p_;
  // Once a file has been opened, a second open on the same Reader is refused, even if the first
  // went on to fail.
  if (SDL_BYTEORDER != SDL_LIL_ENDIAN || r.f) return false;
  r.f = std::fopen(path.c_str(), "rb");
  if (!r.f) return false;
  png_byte sig[8];
  if (std::fread(sig, 1, 8, r.f) != 8 || png_sig_cmp(sig, 0, 8) != 0) return false;
  r.p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_on_error, quiet_warning);
  if (!r.p) return false;
  r.info = png_create_info_struct(r.p);
  if (!r.info) return false;
  // The signature has already been read from the file, so libpng must be told to continue after
  // it.
  png_set_sig_bytes(r.p, 8);
  int depth = 0, colour = 0, interlace = 0;
  // The header values count only if read_header succeeded, hence its place at the front. A tRNS
  // chunk gives an RGB file transparency that the opaque filler would lose, so such files are
  // turned down.
  bool ok = read_header(r.p, r.info, r.f, r.w, r.h, depth, colour, interlace) && depth == 8 &&
            interlace == PNG_INTERLACE_NONE &&
            (colour == PNG_COLOR_TYPE_RGB || colour == PNG_COLOR_TYPE_RGB_ALPHA) &&
            !png_get_valid(r.p, r.info, PNG_INFO_tRNS) && r.w > 0 && r.h > 0 && r.w <= 16384 &&
            r.h <= 16384;
  r.alpha = colour == PNG_COLOR_TYPE_RGB_ALPHA;
  r.ready = ok && set_layout(r.p, r.info, r.alpha);
  return r.ready;
}

int Reader::width() const { return static_cast<int>(p_->w); }
int Reader::height() const { return static_cast<int>(p_->h); }
bool Reader::alpha() const { return p_->alpha; }

bool Reader::read(uint8_t* pixels, int pitch) {
  Impl& r = *p_;
  if (!r.ready || !pixels) return false;
  // Cleared before reading, so a failed read uses up the Reader as well.
  r.ready = false;
  std::vector<png_bytep> rows(r.h);
  // libpng writes straight through these pointers: the caller's memory must hold height rows of
  // pitch bytes, with pitch at least width * 4.
  for (png_uint_32 y = 0; y < r.h; ++y) rows[y] = pixels + static_cast<size_t>(y) * pitch;
  return read_rows(r.p, r.info, rows);
}

SDL_Surface* read_argb(const std::string& path, bool& alpha) {
  Reader r;
  alpha = false;
  if (!r.open(path)) return nullptr;
  alpha = r.alpha();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, r.width(), r.height(), 32, SDL_PIXELFORMAT_ARGB8888);
  if (s && !r.read(static_cast<uint8_t*>(s->pixels), s->pitch)) {
    SDL_FreeSurface(s);
    s = nullptr;
  }
  return s;
}

}  // namespace ond::png
