#pragma once
// The privacy prompt over the main menu: the consent form (Accept, "No,
// thanks", the policy link) or the one-button notice. Only an answer stores
// that it was shown, so it comes back at every start until answered.
#include <string>

#include "core/kept_panel.h"
#include "platform/engine.h"

namespace ond {

constexpr int kPrivacyLayer = 103;  // the prompt owns input while open

class obj_PP_back : public Instance {
 public:
  obj_PP_back();
  void create() override;
  void step() override;
  void draw() override;

  // Starts the fade out; input goes back to the menu.
  void close();

  void cleanup() override;

  int type = 0;   // 0 form, 1 notice; 10 once its buttons exist
  int ttype = 0;  // the text drawn: 0 form, 1 notice
  int death = 0;  // 1 while closing

 private:
  void draw_panel(const std::string& text, double alpha);

  // The panel and its text, made once and faded in and out as one picture.
  KeptPanel panel_;
};

class obj_PP_button : public Instance {
 public:
  obj_PP_button();
  void step() override;
  void draw() override;

  int num = 0;  // 0 Accept (form), 1 "No, thanks", 2 the policy link, 3 Accept (notice)
  int father = -1;
  int press = 0;  // 0 idle, 1 shrinking, 2 growing back
  double scale = 1;
  double max_alpha = 1;

 private:
  void act(obj_PP_back& prompt);
};

void create_privacy_prompt(int type);
// Writes ahead at most `most` lines of the prompt the menu opens at this
// start, if one, so its first frame only lays them into its picture;
// returns how many it wrote.
int write_privacy_lines_ahead(int most);
// Makes that prompt's picture, if one opens, and leaves it to the prompt,
// which takes it back as it was (within seconds); false while its panel's
// picture is still being decoded (ask again a frame later), which is asked
// for without `make`. Without `text`, the panel alone: its text is laid in
// by the next call with it, in a frame of its own.
bool make_privacy_panel_ahead(bool make, bool text = true);
// Tests turn it off to compare with the picture made by the prompt itself.
void set_privacy_panel_ahead(bool on);

}  // namespace ond
