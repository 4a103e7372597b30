// Plays level 0 from the main menu to the story page of level 1, headless
// and as fast as it can, and reports frame times and memory (room changes
// and drawing included).
//   ondrel_bench_level0 [--route valves|mop]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/play_level0.h"

int main(int argc, char** argv) {
  ondplay::Level0Options o;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--route" && std::string(argv[i + 1]) == "mop")
      o.saw = ondplay::SawRoute::mop;

  std::vector<double> ms;
  ms.reserve(20000);
  int step = -1;
  auto start = std::chrono::steady_clock::now();
  {
    ondtest::Boot b;
    b.draw = true;  // the real cost of a frame includes drawing it
    b.draw_every_frame = true;
    ondtest::Game g(b);
    g.frame_timer = [&](double t) {
      ms.push_back(t);
      // Long frames are the hitches a player feels: say where they happen.
      if (t > 100) std::printf("slow frame %zu: %.0f ms in %s\n", ms.size(), t, g.room().c_str());
    };
    try {
      ondplay::start_level0(g);
      step = ondplay::play_level0(g, o);
    } catch (const ondplay::Stuck& s) {
      std::fprintf(stderr, "the playthrough got stuck: %s\n", s.what.c_str());
      return 1;
    }
  }
  double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  auto pct = [&](double p) {
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(p * sorted.size()))];
  };
  double mean = ms.empty() ? 0 : std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("level 0 playthrough (%s): %zu frames, %d steps, %.2f s\n",
              o.saw == ondplay::SawRoute::mop ? "mop" : "valves", ms.size(), step, total);
  std::printf("fps %.1f  mean %.3f ms  p99 %.3f ms  worst %.3f ms  peak memory %.1f MiB\n",
              ms.size() / std::max(total, 1e-9), mean, pct(0.99), sorted.empty() ? 0 : sorted.back(),
              ru.ru_maxrss / 1024.0);
  return step == 21 ? 0 : 1;
}
