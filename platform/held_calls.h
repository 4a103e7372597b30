#pragma once
// For platform/draw.cpp alone, included after SDL.h: a plain copy into the
// frame may be held back (held_copy, see Held in draw.cpp), and every other
// call there that draws into a target, reads one or changes a picture goes
// through held_out first, so what is held reaches the renderer before
// anything that could see it or come over it. Each SDL name below stands for its wrapper from here on,
// so a draw added later is covered too.
#include <SDL.h>

namespace ond::gfx {
// r draws, reads or copies t (either may be null).
void held_out(SDL_Renderer* r, SDL_Texture* t);
// t's pixels change or it goes.
void held_out(SDL_Texture* t);
// Holds a plain copy of a of t to b in the frame instead of drawing it;
// false when it is not one to hold.
bool held_copy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* a, const SDL_FRect* b);

namespace held_calls {
// Where a picture's pixels lie, without sending anything.
inline int LockTextureNow(SDL_Texture* t, void** px, int* pitch) {
  return SDL_LockTexture(t, nullptr, px, pitch);
}
inline int RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* a, const SDL_Rect* b) {
  const SDL_FRect f = b ? SDL_FRect{float(b->x), float(b->y), float(b->w), float(b->h)} : SDL_FRect{};
  if (held_copy(r, t, a, b ? &f : nullptr)) return 0;
  held_out(r, t);
  return SDL_RenderCopy(r, t, a, b);
}
inline int RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* a, const SDL_FRect* b) {
  if (held_copy(r, t, a, b)) return 0;
  held_out(r, t);
  return SDL_RenderCopyF(r, t, a, b);
}
inline int RenderCopyEx(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* a, const SDL_Rect* b,
                        double angle, const SDL_Point* c, SDL_RendererFlip f) {
  held_out(r, t);
  return SDL_RenderCopyEx(r, t, a, b, angle, c, f);
}
inline int RenderCopyExF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* a, const SDL_FRect* b,
                         double angle, const SDL_FPoint* c, SDL_RendererFlip f) {
  held_out(r, t);
  return SDL_RenderCopyExF(r, t, a, b, angle, c, f);
}
inline int RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int n,
                          const int* idx, int ni) {
  held_out(r, t);
  return SDL_RenderGeometry(r, t, v, n, idx, ni);
}
inline int RenderFillRect(SDL_Renderer* r, const SDL_Rect* a) {
  held_out(r, nullptr);
  return SDL_RenderFillRect(r, a);
}
inline int RenderFillRectF(SDL_Renderer* r, const SDL_FRect* a) {
  held_out(r, nullptr);
  return SDL_RenderFillRectF(r, a);
}
inline int RenderFillRects(SDL_Renderer* r, const SDL_Rect* a, int n) {
  held_out(r, nullptr);
  return SDL_RenderFillRects(r, a, n);
}
inline int RenderDrawRect(SDL_Renderer* r, const SDL_Rect* a) {
  held_out(r, nullptr);
  return SDL_RenderDrawRect(r, a);
}
inline int RenderDrawRectF(SDL_Renderer* r, const SDL_FRect* a) {
  held_out(r, nullptr);
  return SDL_RenderDrawRectF(r, a);
}
inline int RenderDrawLine(SDL_Renderer* r, int x1, int y1, int x2, int y2) {
  held_out(r, nullptr);
  return SDL_RenderDrawLine(r, x1, y1, x2, y2);
}
inline int RenderDrawLineF(SDL_Renderer* r, float x1, float y1, float x2, float y2) {
  held_out(r, nullptr);
  return SDL_RenderDrawLineF(r, x1, y1, x2, y2);
}
inline int RenderDrawPoint(SDL_Renderer* r, int x, int y) {
  held_out(r, nullptr);
  return SDL_RenderDrawPoint(r, x, y);
}
inline int RenderClear(SDL_Renderer* r) {
  held_out(r, nullptr);
  return SDL_RenderClear(r);
}
inline int RenderReadPixels(SDL_Renderer* r, const SDL_Rect* a, Uint32 f, void* px, int pitch) {
  held_out(r, nullptr);
  return SDL_RenderReadPixels(r, a, f, px, pitch);
}
inline void RenderPresent(SDL_Renderer* r) {
  held_out(r, nullptr);
  SDL_RenderPresent(r);
}
inline int UpdateTexture(SDL_Texture* t, const SDL_Rect* a, const void* px, int pitch) {
  held_out(t);
  return SDL_UpdateTexture(t, a, px, pitch);
}
inline int LockTexture(SDL_Texture* t, const SDL_Rect* a, void** px, int* pitch) {
  held_out(t);
  return SDL_LockTexture(t, a, px, pitch);
}
inline void DestroyTexture(SDL_Texture* t) {
  held_out(t);
  SDL_DestroyTexture(t);
}
}  // namespace held_calls
}  // namespace ond::gfx

#define SDL_RenderCopy ::ond::gfx::held_calls::RenderCopy
#define SDL_RenderCopyF ::ond::gfx::held_calls::RenderCopyF
#define SDL_RenderCopyEx ::ond::gfx::held_calls::RenderCopyEx
#define SDL_RenderCopyExF ::ond::gfx::held_calls::RenderCopyExF
#define SDL_RenderGeometry ::ond::gfx::held_calls::RenderGeometry
#define SDL_RenderFillRect ::ond::gfx::held_calls::RenderFillRect
#define SDL_RenderFillRectF ::ond::gfx::held_calls::RenderFillRectF
#define SDL_RenderFillRects ::ond::gfx::held_calls::RenderFillRects
#define SDL_RenderDrawRect ::ond::gfx::held_calls::RenderDrawRect
#define SDL_RenderDrawRectF ::ond::gfx::held_calls::RenderDrawRectF
#define SDL_RenderDrawLine ::ond::gfx::held_calls::RenderDrawLine
#define SDL_RenderDrawLineF ::ond::gfx::held_calls::RenderDrawLineF
#define SDL_RenderDrawPoint ::ond::gfx::held_calls::RenderDrawPoint
#define SDL_RenderClear ::ond::gfx::held_calls::RenderClear
#define SDL_RenderReadPixels ::ond::gfx::held_calls::RenderReadPixels
#define SDL_RenderPresent ::ond::gfx::held_calls::RenderPresent
#define SDL_UpdateTexture ::ond::gfx::held_calls::UpdateTexture
#define SDL_LockTexture ::ond::gfx::held_calls::LockTexture
#define SDL_DestroyTexture ::ond::gfx::held_calls::DestroyTexture
