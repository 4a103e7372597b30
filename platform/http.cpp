/*
 * Fetches web addresses in the background, one at a time, on a worker thread that the first
 * request starts. A request goes through the queue to perform, and its Result waits in done until
 * http_poll hands it over on the polling thread. The mutex m guards queue, results and flags;
 * lifecycle covers starting and stopping and is taken before m. Shutdown discards queued requests
 * and undelivered results, and a later http_get starts a new worker.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace ond::http {
namespace {

struct Request {
  int id = 0;
  std::string url;
  Options options;
};

struct State {
  std::mutex lifecycle;  // serialises starting and stopping the worker
  std::mutex m;
  std::condition_variable work_cv;
  std::condition_variable idle_cv;
  std::deque<Request> queue;
  std::vector<Result> done;
  std::thread worker;
  bool running = false;  // worker thread exists
  bool busy = false;     // a transfer is in progress
  bool stop = false;
  // Atomic because the running transfer reads it without holding m.
  std::atomic<bool> abort{false};
  // Set and cleared under m, so stop_worker cannot wake a handle that was already cleaned up.
  CURLM* multi = nullptr;  // owned by the worker; woken from stop_worker()
  // Not reset by a shutdown, so ids go on counting across restarts.
  int next_id = 1;

  // Destroying a std::thread that was not joined would end the program.
  ~State() { stop_worker(); }

  void stop_worker() {
    std::lock_guard<std::mutex> life(lifecycle);
    {
      std::lock_guard<std::mutex> lock(m);
      if (!running) {
        queue.clear();
        done.clear();
        return;
      }
      stop = true;
      queue.clear();
      // The worker may be inside a transfer or waiting for work, so both are woken: abort and the
      // wakeup end the first, work_cv the second.
      abort = true;
      if (multi) curl_multi_wakeup(multi);
    }
    work_cv.notify_all();
    // m must be free here, since the worker takes it on its way out. lifecycle stays held, so no
    // http_get can start another worker meanwhile.
    if (worker.joinable()) worker.join();
    std::lock_guard<std::mutex> lock(m);
    running = false;
    busy = false;
    stop = false;
    abort = false;
    done.clear();
    idle_cv.notify_all();
  }
};

State& state() {
  static State s;
  return s;
}

struct Sink {
  std::string body;
  size_t max_bytes = 0;
  bool too_large = false;
};

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t len = size * count;
  // body never grows past max_bytes, so the subtraction cannot wrap, while adding len to the size
  // could. With a limit of 100 and 90 bytes held, 10 more fit and 11 are refused.
  if (len > sink->max_bytes - sink->body.size()) {
    sink->too_large = true;
    return 0;  // makes curl stop with a write error right away
  }
  sink->body.append(data, len);
  return len;
}

// Whether the address starts with the scheme `prefix` (lower case), in any case.
bool has_scheme(const std::string& url, const char* prefix) {
  size_t n = std::char_traits<char>::length(prefix);
  if (url.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
  }
  return true;
}

bool has_web_scheme(const std::string& url) {
  // Without this, curl would guess a scheme for "host/path".
  return has_scheme(url, "http://") || has_scheme(url, "https://");
}

// Runs one transfer on the worker's multi handle, so that a shutdown can
// wake it at once instead of waiting for curl's next timeout.
CURLcode run_transfer(CURLM* multi, CURL* curl, const std::atomic<bool>& abort) {
  if (curl_multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode rc = CURLE_OK;
  bool finished = false;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      rc = CURLE_FAILED_INIT;
      break;
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) {
        rc = msg->data.result;
        finished = true;
      }
    }
    // Looked at before abort, so a transfer that has just finished keeps its real result.
    if (finished || running == 0) break;
    if (abort) {
      rc = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    // Sleeps until there is network activity, a wakeup or a second has passed. curl remembers a
    // wakeup sent before the poll begins, so one arriving right after the abort check is not lost.
    if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
      rc = CURLE_FAILED_INIT;
      break;
    }
  }
  // Reached on error and abort too; the handle has to leave multi before perform cleans it up.
  curl_multi_remove_handle(multi, curl);
  return rc;
}

Result perform(CURLM* multi, const Request& req, const std::atomic<bool>& abort) {
  Result res;
  res.id = req.id;
  res.url = req.url;
  // Becomes 0 only when the transfer completes. The server's answer is kept apart in http_status,
  // so a 404 page still counts as a completed transfer.
  res.status = -1;

  if (!has_web_scheme(req.url)) {
    res.error = "only http and https addresses are fetched";
    return res;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    res.error = "could not start a transfer";
    return res;
  }

  Sink sink;
  sink.max_bytes = req.options.max_bytes;
  char errbuf[CURL_ERROR_SIZE] = {};
  // A zero timeout means "wait forever" to curl, which would wedge the worker.
  long timeout = req.options.timeout_ms > 0 ? req.options.timeout_ms : Options{}.timeout_ms;

  // A redirect never goes weaker than the address asked for: from https it
  // may only lead to https, or anyone on the path could answer in its place.
  const bool secure = has_scheme(req.url, "https://");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  // From here a failed setting skips the rest, so no transfer starts without its address and
  // protocol limits in place.
  CURLcode rc = curl_easy_setopt(curl, CURLOPT_URL, req.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
  if (rc == CURLE_OK) rc = curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
#else
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS,
                          secure ? long(CURLPROTO_HTTPS) : long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  if (rc == CURLE_OK) {
    // Keeps curl from using signals for timeouts, which does not go with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Tests trust their own local server's certificate through this.
    if (const char* ca = std::getenv("ONDREL_CA_FILE"); ca && *ca)
      curl_easy_setopt(curl, CURLOPT_CAINFO, ca);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // curl takes -1 as no limit, so negative values become 0.
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(std::max(0, req.options.max_redirects)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout);
    // Refuses early when the server announces a long body.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(req.options.max_bytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    rc = run_transfer(multi, curl, abort);
  }

  long code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  res.http_status = code;
  curl_easy_cleanup(curl);

  // A refusal by on_write reaches rc as a general write error, so the flag is checked first.
  if (sink.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
    res.error = "body too large";
  } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
    res.error = "aborted";
  } else if (rc != CURLE_OK) {
    res.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
  } else {
    res.status = 0;
    res.body = std::move(sink.body);
  }
  return res;
}

void worker_loop(State* s) {
  // One handle serves all requests of this worker, which lets curl reuse open connections.
  CURLM* multi = curl_multi_init();
  {
    std::lock_guard<std::mutex> lock(s->m);
    s->multi = multi;
  }
  for (;;) {
    Request req;
    {
      std::unique_lock<std::mutex> lock(s->m);
      s->work_cv.wait(lock, [s] { return s->stop || !s->queue.empty(); });
      if (s->stop) break;
      req = std::move(s->queue.front());
      s->queue.pop_front();
      // Set under the same lock as the pop, so http_idle cannot see an empty queue while a request
      // is in hand.
      s->busy = true;
    }
    Result res;
    if (multi) {
      res = perform(multi, req, s->abort);
    } else {
      res.id = req.id;
      res.url = req.url;
      res.error = "could not start a transfer";
    }
    if (res.status != 0 && !s->abort) log_info("http: request " + std::to_string(res.id) + " failed: " + res.error);
    {
      std::lock_guard<std::mutex> lock(s->m);
      s->busy = false;
      // Stored under the lock that clears busy, so whoever sees the worker idle finds the result
      // in done.
      if (!s->stop) s->done.push_back(std::move(res));
    }
    s->idle_cv.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(s->m);
    s->multi = nullptr;
  }
  if (multi) curl_multi_cleanup(multi);
}

}  // namespace

int http_get(const std::string& url, const Options& options) {
  static std::once_flag curl_once;
  std::call_once(curl_once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) log_error("http: curl_global_init failed");
  });

  State& s = state();
  // Waits for a shutdown in progress, so a request is not queued for a worker that is about to
  // end.
  std::lock_guard<std::mutex> life(s.lifecycle);
  int id;
  {
    std::lock_guard<std::mutex> lock(s.m);
    id = s.next_id++;
    s.queue.push_back(Request{id, url, options});
    if (!s.running) {
      s.running = true;
      s.worker = std::thread(worker_loop, &s);
    }
  }
  s.work_cv.notify_one();
  return id;
}

void http_poll(const std::function<void(const Result&)>& deliver) {
  State& s = state();
  std::vector<Result> batch;
  {
    std::lock_guard<std::mutex> lock(s.m);
    // The results are taken out first so that deliver runs without the lock and may call http_get
    // itself.
    batch.swap(s.done);
  }
  size_t i = 0;
  try {
    for (; i < batch.size(); ++i) deliver(batch[i]);
  } catch (...) {
    // Keep what was not handed out yet for the next poll.
    std::lock_guard<std::mutex> lock(s.m);
    // The result whose delivery threw is not repeated. If the second of three throws, i is 1 and
    // the third goes back, ahead of any that arrived since.
    s.done.insert(s.done.begin(), std::make_move_iterator(batch.begin() + long(i) + 1),
                  std::make_move_iterator(batch.end()));
    throw;
  }
}

// Results may still be waiting for http_poll when this is true.
bool http_idle() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.m);
  return s.queue.empty() && !s.busy;
}

// May return with work still running once max_ms is over; a negative time counts as 0.
void http_wait_idle(long max_ms) {
  State& s = state();
  std::unique_lock<std::mutex> lock(s.m);
  s.idle_cv.wait_for(lock, std::chrono::milliseconds(std::max(0L, max_ms)),
                     [&s] { return s.queue.empty() && !s.busy; });
}

void http_shutdown() { state().stop_worker(); }

}  // namespace ond::http
