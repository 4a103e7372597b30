// Plays level 0 from the main menu to the story page of level 1, headless
// and as fast as it can, and reports frame times and memory (room changes
// and drawing included), then plays it again without drawing. The floor
// (one opaque full-screen copy) is measured in the same run.
//   ondrel_bench_level0 [--route valves|mop] [--steps N]
// (--steps plays only the route's first N steps, 1 to 21.)
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <map>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_common.h"
#include "tests/harness.h"
#include "tests/play_level0.h"

int main(int argc, char** argv) {
  ondplay::Level0Options o;
  int last_step = 21;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--route" && std::string(argv[i + 1]) == "mop")
      o.saw = ondplay::SawRoute::mop;
    if (std::string(argv[i]) == "--steps") last_step = std::clamp(std::atoi(argv[i + 1]), 1, 21);
  }
  if (last_step < 21) o.after_step = [last_step](int s) { return s < last_step; };

  ondbench::Floor floor;
  size_t most_pictures = 0;
  // The frame that changes the room and the first one drawn in the new room.
  std::vector<double> changes;
  std::string last_room;
  int since_change = 9;
  double peak_after_drawn = 0;
  ondbench::HeldMost most;
  // p99 is made by the frames over 8 ms: say which rooms they are in.
  std::map<std::string, int> over8;
  // And those of the drawing thread's own time, which a loaded machine
  // swings less (waiting for other threads left out).
  std::map<std::string, int> cpu_over8;
  double last_cpu = -1;
  auto thread_cpu = [] {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
  };
  // One playthrough; false on a stuck route.
  auto play = [&](bool draw, std::vector<double>& ms, int& step, double& seconds) {
    ms.reserve(20000);
    auto start = std::chrono::steady_clock::now();
    ondtest::Boot b;
    b.draw = draw;  // the real cost of a frame includes drawing it
    b.draw_every_frame = true;
    b.background_saves = true;  // as the game saves
    ondtest::Game g(b);
    if (draw && floor.copy_ms == 0) floor = ondbench::measure_floor();
    g.frame_timer = [&](double t) {
      ms.push_back(t);
      most_pictures = std::max(most_pictures, ond::gfx::picture_memory());
      if (draw) most.sample(g.room());
      // Long frames are the hitches a player feels: say where they happen.
      if (draw && t > 8) ++over8[g.room()];
      if (draw && last_cpu >= 0 && thread_cpu() - last_cpu > 8) ++cpu_over8[g.room()];
      if (draw && t > 16) std::printf("slow frame %zu: %.1f ms in %s\n", ms.size(), t, g.room().c_str());
      // Paced as the game runs, so the decoding worker has the time it has
      // in play.
      if (draw && t < 1000.0 / 60)
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>((1000.0 / 60 - t) * 1000)));
      if (draw) last_cpu = thread_cpu();
      if (draw) {
        if (g.room() != last_room) {
          last_room = g.room();
          changes.push_back(t);
          since_change = 0;
        } else if (++since_change == 1) {
          changes.back() = std::max(changes.back(), t);
          if (changes.back() > 16)
            std::printf("slow room change to %s: %.1f ms\n", last_room.c_str(), changes.back());
        }
      }
    };
    try {
      ondplay::start_level0(g);
      step = ondplay::play_level0(g, o);
    } catch (const ondplay::Stuck& s) {
      std::fprintf(stderr, "the playthrough got stuck: %s\n", s.what.c_str());
      return false;
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
  };
  std::vector<double> drawn, undrawn;
  int step = -1, step2 = -1;
  double secs = 0, secs2 = 0;
  if (!play(true, drawn, step, secs)) return 1;
  peak_after_drawn = ondbench::peak_memory_mib();
  if (!play(false, undrawn, step2, secs2)) return 1;
  ondbench::print_floor(floor);
  const ondbench::Stats d = ondbench::stats(drawn), u = ondbench::stats(undrawn);
  auto ratio = [&](double ms) { return floor.copy_ms > 0 ? ms / floor.copy_ms : 0; };
  std::printf("level 0 playthrough (%s): %zu frames, %d steps, %.2f s drawn, %.2f s not drawn\n",
              o.saw == ondplay::SawRoute::mop ? "mop" : "valves", d.n, step, secs, secs2);
  std::printf("drawn: mean %.3f ms (%.1fx floor)  p99 %.3f ms (%.1fx)  worst %.3f ms (%.1fx)\n", d.mean,
              ratio(d.mean), d.p99, ratio(d.p99), d.worst, ratio(d.worst));
  const ondbench::Stats c = ondbench::stats(changes);
  std::printf("room changes: %zu, the worse of their two frames: mean %.3f ms  worst %.3f ms (%.1fx)\n",
              c.n, c.mean, c.worst, ratio(c.worst));
  auto by_room = [](const char* what, const std::map<std::string, int>& counts) {
    std::vector<std::pair<int, std::string>> by_count;
    for (const auto& [room, n] : counts) by_count.emplace_back(n, room);
    std::sort(by_count.rbegin(), by_count.rend());
    std::printf("%s by room:", what);
    for (const auto& [n, room] : by_count) std::printf(" %s %d", room.c_str(), n);
    std::printf("\n");
  };
  by_room("frames over 8 ms", over8);
  by_room("frames over 8 ms of the drawing thread's own time", cpu_over8);
  std::printf("not drawn: mean %.3f ms (%.2fx floor)\n", u.mean, ratio(u.mean));
  std::printf("peak memory %.1f MiB (loaded pictures at most %.1f MiB)\n", peak_after_drawn,
              most_pictures / 1048576.0);
  ondbench::print_held(("held at the most, in " + most.room).c_str(), most.held);
  return step == last_step && step2 == last_step ? 0 : 1;
}
