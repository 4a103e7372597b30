#pragma once
// Our own small stand-ins for the store packages the game talks to: adverts
// (platform/ads.h), analytics (platform/analytics.h), push notifications and
// sharing. Their answers come back as async package events, queued here and
// handed to the engine between frames.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace ond::packages {

// Headless runs have no window: adverts load at once and complete when shown.
void init(bool headless);
void shutdown();
bool headless();

// Once per frame: advances the advert timers, then hands every queued event
// to `deliver` in the order it was posted. Events posted while delivering
// wait for the next poll.
void poll(const std::function<void(const nlohmann::json&)>& deliver);

// Queues an event ({"type": ..., "event": ..., ...}) for the next poll.
void post(const nlohmann::json& event);
// Drops the queued events of one type (used when a package resets).
void drop(const std::string& type);

}  // namespace ond::packages

namespace ond::push {

// Nothing to register with on this machine; we only remember the call.
void init();
bool initialised();

}  // namespace ond::push

namespace ond::share {

// No share sheet here: pictures can never be shared.
bool can_share_picture();
// Answers with {"type": "share", "event": "permission", "granted": 0}.
void request_permission();
// Always false ("not available"), logged once.
bool share_picture(const std::string& picture_path, const std::string& title,
                   const std::string& text);

}  // namespace ond::share
