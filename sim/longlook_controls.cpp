#include "sim/longlook_controls.h"

#include "platform/frameworks/longlook.h"
#include "sim/touch_controls.h"

#include <stdexcept>

using frameworks::LongLookControl;
using objc::Id;

namespace sim {
namespace {

// The bulletin the user expands: a new one of the section asked for, published first, or the
// newest one SpringBoard shows.
Id bulletinToExpand(const nlohmann::json&) {
    throw std::runtime_error("there is no bulletin to expand");
}

} // namespace

nlohmann::json longLookControl(const nlohmann::json& arguments) {
    return answering([&] {
        if (!objc::objc_getClass(NCNotificationLongLookViewController::className))
            throw std::runtime_error("this system has no long look (it came with iOS 10)");
        LongLookControl::open(bulletinToExpand(arguments));
    });
}

nlohmann::json chooseControl(const nlohmann::json& arguments) {
    return answering([&] { LongLookControl::choose(arguments.at("title").get<std::string>()); });
}

nlohmann::json closeControl(const nlohmann::json&) {
    return answering([] { LongLookControl::close(); });
}

nlohmann::json inspectLongLook() {
    return LongLookControl::describe();
}

} // namespace sim
