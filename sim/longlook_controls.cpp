/*
 * Opens a long look on a bulletin, chooses in it, closes it and describes it. Opening first finds
 * or publishes the bulletin, then passes it to LongLookControl; the other calls go to that control
 * directly. The three that act do their work inside answering.
 */
#include "sim/longlook_controls.h"

#include "platform/foundation/value.h"
#include "platform/frameworks/bulletinboard.h"
#include "platform/frameworks/longlook.h"
#include "sim/touch_controls.h"

#include <stdexcept>

using frameworks::LongLookControl;
using objc::Id;

namespace sim {
namespace {

// The bulletin the user expands: a new one of the section asked for, published first, or the
// newest one SpringBoard shows.
Id bulletinToExpand(const nlohmann::json& arguments) {
    using frameworks::BulletinBoardControl;
    // Only the section decides whether a bulletin is published; a missing title or message becomes
    // an empty string. Without a section both are ignored.
    if (arguments.contains("section")) {
        Id request = objc::objc_getClass("BBBulletinRequest")->createInstance();
        for (const auto& [key, setter] :
             {std::pair{"section", "setSectionID:"}, std::pair{"title", "setTitle:"},
              std::pair{"message", "setMessage:"}})
            objc::msgSend<void>(request, setter,
                                foundation::CFSTR(arguments.value(key, "").c_str()));
        return BulletinBoardControl::published()
            .at(BulletinBoardControl::publish(request, 0, true, "notificationSource"))
            .request;
    }
    const frameworks::BannerOnScreen& banner = BulletinBoardControl::banner();
    if (banner.kind != frameworks::BannerKind::None && banner.request && !banner.leaving) {
        // The banner is held by reference, so its request is copied out before the banner is
        // removed.
        Id expanded = banner.request;
        BulletinBoardControl::removeBanner(); // it grows into the long look
        return expanded;
    }
    // With no usable banner, the first bulletin listed in the notification centre is taken.
    std::vector<std::size_t> listed = BulletinBoardControl::notificationCentreBulletins();
    if (listed.empty()) throw std::runtime_error("there is no bulletin to expand");
    return BulletinBoardControl::published().at(listed.front()).request;
}

} // namespace

nlohmann::json longLookControl(const nlohmann::json& arguments) {
    return answering([&] {
        // Checked before a bulletin is picked, so a system without the class publishes nothing and
        // keeps its banner.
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
