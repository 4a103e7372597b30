// The code pads of level 1, played headless by taps on their keys: the
// terminal of rm_ch2_11, the door pads of rm_ch2_12 and rm_ch2_15 and the
// cabinet pad of rm_ch2_18. Each right code is read back from savedata.ini.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/asker.h"
#include "core/ctr.h"
#include "platform/draw.h"
#include "platform/ini.h"
#include "platform/sound.h"
#include "puzzles/code_pads/code_pads.h"
#include "scenes/back.h"
#include "tests/harness.h"
#include "text/txt.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

Boot quick() {
  Boot b;
  b.draw = false;
  return b;
}

void go(Game& g, const std::string& room) {
  CTR().Show_PP = 3;
  g.e().room_goto(room);
  g.frames(2);
  ASSERT_EQ(g.room(), room);
  g.settle();
  CTR().clickable_layer = 0;
}

double saved_flag(int group, int i) {
  ini::ini_open("savedata.ini");
  const double v = ini::ini_read_real(
      "section4", "condition[" + std::to_string(group) + "," + std::to_string(i) + "]", -99);
  ini::ini_close();
  return v;
}

obj_Asker* asker(Game& g) { return g.e().find<obj_Asker>(); }

// Presses the newest dialog's first button and waits until it has gone.
void close_message(Game& g) {
  g.frames(12);  // faded in
  obj_Asker_Button* b = nullptr;
  g.e().with<obj_Asker_Button>([&](obj_Asker_Button& x) {
    if (x.type == 0) b = &x;
  });
  ASSERT_NE(b, nullptr) << "no dialog open";
  g.tap(b->px, b->py);
  ASSERT_TRUE(g.run_until([&] { return !g.e().exists<obj_Asker>(); }, 40));
}

Instance* key(Game& g, const std::string& object, int type) {
  for (Instance* i : g.e().instances_of(object))
    if (i->get_field("type") == type) return i;
  ADD_FAILURE() << "no key " << type << " of " << object;
  return nullptr;
}

void tap_key(Game& g, const std::string& object, int type) {
  if (Instance* k = key(g, object, type)) g.tap(k->x, k->y);
}

void type_code(Game& g, const std::string& object, const std::string& code) {
  for (char ch : code) tap_key(g, object, ch - '0');
}

struct PadCase {
  const char* room;
  const char* controller;
  const char* key;
  std::string code;
  std::string wrong;  // another pad's code: codes belong to their room
  std::vector<int> flags;        // condition[1][i] set to 1 by the right code
  std::vector<int> clue;         // items the right code takes from row 0
  int key_sound, wrong_sound;
  const char* next_room;         // where the pad leads once the message closes
};

const std::vector<PadCase>& pads() {
  static const std::vector<PadCase> all = {
      {"rm_ch2_11", "obj_room2_render2_co1", "obj_room2_render2_p1", "4162", "3057", {1}, {25},
       1, 60, nullptr},
      {"rm_ch2_12", "obj_room2_render3_co1", "obj_room2_render3_p1", "3057", "8431", {2}, {36},
       12, 29, "rm_ch2_13"},
      {"rm_ch2_15", "obj_room2_render3_co1", "obj_room2_render3_p1", "8431", "3057", {5, 13},
       {36}, 12, 29, "rm_ch2_20"},
      {"rm_ch2_18", "obj_room2_render3_co1", "obj_room2_render3_p1", "6740", "4162", {6},
       {24, 34}, 51, 74, nullptr},
  };
  return all;
}

// Sounds missing from the sound table play nothing; the rest must be heard.
bool heard(int snd) { return !audio::sound_exists(snd) || audio::is_playing(snd); }

std::string entry(Game& g, const PadCase& p) { return g.field(p.controller, "mypass"); }

void PrintTo(const PadCase& p, std::ostream* os) { *os << p.room; }

class Pads : public ::testing::TestWithParam<PadCase> {};

}  // namespace

TEST_P(Pads, WrongCodeClearsRightCodeOpensAndTakesTheClue) {
  const PadCase& p = GetParam();
  Game g(quick());
  go(g, p.room);
  ctr& C = CTR();
  // Clue copies in two cells of the small row and one in the big row, with
  // an unrelated item beside them.
  C.cell_index[0][0] = p.clue[0];
  C.cell_index[0][1] = 2;
  C.cell_index[0][3] = p.clue.back();
  C.cell_index[0][5] = p.clue[0];
  C.cell_index[1][0] = p.clue[0];

  audio::stop_all();
  tap_key(g, p.key, p.wrong[0] - '0');
  EXPECT_EQ(entry(g, p), p.wrong.substr(0, 1));
  EXPECT_TRUE(heard(p.key_sound)) << "key sound";
  type_code(g, p.key, p.wrong.substr(1, 2));
  EXPECT_EQ(asker(g), nullptr) << "three digits are not checked";
  audio::stop_all();
  type_code(g, p.key, p.wrong.substr(3));
  g.frames(1);
  ASSERT_NE(asker(g), nullptr) << "the wrong code is told at once";
  EXPECT_EQ(asker(g)->myText, ask_text(kPadWrongMessage));
  EXPECT_EQ(entry(g, p), "");
  EXPECT_EQ(g.field(p.controller, "canwrite"), 1);
  EXPECT_TRUE(heard(p.wrong_sound)) << "wrong-code sound";
  for (int f : p.flags) EXPECT_EQ(C.condition[1][f], 0);
  tap_key(g, p.key, 1);
  EXPECT_EQ(entry(g, p), "") << "keys rest while the message is open";
  close_message(g);

  type_code(g, p.key, p.code);
  g.frames(1);
  ASSERT_NE(asker(g), nullptr);
  EXPECT_EQ(asker(g)->myText, ask_text(kPadRightMessage));
  for (int f : p.flags) {
    EXPECT_EQ(C.condition[1][f], 1) << "flag " << f;
    EXPECT_EQ(saved_flag(1, f), 1) << "flag " << f << " on file";
  }
  EXPECT_EQ(entry(g, p), p.code) << "the code stays in the field";
  EXPECT_EQ(g.field(p.controller, "canwrite"), 0);
  for (int slot : {0, 3, 5}) EXPECT_EQ(C.cell_index[0][slot], 0) << "slot " << slot;
  EXPECT_EQ(C.cell_index[0][1], 2) << "other items stay";
  EXPECT_EQ(C.cell_index[1][0], p.clue[0]) << "the big row is not touched";
  EXPECT_EQ(g.room(), p.room) << "no travel while the message is open";

  close_message(g);
  if (p.next_room) {
    ASSERT_TRUE(g.run_until([&] { return g.room() == p.next_room; }, 60));
  } else {
    g.frames(30);
    EXPECT_EQ(g.room(), p.room);
    audio::stop_all();
    tap_key(g, p.key, 1);
    EXPECT_EQ(entry(g, p), p.code) << "a solved pad takes no more digits";
    EXPECT_FALSE(audio::is_playing(p.key_sound));
    // A later visit starts empty and stays inert.
    go(g, "rm_ch2_8");
    go(g, p.room);
    tap_key(g, p.key, 1);
    EXPECT_EQ(entry(g, p), "");
  }
}

INSTANTIATE_TEST_SUITE_P(LevelOne, Pads, ::testing::ValuesIn(pads()),
                         [](const ::testing::TestParamInfo<PadCase>& i) {
                           return std::string(i.param.room);
                         });

TEST(PadA, DeadKeyTypesNothingAndSolvingShowsTheNotePicture) {
  Game g(quick());
  go(g, "rm_ch2_11");
  auto* pad = g.e().find<obj_room2_render2_co1>();
  auto* back = g.e().find<obj_back>();
  ASSERT_TRUE(pad && back);
  EXPECT_NE(back->location.find("Room1_2/room_5_5"), std::string::npos) << back->location;
  type_code(g, "obj_room2_render2_p1", "41");
  audio::stop_all();
  tap_key(g, "obj_room2_render2_p1", kInertKey);
  EXPECT_EQ(pad->mypass, "41") << "DEL deletes nothing";
  EXPECT_TRUE(audio::playing().empty()) << "and makes no sound";
  // No collar in hand: the code alone opens the terminal.
  type_code(g, "obj_room2_render2_p1", "62");
  g.frames(2);
  EXPECT_EQ(CTR().condition[1][1], 1);
  EXPECT_NE(back->location.find("Room1_2/render_7"), std::string::npos) << "the solved screen at once";
  close_message(g);
  // Even with no clue to remove the solved pad is saved at once.
  EXPECT_EQ(saved_flag(1, 1), 1);
}

TEST(PadB, CabinetClearKeyEmptiesTheEntryWithItsSound) {
  Game g(quick());
  go(g, "rm_ch2_18");
  auto* pad = g.e().find<obj_room2_render3_co1>();
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->type, 2);
  type_code(g, "obj_room2_render3_p1", "674");
  audio::stop_all();
  tap_key(g, "obj_room2_render3_p1", kClearKey);
  EXPECT_EQ(pad->mypass, "");
  EXPECT_TRUE(heard(51));
  // Cleared, the right code still needs all four digits again.
  type_code(g, "obj_room2_render3_p1", "0");
  tap_key(g, "obj_room2_render3_p1", kClearKey);
  type_code(g, "obj_room2_render3_p1", "6740");
  g.frames(1);
  EXPECT_EQ(CTR().condition[1][6], 1);
  EXPECT_EQ(asker(g)->myText, ask_text(kPadRightMessage));
}

// ---------------------------------------------------------------- pictures

namespace {

void shoot(Game& g, const std::string& dir, const std::string& name) {
  g.e().drawing_enabled = true;
  g.frames(1);
  g.e().drawing_enabled = false;
  const std::string shot = dir + "/" + name + ".png";
  ASSERT_TRUE(g.screenshot(shot));
  if (const char* keep = std::getenv("ONDREL_KEEP_SHOTS"))
    std::filesystem::copy_file(shot, std::string(keep) + "/" + name + ".png",
                               std::filesystem::copy_options::overwrite_existing);
}

unsigned brightness(uint32_t p) { return ((p >> 24) & 255) + ((p >> 16) & 255) + ((p >> 8) & 255); }

// The darkest and brightest pixel down a few columns of the frame (each
// read copies the frame, so the samples stay few). A digit's middle column
// crosses its three bars.
std::pair<unsigned, unsigned> range_in(std::vector<int> xs, int y1, int y2) {
  unsigned lo = 765, hi = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x : xs) {
      const unsigned b = brightness(gfx::read_pixel(x, y));
      lo = std::min(lo, b);
      hi = std::max(hi, b);
    }
  return {lo, hi};
}

}  // namespace

TEST(PadPictures, EachPadShowsItsDigitsOverItsKeys) {
  Game g(quick());
  const std::string dir = ondtest::temp_dir("pad1-shots");

  go(g, "rm_ch2_11");
  shoot(g, dir, "terminal_empty");
  type_code(g, "obj_room2_render2_p1", "88");
  g.frames(2);
  shoot(g, dir, "terminal_typed");
  // The digits glow on the dark field.
  const auto field = range_in({710}, 258, 302);
  EXPECT_LT(field.first, 100u);
  EXPECT_GT(field.second, 300u);
  Instance* del = key(g, "obj_room2_render2_p1", kInertKey);
  ASSERT_NE(del, nullptr);
  EXPECT_GT(del->bbox().right - del->bbox().left, 120) << "the wide DEL key";
  // Solved: the note's dark text on the light window.
  CTR().condition[1][1] = 1;
  go(g, "rm_ch2_11");
  g.frames(2);
  shoot(g, dir, "terminal_note");
  const auto note = range_in({530, 580, 630, 680, 730}, 205, 265);
  EXPECT_LT(note.first + 150, note.second) << "text on the note";

  go(g, "rm_ch2_12");
  type_code(g, "obj_room2_render3_p1", "30");
  g.frames(2);
  shoot(g, dir, "door_pad_12");
  const auto lcd = range_in({1195}, 300, 345);  // past the digits: bare glass
  const auto digits = range_in({985}, 290, 350);  // through the "3"
  EXPECT_GT(lcd.first, 250u) << "lit glass";
  EXPECT_LT(digits.first + 150, lcd.first) << "dark digits on it";

  go(g, "rm_ch2_15");
  type_code(g, "obj_room2_render3_p1", "843");
  g.frames(2);
  shoot(g, dir, "door_pad_15");

  go(g, "rm_ch2_18");
  type_code(g, "obj_room2_render3_p1", "67");
  g.frames(2);
  shoot(g, dir, "cabinet_pad");
  // White digits in the black strip at the top of the view.
  EXPECT_GT(range_in({785, 815}, 40, 80).second, 400u);
  std::filesystem::remove_all(dir);
}
