/*
 * Writes the process's UIKit views as JSON for inspection. viewNode() puts down what every view
 * has, lets describeKind() add the fields of the view's class, then calls itself for the subviews,
 * so one call yields a whole subtree. windowsQuery() does this for the visible windows and
 * viewQuery() for one view found by its identifier. hitQuery() instead names the view under a
 * point by its path from the window. Geometry and colours pass through rounded(), which keeps the
 * output steady enough to compare.
 */
#include "sim/process/view_tree.h"

#include "platform/control/UIKitControl.h"
#include "platform/foundation/environment.h"
#include "platform/frameworks/services/flipswitch.h"
#include "platform/uikit/UIKit.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace sim {
namespace {

using nlohmann::json;

// Nine decimals hide the noise of trigonometry and proportional resizing; never "-0".
double rounded(double value) {
    // NaN and the infinities go through as they are; nlohmann writes them as null when the JSON is
    // dumped.
    if (!std::isfinite(value)) return value;
    // 0.1 + 0.2, held as 0.30000000000000004, comes out as 0.3, and the 6e-17 a cosine of a right
    // angle leaves comes out as 0.
    double result = std::round(value * 1e9) / 1e9;
    // -0.0 compares equal to 0, so a tiny negative such as -6e-17, which rounds to -0.0, is
    // replaced by plain 0.0 here.
    return result == 0 ? 0.0 : result;
}

// A flat array in the order x, y, width, height.
json rect(CGRect r) {
    return {rounded(r.origin.x), rounded(r.origin.y), rounded(r.size.width),
            rounded(r.size.height)};
}
// Stays an array, [x, y]: nlohmann makes a braced list an object only if each element is itself a
// pair that starts with a string.
json point(CGPoint p) {
    return {rounded(p.x), rounded(p.y)};
}
json size(CGSize s) {
    return {rounded(s.width), rounded(s.height)};
}
json color(const std::shared_ptr<UIColor>& c) {
    // No colour is null, which differs from a fully transparent one, whose four components are
    // still listed.
    if (!c) return nullptr;
    const RGBA& v = c->components();
    return {rounded(v.red), rounded(v.green), rounded(v.blue), rounded(v.alpha)};
}
json text(const std::optional<std::string>& t) {
    return t ? json(*t) : json(nullptr);
}

json targetName(const objc::WeakId& target) {
    // The target is held weakly, so it is locked for the length of the call; one that is gone, or
    // was never set, reads as null.
    objc::Id object = target.lock();
    if (!object) return nullptr;
    return objc::class_getName(objc::object_getClass(object));
}

json gestures(const UIView& view) {
    json list = json::array();
    for (const auto& recognizer : view.gestureRecognizers()) {
        json entry = {{"class", objc::class_getName(objc::object_getClass(recognizer))},
                      {"state", static_cast<long>(recognizer->state())},
                      {"enabled", recognizer->isEnabled()}};
        // "touches" is a single number for a tap but a [minimum, maximum] pair for a pan; a
        // recognizer of neither kind has no such key.
        if (auto tap = std::dynamic_pointer_cast<UITapGestureRecognizer>(recognizer))
            entry["touches"] = tap->numberOfTouchesRequired();
        if (auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(recognizer))
            entry["touches"] = {pan->minimumNumberOfTouches(), pan->maximumNumberOfTouches()};
        json targets = json::array();
        for (const auto& pair : recognizer->targetActions())
            targets.push_back(
                {{"target", targetName(pair.target)}, {"action", objc::sel_getName(pair.action)}});
        entry["targets"] = targets;
        list.push_back(entry);
    }
    return list;
}

void describeLabel(const UILabel& label, json& node) {
    node["text"] = label.text();
    // Each bold range is a [location, length] pair, not start and end: [6, 5] covers positions 6
    // to 10.
    json bold = json::array();
    for (const NSRange& range : label.boldRanges())
        bold.push_back({range.location, range.length});
    node["bold"] = bold;
    node["fontSize"] = rounded(label.font()->pointSize());
    node["fontBold"] = label.font()->isBold();
    node["textColor"] = color(label.textColor());
    node["lines"] = label.numberOfLines();
    node["alignment"] = static_cast<long>(label.textAlignment());
}

void describeControl(const UIControl& control, json& node) {
    json actions = json::array();
    for (const auto& pair : control.targetActions())
        actions.push_back({{"events", pair.events},
                           {"target", targetName(pair.target)},
                           {"action", objc::sel_getName(pair.action)}});
    node["actions"] = actions;
    node["enabled"] = control.isEnabled();
    node["tracking"] = control.isTracking();
}

// The tests are separate ifs, not a chain, because one view can match several: a UISlider is also
// a UIControl, so it gets the control's actions as well as its own values. Several kinds share
// keys such as "text", "image" and "state", so if a view matches two kinds with the same key, the
// later test wins.
void describeKind(const UIView& view, json& node) {
    if (auto* label = dynamic_cast<const UILabel*>(&view)) describeLabel(*label, node);
    if (auto* imageView = dynamic_cast<const UIImageView*>(&view)) {
        auto image = imageView->image();
        node["image"] = image ? json(image->path()) : json(nullptr);
        // The test of image comes first so that a view without one gives false and its rendering
        // mode is not asked for.
        node["template"] = image && image->renderingMode() == UIImageRenderingModeAlwaysTemplate;
    }
    if (auto* control = dynamic_cast<const UIControl*>(&view)) describeControl(*control, node);
    if (auto* slider = dynamic_cast<const UISlider*>(&view)) {
        node["value"] = rounded(slider->value());
        node["minimum"] = rounded(slider->minimumValue());
        node["maximum"] = rounded(slider->maximumValue());
    }
    if (auto* toggle = dynamic_cast<const UISwitch*>(&view)) {
        node["isOn"] = toggle->isOn();
        node["onTint"] = color(toggle->onTintColor());
    }
    if (auto* field = dynamic_cast<const UITextField*>(&view)) {
        node["text"] = field->text();
        node["fontSize"] = rounded(field->font()->pointSize());
        node["fontBold"] = field->font()->isBold();
        node["textColor"] = color(field->textColor());
        node["alignment"] = static_cast<long>(field->textAlignment());
    }
    if (auto* button = dynamic_cast<const UIButton*>(&view)) {
        node["title"] = text(button->currentTitle());
        node["titleColor"] = color(button->currentTitleColor());
        node["fontSize"] = rounded(button->titleLabel()->font()->pointSize());
        node["fontBold"] = button->titleLabel()->font()->isBold();
        auto image = button->currentImage();
        node["image"] = image ? json(image->path()) : json(nullptr);
        UIEdgeInsets insets = button->contentEdgeInsets();
        // The order is top, left, bottom, right, as in UIEdgeInsets.
        node["insets"] = {rounded(insets.top), rounded(insets.left), rounded(insets.bottom),
                          rounded(insets.right)};
    }
    if (auto* scroll = dynamic_cast<const UIScrollView*>(&view)) {
        node["contentSize"] = size(scroll->contentSize());
        node["contentOffset"] = point(scroll->contentOffset());
        node["paging"] = scroll->isPagingEnabled();
        node["scrollsToTop"] = scroll->scrollsToTop();
        // Horizontal first, then vertical.
        node["indicators"] = {scroll->showsHorizontalScrollIndicator(),
                              scroll->showsVerticalScrollIndicator()};
    }
    if (auto* backdrop = dynamic_cast<const _UIBackdropView*>(&view))
        node["style"] = backdrop->style();
    if (auto* chevron = dynamic_cast<const ChevronView*>(&view)) {
        node["state"] = chevron->state();
        node["color"] = color(chevron->color());
    }
    if (auto* window = dynamic_cast<const UIWindow*>(&view)) {
        node["level"] = rounded(window->windowLevel());
        node["key"] = window->isKeyWindow();
    }
    // Asked of every view whatever its class, since the answer comes from switchToggleOf() and not
    // from a cast; other views lack both keys.
    if (auto toggle = frameworks::switchToggleOf(view)) {
        node["switch"] = toggle->identifier;
        node["bundle"] = toggle->bundlePath;
    }
}

// A view in a path: its identifier, or its class and its place among its parent's subviews.
std::string stepName(const UIView& view) {
    // An identifier is used alone, without a place, even if a sibling has the same one.
    if (!view.accessibilityIdentifier().empty()) return view.accessibilityIdentifier();
    std::string name = objc::class_getName(view.isa());
    auto parent = view.superview();
    if (!parent) return name;
    const auto& siblings = parent->subviews();
    // Siblings are compared by address, and places count from 0: the third subview, of class
    // UIView, becomes "UIView[2]". The count covers all siblings, not just those of the same
    // class, so adding a view in front changes the name.
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == &view) return name + "[" + std::to_string(i) + "]";
    return name;
}

} // namespace

nlohmann::json viewNode(const UIView& view) {
    // "transform" lists a, b, c, d, tx, ty, so an untransformed view shows [1, 0, 0, 1, 0, 0]. An
    // absent identifier is null, not an empty string.
    json node = {
        {"id", view.accessibilityIdentifier().empty() ? json(nullptr)
                                                      : json(view.accessibilityIdentifier())},
        {"class", objc::class_getName(view.isa())},
        {"frame", rect(view.frame())},
        {"bounds", rect(view.bounds())},
        {"center", point(view.center())},
        {"transform",
         {rounded(view.transform().a), rounded(view.transform().b), rounded(view.transform().c),
          rounded(view.transform().d), rounded(view.transform().tx), rounded(view.transform().ty)}},
        {"alpha", rounded(view.alpha())},
        {"hidden", view.isHidden()},
        {"background", color(view.backgroundColor())},
        {"tint", color(view.tintColor())},
        {"cornerRadius", rounded(view.cornerRadius())},
        {"clips", view.clipsToBounds()},
        {"autoresizing", view.autoresizingMask()},
        {"interaction", view.isUserInteractionEnabled()},
        {"gestures", gestures(view)},
    };
    describeKind(view, node);
    json children = json::array();
    // Hidden and fully transparent subviews are kept too, in the order of subviews(); a reader
    // tells them by "hidden" and "alpha".
    for (const auto& subview : view.subviews())
        children.push_back(viewNode(*subview));
    // Moved, since a copy at each level would duplicate the whole subtree again and again on the
    // way up.
    node["children"] = std::move(children);
    return node;
}

nlohmann::json windowsQuery() {
    json windows = json::array();
    for (const auto& window : UIKitControl::visibleWindows())
        windows.push_back(viewNode(*window));
    return {{"windows", std::move(windows)}};
}

nlohmann::json hitQuery(CGPoint point) {
    auto hit = UIKitControl::hitTest(point);
    if (!hit) return {{"hit", nullptr}};
    std::string path;
    std::shared_ptr<const UIView> window;
    // Climbs from the hit view to the root, putting each step in front of the path. The root has
    // no superview; it is reported as "window" and left out of the path, so a hit on the window
    // itself gives an empty path.
    for (std::shared_ptr<const UIView> v = hit; v; v = v->superview()) {
        if (!v->superview()) {
            window = v;
            break;
        }
        // For a view "ok" inside the window's second subview, a plain UIView, path is first "ok",
        // then "UIView[1]/ok"; the slash is added only once there is something after it.
        path = stepName(*v) + (path.empty() ? "" : "/") + path;
    }
    const std::string& id = hit->accessibilityIdentifier();
    return {{"hit",
             {{"process", platform::Environment::current().bundleIdentifier},
              {"window", window ? stepName(*window) : std::string()},
              {"view", path},
              {"class", objc::class_getName(hit->isa())},
              {"id", id.empty() ? json(nullptr) : json(id)}}}};
}

nlohmann::json viewQuery(std::string_view identifier) {
    auto view = UIKitControl::findView(identifier);
    // An identifier that no view has answers {"view": null} and is not an error.
    return {{"view", view ? viewNode(*view) : json(nullptr)}};
}

} // namespace sim
