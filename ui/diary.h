#pragma once
// The diary list (rm_NotesList): eight slots for the pages a player can find;
// a found page opens large with its text, one not found is a blank sheet
// with a question mark.
#include "platform/engine.h"

namespace ond {

constexpr int kDiaryPages = 8;

// The writing on diary page `page` (the texts and the drawing of the pages
// that carry them) around (cx, cy): offsets times `place`, text sizes times
// `size`. The diary and level 3's reading view lay a page out the same way.
void draw_page_writing(int page, double cx, double cy, double place, double size, double alpha,
                       double drawing_alpha);
// Makes ahead, a line a call, what draw_page_writing at these values draws
// from, so the page's first frame shown does not make all its lines.
void prepare_page_writing(int page, double cx, double cy, double place, double size);

// Whether page k shows as found: its flag is set and it has a picture.
bool diary_page_found(int k);

class obj_noteCreators : public Instance {
 public:
  obj_noteCreators();
  void create() override;
  void step() override;
  void draw() override;

  // Open or still fading: the back arrow leaves it alone.
  bool busy() const { return show == 1 || alpha > 0.001; }

  int show = 0;
  double alpha = 0;
  int shownote = 0;
};

class obj_note : public Instance {
 public:
  obj_note();
  void create() override;
  void step() override;
  void draw() override;

  int number = 0;
  int typ = 0;  // 0 upper row, 1 lower row
  double scale = 0.3;
};

}  // namespace ond
