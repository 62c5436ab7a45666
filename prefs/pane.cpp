#include "prefs/pane.h"

#include "common/grid.h"
#include "platform/foundation/preferences_service.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Addition {
    const char* selector;
    objc::IMP implementation;
    const char* types;
};

const std::vector<Addition>& additions() {
    static const std::vector<Addition> rows = {
        {"switchValues", &OrletPrefsListController_switchValues, "@@:"},
        {"switchTitles", &OrletPrefsListController_switchTitles, "@@:"},
        {"respring", &OrletPrefsListController_respring, "v@:"},
        {"readPreferenceValue:", &OrletPrefsListController_readPreferenceValue, "@@:@"},
    };
    return rows;
}

Id switchPanel() {
    return objc::msgSend<Id>(Id(objc::objc_getClass("FSSwitchPanel")), "sharedPanel");
}

} // namespace

Id OrletPrefsListController_switchValues(Id, SEL) {
    return objc::msgSend<Id>(switchPanel(), "sortedSwitchIdentifiers");
}

Id OrletPrefsListController_switchTitles(Id, SEL) {
    Id panel = switchPanel();
    foundation::Value identifiers =
        foundation::unbox(objc::msgSend<Id>(panel, "sortedSwitchIdentifiers"));
    foundation::Array titles;
    if (const foundation::Array* list = identifiers.array())
        for (const foundation::Value& identifier : *list) {
            foundation::Value title = foundation::unbox(objc::msgSend<Id, Id>(
                panel, "titleForSwitchIdentifier:", foundation::box(identifier)));
            titles.push_back(title.isText() ? title : identifier);
        }
    return foundation::box(foundation::Value(titles));
}

void OrletPrefsListController_respring(Id, SEL) {
    Id action = objc::msgSend<Id, Id, unsigned long, Id>(
        Id(objc::objc_getClass("SBSRelaunchAction")),
        "actionWithReason:options:targetURL:", foundation::CFSTR("RestartRenderServer"), 0UL, Id());
    if (!action) return;
    Id service = objc::msgSend<Id>(Id(objc::objc_getClass("FBSSystemService")), "sharedService");
    objc::msgSend<void, Id, Id>(
        service, "sendActions:withResult:", foundation::arrayOfObjects({action}), Id());
}

Id OrletPrefsListController_readPreferenceValue(Id, SEL, Id specifier) {
    foundation::Value given = foundation::unbox(specifier);
    std::string key = given.objectForKey("key").textOr("");
    std::string domain = given.objectForKey("defaults").textOr("");
    if (key.empty() || domain.empty()) return Id();
    Id stored = CFPreferencesCopyAppValue(foundation::CFSTR(key.c_str()),
                                          foundation::CFSTR(domain.c_str()));
    if (stored && (key == "switchesPerPage" || key == "switchesPerPageNC")) {
        auto count = static_cast<std::int32_t>(foundation::unbox(stored).integerValue());
        if (effectiveSwitchesPerPage(count) != count) return Id();
    }
    return stored;
}

void OrletPrefsStartup() {
    objc::Class base = objc::objc_getClass("PSListController");
    if (!base) return;
    objc::Class controller = objc::objc_allocateClassPair(base, "OrletPrefsListController", 0);
    if (!controller) return;
    objc::objc_registerClassPair(controller);
    for (const Addition& row : additions())
        objc::class_addMethod(controller, objc::sel_registerName(row.selector), row.implementation,
                              row.types);
}
