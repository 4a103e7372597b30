/*
 * Collects package events in one queue and hands them to the engine through poll. The push and
 * sharing parts have no real service behind them: they log the call, and a permission request is
 * answered with an event in that same queue.
 */
#include "platform/packages.h"

#include <vector>

#include "platform/ads.h"
#include "platform/log.h"

namespace ond {
namespace {
// Without init there is no window to draw a house advert into.
bool g_headless = true;
std::vector<nlohmann::json> g_queue;
bool g_push = false;
}  // namespace
}  // namespace ond

namespace ond::packages {

void init(bool headless) {
  g_headless = headless;
  g_queue.clear();
}

void shutdown() {
  // Reset comes before the clear, so events it might post are dropped as well.
  ads::reset();
  g_queue.clear();
  g_push = false;
}

bool headless() { return g_headless; }

void poll(const std::function<void(const nlohmann::json&)>& deliver) {
  ads::tick();
  std::vector<nlohmann::json> batch;
  // Swapping first lets deliver call post without disturbing the loop over batch. If deliver is
  // empty, the events taken out are discarded.
  batch.swap(g_queue);
  if (!deliver) return;
  for (const auto& ev : batch) deliver(ev);
}

void post(const nlohmann::json& event) { g_queue.push_back(event); }

void drop(const std::string& type) {
  std::erase_if(g_queue, [&](const nlohmann::json& ev) {
    // value() throws on anything but an object, so the kind is tested first.
    return ev.is_object() && ev.value("type", std::string()) == type;
  });
}

}  // namespace ond::packages

namespace ond::push {

void init() {
  // Logged once until shutdown clears the flag.
  if (!g_push) log_info("push notifications: nothing to register on this platform");
  g_push = true;
}

bool initialised() { return g_push; }

}  // namespace ond::push

namespace ond::share {

bool can_share_picture() { return false; }

void request_permission() {
  packages::post({{"type", "share"}, {"event", "permission"}, {"granted", 0}});
}

bool share_picture(const std::string& picture_path, const std::string& title,
                   const std::string& text) {
  log_once("share.unavailable", "sharing is not available on this platform (" + picture_path + ")");
  return false;
}

}  // namespace ond::share
