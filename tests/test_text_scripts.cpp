// The tables of the scripts that break between characters (Hindi, Japanese,
// Thai, Korean): every character in its font, lines that never open with a
// mark torn from its letter, and the screens that show them.
#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/asker.h"
#include "core/ctr.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/fonts.h"
#include "tests/harness.h"
#include "text/table.h"
#include "text/txt.h"
#include "ui/inventory_window.h"
#include "ui/items.h"
#include "ui/level_chooser.h"

using namespace ond;
using ondtest::Game;
using ondtest::rooms::go;

namespace {

struct Script {
  const char* code;
  int lan;
  int font;
};
const Script kScripts[] = {{"hi", 9, 0}, {"ja", 10, 1}, {"th", 11, 9}, {"ko", 12, 2}};

text::Table table_of(const char* code) {
  std::string err;
  auto t = text::load_table(options().text_dir + "/" + code + ".txt", &err);
  EXPECT_TRUE(t) << err;
  return t ? *t : text::Table{};
}

void load_language(int lan) {
  TXT().lan = lan;
  TXT().user_event(0);
}

// A letter's sign (vowel sign, virama, nukta, tone mark) or a joiner.
bool is_mark(UChar32 c) {
  const int8_t t = u_charType(c);
  return t == U_NON_SPACING_MARK || t == U_COMBINING_SPACING_MARK || t == U_ENCLOSING_MARK ||
         c == 0x200C || c == 0x200D || c == 0x25CC;
}

std::vector<UChar32> code_points(const std::string& s) {
  std::vector<UChar32> out;
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const int32_t n = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    U8_NEXT(p, i, n, c);
    out.push_back(c);
  }
  return out;
}

}  // namespace

TEST(ScriptTables, EveryCharacterIsInTheTablesFont) {
  Game g;
  for (const Script& s : kScripts) {
    SCOPED_TRACE(s.code);
    const text::Table t = table_of(s.code);
    EXPECT_EQ(t.mainFont, s.font);
    for (const std::string& key : t.order) {
      const std::string& v = text::text_of(t, key);
      std::string missing;
      for (UChar32 cp : code_points(v)) {
        char buf[8] = {};
        int32_t len = 0;
        U8_APPEND_UNSAFE(buf, len, cp);
        if (cp != '\n' && !fonts::covers(s.font, std::string(buf, len))) {
          std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(cp));
          missing += std::string(" U+") + buf;
        }
      }
      EXPECT_EQ(missing, "") << key;
    }
    // Texts no table holds, drawn in the table's font all the same: the
    // language's own name and the jigsaw's loading label.
    load_language(s.lan);
    EXPECT_TRUE(fonts::covers(s.font, TXT().setting_language[s.lan])) << TXT().setting_language[s.lan];
    EXPECT_TRUE(fonts::covers(s.font, "Загрузка: 100%"));
  }
}

// Every long text, wrapped at the dialog's width and at a narrow one: no
// line opens with a sign that belongs to the letter before it, and no line
// but a one-cluster line is wider than the width.
TEST(ScriptTables, LinesBreakBetweenClustersAndFit) {
  Game g;
  go(g, "rm_ch1_3");
  for (const Script& s : kScripts) {
    SCOPED_TRACE(s.code);
    load_language(s.lan);
    ASSERT_EQ(TXT().mainFont, s.font);
    gfx::set_font(s.font);
    const text::Table t = table_of(s.code);
    for (const std::string& key : t.order) {
      const std::string& v = text::text_of(t, key);
      if (v.size() < 40) continue;
      for (double w : {909.0, 300.0}) {
        const std::vector<std::string> lines = wrap_type(v, w);
        if (gfx::string_width(v) > w) EXPECT_GT(lines.size(), 1u) << key;
        for (const std::string& line : lines) {
          if (line.empty()) continue;
          EXPECT_FALSE(is_mark(code_points(line).front())) << key << " at " << w << ": " << line;
          if (code_points(line).size() > 3)
            EXPECT_LE(gfx::string_width(line), w + 80) << key << ": " << line;
        }
      }
    }
  }
}

// Pictures of a long message, the inventory window and the story page in
// each script, for the eye (shots/script-*.png).
TEST(ScriptTables, DialogInventoryAndStoryPageScreenshots) {
  std::filesystem::create_directories("shots");
  Game g;
  ctr& c = CTR();
  for (const Script& s : kScripts) {
    SCOPED_TRACE(s.code);
    const std::string base = std::string("shots/script-") + s.code;
    load_language(s.lan);
    go(g, "rm_ch1_3");
    create_asker(62);
    g.frames(14);
    ASSERT_TRUE(g.screenshot(base + "-dialog.png"));

    c.currentGlava = 0;
    c.currentLevel = 1;
    go(g, "rm_ch2_2");
    inventory_reset(c);
    const int ids[] = {25, 37, 47, 9};
    for (int k = 0; k < 4; ++k) {
      const ItemInfo* info = item_info(ids[k]);
      ASSERT_NE(info, nullptr);
      c.cell_index[0][k] = ids[k];
      c.cell_sprite[0][k] = info->sprite >= 0 ? info->sprite : gfx::sprite_find(info->sprite_name);
      c.cell_hipe[0][k] = info->size;
    }
    c.clickable_layer = kInventoryLayer;
    g.e().instance_create(0, 0, 0, "obj_UI_inventory");
    g.frames(14);
    auto* w = g.e().find<obj_UI_inventory>();
    ASSERT_NE(w, nullptr);
    w->show_type = 0;
    w->show_cell = 0;
    g.frames(2);
    ASSERT_TRUE(g.screenshot(base + "-inventory.png"));

    for (int level : {0, 3}) {
      c.currentLevel = level;
      go(g, "rm_StoryPage");
      auto* page = g.e().find<obj_storypage>();
      ASSERT_NE(page, nullptr);
      page->t_count = story_text_length(level);
      g.frames(30);
      ASSERT_TRUE(g.screenshot(base + "-story" + std::to_string(level) + ".png"));
    }
  }
}
