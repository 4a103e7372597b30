#pragma once
// Work split into a few parts run at once on threads kept for the game's
// life. Starting threads for each piece of work cost a tenth of a
// millisecond or more apiece, as much as the short jobs of a frame.
#include <functional>

namespace ond::bands {

// How many parts a large job is cut into (the kept threads and the caller).
int parts();

// Tasks 0..count-1 started on the kept threads. wait() does those no thread
// has taken yet on the calling thread, so a group never waits for a free
// thread (a task may start a group of its own).
class Group {
 public:
  Group(int count, std::function<void(int)> task);
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;
  ~Group() { wait(); }
  void wait();

  struct Job {
    std::function<void(int)> task;
    int count = 0, next = 0, done = 0;
  };

 private:
  Job job_;
  bool waited_ = false;
};

// task(0..count-1), some on the kept threads, the rest here; returns when
// all are done.
inline void run(int count, std::function<void(int)> task) { Group(count, std::move(task)).wait(); }

}  // namespace ond::bands
