#pragma once
// The text holder: the current language and every player-visible text of it.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace ond {

class txt : public Instance {
 public:
  txt();
  void create() override;
  void user_event(int n) override;  // 0: load the table of `lan`

  int lan = 1;
  int saved_lan = -1;
  int mainFont = 5;
  std::string gdr_text;
  std::string feedbackStr;
  std::array<std::string, 13> setting_language;
  // array name -> entries by their last index ([0][k] or [0]).
  std::map<std::string, std::vector<std::string>> arrays;
  int loaded_lan = -1;        // the table actually loaded
  bool fell_back = false;     // that language's own table is missing

  // The text of array[0][k]; "" when it does not exist.
  const std::string& get(const std::string& array, int k) const;
};

txt& TXT();
txt* TXT_or_null();
// The language's main font, or the Latin one before the text holder exists.
int main_font();
// An entry of the table (`array[0][k]`), or "" before the text holder exists.
std::string word(const char* array, int k);
// Shorthand for the most read array.
const std::string& ask_text(int n);

// File code of each language's table, by `lan`.
const char* language_code(int lan);
// The table script name of each language (ruLoc, enLoc, ...).
const char* language_script(int lan);
// The language chosen at a first start from the system language.
int language_for_system(const std::string& code);

// Draws a wrapped table text; Chinese, Hindi, Japanese, Thai and Korean
// break character by character.
void draw_text_ext_transformed_type(double x, double y, const std::string& text, double sep,
                                    double w, double xscale, double yscale, double angle);
// Makes ahead at most `most` of the lines it draws (as prepare_text_lines);
// returns how many it made.
int prepare_text_ext_transformed_type(double x, double y, const std::string& text, double sep,
                                      double w, double xscale, double yscale, double angle, int most);
// The wrapped lines that call would draw.
std::vector<std::string> wrap_type(const std::string& text, double w);
void draw_preset(int font, uint32_t colour, double alpha, int halign, int valign);

}  // namespace ond
