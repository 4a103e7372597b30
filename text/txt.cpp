/*
 * Keeps the strings of one language in a persistent object and hands them out by array name and
 * index. create() settles the language number and runs user_event(0), which fills the arrays, font
 * and feedback text from lan, so a changed lan shows in them only after that event runs again. The
 * free functions look the object up on each call, and without it they return defaults, except
 * TXT(), which throws. The drawing half breaks text into lines for the font current in gfx and
 * passes them on.
 */
#include "text/txt.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "core/save.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/fonts.h"
#include "platform/ini.h"
#include "platform/log.h"
#include "platform/system.h"
#include "platform/textwrap.h"
#include "text/table.h"

namespace ond {

OND_OBJECT(txt, "");

namespace {

// The number lan indexes these three lists and kFonts below, and it is what the settings file
// stores. Reordering would change the meaning of saved settings and of the tests lan == 0 and lan
// < 8.
const char* kCodes[13] = {"ru", "en", "de", "it", "es", "id", "fr", "pt", "zh", "hi", "ja", "th", "ko"};
const char* kScripts[13] = {"ruLoc", "enLoc", "deLoc", "itLoc", "spLoc", "idLoc", "frLoc",
                            "portLoc", "chLoc", "hinLoc", "japLoc", "taiLoc", "korLoc"};
const char* kNames[13] = {"Русский", "English",   "Deutsch", "Italiano", "Español",
                          "Indonesia", "Français", "Português", "中文", "हिन्दी",
                          "日本語", "ไทย", "한국어"};
const char* kPromptRu = "Пожалуйста, оцените нашу игру!\nНам очень важно Ваше мнение";
const char* kPromptEn = "Please rate our game!\nYour opinion is very important to us!";
const char* kGdpr =
    "We collect player data and distribute it to third parties to personalize the game "
    "experience. This personalization leads to a more engaging, and exciting, game play "
    "experience. If you are under the age of 16, or do not consent to having your data "
    "shared, you may opt out.";

// Tables are read once per run of the program; a language switch only
// copies entries.
const text::Table* cached_table(int lan, bool* fell_back) {
  // A failed load is stored too, as an empty optional, so a missing file is not tried again. Map
  // nodes stay put when others are added, so the returned pointers remain valid.
  static std::map<std::string, std::optional<text::Table>> cache;
  auto load = [&](const std::string& code) -> const text::Table* {
    auto it = cache.find(code);
    if (it == cache.end()) {
      std::string err;
      auto t = text::load_table(options().text_dir + "/" + code + ".txt", &err);
      if (!t && code == "en") log_error("English text table unreadable: " + err);
      it = cache.emplace(code, std::move(t)).first;
    }
    return it->second ? &*it->second : nullptr;
  };
  *fell_back = false;
  if (const text::Table* t = load(kCodes[lan])) return t;
  *fell_back = true;
  log_once(std::string("lan:") + kCodes[lan],
           std::string("no text table for ") + kCodes[lan] + ", using English");
  // Null if the English table failed as well; user_event then leaves the arrays empty and get()
  // returns empty strings.
  return load("en");
}

}  // namespace

const char* language_code(int lan) { return lan >= 0 && lan < 13 ? kCodes[lan] : "en"; }
const char* language_script(int lan) { return lan >= 0 && lan < 13 ? kScripts[lan] : "enLoc"; }

// Only Russian and German are picked from the system; any other code, even "fr" which has a table,
// starts in English.
int language_for_system(const std::string& code) {
  if (code == "ru") return 0;
  if (code == "de") return 2;
  return 1;
}

txt* TXT_or_null() {
  Engine* e = Engine::current_or_null();
  return e ? e->find<txt>() : nullptr;
}

txt& TXT() {
  txt* t = TXT_or_null();
  if (!t) throw std::logic_error("no text holder");
  return *t;
}

const std::string& ask_text(int n) {
  static const std::string none;
  txt* t = TXT_or_null();
  return t ? t->get("ask_text", n) : none;
}

txt::txt() {
  persistent = true;
  expose("lan", &lan);
  expose("saved_lan", &saved_lan);
  expose("mainFont", &mainFont);
  expose("gdr_text", &gdr_text);
  expose("feedbackStr", &feedbackStr);
  expose("loaded_lan", &loaded_lan);
}

// The reference may point into arrays, which user_event(0) clears, so copy the string to keep it
// across a language switch.
const std::string& txt::get(const std::string& array, int k) const {
  static const std::string none;
  auto it = arrays.find(array);
  if (it == arrays.end() || k < 0 || k >= static_cast<int>(it->second.size())) return none;
  return it->second[k];
}

void txt::create() {
  lan = 1;
  saved_lan = -1;
  int stored = 1;
  saved_lan = read_saved_language(&stored);
  // -1 counts as no saved choice: the system language is taken and written out at once along with
  // the saved_lan mark.
  if (saved_lan == -1) {
    lan = language_for_system(sys::system_language());
    saved_lan = 1;
    ini::ini_open("settings_save.ini");
    ini::ini_write_real("language", "saved_lan", 1);
    ini::ini_write_real("language", "lan", lan);
    ini::ini_close();
  } else {
    lan = stored;
  }
  gdr_text = kGdpr;
  user_event(0);
  for (int i = 0; i < 13; ++i) setting_language[i] = kNames[i];
}

void txt::user_event(int n) {
  if (n != 0) return;
  // Must come before lan is used as an index, since a stored value arrives here unchecked.
  if (lan < 0 || lan > 12) lan = 1;
  const text::Table* t = cached_table(lan, &fell_back);
  arrays.clear();
  if (t) {
    mainFont = t->mainFont >= 0 ? t->mainFont : 5;
    for (const std::string& key : t->order) {
      std::string array;
      int i = 0, k = 0;
      if (!text::parse_key(key, &array, &i, &k)) continue;
      // A key without a second index goes to slot 0. The first index i is dropped, so keys
      // differing only in it share a slot and the later one wins. With k = 68 an empty array grows
      // to 69 slots, the gaps being empty strings.
      if (k < 0) k = 0;
      auto& v = arrays[array];
      if (static_cast<int>(v.size()) <= k) v.resize(k + 1);
      v[k] = text::text_of(*t, key);
    }
  }
  // A table that falls back to English still draws in its own script's font.
  static const int kFonts[13] = {5, 5, 5, 5, 5, 5, 5, 5, 8, 0, 1, 9, 2};
  // Has to follow the table's own mainFont: Chinese (8) on the English table ends with font 8.
  if (fell_back) mainFont = kFonts[lan];
  loaded_lan = lan;
  feedbackStr = lan == 0 ? kPromptRu : kPromptEn;
}

// ---------------------------------------------------------------- drawing

std::vector<std::string> wrap_type(const std::string& text, double w) {
  int font = gfx::get_font();
  txt* t = TXT_or_null();
  int lan = t ? t->lan : 1;
  // Languages 0 to 7 break between words, with w cut to a whole number and any negative w passed
  // as -1.
  if (lan < 8) return textwrap::wrap_words(font, text, w < 0 ? -1 : static_cast<int>(w));
  // Character breaking, by grapheme clusters so no conjunct or vowel sign is
  // torn from its letter. The cluster that starts a continued line is not
  // counted in that line's width.
  auto widest = [&](const std::string& s) {
    int best = 0;
    size_t start = 0;
    while (true) {
      size_t nl = s.find('\n', start);
      // On the last line nl is npos, and substr cuts the oversized count to what remains.
      best = std::max(best, fonts::text_width(font, s.substr(start, nl - start)));
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    return best;
  };
  // The breaks depend only on font, width and text: keep the last results,
  // so a dialog does not re-measure its text every frame.
  static std::map<std::tuple<int, double, std::string>, std::string> memo;
  auto key = std::make_tuple(font, w, text);
  auto hit = memo.find(key);
  std::string out;
  if (hit != memo.end()) {
    out = hit->second;
  } else if (widest(text) <= w) {
    out = text;
  } else {
    std::string run;
    for (const std::string& cl : textwrap::grapheme_clusters(text)) {
      run += cl;
      // With clusters 10 wide and w = 30, the third brings run to 30 and moves down, leaving 20 on
      // the first line. Uncounted there, it is joined by two more, so the continued line is 30
      // wide. A whole text exactly 30 wide never gets here.
      if (widest(run) >= w) {
        // This cluster begins the next line and is not counted in it.
        out += '\n';
        out += cl;
        run.clear();
        continue;
      }
      out += cl;
    }
  }
  if (hit == memo.end()) {
    // Dropping everything past 256 entries bounds the memory; out is already a separate copy.
    if (memo.size() > 256) memo.clear();
    memo.emplace(key, out);
  }
  // Empty text still gives one empty line, and a trailing newline adds an empty last one.
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = out.find('\n', start);
    lines.push_back(out.substr(start, nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

void draw_text_ext_transformed_type(double x, double y, const std::string& text, double sep,
                                    double w, double xscale, double yscale, double angle) {
  gfx::draw_text_lines(x, y, wrap_type(text, w), sep, xscale, yscale, angle);
}

int prepare_text_ext_transformed_type(double x, double y, const std::string& text, double sep,
                                      double w, double xscale, double yscale, double angle, int most) {
  return gfx::prepare_text_lines(x, y, wrap_type(text, w), sep, xscale, yscale, angle, most);
}

// Call this before wrapping, because wrap_type measures with the font set here. Alignments are
// clamped to 0..2 before the enum cast, so 3 becomes 2.
void draw_preset(int font, uint32_t colour, double alpha, int halign, int valign) {
  gfx::set_font(font);
  gfx::set_colour(colour);
  gfx::set_alpha(alpha);
  gfx::set_halign(static_cast<gfx::Align>(std::clamp(halign, 0, 2)));
  gfx::set_valign(static_cast<gfx::VAlign>(std::clamp(valign, 0, 2)));
}

int main_font() {
  txt* t = TXT_or_null();
  return t ? t->mainFont : 5;
}

// Returns a copy, unlike ask_text, so the result outlives a language switch.
std::string word(const char* array, int k) {
  txt* t = TXT_or_null();
  return t ? t->get(array, k) : std::string();
}

}  // namespace ond
