// Memory over the whole game: the four levels played by taps from a fresh
// start, every frame drawn, with the resident memory and the loaded pictures
// at each level's end and the drawn frames of each level.
//   ondrel_bench_game
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "tests/harness.h"
#include "tests/play_level0.h"
#include "tests/play_level1.h"
#include "tests/play_level2.h"
#include "tests/play_level3.h"

int main() {
  ondtest::Boot b;
  b.draw_every_frame = true;
  ondtest::Game g(b);
  const ondbench::Floor floor = ondbench::measure_floor();
  ondbench::print_floor(floor);
  std::vector<double> ms;
  size_t most_pictures = 0;
  ondbench::HeldMost most;
  g.frame_timer = [&](double t) {
    ms.push_back(t);
    most_pictures = std::max(most_pictures, ond::gfx::picture_memory());
    most.sample(g.room());
  };
  std::printf("%-8s %7s %8s %8s %8s %9s %9s %9s\n", "level", "frames", "mean ms", "p99", "worst",
              "RSS end", "RSS most", "pictures");
  const std::function<int()> levels[] = {
      [&] {
        ondplay::start_level0(g);
        return ondplay::play_level0(g);
      },
      [&] { return ondplay::play_level1(g); },
      [&] { return ondplay::play_level2(g); },
      [&] { return ondplay::play_level3(g); },
  };
  int level = 0;
  try {
    for (const auto& play : levels) {
      ms.clear();
      most_pictures = 0;
      most = {};
      play();
      const ondbench::Stats s = ondbench::stats(ms);
      std::printf("%-8d %7zu %8.3f %8.3f %8.3f %9.1f %9.1f %9.1f\n", level, s.n, s.mean, s.p99,
                  s.worst, ondbench::resident_mib(), std::max(most.held.resident, ondbench::resident_mib()),
                  most_pictures / 1048576.0);
      ondbench::print_held("         at its end", ondbench::held_now());
      ondbench::print_held(("         at its most, in " + most.room).c_str(), most.held);
      ++level;
    }
  } catch (const ondplay::Stuck& s) {
    std::fprintf(stderr, "the playthrough got stuck in level %d: %s\n", level, s.what.c_str());
    return 1;
  }
  std::printf("whole game: peak memory %.1f MiB, ended in %s\n", ondbench::peak_memory_mib(),
              g.room().c_str());
  return 0;
}
