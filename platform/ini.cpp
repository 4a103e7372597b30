/*
 * Holds one key/value text file in memory between ini_open and ini_close. The public functions
 * take g_mutex and then work on g_file, partly through helpers that expect the lock to be held
 * already. Names and values pass through escape on their way into the store, and values pass
 * through unescape on their way out. Writes and deletes change only the store and mark it dirty;
 * closing turns the store into text and queues a disk write if that mark is set.
 */
#include "platform/ini.h"

// Plain char storage; the wide-char converters need sources Debian does not ship.
// The class bodies are compiled here, so nothing links against libsimpleini.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/files.h"
#include "platform/log.h"

namespace ond::ini {
namespace {

using Store = CSimpleIniCaseA;

struct OpenFile {
  std::string name;
  std::string path;
  Store store{false, false, false};  // no UTF-8 checks, one value per key, no <<< blocks
  // Set only when the store really changed; it decides whether closing queues a write.
  bool dirty = false;
};

// A std::mutex cannot be locked twice by one thread, so the helpers in this namespace must not
// call the public ini_ functions.
std::mutex g_mutex;
std::unique_ptr<OpenFile> g_file;

// The store holds every name and value in its on-disk (escaped) form, so
// lookups escape the caller's text and reads unescape what comes back.
enum class Part { Section, Key, Value };

const char kHex[] = "0123456789ABCDEF";

// Backslashes are doubled in every part, so a typed backslash followed by n stays distinct from a
// line break. A key "=a " becomes \x3Da\x20: the equals sign would end the name early, and a blank
// at the edge would be trimmed when the line is parsed.
std::string escape(const std::string& s, Part part) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Unsigned, because a UTF-8 byte such as 0xC3 could be negative as a plain char; it would then
    // pass the control-byte test below and give a negative index into kHex.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const bool first = i == 0;
    const bool edge = first || i + 1 == s.size();
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    if (part == Part::Value && c == '"') {
      out += "\\\"";
      continue;
    }
    bool hex = c < 0x20 || c == 0x7f;
    if (part == Part::Key)
      hex = hex || c == '=' || (first && (c == '[' || c == ';' || c == '#')) || (edge && c == ' ');
    if (part == Part::Section) hex = hex || c == ']' || (edge && c == ' ');
    if (hex) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unknown or cut-off escapes stay as written, so hand-edited files keep their text.
std::string unescape(const char* s) {
  std::string out;
  for (; *s; ++s) {
    // A backslash that ends the text is copied as it is, which also keeps the escape cases from
    // reading past the terminator.
    if (*s != '\\' || !s[1]) {
      out += *s;
      continue;
    }
    switch (s[1]) {
      case '\\': out += '\\'; ++s; continue;
      case 'n': out += '\n'; ++s; continue;
      case 'r': out += '\r'; ++s; continue;
      case 't': out += '\t'; ++s; continue;
      case '"': out += '"'; ++s; continue;
      case 'x': {
        const int hi = hex_digit(s[2]);
        // The second digit is read only if the first was valid, so a text ending in \x is never
        // read beyond its terminator.
        const int lo = hi < 0 ? -1 : hex_digit(s[3]);
        if (lo >= 0) {
          out += static_cast<char>(hi * 16 + lo);
          // Together with the loop's own step this skips four characters: \x3D gives 3 * 16 + 13 =
          // 61, an equals sign.
          s += 3;
          continue;
        }
        break;
      }
      default: break;
    }
    out += *s;
  }
  return out;
}

// Blanks around the number are allowed, but blank or empty text fails. out is written only on
// success.
bool parse_real(const std::string& text, double& out) {
  size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return false;
  size_t e = text.find_last_not_of(" \t") + 1;
  // from_chars accepts no plus sign, so one is skipped here; a second sign after it, as in "+-1",
  // still has to fail.
  if (text[b] == '+') {
    ++b;
    if (b == e || text[b] == '-' || text[b] == '+') return false;
  }
  double v = 0;
  auto [end, ec] = std::from_chars(text.data() + b, text.data() + e, v);
  // The whole text must be used up, so "12abc" fails instead of giving 12. from_chars also reads
  // "inf" and "nan", which the last test refuses.
  if (ec != std::errc() || end != text.data() + e || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Each value is written between quotes exactly as stored. Since it is already escaped, a line
// break or quote inside it cannot end the line or the value early. The sorted entries point into
// the store, so it must not change during the walk.
std::string serialise(const Store& store) {
  Store::TNamesDepend sections;
  store.GetAllSections(sections);
  // Keys outside any section can only be read back from above the first header.
  sections.sort([](const Store::Entry& a, const Store::Entry& b) {
    // An empty name stands for the keys that belong to no section; the other sections keep their
    // load order.
    const bool a_top = !*a.pItem, b_top = !*b.pItem;
    if (a_top != b_top) return a_top;
    return a.nOrder < b.nOrder;
  });
  std::string out;
  for (const auto& section : sections) {
    if (!out.empty()) out += '\n';
    if (*section.pItem) {
      out += '[';
      out += section.pItem;
      out += "]\n";
    }
    Store::TNamesDepend keys;
    store.GetAllKeys(section.pItem, keys);
    keys.sort(Store::Entry::LoadOrder());
    for (const auto& key : keys) {
      out += key.pItem;
      out += "=\"";
      out += store.GetValue(section.pItem, key.pItem, "");
      out += "\"\n";
    }
  }
  return out;
}

// Call with g_mutex held. The text is built and handed to the writer before reset frees the store,
// and it is returned even when nothing changed.
std::string close_locked() {
  if (!g_file) return {};
  std::string text = serialise(g_file->store);
  // Written by a thread of its own, which logs a failure.
  if (g_file->dirty) files::write_file_later(g_file->path, text);
  g_file.reset();
  return text;
}

// The call's name is part of the log key, so each kind of call is reported once per run.
void not_open(const char* what) {
  log_once(std::string("ini-not-open:") + what, std::string(what) + " with no INI file open");
}

// The value as stored (escaped), or null.
const char* lookup(const char* what, const std::string& section, const std::string& key) {
  if (!g_file) {
    not_open(what);
    return nullptr;
  }
  // The result points into the store, not into the temporary escaped names. It stays good only
  // until the store changes, so callers use it up before they release the lock.
  return g_file->store.GetValue(escape(section, Part::Section).c_str(),
                                escape(key, Part::Key).c_str(), nullptr);
}

// Call with g_mutex held.
void write_locked(const std::string& section, const std::string& key, const std::string& value) {
  if (!g_file) {
    not_open("ini_write");
    return;
  }
  if (key.empty()) {
    log_once("ini-empty-key", "ini_write with an empty key in [" + section + "] ignored");
    return;
  }
  const std::string s = escape(section, Part::Section);
  const std::string k = escape(key, Part::Key);
  const std::string v = escape(value, Part::Value);
  const char* old = g_file->store.GetValue(s.c_str(), k.c_str(), nullptr);
  // Both sides are in escaped form. Writing an equal value again leaves dirty alone, so it causes
  // no disk write.
  if (old && v == old) return;
  // SimpleIni reports errors as negative codes; both inserting and updating give positive ones.
  if (g_file->store.SetValue(s.c_str(), k.c_str(), v.c_str()) < 0) {
    log_warn("ini: cannot store " + key + " in " + g_file->name);
    return;
  }
  g_file->dirty = true;
}

}  // namespace

bool ini_open(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The old file is closed before the new name is checked, so a refused name leaves nothing open.
  // Reopening the same file also depends on this order: its changes are queued first and can then
  // be found as pending text below.
  if (g_file) {
    log_warn("ini_open(" + name + "): " + g_file->name + " was still open; closing it first");
    close_locked();
  }
  const std::string path = files::save_path(name);
  if (path.empty()) return false;

  std::string text;
  std::error_code ec;
  // A write still to be made holds the file's latest text.
  if (!files::pending_text(path, text) && std::filesystem::exists(path, ec) &&
      !files::read_file(path, text)) {
    log_warn("cannot read " + path + "; not opened");
    return false;
  }
  // Built aside and moved into g_file at the very end, so the early returns above leave no
  // half-opened file.
  auto file = std::make_unique<OpenFile>();
  file->name = name;
  file->path = path;
  // Must come before LoadData, because it makes the parser strip the quotes that serialise puts
  // around values.
  file->store.SetQuotes(true);
  // A stray NUL would end parsing there; treat it as a line break and keep the rest.
  std::replace(text.begin(), text.end(), '\0', '\n');
  if (!text.empty() && file->store.LoadData(text.data(), text.size()) < 0) {
    log_warn(path + " could not be parsed; opened empty");
    file->store.Reset();
    file->store.SetQuotes(true);
  }
  g_file = std::move(file);
  return true;
}

bool ini_is_open() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_file != nullptr;
}

std::string ini_read_string(const std::string& section, const std::string& key,
                            const std::string& def) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const char* v = lookup("ini_read_string", section, key);
  // unescape makes a copy while the lock is held, so the caller never holds a pointer into the
  // store.
  return v ? unescape(v) : def;
}

double ini_read_real(const std::string& section, const std::string& key, double def) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const char* v = lookup("ini_read_real", section, key);
  double out = def;
  if (v && !parse_real(unescape(v), out)) out = def;
  return out;
}

void ini_write_string(const std::string& section, const std::string& key,
                      const std::string& value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  write_locked(section, key, value);
}

void ini_write_real(const std::string& section, const std::string& key, double value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!std::isfinite(value)) {
    log_once("ini-nonfinite:" + key, "ini_write_real: non-finite value for " + key + " not written");
    return;
  }
  char buf[400];  // fixed notation of the largest double needs 316
  // to_chars ignores the locale, so the decimal sign is a point, as parse_real expects. The value
  // is rounded: 0.1234567 is stored as 0.123457. No terminator is written, hence the string built
  // from the end pointer.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  if (ec != std::errc()) return;
  write_locked(section, key, std::string(buf, end));
}

bool ini_key_exists(const std::string& section, const std::string& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A key with an empty value still exists: lookup gives null only for a missing key or when no
  // file is open.
  return lookup("ini_key_exists", section, key) != nullptr;
}

bool ini_section_exists(const std::string& section) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_file) {
    not_open("ini_section_exists");
    return false;
  }
  return g_file->store.SectionExists(escape(section, Part::Section).c_str());
}

void ini_key_delete(const std::string& section, const std::string& key) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_file) {
    not_open("ini_key_delete");
    return;
  }
  // Delete returns false when nothing matched, and the file then stays unchanged. Removing the
  // last key keeps the empty section.
  if (g_file->store.Delete(escape(section, Part::Section).c_str(), escape(key, Part::Key).c_str()))
    g_file->dirty = true;
}

void ini_section_delete(const std::string& section) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_file) {
    not_open("ini_section_delete");
    return;
  }
  // A null key removes the section together with all its keys.
  if (g_file->store.Delete(escape(section, Part::Section).c_str(), nullptr)) g_file->dirty = true;
}

std::string ini_close() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return close_locked();
}

}  // namespace ond::ini
