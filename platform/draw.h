#pragma once
// Drawing: one design-size render target per frame, scaled to the window once.
// Room-space drawing goes through the room's view; GUI drawing and drawing into
// surfaces use their own pixel coordinates.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;

namespace ond {
struct ViewDef;
}

namespace ond::gfx {

// Colours are 0xRRGGBB.
constexpr uint32_t c_white = 0xFFFFFF, c_black = 0x000000, c_red = 0xFF0000,
                   c_green = 0x00FF00, c_yellow = 0xFFFF00, c_gray = 0x808080;
inline uint32_t rgb(int r, int g, int b) {
  return (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}
uint32_t merge_colour(uint32_t a, uint32_t b, double t);

enum class Align { Left = 0, Center = 1, Right = 2 };
enum class VAlign { Top = 0, Middle = 1, Bottom = 2 };
enum class Blend { Normal, Add, Subtract, Max };

// ---- lifetime
bool init(bool headless, int design_w, int design_h, const std::string& title);
void shutdown();
bool ready();
// Counts the starts of the drawing layer: pictures made before the last
// start are gone, their numbers free for others.
unsigned session();
bool headless();
SDL_Renderer* renderer();
SDL_Window* window();
// The renderer of the window itself: renderer() unless frames are laid on
// the CPU and shown as one picture, because the window's renderer is slow.
SDL_Renderer* window_renderer();
bool frames_shown_as_one_picture();
// True when frames are drawn straight into the window (scaled as drawn),
// false when into a design-size target scaled into the window at present.
bool draws_into_window();
// A point of the window (its own coordinates, as mouse events give them) in
// design coordinates, through the place the last shown frame took.
void window_to_design(int wx, int wy, double& gx, double& gy);
// Chooses between the two ways (tests; a headless window has no borders).
void set_draws_into_window(bool on);
// Off, the drawing layer leaves to SDL what it otherwise does itself (the
// low-resolution layer's blend, quick turns, zooms), for tests comparing
// the two.
void set_own_drawing(bool on);
// Off, a mostly opaque picture drawn into the window is blended whole, not
// copied where opaque, and the room's ground under it no longer leaves out
// the box of it the picture hid the frame before (tests); ground_left_out
// tells how many window pixels the last frame left out, frames_drawn_again
// how many frames were drawn again with the ground whole.
void set_leave_out_hidden(bool on);
long ground_left_out();
long frames_drawn_again();
// Off, the frame's first draws (its clearing, the room's ground, a kept
// layer) go to the renderer at once instead of waiting to be laid in the
// frame with the low-resolution layer blended over them (tests comparing
// the two); frames_laid_with_haze counts the frames laid that way, and
// frames_laid_with_veil those laid with a veil over them (a screen opened
// over the room).
void set_hold_back(bool on);
long frames_laid_with_haze();
long frames_laid_with_veil();
// Off, a kept layer's making is always drawn by the renderer and read back,
// not laid here from its plain copies (tests comparing the two);
// kept_laid counts the makings laid here.
void set_lay_kept(bool on);
long kept_laid();
// How many of the frame's pixels were read back to be changed in place (tests).
long frame_pixels_read();
// Off, pictures uploaded from now on keep their pixels to themselves and
// are read back when scaled or turned here, as with renderers that hold
// them out of reach (tests comparing the two).
void set_pixels_lent(bool on);
int design_width();
int design_height();

// ---- frame
void begin_frame(const ViewDef& view);
void begin_gui();
void end_frame();  // keeps the frame in the target; present() shows it
void present();
// Called before the frame's pixels are read, so a frame left undrawn is drawn.
void set_before_read(std::function<void()> fn);
// Draws the frame last drawn again, for reading a frame that went straight
// into the window.
void set_redraw(std::function<void()> fn);
// Writes the last frame as PNG. Returns false on failure.
bool screenshot(const std::string& path);
// Reads one pixel of the last frame (tests).
uint32_t read_pixel(int x, int y);

// ---- pictures: decoded (any thread) and uploaded (the drawing thread)
struct Decoded {
  SDL_Surface* surf = nullptr;  // in the drawing format
  bool opaque = false;          // alpha 255 everywhere
  void* room = nullptr;         // memory made ready for its texture, or null
  // Or, in place of the surface, the texture it was decoded into (made on
  // the drawing thread, filled on the decoding one).
  SDL_Texture* tex = nullptr;
};
// Makes the textures decoding workers wait for (the drawing thread does it
// every frame; one waiting for a decoded picture does it meanwhile).
void serve_texture_asks();
// Frees what a decoded picture holds.
void release(Decoded& d);
// Takes the surface; the result holds it converted.
Decoded decode_picture(SDL_Surface* raw);
// Takes d.surf; null on failure.
SDL_Texture* upload_picture(Decoded d);
bool texture_opaque(SDL_Texture* t);
// Drops what the drawing layer keeps made from a texture about to be freed.
void forget_texture(SDL_Texture* t);

// ---- sprites
struct SpriteInfo {
  std::string name;
  int frames = 1;
  int width = 0, height = 0;
  int origin_x = 0, origin_y = 0;
  int bbox_left = 0, bbox_top = 0, bbox_right = 0, bbox_bottom = 0;
};
bool load_sprite_table(const std::string& json_path, const std::string& asset_dir);
std::string asset_dir();
// Bytes held by the loaded pictures of sprites (kept under a budget: those
// not drawn lately are freed and loaded again when next drawn).
size_t picture_memory();
// What the drawing layer holds, in bytes, by kind (the benchmarks print it).
struct MemoryUse {
  size_t pictures = 0;     // loaded and made ready ahead
  size_t decoding = 0;     // decoded, waiting for upload
  size_t transformed = 0;  // turned or scaled copies kept
  size_t sources = 0;      // pixels of pictures read back to turn them here
  size_t surfaces = 0;     // the game's render targets and kept layers
  size_t text = 0;         // text lines kept
  size_t working = 0;      // the frame, the window's, the scaling scratch, the low-resolution layer
};
MemoryUse memory_use();
int sprite_find(const std::string& name);  // -1 if unknown
bool sprite_exists(int spr);
SpriteInfo sprite_info(int spr);
int sprite_width(int spr);
int sprite_height(int spr);
// ---- decoding ahead: picture files decoded on a worker thread and uploaded
// a little each frame, so a room change waits for none of them.
// On in a window and wherever every frame is drawn.
void set_decode_ahead(bool on);
bool decode_ahead_on();
// Files drawn from now on are remembered as drawn in `scope` (a room, or a
// part of one shown alone).
void picture_scope(const std::string& scope);
// Starts decoding what `scope` drew when last shown (or what the survey of
// the rooms recorded), and a file about to be drawn.
void decode_ahead(const std::string& scope);
void decode_ahead_file(const std::string& path);
// Starts decoding the pictures of a sprite soon to be drawn (a film's next
// still).
void sprite_prepare(int spr);
// True when a file's picture needs no decoding to be drawn: uploaded (for a
// sprite of the tables or waiting for one to be added) or decoded waiting.
bool picture_ready(const std::string& path);
// The same for a sprite's frame.
bool sprite_ready(int spr, int sub = 0);
// Frames a film's still, an intro's or a panel may wait for its picture
// decoded ahead; one that never comes is decoded when drawn.
constexpr int kReadyWaitFrames = 20;
// The survey: which files each scope draws, {"scopes": {name: [files]}}.
bool load_picture_scopes(const std::string& json_path);
bool save_picture_scopes(const std::string& json_path);
// A picture file loaded at run time (path relative to the asset dir, or
// absolute). A missing file gives a visible placeholder and one log line.
int sprite_add(const std::string& path, int frames, int origin_x, int origin_y);
int sprite_add_surface(SDL_Surface* surface, int origin_x, int origin_y);  // takes ownership
int sprite_create_from_surface(int surf, int x, int y, int w, int h, int origin_x, int origin_y);
// Makes the whole surface a sprite (origin 0, 0) without copying it; the
// surface is gone. `opaque`: the caller knows it is opaque throughout, so
// it is copied, not blended, when drawn. -1 if the surface is unknown or
// being drawn into.
int sprite_take_surface(int surf, bool opaque);
// The sprite's first picture, opaque, under a veil of colour and alpha
// (as draw_rectangle_colour lays one over it on the frame), made on another
// thread: a sprite of its own (the caller's, opaque, origin 0, 0) once
// made, -1 while it is being made (ask again next frame), and
// kNotVeiledHere where it is not made so (draw the two then).
constexpr int kNotVeiledHere = -2;
int sprite_veiled(int spr, uint32_t colour, double alpha);
// Whether the sprite's first picture is opaque throughout (copied, not
// blended, when drawn plainly); loads it if need be.
bool sprite_opaque(int spr);
void sprite_delete(int spr);
// A picture file's sprite added ahead of the room that shows it (while the
// fade to it runs), handed to the first that takes it.
int sprite_add_ahead(const std::string& path, int origin_x, int origin_y);
// The sprite added ahead for path, now the caller's; -1 if none.
int sprite_take_ahead(const std::string& path);
void sprite_set_offset(int spr, int ox, int oy);

void draw_sprite(int spr, int sub, double x, double y);
void draw_sprite_ext(int spr, int sub, double x, double y, double xscale, double yscale,
                     double angle, uint32_t colour, double alpha);
// Pictures drawn one over another, each scaled about its place and faded,
// as draw_sprite_ext draws them in turn (a crossfade of full-screen stills).
// Where the first is opaque and covers the frame, all are made in one pass
// over it, row by row on a few threads.
struct StackedSprite {
  int spr = -1;
  double x = 0, y = 0, scale = 1, alpha = 1;
};
void draw_sprites_stacked(const std::vector<StackedSprite>& stack);
// Starts making, on other threads, the stack a later draw_sprites_stacked
// with the same values draws (the next frame of a crossfade), which then
// only copies it into the frame.
void prepare_sprites_stacked(const std::vector<StackedSprite>& stack);
// How many stacked draws found their stack made ahead (tests).
long stacks_made_ahead();
// An opaque picture covering the frame drawn at (gx, gy) and a large one
// drawn turned over it, as draw_sprite then draw_sprite_ext draw them (the
// story page on its desk); where every frame is drawn, the part of the
// frame the turned one covers is made on other threads from the first such
// draw on (and ahead, for the next steps of a settling page, by
// prepare_sprite_over), then copied with the ground.
void draw_sprite_over(int ground, double gx, double gy, int spr, double x, double y, double scale,
                      double angle);
void prepare_sprite_over(int ground, double gx, double gy, int spr, double x, double y,
                         double scale, double angle);
// How many such draws found theirs made (tests), and how many of those
// made the rest of it themselves, its threads being held up.
long overs_made_ahead();
long overs_finished_here();
// Starts making, away from the drawing thread, the turned picture a later
// draw_sprite_ext with the same values (and view) draws from, so a slowly
// turning large picture changes step without a hitch; or, for a large one
// only scaled and half faded (a card zooming in), its scaled faded copy.
void prepare_sprite_ext(int spr, int sub, double x, double y, double xscale, double yscale,
                        double angle, uint32_t colour = c_white, double alpha = 1);
// How many draws found their picture turned ahead, and how many found
// their scaled copy made ahead (tests).
long turned_ahead_used();
// True when no picture asked for by prepare_sprite_ext is still being made
// on another thread (tests, which wait for that on a loaded machine).
bool made_ahead_done();
long scaled_ahead_used();
// How many draws found their small turning asked ahead not made yet, and
// turned it themselves (tests).
long turned_ahead_late();
// Lines of text prepare_text_lines started turning on another thread.
long lines_turned_ahead();
// Holds turnings ahead on their threads (for up to two seconds) until let
// go, as a loaded machine might (tests).
void hold_turnings_ahead(bool hold);
// Reads, as soon as the sprite's picture is there, the pixels a draw that
// scales it here needs (the menu's door zooming in), so its first frame
// does not wait for them; pixels_ready tells when they are (tests).
void prepare_scaled(int spr, int sub);
bool pixels_ready(int spr, int sub);
// The sprite's shape in one solid colour (an outline or glow drawn under it).
void draw_sprite_flat(int spr, int sub, double x, double y, double xscale, double yscale,
                      double angle, uint32_t colour, double alpha);
// The sprite scaled about its origin as if drawn over itself once for each
// alpha in turn (a cell pulsing, its glow over it), in one blend: at a new
// scale every frame, it is scaled here, not kept.
void draw_sprite_layered(int spr, int sub, double x, double y, double scale,
                         std::initializer_list<double> alphas);
// A small sprite at a size that changes a little every frame (a pointing
// hand pulsing), mirrored by a negative scale: laid into the frame from
// scaled copies kept by the whole-pixel size SDL scales it to, as
// draw_sprite_ext draws it.
void draw_sprite_pulsing(int spr, int sub, double x, double y, double xs, double ys);
// The sprite at one scale drawn once for each layer in turn (a drag's
// ghost over its glow of flat copies around it), in one pass over the
// frame as draw_sprite_layered.
struct SpriteLayer {
  double x = 0, y = 0;
  uint32_t colour = 0xFFFFFF;
  double alpha = 1;
  bool flat = false;  // drawn as draw_sprite_flat draws it
};
void draw_sprite_layers(int spr, int sub, double scale, const std::vector<SpriteLayer>& layers);
void draw_sprite_part(int spr, int sub, int left, int top, int w, int h, double x, double y);
void draw_sprite_stretched(int spr, int sub, double x, double y, double w, double h);
void draw_sprite_general(int spr, int sub, int left, int top, int w, int h, double x, double y,
                         double xscale, double yscale, double angle, uint32_t colour,
                         double alpha);

// ---- primitives
void set_colour(uint32_t c);
uint32_t get_colour();
void set_alpha(double a);
double get_alpha();
void draw_rectangle(double x1, double y1, double x2, double y2, bool outline);
void draw_rectangle_colour(double x1, double y1, double x2, double y2, uint32_t c, double alpha,
                           bool outline);
void draw_line(double x1, double y1, double x2, double y2, double width);
void draw_circle(double x, double y, double r, bool outline);
struct Vertex {
  double x, y;
  double u, v;  // texture coordinates 0..1
  uint32_t colour;
  double alpha;
};
// Textured triangles (spr < 0: untextured).
void draw_triangles(int spr, int sub, const std::vector<Vertex>& verts);
// A sprite's first picture drawn plainly at (x, y) among a batch of
// untextured triangles, before the triangle that starts at vertex `before`.
struct Stamp {
  size_t before;
  int spr;
  double x, y;
};
// The triangles and the stamps among them, in their order, as drawn one
// after the other (soft particles drawn from small pictures between ones
// drawn as triangles).
void draw_triangles_stamped(const std::vector<Vertex>& verts, const std::vector<Stamp>& stamps);
void set_blend(Blend b);

// ---- text
void set_font(int font);
int get_font();
// Opens a font now (its file found and read), so its first text waits for
// nothing but its own drawing.
void open_font(int font);
void set_halign(Align a);
void set_valign(VAlign a);
void draw_text(double x, double y, const std::string& text);
// Word-wrapped text (sep < 0: the font's line height; w < 0: no wrap).
void draw_text_ext_transformed(double x, double y, const std::string& text, double sep, double w,
                               double xscale, double yscale, double angle);
// Lines already broken by the caller.
void draw_text_lines(double x, double y, const std::vector<std::string>& lines, double sep,
                     double xscale, double yscale, double angle);
// Makes ahead, at most `most` lines a call, the turned or scaled lines a
// later draw_text_lines with the same values (font, colour, alignment)
// draws from, so a slowly turning text changes step without a hitch;
// tinted turned lines are turned on other threads. Returns how many it
// made or started.
int prepare_text_lines(double x, double y, const std::vector<std::string>& lines, double sep,
                       double xscale, double yscale, double angle, int most);
// Writes ahead, in the font set, at most `most` of the lines not written
// yet, so a later draw of them writes none; returns how many it wrote.
int write_text_lines(const std::vector<std::string>& lines, int most);
int string_width(const std::string& text);
int string_height(const std::string& text);
int string_width_ext(const std::string& text, double sep, double w);
int string_height_ext(const std::string& text, double sep, double w);

// ---- surfaces (render targets)
int surface_create(int w, int h);
bool surface_exists(int surf);
void surface_free(int surf);
bool surface_set_target(int surf);
void surface_reset_target();
int surface_width(int surf);
int surface_height(int surf);
void surface_clear(int surf, uint32_t colour, double alpha);
void draw_surface(int surf, double x, double y);
void draw_surface_ext(int surf, double x, double y, double xscale, double yscale, double angle,
                      uint32_t colour, double alpha);
void draw_surface_part(int surf, int left, int top, int w, int h, double x, double y,
                       double alpha = 1);
// Marks every surface lost (as on a device reset); owners test surface_exists.
void surfaces_lose_all();

// ---- brightness pass: what is drawn between begin and end is darkened or
// brightened by pos (-0.3 .. 0.3; 0 leaves it unchanged).
void brightness_begin(double pos);
void brightness_end();
bool brightness_active();

// ---- low-resolution layer: what is drawn between begin and end (room or GUI
// coordinates as before) is drawn at 1/divisor of the target's resolution
// and blended over the target once, scaled up. For faint, soft effects that
// cover the screen. False (nothing changed) when it cannot start.
bool lowres_begin(int divisor);
void lowres_end();

// ---- kept layers: drawing kept in a picture of its own, for a part of the
// screen that seldom changes (the eye meter's ring). What is drawn between
// begin and end (in the coordinates of the space drawn in) lands in the
// layer, its top left corner at (x, y); drawn with draw_kept it looks as if
// drawn there directly.
int kept_create(int w, int h);  // -1 on failure
// A layer w×h is about to be made: the memory of its picture (and of what it
// is drawn in) is made on another thread meanwhile; for one that `grows`
// into its size, that of its scaled frames too.
void kept_memory_ahead(int w, int h, bool grows = false);
void kept_free(int layer);
bool kept_begin(int layer, double x, double y);  // false: draw directly
// Makes again only the box l, t, w×h (in the layer's pixels) of a layer
// made at (x, y) before: the same drawing, cut to the box. False when it
// holds nothing or lies elsewhere (make it whole then).
bool kept_begin_part(int layer, double x, double y, int l, int t, int w, int h);
void kept_end();
// Keeps the pixels of the box l, t, w×h of a layer under the owner's key
// (what the box shows), so that kept_put_part can put them back when the
// box is to show that again; the last few are kept, and none once the
// layer is made whole.
void kept_keep_part(int layer, const std::string& key, int l, int t, int w, int h);
// Puts back the box kept under key, as making it again would (the layer
// made at the same fraction of a pixel as (x, y) falls on). False when
// none is kept under key.
bool kept_put_part(int layer, double x, double y, const std::string& key);
// False, drawing nothing, when the layer holds nothing or was made at
// another fraction of a pixel than (x, y) falls on: make it again.
bool draw_kept(int layer, double x, double y);
// The layer's picture with its top left corner at (x, y), scaled and faded
// as a whole (a window growing into its size). False when it holds nothing.
bool draw_kept_ext(int layer, double x, double y, double xscale, double yscale, double alpha);
// A veil over l..r × t..b (inclusive, as draw_rectangle_colour) in colour
// and veil_alpha, then the layer over it as draw_kept_ext at scale 1 and
// alpha draws it, both in one pass over the frame. False, drawing nothing,
// when they must be drawn one after the other.
bool draw_kept_veiled(int layer, double x, double y, double alpha, double l, double t, double r,
                      double b, uint32_t colour, double veil_alpha);
// The same with the layer scaled and faded as draw_kept_ext draws it, its
// top left corner at (x, y) (a window growing into its size).
bool draw_kept_veiled_ext(int layer, double x, double y, double scale, double alpha, double l,
                          double t, double r, double b, uint32_t colour, double veil_alpha);
// Starts scaling and fading the layer on another thread as the next
// frame's draw_kept_veiled_ext will, while this frame shows; made again
// meanwhile, or drawn another way, it is scaled where drawn instead.
void prepare_kept_scaled(int layer, double scale, double alpha);
long kept_scaled_ahead();  // how many draws took a scaling made ahead (tests)
// A picture a layer about to be made will draw scaled (a window's panel as
// it opens): its scaled copy, and the memory it is kept in, are made on
// another thread meanwhile, for that draw to take.
void prepare_layer_piece(int spr, int sub, double xscale, double yscale);
long layer_pieces_ahead_taken();  // how many draws took one (tests)
void set_pieces_ahead(bool on);  // false: scaled where drawn (tests)
// A box of the layer (in its own pixels) opaque throughout, where what it
// is drawn over does not show; drawn, that box is copied, not blended.
// False when it has none.
bool kept_inside(int layer, int& x, int& y, int& w, int& h);
// How many times a kept layer was made (tests), and how many of their
// pixels were made in all.
long kept_made();
long kept_made_area();
// Which making a layer's pixels come from (0: none). A layer freed keeps
// its pixels a while for the next one made at its size; that one, given
// the making its owner saw last, holds those pixels again and is drawn
// as it was (true), with no need to make it.
long kept_version(int layer);
bool kept_revive(int layer, long version);

}  // namespace ond::gfx
