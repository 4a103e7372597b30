// The runtime's model: event order, alarms, depth, rooms, persistence, safe
// creation and destruction, scripts, and the command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/script.h"
#include "tests/harness.h"

using namespace ond;

namespace {

// One list shared by every logger in the program. It outlives the single tests, so SetUp empties
// it before each.
std::vector<std::string>& events() {
  static std::vector<std::string> v;
  return v;
}

// Records every handler it sees, tagged with its name field.
class t_logger : public Instance {
 public:
  // Exposing the field lets room data and creation fields set it by name, and get_field read it
  // back.
  t_logger() { expose("tag", &tag); }
  std::string tag = "a";
  // An entry looks like "a:step". The tag in front lets events_of pick out one instance from the
  // shared list.
  void log(const std::string& e) { events().push_back(tag + ":" + e); }
  void create() override { log("create"); }
  void destroy() override { log("destroy"); }
  void room_start() override { log("room_start"); }
  void room_end() override { log("room_end"); }
  void begin_step() override { log("begin_step"); }
  void step() override { log("step"); }
  void end_step() override { log("end_step"); }
  void draw() override { log("draw"); }
  void draw_gui() override { log("draw_gui"); }
  void global_pressed() override { log("global_pressed"); }
  void global_released() override { log("global_released"); }
  void on_alarm(int n) override { log("alarm" + std::to_string(n)); }
};
// The second argument names the parent kind, and an empty string means there is none. Kind queries
// follow this link, so it has to match the C++ base class.
OND_OBJECT(t_logger, "");

// Only step is overridden, so the other handlers still log through t_logger under the child's own
// tag.
class t_child : public t_logger {
 public:
  void step() override {
    t_logger::step();  // the parent's handler first
    log("child_step");
  }
};
OND_OBJECT(t_child, "t_logger");

// A filled square of one colour, for reading the drawing order back.
class t_square : public Instance {
 public:
  t_square() { expose("colour", &colour); }
  uint32_t colour = 0xFF0000;
  void draw() override { gfx::draw_rectangle_colour(x - 50, y - 50, x + 50, y + 50, colour, 1, false); }
};
OND_OBJECT(t_square, "");

// Creates and destroys instances from inside its own step.
class t_spawner : public Instance {
 public:
  // Acts on its first step only, so later frames show whether the instances left behind are
  // stepped normally.
  int steps = 0;
  void step() override {
    ++steps;
    if (steps == 1) {
      for (Instance* i : engine().instances_of("t_victim")) engine().instance_destroy(i);
      engine().instance_create(0, 0, 0, "t_victim");
    }
  }
};
OND_OBJECT(t_spawner, "");

class t_victim : public Instance {
 public:
  int steps = 0;
  void step() override { ++steps; }
};
OND_OBJECT(t_victim, "");

// A tappable square.
class t_button : public Instance {
 public:
  t_button() { expose("presses", &presses); }
  int presses = 0;
  // The one-pixel sprite scaled by 100 gives a square that reaches 100 px right and down from the
  // position. A button at 300, 200 is therefore hit by a tap at 350, 250.
  void create() override {
    mask_index = gfx::sprite_find("spr_pixel");
    image_xscale = image_yscale = 100;
  }
  void mouse_pressed() override { ++presses; }
};
OND_OBJECT(t_button, "");

RoomDef room_with(int number, const std::string& name, std::vector<PlacedInstance> inst) {
  RoomDef d;
  d.number = number;
  d.name = name;
  // The single layer has the name that the placed instances refer to, so the two must stay the
  // same.
  d.layers = {{"Instances", 0, true}};
  d.instances = std::move(inst);
  return d;
}

// Each test gets a new Game without the real rooms. It has to add its own with add_room and call
// start before running frames.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events().clear();
    ondtest::Boot b;
    b.load_rooms = false;
    b.draw_every_frame = true;  // the draw events belong to the cycle tested
    game = std::make_unique<ondtest::Game>(b);
  }
  ondtest::Game& g() { return *game; }
  Engine& e() { return game->e(); }
  std::unique_ptr<ondtest::Game> game;
};

std::vector<std::string> events_of(const std::string& tag) {
  std::vector<std::string> out;
  for (const auto& s : events())
    if (s.rfind(tag + ":", 0) == 0) out.push_back(s.substr(tag.size() + 1));
  return out;
}

}  // namespace

TEST_F(EngineTest, FrameRunsHandlersInEngineOrder) {
  e().add_room(room_with(0, "r0", {{"t_logger", 10, 10, "Instances", nlohmann::json{{"tag", "a"}}}}));
  e().start(0);
  Instance* a = e().instance_find("t_logger");
  // An alarm set to 1 goes off in the very next frame, so it falls within the single frame tested.
  a->alarm[0] = 1;
  // Drops the events logged while the room started, so that the list holds just the one frame.
  events().clear();
  // The press lies away from the logger at 10, 10, and the logger has no mask. The handler is
  // global, so it runs wherever the press lands.
  e().pointer_down(5, 5);
  g().frames(1);
  std::vector<std::string> want = {"begin_step", "alarm0", "global_pressed", "step",
                                   "end_step",   "draw",   "draw_gui"};
  // The whole list is compared, so an extra or repeated handler fails the test as well as a wrong
  // order.
  EXPECT_EQ(events_of("a"), want);
}

TEST_F(EngineTest, AlarmsFireAfterTheirFramesAndZeroNeverFires) {
  e().add_room(room_with(0, "r0", {{"t_logger", 0, 0, "Instances", {{"tag", "a"}}},
                                    {"t_logger", 0, 0, "Instances", {{"tag", "b"}}}}));
  e().start(0);
  e().instance_find("t_logger", 0)->alarm[3] = 5;
  e().instance_find("t_logger", 1)->alarm[3] = 0;
  // Running to frame 8 also shows that the alarm goes off once and does not repeat after frame 5.
  for (int f = 1; f <= 8; ++f) {
    events().clear();
    g().frames(1);
    auto ev = events_of("a");
    bool fired = std::find(ev.begin(), ev.end(), "alarm3") != ev.end();
    EXPECT_EQ(fired, f == 5) << "frame " << f;
    auto evb = events_of("b");
    EXPECT_EQ(std::count(evb.begin(), evb.end(), "alarm3"), 0);
  }
}

TEST_F(EngineTest, ParentHandlerRunsFirstAndKindQueriesIncludeChildren) {
  e().add_room(room_with(0, "r0", {{"t_child", 0, 0, "Instances", {{"tag", "c"}}},
                                    {"t_logger", 0, 0, "Instances", {{"tag", "p"}}}}));
  e().start(0);
  events().clear();
  g().frames(1);
  auto ev = events_of("c");
  auto s = std::find(ev.begin(), ev.end(), "step");
  ASSERT_NE(s, ev.end());
  // The very next entry must be the child's, so nothing else may run between the parent's step and
  // the rest of the child's.
  EXPECT_EQ(*(s + 1), "child_step");
  EXPECT_EQ(e().instance_number("t_logger"), 2);
  EXPECT_EQ(e().instance_number("t_child"), 1);
  EXPECT_TRUE(e().instance_find("t_child")->is("t_logger"));
  // Index 0 of t_logger is the child, which was placed first, so the plain logger is found at
  // index 1.
  EXPECT_FALSE(e().instance_find("t_logger", 1)->is("t_child"));
}

TEST_F(EngineTest, FindingTheNthOfAKindAgreesWithTheListOfThem) {
  e().add_room(room_with(0, "r0", {{"t_logger", 0, 0, "Instances", {{"tag", "a"}}},
                                    {"t_child", 0, 0, "Instances", {{"tag", "b"}}},
                                    {"t_logger", 0, 0, "Instances", {{"tag", "c"}}},
                                    {"t_child", 0, 0, "Instances", {{"tag", "d"}}}}));
  e().start(0);
  // Destroying one from the middle leaves a, b and d, so an index must count living instances and
  // not the places they once had.
  e().instance_destroy(e().instance_find("t_logger", 2));  // "c"
  for (const char* kind : {"t_logger", "t_child", "", "no_such_kind"}) {
    // This list is the reference for every lookup below. An index that is negative or past its end
    // must give null, and so must any index into an empty list.
    const std::vector<Instance*> all = e().instances_of(kind);
    for (int n : {-1, 0, 1, 2, 3, 9}) {
      Instance* want = n >= 0 && n < static_cast<int>(all.size()) ? all[n] : nullptr;
      EXPECT_EQ(e().instance_find(kind, n), want) << kind << " " << n;
      // The typed lookup has to agree with the one by name, children included.
      if (std::string(kind) == "t_logger") EXPECT_EQ(e().find<t_logger>(n), want) << n;
      if (std::string(kind) == "t_child") EXPECT_EQ(e().find<t_child>(n), want) << n;
    }
  }
  EXPECT_EQ(e().instances_of("t_logger").size(), 3u);
}

TEST_F(EngineTest, LowerDepthIsDrawnOnTop) {
  struct Case { int red_depth, blue_depth; uint32_t expect; };
  // Red is created first in both cases and only the depths are swapped, so the order of creation
  // cannot decide the result.
  for (Case c : {Case{10, -10, 0x0000FF}, Case{-10, 10, 0xFF0000}}) {
    e().add_room(room_with(0, "r0", {}));
    e().start(0);
    Instance* red = e().instance_create(800, 450, c.red_depth, "t_square", {{"colour", 0xFF0000}});
    Instance* blue = e().instance_create(800, 450, c.blue_depth, "t_square", {{"colour", 0x0000FF}});
    ASSERT_TRUE(red && blue);
    g().frames(1);
    // Both squares are centred on this point and overlap completely, so the pixel shows whichever
    // was drawn last.
    EXPECT_EQ(gfx::read_pixel(800, 450), c.expect);
    EXPECT_EQ(gfx::read_pixel(10, 10), 0x000000u);  // cleared around it
  }
}

TEST_F(EngineTest, RoomChangeKeepsPersistentInstancesOnly) {
  e().add_room(room_with(0, "r0", {{"t_logger", 0, 0, "Instances", {{"tag", "keep"}, {"persistent", true}}},
                                    {"t_logger", 0, 0, "Instances", {{"tag", "gone"}}}}));
  e().add_room(room_with(1, "r1", {{"t_logger", 0, 0, "Instances", {{"tag", "new"}}}}));
  e().start(0);
  // Start events are dropped here, so a room_start found for "keep" must come from entering the
  // second room.
  events().clear();
  e().room_goto(1);
  EXPECT_EQ(e().room(), 0);  // takes effect at the end of the frame
  g().frames(1);
  EXPECT_EQ(e().room_name(), "r1");
  std::vector<std::string> tags;
  for (Instance* i : e().instances_of("t_logger")) tags.push_back(i->get_field("tag").get<std::string>());
  // The survivor is listed ahead of the instance the new room creates.
  EXPECT_EQ(tags, (std::vector<std::string>{"keep", "new"}));
  auto keep = events_of("keep");
  EXPECT_NE(std::find(keep.begin(), keep.end(), "room_end"), keep.end());
  EXPECT_NE(std::find(keep.begin(), keep.end(), "room_start"), keep.end());
  auto gone = events_of("gone");
  EXPECT_NE(std::find(gone.begin(), gone.end(), "room_end"), gone.end());
  // Leaving a room runs room_end but not destroy, so cleanup needed at a room change cannot rely
  // on the destroy handler.
  EXPECT_EQ(std::find(gone.begin(), gone.end(), "destroy"), gone.end());
}

TEST_F(EngineTest, CreateAndDestroyDuringIterationIsSafe) {
  // One victim stands on each side of the spawner, so the list changes both before and after the
  // place being stepped.
  e().add_room(room_with(0, "r0", {{"t_victim", 0, 0, "Instances", nullptr},
                                    {"t_spawner", 0, 0, "Instances", nullptr},
                                    {"t_victim", 0, 0, "Instances", nullptr}}));
  e().start(0);
  g().frames(3);
  auto victims = e().instances_of("t_victim");
  ASSERT_EQ(victims.size(), 1u);  // both old ones gone, one new
  // The new one runs from the next frame on; none was skipped or doubled.
  EXPECT_EQ(static_cast<t_victim*>(victims[0])->steps, 2);
  EXPECT_EQ(static_cast<t_spawner*>(e().instance_find("t_spawner"))->steps, 3);
}

TEST_F(EngineTest, ScriptTapsAnObjectByName) {
  e().add_room(room_with(0, "r0", {{"t_button", 300, 200, "Instances", nullptr},
                                    {"t_button", 900, 500, "Instances", nullptr}}));
  e().start(0);
  // The first tap names the second button, as the index counts from 0. The other goes by position
  // and falls inside the first button's square, 300 to 400 by 200 to 300.
  auto script = ScriptRunner::from_text("tap t_button 1\nwait 2\ntap 350 250\n");
  while (script->before_frame(e())) g().frames(1);
  EXPECT_FALSE(script->failed()) << script->error();
  // A count of exactly 1 on each shows that no tap was lost, doubled or given to the wrong button.
  EXPECT_EQ(e().instance_find("t_button", 0)->get_field("presses"), 1);
  EXPECT_EQ(e().instance_find("t_button", 1)->get_field("presses"), 1);

  // The failing command stands on the second line, so the error has to count lines from 1.
  auto bad = ScriptRunner::from_text("wait 1\ntap nothing_here\n");
  while (bad->before_frame(e())) g().frames(1);
  EXPECT_TRUE(bad->failed());
  EXPECT_NE(bad->error().find("line 2"), std::string::npos) << bad->error();
}

TEST_F(EngineTest, DumpNamesRoomAndInstances) {
  e().add_room(room_with(7, "r7", {{"t_button", 300, 200, "Instances", nullptr}}));
  e().start(7);
  g().frames(2);
  nlohmann::json d = dump_state(e());
  EXPECT_EQ(d["room"], "r7");
  EXPECT_EQ(d["room_number"], 7);
  EXPECT_EQ(d["frame"], 2);
  ASSERT_EQ(d["instances"].size(), 1u);
  EXPECT_EQ(d["instances"][0]["object"], "t_button");
  // The left edge equals the button's x because its mask extends to the right of the position.
  EXPECT_EQ(d["instances"][0]["bbox"][0], 300);
}

TEST(CommandLine, HeadlessRunWritesAScreenshot) {
  const char* bin = std::getenv("ONDREL_BIN");
  // The environment variable takes precedence, and an unset or empty one falls back to the path
  // set at build time.
  if (!bin || !*bin) bin = ONDREL_BIN_PATH;
  // Saves and the screenshot go to this temporary directory, which is removed at the end.
  std::string dir = ondtest::temp_dir("cli");
  std::string shot = dir + "/shot.png";
  std::string cmd = std::string(bin) + " --headless --quiet --frames 120 --save-dir " + dir +
                    " --screenshot " + shot;
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  // file_size throws when the file is missing, which fails the test too. The lower limit catches
  // an image that is empty or cut short.
  EXPECT_GT(std::filesystem::file_size(shot), 1000u);
  // The script arrives on standard input through a here-string. That is bash syntax which the
  // plain shell behind std::system may lack, so the command is wrapped in bash -c. The single
  // quotes inside leave the double quotes free for the wrapper.
  std::string bad = std::string(bin) + " --headless --quiet --save-dir " + dir +
                    " --script /dev/stdin <<< 'tap no_such_object' >/dev/null 2>&1";
  // A script that fails must show in the exit status, so that callers notice it without reading
  // the output.
  EXPECT_NE(std::system(("bash -c \"" + bad + "\"").c_str()), 0);
  std::filesystem::remove_all(dir);
}
