#include "platform/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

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

bool write_now(const std::string& path, const std::string& data);

// Saves written by a thread of their own: syncing a file to the disk takes
// the main thread from a few to tens of milliseconds. Writes go in the
// order asked; a file asked again before its turn is written once, with
// the latest text. A delete asked goes the same way, in its turn.
class Writer {
 public:
  Writer() { std::thread([this] { work(); }).detach(); }
  void later(const std::string& path, std::string data, bool remove = false) {
    std::lock_guard<std::mutex> l(m_);
    auto same = std::find_if(queue_.begin(), queue_.end(), [&](const Job& q) { return q.path == path; });
    if (same != queue_.end()) {
      same->data = std::move(data);
      same->remove = remove;
    } else {
      queue_.push_back({path, std::move(data), remove});
    }
    go_.notify_one();
  }
  // Waits for the writes asked to path ("": every write).
  void finish(const std::string& path) {
    std::unique_lock<std::mutex> l(m_);
    idle_.wait(l, [&] {
      if (path.empty()) return queue_.empty() && !writing_;
      const bool queued = std::any_of(queue_.begin(), queue_.end(), [&](const Job& q) { return q.path == path; });
      return !queued && !(writing_ && current_.path == path);
    });
  }
  // The text a write not yet done will leave in path; gone: a delete
  // not yet done will leave no file there.
  bool pending(const std::string& path, std::string& out, bool* gone = nullptr) {
    std::lock_guard<std::mutex> l(m_);
    const Job* job = nullptr;
    for (auto it = queue_.rbegin(); it != queue_.rend() && !job; ++it)
      if (it->path == path) job = &*it;
    if (!job && writing_ && current_.path == path) job = &current_;
    if (!job) return false;
    out = job->remove ? std::string() : job->data;
    if (gone) *gone = job->remove;
    return true;
  }

 private:
  struct Job {
    std::string path, data;
    bool remove = false;
  };
  void work() {
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
      go_.wait(l, [&] { return !queue_.empty(); });
      current_ = std::move(queue_.front());
      queue_.pop_front();
      writing_ = true;
      l.unlock();
      if (current_.remove) {
        std::error_code ec;
        fs::remove(current_.path, ec);
        if (ec) log_warn("cannot delete " + current_.path + ": " + ec.message());
      } else {
        write_now(current_.path, current_.data);  // logs its own failure
      }
      l.lock();
      writing_ = false;
      current_ = {};
      idle_.notify_all();
    }
  }
  std::mutex m_;
  std::condition_variable go_, idle_;
  std::deque<Job> queue_;
  Job current_;
  bool writing_ = false;
};

// Never destroyed: its thread waits for work until the program ends.
Writer& writer() {
  static Writer* w = new Writer;
  return *w;
}

std::atomic<bool> g_background{false};

}  // namespace

void set_background_writes(bool on) {
  if (!on) finish_writes();
  g_background = on;
}

void write_file_later(const std::string& path, std::string data) {
  if (g_background)
    writer().later(path, std::move(data));
  else
    write_file_atomic(path, data);  // logs its own failure
}

void finish_writes() {
  if (g_background) writer().finish("");
}

void finish_writes_to(const std::string& path) {
  if (g_background) writer().finish(path);
}

bool pending_text(const std::string& path, std::string& out) {
  return g_background && writer().pending(path, out);
}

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
  std::string text;
  bool gone = false;
  if (g_background && writer().pending(path, text, &gone)) return !gone;
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool file_delete(const std::string& name) {
  std::string path = save_path(name);
  if (path.empty()) return false;
  finish_writes_to(path);  // or a write still to come would bring it back
  std::error_code ec;
  bool removed = fs::remove(path, ec);
  if (ec) {
    log_warn("cannot delete " + path + ": " + ec.message());
    return false;
  }
  return removed;
}

int files_delete(const std::vector<std::string>& names) {
  const std::string dir = save_dir();
  std::vector<std::string> wanted;
  int pending = 0;
  for (const std::string& name : names) {
    if (!plain_name(name)) {
      save_path(name);  // says why
      continue;
    }
    if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) continue;
    std::string text;
    bool gone = false;
    if (g_background && writer().pending((fs::path(dir) / name).string(), text, &gone)) {
      // Its write not made yet: the delete goes after it, in the queue.
      if (!gone) {
        writer().later((fs::path(dir) / name).string(), {}, true);
        ++pending;
      }
      continue;
    }
    finish_writes_to((fs::path(dir) / name).string());  // or a write still to come would bring it back
    wanted.push_back(name);
  }
  std::sort(wanted.begin(), wanted.end());
  // Most of a long list is usually missing: one look through the area
  // costs less than a failed delete for each.
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  std::vector<fs::path> there;
  for (; !ec && it != end; it.increment(ec))
    if (std::binary_search(wanted.begin(), wanted.end(), it->path().filename().string()))
      there.push_back(it->path());
  if (ec) {
    // Unlisted, each is deleted by name.
    int removed = pending;
    for (const std::string& name : wanted) removed += file_delete(name) ? 1 : 0;
    return removed;
  }
  int removed = pending;
  for (const fs::path& p : there) {
    // Deleting takes the disk's time too: in the background, it waits its turn.
    if (g_background) {
      writer().later(p.string(), {}, true);
      ++removed;
      continue;
    }
    std::error_code gone;
    if (fs::remove(p, gone))
      ++removed;
    else if (gone)
      log_warn("cannot delete " + p.string() + ": " + gone.message());
  }
  return removed;
}

bool read_file(const std::string& path, std::string& out) {
  finish_writes_to(path);  // what is on the disk, a failed write's old text too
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
  finish_writes_to(path);  // an older text of the file must not land after this one
  return write_now(path, data);
}

namespace {

bool write_now(const std::string& path, const std::string& data) {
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

}  // namespace

int remove_stale_temp_files() {
  finish_writes();  // a write under way has its temp file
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
