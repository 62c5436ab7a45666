#include "platform/frameworks/springboard/banner_controller.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/value.h"
#include "platform/frameworks/springboard/banner_pulldown.h"
#include "platform/frameworks/springboard/bulletinboard.h"
#include "platform/frameworks/springboard/springboard.h"
#include "platform/uikit/RemoteViewHost.h"

#include <deque>

using objc::BOOL;
using objc::Id;
using objc::SEL;

namespace frameworks {
namespace {

// The context of the banner in SpringBoard's banner controller, and its item.
class BannerItem final : public objc::Object {
public:
    Id request;
};
class BannerContext final : public objc::Object {
public:
    Id item;
};

struct BoardState {
    std::vector<PublishedBulletin> published;
    BannerOnScreen banner;
    Id context;                      // the banner controller's context for the banner on screen
    std::deque<std::size_t> waiting; // published bulletins waiting to come on screen as banners
    std::vector<BannerDismissal> dismissals;
    bool notificationCentreOpen = false;
    std::uint64_t bannerGeneration = 0; // a banner's timers act only on their own banner
};

BoardState& state() {
    static BoardState current;
    return current;
}

Id newInstanceOf(const char* className) {
    objc::Class cls = objc::objc_getClass(className);
    return cls ? cls->createInstance() : Id();
}

Id requestOf(std::string section, std::string title, std::string message) {
    Id object = newInstanceOf("BBBulletinRequest");
    if (auto request = object.as<BBBulletinRequest>()) {
        request->sectionID = std::move(section);
        request->title = std::move(title);
        request->message = std::move(message);
    }
    return object;
}

void runAfter(double seconds, std::function<void()> work) {
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<std::int64_t>(seconds * 1e9)),
                   dispatch_get_main_queue(), std::move(work));
}

// ---- The banner on screen ---------------------------------------------------------------------

void putOnScreen(BannerKind kind, Id request, std::optional<std::size_t> bulletin) {
    BoardState& board = state();
    std::uint64_t generation = ++board.bannerGeneration;
    board.banner = {kind, request, bulletin, false, false};
    RemoteViewHost::dismiss();
    board.context = Id();
    if (kind == BannerKind::None) return;
    auto item = std::make_shared<BannerItem>();
    item->setIsa(objc::objc_getClass(kind == BannerKind::Bulletin ? "SBBulletinBannerItem"
                                                                  : "SBUIBannerItem"));
    item->request = request;
    auto context = std::make_shared<BannerContext>();
    context->setIsa(objc::objc_getClass("SBUIBannerContext"));
    context->item = Id(item);
    board.context = Id(context);
    if (bulletin) BulletinBoardControl::askIcon(request, BannerIconFormat);
    runAfter(BulletinBoardControl::bannerSeconds, [generation] {
        if (state().bannerGeneration == generation && !state().banner.pulledDown)
            BulletinBoardControl::removeBanner();
    });
}

void showNextWaiting() {
    BoardState& board = state();
    if (board.banner.kind != BannerKind::None || board.waiting.empty()) return;
    std::size_t next = board.waiting.front();
    board.waiting.pop_front();
    putOnScreen(BannerKind::Bulletin, board.published.at(next).request, next);
}

// ---- Publishing -------------------------------------------------------------------------------

// The publishing message: the same for each destination, which it names.
template <const char* Via>
void addBulletin(Id, SEL, Id, Id bulletin, unsigned long feed, BOOL playLightsAndSirens, Id) {
    // No bulletin (a sender on a system without BulletinBoard's class) publishes nothing.
    if (!bulletin.as<BBBulletinRequest>()) return;
    BulletinBoardControl::publish(bulletin, feed, playLightsAndSirens, Via);
}
constexpr char viaBannerController[] = "bulletinBannerController";
constexpr char viaNotificationSource[] = "notificationSource";
constexpr char viaLockScreen[] = "lockScreen";
constexpr const char* publishSelector =
    "observer:addBulletin:forFeed:playLightsAndSirens:withReply:";
constexpr const char* publishTypes = "v@:@@Qc@?";

Id shared(const char* className) {
    objc::Class cls = objc::objc_getClass(className);
    return cls ? sharedInstanceOf(cls) : Id();
}

void definePublishing(objc::Runtime& runtime) {
    if (objc::Class banners = objc::objc_getClass("SBBulletinBannerController")) {
        runtime.define(banners, publishSelector, &addBulletin<viaBannerController>, publishTypes);
        runtime.define(
            banners, "observer", +[](Id, SEL) { return shared("BBObserver"); }, "@@:");
    }
    if (objc::Class dispatcher = objc::objc_getClass("SBNCNotificationDispatcher")) {
        runtime.define(
            dispatcher, "notificationSource",
            +[](Id, SEL) { return shared("NCBulletinNotificationSource"); }, "@@:");
        if (objc::Class springBoard = objc::objc_getClass("SpringBoard"))
            runtime.define(
                springBoard, "notificationDispatcher",
                +[](Id, SEL) { return shared("SBNCNotificationDispatcher"); }, "@@:");
    }
    if (objc::Class source = objc::objc_getClass("NCBulletinNotificationSource"))
        runtime.define(source, publishSelector, &addBulletin<viaNotificationSource>, publishTypes);
    if (objc::Class manager = objc::objc_getClass("SBLockScreenManager"))
        runtime.define(
            manager, "lockScreenViewController",
            +[](Id, SEL) { return shared("SBLockScreenViewController"); }, "@@:");
    if (objc::Class controller = objc::objc_getClass("SBLockScreenViewController"))
        runtime.define(
            controller, "notificationController",
            +[](Id, SEL) { return shared("SBLockScreenNotificationListController"); }, "@@:");
    if (objc::Class list = objc::objc_getClass("SBLockScreenNotificationListController"))
        runtime.define(list, publishSelector, &addBulletin<viaLockScreen>, publishTypes);
}

// ---- The banner controller --------------------------------------------------------------------

void dismissBanner(Id, SEL, BOOL animated, long reason) {
    BoardState& board = state();
    board.dismissals.push_back({animated, reason, platform::MainQueue::shared().now()});
    if (!board.context) return;
    if (!animated) return BulletinBoardControl::removeBanner();
    board.banner.leaving = true;
    std::uint64_t generation = board.bannerGeneration;
    runAfter(BulletinBoardControl::dismissSeconds, [generation] {
        if (state().bannerGeneration == generation) BulletinBoardControl::removeBanner();
    });
}

void defineBannerController(objc::Runtime& runtime) {
    if (objc::Class context = objc::objc_getClass("SBUIBannerContext"))
        runtime.define(
            context, "item",
            +[](Id self, SEL) { return objc::receiverAs<BannerContext>(self)->item; }, "@@:");
    if (objc::Class item = objc::objc_getClass("SBUIBannerItem"))
        runtime.define(
            item, "backgroundColor", +[](Id, SEL) { return Id(); }, "@@:");
    if (objc::Class item = objc::objc_getClass("SBBulletinBannerItem"))
        runtime.define(
            item, "seedBulletin",
            +[](Id self, SEL) { return objc::receiverAs<BannerItem>(self)->request; }, "@@:");
    objc::Class controller = objc::objc_getClass("SBBannerController");
    if (!controller) return;
    runtime.define(
        controller, "_bannerContext", +[](Id, SEL) { return state().context; }, "@@:");
    runtime.define(
        controller, "isShowingBanner",
        +[](Id, SEL) -> BOOL {
            const BannerOnScreen& banner = state().banner;
            return !banner.leaving &&
                   (banner.kind == BannerKind::App || banner.kind == BannerKind::Bulletin);
        },
        "c@:");
    runtime.define(
        controller, "isShowingModalBanner",
        +[](Id, SEL) -> BOOL {
            return !state().banner.leaving && state().banner.kind == BannerKind::Modal;
        },
        "c@:");
    runtime.define(controller, "dismissBannerWithAnimation:reason:", &dismissBanner, "v@:cq");
}

struct ClassRow {
    const char* name;
    const char* superclass;
    objc::Factory factory;
};

const ClassRow classRows[] = {
    {"SBBannerController", "NSObject", nullptr},
    {"SBUIBannerContext", "NSObject", objc::factoryFor<BannerContext>()},
    {"SBUIBannerItem", "NSObject", objc::factoryFor<BannerItem>()},
    {"SBBulletinBannerItem", "SBUIBannerItem", nullptr},
    {"SBBulletinBannerController", "NSObject", nullptr},
    {"SBNCNotificationDispatcher", "NSObject", nullptr},
    {"NCBulletinNotificationSource", "NSObject", nullptr},
    {"SBLockScreenViewController", "NSObject", nullptr},
    {"SBLockScreenNotificationListController", "NSObject", nullptr},
};

} // namespace

const std::vector<PublishedBulletin>& BulletinBoardControl::published() {
    return state().published;
}

std::size_t BulletinBoardControl::publish(const Id& request, unsigned long feed,
                                          bool playLightsAndSirens, std::string via) {
    BoardState& board = state();
    bool locked = SpringBoardControl::locked();
    board.published.push_back({request, feed, playLightsAndSirens, std::move(via),
                               platform::MainQueue::shared().now(), locked, std::nullopt});
    std::size_t index = board.published.size() - 1;
    if (locked) {
        askIcon(request, ListIconFormat);
    } else {
        board.waiting.push_back(index);
        showNextWaiting();
    }
    return index;
}

const BannerOnScreen& BulletinBoardControl::banner() {
    return state().banner;
}

void BulletinBoardControl::setBanner(BannerKind kind) {
    BoardState& board = state();
    board.waiting.clear();
    switch (kind) {
    case BannerKind::None:
        putOnScreen(kind, Id(), std::nullopt);
        break;
    case BannerKind::App:
        putOnScreen(kind, requestOf("com.apple.Maps", "Maps", "In 200 m, turn right"),
                    std::nullopt);
        break;
    case BannerKind::Bulletin:
        putOnScreen(kind, requestOf("com.apple.MobileSMS", "Anna", "See you at six?"),
                    std::nullopt);
        break;
    case BannerKind::Modal:
        putOnScreen(kind, requestOf("com.apple.mobilephone", "Phone", "Anna is calling"),
                    std::nullopt);
        break;
    }
}

void BulletinBoardControl::holdBanner() {
    if (state().banner.kind != BannerKind::None) state().banner.pulledDown = true;
}

void BulletinBoardControl::removeBanner() {
    putOnScreen(BannerKind::None, Id(), std::nullopt);
    showNextWaiting();
}

const std::vector<BannerDismissal>& BulletinBoardControl::dismissals() {
    return state().dismissals;
}

bool BulletinBoardControl::notificationCentreOpen() {
    return state().notificationCentreOpen;
}

void BulletinBoardControl::setNotificationCentreOpen(bool open) {
    state().notificationCentreOpen = open;
    if (!open) return;
    for (std::size_t index : notificationCentreBulletins())
        askIcon(state().published[index].request, ListIconFormat);
}

std::vector<std::size_t> BulletinBoardControl::notificationCentreBulletins() {
    std::vector<std::size_t> indices(state().published.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = indices.size() - 1 - i;
    return indices;
}

std::vector<std::size_t> BulletinBoardControl::lockScreenBulletins() {
    std::vector<std::size_t> indices;
    for (std::size_t index : notificationCentreBulletins())
        if (state().published[index].onLockScreen) indices.push_back(index);
    return indices;
}

void BulletinBoardControl::lockChanged(bool locked) {
    if (locked) {
        state().waiting.clear();
        putOnScreen(BannerKind::None, Id(), std::nullopt);
        return;
    }
    for (PublishedBulletin& bulletin : state().published)
        bulletin.onLockScreen = false;
}

Id BulletinBoardControl::askIcon(const Id& request, int format) {
    Id icon = objc::msgSend<Id>(request, "sectionIconImageWithFormat:", format);
    for (PublishedBulletin& bulletin : state().published)
        if (bulletin.request == request) bulletin.icon = icon;
    return icon;
}

Id BulletinBoardControl::askBannerColor() {
    auto context = state().context.as<BannerContext>();
    if (!context ||
        !objc::respondsToSelector(context->item, objc::sel_registerName("backgroundColor")))
        return Id();
    return objc::msgSend<Id>(context->item, "backgroundColor");
}

void registerBannerControllerClasses(const platform::Profile& profile) {
    auto& runtime = objc::Runtime::shared();
    state() = BoardState{};
    BannerPullDown::reset();
    for (const ClassRow& row : classRows)
        if (platform::systemHasClass(profile, row.name) && objc::objc_getClass(row.superclass))
            runtime.registerClass(row.name, row.superclass, row.factory);
    definePublishing(runtime);
    defineBannerController(runtime);
    for (const char* name : {"SBBannerController", "SBBulletinBannerController"})
        if (objc::Class cls = objc::objc_getClass(name))
            runtime.defineClassMethod(cls, "sharedInstance", &sharedInstanceMethod, "@@:");
}

} // namespace frameworks
