// Fonts, rendered-line cache and line wrapping for all thirteen languages.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/textwrap.h"

namespace {

using namespace ond;

// One row per language. The tests choose the wrapper from lan: below 8 text goes through
// wrap_words, from 8 on through wrap_chars, so a new row must get a number on the right side of 8.
struct Language {
  const char* language;
  int lan;
  int font;              // the language's main font number
  const char* sample;    // a line of the kind the game shows
  const char* own_name;  // as the language panel writes it
  const char* name_font;
};

// The samples with lan below 8 must keep single spaces and no line breaks, because the word test
// glues the wrapped lines with one space and expects the sample back exactly.
const Language kLanguages[] = {
    {"Russian", 0, 5,
     "Дверь убежища заперта. Найди ключ, пока не погас свет, и не оглядывайся.", "Русский",
     "fn_Big"},
    {"English", 1, 5,
     "The shelter door is locked. Find the key before the lights go out, and do not look back.",
     "English", "fn_Big"},
    {"German", 2, 5,
     "Die Bunkertür ist verschlossen. Finde den Schlüssel, bevor das Licht erlischt. Hörst du die "
     "Geräusche? Weiß jemand, wo der Ausgang ist?",
     "Deutsche", "fn_Big"},
    {"Italian", 3, 5,
     "La porta del rifugio è chiusa. Trova la chiave prima che si spenga la luce: perché nessuno "
     "risponde più?",
     "Italiano", "fn_Big"},
    {"Spanish", 4, 5,
     "La puerta del refugio está cerrada. ¡Encuentra la llave antes de que se apague la luz! "
     "¿Quién anda ahí, señor?",
     "Español", "fn_Big"},
    {"Indonesian", 5, 5,
     "Pintu tempat perlindungan terkunci. Temukan kuncinya sebelum lampu padam, dan jangan "
     "menoleh ke belakang.",
     "Indonesia", "fn_Big"},
    {"French", 6, 5,
     "La porte de l'abri est verrouillée. Trouve la clé avant que la lumière ne s'éteigne. Ça "
     "grince derrière le mur… « Où est la sortie ? »",
     "Français", "fn_Big"},
    {"Portuguese", 7, 5,
     "A porta do abrigo está trancada. Encontre a chave antes que a luz se apague. Não há ninguém "
     "aqui? O coração bate mais rápido.",
     "Português", "fn_Big"},
    {"Chinese", 8, 8, "防空洞的门被锁住了。在灯光熄灭之前，找到钥匙！墙后传来奇怪的声音，千万不要回头。",
     "中文", "fn_china"},
    {"Hindi", 9, 0,
     "आश्रय का दरवाज़ा बंद है। रोशनी बुझने से पहले चाबी ढूँढो। दीवार के पीछे से अजीब आवाज़ें आ रही "
     "हैं, पीछे मुड़कर मत देखना। कक्ष में कोई है?",
     "हिन्दी", "fn_hin"},
    {"Japanese", 10, 1,
     "シェルターの扉は閉ざされている。明かりが消える前に、鍵を見つけなければならない。壁の向こうから"
     "、奇妙な音が聞こえる……振り返ってはいけない。",
     "日本語", "fn_japona"},
    {"Thai", 11, 9,
     "ประตูหลุมหลบภัยถูกล็อกไว้ จงหากุญแจให้เจอก่อนที่ไฟจะดับ เหลือเวลาอีกกี่นาที "
     "อย่าหันหลังกลับไปมอง",
     "ไทย", "fn_tai"},
    {"Korean", 12, 2,
     "대피소 문이 잠겨 있다. 불이 꺼지기 전에 열쇠를 찾아라! 벽 너머에서 이상한 소리가 들린다. 절대 "
     "뒤돌아보지 마라.",
     "한국어", "fn_corea"},
};

// English text that every language shows in its own main font.
const char* kConsent =
    "We collect player data and distribute it to third parties to personalize the game "
    "experience. If you are under the age of 16, or do not consent to having your data shared, "
    "you may opt out.";

// Decodes UTF-8 by the length its lead byte announces, which expects valid text such as the table
// above. The mask 0x7F >> len keeps the payload bits of the lead byte: for E4 B8 AD len is 3 and
// the mask 0x0F, giving 4, then 0x138, then U+4E2D. The bound on i + k stops a cut-off sequence
// from reading past the end.
std::vector<char32_t> code_points(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

// The separator goes between lines only, so {"a", "b"} with " " gives "a b". With the default
// empty separator the pieces are simply run together.
std::string joined(const std::vector<std::string>& lines, const std::string& sep = "") {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? sep : "") + lines[i];
  return out;
}

// Works on bytes, which is fine for UTF-8 because 0x20 does not occur inside a multi-byte
// sequence. Tabs and line breaks stay.
std::string without_blanks(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is not scanned.
bool starts_with(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }
bool ends_with(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// The search resumes one byte after each hit, so overlapping hits count too: "aa" is found twice
// in "aaa".
size_t count_of(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

// Pixels with ink: alpha for glyph surfaces, brightness for the drawn sheet.
int inked_pixels(SDL_Surface* s, bool by_alpha) {
  // The copy has a fixed layout, so the shifts below hold whatever format the caller's surface
  // has: alpha in the top byte, red in bits 16 to 23. Red alone stands for brightness. Only the
  // copy is freed here; the caller keeps its own surface.
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  int n = 0;
  for (int y = 0; y < c->h; ++y) {
    // The pitch is counted in bytes and may include padding, so the row is found through a byte
    // pointer before it is read as 32-bit pixels.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(c->pixels) + y * c->pitch);
    for (int x = 0; x < c->w; ++x)
      if (by_alpha ? (row[x] >> 24) > 0x40 : ((row[x] >> 16) & 0xFF) > 0x80) ++n;
  }
  SDL_FreeSurface(c);
  return n;
}

// Reads the pixel in the surface's own format, which must have 32 bits per pixel, as the blended
// renderings of SDL_ttf do. Coordinates are not checked.
int alpha_at(SDL_Surface* s, int x, int y) {
  Uint8 r, g, b, a;
  SDL_GetRGBA(reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x], s->format,
              &r, &g, &b, &a);
  return a;
}

// The fonts are loaded once for a whole suite, not for each test. LineTextureTest inherits these
// functions but is a suite of its own, so init and shutdown run again for it.
class TextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(fonts::init()); }
  static void TearDownTestSuite() { fonts::shutdown(); }
};

TEST_F(TextTest, FontsAreFoundByNumberAndName) {
  struct Case {
    int num;
    const char* name;
    std::vector<std::string> families;  // any of these is right
    bool bold;
  };
  // Number 7 is left out on purpose of the table: it names no font and is used further down as an
  // unknown number.
  const Case cases[] = {
      {0, "fn_hin", {"Noto Sans Devanagari"}, false},
      {1, "fn_japona", {"Noto Sans CJK JP"}, false},
      {2, "fn_corea", {"Noto Sans CJK KR"}, false},
      {3, "fn_Big", {"DejaVu Sans", "Noto Sans"}, true},
      {4, "fn_Digits2", {"DejaVu Sans Mono"}, true},
      {5, "fn_test", {"DejaVu Sans", "Noto Sans"}, false},
      {6, "fn_Digital", {"DSEG7 Classic", "DejaVu Sans Mono"}, true},
      {8, "fn_china", {"Noto Sans CJK SC"}, false},
      {9, "fn_tai", {"Noto Sans Thai"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fonts::find(c.name), c.num);
    EXPECT_EQ(fonts::name(c.num), c.name);
    TTF_Font* f = fonts::get(c.num);
    ASSERT_NE(f, nullptr);
    // The family is read from the opened face itself, so a wrong file behind the right number or
    // name shows up here.
    const std::string family = TTF_FontFaceFamilyName(f);
    EXPECT_NE(std::find(c.families.begin(), c.families.end(), family), c.families.end())
        << family << " from " << fonts::file(c.num);
    const std::string style = TTF_FontFaceStyleName(f);
    // Compared as two booleans, so a regular font that comes out bold fails just as a bold one
    // that comes out regular.
    EXPECT_EQ(style.find("Bold") != std::string::npos, c.bold) << style;
    EXPECT_GT(fonts::line_height(c.num), 0);
  }
  // Unknown names and unknown numbers behave differently: find answers -1, while get falls back to
  // font 5. Equal pointers show that the fallback is the same open font and not a second copy.
  EXPECT_EQ(fonts::find("fn_missing"), -1);
  EXPECT_EQ(fonts::find(""), -1);
  for (int odd : {-1, 7, 10, 1000}) EXPECT_EQ(fonts::get(odd), fonts::get(5)) << odd;
  EXPECT_TRUE(TTF_FontFaceIsFixedWidth(fonts::get(4)));
  // Together the two comparisons fix the order of sizes: font 5 is lower than font 3, and font 3
  // lower than font 6.
  EXPECT_GT(fonts::line_height(3), fonts::line_height(5));
  EXPECT_GT(fonts::line_height(6), fonts::line_height(3));
}

TEST_F(TextTest, EverySampleHasItsGlyphsInItsFont) {
  for (const Language& l : kLanguages) {
    SCOPED_TRACE(l.language);
    struct Probe {
      int font;
      std::string text;
    };
    // A language may use two fonts: Russian text is set in font 5, but its name on the panel in
    // fn_Big, number 3. Each text is probed in the font that will draw it. name_font has to be a
    // known name, since -1 would make get return font 5.
    const Probe probes[] = {{l.font, l.sample}, {fonts::find(l.name_font), l.own_name}};
    for (const Probe& p : probes) {
      // Missing code points are gathered into one string, so a single failure lists the whole gap
      // and not just its first character.
      std::string missing;
      for (char32_t cp : code_points(p.text)) {
        if (!TTF_GlyphIsProvided32(fonts::get(p.font), cp)) {
          char buf[16];
          std::snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(cp));
          missing += buf;
        }
      }
      EXPECT_EQ(missing, "") << "font " << p.font << ": " << p.text;
    }
    // The consent form and the rating prompt are English in every language.
    EXPECT_TRUE(fonts::covers(l.font, kConsent)) << "font " << l.font;
    EXPECT_TRUE(fonts::covers(l.font, "Please rate our game! 1-2-3 (OK)")) << "font " << l.font;
  }
}

// Checks shaping by its visible results. Without the virama the two letters stand side by side;
// the conjunct must take less than four fifths of that, so under 40 pixels if the pair took 50.
TEST_F(TextTest, DevanagariIsShapedIntoConjuncts) {
  // Shaped, ksha is one ligature glyph; unshaped it is ka, a bare virama and ssa.
  EXPECT_LT(fonts::text_width(0, "क्ष"), fonts::text_width(0, "कष") * 4 / 5);
  // The i-sign is drawn before its consonant, so the left half of "कि" must
  // look different from the left half of a lone "क".
  SDL_Surface* ki = TTF_RenderUTF8_Blended(fonts::get(0), "कि", {255, 255, 255, 255});
  SDL_Surface* ka = TTF_RenderUTF8_Blended(fonts::get(0), "क", {255, 255, 255, 255});
  ASSERT_TRUE(ki && ka);
  // The loop compares pixels at equal x and y, which means something only if both renderings share
  // one height and so one baseline.
  ASSERT_EQ(ki->h, ka->h);
  int differing = 0;
  for (int y = 0; y < ka->h; ++y)
    for (int x = 0; x < ka->w / 2; ++x) {
      const int a = alpha_at(ki, x, y), b = alpha_at(ka, x, y);
      // A difference of up to 64 in alpha is put down to smoothing at the edges. More than 30
      // clearly different pixels are then asked for, so that a few stray ones do not pass as a
      // vowel sign.
      if (std::abs(a - b) > 64) ++differing;
    }
  EXPECT_GT(differing, 30);
  SDL_FreeSurface(ki);
  SDL_FreeSurface(ka);
}

TEST_F(TextTest, GraphemeClusters) {
  struct Case {
    const char* text;
    std::vector<std::string> clusters;
  };
  // The rows cover conjuncts joined by a virama, Thai marks above a consonant, a combining accent
  // beside a precomposed letter, an emoji with its skin tone, and CR LF as one cluster. A bad byte
  // becomes U+FFFD, written EF BF BD. "\xFF" and "a" are separate literals because the letter
  // would otherwise be read as another hex digit of the escape.
  const Case cases[] = {
      {"", {}},
      {"क्षमा", {"क्ष", "मा"}},
      {"हिन्दी", {"हि", "न्दी"}},
      {"स्त्री", {"स्त्री"}},
      {"गद्‍य", {"ग", "द्‍य"}},  // a zero-width joiner inside the conjunct
      {"กี่นาที", {"กี่", "น", "า", "ที"}},
      {"e\xCC\x81t\xC3\xA9", {"e\xCC\x81", "t", "\xC3\xA9"}},
      {"한국어", {"한", "국", "어"}},
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "!"}},
      {"a\r\nb", {"a", "\r\n", "b"}},
      {"\xFF" "a", {"\xEF\xBF\xBD", "a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(textwrap::grapheme_clusters(c.text), c.clusters) << c.text;
}

// Breaks of both wrappers that do not depend on glyph widths.
TEST_F(TextTest, WrapHonoursLineBreaksAndWidthsThatFit) {
  // chars picks the wrapper: true for wrap_chars, false for wrap_words.
  struct Case {
    bool chars;
    int font;
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  // At 5000 pixels the texts fit, so only their line breaks split them; -1 turns wrapping off.
  // Empty text still yields one empty line, and a final line break adds one: "a\n\nb\n" gives four
  // lines, the second and the last empty.
  const Case cases[] = {
      {false, 5, "one line", 5000, {"one line"}},
      {false, 5, "first\nsecond", 5000, {"first", "second"}},
      {false, 5, "a\n\nb\n", 5000, {"a", "", "b", ""}},
      {false, 5, "dos\r\nlines", 5000, {"dos", "lines"}},
      {false, 5, "never wrapped however long the line may be", -1,
       {"never wrapped however long the line may be"}},
      {false, 5, "", 100, {""}},
      {true, 1, "短い文。", 5000, {"短い文。"}},
      {true, 1, "一行目\n\n三行目", 5000, {"一行目", "", "三行目"}},
      {true, 8, "不换行的很长很长很长很长很长很长很长很长很长很长的句子", -1,
       {"不换行的很长很长很长很长很长很长很长很长很长很长的句子"}},
      {true, 0, "", 100, {""}},
  };
  for (const Case& c : cases) {
    const auto lines = c.chars ? textwrap::wrap_chars(c.font, c.text, c.width)
                               : textwrap::wrap_words(c.font, c.text, c.width);
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

TEST_F(TextTest, WrapWordsKeepsWordsWholeAndLinesInside) {
  // Wide enough for either short word but not for the long one, which must land on a line of its
  // own, unsplit, although it overhangs.
  const int narrow = fonts::text_width(5, "a b");
  EXPECT_EQ(textwrap::wrap_words(5, "a Unterseebootsbesatzung b", narrow),
            (std::vector<std::string>{"a", "Unterseebootsbesatzung", "b"}));
  EXPECT_EQ(textwrap::wrap_words(5, "Luftschutzbunker", 10),
            (std::vector<std::string>{"Luftschutzbunker"}));

  for (const Language& l : kLanguages) {
    if (l.lan >= 8) continue;
    SCOPED_TRACE(l.language);
    // An odd step of 37 pixels moves the breaks to many different places in the sample, from a few
    // letters per line up to long lines.
    for (int width = 60; width <= 1400; width += 37) {
      const auto lines = textwrap::wrap_words(l.font, l.sample, width);
      // Equality proves that each break swallowed exactly one space and that no word was lost,
      // repeated or cut.
      EXPECT_EQ(joined(lines, " "), l.sample) << width;
      for (const std::string& line : lines) {
        ASSERT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
        const int w = fonts::text_width(l.font, line);
        // An overhanging line is wrapped again at width 0, where nothing fits and so each break
        // chance is taken. If it still comes back as one line, there was no place to break it.
        // Zero is a real width here, unlike -1.
        if (w > width) {
          // Only a line without any break chance may overhang.
          EXPECT_EQ(textwrap::wrap_words(l.font, line, 0).size(), 1u) << width << ": " << line;
        }
      }
      // The limit is inclusive: text exactly as wide as the space must not wrap.
      if (width >= fonts::text_width(l.font, l.sample)) {
        EXPECT_EQ(lines.size(), 1u);
      }
    }
  }
}

TEST_F(TextTest, WrapCharsNeverSplitsClustersAndFitsTheWidth) {
  // Marks that may not begin a line, because they belong to the text before them.
  const std::vector<std::string> closing = {"、", "。", "，", "！", "？", "）", "」", "…"};
  // Thai vowels that are written before the consonant they belong to, so a line may not end with
  // one and leave its consonant on the next.
  const std::vector<std::string> thai_leading = {"เ", "แ", "โ", "ใ", "ไ"};
  for (const Language& l : kLanguages) {
    if (l.lan < 8) continue;
    SCOPED_TRACE(l.language);
    const std::string text = l.sample;
    const int full = fonts::text_width(l.font, text);
    // Steps of 3 test the narrow widths closely, where clusters overhang, and steps of 29 keep the
    // rest quick. The loop runs 40 past the full width, more than one step, so at least one width
    // holds the whole text: with full at 1000 the last width is 1012 or more.
    for (int width = 1; width <= full + 40; width += (width < 200 ? 3 : 29)) {
      const auto lines = textwrap::wrap_chars(l.font, text, width);
      // Only blanks at the breaks may go missing.
      ASSERT_EQ(without_blanks(joined(lines)), without_blanks(text)) << width;
      // Every break falls between clusters of the text.
      const std::string flat = joined(lines);
      // Byte offsets at which a cluster ends, with blanks left out because blanks at breaks may
      // vanish. Two clusters of three bytes give {0, 3, 6}. The list grows steadily, as
      // binary_search needs.
      std::vector<size_t> bounds{0};
      for (const std::string& c : textwrap::grapheme_clusters(without_blanks(text)))
        bounds.push_back(bounds.back() + c.size());
      // Counts the non-blank bytes up to the end of each line, the same measure as bounds, so a
      // break inside a cluster gives an offset that is not in the list.
      size_t at = 0;
      for (const std::string& line : lines) {
        at += without_blanks(line).size();
        EXPECT_TRUE(std::binary_search(bounds.begin(), bounds.end(), at)) << width << ": " << line;
      }
      EXPECT_EQ(count_of(flat, "क्ष"), count_of(text, "क्ष"));
      EXPECT_EQ(count_of(flat, "กี่"), count_of(text, "กี่"));

      for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        ASSERT_FALSE(line.empty()) << width;
        for (const std::string& mark : closing)
          EXPECT_FALSE(i > 0 && starts_with(line, mark)) << width << ": " << line;
        for (const std::string& vowel : thai_leading)
          EXPECT_FALSE(i + 1 < lines.size() && ends_with(line, vowel)) << width << ": " << line;
        if (fonts::text_width(l.font, line) > width) {
          // Overhang is only allowed for one cluster and the marks it carries.
          auto clusters = textwrap::grapheme_clusters(line);
          // Trailing closing marks are taken off first, since they have to stay with the text
          // before them even when that overhangs. One cluster is always left, so a line made of
          // marks alone does not end up empty.
          while (clusters.size() > 1 &&
                 std::find(closing.begin(), closing.end(), clusters.back()) != closing.end())
            clusters.pop_back();
          // Two clusters are allowed, not one, which leaves room for a Thai leading vowel that has
          // to stay with its consonant.
          EXPECT_LE(clusters.size(), 2u) << width << ": " << line;
        }
      }
      if (width >= full) {
        EXPECT_EQ(lines, std::vector<std::string>{text});
      }
    }
  }
  // The conjunct and the Thai syllable also survive a width of one pixel.
  EXPECT_EQ(textwrap::wrap_chars(0, "कक्ष", 1), (std::vector<std::string>{"क", "क्ष"}));
  // At one pixel each line holds the least that may not be split: the consonant with its two
  // marks, then the leading vowel together with the consonant after it.
  EXPECT_EQ(textwrap::wrap_chars(9, "กี่เก", 1), (std::vector<std::string>{"กี่", "เก"}));
}

// wrap_chars treats Latin letters like any other clusters, so the English consent text shown in an
// Asian font breaks inside words and fills its lines without overhang.
TEST_F(TextTest, WrapCharsBreaksEnglishInsideWords) {
  const int width = 420;
  const auto lines = textwrap::wrap_chars(1, kConsent, width);
  ASSERT_GT(lines.size(), 3u);
  bool inside_word = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(fonts::text_width(1, lines[i]), width) << lines[i];
    EXPECT_NE(lines[i].front(), ' ');
    // A break is inside a word if letters stand on both sides and the line plus the next letter
    // occurs unbroken in the source. Breaking "personalize" after "per" passes, since "pers" is
    // there; a break between "collect" and "player" does not, since a blank was dropped. The casts
    // matter because isalpha is undefined for negative values.
    if (i + 1 < lines.size() && std::isalpha(static_cast<unsigned char>(lines[i].back())) &&
        std::isalpha(static_cast<unsigned char>(lines[i + 1].front())) &&
        std::string(kConsent).find(lines[i] + lines[i + 1].substr(0, 1)) != std::string::npos)
      inside_word = true;
  }
  EXPECT_TRUE(inside_word);
}

TEST_F(TextTest, BrokenUtf8IsReplacedNotFatal) {
  // Bytes that cannot occur, a sequence cut short, overlong forms, an encoded surrogate, a bad
  // byte in the middle of a conjunct, and a five-byte form.
  const std::string inputs[] = {"\xFF\xFE", "ab\xC3", "\xE0\x80\x80 x", "\xED\xA0\x80 surrogate",
                                "क्\xFF" "ष", "\xC0\xAF\n\xF8\x88\x80\x80\x80"};
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  ASSERT_TRUE(r);
  for (const std::string& in : inputs) {
    const std::string clean = textwrap::valid_utf8(in);
    EXPECT_NE(clean.find("\xEF\xBF\xBD"), std::string::npos);
    // The clusters of the raw input must add up to the cleaned text, so the splitter does the same
    // replacement itself and callers need not clean first.
    EXPECT_EQ(joined(textwrap::grapheme_clusters(in)), clean);
    for (int width : {0, 10, 2000}) {
      // Cleaning a line again must change nothing, which shows that no break fell inside a
      // multi-byte character or a replacement.
      for (const auto& lines : {textwrap::wrap_words(5, in, width), textwrap::wrap_chars(0, in, width)})
        for (const std::string& line : lines) EXPECT_EQ(textwrap::valid_utf8(line), line);
    }
    EXPECT_GE(fonts::text_width(5, in), 0);
    // The result does not matter; drawing the broken text only has to get through.
    fonts::line_texture(r, 9, in);
  }
  // The cache goes first: destroying a renderer also destroys its textures, and the cache would be
  // left with dead pointers. The surface goes last, because the software renderer draws into it.
  fonts::clear_cache();
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
}

// Gives each test a new 400 by 200 surface with a software renderer on it, so what was drawn can
// be read straight from memory.
class LineTextureTest : public TextTest {
 protected:
  void SetUp() override {
    target_ = SDL_CreateRGBSurfaceWithFormat(0, 400, 200, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(target_);
    r_ = SDL_CreateSoftwareRenderer(target_);
    ASSERT_TRUE(r_);
  }
  void TearDown() override {
    fonts::clear_cache();
    SDL_DestroyRenderer(r_);
    SDL_FreeSurface(target_);
  }
  // Returns the raw value in the target's format, which callers split with SDL_GetRGB. x and y
  // must lie inside the 400 by 200 surface.
  Uint32 pixel(int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(target_->pixels) + y * target_->pitch)[x];
  }
  SDL_Surface* target_ = nullptr;
  SDL_Renderer* r_ = nullptr;
};

TEST_F(LineTextureTest, CachesByRendererFontAndText) {
  EXPECT_EQ(fonts::line_texture(r_, 5, "").tex, nullptr);
  EXPECT_EQ(fonts::line_texture(nullptr, 5, "Door").tex, nullptr);

  const fonts::LineTexture door = fonts::line_texture(r_, 5, "Door");
  ASSERT_NE(door.tex, nullptr);
  EXPECT_EQ(door.w, fonts::text_width(5, "Door"));
  EXPECT_EQ(door.h, TTF_FontHeight(fonts::get(5)));
  // The same pointer means the line came from the cache. Font 7 is unknown and falls back to font
  // 5, so it has to find that same entry instead of making a second one.
  EXPECT_EQ(fonts::line_texture(r_, 5, "Door").tex, door.tex);
  EXPECT_EQ(fonts::line_texture(r_, 7, "Door").tex, door.tex);
  const fonts::LineTexture big = fonts::line_texture(r_, 3, "Door");
  EXPECT_NE(big.tex, door.tex);
  EXPECT_GT(big.h, door.h);

  // An SDL texture can be used only with the renderer that made it, so the renderer must be part
  // of the key.
  SDL_Surface* other_target = SDL_CreateRGBSurfaceWithFormat(0, 50, 50, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* other = SDL_CreateSoftwareRenderer(other_target);
  EXPECT_NE(fonts::line_texture(other, 5, "Door").tex, door.tex);

  // Many distinct lines stay within the bound; a line in use stays cached.
  for (int i = 0; i < 1500; ++i) {
    fonts::line_texture(r_, 5, "line " + std::to_string(i));
    // Only 100 new lines come between two uses of "Door", far fewer than the 512 the cache may
    // hold, so it is always among the recent entries and must keep its texture.
    if (i % 100 == 0) {
      EXPECT_EQ(fonts::line_texture(r_, 5, "Door").tex, door.tex) << i;
    }
  }
  const fonts::CacheStats stats = fonts::cache_stats();
  EXPECT_LE(stats.entries, 512u);
  // The lower bound rules out a cache that meets its limit by keeping next to nothing.
  EXPECT_GE(stats.entries, 100u);
  EXPECT_EQ(fonts::line_texture(r_, 5, "Door").tex, door.tex);

  // Drops the entries of both renderers while both still exist, so the second one can then be
  // destroyed.
  fonts::clear_cache();
  EXPECT_EQ(fonts::cache_stats().entries, 0u);
  EXPECT_EQ(fonts::cache_stats().pixels, 0u);
  SDL_DestroyRenderer(other);
  SDL_FreeSurface(other_target);
}

TEST_F(LineTextureTest, RendersWhiteSoColourModWorks) {
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
  SDL_RenderClear(r_);
  const fonts::LineTexture t = fonts::line_texture(r_, 3, "HELL");
  ASSERT_NE(t.tex, nullptr);
  // The mod multiplies each channel: white gives 255 * 200 / 255 = 200 in red and 0 in green and
  // blue. A glyph stored in another colour would come out darker.
  SDL_SetTextureColorMod(t.tex, 200, 0, 0);
  SDL_Rect dst{0, 0, t.w, t.h};
  SDL_RenderCopy(r_, t.tex, nullptr, &dst);
  Uint8 max_r = 0, max_g = 0, max_b = 0;
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x) {
      Uint8 rr, gg, bb;
      SDL_GetRGB(pixel(x, y), target_->format, &rr, &gg, &bb);
      max_r = std::max(max_r, rr);
      max_g = std::max(max_g, gg);
      max_b = std::max(max_b, bb);
    }
  // 195 instead of 200 leaves a little room for rounding. Green and blue must be exactly 0, as
  // both the ground and the mod are 0 there.
  EXPECT_GE(max_r, 195);
  EXPECT_EQ(max_g, 0);
  EXPECT_EQ(max_b, 0);
}

TEST_F(LineTextureTest, MixedScriptLinesMatchTheirMeasure) {
  // Latin inside Hindi and Thai goes through the companion face; the pieces
  // must be as wide as measured and stay white at their edges.
  const struct {
    int font;
    const char* text;
  } cases[] = {{9, "ไฟดับ OK! Level 3"}, {0, "स्तर 3: Please wait"}, {5, "Door 中"}, {2, "문 Door"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const fonts::LineTexture t = fonts::line_texture(r_, c.font, c.text);
    ASSERT_NE(t.tex, nullptr);
    EXPECT_EQ(t.w, fonts::text_width(c.font, c.text));
    EXPECT_GE(t.h, TTF_FontHeight(fonts::get(c.font)));
    // White ink on a white ground stays white at whatever alpha. An edge pixel stored as
    // half-transparent black would give about 128 and be counted as dark.
    SDL_SetRenderDrawColor(r_, 255, 255, 255, 255);
    SDL_RenderClear(r_);
    // With no source rectangle SDL scales the whole texture into dst, so a line wider than 400 is
    // squeezed, not cropped, and its end is checked too.
    SDL_Rect dst{0, 0, std::min(t.w, 400), std::min(t.h, 200)};
    SDL_RenderCopy(r_, t.tex, nullptr, &dst);
    int dark = 0;
    for (int y = 0; y < dst.h; ++y)
      for (int x = 0; x < dst.w; ++x) {
        Uint8 rr, gg, bb;
        SDL_GetRGB(pixel(x, y), target_->format, &rr, &gg, &bb);
        if (rr < 250 || gg < 250 || bb < 250) ++dark;
      }
    EXPECT_EQ(dark, 0);
  }
  const fonts::LineTexture two = fonts::line_texture(r_, 5, "one\ntwo");
  // A line break inside the text makes a taller texture: one line step plus the height of the
  // font, less one pixel for rounding.
  EXPECT_GE(two.h, fonts::line_height(5) + TTF_FontHeight(fonts::get(5)) - 1);
  EXPECT_EQ(two.w, fonts::text_width(5, "one\ntwo"));
}

// Draws every sample as the game would and keeps a picture for a human eye.
TEST_F(TextTest, SamplesRenderWithInk) {
  // Two columns of 800 pixels. Text starts 20 pixels in and is wrapped at 760, which leaves 20
  // free on the right.
  const int kWidth = 1600, kHeight = 1500, kColumn = 760;
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(sheet);
  ASSERT_TRUE(sheet && r);
  SDL_SetRenderDrawColor(r, 24, 22, 20, 255);
  SDL_RenderClear(r);

  int x = 20, y = 10;
  for (const Language& l : kLanguages) {
    SCOPED_TRACE(l.language);
    const int name_font = fonts::find(l.name_font);
    std::vector<std::pair<int, std::string>> rows{{name_font, l.own_name}};
    const auto lines = l.lan >= 8 ? textwrap::wrap_chars(l.font, l.sample, kColumn)
                                  : textwrap::wrap_words(l.font, l.sample, kColumn);
    for (const std::string& line : lines) rows.push_back({l.font, line});
    // Adds a Latin line to the scripts that have fonts of their own, so mixed use is on the
    // picture as well.
    if (l.lan >= 8) rows.push_back({l.font, "Please rate our game! Level 3, (OK)"});
    // The height of the whole block is added up before drawing, so a language is not split between
    // columns. At y 1300 a block of 200 would reach 1500, past 1490, and moves to the top of the
    // next column.
    int block = 0;
    for (const auto& row : rows) block += fonts::line_height(row.first);
    if (y + block > kHeight - 10) {
      x += kWidth / 2;
      y = 10;
    }
    for (size_t row = 0; row < rows.size(); ++row) {
      const auto& [font, text] = rows[row];
      // Straight from SDL_ttf: the glyphs leave ink.
      SDL_Surface* raw = TTF_RenderUTF8_Blended(fonts::get(font), text.c_str(), {255, 255, 255, 255});
      ASSERT_NE(raw, nullptr) << text;
      EXPECT_GT(inked_pixels(raw, true), 50) << text;
      SDL_FreeSurface(raw);

      const fonts::LineTexture t = fonts::line_texture(r, font, text);
      ASSERT_NE(t.tex, nullptr) << text;
      // A line may overhang the column by a closing mark it had to keep, so one full-width
      // character is allowed on top.
      EXPECT_LE(t.w, kColumn + fonts::text_width(font, "国")) << text;
      // The mod stays on the cached texture, so both branches set it instead of relying on the
      // default white.
      if (row == 0) {
        SDL_SetTextureColorMod(t.tex, 230, 190, 120);
      } else {
        SDL_SetTextureColorMod(t.tex, 235, 235, 225);
      }
      SDL_Rect dst{x, y, t.w, t.h};
      SDL_RenderCopy(r, t.tex, nullptr, &dst);
      y += fonts::line_height(font);
    }
    y += 14;
  }
  SDL_RenderPresent(r);
  // The ground has 24 in red and the text 230 or 235, so the threshold of 128 in inked_pixels
  // counts the letters and leaves out the ground.
  EXPECT_GT(inked_pixels(sheet, false), 50000);
  const std::string path = ::testing::TempDir() + "ondrel-text-samples.png";
  EXPECT_EQ(IMG_SavePNG(sheet, path.c_str()), 0) << path;
  fonts::clear_cache();
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(sheet);
}

}  // namespace
