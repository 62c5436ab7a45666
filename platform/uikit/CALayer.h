#pragma once

// A view's layer, as much of it as the platform draws: the corner radius and the clipping, which
// the view itself keeps (`masksToBounds` is the view's `clipsToBounds`). Each view has one layer,
// made when it is first asked for; the layer refers to its view without keeping it alive, and a
// layer whose view has gone answers 0 and NO and changes nothing.

#include "platform/runtime/objc.h"

#include <memory>

class UIView;

class CALayer final : public objc::Object {
public:
    static constexpr const char* className = "CALayer";

    // The layer of `view`, the same object each time.
    static objc::Id layerOf(UIView& view);

    std::shared_ptr<UIView> view() const { return view_.lock(); }

private:
    std::weak_ptr<UIView> view_;
};
