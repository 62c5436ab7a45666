#include "sim/process/current_screen.h"

#include "platform/control/UIKitControl.h"
#include "platform/control/service_controls.h"
#include "platform/control/springboard_controls.h"
#include "platform/foundation/date.h"
#include "platform/foundation/environment.h"
#include "platform/frameworks/services/battery.h"
#include "platform/frameworks/services/battery_saver.h"
#include "platform/frameworks/services/flipswitch.h"
#include "platform/frameworks/springboard/banner_controller.h"
#include "platform/frameworks/springboard/springboard.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UISlider.h"
#include "sim/process/bulletin_screen.h"
#include "sim/process/painter_module.h"
#include "sim/process/view_tree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>

namespace sim {

using Json = nlohmann::json;

namespace {

Json colourNode(const std::shared_ptr<UIColor>& colour) {
    if (!colour) return nullptr;
    const RGBA& c = colour->components();
    return {c.red, c.green, c.blue, c.alpha};
}

// Puts what the screen shows now in place of the model in a view's node and its children's: an
// animation's current geometry, alpha and background, and what the node form leaves out but the
// picture needs (a slider's track tints, a toggle's state).
void showPresentation(const UIView& view, Json& node) {
    CGPoint center = view.presentationCenter();
    CGRect bounds = view.presentationBounds();
    CGAffineTransform t = view.presentationTransform();
    node["center"] = {center.x, center.y};
    node["bounds"] = {bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height};
    node["transform"] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    node["alpha"] = view.presentationAlpha();
    node["background"] = colourNode(view.presentationBackgroundColor());
    node["tint"] = colourNode(view.tintColor());
    node.erase("contentOffset"); // the presented bounds' origin holds it
    if (auto* slider = dynamic_cast<const UISlider*>(&view)) {
        node["minimumTint"] = colourNode(slider->minimumTrackTintColor());
        node["maximumTint"] = colourNode(slider->maximumTrackTintColor());
    }
    if (auto identifier = node.find("switch"); identifier != node.end() && identifier->is_string())
        node["on"] =
            frameworks::SwitchControl::state(identifier->get<std::string>()).value_or(false);
    auto children = node.find("children");
    if (children == node.end() || !children->is_array()) return;
    const auto& subviews = view.subviews();
    if (children->size() != subviews.size()) return;
    for (std::size_t i = 0; i < subviews.size(); ++i)
        showPresentation(*subviews[i], (*children)[i]);
}

// "9:41 AM" in the status bar, "9:41" on the lock screen: the 12-hour clock of the device's
// English locale.
std::string clockText(const foundation::LocalTime& local, bool withPeriod) {
    int hour = local.hour % 12 == 0 ? 12 : local.hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d%s", hour, local.minute,
                  withPeriod ? (local.hour < 12 ? " AM" : " PM") : "");
    return text;
}

// "Monday, January 9".
std::string dateText(const foundation::LocalTime& local) {
    static const char* const weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    std::chrono::year_month_day day{std::chrono::year(static_cast<int>(local.year)),
                                    std::chrono::month(static_cast<unsigned>(local.month)),
                                    std::chrono::day(static_cast<unsigned>(local.day))};
    if (!day.ok()) return "";
    unsigned weekday = std::chrono::weekday(std::chrono::sys_days(day)).c_encoding();
    return std::string(weekdays[weekday]) + ", " + months[local.month - 1] + " " +
           std::to_string(local.day);
}

int systemMajorVersion() {
    int major = 0;
    std::sscanf(platform::Environment::current().profile.systemVersion.c_str(), "%d", &major);
    return major;
}

// The apps a system version puts on its first page and in its dock: none that came later.
HomeScreenState homeScreenOf(int systemMajor) {
    HomeScreenState home;
    home.apps = {"Messages",     "Calendar",  "Photos", "Camera",    "Weather", "Clock",
                 "Maps",         "Videos",    "Notes",  "Reminders", "Stocks",  "News",
                 "iTunes Store", "App Store", "iBooks", "Health",    "Wallet",  "Settings"};
    // iOS 10 took Game Center off the home screen and brought Home.
    if (systemMajor >= 10)
        home.apps.insert(home.apps.begin() + 16, "Home");
    else
        home.apps.insert(home.apps.begin() + 11, "Game Center");
    home.apps.insert(home.apps.end(), {"Podcasts", "Tips", "Contacts", "Compass", "Calculator"});
    home.dock = {"Phone", "Mail", "Safari", "Music"};
    return home;
}

// SpringBoard turns its home and lock screens on the iPads and the Plus models, whose landscape
// home screen has room for its rows; other iPhones keep them upright.
bool springBoardTurns(const platform::Profile& profile) {
    static const std::set<std::string> plusModels = {"iPhone7,1", "iPhone8,2",  "iPhone9,2",
                                                     "iPhone9,4", "iPhone10,2", "iPhone10,5"};
    return profile.idiom == "pad" || plusModels.contains(profile.machine);
}

} // namespace

Json visibleWindowNodes() {
    Json windows = Json::array();
    for (const std::shared_ptr<UIWindow>& window : UIKitControl::visibleWindows()) {
        Json node = viewNode(*window);
        showPresentation(*window, node);
        windows.push_back(std::move(node));
    }
    return windows;
}

ScreenState currentScreen() {
    ScreenState screen;
    std::shared_ptr<UIScreen> mainScreen = UIScreen::mainScreen();
    CGRect bounds = mainScreen->bounds();
    screen.width = bounds.size.width;
    screen.height = bounds.size.height;
    screen.scale = mainScreen->scale();
    if (auto local = foundation::localTimeOf(foundation::WallClock::shared().now(),
                                             foundation::NSTimeZone::localTimeZone()->name())) {
        screen.statusBar.time = clockText(*local, true);
        screen.lockScreen.time = clockText(*local, false);
        screen.lockScreen.date = dateText(*local);
    }
    screen.orientation = UIApplication::activeInterfaceOrientation();
    screen.springBoardTurns = springBoardTurns(platform::Environment::current().profile);
    screen.lockScreen.shown = frameworks::SpringBoardControl::locked();
    int systemMajor = systemMajorVersion();
    // iOS 10 unlocks with the home button; earlier systems with a swipe.
    screen.lockScreen.unlockHint = systemMajor >= 10 ? "Press home to unlock" : "slide to unlock";
    screen.homeScreen = homeScreenOf(systemMajor);
    const frameworks::BatteryState& battery = frameworks::BatteryControl::state();
    screen.statusBar.batteryLevel = battery.level;
    screen.statusBar.charging = battery.charging;
    screen.statusBar.lowPowerMode = frameworks::BatterySaverControl::mode() == 1;
    std::map<std::string, bool> switches = frameworks::SwitchControl::switches();
    auto on = [&switches](const char* name) {
        auto found = switches.find(std::string("com.a3tweaks.switch.") + name);
        return found != switches.end() && found->second;
    };
    screen.statusBar.wifi = on("wifi");
    screen.statusBar.airplaneMode = on("airplane-mode");
    screen.statusBar.bluetooth = on("bluetooth");
    screen.statusBar.doNotDisturb = on("do-not-disturb");
    screen.statusBar.rotationLock = on("rotation-lock");
    screen.windows = visibleWindowNodes();
    addBulletinWindows(screen);
    // A banner coming down takes the status bar's place.
    screen.statusBar.shown =
        frameworks::BulletinBoardControl::banner().kind == frameworks::BannerKind::None;
    screen.hostPath = [](std::string_view devicePath) {
        return platform::Environment::current().hostPath(devicePath);
    };
    return screen;
}

Json sceneOf(const ScreenState& screen) {
    const StatusBarState& bar = screen.statusBar;
    const LockScreenState& lock = screen.lockScreen;
    return {{"size", {screen.width, screen.height, screen.scale}},
            {"orientation", screen.orientation},
            {"springBoardTurns", screen.springBoardTurns},
            {"statusBar",
             {bar.time, bar.batteryLevel, bar.charging, bar.lowPowerMode, bar.shown, bar.carrier,
              bar.darkContent, bar.wifi, bar.airplaneMode, bar.bluetooth, bar.doNotDisturb,
              bar.rotationLock}},
            {"lockScreen", {lock.shown, lock.time, lock.date, lock.unlockHint}},
            {"homeScreen", {screen.homeScreen.apps, screen.homeScreen.dock}},
            {"windows", screen.windows}};
}

Json inspectScene() {
    return sceneOf(currentScreen());
}

namespace {

// A window's level, 0 when it has none.
double windowLevel(const Json& window) {
    auto level = window.find("level");
    return level != window.end() && level->is_number() ? level->get<double>() : 0;
}

} // namespace

ScreenState screenWithWindowsAbove(const Json& arguments) {
    ScreenState screen = currentScreen();
    // Other processes' windows come in front of every window of this one, whatever their level.
    double front = 0;
    for (const Json& window : screen.windows)
        front = std::max(front, windowLevel(window));
    if (arguments.contains("above"))
        for (Json window : arguments.at("above")) {
            window["level"] = std::max(front, windowLevel(window));
            screen.windows.push_back(std::move(window));
        }
    // An app's windows are over the home screen and under SpringBoard's own; the lock screen
    // covers them. The status bar shows dark over an app.
    if (arguments.contains("apps") && !screen.lockScreen.shown) {
        Json apps = arguments.at("apps");
        screen.statusBar.darkContent = !apps.empty();
        screen.windows.insert(screen.windows.begin(), apps.begin(), apps.end());
    }
    return screen;
}

Json takeScreenshot(const Json& arguments) {
    if (!arguments.contains("path") || !arguments.at("path").is_string())
        throw std::runtime_error("screenshot needs the path of the file to write");
    ScreenState screen = screenWithWindowsAbove(arguments);
    PictureSize size =
        painterModule().writeScreenshot(screen, arguments.at("path").get<std::string>());
    return {{"width", size.width}, {"height", size.height}};
}

} // namespace sim
