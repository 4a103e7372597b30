// Runs the game in a real window, room by room, and prints per room the
// frames per second as the game runs (synchronised with the display), the
// worst frame, and the mean frame with the display's pace lifted (what the
// renderer needs). First the floor of the window path itself: a cleared
// window shown, and one opaque full-screen picture drawn and shown. Meant for
// a virtual display:
//   xvfb-run -a -s "-screen 0 1600x900x24" env LP_NUM_THREADS=2 ondrel_bench_window
//   ondrel_bench_window [--room NAME] [--frames N]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "bench/bench_common.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/engine.h"

int main(int argc, char** argv) {
  std::vector<std::string> rooms;
  long frames = 120;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--room") rooms.push_back(argv[i + 1]);
    else if (a == "--frames") frames = std::max(1L, std::atol(argv[i + 1]));
  }
  auto dir = std::filesystem::temp_directory_path() / "ondrel-bench-window";
  std::filesystem::remove_all(dir);
  ond::App app;
  if (!app.boot(ond::measuring_options(dir.string(), false))) return 1;
  if (rooms.empty())
    for (const std::string& n : app.engine().room_names())
      if (n != "startroom") rooms.push_back(n);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(ond::gfx::window_renderer(), &info);
  std::printf("renderer %s, LP_NUM_THREADS=%s\n", info.name ? info.name : "?",
              std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(unset)");
  SDL_Renderer* ren = ond::gfx::window_renderer();
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(ren, &ow, &oh);
  std::printf("window %dx%d, frame drawn %s\n", ow, oh,
              ond::gfx::frames_shown_as_one_picture() ? "on the CPU, shown as one picture"
              : ond::gfx::draws_into_window()        ? "straight into the window"
                                                     : "at design size, then scaled");
  // Timed n times; the display's pace is lifted while paced is false.
  auto timed = [&](long n, bool paced, const auto& fn) {
    SDL_RenderSetVSync(ren, paced ? 1 : 0);
    std::vector<double> ms;
    for (long i = 0; i < n; ++i) {
      const double t0 = ondbench::now_ms();
      fn();
      ms.push_back(ondbench::now_ms() - t0);
    }
    SDL_RenderSetVSync(ren, 1);
    return ondbench::stats(ms);
  };
  {
    auto shown = [&] {
      SDL_SetRenderTarget(ren, nullptr);
      SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
      SDL_RenderClear(ren);
      SDL_RenderPresent(ren);
    };
    const int w = ond::gfx::design_width(), h = ond::gfx::design_height();
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surf, nullptr, SDL_MapRGBA(surf->format, 40, 60, 80, 255));
    const int pic = ond::gfx::sprite_add_surface(surf, 0, 0);
    ond::ViewDef view;
    auto picture = [&] {
      ond::gfx::begin_frame(view);
      ond::gfx::begin_gui();
      ond::gfx::draw_sprite(pic, 0, 0, 0);
      ond::gfx::end_frame();
      ond::gfx::present();
    };
    picture();
    std::printf("floor: window shown %.3f ms (paced %.3f), one opaque full-screen picture %.3f ms "
                "(paced %.3f)\n",
                timed(200, false, shown).mean, timed(60, true, shown).mean,
                timed(200, false, picture).mean, timed(60, true, picture).mean);
    ond::gfx::sprite_delete(pic);
  }
  std::printf("%-22s %8s %8s %8s %9s\n", "room", "fps", "mean ms", "worst", "unpaced");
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
    const ondbench::Stats paced = timed(frames, true, frame);
    const ondbench::Stats unpaced = timed(frames / 2 + 1, false, frame);
    const double fps = paced.mean > 0 ? 1000 / paced.mean : 0;
    std::printf("%-22s %8.1f %8.3f %8.3f %9.3f\n", room.c_str(), fps, paced.mean, paced.worst,
                unpaced.mean);
    if (fps < slowest) {
      slowest = fps;
      slowest_room = room;
    }
  }
  std::printf("slowest room: %s at %.1f fps\n", slowest_room.c_str(), slowest);
  std::filesystem::remove_all(dir);
  return 0;
}
