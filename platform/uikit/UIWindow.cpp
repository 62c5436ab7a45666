#include "platform/uikit/UIWindow.h"

#include "platform/uikit/registration.h"

#include <algorithm>

namespace {

struct WindowRegistry {
    std::vector<std::weak_ptr<UIWindow>> windows;
    std::weak_ptr<UIWindow> key;
    unsigned long shown = 0;
};

WindowRegistry& registry() {
    static WindowRegistry state;
    return state;
}

// A layout pass lays out the windows on the list: once there is one, the pass is theirs.
void enrol(const std::shared_ptr<UIWindow>& window) {
    uikit::setLayoutPass(&UIWindow::layoutAllWindows);
    auto& windows = registry().windows;
    std::erase_if(windows, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : windows)
        if (weak.lock() == window) return;
    windows.push_back(window);
}

std::shared_ptr<UIWindow> selfOf(UIWindow& window) {
    return std::static_pointer_cast<UIWindow>(window.shared_from_this());
}

} // namespace

UIWindow::UIWindow() {
    // The qualified call avoids this class's override, which needs `shared_from_this`: no shared
    // owner exists yet during construction.
    UIView::setHidden(true);
}

void UIWindow::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    enrol(selfOf(*this));
}

void UIWindow::setHidden(bool hidden) {
    enrol(selfOf(*this));
    // Only a change from hidden to shown takes a new number, so a plain `setHidden(false)` on a
    // visible window leaves its place.
    if (isHidden() && !hidden) showOrder_ = ++registry().shown;
    UIView::setHidden(hidden);
}

void UIWindow::makeKeyAndVisible() {
    setHidden(false);
    // Numbered again so that a window already visible also comes forward. With the counter at 4, a
    // hidden window gets 5 from `setHidden` and 6 here; a visible one gets 5 here.
    showOrder_ = ++registry().shown;
    makeKeyWindow();
}

void UIWindow::makeKeyWindow() {
    enrol(selfOf(*this));
    registry().key = selfOf(*this);
}

bool UIWindow::isKeyWindow() const {
    return registry().key.lock().get() == this;
}

std::shared_ptr<UIWindow> UIWindow::keyWindow() {
    return registry().key.lock();
}

std::vector<std::shared_ptr<UIWindow>> UIWindow::allWindows() {
    std::vector<std::shared_ptr<UIWindow>> windows;
    for (const auto& weak : registry().windows)
        if (auto window = weak.lock()) windows.push_back(window);
    std::stable_sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) {
        if (a->windowLevel() != b->windowLevel()) return a->windowLevel() < b->windowLevel();
        return a->showOrder() < b->showOrder();
    });
    return windows;
}

std::vector<std::shared_ptr<UIWindow>> UIWindow::visibleWindows() {
    auto windows = allWindows();
    std::erase_if(windows, [](const auto& window) { return window->isHidden(); });
    return windows;
}

void UIWindow::layoutAllWindows() {
    // The snapshot holds strong references, so layout code may create or drop windows without
    // disturbing this loop.
    for (const auto& window : allWindows())
        window->layoutIfNeeded();
}

std::shared_ptr<UIWindow> UIView::window() const {
    // The walk starts at the view itself, so a window without a parent answers itself; a root of
    // another type makes the final cast give null.
    std::shared_ptr<const UIView> root = std::static_pointer_cast<const UIView>(shared_from_this());
    while (auto parent = root->superview())
        root = parent;
    return std::dynamic_pointer_cast<UIWindow>(std::const_pointer_cast<UIView>(root));
}

namespace uikit {

void defineViewWindowMethod(objc::Class view) {
    define(
        view, "window",
        +[](objc::Id self, objc::SEL) -> objc::Id { return receiver<UIView>(self)->window(); },
        "@@:");
}

// The runtime's face of the class: what plug-ins send by name or replace.
void defineWindowMethods(objc::Class window) {
    define(
        window, "windowLevel",
        +[](objc::Id self, objc::SEL) { return receiver<UIWindow>(self)->windowLevel(); }, "d@:");
    define(
        window, "setWindowLevel:",
        +[](objc::Id self, objc::SEL, UIWindowLevel level) {
            receiver<UIWindow>(self)->setWindowLevel(level);
        },
        "v@:d");
    define(
        window, "makeKeyAndVisible",
        +[](objc::Id self, objc::SEL) { receiver<UIWindow>(self)->makeKeyAndVisible(); }, "v@:");
}

void resetWindows() {
    registry() = WindowRegistry{};
}

} // namespace uikit
