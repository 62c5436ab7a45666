#include "springboard/gauge.h"

#include "platform/foundation/format.h"
#include "platform/foundation/operation_queue.h"

#include <exception>

using foundation::NSOperationQueue;
using foundation::NSPipe;
using foundation::NSTask;
using foundation::stringWithFormat;

GaugeReading startGaugeReading(const std::string& key) {
    GaugeReading reading;
    // ioreg -rd1 -c AppleARMPMUCharger | grep -o '"KEY" = [^ ]*' | sed -e … (four edits)
    auto ioreg = NSTask::new_();
    ioreg->setLaunchPath("/usr/sbin/ioreg");
    ioreg->setArguments({"-rd1", "-c", "AppleARMPMUCharger"});
    auto registry = NSPipe::new_();
    ioreg->setStandardOutput(registry);
    ioreg->launch();
    reading.programs.push_back(ioreg);

    // Only a top-level property has a space on each side of its "=".
    auto grep = NSTask::new_();
    grep->setLaunchPath("/bin/grep");
    grep->setArguments({"-o", stringWithFormat("%c%@%c = [^ ]*", '"', key, '"')});
    grep->setStandardInput(registry);
    auto matches = NSPipe::new_();
    grep->setStandardOutput(matches);
    grep->launch();
    reading.programs.push_back(grep);

    // "KEY" = 321  ->  KEY321  ->  321
    auto sed = NSTask::new_();
    sed->setLaunchPath("/bin/sed");
    sed->setArguments({"-e", "s/=//g", "-e", stringWithFormat("s/%c//g", '"'), "-e", "s/ //g", "-e",
                       stringWithFormat("s/%@//", key)});
    sed->setStandardInput(matches);
    reading.output = NSPipe::new_();
    sed->setStandardOutput(reading.output);
    sed->launch();
    reading.programs.push_back(sed);
    return reading;
}

foundation::Value finishGaugeReading(GaugeReading& reading) {
    foundation::Data output = reading.output->fileHandleForReading()->readDataToEndOfFile();
    auto text = foundation::stringWithData(output, foundation::NSUTF8StringEncoding);
    return text ? foundation::Value(*text) : foundation::Value();
}

foundation::Value getValue_forKey(const std::string& key) {
    GaugeReading reading = startGaugeReading(key);
    return finishGaugeReading(reading);
}

namespace {

// The seven launchers: each starts one pipeline and reads it, so that the seven readings of a
// sampling start side by side instead of one program after another from one thread. Made at the
// first sampling and kept while Orlet is loaded.
foundation::NSOperationQueue& gaugeLaunchers() {
    static std::shared_ptr<NSOperationQueue> launchers = [] {
        auto queue = NSOperationQueue::new_();
        queue->setMaxConcurrentOperationCount(7);
        return queue;
    }();
    return *launchers;
}

} // namespace

void readGaugeValues(const std::vector<std::string>& keys,
                     const std::function<void(std::size_t, const foundation::Value&)>& store,
                     const GaugeStarter& start) {
    // Each launcher writes only its own reading, and nothing is looked at before all are done.
    std::vector<foundation::Value> values(keys.size());
    std::vector<std::exception_ptr> failures(keys.size());
    NSOperationQueue& launchers = gaugeLaunchers();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        launchers.addOperationWithBlock([&, i] {
            try {
                GaugeReading reading = start(keys[i]);
                values[i] = finishGaugeReading(reading);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        });
    }
    launchers.waitUntilAllOperationsAreFinished();
    // As if read one after another: what comes after the first failure is dropped.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (failures[i]) std::rethrow_exception(failures[i]);
        store(i, values[i]);
    }
}
