#include "springboard/gauge.h"

#include "platform/foundation/format.h"

#include <exception>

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

void readGaugeValues(const std::vector<std::string>& keys,
                     const std::function<void(std::size_t, const foundation::Value&)>& store,
                     const GaugeStarter& start) {
    std::vector<GaugeReading> readings;
    readings.reserve(keys.size());
    std::exception_ptr launchFailure;
    for (const std::string& key : keys) {
        try {
            readings.push_back(start(key));
        } catch (...) {
            launchFailure = std::current_exception();
            break;
        }
    }
    // The outputs are a few bytes each, well within a pipe's buffer, so the later pipelines run to
    // their end while the earlier ones are read: reading in order waits no longer than the slowest.
    // The programs are released together at the end, when nearly all have ended and reaping them
    // costs a look each.
    for (std::size_t i = 0; i < readings.size(); ++i) {
        store(i, finishGaugeReading(readings[i]));
    }
    if (launchFailure) std::rethrow_exception(launchFailure);
}
