/*
 * Forwards calls about SpringBoard, its bulletins and banners, and the long look to free functions
 * of the frameworks, keeping no state between calls. Results come back as those functions give
 * them, some by reference and some by value.
 */
#include "platform/control/springboard_controls.h"

#include "platform/frameworks/springboard/stock_actions.h"
#include "platform/uikit/UIApplication.h"

namespace frameworks {

// The reference is not const, so a caller can change or empty the very list SpringBoard's function
// hands out.
std::vector<std::string>& SpringBoardControl::actions() {
    return springBoardActions();
}
objc::Id SpringBoardControl::application() {
    return UIApplication::sharedApplication();
}
bool SpringBoardControl::locked() {
    return springBoardLocked();
}
void SpringBoardControl::setLocked(bool locked) {
    setSpringBoardLocked(locked);
}
void SpringBoardControl::activateAlert(bool lowPower) {
    // The qualifier is needed: inside the member the bare name would find the member itself, which
    // would then call itself without end. The other qualified calls below share their member's
    // name for the same reason.
    frameworks::activateAlert(lowPower);
}
void SpringBoardControl::presentLowPowerAlert() {
    presentLowPowerAlertItem();
}
int SpringBoardControl::stockAlerts() {
    return stockAlertCount();
}

const std::vector<PublishedBulletin>& BulletinBoardControl::published() {
    return publishedBulletins();
}
std::size_t BulletinBoardControl::publish(const objc::Id& request, unsigned long feed,
                                          bool playLightsAndSirens, std::string via) {
    // `via` was taken by value, so it is moved on rather than copied a second time.
    return publishBulletin(request, feed, playLightsAndSirens, std::move(via));
}
const BannerOnScreen& BulletinBoardControl::banner() {
    return bannerOnScreen();
}
void BulletinBoardControl::setBanner(BannerKind kind) {
    showBannerOfKind(kind);
}
void BulletinBoardControl::removeBanner() {
    frameworks::removeBanner();
}
const std::vector<BannerDismissal>& BulletinBoardControl::dismissals() {
    return bannerDismissals();
}
bool BulletinBoardControl::notificationCentreOpen() {
    return frameworks::notificationCentreOpen();
}
void BulletinBoardControl::setNotificationCentreOpen(bool open) {
    frameworks::setNotificationCentreOpen(open);
}
// This list and the lock screen's are returned by value, so the caller holds its own copy.
std::vector<std::size_t> BulletinBoardControl::notificationCentreBulletins() {
    return frameworks::notificationCentreBulletins();
}
std::vector<std::size_t> BulletinBoardControl::lockScreenBulletins() {
    return frameworks::lockScreenBulletins();
}
objc::Id BulletinBoardControl::askIcon(const objc::Id& request, int format) {
    return askBulletinIcon(request, format);
}
objc::Id BulletinBoardControl::askBannerColor() {
    return frameworks::askBannerColor();
}

std::shared_ptr<NCNotificationLongLookViewController>
LongLookControl::open(const objc::Id& bulletin) {
    return expandLongLook(bulletin);
}
std::shared_ptr<NCNotificationLongLookViewController> LongLookControl::latest() {
    return latestLongLook();
}
void LongLookControl::choose(const std::string& title) {
    chooseLongLookEntry(title);
}
void LongLookControl::close() {
    closeLongLook();
}
std::optional<LongLookControl::Description> LongLookControl::describe() {
    return describeLongLook();
}
void LongLookControl::reset() {
    forgetLongLooks();
}

} // namespace frameworks
