#pragma once
// The column of the maker's other games at the right edge of the main menu:
// the feed's icons one above the other, dragged to scroll, tapped to open
// the game's page.
#include "platform/engine.h"

namespace ond {

class o_projectsPlacer : public Instance {
 public:
  o_projectsPlacer();
  void create() override;
  void step() override;
  void draw() override;

  double alpha = 0;
  int cancreate = 0;
  double scale = 0.2;     // icon scale
  double dY = 120;        // pitch between icons
  double scroll = 0;
  double lastScroll = 0;  // last drag step, then the glide
  double scrollY = 0;     // pointer y of the running drag; 0 when none
  double isMoved = 0;     // drag distance so far; 999 once it is a drag
  double yMin = 0, yMax = 0;
  double Y = 0;           // where the first icon stands
  double minScroll = 0;

  // Half the height of the band the column occupies.
  double half_height() const;
  bool on_column(double px, double py) const;
};

}  // namespace ond
