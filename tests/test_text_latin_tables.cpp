// The tables of the Latin and Cyrillic font (Russian, German, Italian,
// Spanish, Indonesian, French, Portuguese) in the
// running game: every character drawn by the main font, every long text
// wrapped inside its box, every tutorial caption inside the view, and
// screenshots of a long dialog and the inventory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/asker.h"
#include "core/ctr.h"
#include "platform/draw.h"
#include "platform/fonts.h"
#include "tests/harness.h"
#include "text/txt.h"
#include "ui/inventory_window.h"
#include "ui/items.h"

using namespace ond;
using ondtest::Game;

namespace {

struct Lang {
  int lan;
  const char* code;
};
const Lang kLangs[] = {{0, "ru"}, {2, "de"}, {3, "it"}, {4, "es"}, {5, "id"}, {6, "fr"}, {7, "pt"}};

void load(int lan) {
  TXT().lan = lan;
  TXT().user_event(0);
  ASSERT_EQ(TXT().loaded_lan, lan);
  ASSERT_FALSE(TXT().fell_back) << "the language's own table";
}

// The wrap width each long array is drawn with (the widest of its readers).
struct Wrap {
  const char* array;
  int width;
};
const Wrap kWraps[] = {
    {"txtLevelDesc", 1364}, {"story1", 1242}, {"note_text", 1100}, {"inv_desc", 758},
    {"ask_text", 909},      {"tch_text", 1364}, {"thanks_text", 1200}, {"reward_text", 621},
    {"asker_word", 909},    {"pp_text", 1000},
};

std::string shot_dir() {
  const char* env = std::getenv("ONDREL_SHOT_DIR");
  std::string d = env && *env ? env : ondtest::temp_dir("latin-shots");
  std::filesystem::create_directories(d);
  return d;
}

}  // namespace

TEST(LatinTables, EveryTextIsDrawnByTheFontAndWrapsInsideItsBox) {
  Game g;
  for (const Lang& l : kLangs) {
    SCOPED_TRACE(l.code);
    load(l.lan);
    const int font = TXT().mainFont;
    EXPECT_EQ(font, 5);
    for (const auto& [array, entries] : TXT().arrays)
      for (size_t k = 0; k < entries.size(); ++k)
        EXPECT_TRUE(fonts::covers(font, entries[k])) << array << "[0][" << k << "]";
    gfx::set_font(font);
    for (const Wrap& w : kWraps) {
      const auto& entries = TXT().arrays[w.array];
      for (size_t k = 0; k < entries.size(); ++k) {
        // The clue sheet and the recipe are drawn in a wider box.
        int width = w.width;
        if (std::string(w.array) == "ask_text" && (k == 153 || k == 154)) width = 1060;
        for (const std::string& line : wrap_type(entries[k], width))
          EXPECT_LE(fonts::text_width(font, line), width) << w.array << "[0][" << k << "]: " << line;
      }
    }
  }
}

// Tutorial captions are one line at 0.66 (times their own scale) and never
// wrap, so each must fit the view it is drawn across.
TEST(LatinTables, TutorialCaptionsFitTheView) {
  Game g;
  ondtest::rooms::go(g, "rm_ch1_1");
  const double view_w = g.e().view().w;
  struct Caption {
    const char* array;
    double scale;
  };
  const Caption kCaptions[] = {{"tch_text", 1}, {"tch_text2", 1}, {"tch_text3", 0.8}, {"tch_text4", 0.8}};
  for (const Lang& l : kLangs) {
    SCOPED_TRACE(l.code);
    load(l.lan);
    for (const Caption& c : kCaptions) {
      const auto& entries = TXT().arrays[c.array];
      for (size_t k = 0; k < entries.size(); ++k) {
        if (std::string(c.array) == "tch_text" && k == 15) continue;  // wrapped in its box
        const double w = fonts::text_width(TXT().mainFont, entries[k]) * 0.66 * c.scale;
        EXPECT_LE(w, view_w - 40) << c.array << "[0][" << k << "]: " << entries[k];
      }
    }
  }
}

TEST(LatinTables, LongDialogAndInventoryScreenshots) {
  Game g;
  const std::string dir = shot_dir();
  // Chinese too, whose lines break between characters.
  std::vector<Lang> langs(std::begin(kLangs), std::end(kLangs));
  langs.push_back({8, "zh"});
  for (const Lang& l : langs) {
    SCOPED_TRACE(l.code);
    ondtest::rooms::go(g, "rm_ch1_3");
    load(l.lan);
    // The opening remark: one of the longest messages of level 0.
    create_asker_kind(ask_message, ask_text(26));
    g.frames(14);
    EXPECT_TRUE(g.screenshot(dir + "/dialog-" + l.code + ".png"));
    g.e().with<obj_Asker>([&](obj_Asker& a) { g.e().instance_destroy(&a); });
    g.frames(1);
    CTR().clickable_layer = 0;

    ctr& c = CTR();
    const int items[] = {8, 25, 37, 12};
    for (int i = 0; i < 4; ++i) {
      const ItemInfo* info = item_info(items[i]);
      ASSERT_NE(info, nullptr);
      c.cell_index[0][i] = items[i];
      c.cell_sprite[0][i] =
          info->sprite >= 0 ? info->sprite : gfx::sprite_find(info->sprite_name);
      c.cell_hipe[0][i] = info->size;
    }
    c.clickable_layer = kInventoryLayer;
    g.e().instance_create(0, 0, 0, "obj_UI_inventory");
    g.frames(14);
    obj_UI_inventory* w = g.e().find<obj_UI_inventory>();
    ASSERT_NE(w, nullptr);
    w->show_type = 0;
    w->show_cell = 2;  // the blank sheet: the longest description
    g.frames(2);
    EXPECT_TRUE(g.screenshot(dir + "/inventory-" + l.code + ".png"));
    g.e().instance_destroy(w);
    g.frames(2);
    c.clickable_layer = 0;
  }
}
