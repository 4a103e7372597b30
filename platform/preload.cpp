/*
 * Decodes requested picture files on worker threads and keeps the results until they are taken or
 * forgotten. A path goes into both a queue and a job map; a worker takes it from the queue,
 * decodes it with the mutex released, and stores the picture in its job. That mutex guards the
 * queue, the jobs and the byte count. start must come before request, which does nothing without
 * threads, and a thread waiting here keeps serving texture asks so that the workers can go on.
 */
#include "platform/preload.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ond::gfx::preload {
namespace {

// Decoding pauses while this much waits to be taken, so a long list of
// requests never holds more than a room's worth of pictures.
constexpr size_t kHeldLimit = 16u << 20;
// Two decoders: a weak machine has a few cores, and a room change asks for
// several pictures at once.
constexpr int kWorkers = 2;

enum class Stage { Queued, Decoding, Done };
// pic and order mean something only at Done; order then tells which picture was finished first.
struct Job {
  Stage stage = Stage::Queued;
  Decoded pic;
  long order = 0;
};

// A path may stay in queue after its job is gone, so jobs decides what is wanted. held counts the
// bytes of Done pictures only.
struct Worker {
  std::mutex m;
  std::condition_variable wake, done;
  std::deque<std::string> queue;
  std::unordered_map<std::string, Job> jobs;
  size_t held = 0;
  int decoding = 0;  // workers decoding now
  long next_order = 0;
  bool quit = false;
  Decoded (*decode)(const std::string&) = nullptr;
  std::vector<std::thread> threads;
};

Worker& W() {
  static Worker w;
  return w;
}

// A surface counts pitch times height, doubled when room is set. Without one the texture counts
// four bytes a pixel, so 640x480 is 1228800; with neither the result is 0.
size_t bytes_of(const Decoded& d) {
  int w = 0, h = 0;
  if (d.tex) SDL_QueryTexture(d.tex, nullptr, nullptr, &w, &h);
  return d.surf ? static_cast<size_t>(d.surf->pitch) * d.surf->h * (d.room ? 2 : 1)
                : static_cast<size_t>(w) * h * 4;
}

// The drawing thread waiting for a worker makes the textures workers wait
// for meanwhile: a picture may be decoded straight into one.
template <class Pred>
void wait_serving(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Pred done) {
  // The lock is dropped while asks are served, so the jobs may change and callers must look up
  // their entries again. The 1 ms limit brings the loop back to the asks even when nobody signals.
  // The lock is held again on return.
  while (!done()) {
    lock.unlock();
    serve_texture_asks();
    lock.lock();
    cv.wait_for(lock, std::chrono::milliseconds(1), done);
  }
}

void run() {
  Worker& w = W();
  std::unique_lock<std::mutex> lock(w.m);
  for (;;) {
    // The limit is tested before a decode starts, when the picture's size is not yet known: with
    // 15 MiB held, another may still begin.
    w.wake.wait(lock, [&] { return w.quit || (!w.queue.empty() && w.held < kHeldLimit); });
    if (w.quit) return;
    std::string path = std::move(w.queue.front());
    w.queue.pop_front();
    auto it = w.jobs.find(path);
    // Skips entries whose job was taken or forgotten, or was requested again and already handled.
    if (it == w.jobs.end() || it->second.stage != Stage::Queued) continue;
    it->second.stage = Stage::Decoding;
    ++w.decoding;
    lock.unlock();
    Decoded d = w.decode(path);
    lock.lock();
    --w.decoding;
    // Looked up afresh, since the map may have changed while the lock was released and the old
    // iterator may be invalid.
    it = w.jobs.find(path);
    if (it == w.jobs.end()) {  // forgotten while decoding
      release(d);
    } else {
      it->second.pic = d;
      it->second.stage = Stage::Done;
      it->second.order = w.next_order++;
      w.held += bytes_of(d);
    }
    w.done.notify_all();
  }
}

void free_job(Worker& w, Job& j) {
  if (j.stage == Stage::Done) {
    // held is unsigned; the min keeps it from wrapping below zero.
    w.held -= std::min(w.held, bytes_of(j.pic));
    release(j.pic);
  }
  j.pic = {};
}

}  // namespace

void start(Decoded (*decode)(const std::string& path)) {
  Worker& w = W();
  if (!w.threads.empty()) return;
  w.decode = decode;
  w.quit = false;
  for (int i = 0; i < kWorkers; ++i) w.threads.emplace_back(run);
}

void stop() {
  Worker& w = W();
  if (w.threads.empty()) return;
  {
    std::unique_lock<std::mutex> lock(w.m);
    w.quit = true;
    w.wake.notify_all();
    // A decode may be waiting for a texture that this thread has to make. Joining at once could
    // then block for good, so the asks are served until no worker is decoding.
    wait_serving(lock, w.done, [&] { return w.decoding == 0; });
  }
  for (std::thread& t : w.threads) t.join();
  w.threads.clear();
  for (auto& [path, job] : w.jobs) free_job(w, job);
  w.jobs.clear();
  w.queue.clear();
  w.held = 0;
}

bool running() { return !W().threads.empty(); }

void request(const std::string& path) {
  Worker& w = W();
  if (w.threads.empty()) return;
  {
    std::lock_guard<std::mutex> lock(w.m);
    // emplace refuses a path that already has a job, which keeps repeated requests out of the
    // queue.
    if (!w.jobs.emplace(path, Job{}).second) return;
    w.queue.push_back(path);
  }
  w.wake.notify_one();
}

bool take(const std::string& path, Decoded& out) {
  Worker& w = W();
  std::unique_lock<std::mutex> lock(w.m);
  auto it = w.jobs.find(path);
  if (it == w.jobs.end()) return false;
  // Erasing the job makes a worker skip the entry left in the queue. The decode itself runs
  // unlocked, so the workers are not held up.
  if (it->second.stage == Stage::Queued) {
    // Not started: decoding here costs the same and waits for nothing.
    w.jobs.erase(it);
    auto (*decode)(const std::string&) = w.decode;
    lock.unlock();
    out = decode(path);
    return true;
  }
  wait_serving(lock, w.done, [&] {
    auto j = w.jobs.find(path);
    return j == w.jobs.end() || j->second.stage == Stage::Done;
  });
  it = w.jobs.find(path);
  // The job was forgotten during the wait, so there is nothing to hand over.
  if (it == w.jobs.end()) return false;
  out = it->second.pic;
  w.held -= std::min(w.held, bytes_of(out));
  w.jobs.erase(it);
  // Taking a picture lowers held, which may let a paused worker start again.
  w.wake.notify_one();
  return true;
}

std::vector<std::string> ready() {
  Worker& w = W();
  std::vector<std::pair<long, std::string>> done;
  {
    std::lock_guard<std::mutex> lock(w.m);
    for (const auto& [path, job] : w.jobs)
      if (job.stage == Stage::Done) done.push_back({job.order, path});
  }
  std::sort(done.begin(), done.end());
  std::vector<std::string> out;
  for (auto& [order, path] : done) out.push_back(std::move(path));
  return out;
}

void forget(const std::string& path) {
  Worker& w = W();
  std::lock_guard<std::mutex> lock(w.m);
  auto it = w.jobs.find(path);
  if (it == w.jobs.end() || it->second.stage == Stage::Decoding) {
    // The worker drops it when done, seeing no job.
    if (it != w.jobs.end()) w.jobs.erase(it);
    return;
  }
  free_job(w, it->second);
  w.jobs.erase(it);
  w.wake.notify_one();
}

bool idle() {
  std::lock_guard<std::mutex> lock(W().m);
  return W().jobs.empty();
}

size_t held_bytes() {
  std::lock_guard<std::mutex> lock(W().m);
  return W().held;
}

}  // namespace ond::gfx::preload
