/*
 * Reads the command line, brings the platform services and the engine up in order, then steps the
 * engine until something ends the run. Boot resolves the options into a shared copy, starts
 * graphics, sound and packages, connects HTTP and package results to the engine, and loads the
 * rooms and any input script. Each pass of the loop lets the script act, takes window input, runs
 * one engine frame and, with a window, waits for the next frame's time. A run needs a successful
 * boot first, and the destructor takes the services down again.
 */
#include "platform/app.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/ads.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/notice.h"
#include "platform/packages.h"
#include "platform/script.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/url.h"

namespace ond {
namespace {
// Filled in by App::boot; until then options() returns plain defaults.
Options g_options;

// A variable that is set but empty counts as unset.
std::string env_or(const char* name, const std::string& def) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : def;
}
}  // namespace

const Options& options() { return g_options; }

std::string default_data_dir() { return env_or("ONDREL_DATA_DIR", std::string(ONDREL_SOURCE_DIR) + "/data"); }
std::string default_text_dir() { return env_or("ONDREL_TEXT_DIR", std::string(ONDREL_SOURCE_DIR) + "/text"); }
std::string default_asset_dir() { return env_or("ONDREL_ASSET_DIR", ONDREL_ASSET_DIR); }

std::string usage() {
  return "usage: ondrel [options]\n"
         "  --headless            no window, no sound card; fixed steps as fast as possible\n"
         "  --draw-every-frame    headless: draw every frame, not only those read\n"
         "  --frames N            stop after N frames\n"
         "  --screenshot FILE     write the last frame as PNG\n"
         "  --script FILE|-       play an input script (- reads standard input)\n"
         "  --save-dir DIR        where saves live (also ONDREL_SAVE_DIR)\n"
         "  --system-lang CODE    the system language the game sees (en, ru, de, ...)\n"
         "  --platform NAME       windows, android, ios or desktop\n"
         "  --display WxH         the physical display size the game sees\n"
         "  --seed N              fix the random seed\n"
         "  --room NAME           start in this room\n"
         "  --debug               show the debug overlay\n"
         "  --quiet               log warnings and errors only\n";
}

// Options are written to o as they are read, so after a failure o holds those that came before the
// bad one. Asking for help also returns false, with the usage text as the message, and the caller
// has to treat that as the end of the run.
bool parse_options(int argc, char** argv, Options& o, std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = m;
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument whatever it looks like, even one that starts with dashes, and moves
    // i past it so that the loop does not read it as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--draw-every-frame") o.draw_every_frame = true;
    else if (a == "--debug") o.debug = true;
    else if (a == "--quiet") o.quiet = true;
    else if (a == "--help" || a == "-h") return fail(usage());
    else if (a == "--frames") {
      if (!value(v)) return fail("--frames needs a number");
      char* end = nullptr;
      o.frames = std::strtol(v.c_str(), &end, 10);
      // strtol stops at the first character it can't use, so "12x" leaves end at the x and is
      // refused. A negative count is refused too, since -1 stands for no limit inside Options.
      if (!end || *end || o.frames < 0) return fail("--frames needs a number");
    } else if (a == "--seed") {
      if (!value(v)) return fail("--seed needs a number");
      char* end = nullptr;
      o.seed = std::strtoull(v.c_str(), &end, 10);
      if (!end || *end) return fail("--seed needs a number");
    } else if (a == "--display") {
      // Both numbers must be read: "1920x1080" gives 2, while "1920" gives 1 and fails.
      if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &o.display_w, &o.display_h) != 2)
        return fail("--display needs WxH");
    } else if (a == "--screenshot") { if (!value(o.screenshot)) return fail("--screenshot needs a file"); }
    else if (a == "--script") { if (!value(o.script)) return fail("--script needs a file"); }
    else if (a == "--save-dir") { if (!value(o.save_dir)) return fail("--save-dir needs a directory"); }
    else if (a == "--system-lang") { if (!value(o.system_lang)) return fail("--system-lang needs a code"); }
    else if (a == "--platform") {
      // The name is only stored here; boot() rejects one that sys::set_platform does not know.
      if (!value(o.platform)) return fail("--platform needs a name");
    } else if (a == "--room") { if (!value(o.start_room)) return fail("--room needs a name"); }
    else if (a == "--data") { if (!value(o.data_dir)) return fail("--data needs a directory"); }
    else if (a == "--assets") { if (!value(o.asset_dir)) return fail("--assets needs a directory"); }
    else return fail("unknown option " + a + "\n" + usage());
  }
  return true;
}

App::App() = default;

namespace {
// A phone may suspend or end the game once it leaves the screen: saves still
// queued are written first. A watch runs as the OS tells SDL, not a frame
// later.
int write_saves_when_leaving(void*, SDL_Event* e) {
  if (e->type == SDL_APP_WILLENTERBACKGROUND || e->type == SDL_APP_TERMINATING) files::finish_writes();
  // SDL ignores what an event watch returns, so this value does not filter the event.
  return 1;
}
}  // namespace

// The watch goes first, so it can't fire during the teardown. The engine goes before the services
// it was connected to, and the wait for writes follows it, so saves queued up to that point are
// covered. Packages, sound and graphics then stop in the reverse of the order in which boot()
// started them. This also runs after a failed boot, when engine_ may still be null.
App::~App() {
  SDL_DelEventWatch(write_saves_when_leaving, nullptr);
  engine_.reset();
  files::finish_writes();
  http::http_shutdown();
  packages::shutdown();
  audio::shutdown();
  gfx::shutdown();
}

Options measuring_options(const std::string& save_dir, bool headless) {
  Options o;
  o.headless = headless;
  o.draw_every_frame = true;
  o.quiet = true;
  o.save_dir = save_dir;
  o.seed = 1;
  return o;
}

// Returns false at the first step that fails and sets booted_ only at the very end, so run() after
// a failed boot returns 1 without touching the engine.
bool App::boot(const Options& opt) {
#if defined(__GLIBC__)
  // Pictures and text lines come and go by the hundred kilobytes. A fixed,
  // low threshold keeps each in its own mapping, handed back to the system
  // when freed; glibc's moving one would soon place them in the heap, which
  // only grows.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024);
#endif
  opt_ = opt;
  // Empty paths are filled in before the copy to g_options, so options() reports the directories
  // really used.
  if (opt_.data_dir.empty()) opt_.data_dir = default_data_dir();
  if (opt_.text_dir.empty()) opt_.text_dir = default_text_dir();
  if (opt_.asset_dir.empty()) opt_.asset_dir = default_asset_dir();
  g_options = opt_;
  log_set_quiet(opt_.quiet);

  files::set_background_writes(opt_.background_saves);
  if (!opt_.save_dir.empty()) files::set_save_dir(opt_.save_dir);
  if (!opt_.system_lang.empty()) sys::set_system_language(opt_.system_lang);
  if (!opt_.platform.empty() && !sys::set_platform(opt_.platform)) {
    log_error("unknown platform " + opt_.platform);
    return false;
  }
  if (opt_.display_w > 0) sys::set_display_size(opt_.display_w, opt_.display_h);
  // Tests whether a seed was given, not its value, so a seed of 0 is fixed like any other.
  if (opt_.seed) sys::fix_seed(*opt_.seed);
  url::set_headless(opt_.headless);

  if (!gfx::init(opt_.headless, 1600, 900, "Ondrel")) return false;
  SDL_AddEventWatch(write_saves_when_leaving, nullptr);
  audio::init(opt_.headless);
  packages::init(opt_.headless);
  gfx::load_sprite_table(opt_.data_dir + "/sprites", opt_.asset_dir);
  // Made by the build; without it the pictures of a first visit are decoded
  // when first drawn.
  gfx::load_picture_scopes(opt_.asset_dir + "/picture_survey.json");
  audio::load_sound_table(opt_.data_dir + "/sounds.json", opt_.asset_dir);

  engine_ = std::make_unique<Engine>();
  // Needs gfx::init to have run, since the size comes from there.
  engine_->set_display_size(gfx::design_width(), gfx::design_height());
  // A window shows every frame; a headless run draws only the frames it reads.
  engine_->draw_every_frame = !opt_.headless || opt_.draw_every_frame;
  notice::clear();
  engine_->on_gui_overlay = [](Engine&) {
    // The advert is drawn first, so a notice still shows on top of it.
    if (ads::showing()) ads::draw_overlay();
    notice::draw();
  };
  // Results from outside enter the engine here: each finished request becomes an HTTP event with
  // its fields under these names, and each package message is passed on as it is. Since
  // packages::poll also ticks the adverts, their load delays and close timer advance only when
  // this source is called.
  engine_->set_async_source([](Engine& e) {
    http::http_poll([&e](const http::Result& r) {
      e.post_async_http({{"id", r.id},
                         {"status", r.status},
                         {"http_status", r.http_status},
                         {"result", r.body},
                         {"url", r.url},
                         {"error", r.error}});
    });
    packages::poll([&e](const nlohmann::json& m) { e.post_async_package(m); });
  });
  if (opt_.load_rooms) {
    if (!engine_->load_room_table(opt_.data_dir + "/rooms")) return false;
    // Checked before the first room starts, so a mistyped name ends the boot without a frame
    // having run.
    if (!opt_.start_room.empty() && engine_->room_number(opt_.start_room) < 0) {
      log_error("no room named " + opt_.start_room);
      return false;
    }
    // Where every frame is drawn, the first room's change of room (to the
    // splash) asks ahead already, before any frame; not when a chosen room
    // follows at once.
    if (opt_.start_room.empty() && engine_->drawing_enabled && engine_->draw_every_frame)
      gfx::set_decode_ahead(true);
    engine_->start(engine_->first_room());
    // The first room makes the controllers; a chosen room follows at once.
    if (!opt_.start_room.empty()) {
      // These two frames run during boot, so the --frames limit does not count them.
      engine_->frame();
      engine_->room_goto(opt_.start_room);
      engine_->frame();
    }
  }
  if (!opt_.script.empty()) {
    // Either way the script is made before run() begins, and a file is read whole, so later
    // changes to it have no effect.
    if (opt_.script == "-") {
      script_ = ScriptRunner::from_stream(std::cin);
    } else {
      std::ifstream f(opt_.script);
      if (!f) {
        log_error("cannot read script " + opt_.script);
        return false;
      }
      std::stringstream ss;
      ss << f.rdbuf();
      script_ = ScriptRunner::from_text(ss.str());
    }
  }
  booted_ = true;
  return true;
}

void App::pump_window_events() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    // Events arrive in window pixels, while the engine and the adverts work in design coordinates.
    auto to_design = [](int wx, int wy, double& gx, double& gy) { gfx::window_to_design(wx, wy, gx, gy); };
    double gx, gy;
    switch (ev.type) {
      // Only sets the flag: the frame under way is still stepped and presented, and the loop ends
      // at its next test.
      case SDL_QUIT: request_quit(0); break;
      case SDL_MOUSEMOTION:
        to_design(ev.motion.x, ev.motion.y, gx, gy);
        engine_->pointer_move(gx, gy);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.button == SDL_BUTTON_LEFT) {
          to_design(ev.button.x, ev.button.y, gx, gy);
          // A house advert on screen takes every press until it is closed.
          if (ads::showing() && ads::handle_pointer(gx, gy, true)) break;
          engine_->pointer_down(gx, gy);
        } else if (ev.button.button == SDL_BUTTON_RIGHT) {
          engine_->pointer_right_down();
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_LEFT) {
          to_design(ev.button.x, ev.button.y, gx, gy);
          engine_->pointer_up(gx, gy);
        }
        break;
      default: break;
    }
  }
}

void App::step() {
  engine_->frame();
  // Comes after the frame so that sound advances by the time that frame reports.
  audio::tick(engine_->delta_ms());
}

int App::run() {
  if (!booted_) return 1;
  using clock = std::chrono::steady_clock;
  long limit = opt_.frames;
  // A headless run with neither a limit nor a script has nothing else to end it, so it stops after
  // 300 frames.
  if (opt_.headless && limit < 0 && !script_) limit = 300;
  long ran = 0;
  auto next = clock::now();
  // Read once, so a later change of rate does not alter the pace of this run. The rate must not be
  // 0. At 60 frames a second the whole-number division gives 16666 microseconds.
  const auto step_dur = std::chrono::microseconds(1000000 / engine_->fps());
  while (!quit_) {
    if (limit >= 0 && ran >= limit) break;
    if (script_) {
      // False means the script has failed or has ended. A failure stops the run with exit code 2.
      // At a normal end the script is dropped, and the run goes on only if a frame limit was
      // given, up to that limit; otherwise it stops before stepping another frame.
      if (!script_->before_frame(*engine_)) {
        if (script_->failed()) {
          exit_code_ = 2;
          break;
        }
        script_.reset();
        if (limit < 0) break;
      }
    }
    if (!opt_.headless) pump_window_events();
    step();
    ++ran;
    if (!opt_.headless) {
      gfx::present();
      // The next deadline is counted from the last one, not from now, so a frame that runs
      // slightly late is made up by shorter waits. After a delay of more than 250 ms the deadline
      // starts afresh from now; otherwise, at 60 frames a second, some 15 or more frames would
      // rush by without a wait.
      next += step_dur;
      auto now = clock::now();
      if (next > now) std::this_thread::sleep_until(next);
      else if (now - next > std::chrono::milliseconds(250)) next = now;
    }
  }
  // Taken after the loop, so it shows the last frame drawn. A failure here sets the exit code to
  // 3, even over the 2 of a failed script.
  if (!opt_.screenshot.empty() && !gfx::screenshot(opt_.screenshot)) exit_code_ = 3;
  return exit_code_;
}

}  // namespace ond
