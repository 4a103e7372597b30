/*
 * Boots an App for each Game and plays it a frame at a time. Taps and drags are turned from room
 * to display coordinates, handed to the engine as pointer events and followed by a step so the
 * game can react. All frames go through Game::step(), which also presents in window mode and feeds
 * frame_timer. The free functions make temporary folders, wait for other threads and check picture
 * files.
 */
#include "tests/harness.h"

#include <chrono>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "platform/draw.h"
#include "platform/files.h"
#include "platform/log.h"

namespace ondtest {

std::string temp_dir(const std::string& tag) {
  static std::atomic<int> n{0};
  // Process id and counter keep parallel runs and repeated calls apart: process 4242 gets
  // ondrel-save-4242-0, then -1. A folder left by an earlier process with the same id is emptied
  // first.
  auto p = std::filesystem::temp_directory_path() /
           ("ondrel-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(n++));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

bool wait_done(const std::function<bool()>& done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Asked before the clock, so work already done returns true even with no time allowed.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

PngSize png_size(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  unsigned char b[24];
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return {};
  const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (b[i] != sig[i]) return {};
  if (std::string(b + 12, b + 16) != "IHDR") return {};
  // PNG numbers are big-endian: 00 00 06 40 is 1600. The casts come before the shifts because a
  // top byte of 0x80 or more would overflow a signed int.
  auto be = [&](int at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
           (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
  };
  return {true, be(16), be(20)};
}

void expect_full_screen_png(const std::string& rel, const std::string& why) {
  const std::filesystem::path p = std::filesystem::path(ONDREL_ASSET_DIR) / rel;
  // ASSERT leaves only this function; the calling test runs on.
  ASSERT_TRUE(std::filesystem::exists(p)) << why << ": " << p << " was not built";
  const PngSize s = png_size(p);
  ASSERT_TRUE(s.ok) << why << ": " << p << " is not a PNG";
  EXPECT_EQ(s.w, 1600u) << why << ": " << p << " is not 1600 x 900";
  EXPECT_EQ(s.h, 900u) << why << ": " << p << " is not 1600 x 900";
}

Game::Game(const Boot& b) {
  // The game asks for its feed and the country at every start. Tests that do
  // not serve them point both at a closed local port: refused at once,
  // rather than waiting on a name lookup that cannot succeed here.
  setenv("ONDREL_FEED_URL", "https://127.0.0.1:1/feed", 0);
  setenv("ONDREL_GEO_URL", "https://127.0.0.1:1/geo", 0);
  save_dir_ = b.save_dir;
  if (save_dir_.empty()) {
    save_dir_ = temp_dir("save");
    own_dir_ = true;
  }
  ond::Options o;
  o.headless = !b.window;
  window_ = b.window;
  if (b.window) {
    // The 1 overrides the machine's own setting; the 0 used for the two addresses above keeps what
    // a test has set.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  o.quiet = std::getenv("ONDREL_TEST_LOG") == nullptr;
  o.save_dir = save_dir_;
  o.system_lang = b.system_lang;
  o.platform = b.platform;
  o.seed = b.seed;
  o.start_room = b.start_room;
  o.load_rooms = b.load_rooms;
  o.draw_every_frame = b.draw_every_frame;
  o.background_saves = b.background_saves;
  app_ = std::make_unique<ond::App>();
  if (!app_->boot(o)) ADD_FAILURE() << "the game did not boot";
  app_->engine().drawing_enabled = b.draw;
}

Game::~Game() {
  // The game must end before its folder goes; left to the member's own destruction, it would
  // outlive the folder.
  app_.reset();
  if (own_dir_) std::filesystem::remove_all(save_dir_);
}

void Game::step() {
  if (!frame_timer) {
    app_->step();
    if (window_) ond::gfx::present();
    return;
  }
  auto t0 = std::chrono::steady_clock::now();
  app_->step();
  if (window_) ond::gfx::present();
  frame_timer(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
}

void Game::frames(int n) {
  for (int i = 0; i < n; ++i) step();
}

static void room_to_gui(ond::Engine& e, double x, double y, double& gx, double& gy) {
  const ond::ViewDef& v = e.view();
  // With the view at 100 and 800 wide on a display of 1600, room x 300 becomes 400.
  gx = (x - v.x) * e.display_width() / (v.w > 0 ? v.w : 1);
  gy = (y - v.y) * e.display_height() / (v.h > 0 ? v.h : 1);
}

void Game::tap(double x, double y) {
  double gx, gy;
  room_to_gui(e(), x, y, gx, gy);
  e().pointer_down(gx, gy);
  step();
  e().pointer_up(gx, gy);
  step();
}

void Game::tap(const std::string& object, int k) {
  ond::Instance* i = find(object, k);
  if (!i) {
    ADD_FAILURE() << "no " << object << " [" << k << "] in " << room();
    return;
  }
  ond::Instance::Box b = i->bbox();
  tap((b.left + b.right) / 2, (b.top + b.bottom) / 2);
}

void Game::drag(double x1, double y1, double x2, double y2, int steps) {
  double gx, gy;
  room_to_gui(e(), x1, y1, gx, gy);
  e().pointer_down(gx, gy);
  step();
  for (int s = 1; s <= steps; ++s) {
    // Converted anew each time, as the view may move during the drag. The last move lands exactly
    // on x2, y2.
    room_to_gui(e(), x1 + (x2 - x1) * s / steps, y1 + (y2 - y1) * s / steps, gx, gy);
    e().pointer_move(gx, gy);
    step();
  }
  e().pointer_up(gx, gy);
  step();
}

bool Game::run_until(const std::function<bool()>& pred, int max_frames) {
  for (int i = 0; i < max_frames; ++i) {
    if (pred()) return true;
    step();
  }
  // One more look, so a change made by the last frame counts.
  return pred();
}

void Game::settle(int max_frames) {
  // Running out of frames is not reported, and level 3's obj_travel_effect is not waited for.
  run_until([&] { return !e().instance_exists("obj_smoothTravel"); }, max_frames);
}

ond::Instance* Game::find(const std::string& object, int k) const {
  return app_->engine().instance_find(object, k);
}

nlohmann::json Game::field(const std::string& object, const std::string& name) const {
  ond::Instance* i = find(object);
  return i ? i->get_field(name) : nlohmann::json();
}

bool Game::screenshot(const std::string& path) const { return ond::gfx::screenshot(path); }

std::string Game::read_save(const std::string& file) const {
  // Saves may still be on their way from another thread.
  ond::files::finish_writes();
  std::ifstream f(save_dir_ + "/" + file);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void rooms::go(Game& g, const std::string& room) {
  g.e().room_goto(room);
  g.frames(1);
  ASSERT_EQ(g.room(), room);
}

}  // namespace ondtest
