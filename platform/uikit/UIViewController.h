#pragma once

// A view controller: it owns a root view that it makes on first use and answers the life-cycle
// messages its host sends. Every one of them is sent through the runtime, so a subclass made at
// run time, or a plug-in's replacement, runs where the platform would call it:
//   - (id)init                                 "@@:"   answers the receiver
//   - (UIView*)view                            "@@:"   the root view, loaded on first use
//   - (void)loadView                           "v@:"   makes a plain root view with a zero frame
//   - (void)viewDidLoad                        "v@:"   sent once, after the root view is made
//   - (void)viewWillDisappear:(BOOL)animated   "v@:c"
//   - (void)viewWillLayoutSubviews, (void)viewDidLayoutSubviews   "v@:"  around every layout pass
//                                              of the root view
//   - (BOOL)isViewLoaded                       "c@:"
// UIViewController's own implementations do nothing beyond this.

#include "platform/uikit/UIView.h"

#include <memory>

class UIViewController : public objc::Object {
public:
    static constexpr const char* className = "UIViewController";

    // The root view; on first use `loadView` and then `viewDidLoad` are sent.
    std::shared_ptr<UIView> view();
    // Makes the root view by sending `loadView` when there is none yet, without `viewDidLoad`:
    // a host that sizes the view before the controller builds in it sends that itself.
    std::shared_ptr<UIView> loadViewIfNeeded();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<UIView> view);

    // The default `loadView`.
    void loadView();

    // The controller whose root view `view` is, if any.
    static std::shared_ptr<UIViewController> controllerOfRootView(const UIView& view);

private:
    std::shared_ptr<UIView> view_;
};
