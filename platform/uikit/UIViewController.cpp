#include "platform/uikit/UIViewController.h"

#include "platform/uikit/registration.h"

using objc::Id;
using objc::SEL;

namespace {

// A controller's root view: a plain UIView to the runtime, whose layout passes also tell the
// controller, as the platform's root views do.
class RootView final : public UIView {
public:
    std::weak_ptr<UIViewController> controller;

    void layoutSubviews() override {
        // Locking once keeps a living controller alive across both messages, even if
        // `viewWillLayoutSubviews` drops its last other reference.
        Id owner = controller.lock();
        objc::msgSend<void>(owner, "viewWillLayoutSubviews");
        UIView::layoutSubviews();
        objc::msgSend<void>(owner, "viewDidLayoutSubviews");
    }
};

std::shared_ptr<UIViewController> controllerOf(const Id& self) {
    return uikit::receiver<UIViewController>(self);
}

void doNothing(Id, SEL) {}
void doNothingAnimated(Id, SEL, objc::BOOL) {}

} // namespace

std::shared_ptr<UIView> UIViewController::loadViewIfNeeded() {
    if (!view_) objc::msgSend<void>(self(), "loadView");
    // A `loadView` that made no view leaves the default one.
    if (!view_) loadView();
    return view_;
}

std::shared_ptr<UIView> UIViewController::view() {
    // `view_` is already set when `viewDidLoad` runs, so a handler that asks for the view gets it
    // here instead of loading again.
    if (view_) return view_;
    loadViewIfNeeded();
    objc::msgSend<void>(self(), "viewDidLoad");
    return view_;
}

void UIViewController::setView(std::shared_ptr<UIView> view) {
    // The outgoing root view must forget the controller first, or its later layout passes would
    // still send it messages.
    if (auto root = std::dynamic_pointer_cast<RootView>(view_)) root->controller.reset();
    view_ = std::move(view);
    if (auto root = std::dynamic_pointer_cast<RootView>(view_))
        root->controller = std::static_pointer_cast<UIViewController>(shared_from_this());
}

void UIViewController::loadView() {
    auto root = std::make_shared<RootView>();
    // The object comes from `make_shared`, not from the runtime's factory, so its class is set by
    // hand.
    root->setIsa(objc::objc_getClass(UIView::className));
    root->initWithFrame(CGRectZero);
    setView(root);
}

std::shared_ptr<UIViewController> UIViewController::controllerOfRootView(const UIView& view) {
    const auto* root = dynamic_cast<const RootView*>(&view);
    return root ? root->controller.lock() : nullptr;
}

namespace uikit {

void registerViewControllerClass() {
    auto& runtime = objc::Runtime::shared();
    objc::Class cls = runtime.registerClass(UIViewController::className, "UIResponder",
                                            objc::factoryFor<UIViewController>());
    runtime.define(
        cls, "init", +[](Id self, SEL) { return self; }, "@@:");
    runtime.define(
        cls, "view", +[](Id self, SEL) -> Id { return controllerOf(self)->view(); }, "@@:");
    runtime.define(
        cls,
        "setView:", +[](Id self, SEL, Id view) { controllerOf(self)->setView(view.as<UIView>()); },
        "v@:@");
    runtime.define(
        cls, "loadView", +[](Id self, SEL) { controllerOf(self)->loadView(); }, "v@:");
    runtime.define(
        cls, "isViewLoaded",
        +[](Id self, SEL) -> objc::BOOL { return controllerOf(self)->isViewLoaded(); }, "c@:");
    runtime.define(cls, "viewDidLoad", &doNothing, "v@:");
    runtime.define(cls, "viewWillLayoutSubviews", &doNothing, "v@:");
    runtime.define(cls, "viewDidLayoutSubviews", &doNothing, "v@:");
    runtime.define(cls, "viewWillDisappear:", &doNothingAnimated, "v@:c");
}

} // namespace uikit
