/*
 * Carries requests about the Settings app to frameworks::SettingsControl and turns the page on
 * screen into JSON rows. The app's state lives in the platform, and nothing is kept here between
 * calls. Controls answer null once done; a label that no pane has is raised as requests::Refused,
 * with the known labels in its text.
 */
#include "sim/process/settings_controls.h"

#include "platform/control/settings_control.h"
#include "platform/frameworks/settings/settings_app.h"
#include "sim/ipc/protocol.h"
#include "sim/ipc/requests.h"

#include <nlohmann/json.hpp>

namespace sim {
namespace {

namespace settings = frameworks::settings;

// An empty key or footer becomes null, which tells "none" from a text. Both sides of each ?: are
// spelled as json because they need one common type.
nlohmann::json cellNode(const settings::Cell& cell) {
    nlohmann::json value =
        cell.kind == settings::CellKind::Group
            ? (cell.footer.empty() ? nlohmann::json(nullptr) : nlohmann::json(cell.footer))
            : protocol::valueToJson(cell.value);
    nlohmann::json node = {
        {"key", cell.key.empty() ? nlohmann::json(nullptr) : nlohmann::json(cell.key)},
        {"kind", settings::kindName(cell.kind)},
        {"title", cell.title},
        {"value", value},
        {"enabled", cell.enabled}};
    if (cell.kind == settings::CellKind::Choice) node["checked"] = cell.checked;
    // A stored value the pane does not take: the row shows its default, stored once changed.
    if (cell.storedValueUnused) node["stored"] = false;
    return node;
}

} // namespace

nlohmann::json settingsControl(const nlohmann::json& arguments) {
    // Closing is tested first: with both "close" and "open" given, the app is put away and the
    // label is not read.
    if (arguments.value("close", false)) {
        frameworks::SettingsControl::close();
        return nullptr;
    }
    if (!arguments.contains("open")) {
        // The list opens only if resume() answers false, so a resumed page is not replaced.
        if (!frameworks::SettingsControl::resume()) frameworks::SettingsControl::openList();
        return nullptr;
    }
    std::string label = arguments.at("open").get<std::string>();
    if (frameworks::SettingsControl::openPane(label)) return nullptr;
    std::string known;
    // Panes A and B give "A, B"; with no panes known stays empty, which picks the other wording
    // below.
    for (const std::string& pane : frameworks::SettingsControl::paneLabels())
        known += (known.empty() ? "" : ", ") + pane;
    throw requests::Refused(
        "Settings has no pane " + label +
        (known.empty() ? " (no package installs one)" : " (it has " + known + ")"));
}

nlohmann::json backgroundControl(const nlohmann::json&) {
    frameworks::SettingsControl::sendToBackground();
    return nullptr;
}

nlohmann::json inspectSettings() {
    std::optional<settings::Page> page = frameworks::SettingsControl::page();
    if (!page) return {{"settings", nullptr}};
    nlohmann::json cells = nlohmann::json::array();
    for (const settings::Cell& cell : page->cells)
        cells.push_back(cellNode(cell));
    return {{"settings", {{"pane", page->title}, {"cells", cells}}}};
}

} // namespace sim
