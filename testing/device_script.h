#pragma once

// The fixture of the tests that drive a whole device by script lines, as `orlet-sim run` does: a
// fresh device for each test, lines run in order, and the object a query answers under its key.

#include "sim/device/device.h"
#include "sim/script/script_commands.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

class DeviceScript : public ::testing::Test {
protected:
    // The Messages notification extension, where OrletBannerUI runs.
    static constexpr const char* kExtension = "com.apple.mobilesms.notification";

    // Runs each line on the device in order; a line that fails raises as `sim::execute` does.
    void run(std::initializer_list<std::string> lines) {
        for (const std::string& line : lines)
            sim::execute(device, line);
    }
    // What `show QUERY …` answers under the query's own key: answer("system") is the object of
    // {"system": …}.
    nlohmann::json answer(const std::string& query) {
        return sim::query(device, "show " + query).at(query.substr(0, query.find(' ')));
    }

    sim::Device device;
};
