/*
 * Turns text tables and their form from file content into structures and compares one with the
 * other. The load functions read a whole file and pass it to the matching parser, which splits it
 * into lines and stops at the first error with a message naming the file and usually the line.
 * Parsing covers syntax alone; check_table then judges the content and gathers all its findings in
 * a list. The Morse and digit helpers reduce texts to the parts that must agree between languages.
 */
#include "text/table.h"

#include <fstream>
#include <set>
#include <sstream>

namespace ond::text {

namespace {

// Both signs take three bytes in UTF-8, and valid_morse_group relies on that when it steps through
// a group.
const std::string kBullet = "\xE2\x80\xA2";  // U+2022
const std::string kMinus = "\xE2\x88\x92";   // U+2212

// Opened in binary so the bytes arrive unchanged; split_lines deals with CRLF. An empty file
// counts as read and gives an empty string.
bool read_file(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    return true;
}

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Splits into lines, dropping a leading byte-order mark and the CR of CRLF
// files, so tables saved by any editor read the same.
std::vector<std::string> split_lines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    // The condition allows start to equal the size, so content that ends in a newline gives one
    // last empty line and empty content gives a single one. Blank lines are kept, because the
    // parsers derive line numbers from the position in this list.
    while (start <= content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == content.size()) break;
        start = end + 1;
    }
    return lines;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

size_t skip_blanks(const std::string& s, size_t pos) {
    while (pos < s.size() && is_blank(s[pos])) ++pos;
    return pos;
}

// A '#' starts a comment only as the first sign after blanks. Further along a line it is ordinary
// content.
bool is_comment_or_blank(const std::string& line) {
    size_t p = skip_blanks(line, 0);
    return p == line.size() || line[p] == '#';
}

void set_error(std::string* error, const std::string& name, size_t line, const std::string& msg) {
    if (!error) return;
    *error = name + ": line " + std::to_string(line) + ": " + msg;
}

bool valid_utf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // extra is the number of bytes that follow the lead byte, and cp starts with the lead
        // byte's own bits. For C3 A9 that is extra 1 and cp 3; the loop adds 6 bits per byte, so 3
        // * 64 + 41 gives 233, which is U+00E9.
        int extra;
        unsigned int cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return false;
        if (i + extra >= s.size()) return false;
        for (int j = 1; j <= extra; ++j) {
            unsigned char d = static_cast<unsigned char>(s[i + j]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) ||
            (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Lets a dash typed as '-' equal the minus sign U+2212. An ASCII full stop is not turned into a
// bullet, so a group written with it fails valid_morse_group.
std::string normalize_morse(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == '-') out += kMinus;
        else out += c;
    }
    return out;
}

// A group of one to six dots and dashes, nothing else.
bool valid_morse_group(const std::string& group) {
    size_t i = 0;
    int signs = 0;
    while (i < group.size()) {
        if (group.compare(i, 3, kBullet) == 0 || group.compare(i, 3, kMinus) == 0) {
            i += 3;
            ++signs;
        } else {
            return false;
        }
    }
    return signs >= 1 && signs <= 6;
}

// The message in check_table writes these numbers out by hand, so a change here needs the same
// change there.
const std::set<int>& known_fonts() {
    static const std::set<int> fonts = {0, 1, 2, 5, 8, 9};
    return fonts;
}

}  // namespace

// Accepts a name with one or two indexes, such as "a[3]" or "a[3][1]". The outputs are written
// only on success and may be null for a mere check. With one index *k becomes -1, which make_key
// reads as no second index.
bool parse_key(const std::string& key, std::string* array, int* i, int* k) {
    size_t p = 0;
    auto ident_start = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto ident_char = [&](char c) { return ident_start(c) || (c >= '0' && c <= '9'); };
    if (key.empty() || !ident_start(key[0])) return false;
    while (p < key.size() && ident_char(key[p])) ++p;
    std::string name = key.substr(0, p);

    int idx[2] = {-1, -1};
    int count = 0;
    while (p < key.size()) {
        // Stops at a third index and at any sign between or after the brackets.
        if (count == 2 || key[p] != '[') return false;
        ++p;
        size_t d = p;
        while (p < key.size() && key[p] >= '0' && key[p] <= '9') ++p;
        // Up to six digits keeps the value far from overflow; no array is that long.
        if (p == d || p - d > 6 || p >= key.size() || key[p] != ']') return false;
        idx[count++] = std::stoi(key.substr(d, p - d));
        ++p;
    }
    if (count == 0) return false;
    if (array) *array = name;
    if (i) *i = idx[0];
    if (k) *k = idx[1];
    return true;
}

std::string make_key(const std::string& array, int i, int k) {
    std::string key = array + "[" + std::to_string(i) + "]";
    if (k >= 0) key += "[" + std::to_string(k) + "]";
    return key;
}

// Keeps the ASCII digits in their order and drops the rest, so "12:05" and "12.05" both give
// "1205" and compare as equal.
std::string digits_of(const std::string& s) {
    std::string d;
    for (char c : s)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

// A missing key and an empty text look the same to the caller. The reference points into the table
// or to the shared empty string, so the table must outlive it.
const std::string& text_of(const Table& table, const std::string& key) {
    static const std::string none;
    auto it = table.entries.find(key);
    return it == table.entries.end() ? none : it->second;
}

// Splits at spaces and skips empty pieces, so the width of a gap is lost here; morse_words keeps
// it. A tab or line break stays inside its group, which then fails valid_morse_group.
std::vector<std::string> morse_groups(const std::string& line) {
    std::vector<std::string> groups;
    std::string norm = normalize_morse(line);
    std::string cur;
    for (char c : norm) {
        if (c == ' ') {
            if (!cur.empty()) groups.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) groups.push_back(cur);
    return groups;
}

std::vector<std::vector<std::string>> morse_words(const std::string& line) {
    std::vector<std::vector<std::string>> words;
    std::string norm = normalize_morse(line);
    size_t p = 0;
    while (p < norm.size()) {
        // Two or more spaces separate words and a single one separates groups, so "•− •  •"
        // becomes a word of two groups and a word of one. Spaces at the start give an empty part,
        // which is skipped.
        size_t gap = norm.find("  ", p);
        std::string part = norm.substr(p, gap == std::string::npos ? std::string::npos : gap - p);
        std::vector<std::string> groups = morse_groups(part);
        if (!groups.empty()) words.push_back(groups);
        if (gap == std::string::npos) break;
        p = gap;
        while (p < norm.size() && norm[p] == ' ') ++p;
    }
    return words;
}

std::optional<Table> parse_table(const std::string& content, const std::string& name,
                                 std::string* error) {
    Table table;
    // Kept just for the error message, so a duplicate can point to the line that had the key
    // first.
    std::map<std::string, size_t> first_line;
    bool have_font = false;
    std::vector<std::string> lines = split_lines(content);

    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        size_t lineno = n + 1;
        if (is_comment_or_blank(line)) continue;

        size_t p = skip_blanks(line, 0);
        // The key ends at a blank or at '=', so spaces around the equals sign are optional.
        size_t key_end = p;
        while (key_end < line.size() && !is_blank(line[key_end]) && line[key_end] != '=') ++key_end;
        std::string key = line.substr(p, key_end - p);
        p = skip_blanks(line, key_end);
        if (p >= line.size() || line[p] != '=') {
            set_error(error, name, lineno, "expected 'key = \"text\"', found \"" + line + "\"");
            return std::nullopt;
        }
        p = skip_blanks(line, p + 1);

        // Handled before the key check, because parse_key demands an index and would call this
        // name malformed. Six digits at most keep std::stoi from overflowing.
        if (key == "mainFont") {
            if (have_font) {
                set_error(error, name, lineno, "mainFont is set twice");
                return std::nullopt;
            }
            size_t d = p;
            while (p < line.size() && line[p] >= '0' && line[p] <= '9') ++p;
            if (p == d || p - d > 6 || skip_blanks(line, p) != line.size()) {
                set_error(error, name, lineno, "mainFont needs a whole number");
                return std::nullopt;
            }
            table.mainFont = std::stoi(line.substr(d, p - d));
            have_font = true;
            continue;
        }
        if (!have_font) {
            set_error(error, name, lineno, "the first entry must be 'mainFont = <number>'");
            return std::nullopt;
        }
        if (!parse_key(key, nullptr, nullptr, nullptr)) {
            set_error(error, name, lineno, "malformed key \"" + key + "\"");
            return std::nullopt;
        }
        if (p >= line.size() || line[p] != '"') {
            set_error(error, name, lineno, "the text must start with a double quote");
            return std::nullopt;
        }
        ++p;
        std::string text;
        bool closed = false;
        while (p < line.size()) {
            char c = line[p];
            if (c == '"') {
                closed = true;
                ++p;
                break;
            }
            // The three escapes are \n, \" and \\. A backslash and n in the file become one line
            // break in the text, so later checks see the real character. An unknown escape is an
            // error and is not copied through.
            if (c == '\\') {
                if (p + 1 >= line.size()) {
                    set_error(error, name, lineno, "backslash at the end of the line");
                    return std::nullopt;
                }
                char e = line[p + 1];
                if (e == 'n') text += '\n';
                else if (e == '"') text += '"';
                else if (e == '\\') text += '\\';
                else {
                    set_error(error, name, lineno, std::string("unknown escape \\") + e);
                    return std::nullopt;
                }
                p += 2;
                continue;
            }
            // Other bytes are copied as they are, including parts of longer characters;
            // check_table looks at the encoding later.
            text += c;
            ++p;
        }
        if (!closed) {
            set_error(error, name, lineno, "missing closing quote");
            return std::nullopt;
        }
        // Only blanks may follow the closing quote, so a comment cannot share a line with an
        // entry.
        if (skip_blanks(line, p) != line.size()) {
            set_error(error, name, lineno,
                      "unexpected text after the closing quote (an unescaped \" inside the text?)");
            return std::nullopt;
        }
        auto seen = first_line.find(key);
        if (seen != first_line.end()) {
            set_error(error, name, lineno,
                      "duplicate key " + key + " (first on line " + std::to_string(seen->second) + ")");
            return std::nullopt;
        }
        first_line[key] = lineno;
        // Entries are stored under the key as written, so "a[07]" and "a[7]" count as two
        // different keys. The separate order list keeps the sequence of the file for the order
        // check.
        table.entries[key] = text;
        table.order.push_back(key);
    }
    // Reached without a font only when the content has no entries at all, as an entry before
    // mainFont already fails above. There is no line to name, so the message gives the file alone.
    if (!have_font) {
        if (error) *error = name + ": no 'mainFont = <number>' line";
        return std::nullopt;
    }
    return table;
}

std::optional<Table> load_table(const std::string& path, std::string* error) {
    std::string content;
    if (!read_file(path, &content)) {
        if (error) *error = "cannot read text table " + path;
        return std::nullopt;
    }
    return parse_table(content, base_name(path), error);
}

// The pointer leads into the entries vector, so adding entries or destroying the form makes it
// invalid.
const FormEntry* Form::find(const std::string& key) const {
    auto it = index.find(key);
    return it == index.end() ? nullptr : &entries[it->second];
}

std::optional<Form> parse_form(const std::string& content, const std::string& name,
                               std::string* error) {
    Form form;
    std::vector<std::string> lines = split_lines(content);
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        size_t lineno = n + 1;
        if (is_comment_or_blank(line)) continue;

        std::istringstream words(line);
        FormEntry fe;
        words >> fe.key;
        if (!parse_key(fe.key, nullptr, nullptr, nullptr)) {
            set_error(error, name, lineno, "malformed key \"" + fe.key + "\"");
            return std::nullopt;
        }
        std::string marker;
        while (words >> marker) {
            // A value of -1 means that any number of line breaks will do. Otherwise breaks= takes
            // one or two digits: the prefix has 7 characters, so a marker of 8 or 9 passes and
            // "breaks=100" is refused as unknown.
            if (marker == "empty") fe.empty = true;
            else if (marker == "hint") fe.hint = true;
            else if (marker == "morse") fe.morse = true;
            else if (marker == "digits") fe.digits = true;
            else if (marker == "breaks=any") fe.breaks = -1;
            else if (marker.rfind("breaks=", 0) == 0 && marker.size() > 7 && marker.size() <= 9 &&
                     marker.find_first_not_of("0123456789", 7) == std::string::npos)
                fe.breaks = std::stoi(marker.substr(7));
            else {
                set_error(error, name, lineno, "unknown marker \"" + marker + "\"");
                return std::nullopt;
            }
        }
        // "breaks=any" is stored as -1 and so counts as a text rule, while "breaks=0" does not and
        // may stand next to "empty".
        bool has_content_rule = fe.hint || fe.morse || fe.digits || fe.breaks != 0;
        if (fe.empty && has_content_rule) {
            set_error(error, name, lineno, fe.key + ": an empty entry cannot carry text rules");
            return std::nullopt;
        }
        if (form.index.count(fe.key)) {
            set_error(error, name, lineno, "duplicate key " + fe.key);
            return std::nullopt;
        }
        // The index is taken before the entry is added, when the size equals the position the
        // entry is about to get.
        form.index[fe.key] = form.entries.size();
        form.entries.push_back(fe);
    }
    if (form.entries.empty()) {
        if (error) *error = name + ": the form lists no keys";
        return std::nullopt;
    }
    return form;
}

std::optional<Form> load_form(const std::string& path, std::string* error) {
    std::string content;
    if (!read_file(path, &content)) {
        if (error) *error = "cannot read text form " + path;
        return std::nullopt;
    }
    return parse_form(content, base_name(path), error);
}

// Gathers all problems instead of stopping at the first; an empty list means the table passes. The
// reference may be null, which skips the comparisons of Morse groups and digits.
std::vector<std::string> check_table(const Table& table, const Form& form, const Table* reference) {
    std::vector<std::string> problems;

    if (!known_fonts().count(table.mainFont))
        problems.push_back("mainFont " + std::to_string(table.mainFont) +
                           " names no font (0, 1, 2, 5, 8 or 9)");

    // parse_table already refuses duplicates, so this matters for a table that was put together in
    // another way.
    std::set<std::string> seen;
    for (const std::string& key : table.order)
        if (!seen.insert(key).second) problems.push_back("duplicate entry " + key);

    for (const FormEntry& fe : form.entries) {
        auto it = table.entries.find(fe.key);
        if (it == table.entries.end()) {
            problems.push_back("missing entry " + fe.key);
            continue;
        }
        const std::string& text = it->second;
        if (fe.empty && !text.empty()) problems.push_back(fe.key + " must be empty");
        if (!fe.empty && text.empty()) problems.push_back(fe.key + " is empty but must hold text");

        int breaks = 0;
        for (char c : text)
            if (c == '\n') ++breaks;
        if (fe.breaks >= 0 && breaks != fe.breaks)
            problems.push_back(fe.key + " has " + std::to_string(breaks) + " line breaks, the form wants " +
                               std::to_string(fe.breaks));

        if (fe.morse) {
            // Spaces at the ends are checked here because morse_groups drops them without a trace.
            bool ok = !text.empty() && text.front() != ' ' && text.back() != ' ';
            for (const std::string& g : morse_groups(text)) ok = ok && valid_morse_group(g);
            if (!ok) problems.push_back(fe.key + " is not a line of dot and dash groups of one to six signs");
            if (reference) {
                // A key the reference lacks is passed over here. Since groups are compared and not
                // raw text, neither the kind of dash nor the width of a gap makes a difference.
                auto ref = reference->entries.find(fe.key);
                if (ref != reference->entries.end() && morse_groups(ref->second) != morse_groups(text))
                    problems.push_back(fe.key + ": the Morse groups differ from the reference table");
            }
        }
        if (fe.digits && reference) {
            auto ref = reference->entries.find(fe.key);
            if (ref != reference->entries.end() && digits_of(ref->second) != digits_of(text))
                problems.push_back(fe.key + " shows the digits \"" + digits_of(text) +
                                   "\" where the reference shows \"" + digits_of(ref->second) + "\"");
        }
    }

    for (const auto& [key, text] : table.entries) {
        if (!form.find(key)) problems.push_back("extra entry " + key + " (not in the form)");
        if (!valid_utf8(text)) {
            // The remaining character checks are skipped for this entry, since they assume
            // readable text.
            problems.push_back(key + " is not valid UTF-8");
            continue;
        }
        if (text.find('\\') != std::string::npos)
            problems.push_back(key + " holds a backslash (an unknown escape?)");
        // Line breaks are the one control character allowed, so a tab is reported as 9. One report
        // per entry is enough, hence the break.
        for (unsigned char c : text) {
            if ((c < 0x20 && c != '\n') || c == 0x7F) {
                problems.push_back(key + " holds the control character " + std::to_string(c));
                break;
            }
        }
    }

    // Same order as the form, among the keys both have; report the first
    // place it goes wrong rather than every shifted key after it.
    std::vector<std::string> mine, wanted;
    // Holds the keys that both sides have, so missing and extra entries, reported above, do not
    // shift the comparison. With a form of a, b, c and a table of a, c, b, position 1 has c where
    // b is wanted, and that single problem is reported.
    std::set<std::string> listed;
    for (const std::string& key : table.order) {
        const FormEntry* fe = form.find(key);
        if (fe && listed.insert(key).second) mine.push_back(key);
    }
    for (const FormEntry& fe : form.entries)
        if (listed.count(fe.key)) wanted.push_back(fe.key);
    for (size_t n = 0; n < mine.size() && n < wanted.size(); ++n) {
        if (mine[n] != wanted[n]) {
            problems.push_back(mine[n] + " is out of order: the form puts " + wanted[n] + " here");
            break;
        }
    }
    return problems;
}

}  // namespace ond::text
