#pragma once
// Untextured triangles filled the way SDL's software renderer fills them:
// corners cut to whole pixels on its half-pixel grid, pixel centres tested
// with its top-left edge rule, each pixel's colour the corners' colours
// weighted and truncated as it does. SDL blends each triangle through a
// temporary surface of its own; here a batch is filled into pixels read
// back once, a run of a row at a time.
#include <SDL.h>

namespace ond::gfx {

// The pixels of a w×h target the n/3 triangles of v reach; false when none.
bool triangles_box(const SDL_Vertex* v, int n, int w, int h, SDL_Rect& box);

// Blends count straight-alpha ARGB8888 pixels over dst, as SDL blends a
// picture (blend_px.h's sums, which runs of a few pixels take directly).
using BlendRun = void (*)(const Uint32* src, Uint32* dst, int count);

// Fills each triangle in turn into out, the part `at` of a w×h target
// (at.w pixels a row, holding triangles_box), each row's run of its pixels
// blended by blend.
void fill_triangles(const SDL_Vertex* v, int n, int w, int h, Uint32* out, const SDL_Rect& at,
                    BlendRun blend);

// Whether SDL would draw a pair of the triangles as a filled rectangle
// instead (two in a row of one colour, corners and all).
bool has_uniform_pair(const SDL_Vertex* v, int n);

}  // namespace ond::gfx
