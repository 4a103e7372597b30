/*
 * Checks a language's text table against a JSON rules document and collects the differences as
 * levelled findings. The rules are read and their field names and ranges validated first, so a
 * misspelt field stops the load instead of silently switching a check off. check_language then
 * takes the form's own problems from check_table and runs a Checker, whose methods compare the
 * table with the language's section, the common section, the English table and, if given, a table
 * of stated texts. The methods share read-only inputs and append to one list, so their order
 * decides the order of the findings and nothing else. Text is held as UTF-8 and decoded to code
 * points wherever single characters are judged.
 */
#include "text/table_rules.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace ond::text {

namespace {

using nlohmann::json;

// The bullet and the minus sign belong to the Morse line. repertoire() reports them in other
// entries even if the language's allowed characters include them.
const char32_t kBullet = U'\u2022';
const char32_t kMinus = U'\u2212';
// Besides morse(), two other checks treat this entry specially: equal_to_en() skips it, and
// repertoire() lets it hold the bullet and the minus sign.
const char* kMorseKey = "ask_text[0][95]";
const char* kRingKey = "ask_text[0][153]";
const char* kRecipeKey = "ask_text[0][154]";

// A set of code points: single characters and inclusive ranges.
struct CharSet {
    std::u32string chars;
    std::vector<std::pair<char32_t, char32_t>> ranges;
    // Membership is the union of both parts, and range ends are included. The same character may
    // stand in both without harm.
    bool has(char32_t c) const {
        if (chars.find(c) != std::u32string::npos) return true;
        for (auto [lo, hi] : ranges)
            if (c >= lo && c <= hi) return true;
        return false;
    }
    // Lets callers tell "no characters stated" from a set that matches nothing: repertoire() then
    // reports the gap, and stats() counts all code points.
    bool empty() const { return chars.empty() && ranges.empty(); }
};

// Pads to at least four hex digits, so 0x41 gives "U+0041". The buffer has room for the prefix,
// eight digits and the terminator.
std::string hex(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// "U+0E01" or a single character.
std::optional<char32_t> one_point(const std::string& s) {
    // The length test makes a bare "U+" fall through to the decoder, where it counts as two
    // characters and is refused.
    if (s.size() > 2 && (s[0] == 'U' || s[0] == 'u') && s[1] == '+') {
        // At most six hex digits pass, so stoul can neither throw nor overflow below.
        if (s.size() > 8 || s.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos)
            return std::nullopt;
        return static_cast<char32_t>(std::stoul(s.substr(2), nullptr, 16));
    }
    // Counts code points, not bytes, so a letter of several UTF-8 bytes is still a single point.
    std::u32string u = decode_utf8(s);
    if (u.size() != 1) return std::nullopt;
    return u[0];
}

// "a-z", "U+0E01-U+0E4C" or a single point.
bool parse_range(const std::string& s, std::pair<char32_t, char32_t>* out) {
    // The single point is tried first, so "-" alone means the hyphen itself. It becomes a range
    // with equal ends.
    if (auto p = one_point(s)) {
        *out = {*p, *p};
        return true;
    }
    // Tries each hyphen that has text on both sides, because a hyphen may itself be an end of the
    // range. In "+--" the hyphen at position 1 splits into "+" and "-", giving U+002B to U+002D. A
    // range whose ends are reversed is refused.
    for (size_t dash = 1; dash + 1 < s.size(); ++dash) {
        if (s[dash] != '-') continue;
        auto lo = one_point(s.substr(0, dash));
        auto hi = one_point(s.substr(dash + 1));
        if (lo && hi && *lo <= *hi) {
            *out = {*lo, *hi};
            return true;
        }
    }
    return false;
}

// Splits the ASCII digits into unbroken groups: "12 a 3" gives "12" and "3". Where digits_of()
// would see "123", this keeps the grouping, which digits() compares separately.
std::vector<std::string> digit_runs(const std::string& s) {
    std::vector<std::string> runs;
    std::string cur;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            cur += c;
        } else if (!cur.empty()) {
            runs.push_back(cur);
            cur.clear();
        }
    }
    // A run that reaches the end of the text has no following character to close it, so it is
    // stored here.
    if (!cur.empty()) runs.push_back(cur);
    return runs;
}

// Writes the groups with one blank between them, the same notation that the rules use in
// digit_runs, so the two can be compared as strings.
std::string joined_runs(const std::vector<std::string>& runs) {
    std::string out;
    for (const std::string& r : runs) out += (out.empty() ? "" : " ") + r;
    return out;
}

// Counts occurrences that do not overlap: "aa" stands once in "aaa". An empty part counts as zero,
// since searching for it would match at the same position without end.
size_t count_of(const std::string& text, const std::string& part) {
    if (part.empty()) return 0;
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size())) ++n;
    return n;
}

// Gives one line more than there are line breaks, so the result is not empty even for an empty
// text, and "a\n" yields "a" and "". recipe() relies on this when it subtracts one from the size.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// A text shorter than the prefix compares unequal, so no length test is needed. An empty prefix
// matches every text.
bool starts_with(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// Fields each section may hold; a field outside these is a typo.
const std::set<std::string> kCommonFields = {"note", "morse", "quotes", "forbidden", "forbidden_ranges",
                                             "puzzle", "ring_lock"};
// A new field read by Checker must be added here too, or parse_rules refuses the document that
// uses it.
const std::set<std::string> kLanguageFields = {
    "note",   "lan",        "mainFont",  "morse",        "breaks",         "hints",
    "hint_elsewhere",       "equal_to_en", "digits",     "digit_runs_as_en", "digit_runs",
    "digit_total",          "ring_row",  "allow",        "allow_ranges",   "checked_by_eye",
    "places", "contains",   "forbid",    "blank_ends",   "same_as",        "must_hold",
    "stats",  "back_row_lines", "signs"};
// Declared ahead because check_section calls it before its definition.
bool check_fields(const json& obj, const std::set<std::string>& fields, const std::string& where,
                  std::string* error);

// The fields of the objects inside the lists of a section.
const std::map<std::string, std::set<std::string>> kListFields = {
    {"hints", {"labels", "keys", "blank_after", "counts"}},
    {"places", {"name", "chars", "ranges", "keys", "count", "entries", "level"}},
    {"forbid", {"texts", "keys", "except", "level"}},
    {"must_hold", {"name", "chars", "ranges", "except", "level"}},
    {"signs", {"name", "chars", "follows", "precedes", "through", "level"}},
    {"stats", {"name", "chars", "ranges", "texts", "value", "ratio", "tolerance", "count"}}};

// Refuses malformed ranges while the rules are loaded. char_set() drops a range it cannot parse,
// so without this check a typing error would quietly shrink a character set. A missing field is
// accepted.
bool check_ranges(const json& obj, const char* field, const std::string& where, std::string* error) {
    auto it = obj.find(field);
    if (it == obj.end()) return true;
    if (!it->is_array()) {
        if (error) *error = where + ": " + field + " must be a list";
        return false;
    }
    for (const json& r : *it) {
        std::pair<char32_t, char32_t> range;
        if (!r.is_string() || !parse_range(r.get<std::string>(), &range)) {
            if (error) *error = where + ": bad range " + r.dump();
            return false;
        }
    }
    return true;
}

// Validates one language's section in two layers: first its own fields and allow_ranges, then the
// objects inside the lists named in kListFields. The first problem ends the check, and error
// describes that one.
bool check_section(const json& sec, const std::string& where, std::string* error) {
    if (!check_fields(sec, kLanguageFields, where, error) || !check_ranges(sec, "allow_ranges", where, error))
        return false;
    for (const auto& [list, fields] : kListFields) {
        // A list that the language leaves out is no error here; the check that needs it decides
        // later what its absence means.
        auto it = sec.find(list);
        if (it == sec.end()) continue;
        if (!it->is_array()) {
            if (error) *error = where + ": " + list + " must be a list";
            return false;
        }
        for (const json& item : *it)
            if (!check_fields(item, fields, where + ": " + list, error) ||
                !check_ranges(item, "ranges", where + ": " + list, error))
                return false;
    }
    return true;
}

// Looks at names only, not at the types of the values. The object test comes first because the
// loop reads keys, which a list or a number does not have.
bool check_fields(const json& obj, const std::set<std::string>& fields, const std::string& where,
                  std::string* error) {
    if (!obj.is_object()) {
        if (error) *error = where + " is not an object";
        return false;
    }
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (!fields.count(it.key())) {
            if (error) *error = where + ": unknown field \"" + it.key() + "\"";
            return false;
        }
    }
    return true;
}

// Reading helpers that tolerate a missing field.
std::string str(const json& obj, const char* field, const std::string& def = "") {
    // A value of another type is treated like a missing one and yields the default.
    auto it = obj.find(field);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : def;
}

// Accepts a lone string as a list of one, so a rule may write "keys": "pp_text[0]" without
// brackets. List items that are not strings are passed over.
std::vector<std::string> strings(const json& obj, const char* field) {
    std::vector<std::string> out;
    auto it = obj.find(field);
    if (it == obj.end()) return out;
    if (it->is_string()) return {it->get<std::string>()};
    if (it->is_array())
        for (const json& v : *it)
            if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

// A missing or unknown level gives the caller's default, so the level chosen in code applies
// unless the rule states H, R or S.
Level level_of(const json& obj, Level def) {
    std::string l = str(obj, "level");
    if (l == "H") return Level::H;
    if (l == "R") return Level::R;
    if (l == "S") return Level::S;
    return def;
}

// Joins a string of single characters and a list of ranges into one set. Both fields are optional,
// and with neither the set is empty.
CharSet char_set(const json& obj, const char* chars_field, const char* ranges_field) {
    CharSet set;
    set.chars = decode_utf8(str(obj, chars_field));
    for (const std::string& r : strings(obj, ranges_field)) {
        std::pair<char32_t, char32_t> range;
        if (parse_range(r, &range)) set.ranges.push_back(range);
    }
    return set;
}

// Expands index ranges before building the set, so callers can look up plain table keys.
// Duplicates collapse. An empty set means different things to different callers: no restriction in
// forbid() and places(), a fallback group in hints().
std::set<std::string> key_set(const json& obj, const char* field) {
    std::vector<std::string> keys = expand_keys(strings(obj, field));
    return {keys.begin(), keys.end()};
}

// One run of the checks for one language. Except for the findings the members are references, so
// the caller's table, form and rules must outlive the object. Their order matters, since
// check_language fills them by position.
struct Checker {
    const std::string& code;
    const Table& table;
    const Form& form;
    const Table& en;
    const Rules& rules;
    const json& lang;
    std::vector<Finding> out;

    void add(Level l, const std::string& msg) { out.push_back({l, msg}); }
    // A key that the table lacks reads as the empty string, so the checks need no separate test
    // for missing entries.
    const std::string& text(const std::string& key) const { return text_of(table, key); }
    bool is_english() const { return code == "en"; }

    // The comparison is between JSON values, so the rules must give the font as a number: a string
    // "5" would differ from font 5.
    void font() {
        if (!lang.contains("mainFont")) {
            add(Level::H, "the rules name no mainFont for " + code);
        } else if (lang["mainFont"] != table.mainFont) {
            add(Level::H, "mainFont is " + std::to_string(table.mainFont) + ", the language's font is " +
                              lang["mainFont"].dump());
        }
    }

    // Builds the expected line from the common section and compares it exactly, blanks and dash
    // characters included. The language chooses only between the two written forms.
    void morse() {
        std::string form_name = str(lang, "morse");
        if (form_name != "first" && form_name != "second") {
            add(Level::H, "the rules name no Morse form (first or second) for " + code);
            return;
        }
        std::string want = render_morse(rules, form_name == "second");
        if (text(kMorseKey) != want)
            add(Level::H, std::string(kMorseKey) + " is not the " + form_name + " form of the Morse line: want \"" +
                              want + "\"");
    }

    void breaks() {
        const json& counts = lang.contains("breaks") ? lang["breaks"] : json::object();
        for (const FormEntry& fe : form.entries) {
            // An entry with a fixed count in the form is skipped. This check covers those the form
            // leaves free with -1, for which the language must state its own number.
            if (fe.breaks != -1) continue;
            auto it = counts.find(fe.key);
            if (it == counts.end() || !it->is_number_integer()) {
                add(Level::H, "the rules state no line-break count of " + fe.key);
                continue;
            }
            int want = it->get<int>();
            // text() returns a reference, so both calls give iterators into the same string.
            int have = static_cast<int>(std::count(text(fe.key).begin(), text(fe.key).end(), '\n'));
            if (have != want)
                add(Level::H, fe.key + " has " + std::to_string(have) + " line breaks, the language wants " +
                                  std::to_string(want));
        }
    }

    // The recipe: notes marked *, ** and *** in that order, each note after
    // the recipe's line beginning a line of its own.
    void recipe() {
        const std::string& t = text(kRecipeKey);
        // Lengths of the unbroken runs of asterisks, in text order. A text with "*", then "**",
        // then "***" gives 1, 2, 3; a missing, extra or swapped mark changes the list.
        std::vector<size_t> runs;
        for (size_t i = 0; i < t.size();) {
            if (t[i] != '*') {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < t.size() && t[j] == '*') ++j;
            runs.push_back(j - i);
            i = j;
        }
        if (runs != std::vector<size_t>{1, 2, 3}) {
            add(Level::H, std::string(kRecipeKey) + " must mark its three notes *, ** and *** in that order");
            return;
        }
        // With three breaks each note has a line; with two the * note stays on
        // the recipe's line; with one all notes share the second line.
        static const std::vector<std::vector<std::string>> openers = {{}, {"*"}, {"**", "***"}, {"*", "**", "***"}};
        std::vector<std::string> lines = lines_of(t);
        // openers has four rows, for zero to three line breaks. This test keeps the index below
        // within them.
        if (lines.size() > openers.size()) {
            add(Level::H, std::string(kRecipeKey) + " has more lines than a recipe and three notes");
            return;
        }
        const std::vector<std::string>& want = openers[lines.size() - 1];
        for (size_t n = 1; n < lines.size(); ++n) {
            const std::string& mark = want[n - 1];
            // The character after the mark must not be another asterisk. Otherwise a line that
            // starts with "***" would pass where "**" is wanted.
            bool ok = starts_with(lines[n], mark) && (lines[n].size() == mark.size() || lines[n][mark.size()] != '*');
            if (!ok)
                add(Level::H, std::string(kRecipeKey) + ": line " + std::to_string(n + 1) + " must begin with " + mark);
        }
    }

    // The ring lock's sheet: an opening line, then one line per row, each
    // beginning with the row's digits in the language's form.
    void ring_sheet() {
        const json& rows = rules.common.value("ring_lock", json::object()).value("rows", json::array());
        std::vector<std::string> lines = lines_of(text(kRingKey));
        // The lines are paired with the rows by position below. With a different number of lines
        // the pairs would not match, so the count is reported alone.
        if (lines.size() != rows.size() + 1) {
            add(Level::H, std::string(kRingKey) + " has " + std::to_string(lines.size()) + " lines, the sheet wants " +
                              std::to_string(rows.size() + 1));
            return;
        }
        std::string pattern = str(lang, "ring_row", "d d d - ");
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string digits = rows[r].at(0).get<std::string>();
            std::string want;
            size_t d = 0;
            for (char c : pattern) want += (c == 'd' && d < digits.size()) ? digits[d++] : c;
            if (!starts_with(lines[r + 1], want))
                add(Level::H, std::string(kRingKey) + ": line " + std::to_string(r + 2) + " must begin with \"" + want +
                                  "\"");
        }
    }

    // Pairs a copy of each group's labels with a pointer to its JSON object. The pointers lead
    // into the rules, so they stay valid while the rules live unchanged.
    std::vector<std::pair<std::vector<std::string>, const json*>> hint_groups() const {
        std::vector<std::pair<std::vector<std::string>, const json*>> groups;
        if (lang.contains("hints") && lang["hints"].is_array())
            for (const json& g : lang["hints"]) groups.push_back({strings(g, "labels"), &g});
        return groups;
    }

    // Works in three steps: find the group and label of each hint entry, compare the number of
    // hints per label with the stated counts, and limit how many other entries may open with a
    // label.
    void hints() {
        auto groups = hint_groups();
        if (groups.empty()) {
            add(Level::H, "the rules name no hint label for " + code);
            return;
        }
        // Labels of all groups together, because an entry that is no hint must not open with a
        // label from whichever group.
        std::vector<std::string> all_labels;
        for (auto& [labels, g] : groups) all_labels.insert(all_labels.end(), labels.begin(), labels.end());
        int elsewhere = 0;
        std::map<std::string, int> used;  // hint label -> hints it opens
        for (const FormEntry& fe : form.entries) {
            const std::string& t = text(fe.key);
            if (!fe.hint) {
                for (const std::string& l : all_labels)
                    if (starts_with(t, l)) {
                        // The break counts an entry once, even when several labels match its
                        // beginning.
                        ++elsewhere;
                        break;
                    }
                continue;
            }
            // The group that lists this key, else the one that lists none.
            const json* group = nullptr;
            const std::vector<std::string>* labels = nullptr;
            for (auto& [ls, g] : groups) {
                std::set<std::string> keys = key_set(*g, "keys");
                // The outcome does not depend on the order of the groups. A group without keys is
                // held as a fallback, the first such group winning, and is replaced as soon as a
                // later group lists the key by name.
                if (keys.count(fe.key) || (keys.empty() && !group)) {
                    group = g;
                    // Points into groups, which lives until the end of the method, so the pointer
                    // outlasts this loop.
                    labels = &ls;
                    if (keys.count(fe.key)) break;
                }
            }
            if (!group) {
                add(Level::H, fe.key + ": no hint label is stated for this entry");
                continue;
            }
            // The longest matching label wins. With labels "Hint" and "Hint:", the text "Hint:
            // look" is counted under "Hint:", and the blank is then looked for after the colon
            // instead of at it.
            std::string found;
            for (const std::string& l : *labels)
                if (starts_with(t, l) && l.size() > found.size()) found = l;
            if (found.empty()) {
                std::string names;
                for (const std::string& l : *labels) names += (names.empty() ? "\"" : " or \"") + l + "\"";
                add(Level::H, fe.key + " must begin with the hint label " + names);
                continue;
            }
            ++used[found];
            if (group->contains("blank_after")) {
                // A text that ends with its label counts as having no blank after it.
                bool blank = t.size() > found.size() && t[found.size()] == ' ';
                if (blank != (*group)["blank_after"].get<bool>())
                    add(Level::H, fe.key + (blank ? ": no blank may follow the hint label"
                                                  : ": a blank must follow the hint label"));
            }
        }
        // Where a language mixes labels, how many hints each one opens.
        for (auto& [labels, g] : groups) {
            const json& counts = g->value("counts", json::object());
            // Looking up a label that opened no hint gives zero, so a label stated with a count
            // but absent from the table is reported too.
            for (auto it = counts.begin(); it != counts.end(); ++it)
                if (it->is_number_integer() && used[it.key()] != it->get<int>())
                    add(Level::H, std::to_string(used[it.key()]) + " hints open with \"" + it.key() +
                                      "\", the language states " + it->dump());
        }
        // This is an upper limit, not an exact count: fewer such entries are accepted. Without the
        // field none is allowed.
        int allowed = lang.value("hint_elsewhere", 0);
        if (elsewhere > allowed)
            add(Level::H, std::to_string(elsewhere) + " entries that are no hints begin with a hint label (at most " +
                              std::to_string(allowed) + ")");
    }

    // Works in both directions: a listed key must keep the English text, and an unlisted one must
    // differ from it, which finds entries left untranslated. English itself is skipped, as it
    // would equal itself everywhere.
    void equal_to_en() {
        if (is_english()) return;
        std::set<std::string> same = key_set(lang, "equal_to_en");
        for (const FormEntry& fe : form.entries) {
            const std::string& mine = text(fe.key);
            const std::string& theirs = text_of(en, fe.key);
            // Entries that are empty in English prove nothing by being equal, and the Morse line
            // is judged by morse().
            if (theirs.empty() || fe.key == kMorseKey) continue;
            bool equal = mine == theirs;
            if (same.count(fe.key) && !equal)
                add(Level::H, fe.key + " must be the English text \"" + theirs + "\"");
            else if (!same.count(fe.key) && equal)
                add(Level::H, fe.key + " keeps the English text \"" + theirs + "\"");
        }
    }

    // Compares the digits on two levels. The sequence ignores what stands between digits, so "12
    // 3" and "123" agree there; the runs tell them apart as "12 3" and "123".
    void digits() {
        const json& seqs = lang.contains("digits") ? lang["digits"] : json::object();
        const json& runs = lang.contains("digit_runs") ? lang["digit_runs"] : json::object();
        bool runs_as_en = lang.value("digit_runs_as_en", false);
        size_t total = 0;
        for (const FormEntry& fe : form.entries) {
            const std::string& t = text(fe.key);
            std::string mine = digits_of(t);
            // Counts the digits of the form's entries for the comparison with digit_total at the
            // end.
            total += mine.size();
            // A sequence stated for this key replaces the English one, for entries whose digits
            // rightly differ.
            std::string want = seqs.contains(fe.key) ? seqs[fe.key].get<std::string>() : digits_of(text_of(en, fe.key));
            if (mine != want)
                add(Level::H, fe.key + " shows the digits \"" + mine + "\", it must show \"" + want + "\"");
            std::string my_runs = joined_runs(digit_runs(t));
            // Groups stated for this key take precedence over the comparison with English. That
            // comparison also waits until the sequence is right, so that wrong digits do not cause
            // a second finding about their grouping.
            if (runs.contains(fe.key)) {
                if (my_runs != runs[fe.key].get<std::string>())
                    add(Level::H, fe.key + " groups its digits as \"" + my_runs + "\", it must group them as \"" +
                                      runs[fe.key].get<std::string>() + "\"");
            } else if (runs_as_en && mine == want) {
                std::string en_runs = joined_runs(digit_runs(text_of(en, fe.key)));
                if (my_runs != en_runs)
                    add(Level::H, fe.key + " groups its digits as \"" + my_runs + "\" where English has \"" + en_runs +
                                      "\"");
            }
            thousands(fe.key, t);
        }
        // The total is a second safeguard across entries. It is compared only if the language
        // states one.
        if (lang.contains("digit_total") && lang["digit_total"] != total)
            add(Level::H, "the table holds " + std::to_string(total) + " digits, the language states " +
                              lang["digit_total"].dump());
    }

    // 1 000, 10,000 or 1.000: no table groups numbers by thousands.
    void thousands(const std::string& key, const std::string& t) {
        for (size_t i = 0; i < t.size(); ++i) {
            // Goes on only at the first digit of a run; starting inside "1234 567" would otherwise
            // read "234 567" as a grouped number. The cast matters because isdigit is undefined
            // for negative char values.
            if (!isdigit(static_cast<unsigned char>(t[i])) || (i > 0 && isdigit(static_cast<unsigned char>(t[i - 1]))))
                continue;
            size_t j = i;
            while (j < t.size() && isdigit(static_cast<unsigned char>(t[j]))) ++j;
            // A leading group has one to three digits and is followed directly by a blank, comma
            // or full stop.
            if (j - i > 3 || j >= t.size() || (t[j] != ' ' && t[j] != ',' && t[j] != '.')) continue;
            size_t k = j + 1;
            while (k < t.size() && isdigit(static_cast<unsigned char>(t[k]))) ++k;
            // Exactly three digits must follow the separator. In "10,000" the first run ends at j
            // = 2 and the second at k = 6, and 6 - 2 - 1 = 3, so it is reported. "1.5" has one
            // digit there and passes. The first match ends the search of this entry.
            if (k - j - 1 == 3) {
                add(Level::H, key + " groups a number by thousands: \"" + t.substr(i, k - i) + "\"");
                return;
            }
        }
    }

    // Reports characters outside the language's allowed set. A character may be excused for a
    // single entry by checked_by_eye, but the font must be able to draw it as well.
    void repertoire(const FontCovers& covers) {
        CharSet allow = char_set(lang, "allow", "allow_ranges");
        if (allow.empty()) {
            add(Level::R, "the rules state no repertoire for " + code);
            return;
        }
        const json& eye = lang.contains("checked_by_eye") ? lang["checked_by_eye"] : json::object();
        for (const std::string& key : table.order) {
            // Characters already reported for this entry, so that a repeated one gives a single
            // finding.
            std::u32string seen_bad;
            for (char32_t c : decode_utf8(text(key))) {
                // Line breaks belong to the layout and need not be listed as allowed characters.
                if (c == '\n' || seen_bad.find(c) != std::u32string::npos) continue;
                if ((c == kBullet || c == kMinus) && key == kMorseKey) continue;
                // The second half keeps the bullet and the minus sign out of other entries even
                // when an allowed range happens to contain them.
                if (allow.has(c) && c != kBullet && c != kMinus) continue;
                std::string ch = encode_utf8(c);
                // checked_by_eye maps a key to a string of excused characters. Searching for the
                // encoded bytes is exact, since a valid UTF-8 character cannot match in the middle
                // of another one.
                bool by_eye = eye.contains(key) && eye[key].is_string() &&
                              eye[key].get<std::string>().find(ch) != std::string::npos;
                // The exception needs both the note in the rules and a covers callback that
                // confirms the character for the table's font.
                if (by_eye && covers && covers(table.mainFont, ch)) continue;
                seen_bad += c;
                add(Level::R, key + " holds " + hex(c) + " \"" + ch + "\", outside the language's characters" +
                                  (by_eye ? " (checked by eye, but the font cannot draw it)" : ""));
            }
        }
    }

    // Applies the rules of the common section, which are the same for each language: forbidden
    // characters, the number of double quotes, and the pieces of text that puzzles depend on.
    void common_forms() {
        CharSet bad = char_set(rules.common, "forbidden", "forbidden_ranges");
        for (const std::string& key : table.order) {
            for (char32_t c : decode_utf8(text(key))) {
                if (bad.has(c)) {
                    add(Level::H, key + " holds " + hex(c) + ", which no table may hold");
                    // One finding per entry is enough here; further forbidden characters in it
                    // show up once the first is gone.
                    break;
                }
            }
        }
        // The straight double quote, in pairs, only where the quoting entries are.
        const json& quotes = rules.common.value("quotes", json::object());
        for (const std::string& key : table.order) {
            size_t have = count_of(text(key), "\"");
            // An entry that the rules do not name must hold no double quote. For a named one the
            // number must match exactly.
            size_t want = quotes.contains(key) ? quotes[key].get<size_t>() : 0;
            if (have != want)
                add(Level::H, key + " holds " + std::to_string(have) + " double quotes, it must hold " +
                                  std::to_string(want));
        }
        // Maps a key to one piece of text or a list of them, and each piece must appear in that
        // entry.
        const json& puzzle = rules.common.value("puzzle", json::object());
        for (auto it = puzzle.begin(); it != puzzle.end(); ++it)
            for (const std::string& part : strings(puzzle, it.key().c_str()))
                if (text(it.key()).find(part) == std::string::npos)
                    add(Level::H, it.key() + " must show \"" + part + "\" (a puzzle needs it)");
    }

    // Handles contains, where an entry must hold given pieces, and same_as, where it must repeat
    // another entry of the same table word for word.
    void contains() {
        const json& c = lang.value("contains", json::object());
        for (auto it = c.begin(); it != c.end(); ++it)
            for (const std::string& part : strings(c, it.key().c_str()))
                if (text(it.key()).find(part) == std::string::npos)
                    add(Level::H, it.key() + " must hold \"" + part + "\"");
        const json& same = lang.value("same_as", json::object());
        // The value is itself a key, not a text. Two keys that the table lacks both read as empty
        // and so compare equal.
        for (auto it = same.begin(); it != same.end(); ++it)
            if (it->is_string() && text(it.key()) != text(it->get<std::string>()))
                add(Level::H, it.key() + " must equal " + it->get<std::string>());
    }

    void forbid() {
        for (const json& rule : lang.value("forbid", json::array())) {
            std::set<std::string> only = key_set(rule, "keys");
            std::set<std::string> except = key_set(rule, "except");
            Level lv = level_of(rule, Level::H);
            for (const std::string& key : table.order) {
                // Without keys the rule covers the whole table, and except removes entries in
                // either case.
                if ((!only.empty() && !only.count(key)) || except.count(key)) continue;
                for (const std::string& part : strings(rule, "texts"))
                    if (text(key).find(part) != std::string::npos)
                        add(lv, key + " holds \"" + part + "\", which the language does not write there");
            }
        }
    }

    // Characters that stand only in some entries, or a set number of times.
    void places() {
        for (const json& rule : lang.value("places", json::array())) {
            CharSet set = char_set(rule, "chars", "ranges");
            std::set<std::string> keys = key_set(rule, "keys");
            Level lv = level_of(rule, Level::H);
            std::string what = str(rule, "name", "those characters");
            size_t total = 0;
            // Keys of the entries with at least one of the characters. Its size answers the
            // entries field, while total counts each occurrence.
            std::set<std::string> holding;
            for (const std::string& key : table.order) {
                size_t here = 0;
                for (char32_t c : decode_utf8(text(key))) here += set.has(c);
                total += here;
                if (here) holding.insert(key);
                // An empty key list sets no limit on where the characters stand, so such a rule
                // works through its count and entries fields.
                if (here && !keys.empty() && !keys.count(key)) add(lv, key + " holds " + what + ", which stand only in listed entries");
            }
            // The comparison is exact at each level; S changes the wording of the message and not
            // the tolerance.
            if (rule.contains("count") && rule["count"] != total)
                add(lv, what + ": " + std::to_string(total) + (lv == Level::S ? " against about " : ", the language states ") +
                            rule["count"].dump());
            if (rule.contains("entries") && rule["entries"] != holding.size())
                add(lv, std::to_string(holding.size()) + " entries hold " + what + ", the language states " +
                            rule["entries"].dump());
        }
        for (const json& rule : lang.value("must_hold", json::array())) {
            CharSet set = char_set(rule, "chars", "ranges");
            std::set<std::string> except = key_set(rule, "except");
            Level lv = level_of(rule, Level::H);
            for (const std::string& key : table.order) {
                const std::string& t = text(key);
                // Empty texts are skipped, since they could not hold a letter and would be
                // reported without reason.
                if (t.empty() || except.count(key)) continue;
                std::u32string u = decode_utf8(t);
                if (std::none_of(u.begin(), u.end(), [&](char32_t c) { return set.has(c); }))
                    add(lv, key + " holds none of " + str(rule, "name", "the language's letters"));
            }
        }
    }

    // Signs that belong to a letter (a vowel sign, a virama): each stands
    // right after a letter of `follows`, counting back over `through` (a
    // nukta between), and, where `precedes` is given, right before one.
    void signs() {
        for (const json& rule : lang.value("signs", json::array())) {
            const std::u32string marks = decode_utf8(str(rule, "chars"));
            const std::u32string follows = decode_utf8(str(rule, "follows"));
            const std::u32string precedes = decode_utf8(str(rule, "precedes"));
            const std::u32string through = decode_utf8(str(rule, "through"));
            const std::string what = str(rule, "name", "a sign");
            Level lv = level_of(rule, Level::H);
            for (const std::string& key : table.order) {
                std::u32string u = decode_utf8(text(key));
                for (size_t i = 0; i < u.size(); ++i) {
                    if (marks.find(u[i]) == std::u32string::npos) continue;
                    // Steps back over the characters of through, so b - 1 is the position of the
                    // base letter. With letter, nukta and sign at 0, 1 and 2, b moves from 2 to 1
                    // and the letter at 0 is tested. A sign at the start of the text leaves b at 0
                    // and fails.
                    size_t b = i;
                    while (b > 0 && through.find(u[b - 1]) != std::u32string::npos) --b;
                    bool ok = b > 0 && follows.find(u[b - 1]) != std::u32string::npos;
                    // The next character is tested only if the rule gives precedes. A sign at the
                    // end of the text then fails, having nothing after it.
                    if (ok && !precedes.empty())
                        ok = i + 1 < u.size() && precedes.find(u[i + 1]) != std::u32string::npos;
                    if (ok) continue;
                    // Shows the misplaced sign with its neighbours, from the tested base position
                    // through the character after the sign. With i = 2 and b = 1 that is four
                    // characters from position 0; substr shortens the piece at the end of the
                    // text.
                    std::u32string around = u.substr(b > 0 ? b - 1 : 0, i + 2 - (b > 0 ? b - 1 : 0));
                    std::string shown;
                    for (char32_t c : around) shown += encode_utf8(c);
                    add(lv, key + " holds " + what + " out of place: \"" + shown + "\"");
                    // Reports the first misplaced sign of the entry and goes on to the next entry.
                    break;
                }
            }
        }
    }

    void blank_ends() {
        std::string l = str(lang, "blank_ends", "S");
        // H is the one value that raises the level; whatever else is written gives S.
        Level lv = l == "H" ? Level::H : Level::S;
        for (const std::string& key : table.order) {
            const std::string& t = text(key);
            // The empty test must come first, because front() and back() need at least one
            // character.
            if (!t.empty() && (t.front() == ' ' || t.back() == ' '))
                add(lv, key + " begins or ends with a blank");
        }
    }

    // Figures of the wording: a count (of all code points, or of some) or a
    // ratio to English, within a tolerance.
    void stats() {
        // Code points of the whole English table, the divisor for the ratio rules. It covers all
        // characters even when a rule counts only some of its own.
        size_t en_points = 0;
        for (const auto& [k, t] : en.entries) en_points += decode_utf8(t).size();
        for (const json& rule : lang.value("stats", json::array())) {
            CharSet set = char_set(rule, "chars", "ranges");
            std::string what = str(rule, "name", "code points");
            // n is the figure being judged. It starts as a count of characters and may be replaced
            // below by the entries without a blank or by occurrences of words; texts comes last
            // and so wins over count.
            size_t n = 0, no_blank = 0;
            for (const std::string& key : table.order) {
                std::u32string u = decode_utf8(text(key));
                n += set.empty() ? u.size() : std::count_if(u.begin(), u.end(), [&](char32_t c) { return set.has(c); });
                // Counts entries that have text but no blank at all; empty ones are left out.
                if (!u.empty() && u.find(U' ') == std::u32string::npos) ++no_blank;
            }
            if (str(rule, "count") == "entries without a blank") n = no_blank;
            // Or how often some words stand, such as each of two hint labels.
            if (rule.contains("texts")) {
                n = 0;
                for (const std::string& part : strings(rule, "texts"))
                    for (const std::string& key : table.order) n += count_of(text(key), part);
            }
            if (rule.contains("value")) {
                double want = rule["value"].get<double>();
                double tol = rule.value("tolerance", 0.15);
                // This tolerance is a share of the stated value. For 200 and the default 0.15 the
                // margin is 30, so 175 passes and 235 is reported.
                if (std::fabs(n - want) > want * tol)
                    add(Level::S, what + ": " + std::to_string(n) + " against about " + rule["value"].dump());
            }
            // The second condition prevents a division by zero when the English table has no text.
            if (rule.contains("ratio") && en_points) {
                double ratio = static_cast<double>(n) / en_points;
                double want = rule["ratio"].get<double>();
                // Here the tolerance is an absolute difference between ratios, not a share.
                // Against 1.10 with the default 0.05, 1.06 passes and 1.16 is reported.
                if (std::fabs(ratio - want) > rule.value("tolerance", 0.05)) {
                    std::ostringstream s;
                    // Three significant digits, so that a ratio of 1.0567 is shown as 1.06.
                    s.precision(3);
                    s << what << ": " << ratio << " of English against about " << want;
                    add(Level::S, s.str());
                }
            }
        }
    }

    // Compares the table with texts stated in advance. Only the keys of that second table are
    // compared, so it may be partial, and a negative mainFont in it means that it names no font.
    void golden(const Table* g) {
        if (!g) return;
        if (g->mainFont >= 0 && g->mainFont != table.mainFont)
            add(Level::H, "mainFont is " + std::to_string(table.mainFont) + ", the stated texts name font " +
                              std::to_string(g->mainFont));
        for (const std::string& key : g->order)
            if (text(key) != text_of(*g, key))
                add(Level::H, key + " must read \"" + text_of(*g, key) + "\", it reads \"" + text(key) + "\"");
    }
};

}  // namespace

// Decodes leniently: each byte that does not start a complete sequence becomes U+FFFD and decoding
// resumes at the next byte. Callers therefore get a result for broken input too, and repertoire()
// reports the replacement character unless the language allows it.
std::u32string decode_utf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes that the lead byte announces, or -1 if the byte
        // cannot start a sequence.
        int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // Takes the payload bits of the lead byte; the loop adds six more for each continuation
        // byte. For E2 80 A2 the value grows from 0x2 to 0x80 and then 0x2022, the bullet.
        char32_t cp = n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : n == 3 ? (c & 0x07) : c;
        // The last announced byte must lie inside the string, which keeps the loop from reading
        // past the end of a truncated text.
        bool ok = n >= 0 && i + n < s.size();
        for (int j = 1; ok && j <= n; ++j) {
            unsigned char d = static_cast<unsigned char>(s[i + j]);
            if ((d & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips one byte, not the announced length, so that a valid character right after the
            // damage is not lost.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

// The reverse of the decoder for a single code point, with the length chosen by the size of the
// value. U+2212 takes the three-byte branch and gives E2 88 92.
std::string encode_utf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Turns an index range into single keys: "ask_text[0][3..5]" becomes the keys for 3, 4 and 5. Keys
// without a well-formed range pass through unchanged, and the order of the input is kept.
std::vector<std::string> expand_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    for (const std::string& key : keys) {
        size_t dots = key.find("..");
        // Looks outwards from the dots for the enclosing brackets, so the range may stand in
        // either index: "ask_text[0..1][7]" gives "ask_text[0][7]" and "ask_text[1][7]".
        size_t open = key.rfind('[', dots);
        size_t close = key.find(']', dots);
        if (dots == std::string::npos || open == std::string::npos || close == std::string::npos) {
            out.push_back(key);
            continue;
        }
        std::string lo = key.substr(open + 1, dots - open - 1), hi = key.substr(dots + 2, close - dots - 2);
        // Both ends must be plain numbers of at most four digits. That keeps stoi from throwing
        // and limits one range to ten thousand keys.
        if (lo.empty() || hi.empty() || lo.find_first_not_of("0123456789") != std::string::npos ||
            hi.find_first_not_of("0123456789") != std::string::npos || lo.size() > 4 || hi.size() > 4) {
            out.push_back(key);
            continue;
        }
        // Both ends are included. If the first is greater than the second, nothing is added.
        for (int k = std::stoi(lo); k <= std::stoi(hi); ++k)
            out.push_back(key.substr(0, open + 1) + std::to_string(k) + key.substr(close));
    }
    return out;
}

// Joins the Morse words of the common section into the line that a table must hold. The first form
// copies the characters and puts three blanks between words; the second puts one blank and writes
// long dashes with hyphens.
std::string render_morse(const Rules& rules, bool second_form) {
    std::string out;
    for (const json& word : rules.common.value("morse", json::array())) {
        if (!word.is_string()) continue;
        if (!out.empty()) out += second_form ? " " : "   ";
        std::u32string w = decode_utf8(word.get<std::string>());
        if (second_form) {
            for (size_t i = 0; i < w.size();) {
                size_t j = i;
                while (j < w.size() && w[j] == kMinus) ++j;
                // In the second form a run of two or more minus signs becomes as many ASCII
                // hyphens, while a single minus sign is copied as it stands. The other branch
                // takes one character at a time, so i advances on either path.
                if (j - i >= 2) {
                    out += std::string(j - i, '-');
                    i = j;
                } else {
                    out += encode_utf8(w[i]);
                    ++i;
                }
            }
        } else {
            for (char32_t c : w) out += encode_utf8(c);
        }
    }
    return out;
}

// Returns rules only if the whole document passes. The key "common" is reserved; any other
// top-level key is taken as a language code, and its section must satisfy check_section.
std::optional<Rules> parse_rules(const std::string& content, const std::string& name, std::string* error) {
    // The last argument turns exceptions off, so malformed JSON comes back as a discarded value
    // that the next line tests for.
    json doc = json::parse(content, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (error) *error = name + ": not a JSON object";
        return std::nullopt;
    }
    Rules rules;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() == "common") {
            if (!check_fields(*it, kCommonFields, name + ": common", error) ||
                !check_ranges(*it, "forbidden_ranges", name + ": common", error))
                return std::nullopt;
            rules.common = *it;
        } else {
            if (!check_section(*it, name + ": " + it.key(), error)) return std::nullopt;
            rules.languages[it.key()] = *it;
        }
    }
    return rules;
}

std::optional<Rules> load_rules(const std::string& path, std::string* error) {
    // Binary mode keeps the bytes as they are in the file, with no translation of line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // Messages name the file without its directories: "data/rules.json" is reported as
    // "rules.json".
    size_t slash = path.find_last_of('/');
    return parse_rules(ss.str(), slash == std::string::npos ? path : path.substr(slash + 1), error);
}

// Entry point for one language. Problems with the common form come first, at level H, followed by
// the findings of the language's own rules. An empty result means that nothing was found.
std::vector<Finding> check_language(const std::string& code, const Table& table, const Form& form, const Table& en,
                                    const Rules& rules, const Table* golden, const FontCovers& covers) {
    std::vector<Finding> out;
    for (const std::string& p : check_table(table, form, &en)) out.push_back({Level::H, p});
    auto lang = rules.languages.find(code);
    // The checks below need the language's section. Without it the findings made so far are
    // returned together with this one.
    if (lang == rules.languages.end()) {
        out.push_back({Level::H, "the rules have no section for " + code});
        return out;
    }
    // Filled by position, in the order of the members of Checker. The object refers to the
    // arguments and to the section inside rules, all of which outlive this call.
    Checker c{code, table, form, en, rules, *lang, {}};
    c.font();
    c.morse();
    c.breaks();
    c.recipe();
    c.ring_sheet();
    c.hints();
    c.equal_to_en();
    c.digits();
    c.common_forms();
    c.contains();
    c.forbid();
    c.places();
    c.signs();
    c.repertoire(covers);
    c.blank_ends();
    c.stats();
    c.golden(golden);
    // The findings are collected apart and joined here, so those of check_table stay in front.
    out.insert(out.end(), c.out.begin(), c.out.end());
    return out;
}

}  // namespace ond::text
