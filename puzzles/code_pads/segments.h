#pragma once
// Seven-segment digits drawn as shapes, the look of every pad display. A
// digit is 56 px high and advances 40 px at scale 1; only 0-9 are drawn,
// any other character leaves its place empty.
#include <cstdint>
#include <string>

namespace ond::seg {

constexpr double kDigitHeight = 56;
constexpr double kAdvance = 40;

enum class Align { Left, Center, Right };

// Width of the text at a scale (0 for "").
double text_width(const std::string& text, double scale);

// Draws the text vertically centred on y, aligned on x, turned by angle
// degrees (counter-clockwise) about (x, y).
void draw(double x, double y, const std::string& text, double scale, Align align,
          uint32_t colour, double alpha, double angle = 0);

// The segments a digit lights: bit 0 = a (top) ... bit 6 = g (middle).
int segments_of(char digit);

}  // namespace ond::seg
