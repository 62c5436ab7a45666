#pragma once

// ChatKit's inline reply controller, the view controller the Messages notification extension
// shows under a pulled-down banner; extensions subclass it. Beyond UIViewController's messages it
// answers, through the runtime:
//   - (CGFloat)preferredContentHeight               "d@:"   the height it asks the host for, 44
//   - (void)dismissWithContext:(id)context          "v@:@"  closes the pulled-down view (the host
//                                                           hears of it); the context is not used

#include <string_view>

namespace frameworks {

inline constexpr std::string_view kInlineReplyClass = "CKInlineReplyViewController";
// What the base class answers to `preferredContentHeight`: the height of its reply field.
inline constexpr double kInlineReplyHeight = 44;

void registerChatKitClasses();

} // namespace frameworks
