#include "sim/process/touch_controls.h"

#include "platform/control/UIKitControl.h"
#include "sim/process/view_tree.h"

#include <cstdio>
#include <stdexcept>

namespace sim {
nlohmann::json answering(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::runtime_error& error) {
        return {{"error", error.what()}};
    }
    return nullptr;
}

nlohmann::json tapControl(const nlohmann::json& arguments) {
    std::string target = arguments.at("target").get<std::string>();
    double x = 0, y = 0;
    char extra = 0;
    return answering([&] {
        // A finger on a point where nothing reacts (the wallpaper, an icon) does nothing.
        if (std::sscanf(target.c_str(), "%lf,%lf%c", &x, &y, &extra) != 2)
            UIKitControl::tap(UIKitControl::resolveTarget(target));
        else
            UIKitControl::tapAt({x, y});
    });
}

nlohmann::json panControl(const nlohmann::json& arguments) {
    std::string target = arguments.at("target").get<std::string>();
    std::vector<CGPoint> points;
    for (const auto& point : arguments.at("points"))
        points.push_back({point.at(0).get<double>(), point.at(1).get<double>()});
    bool hold = arguments.value("hold", false);
    return answering([&] { UIKitControl::pan(UIKitControl::resolveTarget(target), points, hold); });
}

nlohmann::json dragControl(const nlohmann::json& arguments) {
    std::vector<CGPoint> points;
    for (const auto& point : arguments.at("points"))
        points.push_back({point.at(0).get<double>(), point.at(1).get<double>()});
    return answering([&] { UIKitControl::drag(points); });
}

nlohmann::json slideControl(const nlohmann::json& arguments) {
    std::string target = arguments.at("target").get<std::string>();
    std::vector<float> values = arguments.at("values").get<std::vector<float>>();
    bool release = arguments.value("release", false);
    return answering([&] {
        auto slider = UIKitControl::controlIn<UISlider>(UIKitControl::resolveTarget(target));
        if (!slider) throw std::runtime_error(target + " is not a slider, nor holds one");
        UIKitControl::slide(slider, values, release);
    });
}

nlohmann::json typeControl(const nlohmann::json& arguments) {
    std::string target = arguments.at("target").get<std::string>();
    std::string text = arguments.at("text").get<std::string>();
    return answering([&] {
        auto field = UIKitControl::controlIn<UITextField>(UIKitControl::resolveTarget(target));
        if (!field) throw std::runtime_error(target + " is not a text field, nor holds one");
        UIKitControl::type(field, text);
        // The field shows what its owner took of the text (its owner may have drawn it anew);
        // what it would not take is the script's to know.
        auto shown = UIKitControl::controlIn<UITextField>(UIKitControl::findView(target));
        if (!shown) shown = field;
        if (shown->text() != text)
            throw std::runtime_error(target + " does not take " + text + " (it shows " +
                                     (shown->text().empty() ? "nothing" : shown->text()) + ")");
    });
}

nlohmann::json rotateControl(const nlohmann::json& arguments) {
    UIKitControl::rotate(arguments.at("orientation").get<long>());
    return nullptr;
}

nlohmann::json viewControl(const nlohmann::json& arguments) {
    return viewQuery(arguments.at("id").get<std::string>());
}

nlohmann::json inspectWindows() {
    return windowsQuery();
}

} // namespace sim
