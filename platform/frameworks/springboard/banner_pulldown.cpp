/*
 * Pulls a banner down by marking it held in the banner controller, then asks RemoteViewHost for
 * the view its bulletin names, if any. Nothing is stored here: the flag lives with the banner, the
 * panel's height with the host. The handler that reset installs links the other direction,
 * removing the banner when the host reports a dismissal.
 */
#include "platform/frameworks/springboard/banner_pulldown.h"

#include "platform/frameworks/springboard/banner_controller.h"
#include "platform/frameworks/springboard/bulletinboard.h"
#include "platform/uikit/RemoteViewHost.h"

namespace frameworks {
namespace {

struct RemoteView {
    std::string service;
    std::string controllerClass;
};

// The first supplementary action of the bulletin that names a remote view.
std::optional<RemoteView> remoteViewOf(const objc::Id& request) {
    auto bulletin = request.as<BBBulletinRequest>();
    if (!bulletin || !bulletin->supplementaryActions) return std::nullopt;
    for (const objc::Id& object : *bulletin->supplementaryActions) {
        auto action = object.as<BBAction>();
        // An action lacking either name is passed over and the search goes on.
        if (action && action->actionType == BannerPullDown::remoteViewActionType &&
            !action->remoteServiceBundleIdentifier.empty() &&
            !action->remoteViewControllerClassName.empty())
            return RemoteView{action->remoteServiceBundleIdentifier,
                              action->remoteViewControllerClassName};
    }
    return std::nullopt;
}

} // namespace

bool BannerPullDown::pullDown() {
    const BannerOnScreen& banner = bannerOnScreen();
    if (banner.kind == BannerKind::None || banner.leaving) return false;
    // A second pull succeeds without requesting the view again.
    if (banner.pulledDown) return true;
    holdBanner();
    if (auto remote = remoteViewOf(banner.request))
        RemoteViewHost::request(remote->service, remote->controllerClass, bannerHeight);
    return true;
}

bool BannerPullDown::pulledDown() {
    return bannerOnScreen().pulledDown;
}

std::optional<double> BannerPullDown::panelHeight() {
    return pulledDown() ? RemoteViewHost::height() : std::nullopt;
}

void BannerPullDown::reset() {
    RemoteViewHost::setDismissedHandler([] {
        // A banner that is not held, such as the next one from the queue, stays.
        if (bannerOnScreen().pulledDown) removeBanner();
    });
}

} // namespace frameworks
