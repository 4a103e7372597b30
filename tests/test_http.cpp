// Network, JSON, link and picture services, checked against a web server on
// the loopback interface only.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/picture_decode.h"
#include "platform/url.h"

namespace {

using ond::http::Options;
using ond::http::Result;

// Collects what http_poll hands out.
std::vector<Result> poll_all() {
  // Results are gathered while http_poll runs the callback, which is why a local vector captured
  // by reference is enough. Polling takes the results out, so a second call returns only what
  // finished in between.
  std::vector<Result> got;
  ond::http::http_poll([&](const Result& r) { got.push_back(r); });
  return got;
}

// Waits for a condition set by the server thread, without a fixed sleep.
template <class Pred>
bool eventually(Pred pred, int max_ms = 5000) {
  // Checks every 5 ms, about 1000 times with the default limit. The last call after the loop
  // catches a condition that became true during the final sleep.
  for (int waited = 0; waited < max_ms; waited += 5) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return pred();
}

// Runs a local web server on its own thread for each test. Routes are installed before listening
// starts, and the port is chosen by the system, so parallel runs don't collide. Handlers run on
// server threads, so what they share with the test body is either atomic or guarded by gate_m_.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ond::log_set_quiet(true);
    install_routes(server_);
    // Binding happens before the thread starts, so port_ is already known when SetUp returns and
    // url() can be used at once.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  void TearDown() override {
    // The order matters. Opening the gate first frees a handler that would otherwise hold its
    // thread for up to 5 seconds; then the client ends its transfers, and only then is the server
    // stopped and joined.
    open_gate();
    ond::http::http_shutdown();
    server_.stop();
    // OversizedBodyIsCutOffEarly joins the thread itself, and joining twice would throw, hence the
    // test for joinable().
    if (thread_.joinable()) thread_.join();
    ond::log_set_quiet(false);
  }

  void install_routes(httplib::Server& s) {
    s.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello feed", "text/plain");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    // Holds the answer until the test opens the gate (or tears down).
    s.Get("/gate", [this](const httplib::Request&, httplib::Response& res) {
      // Counted before the wait, so a test that sees entered_ at 1 knows the request is inside the
      // handler and its answer still held back. The 5 second limit keeps a failed test from
      // hanging.
      entered_++;
      std::unique_lock<std::mutex> lock(gate_m_);
      gate_cv_.wait_for(lock, std::chrono::seconds(5), [this] { return gate_open_; });
      res.set_content("late", "text/plain");
    });
    // Answers with exactly n bytes, which lets a test land on the body limit or one byte past it.
    s.Get("/sized", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "text/plain");
    });
    // Never ends on its own: only the client's cap stops it in time.
    s.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
        // The offset is the number of bytes produced before this chunk, so the counter trails the
        // true amount by at most one chunk of 4096 bytes.
        endless_sent_ = offset;
        // A last stop at 1 GiB, so that a client that ignored its cap would end in a failed check
        // and not in an unending download.
        if (offset > kEndlessBytes) {
          sink.done();
          return true;
        }
        static const std::string chunk(4096, 'y');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    // Each request redirects to itself, and the counter tells how many requests the client really
    // made.
    s.Get("/loop", [this](const httplib::Request&, httplib::Response& res) {
      loop_hits_++;
      res.set_redirect("/loop");
    });
    s.Get("/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
    // A redirect that leaves HTTP for a local file. The client must refuse to follow it even
    // though the address it was first given was an acceptable one.
    s.Get("/tofile", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "file:///etc/hostname");
    });
    // The answer is complete as HTTP but its JSON lacks the closing brackets, which separates a
    // transport failure from a parsing failure.
    s.Get("/broken-json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"array\": [{\"NAME\": \"x\"", "application/json");
    });
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  void open_gate() {
    {
      // The flag changes under the mutex the handler waits with, so the change can't slip in
      // between its check and its sleep. Once open, the gate stays open, and later requests to it
      // are answered at once.
      std::lock_guard<std::mutex> lock(gate_m_);
      gate_open_ = true;
    }
    gate_cv_.notify_all();
  }

  // One request, waited for; the single result it produced.
  Result fetch(const std::string& address, const Options& options = {}) {
    int id = ond::http::http_get(address, options);
    // Waiting for idle before polling means the result must be ready in a single poll. The limit
    // of 10 seconds covers the default case as well as the longest timeout used in these tests.
    ond::http::http_wait_idle(10000);
    std::vector<Result> got = poll_all();
    EXPECT_EQ(got.size(), 1u) << address;
    // The expectation above doesn't stop the function, so an empty list needs its own exit before
    // got[0] is read.
    if (got.empty()) return Result{};
    EXPECT_EQ(got[0].id, id);
    // The result carries the address as it was requested, not the one reached in the end: a fetch
    // of "/hop" still reports "/hop" although the body came from "/ok".
    EXPECT_EQ(got[0].url, address);
    return got[0];
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> entered_{0};
  std::atomic<int> loop_hits_{0};
  // The full stream would be 2^30 = 1073741824 bytes, far above the 64 MiB that the cut-off test
  // tolerates.
  static constexpr size_t kEndlessBytes = size_t(1) << 30;
  std::atomic<size_t> endless_sent_{0};
  std::mutex gate_m_;
  std::condition_variable gate_cv_;
  // Guarded by gate_m_; the server thread reads it in its wait and the test thread sets it in
  // open_gate.
  bool gate_open_ = false;
};

TEST_F(HttpClientTest, FinishedAnswersCarryCodeAndBody) {
  // The three numbers in Options are the timeout in milliseconds, the largest body in bytes and
  // the number of redirects. A body of exactly 1000 bytes under a limit of 1000 is accepted, so
  // the limit is inclusive.
  struct Case {
    const char* path;
    Options options;
    long http_status;
    std::string body;
  } cases[] = {
      {"/ok", {}, 200, "hello feed"},
      // A refusal by the server is still a finished request; the caller decides.
      {"/missing", {}, 404, "no such page"},
      {"/hop", {}, 200, "hello feed"},
      {"/sized?n=1000", {10000, 1000, 3}, 200, std::string(1000, 'x')},
  };
  for (const Case& c : cases) {
    Result r = fetch(url(c.path), c.options);
    EXPECT_EQ(r.status, 0) << c.path << ": " << r.error;
    EXPECT_EQ(r.http_status, c.http_status) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
    EXPECT_EQ(r.error, "") << c.path;
  }
}

TEST_F(HttpClientTest, FailuresAreReportedNotThrown) {
  // Covers a timeout of 300 ms against the closed gate, a body one byte over its limit, and
  // addresses or redirects outside HTTP. The address without a scheme points at a route that
  // works, so it fails only if the client insists on a scheme instead of assuming one.
  struct Case {
    std::string address;
    Options options;
    std::string error;  // expected text, or "" for any non-empty text
  } cases[] = {
      {url("/gate"), {300, 1 << 20, 3}, ""},
      {url("/sized?n=1001"), {10000, 1000, 3}, "body too large"},
      {url("/tofile"), {}, ""},
      {"file:///etc/hostname", {}, ""},
      {"ftp://127.0.0.1:" + std::to_string(port_) + "/", {}, ""},
      {"127.0.0.1:" + std::to_string(port_) + "/ok", {}, ""},
      // TLS against a plain-HTTP port can never succeed.
      {"https://127.0.0.1:" + std::to_string(port_) + "/ok", {}, ""},
  };
  for (const Case& c : cases) {
    Result r = fetch(c.address, c.options);
    EXPECT_EQ(r.status, -1) << c.address;
    // A failed request hands out no partial body, even when some bytes had arrived before it was
    // given up.
    EXPECT_EQ(r.body, "") << c.address;
    // Exact wording is checked only where the client's own text is expected; elsewhere it is
    // enough that some reason is given.
    if (c.error.empty()) {
      EXPECT_FALSE(r.error.empty()) << c.address;
    } else {
      EXPECT_EQ(r.error, c.error) << c.address;
    }
  }
}

TEST_F(HttpClientTest, OversizedBodyIsCutOffEarly) {
  Result r = fetch(url("/endless"), {10000, 1000, 3});
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.error, "body too large");
  // The server is stopped and joined before the counter is read, so no handler is still sending
  // and the value is final.
  server_.stop();
  thread_.join();
  // Only what the socket buffers took in was sent, not the whole stream.
  EXPECT_LT(endless_sent_.load(), size_t(64) << 20);
}

TEST_F(HttpClientTest, RedirectLoopStopsAtTheLimit) {
  Result r = fetch(url("/loop"), {10000, 1 << 20, 3});
  EXPECT_EQ(r.status, -1);
  // The first request and three redirects, then curl gives up.
  EXPECT_EQ(loop_hits_.load(), 4);
}

TEST_F(HttpClientTest, BrokenJsonBodyIsRejectedByTheParser) {
  Result r = fetch(url("/broken-json"));
  // A status of 0 says only that the transfer finished. Whether the body is usable is decided by
  // the parser, which returns no value here.
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(ond::json::parse(r.body).has_value());
}

TEST_F(HttpClientTest, GetReturnsWhileTheServerIsStillAnswering) {
  int id = ond::http::http_get(url("/gate"));
  // The server holds the answer until the gate opens, so reaching this line
  // with the request inside the handler shows http_get did not wait.
  ASSERT_TRUE(eventually([&] { return entered_.load() == 1; }));
  // While the answer is held, the request counts as work in progress and there is nothing to
  // deliver.
  EXPECT_FALSE(ond::http::http_idle());
  EXPECT_TRUE(poll_all().empty());

  open_gate();
  ond::http::http_wait_idle(10000);
  // Idle means that no request is running or queued. It is already true here although the finished
  // result has not been polled yet.
  EXPECT_TRUE(ond::http::http_idle());
  std::vector<Result> got = poll_all();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, id);
  EXPECT_EQ(got[0].body, "late");
  EXPECT_TRUE(poll_all().empty()) << "a result is delivered once";
}

TEST_F(HttpClientTest, ResultsArriveInOrderWithRisingIds) {
  std::vector<int> ids = {ond::http::http_get(url("/ok")), ond::http::http_get(url("/missing")),
                          ond::http::http_get(url("/sized?n=3"))};
  // Ids start at 1 or above and rise with each call, which leaves 0 free as "no request", the
  // starting value of follow_up below.
  EXPECT_LT(ids[0], ids[1]);
  EXPECT_LT(ids[1], ids[2]);
  EXPECT_GE(ids[0], 1);

  // A handler may queue the next request from inside the delivery.
  std::vector<Result> got;
  // Calling http_get from the callback would deadlock if http_poll held a lock that http_get
  // needs. The new request also must not join the current delivery: this poll gives three results,
  // and the fourth comes with the next one.
  int follow_up = 0;
  ond::http::http_wait_idle(10000);
  ond::http::http_poll([&](const Result& r) {
    got.push_back(r);
    if (r.id == ids[0]) follow_up = ond::http::http_get(url("/ok"));
  });
  ASSERT_EQ(got.size(), 3u);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].id, ids[i]);
  EXPECT_EQ(got[1].http_status, 404);
  EXPECT_EQ(got[2].body, "xxx");

  ond::http::http_wait_idle(10000);
  got = poll_all();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, follow_up);
  EXPECT_GT(follow_up, ids[2]);
}

TEST_F(HttpClientTest, ShutdownDropsPendingWorkAndCanRestart) {
  int first = ond::http::http_get(url("/gate"));
  ond::http::http_get(url("/ok"));
  // The shutdown must meet both kinds of work, so the test waits until the first request is held
  // by the server; the second may be running or queued.
  ASSERT_TRUE(eventually([&] { return entered_.load() == 1; }));

  // Must not wait for the held answer: the running transfer is cut off.
  ond::http::http_shutdown();
  EXPECT_TRUE(ond::http::http_idle());
  EXPECT_TRUE(poll_all().empty());
  // A second shutdown with nothing left to end must be harmless.
  ond::http::http_shutdown();

  Result r = fetch(url("/ok"));
  EXPECT_EQ(r.status, 0);
  // The dropped request took an id of at least first + 1, so a larger one shows that the counter
  // survives a shutdown.
  EXPECT_GT(r.id, first + 1) << "ids are never reused";
}

// A server with a certificate nobody trusts: the client must refuse it.
TEST(HttpsVerification, SelfSignedCertificateIsRefused) {
  ond::log_set_quiet(true);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  ASSERT_TRUE(key);
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  // Version numbers in X.509 are stored from zero, so 2 means version 3.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Valid from a minute ago until an hour from now, so the refusal can't come from an expired or
  // not yet valid date.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name and the certificate is signed with its own key, which
  // makes it self-signed. X509_sign returns the signature length, or 0 on failure.
  X509_set_issuer_name(cert.get(), name);
  ASSERT_GT(X509_sign(cert.get(), key.get(), EVP_sha256()), 0);

  httplib::SSLServer server(cert.get(), key.get());
  ASSERT_TRUE(server.is_valid());
  // Stays at 0 if the client breaks off during the handshake, before it sends a request. Checking
  // only the result would miss a request that went out and was discarded afterwards.
  std::atomic<int> answered{0};
  server.Get("/ok", [&](const httplib::Request&, httplib::Response& res) {
    answered++;
    res.set_content("secret", "text/plain");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread thread([&] { server.listen_after_bind(); });

  int id = ond::http::http_get("https://127.0.0.1:" + std::to_string(port) + "/ok");
  ond::http::http_wait_idle(10000);
  std::vector<Result> got = poll_all();
  // Everything is shut down before the assertions, because a failed ASSERT leaves the test at once
  // and destroying a thread that is still joinable ends the program.
  ond::http::http_shutdown();
  server.stop();
  thread.join();
  ond::log_set_quiet(false);

  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, id);
  EXPECT_EQ(got[0].status, -1);
  EXPECT_EQ(got[0].body, "");
  EXPECT_EQ(answered.load(), 0);
}

// ---------------------------------------------------------------- JSON

TEST(JsonText, MalformedOrHostileInputGivesNothing) {
  // One text nests exactly to the limit and the other a single level deeper; both are balanced, so
  // only the depth can decide between them.
  const std::string deep_ok = std::string(ond::json::kMaxDepth, '[') +
                              std::string(ond::json::kMaxDepth, ']');
  const std::string too_deep = std::string(ond::json::kMaxDepth + 1, '[') +
                               std::string(ond::json::kMaxDepth + 1, ']');
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"", false},
      {"   ", false},
      {"{", false},
      {"[1,2", false},
      {"{\"a\":}", false},
      {"nul", false},
      {"{} trailing", false},
      {"{\"a\":\"\xff\xfe\"}", false},  // not UTF-8
      {"{\"a\":1,}", false},
      {std::string(200000, '['), false},
      {too_deep, false},
      {deep_ok, true},
      // Brackets inside strings do not count as nesting.
      {"{\"t\":\"" + std::string(1000, '[') + "\"}", true},
      {"{\"q\":\"a\\\"[[[[\"}", true},
      {"{\"array\":[],\"feed\":\"Rate us\",\"timer\":120}", true},
  };
  for (const Case& c : cases) {
    std::optional<nlohmann::json> v;
    // The JSON library throws on bad text by default, while parse must report it as an empty
    // optional. The messages show just the first 40 characters, since one case is 200000 long.
    EXPECT_NO_THROW(v = ond::json::parse(c.text)) << c.text.substr(0, 40);
    EXPECT_EQ(v.has_value(), c.valid) << c.text.substr(0, 40);
  }
}

TEST(JsonText, OversizedInputIsRefused) {
  // The two quotes bring the text to kMaxInputBytes + 2. It is valid JSON otherwise, so the size
  // alone is the reason for refusing it.
  std::string big = "\"" + std::string(ond::json::kMaxInputBytes, 'a') + "\"";
  EXPECT_FALSE(ond::json::parse(big).has_value());
}

TEST(JsonText, DumpReplacesInvalidUtf8) {
  // The literal is split because "\xffb" would be read as one longer hex escape. The byte 0xFF is
  // never valid in UTF-8, and the dump must replace it with U+FFFD, the bytes EF BF BD, where the
  // library would throw by default.
  nlohmann::json j = {{"name", std::string("a\xff" "b")}};
  std::string out;
  EXPECT_NO_THROW(out = ond::json::dump(j));
  EXPECT_EQ(out, "{\"name\":\"a\xEF\xBF\xBD" "b\"}");
  EXPECT_TRUE(ond::json::parse(out).has_value());
}

TEST(JsonText, FieldHelpersFallBackOnWrongTypes) {
  auto obj = ond::json::parse(R"({
    "s": "text", "i": 42, "neg": -7, "big": 18446744073709551615, "f": 2.5, "whole": 3.0,
    "b": true, "n": null, "o": {}, "a": [1],
    "ns": "12.5", "ws": " 7 ", "plus": "+4", "pm": "+-4", "bad": "12abc", "empty": "",
    "inf": "inf", "nan": "nan", "huge": "1e999", "hex": "0x10"
  })");
  ASSERT_TRUE(obj.has_value());

  // Numbers are turned into text: 3.0 becomes "3", and 18446744073709551615, the largest unsigned
  // 64-bit value, must keep all its digits. Booleans, null, objects and arrays give the default,
  // but an empty string that is present is returned as it is.
  struct StrCase {
    const char* key;
    std::string want;
  } str_cases[] = {
      {"s", "text"},  {"i", "42"},   {"neg", "-7"}, {"big", "18446744073709551615"},
      {"f", "2.5"},   {"whole", "3"}, {"b", "def"}, {"n", "def"},
      {"o", "def"},   {"a", "def"},  {"absent", "def"}, {"empty", ""},
  };
  for (const StrCase& c : str_cases) {
    EXPECT_EQ(ond::json::get_string(*obj, c.key, "def"), c.want) << c.key;
  }

  // Here -1 is the fallback. Text counts as a number only if all of it is a finite decimal, with
  // blanks around it and one sign allowed: " 7 " gives 7 and "+4" gives 4, but "+-4" and "12abc"
  // fall back. So do "inf", "nan" and "0x10", which strtod would accept, and "1e999", which
  // overflows.
  struct NumCase {
    const char* key;
    double want;
  } num_cases[] = {
      {"i", 42},     {"neg", -7},   {"f", 2.5},    {"ns", 12.5},   {"ws", 7},
      {"plus", 4},   {"pm", -1},    {"bad", -1},   {"empty", -1},  {"s", -1},
      {"b", -1},     {"n", -1},     {"o", -1},     {"absent", -1}, {"inf", -1},
      {"nan", -1},   {"huge", -1},  {"hex", -1},
  };
  for (const NumCase& c : num_cases) {
    EXPECT_EQ(ond::json::get_number(*obj, c.key, -1), c.want) << c.key;
  }

  // Not an object at all.
  nlohmann::json list = nlohmann::json::array({1, 2});
  EXPECT_EQ(ond::json::get_string(list, "s", "def"), "def");
  EXPECT_EQ(ond::json::get_number(list, "s", 9), 9);
  EXPECT_EQ(ond::json::get_number(*obj, nullptr, 9), 9);
}

// ---------------------------------------------------------------- links

TEST(SafeUrl, OnlyPlainHttpsAddressesPass) {
  struct Case {
    std::string url;
    bool safe;
  } cases[] = {
      {"https://example.org/game?id=3&x=%20y#top", true},
      {"https://example.org", true},
      {"HTTPS://Example.org/", true},
      {"https://example.org:8443/path", true},
      {"https://[2001:db8::1]/x", true},
      {"https://" + std::string(2048 - 8, 'a'), true},
      {"https://" + std::string(2048 - 7, 'a'), false},
      {"http://example.org/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/", false},
      {"//example.org/", false},
      {"example.org", false},
      {"https://", false},
      {"https:///path", false},
      {"https://:443/", false},
      {"https://?q", false},
      {"https://exa mple.org/", false},
      {"https://example.org/a b", false},
      {" https://example.org/", false},
      {"https://example.org/\t", false},
      {"https://example.org/\n", false},
      {std::string("https://example.org/\0x", 22), false},
      {"https://example.org/\x7f", false},
      {"https://example.org\\@evil.test/", false},
      {"https://user:pw@example.org/", false},
      {"https://example.org@evil.test/", false},
      {"https://ex\xc3\xa4mple.org/", false},
      {"https://example.org:/", false},
      {"https://example.org:99999/", false},
      {"https://example.org:8x/", false},
      {"https://[]/", false},
      {"https://[zz::1]/", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ond::url::is_safe_https_url(c.url), c.safe) << c.url.substr(0, 60);
  }
}

TEST(SafeUrl, HeadlessOpenRecordsOnlySafeAddresses) {
  ond::log_set_quiet(true);
  ond::url::set_headless(true);
  // The record is shared by the whole process, so it is emptied before the test and again at the
  // end. In headless mode an accepted address is noted in order and no browser is started.
  ond::url::clear_opened_urls();
  EXPECT_TRUE(ond::url::open_url("https://example.org/one"));
  EXPECT_FALSE(ond::url::open_url("javascript:alert(1)"));
  EXPECT_FALSE(ond::url::open_url("https://example.org/\n; rm -rf ~"));
  EXPECT_TRUE(ond::url::open_url("https://example.org/two"));
  EXPECT_EQ(ond::url::opened_urls(),
            (std::vector<std::string>{"https://example.org/one", "https://example.org/two"}));
  ond::url::clear_opened_urls();
  EXPECT_TRUE(ond::url::opened_urls().empty());
  ond::url::set_headless(false);
  ond::log_set_quiet(false);
}

// ---------------------------------------------------------------- pictures

using SavePicture = int (*)(SDL_Surface*, SDL_RWops*);

// A w x h picture filled with one colour, written to memory in some format.
std::string make_picture(int w, int h, SavePicture save) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return {};
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 10, 255));
  // Room for the raw pixels plus 4096 bytes for headers: a 1024 x 1024 picture gets 4194304 + 4096
  // = 4198400 bytes. A format that needs more fails to save and gives an empty string.
  std::string buffer(size_t(w) * h * 4 + 4096, '\0');
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
  int rc = save(s, rw);
  // The position after saving is the number of bytes written, so it has to be read before the
  // stream is closed. The buffer is then cut to that size.
  Sint64 size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  if (rc != 0 || size <= 0) return {};
  buffer.resize(size_t(size));
  return buffer;
}

// The 0 after the stream tells each writer to leave it open, since make_picture still asks for its
// position and closes it itself.
int save_png(SDL_Surface* s, SDL_RWops* rw) { return IMG_SavePNG_RW(s, rw, 0); }
int save_jpg(SDL_Surface* s, SDL_RWops* rw) { return IMG_SaveJPG_RW(s, rw, 0, 90); }
int save_bmp(SDL_Surface* s, SDL_RWops* rw) { return SDL_SaveBMP_RW(s, rw, 0); }

TEST(PictureDecode, AcceptsSmallPngAndJpegOnly) {
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  const std::string png = make_picture(4, 3, save_png);
  const std::string jpg = make_picture(16, 8, save_jpg);
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(jpg.empty());

  // 1024 pixels a side is the largest size accepted, and 1025 in one direction is enough for a
  // refusal. The BMP is a complete picture, so it is turned down for its format and not for
  // damage.
  struct Case {
    const char* what;
    std::string bytes;
    int w, h;  // 0 = refused
  } cases[] = {
      {"png", png, 4, 3},
      {"jpeg", jpg, 16, 8},
      {"png at the size limit", make_picture(1024, 1024, save_png), 1024, 1024},
      {"png too wide", make_picture(2000, 10, save_png), 0, 0},
      {"png one pixel too tall", make_picture(1, 1025, save_png), 0, 0},
      {"jpeg too wide", make_picture(1100, 8, save_jpg), 0, 0},
      {"bmp", make_picture(4, 4, save_bmp), 0, 0},
      {"gif", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13), 0, 0},
      {"garbage", "this is not a picture at all", 0, 0},
      {"empty", "", 0, 0},
      {"png signature only", png.substr(0, 8), 0, 0},
      {"png cut short", png.substr(0, png.size() / 2), 0, 0},
      {"jpeg cut short", jpg.substr(0, 40), 0, 0},
  };
  for (const Case& c : cases) {
    // Starting with a leftover text shows that a successful decode clears the message and doesn't
    // merely leave it alone.
    std::string error = "stale";
    SDL_Surface* s = ond::picture::decode(c.bytes, &error);
    if (c.w == 0) {
      EXPECT_EQ(s, nullptr) << c.what;
      EXPECT_FALSE(error.empty()) << c.what;
      // A surface returned against expectation is still owned by the test and must be freed.
      if (s) SDL_FreeSurface(s);
      continue;
    }
    ASSERT_NE(s, nullptr) << c.what << ": " << error;
    EXPECT_EQ(error, "") << c.what;
    EXPECT_EQ(s->w, c.w) << c.what;
    EXPECT_EQ(s->h, c.h) << c.what;
    // The pixel format is the same for both kinds of input, though a JPEG has no alpha channel of
    // its own.
    EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_RGBA32) << c.what;
    SDL_FreeSurface(s);
  }
  // The error pointer is optional, and a failure without one must still return null.
  EXPECT_EQ(ond::picture::decode("garbage", nullptr), nullptr);
}

TEST(PictureDecode, PngKeepsItsColoursAfterConversion) {
  // PNG is lossless, so the colour set in make_picture must come back exactly; JPEG could shift it
  // slightly.
  SDL_Surface* s = ond::picture::decode(make_picture(2, 2, save_png), nullptr);
  ASSERT_NE(s, nullptr);
  // RGBA32 is byte order R, G, B, A in memory.
  const auto* px = static_cast<const unsigned char*>(s->pixels);
  EXPECT_EQ(px[0], 200);
  EXPECT_EQ(px[1], 40);
  EXPECT_EQ(px[2], 10);
  EXPECT_EQ(px[3], 255);
  SDL_FreeSurface(s);
}

}  // namespace
