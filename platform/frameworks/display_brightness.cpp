/*
 * Keeps a display's brightness and its transaction counts in one process-wide state that the C
 * functions below change. Creating a transaction adds to one counter, and releasing it adds to the
 * other, once per object.
 */
#include "platform/frameworks/display_brightness.h"

#include <algorithm>
#include <cmath>

namespace frameworks {
namespace {

class BrightnessTransaction final : public objc::Object {
public:
    bool released = false;
};

struct Display {
    double brightness = 0.5;
    BrightnessTransactions transactions;
};

Display& display() {
    static Display state;
    return state;
}

} // namespace

double DisplayControl::brightness() {
    return display().brightness;
}

void DisplayControl::setBrightness(double level) {
    // A NaN would pass through the clamp unchanged, as its comparisons are all false, so it is
    // dropped here; 1.4 is stored as 1.0.
    if (std::isnan(level)) return;
    display().brightness = std::clamp(level, 0.0, 1.0);
}

const BrightnessTransactions& DisplayControl::transactions() {
    return display().transactions;
}

void DisplayControl::reset() {
    display() = Display{};
}

} // namespace frameworks

BKSDisplayBrightnessTransactionRef BKSDisplayBrightnessTransactionCreate(CFAllocatorRef) {
    ++frameworks::display().transactions.created;
    return objc::Id(std::make_shared<frameworks::BrightnessTransaction>());
}

void BKSDisplayBrightnessSet(float level, int) {
    frameworks::DisplayControl::setBrightness(static_cast<double>(level));
}

void CFRelease(const CFTypeRef& object) {
    auto transaction = object.as<frameworks::BrightnessTransaction>();
    if (!transaction || transaction->released) return;
    transaction->released = true;
    ++frameworks::display().transactions.released;
}
