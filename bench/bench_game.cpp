// Memory over the whole game: the four levels played by taps from a fresh
// start, every frame drawn, with the resident memory and the loaded pictures
// at each level's end and the drawn frames of each level.
//   ondrel_bench_game [--level N]
// (--level plays only that level from its story page, paced at 60 frames a
// second as the game runs, and prints each frame over 16 ms with its room.)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_common.h"
#include "core/ctr.h"
#include "tests/harness.h"
#include "tests/play_level0.h"
#include "tests/play_level1.h"
#include "tests/play_level2.h"
#include "tests/play_level3.h"

int main(int argc, char** argv) {
  int only = -1;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--level") only = std::atoi(argv[i + 1]);
  ondtest::Boot b;
  b.draw_every_frame = true;
  b.background_saves = true;  // as the game saves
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
    if (only < 0) return;
    std::string where = g.room();
    if (const ond::ctr* c = ond::CTR_or_null(); c && where == "rm_ch1_location4")
      where += " plane " + std::to_string(c->current_plane);
    if (t > 16) std::printf("slow frame %zu: %.1f ms in %s\n", ms.size(), t, where.c_str());
    if (t < 1000.0 / 60)
      std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>((1000.0 / 60 - t) * 1000)));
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
    if (only >= 1 && only <= 3) {
      ond::CTR().openLevel[0][1] = ond::CTR().openLevel[0][2] = ond::CTR().openLevel[0][3] = 1;
      ondplay::start_level(g, only);
      level = only;
    }
    for (const auto& play : levels) {
      if (only >= 0 && &play - levels != only) continue;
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
