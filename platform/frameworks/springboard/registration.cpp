/*
 * Fills the runtime with SpringBoard's classes by running the registration of each part in a fixed
 * order. SpringBoard's own step also creates the application object, so `startApplication` is the
 * alternative for a process that skips that group.
 */
#include "platform/frameworks/springboard/registration.h"

#include "platform/frameworks/springboard/CKInlineReplyViewController.h"
#include "platform/frameworks/springboard/banner_controller.h"
#include "platform/frameworks/springboard/banner_pulldown.h"
#include "platform/frameworks/springboard/bulletinboard.h"
#include "platform/frameworks/springboard/longlook.h"
#include "platform/frameworks/springboard/springboard.h"
#include "platform/uikit/UIApplication.h"

namespace frameworks {

void registerSpringBoardGroupClasses(const platform::Profile& profile) {
    registerSpringBoardClasses(profile);
    registerBulletinBoardClasses(profile);
    registerBannerControllerClasses(profile);
    BannerPullDown::reset();
    registerLongLookClasses(profile);
}

void registerMessagesClasses() {
    registerChatKitClasses();
}

void startApplication() {
    // The lookup needs UIKit's classes registered already; without the class, no shared
    // application is set.
    objc::Class application = objc::objc_getClass("UIApplication");
    UIApplication::setSharedApplication(application ? application->createInstance() : objc::Id());
}

} // namespace frameworks
