// ondrel_sfxgen: synthesises the game's sound table into WAV and Ogg files.
//
//   ondrel_sfxgen [--force] [--verbose] <sounds.json> <out_dir>
//
// Writes every sound whose file is missing or older than the table (or than
// this program), so a rebuild only pays for what changed. Files are written to
// a temporary name and renamed, so a half-written sound never survives a crash.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "platform/log.h"
#include "tools/sfx_synth.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One checked row of the table. recipe points into the parsed document instead of holding a copy,
// so the document must outlive the entries and stay unchanged; main keeps both until its workers
// are joined.
struct Entry {
  int number = 0;
  std::string name, kind, file;
  const json* recipe = nullptr;
};

// Checks the table's shape; returns a message for the first fault, or "".
std::string read_table(const json& doc, std::vector<Entry>& out) {
  if (!doc.is_object() || !doc.contains("sounds") || !doc["sounds"].is_array())
    return "expected an object with a \"sounds\" array";
  static const std::regex name_re("[A-Za-z_][A-Za-z0-9_]*");
  std::set<int> numbers;
  std::set<std::string> names, files;
  size_t i = 0;
  for (const auto& e : doc["sounds"]) {
    // Entries count from zero in messages: the second one is "entry 1".
    const std::string where = "entry " + std::to_string(i++);
    if (!e.is_object()) return where + " is not an object";
    Entry en;
    if (!e.contains("number") || !e["number"].is_number_integer() || e["number"].get<int>() < 0)
      return where + ": \"number\" must be a non-negative integer";
    en.number = e["number"].get<int>();
    if (!e.contains("name") || !e["name"].is_string() || !std::regex_match(e["name"].get<std::string>(), name_re))
      return where + ": \"name\" must be an identifier";
    en.name = e["name"].get<std::string>();
    const std::string who = where + " (" + en.name + ")";
    en.kind = e.value("kind", std::string());
    if (en.kind != "sfx" && en.kind != "music") return who + ": \"kind\" must be \"sfx\" or \"music\"";
    en.file = e.value("file", std::string());
    const std::string ext = en.kind == "sfx" ? ".wav" : ".ogg";
    // The path must follow exactly from name and kind: an sfx called door has to say
    // sounds/door.wav. main writes by the bare file name, so the unique names checked below also
    // give each sound its own target.
    if (en.file != "sounds/" + en.name + ext) return who + ": \"file\" must be \"sounds/" + en.name + ext + "\"";
    if (!e.contains("recipe") || !e["recipe"].is_object()) return who + ": needs a \"recipe\" object";
    en.recipe = &e["recipe"];
    if (!numbers.insert(en.number).second) return who + ": number " + std::to_string(en.number) + " is taken twice";
    if (!names.insert(en.name).second) return who + ": the name is taken twice";
    out.push_back(en);
  }
  return "";
}

// The modification time of the running program, so a rebuilt tool makes older outputs stale. If it
// cannot be read, the minimum comes back and the table's time alone decides.
fs::file_time_type self_time() {
  std::error_code ec;
  auto t = fs::last_write_time("/proc/self/exe", ec);
  return ec ? fs::file_time_type::min() : t;
}

// Writes beside the target and renames over it. Staying in one directory keeps the rename within
// one file system, and the process id keeps two runs at once from sharing a temporary file. On
// failure it returns false with the reason in err.
bool write_atomically(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string& err) {
  fs::path tmp = path;
  tmp += ".tmp." + std::to_string(::getpid());
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) {
      err = "cannot write " + tmp.string();
      return false;
    }
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      err = "short write to " + tmp.string();
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    err = "cannot rename into " + path.string();
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool force = false, verbose = false;
  std::vector<std::string> args;
  // Options may stand anywhere. Whatever is not one of the two counts as a path, so a misspelt
  // option beside two paths ends in the usage message.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--force") force = true;
    else if (a == "--verbose") verbose = true;
    else args.push_back(a);
  }
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: ondrel_sfxgen [--force] [--verbose] <sounds.json> <out_dir>\n");
    return 2;
  }
  const fs::path table_path = args[0], out_dir = args[1];

  json doc;
  {
    std::ifstream in(table_path);
    if (!in) {
      ond::log_error("sfxgen: cannot open " + table_path.string());
      return 1;
    }
    try {
      doc = json::parse(in);
    } catch (const json::exception& e) {
      ond::log_error("sfxgen: " + table_path.string() + " is not valid JSON: " + e.what());
      return 1;
    }
  }
  std::vector<Entry> entries;
  if (std::string err = read_table(doc, entries); !err.empty()) {
    ond::log_error("sfxgen: " + table_path.string() + ": " + err);
    return 1;
  }

  std::error_code ec;
  fs::create_directories(out_dir, ec);
  if (ec) {
    ond::log_error("sfxgen: cannot create " + out_dir.string());
    return 1;
  }

  // The table has one time for all its entries, so saving it makes every older target due again,
  // not just the edited sound.
  const auto newest_input = std::max(fs::last_write_time(table_path, ec), self_time());
  std::vector<const Entry*> todo;
  for (const auto& e : entries) {
    const fs::path target = out_dir / fs::path(e.file).filename();
    std::error_code tec;
    auto t = fs::last_write_time(target, tec);
    if (force || tec || t < newest_input) todo.push_back(&e);
  }

  const auto began = std::chrono::steady_clock::now();
  std::atomic<size_t> next{0};
  std::mutex err_mutex;
  std::vector<std::string> errors;
  auto work = [&] {
    for (size_t k; (k = next.fetch_add(1)) < todo.size();) {
      const Entry& e = *todo[k];
      std::string err;
      const auto t0 = std::chrono::steady_clock::now();
      // An exception that left a thread's function would end the program, so it becomes this
      // sound's message and the thread goes on to the next.
      try {
        std::vector<float> samples = ond::sfx::render(*e.recipe);
        std::vector<std::uint8_t> bytes = e.kind == "music"
                                              ? ond::sfx::encode_ogg(samples, 0x4F4E0000 + e.number, e.name)
                                              : ond::sfx::encode_wav(samples);
        write_atomically(out_dir / fs::path(e.file).filename(), bytes, err);
      } catch (const std::exception& ex) {
        err = ex.what();
      }
      if (verbose) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ond::log_info("sfxgen: " + std::to_string(e.number) + " " + e.name + " " + std::to_string(static_cast<int>(ms)) + " ms");
      }
      if (!err.empty()) {
        std::lock_guard<std::mutex> lock(err_mutex);
        errors.push_back("sound " + std::to_string(e.number) + " (" + e.name + "): " + err);
      }
    }
  };
  // hardware_concurrency may return 0, which becomes 1. With 8 cores and 3 sounds, 3 threads
  // start. The inner max keeps the upper bound from falling below the lower one when nothing is
  // due, which clamp does not allow.
  const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::max<size_t>(1, todo.size()));
  std::vector<std::thread> pool;
  for (size_t i = 0; i < workers; ++i) pool.emplace_back(work);
  for (auto& t : pool) t.join();

  // Threads finish in any order, so the messages are sorted. They sort as text: sound 10 comes
  // before sound 2.
  std::sort(errors.begin(), errors.end());
  for (const auto& e : errors) ond::log_error("sfxgen: " + e);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::ostringstream msg;
  // A sound adds at most one message, so the difference is the number written; sounds already up
  // to date count only in the total.
  msg << "sfxgen: " << (todo.size() - errors.size()) << " of " << entries.size() << " sounds written in "
      << static_cast<int>(secs * 1000) << " ms";
  ond::log_info(msg.str());
  return errors.empty() ? 0 : 1;
}
