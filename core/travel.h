#pragma once
// Room change with its fade, the camera, the brightness pass, the sound
// helpers that honour the sound switch, and the tap test of level 3.
#include "platform/engine.h"

namespace ond {

// Room numbers the game travels by.
namespace room {
constexpr int kLevel2Film = 0;
constexpr int kPipes = 1;
constexpr int kLevel2Load = 6;
constexpr int kNotesList = 8;
constexpr int kLevel3 = 20;
constexpr int kRopeGame = 21;
constexpr int kLevel1First = 22;
constexpr int kMainMenu = 24;
constexpr int kLevelChooser = 26;
constexpr int kStoryPage = 27;
constexpr int kLevel0Opening = 13;
constexpr int kLevel2First = 14;
constexpr int kEndScreen = 38;
constexpr int kInformation = 48;
constexpr int kLevel1Opening = 49;
}  // namespace room

// Starts a fade to room n; ignored while a fade runs.
void room_travel(int n);
// Game code with work the room a fade leads to will need, once what it
// asked ahead has arrived (a picture made from two decoded ones), hears of
// each frame of the fade to it: the room and the frame's number, 1 to 10.
using FadeHook = void (*)(Engine&, const std::string& room, int step);
std::vector<FadeHook>& fade_hooks();

class obj_smoothTravel : public Instance {
 public:
  obj_smoothTravel();
  void step() override;
  void draw_gui() override;
  bool hides_view() const override;
  double alpha = 0;
  int type = 0;
  int travel_room = 28;
  int steps = 0;  // frames of the current phase, counted exactly
};

class camera : public Instance {
 public:
  camera();
  void end_step() override;
  double zoom = 1, zoom2 = 1.1, shaking = 0, shake_x = 0, shake_y = 0;
};

class obj_shaderStart : public Instance {
 public:
  obj_shaderStart();
  void step() override;
  void draw() override;
  double pos = 0;
};

class obj_shaderEnd : public Instance {
 public:
  obj_shaderEnd();
  void draw() override;
};

void sfx_audio_play(int snd, double v);
void sfx_audio_playLoop(int snd, double v);
void sfx_audio_setVolume(int snd, double v);
// Sounds switched off: every sound stops, looped ones too.
void sfx_silence_all();

// A level-3 object's tap test on itself.
bool input_approved(const Instance& self);

}  // namespace ond
