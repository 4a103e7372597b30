// Runs frames of the real game headless, room by room, and reports for each
// the drawn frame (mean, p99, worst), the first frame after entering it, the
// frame without drawing, and memory, beside the floor measured in the same
// run (one opaque full-screen copy).
//   ondrel_bench [--room NAME] [--frames N] [--script FILE]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/bench_common.h"
#include "platform/app.h"
#include "platform/script.h"

namespace {

double resident_mib() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * 4096.0 / (1024 * 1024);
}

// Every room and screen of the front end and of levels 0 to 2.
std::vector<std::string> bench_rooms() {
  std::ifstream f(ond::default_data_dir() + "/rooms/order.json");
  nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
  std::vector<std::string> out;
  if (j.is_discarded()) return out;
  for (const auto& r : j["rooms"]) {
    std::string n = r.value("name", "");
    if (n != "startroom") out.push_back(n);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> rooms;
  long frames = 120;
  std::string script_path;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--room") rooms.push_back(argv[i + 1]);
    else if (a == "--frames") frames = std::max(1L, std::atol(argv[i + 1]));
    else if (a == "--script") script_path = argv[i + 1];
  }
  auto dir = std::filesystem::temp_directory_path() / "ondrel-bench";
  std::filesystem::remove_all(dir);
  ond::Options o;
  o.headless = true;
  o.draw_every_frame = true;
  o.quiet = true;
  o.save_dir = dir.string();
  o.seed = 1;
  ond::App app;
  if (!app.boot(o)) return 1;
  app.step();
  const ondbench::Floor floor = ondbench::measure_floor();
  ondbench::print_floor(floor);
  auto ratio = [&](double ms) { return floor.copy_ms > 0 ? ms / floor.copy_ms : 0; };

  if (!script_path.empty()) {
    std::ifstream f(script_path);
    std::stringstream ss;
    ss << f.rdbuf();
    auto script = ond::ScriptRunner::from_text(ss.str());
    std::vector<double> ms;
    for (long n = 0; n < frames && script->before_frame(app.engine()); ++n) {
      double t0 = ondbench::now_ms();
      app.step();
      ms.push_back(ondbench::now_ms() - t0);
    }
    ondbench::Stats s = ondbench::stats(ms);
    std::printf("script %s: %zu frames, mean %.3f ms (%.1fx floor), p99 %.3f, worst %.3f\n",
                script_path.c_str(), s.n, s.mean, ratio(s.mean), s.p99, s.worst);
    return 0;
  }

  if (rooms.empty()) rooms = bench_rooms();
  std::printf("%-22s %8s %6s %8s %8s %8s %9s %9s %8s\n", "room", "mean ms", "xfloor", "p99",
              "worst", "enter", "no-draw", "xfloor", "RSS MiB");
  double worst_ratio = 0;
  std::string worst_room;
  for (const std::string& room : rooms) {
    ond::Engine& e = app.engine();
    if (e.room_number(room) < 0) {
      std::printf("%-22s (no such room)\n", room.c_str());
      continue;
    }
    e.room_goto(room);
    app.step();  // leaves the old room
    double t0 = ondbench::now_ms();
    app.step();  // the first frame in the new one
    const double enter = ondbench::now_ms() - t0;
    for (int n = 0; n < 10; ++n) app.step();
    std::vector<double> drawn, undrawn;
    for (long n = 0; n < frames; ++n) {
      t0 = ondbench::now_ms();
      app.step();
      drawn.push_back(ondbench::now_ms() - t0);
    }
    e.drawing_enabled = false;
    for (long n = 0; n < frames; ++n) {
      t0 = ondbench::now_ms();
      app.step();
      undrawn.push_back(ondbench::now_ms() - t0);
    }
    e.drawing_enabled = true;
    const ondbench::Stats d = ondbench::stats(drawn), u = ondbench::stats(undrawn);
    std::printf("%-22s %8.3f %6.1f %8.3f %8.3f %8.3f %9.3f %9.2f %8.1f\n", room.c_str(), d.mean,
                ratio(d.mean), d.p99, d.worst, enter, u.mean, ratio(u.mean), resident_mib());
    if (ratio(d.mean) > worst_ratio) {
      worst_ratio = ratio(d.mean);
      worst_room = room;
    }
  }
  std::printf("slowest room: %s at %.1fx the floor; peak memory %.1f MiB\n", worst_room.c_str(),
              worst_ratio, ondbench::peak_memory_mib());
  std::filesystem::remove_all(dir);
  return 0;
}
