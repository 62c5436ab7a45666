#include "bannerui/tweak.h"

#include <vector>

std::int32_t appsPerRow = 5;
objc::UIImageView lowBright;
objc::UIImageView highBright;
objc::UISlider brightnessSlider;
objc::UIButton closeButton;
objc::UIButton powerSavingButton;
objc::UIView lineView;
objc::UIView lineView2;

namespace {

constexpr const char* kExtensionBundle = "com.apple.mobilesms.notification";

struct Replacement {
    const char* selector;
    objc::IMP implementation;
    objc::IMP* inherited;
};

struct Addition {
    const char* selector;
    objc::IMP implementation;
};

// Method group NotificationHook, installed in this order. Made on first use: the start-up routine
// runs as the library loads, before its other initializers.
const std::vector<Replacement>& replacements() {
    static const std::vector<Replacement> rows = {
        {"init", &hook_init, &orig_init},
        {"viewDidLoad", &hook_viewDidLoad, &orig_viewDidLoad},
        {"viewWillDisappear:", &hook_viewWillDisappear, &orig_viewWillDisappear},
        {"viewDidLayoutSubviews", &hook_viewDidLayoutSubviews, &orig_viewDidLayoutSubviews},
        {"preferredContentHeight", &hook_preferredContentHeight, &orig_preferredContentHeight},
    };
    return rows;
}

const std::vector<Addition>& additions() {
    static const std::vector<Addition> rows = {
        {"exit", &OrletBannerViewController_exit},
        {"changeBrightness", &OrletBannerViewController_changeBrightness},
        {"powerSavingMde", &OrletBannerViewController_powerSavingMde},
    };
    return rows;
}

// A process without a main bundle or one without an identifier answers none: empty text.
std::string mainBundleIdentifier() {
    const objc::NSString identifier = objc::NSBundle::mainBundle().bundleIdentifier();
    return identifier ? identifier.UTF8String() : "";
}

} // namespace

void OrletBannerUIStartup() {
    if (mainBundleIdentifier() != kExtensionBundle) return;
    // Without the base class, or with the name already taken, there is nothing to build on: the
    // process goes on without the controller rather than with a half-made one.
    objc::Class base = objc::objc_getClass("CKInlineReplyViewController");
    if (!base) return;
    objc::Class controller = objc::objc_allocateClassPair(base, "OrletBannerViewController", 0);
    if (!controller) return;
    objc::objc_registerClassPair(controller);
    for (const Replacement& row : replacements())
        objc::MSHookMessageEx(controller, objc::sel_registerName(row.selector), row.implementation,
                              row.inherited);
    for (const Addition& row : additions())
        objc::class_addMethod(controller, objc::sel_registerName(row.selector), row.implementation,
                              "v@:");
}
