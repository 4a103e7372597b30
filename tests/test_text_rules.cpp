// Every language's table against its rules (text/rules.json) and the texts
// it must show word for word (text/golden/<code>.txt), and the checker itself
// on small broken copies of the English table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "tests/text_tables.h"
#include "text/table_rules.h"

using ond::text::check_language;
using ond::text::Finding;
using ond::text::Form;
using ond::text::Level;
using ond::text::Rules;
using ond::text::Table;
using texttest::common_form;
using texttest::english;
using texttest::rules;
using texttest::source_path;
using texttest::table_at;

namespace {

// A language without a golden file is normal, so its absence gives nullopt rather than a failure.
// The caller turns that into a null pointer for the checker.
std::optional<Table> golden_for(const std::string& code) {
    std::string path = "text/golden/" + code + ".txt";
    if (!std::filesystem::exists(source_path(path))) return std::nullopt;
    return table_at(path);
}

bool real_fonts(int font, const std::string& s) { return ond::fonts::covers(font, s); }

// Level S counts as a warning and each other level as an error. Every message ends in a newline,
// so an empty result means no finding of that sort, and the tests compare against "" so that a
// failure prints the messages themselves.
std::string listed(const std::vector<Finding>& findings, bool errors) {
    std::string out;
    for (const Finding& f : findings)
        if ((f.level != Level::S) == errors) out += f.message + "\n";
    return out;
}

// The table codes present beside the English one.
std::vector<std::string> table_codes() {
    std::vector<std::string> codes;
    // The iterator does not descend, so the tables in text/golden are not taken for languages.
    // form.txt shares the extension but is no language's table.
    for (const auto& file : std::filesystem::directory_iterator(source_path("text"))) {
        std::string name = file.path().filename().string();
        if (file.path().extension() == ".txt" && name != "form.txt") codes.push_back(file.path().stem().string());
    }
    // Directory order is unspecified; sorting keeps the order of the traces and warnings the same
    // from run to run.
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The fonts are set up once, before the first test of the suite, because these tests measure
// widths or ask which characters a font draws. The TextRulesData and TextRulesFile tests need no
// font and stay outside this fixture.
class TextRules : public ::testing::Test {
 protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ond::fonts::init()); }
};

}  // namespace

// ---------------------------------------------------------------- the tables

TEST_F(TextRules, EveryTableKeepsItsLanguageRules) {
    std::vector<std::string> codes = table_codes();
    // Without this an empty listing would pass, as the loop below would have nothing to check.
    ASSERT_NE(std::find(codes.begin(), codes.end(), "en"), codes.end());
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        auto table = table_at("text/" + code + ".txt");
        ASSERT_TRUE(table);
        auto golden = golden_for(code);
        // The golden table goes in as a pointer into the local optional, or as null where the
        // language has none, so `golden` must outlive the call.
        auto findings = check_language(code, *table, common_form(), english(), rules(),
                                       golden ? &*golden : nullptr, real_fonts);
        EXPECT_EQ(listed(findings, true), "");
        // Warnings are printed line by line with their language and do not fail the test.
        std::istringstream warnings(listed(findings, false));
        for (std::string line; std::getline(warnings, line);) std::cout << "[ warning  ] " << code << ": " << line << "\n";
    }
}

TEST_F(TextRules, EveryLanguageTheGameOffersHasRules) {
    // The text holder's thirteen codes; a table written later finds its rules waiting.
    for (const char* code : {"ru", "en", "de", "it", "es", "id", "fr", "pt", "zh", "hi", "ja", "th", "ko"}) {
        SCOPED_TRACE(code);
        // This must stop the test before the lookup below: [] with an absent key is undefined on a
        // const JSON object and inserts a null on a mutable one.
        ASSERT_TRUE(rules().languages.contains(code));
        const auto& sec = rules().languages[code];
        EXPECT_TRUE(sec.contains("mainFont") && sec.contains("morse") && sec.contains("hints") &&
                    sec.contains("breaks"));
    }
}

// The back-to-menu row wraps at the width of the reset row: one line where
// the language's words are narrower, two where they are wider.
TEST_F(TextRules, BackToMenuRowTakesTheStatedLines) {
    for (const std::string& code : table_codes()) {
        // A table whose code has no rules section gets an empty object here and is skipped by the
        // next line, as is a language that states no line count.
        const auto& sec = rules().languages.value(code, nlohmann::json::object());
        if (!sec.contains("back_row_lines")) continue;
        SCOPED_TRACE(code);
        auto table = table_at("text/" + code + ".txt");
        ASSERT_TRUE(table);
        int w8 = ond::fonts::text_width(table->mainFont, ond::text::text_of(*table, "setting_word[0][8]"));
        int w6 = ond::fonts::text_width(table->mainFont, ond::text::text_of(*table, "setting_word[0][6]"));
        // Languages numbered 8 and up count as breaking between characters, the others between
        // words. A section without "lan" is treated as number 1, so by words.
        bool by_chars = sec.value("lan", 1) >= 8;
        // The two ways of breaking differ only at equal widths. With both texts 500 wide, a
        // language that breaks by words keeps one line, while one that breaks by characters
        // already needs two.
        bool one_line = by_chars ? w8 < w6 : w8 <= w6;
        EXPECT_EQ(one_line ? 1 : 2, sec["back_row_lines"].get<int>()) << w8 << " against " << w6;
    }
}

// ---------------------------------------------------------------- puzzle data

TEST(TextRulesData, MorseGroupsAndBothForms) {
    // The same rules data yields both forms. The first must match the English entry exactly, so a
    // change to the Morse data has to be made in the table as well.
    std::string first = ond::text::render_morse(rules(), false);
    std::string second = ond::text::render_morse(rules(), true);
    EXPECT_EQ(first, ond::text::text_of(english(), "ask_text[0][95]"));
    EXPECT_EQ(second,
              "−•−• --- -- • --•− ••− •• −•−• −•− -- --- ••− ••• • ••• − --- •--• − •••• • • •−•• • •••− •− − --- "
              "•−• •-- •• •−•• •−•• − •− −•− • −•-- --- ••− ••− •--• •--• •− ••• ••• •-- --- •−• −•• −•••• ----• "
              "•---- •••• ••− •−• •−• −•-- −•-- --- ••− •−• ••−• •−• •• • −• −••");

    // The bullet and the minus sign take several bytes in UTF-8, so the texts are decoded first
    // and the figures below count characters, not bytes.
    auto count = [](const std::u32string& s, char32_t c) { return std::count(s.begin(), s.end(), c); };
    std::u32string f = ond::text::decode_utf8(first), s = ond::text::decode_utf8(second);
    EXPECT_EQ(f.size(), 290u);
    EXPECT_EQ(s.size(), 262u);
    EXPECT_EQ(count(f, U'•'), 104);
    EXPECT_EQ(count(f, U'−'), 91);
    // The second form keeps every bullet but writes dashes two ways: a lone dash stays a minus
    // sign, a run of two or more becomes hyphens. Its 40 minus signs and 51 hyphens make up the 91
    // dashes of the first form.
    EXPECT_EQ(count(s, U'•'), 104);
    EXPECT_EQ(count(s, U'−'), 40);
    EXPECT_EQ(count(s, U'-'), 51);
    // One blank between each two of the 68 groups gives 67. With 104 bullets, 40 minus signs and
    // 51 hyphens that is all 262 characters, so the second form does not mark where words end.
    EXPECT_EQ(count(s, U' '), 67);
    EXPECT_EQ(ond::text::morse_groups(first).size(), 68u);
    EXPECT_EQ(ond::text::morse_words(first).size(), 15u);
    EXPECT_EQ(second.find("  "), std::string::npos);
    // Every group has one to six signs; dash runs are 1 to 4 long.
    for (const std::string& g : ond::text::morse_groups(first)) {
        std::u32string u = ond::text::decode_utf8(g);
        EXPECT_GE(u.size(), 1u);
        EXPECT_LE(u.size(), 6u);
        EXPECT_EQ(u.find(U"−−−−−"), std::u32string::npos) << g;
    }
}

// Tries all thousand codes against the rows of the clue sheet and expects a single one to remain,
// the combination in the puzzle data. A row changed so that it admits a second code, or none,
// fails here.
TEST(TextRulesData, RingLockSheetAdmitsOnlyTheLocksCombination) {
    const auto& rows = rules().common["ring_lock"]["rows"];
    ASSERT_EQ(rows.size(), 5u);
    std::vector<std::string> fits;
    for (int n = 0; n < 1000; ++n) {
        char code[4];
        // The padding keeps leading zeros, so 7 is tried as "007". Three digits and the terminator
        // fill the buffer exactly.
        std::snprintf(code, sizeof code, "%03d", n);
        bool ok = true;
        for (const auto& row : rows) {
            std::string digits = row[0].get<std::string>();
            int right = 0, placed = 0;
            for (int i = 0; i < 3; ++i) {
                // `right` counts clue digits found anywhere in the code, `placed` those in their
                // own position, so a placed digit counts in both. Clue 724 against code 047 gives
                // right 2 and placed 0. A digit standing twice in the clue is counted twice, even
                // if the code holds it once.
                right += std::string(code).find(digits[i]) != std::string::npos;
                placed += digits[i] == code[i];
            }
            // Both counts must match the row exactly; a code with more right digits than stated is
            // ruled out too.
            ok = ok && right == row[1].get<int>() && placed == row[2].get<int>();
        }
        if (ok) fits.push_back(code);
    }
    std::ifstream in(source_path("data/puzzles.json"));
    // With exceptions off, a missing or malformed file gives a discarded value, which the next
    // check reports as an ordinary failure.
    auto puzzles = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(puzzles.is_object());
    // The default "?" can equal no three-digit code, so a missing entry fails the comparison.
    EXPECT_EQ(fits, std::vector<std::string>{puzzles.value("ring_lock", std::string("?"))});
}

// ---------------------------------------------------------------- the checker

namespace {

// The rules with English's section changed.
Rules rules_with(const std::function<void(nlohmann::json&)>& change) {
    // Works on a copy, so the rules the other tests share stay as loaded. Only a check run under
    // the code "en" sees the change.
    Rules r = rules();
    change(r.languages["en"]);
    return r;
}

}  // namespace

TEST_F(TextRules, ReportsEachKindOfFaultInABrokenCopy) {
    const Table& en = english();
    auto golden = golden_for("en");
    ASSERT_TRUE(golden);
    // The unchanged table must be free of errors first; otherwise an error found below could not
    // be put down to the change a case makes.
    ASSERT_EQ(listed(check_language("en", en, common_form(), en, rules(), &*golden, real_fonts), true), "");

    // Builds a change that sets one entry. A new key must also join `order`, which lists the
    // table's keys beside the `entries` map; the missing-key case removes from both for the same
    // reason.
    auto set = [](const char* key, std::string text) {
        return [key, text](Table& t) {
            if (!t.entries.count(key)) t.order.push_back(key);
            t.entries[key] = text;
        };
    };
    auto same = [](nlohmann::json&) {};
    struct Case {
        const char* name;
        std::function<void(Table&)> change;
        std::function<void(nlohmann::json&)> rule_change;
        // A part of the expected message, looked for together with the level below. Cases that
        // name no level expect H.
        const char* finding;  // nullptr: no error at all
        Level level = Level::H;
    };
    const std::string recipe = ond::text::text_of(en, "ask_text[0][154]");
    // The ring sheet case cuts the real sheet apart, so its other rows stay valid. It skips 12
    // characters, the length of " - one digit", and puts the row back without its dash; both texts
    // must be present in the sheet.
    const std::string sheet = ond::text::text_of(en, "ask_text[0][153]");
    const std::vector<Case> cases = {
        {"missing key", [](Table& t) { t.entries.erase("ask_text[0][23]"); std::erase(t.order, "ask_text[0][23]"); },
         same, "missing entry ask_text[0][23]"},
        {"extra key", set("ask_text[0][135]", ""), same, "extra entry ask_text[0][135]"},
        {"wrong digit", set("ask_text[0][60]", "Someone scratched numbers into the wall: 5927."), same,
         "ask_text[0][60] must show \"5926\""},
        {"digit lost", set("note_text[0][0]", "Hello diary! I am nine."), same, "note_text[0][0] shows the digits \"\""},
        {"typographic quote", set("inv_desc[0][2]", "Grey \u201Cduct\u201D tape."), same, "inv_desc[0][2] holds U+201C"},
        {"stray straight quote", set("ask_text[0][1]", "\"Locked.\""), same,
         "ask_text[0][1] holds 2 double quotes, it must hold 0"},
        {"line breaks", set("story1[0][3]", "One.\nTwo.\nThree."), same,
         "story1[0][3] has 2 line breaks, the language wants 1"},
        {"hint label", set("ask_text[0][68]", "Tip: press the switches in order."), same,
         "ask_text[0][68] must begin with the hint label \"Hint:\""},
        {"hint label elsewhere", set("ask_text[0][23]", "Hint: the door is closed."), same,
         "1 entries that are no hints begin with a hint label"},
        {"blank after the label", set("ask_text[0][68]", "Hint:press the switches in order."), same,
         "a blank must follow the hint label"},
        {"morse form", set("ask_text[0][95]", ond::text::render_morse(rules(), true)), same,
         "is not the first form of the Morse line"},
        {"font", [](Table& t) { t.mainFont = 8; }, same, "mainFont is 8, the language's font is 5"},
        {"stated text", set("menu_word[0][0]", "Go on"), same, "menu_word[0][0] must read \"Continue\""},
        {"recipe notes out of order", set("ask_text[0][154]", "Mix.\n** One. * Two. *** Three."), same,
         "must mark its three notes *, ** and *** in that order"},
        {"recipe note not on its line", set("ask_text[0][154]", "Mix. * One.\n** Two. *** Three."), same,
         "ask_text[0][154]: line 2 must begin with *"},
        {"ring sheet row", set("ask_text[0][153]", sheet.substr(0, sheet.find("7 2 4")) + "7 2 4 one digit" +
                                                       sheet.substr(sheet.find(" - one digit") + 12)),
         same, "ask_text[0][153]: line 2 must begin with \"7 2 4 - \""},
        {"thousands", set("share_text[0][0]", "Only people with an iq above 1,40 can solve this, 1 400 of them."),
         same, "share_text[0][0] groups a number by thousands: \"1 400\""},
        {"outside the repertoire", set("inv_desc[0][2]", "Серая изолента."), same,
         "inv_desc[0][2] holds U+0421", Level::R},
        {"bullet outside the Morse line", set("inv_desc[0][2]", "Grey tape \u2022 strong."), same,
         "inv_desc[0][2] holds U+2022", Level::R},
        {"checked by eye, the font draws it", set("inv_desc[0][2]", "Grey tape, ы."),
         [](nlohmann::json& s) { s["checked_by_eye"] = {{"inv_desc[0][2]", "ы"}}; }, nullptr},
        {"same as", set("inv_desc[0][52]", "A note."), same, "inv_desc[0][52] must equal inv_name[0][52]"},
        {"contains", set("inv_desc[0][12]", "EXP DATE 20.04.2020"), same,
         "inv_desc[0][12] must hold \"20/04/2020\""},
        {"hints a label opens", set("ask_text[0][69]", "Tip: each symbol stands for a number."),
         [](nlohmann::json& s) {
             // The change turns one of the 45 "Hint:" entries into a "Tip:" one, leaving 44. The
             // stated 0 for "Tip:" no longer holds either, but the case looks for the first count
             // alone.
             s["hints"] = {{{"labels", {"Hint:", "Tip:"}}, {"counts", {{"Hint:", 45}, {"Tip:", 0}}}}};
         }, "44 hints open with \"Hint:\", the language states 45"},
        {"digit total", [](Table&) {}, [](nlohmann::json& s) { s["digit_total"] = 124; },
         "the table holds 125 digits, the language states 124"},
        {"places", [](Table&) {}, [](nlohmann::json& s) {
             // The table is left as it is: ask_text[0][22] already holds a z, and this rule allows
             // the letter in share_text[0][0] alone.
             s["places"] = {{{"name", "the letter z"}, {"chars", "z"}, {"keys", {"share_text[0][0]"}}}};
         }, "ask_text[0][22] holds the letter z, which stand only in listed entries"},
        {"sign without its letter", set("inv_desc[0][2]", "Grey tape, it's strong ' and grey."),
         [](nlohmann::json& s) {
             // The apostrophe in "it's" passes, standing between t and s. The second one has
             // blanks on both sides, and the message quotes it with those neighbours.
             s["signs"] = {{{"name", "the apostrophe"}, {"chars", "'"}, {"follows", "abcdefghijklmnopqrstuvwxyz"},
                            {"precedes", "stv"}}};
         }, "inv_desc[0][2] holds the apostrophe out of place: \" ' \""},
        {"sign through a joining mark", set("inv_desc[0][2]", "Grey tape, it.'s strong."),
         [](nlohmann::json& s) {
             // The sign follows a full stop here, but "through" lets the check look past it to the
             // t. As the case expects no error at all, the apostrophes in the rest of the table
             // must satisfy the rule too.
             s["signs"] = {{{"name", "the apostrophe"}, {"chars", "'"}, {"follows", "abcdefghijklmnopqrstuvwxyzI"},
                            {"through", "."}}};
         }, nullptr},
        {"forbidden text", [](Table&) {}, [](nlohmann::json& s) {
             s["forbid"] = {{{"texts", {" ..."}}, {"except", {"ask_text[0][5]"}}}};
         }, "ask_text[0][42] holds \" ...\""},
        {"must hold", [](Table&) {}, [](nlohmann::json& s) {
             s["must_hold"] = {{{"name", "a Q"}, {"chars", "Q"}, {"except", {"ask_text[0][95]"}}}};
         }, "menu_word[0][0] holds none of a Q"},
        {"statistics warn only", [](Table&) {}, [](nlohmann::json& s) {
             // Both figures are far from the table's own on purpose. A missed figure gives level
             // S, and the end of the loop also checks that no error comes with it.
             s["stats"] = {{{"name", "code points"}, {"value", 5}}, {{"name", "length"}, {"ratio", 2.0}}};
         }, "code points: ", Level::S},
        {"counted words warn only", [](Table&) {}, [](nlohmann::json& s) {
             s["stats"] = {{{"name", "the label"}, {"texts", {"Hint:"}}, {"value", 20}}};
         }, "the label: 45 against about 20", Level::S},
        {"a blank at an end warns", set("ask_text[0][1]", "Locked. I need a key. "), same,
         "ask_text[0][1] begins or ends with a blank", Level::S},
        {"blank ends as an error", set("ask_text[0][1]", "Locked. I need a key. "),
         [](nlohmann::json& s) { s["blank_ends"] = "H"; }, "ask_text[0][1] begins or ends with a blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so changes do not add up. The checker still gets the
        // untouched `en` as the English table to compare with.
        Table t = en;
        c.change(t);
        Rules r = rules_with(c.rule_change);
        auto findings = check_language("en", t, common_form(), en, r, &*golden, real_fonts);
        // Must come before the search below, which cannot take a null text.
        if (!c.finding) {
            EXPECT_EQ(listed(findings, true), "");
            continue;
        }
        bool found = false;
        // One change may break several rules, so other findings are allowed beside the wanted one.
        // The level must match too: the same blank at an end is S by default and H once
        // "blank_ends" says so.
        for (const Finding& f : findings) found = found || (f.level == c.level && f.message.find(c.finding) != std::string::npos);
        EXPECT_TRUE(found) << "want: " << c.finding << "\nerrors:\n"
                           << listed(findings, true) << "warnings:\n"
                           << listed(findings, false);
        if (c.level == Level::S) {
            EXPECT_EQ(listed(findings, true), "") << "a figure of the wording is no error";
        }
    }
}

// A translated table keeps the English text only where its language says so.
TEST_F(TextRules, EntriesEqualToEnglishOnlyWhereListed) {
    // Two entries are set against the list: menu_word[0][0] is listed as equal but differs,
    // menu_word[0][1] equals the English but is not listed. All the others are both listed and
    // equal, so exactly two errors must come out, one for each direction of the rule.
    Table t = english();
    t.entries["menu_word[0][0]"] = "Weiter";
    Rules r = rules();
    nlohmann::json listed_keys = nlohmann::json::array();
    for (const auto& fe : common_form().entries)
        if (fe.key != "menu_word[0][1]") listed_keys.push_back(fe.key);
    // The copied section goes under a code other than "en", so that the table is checked as a
    // translation and its other rules still fit the English wording.
    r.languages["xx"] = r.languages["en"];
    r.languages["xx"]["equal_to_en"] = listed_keys;
    auto findings = check_language("xx", t, common_form(), english(), r, nullptr, real_fonts);
    EXPECT_EQ(listed(findings, true),
              "menu_word[0][0] must be the English text \"Continue\"\n"
              "menu_word[0][1] keeps the English text \"Select level\"\n");
}

TEST_F(TextRules, CheckedByEyeNeedsTheFontToDrawIt) {
    Table t = english();
    t.entries["inv_desc[0][2]"] = "Grey tape, \u4E00.";
    Rules r = rules_with([](nlohmann::json& s) { s["checked_by_eye"] = {{"inv_desc[0][2]", "\u4E00"}}; });
    // Refuses every text, so that listing the character in "checked_by_eye" is not enough. The
    // case with the real fonts above shows the same exemption accepted when the font has the
    // character.
    auto none = [](int, const std::string&) { return false; };
    auto findings = check_language("en", t, common_form(), english(), r, nullptr, none);
    std::string errors = listed(findings, true);
    // Searches for the one message instead of comparing the whole list, since a font that draws
    // nothing may give rise to other errors.
    EXPECT_NE(errors.find("inv_desc[0][2] holds U+4E00 \"\u4E00\", outside the language's characters (checked by eye, "
                          "but the font cannot draw it)"),
              std::string::npos)
        << errors;
}

// A misspelt field must be refused, not passed over, or its rule would silently go unchecked:
// "mainfont" differs from the real name by one capital. The message has to name the section and,
// for nested rules, the field they stand in.
TEST(TextRulesFile, MistakesInTheRulesAreErrors) {
    struct Case {
        const char* content;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"[1, 2]", "not a JSON object"},
        {"{\"xx\": {\"mainfont\": 5}}", "xx: unknown field \"mainfont\""},
        {"{\"xx\": {\"allow_ranges\": [\"z-a\"]}}", "xx: bad range \"z-a\""},
        {"{\"xx\": {\"places\": [{\"key\": [\"a[0]\"]}]}}", "xx: places: unknown field \"key\""},
        {"{\"xx\": {\"must_hold\": [{\"ranges\": [\"U+GG\"]}]}}", "xx: must_hold: bad range"},
        {"{\"common\": {\"morse_words\": []}}", "common: unknown field \"morse_words\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        std::string error;
        EXPECT_FALSE(ond::text::parse_rules(c.content, "r.json", &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string error;
    // The three accepted spellings of a range: two characters, two code points in U+ form, and a
    // single character.
    auto ok = ond::text::parse_rules("{\"xx\": {\"allow_ranges\": [\"a-z\", \"U+0E01-U+0E4C\", \"ß\"]}}", "r.json",
                                     &error);
    EXPECT_TRUE(ok) << error;
}

TEST(TextRulesFile, KeyRangesExpand) {
    using V = std::vector<std::string>;
    // Both ends of a range are included, and a key without a range passes through unchanged. A
    // backward key range expands to nothing, whereas a backward character range such as "z-a" is
    // an error.
    EXPECT_EQ(ond::text::expand_keys({"ask_text[0][68..70]", "pp_text[0]", "a[0][5..4]"}),
              (V{"ask_text[0][68]", "ask_text[0][69]", "ask_text[0][70]", "pp_text[0]"}));
}
