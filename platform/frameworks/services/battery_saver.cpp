/*
 * Reads and switches Low Power Mode, kept as a 0 or 1 in the device folder or, without one, in a
 * variable of this process. The runtime methods go through the same two functions as native
 * callers, so a switch from either side is checked, stored and announced alike.
 */
#include "platform/frameworks/services/battery_saver.h"

#include "platform/foundation/device_state.h"
#include "platform/foundation/environment.h"
#include "platform/frameworks/classes.h"
#include "platform/runtime/objc.h"
#include "platform/uikit/UIApplication.h"

#include <sstream>

using objc::Id;
using objc::SEL;

namespace frameworks {
namespace {

// The mode is the device's, not one process's: the notification extension reads what SpringBoard
// switched. It is kept in the device folder; a process without one keeps it in memory.
int& modeInMemory() {
    static int mode = 0;
    return mode;
}

int readMode() {
    if (!platform::hasDeviceState()) return modeInMemory();
    // A missing, empty or non-numeric text and a number other than 1 all count as off: a stored 1
    // gives 1, a stored 2 gives 0.
    std::istringstream input(platform::readDeviceState(kLowPowerModeDevicePath).value_or(""));
    int mode = 0;
    return input >> mode && mode == 1 ? 1 : 0;
}

void writeMode(int mode) {
    if (!platform::hasDeviceState()) {
        modeInMemory() = mode;
        return;
    }
    platform::writeDeviceState(kLowPowerModeDevicePath, std::to_string(mode) + "\n");
}

int getPowerMode(Id, SEL) {
    return lowPowerMode();
}

objc::BOOL setMode(Id, SEL, int mode) {
    return setLowPowerMode(mode);
}

} // namespace

int lowPowerMode() {
    return readMode();
}

bool setLowPowerMode(int mode) {
    if (mode != 0 && mode != 1) return false;
    if (mode == readMode()) return true;
    // Stored first, so a receiver that asks for the mode during the announcement reads the new
    // one.
    writeMode(mode);
    Id application = UIApplication::sharedApplication();
    SEL changed = objc::sel_registerName("_batterySaverModeChanged:");
    if (objc::respondsToSelector(application, changed))
        objc::msgSend<void>(application, changed, mode);
    return true;
}

void registerBatterySaverClasses(const platform::Profile& profile) {
    modeInMemory() = 0;
    if (!platform::systemHasClass(profile, "_CDBatterySaver")) return;
    auto& runtime = objc::Runtime::shared();
    // The class may already be registered; the methods are then added to the existing one rather
    // than registering it twice.
    objc::Class saver = runtime.lookUp("_CDBatterySaver");
    if (!saver) saver = runtime.registerClass("_CDBatterySaver", "NSObject");
    runtime.defineClassMethod(saver, "batterySaver", &sharedInstanceMethod, "@@:");
    runtime.define(saver, "getPowerMode", &getPowerMode, "i@:");
    runtime.define(saver, "setMode:", &setMode, "c@:i");
}

} // namespace frameworks
