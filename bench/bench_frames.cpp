// Runs frames of the real game headless, room by room, and reports for each
// the drawn frame (mean, p99, worst), the first frame after entering it, the
// frame without drawing, and memory, beside the floor measured in the same
// run (one opaque full-screen copy).
// Level 3's room gets a row for each of its planes, and for the screens
// opened on them (the reaction started, the dial, the ring lock, the film).
//   ondrel_bench [--room NAME] [--plane N|reaction|dial|rings|film] [--frames N] [--script FILE]
// (--plane benches only the planes named, in level 3's room; --script runs
// in the first room named, or on the first plane named.)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


#include "bench/bench_common.h"
#include "core/ctr.h"
#include "platform/app.h"
#include "platform/script.h"
#include "scenes/level3/travel_effect.h"

namespace {

// Every room and screen but the start-up room.
std::vector<std::string> bench_rooms(const ond::Engine& e) {
  std::vector<std::string> out;
  for (const std::string& n : e.room_names())
    if (n != "startroom") out.push_back(n);
  return out;
}

constexpr const char* kLevel3 = "rm_ch1_location4";

// A row of level 3: its plane, and what is opened there.
struct PlaneRow {
  std::string label;
  int plane = 1;
  std::string open;  // "", "reaction", "dial", "rings", "film"
};

std::vector<PlaneRow> plane_rows(const std::vector<std::string>& asked) {
  std::vector<PlaneRow> all;
  for (int p = 1; p <= 28; ++p) all.push_back({"p" + std::to_string(p), p, ""});
  all.push_back({"p12 reaction", 12, "reaction"});
  all.push_back({"p15 dial", 15, "dial"});
  all.push_back({"p28 rings", 28, "rings"});
  all.push_back({"p26 film", 26, "film"});  // last: the film ends on another plane
  if (asked.empty()) return all;
  std::vector<PlaneRow> out;
  for (const std::string& a : asked)
    for (const PlaneRow& r : all)
      if (r.open == a || (r.open.empty() && a == std::to_string(r.plane))) out.push_back(r);
  return out;
}

// Shows the row's plane at once (no fade) and opens what it names.
void show_plane(ond::Engine& e, const PlaneRow& r) {
  ond::ctr& c = ond::CTR();
  for (const char* kind : {"o_code", "o_lock", "obj_travel_effect"})
    while (ond::Instance* i = e.instance_find(kind)) e.instance_destroy(i);
  // The first sighting's film starts after two seconds on plane 26: only
  // its own row lets it.
  if (ond::Instance* film = e.instance_find("video_obj"))
    film->set_field("delay", r.open == "film" ? 119 : -1000000);
  c.current_plane = r.plane;
  c.clickable_layer = 0;
  ond::l3_set(c, 21, r.open == "reaction" ? 1 : 0);  // the reaction in the bath
  if (ond::obj_render* pic = e.find<ond::obj_render>()) pic->render_update();
  const double cx = e.room_width() / 2.0, cy = e.room_height() / 2.0;
  if (r.open == "dial") e.instance_create(cx, cy, -100, "o_code", {{"layCode", std::string("Plane_15")}});
  if (r.open == "rings") e.instance_create(cx, cy, -100, "o_lock");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> rooms, planes;
  long frames = 120;
  std::string script_path;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--room") rooms.push_back(argv[i + 1]);
    else if (a == "--plane") planes.push_back(argv[i + 1]);
    else if (a == "--frames") frames = std::max(1L, std::atol(argv[i + 1]));
    else if (a == "--script") script_path = argv[i + 1];
  }
  auto dir = std::filesystem::temp_directory_path() / "ondrel-bench";
  std::filesystem::remove_all(dir);
  ond::App app;
  if (!app.boot(ond::measuring_options(dir.string()))) return 1;
  app.step();
  const ondbench::Floor floor = ondbench::measure_floor();
  ondbench::print_floor(floor);
  auto ratio = [&](double ms) { return floor.copy_ms > 0 ? ms / floor.copy_ms : 0; };

  if (!script_path.empty()) {
    // In the room named, if one is.
    const std::vector<PlaneRow> on = plane_rows(planes);
    if (!planes.empty() && !on.empty()) rooms = {kLevel3};
    if (!rooms.empty() && app.engine().room_number(rooms[0]) >= 0) {
      app.engine().room_goto(rooms[0]);
      for (int n = 0; n < 10; ++n) app.step();
    }
    if (!planes.empty() && !on.empty()) {
      show_plane(app.engine(), on[0]);
      for (int n = 0; n < 10; ++n) app.step();
    }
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
    const long over8 = std::count_if(ms.begin(), ms.end(), [](double m) { return m > 8; });
    std::printf("script %s: %zu frames, mean %.3f ms (%.1fx floor), p99 %.3f, worst %.3f, over 8 ms %ld\n",
                script_path.c_str(), s.n, s.mean, ratio(s.mean), s.p99, s.worst, over8);
    return 0;
  }

  if (rooms.empty()) rooms = planes.empty() ? bench_rooms(app.engine()) : std::vector<std::string>{kLevel3};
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
    // The first frame after a change (entering the room, or showing a
    // plane), then the drawn and the undrawn frames.
    // The splash hands over to the menu within its row: paced as the game
    // runs it, so the workers decoding the menu have the time they have in
    // play.
    const bool paced = room == "rm_logoShow";
    auto pace = [&](double ms) {
      if (paced && ms < 1000.0 / 60)
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>((1000.0 / 60 - ms) * 1000)));
    };
    auto measure = [&](const std::string& label, double enter) {
      for (int n = 0; n < 10; ++n) {
        const double t0 = ondbench::now_ms();
        app.step();
        pace(ondbench::now_ms() - t0);
      }
      std::vector<double> drawn, undrawn;
      for (long n = 0; n < frames; ++n) {
        const double t0 = ondbench::now_ms();
        app.step();
        drawn.push_back(ondbench::now_ms() - t0);
        pace(drawn.back());
      }
      e.drawing_enabled = false;
      for (long n = 0; n < frames; ++n) {
        const double t0 = ondbench::now_ms();
        app.step();
        undrawn.push_back(ondbench::now_ms() - t0);
      }
      e.drawing_enabled = true;
      const ondbench::Stats d = ondbench::stats(drawn), u = ondbench::stats(undrawn);
      std::printf("%-22s %8.3f %6.1f %8.3f %8.3f %8.3f %9.3f %9.2f %8.1f\n", label.c_str(), d.mean,
                  ratio(d.mean), d.p99, d.worst, enter, u.mean, ratio(u.mean), ondbench::resident_mib());
      if (ratio(d.mean) > worst_ratio) {
        worst_ratio = ratio(d.mean);
        worst_room = label;
      }
    };
    auto timed_step = [&] {
      const double t0 = ondbench::now_ms();
      app.step();
      return ondbench::now_ms() - t0;
    };
    // The story page types the story of the level chosen: level 0's, as a
    // player first sees it.
    if (ond::ctr* c = ond::CTR_or_null(); c && room == "rm_StoryPage") c->currentLevel = 0;
    e.room_goto(room);
    app.step();  // leaves the old room
    const double enter = timed_step();  // the first frame in the new one
    if (room != kLevel3 || planes.empty()) measure(room, enter);  // as the room is entered
    if (room != kLevel3) continue;
    for (const PlaneRow& r : plane_rows(planes)) {
      show_plane(e, r);
      measure("location4 " + r.label, timed_step());
    }
  }
  std::printf("slowest room: %s at %.1fx the floor; peak memory %.1f MiB\n", worst_room.c_str(),
              worst_ratio, ondbench::peak_memory_mib());
  std::filesystem::remove_all(dir);
  return 0;
}
