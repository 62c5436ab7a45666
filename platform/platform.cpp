#include "platform/platform.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/date.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notifications.h"
#include "platform/foundation/preferences_service.h"
#include "platform/foundation/service_messages.h"
#include "platform/foundation/task.h"
#include "platform/foundation/uuid.h"
#include "platform/foundation/value.h"
#include "platform/frameworks/classes.h"
#include "platform/frameworks/services/registration.h"
#include "platform/frameworks/settings/settings_app.h"
#include "platform/frameworks/springboard/registration.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitMethods.h"

namespace platform {

void setUp(const Profile& profile, std::string deviceRoot, std::string bundleIdentifier) {
    Environment& environment = Environment::current();
    environment.profile = profile;
    environment.deviceRoot = std::move(deviceRoot);
    environment.bundleIdentifier = std::move(bundleIdentifier);

    UIApplication::setSharedApplication(objc::Id());
    MainQueue::shared().clear();
    NotificationHub::shared().reset();
    ServiceMessages::shared().reset();
    PreferencesService::shared().reset();
    Log::shared().take();
    objc::Runtime::shared().reset();
    frameworks::forgetSharedInstances();

    foundation::registerFoundationClasses();
    registerArrayClasses();
    registerBundleClasses();
    foundation::registerTaskClasses();
    foundation::registerDateClasses();
    foundation::registerUUIDClasses();
    foundation::WallClock::shared().reload();
    registerUIKitClasses();
    // The frameworks in three groups, each registering its own: the services, SpringBoard and what
    // its banners host, which relies on them, and the Settings app.
    frameworks::registerServiceClasses(profile);
    frameworks::registerSpringBoardGroupClasses(profile);
    frameworks::registerSettingsClasses();
    // What the device adds is an empty class: it exists, and answers only what NSObject answers.
    for (const std::string& name : profile.adding)
        if (!objc::objc_getClass(name)) objc::Runtime::shared().registerClass(name, "NSObject");
}

} // namespace platform
