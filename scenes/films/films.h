#pragma once
// The game's non-interactive sequences, all made of still pictures loaded by
// path: the three films, the two level intros with their skip button, the
// flip-book animations inside scenes, and the picture-heavy stretch guard.
#include <array>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/engine.h"

namespace ond {

class ctr;

// Picture files of this group live under the asset directory's "films" folder.
std::string film_picture(const std::string& folder, const std::string& name);

// Loads a one-frame picture centred at (800, 450); -1 when the file is missing.
// Pictures shown at once are decoded ahead; the rest when the film nears them.
int film_picture_load(const std::string& path, bool soon = true);

// The last door's walk region may let the player through only once the first
// film of level 3 is over: before that no closing film would be waiting there.
bool last_door_film_ready(const ctr& c);

// ---------------------------------------------------------------- films

enum class Film { level2 = 0, plane26 = 1, plane27 = 2 };

class video_obj : public Instance {
 public:
  video_obj();
  void create() override;
  void step() override;
  void draw() override;
  void room_end() override;
  void cleanup() override;

  // Stops drawing and frees every picture of the film.
  void clean_sprites();
  bool at_last_entry() const;

  int film = 0;  // a Film, fixed at creation
  std::vector<int> imOrig;
  std::vector<int> img;
  std::vector<double> img_timer, img_scale_start, img_scale_to;
  int img_index = 0;
  double img_time = 0;
  double img_scale = 1;
  double img_alpha = 0;
  int drawing = 0;
  int create_video = 0;
  int delay = 0;
  int ad = 0;

 private:
  void clock();
  void step_level2(ctr& c);
  void step_plane26(ctr& c);
  void step_plane27(ctr& c);
  // Loads the film's next picture, or all that are left.
  void load_pictures(bool all);
  void keep_start_ready();
  std::vector<std::string> paths_;  // the film's pictures, by imOrig's order
  size_t loaded_ = 0;               // how many of them are loaded
};

// Marks the entry into level 2's picture-heavy stretch and moves on at once.
class obj_room_3load : public Instance {
 public:
  void create() override;
};

// Marks the entry into level 3; its alarm brings the closing film.
class obj_room_4load : public Instance {
 public:
  obj_room_4load() { visible = false; }
  void create() override;
  void on_alarm(int n) override;
};

// A fallback still on a plane of level 3, shown only after a launch that
// found the guard marked.
class o_psevdovideo : public Instance {
 public:
  o_psevdovideo();
  void create() override;
  void step() override;
  void draw() override;
  void on_alarm(int n) override;
  void room_end() override;
  void cleanup() override;

  int current_layer = 0;
  int init = 0;
  int drawing = 0;
  std::string picture;  // "" = the plane's own background picture
  int image = -1;

 private:
  void free_picture();
};

// ---------------------------------------------------------------- intros

struct IntroDef {
  std::vector<std::string> stills;  // picture paths
  std::vector<double> fade_in;      // timer value for stills 2, 3, ...
  double leave = 0;
  int next_room = 0;
  int sound = -1;
};

class IntroBase : public Instance {
 public:
  explicit IntroBase(IntroDef def);
  void create() override;
  void step() override;
  void draw() override;
  void room_end() override;
  void cleanup() override;

  double leave_value() const { return def_.leave; }
  bool covers(size_t i) const;

  double timer = 0;
  int f = 0;
  std::vector<int> location_image;
  std::vector<double> alpha;
  std::vector<double> scale;

 private:
  void free_stills();
  void hide_background();
  void ease(double at, double k, std::vector<double>& a, std::vector<double>& sc, bool counted);
  bool waits_for(size_t i, const std::vector<double>& a) const;
  bool covers(size_t i, const std::vector<double>& a, const std::vector<double>& sc) const;
  std::vector<gfx::StackedSprite> stack(const std::vector<double>& a, const std::vector<double>& sc) const;
  IntroDef def_;
  std::vector<int> waited_;  // frames each still has waited for its picture
};

class obj_room1_0_0 : public IntroBase {
 public:
  obj_room1_0_0();
};

class obj_room2_0_0 : public IntroBase {
 public:
  obj_room2_0_0();
};

class obj_skip_cutscene_button : public Instance {
 public:
  obj_skip_cutscene_button();
  void create() override;
  void step() override;
  void global_pressed() override;
  void draw() override;

  double wait = 0;
  double alpha = 0;
  int skips = 0;  // accepted presses, for the record

 private:
  void place();
};

// Cuts the story page and the level intros short and silences everything.
void skip_cutscenes();

// ---------------------------------------------------------------- animations

struct AnimationDef {
  std::vector<std::string> pictures;
  double limit = 4;            // plays while index is below it
  int group = 0, flag = 0;     // the story flag it drives
  double from = -1;            // the end sets the flag only from this value (-1: any)
  double end_value = 1;
  std::vector<int> state_picture;  // picture by flag value, from end_value on
  bool follows_back = false;   // follows the room picture's zoom
};

class FullAnimation : public Instance {
 public:
  explicit FullAnimation(AnimationDef def);
  void create() override;
  void step() override;
  void draw() override;
  void room_end() override;
  void cleanup() override;

  int action = 0;
  double index = 0;
  std::vector<int> animation_index;
  int picture = 0;  // the picture shown this frame
  double scale = 1;

 private:
  double flag_value() const;
  void set_flag(double v);
  void choose_picture();
  void free_pictures();
  bool waits_for(int k) const;  // the still k is not ready yet
  AnimationDef def_;
  int waited_ = 0;  // frames the playing film has waited for its still
};

class obj_fullAnimation1 : public FullAnimation {
 public:
  obj_fullAnimation1();
};

class obj_fullAnimation2 : public FullAnimation {
 public:
  obj_fullAnimation2();
};

class obj_fullAnimation3 : public FullAnimation {
 public:
  obj_fullAnimation3();
};

}  // namespace ond
