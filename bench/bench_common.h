#pragma once
// Shared by the benchmarks: frame statistics, peak memory and the floor
// (what one opaque full-screen copy into the frame target costs on this
// machine with this renderer), so every figure can be read as a ratio.
#include <SDL.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/sound.h"

namespace ondbench {

struct Stats {
  size_t n = 0;
  double mean = 0, p99 = 0, worst = 0;
};

// The process's resident memory now.
inline double resident_mib() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * 4096.0 / (1024 * 1024);
}

// What the game's own holders keep, beside the resident memory, so that the
// part nobody counts shows too.
struct Held {
  ond::gfx::MemoryUse m;
  size_t sounds = 0;
  double resident = 0;
  size_t heap_used = 0, heap_free = 0, mapped = 0;  // as the allocator sees it
};

inline Held held_now() {
  const struct mallinfo2 mi = mallinfo2();
  return {ond::gfx::memory_use(), ond::audio::memory_bytes(), resident_mib(), mi.uordblks, mi.fordblks,
          mi.hblkhd};
}

// The holdings at the highest resident memory seen, and the room it was in;
// sampled every tenth frame (reading the resident memory is a file read).
struct HeldMost {
  Held held;
  std::string room;
  long frames = 0;
  void sample(const std::string& in) {
    if (++frames % 10 != 0 || resident_mib() <= held.resident) return;
    held = held_now();
    room = in;
  }
};

inline void print_held(const char* label, const Held& h) {
  auto mib = [](size_t b) { return b / 1048576.0; };
  const ond::gfx::MemoryUse& m = h.m;
  const size_t counted = m.pictures + m.decoding + m.transformed + m.sources + m.surfaces + m.text +
                         m.working + h.sounds;
  std::printf("%s (MiB): resident %.1f = pictures %.1f, decoding %.1f, turned/scaled %.1f, "
              "read back %.1f, surfaces %.1f, text %.1f, frame and working %.1f, sounds %.1f, "
              "the rest %.1f\n",
              label, h.resident, mib(m.pictures), mib(m.decoding), mib(m.transformed), mib(m.sources),
              mib(m.surfaces), mib(m.text), mib(m.working), mib(h.sounds),
              h.resident - mib(counted));
  std::printf("%*s  allocator: %.1f in use in the heap, %.1f free in it, %.1f mapped apart\n",
              static_cast<int>(std::strlen(label)), "", mib(h.heap_used), mib(h.heap_free), mib(h.mapped));
}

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
