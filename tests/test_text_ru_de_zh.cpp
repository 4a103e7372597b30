// Russian, German and Chinese in the running game: a first start on a Russian
// or German system, Chinese picked in the language panel, every text drawn by
// the language's font, and screenshots of the menu, a long dialog, the
// inventory and the settings panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/ctr.h"
#include "platform/fonts.h"
#include "tests/harness.h"
#include "tests/text_tables.h"
#include "text/txt.h"
#include "ui/language_panel.h"
#include "ui/settings.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

// Every entry the text holder shows is the one of `code`'s table.
void expect_holds_table(const std::string& code) {
    auto table = texttest::table_at("text/" + code + ".txt");
    ASSERT_TRUE(table);
    EXPECT_EQ(TXT().mainFont, table->mainFont);
    EXPECT_FALSE(TXT().fell_back);
    int differing = 0;
    for (const std::string& key : table->order) {
        std::string array;
        int i = 0, k = 0;
        ASSERT_TRUE(text::parse_key(key, &array, &i, &k));
        if (TXT().get(array, k < 0 ? 0 : k) != text::text_of(*table, key) && ++differing < 5)
            ADD_FAILURE() << key << " shows \"" << TXT().get(array, k < 0 ? 0 : k) << "\"";
    }
    EXPECT_EQ(differing, 0);
}

void go(Game& g, const std::string& room) {
    CTR().Show_PP = 3;  // keep the privacy prompt away
    ondtest::rooms::go(g, room);
}

template <class T>
T* button_of(Game& g, int type) {
    T* r = nullptr;
    g.e().with<T>([&](T& b) {
        if (b.type == type) r = &b;
    });
    return r;
}

// Through the settings panel's language row to language `lan`.
void pick_language(Game& g, int lan) {
    open_settings_panel();
    g.frames(21);
    auto* row = button_of<obj_menu_settingsButton>(g, 3);
    ASSERT_NE(row, nullptr);
    g.tap(row->x, row->y);
    g.frames(25);
    auto* b = button_of<obj_menu_settingsButton_language>(g, lan);
    ASSERT_NE(b, nullptr);
    g.tap(b->x, b->y);
    ASSERT_TRUE(g.run_until([&] { return !g.e().exists<obj_backSettings_language>(); }, 40));
    ASSERT_EQ(TXT().lan, lan);
}

std::string shot_dir() {
    const char* env = std::getenv("ONDREL_SHOT_DIR");
    std::string d = env && *env ? env : ondtest::temp_dir("ru-de-zh-shots");
    std::filesystem::create_directories(d);
    return d;
}

}  // namespace

TEST(RuDeZhTables, FirstStartTakesRussianOrGermanFromTheSystem) {
    struct Case {
        const char* system;
        int lan;
        const char* code;
    };
    for (const Case& c : {Case{"ru", 0, "ru"}, Case{"de", 2, "de"}, Case{"zh", 1, "en"}, Case{"fr", 1, "en"}}) {
        SCOPED_TRACE(c.system);
        Boot b;
        b.system_lang = c.system;
        b.draw = false;
        Game g(b);
        EXPECT_EQ(TXT().lan, c.lan);
        expect_holds_table(c.code);
    }
}

// Chinese comes only from the panel; any table loaded after it replaces every
// text and the font again.
TEST(RuDeZhTables, ChineseFromThePanelAndBackToRussian) {
    Boot b;
    b.system_lang = "ru";
    b.draw = false;
    Game g(b);
    go(g, "rm_mainMenu");
    pick_language(g, 8);
    expect_holds_table("zh");
    EXPECT_EQ(TXT().mainFont, 8);
    // No tofu: the font draws the table and the texts it draws beside it.
    for (const auto& [array, entries] : TXT().arrays)
        for (size_t k = 0; k < entries.size(); ++k)
            EXPECT_TRUE(fonts::covers(8, entries[k])) << array << "[0][" << k << "]";
    EXPECT_TRUE(fonts::covers(8, TXT().gdr_text));
    EXPECT_TRUE(fonts::covers(8, TXT().feedbackStr));
    EXPECT_TRUE(fonts::covers(8, TXT().setting_language[8]));
    EXPECT_TRUE(fonts::covers(8, "Загрузка: 42%"));

    pick_language(g, 0);
    expect_holds_table("ru");
    pick_language(g, 2);
    expect_holds_table("de");
}

// Each of the three languages on the main menu and on the settings panel
// inside a level (the dialog and inventory shots are the table tests' own).
TEST(RuDeZhTables, ScreensInEachLanguage) {
    const std::string dir = shot_dir();
    for (auto [lan, code] : {std::pair{0, "ru"}, std::pair{2, "de"}, std::pair{8, "zh"}}) {
        SCOPED_TRACE(code);
        Game g;
        go(g, "rm_mainMenu");
        TXT().lan = lan;
        TXT().user_event(0);
        g.frames(160);  // the menu has come in
        EXPECT_TRUE(g.screenshot(dir + "/menu-" + code + ".png"));

        go(g, "rm_ch1_3");
        g.frames(5);
        open_settings_panel();
        g.frames(25);
        EXPECT_TRUE(g.screenshot(dir + "/settings-" + code + ".png"));
    }
}
