#include "sim/process/bulletin_screen.h"

#include "platform/control/springboard_controls.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/environment.h"
#include "platform/frameworks/springboard/banner_controller.h"
#include "platform/frameworks/springboard/banner_pulldown.h"
#include "platform/frameworks/springboard/bulletinboard.h"
#include "platform/frameworks/springboard/springboard.h"
#include "platform/uikit/RemoteViewHost.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim {
namespace {

using Json = nlohmann::json;
using frameworks::BBBulletinRequest;
using frameworks::BulletinBoardControl;

// Window levels: the lock screen's list and Notification Centre pass under the status bar, the
// banner covers it.
constexpr double listLevel = 0;
constexpr double notificationCentreLevel = 999;
constexpr double bannerLevel = 1050;

// Colours are red, green, blue and alpha, each from 0 to 1.
const Json white = {1, 1, 1, 1};
const Json black = {0, 0, 0, 1};
const Json grey = {0.45, 0.45, 0.47, 1};

// The base of the nodes here. "children" starts as an empty array, so callers can take a reference
// to it and push at once. The frame is relative to the parent node.
Json view(const std::string& id, double x, double y, double width, double height) {
    return {{"id", id}, {"frame", {x, y, width, height}}, {"children", Json::array()}};
}

// Sets no "alignment"; callers that want centred or right-aligned text add the key afterwards.
Json label(const std::string& id, double x, double y, double width, double height,
           const std::string& text, double size, bool bold, const Json& colour, int lines = 1) {
    Json node = view(id, x, y, width, height);
    node["text"] = text;
    node["fontSize"] = size;
    node["fontBold"] = bold;
    node["textColor"] = colour;
    node["lines"] = lines;
    return node;
}

// Callers push it before the other children, so that the texts and icons lie over it.
Json backdrop(double width, double height, int style) {
    Json node = view("backdrop", 0, 0, width, height);
    node["style"] = style;
    return node;
}

// The icon SpringBoard draws for a bulletin, as the bulletin answers.
Json icon(const objc::Id& request, int format, double x, double y) {
    // The node carries the image's path, not its pixels. When the answer is no UIImage, "image"
    // stays as an explicit null and the 20 × 20 place is kept, so the texts beside it do not move.
    Json node = view("icon", x, y, 20, 20);
    auto image = BulletinBoardControl::askIcon(request, format).as<UIImage>();
    node["image"] = image ? Json(image->path()) : Json(nullptr);
    return node;
}

// The level belongs on the outermost node, so this is the last step, after any turning.
Json window(Json content, double level) {
    content["level"] = level;
    return content;
}

// Reads the number before the first dot and compares it as a number: "9.3" gives 9 and "10.2"
// gives 10, which as texts would sort the other way. A version that starts with no number leaves 0
// and gets the older look.
bool systemIsTenOrLater() {
    int major = 0;
    std::sscanf(platform::Environment::current().profile.systemVersion.c_str(), "%d", &major);
    return major >= 10;
}

// The name iOS 10 shows above a bulletin: its app's.
std::string appName(const std::string& section) {
    static const std::pair<const char*, const char*> names[] = {
        {"com.apple.Preferences", "SETTINGS"},
        {"com.apple.MobileSMS", "MESSAGES"},
        {"com.apple.Maps", "MAPS"},
        {"com.apple.mobilephone", "PHONE"},
    };
    for (const auto& [id, name] : names)
        if (section == id) return name;
    // The match above is exact, case included; any section outside the table gets this general
    // heading.
    return "NOTIFICATION";
}

// Both times are nanoseconds on the main queue's clock. The division drops the remainder: 59
// seconds give 0 and read "now", 90 seconds give "1m ago". There is no larger unit, so two hours
// read "120m ago".
std::string ageText(std::int64_t publishedAt) {
    std::int64_t minutes = (platform::MainQueue::shared().now() - publishedAt) / 60'000'000'000;
    return minutes < 1 ? "now" : std::to_string(minutes) + "m ago";
}

// Gives a reference into the object the request holds, so it must not be kept longer than that
// object lives. A request that is no BBBulletinRequest gives one shared default instance, which
// spares the builders a null check.
const BBBulletinRequest& fieldsOf(const objc::Id& request) {
    static const BBBulletinRequest none;
    auto fields = request.as<BBBulletinRequest>();
    return fields ? *fields : none;
}

// iOS 10's rounded card: app name and age over the title and message.
Json card(const objc::Id& request, const std::string& age, double x, double y, double width,
          int format) {
    const BBBulletinRequest& fields = fieldsOf(request);
    Json node = view("bulletinCard", x, y, width, 92);
    // The backdrop is a full rectangle; clipping the card's children to its corner radius is what
    // rounds it.
    node["cornerRadius"] = 13;
    node["clips"] = true;
    Json& children = node["children"];
    children.push_back(backdrop(width, 92, 2010));
    children.push_back(icon(request, format, 10, 9));
    children.push_back(
        label("appName", 38, 10, width - 100, 18, appName(fields.sectionID), 13, false, grey));
    // The box ends 10 short of the card's right edge (width - 70 + 60), and right alignment keeps
    // the text at that margin however long the age is.
    Json ageLabel = label("age", width - 70, 10, 60, 18, age, 13, false, grey);
    ageLabel["alignment"] = "right";
    children.push_back(ageLabel);
    children.push_back(label("title", 10, 38, width - 20, 20, fields.title, 15, true, black));
    children.push_back(
        label("message", 10, 58, width - 20, 30, fields.message, 15, false, black, 2));
    return node;
}

// Turns a window node with the interface: its top left corner where the interface's is on the
// screen, `down` points lower in the interface.
void turnWithTheInterface(Json& node, double width, double height, double down = 0) {
    RemoteViewService::Placement place = RemoteViewHost::placementAt(0);
    if (place.angle == 0) return;
    CGAffineTransform turn = CGAffineTransformMakeRotation(place.angle);
    CGPoint half = CGPointApplyAffineTransform(CGPointMake(width / 2, height / 2 + down), turn);
    node["bounds"] = {0, 0, width, height};
    node["center"] = {place.origin.x + half.x, place.origin.y + half.y};
    node["transform"] = {turn.a, turn.b, turn.c, turn.d, 0, 0};
}

// iOS 9's strip over the status bar, with the grabber the user pulls down; pulled down, it reaches
// below the panel that hangs under it.
Json strip(const objc::Id& request, double width) {
    const BBBulletinRequest& fields = fieldsOf(request);
    const double height = frameworks::BannerPullDown::bannerHeight +
                          frameworks::BannerPullDown::panelHeight().value_or(0);
    // Coming down or leaving, the strip is partly above the screen.
    const double down =
        -std::round(frameworks::bannerHiddenShare(BulletinBoardControl::banner(),
                                                  platform::MainQueue::shared().now()) *
                    height * 2) /
        2;
    Json node = view("bannerStrip", 0, down, width, height);
    Json& children = node["children"];
    children.push_back(backdrop(width, height, 2030));
    // The colour a tweak gives the banner's item lies over the blur, the panel's part too.
    if (auto color = BulletinBoardControl::askBannerColor().as<UIColor>()) {
        const RGBA& parts = color->components();
        Json layer = view("bannerColor", 0, 0, width, height);
        layer["background"] = {parts.red, parts.green, parts.blue, parts.alpha};
        children.push_back(layer);
    }
    children.push_back(icon(request, frameworks::BannerIconFormat, 15, 10));
    children.push_back(label("title", 45, 7, width - 60, 18, fields.title, 14, true, white));
    children.push_back(label("message", 45, 25, width - 60, 20, fields.message, 14, false, white));
    // A panel under the banner ends with its own controls: the grabber has done its work.
    if (!frameworks::BannerPullDown::panelHeight()) {
        Json grabber = view("grabber", width / 2 - 18, 55, 36, 5);
        grabber["background"] = {1, 1, 1, 0.5};
        grabber["cornerRadius"] = 2.5;
        children.push_back(grabber);
    }
    turnWithTheInterface(node, width, height, down);
    return node;
}

// A surface laid out for the interface, `width` × `height` as the interface has them, turned
// onto the screen with it.
Json turned(Json node, double width, double height) {
    turnWithTheInterface(node, width, height);
    return node;
}

// Expects a banner on screen, which addBulletinWindows checks first. The result is already turned
// in both branches.
Json bannerWindow(double width, double height) {
    const frameworks::BannerOnScreen& banner = BulletinBoardControl::banner();
    if (systemIsTenOrLater()) {
        // Turning puts a node's corner at the interface's corner, so turning the card itself would
        // lose its offset of 8. The full-size holder is turned instead and carries the card along.
        Json holder = view("bannerHolder", 0, 0, width, height);
        holder["children"].push_back(
            card(banner.request, "now", 8, 8, width - 16, frameworks::BannerIconFormat));
        return turned(std::move(holder), width, height);
    }
    return strip(banner.request, width);
}

// iOS 9's row of Notification Centre and of the lock screen.
Json row(const frameworks::PublishedBulletin& bulletin, double y, double width, bool onLockScreen) {
    const BBBulletinRequest& fields = fieldsOf(bulletin.request);
    Json node = view("bulletinRow", 0, y, width, 64);
    // The lock screen's list has no backdrop of its own, so each row darkens what is behind it;
    // Notification Centre lays one backdrop under all its rows.
    if (onLockScreen) node["background"] = {0, 0, 0, 0.25};
    Json& children = node["children"];
    children.push_back(icon(bulletin.request, frameworks::ListIconFormat, 15, 10));
    // The title ends at width - 75 (45 + width - 120), just where the age's box begins.
    children.push_back(label("title", 45, 8, width - 120, 18, fields.title, 14, true, white));
    Json age = label("age", width - 75, 8, 60, 18, ageText(bulletin.at), 12, false, {1, 1, 1, 0.6});
    age["alignment"] = "right";
    children.push_back(age);
    children.push_back(
        label("message", 45, 27, width - 60, 34, fields.message, 14, false, white, 2));
    // 63.5 + 0.5 ends the line at the row's height of 64, the step addList moves by, so rows join
    // without a gap.
    Json separator = view("separator", 45, 63.5, width - 45, 0.5);
    separator["background"] = {1, 1, 1, 0.2};
    children.push_back(separator);
    return node;
}

// The list of bulletins from `top`: rows on iOS 9, cards on iOS 10, as many as fit.
void addList(Json& children, const std::vector<std::size_t>& indices, double top, double width,
             double bottom, bool onLockScreen) {
    // The indices point into this list, so they must come from its current state; at() throws for
    // one out of range.
    const auto& published = BulletinBoardControl::published();
    bool cards = systemIsTenOrLater();
    // A card is 92 high, so a step of 100 leaves 8 between cards. Rows touch.
    double step = cards ? 100 : 64;
    for (std::size_t index : indices) {
        // Only whole entries are drawn, and the rest are left out without a sign. From 64 to 538,
        // as in Notification Centre at a height of 568, seven rows fit (the seventh ends at 512)
        // or four cards (the fourth ends at 456).
        if (top + step > bottom) break;
        const frameworks::PublishedBulletin& bulletin = published.at(index);
        children.push_back(cards ? card(bulletin.request, ageText(bulletin.at), 8, top, width - 16,
                                        frameworks::ListIconFormat)
                                 : row(bulletin, top, width, onLockScreen));
        top += step;
    }
}

// iOS 9's two tabs at the top of Notification Centre, "Notifications" chosen: a white outline
// around both, the chosen one filled white with its title cut out of it.
Json tabs(double width) {
    // At a width of 320 the pair is 288 wide with a margin of 16 each side; from 332 on it stays
    // 300 wide and is centred.
    const double tabsWidth = std::min(width - 32, 300.0), tabWidth = tabsWidth / 2;
    Json node = view("tabs", (width - tabsWidth) / 2, 26, tabsWidth, 29);
    node["cornerRadius"] = 4;
    node["clips"] = true;
    node["borderColor"] = white;
    node["borderWidth"] = 1;
    Json& children = node["children"];
    Json chosen = view("notificationsTab", tabWidth, 0, tabWidth, 29);
    chosen["background"] = white;
    Json today = label("todayTab", 0, 0, tabWidth, 29, "Today", 13, false, white);
    today["alignment"] = "center";
    Json notifications =
        label("notificationsTabTitle", 0, 0, tabWidth, 29, "Notifications", 13, false, black);
    notifications["alignment"] = "center";
    // As a child of the white half, the title has coordinates that start at that half's corner and
    // is drawn over its fill.
    chosen["children"].push_back(notifications);
    children.push_back(today);
    children.push_back(chosen);
    return node;
}

Json notificationCentreWindow(double width, double height) {
    Json node = view("notificationCentre", 0, 0, width, height);
    Json& children = node["children"];
    children.push_back(backdrop(width, height, 2030));
    // Either heading ends above 64, where the list begins: the text at 50, the tabs at 55.
    if (systemIsTenOrLater()) {
        Json heading = label("heading", 0, 28, width, 22, "Notifications", 17, true, white);
        heading["alignment"] = "center";
        children.push_back(heading);
    } else {
        children.push_back(tabs(width));
    }
    std::vector<std::size_t> indices = BulletinBoardControl::notificationCentreBulletins();
    if (indices.empty()) {
        Json empty = label("empty", 0, height / 2 - 12, width, 24, "No Notifications", 17, false,
                           {1, 1, 1, 0.6});
        empty["alignment"] = "center";
        children.push_back(empty);
    }
    // With no indices this adds nothing, so the text above stands alone. Stopping at height - 30
    // keeps entries clear of the grabber at height - 14.
    addList(children, indices, 64, width, height - 30, false);
    Json grabber = view("grabber", width / 2 - 18, height - 14, 36, 5);
    grabber["background"] = {1, 1, 1, 0.5};
    grabber["cornerRadius"] = 2.5;
    children.push_back(grabber);
    return node;
}

// Full size though the list fills only part of it, since the turn is worked out for the whole
// interface. The top 175 and the bottom 100 stay free of bulletins.
Json lockScreenWindow(double width, double height) {
    Json node = view("lockScreenList", 0, 0, width, height);
    addList(node["children"], BulletinBoardControl::lockScreenBulletins(), 175, width, height - 100,
            true);
    return node;
}

} // namespace

void addBulletinWindows(ScreenState& screen) {
    Json& windows = screen.windows;
    if (!windows.is_array()) windows = Json::array();
    // The interface's sides: a quarter turn swaps the screen's.
    const double width = RemoteViewHost::placementAt(0).width;
    // The width tells which way the interface lies: on a 320 × 568 screen, a width of 320 gives a
    // height of 568, and 568 gives 320.
    const double height = width == screen.width ? screen.height : screen.width;
    // An empty list adds no window here, while an open Notification Centre gets one in any case
    // and says that it is empty. This window goes before the ones already there; the other two go
    // after them, in rising level.
    if (frameworks::SpringBoardControl::locked() &&
        !BulletinBoardControl::lockScreenBulletins().empty())
        windows.insert(windows.begin(),
                       window(turned(lockScreenWindow(width, height), width, height), listLevel));
    if (BulletinBoardControl::notificationCentreOpen())
        windows.push_back(window(turned(notificationCentreWindow(width, height), width, height),
                                 notificationCentreLevel));
    // No turned() here: bannerWindow has done it, and a second turn would use the wrong height for
    // the strip.
    if (BulletinBoardControl::banner().kind != frameworks::BannerKind::None)
        windows.push_back(window(bannerWindow(width, height), bannerLevel));
}

} // namespace sim
