#include "platform/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/log.h"

namespace fs = std::filesystem;

namespace ond::files {
namespace {

std::mutex g_dir_mutex;
std::string g_dir;  // empty until first use or after set_save_dir("")
std::atomic<long> g_write_fault{-1};

std::string strip_trailing_separators(std::string dir) {
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  return dir;
}

std::string default_dir() {
  const char* env = std::getenv("ONDREL_SAVE_DIR");
  if (env && *env) return env;
  if (char* pref = SDL_GetPrefPath("Tarnwell", "Ondrel")) {
    std::string dir = pref;
    SDL_free(pref);
    return dir;
  }
  // Without a pref path the game still runs; saves land next to it.
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  std::string dir = ((ec ? fs::path(".") : here) / "save").string();
  log_warn(std::string("no per-user save area (") + SDL_GetError() + "), using " + dir);
  return dir;
}

void ensure_dir(const std::string& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return;
  fs::create_directories(dir, ec);
  if (ec) log_once("save-dir:" + dir, "cannot create save area " + dir + ": " + ec.message());
}

bool plain_name(const std::string& name) {
  if (name.empty() || name == ".") return false;
  if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return false;
  return name.find("..") == std::string::npos;
}

// Durability of the rename itself; a failure here is not worth failing the save.
void sync_parent_dir(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  if (parent.empty()) parent = ".";
  int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void set_save_dir(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_dir_mutex);
  g_dir = dir.empty() ? std::string() : strip_trailing_separators(dir);
}

std::string save_dir() {
  std::string dir;
  {
    std::lock_guard<std::mutex> lock(g_dir_mutex);
    if (g_dir.empty()) g_dir = strip_trailing_separators(default_dir());
    dir = g_dir;
  }
  ensure_dir(dir);
  return dir;
}

std::string save_path(const std::string& name) {
  if (!plain_name(name)) {
    std::string shown = name;
    std::replace(shown.begin(), shown.end(), '\0', '?');
    log_warn("refusing save file name \"" + shown + "\"");
    return {};
  }
  return (fs::path(save_dir()) / name).string();
}

bool file_exists(const std::string& name) {
  std::string path = save_path(name);
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool file_delete(const std::string& name) {
  std::string path = save_path(name);
  if (path.empty()) return false;
  std::error_code ec;
  bool removed = fs::remove(path, ec);
  if (ec) {
    log_warn("cannot delete " + path + ": " + ec.message());
    return false;
  }
  return removed;
}

bool read_file(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string data;
  char buf[16384];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  bool ok = !std::ferror(f);  // a directory opens fine and fails here
  std::fclose(f);
  if (ok) out = std::move(data);
  return ok;
}

bool write_file_atomic(const std::string& path, const std::string& data) {
  const long fault = g_write_fault.exchange(-1);
  const std::string tmp = path + ".tmp";
  std::string why;

  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    log_warn("cannot save " + path + ": " + std::strerror(errno));
    return false;
  }

  size_t want = data.size();
  if (fault >= 0) want = std::min(want, static_cast<size_t>(fault));
  if (want > 0 && std::fwrite(data.data(), 1, want, f) != want) why = std::strerror(errno);
  if (why.empty() && fault >= 0) {
    std::fflush(f);  // the partial bytes really reach the temp file, as on a full disk
    why = "no space left on device (injected)";
  }
  if (why.empty() && std::fflush(f) != 0) why = std::strerror(errno);
  if (why.empty() && ::fsync(fileno(f)) != 0) why = std::strerror(errno);
  if (std::fclose(f) != 0 && why.empty()) why = std::strerror(errno);
  if (why.empty() && std::rename(tmp.c_str(), path.c_str()) != 0) why = std::strerror(errno);

  if (!why.empty()) {
    std::remove(tmp.c_str());
    log_warn("cannot save " + path + ": " + why + "; old file kept");
    return false;
  }
  sync_parent_dir(path);
  return true;
}

int remove_stale_temp_files() {
  std::error_code ec;
  fs::directory_iterator it(save_dir(), ec), end;
  int removed = 0;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    std::error_code kind;
    if (p.extension() != ".tmp" || !it->is_regular_file(kind)) continue;
    std::error_code gone;
    if (fs::remove(p, gone)) {
      ++removed;
    } else if (gone) {
      log_warn("cannot delete " + p.string() + ": " + gone.message());
    }
  }
  return removed;
}

void set_write_fault_after(long bytes) { g_write_fault = bytes < 0 ? -1 : bytes; }

}  // namespace ond::files
