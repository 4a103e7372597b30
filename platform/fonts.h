#pragma once
// The game's numbered fonts, text measuring and a cache of rendered lines.
//
// Font numbers are the ones the text tables and objects use:
//   0 fn_hin      Devanagari          5 fn_test     Latin + Cyrillic (main)
//   1 fn_japona   Japanese            6 fn_Digital  keypad display digits
//   2 fn_corea    Korean              7 (unused, same face as 5)
//   3 fn_Big      headings, big bold  8 fn_china    Simplified Chinese
//   4 fn_Digits2  monospace digits    9 fn_tai      Thai
//
// Script fonts often lack Latin letters (the Devanagari and Thai faces have
// none), yet some English texts are shown in every language. Measuring and
// rendering therefore split a line into runs and draw letters the primary
// face lacks with a Latin companion face of the same size. Use text_width()
// and line_texture() rather than raw TTF calls so the two always agree.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <string>

namespace ond::fonts {

constexpr int kFontCount = 10;
constexpr int kDefaultFont = 5;

// Starts SDL_ttf. Fonts open lazily on first use. Safe to call twice.
bool init();
// Closes every font, drops the texture cache and stops SDL_ttf.
void shutdown();

// The primary face of a font number; unknown numbers give font 5.
// nullptr only when not even the fallback face could be opened.
TTF_Font* get(int num);
// Font number for a name such as "fn_hin"; -1 if unknown.
int find(const std::string& name);
// Name of a font number ("" for the unused 7 and unknown numbers).
std::string name(int num);
// The file the font was opened from (after fallbacks), for diagnostics.
std::string file(int num);

// Distance between baselines of consecutive lines.
int line_height(int num);
// Width in pixels; for text with "\n" the width of its widest line.
int text_width(int num, const std::string& utf8);
// True when every code point can be drawn by the font or its companion.
bool covers(int num, const std::string& utf8);

struct LineTexture {
  SDL_Texture* tex;
  int w;
  int h;
};

// One line rendered white with alpha, so the caller sets colour and alpha
// with SDL_SetTextureColorMod/AlphaMod before each copy. The texture belongs
// to the cache: do not destroy it, and do not keep it past clear_cache().
// "" gives {nullptr, 0, 0}; a "\n" inside stacks the lines left-aligned.
LineTexture line_texture(SDL_Renderer* r, int font, const std::string& utf8);
// Frees every cached texture. Call before destroying a renderer.
void clear_cache();
// Bytes held by the kept text lines.
size_t cache_bytes();
// Told the drawn frames' count: lines not asked for in the last `idle` of
// them go (hints shown once, a screen long closed).
void drop_idle_lines(long frame, long idle);

struct CacheStats {
  std::size_t entries;
  std::size_t pixels;
  long written;  // lines rendered since start
};
CacheStats cache_stats();

}  // namespace ond::fonts
