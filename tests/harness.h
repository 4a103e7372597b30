#pragma once
// Boots the real game headless in a temporary save area and drives it by
// frames and taps, as a player would.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/app.h"
#include "platform/engine.h"

namespace ondtest {

std::string temp_dir(const std::string& tag);

// Width and height from a PNG's header; ok is false for anything but a PNG.
struct PngSize {
  bool ok = false;
  std::uint32_t w = 0, h = 0;
};
PngSize png_size(const std::filesystem::path& p);
// A built asset (path under the asset folder) that is a full-screen PNG,
// 1600 x 900; `why` names what needs it in the failure.
void expect_full_screen_png(const std::string& rel, const std::string& why);

// Waits until work on other threads is done (a picture decoded ahead):
// true once done holds, false after `seconds`. A loaded machine may take
// long, but a test checks what is drawn once it is done.
bool wait_done(const std::function<bool()>& done, double seconds = 10);

struct Boot {
  std::string save_dir;          // "" = a fresh temporary one
  std::string system_lang = "en";
  std::string platform = "desktop";
  std::string start_room;        // "" = the first room
  bool load_rooms = true;
  uint64_t seed = 1;
  bool draw = true;
  // Draw frames nobody reads too (benchmarks; tests of a draw pass's cost).
  bool draw_every_frame = false;
  // Saves written by a thread of their own, as the game does (benchmarks);
  // tests read the files at once.
  bool background_saves = false;
  // A window, of SDL's dummy display, instead of a headless run: every
  // frame drawn and shown in it, as the game runs in a window.
  bool window = false;
};

class Game {
 public:
  explicit Game(const Boot& b = Boot());
  ~Game();
  ond::Engine& e() { return app_->engine(); }
  ond::App& app() { return *app_; }
  const std::string& save_dir() const { return save_dir_; }

  void frames(int n);
  // A press in one frame and its release in the next, at room coordinates.
  void tap(double x, double y);
  // The centre of the k-th instance of an object; fails the test if absent.
  void tap(const std::string& object, int k = 0);
  void drag(double x1, double y1, double x2, double y2, int steps);
  // Runs frames until pred holds (true) or max frames pass (false).
  bool run_until(const std::function<bool()>& pred, int max_frames);
  // Until no room fade is running.
  void settle(int max_frames = 120);

  ond::Instance* find(const std::string& object, int k = 0) const;
  nlohmann::json field(const std::string& object, const std::string& name) const;
  std::string room() const { return app_->engine().room_name(); }
  bool screenshot(const std::string& path) const;
  std::string read_save(const std::string& file) const;

  // When set, every frame is timed and its length in milliseconds reported.
  std::function<void(double)> frame_timer;

 private:
  void step();
  std::unique_ptr<ond::App> app_;
  std::string save_dir_;
  bool own_dir_ = false;
  bool window_ = false;
};

// Goes to a room at once (no fade) and lets its first frame run. In its own
// namespace, so tests with a go() of their own keep theirs.
namespace rooms {
void go(Game& g, const std::string& room);
}

}  // namespace ondtest
