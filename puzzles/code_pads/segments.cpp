/*
 * Turns each digit into a mask of lit bars and each lit bar into a six-cornered shape made of
 * triangles. The text is measured first to find its left edge; corners are then worked out in the
 * digit's own unscaled box, leaned, scaled and lastly turned about the anchor point. The triangles
 * of a whole string gather in one list and go out in a single call.
 */
#include "puzzles/code_pads/segments.h"

#include <cmath>
#include <vector>

#include "platform/draw.h"

namespace ond::seg {

namespace {

// kGap keeps bars apart where they meet: the top bar's left tip is at (5.1, 3.5), the upper left
// bar's top tip at (3.5, 5.1).
constexpr double kW = 30, kT = 7, kGap = 1.6, kSlant = 0.08;

struct Seg {
  double x0, y0, x1, y1;  // centre line, in the digit's own box
};

// a b c d e f g
const Seg kSegs[7] = {
    {kT / 2 + kGap, kT / 2, kW - kT / 2 - kGap, kT / 2},
    {kW - kT / 2, kT / 2 + kGap, kW - kT / 2, kDigitHeight / 2 - kGap},
    {kW - kT / 2, kDigitHeight / 2 + kGap, kW - kT / 2, kDigitHeight - kT / 2 - kGap},
    {kT / 2 + kGap, kDigitHeight - kT / 2, kW - kT / 2 - kGap, kDigitHeight - kT / 2},
    {kT / 2, kDigitHeight / 2 + kGap, kT / 2, kDigitHeight - kT / 2 - kGap},
    {kT / 2, kT / 2 + kGap, kT / 2, kDigitHeight / 2 - kGap},
    {kT / 2 + kGap, kDigitHeight / 2, kW - kT / 2 - kGap, kDigitHeight / 2},
};

}  // namespace

int segments_of(char d) {
  // Bit s lights kSegs[s], so both tables must keep the same order: '1' is 0x06, bits 1 and 2, the
  // two right-hand bars.
  static const int masks[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  return d >= '0' && d <= '9' ? masks[d - '0'] : 0;
}

double text_width(const std::string& text, double scale) {
  if (text.empty()) return 0;
  // No space follows the last digit: "12" at scale 1 is 2 * 40 - 10 = 70 wide.
  return (static_cast<double>(text.size()) * kAdvance - (kAdvance - kW)) * scale;
}

void draw(double x, double y, const std::string& text, double scale, Align align,
          uint32_t colour, double alpha, double angle) {
  if (text.empty() || alpha <= 0) return;
  const double w = text_width(text, scale);
  double left = align == Align::Left ? 0 : align == Align::Center ? -w / 2 : -w;
  const double top = -kDigitHeight * scale / 2;
  const double a = angle * 3.14159265358979 / 180;
  const double ca = std::cos(a), sa = std::sin(a);
  // Local offsets from (x, y) turned counter-clockwise on screen (y down).
  auto put = [&](double lx, double ly) {
    return gfx::Vertex{x + lx * ca + ly * sa, y - lx * sa + ly * ca, 0, 0, colour, alpha};
  };
  std::vector<gfx::Vertex> v;
  v.reserve(text.size() * 7 * 18);
  for (size_t i = 0; i < text.size(); ++i) {
    const int mask = segments_of(text[i]);
    const double ox = left + static_cast<double>(i) * kAdvance * scale;
    for (int s = 0; s < 7; ++s) {
      if (!(mask & (1 << s))) continue;
      const Seg& g = kSegs[s];
      const bool horizontal = g.y0 == g.y1;
      const double h = kT / 2;
      // The six corners of the bevelled bar.
      double px[6], py[6];
      if (horizontal) {
        px[0] = g.x0;     py[0] = g.y0;
        px[1] = g.x0 + h; py[1] = g.y0 - h;
        px[2] = g.x1 - h; py[2] = g.y0 - h;
        px[3] = g.x1;     py[3] = g.y0;
        px[4] = g.x1 - h; py[4] = g.y0 + h;
        px[5] = g.x0 + h; py[5] = g.y0 + h;
      } else {
        px[0] = g.x0;     py[0] = g.y0;
        px[1] = g.x0 + h; py[1] = g.y0 + h;
        px[2] = g.x0 + h; py[2] = g.y1 - h;
        px[3] = g.x0;     py[3] = g.y1;
        px[4] = g.x0 - h; py[4] = g.y1 - h;
        px[5] = g.x0 - h; py[5] = g.y0 + h;
      }
      double cx = 0, cy = 0;
      for (int k = 0; k < 6; ++k) {
        // The lean pivots at mid height: y = 0 moves right by 0.08 * 28 = 2.24, y = 56 left by as
        // much. text_width leaves this out.
        px[k] += kSlant * (kDigitHeight / 2 - py[k]);  // a slight italic lean
        cx += px[k] / 6;
        cy += py[k] / 6;
      }
      // A fan around the mean of the corners, which lies inside because the bar is convex; n wraps
      // from 5 to 0 to close it.
      for (int k = 0; k < 6; ++k) {
        const int n = (k + 1) % 6;
        v.push_back(put(ox + cx * scale, top + cy * scale));
        v.push_back(put(ox + px[k] * scale, top + py[k] * scale));
        v.push_back(put(ox + px[n] * scale, top + py[n] * scale));
      }
    }
  }
  if (!v.empty()) gfx::draw_triangles(-1, 0, v);
}

}  // namespace ond::seg
