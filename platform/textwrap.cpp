/*
 * Breaks UTF-8 text into lines no wider than a given width, at word boundaries or between
 * characters, using ICU for the boundaries and fonts::text_width() for the widths. Text is turned
 * into UTF-16, split at newlines into paragraphs, and each is wrapped by words_paragraph() or
 * chars_paragraph(). Offsets in between are UTF-16 units, and both ways keep to the boundaries of
 * cluster_bounds(), so no cluster is cut. Finished wraps stay in a cache of recent ones.
 */
#include "platform/textwrap.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <list>
#include <memory>
#include <unordered_map>

#include "platform/fonts.h"
#include "platform/log.h"

namespace ond::textwrap {
namespace {

using icu::UnicodeString;

UnicodeString to_u(const std::string& s) {
  // fromUTF8 replaces broken sequences with U+FFFD.
  return UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string to_utf8(const UnicodeString& u, int32_t a, int32_t b) {
  std::string out;
  u.tempSubStringBetween(a, b).toUTF8String(out);
  return out;
}

icu::BreakIterator* make_iterator(bool line) {
  UErrorCode err = U_ZERO_ERROR;
  icu::BreakIterator* it = line ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), err)
                                : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), err);
  if (U_FAILURE(err)) {
    delete it;
    log_once(line ? "textwrap.line_iter" : "textwrap.char_iter",
             std::string("textwrap: ICU break iterator unavailable (") + u_errorName(err) +
                 "); breaking by code point");
    return nullptr;
  }
  return it;
}

// A break iterator holds its text and position, so each thread has its own, and setText() must
// come before each use. Null if ICU could not make one; that is not tried again on the same
// thread.
icu::BreakIterator* char_iter() {
  thread_local std::unique_ptr<icu::BreakIterator> it(make_iterator(false));
  return it.get();
}

icu::BreakIterator* line_iter() {
  thread_local std::unique_ptr<icu::BreakIterator> it(make_iterator(true));
  return it.get();
}

// Indic viramas that join consonants into one conjunct (InCB=Linker).
bool is_linker(UChar32 c) {
  // These six signs belong to the six scripts listed in is_conjunct_consonant(); the two lists go
  // together.
  return c == 0x094D || c == 0x09CD || c == 0x0ACD || c == 0x0B4D || c == 0x0C4D || c == 0x0D4D;
}

bool is_conjunct_consonant(UChar32 c) {
  if (u_getIntPropertyValue(c, UCHAR_INDIC_SYLLABIC_CATEGORY) != U_INSC_CONSONANT) return false;
  UErrorCode err = U_ZERO_ERROR;
  const UScriptCode sc = uscript_getScript(c, &err);
  return sc == USCRIPT_DEVANAGARI || sc == USCRIPT_BENGALI || sc == USCRIPT_GUJARATI ||
         sc == USCRIPT_ORIYA || sc == USCRIPT_TELUGU || sc == USCRIPT_MALAYALAM;
}

bool is_extend(UChar32 c) { return c == 0x200D || u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND); }

// ICU 72 predates the conjunct rule of extended grapheme clusters and would
// cut "क्ष" after the virama; join such pieces here.
bool ends_in_linker(const UnicodeString& u, int32_t from, int32_t to) {
  // Walks back from the boundary over viramas and extending marks to the first other character.
  // The pieces join only if a virama was passed and that character is a consonant.
  bool linker = false;
  int32_t i = to;
  while (i > from) {
    const UChar32 c = u.char32At(i - 1);
    i = u.moveIndex32(i, -1);
    if (is_linker(c)) {
      linker = true;
    } else if (!is_extend(c)) {
      return linker && is_conjunct_consonant(c);
    }
  }
  return false;
}

// Cluster boundaries as UTF-16 offsets, from 0 to the length.
std::vector<int32_t> cluster_bounds(const UnicodeString& u) {
  std::vector<int32_t> raw{0};
  const int32_t len = u.length();
  if (icu::BreakIterator* it = char_iter()) {
    it->setText(u);
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next())
      if (p > raw.back()) raw.push_back(p);
  } else {
    // Without ICU's iterator each code point is a cluster. moveIndex32() stops at the end of the
    // text, so p no longer grows there and the loop ends.
    for (int32_t p = u.moveIndex32(0, 1); p <= len && p > raw.back(); p = u.moveIndex32(p, 1))
      raw.push_back(p);
  }
  if (raw.back() != len) raw.push_back(len);

  std::vector<int32_t> out{0};
  for (size_t k = 1; k + 1 < raw.size(); ++k) {
    const int32_t b = raw[k];
    // For क्ष ICU may give 0, 2, 3: the character at 2 is a consonant with a virama before it, so
    // 2 is dropped and 0, 3 remain. Looking back from the last boundary kept lets longer conjuncts
    // join piece by piece.
    if (is_conjunct_consonant(u.char32At(b)) && ends_in_linker(u, out.back(), b)) continue;
    out.push_back(b);
  }
  if (len > 0) out.push_back(len);
  return out;
}

// No-break spaces are not whitespace to ICU here, so they are neither trimmed nor skipped.
bool is_blank(UChar32 c) { return u_isWhitespace(c) != 0; }

// Marks that may not begin a line (Japanese kinsoku and their kin).
bool no_start(UChar32 c) {
  static const std::u32string marks =
      U"、。，．・：；？！）］｝〕〉》」』】〙〗〟’”｠»‐゠–〜…‥ー々〻ゝゞヽヾ"
      U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
      U",.:;?!)]}%।॥ๆฯ";
  return marks.find(static_cast<char32_t>(c)) != std::u32string::npos;
}

// Marks that may not end a line.
bool no_end(UChar32 c) {
  static const std::u32string marks = U"（［｛〔〈《「『【〘〖〝‘“｟«([{¿¡";
  return marks.find(static_cast<char32_t>(c)) != std::u32string::npos;
}

int32_t trim_end(const UnicodeString& u, int32_t a, int32_t b) {
  while (b > a && is_blank(u.char32At(b - 1))) b = u.moveIndex32(b, -1);
  return b;
}

// Measures the whole range afresh, as the widths of its parts need not add up once kerning or
// shaping plays a part.
int measure(int font, const UnicodeString& u, int32_t a, int32_t b) {
  return fonts::text_width(font, to_utf8(u, a, b));
}

// A carriage return before the newline is dropped, and a final newline leaves an empty last
// paragraph: "a\r\nb\n" gives "a", "b" and "". Empty text gives one empty paragraph, hence one
// empty line.
std::vector<UnicodeString> paragraphs(const UnicodeString& u) {
  std::vector<UnicodeString> out;
  int32_t start = 0;
  while (true) {
    int32_t nl = u.indexOf(static_cast<char16_t>(u'\n'), start);
    int32_t end = nl < 0 ? u.length() : nl;
    int32_t stop = end;
    if (stop > start && u.charAt(stop - 1) == u'\r') --stop;
    out.push_back(UnicodeString(u, start, stop - start));
    if (nl < 0) break;
    start = nl + 1;
  }
  return out;
}

// A negative max_width means no limit. Words are not split: one wider than the limit gets a line
// of its own and sticks out.
void words_paragraph(int font, const UnicodeString& p, int max_width, std::vector<std::string>& out) {
  const int32_t len = p.length();
  if (max_width < 0 || len == 0 || measure(font, p, 0, len) <= max_width) {
    out.push_back(to_utf8(p, 0, len));
    return;
  }
  const std::vector<int32_t> bounds = cluster_bounds(p);
  struct Break {
    int32_t pos;
    bool hard;
  };
  std::vector<Break> breaks;
  if (icu::BreakIterator* it = line_iter()) {
    it->setText(p);
    for (int32_t pos = it->next(); pos != icu::BreakIterator::DONE; pos = it->next()) {
      // Both lists come in rising order. A line break that falls inside a cluster is passed over.
      if (!std::binary_search(bounds.begin(), bounds.end(), pos)) continue;
      const int32_t status = it->getRuleStatus();
      breaks.push_back({pos, status >= UBRK_LINE_HARD && status < UBRK_LINE_HARD_LIMIT});
    }
  }
  // The loop below needs the end of the text as its last break, with or without ICU.
  if (breaks.empty() || breaks.back().pos != len) breaks.push_back({len, false});

  // start is where the current line begins and end the last break that still fits. With 10 pixels
  // a character and a limit of 70, "aaa bbb ccc" has breaks 4, 8 and 11: up to 8 measures 70
  // without its trailing space, up to 11 measures 110, so "aaa bbb" goes out and "ccc" follows.
  int32_t start = 0, end = 0;
  for (const Break& br : breaks) {
    // end > start holds only once the line has something on it, so no empty line is put out before
    // a word that is too wide.
    if (end > start && measure(font, p, start, trim_end(p, start, br.pos)) > max_width) {
      out.push_back(to_utf8(p, start, trim_end(p, start, end)));
      start = end;
    }
    end = br.pos;
    // A hard break at the very end is left to the last push, which would otherwise add an empty
    // line.
    if (br.hard && end < len) {
      out.push_back(to_utf8(p, start, trim_end(p, start, end)));
      start = end;
    }
  }
  out.push_back(to_utf8(p, start, len));
}

// The smallest piece chars_paragraph() moves, from a up to b. The flags are those of its first
// character.
struct Unit {
  int32_t a, b;
  bool blank, no_start, no_end;
};

std::vector<Unit> units_of(const UnicodeString& p) {
  const std::vector<int32_t> bounds = cluster_bounds(p);
  std::vector<Unit> units;
  for (size_t k = 0; k + 1 < bounds.size(); ++k) {
    const UChar32 c = p.char32At(bounds[k]);
    const bool blank = is_blank(c);
    // A Thai or Lao vowel written before its consonant belongs with it.
    if (!units.empty() && !blank && u_hasBinaryProperty(p.char32At(units.back().a), UCHAR_LOGICAL_ORDER_EXCEPTION) &&
        units.back().b - units.back().a == p.moveIndex32(units.back().a, 1) - units.back().a) {
      // The joined unit is now longer than one code point, so the condition above fails for the
      // next cluster and the vowel takes in just one.
      units.back().b = bounds[k + 1];
      continue;
    }
    units.push_back({bounds[k], bounds[k + 1], blank, no_start(c), no_end(c)});
  }
  return units;
}

void chars_paragraph(int font, const UnicodeString& p, int max_width, std::vector<std::string>& out) {
  const int32_t len = p.length();
  if (max_width < 0 || len == 0 || measure(font, p, 0, len) <= max_width) {
    out.push_back(to_utf8(p, 0, len));
    return;
  }
  const std::vector<Unit> u = units_of(p);
  const size_t n = u.size();
  size_t i = 0;
  bool first = true;
  while (i < n) {
    // Blanks at the start of a continued line are dropped, while the first line keeps its indent.
    if (!first)
      while (i < n && u[i].blank) ++i;
    if (i >= n) break;
    first = false;
    const size_t start = i;
    // Starting one past i gives each line at least one unit, however narrow the limit, so the loop
    // always moves on. Blanks are let past unmeasured, as they are trimmed when they end the line.
    size_t j = i + 1;
    while (j < n && (u[j].blank || measure(font, p, u[start].a, u[j].b) <= max_width)) ++j;
    if (j >= n) {
      out.push_back(to_utf8(p, u[start].a, len));
      break;
    }
    // Steps back until the next line may begin at b. With units 10 wide and a limit of 30, あいう。え
    // stops at j = 3, the full stop, which may not begin a line; b becomes 2, giving あい and then
    // う。え.
    size_t b = j;
    while (b > start + 1 && (u[b].no_start || u[b - 1].no_end)) --b;
    if (u[b].no_start || u[b - 1].no_end) {
      // Too narrow to move anything down: let the marks hang instead.
      b = j;
      while (b < n && u[b].no_start) ++b;
    }
    const int32_t stop = b < n ? u[b].a : len;
    // Only a line with more text after it loses its trailing blanks.
    out.push_back(to_utf8(p, u[start].a, b < n ? trim_end(p, u[start].a, stop) : len));
    i = b;
  }
}

// Wraps are recomputed by callers every frame; remember recent ones.
struct WrapKey {
  bool chars;
  int font;
  int width;
  std::string text;
  bool operator==(const WrapKey& o) const {
    return chars == o.chars && font == o.font && width == o.width && text == o.text;
  }
};
struct WrapKeyHash {
  size_t operator()(const WrapKey& k) const {
    size_t h = std::hash<std::string>()(k.text);
    h ^= (static_cast<size_t>(k.font) << 1 | (k.chars ? 1u : 0u)) * 0x9e3779b97f4a7c15ull;
    h ^= static_cast<size_t>(static_cast<unsigned>(k.width)) * 0x100000001b3ull;
    return h;
  }
};
constexpr size_t kWrapCacheSize = 256;
// order runs from the most to the least recently used. index points into it, which works because
// list iterators stay valid when other entries are moved, added or removed.
struct WrapCache {
  std::list<std::pair<WrapKey, std::vector<std::string>>> order;
  std::unordered_map<WrapKey, decltype(order)::iterator, WrapKeyHash> index;
};
WrapCache& wrap_cache() {
  static WrapCache c;
  return c;
}

using ParagraphFn = void (*)(int, const UnicodeString&, int, std::vector<std::string>&);

// A hit moves its entry to the front and returns a copy of the lines. A miss wraps each paragraph
// in turn into one list of lines.
std::vector<std::string> wrap(bool chars, int font, const std::string& text, int max_width) {
  WrapCache& c = wrap_cache();
  WrapKey key{chars, font, max_width, text};
  auto it = c.index.find(key);
  if (it != c.index.end()) {
    c.order.splice(c.order.begin(), c.order, it->second);
    return it->second->second;
  }
  std::vector<std::string> lines;
  const ParagraphFn fn = chars ? chars_paragraph : words_paragraph;
  for (const UnicodeString& p : paragraphs(to_u(text))) fn(font, p, max_width, lines);

  c.order.emplace_front(key, lines);
  c.index.emplace(std::move(key), c.order.begin());
  if (c.order.size() > kWrapCacheSize) {
    // The key lives in the list's last entry, so the index must be cleared of it before that entry
    // goes.
    c.index.erase(c.order.back().first);
    c.order.pop_back();
  }
  return lines;
}

}  // namespace

// Empty text gives no clusters. The clusters put together give the same text as valid_utf8().
std::vector<std::string> grapheme_clusters(const std::string& utf8) {
  const UnicodeString u = to_u(utf8);
  const std::vector<int32_t> b = cluster_bounds(u);
  std::vector<std::string> out;
  for (size_t k = 0; k + 1 < b.size(); ++k) out.push_back(to_utf8(u, b[k], b[k + 1]));
  return out;
}

std::vector<std::string> wrap_words(int font, const std::string& text, int max_width) {
  return wrap(false, font, text, max_width);
}

std::vector<std::string> wrap_chars(int font, const std::string& text, int max_width) {
  return wrap(true, font, text, max_width);
}

// The way to UTF-16 and back replaces broken sequences with U+FFFD and leaves valid text as it
// was.
std::string valid_utf8(const std::string& utf8) {
  std::string out;
  to_u(utf8).toUTF8String(out);
  return out;
}

// The cache knows a font only by its number, so it has to be cleared when a number comes to stand
// for other widths; otherwise old line breaks are returned.
void clear_cache() {
  WrapCache& c = wrap_cache();
  c.index.clear();
  c.order.clear();
}

}  // namespace ond::textwrap
