#pragma once

// The battery gauge reader: the detailed figures of the battery charger, as the system's registry
// tool prints them, read through a pipeline of the registry tool, grep and sed.

#include "platform/foundation/task.h"
#include "platform/foundation/value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The value the registry shows for the charger property `key`, as text with the line end the
// pipeline writes ("321\n"); an empty text when the registry does not show the property at the top
// level; none when the output is not valid UTF-8. When several entries show it, one line each, in
// the registry's order. A program that cannot be started raises NSException, left to the caller.
foundation::Value getValue_forKey(const std::string& key);

// One reading of getValue_forKey split in two, so that several pipelines can run side by side:
// starting launches the three programs (and raises as getValue_forKey does), finishing reads what
// the last one writes until it ends and answers the value getValue_forKey would.
struct GaugeReading {
    std::vector<std::shared_ptr<foundation::NSTask>> programs;
    std::shared_ptr<foundation::NSPipe> output;
};
GaugeReading startGaugeReading(const std::string& key);
foundation::Value finishGaugeReading(GaugeReading& reading);

// Reads the properties `keys` at once: every pipeline is started, in order, before any output is
// read, and `store(i, value)` is called in order, for each reading as soon as it and all before it
// are in. A launch that raises stops the starting; the readings started before it are still read
// and stored, then the exception goes on to the caller, so the results are those of reading the
// keys one after another. `start` is the launcher (startGaugeReading unless told).
using GaugeStarter = std::function<GaugeReading(const std::string& key)>;
void readGaugeValues(const std::vector<std::string>& keys,
                     const std::function<void(std::size_t, const foundation::Value&)>& store,
                     const GaugeStarter& start = startGaugeReading);
