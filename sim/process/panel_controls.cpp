#include "sim/process/panel_controls.h"

#include "platform/control/UIKitControl.h"
#include "platform/control/settings_control.h"
#include "platform/frameworks/settings/settings_app.h"
#include "platform/uikit/RemoteViewService.h"
#include "platform/uikit/UIViewController.h"
#include "sim/process/current_screen.h"
#include "sim/process/view_tree.h"

#include <nlohmann/json.hpp>

namespace sim {

nlohmann::json inspectPanel() {
    objc::Id shown = RemoteViewService::controller();
    auto controller = shown.as<UIViewController>();
    // Answers null both when there is no controller and when the object is no UIViewController.
    if (!controller) return {{"panel", nullptr}};
    std::shared_ptr<UIView> root = controller->view();
    CGRect bounds = root->bounds();
    return {{"panel",
             {{"controller", objc::class_getName(objc::object_getClass(shown))},
              {"width", bounds.size.width},
              {"height", bounds.size.height},
              {"instances", RemoteViewService::instances()},
              {"view", viewNode(*root)}}}};
}

nlohmann::json inspectScreenWindows() {
    return {{"windows", visibleWindowNodes()},
            {"application", frameworks::SettingsControl::shown()}};
}

} // namespace sim
