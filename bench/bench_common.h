#pragma once
// Shared by the benchmarks: frame statistics, peak memory and the floor
// (what one opaque full-screen copy into the frame target costs on this
// machine with this renderer), so every figure can be read as a ratio.
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/draw.h"

namespace ondbench {

struct Stats {
  size_t n = 0;
  double mean = 0, p99 = 0, worst = 0;
};

inline Stats stats(std::vector<double> ms) {
  Stats s;
  s.n = ms.size();
  if (ms.empty()) return s;
  std::sort(ms.begin(), ms.end());
  s.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
  s.p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(0.99 * ms.size()))];
  s.worst = ms.back();
  return s;
}

inline double now_ms() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline double peak_memory_mib() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
}

struct Floor {
  double copy_ms = 0;    // one opaque full-screen copy into the frame target
  double memcpy_ms = 0;  // the same bytes moved by memcpy
};

// Needs the drawing layer up (after the game has booted).
inline Floor measure_floor(int rounds = 200) {
  Floor f;
  SDL_Renderer* ren = ond::gfx::renderer();
  if (!ren) return f;
  const int w = ond::gfx::design_width(), h = ond::gfx::design_height();
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surf) return f;
  SDL_FillRect(surf, nullptr, SDL_MapRGBA(surf->format, 40, 60, 80, 255));
  ond::gfx::Decoded d;
  d.surf = surf;
  d.opaque = true;
  SDL_Texture* pic = ond::gfx::upload_picture(d);
  SDL_Texture* target = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!pic || !target) return f;
  SDL_Texture* prev = SDL_GetRenderTarget(ren);
  SDL_SetRenderTarget(ren, target);
  SDL_SetTextureBlendMode(pic, SDL_BLENDMODE_NONE);
  std::vector<double> copy;
  for (int i = 0; i < rounds; ++i) {
    double t0 = now_ms();
    SDL_RenderCopy(ren, pic, nullptr, nullptr);
    SDL_RenderFlush(ren);
    copy.push_back(now_ms() - t0);
  }
  SDL_SetRenderTarget(ren, prev);
  SDL_DestroyTexture(pic);
  SDL_DestroyTexture(target);
  std::vector<uint8_t> a(static_cast<size_t>(w) * h * 4, 1), b(a.size());
  std::vector<double> mem;
  for (int i = 0; i < rounds; ++i) {
    double t0 = now_ms();
    std::memcpy(b.data(), a.data(), a.size());
    a[i % a.size()] = b[(i * 7) % b.size()];  // keeps the copy from being dropped
    mem.push_back(now_ms() - t0);
  }
  f.copy_ms = stats(copy).mean;
  f.memcpy_ms = stats(mem).mean;
  return f;
}

inline void print_floor(const Floor& f) {
  std::printf("floor: one opaque full-screen copy %.3f ms, memcpy of a frame %.3f ms\n",
              f.copy_ms, f.memcpy_ms);
}

}  // namespace ondbench
