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
#include "platform/uikit/UIInterfaceAction.h"
#include "platform/uikit/UIKitMethods.h"

namespace platform {
namespace {

// The system images a process can be: each has the classes its image links besides UIKit,
// Foundation and the services every app links (the battery, Low Power Mode, Flipswitch,
// Activator, the system service). So a class looked up, or a filter list's `Classes`, answers in a
// process as it answers on the phone: SpringBoard's classes only in SpringBoard, the Settings
// app's only in Settings, ChatKit's only in Messages and its extensions.
enum class Image { SpringBoard, Settings, Messages, App };

Image imageOf(std::string_view bundleIdentifier) {
    if (bundleIdentifier == "com.apple.springboard") return Image::SpringBoard;
    if (bundleIdentifier == "com.apple.Preferences") return Image::Settings;
    if (bundleIdentifier == "com.apple.MobileSMS" ||
        bundleIdentifier.starts_with("com.apple.mobilesms."))
        return Image::Messages;
    return Image::App;
}

} // namespace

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
    // The frameworks in groups, each registering its own: the services everywhere, then what the
    // process's own image links.
    Image image = imageOf(environment.bundleIdentifier);
    frameworks::registerServiceClasses(profile);
    if (image == Image::SpringBoard)
        frameworks::registerSpringBoardGroupClasses(profile);
    else
        frameworks::startApplication();
    // UIKit's, which SpringBoard registers with its long look.
    if (image != Image::SpringBoard && systemHasClass(profile, "UIInterfaceAction"))
        registerInterfaceActionClass();
    if (image == Image::Messages) frameworks::registerMessagesClasses();
    if (image == Image::Settings) frameworks::registerSettingsClasses();
    // What the device adds is an empty class: it exists, and answers only what NSObject answers.
    for (const std::string& name : profile.adding)
        if (!objc::objc_getClass(name)) objc::Runtime::shared().registerClass(name, "NSObject");
}

} // namespace platform
