/*
 * Keeps the published bulletins, the one banner on screen and the queue behind it in a single
 * state object, and answers the runtime messages that read or change them. Publishing appends a
 * bulletin and, while unlocked, queues it; showNextWaiting takes the queue's front when the screen
 * is free, and putOnScreen replaces the banner. Timers run on the main queue and carry their
 * banner's generation, so one that fires late finds a newer number and does nothing. Registration
 * has to come first, since it resets the state and defines the messages.
 */
#include "platform/frameworks/springboard/banner_controller.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/value.h"
#include "platform/frameworks/classes.h"
#include "platform/frameworks/springboard/bulletinboard.h"
#include "platform/uikit/RemoteViewHost.h"

#include <algorithm>
#include <deque>

using objc::BOOL;
using objc::Id;
using objc::SEL;

namespace frameworks {
namespace {

// The context of the banner in SpringBoard's banner controller, and its item.
class BannerItem final : public objc::Object {
public:
    // Filled for plain and modal banners too, though only SBBulletinBannerItem has the
    // `seedBulletin` message that answers it.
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
    // Holds indices into `published`; they stay valid because bulletins are only appended until
    // registration replaces the whole state.
    std::deque<std::size_t> waiting; // published bulletins waiting to come on screen as banners
    std::vector<BannerDismissal> dismissals;
    bool notificationCentreOpen = false;
    bool locked = false; // the lock screen is up: bulletins go to its list, not to a banner
    std::uint64_t bannerGeneration = 0; // a banner's timers act only on their own banner
};

// Built on first use and shared by the functions here; registerBannerControllerClasses assigns a
// fresh state over it.
BoardState& bulletinBoard() {
    static BoardState current;
    return current;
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
    // The delay becomes nanoseconds: the 0.25 s of bannerDismissSeconds gives 250,000,000.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<std::int64_t>(seconds * 1e9)),
                   dispatch_get_main_queue(), std::move(work));
}

// ---- The banner on screen ---------------------------------------------------------------------

void putOnScreen(BannerKind kind, Id request, std::optional<std::size_t> bulletin) {
    BoardState& board = bulletinBoard();
    // Retires the timers of the previous banner. If generation 4's five-second timer fires once
    // the count is 5, the numbers differ and the newer banner stays.
    std::uint64_t generation = ++board.bannerGeneration;
    // The new banner starts neither leaving nor pulled down, and it has to be in place before the
    // remote view is dismissed: should BannerPullDown's dismissed handler run then, it finds
    // pulledDown false and does not call removeBanner again.
    board.banner = {
        kind, request, bulletin, false, false, platform::MainQueue::shared().now(), std::nullopt};
    RemoteViewHost::dismiss();
    board.context = Id();
    // Taking a banner off ends here, with the context empty and no timer started.
    if (kind == BannerKind::None) return;
    auto item = std::make_shared<BannerItem>();
    // The class set here decides what the item answers: `seedBulletin` is defined for
    // SBBulletinBannerItem, not for the plain SBUIBannerItem.
    item->setIsa(objc::objc_getClass(kind == BannerKind::Bulletin ? "SBBulletinBannerItem"
                                                                  : "SBUIBannerItem"));
    item->request = request;
    auto context = std::make_shared<BannerContext>();
    context->setIsa(objc::objc_getClass("SBUIBannerContext"));
    context->item = Id(item);
    board.context = Id(context);
    // Only a published bulletin has an index, so the banners of showBannerOfKind are not asked for
    // an icon here.
    if (bulletin) askBulletinIcon(request, BannerIconFormat);
    // Whether the banner is held is looked up when the timer fires, so one pulled down at any
    // moment before then stays. The timer is not started again, and a held banner then has to be
    // removed some other way.
    runAfter(bannerSeconds, [generation] {
        if (bulletinBoard().bannerGeneration == generation && !bulletinBoard().banner.pulledDown)
            removeBanner();
    });
}

void showNextWaiting() {
    BoardState& board = bulletinBoard();
    // Returning while a banner is up lets callers run this after each publication or removal
    // without looking first.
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
    publishBulletin(bulletin, feed, playLightsAndSirens, Via);
}
// Named arrays, because a string literal cannot be a template argument. Each makes its own
// instance of addBulletin, which is how the destination's name reaches publishBulletin.
constexpr char viaBannerController[] = "bulletinBannerController";
constexpr char viaNotificationSource[] = "notificationSource";
constexpr char viaLockScreen[] = "lockScreen";
constexpr const char* publishSelector =
    "observer:addBulletin:forFeed:playLightsAndSirens:withReply:";
constexpr const char* publishTypes = "v@:@@Qc@?";

// Each class is looked up before its messages are defined, so a system without one goes without
// those messages and keeps the others.
void definePublishing(objc::Runtime& runtime) {
    if (objc::Class banners = objc::objc_getClass("SBBulletinBannerController")) {
        runtime.define(banners, publishSelector, &addBulletin<viaBannerController>, publishTypes);
        runtime.define(
            banners, "observer", +[](Id, SEL) { return sharedInstanceOf("BBObserver"); }, "@@:");
    }
    if (objc::Class dispatcher = objc::objc_getClass("SBNCNotificationDispatcher")) {
        runtime.define(
            dispatcher, "notificationSource",
            +[](Id, SEL) { return sharedInstanceOf("NCBulletinNotificationSource"); }, "@@:");
        // Nested in the dispatcher's check, so SpringBoard gains `notificationDispatcher` only
        // where there is a dispatcher to answer.
        if (objc::Class springBoard = objc::objc_getClass("SpringBoard"))
            runtime.define(
                springBoard, "notificationDispatcher",
                +[](Id, SEL) { return sharedInstanceOf("SBNCNotificationDispatcher"); }, "@@:");
    }
    if (objc::Class source = objc::objc_getClass("NCBulletinNotificationSource"))
        runtime.define(source, publishSelector, &addBulletin<viaNotificationSource>, publishTypes);
    if (objc::Class manager = objc::objc_getClass("SBLockScreenManager"))
        runtime.define(
            manager, "lockScreenViewController",
            +[](Id, SEL) { return sharedInstanceOf("SBLockScreenViewController"); }, "@@:");
    if (objc::Class controller = objc::objc_getClass("SBLockScreenViewController"))
        runtime.define(
            controller, "notificationController",
            +[](Id, SEL) { return sharedInstanceOf("SBLockScreenNotificationListController"); },
            "@@:");
    if (objc::Class list = objc::objc_getClass("SBLockScreenNotificationListController"))
        runtime.define(list, publishSelector, &addBulletin<viaLockScreen>, publishTypes);
}

// ---- The banner controller --------------------------------------------------------------------

void dismissBanner(Id, SEL, BOOL animated, long reason) {
    BoardState& board = bulletinBoard();
    // Recorded before looking for a banner, so a dismissal that finds an empty screen is listed
    // too.
    board.dismissals.push_back({animated, reason, platform::MainQueue::shared().now()});
    if (!board.context) return;
    if (!animated) return removeBanner();
    // The banner and its context stay in place until the timer below runs, but both
    // `isShowingBanner` and `isShowingModalBanner` answer NO from now on.
    board.banner.leaving = true;
    board.banner.leavingSince = platform::MainQueue::shared().now();
    std::uint64_t generation = board.bannerGeneration;
    // Does nothing if the banner has been replaced in the meantime. Unlike the timer in
    // putOnScreen it does not look at pulledDown, so a held banner goes as well.
    runAfter(bannerDismissSeconds, [generation] {
        if (bulletinBoard().bannerGeneration == generation) removeBanner();
    });
}

void defineBannerController(objc::Runtime& runtime) {
    if (objc::Class context = objc::objc_getClass("SBUIBannerContext"))
        runtime.define(
            context, "item",
            +[](Id self, SEL) { return objc::receiverAs<BannerContext>(self)->item; }, "@@:");
    // Defined on the superclass, so SBBulletinBannerItem inherits it; an empty Id means no colour.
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
        controller, "_bannerContext", +[](Id, SEL) { return bulletinBoard().context; }, "@@:");
    runtime.define(
        controller, "isShowingBanner",
        +[](Id, SEL) -> BOOL {
            // A modal banner answers NO here and YES to `isShowingModalBanner`; an empty screen
            // answers NO to both.
            const BannerOnScreen& banner = bulletinBoard().banner;
            return !banner.leaving &&
                   (banner.kind == BannerKind::App || banner.kind == BannerKind::Bulletin);
        },
        "c@:");
    runtime.define(
        controller, "isShowingModalBanner",
        +[](Id, SEL) -> BOOL {
            return !bulletinBoard().banner.leaving &&
                   bulletinBoard().banner.kind == BannerKind::Modal;
        },
        "c@:");
    runtime.define(controller, "dismissBannerWithAnimation:reason:", &dismissBanner, "v@:cq");
}

// A superclass has to stand above its subclass: SBUIBannerItem comes before SBBulletinBannerItem,
// which names it.
const ClassRow bannerClassRows[] = {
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

// The reference follows later publications, but appending can move the elements, so a pointer or
// reference to one bulletin must not be kept across a publication.
const std::vector<PublishedBulletin>& publishedBulletins() {
    return bulletinBoard().published;
}

std::size_t publishBulletin(const Id& request, unsigned long feed, bool playLightsAndSirens,
                            std::string via) {
    BoardState& board = bulletinBoard();
    bool locked = board.locked;
    // Whether the lock screen lists the bulletin is settled here, by the state at publication;
    // locking later does not add it.
    board.published.push_back({request, feed, playLightsAndSirens, std::move(via),
                               platform::MainQueue::shared().now(), locked, std::nullopt});
    std::size_t index = board.published.size() - 1;
    if (locked) {
        askBulletinIcon(request, ListIconFormat);
    } else {
        // Queued even when the screen is free, so there is one path and the order holds: with no
        // banner up, showNextWaiting takes the front at once.
        board.waiting.push_back(index);
        showNextWaiting();
    }
    return index;
}

double bannerHiddenShare(const BannerOnScreen& banner, std::int64_t now) {
    if (banner.pulledDown) return 0;
    // The part of a span that has gone by, held between 0 and 1: a time before its start gives 0,
    // one past its end gives 1.
    auto share = [now](std::int64_t since, double seconds) {
        return std::clamp(static_cast<double>(now - since) / (seconds * 1e9), 0.0, 1.0);
    };
    // It comes down easing out, as UIKit's slide does, and leaves easing in.
    double down = share(banner.shownAt, bannerSlideSeconds);
    // Fast at first, then slowing: 0.15 s into the 0.3 s slide, down is 0.5 and a quarter of the
    // banner is still hidden.
    double hidden = (1 - down) * (1 - down);
    // Dismissed, or at the end of its time, when it is gone once it has slid up.
    std::int64_t leaves =
        banner.shownAt + static_cast<std::int64_t>((bannerSeconds - bannerDismissSeconds) * 1e9);
    // The earlier start wins. Left alone, the banner begins to rise at 4.75 s and is gone at 5 s,
    // when its timer removes it; dismissed at 2 s, it is gone at 2.25 s.
    if (banner.leavingSince) leaves = std::min(leaves, *banner.leavingSince);
    double up = share(leaves, bannerDismissSeconds);
    // Taking the larger share keeps a banner dismissed while still sliding down from jumping into
    // full view: up is 0 at that moment, and the first curve still counts.
    return std::max(hidden, up * up);
}

const BannerOnScreen& bannerOnScreen() {
    return bulletinBoard().banner;
}

void showBannerOfKind(BannerKind kind) {
    BoardState& board = bulletinBoard();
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
        // Of the bulletin kind but without an index: it is not in `published`, so Notification
        // Centre does not list it.
        putOnScreen(kind, requestOf("com.apple.MobileSMS", "Anna", "See you at six?"),
                    std::nullopt);
        break;
    case BannerKind::Modal:
        putOnScreen(kind, requestOf("com.apple.mobilephone", "Phone", "Anna is calling"),
                    std::nullopt);
        break;
    }
}

// An empty screen is left alone, so pulledDown is never set without a banner.
void holdBanner() {
    if (bulletinBoard().banner.kind != BannerKind::None) bulletinBoard().banner.pulledDown = true;
}

void removeBanner() {
    // The screen has to be emptied first, because showNextWaiting returns while a banner is up.
    putOnScreen(BannerKind::None, Id(), std::nullopt);
    showNextWaiting();
}

const std::vector<BannerDismissal>& bannerDismissals() {
    return bulletinBoard().dismissals;
}

bool notificationCentreOpen() {
    return bulletinBoard().notificationCentreOpen;
}

void setNotificationCentreOpen(bool open) {
    bulletinBoard().notificationCentreOpen = open;
    if (!open) return;
    // Each opening asks every bulletin again, so an answer that has changed since replaces the
    // recorded one.
    for (std::size_t index : notificationCentreBulletins())
        askBulletinIcon(bulletinBoard().published[index].request, ListIconFormat);
}

std::vector<std::size_t> notificationCentreBulletins() {
    // Sized first, then filled backwards: three bulletins give 2, 1, 0.
    std::vector<std::size_t> indices(bulletinBoard().published.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = indices.size() - 1 - i;
    return indices;
}

std::vector<std::size_t> lockScreenBulletins() {
    std::vector<std::size_t> indices;
    // Filters the Notification Centre list, and so keeps its newest-first order.
    for (std::size_t index : notificationCentreBulletins())
        if (bulletinBoard().published[index].onLockScreen) indices.push_back(index);
    return indices;
}

void lockScreenChanged(bool locked) {
    bulletinBoard().locked = locked;
    if (locked) {
        // The queue is emptied and putOnScreen called directly, where removeBanner would go on to
        // show the next waiting bulletin. What was waiting remains in `published`.
        bulletinBoard().waiting.clear();
        putOnScreen(BannerKind::None, Id(), std::nullopt);
        return;
    }
    // Unlocking only takes the marks off; the bulletins remain in Notification Centre and are not
    // queued as banners.
    for (PublishedBulletin& bulletin : bulletinBoard().published)
        bulletin.onLockScreen = false;
}

Id askBulletinIcon(const Id& request, int format) {
    Id icon = objc::msgSend<Id>(request, "sectionIconImageWithFormat:", format);
    // Every entry with this request takes the answer, so one published twice is updated in both
    // places, and an unpublished one is merely asked. An empty answer is stored too, which differs
    // from `icon` having no value, the sign that nobody asked yet.
    for (PublishedBulletin& bulletin : bulletinBoard().published)
        if (bulletin.request == request) bulletin.icon = icon;
    return icon;
}

Id askBannerColor() {
    // With no banner up the context is empty, and the answer is an empty Id, the same as for an
    // item that has no colour.
    auto context = bulletinBoard().context.as<BannerContext>();
    if (!context ||
        !objc::respondsToSelector(context->item, objc::sel_registerName("backgroundColor")))
        return Id();
    return objc::msgSend<Id>(context->item, "backgroundColor");
}

void registerBannerControllerClasses(const platform::Profile& profile) {
    auto& runtime = objc::Runtime::shared();
    bulletinBoard() = BoardState{};
    // The classes have to be registered before the definitions below, which look them up by name
    // and pass over those they do not find.
    registerClassRows(profile, bannerClassRows);
    definePublishing(runtime);
    defineBannerController(runtime);
    for (const char* name : {"SBBannerController", "SBBulletinBannerController"})
        if (objc::Class cls = objc::objc_getClass(name))
            runtime.defineClassMethod(cls, "sharedInstance", &sharedInstanceMethod, "@@:");
}

} // namespace frameworks
