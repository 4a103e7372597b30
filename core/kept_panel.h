#pragma once
// A panel (a window, a dialog box) drawn from one kept picture: made again
// only when what it shows changes, scaled and faded as a whole while it
// grows or fades, copied once it stands. The veil drawn under it leaves out
// the box of the picture that is opaque throughout, which hides it anyway.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ond {

// A part of a panel that changes alone (a cell of a window): what it shows
// and the box its drawing covers, in pixels from the panel's top left.
struct KeptPart {
  std::string what;
  int l = 0, t = 0, r = 0, b = 0;
};

class KeptPanel {
 public:
  KeptPanel() = default;
  KeptPanel(const KeptPanel&) = delete;
  KeptPanel& operator=(const KeptPanel&) = delete;
  ~KeptPanel() { release(); }

  // Makes the picture w×h with its top left corner at (x, y) by calling
  // draw, unless it shows `what` there already. False when no picture can
  // be kept (draw the panel directly then).
  bool make(const std::string& what, double x, double y, int w, int h,
            const std::function<void()>& draw);
  // The same, where only the parts whose `what` changed since the last
  // making are drawn again, within their boxes (old and new); `what` is
  // then what the panel shows outside its parts.
  bool make(const std::string& what, double x, double y, int w, int h,
            const std::function<void()>& draw, const std::vector<KeptPart>& parts);
  // Draws it scaled f times about (cx, cy) and faded; copied one to one at
  // f 1 and alpha 1. False: it could not be drawn (draw the panel directly).
  bool draw(double cx, double cy, double f, double alpha);
  // A veil over l..r × t..b (inclusive, as draw_rectangle_colour), around
  // the picture's opaque box as it will be drawn, when it is drawn opaque.
  void veil(double l, double t, double r, double b, uint32_t colour, double a, double cx, double cy,
            double f, double alpha) const;
  // The veil, then the picture over it (as veil and draw), in one pass over
  // the frame. False: the picture could not be drawn (the veil is).
  bool draw_veiled(double l, double t, double r, double b, uint32_t colour, double a, double cx,
                   double cy, double f, double alpha);
  // Has the picture scaled f times and faded on another thread for the
  // next frame's draw_veiled.
  void prepare(double f, double alpha) const;
  void release();
  bool ready() const { return !shows_.empty(); }
  // Keeps the looks of parts made again, to put them back when they show
  // that again (a window whose cells go back and forth) instead of drawing.
  bool keep_looks = false;

 private:
  // A layer just made that holds the picture of a panel freed lately: as
  // it was then.
  void revive();
  std::string box_key(const KeptPart& box, const std::vector<KeptPart>& parts) const;
  int layer_ = -1, w_ = 0, h_ = 0;
  double x_ = 0, y_ = 0;
  std::string shows_;
  std::vector<KeptPart> parts_;  // as last made
  // The opaque box, in whole pixels of the drawing space.
  int l_ = 0, t_ = 0, r_ = 0, b_ = 0;
  bool opaque_ = false;
};

}  // namespace ond
