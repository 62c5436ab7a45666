#pragma once

// An action of an action sheet or the long look: a title and a handler, or a view of its own.

#include "UIKit/UIView.h"

namespace objc {

class UIInterfaceAction : public NSObject {
public:
    static constexpr const char* className = "UIInterfaceAction";
    using NSObject::NSObject;

    static UIInterfaceAction actionWithTitle(const NSString& title, NSInteger type,
                                             Block<void()> handler) {
        return sendToClass<"actionWithTitle:type:handler:", Id>(className, title, type, handler);
    }
    static UIInterfaceAction actionWithCustomContentView(const UIView& view) {
        return sendToClass<"actionWithCustomContentView:", Id>(className, view);
    }
    // None for a title entry.
    UIView customContentView() const { return send<"customContentView", Id>(*this); }
    void setHandler(Block<void()> handler) const { send<"setHandler:">(*this, handler); }
    void setEnabled(BOOL enabled) const { send<"setEnabled:">(*this, enabled); }
    void _setIsFocused(BOOL focused) const { send<"_setIsFocused:">(*this, focused); }
    void _setIsPreferred(BOOL preferred) const { send<"_setIsPreferred:">(*this, preferred); }
};

} // namespace objc
