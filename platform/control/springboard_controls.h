#pragma once

// The device's levers on SpringBoard: what a script, the live page and the tests do to its lock
// screen, alerts, bulletins, banners and long looks, and what they read back. Each does what
// SpringBoard's own function of the same sense does (springboard.h, banner_controller.h,
// longlook.h); a plug-in reaches none of them.

#include "platform/frameworks/springboard/banner_controller.h"
#include "platform/frameworks/springboard/longlook.h"
#include "platform/frameworks/springboard/springboard.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace frameworks {

class SpringBoardControl final {
public:
    // What SpringBoard did, in order (stock_actions.h).
    static std::vector<std::string>& actions();
    // The application object of SpringBoard (`UIApplication sharedApplication` there).
    static objc::Id application();
    static bool locked();
    static void setLocked(bool locked);
    static void activateAlert(bool lowPower);
    static void presentLowPowerAlert();
    static int stockAlerts();
};

class BulletinBoardControl final {
public:
    static const std::vector<PublishedBulletin>& published();
    static std::size_t publish(const objc::Id& request, unsigned long feed,
                               bool playLightsAndSirens, std::string via);
    static const BannerOnScreen& banner();
    // The script's `banner`.
    static void setBanner(BannerKind kind);
    static void removeBanner();
    static const std::vector<BannerDismissal>& dismissals();
    static bool notificationCentreOpen();
    static void setNotificationCentreOpen(bool open);
    static std::vector<std::size_t> notificationCentreBulletins();
    static std::vector<std::size_t> lockScreenBulletins();
    static objc::Id askIcon(const objc::Id& request, int format);
    static objc::Id askBannerColor();
};

class LongLookControl final {
public:
    using Description = LongLookDescription;
    static std::shared_ptr<NCNotificationLongLookViewController> open(const objc::Id& bulletin);
    static std::shared_ptr<NCNotificationLongLookViewController> latest();
    static void choose(const std::string& title);
    static void close();
    static std::optional<Description> describe();
    static void reset();
};

} // namespace frameworks
