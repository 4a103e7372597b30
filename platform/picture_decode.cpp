/*
 * Turns PNG or JPEG bytes held in memory into an RGBA32 surface, or gives nullptr and a reason.
 * The signature picks the format, the matching header parser finds the announced size, and only a
 * size within the limit reaches SDL_image. The decoded surface is then measured again and
 * converted. The one state kept between calls is the flag that makes SDL_image start up once.
 */
#include "platform/picture_decode.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/log.h"

namespace ond::picture {
namespace {

enum class Kind { Unknown, Png, Jpeg };

// The length is tested before the bytes are, so empty or very short input falls through to
// Unknown.
Kind sniff(const std::string& b) {
  static const unsigned char png[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 8 && std::equal(png, png + 8, reinterpret_cast<const unsigned char*>(b.data())))
    return Kind::Png;
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF &&
      static_cast<unsigned char>(b[1]) == 0xD8 && static_cast<unsigned char>(b[2]) == 0xFF)
    return Kind::Jpeg;
  return Kind::Unknown;
}

// Each byte goes through uint8_t first: char may be signed, and 0xFF would otherwise spread ones
// over the higher bits. Bytes 00 00 01 00 give 256. The caller makes sure that at + 3 is inside
// the string.
uint32_t be32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
         uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

unsigned be16(const std::string& b, size_t at) {
  return unsigned(uint8_t(b[at])) << 8 | unsigned(uint8_t(b[at + 1]));
}

// The size is read from the header before decoding, so that a tiny file
// announcing a huge picture never gets its pixels allocated.
bool png_size(const std::string& b, uint32_t* w, uint32_t* h) {
  // Signature, then the IHDR chunk: length, "IHDR", width, height.
  if (b.size() < 24 || b.compare(12, 4, "IHDR") != 0) return false;
  *w = be32(b, 16);
  *h = be32(b, 20);
  return true;
}

// Walks the marker segments from just after the two-byte start marker until a frame header gives
// the size. With FF E0 00 10 at offset 2, i moves to 4, the length is 16, and the next marker is
// looked for at 20.
bool jpeg_size(const std::string& b, uint32_t* w, uint32_t* h) {
  size_t i = 2;
  while (i + 1 < b.size()) {
    if (uint8_t(b[i]) != 0xFF) return false;
    uint8_t marker = uint8_t(b[i + 1]);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    i += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame
    if (i + 2 > b.size()) return false;
    unsigned len = be16(b, i);
    // The length counts its own two bytes, so a smaller value is invalid, and i + len lands on the
    // next marker.
    if (len < 2) return false;
    // C4, C8 and CC lie inside the frame range but are not frame headers, so they are stepped over
    // like other segments.
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                 marker != 0xCC;
    if (frame) {
      // Two length bytes, one precision byte, then height and width of two bytes each: seven must
      // be present.
      if (len < 7 || i + 7 > b.size()) return false;
      *h = be16(b, i + 3);
      *w = be16(b, i + 5);
      return true;
    }
    i += len;
  }
  return false;
}

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

void init_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    int want = IMG_INIT_PNG | IMG_INIT_JPG;
    // A missing codec is only logged here; the load in decode then fails and reports its own
    // error.
    if ((IMG_Init(want) & want) != want)
      log_warn(std::string("picture: PNG/JPEG support incomplete: ") + IMG_GetError());
  });
}

}  // namespace

SDL_Surface* decode(const std::string& bytes, std::string* error) {
  Kind kind = sniff(bytes);
  if (kind == Kind::Unknown) {
    fail(error, "not a PNG or JPEG picture");
    return nullptr;
  }
  uint32_t w = 0, h = 0;
  bool sized = kind == Kind::Png ? png_size(bytes, &w, &h) : jpeg_size(bytes, &w, &h);
  if (!sized) {
    fail(error, "picture header is damaged");
    return nullptr;
  }
  if (w == 0 || h == 0 || w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide)) {
    fail(error, "picture is " + std::to_string(w) + "x" + std::to_string(h) + ", larger than " +
                    std::to_string(kMaxSide) + "x" + std::to_string(kMaxSide));
    return nullptr;
  }
  // SDL takes the length as an int, so a longer input must be stopped before the cast below.
  if (bytes.size() > size_t(INT32_MAX)) {
    fail(error, "picture file is too large");
    return nullptr;
  }

  init_once();
  // The stream reads the caller's bytes in place. The load closes it, on failure too, so it never
  // outlives them.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) {
    fail(error, std::string("cannot read picture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Surface* loaded = IMG_LoadTyped_RW(rw, /*freesrc=*/1, kind == Kind::Png ? "PNG" : "JPG");
  if (!loaded) {
    fail(error, std::string("cannot decode picture: ") + IMG_GetError());
    return nullptr;
  }
  // The header could lie about the size; trust only the decoded surface.
  if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > kMaxSide || loaded->h > kMaxSide) {
    SDL_FreeSurface(loaded);
    fail(error, "picture is larger than allowed");
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  // The conversion made a separate surface, so this one goes whether or not that succeeded.
  SDL_FreeSurface(loaded);
  if (!rgba) {
    fail(error, std::string("cannot convert picture: ") + SDL_GetError());
    return nullptr;
  }
  if (error) error->clear();
  return rgba;
}

}  // namespace ond::picture
