#pragma once

// The device's control of UIKit in one process: the windows on screen, finding views, and touches
// delivered like a finger's. No plug-in links the controls, so none can include this header. What
// a view shows is read through the view classes' own accessors.
//
// Touch failures (no such view, a view that cannot be touched, no recogniser) raise
// std::runtime_error with a message for the script's user.

#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UIKitControl final {
public:
    // The windows on screen and every window alive, as UIWindow keeps them (back to front).
    static std::vector<std::shared_ptr<UIWindow>> visibleWindows() {
        return UIWindow::visibleWindows();
    }
    static std::vector<std::shared_ptr<UIWindow>> allWindows() { return UIWindow::allWindows(); }

    // The view with the identifier: searched in the windows from front to back (visible before
    // hidden), each tree depth first. None when there is none.
    static std::shared_ptr<UIView> findView(std::string_view identifier);

    // The view a finger at `point` (screen coordinates) touches: windows front to back.
    static std::shared_ptr<UIView> hitTest(CGPoint point);
    // A view's identifier, or "X,Y" in screen points hit-tested; raises when nothing is there.
    static std::shared_ptr<UIView> resolveTarget(std::string_view target);
    // The centre of `view` on the screen.
    static CGPoint screenCenter(const UIView& view);

    // A tap: from `view` up through its parents, the first enabled control sends its
    // touch-up-inside actions, or the first view with a one-touch tap recogniser fires it.
    static void tap(const std::shared_ptr<UIView>& view);
    // Answers whether the finger met a view.
    static bool tapAt(CGPoint screenPoint);
    // A pan with the recogniser of `view` (or its nearest parent with one); `points` are in the
    // coordinates of that view's parent. Began at the first point, changed at each point, ended
    // at the last unless `hold`; a held gesture goes on at the next pan.
    static void pan(const std::shared_ptr<UIView>& view, const std::vector<CGPoint>& points,
                    bool hold);
    // A finger dragged across the screen through `screenPoints` (at least two): from the view
    // under the first point up through its parents, the first enabled slider follows the finger
    // along its width to each later point and is released, or the first pan gesture is dragged
    // through the points, ended at the last. On nothing that reacts it does nothing.
    static void drag(const std::vector<CGPoint>& screenPoints);
    // Moves the slider's thumb to each value (tracking, a value-changed event each); `release`
    // lifts the finger: tracking NO and one more value-changed event.
    static void slide(const std::shared_ptr<UISlider>& slider, const std::vector<float>& values,
                      bool release);
    // Types `text` into the field in place of what it held (editing-changed actions), then ends
    // the edit (editing-did-end actions), as the return key does.
    static void type(const std::shared_ptr<UITextField>& field, const std::string& text);

    // The view as a T, or the one T among its descendants (a table cell's slider or field); none
    // when it is neither, or holds several.
    template <class T> static std::shared_ptr<T> controlIn(const std::shared_ptr<UIView>& view) {
        if (auto typed = std::dynamic_pointer_cast<T>(view)) return typed;
        std::shared_ptr<T> found;
        if (view && !onlyDescendant(*view, found)) return nullptr;
        return found;
    }

    // Sets the interface orientation and sends SpringBoard's rotation callback to
    // `SBWallpaperController sharedInstance` through the runtime.
    static void rotate(long orientation);

private:
    // Finds the one T below `view`; false when there are several.
    template <class T> static bool onlyDescendant(const UIView& view, std::shared_ptr<T>& found) {
        for (const auto& child : view.subviews()) {
            if (auto typed = std::dynamic_pointer_cast<T>(child)) {
                if (found) return false;
                found = typed;
            }
            if (!onlyDescendant(*child, found)) return false;
        }
        return true;
    }
};
