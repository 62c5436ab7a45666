/*
 * Thin controls over the platform's system services, and the functions that read the same state
 * back as JSON. A control takes its arguments with at() and get(), so a missing key or a value of
 * the wrong type throws before the platform is called. It then makes one platform call and answers
 * null. Nothing is stored here: the describe functions ask the platform anew each time.
 */
#include "sim/process/system_controls.h"

#include "platform/control/service_controls.h"
#include "platform/control/springboard_controls.h"
#include "platform/frameworks/services/battery_saver.h"
#include "platform/frameworks/services/display_brightness.h"
#include "platform/frameworks/services/flipswitch.h"
#include "platform/frameworks/springboard/springboard.h"
#include "platform/runtime/objc.h"
#include "platform/uikit/UIApplication.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace sim {

nlohmann::json lowPowerControl(const nlohmann::json& arguments) {
    frameworks::BatterySaverControl::setMode(arguments.at("on").get<bool>() ? 1 : 0);
    return nullptr;
}

nlohmann::json brightnessControl(const nlohmann::json& arguments) {
    double value = arguments.at("value").get<double>();
    // Written as a negated range so that NaN, which fails every comparison, is refused as well; 0
    // and 1 themselves pass.
    if (!(value >= 0 && value <= 1)) throw std::runtime_error("brightness takes 0 to 1");
    frameworks::DisplayControl::setBrightness(value);
    return nullptr;
}

nlohmann::json lockControl(const nlohmann::json& arguments) {
    frameworks::SpringBoardControl::setLocked(arguments.at("locked").get<bool>());
    return nullptr;
}

nlohmann::json alertControl(const nlohmann::json& arguments) {
    std::string item = arguments.at("item").get<std::string>();
    // The name has to be checked here, since activateAlert() gets only a bool: without the check a
    // misspelt item would count as "other".
    if (item != "lowpower" && item != "other")
        throw std::runtime_error("no alert item " + item + " (lowpower or other)");
    frameworks::SpringBoardControl::activateAlert(item == "lowpower");
    return nullptr;
}

nlohmann::json presentControl(const nlohmann::json&) {
    frameworks::SpringBoardControl::presentLowPowerAlert();
    return nullptr;
}

nlohmann::json switchControl(const nlohmann::json& arguments) {
    std::string identifier = arguments.at("id").get<std::string>();
    // A false answer from setState() becomes an error that names the identifier, so a script does
    // not go on as if the switch had changed.
    if (!frameworks::SwitchControl::setState(identifier, arguments.at("on").get<bool>()))
        throw std::runtime_error("the device has no switch " + identifier);
    return nullptr;
}

nlohmann::json buttonControl(const nlohmann::json& arguments) {
    // The selector comes from the request and is sent by name with no further arguments, so only
    // the events listed here get through. A new button event must be added to this set first.
    static const std::set<std::string> buttons = {"_handleMenuButtonEvent", "_menuButtonWasHeld",
                                                  "handleMenuDoubleTap", "_simulateLockButtonPress",
                                                  "_simulateHomeButtonPress"};
    std::string selector = arguments.at("selector").get<std::string>();
    if (!buttons.contains(selector)) throw std::runtime_error("no button event " + selector);
    objc::msgSend<void>(frameworks::SpringBoardControl::application(), std::string_view(selector));
    return nullptr;
}

nlohmann::json describeLowPowerMode() {
    return frameworks::BatterySaverControl::mode();
}

// Setters pass the brightness as a float, so it reads back as written only to six decimals, the
// precision the banner's "%f" text has.
nlohmann::json describeBrightness() {
    // For example, 0.3 kept as a float reads back as about 0.300000012; times 1e6 that rounds to
    // 300000, and the division gives 0.3 again.
    return std::round(frameworks::DisplayControl::brightness() * 1e6) / 1e6;
}

nlohmann::json describeTransactions() {
    const frameworks::BrightnessTransactions& transactions =
        frameworks::DisplayControl::transactions();
    return {{"created", transactions.created},
            {"released", transactions.released},
            {"open", transactions.open()}};
}

nlohmann::json describeLocked() {
    return frameworks::SpringBoardControl::locked();
}

nlohmann::json describeOrientation() {
    // The cast makes the answer the enum's number, the same form rotateControl takes as its
    // "orientation".
    return static_cast<long>(UIApplication::activeInterfaceOrientation());
}

nlohmann::json describeStockAlerts() {
    return frameworks::SpringBoardControl::stockAlerts();
}

nlohmann::json describeSwitches() {
    // Starting from an object makes a device without switches answer {} and not null.
    nlohmann::json switches = nlohmann::json::object();
    for (const auto& [identifier, on] : frameworks::SwitchControl::switches())
        switches[identifier] = on;
    return switches;
}

} // namespace sim
