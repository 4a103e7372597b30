#pragma once
// A short message from the runtime over whatever screen is up, for a few
// seconds: the desktop's non-blocking system message. It is no object of the
// game, so it takes no input and is drawn above every layer. It is logged too.
#include <string>

namespace ond::notice {

// Shows the text from this frame on, replacing a notice still shown.
void show(const std::string& text);
// The text shown in this frame; "" when none.
std::string current();
// Draws the notice in design-screen coordinates (the runtime calls it last).
void draw();
// Forgets any notice (a new engine starts without one).
void clear();

}  // namespace ond::notice
