#include "platform/texture_memory.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace ond::gfx::texture_memory {
namespace {

// SDL asks for a surface's bytes plus its alignment padding.
constexpr size_t kSlack = 4096;
// Blocks from this size are given back to the system by a thread of their
// own: unmapping a full-screen picture's pages costs the main thread a
// millisecond or more.
constexpr size_t kLarge = 256u << 10;

SDL_malloc_func g_malloc = nullptr;
SDL_calloc_func g_calloc = nullptr;
SDL_realloc_func g_realloc = nullptr;
SDL_free_func g_free = nullptr;

thread_local void* t_block = nullptr;
thread_local size_t t_bytes = 0;
std::atomic<size_t> g_taken{0};

struct Large {
  std::mutex m;
  std::condition_variable wake;
  std::unordered_set<void*> live;
  // Every large block lay between these: mapped apart from the heap, where
  // SDL's many small blocks lie, they keep most frees from taking the lock.
  std::atomic<uintptr_t> lowest{UINTPTR_MAX}, highest{0};
  std::vector<void*> to_free;
};

// Never destroyed: SDL may free a block while the program exits.
Large& L() {
  static Large* l = new Large;
  return *l;
}

void freeing_thread() {
  Large& l = L();
  std::vector<void*> batch;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(l.m);
      l.wake.wait(lock, [&] { return !l.to_free.empty(); });
      batch.swap(l.to_free);
    }
    for (void* p : batch) g_free(p);
    batch.clear();
  }
}

void note_large(void* p, size_t n) {
  if (!p || n < kLarge) return;
  Large& l = L();
  std::lock_guard<std::mutex> lock(l.m);
  l.live.insert(p);
  const auto a = reinterpret_cast<uintptr_t>(p);
  if (a < l.lowest) l.lowest = a;
  if (a > l.highest) l.highest = a;
}

// False for a block surely small: most blocks SDL frees, so most frees
// take no lock.
bool may_be_large(void* p) {
  const Large& l = L();
  const auto a = reinterpret_cast<uintptr_t>(p);
  return a >= l.lowest.load(std::memory_order_relaxed) && a <= l.highest.load(std::memory_order_relaxed);
}

// Hands p to the freeing thread; with only_large, only a block noted large.
bool hand_over(void* p, bool only_large) {
  Large& l = L();
  {
    std::lock_guard<std::mutex> lock(l.m);
    if (only_large && l.live.erase(p) == 0) return false;
    l.to_free.push_back(p);
  }
  l.wake.notify_one();
  return true;
}

void* take(size_t n) {
  if (!t_block || n < t_bytes || n > t_bytes + kSlack) return nullptr;
  void* p = t_block;
  t_block = nullptr;
  ++g_taken;
  return p;
}

void* SDLCALL hook_malloc(size_t n) {
  void* p = take(n);
  if (!p) p = g_malloc(n);
  note_large(p, n);
  return p;
}

void* SDLCALL hook_calloc(size_t count, size_t size) {
  void* p = nullptr;
  if (size && count <= SIZE_MAX / size && (p = take(count * size))) std::memset(p, 0, count * size);
  if (!p) p = g_calloc(count, size);
  note_large(p, count * size);
  return p;
}

void* SDLCALL hook_realloc(void* p, size_t n) {
  if (p && may_be_large(p)) {
    std::lock_guard<std::mutex> lock(L().m);
    L().live.erase(p);
  }
  void* q = g_realloc(p, n);
  note_large(q, n);
  return q;
}

void SDLCALL hook_free(void* p) {
  if (p && !(may_be_large(p) && hand_over(p, true))) g_free(p);
}

}  // namespace

void install() {
  static std::once_flag once;
  std::call_once(once, [] {
    SDL_GetMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
    if (SDL_SetMemoryFunctions(hook_malloc, hook_calloc, hook_realloc, hook_free) != 0) {
      g_malloc = nullptr;
      return;
    }
    std::thread(freeing_thread).detach();
  });
}

void* make(size_t bytes) {
  if (!g_malloc) return nullptr;
  auto* p = static_cast<unsigned char*>(g_malloc(bytes + kSlack));
  if (!p) return nullptr;
  for (size_t i = 0; i < bytes + kSlack; i += 4096) p[i] = 0;
  return p;
}

void release(void* block) {
  if (block) hand_over(block, false);
}

void offer(void* block, size_t bytes) {
  release(t_block);
  t_block = block;
  t_bytes = bytes;
}

bool withdraw() {
  if (!t_block) return true;
  release(t_block);
  t_block = nullptr;
  return false;
}

size_t blocks_taken() { return g_taken.load(); }

}  // namespace ond::gfx::texture_memory
