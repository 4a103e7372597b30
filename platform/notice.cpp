/*
 * Keeps a single message with the frame it started on and the engine that counted that frame. show
 * replaces all three, current compares the age with the display time, and draw paints the box and
 * text with a fade taken from the same age.
 */
#include "platform/notice.h"

#include <algorithm>

#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace ond::notice {
namespace {

constexpr long kFrames = 240;     // four seconds at 60 frames a second
constexpr long kFadeFrames = 30;  // the last half second fades out
constexpr int kFont = 5;

std::string g_text;
long g_from = 0;
const Engine* g_engine = nullptr;  // frame numbers belong to one engine

long age() {
  const Engine* e = Engine::current_or_null();
  // Without an engine, or under a different one, the start frame means nothing, so the notice
  // counts as expired.
  if (!e || e != g_engine) return kFrames;
  return e->frame_count() - g_from;
}

}  // namespace

void show(const std::string& text) {
  log_warn(text);
  const Engine* e = Engine::current_or_null();
  g_text = text;
  g_engine = e;
  // With no engine running the text is only logged, since age then reports it as expired.
  g_from = e ? e->frame_count() : 0;
}

std::string current() { return !g_text.empty() && age() < kFrames ? g_text : std::string(); }

void draw() {
  const std::string text = current();
  if (text.empty()) return;
  // Stays at 1 up to age 210, then falls: at age 225 it is (240 - 225) / 30 = 0.5.
  const double fade = std::min(1.0, double(kFrames - age()) / kFadeFrames);
  // Font, colour and alpha are saved here and put back at the end; the alignment is left at left
  // and top.
  const int font = gfx::get_font();
  const uint32_t colour = gfx::get_colour();
  const double alpha = gfx::get_alpha();
  gfx::set_font(kFont);
  const double scale = 0.6;
  const double w = gfx::string_width(text) * scale + 48, h = gfx::string_height(text) * scale + 26;
  const double cx = gfx::design_width() / 2.0, cy = gfx::design_height() - 70.0;
  gfx::draw_rectangle_colour(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, gfx::rgb(18, 18, 20),
                             0.85 * fade, false);
  gfx::draw_rectangle_colour(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, gfx::rgb(150, 146, 136),
                             0.9 * fade, true);
  gfx::set_colour(gfx::c_white);
  gfx::set_alpha(fade);
  gfx::set_halign(gfx::Align::Center);
  gfx::set_valign(gfx::VAlign::Middle);
  gfx::draw_text_ext_transformed(cx, cy, text, -1, -1, scale, scale, 0);
  gfx::set_font(font);
  gfx::set_colour(colour);
  gfx::set_alpha(alpha);
  gfx::set_halign(gfx::Align::Left);
  gfx::set_valign(gfx::VAlign::Top);
}

void clear() {
  g_text.clear();
  g_engine = nullptr;
}

}  // namespace ond::notice
