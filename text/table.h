// Text tables: one file per language, loaded into key -> text, and the
// common form that every language's table must follow.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ond::text {

// A loaded language table. Keys are written as in the file, e.g.
// "ask_text[0][12]" or "pp_text[0]"; texts are decoded (real line breaks).
struct Table {
    int mainFont = -1;
    std::map<std::string, std::string> entries;
    std::vector<std::string> order;  // keys in file order
};

// Reads the line form:
//   # comment
//   mainFont = 5                  (first non-comment line)
//   ask_text[0][12] = "text"      (escapes: \n \" \\)
// On failure returns nothing and, if `error` is given, a message naming the
// line, e.g. "en.txt:14: unknown escape \t".
std::optional<Table> load_table(const std::string& path, std::string* error);
std::optional<Table> parse_table(const std::string& content, const std::string& name,
                                 std::string* error);

// One key of the common form and the rules that bind it in every language.
struct FormEntry {
    std::string key;
    bool empty = false;   // must be the empty string
    bool hint = false;    // opens with the language's hint label
    bool morse = false;   // the dot-and-dash line: same groups as the reference
    bool digits = false;  // puzzle digits: same digit sequence as the reference
    int breaks = 0;       // explicit line breaks required; -1 = any number
};

struct Form {
    std::vector<FormEntry> entries;        // in table order
    std::map<std::string, size_t> index;   // key -> position in entries
    const FormEntry* find(const std::string& key) const;
};

// Reads the form: one key per line, optionally followed by markers
// (empty, hint, morse, digits, breaks=N, breaks=any).
std::optional<Form> load_form(const std::string& path, std::string* error);
std::optional<Form> parse_form(const std::string& content, const std::string& name,
                               std::string* error);

// Every way `table` breaks the form, one readable line each; empty when it
// follows it. With `reference` (the English table) the Morse line and the
// puzzle digits are also compared against it.
std::vector<std::string> check_table(const Table& table, const Form& form,
                                     const Table* reference = nullptr);

// "ask_text[0][12]" -> array "ask_text", i 0, k 12; "pp_text[0]" -> k -1.
bool parse_key(const std::string& key, std::string* array, int* i, int* k);
std::string make_key(const std::string& array, int i, int k = -1);

// The ASCII digits of a text, in order.
std::string digits_of(const std::string& s);

// The text of `key`, or the empty string when the table lacks it.
const std::string& text_of(const Table& table, const std::string& key);

// The groups of a Morse line (blank-separated), and its words (groups
// separated by a run of three or more blanks). Dash runs written with
// hyphen-minus count as minus signs, so both written forms compare equal.
std::vector<std::string> morse_groups(const std::string& line);
std::vector<std::vector<std::string>> morse_words(const std::string& line);

}  // namespace ond::text
