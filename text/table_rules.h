// What each language's table must hold beyond the common form: the rules
// live in text/rules.json (one section per language code and a "common"
// one), the short texts each language must show word for word in
// text/golden/<code>.txt. The checker reads both and reports findings of
// three weights:
//   H  structure, texts that must stand as given, puzzle data   (an error)
//   R  a character outside the language's repertoire            (an error,
//      unless the font draws it and the entry is listed as checked by eye)
//   S  a figure of the wording (counts, ratios)                 (a warning)
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "text/table.h"

namespace ond::text {

enum class Level { H, R, S };

struct Finding {
    Level level;
    std::string message;
};

struct Rules {
    nlohmann::json common;
    nlohmann::json languages;  // code -> section
};

// Reads the rules file. Unknown fields are errors, so a misspelt rule
// cannot go quietly unchecked.
std::optional<Rules> parse_rules(const std::string& content, const std::string& name,
                                 std::string* error);
std::optional<Rules> load_rules(const std::string& path, std::string* error);

// True when font `font` draws every code point of `utf8`.
using FontCovers = std::function<bool(int font, const std::string& utf8)>;

// Everything the table of language `code` breaks. `en` is the English table
// (pass the table itself when checking English); `golden` the texts it must
// hold exactly (nullptr: none stated). Structural faults of the common form
// come from check_table, which this runs first (as H).
std::vector<Finding> check_language(const std::string& code, const Table& table, const Form& form,
                                    const Table& en, const Rules& rules, const Table* golden,
                                    const FontCovers& covers);

// The Morse line of the common section, written in its first form (dots •,
// dashes −, one blank between signs' groups, three between words) or its
// second (one blank everywhere, runs of two or more dashes as hyphen-minus).
std::string render_morse(const Rules& rules, bool second_form);

// "ask_text[0][68..76]" -> the nine keys; any other key -> itself.
std::vector<std::string> expand_keys(const std::vector<std::string>& keys);

// UTF-8 to code points (invalid bytes give U+FFFD).
std::u32string decode_utf8(const std::string& s);
std::string encode_utf8(char32_t cp);

}  // namespace ond::text
