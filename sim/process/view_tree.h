#pragma once

// View trees as the device's queries answer them: a node per view with its class, identifier,
// geometry, colours, gestures and what its kind shows (a label's text, a control's actions, a
// slider's range, a toggle's switch...), children in order. Numbers are rounded to nine decimals.

#include "platform/uikit/CGGeometry.h"

#include <nlohmann/json_fwd.hpp>
#include <string_view>

class UIView;

namespace sim {

// The tree of `view` in the node form, holding the model values (an animation's end, not where
// it is now).
nlohmann::json viewNode(const UIView& view);
// `{"windows":[NODE…]}` of the visible windows, back to front.
nlohmann::json windowsQuery();
// `{"view":NODE}` of the view with the identifier, null when there is no such view.
nlohmann::json viewQuery(std::string_view identifier);
// `{"hit":{"process","window","view","class","id"}}` of the view a finger at the screen point
// touches in this process's windows, front to back; `{"hit":null}` when no window of it is there.
// `window` names the window, `view` the path to the view from it: each step its identifier, or
// its class and place among its parent's subviews (`UIView[2]`).
nlohmann::json hitQuery(CGPoint point);

} // namespace sim
