#pragma once

// The battery gauge reader: the detailed figures of the battery charger, as the system's registry
// tool prints them, read through a pipeline of the registry tool, grep and sed.

#include "Foundation/NSTask.h"
#include "Foundation/value.h"

#include <functional>
#include <string>
#include <vector>

// The value the registry shows for the charger property `key`, as text with the line end the
// pipeline writes ("321\n"); an empty text when the registry does not show the property at the top
// level; none when the output is not valid UTF-8. When several entries show it, one line each, in
// the registry's order. A program that cannot be started raises NSException, left to the caller.
foundation::Value getValue_forKey(const std::string& key);

// One reading of getValue_forKey split in two, so that a sampling can be given another way to start
// it: starting launches the three programs (and raises as getValue_forKey does), finishing reads
// what the last one writes until it ends and answers the value getValue_forKey would.
struct GaugeReading {
    std::vector<objc::NSTask> programs;
    objc::NSPipe output;
};
GaugeReading startGaugeReading(const std::string& key);
foundation::Value finishGaugeReading(GaugeReading& reading);

// Reads the properties `keys` side by side, seven pipelines at a time, each started and read on a
// thread of its own while the calling thread waits for them all; then calls `store(i, value)` in
// order. A reading that raises (a program that cannot be started) ends the storing there: the
// readings before it are stored, the exception goes on to the caller and what came after it is
// dropped, so the results are those of reading the keys one after another. `start` is the
// launcher of one reading (startGaugeReading unless told), called on those threads.
using GaugeStarter = std::function<GaugeReading(const std::string& key)>;
void readGaugeValues(const std::vector<std::string>& keys,
                     const std::function<void(std::size_t, const foundation::Value&)>& store,
                     const GaugeStarter& start = startGaugeReading);
