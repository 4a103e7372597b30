#pragma once
// Engine-style INI calls on save-area files. One file is open at a time; it is
// held in memory and written back, atomically, by ini_close if it changed.
//
// On disk: "[section]" lines and key="value" lines. Line breaks, quotes,
// backslashes and control bytes in values are written as \n \r \" \\ \xHH,
// so no stored text can turn into a section or key when read back. Keys and
// sections are written as given, except the few characters that would change
// how the line parses ('=', a leading '[', ';' or '#', ']' in a section
// name, edge blanks), which become \xHH.
#include <string>

namespace ond::ini {

// Opens a save-area file by plain name; a missing file opens empty. Opening
// while another is open closes that one first (saving it) and logs a warning.
// False for a refused name or an unreadable file; nothing is open then.
bool ini_open(const std::string& name);
bool ini_is_open();

// Reads give def when nothing is open or the key is missing.
std::string ini_read_string(const std::string& section, const std::string& key,
                            const std::string& def);
// def also when the value is not a finite number.
double ini_read_real(const std::string& section, const std::string& key, double def);

// Writes and deletes do nothing when no file is open.
void ini_write_string(const std::string& section, const std::string& key,
                      const std::string& value);
// Six decimals ("1.000000"); non-finite values are not written.
void ini_write_real(const std::string& section, const std::string& key, double value);

bool ini_key_exists(const std::string& section, const std::string& key);
bool ini_section_exists(const std::string& section);
void ini_key_delete(const std::string& section, const std::string& key);
void ini_section_delete(const std::string& section);

// Closes the open file and returns its text; the file is written only if
// something changed. "" when nothing was open.
std::string ini_close();

}  // namespace ond::ini
