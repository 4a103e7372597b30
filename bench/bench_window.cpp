// Runs the game in a real window, room by room, as fast as the renderer
// allows (no frame cap), and prints the frames per second of each room and
// the renderer SDL chose. Meant for a virtual display:
//   xvfb-run -a -s "-screen 0 1600x900x24" env LP_NUM_THREADS=2 ondrel_bench_window
//   ondrel_bench_window [--room NAME] [--frames N]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "bench/bench_common.h"
#include "platform/app.h"
#include "platform/draw.h"

int main(int argc, char** argv) {
  std::vector<std::string> rooms;
  long frames = 120;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--room") rooms.push_back(argv[i + 1]);
    else if (a == "--frames") frames = std::max(1L, std::atol(argv[i + 1]));
  }
  if (rooms.empty()) {
    std::ifstream f(ond::default_data_dir() + "/rooms/order.json");
    nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
    if (!j.is_discarded())
      for (const auto& r : j["rooms"])
        if (r.value("name", "") != "startroom") rooms.push_back(r.value("name", ""));
  }
  auto dir = std::filesystem::temp_directory_path() / "ondrel-bench-window";
  std::filesystem::remove_all(dir);
  ond::Options o;
  o.quiet = true;
  o.save_dir = dir.string();
  o.seed = 1;
  ond::App app;
  if (!app.boot(o)) return 1;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(ond::gfx::renderer(), &info);
  std::printf("renderer %s, LP_NUM_THREADS=%s\n", info.name ? info.name : "?",
              std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(unset)");
  std::printf("%-22s %8s %8s\n", "room", "fps", "mean ms");
  auto frame = [&] {
    SDL_PumpEvents();
    app.step();
    ond::gfx::present();
  };
  double slowest = 1e9;
  std::string slowest_room;
  for (const std::string& room : rooms) {
    if (app.engine().room_number(room) < 0) continue;
    app.engine().room_goto(room);
    for (int n = 0; n < 20; ++n) frame();
    const double t0 = ondbench::now_ms();
    for (long n = 0; n < frames; ++n) frame();
    const double mean = (ondbench::now_ms() - t0) / frames;
    const double fps = mean > 0 ? 1000 / mean : 0;
    std::printf("%-22s %8.1f %8.3f\n", room.c_str(), fps, mean);
    if (fps < slowest) {
      slowest = fps;
      slowest_room = room;
    }
  }
  std::printf("slowest room: %s at %.1f fps\n", slowest_room.c_str(), slowest);
  std::filesystem::remove_all(dir);
  return 0;
}
