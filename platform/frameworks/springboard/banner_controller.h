#pragma once

// SpringBoard's bulletins and banners, with the platform's usual behaviour.
//
// A bulletin is published with `observer:addBulletin:forFeed:playLightsAndSirens:withReply:`,
// sent to one of three destinations: `SBBulletinBannerController` (every system), the
// notification source of iOS 10 (`UIApplication notificationDispatcher` → `notificationSource`)
// or the lock screen's notification controller (`SBLockScreenManager sharedInstanceIfExists` →
// `lockScreenViewController` → `valueForKey:` "notificationController"). SpringBoard keeps every
// published bulletin for Notification Centre. While the device is unlocked it also comes on screen
// as a banner for `bannerSeconds` (behind a banner already up, in order); while locked it goes to
// the lock screen's list instead, until unlocking.
//
// `SBBannerController` (below iOS 10) answers what is on screen: `_bannerContext` → `item`, the
// item of a bulletin banner answering `seedBulletin`; `isShowingBanner`, `isShowingModalBanner`;
// `dismissBannerWithAnimation:reason:` takes the banner off, after `dismissSeconds` when animated
// (the context stays while it leaves, no longer showing).
//
// Whenever SpringBoard draws a bulletin (its banner, Notification Centre, the lock screen) it asks
// it for its icon with `sectionIconImageWithFormat:` through the runtime, so a replacement runs
// there. Drawing the banner of iOS 9 it also asks the banner's item (`SBUIBannerItem`) for its
// `backgroundColor`, laid over the banner's blur: none, the blur alone, unless a tweak answers one.

#include "platform/foundation/environment.h"
#include "platform/runtime/objc.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace frameworks {

// The formats SpringBoard asks a bulletin's icon in.
enum BulletinIconFormat : int { BannerIconFormat = 0, ListIconFormat = 1 };

struct PublishedBulletin {
    objc::Id request; // the BBBulletinRequest, as published
    unsigned long feed = 0;
    bool playLightsAndSirens = false;
    std::string via;     // "bulletinBannerController", "notificationSource" or "lockScreen"
    std::int64_t at = 0; // virtual nanoseconds since boot
    bool onLockScreen = false;
    // What `sectionIconImageWithFormat:` answered the last time SpringBoard asked (perhaps none);
    // none before it first asked.
    std::optional<objc::Id> icon;
};

enum class BannerKind { None, App, Bulletin, Modal };

struct BannerOnScreen {
    BannerKind kind = BannerKind::None;
    // What the banner shows: a bulletin, published or (for another app's banners) not.
    objc::Id request;
    // Its index in `published()`; none for a banner of the script's.
    std::optional<std::size_t> bulletin;
    bool leaving = false; // dismissed with animation, on its way out
    // Pulled down by the user (below iOS 10): it stays until pushed away.
    bool pulledDown = false;
    // When it came on screen, and when it began to leave (virtual nanoseconds since boot).
    std::int64_t shownAt = 0;
    std::optional<std::int64_t> leavingSince;
};

struct BannerDismissal {
    bool animated = false;
    long reason = 0;
    std::int64_t at = 0; // virtual nanoseconds since boot
};

// How long a banner stays on screen, and how long a banner dismissed with animation takes to leave.
inline constexpr double bannerSeconds = 5;
inline constexpr double bannerDismissSeconds = 0.25;
// How long iOS 9's banner takes to slide down from above the screen; it slides back up as it
// leaves, dismissed or at the end of its time, in the time a dismissed banner takes to leave.
inline constexpr double bannerSlideSeconds = 0.3;

// The share of iOS 9's banner still above the screen at `now`: 1 as it comes on screen, 0 once it
// is down (or held down by the user), rising again to 1 as it leaves.
double bannerHiddenShare(const BannerOnScreen& banner, std::int64_t now);

// Every published bulletin, in publication order.
const std::vector<PublishedBulletin>& publishedBulletins();
// SpringBoard takes a bulletin in; answers its index.
std::size_t publishBulletin(const objc::Id& request, unsigned long feed, bool playLightsAndSirens,
                            std::string via);

const BannerOnScreen& bannerOnScreen();
// What the banner controller holds, as the script's `banner` sets it: nothing, another app's
// plain banner, a bulletin banner of another app, or a modal banner. Each leaves after
// `bannerSeconds`, as a published bulletin's banner does, unless it is dismissed first;
// bulletins waiting to come on screen are dropped.
void showBannerOfKind(BannerKind kind);
// The banner on screen goes at once (the user pushes it away); the next waiting one comes on.
// A remote view under it goes with it.
void removeBanner();
// The user holds the banner pulled down: its time on screen no longer runs out.
void holdBanner();
// Every `dismissBannerWithAnimation:reason:` SpringBoard received, in order.
const std::vector<BannerDismissal>& bannerDismissals();

// Notification Centre pulled down (it draws its bulletins) or closed.
bool notificationCentreOpen();
void setNotificationCentreOpen(bool open);
// Indices into `publishedBulletins()`, newest first: what Notification Centre lists, what the lock
// screen lists now (bulletins published since it came up).
std::vector<std::size_t> notificationCentreBulletins();
std::vector<std::size_t> lockScreenBulletins();
// The lock screen comes up (taking the banner and those waiting away) or goes (its list is
// cleared).
void lockScreenChanged(bool locked);

// Asks a bulletin for its icon as SpringBoard does when drawing it; a published bulletin
// records the answer.
objc::Id askBulletinIcon(const objc::Id& request, int format);
// Asks the item of the banner on screen for its `backgroundColor` (a UIColor, or none).
objc::Id askBannerColor();

// Registers SpringBoard's banner and notification classes that the system has, and starts with no
// bulletins and no banner. BulletinBoard's classes come first.
void registerBannerControllerClasses(const platform::Profile& profile);

} // namespace frameworks
