#pragma once
// Decoding of downloaded pictures (feed icons). Only PNG and JPEG, and only
// small ones: the bytes come from the network.
#include <SDL.h>

#include <string>

namespace ond::picture {

constexpr int kMaxSide = 1024;

// A new RGBA32 surface the caller frees with SDL_FreeSurface, or nullptr with
// a reason in *error (error may be null).
SDL_Surface* decode(const std::string& bytes, std::string* error);

}  // namespace ond::picture
