/*
 * Passes brightness calls on to the main screen, which holds the level, and counts the
 * transactions created and released. Those counters are the one state kept here, so resetting
 * clears them and leaves the brightness as it is.
 */
#include "platform/frameworks/services/display_brightness.h"

#include "platform/uikit/UIScreen.h"

#include <cmath>

namespace frameworks {
namespace {

class BrightnessTransaction final : public objc::Object {
public:
    bool released = false;
};

struct Display {
    BrightnessTransactions transactions;
};

Display& display() {
    static Display state;
    return state;
}

} // namespace

double displayBrightness() {
    return UIScreen::mainScreen()->brightness();
}

void setDisplayBrightness(double level) {
    if (std::isnan(level)) return;
    UIScreen::mainScreen()->setBrightness(level);
}

const BrightnessTransactions& brightnessTransactions() {
    return display().transactions;
}

void resetDisplay() {
    display() = Display{};
}

} // namespace frameworks

BKSDisplayBrightnessTransactionRef BKSDisplayBrightnessTransactionCreate(CFAllocatorRef) {
    ++frameworks::display().transactions.created;
    return objc::Id(std::make_shared<frameworks::BrightnessTransaction>());
}

void BKSDisplayBrightnessSet(float level, int) {
    frameworks::setDisplayBrightness(static_cast<double>(level));
}

void CFRelease(const CFTypeRef& object) {
    auto transaction = object.as<frameworks::BrightnessTransaction>();
    // The flag makes a release count once per transaction: a second release of the same object
    // changes nothing, nor does an object of another type.
    if (!transaction || transaction->released) return;
    transaction->released = true;
    ++frameworks::display().transactions.released;
}
