#pragma once
// The way into a level: the level chooser with its cards, the level
// description with Play, the typed story page, and the two information
// screens of the chapter (the rating stop of level 0 and the end screen).
#include <array>
#include <string>
#include <vector>

#include "core/kept_panel.h"
#include "platform/engine.h"

namespace ond {

class ctr;

constexpr int kLevelCount = 4;
constexpr int kKeysItem = 9;  // the bunch of keys, left at the key door

// The room each level starts in after its story page (-1 for no level).
int level_first_room(int level);
// The story text of a level and its length in characters, as typed.
const std::string& story_text(int level);
int story_text_length(int level);
// The part of a text's wrapped lines that shows once `count` of its
// characters (grapheme clusters) are typed.
std::vector<std::string> typed_lines(const std::string& text, const std::vector<std::string>& lines,
                                     size_t count);
// The file of a level's preview picture and of its story page, by level.
std::string level_preview_file(int level);
std::string story_page_file(int level);

// Removes an item from every cell that holds it; quick cells that pointed to
// such a cell lose their link, and the selection goes if it was one of them.
// Returns how many cells were emptied.
int item_remove_everywhere(int item_id);

// The draggable strip of level cards.
class obj_LevelChooseMain : public Instance {
 public:
  obj_LevelChooseMain();
  void create() override;
  void step() override;
  void draw() override {}

  double xx = 0;         // strip offset
  double x_point = 0;    // smoothed pointer x
  double x_release = 0;  // last drag step, then the glide
  double holdtime = 0;   // above 0 right after a drag
  double max_xx = -550;
  std::array<int, kLevelCount> cc{};  // ids of the cards
};

class obj_MapList : public Instance {
 public:
  obj_MapList();
  void step() override;
  void draw() override;

  int type = 0;  // level index
  int num = 1;
  int father = -1;
  double scale = 0.8;
  double scale_time = 0.3;
  double alpha_time = 0;
  double lockAlpha = 1;
  int audio = 0;

  // Whether a point lies on the card as drawn.
  bool hit(double px, double py) const;

 private:
  // One frame of the card's fade and zoom, on the values given.
  void animate(const ctr& c, double k, double& alpha_time, double& image_alpha, double& scale_time,
               double& scale) const;
  int desc_line_ = 0;  // the next line of its description to write ahead; -1 all written
};

class obj_LevelDescription : public Instance {
 public:
  obj_LevelDescription();
  void create() override;
  void step() override;
  void draw() override;
  void room_end() override;
  void cleanup() override;

  int level = -1;  // fixed at creation
  double alpha = 0;
  double alpha2 = 0;
  double timer_load = 0;
  int LoadImage = -1;
  int death = 0;
  int ff = -1;  // id of the Play button

  // Whether a point lies on the panel picture.
  bool on_panel(double px, double py) const;
  // Draws the panel and its text from one kept picture (tests turn it off
  // to compare with them drawn directly).
  bool use_layer = true;
  // The photo, once shown, is laid into that picture alone (tests turn it
  // off to compare with the picture made again whole).
  bool by_parts = true;

 private:
  void free_preview();
  // The panel's picture is being decoded ahead: the description waits.
  bool waits() const;
  int waited_ = 0;
  // The photo and its mount, faded a; and the box they cover.
  void draw_photo(double a) const;
  void photo_box(double& l, double& t, double& r, double& b) const;
  // The panel, its text and (when asked) the photo, faded a.
  void draw_panel(double a, bool photo) const;
  KeptPanel panel_;
};

class obj_Chooser_Button : public Instance {
 public:
  obj_Chooser_Button();
  void step() override;
  void draw() override;

  int father = -1;
  int press = 0;
  double alpha = 0;
  double scale = 1;

 private:
  void act(obj_LevelDescription& d);
};

class obj_storypage : public Instance {
 public:
  obj_storypage();
  void create() override;
  void step() override;
  void draw() override;
  void room_end() override;
  void cleanup() override;

  // Where the page starts; it slowly grows to full size and straightens.
  static constexpr double kStartScale = 0.85, kStartAngle = 10;

  int image_page = -1;
  double t_count = 0;
  double time_next = 0;
  double timer = 0;
  double scale = kStartScale;
  double txt_scale = 0.7;
  double angle = kStartAngle;

 private:
  void free_page();
};

// The rating stop of level 0 (room 48).
class obj_information : public Instance {
 public:
  obj_information();
  void step() override;
  void draw() override;

  double timer = 0;
  int timer_start = 0;  // 0 waiting for the rating, 1 counting, 2 done
};

// The end screen after the closing film (room 38).
class obj_information2 : public Instance {
 public:
  obj_information2();
  void step() override;
  void draw() override;

  double timer = 0;
};

}  // namespace ond
