/*
 * Registers the inline reply controller as a subclass of UIViewController and gives it two
 * messages: one answers a constant height, the other hands the receiver to RemoteViewService and
 * drops the context it was given.
 */
#include "platform/frameworks/springboard/CKInlineReplyViewController.h"

#include "platform/uikit/RemoteViewService.h"
#include "platform/uikit/UIViewController.h"

using objc::Id;
using objc::SEL;

namespace frameworks {
namespace {

double preferredContentHeight(Id, SEL) {
    return kInlineReplyHeight;
}

void dismissWithContext(Id self, SEL, Id) {
    RemoteViewService::dismissedByController(self);
}

} // namespace

void registerChatKitClasses() {
    auto& runtime = objc::Runtime::shared();
    objc::Class cls = runtime.registerClass(kInlineReplyClass, UIViewController::className);
    runtime.define(cls, "preferredContentHeight", &preferredContentHeight, "d@:");
    runtime.define(cls, "dismissWithContext:", &dismissWithContext, "v@:@");
}

} // namespace frameworks
