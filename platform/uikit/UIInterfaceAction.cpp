/*
 * Creates action list entries, runs their handlers and registers their class. A handler arriving
 * as a block is wrapped into a std::function before it reaches the entry, so choose treats
 * handlers from C++ and from messages alike. The registered methods forward to the typed members.
 */
#include "platform/uikit/UIInterfaceAction.h"

#include "platform/foundation/value.h"
#include "platform/uikit/registration.h"

using objc::BOOL;
using objc::Id;
using objc::SEL;
using uikit::receiver;

namespace {

// The handler block a message brings, as the entry runs it; none stays none.
UIInterfaceActionHandler handlerOf(const Id& block) {
    // An empty function, not a wrapper around nothing: choose tests for it and skips the call.
    if (!block) return nullptr;
    return [run = objc::Block<void()>(block)] { run(); };
}

} // namespace

std::shared_ptr<UIInterfaceAction>
UIInterfaceAction::actionWithTitle(std::string title, long type, UIInterfaceActionHandler handler) {
    auto action = uikit::instanceOf<UIInterfaceAction>();
    action->title_ = std::move(title);
    action->type_ = type;
    action->handler_ = std::move(handler);
    return action;
}

std::shared_ptr<UIInterfaceAction>
UIInterfaceAction::actionWithCustomContentView(std::shared_ptr<UIView> view) {
    // Title, type and handler keep their defaults: an empty title, type 0 and nothing to run until
    // setHandler is called.
    auto action = uikit::instanceOf<UIInterfaceAction>();
    action->customContentView_ = std::move(view);
    return action;
}

bool UIInterfaceAction::choose() {
    if (!enabled_) return false;
    // A copy: the handler may replace itself or release the entry's owner while it runs.
    UIInterfaceActionHandler handler = handler_;
    // Holds the entry itself until the handler returns; the copied handler alone would not do
    // that.
    auto keepAlive = self();
    if (handler) handler();
    // True means the entry was enabled, even when it had no handler to run.
    return true;
}

void registerInterfaceActionClass() {
    auto& runtime = objc::Runtime::shared();
    objc::Class cls = uikit::registerClass<UIInterfaceAction>("NSObject");
    runtime.defineClassMethod(
        cls, "actionWithTitle:type:handler:",
        +[](Id, SEL, Id title, long type, Id handler) -> Id {
            // A title that holds no text becomes an empty one, so title always has a string to
            // return.
            return UIInterfaceAction::actionWithTitle(foundation::unbox(title).textOr(""), type,
                                                      handlerOf(handler));
        },
        "@@:@q@?");
    // Class methods ignore the receiver they are given and return a new entry.
    runtime.defineClassMethod(
        cls, "actionWithCustomContentView:",
        +[](Id, SEL, Id view) -> Id {
            return UIInterfaceAction::actionWithCustomContentView(view.as<UIView>());
        },
        "@@:@");
    runtime.define(
        cls, "customContentView",
        +[](Id self, SEL) -> Id { return receiver<UIInterfaceAction>(self)->customContentView(); },
        "@@:");
    runtime.define(
        cls, "title",
        +[](Id self, SEL) {
            return foundation::box(foundation::Value(receiver<UIInterfaceAction>(self)->title()));
        },
        "@@:");
    runtime.define(
        cls, "type", +[](Id self, SEL) { return receiver<UIInterfaceAction>(self)->type(); },
        "q@:");
    // The lambda returns BOOL, not bool, to agree with the "c" in the type encoding; the setters
    // below take BOOL for the same reason.
    runtime.define(
        cls, "isEnabled",
        +[](Id self, SEL) -> BOOL { return receiver<UIInterfaceAction>(self)->isEnabled(); },
        "c@:");
    runtime.define(
        cls, "setHandler:",
        +[](Id self, SEL, Id handler) {
            receiver<UIInterfaceAction>(self)->setHandler(handlerOf(handler));
        },
        "v@:@?");
    runtime.define(
        cls, "setEnabled:",
        +[](Id self, SEL, BOOL on) { receiver<UIInterfaceAction>(self)->setEnabled(on); }, "v@:c");
    runtime.define(
        cls, "_setIsFocused:",
        +[](Id self, SEL, BOOL on) { receiver<UIInterfaceAction>(self)->_setIsFocused(on); },
        "v@:c");
    runtime.define(
        cls, "_setIsPreferred:",
        +[](Id self, SEL, BOOL on) { receiver<UIInterfaceAction>(self)->_setIsPreferred(on); },
        "v@:c");
}
