#pragma once
// Boots the runtime (window or headless), runs the fixed-step loop and the
// input script, and shuts everything down again.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine.h"

namespace ond {

struct Options {
  bool headless = false;
  bool draw_every_frame = false;  // headless: draw frames nobody reads too
  long frames = -1;          // stop after this many frames (-1: no limit)
  std::string screenshot;    // PNG of the last frame
  std::string script;        // input script file, "-" for standard input
  std::string save_dir;
  std::string system_lang;
  std::string platform;
  std::optional<uint64_t> seed;
  bool debug = false;
  bool quiet = false;
  std::string data_dir;      // rooms, sprite and sound tables
  std::string text_dir;      // text tables
  std::string asset_dir;     // generated pictures and sounds
  std::string start_room;    // start here instead of the table's first room
  bool load_rooms = true;    // tests may build their own rooms
  int display_w = 0, display_h = 0;
  // Saves written by a thread of their own (tests reading the disk at once
  // turn it off).
  bool background_saves = true;
};

// A quiet, seeded run that draws every frame and saves under save_dir: what
// the benchmarks and the build's tools measure.
Options measuring_options(const std::string& save_dir, bool headless = true);

// Parses the command line; false with a message on a bad option.
bool parse_options(int argc, char** argv, Options& out, std::string* error);
std::string usage();

// Where the game's own files live (source tree for data, build tree for assets).
std::string default_data_dir();
std::string default_text_dir();
std::string default_asset_dir();
const Options& options();

class ScriptRunner;

class App {
 public:
  App();
  ~App();
  bool boot(const Options& opt);
  // Runs until the frame limit, the end of the script, or the window closes.
  // Returns the process exit code.
  int run();
  void step();  // one frame, with input from the window and async results
  Engine& engine() { return *engine_; }
  bool quit_requested() const { return quit_; }
  void request_quit(int code = 0) { quit_ = true; exit_code_ = code; }

 private:
  void pump_window_events();
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ScriptRunner> script_;
  Options opt_;
  bool quit_ = false;
  int exit_code_ = 0;
  bool booted_ = false;
};

}  // namespace ond
