#include "platform/bands.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace ond::bands {
namespace {

using Job = Group::Job;

struct Pool {
  std::mutex m;
  std::condition_variable work, finished;
  std::deque<Job*> jobs;  // those with tasks nobody has taken yet
  int threads = 0;

  explicit Pool(int n) : threads(n) {
    // Never joined: the pool lives as long as the process.
    for (int k = 0; k < n; ++k) std::thread([this] { loop(); }).detach();
  }

  // The next task of j nobody has taken, or -1; under the lock.
  int take(Job& j) {
    if (j.next >= j.count) return -1;
    const int k = j.next++;
    if (j.next == j.count) jobs.erase(std::find(jobs.begin(), jobs.end(), &j));
    return k;
  }

  void loop() {
    std::unique_lock<std::mutex> hold(m);
    for (;;) {
      work.wait(hold, [&] { return !jobs.empty(); });
      Job& j = *jobs.front();
      const int k = take(j);
      hold.unlock();
      j.task(k);
      hold.lock();
      // Its owner may let it go as soon as the lock is released.
      if (++j.done == j.count) finished.notify_all();
    }
  }
};

Pool& pool() {
  // Left to the end of the process: threads waiting on it are not joined.
  static Pool* p = new Pool(parts() - 1);
  return *p;
}

}  // namespace

int parts() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }

Group::Group(int count, std::function<void(int)> task) {
  job_.task = std::move(task);
  job_.count = std::max(count, 0);
  if (job_.count == 0) return;
  Pool& p = pool();
  if (p.threads == 0) return;
  {
    std::lock_guard<std::mutex> hold(p.m);
    p.jobs.push_back(&job_);
  }
  for (int k = 0; k < std::min(job_.count, p.threads); ++k) p.work.notify_one();
}

void Group::wait() {
  if (waited_) return;
  waited_ = true;
  if (job_.count == 0) return;
  Pool& p = pool();
  std::unique_lock<std::mutex> hold(p.m);
  for (;;) {
    const int k = p.threads == 0 ? (job_.next < job_.count ? job_.next++ : -1) : p.take(job_);
    if (k < 0) break;
    hold.unlock();
    job_.task(k);
    hold.lock();
    ++job_.done;
  }
  p.finished.wait(hold, [&] { return job_.done == job_.count; });
}

}  // namespace ond::bands
