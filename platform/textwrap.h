#pragma once
// Line breaking for the game's texts, measured with the numbered fonts.
//
// wrap_words is the usual wrap for languages that put blanks between words;
// wrap_chars breaks anywhere between grapheme clusters and is what Chinese,
// Hindi, Japanese, Thai and Korean texts use. Both honour "\n", never split
// a cluster, and return valid UTF-8 even for broken input. A max_width below
// zero means: break only at "\n".
#include <string>
#include <vector>

namespace ond::textwrap {

// User-perceived characters. A Devanagari conjunct (consonant, virama,
// consonant) is kept as one cluster.
std::vector<std::string> grapheme_clusters(const std::string& utf8);

// Breaks at ICU line-break opportunities (blanks, and between ideographs).
// A word wider than max_width stays whole on a line of its own.
std::vector<std::string> wrap_words(int font, const std::string& text, int max_width);

// Fills each line cluster by cluster and breaks before the cluster that would
// pass max_width. No line starts with closing punctuation such as "、" or
// "。", none ends with an opening bracket, and a Thai leading vowel stays
// with the consonant after it. A single cluster wider than the width, or one
// followed by marks that cannot start a line, may overhang.
std::vector<std::string> wrap_chars(int font, const std::string& text, int max_width);

// The text with invalid sequences replaced by U+FFFD.
std::string valid_utf8(const std::string& utf8);

// Forgets remembered wraps (fonts::shutdown calls it).
void clear_cache();

}  // namespace ond::textwrap
