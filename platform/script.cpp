/*
 * Plays a text script of pointer input and captures against the running game, and writes the
 * game's state as JSON. The caller runs before_frame once between frames; it first carries on a
 * wait, drag or tap already under way, and otherwise reads and executes lines until one needs a
 * frame to pass. That progress lives in members of the runner, so an action can span many calls. A
 * failed command records its line number and ends the script for good.
 */
#include "platform/script.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace ond {

nlohmann::json dump_state(const Engine& e) {
  nlohmann::json out;
  out["room"] = e.room_name();
  out["room_number"] = e.room();
  out["frame"] = e.frame_count();
  nlohmann::json list = nlohmann::json::array();
  for (const auto& up : e.all()) {
    const Instance& i = *up;
    if (!i.alive()) continue;
    Instance::Box b = i.bbox();
    nlohmann::json ij = {{"object", i.object_name()}, {"id", i.id},      {"x", i.x},
                         {"y", i.y},                  {"depth", i.depth}, {"visible", i.visible},
                         {"layer", i.layer},
                         {"bbox", {b.left, b.top, b.right, b.bottom}}};
    // The controller's fields stand once, under "ctr" below.
    if (i.object_name() != "ctr" && !i.fields().empty()) {
      nlohmann::json f = nlohmann::json::object();
      for (const auto& [name, ref] : i.fields()) f[name] = ref.get();
      ij["fields"] = std::move(f);
    }
    list.push_back(std::move(ij));
  }
  out["instances"] = std::move(list);
  // Without a ctr instance the key is left out altogether.
  if (Instance* ctr = e.instance_find("ctr")) {
    nlohmann::json f = nlohmann::json::object();
    for (const auto& [name, ref] : ctr->fields()) f[name] = ref.get();
    out["ctr"] = std::move(f);
  }
  return out;
}

std::unique_ptr<ScriptRunner> ScriptRunner::from_text(const std::string& text) {
  auto r = std::make_unique<ScriptRunner>();
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) r->lines_.push_back(line);
  return r;
}

std::unique_ptr<ScriptRunner> ScriptRunner::from_stream(std::istream& in) {
  auto r = std::make_unique<ScriptRunner>();
  // Only the address is kept: the stream must live as long as lines may still be read from it.
  r->stream_ = &in;
  return r;
}

bool ScriptRunner::next_line(std::string& line) {
  if (stream_) {
    if (!std::getline(*stream_, line)) return false;
  } else {
    if (lines_.empty()) return false;
    line = lines_.front();
    lines_.pop_front();
  }
  // Blank and comment lines count too, so an error names the line as numbered in the script, from
  // 1.
  ++line_no_;
  return true;
}

void ScriptRunner::fail(const std::string& msg) {
  failed_ = true;
  error_ = "script line " + std::to_string(line_no_) + ": " + msg;
  log_error(error_);
}

namespace {
// Room coordinates to the design screen, through the current view.
void room_to_gui(Engine& e, double x, double y, double& gx, double& gy) {
  const ViewDef& v = e.view();
  // With a view at x 100 and 320 wide on a 640 wide display, room x 260 becomes (260 - 100) * 640
  // / 320 = 320. A view size of zero or less is replaced by 1 to avoid dividing by zero.
  gx = (x - v.x) * e.display_width() / (v.w > 0 ? v.w : 1);
  gy = (y - v.y) * e.display_height() / (v.h > 0 ? v.h : 1);
}

void write_json(const std::string& path, const nlohmann::json& j) {
  // Text that is not valid UTF-8 gets replacement characters; by default dump would throw.
  std::string text = j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (path == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return;
  }
  std::ofstream f(path);
  f << text << "\n";
}
}  // namespace

bool ScriptRunner::before_frame(Engine& e) {
  if (failed_ || finished_) return false;
  // One frame of the wait is used up by the call that reads the command. After "wait 3" that call
  // and the next two return true, and the fourth runs the next line.
  if (wait_ > 0) {
    --wait_;
    return true;
  }
  if (drag_.active) {
    double gx, gy;
    // Step 0 presses, steps 1 to frames move, and the step after releases. With 4 frames the moves
    // reach 25, 50, 75 and 100 percent of the way. Each point is converted when it is sent, so the
    // drag follows a view that moves meanwhile.
    if (drag_.at == 0) {
      room_to_gui(e, drag_.x1, drag_.y1, gx, gy);
      e.pointer_down(gx, gy);
    } else if (drag_.at <= drag_.frames) {
      double t = double(drag_.at) / drag_.frames;
      room_to_gui(e, drag_.x1 + (drag_.x2 - drag_.x1) * t, drag_.y1 + (drag_.y2 - drag_.y1) * t,
                  gx, gy);
      e.pointer_move(gx, gy);
    } else {
      room_to_gui(e, drag_.x2, drag_.y2, gx, gy);
      e.pointer_up(gx, gy);
      drag_.active = false;
    }
    ++drag_.at;
    return true;
  }
  // The second half of a tap, one call after the press, so the game gets a frame with the pointer
  // down.
  if (release_after_ >= 0) {
    e.pointer_up(release_x_, release_y_);
    release_after_ = -1;
    return true;
  }
  std::string line;
  while (next_line(line)) {
    // A # starts a comment anywhere in a line, so no argument can contain one.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line = line.substr(0, hash);
    std::istringstream in(line);
    std::string cmd;
    if (!(in >> cmd)) continue;
    if (!execute(e, line)) return false;
    if (wait_ > 0) {
      --wait_;
      return true;
    }
    // Pointer commands end the call so that the game can react before the next line. A screenshot,
    // a dump or "wait 0" does not, and the following line runs before the same frame.
    if (drag_.active || release_after_ >= 0 || cmd == "press" || cmd == "release" ||
        cmd == "move")
      return true;
  }
  finished_ = true;
  return false;
}

// Runs one line whose comment is already cut off. False comes only after fail has stored the
// reason.
bool ScriptRunner::execute(Engine& e, const std::string& line) {
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  auto need = [&](bool ok, const char* what) {
    if (!ok) fail(std::string("expected ") + what + " in: " + line);
    return ok;
  };
  if (cmd == "wait") {
    long n = 0;
    if (!need(static_cast<bool>(in >> n) && n >= 0, "a frame count")) return false;
    wait_ = n;
    return true;
  }
  if (cmd == "tap") {
    std::string a;
    if (!need(static_cast<bool>(in >> a), "X Y or an object name")) return false;
    double x = 0, y = 0;
    char* end = nullptr;
    double ax = std::strtod(a.c_str(), &end);
    // Only a word that is a number to its last character counts as X: "12.5" does, while "door2"
    // is looked up as an object name.
    if (end && *end == '\0') {
      if (!need(static_cast<bool>(in >> y), "Y")) return false;
      x = ax;
    } else {
      int k = 0;
      in >> k;
      Instance* inst = e.instance_find(a, k);
      if (!inst) {
        fail("no instance " + a + " [" + std::to_string(k) + "] in room " + e.room_name());
        return false;
      }
      Instance::Box b = inst->bbox();
      // The middle of the bounding box: left 10 and right 30 give x = 20.
      x = (b.left + b.right) / 2;
      y = (b.top + b.bottom) / 2;
    }
    double gx, gy;
    room_to_gui(e, x, y, gx, gy);
    e.pointer_down(gx, gy);
    release_after_ = 1;
    // Kept in screen coordinates, so the release lands where the press did even if the view moves
    // in between.
    release_x_ = gx;
    release_y_ = gy;
    return true;
  }
  if (cmd == "press" || cmd == "release" || cmd == "move") {
    double x, y;
    if (!need(static_cast<bool>(in >> x >> y), "X Y")) return false;
    double gx, gy;
    room_to_gui(e, x, y, gx, gy);
    if (cmd == "press") e.pointer_down(gx, gy);
    else if (cmd == "release") e.pointer_up(gx, gy);
    else e.pointer_move(gx, gy);
    return true;
  }
  if (cmd == "drag") {
    Motion m;
    if (!need(static_cast<bool>(in >> m.x1 >> m.y1 >> m.x2 >> m.y2 >> m.frames), "X1 Y1 X2 Y2 FRAMES"))
      return false;
    // At least one move is sent; with one frame it goes straight to the end point.
    if (m.frames < 1) m.frames = 1;
    m.at = 0;
    // Nothing is sent yet: before_frame presses on its next call.
    m.active = true;
    drag_ = m;
    return true;
  }
  if (cmd == "screenshot") {
    std::string path;
    if (!need(static_cast<bool>(in >> path), "a file name")) return false;
    if (!gfx::screenshot(path)) {
      fail("screenshot failed: " + path);
      return false;
    }
    return true;
  }
  if (cmd == "dump") {
    std::string path;
    if (!need(static_cast<bool>(in >> path), "a file name or -")) return false;
    write_json(path, dump_state(e));
    return true;
  }
  if (cmd == "quit") {
    finished_ = true;
    // With both sources gone, next_line finds nothing more and before_frame returns false in this
    // same call.
    lines_.clear();
    stream_ = nullptr;
    return true;
  }
  fail("unknown command " + cmd);
  return false;
}

}  // namespace ond
