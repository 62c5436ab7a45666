/*
 * Turns JSON requests into changes of SpringBoard's bulletin and banner state, and that state back
 * into JSON. The controls read their arguments, call the platform's control classes and answer
 * null on success; what they can't do leaves as an exception. The inspections change nothing: they
 * walk the published bulletins, the banner and its dismissals and build nodes through the helpers
 * above them. No state is kept here, so each answer reflects what the platform holds at the time
 * of the call.
 */
#include "sim/process/bulletin_controls.h"

#include "platform/control/springboard_controls.h"
#include "platform/frameworks/springboard/banner_controller.h"
#include "platform/frameworks/springboard/banner_pulldown.h"
#include "platform/frameworks/springboard/bulletinboard.h"
#include "platform/uikit/UIImage.h"
#include "sim/ipc/requests.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace sim {
namespace {

using frameworks::BannerKind;
using frameworks::BulletinBoardControl;

struct KindName {
    BannerKind kind;
    const char* name;
};

// Read in both directions: bannerControl looks up a kind by name, inspectBanner a name by kind. A
// new kind needs a row here, or the first refuses its name and the second reports it as "none".
constexpr KindName kindNames[] = {
    {BannerKind::None, "none"},
    {BannerKind::App, "app"},
    {BannerKind::Bulletin, "bulletin"},
    {BannerKind::Modal, "modal"},
};

// 1'500'000'000 becomes 1.5.
double secondsOf(std::int64_t nanoseconds) {
    return static_cast<double>(nanoseconds) / 1e9;
}

// An object that isn't a BBAction gives null, so the actions array keeps one entry per object and
// positions still match the bulletin's list.
nlohmann::json actionNode(const objc::Id& object) {
    auto action = object.as<frameworks::BBAction>();
    if (!action) return nullptr;
    auto appearance = action->appearance.as<frameworks::BBAppearance>();
    return {{"identifier", action->identifier},
            {"actionType", action->actionType},
            {"appearance",
             appearance ? nlohmann::json{{"title", appearance->title}} : nlohmann::json(nullptr)},
            {"remoteServiceBundleIdentifier", action->remoteServiceBundleIdentifier},
            {"remoteViewControllerClassName", action->remoteViewControllerClassName},
            {"authenticationRequired", action->authenticationRequired},
            {"activationMode", action->activationMode}};
}

// Tells two absences apart: null when no icon is recorded, an object with null "image" and "size"
// when the recorded one isn't a UIImage.
nlohmann::json iconNode(const std::optional<objc::Id>& icon) {
    if (!icon) return nullptr;
    auto image = icon->as<UIImage>();
    if (!image) return {{"image", nullptr}, {"size", nullptr}};
    CGSize size = image->size();
    return {{"image", image->path()}, {"size", {size.width, size.height}}};
}

nlohmann::json bulletinNode(const frameworks::PublishedBulletin& published) {
    auto request = published.request.as<frameworks::BBBulletinRequest>();
    // Stays null when the request has no list of actions; a list that is there but empty gives [].
    nlohmann::json actions = nullptr;
    if (request->supplementaryActions) {
        actions = nlohmann::json::array();
        for (const objc::Id& action : *request->supplementaryActions)
            actions.push_back(actionNode(action));
    }
    return {{"sectionID", request->sectionID},
            {"title", request->title},
            {"message", request->message},
            {"bulletinID", request->bulletinID},
            {"bulletinVersionID", request->bulletinVersionID},
            {"recordID", request->recordID},
            {"clearable", request->clearable},
            {"feed", published.feed},
            {"playLightsAndSirens", published.playLightsAndSirens},
            {"via", published.via},
            {"at", secondsOf(published.at)},
            {"actions", actions},
            {"icon", iconNode(published.icon)}};
}

} // namespace

nlohmann::json bannerControl(const nlohmann::json& arguments) {
    // A missing "kind", or one that isn't a string, throws from the JSON library before the banner
    // is touched.
    std::string kind = arguments.at("kind").get<std::string>();
    for (const KindName& named : kindNames)
        if (kind == named.name) {
            BulletinBoardControl::setBanner(named.kind);
            return nullptr;
        }
    // Reached only when no row matched, so an unknown name leaves the banner as it was. The match
    // is exact: "App" is refused.
    throw std::runtime_error("no banner kind " + kind + " (none, app, bulletin or modal)");
}

nlohmann::json notificationCentreControl(const nlohmann::json& arguments) {
    BulletinBoardControl::setNotificationCentreOpen(arguments.at("open").get<bool>());
    return nullptr;
}

nlohmann::json pullDownControl(const nlohmann::json&) {
    // The call is both the attempt and the test: its false result becomes the refusal.
    if (!frameworks::BannerPullDown::pullDown())
        throw requests::Refused("there is no banner on screen to pull down");
    return nullptr;
}

nlohmann::json pushAwayControl(const nlohmann::json&) {
    // Checked first, so that a refused push never reaches removeBanner.
    if (BulletinBoardControl::banner().kind == BannerKind::None)
        throw requests::Refused("there is no banner on screen to push away");
    BulletinBoardControl::removeBanner();
    return nullptr;
}

nlohmann::json inspectBulletins() {
    nlohmann::json bulletins = nlohmann::json::array();
    for (const frameworks::PublishedBulletin& published : BulletinBoardControl::published())
        bulletins.push_back(bulletinNode(published));
    return {{"bulletins", bulletins}};
}

nlohmann::json inspectBanner() {
    const frameworks::BannerOnScreen& banner = BulletinBoardControl::banner();
    // The fallback for a kind without a row in kindNames.
    const char* kind = "none";
    for (const KindName& named : kindNames)
        if (named.kind == banner.kind) kind = named.name;
    // Starts as an array so that no dismissals reads as [] and not null.
    nlohmann::json dismissals = nlohmann::json::array();
    for (const frameworks::BannerDismissal& dismissal : BulletinBoardControl::dismissals())
        dismissals.push_back({{"animated", dismissal.animated},
                              {"reason", dismissal.reason},
                              {"at", secondsOf(dismissal.at)}});
    return {{"banner",
             {{"kind", kind},
              {"bulletin", banner.bulletin ? nlohmann::json(*banner.bulletin) : nullptr},
              {"dismissals", dismissals},
              {"pulledDown", banner.pulledDown}}}};
}

} // namespace sim
