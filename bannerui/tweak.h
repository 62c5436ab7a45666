#pragma once

// What the parts of the OrletBannerUI plug-in share: the file-level state of the controller's
// panel, the replacements the start-up routine installs on `OrletBannerViewController` (each next
// to the slot that holds the inherited implementation) and the methods it adds.

#include "Foundation/Foundation.h"
#include "UIKit/UIKit.h"
#include "objc/runtime.h"

#include <cstdint>
#include <string>

using objc::Id;
using objc::SEL;

// One set per process, shared by every instance: each `viewDidLoad` replaces the objects, so they
// always describe the most recently loaded controller.
extern std::int32_t appsPerRow;
extern objc::UIImageView lowBright;
extern objc::UIImageView highBright;
extern objc::UISlider brightnessSlider;
extern objc::UIButton closeButton;
extern objc::UIButton powerSavingButton;
extern objc::UIView lineView;
extern objc::UIView lineView2;

// The panel: replaced methods of the controller.
extern objc::IMP orig_init;
Id hook_init(Id self, SEL _cmd);
extern objc::IMP orig_viewDidLoad;
void hook_viewDidLoad(Id self, SEL _cmd);
extern objc::IMP orig_viewWillDisappear;
void hook_viewWillDisappear(Id self, SEL _cmd, objc::BOOL animated);
extern objc::IMP orig_viewDidLayoutSubviews;
void hook_viewDidLayoutSubviews(Id self, SEL _cmd);
extern objc::IMP orig_preferredContentHeight;
CGFloat hook_preferredContentHeight(Id self, SEL _cmd);

// The controls' actions, added to the controller.
void OrletBannerViewController_exit(Id self, SEL _cmd);
void OrletBannerViewController_changeBrightness(Id self, SEL _cmd);
void OrletBannerViewController_powerSavingMde(Id self, SEL _cmd);
// "%f": fixed notation, six digits after the point.
std::string NSStringFromCGFloat(CGFloat value);

// Whether ColorBanners is installed and colours the banners: the panel then takes its white look.
bool colorBannersActive();

// Start-up: in the Messages notification extension only, creates `OrletBannerViewController`.
void OrletBannerUIStartup();
