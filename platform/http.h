#pragma once
// Asynchronous HTTP GET on a single worker thread. The game thread only
// queues requests and collects finished ones between frames; it never waits
// on the network.
#include <cstddef>
#include <functional>
#include <string>

namespace ond::http {

struct Options {
  long timeout_ms = 10000;       // whole transfer, connect included
  size_t max_bytes = 1 << 20;    // a longer body fails the request
  int max_redirects = 3;
};

struct Result {
  int id = 0;
  std::string url;
  int status = -1;               // 0 finished (any HTTP code), -1 failed
  long http_status = 0;          // 0 when no answer arrived
  std::string body;
  std::string error;             // empty when status is 0
};

// Queues a GET and returns its id at once (1, 2, 3, ... for the whole run).
int http_get(const std::string& url, const Options& options = {});

// Hands every finished result to `deliver`, in completion order. Call it on
// the game thread; `deliver` may queue new requests.
void http_poll(const std::function<void(const Result&)>& deliver);

// True when nothing is queued or in transfer (results may still wait for
// http_poll).
bool http_idle();

// Blocks until http_idle() or until max_ms have passed. For headless runs
// and tests only.
void http_wait_idle(long max_ms);

// Stops the worker: the running transfer is aborted, queued requests and
// undelivered results are dropped. Safe to call twice; a later http_get
// starts a new worker.
void http_shutdown();

}  // namespace ond::http
