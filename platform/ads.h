#pragma once
// Adverts: an interstitial unit, a rewarded-video unit and a banner record.
// No advert network is reachable here, so "loaded" adverts are our own house
// advert. Events go out as {"type": "ads", "event": ...} package events:
//   "initialize"                      a frame after init()
//   "onInterstitialLoaded"            a load finished (also ...LoadFailed)
//   "onInterstitialClosed"            the shown interstitial went away
//   "onRewardedVideoLoaded"           (also "onRewardedVideoLoadFailed")
//   "onRewardedVideoCompleted"        the video was watched to the end
//   "onRewardedVideoClosed"           after the completion
// With a window, a shown advert covers the screen until its close button is
// pressed, which works only after a few seconds; headless, it completes at
// once and its events arrive on the next poll.
#include <string>

namespace ond::ads {

void init(bool personalised);
bool initialised();
// Whether personalised adverts are allowed (the player's consent).
void set_personalised(bool allowed);
bool personalised();

void interstitial_create(const std::string& unit_id);
void interstitial_load();
bool interstitial_ready();
// False when nothing is loaded or another advert is up. Showing uses the
// loaded advert up: load again for the next one.
bool interstitial_show();

void rewarded_create(const std::string& unit_id);
void rewarded_load();
bool rewarded_ready();
bool rewarded_show();

// Banners are created on some phones but never shown; only the call is kept.
void banner_create(const std::string& unit_id);
bool banner_created();

const std::string& interstitial_unit();
const std::string& rewarded_unit();
const std::string& banner_unit();

// An advert covers the screen (window builds only).
bool showing();

// One frame: load delays and the house advert's timer. packages::poll calls it.
void tick();

// The house advert, drawn in GUI coordinates over everything else.
void draw_overlay();
// Input while an advert shows. Returns true when it took the input (always,
// while one shows); a press on the close button ends the advert once it may.
bool handle_pointer(double gui_x, double gui_y, bool pressed);

// Frames a load takes, and frames before the close button works.
int load_frames();
constexpr int kHouseAdFrames = 180;

// Tests: whether loads succeed (default true), adverts shown since the last
// reset, and a clean slate (also drops advert events still queued).
void set_fill(bool fill);
int shows_count();
void reset();

}  // namespace ond::ads
