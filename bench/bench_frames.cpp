// Runs frames of the real game headless and reports frame times and memory.
//   ondrel_bench [--room NAME] [--frames N] [--script FILE]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/script.h"

int main(int argc, char** argv) {
  std::string room = "rm_ch1_5";
  long frames = 1200;
  std::string script_path;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--room") room = argv[i + 1];
    else if (a == "--frames") frames = std::atol(argv[i + 1]);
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
  std::unique_ptr<ond::ScriptRunner> script;
  if (!script_path.empty()) {
    std::ifstream f(script_path);
    std::stringstream ss;
    ss << f.rdbuf();
    script = ond::ScriptRunner::from_text(ss.str());
  } else {
    app.engine().room_goto(room);
  }
  std::vector<double> ms;
  ms.reserve(frames);
  using clock = std::chrono::steady_clock;
  auto start = clock::now();
  for (long f = 0; f < frames; ++f) {
    if (script && !script->before_frame(app.engine())) break;
    auto t0 = clock::now();
    app.step();
    ms.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());
  }
  double total = std::chrono::duration<double>(clock::now() - start).count();
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  auto pct = [&](double p) { return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(p * sorted.size()))]; };
  double mean = ms.empty() ? 0 : std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("room %s: %zu frames in %.2f s\n", app.engine().room_name().c_str(), ms.size(), total);
  std::printf("fps %.1f  mean %.3f ms  p99 %.3f ms  worst %.3f ms  peak memory %.1f MiB\n",
              ms.size() / std::max(total, 1e-9), mean, pct(0.99), sorted.empty() ? 0 : sorted.back(),
              ru.ru_maxrss / 1024.0);
  std::filesystem::remove_all(dir);
  return 0;
}
