#include "platform/draw.h"

#include <SDL.h>
#include <SDL_image.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/bands.h"
#include "platform/blend_px.h"
#include "platform/engine.h"
#include "platform/fill_triangles.h"
#include "platform/fonts.h"
#include "platform/log.h"
#include "platform/png_file.h"
#include "platform/preload.h"
#include "platform/shown_frame.h"
#include "platform/texture_memory.h"
#include "platform/textwrap.h"
// Last: from here on SDL's drawing calls pass through held_out.
#include "platform/held_calls.h"

namespace ond::gfx {
namespace {

struct Sprite {
  SpriteInfo info;
  std::vector<std::string> paths;  // each frame loaded when first drawn
  std::vector<SDL_Texture*> tex;   // null: not loaded
  std::vector<long> frame_used;    // each frame's last draw (or its arrival, or being next)
  std::vector<SDL_Texture*> flat;  // white shapes for draw_sprite_flat, made on first use
  bool loaded = false;             // info known and tex sized to the frames
  bool placeholder = false;
  long used = 0;     // the drawn frame it was last asked for in
  size_t bytes = 0;  // what its loaded pictures hold
  long scope_gen = -1;  // the picture scope its frames were last recorded in
  std::vector<bool> recorded;  // which frames that scope has
  bool resident = false;  // decoded at start and kept (the table says so)
  long readied = -1000000;  // the frame a picture decoded ahead was put in it
};


// Pictures not asked for lately are freed once the loaded ones pass this;
// those from files come back on their next use.
constexpr size_t kPictureBudget = 24u << 20;
constexpr long kPictureKeepFrames = 10;
// A frame of an animation at rest (a drawer opened once) not drawn for this
// long goes, its sprite still drawn; one looping within it keeps them all.
constexpr long kFrameKeepFrames = 120;
constexpr long kReadyKeepFrames = 60;  // made ready ahead: through a fade
constexpr long kStagedKeepFrames = 300;
constexpr size_t kAheadPerScope = 20u << 20;  // asked ahead for one room or plane
constexpr int kFramesAhead = 2;

struct Surface {
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
};

// A picture scaled or turned the same way frame after frame is scaled or
// turned once into a texture of its own, which is then copied one to one
// with the colour, alpha and blend of each draw: SDL does the same through a
// temporary surface on every draw, so the pixels are those SDL would draw.
struct XKey {
  SDL_Texture* t;
  int sx, sy, sw, sh;  // source rectangle
  int w, h;            // the size drawn
  float angle, cx, cy;
  int flip;
  bool operator==(const XKey& o) const {
    return t == o.t && sx == o.sx && sy == o.sy && sw == o.sw && sh == o.sh && w == o.w &&
           h == o.h && angle == o.angle && cx == o.cx && cy == o.cy && flip == o.flip;
  }
};
struct XKeyHash {
  size_t operator()(const XKey& k) const {
    size_t v = std::hash<const void*>()(k.t);
    for (int x : {k.sx, k.sy, k.sw, k.sh, k.w, k.h, k.flip}) v = v * 1000003u ^ std::hash<int>()(x);
    for (float f : {k.angle, k.cx, k.cy}) v = v * 1000003u ^ std::hash<float>()(f);
    return v;
  }
};
struct Runs;
// On a decoding worker: finds the runs of a large picture just decoded into
// texture t, for its first plain draw.
void find_runs_ahead(SDL_Texture* t, const Uint32* px, int w, int h);
void forget_runs_ahead(SDL_Texture* t);  // null: all of them

struct XEntry {
  SDL_Texture* tex = nullptr;
  int ox = 0, oy = 0;  // where the drawn rectangle's corner lies in tex
  int tw = 0, th = 0;
  long used = 0;
  bool passing = false;  // made for one frame's draw, gone unless drawn again next frame
  // A large picture or a line of text turned here: its texture may serve a
  // later one.
  bool reusable = false;
  bool line = false;  // a line of text turned here, gone once not drawn for two frames
  // A piece of a kept layer (a window's scaled panel and cells): kept as
  // long as a freed layer is, for the window opened again.
  bool layer_piece = false;
};
// A turning made on another thread: its pixels, for a large one the runs
// it is drawn in, and for a line of text where it lies in them (known only
// once the line is scaled, there).
struct Turned {
  std::vector<Uint32> px;
  std::shared_ptr<const Runs> runs;
  XEntry at;
  bool placed = false;
};
constexpr size_t kTransformCachePixels = 4u << 20;  // 16 MiB
constexpr size_t kSpareTextures = 2;
constexpr size_t kSpareLines = 4;  // textures of lines turned, for a page's next step
constexpr size_t kSpareFaded = 4;  // of scaled copies, for the next frames of zooms
constexpr int kFadedCopy = -3;     // the flip of their keys
constexpr long kTransformCacheIdleFrames = 120;
constexpr size_t kSourceBudgetPixels = 2u << 20;  // 8 MiB of read-back pixels
constexpr size_t kLargePicture = 512 * 512;
constexpr size_t kTurnHereArea = 128 * 128;  // drawn area from which a picture is turned here
constexpr long kScaleHereArea = 256 * 256;  // drawn area from which blit scales a picture itself

struct Transform {
  double ox = 0, oy = 0;  // room point drawn at the target's origin
  double kx = 1, ky = 1;  // target pixels per room unit
};

struct State {
  SDL_Window* win = nullptr;
  SDL_Renderer* ren = nullptr;
  // Where the window's renderer is slow, ren lays the frame on the CPU
  // over a canvas of its own and the window is shown it as one picture.
  shown_frame::Shown shown;
  SDL_Surface* canvas = nullptr;
  std::vector<Uint32> shown_src;  // the frame read back to be shown
  SDL_Texture* frame = nullptr;
  SDL_Texture* bright = nullptr;
  bool headless = false;
  // The frame is drawn straight into the window, scaled there by the
  // renderer, instead of into a design-size target copied over at present:
  // half the pixels for a renderer that shades them one by one on the CPU.
  bool direct = false;
  bool own = true;  // set_own_drawing
  bool soft = false;  // SDL's software renderer
  bool lend = true;   // set_pixels_lent
  double wk = 1;  // window pixels per design pixel, while drawing straight in
  // The design screen's place in the window as last shown, in the window's
  // output pixels (0 wide until a frame is shown): taps map through it.
  double placed_k = 0, placed_x = 0, placed_y = 0;
  int placed_ow = 0, placed_oh = 0;
  std::function<void()> redraw;
  bool sdl_started = false;
  int dw = 1600, dh = 900;
  std::string assets;
  std::map<int, Sprite> sprites;
  std::map<std::string, int> sprite_names;
  int next_sprite = 100000;
  std::map<int, Surface> surfaces;
  int next_surface = 1;
  Transform room_tf, tf;
  std::vector<std::pair<SDL_Texture*, Transform>> target_stack;
  SDL_Texture* current_target = nullptr;
  int target_w = 1600, target_h = 900;
  uint32_t colour = c_white;
  double alpha = 1;
  int font = 5;
  Align halign = Align::Left;
  VAlign valign = VAlign::Top;
  Blend blend = Blend::Normal;
  bool bright_on = false;
  double bright_pos = 0;
  SDL_Texture* bright_return = nullptr;
  std::unordered_map<XKey, XEntry, XKeyHash> xcache;
  std::unordered_map<XKey, long, XKeyHash> xseen;  // asked for once, at this frame
  // Turnings started ahead of their draw, on another thread.
  struct Pending {
    XEntry e;  // where it goes; no texture yet
    long started = 0;
    std::future<Turned> px;
  };
  std::unordered_map<XKey, Pending, XKeyHash> pending;
  // Turnings let go of while still being made: a future's end waits for
  // its thread, so they are dropped once done.
  std::vector<std::pair<SDL_Texture*, std::future<Turned>>> let_go;  // made from
  long turned_ahead_used = 0;
  long scaled_ahead_used = 0;  // scaled faded copies (faded_copy)
  long lines_ahead = 0;  // lines of text started on another thread
  long turned_late = 0;
  long kept_made = 0;
  long kept_area = 0;  // pixels made in them, in all
  // Textures of turnings dropped, kept for the next turning of their size:
  // a page settling slowly makes one every few frames, and making a large
  // texture costs far more than filling one.
  struct Spare {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    long since = 0;
    bool faded = false;  // of a scaled copy (faded_copy), for the next one
  };
  std::vector<Spare> spares;
  std::vector<std::vector<Uint32>> faded_bufs;  // see faded_buffer
  long faded_bufs_used = 0;
  size_t xpixels = 0;
  long frame_no = 0;
  size_t picture_bytes = 0;
  // Decoding ahead: files decoded on the worker and uploaded between frames
  // wait here for the sprite that asks for them (a room's picture is added
  // only once the room starts).
  bool ahead = false;
  struct Staged {
    SDL_Texture* tex = nullptr;
    long made = 0;
    // Left by a room that showed it, in case the room comes back: it goes
    // as any picture not drawn lately does, not kept through a fade.
    bool left = false;
  };
  std::unordered_map<std::string, Staged> staged;
  // Turnings asked for ahead of a picture still being decoded (a story
  // page while the fade to it runs), or its pixels, for scaling it here.
  struct Wanted {
    int spr, sub;
    double x, y, xs, ys, angle;
    long asked;
    bool pixels = false;
  };
  std::vector<Wanted> wanted;
  std::map<std::string, int> added_ahead;  // path -> sprite, not yet taken
  std::unordered_map<std::string, std::vector<std::pair<int, int>>> slots;  // file -> sprite, frame
  // Which files each scope (a room, or a plane of one) drew, so that going
  // back there decodes them ahead.
  std::map<std::string, std::vector<std::string>> scopes;
  std::string scope;
  long scope_gen = 0;
  // The low-resolution layer: where it is drawn, its straight-alpha copy,
  // the CPU side of that copy, and what it lands on.
  SDL_Texture* low = nullptr;
  SDL_Texture* low_up = nullptr;  // the copy drawn: scaled up to the target, or as small for a window
  std::vector<Uint32> low_pixels;
  std::vector<Uint32> low_frame;  // the part of the frame it is blended over here
  long low_frame_used = 0;         // the frame that last read into it
  std::vector<Uint32> band;        // a band of the frame's rows changed in place (frame_rows)
  std::vector<Uint32> faded_row;   // a row of a kept panel faded, to be blended
  long band_used = 0;              // the frame that last changed rows in place
  long rows_read = 0;              // pixels of the frame read back to be changed in place
  int low_w = 0, low_h = 0, low_div = 1, low_fw = 0, low_fh = 0;
  bool low_window = false;  // scaled up by the renderer, for a frame drawn into the window
  bool low_on = false;
  // Its draws so far blended here into low_pixels (see blend_into_low), and
  // whether any was.
  bool low_here = false, low_drawn = false;
  long low_used = 0;  // the frame it was last drawn in
  SDL_Texture* low_return = nullptr;
  Transform low_return_tf;
  std::map<uint32_t, SDL_Texture*> strips;  // solid colours, for translucent fills
  // An opaque picture copied into the window (the room's ground) and a box
  // of it a mostly opaque picture drawn later hid (the valves' manifold):
  // learnt in one frame, the next leaves that box of the ground out, and
  // is drawn again whole if the picture did not come over it.
  struct Hiding {
    SDL_Texture* ground = nullptr;
    SDL_Rect ground_at{0, 0, 0, 0};
    SDL_Texture* over = nullptr;
    SDL_Rect box{0, 0, 0, 0};  // window pixels
  };
  Hiding hid_last, hid_now;
  int hid_again = 0;  // frames in a row hid_last was learnt the same
  SDL_Texture* ground_now = nullptr;
  SDL_Rect ground_now_at{0, 0, 0, 0};
  bool hole = false, hole_covered = false;
  bool leave_out = true, leaving_out_off = false;
  long left_out = 0;
  long drawn_again = 0;
};

State& S() {
  static State s;
  return s;
}

// Kept layers (see kept_begin).
struct Kept {
  SDL_Texture* show = nullptr;  // its straight-alpha picture, drawn
  int w = 0, h = 0;
  bool ready = false;
  double fx = 0, fy = 0;        // where in a target pixel its corner lay
  std::vector<Uint32> px;
  // Its w×h pixels: px, or the shown picture's own where the renderer
  // lends them (then px stays empty).
  Uint32* pix = nullptr;
  SDL_Rect inside{0, 0, 0, 0};  // a box of it opaque throughout
  SDL_Rect part{0, 0, 0, 0};    // being made again there only (kept_begin_part)
  long made = 0;                // which making its pixels come from (kept_made's count)
  long serial = 0;              // the same, unique for the process's life (kept_version)
  // Where each row is not clear, in blocks of kLitBlock pixels: row y's
  // spans are lit[lit_row[y]] up to lit[lit_row[y + 1]], found for `lit_made`.
  long lit_made = -1;
  std::vector<int> lit_row;
  std::vector<std::pair<int, int>> lit;
  // The boxes made again since, where alone the spans may differ; with
  // lit_whole the layer was made whole since (or never had its spans).
  std::vector<SDL_Rect> lit_parts;
  bool lit_whole = true;
  // Boxes of it as they were made, under their owner's keys, to be put
  // back when the box shows that again (a cell's look before a drag);
  // least lately used first.
  struct Box {
    std::string key;
    SDL_Rect at;
    std::vector<Uint32> px;
  };
  std::vector<Box> boxes;
  std::vector<std::vector<Uint32>> spare_px;  // buffers of looks no longer kept
};
struct Keeping {
  std::map<int, Kept> layers;
  int next = 1;
  int on = 0;  // the layer being drawn into
  SDL_Texture* back = nullptr;
  Transform back_tf;
  SDL_Texture* scratch = nullptr;  // large pictures scaled here (blit)
  int scratch_w = 0, scratch_h = 0;
  long scratch_used = 0;
  // The last layers freed, one of each size, for the next one of its size
  // (a window opened again): making its textures and buffer costs more
  // than drawing it. Newest last.
  std::vector<std::pair<Kept, long>> spares;
  // Layers are drawn one at a time, each into the corner of this one
  // target, as large as the largest: a layer holds only its picture.
  SDL_Texture* acc = nullptr;
  int acc_w = 0, acc_h = 0;
  SDL_Texture* retired = nullptr;  // the one it grew from during a making
  // The memory of a layer or of this target about to be made (kept_ahead),
  // made and its pages touched on another thread: SDL makes the texture of
  // that size over it, without a fresh block's first touch in the frame.
  struct Memory {
    size_t bytes = 0;
    std::future<void*> block;
    long asked = 0;  // the frame it was asked in
  };
  std::vector<Memory> memory;
};
constexpr size_t kSpareLayers = 3;
// Long enough for a window closed and opened again at a player's pace.
constexpr long kSpareFrames = 600;
Keeping& K() {
  static Keeping k;
  return k;
}

// A layer scaled on another thread for the frame to come (a window growing
// into its size), made while the frame draws what lies under it.
struct KeptAhead {
  std::future<void> job;
  const Uint32* src = nullptr;  // the layer's pixels it reads
  int layer = 0, w = 0, h = 0;
  Uint8 a8 = 0;
  long version = 0;
  std::vector<Uint32> px;  // w×h, faded to a8
  // Its pages touched on another thread before a window's first scaling.
  std::future<void> memory;
  size_t memory_px = 0;
  long used = 0;
  long taken = 0;
  bool made = false;
  void wait() {
    if (memory.valid()) memory.get();
    if (!job.valid()) return;
    job.get();
    made = true;
  }
};
KeptAhead& kept_ahead() {
  static KeptAhead a;
  return a;
}

// Before a layer's pixels are written or freed, a scaling reading them ends.
void kept_ahead_done_with(const Uint32* pix) {
  KeptAhead& a = kept_ahead();
  if (a.job.valid() && (!pix || a.src == pix)) a.wait();
}

void destroy_kept(Kept& k) {
  kept_ahead_done_with(k.pix);
  if (k.show) SDL_DestroyTexture(k.show);
  k = Kept{};
}

// ---------------------------------------------------------------- held back

// The frame's first draws, while they are its clearing and plain copies of
// pictures whose pixels lie here (the room's ground, a kept layer), are
// held back from the renderer: a low-resolution layer blended next is
// blended over them in the one pass that lays them in the frame
// (blend_up_over_held), so the frame is neither drawn twice nor read back.
// Anything else that could see them or come over them sends them first,
// as they came (held_out, through held_calls.h).
struct Held {
  // The renderer's copy it stands for.
  SDL_Texture* tex = nullptr;
  SDL_Rect src{0, 0, 0, 0};
  SDL_FRect dst{0, 0, 0, 0};
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  Uint8 r = 255, g = 255, b = 255, a = 255;  // its colour and alpha
  const Uint32* px = nullptr;  // the picture's pixel at at's corner
  int stride = 0;
  SDL_Rect at{0, 0, 0, 0};  // in the frame, within it
  bool copied = false;      // else blended
};
// A one-to-one copy of t's src at dst, as much of it as falls within;
// at holds t's pixels, w to a row. False when none of it shows.
bool fill_held(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& dst, SDL_BlendMode mode, Uint8 cr,
               Uint8 cg, Uint8 cb, Uint8 ca, const void* at, int w, const SDL_Rect& within, Held& e) {
  const SDL_Rect to{static_cast<int>(dst.x), static_cast<int>(dst.y), src.w, src.h};
  if (!SDL_IntersectRect(&to, &within, &e.at)) return false;
  e.tex = t;
  e.src = src;
  e.dst = dst;
  e.mode = mode;
  e.r = cr;
  e.g = cg;
  e.b = cb;
  e.a = ca;
  e.stride = w;
  e.px = static_cast<const Uint32*>(at) + static_cast<size_t>(src.y + e.at.y - to.y) * w + src.x +
         (e.at.x - to.x);
  e.copied = mode == SDL_BLENDMODE_NONE;
  return true;
}
// Whether a copy of t is among those kept.
bool lists(const std::vector<Held>& list, SDL_Texture* t) {
  return std::any_of(list.begin(), list.end(), [t](const Held& e) { return e.tex == t; });
}
struct Holding {
  bool on = true;     // set_hold_back
  bool open = false;  // the frame holds only what is held since its start
  bool clear = false; // its clearing is held
  bool sending = false;
  std::vector<Held> list;
  long fused = 0, veiled = 0;
  bool waiting() const { return clear || !list.empty(); }
  bool holds(SDL_Texture* t) const { return t && lists(list, t); }
};
Holding& H() {
  static Holding h;
  return h;
}

// A copy held back, drawn by the renderer now under the colour, alpha and
// blending it came with; the picture's own are left as they were.
void send_copy(const Held& e) {
  SDL_BlendMode tm;
  Uint8 cr, cg, cb, ca;
  SDL_GetTextureBlendMode(e.tex, &tm);
  SDL_GetTextureColorMod(e.tex, &cr, &cg, &cb);
  SDL_GetTextureAlphaMod(e.tex, &ca);
  SDL_SetTextureColorMod(e.tex, e.r, e.g, e.b);
  SDL_SetTextureAlphaMod(e.tex, e.a);
  SDL_SetTextureBlendMode(e.tex, e.mode);
  SDL_RenderCopyF(S().ren, e.tex, &e.src, &e.dst);
  SDL_SetTextureBlendMode(e.tex, tm);
  SDL_SetTextureColorMod(e.tex, cr, cg, cb);
  SDL_SetTextureAlphaMod(e.tex, ca);
}

// The held draws sent to the renderer, leaving its state as the caller set
// it for its own draw.
void send_held() {
  Holding& h = H();
  State& s = S();
  h.open = false;
  if (h.sending || !h.waiting() || !s.ren) return;
  const bool clear = std::exchange(h.clear, false);
  std::vector<Held> list = std::move(h.list);
  h.list.clear();
  h.sending = true;
  SDL_Texture* was = SDL_GetRenderTarget(s.ren);
  const bool clipped = SDL_RenderIsClipEnabled(s.ren);
  SDL_Rect clip{0, 0, 0, 0};
  SDL_RenderGetClipRect(s.ren, &clip);
  float kx = 1, ky = 1;
  SDL_RenderGetScale(s.ren, &kx, &ky);
  Uint8 r, g, b, a;
  SDL_GetRenderDrawColor(s.ren, &r, &g, &b, &a);
  SDL_BlendMode mode;
  SDL_GetRenderDrawBlendMode(s.ren, &mode);
  if (was != s.frame) {
    SDL_SetRenderTarget(s.ren, s.frame);
  } else {
    if (clipped) SDL_RenderSetClipRect(s.ren, nullptr);
    if (kx != 1 || ky != 1) SDL_RenderSetScale(s.ren, 1, 1);
  }
  if (clear) {
    SDL_SetRenderDrawColor(s.ren, 0, 0, 0, 255);
    SDL_RenderClear(s.ren);
  }
  for (const Held& e : list) send_copy(e);
  if (was != s.frame) SDL_SetRenderTarget(s.ren, was);
  if (clipped) SDL_RenderSetClipRect(s.ren, &clip);
  if (kx != 1 || ky != 1) SDL_RenderSetScale(s.ren, kx, ky);
  SDL_SetRenderDrawColor(s.ren, r, g, b, a);
  SDL_SetRenderDrawBlendMode(s.ren, mode);
  h.sending = false;
}

// Whether a draw now lands plainly in the frame: no clipping, no scale.
bool frame_plain() {
  State& s = S();
  if (!H().open || s.current_target != s.frame || SDL_GetRenderTarget(s.ren) != s.frame ||
      SDL_RenderIsClipEnabled(s.ren))
    return false;
  float kx = 1, ky = 1;
  SDL_RenderGetScale(s.ren, &kx, &ky);
  return kx == 1 && ky == 1;
}

void kept_clear() {
  kept_ahead_done_with(nullptr);
  kept_ahead() = KeptAhead{};
  for (auto& [n, k] : K().layers) destroy_kept(k);
  for (auto& sp : K().spares) destroy_kept(sp.first);
  if (K().scratch) SDL_DestroyTexture(K().scratch);
  if (K().acc) SDL_DestroyTexture(K().acc);
  if (K().retired) SDL_DestroyTexture(K().retired);
  for (auto& m : K().memory) texture_memory::release(m.block.get());
  K() = Keeping{};
}

SDL_BlendMode sdl_blend(Blend b) {
  switch (b) {
    case Blend::Add: return SDL_BLENDMODE_ADD;
    case Blend::Subtract:
      return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE,
                                        SDL_BLENDOPERATION_REV_SUBTRACT, SDL_BLENDFACTOR_ZERO,
                                        SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    case Blend::Max: return SDL_BLENDMODE_ADD;
    default: return SDL_BLENDMODE_BLEND;
  }
}

double tx(double x) { return (x - S().tf.ox) * S().tf.kx; }
double ty(double y) { return (y - S().tf.oy) * S().tf.ky; }

// Targets and pictures share ARGB8888, the layout SDL's fast blitters take;
// any other pairing goes through its slow per-pixel path.
constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;

// A kept layer's making whose draws are all plain copies of pictures whose
// pixels lie here (the inventory window's panel, cells and titles) is laid
// here at its end instead of by the renderer: each copy laid row by row in
// SDL's own sums into the layer's own pixels, on a few threads, with the
// layers' target neither cleared, drawn into nor read back. Anything else
// drawn into it, or a change to a picture laid, first sends what was kept
// to the renderer, as it came, after the clearing left out.
struct Laying {
  bool on = true;     // set_lay_kept
  bool open = false;  // the making in hand is kept here so far
  bool sending = false;
  SDL_Rect box{0, 0, 0, 0};  // what the making clears and covers, in the target
  int need_w = 0, need_h = 0;  // the target's room the layer takes
  std::vector<Held> list;
  std::vector<std::vector<Uint32>> read;  // pixels of small targets copied from
  long laid = 0;
  bool holds(SDL_Texture* t) const { return lists(list, t); }
};
Laying& L() {
  static Laying l;
  return l;
}

bool grow_acc(int w, int h);

void send_laid() {
  Laying& l = L();
  State& s = S();
  if (!l.open || l.sending || !s.ren) return;
  l.open = false;
  l.sending = true;
  grow_acc(l.need_w, l.need_h);
  SDL_Texture* was = SDL_GetRenderTarget(s.ren);
  const bool clipped = SDL_RenderIsClipEnabled(s.ren);
  SDL_Rect clip{0, 0, 0, 0};
  SDL_RenderGetClipRect(s.ren, &clip);
  Uint8 r, g, b, a;
  SDL_GetRenderDrawColor(s.ren, &r, &g, &b, &a);
  SDL_BlendMode mode;
  SDL_GetRenderDrawBlendMode(s.ren, &mode);
  if (was != K().acc) SDL_SetRenderTarget(s.ren, K().acc);
  SDL_RenderSetClipRect(s.ren, &l.box);
  SDL_SetRenderDrawBlendMode(s.ren, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.ren, 0, 0, 0, 0);
  SDL_RenderFillRect(s.ren, &l.box);
  for (const Held& e : l.list) send_copy(e);
  l.list.clear();
  l.read.clear();
  if (was != K().acc) SDL_SetRenderTarget(s.ren, was);
  SDL_RenderSetClipRect(s.ren, clipped ? &clip : nullptr);
  SDL_SetRenderDrawColor(s.ren, r, g, b, a);
  SDL_SetRenderDrawBlendMode(s.ren, mode);
  l.sending = false;
}

void blend_row(const Uint32* src, Uint32* dst, int n);
void blend_row_under(const Uint32* src, Uint32* dst, int n, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma);

constexpr int kReadTarget = 256 * 256;

// Keeps a copy into the layer being made, to be laid at its end; false
// when it is not one to keep (what was kept is sent then).
bool lay_copy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* a, const SDL_FRect* b) {
  Laying& l = L();
  State& s = S();
  if (!l.open || l.sending || r != s.ren || SDL_GetRenderTarget(r) != K().acc) return false;
  SDL_BlendMode mode;
  Uint8 cr, cg, cb, ca;
  Uint32 format;
  int access, w, h;
  void* at = nullptr;
  int pitch = 0;
  float kx = 1, ky = 1;
  SDL_RenderGetScale(r, &kx, &ky);
  bool ok = t && b && kx == 1 && ky == 1 && SDL_GetTextureBlendMode(t, &mode) == 0 &&
            SDL_QueryTexture(t, &format, &access, &w, &h) == 0 && format == kPixelFormat &&
            (access == SDL_TEXTUREACCESS_STREAMING ||
             (access == SDL_TEXTUREACCESS_TARGET && w * h <= kReadTarget));
  if (ok) {
    SDL_GetTextureColorMod(t, &cr, &cg, &cb);
    SDL_GetTextureAlphaMod(t, &ca);
    ok = mode == SDL_BLENDMODE_BLEND || (mode == SDL_BLENDMODE_NONE && (cr & cg & cb & ca) == 255);
  }
  const SDL_Rect src = a ? *a : SDL_Rect{0, 0, w, h};
  // On whole pixels, one to one, as SDL blits it.
  ok = ok && src.x >= 0 && src.y >= 0 && src.w > 0 && src.h > 0 && src.x + src.w <= w &&
       src.y + src.h <= h && b->x == std::floor(b->x) && b->y == std::floor(b->y) && b->w == src.w &&
       b->h == src.h;
  if (ok && access == SDL_TEXTUREACCESS_TARGET) {
    // A copy SDL scaled into a target of its own (from a picture whose
    // pixels it keeps): read once, as it stands after what is queued.
    l.read.emplace_back(static_cast<size_t>(w) * h);
    at = l.read.back().data();
    pitch = w * 4;
    const bool clipped = SDL_RenderIsClipEnabled(r);
    SDL_Rect clip{0, 0, 0, 0};
    SDL_RenderGetClipRect(r, &clip);
    SDL_SetRenderTarget(r, t);
    ok = SDL_RenderReadPixels(r, nullptr, kPixelFormat, at, pitch) == 0;
    SDL_SetRenderTarget(r, K().acc);
    SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
  } else if (ok) {
    ok = held_calls::LockTextureNow(t, &at, &pitch) == 0;
    if (ok) SDL_UnlockTexture(t);
    ok = ok && pitch == w * 4;
  }
  if (!ok) {
    send_laid();
    return false;
  }
  Held e;
  if (!fill_held(t, src, *b, mode, cr, cg, cb, ca, at, w, l.box, e)) return true;  // nothing of it shows
  l.list.push_back(e);
  return true;
}

// Row y of a layer as the copies kept for it lay it over a clear ground,
// its pixels x0..x0+n at o.
void lay_kept_row(const std::vector<Held>& list, int y, int x0, Uint32* o, int n) {
  std::fill(o, o + n, 0u);
  for (const Held& e : list) {
    if (y < e.at.y || y >= e.at.y + e.at.h) continue;
    const Uint32* src = e.px + static_cast<size_t>(y - e.at.y) * e.stride;
    Uint32* d = o + (e.at.x - x0);
    if (e.copied) std::memcpy(d, src, static_cast<size_t>(e.at.w) * 4);
    else if ((e.r & e.g & e.b & e.a) == 255) blend_row(src, d, e.at.w);
    else blend_row_under(src, d, e.at.w, e.r, e.g, e.b, e.a);
  }
}


SDL_Texture* make_target(int w, int h) {
  SDL_Texture* t = SDL_CreateTexture(S().ren, kPixelFormat, SDL_TEXTUREACCESS_TARGET,
                                     std::max(1, w), std::max(1, h));
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

// A texture of a kept layer or of the layers' target, over the memory made
// ahead for its size when there is some.
SDL_Texture* make_kept_texture(int access, int w, int h) {
  const size_t bytes = static_cast<size_t>(w) * h * 4;
  auto& memory = K().memory;
  auto m = std::find_if(memory.begin(), memory.end(), [&](const auto& a) { return a.bytes == bytes; });
  void* block = nullptr;
  if (m != memory.end()) {
    block = m->block.get();
    memory.erase(m);
  }
  if (block) texture_memory::offer(block, bytes);
  SDL_Texture* t = SDL_CreateTexture(S().ren, kPixelFormat, access, w, h);
  if (block) texture_memory::withdraw();
  if (t && access == SDL_TEXTUREACCESS_TARGET) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

// Where the frame is drawn: the window itself when drawing straight to it.
SDL_Texture* frame_target() { return S().direct ? nullptr : S().frame; }

void set_target(SDL_Texture* t) {
  State& s = S();
  if (t && t == K().retired) t = K().acc;
  s.current_target = t;
  SDL_SetRenderTarget(s.ren, t);
  s.target_w = s.dw;
  s.target_h = s.dh;
  if (t) SDL_QueryTexture(t, nullptr, nullptr, &s.target_w, &s.target_h);
  // A layer being drawn is the corner of the layers' target its size.
  auto on = K().layers.find(K().on);
  if (t && t == K().acc && on != K().layers.end()) {
    s.target_w = on->second.w;
    s.target_h = on->second.h;
    const SDL_Rect clip{0, 0, s.target_w, s.target_h};
    SDL_RenderSetClipRect(s.ren, &clip);
  }
}

// Marks riding on a texture, so every way of drawing sees them: alpha 255
// everywhere (copied, not blended, when drawn plainly), and pixels that can
// be read where they lie (a picture held by SDL's software renderer, whose
// pixels are the texture's own and never change after upload).
enum : unsigned { kOpaqueMark = 1, kReadableMark = 2 };
char g_marks[4];

unsigned marks_of(SDL_Texture* t) {
  const char* ud = t ? static_cast<const char*>(SDL_GetTextureUserData(t)) : nullptr;
  return ud >= g_marks && ud < g_marks + 4 ? static_cast<unsigned>(ud - g_marks) : 0;
}

void add_mark(SDL_Texture* t, unsigned mark) { SDL_SetTextureUserData(t, &g_marks[marks_of(t) | mark]); }

bool pixels_opaque(const Uint8* px, int w, int h, int pitch) {
  for (int yy = 0; yy < h; ++yy) {
    const Uint32* row = reinterpret_cast<const Uint32*>(px + static_cast<size_t>(yy) * pitch);
    for (int xx = 0; xx < w; ++xx)
      if ((row[xx] >> 24) != 255) return false;
  }
  return true;
}

bool surface_opaque(SDL_Surface* surf) {
  if (!surf) return false;
  if (surf->format->Amask == 0) return true;
  if (surf->format->format != kPixelFormat) return false;
  if (SDL_MUSTLOCK(surf)) SDL_LockSurface(surf);
  const bool opaque = pixels_opaque(static_cast<const Uint8*>(surf->pixels), surf->w, surf->h, surf->pitch);
  if (SDL_MUSTLOCK(surf)) SDL_UnlockSurface(surf);
  return opaque;
}

// Textures a decoding worker waits for, made on the drawing thread (SDL's
// renderer is not to be called from any other), and those to free there.
struct TextureAsk {
  int w = 0, h = 0;
  void* block = nullptr;  // its memory, pages touched on the worker
  SDL_Texture* tex = nullptr;
  Uint8* pixels = nullptr;
  int pitch = 0;
  bool answered = false;
};
struct TextureAsks {
  std::mutex m;
  std::condition_variable answered;
  std::vector<TextureAsk*> open;
  std::vector<SDL_Texture*> to_free;
  std::thread::id drawing;  // the thread drawing runs on
  // Pictures are decoded straight into their textures (SDL's software
  // renderer, whose streaming textures lend their pixels).
  std::atomic<bool> into_textures{false};
};
TextureAsks& TA() {
  static TextureAsks a;
  return a;
}

void make_asked(TextureAsk& a) {
  texture_memory::offer(a.block, static_cast<size_t>(a.w) * 4 * a.h);
  a.block = nullptr;
  a.tex = SDL_CreateTexture(S().ren, kPixelFormat, SDL_TEXTUREACCESS_STREAMING, a.w, a.h);
  texture_memory::withdraw();
  void* at = nullptr;
  if (a.tex && SDL_LockTexture(a.tex, nullptr, &at, &a.pitch) == 0) {
    // The software renderer leaves its pixels where they are.
    SDL_UnlockTexture(a.tex);
    a.pixels = static_cast<Uint8*>(at);
  } else if (a.tex) {
    SDL_DestroyTexture(a.tex);
    a.tex = nullptr;
  }
  a.answered = true;
}

}  // namespace

// On the drawing thread: makes the textures workers wait for, and frees
// those they gave up.
void serve_texture_asks() {
  TextureAsks& ta = TA();
  std::vector<SDL_Texture*> gone;
  {
    std::lock_guard<std::mutex> lock(ta.m);
    if (ta.open.empty() && ta.to_free.empty()) return;
    for (TextureAsk* a : ta.open) make_asked(*a);
    ta.open.clear();
    gone.swap(ta.to_free);
  }
  ta.answered.notify_all();
  for (SDL_Texture* t : gone) SDL_DestroyTexture(t);
}

namespace {

void serve_texture_asks_here() { serve_texture_asks(); }

// A texture of w×h in the block given, from the drawing thread; null if it
// did not answer in time (it is shutting down, or busy for long).
bool ask_texture(TextureAsk& a) {
  TextureAsks& ta = TA();
  std::unique_lock<std::mutex> lock(ta.m);
  if (std::this_thread::get_id() == ta.drawing) {
    make_asked(a);
    return a.tex != nullptr;
  }
  ta.open.push_back(&a);
  if (!ta.answered.wait_for(lock, std::chrono::milliseconds(250), [&] { return a.answered; })) {
    ta.open.erase(std::find(ta.open.begin(), ta.open.end(), &a));
    texture_memory::release(std::exchange(a.block, nullptr));
    return false;
  }
  return a.tex != nullptr;
}

// Frees a texture from any thread: on another than the drawing one it
// waits for the drawing thread.
void free_texture_anywhere(SDL_Texture* t) {
  if (!t) return;
  forget_runs_ahead(t);
  TextureAsks& ta = TA();
  {
    std::lock_guard<std::mutex> lock(ta.m);
    if (std::this_thread::get_id() != ta.drawing) {
      ta.to_free.push_back(t);
      return;
    }
  }
  SDL_DestroyTexture(t);
}

}  // namespace

Decoded decode_picture(SDL_Surface* raw) {
  Decoded d;
  if (!raw) return d;
  d.surf = raw->format->format == kPixelFormat ? raw : SDL_ConvertSurfaceFormat(raw, kPixelFormat, 0);
  if (d.surf != raw) SDL_FreeSurface(raw);
  d.opaque = surface_opaque(d.surf);
  return d;
}

void release(Decoded& d) {
  if (d.surf) SDL_FreeSurface(d.surf);
  texture_memory::release(d.room);
  free_texture_anywhere(d.tex);
  d = {};
}

SDL_Texture* upload_picture(Decoded d) {
  State& s = S();
  SDL_Texture* t = nullptr;
  bool readable = false;
  if (d.tex) {
    // Decoded into it: there is nothing left to copy.
    t = std::exchange(d.tex, nullptr);
    readable = true;
  }
  if (d.surf && s.ren && d.room)
    texture_memory::offer(std::exchange(d.room, nullptr), static_cast<size_t>(d.surf->pitch) * d.surf->h);
  if (d.surf && s.ren && s.soft && s.lend && d.surf->format->format == kPixelFormat) {
    // A streaming texture of SDL's software renderer lends its own pixels
    // when locked: a picture scaled or turned here is read from there
    // instead of from a second copy.
    t = SDL_CreateTexture(s.ren, kPixelFormat, SDL_TEXTUREACCESS_STREAMING, d.surf->w, d.surf->h);
    if (t && SDL_LockSurface(d.surf) == 0) {
      readable = SDL_UpdateTexture(t, nullptr, d.surf->pixels, d.surf->pitch) == 0;
      SDL_UnlockSurface(d.surf);
    }
    if (t && !readable) {
      SDL_DestroyTexture(t);
      t = nullptr;
    }
  }
  if (!t && d.surf && s.ren) t = SDL_CreateTextureFromSurface(s.ren, d.surf);
  texture_memory::withdraw();
  const bool opaque = d.opaque;
  release(d);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  if (opaque) add_mark(t, kOpaqueMark);
  if (readable) add_mark(t, kReadableMark);
  return t;
}

bool texture_opaque(SDL_Texture* t) { return (marks_of(t) & kOpaqueMark) != 0; }

namespace {

// A checkerboard with the missing file's name, so a gap in the art shows.
SDL_Texture* placeholder_texture(const std::string& name, int w, int h) {
  w = std::max(w, 64);
  h = std::max(h, 64);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  for (int yy = 0; yy < h; yy += 16)
    for (int xx = 0; xx < w; xx += 16) {
      SDL_Rect r{xx, yy, 16, 16};
      bool odd = ((xx / 16) + (yy / 16)) & 1;
      SDL_FillRect(s, &r, odd ? SDL_MapRGBA(s->format, 255, 0, 255, 255)
                              : SDL_MapRGBA(s->format, 20, 0, 20, 255));
    }
  (void)name;
  return upload_picture(decode_picture(s));
}

std::string resolve_path(const std::string& p) {
  if (!p.empty() && p[0] == '/') return p;
  return S().assets + "/" + p;
}

size_t texture_bytes(SDL_Texture* t) {
  int w = 0, h = 0;
  if (t) SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  return static_cast<size_t>(w) * h * 4;
}

// The size a PNG file declares in its header, read without decoding it.
bool png_size(const std::string& file, int& w, int& h) {
  std::ifstream f(file, std::ios::binary);
  unsigned char b[24];
  if (!f.read(reinterpret_cast<char*>(b), sizeof b)) return false;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  auto be32 = [&](int at) {
    return static_cast<int>((Uint32(b[at]) << 24) | (Uint32(b[at + 1]) << 16) |
                            (Uint32(b[at + 2]) << 8) | Uint32(b[at + 3]));
  };
  w = be32(16);
  h = be32(20);
  return w > 0 && h > 0;
}

Decoded decode_file(const std::string& full) {
  bool alpha = true;
  if (SDL_Surface* surf = png::read_argb(full, alpha)) return {surf, !alpha || surface_opaque(surf)};
  return decode_picture(IMG_Load(full.c_str()));
}

// On the worker: the texture's memory is made ready too, where SDL's own
// renderer will keep the picture in memory (a large one; a small one's
// pages cost little).
Decoded decode_file_ahead(const std::string& full) {
  // With SDL's software renderer a large picture is decoded straight into
  // its texture, made for it on the drawing thread over memory touched
  // here: one picture's worth held, and no copy left for the upload.
  png::Reader r;
  constexpr size_t kIntoTexture = 256u << 10;
  if (TA().into_textures && r.open(full) &&
      static_cast<size_t>(r.width()) * 4 * r.height() >= kIntoTexture) {
    TextureAsk a;
    a.w = r.width();
    a.h = r.height();
    a.block = texture_memory::make(static_cast<size_t>(a.w) * 4 * a.h);
    if (ask_texture(a)) {
      Decoded d;
      d.tex = a.tex;
      if (r.read(a.pixels, a.pitch)) {
        d.opaque = !r.alpha() || pixels_opaque(a.pixels, a.w, a.h, a.pitch);
        if (!d.opaque && a.pitch == a.w * 4)
          find_runs_ahead(a.tex, reinterpret_cast<const Uint32*>(a.pixels), a.w, a.h);
        return d;
      }
      release(d);  // a broken file: decoded the general way, which says why
    }
  }
  Decoded d = decode_file(full);
  if (d.surf && !S().direct) {
    const size_t bytes = static_cast<size_t>(d.surf->pitch) * d.surf->h;
    if (bytes >= (256u << 10)) d.room = texture_memory::make(bytes);
  }
  return d;
}

void count_picture(Sprite& sp, SDL_Texture* t) {
  const size_t b = texture_bytes(t);
  sp.bytes += b;
  S().picture_bytes += b;
}

// A frame drawn now, arrived, or next in its animation.
void frame_wanted(Sprite& sp, int f) {
  if (sp.frame_used.size() < sp.tex.size()) sp.frame_used.resize(sp.tex.size(), 0);
  sp.frame_used[f] = S().frame_no;
}

// Knows the sprite's size (from its table, else its first file's header)
// without loading any of its pictures.
void init_sprite(Sprite& sp) {
  sp.used = S().frame_no;
  if (sp.loaded) return;
  sp.loaded = true;
  sp.tex.assign(sp.paths.size(), nullptr);
  if (sp.info.width == 0 && !sp.paths.empty()) {
    const std::string full = resolve_path(sp.paths[0]);
    int w = 0, h = 0;
    if (!png_size(full, w, h))
      if (SDL_Surface* surf = IMG_Load(full.c_str())) {
        w = surf->w;
        h = surf->h;
        SDL_FreeSurface(surf);
      }
    if (w == 0 && S().ren) w = h = 128;  // the placeholder's size
    sp.info.width = w;
    sp.info.height = h;
  }
  if (sp.info.bbox_right == 0 && sp.info.bbox_bottom == 0 && sp.info.width > 0) {
    sp.info.bbox_right = sp.info.width - 1;
    sp.info.bbox_bottom = sp.info.height - 1;
  }
}

// A texture uploaded ahead for a file, if one waits.
SDL_Texture* take_staged(const std::string& full) {
  State& s = S();
  auto it = s.staged.find(full);
  if (it == s.staged.end()) return nullptr;
  SDL_Texture* t = it->second.tex;
  s.picture_bytes -= std::min(s.picture_bytes, texture_bytes(t));
  s.staged.erase(it);
  return t;
}

void xcache_drop(SDL_Texture* t);
void drop_copies(SDL_Texture* t);

// Frees a picture and what was made from it (its pixels may be lent).
void stack_ahead_drop(SDL_Texture* t);
void stack_ahead_idle(long idle_frames);
size_t stack_ahead_bytes();
void over_drop(SDL_Texture* t);
size_t over_bytes();

void destroy_picture(SDL_Texture* t) {
  xcache_drop(t);
  SDL_DestroyTexture(t);
}

// Uploads a decoded picture, keeping its pixels too when a draw that scales
// or turns it here was announced (prepare_scaled, prepare_sprite_ext before
// it was there), so they need not be read back.
SDL_Texture* upload_keeping(const std::string& full, Decoded d);

void load_frame(Sprite& sp, int f) {
  const std::string& p = sp.paths[f];
  const std::string full = resolve_path(p);
  SDL_Texture* t = take_staged(full);
  if (!t) {
    Decoded d;
    if (!preload::take(full, d)) d = decode_file(full);
    if (d.surf || d.tex) t = upload_keeping(full, d);
  }
  if (!t) {
    log_once("sprite:" + p, "missing picture " + p + " (sprite " + sp.info.name + ")");
    t = placeholder_texture(sp.info.name, sp.info.width ? sp.info.width : 128,
                            sp.info.height ? sp.info.height : 128);
    sp.placeholder = true;
  }
  sp.tex[f] = t;
  frame_wanted(sp, f);
  count_picture(sp, t);
}

// Starts decoding a file on the worker unless its picture is there already.
void request_file(const std::string& p) {
  State& s = S();
  if (!s.ahead) return;
  const std::string full = resolve_path(p);
  if (s.staged.count(full)) return;
  auto it = s.slots.find(full);
  if (it != s.slots.end()) {
    bool missing = false;
    for (auto [spr, f] : it->second) {
      auto sp = s.sprites.find(spr);
      missing = missing || sp == s.sprites.end() || !sp->second.loaded ||
                f >= static_cast<int>(sp->second.tex.size()) || !sp->second.tex[f];
    }
    if (!missing) return;
  }
  preload::request(full);
}

// Only the frame drawn: a film's later stills are asked for as it plays, not
// all at once whenever its room comes back.
void record_scope(Sprite& sp, int f) {
  State& s = S();
  if (s.scope.empty() || f >= static_cast<int>(sp.paths.size())) return;
  if (sp.scope_gen != s.scope_gen) {
    sp.scope_gen = s.scope_gen;
    sp.recorded.assign(sp.paths.size(), false);
  }
  if (sp.recorded[f]) return;
  sp.recorded[f] = true;
  std::vector<std::string>& list = s.scopes[s.scope];
  if (std::find(list.begin(), list.end(), sp.paths[f]) == list.end()) list.push_back(sp.paths[f]);
}

// Which of n frames sub names: any number counts round them, as an
// animation's frame counter runs on.
int frame_of(int sub, int n) { return ((sub % n) + n) % n; }

// A frame's texture, loaded on first use. The animation's next frames are
// decoded ahead meanwhile: only the next few, so a long film of full-screen
// frames is never held whole.
SDL_Texture* frame_tex(Sprite& sp, int sub) {
  const int n = static_cast<int>(sp.tex.size());
  if (n == 0) return nullptr;
  const int f = frame_of(sub, n);
  record_scope(sp, f);
  frame_wanted(sp, f);
  if (S().ren && f < static_cast<int>(sp.paths.size()) && n > 1)
    for (int k = 1; k <= kFramesAhead && k < n; ++k) {
      frame_wanted(sp, (f + k) % n);
      if (!sp.tex[(f + k) % n]) request_file(sp.paths[(f + k) % n]);
    }
  if (sp.tex[f] || !S().ren || f >= static_cast<int>(sp.paths.size())) return sp.tex[f];
  load_frame(sp, f);
  return sp.tex[f];
}

// Uploads pictures the worker decoded, a few milliseconds' worth a frame,
// into the sprites waiting for them or into the staging area.
void upload_ahead() {
  State& s = S();
  if (!s.ahead || !s.ren) return;
  serve_texture_asks();
  const Uint64 t0 = SDL_GetPerformanceCounter();
  const Uint64 limit = SDL_GetPerformanceFrequency() * 2 / 1000;
  for (const std::string& full : preload::ready()) {
    if (SDL_GetPerformanceCounter() - t0 > limit) break;
    Decoded d;
    if (!preload::take(full, d) || (!d.surf && !d.tex)) continue;  // a broken file shows when drawn
    SDL_Texture* t = upload_keeping(full, d);
    if (!t) continue;
    bool placed = false;
    auto it = s.slots.find(full);
    if (it != s.slots.end())
      for (auto [spr, f] : it->second) {
        auto sp = s.sprites.find(spr);
        if (sp == s.sprites.end()) continue;
        init_sprite(sp->second);
        if (f < static_cast<int>(sp->second.tex.size()) && !sp->second.tex[f]) {
          sp->second.tex[f] = t;
          frame_wanted(sp->second, f);
          sp->second.readied = s.frame_no;
          count_picture(sp->second, t);
          placed = true;
          break;
        }
      }
    if (placed) continue;
    if (SDL_Texture* old = take_staged(full)) destroy_picture(old);
    s.staged[full] = {t, s.frame_no};
    s.picture_bytes += texture_bytes(t);
  }
}

Sprite* get_sprite(int spr) {
  auto it = S().sprites.find(spr);
  if (it == S().sprites.end()) return nullptr;
  init_sprite(it->second);
  return &it->second;
}

Uint8 alpha8(double a) { return static_cast<Uint8>(std::clamp(a, 0.0, 1.0) * 255 + 0.5); }

// Runs rows(first, last) over [0, n) rows, in bands on a few threads when
// the work (area pixels) is large; each row comes out the same whichever
// thread makes it.
void in_bands(int n, size_t area, size_t large, const std::function<void(int, int)>& rows) {
  const int bands = area < large ? 1 : ond::bands::parts();
  if (bands == 1) {
    rows(0, n);
    return;
  }
  ond::bands::run(bands, [&](int b) { rows(n * b / bands, n * (b + 1) / bands); });
}

void apply_mods(SDL_Texture* t, uint32_t colour, double alpha, bool copy = false) {
  SDL_SetTextureColorMod(t, (colour >> 16) & 255, (colour >> 8) & 255, colour & 255);
  SDL_SetTextureAlphaMod(t, alpha8(alpha));
  SDL_SetTextureBlendMode(t, copy ? SDL_BLENDMODE_NONE : sdl_blend(S().blend));
}

// A scaled copy that reaches past the target makes SDL stretch the whole
// picture into a temporary surface first; only the part that shows is
// asked for. Source edges are rounded to whole pixels, as SDL's own
// clipping does. False when nothing shows.
bool crop_to_target(SDL_Rect& src, SDL_FRect& dst) {
  const State& s = S();
  const double tw = s.target_w, th = s.target_h;
  const double x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
  if (x0 >= 0 && y0 >= 0 && x1 <= tw && y1 <= th) return true;
  const double cx0 = std::max(x0, 0.0), cy0 = std::max(y0, 0.0);
  const double cx1 = std::min(x1, tw), cy1 = std::min(y1, th);
  if (cx0 >= cx1 || cy0 >= cy1) return false;
  const double kx = src.w / double(dst.w), ky = src.h / double(dst.h);
  const int l = static_cast<int>(std::lround(src.x + (cx0 - x0) * kx));
  const int r = std::max(l + 1, static_cast<int>(std::lround(src.x + (cx1 - x0) * kx)));
  const int t = static_cast<int>(std::lround(src.y + (cy0 - y0) * ky));
  const int b = std::max(t + 1, static_cast<int>(std::lround(src.y + (cy1 - y0) * ky)));
  src = {l, t, r - l, b - t};
  dst = {static_cast<float>(cx0), static_cast<float>(cy0), static_cast<float>(cx1 - cx0),
         static_cast<float>(cy1 - cy0)};
  return true;
}

void set_draw_colour(uint32_t c, double a) {
  SDL_SetRenderDrawBlendMode(S().ren, sdl_blend(S().blend));
  SDL_SetRenderDrawColor(S().ren, (c >> 16) & 255, (c >> 8) & 255, c & 255,
                         static_cast<Uint8>(std::clamp(a, 0.0, 1.0) * 255 + 0.5));
}

// The pixels of a texture, read back once for turning large pictures here
// (or lent by the texture itself, which then holds them as long as it
// lives), and the smallest rectangle holding all that is not fully
// transparent.
struct Pixels {
  int w = 0, h = 0;
  std::vector<Uint32> own;   // read back; empty when lent
  const Uint32* px = nullptr;  // w×h, rows w apart
  SDL_Rect lit{0, 0, 0, 0};
};
// Shared, so a turning on another thread keeps them while it runs.
std::unordered_map<SDL_Texture*, std::shared_ptr<const Pixels>>& source_pixels() {
  static std::unordered_map<SDL_Texture*, std::shared_ptr<const Pixels>> m;
  return m;
}

SDL_Rect lit_bounds(const Pixels& p) {
  int x0 = p.w, y0 = p.h, x1 = -1, y1 = -1;
  for (int y = 0; y < p.h; ++y) {
    const Uint32* row = &p.px[static_cast<size_t>(y) * p.w];
    int l = 0, r = p.w - 1;
    while (l < p.w && (row[l] >> 24) == 0) ++l;
    if (l == p.w) continue;
    while ((row[r] >> 24) == 0) --r;
    x0 = std::min(x0, l);
    x1 = std::max(x1, r);
    y0 = std::min(y0, y);
    y1 = y;
  }
  if (x1 < 0) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// When each picture's pixels were last asked for: those not asked for a
// while are dropped (a picture turned in one room only).
std::unordered_map<SDL_Texture*, long>& source_used() {
  static std::unordered_map<SDL_Texture*, long> m;
  return m;
}

// Read-back pixels above the budget go, the longest unasked first; those
// drawn from in the last frames stay (two pictures zooming together would
// otherwise be read back in turn every frame), and a turning still running
// keeps its own share.
void drop_sources_over(size_t budget, SDL_Texture* keep) {
  auto& m = source_pixels();
  size_t px = 0;
  std::vector<std::pair<long, SDL_Texture*>> by_age;
  for (const auto& [t, p] : m) {
    px += p->own.size();
    const long used = source_used()[t];
    if (t != keep && S().frame_no - used > 2) by_age.push_back({used, t});
  }
  if (px <= budget) return;
  std::sort(by_age.begin(), by_age.end());
  for (auto [used, t] : by_age) {
    if (px <= budget) break;
    px -= m[t]->own.size();
    m.erase(t);
    source_used().erase(t);
  }
}

// The texture's pixels read back (false on failure), its lit part left
// for the caller.
bool read_back(SDL_Texture* t, Pixels& p) {
  State& s = S();
  SDL_QueryTexture(t, nullptr, nullptr, &p.w, &p.h);
  SDL_Texture* tmp = make_target(p.w, p.h);
  if (!tmp) return false;
  SDL_Texture* prev = SDL_GetRenderTarget(s.ren);
  SDL_SetRenderTarget(s.ren, tmp);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(s.ren, t, nullptr, nullptr);
  p.own.resize(static_cast<size_t>(p.w) * p.h);
  p.px = p.own.data();
  const bool ok = SDL_RenderReadPixels(s.ren, nullptr, kPixelFormat, p.own.data(), p.w * 4) == 0;
  SDL_SetRenderTarget(s.ren, prev);
  SDL_DestroyTexture(tmp);
  return ok;
}

// The texture's own pixels, where it lends them (false where it does not).
bool lent(SDL_Texture* t, Pixels& p) {
  if (!(marks_of(t) & kReadableMark)) return false;
  void* at = nullptr;
  int pitch = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &p.w, &p.h);
  // Only read: a draw of it held back stays held.
  if (held_calls::LockTextureNow(t, &at, &pitch) != 0) return false;
  SDL_UnlockTexture(t);  // the software renderer leaves them where they are
  if (pitch != p.w * 4) return false;
  p.own.clear();
  p.px = static_cast<const Uint32*>(at);
  return true;
}

// Its pixels, lent or read back.
bool pixels_of(SDL_Texture* t, Pixels& p) { return lent(t, p) || read_back(t, p); }

SDL_Texture* upload_keeping(const std::string& full, Decoded d) {
  State& s = S();
  bool keep = false;
  for (const State::Wanted& w : s.wanted) {
    auto sp = s.sprites.find(w.spr);
    keep = keep || (sp != s.sprites.end() && w.sub >= 0 &&
                    w.sub < static_cast<int>(sp->second.paths.size()) &&
                    resolve_path(sp->second.paths[w.sub]) == full);
  }
  Pixels p;
  if (keep && !(s.soft && s.lend) && SDL_LockSurface(d.surf) == 0) {
    p.w = d.surf->w;
    p.h = d.surf->h;
    p.own.resize(static_cast<size_t>(p.w) * p.h);
    p.px = p.own.data();
    for (int y = 0; y < p.h; ++y)
      std::memcpy(&p.own[static_cast<size_t>(y) * p.w],
                  static_cast<const Uint8*>(d.surf->pixels) + static_cast<size_t>(y) * d.surf->pitch,
                  static_cast<size_t>(p.w) * 4);
    SDL_UnlockSurface(d.surf);
    p.lit = lit_bounds(p);
  }
  SDL_Texture* t = upload_picture(d);
  if (t && keep && lent(t, p)) p.lit = lit_bounds(p);
  if (t && p.px) {
    source_pixels()[t] = std::make_shared<const Pixels>(std::move(p));
    source_used()[t] = s.frame_no;
  }
  return t;
}

bool lit_found_ahead(SDL_Texture* t, SDL_Rect& lit);

std::shared_ptr<const Pixels> read_texture(SDL_Texture* t) {
  auto& m = source_pixels();
  source_used()[t] = S().frame_no;
  auto it = m.find(t);
  if (it != m.end()) return it->second;
  Pixels p;
  if (!pixels_of(t, p)) return nullptr;
  // Lent, its pixels are those the worker that decoded it looked through.
  if (!p.own.empty() || !lit_found_ahead(t, p.lit)) p.lit = lit_bounds(p);
  auto made = m.emplace(t, std::make_shared<const Pixels>(std::move(p))).first->second;
  drop_sources_over(kSourceBudgetPixels, t);
  return made;
}

// A large picture opaque in most places (a panel over the room) or clear
// in most (a film's still of one door) is drawn in bands of kRunRows rows:
// the runs of it opaque throughout copied, those clear throughout left out,
// only the rest blended, where SDL would blend every pixel of it.
// Rectangles in the picture's pixels; none when too little of it is opaque
// or clear to be worth the draws.
constexpr int kRunRows = 32;
struct Runs {
  std::vector<SDL_Rect> copy, blend;
};
std::unordered_map<SDL_Texture*, std::shared_ptr<const Runs>>& picture_runs() {
  static std::unordered_map<SDL_Texture*, std::shared_ptr<const Runs>> m;
  return m;
}

// The runs of a w×h picture's pixels; none when too little is opaque.
std::shared_ptr<const Runs> find_runs(const Pixels& p) {
  std::shared_ptr<Runs> r;
  {
    r = std::make_shared<Runs>();
    size_t copied = 0, clear = 0;
    for (int y = 0; y < p.h; y += kRunRows) {
      const int rows = std::min(kRunRows, p.h - y);
      // Each block of kRunRows columns: 0 clear, 1 mixed, 2 opaque.
      auto kind = [&](int x) {
        // Every pixel's alpha at once: all 255 in the AND, all 0 in the OR;
        // a block both seen is mixed, whatever its other rows hold.
        Uint32 all = ~0u, any = 0;
        const int end = std::min(p.w, x + kRunRows);
        for (int yy = y; yy < y + rows; ++yy) {
          const Uint32* row = p.px + static_cast<size_t>(yy) * p.w;
          for (int xx = x; xx < end; ++xx) {
            all &= row[xx];
            any |= row[xx];
          }
          if ((all >> 24) != 255 && (any >> 24) != 0) return 1;
        }
        return (all >> 24) == 255 ? 2 : (any >> 24) == 0 ? 0 : 1;
      };
      int start = 0, was = kind(0);
      for (int x = kRunRows;; x += kRunRows) {
        const int k = x < p.w ? kind(x) : -1;
        if (k == was) continue;
        const SDL_Rect run{start, y, std::min(x, p.w) - start, rows};
        if (was == 2) {
          r->copy.push_back(run);
          copied += static_cast<size_t>(run.w) * run.h;
        } else if (was == 1) {
          r->blend.push_back(run);
        } else {
          clear += static_cast<size_t>(run.w) * run.h;
        }
        if (k < 0) break;
        start = x;
        was = k;
      }
    }
    // Worth it when a third is copied or half is left out (a film's still
    // of one door over its room).
    const size_t all = static_cast<size_t>(p.w) * p.h;
    if (copied * 3 < all && clear * 2 < all) r.reset();
  }
  return r;
}

// Runs found where the picture was decoded, handed over at its first draw;
// and the box its lit pixels lie in, for its first scaled draw.
struct RunsAhead {
  std::mutex m;
  std::unordered_map<SDL_Texture*, std::shared_ptr<const Runs>> of;
  std::unordered_map<SDL_Texture*, SDL_Rect> lit;
};
RunsAhead& runs_ahead() {
  static RunsAhead r;
  return r;
}

void forget_runs_ahead(SDL_Texture* t) {
  RunsAhead& r = runs_ahead();
  std::lock_guard<std::mutex> lock(r.m);
  if (t) {
    r.of.erase(t);
    r.lit.erase(t);
  } else {
    r.of.clear();
    r.lit.clear();
  }
}

bool lit_found_ahead(SDL_Texture* t, SDL_Rect& lit) {
  RunsAhead& r = runs_ahead();
  std::lock_guard<std::mutex> lock(r.m);
  auto it = r.lit.find(t);
  if (it == r.lit.end()) return false;
  lit = it->second;
  r.lit.erase(it);
  return true;
}

void find_runs_ahead(SDL_Texture* t, const Uint32* px, int w, int h) {
  if (static_cast<long>(w) * h < kScaleHereArea) return;
  Pixels p;
  p.w = w;
  p.h = h;
  p.px = px;
  std::shared_ptr<const Runs> runs = find_runs(p);
  const SDL_Rect lit = lit_bounds(p);
  RunsAhead& r = runs_ahead();
  std::lock_guard<std::mutex> lock(r.m);
  r.of[t] = std::move(runs);
  r.lit[t] = lit;
}

std::shared_ptr<const Runs> runs_of(SDL_Texture* t) {
  auto& m = picture_runs();
  auto it = m.find(t);
  if (it != m.end()) return it->second;
  {
    RunsAhead& r = runs_ahead();
    std::lock_guard<std::mutex> lock(r.m);
    auto ahead = r.of.find(t);
    if (ahead != r.of.end()) {
      auto runs = std::move(ahead->second);
      r.of.erase(ahead);
      return m.emplace(t, std::move(runs)).first->second;
    }
  }
  Pixels p;
  return m.emplace(t, pixels_of(t, p) ? find_runs(p) : nullptr).first->second;
}

// Draws t one to one at (x, y) in its runs.
void draw_runs(SDL_Texture* t, const Runs& r, float x, float y) {
  auto draw = [&](const std::vector<SDL_Rect>& runs, SDL_BlendMode mode) {
    SDL_SetTextureBlendMode(t, mode);
    for (const SDL_Rect& run : runs) {
      const SDL_FRect at{x + run.x, y + run.y, float(run.w), float(run.h)};
      SDL_RenderCopyF(S().ren, t, &run, &at);
    }
  };
  draw(r.copy, SDL_BLENDMODE_NONE);
  draw(r.blend, SDL_BLENDMODE_BLEND);
}

// A box of a w×h picture solid throughout, found from its middle row and
// column and drawn in from their ends until it holds no pixel that is not
// (a panel with rounded corners); empty when there is none.
template <class Solid>
SDL_Rect solid_box(int w, int h, const Solid& solid, bool bands = true) {
  const int my = h / 2, mx = w / 2;
  if (w < 16 || h < 16 || !solid(mx, my)) return {0, 0, 0, 0};
  int l = mx, r = mx, t = my, b = my;
  while (l > 0 && solid(l - 1, my)) --l;
  while (r + 1 < w && solid(r + 1, my)) ++r;
  while (t > 0 && solid(mx, t - 1)) --t;
  while (b + 1 < h && solid(mx, b + 1)) ++b;
  for (int in = 0; in <= std::min(w, h) / 8; in = in ? in * 2 : 2) {
    const int x0 = l + in, x1 = r - in, y0 = t + in, y1 = b - in;
    if (x1 - x0 < 8 || y1 - y0 < 8) break;
    // A large layer's box (the valves' manifold) is checked in bands.
    std::atomic<bool> all{true};
    in_bands(y1 - y0 + 1, static_cast<size_t>(x1 - x0 + 1) * (y1 - y0 + 1), bands ? 1u << 17 : SIZE_MAX,
             [&](int first, int last) {
      for (int y = y0 + first; y < y0 + last && all.load(std::memory_order_relaxed); ++y)
        for (int x = x0; x <= x1; ++x)
          if (!solid(x, y)) {
            all = false;
            break;
          }
    });
    if (all) return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  return {0, 0, 0, 0};
}

// The box of a large picture opaque throughout (a panel and the pipes
// reaching out of it), found once; empty when too small to be worth it.
std::unordered_map<SDL_Texture*, SDL_Rect>& picture_boxes() {
  static std::unordered_map<SDL_Texture*, SDL_Rect> m;
  return m;
}

SDL_Rect opaque_box(SDL_Texture* t) {
  auto& m = picture_boxes();
  auto it = m.find(t);
  if (it != m.end()) return it->second;
  SDL_Rect box{0, 0, 0, 0};
  Pixels p;
  if (pixels_of(t, p)) {
    box = solid_box(
        p.w, p.h, [&](int x, int y) { return (p.px[static_cast<size_t>(y) * p.w + x] >> 24) == 255; });
    if (static_cast<long>(box.w) * box.h * 4 < static_cast<long>(p.w) * p.h) box = {0, 0, 0, 0};
  }
  return m.emplace(t, box).first->second;
}

// Draws a picture plainly, one to one, in its runs; false when it has none.
bool blit_in_runs(SDL_Texture* t, const SDL_FRect& dst) {
  State& s = S();
  int w = 0, h = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  // On whole pixels only, so the runs meet as the whole would lie.
  if (!s.own || s.direct || static_cast<long>(w) * h < kScaleHereArea || dst.x != std::floor(dst.x) ||
      dst.y != std::floor(dst.y) || dst.w != w || dst.h != h)
    return false;
  const std::shared_ptr<const Runs> r = runs_of(t);
  if (!r) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);  // reading it back left it copying
    return false;
  }
  draw_runs(t, *r, dst.x, dst.y);
  return true;
}

// What of part is sampled when it is turned: its pixels that are not fully
// transparent and a ring of one around them, which bilinear sampling reaches.
SDL_Rect sampled_part(const Pixels& src, const SDL_Rect& part) {
  const int x0 = std::max(part.x, src.lit.x - 1), y0 = std::max(part.y, src.lit.y - 1);
  const int x1 = std::min(part.x + part.w, src.lit.x + src.lit.w + 1);
  const int y1 = std::min(part.y + part.h, src.lit.y + src.lit.h + 1);
  if (x0 >= x1 || y0 >= y1) return {part.x, part.y, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

// Where the corners of a source rectangle (in pixels of the picture) land
// when part is drawn w×h, mirrored and turned about c: minx, miny, maxx, maxy
// relative to the drawn rectangle's corner.
std::array<double, 4> turned_bounds(const SDL_Rect& r, const SDL_Rect& part, int w, int h,
                                    double angle, SDL_FPoint c, int flip) {
  const double rad = angle * M_PI / 180, ca = std::cos(rad), sa = std::sin(rad);
  const double kx = part.w / double(w), ky = part.h / double(h);
  std::array<double, 4> b{1e9, 1e9, -1e9, -1e9};
  for (int sx : {r.x, r.x + r.w})
    for (int sy : {r.y, r.y + r.h}) {
      double u = (sx - part.x) / kx, v = (sy - part.y) / ky;
      if (flip & SDL_FLIP_HORIZONTAL) u = w - u;
      if (flip & SDL_FLIP_VERTICAL) v = h - v;
      const double du = u - c.x, dv = v - c.y;
      const double qx = c.x + du * ca - dv * sa, qy = c.y + du * sa + dv * ca;
      b = {std::min(b[0], qx), std::min(b[1], qy), std::max(b[2], qx), std::max(b[3], qy)};
    }
  return b;
}

// Turns (and scales, and mirrors) part of a picture, a row at a time, into
// a tw×th ARGB8888 image, the drawn rectangle's corner at (ox, oy): each
// pixel sampled between its four nearest source pixels, as SDL's smooth
// turning does, in one pass instead of SDL's scale-then-turn through two
// surfaces. Only pixels of `lit` (within part) are read; the rest count as
// transparent.
class Turner {
 public:
  Turner(const Pixels& src, const SDL_Rect& part, const SDL_Rect& lit, int w, int h, double angle,
         SDL_FPoint c, int flip, int ox, int oy, int tw)
      : src_(src), lit_(lit), c_(c), tw_(tw) {
    const double r = angle * M_PI / 180;
    ca_ = std::cos(r);
    sa_ = std::sin(r);
    kx_ = part.w / double(w);
    ky_ = part.h / double(h);
    cx_ = ox + c.x;
    cy_ = oy + c.y;
    hx_ = (flip & SDL_FLIP_HORIZONTAL) ? -1 : 1;
    hy_ = (flip & SDL_FLIP_VERTICAL) ? -1 : 1;
    dsx_ = hx_ * ca_ * kx_;  // per target pixel
    dsy_ = -hy_ * sa_ * ky_;
    bx_ = (flip & SDL_FLIP_HORIZONTAL) ? w : 0;
    by_ = (flip & SDL_FLIP_VERTICAL) ? h : 0;
    px_ = part.x;
    py_ = part.y;
  }

  // Target row py into row (tw pixels, transparent where nothing lands).
  void row(int py, Uint32* row) const {
    if (lit_.w <= 0 || lit_.h <= 0) return;
    const int lx0 = lit_.x, ly0 = lit_.y, lx1 = lit_.x + lit_.w, ly1 = lit_.y + lit_.h;
    // The source point (pixel centres at .5, less the half) is linear in the
    // target pixel: walked in 16.16 fixed point along each row.
    const double qx = 0.5 - cx_, qy = py + 0.5 - cy_;
    const double ux = c_.x + qx * ca_ + qy * sa_, uy = c_.y - qx * sa_ + qy * ca_;
    const double sx = px_ + (bx_ + hx_ * ux) * kx_ - 0.5;
    const double sy = py_ + (by_ + hy_ * uy) * ky_ - 0.5;
    // The span of the row whose samples can touch lit: x0 in [lx0-1, lx1-1]
    // and y0 in [ly0-1, ly1-1].
    double lo = 0, hi = tw_;
    auto clip = [&](double s0, double d, double mn, double mx) {
      if (std::fabs(d) < 1e-12) {
        if (s0 < mn || s0 >= mx) hi = lo;
        return;
      }
      double a = (mn - s0) / d, b = (mx - s0) / d;
      if (a > b) std::swap(a, b);
      lo = std::max(lo, std::floor(a) - 1);
      hi = std::min(hi, std::ceil(b) + 1);
    };
    clip(sx, dsx_, lx0 - 1, lx1);
    clip(sy, dsy_, ly0 - 1, ly1);
    if (hi <= lo) return;
    constexpr double kOne = 65536;
    const int pa = static_cast<int>(lo), pb = static_cast<int>(hi);
    int64_t fx = std::llround((sx + pa * dsx_) * kOne), fy = std::llround((sy + pa * dsy_) * kOne);
    const int64_t ix = std::llround(dsx_ * kOne), iy = std::llround(dsy_ * kOne);
    const Uint32* px = src_.px;
    const int sw = src_.w;
    auto tap = [&](int x, int y) -> Uint32 {
      if (x < lx0 || y < ly0 || x >= lx1 || y >= ly1) return 0;
      return px[static_cast<size_t>(y) * sw + x];
    };
    auto mix = [](Uint32 a, Uint32 b, Uint32 f) -> Uint32 {
      // Two channels at a time, each in its own 16 bits.
      const Uint32 g = 256 - f;
      const Uint32 rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
      const Uint32 ag = ((((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
      return rb | (ag << 8);
    };
    for (int x = pa; x < pb; ++x, fx += ix, fy += iy) {
      const int x0 = static_cast<int>(fx >> 16), y0 = static_cast<int>(fy >> 16);
      if (x0 < lx0 - 1 || y0 < ly0 - 1 || x0 >= lx1 || y0 >= ly1) continue;
      const Uint32 wx = static_cast<Uint32>((fx >> 8) & 255), wy = static_cast<Uint32>((fy >> 8) & 255);
      Uint32 p00, p10, p01, p11;
      if (x0 >= lx0 && y0 >= ly0 && x0 + 1 < lx1 && y0 + 1 < ly1) {
        const Uint32* q = &px[static_cast<size_t>(y0) * sw + x0];
        p00 = q[0];
        p10 = q[1];
        p01 = q[sw];
        p11 = q[sw + 1];
      } else {
        p00 = tap(x0, y0);
        p10 = tap(x0 + 1, y0);
        p01 = tap(x0, y0 + 1);
        p11 = tap(x0 + 1, y0 + 1);
      }
      row[x] = mix(mix(p00, p10, wx), mix(p01, p11, wx), wy);
    }
  }

 private:
  const Pixels& src_;
  SDL_Rect lit_;
  SDL_FPoint c_;
  int tw_;
  double ca_, sa_, kx_, ky_, cx_, cy_, hx_, hy_, dsx_, dsy_, bx_, by_;
  int px_, py_;
};

// The whole tw×th turned image into out.
void turn_picture(const Pixels& src, const SDL_Rect& part, const SDL_Rect& lit, int w, int h,
                  double angle, SDL_FPoint c, int flip, int ox, int oy, int tw, int th,
                  std::vector<Uint32>& out) {
  out.assign(static_cast<size_t>(tw) * th, 0);
  if (lit.w <= 0 || lit.h <= 0) return;
  const Turner turner(src, part, lit, w, h, angle, c, flip, ox, oy, tw);
  // A whole page is turned in bands on a few threads at once.
  in_bands(th, static_cast<size_t>(tw) * th, 1u << 16, [&](int first, int last) {
    for (int py = first; py < last; ++py) turner.row(py, &out[static_cast<size_t>(py) * tw]);
  });
}

// Erases an entry and the copies made from its picture in turn.
void xcache_erase(std::unordered_map<XKey, XEntry, XKeyHash>::iterator it) {
  State& s = S();
  SDL_Texture* made = it->second.tex;
  const bool reusable = it->second.reusable;
  const bool faded = it->first.flip == kFadedCopy;
  const int tw = it->second.tw, th = it->second.th;
  s.xpixels -= static_cast<size_t>(tw) * th;
  s.xcache.erase(it);
  if (!made) return;
  // A turning still reading its pixels (a tinted line's) is waited for.
  for (auto j = s.pending.begin(); j != s.pending.end();)
    j = j->first.t == made ? s.pending.erase(j) : std::next(j);
  std::erase_if(s.let_go, [made](const auto& g) { return g.first == made; });
  for (auto j = s.xcache.begin(); j != s.xcache.end();) {
    if (j->first.t != made) {
      ++j;
      continue;
    }
    if (j->second.tex) SDL_DestroyTexture(j->second.tex);
    s.xpixels -= static_cast<size_t>(j->second.tw) * j->second.th;
    j = s.xcache.erase(j);
  }
  // Its pixels may have been read (blended into the small layer, a tinted
  // line turned in turn), and a page turned ahead found its runs.
  source_pixels().erase(made);
  source_used().erase(made);
  picture_runs().erase(made);
  if (!reusable) {
    SDL_DestroyTexture(made);
    return;
  }
  // The latest kept of each kind: a settling page grows.
  const bool large = static_cast<size_t>(tw) * th >= kLargePicture;
  auto kind = [&](const State::Spare& sp) {
    return sp.faded == faded && (faded || (static_cast<size_t>(sp.w) * sp.h >= kLargePicture) == large);
  };
  if (static_cast<size_t>(std::count_if(s.spares.begin(), s.spares.end(), kind)) >=
      (faded ? kSpareFaded : large ? kSpareTextures : kSpareLines)) {
    auto oldest = std::find_if(s.spares.begin(), s.spares.end(), kind);
    SDL_DestroyTexture(oldest->tex);
    s.spares.erase(oldest);
  }
  s.spares.push_back({made, tw, th, s.frame_no, faded});
}

void spares_drop(bool all) {
  State& s = S();
  for (auto it = s.spares.begin(); it != s.spares.end();)
    if (all || s.frame_no - it->since > kTransformCacheIdleFrames) {
      SDL_DestroyTexture(it->tex);
      it = s.spares.erase(it);
    } else {
      ++it;
    }
}

// Drops a turning asked for ahead without waiting for its thread.
template <class It>
It pending_erase(It it) {
  State& s = S();
  if (it->second.px.valid() &&
      it->second.px.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    s.let_go.emplace_back(it->first.t, std::move(it->second.px));
  return s.pending.erase(it);
}

// Opaque pictures being darkened under a veil on another thread
// (sprite_veiled), read where they lie.
struct Veiling {
  SDL_Texture* from = nullptr;
  Uint32 colour = 0;
  Uint8 a8 = 0;
  std::future<Decoded> job;
};
std::vector<Veiling>& veilings() {
  static std::vector<Veiling> v;
  return v;
}

void serve_texture_asks_here();

// Waits for the darkenings of t (all with t null) and lets them go: the
// picture they read is about to go.
void veilings_drop(SDL_Texture* t) {
  auto& v = veilings();
  for (auto it = v.begin(); it != v.end();) {
    if (t && it->from != t) {
      ++it;
      continue;
    }
    // Its thread may wait for a texture from this one.
    while (it->job.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
      serve_texture_asks_here();
    Decoded d = it->job.get();
    release(d);
    it = v.erase(it);
  }
}

// Drops the copies made from t, or with t null, those not drawn for a
// while.
void drop_copies(SDL_Texture* t) {
  State& s = S();
  std::vector<XKey> gone;
  for (const auto& [key, e] : s.xcache)
    if (t ? key.t == t : s.frame_no - e.used > (e.layer_piece ? kSpareFrames : kTransformCacheIdleFrames))
      gone.push_back(key);
  for (const XKey& key : gone) {
    auto it = s.xcache.find(key);  // may have gone with the picture it was made from
    if (it != s.xcache.end()) xcache_erase(it);
  }
  for (auto it = s.xseen.begin(); it != s.xseen.end();)
    it = (t ? it->first.t == t : s.frame_no - it->second > 2) ? s.xseen.erase(it) : std::next(it);
  // A texture going may take the pixels a turning still reads: those
  // turnings are waited for.
  if (t) std::erase_if(s.let_go, [t](const auto& g) { return g.first == t; });
  if (t) over_drop(t);
  for (auto it = s.pending.begin(); it != s.pending.end();)
    if (t ? it->first.t == t : false)
      it = s.pending.erase(it);
    else
      it = !t && s.frame_no - it->second.started > kTransformCacheIdleFrames ? pending_erase(it)
                                                                             : std::next(it);
}

// Copies a layer about to be made will draw scaled (a window's panel as it
// opens): scaled on another thread, with the memory of their texture made
// and touched there (prepare_layer_piece); the layer's draw takes them.
struct PieceAhead {
  SDL_Texture* t = nullptr;
  int w = 0, h = 0;  // the size drawn
  struct Made {
    Uint32* px = nullptr;   // w×h, from texture_memory (freed off the frame's thread)
    void* block = nullptr;  // for the texture holding it with its margin
  };
  std::future<Made> job;
  long asked = 0;
};
std::vector<PieceAhead>& pieces_ahead() {
  static std::vector<PieceAhead> v;
  return v;
}
long g_pieces_ahead_taken = 0;
bool g_pieces_ahead = true;  // set_pieces_ahead

// Pieces made ahead from t (a texture about to go), or with t null, those
// no layer took within a second: a window draws its first frame at once.
void pieces_ahead_drop(SDL_Texture* t) {
  constexpr long kPieceWaitFrames = 60;
  auto& v = pieces_ahead();
  for (auto it = v.begin(); it != v.end();) {
    if (t ? it->t != t : S().frame_no - it->asked <= kPieceWaitFrames) {
      ++it;
      continue;
    }
    PieceAhead::Made m = it->job.get();
    texture_memory::release(m.block);
    texture_memory::release(m.px);
    it = v.erase(it);
  }
}

// Drops what was made from t (a texture about to go), or with t null, what
// has not been drawn for a while.
// Scaled copies of pictures drawn layered (a cell pulsing), by the size
// SDL scales them to, a whole number of pixels: the few sizes a pulse goes
// through come round again and again. Least lately used first.
struct LayeredCopy {
  SDL_Texture* t = nullptr;
  SDL_Rect part{};
  int w = 0, h = 0;
  std::vector<Uint32> px;
  long used = 0;
  int flip = 0;  // mirrored as SDL mirrors its scaled copy
};
std::vector<LayeredCopy>& layered_copies() {
  static std::vector<LayeredCopy> v;
  return v;
}
constexpr size_t kLayeredBytes = 3u << 20;

size_t layered_bytes() {
  size_t n = 0;
  for (const LayeredCopy& c : layered_copies()) n += c.px.capacity() * 4;
  return n;
}

// Those of t, or (nullptr) those not drawn for a second.
void layered_drop(SDL_Texture* t) {
  const long now = S().frame_no;
  std::erase_if(layered_copies(), [&](const LayeredCopy& c) { return t ? c.t == t : now - c.used > 60; });
}

void xcache_drop(SDL_Texture* t) {
  State& s = S();
  pieces_ahead_drop(t);
  layered_drop(t);
  if (t) stack_ahead_drop(t);
  if (t) veilings_drop(t);
  drop_copies(t);
  if (t) {
    source_pixels().erase(t);
    source_used().erase(t);
    picture_runs().erase(t);
    forget_runs_ahead(t);
    picture_boxes().erase(t);
    if (s.hid_last.ground == t || s.hid_last.over == t) {
      s.hid_last = {};
      s.hid_again = 0;
    }
  } else {
    spares_drop(false);
    for (auto it = source_used().begin(); it != source_used().end();)
      if (s.frame_no - it->second > kTransformCacheIdleFrames) {
        source_pixels().erase(it->first);
        it = source_used().erase(it);
      } else {
        ++it;
      }
  }
}

// Turned copies made for a draw of the frame before that was not drawn the
// same way again (a wheel easing round, one angle a frame).
void drop_passing() {
  State& s = S();
  std::vector<XKey> gone;
  // A turned line not drawn since the frame before last is of a step or a
  // letter gone by (its texture serves the next line of its size).
  for (const auto& [key, e] : s.xcache)
    if ((e.passing && e.used < s.frame_no) || (e.line && e.used < s.frame_no - 2)) gone.push_back(key);
  for (const XKey& key : gone) {
    auto it = s.xcache.find(key);
    if (it != s.xcache.end()) xcache_erase(it);
  }
  // One of those made ahead that its frame drew otherwise (a wheel turned
  // back on its way) would only hold a place.
  for (auto it = s.pending.begin(); it != s.pending.end();)
    it = it->second.e.passing && s.frame_no - it->second.started > 1 ? pending_erase(it)
                                                                      : std::next(it);
  std::erase_if(s.let_go, [](const auto& g) {
    return g.second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
}

}  // namespace

void forget_texture(SDL_Texture* t) {
  if (t) xcache_drop(t);
}

namespace {

void xcache_clear() {
  State& s = S();
  veilings_drop(nullptr);
  while (!s.xcache.empty()) xcache_erase(s.xcache.begin());
  spares_drop(true);
  s.xseen.clear();
  s.pending.clear();
  s.let_go.clear();
  source_pixels().clear();
  source_used().clear();
  picture_runs().clear();
  forget_runs_ahead(nullptr);
}

// Frees the copies drawn longest ago until px more pixels fit; false for a
// copy too large to keep, or when all there are the frame's own (one may
// be the picture the new copy is made from).
bool xcache_make_room(size_t px) {
  State& s = S();
  if (px > kTransformCachePixels / 2) return false;
  while (!s.xcache.empty() && s.xpixels + px > kTransformCachePixels) {
    auto oldest = s.xcache.begin();
    for (auto i = s.xcache.begin(); i != s.xcache.end(); ++i)
      if (i->second.used < oldest->second.used) oldest = i;
    if (oldest->second.used >= s.frame_no) return false;
    xcache_erase(oldest);
  }
  return true;
}

// SDL's modulation of a copy: each channel times its factor, over 255,
// rounded down.
// n pixels of src under a colour (mr, mg, mb) and alpha (ma) as SDL applies
// them to a copy: each channel times its mod / 255, rounded down.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void tint_row(const Uint32* src, Uint32* out, int n, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma) {
  int i = 0;
#if defined(__SSE2__)
  // x / 255 rounded down, exact for any x of 16 bits: (x · 0x8081) >> 23.
  const __m128i zero = _mm_setzero_si128(), k = _mm_set1_epi16(static_cast<short>(0x8081));
  const __m128i mod = _mm_set_epi16(ma, mr, mg, mb, ma, mr, mg, mb);
  auto tint = [&](__m128i v) { return _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(v, mod), k), 7); };
  for (; i + 4 <= n; i += 4) {
    const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i lo = tint(_mm_unpacklo_epi8(sp, zero)), hi = tint(_mm_unpackhi_epi8(sp, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    const Uint32 p = src[i];
    out[i] = ((p >> 24) * ma / 255) << 24 | (((p >> 16) & 255) * mr / 255) << 16 |
             (((p >> 8) & 255) * mg / 255) << 8 | ((p & 255) * mb / 255);
  }
}

void tint_pixels(const Uint32* src, size_t n, uint32_t colour, Uint8 a8, Uint32* out) {
  const Uint32 mr = (colour >> 16) & 255, mg = (colour >> 8) & 255, mb = colour & 255;
  constexpr size_t kStep = size_t{1} << 20;
  for (size_t i = 0; i < n; i += kStep)
    tint_row(src + i, out + i, static_cast<int>(std::min(kStep, n - i)), mr, mg, mb, a8);
}

// A texture for pixels made here: where SDL's software renderer lends its
// pixels, one that can be read where they lie (tinted or turned again).
SDL_Texture* readable_texture(int w, int h) {
  State& s = S();
  const bool lends = s.soft && s.lend;
  SDL_Texture* t = SDL_CreateTexture(s.ren, kPixelFormat,
                                     lends ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
  if (t && lends) add_mark(t, kReadableMark);
  return t;
}

// SDL blends a picture without an alpha channel under one alpha for the
// whole picture several times faster than one with it. An opaque picture
// faded in or out on the frame is drawn through such a copy, kept among the
// turned ones; the frame's alpha is 255 everywhere, so nothing is lost.
constexpr int kNoAlphaCopy = -1;  // the flip of their keys
constexpr int kTintedCopy = -2;

// A picture fading or pulsing takes a new tint every frame: once it takes
// a new one, its tinted copies not drawn in this frame or the one before go,
// instead of a frame's worth each waiting out the idle time.
void drop_stale_tints(SDL_Texture* t) {
  State& s = S();
  std::vector<XKey> gone;
  for (const auto& [key, e] : s.xcache)
    if (key.t == t && key.flip == kTintedCopy && s.frame_no - e.used > 1) gone.push_back(key);
  for (const XKey& key : gone)
    if (auto it = s.xcache.find(key); it != s.xcache.end()) xcache_erase(it);
}

// A whole copy of t kept under key: t copied in the given format under the
// given colour and alpha, as SDL applies them before it blends.
const XEntry* kept_copy(const XKey& key, SDL_Texture* t, Uint32 format, uint32_t colour, Uint8 a8) {
  State& s = S();
  auto it = s.xcache.find(key);
  if (it != s.xcache.end()) {
    it->second.used = s.frame_no;
    return &it->second;
  }
  if (key.flip == kTintedCopy) drop_stale_tints(t);
  XEntry e;
  SDL_QueryTexture(t, nullptr, nullptr, &e.tw, &e.th);
  const size_t px = static_cast<size_t>(e.tw) * e.th;
  if (px == 0 || !xcache_make_room(px)) return nullptr;
  Pixels from;
  if (format == kPixelFormat && s.own && lent(t, from)) {
    // Tinted here from the pixels where they lie, several times faster than
    // SDL's own modulated copy into a target, with the very same sums.
    e.tex = readable_texture(e.tw, e.th);
    void* at = nullptr;
    int pitch = 0;
    if (!e.tex || SDL_LockTexture(e.tex, nullptr, &at, &pitch) != 0 || pitch != e.tw * 4) {
      if (e.tex) SDL_DestroyTexture(e.tex);
      return nullptr;
    }
    tint_pixels(from.px, px, colour, a8, static_cast<Uint32*>(at));
    SDL_UnlockTexture(e.tex);
    SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
    e.used = s.frame_no;
    s.xpixels += px;
    return &s.xcache.emplace(key, e).first->second;
  }
  e.tex = SDL_CreateTexture(s.ren, format, SDL_TEXTUREACCESS_TARGET, e.tw, e.th);
  if (!e.tex) return nullptr;
  SDL_Texture* prev = SDL_GetRenderTarget(s.ren);
  SDL_SetRenderTarget(s.ren, e.tex);
  SDL_SetTextureColorMod(t, (colour >> 16) & 255, (colour >> 8) & 255, colour & 255);
  SDL_SetTextureAlphaMod(t, a8);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(s.ren, t, nullptr, nullptr);
  SDL_SetRenderTarget(s.ren, prev);
  SDL_SetTextureColorMod(e.tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(e.tex, 255);
  SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
  e.used = s.frame_no;
  s.xpixels += px;
  return &s.xcache.emplace(key, e).first->second;
}

const XEntry* no_alpha_copy(SDL_Texture* t) {
  return kept_copy({t, 0, 0, 0, 0, 0, 0, 0, 0, 0, kNoAlphaCopy}, t, SDL_PIXELFORMAT_RGB888,
                   c_white, 255);
}

// A draw in a colour or an alpha of its own (text in its colour, a card
// half faded) takes SDL's slowest blending, pixel by pixel. A copy with the
// colour and alpha made in is blended through the fast path instead; making
// it costs less than the slow path, so it is made at the first such draw and
// every frame draws the same pixels, whether the frames before were drawn
// or not.
XKey tinted_key(SDL_Texture* t, uint32_t colour, Uint8 a8) {
  return {t, static_cast<int>(colour & 0xFFFFFF), a8, 0, 0, 0, 0, 0, 0, 0, kTintedCopy};
}
const XEntry* tinted_copy(SDL_Texture* t, uint32_t colour, Uint8 a8) {
  return kept_copy(tinted_key(t, colour, a8), t, kPixelFormat, colour, a8);
}

// Faint draws keep the slow path: their rounding differs from the fast
// one's by a level, which many of them heaped up would show.
bool tinted(uint32_t colour, Uint8 a8) {
  return S().blend == Blend::Normal && ((colour & 0xFFFFFF) != c_white || a8 < 255) && a8 >= 128;
}

XKey xkey(SDL_Texture* t, const SDL_Rect& part, const SDL_FRect& dst, double angle,
          const SDL_FPoint& c, int flip) {
  // The centre only matters to a turn; a picture still settling into its
  // scale moves it by fractions in every frame.
  const bool turn = angle != 0;
  return {t, part.x, part.y, part.w, part.h, static_cast<int>(dst.w), static_cast<int>(dst.h),
          static_cast<float>(angle), turn ? c.x : 0.f, turn ? c.y : 0.f, flip};
}

// Where a turned picture made here goes: what of it is not transparent,
// turned, with a margin for the turning's own rounding.
bool plan_turning(const XKey& key, const Pixels& src, SDL_Rect& lit, XEntry& e) {
  const SDL_Rect part{key.sx, key.sy, key.sw, key.sh};
  lit = sampled_part(src, part);
  if (lit.w <= 0 || lit.h <= 0) return false;
  const auto b = turned_bounds(lit, part, key.w, key.h, key.angle, {key.cx, key.cy}, key.flip);
  e.ox = 2 - static_cast<int>(std::floor(b[0]));
  e.oy = 2 - static_cast<int>(std::floor(b[1]));
  e.tw = static_cast<int>(std::ceil(b[2])) + e.ox + 2;
  e.th = static_cast<int>(std::ceil(b[3])) + e.oy + 2;
  // A large one rounded up, so the slightly larger turnings that follow as
  // a page settles fit the same textures.
  if (static_cast<size_t>(e.tw) * e.th >= kLargePicture) {
    e.tw = (e.tw + 63) / 64 * 64;
    e.th = (e.th + 63) / 64 * 64;
  }
  return static_cast<size_t>(e.tw) * e.th <= kTransformCachePixels / 2;
}

void scale_smooth(const Uint32* src, int stride, int w, int h, double kx, double ky, Uint8* out,
                  int pitch, int out_w, int out_h, Uint8 a8, SDL_Rect win = {0, 0, 0, 0});

// The part of src a turning names, scaled to its drawn size as SDL scales.
Pixels scaled_part(const Pixels& src, const XKey& key) {
  Pixels p;
  p.w = key.w;
  p.h = key.h;
  p.own.resize(static_cast<size_t>(p.w) * p.h);
  p.px = p.own.data();
  scale_smooth(src.px + static_cast<size_t>(key.sy) * src.w + key.sx, src.w, key.sw, key.sh,
               key.w / double(key.sw), key.h / double(key.sh), reinterpret_cast<Uint8*>(p.own.data()),
               p.w * 4, p.w, p.h, 255);
  p.lit = lit_bounds(p);
  return p;
}

// Buffers large turnings were made in, for the next ones: freeing and
// mapping a few megabytes each time a page steps costs the frame more than
// the turning.
std::mutex& turn_buffers_lock() {
  static std::mutex m;
  return m;
}
std::vector<std::vector<Uint32>>& turn_buffers() {
  static std::vector<std::vector<Uint32>> b;
  return b;
}
long g_turn_buffers_used = 0;  // the frame one was last given back in
void give_back(std::vector<Uint32>&& px) {
  if (px.size() < kLargePicture) return;
  std::lock_guard<std::mutex> hold(turn_buffers_lock());
  g_turn_buffers_used = S().frame_no;
  if (turn_buffers().size() < 2) turn_buffers().push_back(std::move(px));
}

// Once nothing large has been turned for a while (the page has settled).
void drop_turn_buffers(long idle_frames) {
  std::lock_guard<std::mutex> hold(turn_buffers_lock());
  if (S().frame_no - g_turn_buffers_used > idle_frames) turn_buffers().clear();
}

std::vector<Uint32> run_turning(const XKey& key, const Pixels& src, const SDL_Rect& lit,
                                const XEntry& e) {
  std::vector<Uint32> out;
  if (static_cast<size_t>(e.tw) * e.th >= kLargePicture) {
    std::lock_guard<std::mutex> hold(turn_buffers_lock());
    if (!turn_buffers().empty()) {
      out = std::move(turn_buffers().back());
      turn_buffers().pop_back();
    }
  }
  turn_picture(src, {key.sx, key.sy, key.sw, key.sh}, lit, key.w, key.h, key.angle,
               {key.cx, key.cy}, key.flip, e.ox, e.oy, e.tw, e.th, out);
  return out;
}

// Turns a picture here for key, planned from its pixels; a small one
// scaled too (a line of text) is scaled first and turned after, as SDL
// does: one sampling of both would draw its fine strokes crisper than SDL
// draws them. Not placed when nothing of it shows.
Turned turn_planned(const XKey& key, const Pixels& src, bool scale_first) {
  Turned t;
  XKey as = key;
  Pixels scaled;
  if (scale_first && (key.w != key.sw || key.h != key.sh)) {
    scaled = scaled_part(src, key);
    as.sx = as.sy = 0;
    as.sw = key.w;
    as.sh = key.h;
  }
  const Pixels& from = scaled.px ? scaled : src;
  SDL_Rect lit;
  if (!plan_turning(as, from, lit, t.at)) return t;
  // A line's size rounded up too, so its turning at the next step of a
  // settling page takes the texture of this one.
  if (scale_first) {
    t.at.tw = (t.at.tw + 15) / 16 * 16;
    t.at.th = (t.at.th + 15) / 16 * 16;
    t.at.reusable = t.at.line = true;
  }
  t.placed = true;
  t.px = run_turning(as, from, lit, t.at);
  return t;
}

// A texture of w×h for pixels made here: one a dropped copy left, or new.
// For a scaled copy (`faded`), the smallest of those left by scaled copies
// that holds w×h and is at most twice its area will do, and w, h become its
// size.
SDL_Texture* spare_texture(int& w, int& h, bool faded = false) {
  State& s = S();
  auto best = s.spares.end();
  for (auto it = s.spares.begin(); it != s.spares.end(); ++it) {
    if (it->faded != faded) continue;
    if (it->w == w && it->h == h) {
      best = it;
      break;
    }
    const long area = static_cast<long>(it->w) * it->h;
    if (faded && it->w >= w && it->h >= h && area <= 2L * w * h &&
        (best == s.spares.end() || area < static_cast<long>(best->w) * best->h))
      best = it;
  }
  if (best == s.spares.end()) return readable_texture(w, h);
  SDL_Texture* t = best->tex;
  w = best->w;
  h = best->h;
  s.spares.erase(best);
  return t;
}

const XEntry* keep_turned(const XKey& key, XEntry e, const std::vector<Uint32>& px) {
  State& s = S();
  const size_t n = static_cast<size_t>(e.tw) * e.th;
  if (px.size() != n || !xcache_make_room(n)) return nullptr;
  int w = e.tw, h = e.th;
  e.tex = spare_texture(w, h);
  if (!e.tex) return nullptr;
  e.reusable = e.reusable || n >= kLargePicture;
  SDL_UpdateTexture(e.tex, nullptr, px.data(), e.tw * 4);
  SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeNearest);
  e.used = s.frame_no;
  s.xpixels += n;
  return &s.xcache.emplace(key, e).first->second;
}

struct TurnHold {
  std::mutex m;
  std::condition_variable cv;
  bool held = false;
};
TurnHold& turn_hold() {
  static TurnHold h;
  return h;
}

// Starts turning a picture on another thread for a draw still to come.
void xcache_prepare(const XKey& key, SDL_Texture* t) {
  State& s = S();
  if (key.w <= 0 || key.h <= 0 || key.angle == 0 || s.xcache.count(key) || s.pending.count(key) ||
      s.pending.size() >= 4)
    return;
  std::shared_ptr<const Pixels> src = read_texture(t);
  if (!src) return;
  State::Pending p;
  SDL_Rect lit;
  if (!plan_turning(key, *src, lit, p.e)) return;
  // A small one is for the next frame alone (a wheel easing round).
  p.e.passing = static_cast<size_t>(key.w) * key.h < kLargePicture;
  p.started = s.frame_no;
  p.px = std::async(std::launch::async, [key, src, lit, e = p.e] {
    {
      TurnHold& h = turn_hold();
      std::unique_lock<std::mutex> lock(h.m);
      h.cv.wait_for(lock, std::chrono::seconds(2), [&] { return !h.held; });
    }
    Turned t;
    t.px = run_turning(key, *src, lit, e);
    // A large page drawn plainly is copied where it is opaque: its runs are
    // found here, away from the frame.
    if (t.px.size() >= kLargePicture) {
      Pixels made;
      made.w = e.tw;
      made.h = e.th;
      made.px = t.px.data();
      t.runs = find_runs(made);
    }
    return t;
  });
  s.pending.emplace(key, std::move(p));
}

// Starts turning a line of text (its tinted copy t) on another thread for
// a draw still to come: a settling page's lines at its next step, the line
// being typed with its next letter.
constexpr size_t kLinesAhead = 16;
void xcache_prepare_line(const XKey& key, SDL_Texture* t) {
  State& s = S();
  if (key.w <= 0 || key.h <= 0 || key.angle == 0 || s.xcache.count(key) || s.pending.count(key) ||
      s.pending.size() >= kLinesAhead)
    return;
  std::shared_ptr<const Pixels> src = read_texture(t);
  if (!src) return;
  State::Pending p;
  p.started = s.frame_no;
  p.px = std::async(std::launch::async, [key, src] { return turn_planned(key, *src, true); });
  s.pending.emplace(key, std::move(p));
  ++s.lines_ahead;
}

// The cached picture for the draw, made when the same draw was asked for in
// the frame before too (a picture whose scale moves every frame is never
// cached), or turned ahead; null when it should be drawn directly.
const XEntry* xcache_get(SDL_Texture* t, const SDL_Rect& part, const SDL_FRect& dst, double angle,
                         const SDL_FPoint& c, int flip, bool at_once, bool turn_small = false) {
  State& s = S();
  const XKey key = xkey(t, part, dst, angle, c, flip);
  if (key.w <= 0 || key.h <= 0) return nullptr;
  auto it = s.xcache.find(key);
  if (it != s.xcache.end()) {
    if (it->second.used < s.frame_no) it->second.passing = false;
    it->second.used = s.frame_no;
    return &it->second;
  }
  auto pend = s.pending.find(key);
  // A small one still being made (its thread held up on a loaded machine)
  // is turned here as if never asked: waiting would cost the frame more.
  if (pend != s.pending.end() && pend->second.e.passing &&
      pend->second.px.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    ++s.turned_late;
    pending_erase(pend);
    pend = s.pending.end();
  }
  if (pend != s.pending.end()) {
    Turned made = pend->second.px.get();
    const XEntry e = made.placed ? made.at : pend->second.e;
    s.pending.erase(pend);
    const XEntry* kept = keep_turned(key, e, made.px);
    give_back(std::move(made.px));
    if (kept && made.runs) picture_runs()[kept->tex] = made.runs;
    if (kept) {
      ++s.turned_ahead_used;
      return kept;
    }
  }
  // A turned picture but a small one is turned here at once, in every
  // frame alike: SDL's own turning, through temporary surfaces, costs
  // several times more. A large one is kept, as it seldom turns every
  // frame; another, which may (a wheel easing round, a new angle each
  // frame), is kept only if drawn the same way again in the next frame.
  // One only scaled waits for a second frame, as a zoom changes its size
  // every frame.
  const size_t area = static_cast<size_t>(key.w) * key.h;
  const bool large = area >= kLargePicture && angle != 0;
  // A renderer drawing into the window turns a picture itself far cheaper
  // than a new texture made every frame.
  const bool turn_here =
      angle != 0 && (large || (s.own && !s.direct && (area >= kTurnHereArea || turn_small)));
  auto seen = s.xseen.find(key);
  const bool again = seen != s.xseen.end() && seen->second >= s.frame_no - 1;
  if (!turn_here && !at_once && !again) {
    s.xseen[key] = s.frame_no;
    return nullptr;
  }
  if (seen != s.xseen.end()) s.xseen.erase(seen);
  if (turn_here) {
    if (std::shared_ptr<const Pixels> src = read_texture(t)) {
      Turned made = turn_planned(key, *src, turn_small && !large);
      if (!made.placed) return nullptr;
      made.at.passing = !large && !turn_small;
      const XEntry* kept = keep_turned(key, made.at, made.px);
      give_back(std::move(made.px));
      return kept;
    }
  }
  // The turned rectangle's bounds around its centre, with a margin for the
  // turning's own rounding.
  double minx = 0, miny = 0, maxx = key.w, maxy = key.h;
  if (angle != 0) {
    const double r = angle * M_PI / 180, ca = std::cos(r), sa = std::sin(r);
    minx = miny = 1e9;
    maxx = maxy = -1e9;
    for (double px : {0.0, double(key.w)})
      for (double py : {0.0, double(key.h)}) {
        const double dx = px - c.x, dy = py - c.y;
        const double qx = c.x + dx * ca - dy * sa, qy = c.y + dx * sa + dy * ca;
        minx = std::min(minx, qx);
        maxx = std::max(maxx, qx);
        miny = std::min(miny, qy);
        maxy = std::max(maxy, qy);
      }
  }
  XEntry e;
  e.ox = static_cast<int>(std::ceil(-minx)) + 2;
  e.oy = static_cast<int>(std::ceil(-miny)) + 2;
  e.tw = static_cast<int>(std::ceil(maxx)) + e.ox + 2;
  e.th = static_cast<int>(std::ceil(maxy)) + e.oy + 2;
  const size_t px = static_cast<size_t>(e.tw) * e.th;
  if (!xcache_make_room(px)) return nullptr;
  e.layer_piece = K().on != 0;
  // A piece of a layer only scaled, smoothly (a window's panel and cells,
  // made at once when it opens): scaled here in SDL's steps, two levels off at
  // most, straight into the copy's pixels and on a few threads when large,
  // where SDL scales it through a target of its own several times slower.
  // The layer is all that shows it, so no frame shows SDL's scaling before.
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  if (e.layer_piece && angle == 0 && flip == 0 && s.own && s.soft && s.lend && !s.direct &&
      SDL_GetTextureScaleMode(t, &mode) == 0 && mode != SDL_ScaleModeNearest) {
    if (std::shared_ptr<const Pixels> src = read_texture(t)) {
      // Scaled ahead (the window's panel), with its texture's memory.
      PieceAhead::Made ahead;
      auto& pieces = pieces_ahead();
      const bool whole = part.x == 0 && part.y == 0 && part.w == src->w && part.h == src->h;
      for (auto p = pieces.begin(); p != pieces.end(); ++p)
        if (whole && p->t == t && p->w == key.w && p->h == key.h) {
          ahead = p->job.get();
          pieces.erase(p);
          break;
        }
      if (ahead.block) texture_memory::offer(ahead.block, static_cast<size_t>(e.tw) * e.th * 4);
      e.tex = readable_texture(e.tw, e.th);
      if (ahead.block) texture_memory::withdraw();
      void* out = nullptr;
      int pitch = 0;
      if (e.tex && SDL_LockTexture(e.tex, nullptr, &out, &pitch) == 0) {
        // Clear around the scaled picture, which fills the rest.
        for (int y = 0; y < e.th; ++y) {
          Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out) + static_cast<size_t>(y) * pitch);
          const bool beside = y >= e.oy && y < e.oy + key.h;
          std::fill(row, row + (beside ? e.ox : e.tw), 0u);
          if (beside) std::fill(row + e.ox + key.w, row + e.tw, 0u);
        }
        Uint8* at = static_cast<Uint8*>(out) + static_cast<size_t>(e.oy) * pitch + e.ox * 4;
        if (ahead.px) {
          for (int y = 0; y < key.h; ++y)
            std::memcpy(at + static_cast<size_t>(y) * pitch, ahead.px + static_cast<size_t>(y) * key.w,
                        static_cast<size_t>(key.w) * 4);
          ++g_pieces_ahead_taken;
        } else {
          scale_smooth(src->px + static_cast<size_t>(part.y) * src->w + part.x, src->w, part.w, part.h,
                       key.w / double(part.w), key.h / double(part.h), at, pitch, key.w, key.h, 255);
        }
        texture_memory::release(ahead.px);
        SDL_UnlockTexture(e.tex);
        SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeNearest);
        e.used = s.frame_no;
        s.xpixels += px;
        return &s.xcache.emplace(key, e).first->second;
      }
      if (e.tex) SDL_DestroyTexture(e.tex);
      e.tex = nullptr;
    }
  }
  e.tex = make_target(e.tw, e.th);
  if (!e.tex) return nullptr;
  SDL_Texture* prev = SDL_GetRenderTarget(s.ren);
  SDL_SetRenderTarget(s.ren, e.tex);
  SDL_SetRenderDrawBlendMode(s.ren, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.ren, 0, 0, 0, 0);
  SDL_RenderClear(s.ren);
  // Copied, not blended, so the target holds the very pixels SDL turns or
  // scales a picture into before it blends them.
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  const SDL_Rect at{e.ox, e.oy, key.w, key.h};
  const SDL_FRect fat{float(at.x), float(at.y), float(at.w), float(at.h)};
  if (angle == 0 && flip == 0)
    SDL_RenderCopyF(s.ren, t, &part, &fat);
  else
    SDL_RenderCopyExF(s.ren, t, &part, &fat, angle, &c, static_cast<SDL_RendererFlip>(flip));
  SDL_SetRenderTarget(s.ren, prev);
  SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
  // Only ever copied one to one onto whole pixels, which needs no filter.
  SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeNearest);
  e.used = s.frame_no;
  s.xpixels += px;
  return &s.xcache.emplace(key, e).first->second;
}

void free_textures(Sprite& sp) {
  for (auto* list : {&sp.tex, &sp.flat}) {
    for (SDL_Texture*& t : *list)
      if (t) {
        xcache_drop(t);
        SDL_DestroyTexture(t);
        t = nullptr;
      }
  }
  sp.flat.clear();
  S().picture_bytes -= std::min(S().picture_bytes, sp.bytes);
  sp.bytes = 0;
}

// One frame's picture; loaded again when next drawn.
void free_frame(Sprite& sp, int f) {
  SDL_Texture*& t = sp.tex[f];
  const size_t b = texture_bytes(t);
  destroy_picture(t);
  t = nullptr;
  sp.bytes -= std::min(sp.bytes, b);
  S().picture_bytes -= std::min(S().picture_bytes, b);
}

// Frees the pictures asked for longest ago, from files only, until the
// loaded ones are well inside the budget.
void keep_picture_budget() {
  State& s = S();
  // Pictures uploaded ahead that no room asked for.
  for (auto it = s.staged.begin(); it != s.staged.end();) {
    if (s.frame_no - it->second.made > kStagedKeepFrames) {
      s.picture_bytes -= std::min(s.picture_bytes, texture_bytes(it->second.tex));
      destroy_picture(it->second.tex);
      it = s.staged.erase(it);
    } else {
      ++it;
    }
  }
  if (s.picture_bytes <= kPictureBudget) return;
  // What was drawn or made ready lately stays, over the budget if need be:
  // the room being left and the one a fade leads to.
  struct Old {
    long when;
    Sprite* sp;
    std::string staged;
    int frame = -1;  // of sp alone
  };
  std::vector<Old> old;
  // Made ready ahead (a room's pictures while the screen before it shows):
  // kept as long as those staged are.
  for (auto& [n, sp] : s.sprites) {
    if (sp.bytes == 0 || sp.paths.empty() || sp.placeholder || sp.resident) continue;
    if (s.frame_no - sp.used > kPictureKeepFrames && s.frame_no - sp.readied > kReadyKeepFrames) {
      old.push_back({sp.used, &sp, {}});
      continue;
    }
    for (size_t f = 0; f < sp.tex.size() && sp.tex.size() > 1; ++f)
      if (sp.tex[f] && f < sp.frame_used.size() && s.frame_no - sp.frame_used[f] > kFrameKeepFrames)
        old.push_back({sp.frame_used[f], &sp, {}, static_cast<int>(f)});
  }
  // Made ready ahead: kept through the fade for the room or film that asked.
  for (auto& [path, st] : s.staged)
    if (s.frame_no - st.made > (st.left ? kPictureKeepFrames : kReadyKeepFrames))
      old.push_back({st.made, nullptr, path});
  std::sort(old.begin(), old.end(), [](const Old& a, const Old& b) { return a.when < b.when; });
  for (Old& o : old) {
    if (s.picture_bytes <= kPictureBudget * 3 / 4) break;
    if (o.sp && o.frame >= 0) {
      free_frame(*o.sp, o.frame);
    } else if (o.sp) {
      free_textures(*o.sp);
    } else if (SDL_Texture* t = take_staged(o.staged)) {
      destroy_picture(t);
    }
  }
}

bool inside_target(const SDL_FRect& d) {
  return d.x >= 0 && d.y >= 0 && d.x + d.w <= S().target_w && d.y + d.h <= S().target_h;
}

// Where a draw lands in the target, by the engine's origin, scale and
// rotation rules, in SDL's terms.
struct Placing {
  SDL_Rect part;
  SDL_FRect dst;
  SDL_FPoint c;
  int flip;
  double sdl_angle;
  bool turned, scaled;
};

Placing place(SDL_Texture* t, const SDL_Rect* src, int sw, int sh, int ox, int oy, double x,
              double y, double xs, double ys, double angle) {
  Placing p;
  p.turned = std::fmod(angle, 360.0) != 0 || xs < 0 || ys < 0;
  double kx = S().tf.kx, ky = S().tf.ky;
  double w = sw * std::fabs(xs) * kx, h = sh * std::fabs(ys) * ky;
  double ax = (xs < 0 ? (sw - ox) : ox) * std::fabs(xs) * kx;
  double ay = (ys < 0 ? (sh - oy) : oy) * std::fabs(ys) * ky;
  p.dst = {static_cast<float>(tx(x) - ax), static_cast<float>(ty(y) - ay), static_cast<float>(w),
           static_cast<float>(h)};
  p.part = {0, 0, sw, sh};
  if (src) {
    p.part = *src;
  } else {
    SDL_QueryTexture(t, nullptr, nullptr, &p.part.w, &p.part.h);
  }
  p.scaled = p.part.w != static_cast<int>(p.dst.w) || p.part.h != static_cast<int>(p.dst.h);
  p.c = {static_cast<float>(ax), static_cast<float>(ay)};
  p.flip = (xs < 0 ? SDL_FLIP_HORIZONTAL : 0) | (ys < 0 ? SDL_FLIP_VERTICAL : 0);
  p.sdl_angle = p.turned ? -angle : 0;
  return p;
}

// Drawing straight into a window that is not at design size, each draw is
// scaled there by the renderer.
bool window_scaled() {
  const State& s = S();
  return s.direct && !s.current_target && s.wk != 1;
}

// Where a draw lands in window pixels: corners rounded each, so pictures
// side by side meet without a gap. False when it covers none.
bool window_place(const SDL_FRect& dst, const SDL_FPoint& c, SDL_FRect& wdst, SDL_FPoint& wc) {
  const double k = S().wk;
  const long x0 = std::lround(dst.x * k), y0 = std::lround(dst.y * k);
  const long x1 = std::lround((dst.x + dst.w) * k), y1 = std::lround((dst.y + dst.h) * k);
  if (x1 <= x0 || y1 <= y0) return false;
  wdst = {float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
  wc = {static_cast<float>(c.x * k), static_cast<float>(c.y * k)};
  return true;
}

void copy_around(SDL_Texture* t, const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& inside,
                 bool hidden = false);

bool same_rect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The window pixels, within a picture drawn at, which its opaque box fills
// whatever the smooth scaling did at the box's edges; empty when none.
SDL_Rect window_box(SDL_Texture* t, const SDL_Rect& part, const SDL_Rect& at) {
  const SDL_Rect box = opaque_box(t);
  const int bx0 = std::max(box.x, part.x) - part.x, bx1 = std::min(box.x + box.w, part.x + part.w) - part.x;
  const int by0 = std::max(box.y, part.y) - part.y, by1 = std::min(box.y + box.h, part.y + part.h) - part.y;
  const double kx = at.w / double(part.w), ky = at.h / double(part.h);
  const int x0 = static_cast<int>(std::ceil((bx0 + 1) * kx)) + 1;
  const int x1 = static_cast<int>(std::floor((bx1 - 1) * kx)) - 1;
  const int y0 = static_cast<int>(std::ceil((by0 + 1) * ky)) + 1;
  const int y1 = static_cast<int>(std::floor((by1 - 1) * ky)) - 1;
  if (box.w <= 0 || x1 - x0 < 8 || y1 - y0 < 8) return {0, 0, 0, 0};
  return {at.x + x0, at.y + y0, x1 - x0, y1 - y0};
}

// A sprite picture drawn into such a window is scaled (and turned) to window
// pixels once and its copy placed on whole window pixels: for the renderer a
// plain copy instead of a filtered one. False when it is to be drawn as is.
bool blit_window(SDL_Texture* t, const SDL_Rect& part, const SDL_FRect& dst, double angle,
                 SDL_FPoint c, int flip, uint32_t colour, double alpha, bool copy) {
  State& s = S();
  const double k = s.wk;
  SDL_FRect wdst;
  SDL_FPoint wc;
  if (!window_place(dst, c, wdst, wc)) return false;
  const long x0 = std::lround(wdst.x), y0 = std::lround(wdst.y);
  const long x1 = x0 + std::lround(wdst.w), y1 = y0 + std::lround(wdst.h);
  const XEntry* e = xcache_get(t, part, wdst, angle, wc, flip, false);
  if (!e) return false;
  SDL_RenderSetScale(s.ren, 1, 1);
  const SDL_Rect at{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
  if (copy) {
    // Opaque and drawn plainly: the inside alone, copied, but for what a
    // picture drawn over it hid in the frame before.
    apply_mods(e->tex, colour, alpha, true);
    const SDL_Rect in{e->ox, e->oy, at.w, at.h};
    const State::Hiding& h = s.hid_last;
    s.ground_now = t;
    s.ground_now_at = at;
    // Only once the same picture hid the same box two frames running: one
    // moving over the ground would have every frame drawn again.
    if (s.leave_out && !s.leaving_out_off && s.redraw && s.hid_again > 0 && h.ground == t &&
        same_rect(h.ground_at, at)) {
      copy_around(e->tex, in, at, {h.box.x - at.x + in.x, h.box.y - at.y + in.y, h.box.w, h.box.h},
                  true);
      s.hole = true;
      s.hole_covered = false;
      s.left_out = static_cast<long>(h.box.w) * h.box.h;
    } else {
      SDL_RenderCopy(s.ren, e->tex, &in, &at);
    }
  } else {
    apply_mods(e->tex, colour, alpha);
    const SDL_Rect whole{int(x0) - e->ox, int(y0) - e->oy, e->tw, e->th};
    // Mostly opaque and drawn plainly: its opaque box copied, the rest
    // blended.
    const bool plain = s.leave_out && angle == 0 && flip == 0 && alpha8(alpha) == 255 &&
                       (colour & 0xFFFFFF) == c_white && s.blend == Blend::Normal &&
                       static_cast<long>(part.w) * part.h >= kScaleHereArea;
    const SDL_Rect box = plain ? window_box(t, part, at) : SDL_Rect{0, 0, 0, 0};
    if (box.w > 0) {
      copy_around(e->tex, {0, 0, e->tw, e->th}, whole,
                  {box.x - whole.x, box.y - whole.y, box.w, box.h});
      const SDL_Rect& g = s.ground_now_at;
      if (s.ground_now && box.x >= g.x && box.y >= g.y && box.x + box.w <= g.x + g.w &&
          box.y + box.h <= g.y + g.h &&
          static_cast<long>(box.w) * box.h > static_cast<long>(s.hid_now.box.w) * s.hid_now.box.h)
        s.hid_now = {s.ground_now, g, t, box};
      if (s.hole && s.hid_last.over == t && same_rect(s.hid_last.box, box)) s.hole_covered = true;
    } else {
      SDL_RenderCopy(s.ren, e->tex, nullptr, &whole);
    }
  }
  SDL_RenderSetScale(s.ren, static_cast<float>(k), static_cast<float>(k));
  return true;
}

// Only the pixels of `win` (all of out_w×out_h when empty) are made.
void scale_smooth(const Uint32* src, int stride, int w, int h, double kx, double ky, Uint8* out,
                  int pitch, int out_w, int out_h, Uint8 a8, SDL_Rect win);
// The same pixels of `win` blended, as SDL blends them, over `under` (the
// frame's pixels under them, win.w a row), on a few threads.
void scale_blend(const Uint32* src, int stride, int w, int h, double kx, double ky, int out_w,
                 int out_h, Uint8 a8, const SDL_Rect& win, Uint32* under);

// The buffer a part of the frame is read into, changed and written back
// from; freed with the other working pictures once nothing uses it.
std::vector<Uint32>& frame_part(size_t n) {
  State& s = S();
  s.low_frame_used = s.frame_no;
  s.low_frame.resize(n);
  return s.low_frame;
}

// Copies src of t to dst, blending only outside `inside` (a box of src
// opaque throughout, which is copied): the same pixels, far fewer blended.
void copy_around(SDL_Texture* t, const SDL_Rect& src, const SDL_Rect& dst, const SDL_Rect& inside,
                 bool hidden) {
  SDL_Renderer* ren = S().ren;
  const int l = inside.x, tp = inside.y, r = inside.x + inside.w, b = inside.y + inside.h;
  if (inside.w <= 0 || inside.h <= 0 || l < src.x || tp < src.y || r > src.x + src.w ||
      b > src.y + src.h || src.w != dst.w || src.h != dst.h) {
    SDL_RenderCopy(ren, t, &src, &dst);
    return;
  }
  const int dx = dst.x - src.x, dy = dst.y - src.y;
  auto part = [&](int x0, int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return;
    const SDL_Rect a{x0, y0, x1 - x0, y1 - y0}, at{x0 + dx, y0 + dy, x1 - x0, y1 - y0};
    SDL_RenderCopy(ren, t, &a, &at);
  };
  part(src.x, src.y, src.x + src.w, tp);
  part(src.x, b, src.x + src.w, src.y + src.h);
  part(src.x, tp, l, b);
  part(r, tp, src.x + src.w, b);
  if (hidden) return;  // something opaque comes over it
  SDL_BlendMode mode;
  SDL_GetTextureBlendMode(t, &mode);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  part(l, tp, r, b);
  SDL_SetTextureBlendMode(t, mode);
}

// The pixels of a picture's part scaled kx, ky times to w×h that its lit
// pixels (lit, in the picture's pixels) reach; around them all is clear.
// Empty when none.
SDL_Rect lit_window(const SDL_Rect& lit, const SDL_Rect& part, double kx, double ky, int w, int h) {
  const int l = std::max(0, static_cast<int>(std::floor((lit.x - 2 - part.x) * kx)) - 1);
  const int t = std::max(0, static_cast<int>(std::floor((lit.y - 2 - part.y) * ky)) - 1);
  const int r = std::min(w, static_cast<int>(std::ceil((lit.x + lit.w + 2 - part.x) * kx)) + 1);
  const int b = std::min(h, static_cast<int>(std::ceil((lit.y + lit.h + 2 - part.y) * ky)) + 1);
  if (r <= l || b <= t) return {0, 0, 0, 0};
  return {l, t, r - l, b - t};
}

// One picture of a stack drawn over the frame: its part's pixels, scaled to
// w×h and placed at x, y; only `win` of the scaled pixels is made.
struct StackPart {
  SDL_Texture* tex;
  std::shared_ptr<const Pixels> src;
  SDL_Rect part;
  int x, y, w, h;
  SDL_Rect win;
  Uint8 a8;
  bool opaque;
  bool flat;  // one to one: copied, or faded as SDL fades a picture without alpha
};
// The parts from `from` on scaled and blended in turn into `out` (the
// frame's fw×fh pixels, holding those before), the first copied; each row
// made as scale_blend makes it.
void blend_stack(const std::vector<StackPart>& parts, Uint32* out, int fw, int fh,
                 size_t from = 0);

// The part of a picture's pixels (rows stride apart) scaled into dst here;
// false when the scratch picture cannot be had. `inside`, in the part's
// pixels, is opaque throughout: what lands within it is copied.
bool scale_here(const Uint32* px, int stride, const SDL_Rect& part, const SDL_FRect& dst, Uint8 a8,
                SDL_Rect inside = {0, 0, 0, 0}, SDL_Rect lit = {0, 0, 0, 0}) {
  State& s = S();
  const int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
  const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
  if (w <= 0 || h <= 0 || part.w <= 0 || part.h <= 0) return false;
  if (!K().scratch || K().scratch_w < w || K().scratch_h < h) {
    if (K().scratch) SDL_DestroyTexture(K().scratch);
    K().scratch_w = std::max({w, K().scratch_w, s.dw});
    K().scratch_h = std::max({h, K().scratch_h, s.dh});
    K().scratch = SDL_CreateTexture(s.ren, kPixelFormat, SDL_TEXTUREACCESS_STREAMING,
                                    K().scratch_w, K().scratch_h);
    if (!K().scratch) return false;
    SDL_SetTextureBlendMode(K().scratch, SDL_BLENDMODE_BLEND);
  }
  const SDL_Rect area{0, 0, w, h};
  const double kx = double(w) / part.w, ky = double(h) / part.h;
  // Scaled, the box keeps its opacity a pixel in from its edges, where
  // smooth scaling reaches no pixel outside it.
  SDL_Rect in{0, 0, 0, 0};
  if (a8 == 255 && inside.w > 0 && inside.h > 0) {
    const int l = static_cast<int>(std::ceil((inside.x - part.x) * kx)) + 1;
    const int t = static_cast<int>(std::ceil((inside.y - part.y) * ky)) + 1;
    const int r = static_cast<int>(std::floor((inside.x + inside.w - part.x) * kx)) - 1;
    const int b = static_cast<int>(std::floor((inside.y + inside.h - part.y) * ky)) - 1;
    if (l >= 0 && t >= 0 && r <= w && b <= h && r > l && b > t) in = {l, t, r - l, b - t};
  }
  // Only what the picture's lit pixels reach is scaled and blended (a
  // film's still showing one door): around it the scaled copy would be
  // clear throughout.
  SDL_Rect win = area;
  if (in.w == 0 && lit.w > 0 && lit.h > 0) {
    win = lit_window(lit, part, kx, ky, w, h);
    if (win.w <= 0) return true;
  }
  // Over the frame, a picture blended throughout is blended as it is
  // scaled, on a few threads, into the frame's pixels read back: SDL's
  // blend of the scaled copy would cost more than the scaling.
  const SDL_Rect under{x + win.x, y + win.y, win.w, win.h};
  if (in.w == 0 && (w != part.w || h != part.h) && s.own && !s.direct && !s.low_on && !s.bright_on &&
      s.blend == Blend::Normal && s.current_target == s.frame && under.x >= 0 && under.y >= 0 &&
      under.x + under.w <= s.target_w && under.y + under.h <= s.target_h) {
    std::vector<Uint32>& frame = frame_part(static_cast<size_t>(under.w) * under.h);
    if (SDL_RenderReadPixels(s.ren, &under, kPixelFormat, frame.data(), under.w * 4) == 0) {
      const Uint32* from = &px[static_cast<size_t>(part.y) * stride + part.x];
      scale_blend(from, stride, part.w, part.h, kx, ky, w, h, a8, win, frame.data());
      if (SDL_UpdateTexture(s.frame, &under, frame.data(), under.w * 4) == 0) return true;
    }
  }
  void* out = nullptr;
  int pitch = 0;
  K().scratch_used = s.frame_no;
  if (SDL_LockTexture(K().scratch, &area, &out, &pitch) != 0) return false;
  const Uint32* from = &px[static_cast<size_t>(part.y) * stride + part.x];
  if (w == part.w && h == part.h) {
    // Only faded: the alpha scaled, as smooth scaling at one to one does.
    for (int y = win.y; y < win.y + win.h; ++y) {
      const Uint32* r = from + static_cast<size_t>(y) * stride;
      Uint32* o = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out) + static_cast<size_t>(y) * pitch);
      for (int x = win.x; x < win.x + win.w; ++x)
        o[x] = (r[x] & 0xFFFFFF) | (((r[x] >> 24) * a8 / 255) << 24);
    }
  } else {
    scale_smooth(from, stride, part.w, part.h, kx, ky, static_cast<Uint8*>(out), pitch, w, h, a8, win);
  }
  SDL_UnlockTexture(K().scratch);
  if (win.w != w || win.h != h) {
    const SDL_Rect to{x + win.x, y + win.y, win.w, win.h};
    SDL_RenderCopy(s.ren, K().scratch, &win, &to);
    return true;
  }
  copy_around(K().scratch, area, {x, y, w, h}, in);
  return true;
}

// A large picture drawn scaled (and faded) as it settles into place: scaled
// here into a kept scratch picture, its fading folded into its alpha, which
// then takes SDL's fast blend. SDL scales a blended draw through temporary
// surfaces and fades it through its slowest blend. False: draw it as usual.
// An opaque picture (the menu's door zooming in) is opaque throughout its
// part: copied from the scratch, as SDL's scaled copy of it would be.
bool blit_scaled_here(SDL_Texture* t, const SDL_Rect& part, const SDL_FRect& dst, Uint8 a8,
                      bool opaque) {
  const State& s = S();
  // A renderer with its own scaling does it better than this.
  if (!s.own || s.direct || static_cast<long>(dst.w) * static_cast<long>(dst.h) < kScaleHereArea)
    return false;
  const auto src = read_texture(t);
  if (!src || part.x < 0 || part.y < 0 || part.x + part.w > src->w || part.y + part.h > src->h)
    return false;
  return scale_here(src->px, src->w, part, dst, a8, opaque ? part : SDL_Rect{0, 0, 0, 0},
                    opaque ? SDL_Rect{0, 0, 0, 0} : src->lit);
}

// Hands what was blended here into the small layer to the renderer, before
// anything the renderer draws lands in it.
void low_to_renderer() {
  State& s = S();
  if (!s.low_on || !s.low_here) return;
  s.low_here = false;
  if (!s.low_drawn) return;
  SDL_RenderFlush(s.ren);  // the layer's clearing, still queued, goes first
  SDL_UpdateTexture(s.low, nullptr, s.low_pixels.data(), s.low_w * 4);
}

#if defined(__SSE2__)
// The four-pixel loop of the row blends: each pair of pixels widened to
// 16-bit lanes, mixed, packed back; src_or and out_or set bits on the way in
// and out. Returns the first pixel left for the caller's plain loop.
template <class Mix>
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
inline int mix_row4(const Uint32* src, Uint32* dst, int n, __m128i src_or, __m128i out_or, Mix&& mix) {
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sp = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), src_or);
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i lo = mix(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero));
    const __m128i hi = mix(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), out_or));
  }
  return i;
}
#endif

// n pixels of src under a colour (mr, mg, mb) and alpha (ma) blended over
// dst as SDL's blit does it: each channel times its mod / 255, the colour
// times the alpha / 255 (all rounded down), then d·(255 − a) / 255 added.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void blend_row_under(const Uint32* src, Uint32* dst, int n, Uint32 mr, Uint32 mg, Uint32 mb,
                     Uint32 ma) {
  // x / 255 rounded down, exact for any x of 16 bits.
  auto d255 = [](Uint32 x) { return (x * 0x8081u) >> 23; };
  int i = 0;
#if defined(__SSE2__)
  const __m128i full = _mm_set1_epi16(255);
  const __m128i k = _mm_set1_epi16(static_cast<short>(0x8081));
  const __m128i mod = _mm_set_epi16(ma, mr, mg, mb, ma, mr, mg, mb);
  // The colour lanes take the alpha, the alpha lane 255 (so it stays).
  const __m128i colour_lanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  const __m128i alpha_full = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  auto div = [&](__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, k), 7); };
  auto half = [&](__m128i s16, __m128i d16) {
    const __m128i m = div(_mm_mullo_epi16(s16, mod));
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, 0xFF), 0xFF);
    const __m128i c = div(_mm_mullo_epi16(m, _mm_or_si128(_mm_and_si128(a, colour_lanes), alpha_full)));
    return _mm_add_epi16(c, div(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a))));
  };
  i = mix_row4(src, dst, n, _mm_setzero_si128(), _mm_setzero_si128(), half);
#endif
  for (; i < n; ++i) {
    const Uint32 sp = src[i], a = d255((sp >> 24) * ma);
    if (a == 0) continue;
    const Uint32 dp = dst[i], b = 255 - a;
    auto ch = [&](int sh, Uint32 m) {
      const Uint32 c = d255(((sp >> sh) & 255) * m);
      return ((a < 255 ? d255(c * a) : c) + d255(((dp >> sh) & 255) * b)) << sh;
    };
    dst[i] = ((a + d255((dp >> 24) * b)) << 24) | ch(16, mr) | ch(8, mg) | ch(0, mb);
  }
}

// A scaled copy drawn into the small layer at `at` under a colour and
// alpha, blended here into the layer's pixels: SDL blends a draw under a
// colour or alpha pixel by pixel through its slowest path, and a haze is
// many such draws. False when it is not for here.
bool blend_into_low(SDL_Texture* t, const SDL_Rect& at, uint32_t colour, Uint8 a8) {
  State& s = S();
  if (!s.low_on || !s.low_here || s.blend != Blend::Normal) return false;
  const std::shared_ptr<const Pixels> p = read_texture(t);
  if (!p || p->w != at.w || p->h != at.h) return false;
  s.low_drawn = true;
  const int x0 = std::max(at.x + p->lit.x, 0), x1 = std::min(at.x + p->lit.x + p->lit.w, s.low_w);
  const int y0 = std::max(at.y + p->lit.y, 0), y1 = std::min(at.y + p->lit.y + p->lit.h, s.low_h);
  for (int y = y0; y < y1; ++y)
    blend_row_under(p->px + static_cast<size_t>(y - at.y) * p->w + (x0 - at.x),
                    &s.low_pixels[static_cast<size_t>(y) * s.low_w + x0], x1 - x0,
                    (colour >> 16) & 255, (colour >> 8) & 255, colour & 255, a8);
  return true;
}

// A line of text tinted and turned (turned again at each step of a
// settling page) is turned here from a copy of it tinted once: each turning
// is then the line drawn, with no tinting of its own. Its glyphs are white,
// so tinting before turning gives the same pixels, but at its clear edge.
bool tints_before_turning(const Placing& p, bool text) {
  const State& s = S();
  return text && p.turned && s.own && !s.direct;
}

// A turned or scaled draw's copy, and with a tint the copy that shows it
// tinted (the copy itself when it was turned from a tinted picture); made
// now if need be. `was_there` when nothing had to be made.
struct Transformed {
  const XEntry* e = nullptr;
  const XEntry* shown = nullptr;
  bool was_there = false;
};
Transformed transformed(SDL_Texture* t, const Placing& p, uint32_t colour, Uint8 a8, bool tint,
                        bool at_once, bool text) {
  State& s = S();
  Transformed m;
  if (tint && tints_before_turning(p, text)) {
    auto k = s.xcache.find(tinted_key(t, colour, a8));
    m.was_there = k != s.xcache.end() &&
                  s.xcache.count(xkey(k->second.tex, p.part, p.dst, p.sdl_angle, p.c, p.flip));
    if (const XEntry* from = tinted_copy(t, colour, a8)) {
      m.e = m.shown = xcache_get(from->tex, p.part, p.dst, p.sdl_angle, p.c, p.flip, true, true);
      if (m.e) return m;
    }
  }
  const XKey key = xkey(t, p.part, p.dst, p.sdl_angle, p.c, p.flip);
  auto e = s.xcache.find(key);
  m.was_there = e != s.xcache.end() && (!tint || s.xcache.count(tinted_key(e->second.tex, colour, a8)));
  m.e = xcache_get(t, p.part, p.dst, p.sdl_angle, p.c, p.flip, at_once);
  m.shown = m.e && tint ? tinted_copy(m.e->tex, colour, a8) : nullptr;
  return m;
}

// A large picture drawn scaled, not opaque or faded (a card zooming in,
// half clear when locked): SDL scales it into a copy, which is then
// tinted, two new pictures in every frame of the zoom. Here its copy is scaled with the fading folded
// into its alpha, in one pass, the same sums (the fade of a scaled pixel,
// rounded down); made on another thread when asked for a frame ahead
// (prepare_sprite_ext), and kept as long as it is drawn the same size.
// Tinted, it is tinted after, as SDL's modulated copy of the scaled one.

bool fades_here(SDL_Texture* t, const Placing& p, uint32_t colour, Uint8 a8) {
  const State& s = S();
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  // One near the screen's size is scaled and blended into the frame's
  // pixels instead (blit_scaled_here): a copy of it would cost more.
  // A small one keeps SDL's scaling to the level (its copy is tinted in
  // place, tint_here). One cut at the target's edge is scaled as cut
  // (crop_to_target).
  const long area = static_cast<long>(p.dst.w) * static_cast<long>(p.dst.h);
  return s.own && s.soft && s.lend && !s.direct && !s.low_on && !s.bright_on && K().on == 0 &&
         s.current_target == s.frame && s.blend == Blend::Normal && !p.turned && p.scaled &&
         inside_target(p.dst) && area >= kScaleHereArea && area < 2 * static_cast<long>(kLargePicture) &&
         SDL_GetTextureScaleMode(t, &mode) == 0 && mode != SDL_ScaleModeNearest;
}

XKey faded_key(SDL_Texture* t, const Placing& p, uint32_t colour, Uint8 a8) {
  XKey key = xkey(t, p.part, p.dst, 0, p.c, kFadedCopy);
  key.cx = a8;
  key.cy = static_cast<float>(colour & 0xFFFFFF);  // exact: under 2^24
  return key;
}

// The part of src the key names scaled to its size and faded; placed at
// the drawn rectangle's corner. Not placed when the part lies outside src.
Turned fade_scaled(const XKey& key, const Pixels& src, std::vector<Uint32> buf) {
  Turned m;
  m.px = std::move(buf);
  if (key.sx < 0 || key.sy < 0 || key.sx + key.sw > src.w || key.sy + key.sh > src.h) return m;
  m.px.resize(static_cast<size_t>(key.w) * key.h);
  scale_smooth(src.px + static_cast<size_t>(key.sy) * src.w + key.sx, src.w, key.sw, key.sh,
               key.w / double(key.sw), key.h / double(key.sh), reinterpret_cast<Uint8*>(m.px.data()),
               key.w * 4, key.w, key.h, static_cast<Uint8>(key.cx));
  // Tinted after, as SDL's modulated copy of the scaled one.
  const uint32_t colour = static_cast<uint32_t>(key.cy);
  if (colour != c_white) {
    const Uint32 mr = (colour >> 16) & 255, mg = (colour >> 8) & 255, mb = colour & 255;
    for (Uint32& q : m.px)
      q = (q & 0xFF000000u) | (((q >> 16) & 255) * mr / 255) << 16 | (((q >> 8) & 255) * mg / 255) << 8 |
          ((q & 255) * mb / 255);
  }
  m.placed = true;
  return m;
}

// Buffers faded copies were made in, for the next ones: a zoom makes one
// in every frame.
std::vector<Uint32> faded_buffer() {
  State& s = S();
  s.faded_bufs_used = s.frame_no;
  if (s.faded_bufs.empty()) return {};
  std::vector<Uint32> b = std::move(s.faded_bufs.back());
  s.faded_bufs.pop_back();
  return b;
}

// The copy kept in a texture of its size rounded up, so the textures of a
// zoom's frames serve the next ones; what lies beyond its size is never
// drawn.
const XEntry* keep_faded(const XKey& key, std::vector<Uint32>&& px, bool passing) {
  State& s = S();
  XEntry e;
  e.tw = (key.w + 31) / 32 * 32;
  e.th = (key.h + 31) / 32 * 32;
  e.passing = passing;
  e.reusable = true;
  const XEntry* kept = nullptr;
  const SDL_Rect r{0, 0, key.w, key.h};
  // A zoom's copy of two frames before, larger, serves as well.
  if (px.size() == static_cast<size_t>(key.w) * key.h &&
      xcache_make_room(static_cast<size_t>(e.tw) * e.th * 2) &&
      (e.tex = spare_texture(e.tw, e.th, true)) != nullptr) {
    const size_t n = static_cast<size_t>(e.tw) * e.th;
    SDL_UpdateTexture(e.tex, &r, px.data(), key.w * 4);
    SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeNearest);
    e.used = s.frame_no;
    s.xpixels += n;
    kept = &s.xcache.emplace(key, e).first->second;
  }
  if (s.faded_bufs.size() < 4) s.faded_bufs.push_back(std::move(px));
  return kept;
}

void faded_prepare(SDL_Texture* t, const Placing& p, uint32_t colour, Uint8 a8) {
  State& s = S();
  const XKey key = faded_key(t, p, colour, a8);
  if (!s.ahead || key.w <= 0 || key.h <= 0 || s.xcache.count(key) || s.pending.count(key) ||
      s.pending.size() >= 8)
    return;
  std::shared_ptr<const Pixels> src = read_texture(t);
  if (!src) return;
  State::Pending m;
  m.e.tw = key.w;
  m.e.th = key.h;
  m.e.passing = true;
  m.started = s.frame_no;
  m.px = std::async(std::launch::async, [key, src, buf = faded_buffer()]() mutable {
    return fade_scaled(key, *src, std::move(buf));
  });
  s.pending.emplace(key, std::move(m));
}

// `passing`: made for this frame's draw, gone unless the next frame draws
// it the same size (a zoom's); otherwise for draws to come.
const XEntry* faded_copy(SDL_Texture* t, const Placing& p, uint32_t colour, Uint8 a8,
                         bool passing = true) {
  State& s = S();
  const XKey key = faded_key(t, p, colour, a8);
  if (key.w <= 0 || key.h <= 0) return nullptr;
  if (auto it = s.xcache.find(key); it != s.xcache.end()) {
    if (it->second.used < s.frame_no) it->second.passing = false;
    it->second.used = s.frame_no;
    return &it->second;
  }
  Turned made;
  if (auto pend = s.pending.find(key); pend != s.pending.end()) {
    // One not done yet (its thread held up) is made here, not waited for.
    if (pend->second.px.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      made = pend->second.px.get();
      s.pending.erase(pend);
      if (made.placed) ++s.scaled_ahead_used;
    } else {
      ++s.turned_late;
      pending_erase(pend);
    }
  }
  if (!made.placed) {
    std::shared_ptr<const Pixels> src = read_texture(t);
    if (!src) return nullptr;
    made = fade_scaled(key, *src, faded_buffer());
  }
  return made.placed ? keep_faded(key, std::move(made.px), passing) : nullptr;
}

bool fade_here(SDL_Texture* t, const SDL_Rect& part, const SDL_FRect& dst, Uint8 a8);
bool may_tint_here(uint32_t colour, Uint8 a8);
bool tint_here(SDL_Texture* t, const SDL_Rect& part, const SDL_FRect& dst, uint32_t colour, Uint8 a8,
               bool as_copy, bool read = false);

// A large picture clear in most places (a film's still of one door over
// its room) drawn only scaled: scaled here in every frame, only where its
// lit pixels reach (blit_scaled_here). A kept scaled copy of it would be
// blended by SDL throughout, clear pixels and all, costing a zoom's frames
// more than scaling it again.
bool clear_mostly_scaled(SDL_Texture* t, const Placing& p, uint32_t colour, Uint8 a8) {
  const State& s = S();
  if (p.turned || !p.scaled || a8 != 255 || (colour & 0xFFFFFF) != c_white ||
      s.blend != Blend::Normal || !s.own || s.direct || texture_opaque(t) ||
      static_cast<long>(p.dst.w) * static_cast<long>(p.dst.h) < kScaleHereArea)
    return false;
  // Over the frame only: a kept layer made again keeps its pieces' copies.
  if (K().on != 0 || s.current_target != s.frame) return false;
  // Read back once if not lent, as the scaling here reads them anyway.
  const auto src = read_texture(t);
  return src && 2 * static_cast<size_t>(src->lit.w) * src->lit.h < static_cast<size_t>(src->w) * src->h;
}

// Draws a texture region with the engine's origin, scale and rotation rules.
// Sprite pictures (cacheable) may be scaled and turned once for many frames.
void blit(SDL_Texture* t, const SDL_Rect* src, int sw, int sh, int ox, int oy, double x, double y,
          double xs, double ys, double angle, uint32_t colour, double alpha,
          bool cacheable = false, bool text = false) {
  if (!t || xs == 0 || ys == 0) return;
  const Uint8 a8 = alpha8(alpha);
  if (a8 == 0) return;  // every blend mode leaves the target as it was
  Placing p = place(t, src, sw, sh, ox, oy, x, y, xs, ys, angle);
  const bool copy = !p.turned && a8 == 255 && (colour & 0xFFFFFF) == c_white &&
                    S().blend == Blend::Normal && texture_opaque(t);
  apply_mods(t, colour, alpha, copy);
  if (!p.turned && !p.scaled && a8 < 255 && (colour & 0xFFFFFF) == c_white &&
      S().blend == Blend::Normal && S().current_target == S().frame && texture_opaque(t)) {
    if (fade_here(t, p.part, p.dst, a8)) return;
    if (const XEntry* e = no_alpha_copy(t)) {
      SDL_SetTextureAlphaMod(e->tex, a8);
      SDL_RenderCopyF(S().ren, e->tex, &p.part, &p.dst);
      return;
    }
  }
  if (cacheable && window_scaled()) {
    low_to_renderer();
    if (blit_window(t, p.part, p.dst, p.sdl_angle, p.c, p.flip, colour, alpha, copy)) return;
  } else if (cacheable && !copy && fades_here(t, p, colour, a8)) {
    if (const XEntry* e = faded_copy(t, p, colour, a8)) {
      low_to_renderer();
      const SDL_Rect at{static_cast<int>(p.dst.x), static_cast<int>(p.dst.y),
                        static_cast<int>(p.dst.w), static_cast<int>(p.dst.h)};
      const SDL_Rect part{0, 0, at.w, at.h};
      SDL_RenderCopy(S().ren, e->tex, &part, &at);
      return;
    }
  } else if (cacheable && !copy && (p.scaled || p.turned) && !clear_mostly_scaled(t, p, colour, a8)) {
    // A tinted draw is made and kept at once, so its tinted copy is too;
    // not one cut at the target's edge, drawn directly in its first frame.
    const bool tint = tinted(colour, a8) && (p.turned || inside_target(p.dst));
    // A kept layer is made again at the same size when what it holds
    // changes, seldom two frames running: its pieces are kept at once.
    const bool at_once = tint || (K().on != 0 && p.scaled && !p.turned);
    // Scaled under a colour or alpha over the frame, once its scaled copy
    // is kept: that copy is blended in place, with no tinted copy made of it.
    if (!p.turned && may_tint_here(colour, a8))
      if (auto it = S().xcache.find(xkey(t, p.part, p.dst, p.sdl_angle, p.c, p.flip));
          it != S().xcache.end() && !it->second.reusable) {
        XEntry& e = it->second;
        const SDL_FRect at{static_cast<float>(static_cast<int>(p.dst.x) - e.ox),
                           static_cast<float>(static_cast<int>(p.dst.y) - e.oy), static_cast<float>(e.tw),
                           static_cast<float>(e.th)};
        if (tint_here(e.tex, {0, 0, e.tw, e.th}, at, colour, a8, tint, true)) {
          if (e.used < S().frame_no) e.passing = false;
          e.used = S().frame_no;
          return;
        }
      }
    const Transformed m = transformed(t, p, colour, a8, tint, at_once, text);
    if (const XEntry* e = m.e) {
      // SDL places a drawn rectangle at its corner rounded toward zero.
      const SDL_Rect at{static_cast<int>(p.dst.x) - e->ox, static_cast<int>(p.dst.y) - e->oy,
                        e->tw, e->th};
      if (!tint && blend_into_low(e->tex, at, colour, a8)) return;
      low_to_renderer();
      if (const XEntry* k = m.shown) {
        SDL_RenderCopy(S().ren, k->tex, nullptr, &at);
        return;
      }
      apply_mods(e->tex, colour, alpha);
      // A page turned ahead is copied where it is opaque.
      auto runs = picture_runs().find(e->tex);
      if (runs != picture_runs().end() && runs->second && a8 == 255 &&
          (colour & 0xFFFFFF) == c_white && S().blend == Blend::Normal) {
        draw_runs(e->tex, *runs->second, static_cast<float>(at.x), static_cast<float>(at.y));
        return;
      }
      SDL_RenderCopy(S().ren, e->tex, nullptr, &at);
      return;
    }
  }
  low_to_renderer();
  if (!p.turned && !p.scaled && may_tint_here(colour, a8) &&
      tint_here(t, p.part, p.dst, colour, a8, cacheable && tinted(colour, a8)))
    return;
  if (cacheable && !copy && !p.scaled && !p.turned) {
    if (const XEntry* k = tinted(colour, a8) ? tinted_copy(t, colour, a8) : nullptr) {
      SDL_RenderCopyF(S().ren, k->tex, &p.part, &p.dst);
      return;
    }
  }
  if (!p.turned && !p.scaled && !copy && !src && a8 == 255 && (colour & 0xFFFFFF) == c_white &&
      S().blend == Blend::Normal && blit_in_runs(t, p.dst))
    return;
  if (!p.turned) {
    if (p.scaled && !crop_to_target(p.part, p.dst)) return;
    // A renderer drawing into a window scales as it draws.
    if (p.scaled && (colour & 0xFFFFFF) == c_white && S().blend == Blend::Normal &&
        !window_scaled() && blit_scaled_here(t, p.part, p.dst, a8, copy))
      return;
    SDL_RenderCopyF(S().ren, t, &p.part, &p.dst);
    return;
  }
  SDL_RenderCopyExF(S().ren, t, src, &p.dst, p.sdl_angle, &p.c,
                    static_cast<SDL_RendererFlip>(p.flip));
}

}  // namespace

uint32_t merge_colour(uint32_t a, uint32_t b, double t) {
  auto ch = [&](int sh) {
    double va = (a >> sh) & 255, vb = (b >> sh) & 255;
    return static_cast<uint32_t>(std::lround(va + (vb - va) * t)) << sh;
  };
  return ch(16) | ch(8) | ch(0);
}

// ---------------------------------------------------------------- lifetime

static unsigned g_session = 0;

unsigned session() { return g_session; }

// Whether the window's renderer is better shown frames laid on the CPU:
// decided once from a timed copy of a screen's worth of picture (a GPU takes
// a fraction of a millisecond). ONDREL_WINDOW_FRAME chooses without
// measuring, to compare the two: "renderer", "cpu", or "cpu-rgba" (the shown
// picture in OpenGL's byte order whatever the renderer, for tests).
static bool lay_frames_on_cpu(SDL_Renderer* r, const SDL_RendererInfo& info, int w, int h,
                              bool& rgba) {
  const char* forced = SDL_getenv("ONDREL_WINDOW_FRAME");
  const std::string how = forced ? forced : "";
  rgba = how == "cpu-rgba";
  if (how == "cpu" || how == "cpu-rgba" || how == "renderer") {
    const bool cpu = how != "renderer";
    log_info(std::string(cpu ? "frames laid on the CPU and shown as one picture"
                             : "frames drawn by the window's renderer") +
             " (chosen by ONDREL_WINDOW_FRAME)");
    return cpu;
  }
  if (info.flags & SDL_RENDERER_SOFTWARE) return false;  // it lays them so already
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(r, &ow, &oh);
  const double ms = shown_frame::copy_ms(r, w, h, ow, oh);
  const bool cpu = ms > shown_frame::kSlowCopyMs;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s (a screen's copy by the window's renderer took %.2f ms)",
                cpu ? "frames laid on the CPU and shown as one picture" : "frames drawn by the window's renderer",
                ms);
  log_info(buf);
  return cpu;
}

bool init(bool headless_mode, int w, int h, const std::string& title) {
  texture_memory::install();
  ++g_session;
  State& s = S();
  s.headless = headless_mode;
  s.dw = w;
  s.dh = h;
  if (headless_mode) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      log_error(std::string("video start failed: ") + SDL_GetError());
      return false;
    }
    s.sdl_started = true;
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  Uint32 flags = headless_mode ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  // A headless window is never shown, and its picture, which SDL's software
  // renderer keeps beside the frame, would hold a frame's worth for nothing.
  int ww = headless_mode ? 1 : std::min(w, 1280), wh = headless_mode ? 1 : std::min(h, 720);
  s.win = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                           flags);
  if (!s.win) {
    log_error(std::string("window failed: ") + SDL_GetError());
    return false;
  }
  Uint32 rflags = SDL_RENDERER_TARGETTEXTURE |
                  (headless_mode ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_PRESENTVSYNC);
  s.ren = SDL_CreateRenderer(s.win, -1, rflags);
  if (!s.ren) s.ren = SDL_CreateRenderer(s.win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (!s.ren) {
    log_error(std::string("renderer failed: ") + SDL_GetError());
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(s.ren, &info) == 0)
    log_info(std::string("renderer: ") + (info.name ? info.name : "?") +
             ((info.flags & SDL_RENDERER_ACCELERATED) ? " (accelerated)" : " (software)"));
  bool rgba = false;
  if (!headless_mode && lay_frames_on_cpu(s.ren, info, w, h, rgba)) {
    // The frame is a target of the software renderer; its own canvas is
    // never drawn into.
    s.canvas = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, kPixelFormat);
    SDL_Renderer* cpu = s.canvas ? SDL_CreateSoftwareRenderer(s.canvas) : nullptr;
    if (cpu) {
      s.shown.open(s.ren, rgba);
      s.ren = cpu;
      SDL_GetRendererInfo(s.ren, &info);
    } else {
      log_error(std::string("frames stay with the window's renderer: ") + SDL_GetError());
      SDL_FreeSurface(s.canvas);
      s.canvas = nullptr;
    }
  }
  // SDL's software renderer blits fastest one to one, so it keeps the
  // design-size frame; any other renderer draws straight into the window.
  s.soft = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  s.direct = !headless_mode && !s.soft;
  TA().drawing = std::this_thread::get_id();
  TA().into_textures = s.soft && s.lend;
  s.frame = make_target(w, h);
  if (!s.frame) {
    log_error(std::string("render target failed: ") + SDL_GetError());
    return false;
  }
  fonts::init();
  return true;
}

void shutdown() {
  State& s = S();
  send_held();
  preload::stop();
  serve_texture_asks();
  stack_ahead_drop(nullptr);
  xcache_clear();
  for (auto& [path, st] : s.staged) SDL_DestroyTexture(st.tex);
  s.staged.clear();
  kept_clear();
  fonts::clear_cache();
  for (auto& [n, sp] : s.sprites) {
    for (SDL_Texture* t : sp.tex)
      if (t) SDL_DestroyTexture(t);
    for (SDL_Texture* t : sp.flat)
      if (t) SDL_DestroyTexture(t);
  }
  for (auto& [n, sf] : s.surfaces)
    if (sf.tex) SDL_DestroyTexture(sf.tex);
  s.sprites.clear();
  s.sprite_names.clear();
  s.surfaces.clear();
  if (s.bright) SDL_DestroyTexture(s.bright);
  if (s.low) SDL_DestroyTexture(s.low);
  if (s.low_up) SDL_DestroyTexture(s.low_up);
  for (auto& [c, t] : s.strips) SDL_DestroyTexture(t);
  if (s.frame) SDL_DestroyTexture(s.frame);
  if (s.ren) SDL_DestroyRenderer(s.ren);
  if (s.canvas) SDL_FreeSurface(s.canvas);
  if (SDL_Renderer* win = s.shown.renderer()) {
    s.shown.close();
    SDL_DestroyRenderer(win);
  }
  if (s.win) SDL_DestroyWindow(s.win);
  fonts::shutdown();
  bool started = s.sdl_started;
  s = State{};
  H() = Holding{};
  if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool ready() { return S().ren != nullptr; }
bool headless() { return S().headless; }
SDL_Renderer* renderer() { return S().ren; }
SDL_Window* window() { return S().win; }
SDL_Renderer* window_renderer() { return S().shown.on() ? S().shown.renderer() : S().ren; }
bool frames_shown_as_one_picture() { return S().shown.on(); }
bool draws_into_window() { return S().direct; }

void window_to_design(int wx, int wy, double& gx, double& gy) {
  const State& s = S();
  int ww = 0, wh = 0;
  if (s.win) SDL_GetWindowSize(s.win, &ww, &wh);
  double k = s.placed_k, x = s.placed_x, y = s.placed_y;
  int ow = s.placed_ow, oh = s.placed_oh;
  if (!(k > 0)) {  // nothing shown yet: the window's own size, centred
    ow = ww;
    oh = wh;
    k = s.dw && s.dh ? std::min(ow / double(s.dw), oh / double(s.dh)) : 1;
    if (!(k > 0)) k = 1;
    x = (ow - s.dw * k) / 2;
    y = (oh - s.dh * k) / 2;
  }
  const double px = ww ? double(wx) * ow / ww : wx, py = wh ? double(wy) * oh / wh : wy;
  gx = (px - x) / k;
  gy = (py - y) / k;
}
void set_draws_into_window(bool on) { S().direct = on && S().ren && !S().shown.on(); }
void set_own_drawing(bool on) { S().own = on; }
void set_lay_kept(bool on) { L().on = on; }
long kept_laid() { return L().laid; }
void set_leave_out_hidden(bool on) { S().leave_out = on; }
void set_hold_back(bool on) {
  send_held();
  H().on = on;
}
long frames_laid_with_haze() { return H().fused; }
long frames_laid_with_veil() { return H().veiled; }
long frame_pixels_read() { return S().rows_read; }

void held_out(SDL_Renderer* r, SDL_Texture* t) {
  const Laying& l = L();
  if (l.open && !l.sending && (t == K().acc || SDL_GetRenderTarget(r) == K().acc)) send_laid();
  const Holding& h = H();
  if (!h.waiting() || h.sending) return;
  const State& s = S();
  if (t == s.frame || h.holds(t) || SDL_GetRenderTarget(r) == s.frame) send_held();
}

void held_out(SDL_Texture* t) {
  const Laying& l = L();
  if (l.open && !l.sending && (t == K().acc || l.holds(t))) {
    send_laid();
    SDL_RenderFlush(S().ren);
  }
  const Holding& h = H();
  if (!h.waiting() || h.sending) return;
  if (t != S().frame && !h.holds(t)) return;
  send_held();
  // The change itself is not queued: what was sent is drawn first.
  SDL_RenderFlush(S().ren);
}

bool held_copy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* a, const SDL_FRect* b) {
  if (lay_copy(r, t, a, b)) return true;
  Holding& h = H();
  State& s = S();
  if (!h.open || h.sending || !t || r != s.ren || !frame_plain()) return false;
  SDL_BlendMode mode;
  Uint8 cr, cg, cb, ca;
  SDL_GetTextureBlendMode(t, &mode);
  SDL_GetTextureColorMod(t, &cr, &cg, &cb);
  SDL_GetTextureAlphaMod(t, &ca);
  // Blended under a colour or alpha, as SDL's blit does it (blend_row_under).
  if (mode != SDL_BLENDMODE_BLEND && (mode != SDL_BLENDMODE_NONE || (cr & cg & cb & ca) != 255))
    return false;
  // A picture whose pixels are its own, where the software renderer lends them.
  Uint32 format;
  int access, w, hh;
  if (!s.soft || SDL_QueryTexture(t, &format, &access, &w, &hh) != 0 || format != kPixelFormat ||
      access != SDL_TEXTUREACCESS_STREAMING)
    return false;
  const SDL_Rect src = a ? *a : SDL_Rect{0, 0, w, hh};
  const SDL_FRect dst = b ? *b : SDL_FRect{0, 0, float(s.target_w), float(s.target_h)};
  // On whole pixels, one to one.
  if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > w || src.y + src.h > hh ||
      dst.x != std::floor(dst.x) || dst.y != std::floor(dst.y) || dst.w != src.w || dst.h != src.h)
    return false;
  void* at = nullptr;
  int pitch = 0;
  if (held_calls::LockTextureNow(t, &at, &pitch) != 0) return false;
  SDL_UnlockTexture(t);
  if (pitch != w * 4) return false;
  Held e;
  if (!fill_held(t, src, dst, mode, cr, cg, cb, ca, at, w, SDL_Rect{0, 0, s.target_w, s.target_h}, e))
    return false;
  h.list.push_back(e);
  return true;
}
long ground_left_out() { return S().left_out; }
long frames_drawn_again() { return S().drawn_again; }
void set_pixels_lent(bool on) {
  S().lend = on;
  TA().into_textures = S().soft && on;
}
int design_width() { return S().dw; }
int design_height() { return S().dh; }

// ---------------------------------------------------------------- frame

namespace {

// The design screen's place in the window: as large as fits, centred.
struct Placement {
  double k = 1;
  double x = 0, y = 0;
};
Placement window_placement() {
  const State& s = S();
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(s.shown.on() ? s.shown.renderer() : s.ren, &ow, &oh);
  Placement p;
  p.k = std::min(ow / double(s.dw), oh / double(s.dh));
  if (!(p.k > 0)) p.k = 1;
  p.x = (ow - s.dw * p.k) / 2;
  p.y = (oh - s.dh * p.k) / 2;
  // Only called with the window as the target (SDL's software renderer gives
  // a target's size instead), so this is where the frame is shown.
  State& st = S();
  st.placed_k = p.k;
  st.placed_x = p.x;
  st.placed_y = p.y;
  st.placed_ow = ow;
  st.placed_oh = oh;
  return p;
}

// Clears the window and lets design coordinates land on its placement: the
// renderer scales every draw, and its viewport keeps them off the borders.
void begin_window_frame() {
  State& s = S();
  s.hid_now = {};
  s.ground_now = nullptr;
  s.hole = s.hole_covered = false;
  s.left_out = 0;
  set_target(nullptr);
  SDL_RenderSetViewport(s.ren, nullptr);
  SDL_RenderSetScale(s.ren, 1, 1);
  SDL_SetRenderDrawColor(s.ren, 0, 0, 0, 255);
  SDL_RenderClear(s.ren);
  const Placement p = window_placement();
  s.wk = p.k;
  SDL_RenderSetScale(s.ren, static_cast<float>(p.k), static_cast<float>(p.k));
  const SDL_Rect vp{static_cast<int>(std::lround(p.x / p.k)),
                    static_cast<int>(std::lround(p.y / p.k)), s.dw, s.dh};
  SDL_RenderSetViewport(s.ren, &vp);
}

}  // namespace

namespace {

// Starts the turnings asked for ahead whose pictures have arrived.
void prepare_wanted() {
  State& s = S();
  std::vector<State::Wanted> asked;
  asked.swap(s.wanted);
  for (const State::Wanted& w : asked) {
    Sprite* sp = get_sprite(w.spr);
    if (!sp || s.frame_no - w.asked > kStagedKeepFrames) continue;
    const int n = static_cast<int>(sp->tex.size());
    const int f = n > 0 ? frame_of(w.sub, n) : 0;
    if (n > 0 && !sp->tex[f] && f < static_cast<int>(sp->paths.size()) &&
        picture_ready(sp->paths[f]))
      load_frame(*sp, f);  // decoded already: taken from where it waits
    if (n > 0 && sp->tex[f] && w.pixels)
      read_texture(sp->tex[f]);
    else if (n > 0 && sp->tex[f])
      prepare_sprite_ext(w.spr, w.sub, w.x, w.y, w.xs, w.ys, w.angle);
    else
      s.wanted.push_back(w);
  }
}

}  // namespace

// Full-screen working pictures (the scaling scratch, the low-resolution
// layer) go once their room has not drawn them for a while.
static void release_idle_buffers() {
  State& s = S();
  constexpr long kIdleFrames = 120;
  if (K().scratch && s.frame_no - K().scratch_used > kIdleFrames) {
    SDL_DestroyTexture(K().scratch);
    K().scratch = nullptr;
    K().scratch_w = K().scratch_h = 0;
  }
  // Memory made ahead for a layer never made goes as a spare would.
  auto& memory = K().memory;
  for (auto it = memory.begin(); it != memory.end();)
    if (s.frame_no - it->asked > kSpareFrames) {
      texture_memory::release(it->block.get());
      it = memory.erase(it);
    } else {
      ++it;
    }
  auto& spares = K().spares;
  for (auto it = spares.begin(); it != spares.end();)
    if (s.frame_no - it->second > kSpareFrames) {
      destroy_kept(it->first);
      it = spares.erase(it);
    } else {
      ++it;
    }
  // The layers' target goes once the layers left need under half of it (a
  // window's gone, the eye's ring stays); the next one drawn makes it again
  // as large as it needs, which costs that one little.
  int need_w = 0, need_h = 0;
  for (const auto& [n, k] : K().layers) need_w = std::max(need_w, k.w), need_h = std::max(need_h, k.h);
  for (const auto& sp : spares) need_w = std::max(need_w, sp.first.w), need_h = std::max(need_h, sp.first.h);
  if (K().acc && K().on == 0 && 2L * need_w * need_h < static_cast<long>(K().acc_w) * K().acc_h) {
    SDL_DestroyTexture(K().acc);
    K().acc = nullptr;
    K().acc_w = K().acc_h = 0;
  }
  if (!s.low_frame.empty() && s.frame_no - s.low_frame_used > kIdleFrames)
    std::vector<Uint32>().swap(s.low_frame);
  if (s.frame_no - s.faded_bufs_used > kIdleFrames) s.faded_bufs.clear();
  if (!s.band.empty() && s.frame_no - s.band_used > kIdleFrames) {
    std::vector<Uint32>().swap(s.band);
    std::vector<Uint32>().swap(s.faded_row);
  }
  if (KeptAhead& a = kept_ahead(); !a.job.valid() && s.frame_no - a.used > kIdleFrames &&
                                   (!a.memory.valid() ||
                                    a.memory.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
    if (a.memory.valid()) a.memory.get();
    std::vector<Uint32>().swap(a.px);
    a.made = false;
  }
  stack_ahead_idle(kIdleFrames);
  drop_turn_buffers(kIdleFrames);
  // Half a minute: a window or a remark opened again within it finds its lines.
  fonts::drop_idle_lines(s.frame_no, 1800);
  if (s.low && !s.low_on && s.frame_no - s.low_used > kIdleFrames) {
    SDL_DestroyTexture(s.low);
    if (s.low_up) SDL_DestroyTexture(s.low_up);
    s.low = s.low_up = nullptr;
    s.low_w = s.low_h = s.low_fw = s.low_fh = 0;
    std::vector<Uint32>().swap(s.low_pixels);
  }
}

void begin_frame(const ViewDef& view) {
  State& s = S();
  drop_passing();
  if (++s.frame_no % 60 == 0) {
    xcache_drop(nullptr);
    release_idle_buffers();
  }
  keep_picture_budget();
  upload_ahead();
  s.target_stack.clear();
  s.blend = Blend::Normal;
  s.bright_on = false;
  if (s.direct) {
    begin_window_frame();
  } else {
    set_target(s.frame);
    send_held();
    SDL_SetRenderDrawColor(s.ren, 0, 0, 0, 255);
    Holding& h = H();
    // Held, the clearing goes with the first draw that needs it, or is
    // laid with what comes over it.
    h.open = h.clear = h.on && s.own && s.frame;
    if (!h.clear) SDL_RenderClear(s.ren);
  }
  s.room_tf.ox = view.x;
  s.room_tf.oy = view.y;
  s.room_tf.kx = view.w > 0 ? s.dw / view.w : 1;
  s.room_tf.ky = view.h > 0 ? s.dh / view.h : 1;
  s.tf = s.room_tf;
  prepare_wanted();
}

void begin_gui() {
  State& s = S();
  if (s.bright_on) brightness_end();
  while (!s.target_stack.empty()) surface_reset_target();
  set_target(frame_target());
  s.tf = Transform{};
  s.blend = Blend::Normal;
}

void end_frame() {
  State& s = S();
  send_held();
  while (!s.target_stack.empty()) surface_reset_target();
  s.tf = s.room_tf;
  if (s.hole && !s.hole_covered && s.redraw && !s.leaving_out_off) {
    // What hid part of the ground last frame did not come over it: drawn
    // again with the ground whole.
    s.leaving_out_off = true;
    ++s.drawn_again;
    s.redraw();
    s.leaving_out_off = false;
  }
  if (!s.leaving_out_off) {
    const State::Hiding now = s.direct ? s.hid_now : State::Hiding{};
    const State::Hiding& was = s.hid_last;
    const bool same = now.over && now.ground == was.ground && now.over == was.over &&
                      same_rect(now.ground_at, was.ground_at) && same_rect(now.box, was.box);
    s.hid_again = same ? s.hid_again + 1 : 0;
    s.hid_last = now;
  }
  // Headless frames are never presented: without a flush SDL keeps queueing
  // their drawing and renders thousands of frames at once when a texture
  // goes, a hitch of many seconds at a room change.
  if (s.ren && s.headless) SDL_RenderFlush(s.ren);
  // A worker waiting for a texture to decode into waits half a frame.
  if (s.ahead) serve_texture_asks();
}

namespace {
void scale_for_window(const Uint32* src, int w, int h, Uint32* out, int pitch, int out_w, int out_h,
                      bool swap);
}

// The frame laid here, scaled to its place in the window as one picture.
static void show_frame(const Placement& p) {
  State& s = S();
  const int w = static_cast<int>(std::lround(s.dw * p.k)), h = static_cast<int>(std::lround(s.dh * p.k));
  int pitch = 0;
  Uint32* out = s.shown.begin(w, h, pitch);
  if (!out) return;
  s.shown_src.resize(static_cast<size_t>(s.dw) * s.dh);
  SDL_SetRenderTarget(s.ren, s.frame);
  if (SDL_RenderReadPixels(s.ren, nullptr, kPixelFormat, s.shown_src.data(), s.dw * 4) == 0)
    scale_for_window(s.shown_src.data(), s.dw, s.dh, out, pitch, w, h, s.shown.swapped());
  set_target(s.frame);
  s.shown.end(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

void present() {
  State& s = S();
  if (!s.ren) return;
  send_held();
  if (s.direct) {
    SDL_RenderPresent(s.ren);
    return;
  }
  if (s.shown.on()) {
    show_frame(window_placement());
    return;
  }
  SDL_SetRenderTarget(s.ren, nullptr);
  SDL_SetRenderDrawColor(s.ren, 0, 0, 0, 255);
  SDL_RenderClear(s.ren);
  // Measured with the window as the target: SDL's software renderer gives
  // the size of the target's.
  const Placement p = window_placement();
  const SDL_FRect dst{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(s.dw * p.k),
                      static_cast<float>(s.dh * p.k)};
  SDL_SetTextureColorMod(s.frame, 255, 255, 255);
  SDL_SetTextureAlphaMod(s.frame, 255);
  SDL_SetTextureBlendMode(s.frame, SDL_BLENDMODE_NONE);
  SDL_RenderCopyF(s.ren, s.frame, nullptr, &dst);
  SDL_SetTextureBlendMode(s.frame, SDL_BLENDMODE_BLEND);
  SDL_RenderPresent(s.ren);
  set_target(s.frame);
}

static std::function<void()>& before_read() {
  static std::function<void()> fn;
  return fn;
}

void set_before_read(std::function<void()> fn) { before_read() = std::move(fn); }

void set_redraw(std::function<void()> fn) { S().redraw = std::move(fn); }

static SDL_Surface* read_frame() {
  State& s = S();
  if (!s.ren || !s.frame) return nullptr;
  if (before_read()) before_read()();
  // A frame drawn into the window is drawn again at design size to be read.
  const bool direct = s.direct;
  if (direct && s.redraw) {
    s.direct = false;
    s.redraw();
  }
  s.direct = direct;
  SDL_Texture* prev = SDL_GetRenderTarget(s.ren);
  SDL_SetRenderTarget(s.ren, s.frame);
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, s.dw, s.dh, 32, SDL_PIXELFORMAT_RGBA32);
  if (surf && SDL_RenderReadPixels(s.ren, nullptr, SDL_PIXELFORMAT_RGBA32, surf->pixels,
                                   surf->pitch) != 0) {
    SDL_FreeSurface(surf);
    surf = nullptr;
  }
  SDL_SetRenderTarget(s.ren, prev);
  return surf;
}

bool screenshot(const std::string& path) {
  SDL_Surface* surf = read_frame();
  if (!surf) return false;
  bool ok = IMG_SavePNG(surf, path.c_str()) == 0;
  SDL_FreeSurface(surf);
  if (!ok) log_warn("screenshot failed: " + path);
  return ok;
}

uint32_t read_pixel(int x, int y) {
  SDL_Surface* surf = read_frame();
  if (!surf) return 0;
  uint32_t out = 0;
  if (x >= 0 && y >= 0 && x < surf->w && y < surf->h) {
    const Uint8* p = static_cast<const Uint8*>(surf->pixels) + y * surf->pitch + x * 4;
    out = rgb(p[0], p[1], p[2]);
  }
  SDL_FreeSurface(surf);
  return out;
}

// ---------------------------------------------------------------- sprites

static bool load_sprite_file(const std::string& json_path, int& auto_number) {
  State& s = S();
  std::ifstream f(json_path);
  if (!f) {
    log_error("sprite table missing: " + json_path);
    return false;
  }
  nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
  if (j.is_discarded() || !j.contains("sprites")) {
    log_error("sprite table unreadable: " + json_path);
    return false;
  }
  try {
    for (const auto& e : j["sprites"]) {
      Sprite sp;
      sp.info.name = e.value("name", "");
      if (e.contains("frames"))
        for (const auto& p : e["frames"]) sp.paths.push_back(p.get<std::string>());
      sp.info.frames = std::max<int>(1, static_cast<int>(sp.paths.size()));
      sp.resident = e.value("resident", false);
      if (e.contains("origin")) {
        sp.info.origin_x = e["origin"][0].get<int>();
        sp.info.origin_y = e["origin"][1].get<int>();
      }
      if (e.contains("size")) {
        sp.info.width = e["size"][0].get<int>();
        sp.info.height = e["size"][1].get<int>();
      }
      if (e.contains("bbox")) {
        sp.info.bbox_left = e["bbox"][0].get<int>();
        sp.info.bbox_top = e["bbox"][1].get<int>();
        sp.info.bbox_right = e["bbox"][2].get<int>();
        sp.info.bbox_bottom = e["bbox"][3].get<int>();
      }
      int num = e.contains("number") ? e["number"].get<int>() : auto_number++;
      if (s.sprite_names.count(sp.info.name))
        log_warn("sprite " + sp.info.name + " defined twice; the later one wins");
      if (s.sprites.count(num)) log_warn("sprite number " + std::to_string(num) + " used twice");
      s.sprite_names[sp.info.name] = num;
      for (size_t i = 0; i < sp.paths.size(); ++i)
        s.slots[resolve_path(sp.paths[i])].push_back({num, static_cast<int>(i)});
      s.sprites[num] = std::move(sp);
    }
  } catch (const std::exception& ex) {
    log_error("sprite table " + json_path + ": " + ex.what());
    return false;
  }
  return true;
}

bool load_sprite_table(const std::string& path, const std::string& dir) {
  S().assets = dir;
  namespace fs = std::filesystem;
  // Sprites with fixed numbers keep them; the rest are numbered from 1000 on.
  int auto_number = 1000;
  std::vector<std::string> files;
  if (fs::is_directory(path)) {
    for (const auto& ent : fs::directory_iterator(path))
      if (ent.path().extension() == ".json") files.push_back(ent.path().string());
    std::sort(files.begin(), files.end());
  } else {
    files.push_back(path);
  }
  bool ok = true;
  for (const std::string& f : files) ok = load_sprite_file(f, auto_number) && ok;
  return ok;
}

std::string asset_dir() { return S().assets; }

size_t picture_memory() { return S().picture_bytes; }

MemoryUse memory_use() {
  State& s = S();
  MemoryUse m;
  m.pictures = s.picture_bytes;
  m.decoding = preload::held_bytes();
  m.transformed = s.xpixels * 4;
  for (const State::Spare& sp : s.spares) m.transformed += static_cast<size_t>(sp.w) * sp.h * 4;
  {
    std::lock_guard<std::mutex> hold(turn_buffers_lock());
    for (const auto& b : turn_buffers()) m.transformed += b.capacity() * 4;
  }
  for (const auto& [t, px] : source_pixels())
    if (px) m.sources += px->own.size() * 4;

  for (const auto& [n, sf] : s.surfaces) m.surfaces += static_cast<size_t>(sf.w) * sf.h * 4;
  for (const auto& [n, k] : K().layers) m.surfaces += static_cast<size_t>(k.w) * k.h * 4 + k.px.capacity() * 4;
  for (const auto& sp : K().spares)
    m.surfaces += static_cast<size_t>(sp.first.w) * sp.first.h * 4 + sp.first.px.capacity() * 4;
  m.surfaces += static_cast<size_t>(K().acc_w) * K().acc_h * 4;
  for (const auto& a : K().memory) m.surfaces += a.bytes;
  for (const auto& p : pieces_ahead())
    m.transformed += (static_cast<size_t>(p.w) * p.h + static_cast<size_t>(p.w + 4) * (p.h + 4)) * 4;
  m.text = fonts::cache_bytes();
  m.working = static_cast<size_t>(s.dw) * s.dh * 4;  // the frame
  // SDL keeps the picture the window is shown beside its upload.
  m.working += s.shown.bytes() + s.shown_src.capacity() * 4;
  // SDL's software renderer draws the window from a surface of its size.
  if (s.win && s.ren && s.soft && !s.shown.on()) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(s.win, &ww, &wh);
    m.working += static_cast<size_t>(ww) * wh * 4;
  }
  m.working += static_cast<size_t>(K().scratch_w) * K().scratch_h * 4;
  if (s.low)
    m.working += (static_cast<size_t>(s.low_w) * s.low_h * 2 + static_cast<size_t>(s.low_fw) * s.low_fh) * 4;
  m.working += (s.low_frame.capacity() + s.band.capacity() + s.faded_row.capacity()) * 4 +
               stack_ahead_bytes() + over_bytes() + layered_bytes();
  for (const std::vector<Uint32>& b : s.faded_bufs) m.working += b.capacity() * 4;
  // While being made, its buffer is not to be read.
  const KeptAhead& ka = kept_ahead();
  m.working += (ka.job.valid()      ? static_cast<size_t>(ka.w) * ka.h
                 : ka.memory.valid() ? ka.memory_px
                                     : ka.px.capacity()) *
               4;
  return m;
}

void sprite_prepare(int spr);

void set_decode_ahead(bool on) {
  State& s = S();
  s.ahead = on && s.ren;
  if (!s.ahead) {
    preload::stop();
    return;
  }
  preload::start(decode_file_ahead);
  // Pictures of every room's overlays (the inventory, dialog boxes) are
  // ready before any room opens one.
  for (auto& [n, sp] : s.sprites)
    if (sp.resident) sprite_prepare(n);
}

bool decode_ahead_on() { return S().ahead; }

void picture_scope(const std::string& scope) {
  State& s = S();
  s.scope = scope;
  ++s.scope_gen;
}

// What a file's picture will hold once decoded, from its header, read once
// per file: every fade to a room asks it of that room's pictures.
static size_t file_picture_bytes(const std::string& p) {
  static std::unordered_map<std::string, size_t> known;
  const std::string full = resolve_path(p);
  auto it = known.find(full);
  if (it != known.end()) return it->second;
  int w = 0, h = 0;
  const size_t b = png_size(full, w, h) ? static_cast<size_t>(w) * h * 4 : 0;
  return known.emplace(full, b).first->second;
}

void decode_ahead(const std::string& scope) {
  State& s = S();
  auto it = s.scopes.find(scope);
  if (it == s.scopes.end()) return;
  // In the order they were first drawn: what shows on entering comes first,
  // and what showed late in a long visit is left to its first draw.
  size_t bytes = 0;
  for (const std::string& p : it->second) {
    bytes += file_picture_bytes(p);
    if (bytes > kAheadPerScope) break;
    request_file(p);
  }
}

void decode_ahead_file(const std::string& path) { request_file(path); }

bool picture_ready(const std::string& path) {
  State& s = S();
  serve_texture_asks();
  const std::string full = resolve_path(path);
  if (s.staged.count(full)) return true;
  auto it = s.slots.find(full);
  if (it != s.slots.end())
    for (auto [spr, f] : it->second) {
      auto sp = s.sprites.find(spr);
      if (sp != s.sprites.end() && f < static_cast<int>(sp->second.tex.size()) && sp->second.tex[f])
        return true;
    }
  const std::vector<std::string> done = preload::ready();
  return std::find(done.begin(), done.end(), full) != done.end();
}

bool sprite_ready(int spr, int sub) {
  auto it = S().sprites.find(spr);
  if (it == S().sprites.end() || it->second.paths.empty()) return false;
  Sprite& sp = it->second;
  const int n = static_cast<int>(sp.paths.size());
  const int f = frame_of(sub, n);
  if (sp.loaded && f < static_cast<int>(sp.tex.size()) && sp.tex[f]) return true;
  return picture_ready(sp.paths[f]);
}

void sprite_prepare(int spr) {
  auto it = S().sprites.find(spr);
  if (it == S().sprites.end()) return;
  Sprite& sp = it->second;
  for (size_t i = 0; i < sp.paths.size(); ++i)
    if (!sp.loaded || i >= sp.tex.size() || !sp.tex[i]) request_file(sp.paths[i]);
}

bool load_picture_scopes(const std::string& json_path) {
  std::ifstream f(json_path);
  if (!f) return false;
  nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
  if (!j.is_object() || !j["scopes"].is_object()) {
    log_warn("picture survey unreadable: " + json_path);
    return false;
  }
  for (auto it = j["scopes"].begin(); it != j["scopes"].end(); ++it) {
    if (!it.value().is_array()) continue;
    std::vector<std::string>& list = S().scopes[it.key()];
    for (const auto& p : it.value())
      if (p.is_string() && std::find(list.begin(), list.end(), p.get<std::string>()) == list.end())
        list.push_back(p.get<std::string>());
  }
  return true;
}

bool save_picture_scopes(const std::string& json_path) {
  nlohmann::json j;
  j["scopes"] = nlohmann::json::object();
  for (const auto& [scope, list] : S().scopes) j["scopes"][scope] = list;
  std::ofstream f(json_path);
  f << j.dump(1) << "\n";
  return static_cast<bool>(f);
}

int sprite_find(const std::string& name) {
  auto it = S().sprite_names.find(name);
  return it == S().sprite_names.end() ? -1 : it->second;
}

bool sprite_exists(int spr) { return S().sprites.count(spr) > 0; }

SpriteInfo sprite_info(int spr) {
  Sprite* sp = get_sprite(spr);
  return sp ? sp->info : SpriteInfo{};
}

int sprite_width(int spr) { return sprite_info(spr).width; }
int sprite_height(int spr) { return sprite_info(spr).height; }

int sprite_add(const std::string& path, int frames, int ox, int oy) {
  State& s = S();
  Sprite sp;
  sp.info.name = path;
  sp.info.origin_x = ox;
  sp.info.origin_y = oy;
  sp.paths.push_back(path);
  sp.info.frames = 1;
  int num = s.next_sprite++;
  init_sprite(s.sprites[num] = std::move(sp));
  (void)frames;
  return num;
}

int sprite_add_surface(SDL_Surface* surface, int ox, int oy) {
  State& s = S();
  if (!surface) return -1;
  Sprite sp;
  sp.info.name = "surface";
  sp.info.width = surface->w;
  sp.info.height = surface->h;
  sp.info.origin_x = ox;
  sp.info.origin_y = oy;
  sp.info.bbox_right = surface->w - 1;
  sp.info.bbox_bottom = surface->h - 1;
  sp.loaded = true;
  sp.tex.push_back(upload_picture(decode_picture(surface)));
  count_picture(sp, sp.tex.back());
  int num = s.next_sprite++;
  s.sprites[num] = std::move(sp);
  return num;
}

namespace {

// A sprite of one picture made from a surface.
int add_surface_sprite(SDL_Texture* t, int w, int h, int ox, int oy) {
  State& s = S();
  Sprite sp;
  sp.info.name = "from_surface";
  sp.info.width = w;
  sp.info.height = h;
  sp.info.origin_x = ox;
  sp.info.origin_y = oy;
  sp.info.bbox_right = w - 1;
  sp.info.bbox_bottom = h - 1;
  sp.loaded = true;
  sp.tex.push_back(t);
  const int num = s.next_sprite++;
  s.sprites[num] = std::move(sp);
  return num;
}

}  // namespace

int sprite_create_from_surface(int surf, int x, int y, int w, int h, int ox, int oy) {
  State& s = S();
  auto it = s.surfaces.find(surf);
  if (it == s.surfaces.end() || !it->second.tex) return -1;
  SDL_Texture* t = make_target(w, h);
  if (!t) return -1;
  SDL_Texture* prev = SDL_GetRenderTarget(s.ren);
  SDL_SetRenderTarget(s.ren, t);
  SDL_SetRenderDrawColor(s.ren, 0, 0, 0, 0);
  SDL_RenderClear(s.ren);
  SDL_Rect src{x, y, w, h};
  SDL_SetTextureBlendMode(it->second.tex, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(it->second.tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(it->second.tex, 255);
  SDL_RenderCopy(s.ren, it->second.tex, &src, nullptr);
  SDL_SetTextureBlendMode(it->second.tex, SDL_BLENDMODE_BLEND);
  // A picture made whole (a backdrop drawn once) is copied, not blended.
  std::vector<Uint32> px(static_cast<size_t>(std::max(w, 1)) * std::max(h, 1));
  if (SDL_RenderReadPixels(s.ren, nullptr, kPixelFormat, px.data(), std::max(w, 1) * 4) == 0 &&
      std::all_of(px.begin(), px.end(), [](Uint32 p) { return (p >> 24) == 255; }))
    add_mark(t, kOpaqueMark);
  SDL_SetRenderTarget(s.ren, prev);
  return add_surface_sprite(t, w, h, ox, oy);
}

int sprite_take_surface(int surf, bool opaque) {
  State& s = S();
  auto it = s.surfaces.find(surf);
  if (it == s.surfaces.end() || !it->second.tex || s.current_target == it->second.tex) return -1;
  SDL_Texture* t = it->second.tex;
  const int w = it->second.w, h = it->second.h;
  s.surfaces.erase(it);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(t, 255, 255, 255);
  SDL_SetTextureAlphaMod(t, 255);
  if (opaque) add_mark(t, kOpaqueMark);
  return add_surface_sprite(t, w, h, 0, 0);
}

namespace {

void veil_row(Uint32* d, int n, Uint32 c, Uint32 a);

// An opaque picture's pixels under a veil, as veil_here veils the frame:
// into a texture made for them on the drawing thread, over memory touched
// here, or else into a surface.
Decoded veil_picture(const std::shared_ptr<const Pixels>& src, Uint32 c, Uint8 a8) {
  Decoded d;
  const int w = src->w, h = src->h;
  auto fill = [&](Uint8* out, int pitch) {
    for (int y = 0; y < h; ++y) {
      Uint32* row = reinterpret_cast<Uint32*>(out + static_cast<size_t>(y) * pitch);
      std::memcpy(row, src->px + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
      veil_row(row, w, c, a8);
    }
  };
  d.opaque = true;
  if (TA().into_textures) {
    TextureAsk a;
    a.w = w;
    a.h = h;
    a.block = texture_memory::make(static_cast<size_t>(w) * 4 * h);
    if (ask_texture(a)) {
      fill(a.pixels, a.pitch);
      d.tex = a.tex;
      return d;
    }
  }
  d.surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kPixelFormat);
  if (d.surf) fill(static_cast<Uint8*>(d.surf->pixels), d.surf->pitch);
  return d;
}

}  // namespace

int sprite_veiled(int spr, uint32_t colour, double alpha) {
  State& s = S();
  Sprite* sp = get_sprite(spr);
  const Uint8 a8 = alpha8(alpha);
  SDL_Texture* t = sp && !sp->tex.empty() ? sp->tex[0] : nullptr;
  if (!t || !s.ahead || !s.own || !s.soft || s.direct || !texture_opaque(t)) return kNotVeiledHere;
  auto& v = veilings();
  auto it = std::find_if(v.begin(), v.end(), [&](const Veiling& j) {
    return j.from == t && j.colour == (colour & 0xFFFFFF) && j.a8 == a8;
  });
  if (it == v.end()) {
    std::shared_ptr<const Pixels> src = read_texture(t);
    if (!src) return kNotVeiledHere;
    v.push_back({t, colour & 0xFFFFFF, a8,
                 std::async(std::launch::async, [src, c = colour & 0xFFFFFF, a8] { return veil_picture(src, c, a8); })});
    return -1;
  }
  if (it->job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return -1;
  Decoded d = it->job.get();
  v.erase(it);
  if (!d.tex && !d.surf) return kNotVeiledHere;
  SDL_Texture* made = upload_picture(d);
  if (!made) return kNotVeiledHere;
  int w = 0, h = 0;
  SDL_QueryTexture(made, nullptr, nullptr, &w, &h);
  return add_surface_sprite(made, w, h, 0, 0);
}

bool sprite_opaque(int spr) {
  Sprite* sp = get_sprite(spr);
  if (!sp || sp->tex.empty()) return false;
  if (!sp->tex[0] && !sp->paths.empty()) load_frame(*sp, 0);
  return texture_opaque(sp->tex[0]);
}

void sprite_delete(int spr) {
  State& s = S();
  auto it = s.sprites.find(spr);
  if (it == s.sprites.end() || spr < 100000) return;  // table sprites stay
  Sprite& sp = it->second;
  // A picture from a file that was showing waits a little in case it is
  // added again (a room left and come back to); a film's stills shown long
  // before go.
  if (s.ahead && sp.paths.size() == 1 && sp.tex.size() == 1 && sp.tex[0] && !sp.placeholder &&
      s.frame_no - sp.used <= kPictureKeepFrames) {
    const std::string full = resolve_path(sp.paths[0]);
    if (SDL_Texture* old = take_staged(full)) destroy_picture(old);
    // Its scaled and turned copies go now; made again if its room comes back.
    drop_copies(sp.tex[0]);
    // Its bytes stay counted, now as staged, and age from its last showing.
    sp.bytes -= std::min(sp.bytes, texture_bytes(sp.tex[0]));
    s.staged[full] = {sp.tex[0], sp.used, true};
    sp.tex[0] = nullptr;
  }
  free_textures(sp);
  s.sprites.erase(it);
}

int sprite_add_ahead(const std::string& path, int ox, int oy) {
  State& s = S();
  auto it = s.added_ahead.find(path);
  if (it != s.added_ahead.end() && s.sprites.count(it->second)) return it->second;
  // One not taken is of no use for long: a fade leads to one room.
  while (s.added_ahead.size() >= 4) {
    sprite_delete(s.added_ahead.begin()->second);
    s.added_ahead.erase(s.added_ahead.begin());
  }
  return s.added_ahead[path] = sprite_add(path, 1, ox, oy);
}

int sprite_take_ahead(const std::string& path) {
  State& s = S();
  auto it = s.added_ahead.find(path);
  if (it == s.added_ahead.end()) return -1;
  const int spr = it->second;
  s.added_ahead.erase(it);
  return s.sprites.count(spr) ? spr : -1;
}

void sprite_set_offset(int spr, int ox, int oy) {
  if (Sprite* sp = get_sprite(spr)) {
    sp->info.origin_x = ox;
    sp->info.origin_y = oy;
  }
}

void draw_sprite(int spr, int sub, double x, double y) {
  draw_sprite_ext(spr, sub, x, y, 1, 1, 0, c_white, 1);
}

void draw_sprite_ext(int spr, int sub, double x, double y, double xs, double ys, double angle,
                     uint32_t colour, double alpha) {
  Sprite* sp = get_sprite(spr);
  if (!sp || !S().ren) return;
  blit(frame_tex(*sp, sub), nullptr, sp->info.width, sp->info.height, sp->info.origin_x,
       sp->info.origin_y, x, y, xs, ys, angle, colour, alpha, true);
}

namespace {

// The stack's pictures as they would be drawn one by one, or false when
// they cannot be made in one pass here: the first must be opaque and cover
// the frame.
bool stack_parts(const std::vector<StackedSprite>& stack, std::vector<StackPart>& parts) {
  const State& s = S();
  if (!s.own || s.direct) return false;
  const int fw = s.dw, fh = s.dh;
  for (const StackedSprite& d : stack) {
    Sprite* sp = get_sprite(d.spr);
    SDL_Texture* t = sp ? frame_tex(*sp, 0) : nullptr;
    const Uint8 a8 = alpha8(d.alpha);
    if (!t || d.scale <= 0 || a8 == 0) {
      if (parts.empty()) return false;
      continue;  // draws nothing
    }
    Placing p = place(t, nullptr, sp->info.width, sp->info.height, sp->info.origin_x,
                      sp->info.origin_y, d.x, d.y, d.scale, d.scale, 0);
    // A faded one lying within the frame is drawn from a tinted copy.
    const SDL_FRect& f = p.dst;
    if (p.scaled && tinted(c_white, a8) && f.x >= 0 && f.y >= 0 && f.x + f.w <= fw && f.y + f.h <= fh)
      return false;
    if (p.scaled && !crop_to_target(p.part, p.dst)) {
      if (parts.empty()) return false;
      continue;
    }
    auto src = read_texture(t);
    if (!src || p.part.x < 0 || p.part.y < 0 || p.part.x + p.part.w > src->w ||
        p.part.y + p.part.h > src->h)
      return false;
    StackPart part{t, src, p.part, static_cast<int>(p.dst.x), static_cast<int>(p.dst.y),
                   p.scaled ? static_cast<int>(p.dst.w) : p.part.w,
                   p.scaled ? static_cast<int>(p.dst.h) : p.part.h, {0, 0, 0, 0}, a8,
                   texture_opaque(t), !p.scaled};
    if (part.w <= 0 || part.h <= 0) return false;
    const bool opaque = part.opaque;
    // SDL blends a faded picture one to one through paths of its own.
    if (part.flat && !opaque && a8 < 255) return false;
    part.win = opaque ? SDL_Rect{0, 0, part.w, part.h}
                      : lit_window(src->lit, p.part, double(part.w) / p.part.w,
                                   double(part.h) / p.part.h, part.w, part.h);
    // Only what lies on the frame.
    const int l = std::max(part.win.x, -part.x), t0 = std::max(part.win.y, -part.y);
    const int r = std::min(part.win.x + part.win.w, fw - part.x);
    const int b = std::min(part.win.y + part.win.h, fh - part.y);
    if (r <= l || b <= t0) {
      if (parts.empty()) return false;
      continue;
    }
    part.win = {l, t0, r - l, b - t0};
    if (parts.empty() && (!opaque || a8 != 255 || part.x + l != 0 || part.y + t0 != 0 ||
                          r - l != fw || b - t0 != fh))
      return false;
    parts.push_back(std::move(part));
  }
  return !parts.empty();
}

// How many of the first parts a and b have alike.
size_t same_first_parts(const std::vector<StackPart>& a, const std::vector<StackPart>& b) {
  auto same = [](const SDL_Rect& p, const SDL_Rect& q) {
    return p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h;
  };
  size_t i = 0;
  for (; i < a.size() && i < b.size(); ++i)
    if (a[i].src != b[i].src || !same(a[i].part, b[i].part) || a[i].x != b[i].x || a[i].y != b[i].y ||
        a[i].w != b[i].w || a[i].h != b[i].h || !same(a[i].win, b[i].win) || a[i].a8 != b[i].a8)
      break;
  return i;
}

bool same_parts(const std::vector<StackPart>& a, const std::vector<StackPart>& b) {
  return a.size() == b.size() && same_first_parts(a, b) == a.size();
}

// A stack made ahead, on other threads, for the next frame's draw, and
// kept while it is drawn the same way (a zoom come to rest).
struct StackAhead {
  std::vector<StackPart> parts;
  std::future<void> job;
  bool made = false;       // px holds parts made
  std::vector<Uint32> px;  // the frame's size
  long used = 0;           // the frame that last made or drew one
  long taken = 0;          // how many draws took theirs
  // The job's pixels, once it is done.
  bool ready() {
    if (job.valid()) {
      job.get();
      made = true;
    }
    return made;
  }
};
StackAhead& stack_ahead() {
  static StackAhead a;
  return a;
}

// Waits for the stack being made ahead and drops it, if it reads t's pixels
// (a picture about to go), or whatever it reads with t null.
void stack_ahead_drop(SDL_Texture* t) {
  StackAhead& a = stack_ahead();
  if (!a.job.valid() && !a.made) return;
  bool reads = t == nullptr;
  for (const StackPart& p : a.parts) reads = reads || p.tex == t;
  if (!reads) return;
  a.ready();
  a.parts.clear();
  a.made = false;
}

// Its buffer goes once no stack was made ahead for a while.
void stack_ahead_idle(long idle_frames) {
  StackAhead& a = stack_ahead();
  if (a.job.valid() || a.px.empty() || S().frame_no - a.used <= idle_frames) return;
  std::vector<Uint32>().swap(a.px);
  a.parts.clear();
  a.made = false;
}

// While being made, its buffer is the frame's size (and not to be read).
size_t stack_ahead_bytes() {
  StackAhead& a = stack_ahead();
  return a.job.valid() ? static_cast<size_t>(S().dw) * S().dh * 4 : a.px.capacity() * 4;
}

}  // namespace

void prepare_sprites_stacked(const std::vector<StackedSprite>& stack) {
  State& s = S();
  // Headless runs that draw only what is read gain nothing from it.
  if (!s.ren || !s.ahead) return;
  StackAhead& a = stack_ahead();
  // One still being made is let be.
  if (a.job.valid() && a.job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  std::vector<StackPart> parts;
  if (!stack_parts(stack, parts)) return;
  if (a.ready() && same_parts(a.parts, parts)) return;  // already made
  a.parts = std::move(parts);
  a.made = false;
  a.used = s.frame_no;
  // Its buffer is made there too: a fresh one's first touch is costly.
  a.job = std::async(std::launch::async, [parts = a.parts, &px = a.px, w = s.dw, h = s.dh] {
    px.resize(static_cast<size_t>(w) * h);
    blend_stack(parts, px.data(), w, h);
  });
}

void draw_sprites_stacked(const std::vector<StackedSprite>& stack) {
  State& s = S();
  if (!s.ren) return;
  std::vector<StackPart> parts;
  if (s.low_on || s.bright_on || s.blend != Blend::Normal || s.current_target != s.frame ||
      s.target_w != s.dw || s.target_h != s.dh || !stack_parts(stack, parts)) {
    for (const StackedSprite& d : stack)
      draw_sprite_ext(d.spr, 0, d.x, d.y, d.scale, d.scale, 0, c_white, d.alpha);
    return;
  }
  const SDL_Rect all{0, 0, s.target_w, s.target_h};
  StackAhead& a = stack_ahead();
  // Waited for only when it is this very stack.
  if ((a.job.valid() || a.made) && same_parts(a.parts, parts) && a.ready()) {
    ++a.taken;
    a.used = s.frame_no;
    SDL_RenderFlush(s.ren);
    SDL_UpdateTexture(s.frame, &all, a.px.data(), s.target_w * 4);
    return;
  }
  // Made ahead without the pictures that came since (stills whose fade
  // began): those are blended over it.
  const size_t have = a.job.valid() || a.made ? same_first_parts(a.parts, parts) : 0;
  if (have > 0 && have == a.parts.size() && a.ready()) {
    blend_stack(parts, a.px.data(), s.target_w, s.target_h, have);
    a.parts = parts;
    a.used = s.frame_no;
    SDL_RenderFlush(s.ren);
    SDL_UpdateTexture(s.frame, &all, a.px.data(), s.target_w * 4);
    return;
  }
  // One alone is drawn as usual, with no buffer of the frame's size.
  if (parts.size() == 1) {
    const StackedSprite& d = stack.front();
    draw_sprite_ext(d.spr, 0, d.x, d.y, d.scale, d.scale, 0, c_white, d.alpha);
    return;
  }
  // The first covers the frame: nothing under it need be read back.
  std::vector<Uint32>& frame = frame_part(static_cast<size_t>(s.target_w) * s.target_h);
  blend_stack(parts, frame.data(), s.target_w, s.target_h);
  // What was drawn before is hidden, but must not land after this.
  SDL_RenderFlush(s.ren);
  SDL_UpdateTexture(s.frame, &all, frame.data(), s.target_w * 4);
}

long stacks_made_ahead() { return stack_ahead().taken; }

// ---------------------------------------------------------------- a picture turned over its ground

namespace {

// An opaque picture covering the frame (the story page's desk) and a large
// one turned over it (the page): the part of the frame the turned one
// covers is made on other threads ahead of the draw, which then copies the
// ground and that part into the frame.
struct Over {
  SDL_Texture* ground = nullptr;
  XKey key{};  // the turned picture's
  std::future<void> job;
  SDL_Rect box{0, 0, 0, 0};  // of the frame
  Uint32* px = nullptr;  // box's pixels, their pages touched on the thread that made them
  long used = 0;         // the frame that last drew or asked for it
  // The box is made a few rows at a time by whichever thread takes them,
  // the drawing thread too when its frame comes first: a worker held up on
  // a busy machine then costs the frame only the rows it is making.
  std::atomic<bool> ready{false};  // px made (or failed): rows may be taken
  std::atomic<int> next{0};        // the first row nobody has taken
  std::atomic<int> done{0};        // rows made
  std::function<int()> rows;       // takes and makes rows until none are left; how many it made
  // Waits for the box to be made; true if this thread made some of it.
  bool wait() {
    if (!job.valid()) return false;
    ready.wait(false);
    if (!px) {
      job.get();
      return false;
    }
    const bool helped = rows() > 0;
    for (int d = done.load(); d < box.h; d = done.load()) done.wait(d);
    return helped;
  }
  ~Over() {
    next.store(std::numeric_limits<int>::max() / 2);
    if (job.valid()) job.get();
    texture_memory::release(px);
  }
};
constexpr size_t kOversAhead = 3;  // the one shown, the next step and the one after
void blend_row(const Uint32* src, Uint32* dst, int n);
struct Overs {
  std::vector<std::unique_ptr<Over>> made;
  long taken = 0;
  long helped = 0;  // draws that made part of theirs
};
Overs& overs() {
  static Overs o;
  return o;
}

// What a ground and a picture turned over it draw from: false where they
// are drawn apart (a view that scales, a layer, another renderer, a ground
// that does not cover the frame as it is).
bool over_parts(int ground, double gx, double gy, int spr, double x, double y, double scale,
                double angle, SDL_Texture*& g, SDL_Texture*& t, Placing& p) {
  State& s = S();
  if (!s.ren || !s.own || !s.soft || !s.lend || s.direct || s.low_on || s.bright_on ||
      s.blend != Blend::Normal || s.current_target != s.frame || s.target_w != s.dw ||
      s.target_h != s.dh || s.tf.kx != 1 || s.tf.ky != 1)
    return false;
  Sprite* gs = get_sprite(ground);
  Sprite* sp = get_sprite(spr);
  if (!gs || !sp || gs->tex.empty() || sp->tex.empty()) return false;
  g = frame_tex(*gs, 0);
  t = frame_tex(*sp, 0);
  if (!g || !t || !texture_opaque(g)) return false;
  const Placing gp = place(g, nullptr, gs->info.width, gs->info.height, gs->info.origin_x,
                           gs->info.origin_y, gx, gy, 1, 1, 0);
  int gw = 0, gh = 0;
  SDL_QueryTexture(g, nullptr, nullptr, &gw, &gh);
  if (gw != s.target_w || gh != s.target_h || gp.dst.x != 0 || gp.dst.y != 0 || gp.scaled) return false;
  p = place(t, nullptr, sp->info.width, sp->info.height, sp->info.origin_x, sp->info.origin_y, x, y,
            scale, scale, angle);
  return p.turned;
}

Over* over_find(SDL_Texture* g, const XKey& key) {
  for (auto& o : overs().made)
    if (o->ground == g && o->key == key) return o.get();
  return nullptr;
}

// Starts making it; null when it cannot be (no room: all asked for lately).
Over* over_start(SDL_Texture* g, SDL_Texture* t, const Placing& p) {
  State& s = S();
  Overs& o = overs();
  const XKey key = xkey(t, p.part, p.dst, p.sdl_angle, p.c, p.flip);
  Pixels ground;
  std::shared_ptr<const Pixels> src = read_texture(t);
  if (!src || !lent(g, ground)) return nullptr;
  XEntry e;
  SDL_Rect lit;
  if (!plan_turning(key, *src, lit, e)) return nullptr;
  // Those neither drawn nor asked for since the frame before make room, and
  // if need be those not in this one (the step just left).
  for (long since : {s.frame_no - 1, s.frame_no})
    if (o.made.size() >= kOversAhead)
      std::erase_if(o.made, [&](const auto& m) { return m->used < since; });
  if (o.made.size() >= kOversAhead) return nullptr;
  // Placed as the turned picture alone is drawn: at its corner rounded
  // toward zero, less the margin of its turning; what it covers ends with
  // its turned pixels, before its size was rounded up.
  const SDL_Rect part{key.sx, key.sy, key.sw, key.sh};
  const auto b = turned_bounds(lit, part, key.w, key.h, key.angle, {key.cx, key.cy}, key.flip);
  const int ax = static_cast<int>(p.dst.x) - e.ox, ay = static_cast<int>(p.dst.y) - e.oy;
  const int cw = std::min(e.tw, static_cast<int>(std::ceil(b[2])) + e.ox + 2);
  const int ch = std::min(e.th, static_cast<int>(std::ceil(b[3])) + e.oy + 2);
  SDL_Rect box{std::max(ax, 0), std::max(ay, 0), 0, 0};
  box.w = std::min(ax + cw, s.target_w) - box.x;
  box.h = std::min(ay + ch, s.target_h) - box.y;
  if (box.w <= 0 || box.h <= 0) return nullptr;
  auto made = std::make_unique<Over>();
  made->ground = g;
  made->key = key;
  made->used = s.frame_no;
  made->box = box;
  Over* m = made.get();
  m->rows = [m, key, part, src, lit, e, gpx = ground.px, ax, ay, w = s.target_w] {
    constexpr int kRowsTaken = 8;
    const SDL_Rect& box = m->box;
    // Each row of the ground with the row of the picture turned over it,
    // blended as it is turned: no turned picture is held whole.
    const Turner turner(*src, part, lit, key.w, key.h, key.angle, {key.cx, key.cy}, key.flip, e.ox,
                        e.oy, e.tw);
    std::vector<Uint32> turned;
    int made = 0;
    for (int first = m->next.fetch_add(kRowsTaken); first < box.h;
         first = m->next.fetch_add(kRowsTaken)) {
      turned.resize(static_cast<size_t>(e.tw));
      const int last = std::min(first + kRowsTaken, box.h);
      for (int r = first; r < last; ++r) {
        const int y = box.y + r;
        Uint32* row = m->px + static_cast<size_t>(r) * box.w;
        std::memcpy(row, gpx + static_cast<size_t>(y) * w + box.x, static_cast<size_t>(box.w) * 4);
        std::fill(turned.begin(), turned.end(), 0);
        turner.row(y - ay, turned.data());
        blend_row(&turned[box.x - ax], row, box.w);
      }
      m->done.fetch_add(last - first);
      m->done.notify_all();
      made += last - first;
    }
    return made;
  };
  m->job = std::async(std::launch::async, [m] {
    const SDL_Rect& box = m->box;
    m->px = static_cast<Uint32*>(texture_memory::make(static_cast<size_t>(box.w) * box.h * 4));
    m->ready.store(true);
    m->ready.notify_all();
    if (!m->px) return;
    {
      TurnHold& h = turn_hold();
      std::unique_lock<std::mutex> lock(h.m);
      h.cv.wait_for(lock, std::chrono::seconds(2), [&] { return !h.held; });
    }
    const size_t area = static_cast<size_t>(box.w) * box.h;
    ond::bands::run(area < (1u << 16) ? 1 : ond::bands::parts(), [m](int) { m->rows(); });
  });
  o.made.push_back(std::move(made));
  return m;
}

void over_drop(SDL_Texture* t) {
  std::erase_if(overs().made, [t](const auto& m) { return m->ground == t || m->key.t == t; });
}

size_t over_bytes() {
  size_t n = 0;
  for (const auto& m : overs().made) n += static_cast<size_t>(m->box.w) * m->box.h * 4;
  return n;
}

}  // namespace

void prepare_sprite_over(int ground, double gx, double gy, int spr, double x, double y,
                         double scale, double angle) {
  State& s = S();
  if (!s.ahead) return;  // headless runs that draw only what is read gain nothing
  SDL_Texture *g = nullptr, *t = nullptr;
  Placing p;
  if (!over_parts(ground, gx, gy, spr, x, y, scale, angle, g, t, p)) return;
  if (Over* m = over_find(g, xkey(t, p.part, p.dst, p.sdl_angle, p.c, p.flip)))
    m->used = s.frame_no;
  else
    over_start(g, t, p);
}

void draw_sprite_over(int ground, double gx, double gy, int spr, double x, double y, double scale,
                      double angle) {
  State& s = S();
  SDL_Texture *g = nullptr, *t = nullptr;
  Placing p;
  const bool fits = over_parts(ground, gx, gy, spr, x, y, scale, angle, g, t, p);
  Over* m = fits ? over_find(g, xkey(t, p.part, p.dst, p.sdl_angle, p.c, p.flip)) : nullptr;
  if (m && m->wait()) ++overs().helped;
  if (!m || !m->px) {
    draw_sprite(ground, 0, gx, gy);
    draw_sprite_ext(spr, 0, x, y, scale, scale, angle, c_white, 1);
    // Made for the frames after that draw it so.
    if (fits && !m && s.ahead) over_start(g, t, p);
    return;
  }
  m->used = s.frame_no;
  ++overs().taken;
  // The picture turned for drawing it in turn (the first frame) is not
  // needed while it is drawn so.
  for (auto it = s.xcache.begin(); it != s.xcache.end();)
    if (it->first.t == t) {
      it->second.reusable = false;
      xcache_erase(it);
      it = s.xcache.begin();
    } else {
      ++it;
    }
  draw_sprite(ground, 0, gx, gy);
  // The ground, and what was drawn before, must not land after this.
  SDL_RenderFlush(s.ren);
  SDL_UpdateTexture(s.frame, &m->box, m->px, m->box.w * 4);
}

long overs_made_ahead() { return overs().taken; }
long overs_finished_here() { return overs().helped; }

long turned_ahead_used() { return S().turned_ahead_used; }

bool made_ahead_done() {
  for (const auto& [key, p] : S().pending)
    if (p.px.valid() && p.px.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  return true;
}
long scaled_ahead_used() { return S().scaled_ahead_used; }
long lines_turned_ahead() { return S().lines_ahead; }
long turned_ahead_late() { return S().turned_late; }
void hold_turnings_ahead(bool hold) {
  TurnHold& h = turn_hold();
  {
    std::lock_guard<std::mutex> lock(h.m);
    h.held = hold;
  }
  h.cv.notify_all();
}

// A frame still being decoded: what was asked of it is asked again each
// frame (prepare_wanted) until it is there.
static void want_decoded(Sprite& sp, int f, const State::Wanted& w) {
  State& s = S();
  if (!s.ahead || f >= static_cast<int>(sp.paths.size())) return;
  sprite_prepare(w.spr);
  for (const State::Wanted& o : s.wanted)
    if (o.spr == w.spr && o.sub == w.sub && o.pixels == w.pixels && o.x == w.x && o.y == w.y &&
        o.xs == w.xs && o.ys == w.ys && o.angle == w.angle)
      return;
  s.wanted.push_back(w);
}

void prepare_scaled(int spr, int sub) {
  Sprite* sp = get_sprite(spr);
  State& s = S();
  if (!sp || sp->tex.empty() || !s.ren) return;
  const int n = static_cast<int>(sp->tex.size());
  const int f = frame_of(sub, n);
  if (sp->tex[f]) {
    read_texture(sp->tex[f]);
    return;
  }
  want_decoded(*sp, f, {spr, sub, 0, 0, 0, 0, 0, s.frame_no, true});
}

bool pixels_ready(int spr, int sub) {
  Sprite* sp = get_sprite(spr);
  if (!sp || sp->tex.empty()) return false;
  const int n = static_cast<int>(sp->tex.size());
  SDL_Texture* t = sp->tex[frame_of(sub, n)];
  return t && source_pixels().count(t) > 0;
}

void prepare_sprite_ext(int spr, int sub, double x, double y, double xs, double ys,
                        double angle, uint32_t colour, double alpha) {
  Sprite* sp = get_sprite(spr);
  if (!sp || sp->tex.empty() || !S().ren || xs == 0 || ys == 0) return;
  int n = static_cast<int>(sp->tex.size());
  const int f = frame_of(sub, n);
  SDL_Texture* t = sp->tex[f];
  if (!t) {
    want_decoded(*sp, f, {spr, sub, x, y, xs, ys, angle, S().frame_no});
    return;
  }
  const Placing p = place(t, nullptr, sp->info.width, sp->info.height, sp->info.origin_x,
                          sp->info.origin_y, x, y, xs, ys, angle);
  if (!p.turned) {
    if (fades_here(t, p, colour, alpha8(alpha))) faded_prepare(t, p, colour, alpha8(alpha));
    return;
  }
  // Made for the place it will be drawn on: window pixels, when drawn there.
  SDL_FRect dst = p.dst;
  SDL_FPoint c = p.c;
  if (S().direct && S().wk != 1 && !window_place(p.dst, p.c, dst, c)) return;
  xcache_prepare(xkey(t, p.part, dst, p.sdl_angle, c, p.flip), t);
}

namespace {

// The frame's picture in white, its alpha kept, or the picture itself for
// one without a file (null without a picture).
SDL_Texture* flat_tex(Sprite& sprite, int sub) {
  Sprite* sp = &sprite;
  SDL_Texture* t = frame_tex(*sp, sub);
  if (!t) return nullptr;
  const int n = static_cast<int>(sp->tex.size());
  const int f = frame_of(sub, n);
  if (sp->flat.empty()) sp->flat.assign(n, nullptr);
  if (!sp->flat[f] && f < static_cast<int>(sp->paths.size()) && !sp->placeholder) {
    // The frame's own pixels turned white, alpha kept; the colour mod then
    // gives any solid colour. Pictures without a file keep their colours.
    // Taken from the frame's picture where its pixels can be read (a drag's
    // first frame decoded the file again before).
    Pixels p;
    if (pixels_of(t, p)) {
      SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 32, kPixelFormat);
      if (white && SDL_LockSurface(white) == 0) {
        for (int yy = 0; yy < p.h; ++yy) {
          const Uint32* from = p.px + static_cast<size_t>(yy) * p.w;
          Uint32* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(white->pixels) + yy * white->pitch);
          for (int xx = 0; xx < p.w; ++xx) to[xx] = from[xx] | 0x00FFFFFFu;
        }
        SDL_UnlockSurface(white);
        Decoded d;
        d.surf = white;
        d.opaque = surface_opaque(white);
        sp->flat[f] = upload_picture(d);
        if (sp->flat[f]) count_picture(*sp, sp->flat[f]);
      } else if (white) {
        SDL_FreeSurface(white);
      }
      return sp->flat[f] ? sp->flat[f] : t;
    }
    SDL_Surface* raw = IMG_Load(resolve_path(sp->paths[f]).c_str());
    SDL_Surface* rgba = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (raw) SDL_FreeSurface(raw);
    if (rgba) {
      if (SDL_LockSurface(rgba) == 0) {
        for (int yy = 0; yy < rgba->h; ++yy) {
          Uint8* row = static_cast<Uint8*>(rgba->pixels) + yy * rgba->pitch;
          for (int xx = 0; xx < rgba->w; ++xx) row[xx * 4] = row[xx * 4 + 1] = row[xx * 4 + 2] = 255;
        }
        SDL_UnlockSurface(rgba);
      }
      sp->flat[f] = SDL_CreateTextureFromSurface(S().ren, rgba);
      if (sp->flat[f]) count_picture(*sp, sp->flat[f]);
      SDL_FreeSurface(rgba);
    }
  }
  return sp->flat[f] ? sp->flat[f] : t;
}

}  // namespace

void draw_sprite_flat(int spr, int sub, double x, double y, double xs, double ys, double angle,
                      uint32_t colour, double alpha) {
  Sprite* sp = get_sprite(spr);
  if (!sp || !S().ren) return;
  if (SDL_Texture* t = flat_tex(*sp, sub))
    blit(t, nullptr, sp->info.width, sp->info.height, sp->info.origin_x, sp->info.origin_y, x, y, xs,
         ys, angle, colour, alpha, true);
}

void draw_sprite_part(int spr, int sub, int left, int top, int w, int h, double x, double y) {
  draw_sprite_general(spr, sub, left, top, w, h, x, y, 1, 1, 0, c_white, 1);
}

void draw_sprite_stretched(int spr, int sub, double x, double y, double w, double h) {
  Sprite* sp = get_sprite(spr);
  if (!sp || sp->info.width == 0 || sp->info.height == 0) return;
  blit(frame_tex(*sp, sub), nullptr, sp->info.width, sp->info.height, 0, 0, x, y, w / sp->info.width,
       h / sp->info.height, 0, c_white, S().alpha, true);
}

void draw_sprite_general(int spr, int sub, int left, int top, int w, int h, double x, double y,
                         double xs, double ys, double angle, uint32_t colour, double alpha) {
  Sprite* sp = get_sprite(spr);
  if (!sp) return;
  SDL_Rect src{left, top, w, h};
  blit(frame_tex(*sp, sub), &src, w, h, 0, 0, x, y, xs, ys, angle, colour, alpha, true);
}

// ---------------------------------------------------------------- primitives

void set_colour(uint32_t c) { S().colour = c; }
uint32_t get_colour() { return S().colour; }
void set_alpha(double a) { S().alpha = a; }
double get_alpha() { return S().alpha; }

void draw_rectangle(double x1, double y1, double x2, double y2, bool outline) {
  draw_rectangle_colour(x1, y1, x2, y2, S().colour, S().alpha, outline);
}

namespace {

// SDL fills with blending pixel by pixel; blending copies of a strip in the
// colour that has no alpha channel is several times faster. Only on the
// frame, whose alpha is 255 everywhere.
constexpr int kStripW = 2048, kStripH = 16;

SDL_Texture* solid_strip(uint32_t c) {
  State& s = S();
  auto it = s.strips.find(c);
  if (it != s.strips.end()) return it->second;
  if (s.strips.size() >= 16) {
    for (auto& [col, t] : s.strips) SDL_DestroyTexture(t);
    s.strips.clear();
  }
  SDL_Texture* t =
      SDL_CreateTexture(s.ren, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, kStripW, kStripH);
  if (!t) return nullptr;
  std::vector<Uint32> px(static_cast<size_t>(kStripW) * kStripH, 0xFF000000u | c);
  SDL_UpdateTexture(t, nullptr, px.data(), kStripW * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  s.strips[c] = t;
  return t;
}

// The target pixels SDL's own fill of f covers, [x0, x1) × [y0, y1).
void filled_pixels(const SDL_FRect& f, int& x0, int& y0, int& x1, int& y1) {
  const State& s = S();
  x0 = std::max(0, static_cast<int>(f.x));
  y0 = std::max(0, static_cast<int>(f.y));
  x1 = std::min(s.target_w, static_cast<int>(f.x) + std::max(1, static_cast<int>(f.w)));
  y1 = std::min(s.target_h, static_cast<int>(f.y) + std::max(1, static_cast<int>(f.h)));
}

// Where draw_rectangle_colour fills l..r × t..b (inclusive), before the target's edges.
SDL_FRect fill_rect(double l, double t, double r, double b) {
  return {static_cast<float>(tx(l)), static_cast<float>(ty(t)),
          static_cast<float>((r - l + 1) * S().tf.kx), static_cast<float>((b - t + 1) * S().tf.ky)};
}

bool fill_with_strips(const SDL_FRect& f, uint32_t c, Uint8 a8) {
  State& s = S();
  if (s.current_target != s.frame || s.blend != Blend::Normal) return false;
  int x0, y0, x1, y1;
  filled_pixels(f, x0, y0, x1, y1);
  if (x0 >= x1 || y0 >= y1) return true;
  SDL_Texture* t = solid_strip(c & 0xFFFFFF);
  if (!t) return false;
  SDL_SetTextureAlphaMod(t, a8);
  for (int y = y0; y < y1; y += kStripH)
    for (int x = x0; x < x1; x += kStripW) {
      const SDL_Rect src{0, 0, std::min(kStripW, x1 - x), std::min(kStripH, y1 - y)};
      const SDL_Rect dst{x, y, src.w, src.h};
      SDL_RenderCopy(s.ren, t, &src, &dst);
    }
  return true;
}

// A colour of alpha a blended over n pixels as SDL blends a picture without
// alpha channel faded to a: each channel d + ((c − d)·a >> 8), the shift
// rounding down.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void veil_row(Uint32* d, int n, Uint32 c, Uint32 a) {
  int i = 0;
#if defined(__SSE2__)
  // Four pixels at a time in 16-bit lanes, each channel (d·(256 − a) + c·a)
  // >> 8, the same sum rearranged; it stays under 65536.
  const __m128i zero = _mm_setzero_si128();
  const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - a));
  const __m128i ca = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(c)), zero),
                                     _mm_set1_epi16(static_cast<short>(a)));
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto mix = [&](__m128i d16) { return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d16, keep), ca), 8); };
  // Black (a room's fade, a dialog's veil) is d·(256 − a) >> 8: with d in
  // each lane's high byte, the high half of the product.
  if ((c & 0xFFFFFF) == 0)
    for (; i + 4 <= n; i += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      const __m128i m = _mm_packus_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(zero, p), keep),
                                         _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, p), keep));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(m, opaque));
    }
  for (; i + 4 <= n; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i m = _mm_packus_epi16(mix(_mm_unpacklo_epi8(p, zero)), mix(_mm_unpackhi_epi8(p, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(m, opaque));
  }
#endif
  const Uint32 c1 = c & 0xFF00FF, c2 = c & 0xFF00;
  for (; i < n; ++i) {
    const Uint32 p = d[i];
    const Uint32 d1 = ((p & 0xFF00FF) + ((c1 - (p & 0xFF00FF)) * a >> 8)) & 0xFF00FF;
    const Uint32 d2 = ((p & 0xFF00) + ((c2 - (p & 0xFF00)) * a >> 8)) & 0xFF00;
    d[i] = d1 | d2 | 0xFF000000u;
  }
}

// Whether drawing now goes plainly into the frame's pixels, which the
// drawing layer may then change in place (frame_rows).
bool frame_here() {
  State& s = S();
  if (!s.own || !s.soft || s.direct || s.current_target != s.frame || s.blend != Blend::Normal ||
      SDL_GetRenderTarget(s.ren) != s.frame || SDL_RenderIsClipEnabled(s.ren))
    return false;
  float kx = 1, ky = 1;
  SDL_RenderGetScale(s.ren, &kx, &ky);
  SDL_Rect vp;
  SDL_RenderGetViewport(s.ren, &vp);
  return kx == 1 && ky == 1 && vp.x == 0 && vp.y == 0;
}

// The frame's pixels in r changed in place: read a band of rows at a time
// into a buffer small enough to stay in cache, each row handed to `row`
// (its pixel at x is px[x]) and the band written back. Reading and writing
// cost about a copy of r each, and no screen-sized buffer is touched.
bool frame_rows(const SDL_Rect& r, const std::function<void(int y, Uint32* px)>& row) {
  State& s = S();
  if (r.w <= 0 || r.h <= 0) return true;
  const int band = std::max(1, (1 << 15) / r.w);  // 128 KiB
  s.band.resize(static_cast<size_t>(band) * r.w);
  s.band_used = s.frame_no;
  for (int y0 = r.y; y0 < r.y + r.h; y0 += band) {
    const SDL_Rect part{r.x, y0, r.w, std::min(band, r.y + r.h - y0)};
    if (SDL_RenderReadPixels(s.ren, &part, kPixelFormat, s.band.data(), r.w * 4) != 0) return false;
    s.rows_read += static_cast<long>(part.w) * part.h;
    for (int y = 0; y < part.h; ++y) row(y0 + y, s.band.data() + static_cast<size_t>(y) * r.w - r.x);
    if (SDL_UpdateTexture(s.frame, &part, s.band.data(), r.w * 4) != 0) return false;
  }
  return true;
}

// The same over r but for a box of it that comes out as pixels of its own
// (a panel's opaque middle, at `box_px` with its own pitch): that box is
// written straight from them, neither read back nor handed to `row`, which
// gets each row of the parts around it with the span [x0, x1) it may change.
bool frame_rows_around(const SDL_Rect& r, SDL_Rect box, const Uint32* box_px, int box_pitch,
                       const std::function<void(int y, Uint32* px, int x0, int x1)>& row) {
  auto rows = [&](const SDL_Rect& part) {
    return frame_rows(part, [&](int y, Uint32* px) { row(y, px, part.x, part.x + part.w); });
  };
  SDL_Rect in;
  if (!box_px || !SDL_IntersectRect(&box, &r, &in)) return rows(r);
  const Uint32* from = box_px + static_cast<size_t>(in.y - box.y) * (box_pitch / 4) + (in.x - box.x);
  const SDL_Rect around[] = {{r.x, r.y, r.w, in.y - r.y},
                             {r.x, in.y + in.h, r.w, r.y + r.h - in.y - in.h},
                             {r.x, in.y, in.x - r.x, in.h},
                             {in.x + in.w, in.y, r.x + r.w - in.x - in.w, in.h}};
  // Reading back sends the frame's queued drawing first, which must come
  // under the box; with nothing around it, the whole is read.
  bool any = false;
  for (const SDL_Rect& a : around) any = any || (a.w > 0 && a.h > 0);
  if (!any) return rows(r);
  for (const SDL_Rect& a : around)
    if (a.w > 0 && a.h > 0 && !rows(a)) return false;
  return SDL_UpdateTexture(S().frame, &in, from, box_pitch) == 0;
}

bool veil_over_held(int x0, int y0, int x1, int y1, uint32_t c, Uint8 a8);

// A translucent fill of a large part of the frame is blended here, row by
// row in place, as a strip's copy blends it; false leaves it to the strips.
bool veil_here(const SDL_FRect& f, uint32_t c, Uint8 a8) {
  int x0, y0, x1, y1;
  filled_pixels(f, x0, y0, x1, y1);
  if (static_cast<long>(std::max(0, x1 - x0)) * std::max(0, y1 - y0) < (1L << 14) || !frame_here())
    return false;
  if (veil_over_held(x0, y0, x1, y1, c, a8)) return true;
  return frame_rows({x0, y0, x1 - x0, y1 - y0},
                    [&](int, Uint32* px) { veil_row(px + x0, x1 - x0, c & 0xFFFFFF, a8); });
}

void blend_row_flat(const Uint32* src, Uint32* dst, int n, Uint8 a);

// A picture drawn one to one over the frame, blended into the frame's
// pixels in place from its own: each of its rows that shows handed to
// `blend` with the frame's row under it. False when it is not for here: it
// covers fewer than `least` pixels, or its pixels are out of reach (`read`
// reads back one that does not lend them).
bool one_to_one_here(SDL_Texture* t, const SDL_Rect& part, const SDL_FRect& dst, long least, bool read,
                     const std::function<void(const Uint32* from, Uint32* to, int n)>& blend) {
  State& s = S();
  if (dst.w != part.w || dst.h != part.h || !frame_here()) return false;
  // Where SDL puts it: its corner rounded toward zero.
  const int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + part.w, s.target_w), y1 = std::min(y + part.h, s.target_h);
  if (x0 >= x1 || y0 >= y1) return true;
  if (static_cast<long>(x1 - x0) * (y1 - y0) < least) return false;
  Pixels p;
  std::shared_ptr<const Pixels> kept;
  if (!lent(t, p)) {
    if (!read || !(kept = read_texture(t))) return false;
    p.w = kept->w;
    p.h = kept->h;
    p.px = kept->px;
  }
  if (part.x < 0 || part.y < 0 || part.x + part.w > p.w || part.y + part.h > p.h) return false;
  return frame_rows({x0, y0, x1 - x0, y1 - y0}, [&](int row, Uint32* o) {
    blend(p.px + static_cast<size_t>(part.y + row - y) * p.w + part.x + (x0 - x), o + x0, x1 - x0);
  });
}

// An opaque picture faded one to one over a large part of the frame is
// blended into the frame's pixels in place from its own pixels, as SDL
// blends its copy without alpha channel; false leaves it to that copy.
bool fade_here(SDL_Texture* t, const SDL_Rect& part, const SDL_FRect& dst, Uint8 a8) {
  return one_to_one_here(t, part, dst, 1L << 16, false,
                         [&](const Uint32* from, Uint32* o, int n) { blend_row_flat(from, o, n, a8); });
}

// A draw under a colour or alpha of its own the frame may take in place:
// while the frame holds back its first draws for a haze to come, they stay
// held instead.
bool may_tint_here(uint32_t colour, Uint8 a8) {
  const State& s = S();
  if (((colour & 0xFFFFFF) == c_white && a8 == 255) || a8 == 0 || !frame_here()) return false;
  return !(H().open && s.low && s.frame_no - s.low_used <= 1);
}

// A picture under a colour or alpha of its own drawn one to one over the
// frame is blended into the frame's pixels in place from its own pixels, in
// the sums the draw would otherwise take: tinted and blended as its tinted
// copy is (as_copy), or as SDL's blit blends under a colour and alpha. A
// picture fading in then makes no copy a frame, and a faint one skips SDL's
// blending pixel by pixel. A picture that does not lend its pixels is read
// back once (`read`: a scaled copy, which stays as it was made). False
// leaves it to those.
bool tint_here(SDL_Texture* t, const SDL_Rect& part, const SDL_FRect& dst, uint32_t colour, Uint8 a8,
               bool as_copy, bool read) {
  const Uint32 mr = (colour >> 16) & 255, mg = (colour >> 8) & 255, mb = colour & 255;
  std::vector<Uint32>& tinted_row = S().faded_row;
  return one_to_one_here(t, part, dst, 1L << 11, read, [&](const Uint32* from, Uint32* o, int n) {
    if (!as_copy) {
      blend_row_under(from, o, n, mr, mg, mb, a8);
      return;
    }
    if (tinted_row.size() < static_cast<size_t>(n)) tinted_row.resize(static_cast<size_t>(n));
    tint_row(from, tinted_row.data(), n, mr, mg, mb, a8);
    blend_row(tinted_row.data(), o, n);
  });
}

}  // namespace

void draw_rectangle_colour(double x1, double y1, double x2, double y2, uint32_t c, double a,
                           bool outline) {
  low_to_renderer();
  const Uint8 a8 = alpha8(a);
  if (!S().ren || a8 == 0) return;
  set_draw_colour(c, a);
  double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  SDL_FRect rect = outline ? fill_rect(l, t, r - 1, b - 1) : fill_rect(l, t, r, b);
  if (outline) {
    SDL_RenderDrawRectF(S().ren, &rect);
    return;
  }
  // Blending at full alpha gives the colour itself, which a plain fill
  // writes without the per-pixel blend.
  if (a8 == 255 && S().blend == Blend::Normal) SDL_SetRenderDrawBlendMode(S().ren, SDL_BLENDMODE_NONE);
  else if (a8 < 255 && (veil_here(rect, c, a8) || fill_with_strips(rect, c, a8))) return;
  SDL_RenderFillRectF(S().ren, &rect);
}

void draw_line(double x1, double y1, double x2, double y2, double width) {
  low_to_renderer();
  if (!S().ren) return;
  if (width <= 1.5) {
    set_draw_colour(S().colour, S().alpha);
    SDL_RenderDrawLineF(S().ren, static_cast<float>(tx(x1)), static_cast<float>(ty(y1)),
                        static_cast<float>(tx(x2)), static_cast<float>(ty(y2)));
    return;
  }
  double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
  if (len <= 0) return;
  double nx = -dy / len * width / 2, ny = dx / len * width / 2;
  uint32_t c = S().colour;
  double a = S().alpha;
  draw_triangles(-1, 0,
                 {{x1 + nx, y1 + ny, 0, 0, c, a},
                  {x2 + nx, y2 + ny, 0, 0, c, a},
                  {x2 - nx, y2 - ny, 0, 0, c, a},
                  {x1 + nx, y1 + ny, 0, 0, c, a},
                  {x2 - nx, y2 - ny, 0, 0, c, a},
                  {x1 - nx, y1 - ny, 0, 0, c, a}});
}

void draw_circle(double x, double y, double r, bool outline) {
  const int seg = 32;
  std::vector<Vertex> v;
  uint32_t c = S().colour;
  double a = S().alpha;
  for (int i = 0; i < seg; ++i) {
    double a0 = i * 2 * M_PI / seg, a1 = (i + 1) * 2 * M_PI / seg;
    if (outline) {
      draw_line(x + r * std::cos(a0), y + r * std::sin(a0), x + r * std::cos(a1),
                y + r * std::sin(a1), 1);
    } else {
      v.push_back({x, y, 0, 0, c, a});
      v.push_back({x + r * std::cos(a0), y + r * std::sin(a0), 0, 0, c, a});
      v.push_back({x + r * std::cos(a1), y + r * std::sin(a1), 0, 0, c, a});
    }
  }
  if (!outline) draw_triangles(-1, 0, v);
}

namespace {

void blend_row(const Uint32* src, Uint32* dst, int n);

// Blended triangles without a picture can be filled here (fill_triangles.h)
// into the target's pixels read back once for the batch: SDL fills each
// through a temporary surface of its own.
bool fills_here() {
  State& s = S();
  if (!s.own || !s.soft || s.blend != Blend::Normal || !s.current_target ||
      SDL_GetRenderTarget(s.ren) != s.current_target)
    return false;
  float kx = 1, ky = 1;
  SDL_RenderGetScale(s.ren, &kx, &ky);
  return kx == 1 && ky == 1;
}

// The triangles filled here; false: let SDL draw them.
bool fill_here(const std::vector<SDL_Vertex>& v) {
  State& s = S();
  const int n = static_cast<int>(v.size());
  if (!fills_here() || n % 3 != 0 || has_uniform_pair(v.data(), n)) return false;
  SDL_Rect box;
  if (!triangles_box(v.data(), n, s.target_w, s.target_h, box)) return true;  // none shows
  std::vector<Uint32>& px = frame_part(static_cast<size_t>(box.w) * box.h);
  if (SDL_RenderReadPixels(s.ren, &box, kPixelFormat, px.data(), box.w * 4) != 0) return false;
  fill_triangles(v.data(), n, s.target_w, s.target_h, px.data(), box, &blend_row);
  return SDL_UpdateTexture(s.current_target, &box, px.data(), box.w * 4) == 0;
}

// The triangles in the renderer's terms, in a buffer kept from batch to
// batch: a frame's particles make batches large enough to be mapped afresh
// each time, and their pages touched again.
const std::vector<SDL_Vertex>& sdl_vertices(const std::vector<Vertex>& verts) {
  static std::vector<SDL_Vertex> out;
  out.clear();
  for (const Vertex& v : verts) {
    SDL_Vertex sv;
    sv.position = {static_cast<float>(tx(v.x)), static_cast<float>(ty(v.y))};
    sv.color = {static_cast<Uint8>((v.colour >> 16) & 255), static_cast<Uint8>((v.colour >> 8) & 255),
                static_cast<Uint8>(v.colour & 255),
                static_cast<Uint8>(std::clamp(v.alpha, 0.0, 1.0) * 255)};
    sv.tex_coord = {static_cast<float>(v.u), static_cast<float>(v.v)};
    out.push_back(sv);
  }
  return out;
}

// A stamp's picture and the part of the target its lit pixels cover.
struct StampHere {
  size_t before;
  std::shared_ptr<const Pixels> px;
  SDL_Rect at, from;  // in the target, and the same pixels in the picture
};

// The batch laid here in one pass: the part of the target it reaches read
// back once, each triangle and picture blended into it in turn (a picture
// as SDL blends one drawn plainly, `blend_row`), and written back once. Drawn in turn, each run of triangles
// would read its part back and write it again, and have SDL draw first
// every picture before it. False: draw them in turn.
bool stamped_here(const std::vector<SDL_Vertex>& v, const std::vector<Stamp>& stamps) {
  State& s = S();
  const int n = static_cast<int>(v.size());
  if (!fills_here() || n % 3 != 0) return false;
  std::vector<StampHere> laid;
  size_t from = 0;
  for (const Stamp& st : stamps) {
    // SDL would draw a run of triangles it takes for a rectangle as one.
    if (st.before % 3 != 0 || st.before < from || st.before > v.size() ||
        has_uniform_pair(v.data() + from, static_cast<int>(st.before - from)))
      return false;
    from = st.before;
    Sprite* sp = get_sprite(st.spr);
    SDL_Texture* t = sp ? frame_tex(*sp, 0) : nullptr;
    if (!t || texture_opaque(t)) return false;
    const Placing p = place(t, nullptr, sp->info.width, sp->info.height, sp->info.origin_x,
                            sp->info.origin_y, st.x, st.y, 1, 1, 0);
    if (p.scaled || p.turned || p.dst.x != std::floor(p.dst.x) || p.dst.y != std::floor(p.dst.y))
      return false;
    std::shared_ptr<const Pixels> px = read_texture(t);
    if (!px || px->w != p.part.w || px->h != p.part.h) return false;
    const SDL_Rect lit{static_cast<int>(p.dst.x) + px->lit.x, static_cast<int>(p.dst.y) + px->lit.y,
                       px->lit.w, px->lit.h};
    const SDL_Rect target{0, 0, s.target_w, s.target_h};
    SDL_Rect at;
    if (SDL_IntersectRect(&lit, &target, &at) != SDL_TRUE) continue;  // shows nothing
    const SDL_Rect in{at.x - static_cast<int>(p.dst.x), at.y - static_cast<int>(p.dst.y), at.w, at.h};
    laid.push_back({st.before, std::move(px), at, in});
  }
  if (has_uniform_pair(v.data() + from, static_cast<int>(v.size() - from))) return false;
  SDL_Rect box;
  bool any = triangles_box(v.data(), n, s.target_w, s.target_h, box);
  for (const StampHere& l : laid) {
    if (any) SDL_UnionRect(&box, &l.at, &box);
    else box = l.at;
    any = true;
  }
  if (!any) return true;  // none shows
  std::vector<Uint32>& px = frame_part(static_cast<size_t>(box.w) * box.h);
  if (SDL_RenderReadPixels(s.ren, &box, kPixelFormat, px.data(), box.w * 4) != 0) return false;
  Uint32* out = px.data();
  auto fill = [&](size_t a, size_t b) {
    if (b > a)
      fill_triangles(v.data() + a, static_cast<int>(b - a), s.target_w, s.target_h, out, box, &blend_row);
  };
  size_t done = 0;
  for (const StampHere& l : laid) {
    fill(done, l.before);
    done = l.before;
    for (int y = 0; y < l.at.h; ++y)
      blend_row(l.px->px + static_cast<size_t>(l.from.y + y) * l.px->w + l.from.x,
                out + static_cast<size_t>(l.at.y + y - box.y) * box.w + (l.at.x - box.x), l.at.w);
  }
  fill(done, v.size());
  return SDL_UpdateTexture(s.current_target, &box, px.data(), box.w * 4) == 0;
}

}  // namespace

void draw_triangles(int spr, int sub, const std::vector<Vertex>& verts) {
  low_to_renderer();
  if (!S().ren || verts.empty()) return;
  if (std::all_of(verts.begin(), verts.end(), [](const Vertex& v) { return v.alpha * 255 < 1; }))
    return;  // colour alpha truncates to 0 below
  SDL_Texture* t = nullptr;
  if (spr >= 0) {
    Sprite* sp = get_sprite(spr);
    if (sp) t = frame_tex(*sp, sub);
    if (t) apply_mods(t, c_white, 1);
  }
  const std::vector<SDL_Vertex>& out = sdl_vertices(verts);
  if (!t && fill_here(out)) return;
  SDL_SetRenderDrawBlendMode(S().ren, sdl_blend(S().blend));
  SDL_RenderGeometry(S().ren, t, out.data(), static_cast<int>(out.size()), nullptr, 0);
}

void draw_triangles_stamped(const std::vector<Vertex>& verts, const std::vector<Stamp>& stamps) {
  if (stamps.empty()) {
    if (!verts.empty()) draw_triangles(-1, 0, verts);
    return;
  }
  low_to_renderer();
  if (!S().ren) return;
  if (stamped_here(sdl_vertices(verts), stamps)) return;
  size_t done = 0;
  auto run = [&](size_t to) {
    to = std::min(to, verts.size());
    if (to > done) draw_triangles(-1, 0, std::vector<Vertex>(verts.begin() + done, verts.begin() + to));
    done = std::max(done, to);
  };
  for (const Stamp& st : stamps) {
    run(st.before);
    draw_sprite(st.spr, 0, st.x, st.y);
  }
  run(verts.size());
}

void set_blend(Blend b) { S().blend = b; }

// ---------------------------------------------------------------- text

void set_font(int font) { S().font = font; }
int get_font() { return S().font; }
void open_font(int font) { fonts::get(font); }
void set_halign(Align a) { S().halign = a; }
void set_valign(VAlign a) { S().valign = a; }

void draw_text(double x, double y, const std::string& text) {
  draw_text_ext_transformed(x, y, text, -1, -1, 1, 1, 0);
}

void draw_text_ext_transformed(double x, double y, const std::string& text, double sep, double w,
                               double xs, double ys, double angle) {
  draw_text_lines(x, y, textwrap::wrap_words(S().font, text, w < 0 ? -1 : static_cast<int>(w)),
                  sep, xs, ys, angle);
}

namespace {

// Each line's picture and the point its top left corner is drawn at: the
// lines stacked by sep, aligned, scaled, then turned counter-clockwise
// around the anchor.
template <typename Fn>
void each_text_line(double x, double y, const std::vector<std::string>& lines, double sep,
                    double xs, double ys, double angle, Fn fn) {
  State& s = S();
  double lh = sep < 0 ? fonts::line_height(s.font) : sep;
  double total = lh * lines.size();
  double top = 0;
  if (s.valign == VAlign::Middle) top = -total / 2;
  if (s.valign == VAlign::Bottom) top = -total;
  double rad = angle * M_PI / 180.0, ca = std::cos(rad), sa = std::sin(rad);
  for (size_t i = 0; i < lines.size(); ++i) {
    fonts::LineTexture lt = fonts::line_texture(s.ren, s.font, lines[i]);
    if (!lt.tex) continue;
    double left = 0;
    if (s.halign == Align::Center) left = -lt.w / 2.0;
    if (s.halign == Align::Right) left = -lt.w;
    double lx = left * xs, ly = (top + lh * i) * ys;
    if (!fn(lt, x + lx * ca + ly * sa, y - lx * sa + ly * ca)) return;
  }
}

}  // namespace

void draw_text_lines(double x, double y, const std::vector<std::string>& lines, double sep,
                     double xs, double ys, double angle) {
  State& s = S();
  if (!s.ren || lines.empty()) return;
  each_text_line(x, y, lines, sep, xs, ys, angle, [&](const fonts::LineTexture& lt, double px, double py) {
    blit(lt.tex, nullptr, lt.w, lt.h, 0, 0, px, py, xs, ys, angle, s.colour, s.alpha, true, true);
    return true;
  });
}

int prepare_text_lines(double x, double y, const std::vector<std::string>& lines, double sep,
                       double xs, double ys, double angle, int most) {
  State& s = S();
  const Uint8 a8 = alpha8(s.alpha);
  if (!s.ren || lines.empty() || a8 == 0 || most <= 0) return 0;
  const int asked = most;
  each_text_line(x, y, lines, sep, xs, ys, angle, [&](const fonts::LineTexture& lt, double px, double py) {
    const Placing p = place(lt.tex, nullptr, lt.w, lt.h, 0, 0, px, py, xs, ys, angle);
    if (fades_here(lt.tex, p, s.colour, a8)) {
      const bool there = s.xcache.count(faded_key(lt.tex, p, s.colour, a8)) > 0;
      return there || !faded_copy(lt.tex, p, s.colour, a8, false) || --most > 0;
    }
    const bool tint = tinted(s.colour, a8) && (p.turned || inside_target(p.dst));
    if (!(p.scaled || p.turned) || !tint) return true;
    // Tinted here, turned on another thread.
    if (tints_before_turning(p, true)) {
      if (const XEntry* from = tinted_copy(lt.tex, s.colour, a8)) {
        const XKey key = xkey(from->tex, p.part, p.dst, p.sdl_angle, p.c, p.flip);
        if (s.xcache.count(key) || s.pending.count(key)) return true;
        xcache_prepare_line(key, from->tex);
        return --most > 0;
      }
    }
    if (transformed(lt.tex, p, s.colour, a8, true, true, true).was_there) return true;
    return --most > 0;
  });
  return asked - most;
}

int write_text_lines(const std::vector<std::string>& lines, int most) {
  State& s = S();
  const long before = fonts::cache_stats().written;
  for (const std::string& line : lines) {
    if (!s.ren || fonts::cache_stats().written - before >= most) break;
    fonts::line_texture(s.ren, s.font, line);
  }
  return static_cast<int>(fonts::cache_stats().written - before);
}

int string_width(const std::string& text) { return string_width_ext(text, -1, -1); }
int string_height(const std::string& text) { return string_height_ext(text, -1, -1); }

int string_width_ext(const std::string& text, double sep, double w) {
  int best = 0;
  for (const std::string& l : textwrap::wrap_words(S().font, text, w < 0 ? -1 : static_cast<int>(w)))
    best = std::max(best, fonts::text_width(S().font, l));
  return best;
}

int string_height_ext(const std::string& text, double sep, double w) {
  auto lines = textwrap::wrap_words(S().font, text, w < 0 ? -1 : static_cast<int>(w));
  double lh = sep < 0 ? fonts::line_height(S().font) : sep;
  return static_cast<int>(lh * std::max<size_t>(1, lines.size()));
}

// ---------------------------------------------------------------- surfaces

int surface_create(int w, int h) {
  State& s = S();
  if (!s.ren) return -1;
  SDL_Texture* t = make_target(w, h);
  if (!t) return -1;
  int id = s.next_surface++;
  s.surfaces[id] = {t, w, h};
  SDL_Texture* prev = SDL_GetRenderTarget(s.ren);
  SDL_SetRenderTarget(s.ren, t);
  SDL_SetRenderDrawColor(s.ren, 0, 0, 0, 0);
  SDL_RenderClear(s.ren);
  SDL_SetRenderTarget(s.ren, prev);
  return id;
}

bool surface_exists(int surf) { return S().surfaces.count(surf) > 0; }

void surface_free(int surf) {
  auto it = S().surfaces.find(surf);
  if (it == S().surfaces.end()) return;
  if (it->second.tex) SDL_DestroyTexture(it->second.tex);
  S().surfaces.erase(it);
}

bool surface_set_target(int surf) {
  low_to_renderer();
  State& s = S();
  auto it = s.surfaces.find(surf);
  if (it == s.surfaces.end()) return false;
  s.target_stack.push_back({s.current_target, s.tf});
  set_target(it->second.tex);
  s.tf = Transform{};
  return true;
}

void surface_reset_target() {
  State& s = S();
  if (s.target_stack.empty()) return;
  auto [t, tf] = s.target_stack.back();
  s.target_stack.pop_back();
  set_target(t);
  s.tf = tf;
}

int surface_width(int surf) {
  auto it = S().surfaces.find(surf);
  return it == S().surfaces.end() ? 0 : it->second.w;
}

int surface_height(int surf) {
  auto it = S().surfaces.find(surf);
  return it == S().surfaces.end() ? 0 : it->second.h;
}

void surface_clear(int surf, uint32_t c, double a) {
  State& s = S();
  auto it = s.surfaces.find(surf);
  if (it == s.surfaces.end()) return;
  SDL_Texture* prev = SDL_GetRenderTarget(s.ren);
  SDL_SetRenderTarget(s.ren, it->second.tex);
  SDL_SetRenderDrawBlendMode(s.ren, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.ren, (c >> 16) & 255, (c >> 8) & 255, c & 255,
                         static_cast<Uint8>(std::clamp(a, 0.0, 1.0) * 255));
  SDL_RenderClear(s.ren);
  SDL_SetRenderTarget(s.ren, prev);
}

void draw_surface(int surf, double x, double y) {
  draw_surface_ext(surf, x, y, 1, 1, 0, c_white, 1);
}

void draw_surface_ext(int surf, double x, double y, double xs, double ys, double angle,
                      uint32_t colour, double alpha) {
  auto it = S().surfaces.find(surf);
  if (it == S().surfaces.end()) return;
  blit(it->second.tex, nullptr, it->second.w, it->second.h, 0, 0, x, y, xs, ys, angle, colour,
       alpha);
}

void draw_surface_part(int surf, int left, int top, int w, int h, double x, double y,
                       double alpha) {
  auto it = S().surfaces.find(surf);
  if (it == S().surfaces.end()) return;
  SDL_Rect src{left, top, w, h};
  blit(it->second.tex, &src, w, h, 0, 0, x, y, 1, 1, 0, c_white, alpha);
}

void surfaces_lose_all() {
  for (auto& [id, sf] : S().surfaces)
    if (sf.tex) SDL_DestroyTexture(sf.tex);
  S().surfaces.clear();
  for (auto& [n, k] : K().layers) k.ready = false;
}

// ---------------------------------------------------------------- brightness

void brightness_begin(double pos) {
  low_to_renderer();
  State& s = S();
  if (!s.ren || s.bright_on) return;
  s.bright_pos = std::clamp(pos, -1.0, 1.0);
  if (std::fabs(s.bright_pos) < 1e-6) return;
  if (!s.bright) s.bright = make_target(s.dw, s.dh);
  if (!s.bright) return;
  s.bright_return = s.current_target;
  set_target(s.bright);
  SDL_SetRenderDrawColor(s.ren, 0, 0, 0, 0);
  SDL_SetRenderDrawBlendMode(s.ren, SDL_BLENDMODE_NONE);
  SDL_RenderClear(s.ren);
  s.bright_on = true;
}

void brightness_end() {
  State& s = S();
  if (!s.bright_on) return;
  s.bright_on = false;
  set_target(s.bright_return);
  double p = s.bright_pos;
  SDL_SetTextureBlendMode(s.bright, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(s.bright, 255);
  if (p < 0) {
    Uint8 m = static_cast<Uint8>(std::clamp(1.0 + p, 0.0, 1.0) * 255);
    SDL_SetTextureColorMod(s.bright, m, m, m);
    SDL_RenderCopy(s.ren, s.bright, nullptr, nullptr);
  } else {
    SDL_SetTextureColorMod(s.bright, 255, 255, 255);
    SDL_RenderCopy(s.ren, s.bright, nullptr, nullptr);
    // Adding the picture to itself at strength p scales it by 1 + p.
    SDL_SetTextureBlendMode(s.bright, SDL_BLENDMODE_ADD);
    SDL_SetTextureAlphaMod(s.bright, static_cast<Uint8>(std::clamp(p, 0.0, 1.0) * 255));
    SDL_RenderCopy(s.ren, s.bright, nullptr, nullptr);
    SDL_SetTextureBlendMode(s.bright, SDL_BLENDMODE_BLEND);
  }
  SDL_SetTextureColorMod(s.bright, 255, 255, 255);
}

bool brightness_active() { return S().bright_on; }

// ---------------------------------------------------------------- low resolution

namespace {

// Blending over a clear target leaves colour times coverage; the picture
// made from it carries the colour itself, so that blending it over the
// frame adds what each draw would have added there. False when all clear.
bool straighten(Uint32* px, size_t n) {
  // Every channel of every coverage, divided once: a layer of blended
  // pieces holds many pixels a level or two short of opaque.
  static const std::vector<Uint8> un = [] {
    std::vector<Uint8> t(256 * 256);
    for (Uint32 a = 1; a < 256; ++a)
      for (Uint32 c = 0; c < 256; ++c)
        t[a * 256 + c] = static_cast<Uint8>(std::min<Uint32>(255, (c * 255 + a / 2) / a));
    return t;
  }();
  bool any = false;
  auto each = [&](Uint32* from, size_t count) {
    for (Uint32& p : std::span<Uint32>(from, count)) {
      const Uint32 a = p >> 24;
      if (a == 0) {
        p = 0;
        continue;
      }
      any = true;
      if (a == 255) continue;
      const Uint8* u = &un[a * 256];
      p = (a << 24) | (Uint32(u[(p >> 16) & 255]) << 16) | (Uint32(u[(p >> 8) & 255]) << 8) | u[p & 255];
    }
  };
  size_t i = 0;
#if defined(__SSE2__)
  // A panel is opaque or clear in most places: four such pixels at a time.
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u)), zero = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i)), alpha);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alpha)) == 0xFFFF) {
      any = true;
    } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), zero);
    } else {
      each(px + i, 4);
    }
  }
#endif
  each(px + i, n - i);
  return any;
}

// Where each of the first `count` pixels of a row of src_n pixels scaled k
// times samples it, in SDL's own fixed-point steps: its two nearest pixels
// and the weight (of 128) of the second.
struct Taps {
  std::vector<int> a, b, f;
};
Taps scale_taps(int src_n, double k, int count) {
  Taps t;
  t.a.resize(count);
  t.b.resize(count);
  t.f.resize(count);
  // SDL's step, (source << 16) / destination, rounded down.
  const int64_t step = static_cast<int64_t>(65536.0 / k * (1 + 1e-12));
  int64_t at = ((step * 0x8000 + 0x8000) >> 16) - 0x8000;
  for (int i = 0; i < count; ++i, at += step) {
    int a = static_cast<int>(at >> 16), f = static_cast<int>((at >> 9) & 127);
    if (at < 0) a = 0, f = 0;
    if (src_n < 2) a = 0, f = 0;
    else if (a > src_n - 2) a = src_n - 2, f = 128;
    t.a[i] = a;
    t.b[i] = std::min(a + 1, src_n - 1);
    t.f[i] = f;
  }
  return t;
}

// Two channels at a time in one word: weights sum to 128, so no lane
// overflows into the next; rounded down, as SDL does.
inline Uint32 mix(Uint32 a, Uint32 b, Uint32 f) {
  const Uint32 g = 128 - f;
  const Uint32 rb = (((a & 0xFF00FF) * g + (b & 0xFF00FF) * f) >> 7) & 0xFF00FF;
  const Uint32 ag = ((((a >> 8) & 0xFF00FF) * g + ((b >> 8) & 0xFF00FF) * f) >> 7) & 0xFF00FF;
  return rb | (ag << 8);
}

// The same mix along two whole rows, byte by byte, in a form the compiler
// turns into vector code.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void mix_rows(const Uint32* a, const Uint32* b, Uint32 f, Uint32* out, int n) {
  const Uint8* pa = reinterpret_cast<const Uint8*>(a);
  const Uint8* pb = reinterpret_cast<const Uint8*>(b);
  Uint8* po = reinterpret_cast<Uint8*>(out);
  const Uint16 wf = static_cast<Uint16>(f), wg = static_cast<Uint16>(128 - f);
  for (int i = 0; i < n * 4; ++i)
    po[i] = static_cast<Uint8>(static_cast<Uint16>(pa[i] * wg + pb[i] * wf) >> 7);
}

// Pixels x0..x1 of a row widened by the taps into out; the row's first
// pixel is the source's pixel `base`. Two neighbours are read at once and
// mixed channel by channel in 16 bits, as mix() does.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void widen_row(const Uint32* r, const Taps& tx, int x0, int x1, Uint32* out, int base = 0) {
  int x = x0;
  // A picture one pixel wide has no second neighbour; any other has it for
  // every tap.
  if (x >= x1 || tx.b[x] != tx.a[x] + 1) {
    for (; x < x1; ++x) out[x - x0] = mix(r[tx.a[x] - base], r[tx.b[x] - base], tx.f[x]);
    return;
  }
#if defined(__SSE2__)
  // Four pixels a step: each one's neighbours interleaved channel by
  // channel, weighed (128 - f, f) and summed by madd, then shifted.
  const __m128i zero = _mm_setzero_si128();
  const int *at = tx.a.data(), *fs = tx.f.data();  // not read again after each store
  auto one = [&](int i) {
    const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + (at[i] - base)));
    const __m128i q = _mm_unpacklo_epi8(_mm_unpacklo_epi8(p, _mm_srli_si128(p, 4)), zero);
    const int f = fs[i];
    return _mm_srli_epi32(_mm_madd_epi16(q, _mm_set1_epi32((f << 16) | (128 - f))), 7);
  };
  for (; x + 4 <= x1; x += 4) {
    const __m128i lo = _mm_packs_epi32(one(x), one(x + 1)), hi = _mm_packs_epi32(one(x + 2), one(x + 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (x - x0)), _mm_packus_epi16(lo, hi));
  }
#elif defined(__GNUC__) && (__GNUC__ >= 12 || defined(__clang__))
  typedef Uint8 u8x8 __attribute__((vector_size(8)));
  typedef Uint16 u16x8 __attribute__((vector_size(16)));
  typedef Uint8 u8x4 __attribute__((vector_size(4)));
  typedef Uint16 u16x4 __attribute__((vector_size(8)));
  for (; x < x1; ++x) {
    u8x8 pair;
    std::memcpy(&pair, r + (tx.a[x] - base), 8);
    const Uint16 f = static_cast<Uint16>(tx.f[x]), g = static_cast<Uint16>(128 - f);
    const u16x8 w = {g, g, g, g, f, f, f, f};
    const u16x8 m = __builtin_convertvector(pair, u16x8) * w;
    const u16x4 sum = __builtin_shufflevector(m, m, 0, 1, 2, 3) + __builtin_shufflevector(m, m, 4, 5, 6, 7);
    const u8x4 o = __builtin_convertvector(sum >> 7, u8x4);
    std::memcpy(out + (x - x0), &o, 4);
  }
#endif
  for (; x < x1; ++x) out[x - x0] = mix(r[tx.a[x] - base], r[tx.b[x] - base], tx.f[x]);
}

// Rows y0..y1, columns x0..x1 of src enlarged by the taps: each source row
// widened once, the rows between mixed from two widened ones (the other
// order, a level off at most). Each row goes where dest(y) says, then to
// done(y, row).
template <class Dest, class Done>
void enlarge_rows(const Uint32* src, int stride, const Taps& tx, const Taps& ty, int x0, int x1,
                  int y0, int y1, Dest&& dest, Done&& done) {
  const int n = x1 - x0;
  std::vector<Uint32> top(n), bottom(n);
  int top_row = -1, bottom_row = -1;
  auto widen = [&](int row, std::vector<Uint32>& to) {
    widen_row(src + static_cast<size_t>(row) * stride, tx, x0, x1, to.data());
  };
  for (int y = y0; y < y1; ++y) {
    const int ra = ty.a[y], rb = ty.b[y];
    if (ra != top_row) {
      if (ra == bottom_row) std::swap(top, bottom);
      else widen(ra, top);
      top_row = ra;
      bottom_row = -1;
    }
    if (rb != bottom_row) {
      if (rb == top_row) bottom = top;
      else widen(rb, bottom);
      bottom_row = rb;
    }
    Uint32* o = dest(y);
    mix_rows(top.data(), bottom.data(), ty.f[y], o, n);
    done(y, o);
  }
}

// Scales src (w×h, rows stride pixels apart) kx and ky times as SDL's
// smooth scaling does, into the out_w×out_h pixels at out, its alpha times
// a8/255 as SDL fades a draw: the two source rows are mixed first, then
// the pixels along the row. Output rows first..last, pixels x0..x1 only.
// Row y goes where dest(y) says; done(y, row) follows each.
template <class Dest, class Done>
void scale_rows(const Uint32* src, int stride, const Taps& tx, const Taps& ty, bool enlarge, int x0,
                int x1, int first, int last, Uint8 a8, Dest&& row, Done&& done) {
  const int n = x1 - x0;
  auto fade = [&](Uint32* o) {
    if (a8 < 255)
      for (int x = 0; x < n; ++x) o[x] = (o[x] & 0xFFFFFF) | (((o[x] >> 24) * a8 / 255) << 24);
  };
  if (enlarge) {
    enlarge_rows(src, stride, tx, ty, x0, x1, first, last, row, [&](int y, Uint32* o) {
      fade(o);
      done(y, o);
    });
    return;
  }
  // The source columns those pixels sample.
  const int c0 = tx.a[x0], c1 = tx.b[x1 - 1] + 1;
  std::vector<Uint32> column(c1 - c0);
  for (int y = first; y < last; ++y) {
    const Uint32* r0 = src + static_cast<size_t>(ty.a[y]) * stride;
    const Uint32* r1 = src + static_cast<size_t>(ty.b[y]) * stride;
    mix_rows(r0 + c0, r1 + c0, ty.f[y], column.data(), c1 - c0);
    Uint32* o = row(y);
    widen_row(column.data(), tx, x0, x1, o, c0);
    fade(o);
    done(y, o);
  }
}

void scale_smooth(const Uint32* src, int stride, int w, int h, double kx, double ky, Uint8* out,
                  int pitch, int out_w, int out_h, Uint8 a8, SDL_Rect win) {
  if (win.w <= 0 || win.h <= 0) win = {0, 0, out_w, out_h};
  const Taps tx = scale_taps(w, kx, out_w), ty = scale_taps(h, ky, out_h);
  // A large picture is scaled in bands on a few threads.
  in_bands(win.h, static_cast<size_t>(win.w) * win.h, 1u << 17, [&](int first, int last) {
    scale_rows(
        src, stride, tx, ty, ky > 1, win.x, win.x + win.w, win.y + first, win.y + last, a8,
        [&](int y) { return reinterpret_cast<Uint32*>(out + static_cast<size_t>(y) * pitch) + win.x; },
        [](int, Uint32*) {});
  });
}

// Red and blue change places along a row.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void swap_red_blue(Uint32* px, int n) {
  for (int i = 0; i < n; ++i) {
    const Uint32 p = px[i];
    px[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  }
}

// The frame (w×h, ARGB8888) scaled smoothly into the out_w×out_h picture a
// window is shown, in bands on a few threads, red and blue swapped where the
// picture wants them so.
void scale_for_window(const Uint32* src, int w, int h, Uint32* out, int pitch, int out_w, int out_h,
                      bool swap) {
  const double kx = double(out_w) / w, ky = double(out_h) / h;
  const Taps tx = scale_taps(w, kx, out_w), ty = scale_taps(h, ky, out_h);
  in_bands(out_h, static_cast<size_t>(out_w) * out_h, 1u << 16, [&](int first, int last) {
    scale_rows(
        src, w, tx, ty, ky > 1, 0, out_w, first, last, 255,
        [&](int y) { return reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(out) + static_cast<size_t>(y) * pitch); },
        [&](int, Uint32* row) {
          if (swap) swap_red_blue(row, out_w);
        });
  });
}

void blend_row(const Uint32* src, Uint32* dst, int n);
void blend_row_faded(const Uint32* src, Uint32* dst, int n, Uint8 a);
void blend_row_flat(const Uint32* src, Uint32* dst, int n, Uint8 a);

void scale_blend(const Uint32* src, int stride, int w, int h, double kx, double ky, int out_w,
                 int out_h, Uint8 a8, const SDL_Rect& win, Uint32* under) {
  const Taps tx = scale_taps(w, kx, out_w), ty = scale_taps(h, ky, out_h);
  in_bands(win.h, static_cast<size_t>(win.w) * win.h, 1u << 16, [&](int first, int last) {
    std::vector<Uint32> row(static_cast<size_t>(win.w));
    scale_rows(src, stride, tx, ty, ky > 1, win.x, win.x + win.w, win.y + first, win.y + last, a8,
               [&](int) { return row.data(); },
               [&](int y, Uint32* o) {
                 blend_row(o, under + static_cast<size_t>(y - win.y) * win.w, win.w);
               });
  });
}

void blend_stack(const std::vector<StackPart>& parts, Uint32* out, int fw, int fh, size_t from) {
  std::vector<Taps> tx, ty;
  for (const StackPart& p : parts) {
    tx.push_back(scale_taps(p.part.w, double(p.w) / p.part.w, p.w));
    ty.push_back(scale_taps(p.part.h, double(p.h) / p.part.h, p.h));
  }
  in_bands(fh, static_cast<size_t>(fw) * fh, 1u << 16, [&](int first, int last) {
    std::vector<Uint32> row(static_cast<size_t>(fw));
    // A few rows at a time, each picture in turn, while they are in cache.
    for (int b0 = first; b0 < last; b0 += 32) {
      const int b1 = std::min(last, b0 + 32);
      for (size_t i = from; i < parts.size(); ++i) {
        const StackPart& p = parts[i];
        const int y0 = std::max(b0 - p.y, p.win.y), y1 = std::min(b1 - p.y, p.win.y + p.win.h);
        if (y0 >= y1) continue;
        const Uint32* from = p.src->px + static_cast<size_t>(p.part.y) * p.src->w + p.part.x;
        Uint32* at = out + p.x + p.win.x;
        auto frame_row = [&](int y) { return at + static_cast<size_t>(p.y + y) * fw; };
        const bool enlarge = double(p.h) / p.part.h > 1;
        const int x0 = p.win.x, x1 = p.win.x + p.win.w;
        if (p.flat) {
          for (int y = y0; y < y1; ++y) {
            const Uint32* r = from + static_cast<size_t>(y) * p.src->w + x0;
            if (i == 0 || p.a8 == 255) std::memcpy(frame_row(y), r, static_cast<size_t>(p.win.w) * 4);
            else blend_row_flat(r, frame_row(y), p.win.w, p.a8);
          }
        } else if (i == 0 || (p.opaque && p.a8 == 255))
          scale_rows(from, p.src->w, tx[i], ty[i], enlarge, x0, x1, y0, y1, 255, frame_row,
                     [](int, Uint32*) {});
        else if (p.opaque)
          scale_rows(from, p.src->w, tx[i], ty[i], enlarge, x0, x1, y0, y1, 255,
                     [&](int) { return row.data(); },
                     [&](int y, Uint32* o) { blend_row_faded(o, frame_row(y), p.win.w, p.a8); });
        else
          scale_rows(from, p.src->w, tx[i], ty[i], enlarge, x0, x1, y0, y1, p.a8,
                     [&](int) { return row.data(); },
                     [&](int y, Uint32* o) { blend_row(o, frame_row(y), p.win.w); });
      }
    }
  });
}

// Blends n pixels of src (straight alpha) over dst as SDL's blend of a
// picture does: each channel (s·a >> 8) + (d·(255 − a) >> 8), the alpha's
// own taken as 255; a of 0 leaves dst, of 255 copies src.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void blend_row(const Uint32* src, Uint32* dst, int n) {
  int i = 0;
#if defined(__SSE2__)
  // Four pixels at a time, two in each half of a register in 16-bit lanes,
  // each pixel's alpha spread over its own four lanes.
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i a = _mm_srli_epi32(sp, 24);
    const __m128i sb = _mm_or_si128(sp, opaque);
    const __m128i a16 = _mm_packs_epi32(a, a);  // a0 a1 a2 a3 a0 a1 a2 a3
    const __m128i alo = _mm_unpacklo_epi16(a16, a16);
    const __m128i a0 = _mm_unpacklo_epi32(alo, alo), a1 = _mm_unpackhi_epi32(alo, alo);
    auto mix = [&](__m128i s16, __m128i d16, __m128i av) {
      return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, av), 8),
                           _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, av)), 8));
    };
    const __m128i r0 = mix(_mm_unpacklo_epi8(sb, zero), _mm_unpacklo_epi8(dp, zero), a0);
    const __m128i r1 = mix(_mm_unpackhi_epi8(sb, zero), _mm_unpackhi_epi8(dp, zero), a1);
    __m128i m = _mm_packus_epi16(r0, r1);
    const __m128i keep = _mm_cmpeq_epi32(a, zero), take = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
    m = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(keep, take), m),
                     _mm_or_si128(_mm_and_si128(dp, keep), _mm_and_si128(sp, take)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), m);
  }
#elif defined(__GNUC__) && (__GNUC__ >= 12 || defined(__clang__))
  // Four pixels at a time, each channel in 16 bits.
  typedef Uint8 u8x16 __attribute__((vector_size(16)));
  typedef Uint8 u8x8 __attribute__((vector_size(8)));
  typedef Uint16 u16x8 __attribute__((vector_size(16)));
  typedef Uint32 u32x4 __attribute__((vector_size(16)));
  for (; i + 4 <= n; i += 4) {
    u32x4 sp, dp;
    std::memcpy(&sp, src + i, 16);
    std::memcpy(&dp, dst + i, 16);
    const u32x4 a = sp >> 24;
    const u8x16 sb = (u8x16)(sp | 0xFF000000u), db = (u8x16)dp, ab = (u8x16)(a * 0x01010101u);
    auto half = [](u8x16 v, bool high) -> u16x8 {
      const u8x8 h = high ? __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15)
                          : __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7);
      return __builtin_convertvector(h, u16x8);
    };
    const u16x8 a0 = half(ab, false), a1 = half(ab, true);
    const u16x8 r0 = ((half(sb, false) * a0) >> 8) + ((half(db, false) * (255 - a0)) >> 8);
    const u16x8 r1 = ((half(sb, true) * a1) >> 8) + ((half(db, true) * (255 - a1)) >> 8);
    const u8x8 o0 = __builtin_convertvector(r0, u8x8), o1 = __builtin_convertvector(r1, u8x8);
    u32x4 m = (u32x4)__builtin_shufflevector(o0, o1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                             14, 15);
    const u32x4 keep = (u32x4)(a == 0), take = (u32x4)(a == 255);
    m = (m & ~(keep | take)) | (dp & keep) | (sp & take);
    std::memcpy(dst + i, &m, 16);
  }
#endif
  for (; i < n; ++i) dst[i] = blend_over(src[i], dst[i]);
}

// Blends n opaque pixels of src, all faded to a (0 < a < 255), over dst:
// the pixels fading them and blend_row give, without reading each alpha.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void blend_row_faded(const Uint32* src, Uint32* dst, int n, Uint8 a) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i av = _mm_set1_epi16(a), bv = _mm_set1_epi16(255 - a);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto mix = [&](__m128i s16, __m128i d16) {
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, av), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d16, bv), 8));
  };
  i = mix_row4(src, dst, n, opaque, _mm_setzero_si128(), mix);
#endif
  for (; i < n; ++i) dst[i] = blend_px(src[i], dst[i], a);
}

// Blends n pixels of src, their alpha left out, faded to a over dst, as
// SDL blends a picture without alpha under an alpha of its own: each colour
// d + (s - d)·a / 256 rounded down (a half by averaging), alpha 255.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("O3")))
#endif
void blend_row_flat(const Uint32* src, Uint32* dst, int n, Uint8 a) {
  int i = 0;
#if defined(__SSE2__)
  // Four pixels at a time in 16-bit lanes, each colour (d·(256 − a) + s·a)
  // >> 8: the same sum, and at a half the average SDL takes.
  const __m128i av = _mm_set1_epi16(a), keep = _mm_set1_epi16(256 - a);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto mix = [&](__m128i s16, __m128i d16) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d16, keep), _mm_mullo_epi16(s16, av)), 8);
  };
  i = mix_row4(src, dst, n, _mm_setzero_si128(), opaque, mix);
#endif
  for (; i < n; ++i) {
    const Uint32 sp = src[i], dp = dst[i];
    if (a == 128) {
      dst[i] = ((((sp & 0xFEFEFE) + (dp & 0xFEFEFE)) >> 1) + (sp & dp & 0x010101)) | 0xFF000000u;
      continue;
    }
    Uint32 out = 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) {
      const int sc = (sp >> sh) & 255, dc = (dp >> sh) & 255;
      out |= static_cast<Uint32>((dc + (((sc - dc) * a) >> 8)) & 255) << sh;  // >> rounds down
    }
    dst[i] = out;
  }
}

// The pixels of taps reaching [lo, hi] of the source: out [first, last).
void reached(const Taps& t, int lo, int hi, int& first, int& last) {
  const int n = static_cast<int>(t.a.size());
  first = n;
  last = 0;
  for (int i = 0; i < n; ++i)
    if ((t.a[i] >= lo && t.a[i] <= hi) || (t.b[i] >= lo && t.b[i] <= hi)) {
      first = std::min(first, i);
      last = i + 1;
    }
}

// Reads the rectangle r of the frame into px, has its rows [first, last)
// worked on by work(first, last) on a few threads, and writes it back. A
// large one goes in bands, each worked on as soon as it is read and
// written back as soon as it is done, so the three overlap: reading and
// writing a screenful cost the frame as much as the work between.
bool frame_in_bands(const SDL_Rect& r, std::vector<Uint32>& px,
                    const std::function<void(int, int)>& work, bool read = true) {
  State& s = S();
  const bool large = static_cast<long>(r.w) * r.h >= (1L << 16);
  // Besides this thread, which works too once all is read.
  const int workers = ond::bands::parts() - 1;
  auto io = [&](int y0, int y1, bool read) {
    const SDL_Rect part{r.x, r.y + y0, r.w, y1 - y0};
    Uint32* at = &px[static_cast<size_t>(y0) * r.w];
    return read ? SDL_RenderReadPixels(s.ren, &part, kPixelFormat, at, r.w * 4) == 0
                : SDL_UpdateTexture(s.frame, &part, at, r.w * 4) == 0;
  };
  if (!large) {
    if (read && !io(0, r.h, true)) return false;
    work(0, r.h);
    return io(0, r.h, false);
  }
  const int bands = std::clamp(r.h / 48, 1, 24);
  auto first_row = [&](int b) { return r.h * b / bands; };
  std::mutex m;
  std::condition_variable cv;
  int bands_read = 0, next = 0;  // bands read, the next band a worker takes
  bool failed = false;
  std::vector<char> done(bands, 0);
  auto worker = [&] {
    for (;;) {
      int b;
      {
        // A band is taken only once it can be worked on: one taken ahead
        // would wait for this thread to wake, the frame waiting with it.
        std::unique_lock<std::mutex> hold(m);
        cv.wait(hold, [&] { return next >= bands || bands_read > next || failed; });
        if (failed || next >= bands) return;
        b = next++;
      }
      work(first_row(b), first_row(b + 1));
      {
        std::lock_guard<std::mutex> hold(m);
        done[b] = 1;
      }
      cv.notify_all();
    }
  };
  ond::bands::Group helpers(workers, [&](int) { worker(); });
  for (int b = 0; b < bands && !failed; ++b) {
    const bool ok = !read || io(first_row(b), first_row(b + 1), true);
    {
      std::lock_guard<std::mutex> hold(m);
      if (ok) bands_read = b + 1;
      else failed = true;
    }
    cv.notify_all();
  }
  // Here each band is written back in order as soon as it is done, and
  // while the next is not, one the workers have not taken yet is worked
  // on: on a busy machine they may wait long for a processor.
  bool ok = !failed;
  for (int b = 0; b < bands && ok;) {
    int take = -1;
    {
      std::unique_lock<std::mutex> hold(m);
      if (!done[b] && next < bands) take = next++;
      else cv.wait(hold, [&] { return done[b] || failed; });
      ok = !failed;
    }
    if (!ok) break;
    if (take < 0) {
      ok = io(first_row(b), first_row(b + 1), false);
      ++b;
      continue;
    }
    work(first_row(take), first_row(take + 1));
    {
      std::lock_guard<std::mutex> hold(m);
      done[take] = 1;
    }
    cv.notify_all();
  }
  helpers.wait();
  return ok;
}

// Row y of the frame as the held draws lay it, w pixels at o.
void lay_held_row(bool clear, const std::vector<Held>& list, int y, Uint32* o, int w) {
  auto on_row = [&](const SDL_Rect& r) { return y >= r.y && y < r.y + r.h; };
  const bool covered =
      !list.empty() && list[0].copied && list[0].at.x == 0 && list[0].at.w == w && on_row(list[0].at);
  if (clear && !covered) std::fill(o, o + w, 0xFF000000u);
  for (const Held& e : list) {
    if (!on_row(e.at)) continue;
    const Uint32* src = e.px + static_cast<size_t>(y - e.at.y) * e.stride;
    if (e.copied) std::memcpy(o + e.at.x, src, static_cast<size_t>(e.at.w) * 4);
    else if ((e.r & e.g & e.b & e.a) == 255) blend_row(src, o + e.at.x, e.at.w);
    else blend_row_under(src, o + e.at.x, e.at.w, e.r, e.g, e.b, e.a);
  }
}

// The layer, enlarged, blended over what the frame holds back as the held
// draws are laid, row by row on a few threads, and the frame written once:
// nothing is drawn into it first or read back. False when nothing is held
// from the frame's start.
bool blend_up_over_held(const Taps& tx, const Taps& ty, int x0, int x1, int y0, int y1) {
  State& s = S();
  Holding& h = H();
  if (!h.open || !h.clear || h.sending) return false;
  std::vector<Held> list = std::move(h.list);
  h.list.clear();
  h.clear = h.open = false;
  // What else is queued (the layer's own clearing) goes before the frame
  // is written.
  SDL_RenderFlush(s.ren);
  const SDL_Rect r{0, 0, s.target_w, s.target_h};
  std::vector<Uint32>& px = frame_part(static_cast<size_t>(r.w) * r.h);
  const bool ok = frame_in_bands(
      r, px,
      [&](int first, int last) {
        for (int y = first; y < last; ++y) lay_held_row(true, list, y, &px[static_cast<size_t>(y) * r.w], r.w);
        const int a = std::max(first, y0), b = std::min(last, y1);
        if (a >= b) return;
        std::vector<Uint32> row(x1 - x0);
        enlarge_rows(
            s.low_pixels.data(), s.low_w, tx, ty, x0, x1, a, b, [&](int) { return row.data(); },
            [&](int y, Uint32* o) { blend_row(o, &px[static_cast<size_t>(y) * r.w + x0], x1 - x0); });
      },
      false);
  if (ok) {
    ++h.fused;
    return true;
  }
  // Drawn the usual way after all.
  h.clear = true;
  h.list = std::move(list);
  send_held();
  return false;
}

// A veil over what the frame holds back (a screen opened over the room,
// dimming it), laid with the held draws a band of rows at a time into a
// buffer that stays in cache, and written once: the room is neither drawn
// into the frame nor read back to be veiled. Not while a haze is to come,
// which is laid with them instead.
bool veil_over_held(int x0, int y0, int x1, int y1, uint32_t c, Uint8 a8) {
  State& s = S();
  Holding& h = H();
  if (!h.open || !h.clear || h.sending || (s.low && s.frame_no - s.low_used <= 1)) return false;
  std::vector<Held> list = std::move(h.list);
  h.list.clear();
  h.clear = h.open = false;
  const int w = s.target_w, band = std::max(1, (1 << 15) / w);  // 128 KiB
  s.band.resize(static_cast<size_t>(band) * w);
  s.band_used = s.frame_no;
  for (int top = 0; top < s.target_h; top += band) {
    const SDL_Rect part{0, top, w, std::min(band, s.target_h - top)};
    for (int y = top; y < top + part.h; ++y) {
      Uint32* o = s.band.data() + static_cast<size_t>(y - top) * w;
      lay_held_row(true, list, y, o, w);
      if (y >= y0 && y < y1) veil_row(o + x0, x1 - x0, c & 0xFFFFFF, a8);
    }
    if (SDL_UpdateTexture(s.frame, &part, s.band.data(), w * 4) != 0) {
      // Drawn the usual way after all: the rows written are laid again.
      h.clear = true;
      h.list = std::move(list);
      send_held();
      return false;
    }
  }
  ++h.veiled;
  return true;
}

// The layer, enlarged, blended over the frame here: the part its lit
// pixels reach is read once, each row scaled and blended in the same pass,
// on a few threads, and written back. SDL scales the layer and then blends
// a whole screen of it pixel by pixel, several times slower.
bool blend_up_here() {
  State& s = S();
  const int w = s.low_w, h = s.low_h;
  int lx0 = w, lx1 = -1, ly0 = h, ly1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (s.low_pixels[static_cast<size_t>(y) * w + x] >> 24) {
        lx0 = std::min(lx0, x);
        lx1 = std::max(lx1, x);
        ly0 = std::min(ly0, y);
        ly1 = y;
      }
  if (lx1 < 0) return true;
  const Taps tx = scale_taps(w, s.low_div, s.low_fw), ty = scale_taps(h, s.low_div, s.low_fh);
  int x0, x1, y0, y1;
  reached(tx, lx0, lx1, x0, x1);
  reached(ty, ly0, ly1, y0, y1);
  if (x1 <= x0 || y1 <= y0) return true;
  if (blend_up_over_held(tx, ty, x0, x1, y0, y1)) return true;
  const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
  std::vector<Uint32>& px = frame_part(static_cast<size_t>(r.w) * r.h);
  return frame_in_bands(r, px, [&](int first, int last) {
    std::vector<Uint32> row(r.w);
    enlarge_rows(
        s.low_pixels.data(), w, tx, ty, x0, x1, y0 + first, y0 + last, [&](int) { return row.data(); },
        [&](int y, Uint32* o) { blend_row(o, &px[static_cast<size_t>(y - y0) * r.w], r.w); });
  });
}
}  // namespace

bool lowres_begin(int divisor) {
  State& s = S();
  if (!s.ren || s.low_on || s.bright_on || divisor < 1) return false;
  const int w = std::max(1, (s.target_w + divisor - 1) / divisor);
  const int h = std::max(1, (s.target_h + divisor - 1) / divisor);
  // Into a window the renderer scales the small layer up itself as it
  // blends it: a renderer shading pixels on the CPU spends more on a
  // screen-wide picture sent every frame than on scaling a small one.
  const bool window = s.direct && !s.current_target;
  const int fw = window ? w : s.target_w;
  const int fh = window ? h : s.target_h;
  if (!s.low || s.low_w != w || s.low_h != h || s.low_fw != fw || s.low_fh != fh) {
    if (s.low) SDL_DestroyTexture(s.low);
    if (s.low_up) SDL_DestroyTexture(s.low_up);
    s.low = make_target(w, h);
    s.low_up = SDL_CreateTexture(s.ren, kPixelFormat, SDL_TEXTUREACCESS_STREAMING, fw, fh);
    s.low_w = w;
    s.low_h = h;
    s.low_fw = fw;
    s.low_fh = fh;
    s.low_pixels.assign(static_cast<size_t>(w) * h, 0);
    if (!s.low || !s.low_up) return false;
    SDL_SetTextureBlendMode(s.low_up, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(s.low_up, window ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  s.low_window = window;
  s.low_div = divisor;
  s.low_used = s.frame_no;
  s.low_return = s.current_target;
  s.low_return_tf = s.tf;
  set_target(s.low);
  SDL_SetRenderDrawBlendMode(s.ren, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.ren, 0, 0, 0, 0);
  SDL_RenderClear(s.ren);
  // The same room coordinates, each target pixel standing for divisor².
  s.tf.kx /= divisor;
  s.tf.ky /= divisor;
  s.low_on = true;
  // Its pixels stay here until the renderer has to draw into it.
  s.low_here = s.own && !window;
  s.low_drawn = false;
  if (s.low_here) std::fill(s.low_pixels.begin(), s.low_pixels.end(), 0u);
  return true;
}

void lowres_end() {
  State& s = S();
  if (!s.low_on) return;
  s.low_on = false;
  const int w = s.low_w, h = s.low_h;
  const bool read = std::exchange(s.low_here, false) ||
      SDL_RenderReadPixels(s.ren, nullptr, kPixelFormat, s.low_pixels.data(), w * 4) == 0;
  set_target(s.low_return);
  s.tf = s.low_return_tf;
  if (!read) return;
  if (!straighten(s.low_pixels.data(), s.low_pixels.size())) return;
  if (s.own && !s.low_window && s.low_return == s.frame && blend_up_here()) return;
  SDL_SetTextureColorMod(s.low_up, 255, 255, 255);
  SDL_SetTextureAlphaMod(s.low_up, 255);
  SDL_SetTextureBlendMode(s.low_up, SDL_BLENDMODE_BLEND);
  if (s.low_window) {
    // Each layer pixel stands for div² design pixels; the renderer maps
    // those to the window.
    if (SDL_UpdateTexture(s.low_up, nullptr, s.low_pixels.data(), w * 4) != 0) return;
    const SDL_FRect at{0, 0, static_cast<float>(w * s.low_div), static_cast<float>(h * s.low_div)};
    SDL_RenderCopyF(s.ren, s.low_up, nullptr, &at);
    return;
  }
  // Scaled up here, smoothly as SDL would: SDL scales a blended copy
  // through temporary surfaces of the whole screen in every frame.
  void* out = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(s.low_up, nullptr, &out, &pitch) != 0) return;
  scale_smooth(s.low_pixels.data(), w, w, h, s.low_div, s.low_div, static_cast<Uint8*>(out), pitch,
               s.low_fw, s.low_fh, 255);
  SDL_UnlockTexture(s.low_up);
  SDL_RenderCopy(s.ren, s.low_up, nullptr, nullptr);
}

// ---------------------------------------------------------------- kept layers

namespace {

// The target pixel a point of the current space falls in, and where in it.
void corner(double x, double y, int& px, int& py, double& fx, double& fy) {
  const double ax = tx(x), ay = ty(y);
  px = static_cast<int>(std::floor(ax));
  py = static_cast<int>(std::floor(ay));
  fx = ax - px;
  fy = ay - py;
}

// A box of the layer opaque throughout (see solid_box). SDL's blend leaves
// an opaque pixel a level short of opaque for each translucent one that
// went over it: inside the box those count as opaque and are made so.
// Looked through once a making, on this thread: cut into bands for other
// threads, a panel's million pixels took about twice as long.
SDL_Rect opaque_inside(Kept& k) {
  Uint32* const px = k.pix;
  const int w = k.w;
  const SDL_Rect box = solid_box(
      w, k.h, [px, w](int x, int y) { return (px[static_cast<size_t>(y) * w + x] >> 24) >= 240; }, false);
  for (int y = box.y; y < box.y + box.h; ++y) {
    Uint32* row = px + static_cast<size_t>(y) * w + box.x;
    for (int x = 0; x < box.w; ++x) row[x] |= 0xFF000000u;
  }
  return box;
}

// The spans of each of the layer's rows that are not clear: a panel's
// picture holding text above it (the rating box) is clear in most places.
constexpr int kLitBlock = 16;
bool block_lit(const Uint32* row, int x, int w) {
  const int end = std::min(w, x + kLitBlock);
  Uint32 any = 0;
  for (int i = x; i < end; ++i) any |= row[i];
  return any >> 24;
}

void find_lit(Kept& k) {
  if (k.lit_made == k.made) return;
  const int blocks = (k.w + kLitBlock - 1) / kLitBlock;
  // Made again in parts since its spans were found: only the blocks of
  // those parts are looked at again, the rest of each row's spans kept.
  std::vector<std::vector<char>> again;
  if (!k.lit_whole && static_cast<int>(k.lit_row.size()) == k.h + 1) {
    again.resize(static_cast<size_t>(k.h));
    for (const SDL_Rect& p : k.lit_parts)
      for (int y = std::max(p.y, 0); y < std::min(p.y + p.h, k.h); ++y) {
        if (again[y].empty()) again[y].assign(static_cast<size_t>(blocks), 0);
        for (int b = std::max(p.x, 0) / kLitBlock; b <= (std::min(p.x + p.w, k.w) - 1) / kLitBlock; ++b)
          again[y][b] = 1;
      }
  }
  std::vector<int> rows(static_cast<size_t>(k.h) + 1, 0);
  std::vector<std::pair<int, int>> lit;
  lit.reserve(k.lit.size());
  std::vector<char> on(static_cast<size_t>(blocks));
  for (int y = 0; y < k.h; ++y) {
    rows[y] = static_cast<int>(lit.size());
    const Uint32* row = k.pix + static_cast<size_t>(y) * k.w;
    if (!again.empty() && again[y].empty()) {
      lit.insert(lit.end(), k.lit.begin() + k.lit_row[y], k.lit.begin() + k.lit_row[y + 1]);
      continue;
    }
    if (!again.empty()) {
      std::fill(on.begin(), on.end(), 0);
      for (int i = k.lit_row[y]; i < k.lit_row[y + 1]; ++i)
        for (int x = k.lit[i].first; x < k.lit[i].second; x += kLitBlock) on[x / kLitBlock] = 1;
    }
    for (int b = 0; b < blocks; ++b) {
      const int x = b * kLitBlock;
      if (again.empty() || again[y][b] ? !block_lit(row, x, k.w) : !on[b]) continue;
      const int end = std::min(k.w, x + kLitBlock);
      if (static_cast<int>(lit.size()) > rows[y] && lit.back().second == x)
        lit.back().second = end;
      else
        lit.push_back({x, end});
    }
  }
  rows[k.h] = static_cast<int>(lit.size());
  k.lit_row = std::move(rows);
  k.lit = std::move(lit);
  k.lit_made = k.made;
  k.lit_parts.clear();
  k.lit_whole = false;
}

}  // namespace

int kept_create(int w, int h) {
  State& s = S();
  if (!s.ren || w <= 0 || h <= 0) return -1;
  auto& spares = K().spares;
  auto spare = std::find_if(spares.begin(), spares.end(),
                            [&](const auto& sp) {
                              // Not one holding its pixels the other way (tests switch).
                              return sp.first.w == w && sp.first.h == h &&
                                     sp.first.px.empty() == (s.soft && s.lend);
                            });
  if (spare != spares.end()) {
    // Its pixels stay, not shown until made again or revived.
    Kept k = std::move(spare->first);
    spares.erase(spare);
    k.ready = false;
    const int n = K().next++;
    K().layers[n] = std::move(k);
    return n;
  }
  Kept k;
  k.w = w;
  k.h = h;
  k.show = make_kept_texture(SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!k.show) return -1;
  SDL_SetTextureBlendMode(k.show, SDL_BLENDMODE_BLEND);
  // SDL's software renderer lends the shown picture's own pixels: the layer
  // is read back straight into them, with no copy of its own.
  void* at = nullptr;
  int pitch = 0;
  if (s.soft && s.lend && SDL_LockTexture(k.show, nullptr, &at, &pitch) == 0) {
    SDL_UnlockTexture(k.show);
    if (pitch == w * 4) k.pix = static_cast<Uint32*>(at);
  }
  if (!k.pix) {
    k.px.assign(static_cast<size_t>(w) * h, 0);
    k.pix = k.px.data();
  }
  const int n = K().next++;
  K().layers[n] = std::move(k);
  return n;
}

void kept_memory_ahead(int w, int h, bool grows) {
  State& s = S();
  if (!s.ren || !s.soft || w <= 0 || h <= 0) return;
  Keeping& kp = K();
  std::vector<size_t> need;
  // A spare of its size gives the layer its texture.
  if (std::none_of(kp.spares.begin(), kp.spares.end(),
                   [&](const auto& sp) { return sp.first.w == w && sp.first.h == h; }))
    need.push_back(static_cast<size_t>(w) * h * 4);
  // The layers' target grows only for a making the renderer draws.
  if ((kp.acc_w < w || kp.acc_h < h) && !(L().on && s.own))
    need.push_back(static_cast<size_t>(std::max(kp.acc_w, w)) * std::max(kp.acc_h, h) * 4);
  // And the buffer the frames of its grow and fade are scaled in.
  KeptAhead& a = kept_ahead();
  if (grows && s.ahead && s.own && !a.job.valid() && !a.memory.valid() &&
      a.px.capacity() < static_cast<size_t>(w) * h) {
    a.used = s.frame_no;
    a.memory_px = static_cast<size_t>(w) * h;
    a.memory = std::async(std::launch::async, [&px = a.px, n = static_cast<size_t>(w) * h] { px.assign(n, 0); });
  }
  // Asked again (every fade to the room), what is already coming serves.
  for (size_t i = 0; i < need.size(); ++i) {
    const auto same = [&](size_t b) { return b == need[i]; };
    const auto there = std::count_if(kp.memory.begin(), kp.memory.end(), [&](const auto& m) { return same(m.bytes); });
    if (there < std::count_if(need.begin(), need.begin() + i + 1, same))
      kp.memory.push_back({need[i], std::async(std::launch::async, texture_memory::make, need[i]), s.frame_no});
  }
}

void kept_free(int n) {
  auto it = K().layers.find(n);
  if (it == K().layers.end() || K().on == n) return;
  auto& spares = K().spares;
  for (auto sp = spares.begin(); sp != spares.end(); ++sp)
    if (sp->first.w == it->second.w && sp->first.h == it->second.h) {
      destroy_kept(sp->first);
      spares.erase(sp);
      break;
    }
  if (spares.size() >= kSpareLayers) {
    destroy_kept(spares.front().first);
    spares.erase(spares.begin());
  }
  spares.emplace_back(std::move(it->second), S().frame_no);
  K().layers.erase(it);
}

namespace {

// The layers' target made at least w×h, its drawing state kept. One grown
// while a layer is being made is let go of once that making ends.
bool grow_acc(int w, int h) {
  Keeping& kp = K();
  State& s = S();
  if (kp.acc && kp.acc_w >= w && kp.acc_h >= h) return true;
  const int nw = std::max(kp.acc_w, w), nh = std::max(kp.acc_h, h);
  SDL_Texture* acc = make_kept_texture(SDL_TEXTUREACCESS_TARGET, nw, nh);
  if (!acc) return false;
  SDL_Texture* old = kp.acc;
  kp.acc = acc;
  kp.acc_w = nw;
  kp.acc_h = nh;
  if (old && kp.on != 0) {
    SDL_Texture* was = SDL_GetRenderTarget(s.ren);
    const bool clipped = SDL_RenderIsClipEnabled(s.ren);
    SDL_Rect clip{0, 0, 0, 0};
    SDL_RenderGetClipRect(s.ren, &clip);
    if (s.current_target == old) s.current_target = acc;
    if (was == old) {
      SDL_SetRenderTarget(s.ren, acc);
      SDL_RenderSetClipRect(s.ren, clipped ? &clip : nullptr);
    }
    if (kp.retired) SDL_DestroyTexture(kp.retired);
    kp.retired = old;
  } else if (old) {
    SDL_DestroyTexture(old);
  }
  return true;
}

bool begin_kept(int n, double x, double y, const SDL_Rect* part) {
  low_to_renderer();
  State& s = S();
  auto it = K().layers.find(n);
  if (it == K().layers.end() || K().on != 0 || s.low_on) return false;
  Kept& k = it->second;
  held_out(k.show);  // its pixels are about to change
  Keeping& kp = K();
  kept_ahead_done_with(k.pix);
  // A making laid here needs no room in the target: it grows only once a
  // draw goes to the renderer after all.
  Laying& l = L();
  const bool lay = l.on && s.soft && s.own;
  if (!grow_acc(lay ? 1 : k.w, lay ? 1 : k.h)) return false;
  int px, py;
  double fx, fy;
  corner(x, y, px, py, fx, fy);
  SDL_Rect box{0, 0, k.w, k.h};
  if (part) {
    // Only over what it holds, made at the same fraction of a pixel.
    if (!k.ready || std::fabs(fx - k.fx) > 1e-6 || std::fabs(fy - k.fy) > 1e-6 ||
        !SDL_IntersectRect(part, &box, &box))
      return false;
  }
  k.fx = fx;
  k.fy = fy;
  k.part = part ? box : SDL_Rect{0, 0, 0, 0};
  kp.on = n;
  kp.back = s.current_target;
  kp.back_tf = s.tf;
  set_target(kp.acc);
  SDL_SetRenderDrawBlendMode(s.ren, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.ren, 0, 0, 0, 0);
  // Made again in part, every draw is cut to the box, which starts clear:
  // each pixel in it comes out as the whole layer made again would have it.
  if (part) SDL_RenderSetClipRect(s.ren, &box);
  // Its clearing waits for a draw that is not one to lay here.
  float kx = 1, ky = 1;
  SDL_RenderGetScale(s.ren, &kx, &ky);
  l.list.clear();
  l.read.clear();
  l.box = box;
  l.need_w = k.w;
  l.need_h = k.h;
  l.open = lay && kx == 1 && ky == 1;
  if (!l.open) {
    if (!grow_acc(k.w, k.h)) {
      set_target(kp.back);
      s.tf = kp.back_tf;
      kp.on = 0;
      return false;
    }
    SDL_RenderFillRect(s.ren, &box);
  }
  // Moved by whole target pixels only, so every draw lands on the pixels
  // it would have covered in the target itself.
  s.tf.ox += px / s.tf.kx;
  s.tf.oy += py / s.tf.ky;
  return true;
}

}  // namespace

namespace {

long next_serial() {
  static long serials = 0;
  return ++serials;
}

// The box p of the layer holds new pixels, straight: its opaque box, its
// clear spans and its picture follow.
void part_made(Kept& k, const SDL_Rect& p) {
  k.lit_parts.push_back(p);
  // The opaque box stands while what was made again within it is opaque
  // (alpha 240 or more: its top four bits all set, so one AND of the rows
  // tells), and is made so; looked through without a branch a pixel, as
  // the layer's whole making does.
  SDL_Rect over;
  bool still = true;
  if (SDL_IntersectRect(&p, &k.inside, &over)) {
    Uint32 all = 0xFFFFFFFFu;
    for (int y = over.y; y < over.y + over.h; ++y) {
      const Uint32* row = k.pix + static_cast<size_t>(y) * k.w + over.x;
      for (int x = 0; x < over.w; ++x) all &= row[x];
    }
    still = (all & 0xF0000000u) == 0xF0000000u;
    if (still)
      for (int y = over.y; y < over.y + over.h; ++y) {
        Uint32* row = k.pix + static_cast<size_t>(y) * k.w + over.x;
        for (int x = 0; x < over.w; ++x) row[x] |= 0xFF000000u;
      }
  }
  if (!still) k.inside = opaque_inside(k);
  if (!k.px.empty())
    SDL_UpdateTexture(k.show, &p, k.pix + static_cast<size_t>(p.y) * k.w + p.x, k.w * 4);
}

// A box a few of whose looks are kept: what a drag's start and end
// make again in the inventory window, and a description or two.
constexpr size_t kKeptBoxBytes = 4u << 20;

}  // namespace

bool kept_begin(int n, double x, double y) { return begin_kept(n, x, y, nullptr); }

void kept_keep_part(int n, const std::string& key, int l, int t, int w, int h) {
  auto it = K().layers.find(n);
  if (it == K().layers.end() || K().on == n || !it->second.ready) return;
  Kept& k = it->second;
  const SDL_Rect at{l, t, w, h};
  if (l < 0 || t < 0 || w <= 0 || h <= 0 || l + w > k.w || t + h > k.h) return;
  auto& boxes = k.boxes;
  auto& spare = k.spare_px;
  const size_t n_px = static_cast<size_t>(w) * h;
  // Buffers are taken again, fresh memory costing more to touch (and to
  // give back) than the copy: the look it replaces goes to the spares,
  // and over the budget the looks kept longest do, until a spare holds it.
  auto bytes = [&] {
    size_t b = 0;
    for (const Kept::Box& x : boxes) b += x.px.capacity() * 4;
    for (const auto& x : spare) b += x.capacity() * 4;
    return b;
  };
  auto retire = [&](std::vector<Kept::Box>::iterator it) {
    spare.push_back(std::move(it->px));
    boxes.erase(it);
  };
  auto same = std::find_if(boxes.begin(), boxes.end(), [&](const Kept::Box& x) { return x.key == key; });
  if (same != boxes.end()) retire(same);
  auto fits = [&] {
    auto best = spare.end();
    for (auto s = spare.begin(); s != spare.end(); ++s)
      if (s->capacity() >= n_px && (best == spare.end() || s->capacity() < best->capacity())) best = s;
    return best;
  };
  auto fit = fits();
  while (fit == spare.end() && !boxes.empty() && bytes() + n_px * 4 > kKeptBoxBytes) {
    retire(boxes.begin());
    fit = fits();
  }
  Kept::Box b{key, at, {}};
  if (fit != spare.end()) {
    b.px = std::move(*fit);
    spare.erase(fit);
  }
  b.px.resize(n_px);
  kept_ahead_done_with(k.pix);
  for (int y = 0; y < h; ++y)
    std::memcpy(b.px.data() + static_cast<size_t>(y) * w, k.pix + static_cast<size_t>(t + y) * k.w + l,
                static_cast<size_t>(w) * 4);
  boxes.push_back(std::move(b));
  while (bytes() > kKeptBoxBytes && (!spare.empty() || boxes.size() > 1)) {
    if (!spare.empty())
      spare.erase(spare.begin());
    else
      boxes.erase(boxes.begin());
  }
}

bool kept_put_part(int n, double x, double y, const std::string& key) {
  State& s = S();
  auto it = K().layers.find(n);
  if (it == K().layers.end() || K().on == n || !it->second.ready) return false;
  Kept& k = it->second;
  int px, py;
  double fx, fy;
  corner(x, y, px, py, fx, fy);
  if (std::fabs(fx - k.fx) > 1e-6 || std::fabs(fy - k.fy) > 1e-6) return false;
  auto b = std::find_if(k.boxes.begin(), k.boxes.end(), [&](const Kept::Box& x) { return x.key == key; });
  if (b == k.boxes.end()) return false;
  // Its pixels change: whatever of it is queued is drawn first.
  held_out(k.show);
  if (s.ren) SDL_RenderFlush(s.ren);
  kept_ahead_done_with(k.pix);
  const SDL_Rect at = b->at;
  for (int row = 0; row < at.h; ++row)
    std::memcpy(k.pix + static_cast<size_t>(at.y + row) * k.w + at.x,
                b->px.data() + static_cast<size_t>(row) * at.w, static_cast<size_t>(at.w) * 4);
  // Used last, so kept longest.
  std::rotate(b, b + 1, k.boxes.end());
  k.made = ++s.kept_made;
  k.serial = next_serial();
  part_made(k, at);
  return true;
}

bool kept_begin_part(int n, double x, double y, int l, int t, int w, int h) {
  const SDL_Rect part{l, t, w, h};
  return w > 0 && h > 0 && begin_kept(n, x, y, &part);
}

void kept_end() {
  State& s = S();
  auto it = K().layers.find(K().on);
  if (it == K().layers.end()) return;
  Kept& k = it->second;
  K().on = 0;
  const SDL_Rect p = k.part;
  k.part = {0, 0, 0, 0};
  const bool part = p.w > 0;
  const SDL_Rect r = part ? p : SDL_Rect{0, 0, k.w, k.h};
  Uint32* at = k.pix + static_cast<size_t>(r.y) * k.w + r.x;
  Laying& l = L();
  const bool laid = l.open;
  l.open = false;
  if (laid) {
    // Laid here, after every draw queued so far is done, the shown
    // picture's among them, so pixels lent by it may be written over.
    SDL_RenderFlush(s.ren);
    const std::vector<Held> list = std::move(l.list);
    l.list.clear();
    in_bands(r.h, static_cast<size_t>(r.w) * r.h, 1 << 18, [&](int first, int last) {
      for (int y = first; y < last; ++y) {
        Uint32* row = at + static_cast<size_t>(y) * k.w;
        lay_kept_row(list, r.y + y, r.x, row, r.w);
        straighten(row, static_cast<size_t>(r.w));
      }
    });
    l.read.clear();
    ++l.laid;
    k.ready = true;
  } else {
    // Read back after every draw queued so far is done, the shown
    // picture's among them, so pixels lent by it may be written over.
    k.ready = K().acc_w >= k.w && K().acc_h >= k.h &&
              SDL_RenderReadPixels(s.ren, &r, kPixelFormat, at, k.w * 4) == 0;
  }
  SDL_RenderSetClipRect(s.ren, nullptr);
  set_target(K().back);
  s.tf = K().back_tf;
  if (K().retired) SDL_DestroyTexture(std::exchange(K().retired, nullptr));
  if (!k.ready) {
    k.made = k.serial = 0;  // its pixels come from no making now
    k.lit_whole = true;
    return;
  }
  k.made = ++s.kept_made;
  k.serial = next_serial();
  s.kept_area += static_cast<long>(r.w) * r.h;
  if (part) {
    if (!laid)
      for (int y = 0; y < p.h; ++y) straighten(at + static_cast<size_t>(y) * k.w, static_cast<size_t>(p.w));
    part_made(k, p);
    return;
  }
  k.lit_whole = true;
  k.boxes.clear();
  k.spare_px.clear();
  if (!laid) straighten(k.pix, static_cast<size_t>(k.w) * k.h);
  k.inside = opaque_inside(k);
  if (!k.px.empty()) SDL_UpdateTexture(k.show, nullptr, k.px.data(), k.w * 4);
}

bool draw_kept(int n, double x, double y) {
  low_to_renderer();
  auto it = K().layers.find(n);
  if (it == K().layers.end() || !it->second.ready) return false;
  const Kept& k = it->second;
  int px, py;
  double fx, fy;
  corner(x, y, px, py, fx, fy);
  if (std::fabs(fx - k.fx) > 1e-6 || std::fabs(fy - k.fy) > 1e-6) return false;
  SDL_SetTextureColorMod(k.show, 255, 255, 255);
  SDL_SetTextureAlphaMod(k.show, 255);
  SDL_SetTextureBlendMode(k.show, SDL_BLENDMODE_BLEND);
  const SDL_Rect at{px, py, k.w, k.h};
  copy_around(k.show, {0, 0, k.w, k.h}, at, k.inside);
  return true;
}

bool draw_kept_ext(int n, double x, double y, double xscale, double yscale, double alpha) {
  low_to_renderer();
  State& s = S();
  auto it = K().layers.find(n);
  if (it == K().layers.end() || !it->second.ready) return false;
  const Kept& k = it->second;
  const Uint8 a8 = alpha8(alpha);
  const double w = k.w * xscale * s.tf.kx, h = k.h * yscale * s.tf.ky;
  if (a8 == 255 && std::fabs(w - k.w) < 1e-6 && std::fabs(h - k.h) < 1e-6 && draw_kept(n, x, y))
    return true;
  if (a8 == 0 || w < 1 || h < 1) return true;
  SDL_FRect dst{static_cast<float>(tx(x)), static_cast<float>(ty(y)), static_cast<float>(w),
                static_cast<float>(h)};
  SDL_Rect part{0, 0, k.w, k.h};
  // The layer's own pixels are scaled and faded here, as for a large
  // picture; a renderer with its own scaling is left to do it.
  if (!s.direct && !s.low_on) {
    if (!crop_to_target(part, dst)) return true;
    if (scale_here(k.pix, k.w, part, dst, a8, k.inside)) return true;
  }
  apply_mods(k.show, c_white, alpha);
  SDL_RenderCopyF(s.ren, k.show, &part, &dst);
  return true;
}

bool draw_kept_veiled(int n, double x, double y, double alpha, double l, double t, double r,
                      double b, uint32_t colour, double veil_alpha) {
  low_to_renderer();
  State& s = S();
  auto it = K().layers.find(n);
  if (!s.own || s.direct || s.low_on || s.bright_on || s.blend != Blend::Normal ||
      s.current_target != s.frame || it == K().layers.end() || !it->second.ready)
    return false;
  Kept& k = it->second;
  int px, py;
  double fx, fy;
  corner(x, y, px, py, fx, fy);
  if (std::fabs(fx - k.fx) > 1e-6 || std::fabs(fy - k.fy) > 1e-6 || std::fabs(s.tf.kx - 1) > 1e-9 ||
      std::fabs(s.tf.ky - 1) > 1e-9)
    return false;
  const Uint32 a8 = alpha8(alpha), va = alpha8(veil_alpha);
  if (a8 > 0) find_lit(k);
  int vx0, vy0, vx1, vy1;
  filled_pixels(fill_rect(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)), vx0, vy0,
                vx1, vy1);
  if (va == 0) vx1 = vx0;
  const int kx0 = std::max(px, 0), ky0 = std::max(py, 0);
  const int kx1 = std::min(px + k.w, s.target_w), ky1 = std::min(py + k.h, s.target_h);
  const bool veiled = vx0 < vx1 && vy0 < vy1, shown = a8 > 0 && kx0 < kx1 && ky0 < ky1;
  if (!veiled && !shown) return true;
  // The frame under both, read once, changed row by row and written back.
  const int ux0 = std::min(veiled ? vx0 : kx0, shown ? kx0 : vx0);
  const int uy0 = std::min(veiled ? vy0 : ky0, shown ? ky0 : vy0);
  const int ux1 = std::max(veiled ? vx1 : kx1, shown ? kx1 : vx1);
  const int uy1 = std::max(veiled ? vy1 : ky1, shown ? ky1 : vy1);
  const SDL_Rect& in = k.inside;
  // Faded as a scaled copy at one to one fades it.
  std::array<Uint32, 256> fade{};
  for (Uint32 v = 0; v < 256; ++v) fade[v] = (v * a8 / 255) << 24;
  std::vector<Uint32>& faded = s.faded_row;
  faded.resize(static_cast<size_t>(std::max(kx1 - kx0, 0)));
  // Shown whole, the panel's opaque box is written straight from its pixels.
  SDL_Rect box{0, 0, 0, 0};
  if (shown && a8 == 255 && in.w > 0 && in.h > 0) {
    const int bx0 = std::clamp(px + in.x, kx0, kx1), bx1 = std::clamp(px + in.x + in.w, kx0, kx1);
    const int by0 = std::clamp(py + in.y, ky0, ky1), by1 = std::clamp(py + in.y + in.h, ky0, ky1);
    box = {bx0, by0, bx1 - bx0, by1 - by0};
  }
  const Uint32* box_px = box.w > 0 && box.h > 0
                             ? &k.pix[static_cast<size_t>(box.y - py) * k.w + (box.x - px)]
                             : nullptr;
  return frame_rows_around({ux0, uy0, ux1 - ux0, uy1 - uy0}, box, box_px, k.w * 4,
                           [&](int y, Uint32* o, int rx0, int rx1) {
    const bool on_panel = shown && y >= ky0 && y < ky1;
    const Uint32* src = on_panel ? &k.pix[static_cast<size_t>(y - py) * k.w + (kx0 - px)] : nullptr;
    // The panel's box opaque throughout: under it the veil is covered once
    // the panel is, and while it fades its pixels need no alpha read.
    int cx0 = kx1, cx1 = kx1;
    if (on_panel && in.w > 0 && y - py >= in.y && y - py < in.y + in.h) {
      cx0 = std::clamp(px + in.x, kx0, kx1);
      cx1 = std::clamp(px + in.x + in.w, kx0, kx1);
    }
    // Each span cut to the part of the row handed here.
    auto veil = [&](int a, int b) {
      a = std::max(a, rx0);
      b = std::min(b, rx1);
      if (b > a) veil_row(o + a, b - a, colour & 0xFFFFFF, va);
    };
    if (veiled && y >= vy0 && y < vy1) {
      veil(vx0, a8 == 255 ? std::min(vx1, cx0) : vx1);
      if (a8 == 255) veil(std::max(vx0, cx1), vx1);
    }
    if (!on_panel) return;
    // Only where the row is not clear, over [a, b) of the frame.
    auto lit_parts = [&](int a, int b, auto&& f) {
      a = std::max(a, rx0);
      b = std::min(b, rx1);
      for (int i = k.lit_row[y - py]; i < k.lit_row[y - py + 1]; ++i) {
        const int x0 = std::max(a, px + k.lit[i].first), x1 = std::min(b, px + k.lit[i].second);
        if (x0 < x1) f(x0, x1);
      }
    };
    const int c0 = std::max(cx0, rx0), c1 = std::min(cx1, rx1);
    if (a8 == 255) {
      auto blend = [&](int x0, int x1) { blend_row(src + (x0 - kx0), o + x0, x1 - x0); };
      lit_parts(kx0, cx0, blend);
      if (c1 > c0) std::memcpy(o + c0, src + (c0 - kx0), static_cast<size_t>(c1 - c0) * 4);
      lit_parts(cx1, kx1, blend);
      return;
    }
    auto fade_part = [&](int x0, int x1) {
      for (int x = x0; x < x1; ++x) faded[x - x0] = (src[x - kx0] & 0xFFFFFF) | fade[src[x - kx0] >> 24];
      blend_row(faded.data(), o + x0, x1 - x0);
    };
    lit_parts(kx0, cx0, fade_part);
    if (c1 > c0) blend_row_faded(src + (c0 - kx0), o + c0, c1 - c0, static_cast<Uint8>(a8));
    lit_parts(cx1, kx1, fade_part);
  });
}

namespace {

// The whole pixels draw_kept_ext scales a layer to, at scale f one to one.
void kept_scaled_size(const Kept& k, double f, int& w, int& h) {
  w = static_cast<int>(static_cast<float>(k.w * f));
  h = static_cast<int>(static_cast<float>(k.h * f));
}

// A layer's pixels (sw×sh) scaled to w×h and faded to a8 as draw_kept_ext
// scales them, into out; in bands on a few threads when `bands`.
void scale_kept(const Uint32* src, int sw, int sh, int w, int h, Uint8 a8, Uint32* out, bool bands) {
  const Taps tx = scale_taps(sw, double(w) / sw, w), ty = scale_taps(sh, double(h) / sh, h);
  in_bands(h, bands ? static_cast<size_t>(w) * h : 0, 1u << 16, [&](int first, int last) {
    scale_rows(src, sw, tx, ty, double(h) / sh > 1, 0, w, first, last, a8,
               [&](int y) { return out + static_cast<size_t>(y) * w; }, [](int, Uint32*) {});
  });
}

bool kept_ahead_is(const KeptAhead& a, int n, const Kept& k, int w, int h, Uint8 a8) {
  return a.layer == n && a.version == k.made && a.w == w && a.h == h && a.a8 == a8 &&
         (a.job.valid() || a.made);
}

// Marks `a` as the scaling of layer n's picture k to w×h at a8, after any
// job reading the old one has ended.
void kept_ahead_stand_for(KeptAhead& a, int n, const Kept& k, int w, int h, Uint8 a8, bool made) {
  a.wait();
  a.src = k.pix;
  a.layer = n;
  a.version = k.made;
  a.w = w;
  a.h = h;
  a.a8 = a8;
  a.made = made;
}

}  // namespace

void prepare_kept_scaled(int n, double scale, double alpha) {
  State& s = S();
  // Headless runs that draw only what is read gain nothing from it.
  if (!s.ren || !s.ahead || !s.own) return;
  auto it = K().layers.find(n);
  if (it == K().layers.end() || !it->second.ready) return;
  const Kept& k = it->second;
  int w, h;
  kept_scaled_size(k, scale, w, h);
  const Uint8 a8 = alpha8(alpha);
  KeptAhead& a = kept_ahead();
  if (w < 1 || h < 1 || (w == k.w && h == k.h) || a8 == 0 || kept_ahead_is(a, n, k, w, h, a8)) return;
  // One still being made is let be.
  if (a.job.valid() && a.job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  // Its buffer still being touched is waited for there.
  std::future<void> memory = std::move(a.memory);
  kept_ahead_stand_for(a, n, k, w, h, a8, false);
  a.used = s.frame_no;
  // Its buffer is made there too: a fresh one's first touch is costly.
  a.job = std::async(std::launch::async, [src = k.pix, sw = k.w, sh = k.h, w, h, a8, &px = a.px,
                                          memory = std::move(memory)]() mutable {
    if (memory.valid()) memory.get();
    px.resize(static_cast<size_t>(w) * h);
    scale_kept(src, sw, sh, w, h, a8, px.data(), false);
  });
}

long kept_scaled_ahead() { return kept_ahead().taken; }

void prepare_layer_piece(int spr, int sub, double xscale, double yscale) {
  State& s = S();
  // The draw it serves scales pieces here only so.
  if (!s.ren || !s.ahead || !s.own || !s.soft || !s.lend || s.direct || xscale <= 0 || yscale <= 0)
    return;
  Sprite* sp = get_sprite(spr);
  // Only a picture decoded already: one still to come is scaled when drawn.
  if (!g_pieces_ahead || !sp || sp->tex.empty() || !sprite_ready(spr, sub)) return;
  // Uploaded now if need be, as its draw in this frame would.
  SDL_Texture* t = frame_tex(*sp, sub);
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  if (!t || SDL_GetTextureScaleMode(t, &mode) != 0 || mode == SDL_ScaleModeNearest) return;
  int tw = 0, th = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
  // Its size as the layer's draw will take it (see place).
  const int w = static_cast<int>(static_cast<float>(sp->info.width * xscale * s.room_tf.kx));
  const int h = static_cast<int>(static_cast<float>(sp->info.height * yscale * s.room_tf.ky));
  if (w < 1 || h < 1 || (w == tw && h == th)) return;
  const XKey key{t, 0, 0, tw, th, w, h, 0.f, 0.f, 0.f, 0};
  auto& pieces = pieces_ahead();
  if (s.xcache.count(key) ||
      std::any_of(pieces.begin(), pieces.end(), [&](const PieceAhead& p) { return p.t == t && p.w == w && p.h == h; }))
    return;
  std::shared_ptr<const Pixels> src = read_texture(t);
  if (!src || src->w != tw || src->h != th) return;
  PieceAhead p;
  p.t = t;
  p.w = w;
  p.h = h;
  p.asked = s.frame_no;
  // The texture holds it with a margin of two pixels all round (xcache_get).
  p.job = std::async(std::launch::async, [src, w, h] {
    PieceAhead::Made m;
    // The texture's fresh pages touched beside the scaling, on two threads;
    // both blocks are freed by texture_memory's own thread when done with.
    auto block = std::async(std::launch::async, texture_memory::make, static_cast<size_t>(w + 4) * (h + 4) * 4);
    m.px = static_cast<Uint32*>(texture_memory::make(static_cast<size_t>(w) * h * 4));
    if (m.px)
      scale_smooth(src->px, src->w, src->w, src->h, w / double(src->w), h / double(src->h),
                   reinterpret_cast<Uint8*>(m.px), w * 4, w, h, 255);
    m.block = block.get();
    return m;
  });
  pieces.push_back(std::move(p));
}

long layer_pieces_ahead_taken() { return g_pieces_ahead_taken; }
void set_pieces_ahead(bool on) { g_pieces_ahead = on; }

bool draw_kept_veiled_ext(int n, double x, double y, double scale, double alpha, double l, double t,
                          double r, double b, uint32_t colour, double veil_alpha) {
  low_to_renderer();
  State& s = S();
  auto it = K().layers.find(n);
  if (!s.own || !s.soft || s.direct || s.low_on || s.bright_on || s.blend != Blend::Normal ||
      s.current_target != s.frame || it == K().layers.end() || !it->second.ready ||
      std::fabs(s.tf.kx - 1) > 1e-9 || std::fabs(s.tf.ky - 1) > 1e-9)
    return false;
  const Kept& k = it->second;
  const Uint8 a8 = alpha8(alpha);
  int w, h;
  kept_scaled_size(k, scale, w, h);
  if (w == k.w && h == k.h) return draw_kept_veiled(n, x, y, alpha, l, t, r, b, colour, veil_alpha);
  // Where draw_kept_ext puts it, in whole pixels as its scaler takes them.
  const float fx = static_cast<float>(tx(x)), fy = static_cast<float>(ty(y));
  const int px = static_cast<int>(fx), py = static_cast<int>(fy);
  if (w < 1 || h < 1 || fx < 0 || fy < 0 || fx + static_cast<float>(k.w * scale) > s.target_w ||
      fy + static_cast<float>(k.h * scale) > s.target_h)
    return false;
  const double kx = double(w) / k.w, ky = double(h) / k.h;
  // The scaled picture's opaque box, a pixel in from its edges: copied.
  SDL_Rect in{0, 0, 0, 0};
  const SDL_Rect& inside = k.inside;
  if (a8 == 255 && inside.w > 0 && inside.h > 0) {
    const int il = static_cast<int>(std::ceil(inside.x * kx)) + 1;
    const int it2 = static_cast<int>(std::ceil(inside.y * ky)) + 1;
    const int ir = static_cast<int>(std::floor((inside.x + inside.w) * kx)) - 1;
    const int ib = static_cast<int>(std::floor((inside.y + inside.h) * ky)) - 1;
    if (il >= 0 && it2 >= 0 && ir <= w && ib <= h && ir > il && ib > it2) in = {il, it2, ir - il, ib - it2};
  }
  const Uint32 va = alpha8(veil_alpha);
  int vx0, vy0, vx1, vy1;
  filled_pixels(fill_rect(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)), vx0, vy0,
                vx1, vy1);
  if (va == 0) vx1 = vx0;
  const bool veiled = vx0 < vx1 && vy0 < vy1, shown = a8 > 0;
  if (!veiled && !shown) return true;
  // Scaled ahead for this very frame, or here.
  KeptAhead& ahead = kept_ahead();
  if (shown) {
    if (kept_ahead_is(ahead, n, k, w, h, a8)) {
      ahead.wait();
      ++ahead.taken;
    } else {
      kept_ahead_stand_for(ahead, n, k, w, h, a8, true);
      ahead.px.resize(static_cast<size_t>(w) * h);
      scale_kept(k.pix, k.w, k.h, w, h, a8, ahead.px.data(), true);
    }
    ahead.used = s.frame_no;
  }
  const Uint32* made = ahead.px.data();
  const int ux0 = std::min(veiled ? vx0 : px, shown ? px : vx0);
  const int uy0 = std::min(veiled ? vy0 : py, shown ? py : vy0);
  const int ux1 = std::max(veiled ? vx1 : px + w, shown ? px + w : vx1);
  const int uy1 = std::max(veiled ? vy1 : py + h, shown ? py + h : vy1);
  // Its opaque box is written straight from the scaled picture.
  const SDL_Rect box{px + in.x, py + in.y, in.w, in.h};
  const Uint32* box_px = shown && in.w > 0 && in.h > 0 ? made + static_cast<size_t>(in.y) * w + in.x : nullptr;
  return frame_rows_around({ux0, uy0, ux1 - ux0, uy1 - uy0}, box, box_px, w * 4,
                           [&](int y, Uint32* f, int rx0, int rx1) {
    const int ry = y - py;
    const bool boxed = in.w > 0 && ry >= in.y && ry < in.y + in.h;
    // Each span cut to the part of the row handed here.
    auto veil = [&](int a, int b) {
      a = std::max(a, rx0);
      b = std::min(b, rx1);
      if (b > a) veil_row(f + a, b - a, colour & 0xFFFFFF, va);
    };
    auto blend = [&](int a, int b) {  // picture columns [a, b)
      a = std::max(a, rx0 - px);
      b = std::min(b, rx1 - px);
      if (b > a) blend_row(made + static_cast<size_t>(ry) * w + a, f + px + a, b - a);
    };
    // The veil first, left out where the picture's opaque box is copied.
    if (veiled && y >= vy0 && y < vy1) {
      int cx0 = vx1, cx1 = vx1;
      if (boxed) {
        cx0 = std::clamp(px + in.x, vx0, vx1);
        cx1 = std::clamp(px + in.x + in.w, vx0, vx1);
      }
      veil(vx0, cx0);
      veil(cx1, vx1);
    }
    if (!shown || ry < 0 || ry >= h) return;
    if (boxed) {
      blend(0, in.x);
      const int c0 = std::max(in.x, rx0 - px), c1 = std::min(in.x + in.w, rx1 - px);
      if (c1 > c0)
        std::memcpy(f + px + c0, made + static_cast<size_t>(ry) * w + c0, static_cast<size_t>(c1 - c0) * 4);
      blend(in.x + in.w, w);
    } else {
      blend(0, w);
    }
  });
}

long kept_made() { return S().kept_made; }
long kept_made_area() { return S().kept_area; }

long kept_version(int n) {
  auto it = K().layers.find(n);
  return it == K().layers.end() ? 0 : it->second.serial;
}

bool kept_revive(int n, long version) {
  auto it = K().layers.find(n);
  if (it == K().layers.end() || K().on == n || version <= 0 || it->second.serial != version) return false;
  it->second.ready = true;
  return true;
}

bool kept_inside(int n, int& x, int& y, int& w, int& h) {
  auto it = K().layers.find(n);
  if (it == K().layers.end() || !it->second.ready || it->second.inside.w <= 0) return false;
  const SDL_Rect& r = it->second.inside;
  x = r.x;
  y = r.y;
  w = r.w;
  h = r.h;
  return true;
}

namespace {

// Whether a draw of t placed at p may be laid from a scaled copy kept by
// size, into the frame's pixels.
bool layered_here(SDL_Texture* t, const Placing& p) {
  const State& s = S();
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  return p.scaled && inside_target(p.dst) && K().on == 0 && !s.bright_on && frame_here() &&
         SDL_GetTextureScaleMode(t, &mode) == 0 && mode != SDL_ScaleModeNearest;
}

// The scaled copy of t a layered draw placed at p takes; null when it
// cannot be made.
const LayeredCopy* layered_copy(SDL_Texture* t, const Placing& p, const XKey& key) {
  auto& copies = layered_copies();
  auto copy = std::find_if(copies.begin(), copies.end(), [&](const LayeredCopy& c) {
    return c.t == t && c.w == key.w && c.h == key.h && c.part.x == p.part.x && c.part.y == p.part.y &&
           c.part.w == p.part.w && c.part.h == p.part.h && c.flip == p.flip;
  });
  if (copy == copies.end()) {
    std::shared_ptr<const Pixels> src = read_texture(t);
    Turned m;
    if (src && key.w > 0 && key.h > 0) m = fade_scaled(key, *src, {});
    if (!m.placed) return nullptr;
    // SDL mirrors a picture after scaling it, pixel for pixel.
    if (p.flip & SDL_FLIP_HORIZONTAL)
      for (int y = 0; y < key.h; ++y)
        std::reverse(m.px.begin() + static_cast<size_t>(y) * key.w, m.px.begin() + static_cast<size_t>(y + 1) * key.w);
    if (p.flip & SDL_FLIP_VERTICAL)
      for (int y = 0; y < key.h / 2; ++y)
        std::swap_ranges(m.px.begin() + static_cast<size_t>(y) * key.w, m.px.begin() + static_cast<size_t>(y + 1) * key.w,
                         m.px.begin() + static_cast<size_t>(key.h - 1 - y) * key.w);
    // Not one this frame draws: its pixels are being laid.
    while (!copies.empty() && copies.front().used != S().frame_no &&
           layered_bytes() + m.px.size() * 4 > kLayeredBytes)
      copies.erase(copies.begin());
    copies.push_back({t, p.part, key.w, key.h, std::move(m.px), 0, p.flip});
    copy = copies.end() - 1;
  }
  copy->used = S().frame_no;
  // Used last, kept longest (its pixels stay where they are).
  std::rotate(copy, copy + 1, copies.end());
  return &copies.back();
}

}  // namespace

void draw_sprite_layers(int spr, int sub, double scale, const std::vector<SpriteLayer>& layers) {
  State& s = S();
  Sprite* sp = get_sprite(spr);
  if (!sp || !s.ren) return;
  auto in_turn = [&] {
    for (const SpriteLayer& l : layers) {
      if (l.flat)
        draw_sprite_flat(spr, sub, l.x, l.y, scale, scale, 0, l.colour, l.alpha);
      else
        draw_sprite_ext(spr, sub, l.x, l.y, scale, scale, 0, l.colour, l.alpha);
    }
  };
  low_to_renderer();
  struct Laid {
    const Uint32* px;
    int stride;
    SDL_Rect at;
    Uint32 r, g, b;
    Uint8 a8;
  };
  std::vector<Laid> laid;
  SDL_Rect box{0, 0, 0, 0};
  for (const SpriteLayer& l : layers) {
    SDL_Texture* t = l.flat ? flat_tex(*sp, sub) : frame_tex(*sp, sub);
    if (!t) {
      in_turn();
      return;
    }
    const Placing p = place(t, nullptr, sp->info.width, sp->info.height, sp->info.origin_x,
                            sp->info.origin_y, l.x, l.y, scale, scale, 0);
    if (!layered_here(t, p)) {
      in_turn();
      return;
    }
    const XKey key = faded_key(t, p, c_white, 255);
    const LayeredCopy* c = layered_copy(t, p, key);
    if (!c) {
      in_turn();
      return;
    }
    const SDL_Rect at{static_cast<int>(p.dst.x), static_cast<int>(p.dst.y),
                      std::min(key.w, s.target_w - static_cast<int>(p.dst.x)),
                      std::min(key.h, s.target_h - static_cast<int>(p.dst.y))};
    laid.push_back({c->px.data(), key.w, at, (l.colour >> 16) & 255, (l.colour >> 8) & 255, l.colour & 255,
                    alpha8(l.alpha)});
    if (box.w == 0) box = at;
    else SDL_UnionRect(&box, &at, &box);
  }
  // Each row of the frame, read once, takes each layer's row in turn, in
  // the sums SDL blends each draw with. The copies stay put meanwhile:
  // none is made or dropped from here on.
  // A tinted draw blends its tinted copy, a faint one as SDL blends under
  // a colour and alpha (blit).
  std::vector<Uint32>& tinted_row = s.faded_row;
  auto row_of = [&](int row, Uint32* o) {
    for (const Laid& l : laid) {
      if (row < l.at.y || row >= l.at.y + l.at.h || l.a8 == 0) continue;
      const Uint32* from = l.px + static_cast<size_t>(row - l.at.y) * l.stride;
      const uint32_t colour = l.r << 16 | l.g << 8 | l.b;
      if (tinted(colour, l.a8)) {
        if (tinted_row.size() < static_cast<size_t>(l.at.w)) tinted_row.resize(static_cast<size_t>(l.at.w));
        tint_row(from, tinted_row.data(), l.at.w, l.r, l.g, l.b, l.a8);
        blend_row(tinted_row.data(), o + l.at.x, l.at.w);
      } else if (l.a8 == 255 && colour == c_white) {
        blend_row(from, o + l.at.x, l.at.w);
      } else {
        blend_row_under(from, o + l.at.x, l.at.w, l.r, l.g, l.b, l.a8);
      }
    }
  };
  if (!frame_rows(box, row_of)) in_turn();
}

void draw_sprite_pulsing(int spr, int sub, double x, double y, double xs, double ys) {
  State& s = S();
  Sprite* sp = get_sprite(spr);
  if (!sp || !s.ren) return;
  SDL_Texture* t = frame_tex(*sp, sub);
  low_to_renderer();
  const Placing p = t ? place(t, nullptr, sp->info.width, sp->info.height, sp->info.origin_x,
                              sp->info.origin_y, x, y, xs, ys, 0)
                      : Placing{};
  const LayeredCopy* c = t && s.blend == Blend::Normal && layered_here(t, p)
                             ? layered_copy(t, p, faded_key(t, p, c_white, 255))
                             : nullptr;
  if (c) {
    const SDL_Rect at{static_cast<int>(p.dst.x), static_cast<int>(p.dst.y),
                      std::min(c->w, s.target_w - static_cast<int>(p.dst.x)),
                      std::min(c->h, s.target_h - static_cast<int>(p.dst.y))};
    const Uint32* px = c->px.data();
    const int stride = c->w;
    if (frame_rows(at, [&](int row, Uint32* o) {
          blend_row(px + static_cast<size_t>(row - at.y) * stride, o + at.x, at.w);
        }))
      return;
  }
  draw_sprite_ext(spr, sub, x, y, xs, ys, 0, c_white, 1);
}

void draw_sprite_layered(int spr, int sub, double x, double y, double scale,
                         std::initializer_list<double> alphas) {
  std::vector<SpriteLayer> layers;
  for (double a : alphas) layers.push_back({x, y, c_white, a, false});
  draw_sprite_layers(spr, sub, scale, layers);
}

}  // namespace ond::gfx
