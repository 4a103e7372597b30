#pragma once
// Input scripts for headless runs: one command a line, run between frames.
//   wait N | tap X Y | tap OBJECT [k] | press X Y | release X Y | move X Y
//   drag X1 Y1 X2 Y2 FRAMES | screenshot FILE | dump FILE | quit
// Coordinates are room coordinates. "dump -" writes JSON to standard output.
#include <deque>
#include <istream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace ond {

class Engine;

// The state of the running game as JSON: room, frame, instances, ctr's fields.
nlohmann::json dump_state(const Engine& e);

class ScriptRunner {
 public:
  // From a file's text, or reading lines as they arrive from a stream.
  static std::unique_ptr<ScriptRunner> from_text(const std::string& text);
  static std::unique_ptr<ScriptRunner> from_stream(std::istream& in);

  // Runs commands until one needs frames to pass; returns false once the
  // script has ended (or failed).
  bool before_frame(Engine& e);
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }
  bool finished() const { return finished_; }

 private:
  bool next_line(std::string& line);
  bool execute(Engine& e, const std::string& line);
  void fail(const std::string& msg);

  std::deque<std::string> lines_;
  std::istream* stream_ = nullptr;
  int line_no_ = 0;
  long wait_ = 0;
  // A drag or tap in progress.
  struct Motion { double x1, y1, x2, y2; long frames, at; bool active = false; } drag_;
  int release_after_ = -1;
  double release_x_ = 0, release_y_ = 0;
  bool failed_ = false, finished_ = false;
  std::string error_;
};

}  // namespace ond
