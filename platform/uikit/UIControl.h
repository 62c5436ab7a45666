#pragma once

// A control: target–action pairs per control event, sent as messages through the runtime so that
// a replaced method runs. An action selector takes no argument, the sender, or the sender and
// the event (none here), by its number of colons. Targets are held weakly, as the platform does.

#include "UIKit/UIKitTypes.h"
#include "platform/uikit/UIView.h"

#include <string>
#include <vector>

// Sends `action` to `target` with `sender`, choosing the argument count from the selector.
void sendAction(const objc::Id& target, objc::SEL action, const objc::Id& sender);

class UIControl : public UIView {
public:
    static constexpr const char* className = "UIControl";

    struct TargetAction {
        objc::WeakId target;
        objc::SEL action = nullptr;
        unsigned long events = 0;
    };

    void addTarget(const objc::Id& target, std::string_view action, unsigned long events);
    // Removes the pairs of `target` (none: every target) for `action` (empty: every action)
    // among `events`.
    void removeTarget(const objc::Id& target, std::string_view action, unsigned long events);
    const std::vector<TargetAction>& targetActions() const { return targetActions_; }
    // Sends every action bound to one of `events`, in the order they were added.
    void sendActionsForControlEvents(unsigned long events);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    UIControlState state() const;
    // Whether a finger is on the control.
    bool isTracking() const { return tracking_; }
    // The device's side: a finger touched the control or left it.
    void setTracking(bool tracking) { tracking_ = tracking; }

private:
    std::vector<TargetAction> targetActions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
};
