// The other-games feed, its icons and the country lookup, answered by a local
// HTTPS server on 127.0.0.1 whose certificate the game is told to trust.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/ctr.h"
#include "core/settings_config.h"
#include "core/web.h"
#include "platform/draw.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/url.h"
#include "tests/harness.h"
#include "ui/projects.h"
#include "text/txt.h"

using namespace ond;
using nlohmann::json;
using ondtest::Boot;
using ondtest::Game;

namespace {

// Nothing here looks at pictures, so frames skip drawing.
Boot fast() {
  Boot b;
  b.draw = false;
  return b;
}

// ---------------------------------------------------------------- fixtures

// One self-signed certificate for 127.0.0.1 per test run, also written out
// as the file the game trusts.
struct Certificate {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  std::string pem_path;
};

// The lambda runs on the first call and its result is kept for the whole run, so each LocalServer
// and the game's trust file share one key pair. Nothing frees the key or the certificate; both
// stay valid until the process ends.
const Certificate& certificate() {
  static Certificate c = [] {
    Certificate out;
    out.key = EVP_EC_gen("P-256");
    out.cert = X509_new();
    // Version numbers in X.509 count from zero, so 2 means version 3, the first that may carry the
    // extensions added below.
    X509_set_version(out.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(out.cert), 7);
    // The times are offsets in seconds from now. Starting a minute in the past keeps the
    // certificate from counting as not yet valid when clocks differ slightly.
    X509_gmtime_adj(X509_getm_notBefore(out.cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(out.cert), 24 * 3600);
    X509_set_pubkey(out.cert, out.key);
    X509_NAME* name = X509_get_subject_name(out.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, which is what makes the certificate self-signed. It
    // has to be set after the common name was added, because the name is copied as it stands at
    // this moment.
    X509_set_issuer_name(out.cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, out.cert, out.cert, nullptr, nullptr, 0);
    // A client that connects to an IP address looks for it in the subject alternative name, so the
    // common name alone is not enough. CA:TRUE lets the same certificate serve as the trusted
    // root.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(out.cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the fields and extensions set above; a
    // change after this line would make it invalid.
    X509_sign(out.cert, out.key, EVP_sha256());
    out.pem_path = ondtest::temp_dir("web-ca") + "/local.pem";
    if (FILE* f = std::fopen(out.pem_path.c_str(), "w")) {
      PEM_write_X509(f, out.cert);
      std::fclose(f);
    }
    return out;
  }();
  return c;
}

// Tests fill this by position, as in {302, "", "text/plain", 0, address}, so adding or moving a
// field changes the meaning of those lists. Fields left out keep the defaults shown here, which
// make a plain 200 JSON answer.
struct Reply {
  int status = 200;
  std::string body;
  std::string type = "application/json";
  int delay_ms = 0;  // held back this long (or until the server closes)
  std::string location = "";  // a redirect there, in place of the body
};

// Answers every GET from a table of replies by path; counts the hits and
// keeps the query of each.
class LocalServer {
 public:
  // The handler is registered before the port is bound and the thread starts, so the first request
  // already finds it. It runs on the HTTP library's threads while the test thread changes the
  // tables, hence the lock around each use of them.
  LocalServer() : server_(certificate().cert, certificate().key) {
    server_.Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      Reply r;
      {
        // The hit and the query are recorded before the lookup and before any delay, so paths
        // without a reply and requests the game gives up on are counted too. The reply is copied
        // out, which lets the rest run without holding the lock, except for the timed wait.
        std::lock_guard<std::mutex> lock(m_);
        hits_[req.path]++;
        // The query is put together again from the parsed parameters, for instance "locale=ru". A
        // request without parameters stores an empty string, so there is one entry for each hit.
        std::string q;
        for (const auto& [k, v] : req.params) q += (q.empty() ? "" : "&") + k + "=" + v;
        queries_[req.path].push_back(q);
        auto it = replies_.find(req.path);
        if (it == replies_.end()) {
          res.status = 404;
          return;
        }
        r = it->second;
      }
      if (r.delay_ms > 0) {
        // Waiting on the condition releases the mutex, so other requests and the test's own calls
        // go on during the delay. The predicate ends the wait early once the server is closing;
        // without it the destructor would have to sit out the full delay.
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait_for(lock, std::chrono::milliseconds(r.delay_ms), [this] { return closing_; });
      }
      res.status = r.status;
      if (!r.location.empty()) res.set_header("Location", r.location);
      res.set_content(r.body, r.type.c_str());
    });
    // Binding happens here and not in the thread, so the port is known when the constructor
    // returns and url() can be used at once. The system picks a free port, so addresses differ
    // between runs and must not be written out by hand.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  // The order matters. Setting the flag under the lock and then notifying wakes delayed handlers,
  // the game's HTTP layer is shut down while the server still exists, and then the listener is
  // stopped. The join comes last, since the listening thread uses this object's members.
  ~LocalServer() {
    {
      std::lock_guard<std::mutex> lock(m_);
      closing_ = true;
    }
    cv_.notify_all();
    ond::http::http_shutdown();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  bool ok() const { return server_.is_valid() && port_ > 0; }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  void set(const std::string& path, const Reply& r) {
    std::lock_guard<std::mutex> lock(m_);
    replies_[path] = r;
  }
  // Asking about a path that was not requested gives 0, and the map lookup adds an entry for it,
  // so this cannot be const. The lock is needed because a handler may be counting at the same
  // time.
  int hits(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_);
    return hits_[path];
  }
  // Adds up the hits of the paths that begin with the prefix. In the retry test "/icon/" gives 3:
  // two requests for a.png and one for b.png.
  int hits_under(const std::string& prefix) {
    std::lock_guard<std::mutex> lock(m_);
    int n = 0;
    for (const auto& [p, k] : hits_)
      if (p.rfind(prefix, 0) == 0) n += k;
    return n;
  }
  // Returns a copy made under the lock, so the caller can look through it while requests still
  // arrive.
  std::vector<std::string> queries(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_);
    return queries_[path];
  }

 private:
  httplib::SSLServer server_;
  int port_ = -1;
  std::thread thread_;
  // Guards closing_, replies_, hits_ and queries_, which the test thread and the server's handler
  // threads share. Code that touches one of them outside the constructor must hold it.
  std::mutex m_;
  std::condition_variable cv_;
  bool closing_ = false;
  std::map<std::string, Reply> replies_;
  std::map<std::string, int> hits_;
  std::map<std::string, std::vector<std::string>> queries_;
};

// Points the game at the local server for the life of a test.
class WebTest : public ::testing::Test {
 protected:
  // The addresses go into the environment before a test body creates its Game. The country reply
  // set here is a plain valid one, so tests about other things do not have to provide it; the
  // country tests replace it.
  void SetUp() override {
    log_set_quiet(true);
    ASSERT_TRUE(server_.ok());
    setenv("ONDREL_CA_FILE", certificate().pem_path.c_str(), 1);
    setenv("ONDREL_FEED_URL", server_.url("/feed").c_str(), 1);
    setenv("ONDREL_GEO_URL", server_.url("/geo").c_str(), 1);
    server_.set("/geo", {200, R"({"countryCode":"US"})"});
  }
  // Also removes the timeout that one of the country tests sets, so no variable reaches the next
  // test. WebSettings below depends on this, because it expects the default geo address.
  void TearDown() override {
    for (const char* v : {"ONDREL_CA_FILE", "ONDREL_FEED_URL", "ONDREL_GEO_URL", "ONDREL_GEO_TIMEOUT_MS"})
      unsetenv(v);
    log_set_quiet(false);
  }

  // Runs frames until the network has nothing left to do, so every answer
  // asked for so far has been handled.
  static void drain(Game& g) {
    // One answer can lead to new requests: the feed arrives, and handling it in a frame asks for
    // the icons. So each round runs a frame, waits for the network, runs another frame to handle
    // the answers, and ends only if that frame started nothing new. The limit of 400 rounds turns
    // an endless exchange into a failure.
    for (int i = 0; i < 400; ++i) {
      g.frames(1);
      ond::http::http_wait_idle(3000);
      if (!ond::http::http_idle()) continue;
      g.frames(1);
      if (ond::http::http_idle()) return;
    }
    ADD_FAILURE() << "the network never went quiet";
  }

  LocalServer server_;
};

// The games are stored after the extra fields are copied, so an "array" inside extra would be
// overwritten.
std::string feed_of(const json& games, const json& extra = json::object()) {
  json doc = extra;
  doc["array"] = games;
  return doc.dump();
}

// The description and the address are built from the name, which lets a test recognise from any
// one list which game a position belongs to. An empty icon address stands for a game without an
// icon.
json game(const std::string& name, double num, const std::string& icon = "") {
  return {{"NAME", name},
          {"DESC", "about " + name},
          {"URL", "https://games.tarnwell.example/" + name},
          {"ICO_URL", icon},
          {"NUM", num}};
}

// Makes a PNG of one solid colour, red 90, green 60, blue 40, which the menu column test reads
// back from the screen. If saving fails the result is empty, so a caller should check it before
// relying on the picture.
std::string png_bytes(int w, int h) {
  IMG_Init(IMG_INIT_PNG);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 90, 60, 40, 255));
  std::string out;
  // SDL has no growing memory stream: write to a fixed buffer big enough.
  std::vector<char> buf(size_t(w) * h * 4 + 4096);
  // The buffer holds the raw pixels plus 4096 spare bytes, so 64 by 64 gives 20480. The final 0 in
  // the save call keeps the stream open, because its position tells how many bytes were written
  // and must be read before closing.
  SDL_RWops* rw = SDL_RWFromMem(buf.data(), int(buf.size()));
  if (IMG_SavePNG_RW(s, rw, 0) == 0) out.assign(buf.data(), size_t(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return out;
}

// Joins the names without a separator, so the result is clear only for one-letter names, where
// each character is one position in the list.
std::string names_of(const ctr& c) {
  std::string s;
  for (const auto& n : c.projNames) s += n;
  return s;
}

// ---------------------------------------------------------------- feed

TEST_F(WebTest, FeedGamesAreMergedByPriority) {
  // The first case reads as A 2, B 0, C 5, D 2 and expects "CDAB": C has the highest number, D
  // goes ahead of the equal A that came before it, and the unranked B is last.
  struct Case {
    const char* what;
    std::vector<double> nums;  // games A, B, C, ... in the answer's order
    const char* order;         // names in display order; '?' any of the rest
  } cases[] = {
      {"ties go in front of the earlier equal game", {2, 0, 5, 2}, "CDAB"},
      {"rising priorities end up falling", {1, 2, 3}, "CBA"},
      {"falling priorities end up rising", {3, 2, 1}, "CBA"},
      {"unranked games land after the ranked one", {3, 0, 0}, "A??"},
      {"a fraction with no whole step goes before the first lower game", {3, 0, 1.5}, "ACB"},
      {"a fraction with no whole step and nothing lower goes last", {3, 1.5, 1.2}, "ABC"},
      {"a whole step above a fraction is found", {2, 4.5, 3.5}, "CBA"},
      {"a huge priority is clamped and found without counting up to it", {2e12, 5}, "BA"},
      {"a negative priority counts as none", {4, -3}, "AB"},
      {"an empty list adds nothing", {}, ""},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    json games = json::array();
    // The position in nums gives the letter, so {3, 0, 1.5} sends A with 3, B with 0 and C with
    // 1.5, in that order.
    for (size_t i = 0; i < cs.nums.size(); ++i)
      games.push_back(game(std::string(1, char('A' + i)), cs.nums[i]));
    server_.set("/feed", {200, feed_of(games)});
    Game g(fast());
    drain(g);
    const ctr& c = CTR();
    const std::string got = names_of(c);
    const std::string want = cs.order;
    // This has to stop the test on a mismatch, because the loop below indexes got by the positions
    // of want.
    ASSERT_EQ(got.size(), want.size()) << got;
    std::string rest_got, rest_want;
    for (size_t i = 0; i < want.size(); ++i) {
      if (want[i] == '?') {
        rest_got += got[i];
      } else {
        EXPECT_EQ(got[i], want[i]) << got;
      }
    }
    for (char n : got)
      if (want.find(n) == std::string::npos) rest_want += n;
    std::sort(rest_got.begin(), rest_got.end());
    std::sort(rest_want.begin(), rest_want.end());
    EXPECT_EQ(rest_got, rest_want) << got;
    // The six lists stay aligned, one position per game.
    ASSERT_EQ(c.projDescs.size(), got.size());
    ASSERT_EQ(c.projPriors.size(), got.size());
    ASSERT_EQ(c.projImages.size(), got.size());
    // Each description and address must match the name at the same index. If one list missed an
    // insertion, the mismatch would show here even with equal sizes. The range checks cover the
    // case with 2e12, which must end at 1e6 or less, and the one with -3, which must not stay
    // below 0.
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(c.projDescs[i], "about " + c.projNames[i]);
      EXPECT_EQ(c.projUrls[i], "https://games.tarnwell.example/" + c.projNames[i]);
      EXPECT_GE(c.projPriors[i], 0);
      EXPECT_LE(c.projPriors[i], 1e6);
    }
  }
}

TEST_F(WebTest, BrokenFeedLeavesNoGamesAndTheDefaultPause) {
  const json one = json::array({game("A", 1)});
  // Several replies pair the broken part with a valid timer or heading, for example the 500 answer
  // with timer 60 and feed "x". The checks below then show that nothing is taken from an answer
  // that is refused as a whole.
  struct Case {
    const char* what;
    Reply reply;
  } cases[] = {
      {"not JSON", {200, R"({"array": [{"NAME": "A")"}},
      {"a server error with a good body", {500, feed_of(one, {{"timer", 60}, {"feed", "x"}})}},
      {"not found", {404, feed_of(one, {{"timer", 60}})}},
      {"a list instead of an object", {200, "[1, 2, 3]"}},
      {"no games list", {200, R"({"timer": 60, "feed": "x"})"}},
      {"games not a list", {200, R"({"array": "A", "timer": 60, "feed": "x"})"}},
      {"games of the wrong types",
       {200, feed_of(json::array({
                         json{{"NAME", 1}, {"DESC", "d"}, {"URL", "u"}, {"ICO_URL", ""}, {"NUM", 1}},
                         json{{"NAME", "B"}, {"DESC", "d"}, {"URL", "u"}, {"ICO_URL", ""}, {"NUM", "1"}},
                         json{{"NAME", "C"}, {"DESC", "d"}, {"ICO_URL", ""}, {"NUM", 1}},
                         json{{"NAME", "D"}, {"DESC", nullptr}, {"URL", "u"}, {"ICO_URL", ""}, {"NUM", 1}},
                         json("E"), json(5), json()}),
                     {{"timer", "60"}, {"feed", 12}})}},
      {"timer zero", {200, feed_of(json::array(), {{"timer", 0}})}},
      {"timer negative", {200, feed_of(json::array(), {{"timer", -5}})}},
      {"timer enormous", {200, feed_of(json::array(), {{"timer", 1e9}})}},
      {"timer just too short", {200, feed_of(json::array(), {{"timer", 29.5}})}},
      {"timer a flag", {200, feed_of(json::array(), {{"timer", true}})}},
      {"an empty body", {200, ""}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    server_.set("/feed", cs.reply);
    // The server and its counters live through all the cases, so the count is compared with its
    // value before this game. Exactly one more request also shows that a broken answer is not
    // asked for again while draining.
    const int asked = server_.hits("/feed");
    Game g(fast());
    // Remembered before the network is drained, since a good feed replaces this text; afterwards
    // it must be unchanged.
    const std::string heading = TXT().feedbackStr;
    drain(g);
    EXPECT_EQ(server_.hits("/feed"), asked + 1);
    const ctr& c = CTR();
    EXPECT_TRUE(c.projNames.empty());
    EXPECT_TRUE(c.projPriors.empty());
    EXPECT_TRUE(c.projImages.empty());
    EXPECT_EQ(c.adDelay, 300);
    EXPECT_EQ(TXT().feedbackStr, heading);
  }
}

TEST_F(WebTest, FeedValuesAreCheckedAndCleaned) {
  // These 18 bytes hold a tab and a 0x01 that are expected to go, leaving 16 characters. With the
  // 300 letters that makes 316, well past the 200 that are kept.
  std::string long_heading = "Rate us!\n\tPlease\x01 ";
  for (int i = 0; i < 300; ++i) long_heading += "\xD0\xAF";  // a Cyrillic letter, two bytes
  // The middle two entries have addresses that are refused, yet the games stay listed with an
  // empty address. The last one has its number as text, which drops the whole entry.
  json games = json::array({
      game("Good", 3),
      {{"NAME", "Plain\x02web\nname"}, {"DESC", "d"}, {"URL", "http://games.tarnwell.example/p"},
       {"ICO_URL", ""}, {"NUM", 2}},
      {{"NAME", "Script"}, {"DESC", "d"}, {"URL", "javascript:alert(1)"}, {"ICO_URL", ""}, {"NUM", 1}},
      {{"NAME", "Skipped"}, {"DESC", "d"}, {"URL", "https://x.example/"}, {"ICO_URL", ""}, {"NUM", "2"}},
  });
  server_.set("/feed", {200, feed_of(games, {{"timer", 45}, {"feed", long_heading}})});
  Game g(fast());
  drain(g);
  ctr& c = CTR();
  // Falling priorities end up rising.
  EXPECT_EQ(c.projNames, (std::vector<std::string>{"Script", "Plainwebname", "Good"}))
      << "the entry with a text NUM is skipped, names are one clean line";
  EXPECT_EQ(c.projUrls, (std::vector<std::string>{"", "", "https://games.tarnwell.example/Good"}))
      << "neither a script nor plain http opens anything";

  EXPECT_EQ(c.adDelay, 45);
  // The pause counts down in frames, 60 to a second, so 45 seconds is 2700. The frames run while
  // draining have used up a few, so a value from 2641 to 2700 passes; an old pause of 300 seconds
  // would be far above that.
  EXPECT_GT(c.alarm[2], 45 * 60 - 60) << "the pause starts again with the new length";
  EXPECT_LE(c.alarm[2], 45 * 60);

  const std::string& h = TXT().feedbackStr;
  EXPECT_EQ(h.rfind("Rate us!\nPlease ", 0), 0u) << "line breaks stay, other controls go";
  // 16 one-byte characters, then 184 two-byte ones: 200 characters.
  EXPECT_EQ(h.size(), 16u + 184u * 2u);
  EXPECT_EQ(h.substr(h.size() - 2), "\xD0\xAF") << "never cut inside a character";
}

TEST_F(WebTest, FeedAsksForTheLocaleOfRussianAndGermanOnly) {
  struct Case {
    const char* lang;
    const char* query;
  } cases[] = {{"ru", "locale=ru"}, {"de", "locale=de"}, {"en", ""}, {"fr", ""}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.lang);
    server_.set("/feed", {200, feed_of(json::array())});
    // Queries of earlier cases stay in the list, so the check is for one more than before. That
    // also makes sure the list is not empty when back() is read.
    size_t before = server_.queries("/feed").size();
    Boot b = fast();
    b.system_lang = cs.lang;
    Game g(b);
    drain(g);
    const auto q = server_.queries("/feed");
    ASSERT_EQ(q.size(), before + 1);
    EXPECT_EQ(q.back(), cs.query);
    // A later change of language asks for nothing more.
    TXT().lan = 2;
    // The frames give the game a chance to notice the changed language and send a request, which
    // the count below would then show.
    g.frames(5);
    drain(g);
    EXPECT_EQ(server_.queries("/feed").size(), before + 1);
  }
}

// ---------------------------------------------------------------- icons

TEST_F(WebTest, FailedIconIsAskedForAgainOnItsOwn) {
  const std::string png = png_bytes(64, 64);
  ASSERT_FALSE(png.empty());
  // B has the higher number and is listed first, so index 0 is B with a good icon and index 1 is
  // A, whose icon fails with 404.
  server_.set("/icon/a.png", {404, "gone", "text/plain"});
  server_.set("/icon/b.png", {200, png, "image/png"});
  server_.set("/feed", {200, feed_of(json::array({game("A", 1, server_.url("/icon/a.png")),
                                                   game("B", 2, server_.url("/icon/b.png"))}))});
  Game g(fast());
  drain(g);
  ctr& c = CTR();
  ASSERT_EQ(names_of(c), "BA");
  EXPECT_EQ(c.projImages[1], -1);
  ASSERT_TRUE(gfx::sprite_exists(c.projImages[0]));
  EXPECT_EQ(gfx::sprite_width(c.projImages[0]), 64);
  EXPECT_EQ(server_.hits("/icon/a.png"), 1);

  // The first check comes 600 frames after the games were listed.
  const int wait = c.alarm[1];
  ASSERT_GT(wait, 0);
  ASSERT_LE(wait, 600);
  g.frames(wait - 1);
  // Waits for the network so that a request sent too early would have reached the server and its
  // counter before the next line looks.
  ond::http::http_wait_idle(3000);
  EXPECT_EQ(server_.hits("/icon/a.png"), 1) << "not asked again before the check";

  // The good reply must be in place before the next frame, because that frame runs the check and
  // sends the request.
  server_.set("/icon/a.png", {200, png, "image/png"});
  g.frames(1);
  EXPECT_EQ(c.alarm[1], 900) << "later checks every 15 seconds";
  drain(g);
  EXPECT_EQ(server_.hits("/icon/a.png"), 2);
  EXPECT_EQ(server_.hits("/icon/b.png"), 1) << "an icon that arrived is not asked for again";
  EXPECT_TRUE(gfx::sprite_exists(c.projImages[1]));

  // With every icon in, the checks stop.
  g.frames(1000);
  drain(g);
  EXPECT_EQ(server_.hits_under("/icon/"), 3);
  EXPECT_LE(c.alarm[1], 0);
}

TEST_F(WebTest, IconsOnlyWithinTheirLimits) {
  const std::string png = png_bytes(32, 32);
  // Each refused reply breaks one rule while the rest is in order. The big one begins with a real
  // PNG and is padded past 1048576 bytes, and the wide one is a small file of 1100 by 4 pixels.
  struct Case {
    const char* what;
    std::string path;
    Reply reply;
    bool shown;
  } cases[] = {
      {"a small png", "/i/ok.png", {200, png, "image/png"}, true},
      {"not a picture", "/i/text.png", {200, "<html>no</html>", "text/html"}, false},
      {"a picture too wide", "/i/wide.png", {200, png_bytes(1100, 4), "image/png"}, false},
      {"a body over 1 MiB", "/i/big.png", {200, png + std::string(1100000, '\0'), "image/png"}, false},
      {"a picture sent with an error", "/i/err.png", {503, png, "image/png"}, false},
  };
  // Ranked games come first in the list, so these hold positions 0 to 5.
  json games = json::array();
  // The five cases get 10 down to 6 and "plain" gets 5, while the forty that follow get 0 and so
  // land behind them.
  double num = 10;
  for (const Case& cs : cases) {
    server_.set(cs.path, cs.reply);
    games.push_back(game(cs.what, num--, server_.url(cs.path)));
  }
  games.push_back(game("plain", num--, "http://127.0.0.1:1/i/plain.png"));
  for (int i = 0; i < 40; ++i) {
    const std::string path = "/many/" + std::to_string(i);
    server_.set(path, {200, png, "image/png"});
    games.push_back(game("many" + std::to_string(i), 0, server_.url(path)));
  }
  server_.set("/feed", {200, feed_of(games)});
  Game g(fast());
  drain(g);
  ctr& c = CTR();
  ASSERT_EQ(c.projNames.size(), games.size());
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    // Games are found by name, since the list is reordered on arrival. A name that is missing
    // would give the list's size, 46, which the next check catches before it is used as an index.
    auto at = size_t(std::find(c.projNames.begin(), c.projNames.end(), cs.what) - c.projNames.begin());
    ASSERT_LT(at, 6u);
    EXPECT_EQ(gfx::sprite_exists(c.projImages[at]), cs.shown);
    EXPECT_EQ(server_.hits(cs.path), 1);
  }
  EXPECT_EQ(c.projImUrls[size_t(std::find(c.projNames.begin(), c.projNames.end(), "plain") -
                                c.projNames.begin())],
            "")
      << "plain http icons are never fetched";
  // Only the first 32 games of the list get their icons.
  EXPECT_EQ(server_.hits_under("/many/"), 32 - 6);
  for (size_t i = 0; i < c.projImages.size(); ++i)
    if (c.projNames[i].rfind("many", 0) == 0)
      EXPECT_EQ(gfx::sprite_exists(c.projImages[i]), i < 32) << c.projNames[i];
}

TEST_F(WebTest, IconPicturesAreFreedWhenReplacedAndAtTheEnd) {
  const std::string png = png_bytes(16, 16);
  server_.set("/icon/a.png", {200, png, "image/png"});
  server_.set("/feed", {200, feed_of(json::array({game("A", 1, server_.url("/icon/a.png"))}))});
  Game g(fast());
  drain(g);
  ctr& c = CTR();
  const int first = c.projImages.at(0);
  ASSERT_TRUE(gfx::sprite_exists(first));

  // A second download for the same game replaces the picture and frees the old.
  c.projIconReq.at(0) = 999999;
  // The handler is called directly with a made-up answer, so the server is not involved. Its id
  // has to equal the number just written to projIconReq, which is how the answer is matched to the
  // game.
  web_on_http(c, {{"id", 999999}, {"status", 0}, {"http_status", 200}, {"result", png}});
  const int second = c.projImages[0];
  EXPECT_NE(second, first);
  EXPECT_FALSE(gfx::sprite_exists(first));
  EXPECT_TRUE(gfx::sprite_exists(second));

  // A restart makes a new controller; the old one's pictures go with it.
  g.e().game_restart();
  g.frames(2);
  EXPECT_FALSE(gfx::sprite_exists(second));
}

// ---------------------------------------------------------------- country

TEST_F(WebTest, CountryAnswerChoosesThePrompt) {
  struct Case {
    const char* what;
    Reply reply;
    // An unknown country gets the same prompt as one in the EU, the form, although eu stays 0.
    // Only a known country outside the EU gets the notice.
    int known, eu, prompt;  // prompt: Show_PP in the main menu, 1 form, 2 notice
  } cases[] = {
      {"in the EU", {200, R"({"countryCode":"DE"})"}, 1, 1, 1},
      {"outside the EU", {200, R"({"countryCode":"US","city":"x"})"}, 1, 0, 2},
      {"no answer in time", {200, R"({"countryCode":"US"})", "application/json", 4000}, 0, 0, 1},
      {"not JSON", {200, R"({"countryCode":"US")"}, 0, 0, 1},
      {"a server error", {500, R"({"countryCode":"US"})"}, 0, 0, 1},
      {"a number for the code", {200, R"({"countryCode":840})"}, 0, 0, 1},
      {"three letters", {200, R"({"countryCode":"USA"})"}, 0, 0, 1},
      {"another field", {200, R"({"country":"US"})"}, 0, 0, 1},
  };
  // One second is well below the 4000 ms for which the late reply is held back, so that case ends
  // as unanswered without making the test wait for it.
  setenv("ONDREL_GEO_TIMEOUT_MS", "1000", 1);
  server_.set("/feed", {200, feed_of(json::array())});
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    server_.set("/geo", cs.reply);
    Boot b = fast();
    b.platform = "android";
    Game g(b);
    drain(g);
    ctr& c = CTR();
    EXPECT_EQ(c.country_known, cs.known);
    EXPECT_EQ(c.geoQuest, cs.eu);
    // The marker must be in the save exactly when the country is known. Cases without an answer
    // run after cases with one, so this also depends on every Game starting without the previous
    // one's save.
    EXPECT_EQ(g.read_save("KVT_setting").find("gotGeo") != std::string::npos, cs.known == 1);
    g.e().room_goto("rm_mainMenu");
    g.frames(2);
    EXPECT_EQ(c.Show_PP, cs.prompt);
  }
}

// The feed's games in the menu's column: their icons drawn, a tap opening
// the game's page, a link of another scheme never reaching the browser.
TEST_F(WebTest, FeedGamesStandInTheMenuColumnAndOpenTheirPages) {
  json games = json::array({game("Alpha", 3, server_.url("/icon/a.png")),
                            game("Beta", 2, server_.url("/icon/b.png")),
                            game("Gamma", 1, server_.url("/icon/c.png"))});
  // Beta keeps its place and its icon; only its address is replaced, so its tap can be compared
  // with those of its neighbours.
  games[1]["URL"] = "javascript:alert(1)";
  server_.set("/feed", {200, feed_of(games)});
  for (const char* icon : {"/icon/a.png", "/icon/b.png", "/icon/c.png"})
    server_.set(icon, {200, png_bytes(512, 512), "image/png"});
  // This test reads pixels, so it uses a default Boot and not fast(), which turns drawing off.
  Boot b;
  Game g(b);
  drain(g);
  ctr& c = CTR();
  c.Show_PP = 1;
  ASSERT_EQ(c.projUrls.size(), 3u);
  g.e().room_goto("rm_mainMenu");
  // Gives the column time to fade in. The pixel check needs it almost fully opaque, or the icon
  // colour would be mixed with the background.
  g.frames(150);
  auto* col = g.e().find<o_projectsPlacer>();
  ASSERT_NE(col, nullptr);
  EXPECT_GT(col->alpha, 0.99);
  std::string shot = ondtest::temp_dir("web-column") + "/menu.png";
  ASSERT_TRUE(g.screenshot(shot));
  // Each icon is drawn where a tap finds it.
  for (int i = 0; i < 3; ++i) {
    // Icons stand 120 pixels apart, so the third is read 240 below the first. Red is in bits 16 to
    // 23 and green in bits 8 to 15, and each may differ by 6 from the colour that png_bytes fills
    // in.
    const uint32_t p = gfx::read_pixel(static_cast<int>(col->x),
                                       static_cast<int>(col->Y + col->scroll + 120 * i));
    EXPECT_NEAR(int((p >> 16) & 255), 90, 6) << "icon " << i;
    EXPECT_NEAR(int((p >> 8) & 255), 60, 6) << "icon " << i;
  }
  url::clear_opened_urls();
  // Taps go to the same points the pixels were read from, which ties the drawn place to the one
  // that reacts.
  for (int i = 0; i < 3; ++i) g.tap(col->x, col->Y + col->scroll + 120 * i);
  // This loop would also pass if no tap did anything; finding Alpha's page afterwards shows that
  // the taps did arrive.
  for (const std::string& u : url::opened_urls()) EXPECT_EQ(u.rfind("https://", 0), 0u) << u;
  EXPECT_NE(std::find(url::opened_urls().begin(), url::opened_urls().end(),
                      "https://games.tarnwell.example/Alpha"),
            url::opened_urls().end());
}

// Both answers redirected from the https server to a plain-http one on the
// same machine that would answer them: nothing of it is used, and the plain
// server is never asked.
TEST_F(WebTest, RedirectToPlainHttpIsRefused) {
  httplib::Server plain;
  // Counted on the plain server's own threads and read by the test thread, hence atomic.
  std::atomic<int> plain_hits{0};
  plain.Get("/(.*)", [&](const httplib::Request& req, httplib::Response& res) {
    plain_hits++;
    if (req.path == "/geo")
      res.set_content(R"({"countryCode":"DE"})", "application/json");
    else
      res.set_content(feed_of({game("Lure", 2)}, {{"timer", 42}}), "application/json");
  });
  const int port = plain.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  // Up to the join below the test uses EXPECT checks only. An ASSERT that fails returns at once,
  // and destroying a thread that is still joinable ends the whole program.
  std::thread thread([&] { plain.listen_after_bind(); });
  const std::string there = "http://127.0.0.1:" + std::to_string(port);
  server_.set("/feed", {302, "", "text/plain", 0, there + "/feed"});
  server_.set("/geo", {302, "", "text/plain", 0, there + "/geo"});
  // An https hop on the same server is still followed.
  server_.set("/hop", {302, "", "text/plain", 0, server_.url("/geo2")});
  server_.set("/geo2", {200, R"({"countryCode":"DE"})"});
  {
    // The plain server's answers would be easy to spot: a game named Lure, a pause of 42 and a
    // country in the EU. The expected values are those of a game that got no answer at all.
    Game g(fast());
    drain(g);
    ctr& c = CTR();
    EXPECT_TRUE(c.projNames.empty());
    EXPECT_EQ(c.adDelay, 300);
    EXPECT_EQ(c.geoQuest, 0);
    EXPECT_EQ(c.country_known, 0);
  }
  // The second game asks /hop, which leads to /geo2 over https. The feed still redirects to plain
  // http, so in the end /feed has two hits and /geo has one.
  setenv("ONDREL_GEO_URL", server_.url("/hop").c_str(), 1);
  {
    Game g(fast());
    drain(g);
    EXPECT_EQ(CTR().geoQuest, 1) << "an https redirect is followed";
  }
  plain.stop();
  thread.join();
  EXPECT_EQ(plain_hits.load(), 0);
  EXPECT_EQ(server_.hits("/feed"), 2);
  EXPECT_EQ(server_.hits("/geo"), 1);
}

TEST(WebSettings, OverridesMustBeSafeHttpsAddresses) {
  log_set_quiet(true);
  struct Case {
    const char* value;
    const char* feed;
  } cases[] = {
      {nullptr, config::kDefaultFeedUrl},
      {"https://127.0.0.1:8443/feed", "https://127.0.0.1:8443/feed"},
      {"http://127.0.0.1:8080/feed", config::kDefaultFeedUrl},
      {"file:///etc/passwd", config::kDefaultFeedUrl},
      {"", config::kDefaultFeedUrl},
  };
  // The variable changes in each round and the new value is expected straight away, so
  // web_settings() must read the environment anew on each call. A null value stands for an unset
  // variable, which is a different case from an empty one.
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.value ? cs.value : "(unset)");
    if (cs.value)
      setenv("ONDREL_FEED_URL", cs.value, 1);
    else
      unsetenv("ONDREL_FEED_URL");
    EXPECT_EQ(config::web_settings().feed_url, cs.feed);
    EXPECT_EQ(config::web_settings().geo_url, config::kDefaultGeoUrl);
  }
  unsetenv("ONDREL_FEED_URL");
  log_set_quiet(false);
}

}  // namespace
