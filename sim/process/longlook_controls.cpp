#include "sim/process/longlook_controls.h"

#include "platform/control/springboard_controls.h"
#include "platform/foundation/value.h"
#include "platform/frameworks/springboard/banner_controller.h"
#include "platform/frameworks/springboard/bulletinboard.h"
#include "platform/frameworks/springboard/longlook.h"
#include "platform/uikit/UIInterfaceAction.h"
#include "sim/process/touch_controls.h"
#include "sim/process/view_tree.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

using frameworks::LongLookControl;
using objc::Id;

namespace sim {
namespace {

// The bulletin the user expands: a new one of the section asked for, published first, or the
// newest one SpringBoard shows.
Id bulletinToExpand(const nlohmann::json& arguments) {
    using frameworks::BulletinBoardControl;
    if (arguments.contains("section")) {
        Id request = objc::objc_getClass("BBBulletinRequest")->createInstance();
        // A key left out sets an empty string: {"section": "com.example.app"} alone publishes a
        // bulletin with an empty title and message.
        for (const auto& [key, setter] :
             {std::pair{"section", "setSectionID:"}, std::pair{"title", "setTitle:"},
              std::pair{"message", "setMessage:"}})
            objc::msgSend<void>(request, setter,
                                foundation::CFSTR(arguments.value(key, "").c_str()));
        // publish() answers a position in published(), and the request is read back from the
        // record there.
        return BulletinBoardControl::published()
            .at(BulletinBoardControl::publish(request, 0, true, "notificationSource"))
            .request;
    }
    const frameworks::BannerOnScreen& banner = BulletinBoardControl::banner();
    // A banner already leaving is passed over, as is one without a request; the choice then falls
    // to Notification Centre.
    if (banner.kind != frameworks::BannerKind::None && banner.request && !banner.leaving) {
        // Copied before removeBanner(), since banner is a reference and may no longer hold the
        // request after the removal.
        Id expanded = banner.request;
        BulletinBoardControl::removeBanner(); // it grows into the long look
        return expanded;
    }
    // These are positions in published(), of which the front one is taken: a list of 4, 2 expands
    // published().at(4).
    std::vector<std::size_t> listed = BulletinBoardControl::notificationCentreBulletins();
    if (listed.empty()) throw std::runtime_error("there is no bulletin to expand");
    return BulletinBoardControl::published().at(listed.front()).request;
}

// An entry of the action list: a title entry, or a custom one with the tree of its content view;
// null for an object that is no entry.
nlohmann::json entryNode(const Id& entry) {
    auto action = entry.as<UIInterfaceAction>();
    if (!action) return nullptr;
    const auto& view = action->customContentView();
    return {{"title", action->title()},
            {"type", action->type()},
            {"enabled", action->isEnabled()},
            {"focused", action->isFocused()},
            {"preferred", action->isPreferred()},
            {"view", view ? viewNode(*view) : nlohmann::json(nullptr)}};
}

} // namespace

nlohmann::json longLookControl(const nlohmann::json& arguments) {
    refusing([&] {
        if (!objc::objc_getClass(NCNotificationLongLookViewController::className))
            throw std::runtime_error("this system has no long look (it came with iOS 10)");
        LongLookControl::open(bulletinToExpand(arguments));
    });
    return nullptr;
}

nlohmann::json chooseControl(const nlohmann::json& arguments) {
    refusing([&] { LongLookControl::choose(arguments.at("title").get<std::string>()); });
    return nullptr;
}

nlohmann::json closeControl(const nlohmann::json&) {
    refusing([] { LongLookControl::close(); });
    return nullptr;
}

nlohmann::json inspectLongLook() {
    std::optional<LongLookControl::Description> look = LongLookControl::describe();
    if (!look) return {{"longlook", nullptr}};
    // Made an array from the start, so that a look without entries answers [] and not null, the
    // default json value.
    nlohmann::json actions = nlohmann::json::array();
    for (const Id& entry : look->entries)
        actions.push_back(entryNode(entry));
    return {{"longlook",
             {{"open", look->open},
              {"section", look->section},
              {"title", look->title},
              {"message", look->message},
              {"layoutPasses", look->layoutPasses},
              {"actions", actions}}}};
}

} // namespace sim
