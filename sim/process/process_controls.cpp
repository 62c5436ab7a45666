#include "sim/process/process_controls.h"

#include "platform/control/service_controls.h"
#include "platform/control/springboard_controls.h"
#include "platform/foundation/date.h"
#include "platform/foundation/notifications.h"
#include "platform/frameworks/services/activator.h"
#include "platform/frameworks/services/battery.h"
#include "platform/frameworks/springboard/springboard.h"
#include "platform/runtime/objc.h"
#include "sim/process/bulletin_controls.h"
#include "sim/process/current_screen.h"
#include "sim/process/longlook_controls.h"
#include "sim/process/panel_controls.h"
#include "sim/process/screen_recording.h"
#include "sim/process/settings_controls.h"
#include "sim/process/system_controls.h"
#include "sim/process/touch_controls.h"

#include <nlohmann/json.hpp>

namespace sim {
namespace {

// The arguments go unused but stay in the signature, which the rows of the control table share;
// null means there is nothing to report.
nlohmann::json fireActivatorEvent(const nlohmann::json&) {
    frameworks::ActivatorControl::fireEvent();
    return nullptr;
}

// The arguments are the battery state itself, not an object under a key. They are turned back into
// text because batteryStateFromJson() reads a string.
nlohmann::json changeBattery(const nlohmann::json& arguments) {
    frameworks::BatteryControl::apply(frameworks::batteryStateFromJson(arguments.dump()));
    return nullptr;
}

nlohmann::json reloadClock(const nlohmann::json&) {
    foundation::WallClock::shared().reload();
    return nullptr;
}

// The battery as SpringBoard's UI controller answers; none without one.
nlohmann::json describeBattery() {
    objc::Id controller =
        objc::msgSend<objc::Id>(objc::Id(objc::objc_getClass("SBUIController")), "sharedInstance");
    // Returns before a message goes to a missing controller; the system description then holds
    // "battery": null.
    if (!controller) return nullptr;
    return {{"level", objc::msgSend<int>(controller, "batteryCapacityAsPercentage")},
            {"onAC", objc::msgSend<objc::BOOL>(controller, "isOnAC")}};
}

// The wall clock as this process reads it, in the device's zone.
nlohmann::json describeClock() {
    auto formatter = foundation::NSDateFormatter::new_();
    // HH counts 24 hours, and MM is the month where mm is the minutes: five past three in the
    // afternoon ends in 15:05:00.
    formatter->setDateFormat("yyyy-MM-dd HH:mm:ss");
    return formatter->stringFromDate(foundation::NSDate::date()).value_or("");
}

// Gathers three records kept elsewhere: the runtime's method changes, the notification hub's
// observers and Activator's listeners. The lists start as empty arrays, so a process with none of
// them answers [] rather than null.
nlohmann::json inspectHooks() {
    nlohmann::json hooks = nlohmann::json::array();
    for (const objc::ChangeRecord& change : objc::Runtime::shared().changes())
        hooks.push_back({{"class", change.className},
                         {"selector", change.selector},
                         {"kind", change.kind},
                         {"types", change.types}});
    nlohmann::json observers = nlohmann::json::array();
    for (const platform::ObserverRecord& observer : platform::NotificationHub::shared().observers())
        observers.push_back({{"center", observer.center},
                             {"name", observer.name},
                             {"behavior", observer.behavior}});
    nlohmann::json listeners = nlohmann::json::array();
    for (const frameworks::ListenerRecord& listener : frameworks::ActivatorControl::listeners())
        listeners.push_back({{"name", listener.name}, {"class", listener.className}});
    return {{"hooks", hooks}, {"observers", observers}, {"listeners", listeners}};
}

nlohmann::json inspectProcess() {
    return {{"classes", objc::Runtime::shared().classesCreatedAtRunTime()}};
}

// The parts of `show system`, each a key of its object.
struct SystemPart {
    // Must be unique in the table: of two rows with one key, the later would overwrite the earlier
    // in the answer.
    const char* key;
    nlohmann::json (*describe)();
};

// The rows hold plain function pointers, so the lambda for the actions must stay without captures
// to convert to one; it is there to turn the result of actions() into JSON.
const SystemPart systemParts[] = {
    {"actions", [] { return nlohmann::json(frameworks::SpringBoardControl::actions()); }},
    {"battery", &describeBattery},
    {"clock", &describeClock},
    {"lowPowerMode", &describeLowPowerMode},
    {"brightness", &describeBrightness},
    {"transactions", &describeTransactions},
    {"locked", &describeLocked},
    {"orientation", &describeOrientation},
    {"stockAlerts", &describeStockAlerts},
    {"switches", &describeSwitches},
};

// Runs the parts in table order, but a JSON object sorts its keys, so the answer begins with
// actions, battery, brightness wherever the rows stand. A part that throws fails the whole
// inspection.
nlohmann::json inspectSystem() {
    nlohmann::json system = nlohmann::json::object();
    for (const SystemPart& part : systemParts)
        system[part.key] = part.describe();
    return system;
}

// Works for any row type with a name, compared whole and with its case. The first match wins, so a
// later row of the same name is not reached. The pointer leads into the vector, so the table must
// outlive it and must not grow.
template <class Row> const Row* findRow(const std::vector<Row>& rows, std::string_view name) {
    for (const Row& row : rows)
        if (row.name == name) return &row;
    return nullptr;
}

} // namespace

const std::vector<ProcessControl>& processControls() {
    static const std::vector<ProcessControl> controls = {
        {"activator", "sends every Activator listener an event", &fireActivatorEvent},
        {"rotate", "turns the interface to \"orientation\"", &rotateControl},
        {"screenshot", "draws the screen to the PNG file at the host path \"path\"",
         &takeScreenshot},
        {"record-start", "starts a recording of the screen", &startRecordingControl},
        {"record-frame",
         "adds the screen now, with the windows \"above\" and \"apps\", at \"at\" ms",
         &recordFrameControl},
        {"record-stop", "writes the recording, ending at \"end\" ms, to the host path \"path\"",
         &stopRecordingControl},
        {"battery", "sets the battery to the state given and tells SpringBoard", &changeBattery},
        {"clock", "takes the device's wall clock from its folder again", &reloadClock},
        {"lowpower", "switches Low Power Mode \"on\" or off", &lowPowerControl},
        {"brightness", "sets the display's brightness to \"value\"", &brightnessControl},
        {"lock", "locks the device, or unlocks it with \"locked\" false", &lockControl},
        {"alert", "asks SpringBoard to activate an alert \"item\": lowpower or other",
         &alertControl},
        {"present", "has SpringBoard present a low-power alert item", &presentControl},
        {"switch", "turns the switch \"id\" \"on\" or off", &switchControl},
        {"button", "sends SpringBoard the hardware button event \"selector\"", &buttonControl},
        {"longlook", "expands the newest bulletin, or a new one of \"section\", into its long look",
         &longLookControl},
        {"choose", "chooses the entry \"title\" of the open long look", &chooseControl},
        {"close", "closes the open long look", &closeControl},
        {"banner", "puts what \"kind\" names in SpringBoard's banner controller", &bannerControl},
        {"notification-centre", "pulls Notification Centre down, or closes it with \"open\" false",
         &notificationCentreControl},
        {"pulldown", "pulls the banner on screen down", &pullDownControl},
        {"dismiss", "pushes the banner on screen away, with its panel", &pushAwayControl},
        {"settings", "shows Settings' list, opens the pane \"open\", or puts it away (\"close\")",
         &settingsControl},
        {"background", "sends the app in front to the background, as the home button does",
         &backgroundControl},
    };
    return controls;
}

// Null for an unknown name, which the caller must test before using run.
const ProcessControl* findProcessControl(std::string_view name) {
    return findRow(processControls(), name);
}

// Kept apart from the controls, so one name can stand in both tables: longlook, banner and
// settings act there and describe here.
const std::vector<ProcessInspection>& processInspections() {
    static const std::vector<ProcessInspection> inspections = {
        {"hooks", &inspectHooks},          {"windows", &inspectWindows},
        {"process", &inspectProcess},      {"system", &inspectSystem},
        {"longlook", &inspectLongLook},    {"bulletins", &inspectBulletins},
        {"banner", &inspectBanner},        {"panel", &inspectPanel},
        {"screen", &inspectScreenWindows}, {"settings", &inspectSettings},
        {"scene", &inspectScene},
    };
    return inspections;
}

const ProcessInspection* findProcessInspection(std::string_view name) {
    return findRow(processInspections(), name);
}

} // namespace sim
