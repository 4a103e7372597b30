// Work cut into parts run on the threads kept for the game's life.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/bands.h"

using namespace ond;

TEST(Bands, EveryTaskRunsOnceWhateverTheCountAndFromManyThreadsAtOnce) {
  // Groups started from several threads at once, each task of a group
  // starting a group of its own: every task runs exactly once and none waits
  // for ever for a thread the others hold.
  auto check = [](int count) {
    std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
    std::atomic<int> inner{0};
    bands::run(count, [&](int k) {
      ++runs[static_cast<size_t>(k)];
      bands::run(3, [&](int) { ++inner; });
    });
    for (int k = 0; k < count; ++k) EXPECT_EQ(runs[static_cast<size_t>(k)].load(), 1) << count << " " << k;
    EXPECT_EQ(inner.load(), 3 * count);
  };
  for (int count : {0, 1, 2, 4, 7, 64}) check(count);
  std::vector<std::thread> callers;
  for (int t = 0; t < 6; ++t)
    callers.emplace_back([&] {
      for (int n = 0; n < 40; ++n) check(1 + n % 9);
    });
  for (std::thread& t : callers) t.join();
}

TEST(Bands, TheKeptThreadsTakePartsWhileTheCallerWorks) {
  if (bands::parts() < 2) GTEST_SKIP() << "one processor";
  // Two parts that each wait for the other to have started can only end if
  // a kept thread runs one beside the caller.
  std::atomic<int> started{0};
  std::mutex m;
  std::set<std::thread::id> on;
  bands::run(2, [&](int) {
    ++started;
    {
      std::lock_guard<std::mutex> hold(m);
      on.insert(std::this_thread::get_id());
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  });
  EXPECT_EQ(started.load(), 2);
  EXPECT_EQ(on.size(), 2u);
}
