#include "platform/platform.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/date.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/service_messages.h"
#include "platform/foundation/task.h"
#include "platform/foundation/uuid.h"
#include "platform/foundation/value.h"
#include "platform/frameworks/CKInlineReplyViewController.h"
#include "platform/frameworks/activator.h"
#include "platform/frameworks/battery.h"
#include "platform/frameworks/springboard.h"
#include "platform/uikit/UIApplication.h"

#include <cstdio>

namespace platform {
namespace {

struct Version {
    int major = 0;
    int minor = 0;
};

Version versionOf(const Profile& profile) {
    Version version;
    std::sscanf(profile.systemVersion.c_str(), "%d.%d", &version.major, &version.minor);
    return version;
}

bool atLeast(Version version, int major) {
    return version.major >= major;
}

} // namespace

bool systemHasClass(const Profile& profile, std::string_view name) {
    for (const std::string& lacking : profile.lacking)
        if (lacking == name) return false;
    Version version = versionOf(profile);
    if (name == "SBAwayController") return !atLeast(version, 7);
    if (name == "SBLockScreenManager" || name == "SBLockScreenViewController" ||
        name == "SBLockScreenNotificationListController")
        return atLeast(version, 7);
    if (name == "SBBannerController" || name == "SBChevronView") return !atLeast(version, 10);
    if (name == "_CDBatterySaver") return atLeast(version, 9);
    if (name == "SBUIChevronView" || name == "SBNCNotificationDispatcher" ||
        name == "NCBulletinNotificationSource" || name == "NCNotificationLongLookViewController" ||
        name == "_NCNotificationViewControllerView" || name == "UIInterfaceAction")
        return atLeast(version, 10);
    return true;
}

void setUp(const Profile& profile, std::string deviceRoot, std::string bundleIdentifier) {
    Environment& environment = Environment::current();
    environment.profile = profile;
    environment.deviceRoot = std::move(deviceRoot);
    environment.bundleIdentifier = std::move(bundleIdentifier);

    UIApplication::setSharedApplication(objc::Id());
    MainQueue::shared().clear();
    NotificationHub::shared().reset();
    ServiceMessages::shared().reset();
    Log::shared().take();
    objc::Runtime::shared().reset();

    foundation::registerFoundationClasses();
    registerArrayClasses();
    foundation::registerTaskClasses();
    foundation::registerDateClasses();
    foundation::registerUUIDClasses();
    foundation::WallClock::shared().reload();
    registerUIKitClasses();
    frameworks::registerSpringBoardClasses(profile);
    frameworks::registerActivatorClasses();
    frameworks::registerBatteryClasses(profile);
    frameworks::registerChatKitClasses();
    // What the device adds is an empty class: it exists, and answers only what NSObject answers.
    for (const std::string& name : profile.adding)
        if (!objc::objc_getClass(name)) objc::Runtime::shared().registerClass(name, "NSObject");
}

} // namespace platform
