#include "core/ctr.h"

#include <cmath>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/save.h"
#include "core/travel.h"
#include "core/web.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/packages.h"
#include "platform/sound.h"
#include "platform/system.h"

namespace ond {

OND_OBJECT(ctr, "");

namespace {
// The consent prompt of the menu (type 0 the full form, 1 the short notice);
// it takes its own depth.
void privacy_prompt(int type) { engine().instance_create(0, 0, 0, "obj_PP_back", {{"type", type}}); }
}  // namespace

ctr& CTR() {
  ctr* c = CTR_or_null();
  if (!c) throw std::logic_error("no controller");
  return *c;
}

ctr* CTR_or_null() {
  Engine* e = Engine::current_or_null();
  return e ? e->find<ctr>() : nullptr;
}

double condition_flag(int g, int i) {
  const ctr* c = CTR_or_null();
  if (!c || g < 0 || g >= static_cast<int>(c->condition.size())) return 0;
  const auto& v = c->condition[g];
  return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : 0;
}

void set_condition_flag(int g, int i, double v) {
  ctr* c = CTR_or_null();
  if (!c || g < 0 || g >= static_cast<int>(c->condition.size())) return;
  auto& row = c->condition[g];
  if (i >= 0 && i < static_cast<int>(row.size())) row[i] = v;
}

ctr::ctr() {
  persistent = true;
  depth = -1000;
  for (int g = 0; g < 5; ++g) condition[g].assign(kConditionSize[g], 0.0);
  reset_fields();
  expose("currentGlava", &currentGlava);
  expose("currentLevel", &currentLevel);
  expose("savedLevel", &savedLevel);
  expose("current_plane", &current_plane);
  expose("globalRestore", &globalRestore);
  expose("old_save_detect", &old_save_detect);
  expose("openChapter", &openChapter);
  expose("openLevel", &openLevel);
  expose("passLevel", &passLevel);
  expose("feedbackRate", &feedbackRate);
  expose("note", &note);
  expose("cell_index", &cell_index);
  expose("cell_sprite", &cell_sprite);
  expose("cell_hipe", &cell_hipe);
  expose("cell_follow_index", &cell_follow_index);
  expose("cell_follow_type", &cell_follow_type);
  expose("choosed_follow_cell", &choosed_follow_cell);
  expose("cant_craft", &cant_craft);
  expose("condition", &condition);
  expose("puzzle_state", &puzzle_state);
  expose("ad_condition", &ad_condition);
  expose("teaching3", &teaching3);
  expose("r2_keypart", &r2_keypart);
  expose("r2_changestep", &r2_changestep);
  expose("sudoku_num", &sudoku_num);
  expose("r3_timer", &r3_timer);
  expose("r3_timer2", &r3_timer2);
  expose("r3_2timer", &r3_2timer);
  expose("r3_checkvideo", &r3_checkvideo);
  expose("r3_vieoload", &r3_vieoload);
  expose("r3_videoError", &r3_videoError);
  expose("eye_activate", &eye_activate);
  expose("eye_open", &eye_open);
  expose("open_eyes", &open_eyes);
  expose("eye_look", &eye_look);
  expose("eye_collector", &eye_collector);
  expose("eye_activate_count", &eye_activate_count);
  expose("music_play", &music_play);
  expose("music_volume", &music_volume);
  expose("sfx_play", &sfx_play);
  expose("sfx_volume", &sfx_volume);
  expose("brightness", &brightness);
  expose("adEnable", &adEnable);
  expose("firstAd", &firstAd);
  expose("adCloseShowed", &adCloseShowed);
  expose("adReady", &adReady);
  expose("adDelay", &adDelay);
  expose("reward_type", &reward_type);
  expose("FirstOpen", &FirstOpen);
  expose("Show_PP", &Show_PP);
  expose("geoQuest", &geoQuest);
  expose("country_known", &country_known);
  expose("gdpr_need", &gdpr_need);
  expose("can_show", &can_show);
  expose("pojsJson", &pojsJson);
  expose("geoRequest", &geoRequest);
  expose("projNames", &projNames);
  expose("projDescs", &projDescs);
  expose("projUrls", &projUrls);
  expose("projImUrls", &projImUrls);
  expose("projPriors", &projPriors);
  expose("projImages", &projImages);
  expose("c", &c);
  expose("clickable_layer", &clickable_layer);
  expose("mouseOnUI", &mouseOnUI);
  expose("metric_send", &metric_send);
  expose("platform", &platform);
  expose("show_saving", &show_saving);
  expose("death_pending", &death_pending);
}

void ctr::reset_fields() {
  currentGlava = -1;
  currentLevel = -1;
  savedLevel = "empty";
  current_plane = 1;
  globalRestore = 0;
  old_save_detect = 0;
  openChapter = {1, 0, 0, 0, 0};
  for (auto& row : openLevel) row = {0, 0, 0, 0, 2};
  openLevel[0][0] = 1;
  passLevel[0] = {0, 0, 0, 0};
  feedbackRate = 0;
  note[0].fill(0);
  inventory_reset(*this);
  cant_craft = 0;
  for (int g = 0; g < 5; ++g) condition[g].assign(kConditionSize[g], 0.0);
  puzzle_state.fill(0);
  ad_condition[0] = {0, 0};
  teaching3 = 0;
  r2_keypart.fill(-1);
  r2_changestep = 0;
  sudoku_num.fill(0);
  r3_timer = 60;
  r3_timer2 = 0;
  r3_2timer = 60;
  r3_checkvideo = 0;
  r3_vieoload = 0;
  r3_videoError = 0;
  eye_activate = 0;
  eye_open = 360;
  open_eyes = 0;
  eye_look = 360;
  eye_collector = 0;
  eye_activate_count = 0;
  music_play = 1;
  music_volume = 1;
  sfx_play = 1;
  sfx_volume = 1;
  brightness = 1;
  adEnable = 1;
  firstAd = 1;
  adCloseShowed = 0;
  c = 1;
  clickable_layer = 0;
  mouseOnUI = 0;
  metric_send = 1;
  show_saving = 0;
}

void ctr::create() {
  // 1. A fresh seed each start (an option may fix it for tests).
  sys::randomize();
  // 2. Once this handler is done, the splash follows.
  engine().room_goto("rm_logoShow");
  // 3-4. Platform.
  platform = sys::is_mobile() ? "mobile" : "pc";
  engine().set_fps(60);
  // 5. Push notifications: initialised, nothing else.
  push::init();
  // 6. Start values.
  reset_fields();
  // 7. The saved room, migrating saves of older versions. A save cut short
  // by a kill leaves its temp file behind; the save itself is whole.
  files::remove_stale_temp_files();
  savedLevel = read_saved_level();
  feedbackRate = read_feedback_rate();
  migrate_old_save(*this);
  // 8. Settings, unlocks, diary.
  settings_ini_load();
  // 9. The other-games lists.
  pojsJson = -1;
  projNames.clear();
  projDescs.clear();
  projPriors.clear();
  projUrls.clear();
  projImUrls.clear();
  projImages.clear();
  projIconReq.clear();
  // 10. Consent.
  FirstOpen = 1;
  Show_PP = 0;
  geoQuest = 0;
  country_known = 0;
  reward_type = 0;
  gdpr_need = 0;
  can_show = 0;
  read_consent(*this);
  consent_apply(*this);
  // 11. The country, at every start (every answer stores the key read here).
  if (FirstOpen == 1) {
    FirstOpen = 0;
    web_send_geo_request(*this);
  }
  // 12. Adverts.
  adverts_init(*this);
  // 13. The feed two frames later, once the language is chosen.
  adDelay = 300;
  adReady = 1;
  alarm[0] = 2;
}

namespace {

bool room_is(const std::string& name) { return engine().room_name() == name; }

bool room_in(std::initializer_list<const char*> names) {
  const std::string& r = engine().room_name();
  for (const char* n : names)
    if (r == n) return true;
  return false;
}

}  // namespace

void ctr::step() {
  Engine& e = engine();
  // 1. Music: one track at a time.
  {
    int menu = audio::sound_find("mus_abm_menu");
    int m1 = audio::sound_find("snd_music1");
    int m2 = audio::sound_find("snd_music2");
    auto start = [&](int snd) {
      if (snd < 0 || audio::is_playing(snd)) return;
      audio::play(snd, 0, false, 0.6 * music_volume);
    };
    auto stop = [&](int snd) {
      if (snd >= 0 && audio::is_playing(snd)) audio::stop(snd);
    };
    if (music_play == 1) {
      music_volume = 1;
      if (room_in({"rm_mainMenu", "rm_LevelChooser", "rm_GlavaChooser"})) {
        // Only one track ever plays: a level track gives way to the menu.
        stop(m1);
        stop(m2);
        start(menu);
      } else {
        stop(menu);
        if (currentLevel == 0 || currentLevel == 1 || room_is("rm_ch1_location4"))
          start(m1);
        else
          stop(m1);
        if (currentGlava == 0 && currentLevel == 2)
          start(m2);
        else
          stop(m2);
      }
    } else {
      stop(menu);
      stop(m1);
      stop(m2);
    }
  }

  // 2. The electrical panel's five different switch numbers.
  if (r2_changestep < 5) {
    if (r2_changestep == 0) {
      r2_keypart[0] = sys::irandom(15);
      r2_changestep = 1;
    }
    for (int k = 1; k <= 4; ++k) {
      if (r2_changestep != k) continue;
      int n = sys::irandom(15);
      r2_keypart[k] = n;
      bool clash = false;
      for (int j = 0; j < k; ++j) clash = clash || r2_keypart[j] == n;
      if (!clash) r2_changestep = k + 1;
    }
  }

  // 3. Level-2 countdowns, paused under any dialog or the inventory window.
  bool in_bleeding_room = room_in({"rm_ch3_1", "rm_ch3_2", "rm_ch3_2_2"});
  if (!e.exists<obj_Asker>()) {
    bool inv_open = e.instance_exists("obj_UI_inventory");
    double c2 = condition[2][2];
    if (in_bleeding_room && (c2 == 1 || c2 == 2 || c2 == 3)) {
      if (r3_timer > 0) {
        if (!inv_open) r3_timer -= 1.0 / 60.0;
      } else if (r3_timer2 > 0) {
        r3_timer2 -= 1;
        r3_timer = 60;
      }
    }
    if (room_in({"rm_ch3_10", "rm_ch3_11"})) {
      if (r3_2timer >= 0) {
        if (condition[2][11] == 0 && !inv_open) r3_2timer -= 1.0 / 60.0;
      } else if (clickable_layer == 0) {
        if (condition[2][13] == 0) {
          condition[2][13] = 1;
          create_asker(132);
          return;
        }
        player_death();
        return;
      }
    }
  }
  // Whole seconds are counted in frames; snap off float drift so 3600
  // steps of 1/60 reach exactly zero.
  if (std::fabs(r3_timer) < 1e-9) r3_timer = 0;
  if (std::fabs(r3_2timer) < 1e-9) r3_2timer = 0;

  // 4. Bleeding to death: only in the level-2 rooms where it bleeds.
  if (currentGlava == 0 && currentLevel == 2 && in_bleeding_room && condition[2][4] == 0 &&
      r3_timer <= 0 && r3_timer2 <= 0 && clickable_layer == 0) {
    if (condition[2][6] == 0) {
      create_asker(110);
      condition[2][6] = 1;
      return;
    }
    player_death();
  }

  // 5. Film guard.
  if ((r3_videoError == 0 || r3_videoError == 1) && currentGlava == 0 && currentLevel == 2) {
    if (r3_checkvideo == 1) {
      r3_checkvideo = 2;
      r3_vieoload = 1;
      r3_videoError = 1;
      settings_ini_save();
    }
    if (r3_vieoload == 1) r3_videoError = 1;
  }

  // 6. A finished level's run is cleared when its story page comes, and the
  // cleared run is saved at once so Continue cannot reach the old one.
  if (room_is("rm_StoryPage")) {
    if (globalRestore == 1) {
      restore_room_saves();
      globalRestore = 0;
      story_saved = 1;
    } else if (story_saved == 1) {
      story_saved = 0;
      game_ini_save();
    }
  }

  // The level-1 sheet count passes from 2 to 3 once input is free.
  if (condition[1][15] == 2 && clickable_layer == 0) condition[1][15] = 3;

  // 7. Pointer over the HUD.
  {
    int over = 0;
    double mx = e.mouse_x(), my = e.mouse_y();
    for (Instance* u : e.instances_of("unit_UI"))
      if (u->point_inside(mx, my)) over = 1;
    mouseOnUI = over;
  }

  // 8. Eye meter.
  if (e.instance_exists("obj_UI_eye")) {
    if (eye_open < 360 && open_eyes == 0) eye_open += (0.9 - eye_collector) / (60 * c);
    if (eye_look > 1e-9) {
      eye_look -= 0.8 * c;
      if (eye_look < 1e-9) eye_look = 0;
    } else {
      open_eyes = 0;
      if (eye_collector < 0.5 - 1e-9) eye_collector = std::min(0.5, eye_collector + 0.05);
    }
  }

  // 9. Privacy prompt in the main menu.
  if (room_is("rm_mainMenu")) {
    if (const int due = privacy_prompt_due(); due >= 0) {
      Show_PP = due == 1 ? 2 : 1;
      privacy_prompt(due);
    }
  }

  // 10. The saving notice fades whether or not a frame is drawn.
  if (show_saving > 0) show_saving -= 0.02 * c;
}

void ctr::draw_gui() {
  if (!options().debug) return;
  gfx::set_font(5);
  gfx::set_colour(gfx::c_white);
  gfx::set_alpha(1);
  gfx::set_halign(gfx::Align::Left);
  gfx::set_valign(gfx::VAlign::Top);
  double left = 20, bottom = engine().display_height();
  gfx::draw_text(left, bottom - 30, "fps: " + std::to_string(engine().fps()));
  gfx::draw_text(left, bottom - 50, "location name: " + engine().room_name());
  gfx::draw_text(left, bottom - 70, "layer_number: " + std::to_string(current_plane));
  gfx::draw_text(left, bottom - 130, "clickable_layer: " + std::to_string(clickable_layer));
  if (show_saving > 0) gfx::draw_text(120, 20, "SAVING...");
}

void ctr::on_alarm(int n) {
  if (n == 0) web_send_feed_request(*this);
  if (n == 1) web_retry_icons(*this);
  if (n == 2) adReady = 1;
}

void ctr::async_http(const nlohmann::json& map) { web_on_http(*this, map); }

void ctr::async_package(const nlohmann::json& map) { adverts_on_event(*this, map); }

void ctr::cleanup() { web_free_icons(*this); }

void inventory_reset(ctr& c) {
  for (auto& row : c.cell_index) row.fill(0);
  for (auto& row : c.cell_sprite) row.fill(kEmptyCellSprite);
  for (auto& row : c.cell_hipe) row.fill(0);
  c.cell_follow_index.fill(-1);
  c.cell_follow_type.fill(-1);
  c.choosed_follow_cell = -1;
  c.cell_index[0][0] = kKnifeItem;
  c.cell_sprite[0][0] = kKnifeSprite;
  c.cell_hipe[0][0] = 0;
}

int item_default_sprite(int id) {
  if (id == 0) return kEmptyCellSprite;
  if (id == kKnifeItem) return kKnifeSprite;
  int spr = gfx::sprite_find("spr_item_" + std::to_string(id));
  return spr >= 0 ? spr : kEmptyCellSprite;
}

void player_death() {
  ctr& C = CTR();
  if (engine().room_name() == "rm_ch3_10" || engine().room_name() == "rm_ch3_11") {
    room_travel(1);
    return;
  }
  restore_room_saves();
  C.condition[2][2] = 1;
  // The eye stays with the player, and the reset run is saved at once so
  // Continue cannot bring back the inventory of before the death.
  C.eye_activate = 1;
  game_ini_save();
  room_travel(14);
}

int ctr::privacy_prompt_due() const {
  if (Show_PP != 0) return -1;
  // Only a valid answer that placed the player outside the EU gives the
  // one-button notice; an unknown country gets the full form.
  return sys::is_mobile() && country_known == 1 && geoQuest == 0 ? 1 : 0;
}

}  // namespace ond
