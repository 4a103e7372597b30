// The English text table, the common form, and the loader and checker that
// every language table goes through.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/text_tables.h"
#include "text/table.h"

using ond::text::check_table;
using ond::text::Form;
using ond::text::Table;
using ond::text::digits_of;
using texttest::common_form;
using texttest::english;
using texttest::source_path;

namespace {

// Each entry gets its own newline, so an empty list gives "". Comparing the result with ""
// therefore asserts that there are no problems, and a failure prints all of them at once.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Decoding first makes sizes and loops count characters, not bytes. An accented letter takes two
// bytes in UTF-8 and a Morse bullet three, so the byte length of such a text would mislead.
std::vector<char32_t> code_points(const std::string& s) {
    std::u32string u = ond::text::decode_utf8(s);
    return {u.begin(), u.end()};
}

}  // namespace

// ---------------------------------------------------------------- English

TEST(TextTableEnglish, LoadsAndFollowsTheForm) {
    const Table& en = english();
    const Form& form = common_form();
    // Later checks would say little about a table or form with no entries, so the test ends here
    // if either is empty.
    ASSERT_FALSE(en.entries.empty());
    ASSERT_FALSE(form.entries.empty());
    EXPECT_EQ(en.mainFont, 5);
    EXPECT_EQ(joined(check_table(en, form)), "");
    // With the table as its own reference, the comparisons that need a second table (Morse groups,
    // digit sequences) run too, and must find no difference.
    EXPECT_EQ(joined(check_table(en, form, &en)), "");
}

TEST(TextTableEnglish, CountsOfEntriesHintsAndEmptyTexts) {
    const Table& en = english();
    const Form& form = common_form();
    EXPECT_EQ(en.entries.size(), 372u);
    // The key list and the entries are kept separately. Equal counts catch a key that was added to
    // one and not to the other.
    EXPECT_EQ(en.order.size(), 372u);

    // The form's hint markers and the English "Hint:" openings are the same set.
    std::set<std::string> hinted, marked;
    // Starting rfind at position 0 makes it a prefix test. A text with "Hint:" further in is not
    // counted.
    for (const auto& [key, text] : en.entries)
        if (text.rfind("Hint:", 0) == 0) hinted.insert(key);
    size_t empties = 0;
    for (const auto& fe : form.entries) {
        if (fe.hint) marked.insert(fe.key);
        if (fe.empty) ++empties;
    }
    EXPECT_EQ(form.entries.size(), 372u);
    EXPECT_EQ(hinted.size(), 45u);
    // Equal counts alone would miss a marker that moved from one key to another. Comparing the
    // sets catches that, and gtest prints the keys on both sides.
    EXPECT_EQ(hinted, marked);
    EXPECT_EQ(empties, 17u);
    // These two indices are gaps in their arrays, and a table that fills them must fail here. An
    // entry with an empty text would count as present too.
    EXPECT_FALSE(en.entries.count("ask_text[0][135]"));
    EXPECT_FALSE(en.entries.count("setting_word[0][4]"));
}

TEST(TextTableEnglish, QuotesAndGlyphsStayWithinTheFont) {
    const Table& en = english();
    // The only texts that may hold double quotes. A translation of the English text that adds or
    // drops quotes must be matched by a change here and in the total below.
    const std::set<std::string> quoting = {"txtLevelDesc[0][2]", "inv_desc[0][24]", "inv_desc[0][25]",
                                           "ask_text[0][56]",    "ask_text[0][117]", "tch_text[0][15]"};
    int marks = 0;
    for (const auto& [key, text] : en.entries) {
        int here = 0;
        for (char c : text) here += c == '"';
        // Comparing two booleans checks both directions: a listed key without quotes fails, and so
        // does an unlisted key with them.
        EXPECT_EQ(here > 0, quoting.count(key) == 1) << key;
        EXPECT_EQ(here % 2, 0) << key;
        marks += here;
    }
    // The total fixes the number per text. Each of the six listed texts has an even, nonzero
    // count, so at least 2; the collar's inv_desc[0][25] has 4, which leaves 10 for the other
    // five, exactly 2 each.
    EXPECT_EQ(marks, 14);

    // Font 5 carries basic Latin, these accented letters and marks; anything
    // else would draw as a missing glyph.
    const std::u32string extra =
        U"ÀÁÄÇÈÉÊÍÓÔÚßàáâãäçèéêìíîñòóôõöùúûüœ \"!'()*+,-./:;?[]¡¿–’•−\n";
    for (const auto& [key, text] : en.entries) {
        // Works on code points, because the bytes of an accented letter would match neither the
        // ranges nor the extra set.
        for (char32_t cp : code_points(text)) {
            bool ok = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
                      extra.find(cp) != std::u32string::npos;
            EXPECT_TRUE(ok) << key << " holds U+" << std::hex << static_cast<unsigned>(cp);
        }
    }
}

// Guards the facts a player needs to solve the puzzles. The wording around them may change, but
// the listed fragments must stay, and the digits must stay in the same order.
TEST(TextTableEnglish, CluesCarryThePuzzleAnswers) {
    struct Clue {
        const char* key;
        std::vector<std::string> contains;
        const char* digits;  // exact digit sequence; "" = no digit at all; nullptr = unchecked
    };
    // The digits field joins all digits of a text and drops everything between them. For
    // ask_text[0][72], the parts 3084, "8 and the 4", "5 and the 7" and 3057 give 3084 84 57 3057,
    // so "308484573057". An extra number anywhere in a text, even a harmless one, changes its
    // sequence.
    const std::vector<Clue> clues = {
        {"ask_text[0][60]", {"5926"}, "5926"},
        {"inv_desc[0][25]", {"\"4162\"", "Lucky\""}, "4162"},
        {"ask_text[0][79]", {"Lucky", "collar", "password", "computer"}, ""},
        {"ask_text[0][80]", {"Lucky's collar", "computer's password"}, ""},
        {"ask_text[0][56]", {"last two digits", "wall", "wrong", "\"57\""}, "57"},
        {"ask_text[0][63]", {"3084", "last two digits", "underlined"}, "3084"},
        {"ask_text[0][77]", {"3084"}, "3084"},
        {"ask_text[0][78]", {"underlined", "replaced", "computer"}, ""},
        {"ask_text[0][71]", {"record", "missing"}, ""},
        {"ask_text[0][72]", {"3084", "the 8 and the 4", "the 5 and the 7", "3057"}, "308484573057"},
        {"inv_desc[0][24]", {"\"67**\""}, "67"},
        {"inv_desc[0][34]", {}, ""},
        {"ask_text[0][88]", {"Two sheets", "67", "40", "6740"}, "67406740"},
        {"ask_text[0][64]", {"Four symbols", "circle", "triangle", "square", "diamond", "puzzle"}, ""},
        {"ask_text[0][69]", {"symbol", "number", "sudoku", "marked cells"}, ""},
        {"ask_text[0][70]", {"Circle 8", "triangle 4", "square 3", "diamond 1"}, "8431"},
        {"ask_text[0][87]", {"circle", "corridor", "sudoku", "worth 8"}, "8"},
        {"ask_text[0][89]", {"Triangle 4", "square 3", "diamond 1", "order", "keypad"}, "431"},
        {"ask_text[0][73]", {"password", "next room", "symbols"}, ""},
        {"ask_text[0][74]", {"sudoku", "password"}, ""},
        {"ask_text[0][94]", {"1 to 6", "row", "column", "block", "same mark", "multiplied"}, "16"},
        {"inv_desc[0][37]", {"blank", "pressed", "light"}, ""},
        {"ask_text[0][54]", {"key fits", "password"}, ""},
        {"ask_text[0][81]", {"password", "cabinet", "torn sheet", "missing part"}, ""},
        {"ask_text[0][75]", {"elevator key", "floors 2 and 3"}, "23"},
        {"ask_text[0][76]", {"drain", "right of the elevator"}, ""},
        {"ask_text[0][85]", {"elevator key"}, ""},
        {"ask_text[0][139]", {"61385", "right to left"}, "61385"},
        {"ask_text[0][161]", {"61385", "backwards", "other way round"}, "61385"},
        {"ask_text[0][156]", {"code on the wall", "wrong"}, ""},
        {"ask_text[0][155]", {"switch box", "right wall", "lever"}, ""},
        {"ask_text[0][162]", {"09:12, 14:31, 07:05, 18:26, 03:17"}, "09121431070518260317"},
        {"ask_text[0][163]", {"laid over", "times"}, ""},
        {"ask_text[0][171]", {"plate", "only the minutes"}, ""},
        {"ask_text[0][172]", {"minutes", "combination", "before noon", "to the right", "to the left"}, ""},
        {"ask_text[0][167]", {"painting", "times", "safe"}, ""},
        {"ask_text[0][154]", {"key", "bath", "water", "tap", "reaction.\n* ", " ** ", " *** "}, "34"},
    };
    const Table& en = english();
    for (const Clue& c : clues) {
        SCOPED_TRACE(c.key);
        // Ends the test on a missing key, before at() below would throw. The clues after it are
        // then not checked.
        ASSERT_TRUE(en.entries.count(c.key));
        const std::string& text = en.entries.at(c.key);
        for (const std::string& part : c.contains) EXPECT_NE(text.find(part), std::string::npos) << part;
        // The test is on the pointer, not on the string: "" still enters the branch and demands a
        // text without digits, while nullptr skips the comparison.
        if (c.digits) {
            EXPECT_EQ(digits_of(text), c.digits);
        }
    }
    // Two quoted phrases on the collar's tag.
    const std::string& collar = en.entries.at("inv_desc[0][25]");
    // The fragments in the clue list cover only three of these marks, so the count makes sure that
    // both phrases are opened and closed.
    EXPECT_EQ(std::count(collar.begin(), collar.end(), '"'), 4);
}

// Compared whole, since every digit matters. The second line rules out 9, 1 and 2, so the fourth
// puts 7 and 6 in the code. The last then fixes 7 in the middle and rules out 0 and 8. The third
// leaves 3, which cannot come first, so the only code that fits is 673.
TEST(TextTableEnglish, RingLockSheetAndDialHintAreExact) {
    const Table& en = english();
    EXPECT_EQ(en.entries.at("ask_text[0][153]"),
              "The lock takes a 3-digit code:\n"
              "7 2 4 - one digit is right but in the wrong place\n"
              "9 1 2 - nothing is right\n"
              "3 2 8 - one digit is right but in the wrong place\n"
              "7 6 1 - two digits are right but both in the wrong places\n"
              "0 7 8 - one digit is right and in its place");
    EXPECT_EQ(en.entries.at("ask_text[0][168]"), "Hint: 12 31 5 26 17");
}

TEST(TextTableEnglish, MorseLineIsExactAndDecodes) {
    // One space parts letters and three part words. The literals are joined by the compiler, so
    // the spaces at the end of each piece are the word gap and must not be trimmed.
    const std::string expected =
        "−•−• −−− −− •   −−•− ••− •• −•−• −•−   −− −−− ••− ••• •   ••• − −−− •−−•   − •••• •   "
        "• •−•• • •••− •− − −−− •−•   •−− •• •−•• •−••   − •− −•− •   −•−− −−− ••−   ••− •−−•   "
        "•−−• •− ••• ••• •−− −−− •−• −••   −•••• −−−−• •−−−−   •••• ••− •−• •−• −•−−   "
        "−•−− −−− ••− •−•   ••−• •−• •• • −• −••";
    const std::string& line = english().entries.at("ask_text[0][95]");
    EXPECT_EQ(line, expected);
    // The three counts agree with each other: 68 groups in 15 words need 53 single spaces and 14
    // gaps of three, 95 spaces in all, which leaves 195 dots and dashes of the 290 characters.
    EXPECT_EQ(code_points(line).size(), 290u);
    EXPECT_EQ(ond::text::morse_groups(line).size(), 68u);

    // Holds all the letters but only the digits 1, 6 and 9, the ones this message uses. Another
    // digit in the line needs its code added here.
    const std::map<std::string, char> alphabet = {
        {"•−", 'A'},    {"−•••", 'B'},  {"−•−•", 'C'},  {"−••", 'D'},   {"•", 'E'},     {"••−•", 'F'},
        {"−−•", 'G'},   {"••••", 'H'},  {"••", 'I'},    {"•−−−", 'J'},  {"−•−", 'K'},   {"•−••", 'L'},
        {"−−", 'M'},    {"−•", 'N'},    {"−−−", 'O'},   {"•−−•", 'P'},  {"−−•−", 'Q'},  {"•−•", 'R'},
        {"•••", 'S'},   {"−", 'T'},     {"••−", 'U'},   {"•••−", 'V'},  {"•−−", 'W'},   {"−••−", 'X'},
        {"−•−−", 'Y'},  {"−−••", 'Z'},  {"•−−−−", '1'}, {"−••••", '6'}, {"−−−−•", '9'},
    };
    auto words = ond::text::morse_words(line);
    EXPECT_EQ(words.size(), 15u);
    std::string decoded;
    for (const auto& word : words) {
        if (!decoded.empty()) decoded += ' ';
        for (const std::string& g : word) {
            auto it = alphabet.find(g);
            // An unknown group becomes '?', so the comparison below shows where the message broke
            // instead of the test stopping at the first bad group.
            decoded += it == alphabet.end() ? '?' : it->second;
        }
    }
    EXPECT_EQ(decoded, "COME QUICK MOUSE STOP THE ELEVATOR WILL TAKE YOU UP PASSWORD 691 HURRY YOUR FRIEND");
}

TEST(TextTableEnglish, ShortTextsAreExact) {
    // Single samples from many arrays, so that a shifted index or a changed text shows up.
    // Different keys may share a text, as inv_name[0][11] and inv_name[0][27] do.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"projectsText[0]", "Our projects:"},
        {"menu_word[0][6]", "Diary of a maniac"},
        {"pp_text[0]", "To continue, you must accept the terms of the"},
        {"pp_button[0][1]", "No, thanks"},
        {"inv_word[0][4]", "Item received"},
        {"setting_word[0][8]", "Back to menu"},
        {"setting_word[0][9]", "Enter your review text"},
        {"setOption[0][1]", "On"},
        {"asker_word[0][1]", "Are you sure? Unsaved data will be lost."},
        {"glavaLevel[0][1]", "Level"},
        {"help_text[0][3]", "Press and release at the right moment!"},
        {"soon_text[0][0]", "SOON!"},
        {"reward_text[0][0]", "Fully restore the skill."},
        {"inv_name[0][12]", "Dog food"},
        {"inv_name[0][49]", "Metal rod with impregnated fabric"},
        {"inv_name[0][11]", "Screwdriver"},
        {"inv_name[0][27]", "Screwdriver"},
        {"inv_desc[0][1]", "Nail description)"},
        {"inv_desc[0][3]", "Hammer description)"},
        {"inv_desc[0][4]", "Mop head description)"},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(ond::text::text_of(english(), key), text) << key;
}

// ---------------------------------------------------------------- loader

TEST(TextTableLoader, ReadsCommentsEscapesAndOrder) {
    std::string error;
    auto t = ond::text::parse_table(
        "# header\n\n  mainFont = 8  \r\n"
        "b[0][1] = \"line\\nbreak \\\"quoted\\\" back\\\\slash\"\r\n"
        "   # indented comment\n"
        "a[0] = \"\"\n",
        "x.txt", &error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->mainFont, 8);
    EXPECT_EQ(t->entries.at("b[0][1]"), "line\nbreak \"quoted\" back\\slash");
    // An empty text is still an entry, distinct from a missing key, for which at() would throw.
    EXPECT_EQ(t->entries.at("a[0]"), "");
    // The keys stay in file order. Sorted order would put a[0] first, so this input tells the two
    // apart.
    EXPECT_EQ(t->order, (std::vector<std::string>{"b[0][1]", "a[0]"}));
}

TEST(TextTableLoader, BrokenLinesAreErrorsNamingTheLine) {
    struct Case {
        const char* content;
        int line;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"mainFont = 5\na[0] = \"no end", 2, "missing closing quote"},
        {"mainFont = 5\n\na[0] = \"tab \\t here\"", 3, "unknown escape \\t"},
        {"mainFont = 5\na[0] = \"ends in \\", 2, "backslash at the end"},
        {"mainFont = 5\na[0] = \"x\"\n# again\na[0] = \"y\"", 4, "duplicate key a[0] (first on line 2)"},
        {"mainFont = 5\nthis is not an entry", 2, "expected"},
        {"mainFont = 5\n=== \"x\"", 2, "malformed key"},
        {"mainFont = 5\na[0[1] = \"x\"", 2, "malformed key"},
        {"mainFont = 5\na[0] = hello", 2, "double quote"},
        {"mainFont = 5\na[0] = \"say \"hi\"\"", 2, "after the closing quote"},
        {"a[0] = \"x\"\nmainFont = 5", 1, "first entry must be 'mainFont"},
        {"mainFont = five", 1, "whole number"},
        {"mainFont = 5\nmainFont = 5", 2, "set twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        std::string error;
        EXPECT_FALSE(ond::text::parse_table(c.content, "t.txt", &error));
        EXPECT_NE(error.find("t.txt: line " + std::to_string(c.line) + ":"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string error;
    // With no entry at all there is no particular line to blame, so only the mention of mainFont
    // is required.
    EXPECT_FALSE(ond::text::parse_table("# only a comment\n", "t.txt", &error));
    EXPECT_NE(error.find("mainFont"), std::string::npos) << error;
}

TEST(TextTableLoader, FilesFromDiskAndMissingFiles) {
    std::string error;
    EXPECT_FALSE(ond::text::load_table("/nonexistent/ondrel/xx.txt", &error));
    EXPECT_NE(error.find("/nonexistent/ondrel/xx.txt"), std::string::npos) << error;
    EXPECT_FALSE(ond::text::load_form("/nonexistent/ondrel/form.txt", &error));

    // A byte-order mark and CRLF line ends, as some editors save.
    auto path = std::filesystem::temp_directory_path() / "ondrel_text_table_bom.txt";
    {
        // Binary mode keeps the \r\n as written on platforms that translate line ends. The inner
        // block closes the stream, which flushes the file before load_table reads it.
        std::ofstream out(path, std::ios::binary);
        // The escape \xBF ends at the 'm' because that is no hex digit. If the text began with a
        // letter from a to f, the escape would swallow it, and the literal would have to be split.
        out << "\xEF\xBB\xBFmainFont = 5\r\na[0] = \"x\"\r\n";
    }
    auto t = ond::text::load_table(path.string(), &error);
    // Removed before the assertion, so that a failed load does not leave the file in the temporary
    // directory.
    std::filesystem::remove(path);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->entries.at("a[0]"), "x");
}

TEST(TextForm, BadMarkersAndDuplicateKeysAreErrors) {
    struct Case {
        const char* content;
        int line;
        const char* message;
    };
    // Markers must be known words, a breaks value must be a number or "any", and an entry marked
    // empty may not also ask for something about its text, as "empty hint" does.
    const std::vector<Case> cases = {
        {"a[0]\nb[0][1] emtpy", 2, "unknown marker \"emtpy\""},
        {"a[0]\n# c\na[0] hint", 3, "duplicate key a[0]"},
        {"a[0] breaks=x", 1, "unknown marker"},
        {"a[0] empty hint", 1, "cannot carry text rules"},
        {"a[0\n", 1, "malformed key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        std::string error;
        EXPECT_FALSE(ond::text::parse_form(c.content, "f.txt", &error));
        EXPECT_NE(error.find("f.txt: line " + std::to_string(c.line) + ":"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string error;
    auto f = ond::text::parse_form("a[0] breaks=2 digits\nb[0][0] breaks=any\n", "f.txt", &error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->find("a[0]")->breaks, 2);
    EXPECT_TRUE(f->find("a[0]")->digits);
    // "any" is stored as -1, which keeps it apart from 0, the count for a text that may have no
    // line break.
    EXPECT_EQ(f->find("b[0][0]")->breaks, -1);
    EXPECT_EQ(f->find("c[0]"), nullptr);
}

// ---------------------------------------------------------------- checker

TEST(TextChecker, ReportsEachKindOfFault) {
    std::string error;
    // One key for each rule, so that a case below can break a single rule and leave the others
    // alone.
    auto form = ond::text::parse_form(
        "a[0]\n"
        "b[0][0] empty\n"
        "b[0][2] hint\n"
        "m[0][0] morse\n"
        "d[0][0] digits\n"
        "n[0][0] breaks=1\n",
        "f.txt", &error);
    ASSERT_TRUE(form) << error;
    auto base = ond::text::parse_table(
        "mainFont = 5\n"
        "a[0] = \"Alpha\"\n"
        "b[0][0] = \"\"\n"
        "b[0][2] = \"Hint: go\"\n"
        "m[0][0] = \"−− •−   •••\"\n"
        "d[0][0] = \"code 12 and 34\"\n"
        "n[0][0] = \"one\\ntwo\"\n",
        "t.txt", &error);
    ASSERT_TRUE(base) << error;
    // The cases below change one thing and expect one problem, which only means something if the
    // unchanged table has none.
    ASSERT_EQ(joined(check_table(*base, *form, &*base)), "");

    // Makes a change that writes one text. Key and text are captured by value because the inner
    // function runs after this call has returned. A new key is also added to the order list, which
    // keeps the list and the entries in step, so an extra key counts as one fault.
    auto set = [](const char* key, std::string text) {
        return [key, text](Table& t) {
            if (!t.entries.count(key)) t.order.push_back(key);
            t.entries[key] = text;
        };
    };
    struct Case {
        const char* name;
        std::function<void(Table&)> change;
        const char* problem;  // nullptr: the change is allowed
        // False for the two malformed Morse cases, which are judged by their form alone, without a
        // reference whose groups they could also differ from.
        bool against_reference = true;
    };
    // Two changes are allowed. Morse may use plain hyphens and other word gaps as long as the
    // groups match, and digits may be regrouped: "12 and 34" and "1234" both read 1234, while "12
    // and 43" reads 1243. The "duplicate" case touches only the order list, since the entries hold
    // one text per key.
    const std::vector<Case> cases = {
        {"missing", [](Table& t) { t.entries.erase("a[0]"); std::erase(t.order, "a[0]"); }, "missing entry a[0]"},
        {"extra", set("z[0]", "zzz"), "extra entry z[0]"},
        {"must be empty", set("b[0][0]", "x"), "b[0][0] must be empty"},
        {"must hold text", set("a[0]", ""), "a[0] is empty but must hold text"},
        {"index the form lacks", set("b[0][1]", ""), "extra entry b[0][1]"},
        {"backslash", set("a[0]", "back\\slash"), "a[0] holds a backslash"},
        {"tab", set("a[0]", "tab\there"), "a[0] holds the control character 9"},
        {"bad utf-8", set("a[0]", "bad \xC3"), "a[0] is not valid UTF-8"},
        {"stray break", set("a[0]", "two\nlines"), "a[0] has 1 line breaks, the form wants 0"},
        {"missing break", set("n[0][0]", "one line"), "n[0][0] has 0 line breaks, the form wants 1"},
        {"morse garbage", set("m[0][0]", "−− •x"), "m[0][0] is not a line of dot and dash", false},
        {"morse group too long", set("m[0][0]", "−−−−−−− •−   •••"), "m[0][0] is not a line of dot and dash", false},
        {"morse differs", set("m[0][0]", "−− •−   ••"), "m[0][0]: the Morse groups differ"},
        {"morse second form", set("m[0][0]", "-- •− •••"), nullptr},
        {"digits differ", set("d[0][0]", "code 12 and 43"), "d[0][0] shows the digits \"1243\""},
        {"digits regrouped", set("d[0][0]", "code 1234"), nullptr},
        {"unknown font", [](Table& t) { t.mainFont = 7; }, "mainFont 7 names no font"},
        {"order", [](Table& t) { std::swap(t.order[0], t.order[1]); }, "b[0][0] is out of order"},
        {"duplicate", [](Table& t) { t.order.push_back("a[0]"); }, "duplicate entry a[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one change does not carry over into the next.
        Table t = *base;
        c.change(t);
        auto problems = check_table(t, *form, c.against_reference ? &*base : nullptr);
        if (!c.problem) {
            EXPECT_EQ(joined(problems), "");
            continue;
        }
        // Exactly one problem is wanted, so a fault that sets off a second message fails too. It
        // must be an assertion, because problems[0] is read next.
        ASSERT_EQ(problems.size(), 1u) << joined(problems);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
}

TEST(TextKey, ParseAndMakeKeys) {
    struct Case {
        const char* key;
        bool ok;
        const char* array;
        int i, k;
    };
    // A key is a name that does not start with a digit, followed by one or two bracketed indices
    // with nothing after them. Signs, spaces and an index as long as 99999999 are refused. With a
    // single index, k comes back as -1.
    const std::vector<Case> cases = {
        {"ask_text[0][12]", true, "ask_text", 0, 12},
        {"pp_text[0]", true, "pp_text", 0, -1},
        {"tch_text2[0][1]", true, "tch_text2", 0, 1},
        {"_x[3][174]", true, "_x", 3, 174},
        {"ask_text", false, "", 0, 0},
        {"ask_text[]", false, "", 0, 0},
        {"ask_text[0][1][2]", false, "", 0, 0},
        {"ask_text[-1]", false, "", 0, 0},
        {"ask_text[0]x", false, "", 0, 0},
        {"1ask[0]", false, "", 0, 0},
        {"ask[0 ]", false, "", 0, 0},
        {"ask[99999999]", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string array;
        // -7 is neither an index nor the -1 that stands for "no second index", so an output the
        // parser forgot to set is noticed.
        int i = -7, k = -7;
        ASSERT_EQ(ond::text::parse_key(c.key, &array, &i, &k), c.ok);
        // For a refused key the outputs are not looked at; the array and indices in those rows are
        // only filler.
        if (!c.ok) continue;
        EXPECT_EQ(array, c.array);
        EXPECT_EQ(i, c.i);
        EXPECT_EQ(k, c.k);
        // Round trip: make_key must rebuild the same spelling, which includes leaving out the
        // second bracket when k is -1, as for pp_text[0].
        EXPECT_EQ(ond::text::make_key(array, i, k), c.key);
    }
}
