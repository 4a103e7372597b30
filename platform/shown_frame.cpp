#include "platform/shown_frame.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace ond::gfx::shown_frame {

namespace {
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;
}

double copy_ms(SDL_Renderer* r, int w, int h, int out_w, int out_h) {
  if (!r || w <= 0 || h <= 0 || out_w <= 0 || out_h <= 0) return -1;
  SDL_Texture* pic = SDL_CreateTexture(r, kFormat, SDL_TEXTUREACCESS_STATIC, w, h);
  SDL_Texture* to = SDL_CreateTexture(r, kFormat, SDL_TEXTUREACCESS_TARGET, out_w, out_h);
  double best = -1;
  if (pic && to) {
    // Blended, a shade short of opaque: a renderer may leave out a copy
    // that the next one hides whole.
    const std::vector<Uint32> grey(static_cast<size_t>(w) * h, 0xF0506070u);
    SDL_UpdateTexture(pic, nullptr, grey.data(), w * 4);
    SDL_SetTextureBlendMode(pic, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(pic, SDL_ScaleModeLinear);
    SDL_Texture* was = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, to);
    const SDL_Rect one{out_w / 2, out_h / 2, 1, 1};
    // n copies, waited for by reading a pixel back.
    auto copies = [&](int n) {
      const auto t0 = std::chrono::steady_clock::now();
      Uint32 px = 0;
      for (int i = 0; i < n; ++i)
        if (SDL_RenderCopy(r, pic, nullptr, nullptr) != 0) return -1.0;
      if (SDL_RenderReadPixels(r, &one, kFormat, &px, 4) != 0) return -1.0;
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    // The first round pays for setting the renderer up. Four copies less
    // one leave out the wait for the pixel read, long on some GPUs.
    if (copies(1) >= 0)
      for (int round = 0; round < 2; ++round) {
        const double one_copy = copies(1), four = copies(4);
        if (one_copy < 0 || four < 0) break;
        const double ms = std::max(0.0, (four - one_copy) / 3);
        best = best < 0 ? ms : std::min(best, ms);
      }
    SDL_SetRenderTarget(r, was);
  }
  if (pic) SDL_DestroyTexture(pic);
  if (to) SDL_DestroyTexture(to);
  return best;
}

void Shown::open(SDL_Renderer* win, bool rgba) {
  close();
  win_ = win;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(win, &info);
  // OpenGL keeps RGBA in memory: a picture laid out so is copied, not
  // reordered pixel by pixel, as it is uploaded. It also starts drawing
  // only when asked to, or at the present.
  const bool gl = info.name && std::string(info.name).rfind("opengl", 0) == 0;
  swapped_ = gl || rgba;
  if (gl) flush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
}

void Shown::close() {
  if (tex_) SDL_DestroyTexture(tex_);
  *this = Shown{};
}

void Shown::present() {
  if (drawn_) SDL_RenderPresent(win_);
  drawn_ = false;
}

Uint32* Shown::begin(int w, int h, int& pitch) {
  if (!win_ || w <= 0 || h <= 0) return nullptr;
  present();
  if (!tex_ || w != w_ || h != h_) {
    if (tex_) SDL_DestroyTexture(tex_);
    const Uint32 format = swapped_ ? Uint32{SDL_PIXELFORMAT_ABGR8888} : kFormat;
    tex_ = SDL_CreateTexture(win_, format,
                             SDL_TEXTUREACCESS_STREAMING, w, h);
    w_ = tex_ ? w : 0;
    h_ = tex_ ? h : 0;
    if (!tex_) return nullptr;
    SDL_SetTextureBlendMode(tex_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(tex_, SDL_ScaleModeNearest);
  }
  void* px = nullptr;
  if (SDL_LockTexture(tex_, nullptr, &px, &pitch) != 0) return nullptr;
  locked_ = true;
  return static_cast<Uint32*>(px);
}

void Shown::end(int x, int y) {
  if (!locked_) return;
  locked_ = false;
  SDL_UnlockTexture(tex_);
  SDL_SetRenderTarget(win_, nullptr);
  SDL_SetRenderDrawColor(win_, 0, 0, 0, 255);
  SDL_RenderClear(win_);
  const SDL_Rect at{x, y, w_, h_};
  SDL_RenderCopy(win_, tex_, nullptr, &at);
  SDL_RenderFlush(win_);
  if (flush_) flush_();
  drawn_ = true;
}

}  // namespace ond::gfx::shown_frame
