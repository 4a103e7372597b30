#pragma once
// A window whose renderer shades pixels slowly (OpenGL on the CPU, as on a
// machine without a working GPU driver) is shown the frame laid by SDL's
// software renderer and the game's own blitters, as headless runs lay it:
// one picture a frame, at the window's size, copied one to one there.
#include <SDL.h>

#include <cstddef>

namespace ond::gfx::shown_frame {

// Above this many milliseconds for one picture blended over the window, a
// renderer is slower at laying a frame of several screens' worth
// of pictures than the CPU is, with the one upload that showing it costs.
constexpr double kSlowCopyMs = 2.0;

// What one blended copy of a w x h picture scaled over an out_w x out_h
// target of r costs, the best of a few timings of several copies waited for
// to their end; -1 when r cannot.
double copy_ms(SDL_Renderer* r, int w, int h, int out_w, int out_h);

class Shown {
 public:
  // Shows pictures through the window's renderer win, laid out RGBA in
  // memory where win is OpenGL's or rgba asks for it.
  void open(SDL_Renderer* win, bool rgba = false);
  void close();
  bool on() const { return win_ != nullptr; }
  SDL_Renderer* renderer() const { return win_; }
  // The pixels of the next w x h picture to show, rows pitch bytes apart,
  // ARGB8888 or, where swapped(), ABGR8888 (what an OpenGL renderer uploads
  // without reordering); null if it cannot be had. The picture drawn
  // before is presented first.
  Uint32* begin(int w, int h, int& pitch);
  bool swapped() const { return swapped_; }
  // Draws the picture begun at x, y of the window cleared black and sets
  // the renderer on it; it is presented as the next picture begins, so the
  // window's renderer works on it while the next frame is laid.
  void end(int x, int y);
  // Presents the picture drawn, if any.
  void present();
  // The picture's pixels as SDL keeps them for its uploads.
  size_t bytes() const { return static_cast<size_t>(w_) * h_ * 4; }

 private:
  SDL_Renderer* win_ = nullptr;
  SDL_Texture* tex_ = nullptr;
  int w_ = 0, h_ = 0;
  bool swapped_ = false;
  bool locked_ = false;
  bool drawn_ = false;  // drawn into the window, not presented yet
  void (*flush_)() = nullptr;
};

}  // namespace ond::gfx::shown_frame
