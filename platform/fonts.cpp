/*
 * Turns UTF-8 text into pixel widths and white textures for a fixed table of numbered fonts. A
 * number is resolved to a slot, whose primary and companion faces are opened on first use and kept
 * in g_open until shutdown. Measuring and drawing both cut a line into runs with split_runs, so a
 * width and its picture come from the same choice of faces. Finished textures go into a cache
 * ordered by last use, bounded by entries and pixels and also aged by the frame count given to
 * drop_idle_lines. Faces and cache are shared without a lock, so calls must not overlap across
 * threads.
 */
#include "platform/fonts.h"

#include "platform/draw.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <list>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/textwrap.h"

namespace ond::fonts {
namespace {

// One way to reach a face: a fontconfig family first, then a known path.
struct Source {
  // Compared, ignoring case, with the family names fontconfig reports for its match.
  const char* family;
  const char* lang;  // nullptr: any
  bool bold;
  const char* path;  // Debian location, used when fontconfig has no match
  // Goes with path alone; a face found by fontconfig brings its own index.
  int index;         // face inside a collection
  bool optional;     // absence is expected and not worth a warning
};

// open_source fills both together, so file stays empty while font is null.
struct Face {
  TTF_Font* font = nullptr;
  std::string file;
};

// Sources are tried in order until one opens, while companions are all tried and those that open
// are kept. A slot with an alias is never opened itself, so its lists may be empty.
struct Slot {
  const char* name;
  int size;
  const char* script;  // ISO 15924 tag for HarfBuzz, nullptr: default
  std::vector<Source> sources;
  std::vector<Source> companions;  // faces for letters the primary lacks
  int alias;                       // -1, or the slot whose faces this one shares
};

// Owns its faces until shutdown closes them. Runs borrow the pointers.
struct Opened {
  bool tried = false;
  Face primary;
  std::vector<TTF_Font*> extra;  // companions, in order of preference
};

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kDejaVuMonoBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
constexpr const char* kNoto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
constexpr const char* kNotoBold = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";
constexpr const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Sizes are pixels on the 1600x900 design screen (SDL_ttf opens at 72 dpi).
// Texts are drawn scaled down (dialogs at about half size), so the base size
// is large enough to stay crisp.
constexpr int kMainSize = 44;
constexpr int kBigSize = 60;
constexpr int kDigitsSize = 40;
constexpr int kKeypadSize = 72;

const Source kLatin{"Noto Sans", nullptr, false, kNoto, 0, false};
const Source kLatinDejaVu{"DejaVu Sans", nullptr, false, kDejaVu, 0, false};

// An entry's position is its font number, so entries must not be reordered, and entry 5 has to
// stay the one kDefaultFont means. Entry 7 has an empty name and alias 5, so it shares the faces
// of fn_test.
const std::array<Slot, kFontCount>& slots() {
  static const std::array<Slot, kFontCount> table{{
      {"fn_hin", kMainSize, "Deva",
       {{"Noto Sans Devanagari", "hi", false,
         "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", 0, false}},
       {kLatin, kLatinDejaVu}, -1},
      {"fn_japona", kMainSize, "Hira",
       {{"Noto Sans CJK JP", "ja", false, kNotoCjk, 0, false}},
       {kLatinDejaVu}, -1},
      {"fn_corea", kMainSize, "Hang",
       {{"Noto Sans CJK KR", "ko", false, kNotoCjk, 1, false}},
       {kLatinDejaVu}, -1},
      {"fn_Big", kBigSize, nullptr,
       {{"DejaVu Sans", nullptr, true, kDejaVuBold, 0, false},
        {"Noto Sans", nullptr, true, kNotoBold, 0, false}},
       {{"Noto Sans", nullptr, true, kNotoBold, 0, false}}, -1},
      {"fn_Digits2", kDigitsSize, nullptr,
       {{"DejaVu Sans Mono", nullptr, true, kDejaVuMonoBold, 0, false}},
       {{"DejaVu Sans", nullptr, true, kDejaVuBold, 0, false}}, -1},
      {"fn_test", kMainSize, nullptr,
       {{"DejaVu Sans", nullptr, false, kDejaVu, 0, false},
        {"Noto Sans", nullptr, false, kNoto, 0, false}},
       {kLatin}, -1},
      // Seven-segment digits when fonts-dseg is present; they carry only a
      // few letters, so the mono bold fills in the rest.
      {"fn_Digital", kKeypadSize, nullptr,
       {{"DSEG7 Classic", nullptr, true,
         "/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf", 0, true},
        {"DejaVu Sans Mono", nullptr, true, kDejaVuMonoBold, 0, false}},
       {{"DejaVu Sans Mono", nullptr, true, kDejaVuMonoBold, 0, false},
        {"DejaVu Sans", nullptr, true, kDejaVuBold, 0, false}}, -1},
      {"", kMainSize, nullptr, {}, {}, 5},
      {"fn_china", kMainSize, "Hani",
       {{"Noto Sans CJK SC", "zh-cn", false, kNotoCjk, 2, false}},
       {kLatinDejaVu}, -1},
      {"fn_tai", kMainSize, "Thai",
       {{"Noto Sans Thai", "th", false,
         "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", 0, false}},
       {kLatin, kLatinDejaVu}, -1},
  }};
  return table;
}

// Indexed by resolved number, so the entry of an aliased slot stays empty.
std::array<Opened, kFontCount> g_open;
bool g_ttf_started = false;

bool file_readable(const char* path) {
  SDL_RWops* f = SDL_RWFromFile(path, "rb");
  if (!f) return false;
  SDL_RWclose(f);
  return true;
}

// Asks fontconfig for the family; a match of another family does not count,
// since fontconfig always answers with something.
bool fc_lookup(const Source& src, std::string& path, int& index) {
  FcPattern* pat = FcPatternCreate();
  if (!pat) return false;
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(src.family));
  // The language narrows the match between faces that differ by region. The pattern keeps its own
  // copy of the set, so ours can be destroyed at once.
  if (src.lang) {
    FcLangSet* ls = FcLangSetCreate();
    FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>(src.lang));
    FcPatternAddLangSet(pat, FC_LANG, ls);
    FcLangSetDestroy(ls);
  }
  FcPatternAddInteger(pat, FC_WEIGHT, src.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddInteger(pat, FC_WIDTH, FC_WIDTH_NORMAL);
  // FcFontMatch needs both substitutions done first: the configuration's rules, then defaults for
  // whatever is still unset.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  if (!match) return false;

  // A font can carry several family names, for instance in different languages, so the whole list
  // is searched rather than its first name.
  bool same_family = false;
  FcChar8* fam = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
    if (strcasecmp(reinterpret_cast<const char*>(fam), src.family) == 0) {
      same_family = true;
      break;
    }
  }
  FcChar8* file = nullptr;
  int idx = 0;
  bool ok = same_family && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (ok) {
    if (FcPatternGetInteger(match, FC_INDEX, 0, &idx) != FcResultMatch) idx = 0;
    // file points into match, so the path has to be copied before match is destroyed.
    path = reinterpret_cast<const char*>(file);
    index = idx;
  }
  FcPatternDestroy(match);
  return ok;
}

// The fixed path is tried both when fontconfig has no match and when its match fails to open.
// file_out is written only on success, and the caller has to close the returned face.
TTF_Font* open_source(const Source& src, int size, std::string& file_out) {
  std::string path;
  int index = 0;
  if (fc_lookup(src, path, index)) {
    if (TTF_Font* f = TTF_OpenFontIndex(path.c_str(), size, index)) {
      file_out = path;
      return f;
    }
  }
  if (src.path && file_readable(src.path)) {
    if (TTF_Font* f = TTF_OpenFontIndex(src.path, size, src.index)) {
      file_out = src.path;
      return f;
    }
  }
  return nullptr;
}

// A script that cannot be set is only logged, and the face stays in use.
void set_shaping(TTF_Font* f, const char* script, const char* slot_name) {
  TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
  if (script && TTF_SetFontScriptName(f, script) != 0) {
    log_once(std::string("fonts.script.") + slot_name,
             std::string("fonts: cannot set script ") + script + " on " + slot_name +
                 " (SDL_ttf without HarfBuzz?); complex scripts may shape wrongly");
  }
}

// Out-of-range numbers become 5 first, then a single alias step is taken: 42 gives 5, 7 gives 5
// and 3 stays 3. Aliases are not chained, so an alias has to name a slot with faces of its own.
int resolve(int num) {
  if (num < 0 || num >= kFontCount) num = kDefaultFont;
  const int alias = slots()[num].alias;
  return alias >= 0 ? alias : num;
}

Opened& open_slot(int num) {
  const int n = resolve(num);
  const Slot& def = slots()[n];
  Opened& s = g_open[n];
  if (s.tried) return s;
  // Set before any work, so a slot that failed is not searched for again on each call; only
  // shutdown clears it.
  s.tried = true;
  if (!g_ttf_started) init();

  const char* missing = nullptr;  // first wanted family that was absent
  for (const Source& src : def.sources) {
    s.primary.font = open_source(src, def.size, s.primary.file);
    if (s.primary.font) break;
    // An absent optional source leaves no trace: without DSEG7 Classic, slot 6 takes DejaVu Sans
    // Mono and no warning is logged.
    if (!src.optional && !missing) missing = src.family;
  }
  // Last resort for any slot. missing keeps its value, so the warning below names the wanted
  // family next to the file used instead.
  if (!s.primary.font) s.primary.font = open_source(kLatinDejaVu, def.size, s.primary.file);
  if (!s.primary.font) {
    log_error(std::string("fonts: no usable face for ") + def.name + ": " + TTF_GetError());
    return s;
  }
  if (missing) {
    log_warn(std::string("fonts: ") + def.name + ": " + missing + " not found, using " +
             s.primary.file);
  }
  set_shaping(s.primary.font, def.script, def.name);

  for (const Source& src : def.companions) {
    std::string file;
    if (TTF_Font* f = open_source(src, def.size, file)) {
      // Without this check a character the face lacks would be looked up in the same face twice.
      // Only the paths are compared, not the index.
      if (file == s.primary.file) {
        TTF_CloseFont(f);  // the primary already fell back to this face
        continue;
      }
      TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
      s.extra.push_back(f);
    }
  }
  return s;
}

// ---- UTF-8 helpers ------------------------------------------------------

std::string clean_utf8(const std::string& s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const int32_t n = static_cast<int32_t>(s.size());
  int32_t i = 0;
  bool valid = true;
  while (i < n) {
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0) {
      valid = false;
      break;
    }
  }
  return valid ? s : textwrap::valid_utf8(s);
}

// Gives at least one line and keeps empty ones, since render_text needs them for spacing:
// "a\r\n\nb" becomes "a", "" and "b", and a trailing "\n" adds an empty last line.
std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t nl = s.find('\n', start);
    std::string line = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// True for marks, the zero-width non-joiner and joiner (U+200C, U+200D) and variation selectors.
// These act on the character before them, so a run starting with one would tear it from its base.
bool joins_previous(UChar32 c) {
  const int8_t t = u_charType(c);
  return t == U_NON_SPACING_MARK || t == U_ENCLOSING_MARK || t == U_COMBINING_SPACING_MARK ||
         c == 0x200C || c == 0x200D || u_hasBinaryProperty(c, UCHAR_VARIATION_SELECTOR);
}

// Covers characters that belong to no single script, such as digits, blanks and punctuation. If
// ICU reports an error the character counts as neutral.
bool is_neutral(UChar32 c) {
  UErrorCode err = U_ZERO_ERROR;
  const UScriptCode sc = uscript_getScript(c, &err);
  return U_FAILURE(err) || sc == USCRIPT_COMMON || sc == USCRIPT_INHERITED;
}

struct Run {
  TTF_Font* font;
  std::string text;
};

// Splits a valid single line into runs of one face each. Marks stay with
// their base, and digits, blanks and punctuation stay in the run they follow
// so a Latin phrase inside Hindi is shaped as one piece.
std::vector<Run> split_runs(const Opened& s, const std::string& line) {
  std::vector<Run> runs;
  TTF_Font* primary = s.primary.font;
  // No runs means width 0 in single_line_width and a null surface in render_line.
  if (!primary || line.empty()) return runs;
  const auto* p = reinterpret_cast<const uint8_t*>(line.data());
  const int32_t n = static_cast<int32_t>(line.size());

  // Without companions there is nothing to choose from, so the line stays whole even if letters
  // are missing. A mark the primary lacks does not force the slow path, as it would follow its
  // base anyway.
  bool all_primary = true;
  if (!s.extra.empty()) {
    for (int32_t i = 0; i < n && all_primary;) {
      UChar32 c;
      U8_NEXT(p, i, n, c);
      if (!joins_previous(c) && !TTF_GlyphIsProvided32(primary, static_cast<Uint32>(c)))
        all_primary = false;
    }
  }
  if (all_primary) {
    runs.push_back({primary, line});
    return runs;
  }

  for (int32_t i = 0; i < n;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    TTF_Font* pick = nullptr;
    TTF_Font* current = runs.empty() ? nullptr : runs.back().font;
    const auto cp = static_cast<Uint32>(c);
    // A mark stays even if the current face lacks it, but a neutral character must be present
    // there. With a Devanagari primary that has blanks but no Latin, a Hindi word followed by "
    // Hello 5" gives two runs: the first blank stays with the Hindi, "Hello" opens a companion
    // run, and " 5" stays in that one.
    if (current && (joins_previous(c) || (is_neutral(c) && TTF_GlyphIsProvided32(current, cp)))) {
      pick = current;
    } else if (TTF_GlyphIsProvided32(primary, cp)) {
      pick = primary;
    } else {
      for (TTF_Font* f : s.extra) {
        if (TTF_GlyphIsProvided32(f, cp)) {
          pick = f;
          break;
        }
      }
      if (!pick) pick = primary;  // nobody has it: let the primary draw its box
    }
    // For the first character current is null and pick is not, so a run exists before the append
    // below.
    if (pick != current) runs.push_back({pick, std::string()});
    // The bytes are copied as they stand, so the runs joined together give back the line.
    runs.back().text.append(line, static_cast<size_t>(start), static_cast<size_t>(i - start));
  }
  return runs;
}

// A run that cannot be measured counts as 0, and the rest of the line is still added up.
int run_width(const Run& r) {
  int w = 0, h = 0;
  if (TTF_SizeUTF8(r.font, r.text.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Runs are measured separately and summed, just as render_line sets their pictures side by side.
int single_line_width(const Opened& s, const std::string& line) {
  int w = 0;
  for (const Run& r : split_runs(s, line)) w += run_width(r);
  return w;
}

// ---- rendering ---------------------------------------------------------

const SDL_Color kWhite{255, 255, 255, 255};

// The caller frees the surface; null when SDL could not make it.
SDL_Surface* new_canvas(int w, int h) {
  SDL_Surface* c = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!c) return nullptr;
  // Transparent white, so blending white glyphs in keeps their colour white.
  SDL_FillRect(c, nullptr, SDL_MapRGBA(c->format, 255, 255, 255, 0));
  return c;
}

// A single run is returned as SDL_ttf rendered it. Several runs are joined on one canvas with a
// common baseline. The caller owns the result.
SDL_Surface* render_line(const Opened& s, const std::string& line) {
  std::vector<Run> runs = split_runs(s, line);
  if (runs.empty()) return nullptr;
  if (runs.size() == 1) return TTF_RenderUTF8_Blended(runs[0].font, runs[0].text.c_str(), kWhite);

  std::vector<SDL_Surface*> parts;
  // The shared baseline lies at the largest ascent, and each part is lowered by the difference.
  // With ascents of 40 and 47 the first part is drawn at y = 7 and the second at y = 0, so both
  // baselines sit 47 pixels down.
  int ascent = TTF_FontAscent(s.primary.font);
  for (const Run& r : runs) ascent = std::max(ascent, TTF_FontAscent(r.font));
  int w = 0, h = TTF_FontHeight(s.primary.font);
  for (const Run& r : runs) {
    SDL_Surface* part = TTF_RenderUTF8_Blended(r.font, r.text.c_str(), kWhite);
    // A failed part is stored as null too, so that parts[i] keeps matching runs[i].
    parts.push_back(part);
    if (!part) continue;
    w += part->w;
    h = std::max(h, ascent - TTF_FontAscent(r.font) + part->h);
  }
  SDL_Surface* canvas = w > 0 ? new_canvas(w, h) : nullptr;
  int x = 0;
  // Runs even without a canvas, because this loop also frees the parts.
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i]) continue;
    if (canvas) {
      SDL_Rect dst{x, ascent - TTF_FontAscent(runs[i].font), parts[i]->w, parts[i]->h};
      SDL_SetSurfaceBlendMode(parts[i], SDL_BLENDMODE_BLEND);
      SDL_BlitSurface(parts[i], nullptr, canvas, &dst);
    }
    x += parts[i]->w;
    SDL_FreeSurface(parts[i]);
  }
  return canvas;
}

SDL_Surface* render_text(const Opened& s, const std::string& utf8) {
  if (utf8.find('\n') == std::string::npos) return render_line(s, utf8);
  // Lines start at multiples of this distance whatever their own height. With a skip of 50,
  // "a\n\nb" puts b at y = 100, the empty line having only moved y.
  const int skip = TTF_FontLineSkip(s.primary.font);
  std::vector<SDL_Surface*> lines;
  int w = 0, h = 0, y = 0;
  for (const std::string& line : split_lines(utf8)) {
    SDL_Surface* surf = line.empty() ? nullptr : render_line(s, line);
    lines.push_back(surf);
    if (surf) {
      w = std::max(w, surf->w);
      // The canvas ends at the lowest drawn pixel row of a line's surface, so trailing empty lines
      // add no height.
      h = std::max(h, y + surf->h);
    }
    y += skip;
  }
  SDL_Surface* canvas = (w > 0 && h > 0) ? new_canvas(w, h) : nullptr;
  y = 0;
  for (SDL_Surface* surf : lines) {
    if (surf) {
      if (canvas) {
        SDL_Rect dst{0, y, surf->w, surf->h};
        SDL_SetSurfaceBlendMode(surf, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(surf, nullptr, canvas, &dst);
      }
      SDL_FreeSurface(surf);
    }
    y += skip;
  }
  return canvas;
}

// ---- texture cache -------------------------------------------------------

constexpr size_t kMaxEntries = 512;
// Counts rendered texts, not cached ones; clear_cache leaves it as it is.
long g_written = 0;
constexpr size_t kMaxPixels = 2u * 1024u * 1024u;  // 8 MB of RGBA

// font is the resolved number, so 5 and 7 share entries. text is the string as the caller passed
// it, before cleaning, which lets a hit skip that work.
struct Key {
  SDL_Renderer* renderer;
  int font;
  std::string text;
  bool operator==(const Key& o) const {
    return renderer == o.renderer && font == o.font && text == o.text;
  }
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    size_t h = std::hash<std::string>()(k.text);
    h ^= std::hash<const void*>()(k.renderer) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= static_cast<size_t>(k.font) * 0x100000001b3ull;
    return h;
  }
};
// Holds its key a second time so that drop_oldest can find the index entry to remove.
struct Entry {
  Key key;
  LineTexture line;
  long used = 0;  // the drawn frame it was last asked for about
};

// order owns the entries and index points into it, which works because list iterators survive a
// splice. pixels must equal the sum of w * h over order, so both change together.
struct Cache {
  std::list<Entry> order;  // most recent first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;
  size_t pixels = 0;
  long now = 0;  // drawn frames, as last told
};

Cache& cache() {
  static Cache c;
  return c;
}

// Needs a non-empty cache.
void drop_oldest(Cache& c) {
  Entry& e = c.order.back();
  if (e.line.tex) {
    // Called while the texture still exists; the order of these two calls matters.
    gfx::forget_texture(e.line.tex);
    SDL_DestroyTexture(e.line.tex);
  }
  c.pixels -= static_cast<size_t>(e.line.w) * static_cast<size_t>(e.line.h);
  // e lives inside order, so the index entry has to go before pop_back destroys the key used to
  // find it.
  c.index.erase(e.key);
  c.order.pop_back();
}

}  // namespace

// A failure is not remembered, so the next call tries TTF_Init again.
bool init() {
  if (g_ttf_started) return true;
  if (TTF_Init() != 0) {
    log_error(std::string("fonts: TTF_Init failed: ") + TTF_GetError());
    return false;
  }
  g_ttf_started = true;
  return true;
}

void shutdown() {
  // Textures go first, while their renderers have to be alive still; faces must then be closed
  // before TTF_Quit.
  clear_cache();
  textwrap::clear_cache();
  for (Opened& s : g_open) {
    if (s.primary.font) TTF_CloseFont(s.primary.font);
    for (TTF_Font* f : s.extra) TTF_CloseFont(f);
    // Also clears tried, so the slot can be opened again after a restart.
    s = Opened{};
  }
  if (g_ttf_started) {
    TTF_Quit();
    g_ttf_started = false;
  }
}

TTF_Font* get(int num) {
  if (!g_ttf_started && !init()) return nullptr;
  return open_slot(num).primary.font;
}

int find(const std::string& name) {
  // The empty name of slot 7 would otherwise match.
  if (name.empty()) return -1;
  const auto& t = slots();
  for (int i = 0; i < kFontCount; ++i)
    if (name == t[i].name) return i;
  return -1;
}

// Aliases are not followed, so 7 gives "" and not "fn_test".
std::string name(int num) {
  if (num < 0 || num >= kFontCount) return "";
  return slots()[num].name;
}

std::string file(int num) {
  if (!g_ttf_started && !init()) return "";
  return open_slot(num).primary.file;
}

int line_height(int num) {
  TTF_Font* f = get(num);
  return f ? TTF_FontLineSkip(f) : 0;
}

int text_width(int num, const std::string& utf8) {
  // get starts SDL_ttf and opens the slot, so past this line the primary face is known to be
  // there.
  if (utf8.empty() || !get(num)) return 0;
  const Opened& s = open_slot(num);
  const std::string text = clean_utf8(utf8);
  if (text.find('\n') == std::string::npos) return single_line_width(s, text);
  int w = 0;
  for (const std::string& line : split_lines(text)) w = std::max(w, single_line_width(s, line));
  return w;
}

bool covers(int num, const std::string& utf8) {
  if (!get(num)) return false;
  const Opened& s = open_slot(num);
  const std::string text = clean_utf8(utf8);
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t n = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    U8_NEXT(p, i, n, c);
    // Line breaks are never drawn, and joining characters are not held against the font. Empty
    // text therefore counts as covered.
    if (c == '\n' || c == '\r' || joins_previous(c)) continue;
    const auto cp = static_cast<Uint32>(c);
    bool found = TTF_GlyphIsProvided32(s.primary.font, cp) != 0;
    for (size_t k = 0; !found && k < s.extra.size(); ++k)
      found = TTF_GlyphIsProvided32(s.extra[k], cp) != 0;
    if (!found) return false;
  }
  return true;
}

LineTexture line_texture(SDL_Renderer* r, int font, const std::string& utf8) {
  if (!r || utf8.empty() || !get(font)) return {nullptr, 0, 0};
  Cache& c = cache();
  Key key{r, resolve(font), utf8};
  auto it = c.index.find(key);
  if (it != c.index.end()) {
    // Moving the entry to the front keeps its iterator in index valid. The order and the frame
    // stamp are renewed together, as drop_idle_lines relies on both.
    c.order.splice(c.order.begin(), c.order, it->second);
    it->second->used = c.now;
    return it->second->line;
  }

  const Opened& s = open_slot(font);
  SDL_Surface* surf = render_text(s, clean_utf8(utf8));
  if (!surf) {
    // Failures are not cached, so the next request for this text tries again.
    log_once("fonts.render." + utf8.substr(0, 32),
             std::string("fonts: cannot render text in ") + slots()[resolve(font)].name + ": " + TTF_GetError());
    return {nullptr, 0, 0};
  }
  ++g_written;
  LineTexture line{nullptr, surf->w, surf->h};
  // Made as a picture is, so the drawing layer reads its pixels where they
  // lie when it tints or turns the line itself.
  SDL_Texture* tex = nullptr;
  if (r == gfx::renderer()) {
    tex = gfx::upload_picture(gfx::decode_picture(surf));
  } else {
    // Another renderer gets a plain upload, and the surface is freed here.
    tex = SDL_CreateTextureFromSurface(r, surf);
    SDL_FreeSurface(surf);
  }
  line.tex = tex;
  if (!tex) {
    log_once("fonts.texture." + utf8.substr(0, 32),
             std::string("fonts: cannot make a text texture: ") + SDL_GetError());
    return {nullptr, 0, 0};
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);

  // The entry takes a copy of the key before the index takes it by move; the other way round the
  // entry would hold an emptied text.
  c.order.push_front({key, line, c.now});
  c.index.emplace(std::move(key), c.order.begin());
  c.pixels += static_cast<size_t>(line.w) * static_cast<size_t>(line.h);
  // The newest entry is kept even when it alone breaks the limit, so the texture returned is still
  // alive: a 3000x1000 line has 3,000,000 pixels against 2,097,152 and ends up alone in the cache.
  while (c.order.size() > 1 && (c.order.size() > kMaxEntries || c.pixels > kMaxPixels))
    drop_oldest(c);
  return line;
}

size_t cache_bytes() { return cache().pixels * 4; }

void drop_idle_lines(long frame, long idle) {
  Cache& c = cache();
  // Later hits are stamped with this frame. As long as it does not run backwards, the back of the
  // list holds the oldest stamp and the loop can stop at the first fresh entry. At frame 1000 with
  // idle 300, a line used at 650 goes and one used at 700 stays.
  c.now = frame;
  while (!c.order.empty() && frame - c.order.back().used > idle) drop_oldest(c);
}

void clear_cache() {
  Cache& c = cache();
  while (!c.order.empty()) drop_oldest(c);
  c.pixels = 0;
  // The drawing layer counts its frames again from its next start: a clock
  // left ahead of it would mark that start's lines as drawn in the future,
  // and they would never go.
  c.now = 0;
}

CacheStats cache_stats() {
  const Cache& c = cache();
  return {c.order.size(), c.pixels, g_written};
}

}  // namespace ond::fonts
